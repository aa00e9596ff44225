#pragma once

#include "print/racehistory.h"

#include <QDialog>

class PrintCommands;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class RaceListModel;

// The race history "Historie závodů": the stored races of a month or a day, the search by a
// driver's name, the participants and the fastest lap of a race, print and preview, the names
// of a stored race edited afterwards and copied to the names clipboard, the race's manual changes
// (lap corrections, name edits, ...) from the audit trail, the drivers' lap sheets and the
// export.
class TF_sezna : public QDialog
{
    Q_OBJECT
public:
    explicit TF_sezna(PrintCommands &center, QWidget *parent = nullptr);

    // Controls, for tests.
    QSpinBox *year() const { return m_year; }
    QComboBox *month() const { return m_month; }
    QComboBox *day() const { return m_day; }
    QLineEdit *search() const { return m_search; }
    QTableView *raceView() const { return m_races; }
    QLabel *foundLabel() const { return m_found; }
    QTableWidget *participants() const { return m_karts; }
    QLabel *trackLabel() const { return m_track; }
    QLabel *kartCountLabel() const { return m_kartCount; }
    QPushButton *bestButton() const { return m_best; }
    // The manual changes of the selected race (the audit trail).
    QTableWidget *changes() const { return m_changes; }

    enum class Trigger { Shown, YearOrMonth, Day, Search };
    void loadRaceList(Trigger trigger);
    void showDetails();
    void showBestTime();
    void copyNames();
    void editNames();
    // "Přepočítat z deníku" of the selected race.
    void recomputeSelected();
    void printSelected();
    // "Všechny ruční změny": the latest changes of every race and of the records.
    void showAllChanges();
    static constexpr int kAllChangesShown = 1000;
    void previewSelected();
    // The one selected race id, else the refusal and an empty text.
    QString selectedHistoryRace() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void rebuildDays();
    void clearDetails();
    void showChanges(const QString &raceId);
    QString monthTable() const;
    QString selectedRaceExactlyOne() const;

    PrintCommands &m_center;
    QSpinBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_day = nullptr;
    QLineEdit *m_search = nullptr;
    QTableView *m_races = nullptr;
    QObject *m_racesViewport = nullptr;
    RaceListModel *m_model = nullptr;
    QLabel *m_found = nullptr;
    QLabel *m_track = nullptr;
    QLabel *m_kartCount = nullptr;
    QLabel *m_namedCount = nullptr;
    QTableWidget *m_karts = nullptr;
    QTableWidget *m_changes = nullptr;
    QLabel *m_changesTitle = nullptr;
    QPushButton *m_best = nullptr;
    QString m_namesText;
    bool m_loading = false;
};
