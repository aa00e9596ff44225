#pragma once

#include "display/statusnote.h"
#include "display/ui/statuspanels.h"
#include "race/raceoutputs.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>

#include <functional>

class ClockStrip;
class HeaderGridModel;
class LapChartModel;
class LapChartPane;
class LapEditor;
class MonitorButtons;
class Notices;
class NoticesStrip;
class PassListModel;
class PassListsPane;
class PitPane;
class PitPanelModel;
class QAction;
class QTimer;
class RaceEngine;
class SettingsWindow;
class TrackManager;
class TrackPanel;
struct ProgramSettings;
class ProgramSettingsStore;

// The operator's console: a frame of panes — the clock strip with the track panel on top, the
// pass lists, the lap chart and the PIT panel side by side, the status bar below — and the menu.
// It hands the race engine's outputs to the pane that shows them and the operator's commands
// to the engine and the track manager; it keeps no race state of its own.
class TF_Hlavni : public QMainWindow, public RaceOutputs
{
    Q_OBJECT

public:
    static constexpr int kStatusPanels = StatusPanels::kCount;

    TF_Hlavni(RaceEngine &engine, TrackManager &tracks, ProgramSettingsStore &settings, QWidget *parent = nullptr);

    void setSettingsWindow(SettingsWindow *window);
    // The ramp service panel, opened from "Z&obrazit".
    void setServicePanel(QWidget *panel);
    // Makes a menu command available (by its action name, e.g. "baze_test") and runs the
    // handler when chosen. Commands of a locked group stay disabled while a race runs.
    void provideCommand(const QString &name, std::function<void()> handler);
    QAction *command(const QString &name) const;
    // The driver definitions of coming races (ActDefinice), when the program provides them.
    void openDefinitions();

    // The track box gets the list and the current name; the track panel is refreshed.
    void copyTrackList();
    void refreshTrackPanel() override;
    // Shows a status-bar panel (0-based, 0..6); width 0 hides it.
    void setStatusPanel(int index, const QString &text, const QColor &color, int width);
    QString statusPanelText(int index) const;
    // A note that answers an operator's command, in the race's status panel for at least 5 s
    // whatever the race display does meanwhile.
    void showCommandNote(const QString &text);
    // The note timer: once the note's time is over the race's latest text returns.
    void onNoteTimer();
    // Paints the race engine's display state.
    void applyDisplay();
    // Before the first show: the console fills area, maximised (its title bar and buttons on the
    // screen), or, when maximize is false (the whole desktop over several screens), with its
    // frame inside area.
    void prepareToFill(const QRect &area, bool maximize);
    // The normal (not maximised) client place for prepareToFill; frame: what the window's frame
    // adds around the client area.
    static QRect fillPlace(const QRect &area, bool maximize, const QMargins &frame);
    // Opens the settings window on a page (the hardware page while a race runs).
    void openSettings(int page);
    // The lock commands and F3: the lock button of the settings page "Hesla", when protection is
    // on and no race runs.
    void pressLockButton();
    // Disables the commands of the locked sections and shows the lock command that applies.
    void applySectionLock();

    // RaceOutputs
    void clearPassLists() override;
    void addPassRow(int kart, const QString &timeText, bool ignored, bool restored) override;
    void closeSettingsWindow() override;
    void rebuildLapChart() override;
    void rebuildPitPanel() override;
    void signalRaceEndOnMonitor4() override;

    LapChartModel &lapChart();
    HeaderGridModel &headerGrid();
    PassListModel &receivedPasses();
    PassListModel &ignoredPasses();
    // The driver names of the running race, as the "Názvy jezdců" dialog edits them.
    void editDriverNames(int kart = 0);
    // The receiver panel (Ch_panel) and the PIT panel mode as the program settings give them.
    void applyProgramSettings();
    // The PIT panel's model (the PIT tracking owns the log behind it).
    void setPitPanel(PitPanelModel *model);
    // Manual lap corrections from the lap chart's pop-up menu.
    void setLapEditor(LapEditor *editor);
    // What the race path tells the operator: shown in a band under the clocks until acknowledged.
    void setNotices(Notices *notices);
    NoticesStrip &noticesStrip() { return *m_noticesStrip; }
    // The buttons of the spectator monitors ("Externi Monitory").
    MonitorButtons &monitorButtons();

Q_SIGNALS:
    // The settings window closed (OK, Apply, Storno or Esc): adapter text, monitors and the
    // autostart indicator follow.
    void settingsClosed();
    void settingsOpening();
    // The window closes for good (no race runs): the polling stops.
    void closing();
    // The operator changed the running race's driver names (the engine has them backed up).
    void driverNamesChanged();
    // The track record button (or F12): the record window opens.
    void recordEditRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createPanes();
    void createMenu();
    void createGridActions();
    void createLockCommands(QMenu *service);
    void setSectionLocked(QAction *action, bool locked);
    QAction *gridAction(const QString &text) const;
    void connectPanes();

    QAction *addCommand(QMenu *menu, const QString &text, const char *name = nullptr);
    void onQuickSwitch(const QString &name);
    void onLapModeChosen(int mode);
    // The PIT panel choice of the clock strip: a program setting, written at once.
    void onPitModeChosen(int mode);
    // The program settings changed (whoever changed them): the PIT panel follows its choice.
    void onProgramSettingsChanged(const ProgramSettings &before, const ProgramSettings &now);

    RaceEngine &m_engine;
    TrackManager &m_tracks;
    ProgramSettingsStore &m_programSettings;
    const ProgramSettings &m_settings; // the settings in effect, m_programSettings.current()
    SettingsWindow *m_settingsWindow = nullptr;

    TrackPanel *m_trackPanel = nullptr;
    ClockStrip *m_clockStrip = nullptr;
    NoticesStrip *m_noticesStrip = nullptr;
    PassListsPane *m_passLists = nullptr;
    LapChartPane *m_lapChartPane = nullptr;
    PitPane *m_pitPane = nullptr;
    StatusPanels *m_statusPanels = nullptr;
    StatusNote m_note;
    QTimer *m_noteTimer = nullptr;

    QAction *m_settingsAction = nullptr;
    QAction *m_servicePanelAction = nullptr;
    QWidget *m_servicePanel = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_editNamesAction = nullptr;
    QAction *m_unlockAction = nullptr;
    QAction *m_lockAction = nullptr;
    QList<QWidget *> m_lockButtons;
    QAction *m_definitionsAction = nullptr; // the grids' pop-up entry of ActDefinice
    QList<QAction *> m_gridActions; // the grids' pop-up menus
    QHash<QString, QAction *> m_commands; // menu commands the app may provide, by action name
    QList<QAction *> m_raceLockedActions; // available only between races
    QList<QAction *> m_printActions;
    QSet<QAction *> m_provided;
};
