#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class ZipBackup;

// "Zálohovat" on the page "Databáze ": packs the database folder into ZALOHY/DATA.ZIP. A wait
// window shows the progress while the event loop drives the backup step by step (the link keeps
// polling meanwhile); the result is shown as "Velikost archivu: " on the page, a failure in a
// message box, and the previous archive is kept whenever the new one is not complete.
class BackupPane : public QWidget
{
    Q_OBJECT

public:
    BackupPane(const QString &databaseFolder, const QString &backupFolder, QWidget *parent = nullptr);
    ~BackupPane() override;

    // "Zálohovat".
    void startBackup();
    // One step of the running backup (its timer calls it).
    void backupStep();
    bool running() const { return bool(m_backup); }
    // Shows the size of the archive there is.
    void refresh();

Q_SIGNALS:
    void finished(bool ok);

private:
    void end(bool ok, const QString &error);

    QString m_databaseFolder;
    QString m_backupFolder;
    std::unique_ptr<ZipBackup> m_backup;
    QPushButton *m_button = nullptr;
    QLabel *m_size = nullptr;
    QWidget *m_wait = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_timer = nullptr;
};
