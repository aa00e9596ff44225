#pragma once

#include "security/sectionlock.h"

#include <QDialog>

struct ProgramSettings;
class CommitCheck;
class ProgramSettingsStore;
class BackupPane;
class ExternalPage;
class GlobalPage;
class PasswordsPage;
class SoundPage;
class TrackManager;
class TrackPage;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// The settings window TF_Seting: ten pages, the heading, "&OK", "Použít" and "&Storno". It is
// created once at start-up and shown modally.
//
// No page holds a writable reference to a live settings set. Program settings: a page hands a
// changed copy to applyProgramSettings(), which hands it to their owner (ProgramSettingsStore) at
// every edit, so a change is in effect at once; the owner writes them at every close of the
// window, however it closes. The
// track page edits TrackManager's buffer and the hardware page a copy of the inventory; "&OK" and
// "Použít" commit them through their owners (applied() reaches the hardware page), and "&Storno",
// Esc, the close box and the close for a starting race drop them.
class SettingsWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Page { Global, Hardware, Tracks, Database, Sound, Passwords, Top10, Tcp, Central, External };

    SettingsWindow(ProgramSettingsStore &settings, TrackManager &tracks, QWidget *parent = nullptr);

    // Shows the window modally on a page (on "Hardware" when the page is hidden by a running race).
    int openModal(Page page);
    // Prepares the window for showing, as openModal does before it runs the dialog.
    void prepareToShow(Page page);
    // While a race runs only "Hardware", "TOP 10 Tabulka", "TCP Servery", "Centrální archiv" and
    // "Externí program" can be reached and the track cannot be committed; a restored race has its own heading.
    void setRaceRunning(bool running, bool restored = false);
    // A race starts by itself or by the remote start input: the window closes; the edits of the
    // track and hardware pages are dropped, the race runs on the committed track.
    void closeForAutostart();
    // A page changed program settings: the whole set with the change, in effect at once.
    void applyProgramSettings(const ProgramSettings &changed);
    // The page "Hardware" of the ramp link; the window takes ownership.
    void setHardwarePage(QWidget *page);
    // The page "TOP 10 Tabulka"; the window takes ownership.
    void setTop10Page(QWidget *page);
    // The database overview page (takes ownership).
    void setDatabasePage(QWidget *page);
    // The page "TCP Servery"; the window takes ownership. A page that is a CommitCheck is asked
    // before "&OK" and "Použít" commit.
    void setTcpPage(QWidget *page);
    // The page "Centrální archiv" (the upload of stored races to the chain's archive); the
    // window takes ownership.
    void setCentralPage(QWidget *page);
    // The button "Úprava rekordu" of the page "Tratě" (the main window's record button and F12):
    // the record window of the current track, modal.
    void editRecord();

    // The lock of program sections, loaded from its file when the window is created.
    const SectionLock &sectionLock() const { return m_lock; }
    // The lock button of the page "Hesla" (the main window's lock commands and F3).
    void pressLockButton();
    SoundPage *soundPage() const { return m_soundPage; }
    PasswordsPage *passwordsPage() const { return m_passwordsPage; }
    ExternalPage *externalPage() const { return m_externalPage; }
    BackupPane *backupPane() const { return m_backupPane; }

    Page currentPage() const;
    bool isPageVisible(Page page) const;
    QString heading() const;

    // "&OK", "Použít" and "&Storno".
    void ok();
    void apply();
    void reject() override;
    void done(int result) override;

Q_SIGNALS:
    // OK or Apply: the hardware page commits its copy, the main window rebuilds its grid.
    void applied();
    // OK or Apply after another track was chosen or the lap count edited since the window was
    // opened: the main window clears its pass lists and its print commands.
    void trackSwitched();
    // OK when "Zobrazovat panel hodnot z přijímače" was changed while the window was shown.
    void receiverPanelChanged(bool visible);
    // The record window reset the current track's record: the two print commands are disabled.
    void recordReset();
    // Protection, sections or the lock changed: the main window enables its commands anew.
    void sectionLockChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createWidgets();
    void createPages();
    void connectWidgets();
    QWidget *placeholderPage();
    void fitToPages();
    bool saveProgramSettings();
    bool commitTrack();
    bool saveSectionLock();
    // Every page that must agree before "&OK" and "Použít" commit; false when one refused.
    bool pagesReadyToCommit();

    ProgramSettingsStore &m_programSettings;
    const ProgramSettings &m_settings; // the settings in effect, m_programSettings.current()
    TrackManager &m_tracks;
    QLabel *m_heading = nullptr;
    QTabWidget *m_pages = nullptr;
    SectionLock m_lock;
    GlobalPage *m_globalPage = nullptr;
    SoundPage *m_soundPage = nullptr;
    PasswordsPage *m_passwordsPage = nullptr;
    ExternalPage *m_externalPage = nullptr;
    BackupPane *m_backupPane = nullptr;
    TrackPage *m_trackPage = nullptr;
    QWidget *m_hardwareHost = nullptr;
    QWidget *m_tcpHost = nullptr;
    QVBoxLayout *m_tcpLayout = nullptr;
    QWidget *m_tcpPlaceholder = nullptr;
    QVBoxLayout *m_centralLayout = nullptr;
    QWidget *m_centralPlaceholder = nullptr;
    QVBoxLayout *m_hardwareLayout = nullptr;
    QWidget *m_hardwarePlaceholder = nullptr;
    QWidget *m_top10Host = nullptr;
    QWidget *m_databaseHost = nullptr;
    QVBoxLayout *m_databaseLayout = nullptr;
    QWidget *m_databasePlaceholder = nullptr;
    QVBoxLayout *m_top10Layout = nullptr;
    QWidget *m_top10Placeholder = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QList<CommitCheck *> m_commitChecks;
    bool m_panelAtOpen = true;
    bool m_fitted = false;
};
