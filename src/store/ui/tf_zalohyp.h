#pragma once

#include "store/backupexport.h"
#include "store/storerecords.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class RaceArchive;
class RunBackup;

// "Seznam záloh závodů.": the running-race backups of a day, the details of a selected race, and
// its passes exported as CSV or as a fixed-width text opened in the system's default application.
class TF_ZalohyP : public QDialog
{
    Q_OBJECT

public:
    // programIni: lapora.ini (BackupTimeLife); tempFolder: where the opened files are written.
    TF_ZalohyP(RunBackup &backup, RaceArchive &archive, const QString &programIni, const QString &tempFolder,
        QWidget *parent = nullptr);

    // Prints the PIT events of the race from its backup (the printing code installs it).
    void setPitPrinter(std::function<void(const QString &raceId)> printer) { m_printPit = std::move(printer); }
    // Opens a written file; by default the system's default application.
    void setOpener(std::function<void(const QString &path)> opener) { m_open = std::move(opener); }

    // Handlers, public so that the window can be driven without a mouse.
    void showDate(const QDate &date);
    void selectionChanged();
    void clearDetails();
    bool exportCsv(const QString &path);
    void showData();
    void sendToSpreadsheet();
    void printPit();

    // Whether the system has a default application for CSV files.
    static bool spreadsheetAvailable();
    // The race of the single selected row; empty otherwise.
    QString selectedRace() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void connectWidgets();
    BackupExport::Options options() const;
    bool writeFile(const QString &path, const QString &text);
    QList<PassBackupRow> selectedPasses(BackupIndexRow *header) const;

    RunBackup &m_backup;
    RaceArchive &m_archive;
    QString m_tempFolder;
    int m_lifeDays = 90;
    bool m_spreadsheet = false;
    std::function<void(const QString &)> m_printPit;
    std::function<void(const QString &)> m_open;
    QList<BackupIndexRow> m_rows;

    QDateEdit *m_date = nullptr;
    QLabel *m_noteCaption = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_spreadsheetLabel = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_startedBy = nullptr;
    QLabel *m_karts = nullptr;
    QLabel *m_ignored = nullptr;
    QLabel *m_valid = nullptr;
    QGroupBox *m_pitGroup = nullptr;
    QLabel *m_pitActive = nullptr;
    QLabel *m_pitMonthRows = nullptr;
    QLabel *m_pitBackupRows = nullptr;
    QLabel *m_rampIn = nullptr;
    QLabel *m_rampOut = nullptr;
    QCheckBox *m_receiveTimes = nullptr;
    QCheckBox *m_ignoredPasses = nullptr;
    QPushButton *m_showData = nullptr;
    QPushButton *m_exportCsv = nullptr;
    QPushButton *m_toSpreadsheet = nullptr;
    QPushButton *m_printPitButton = nullptr;
    QPushButton *m_close = nullptr;
};
