#pragma once

#include "display/gridsettings.h"
#include "race/raceoutputs.h"

#include <QMainWindow>

#include <QSet>

#include <array>
#include <functional>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class HeaderGridModel;
class LapEditor;
class PitPanelModel;
class LapChartModel;
class PassListModel;
class QWidget;
class RaceEngine;
class TrackManager;
class SettingsWindow;
struct ProgramSettings;

// The operator's console: status line, clocks, race buttons, the track quick switch and
// panel, the pass lists, the lap chart area and the status bar. It paints what the race engine
// and the track settings hold and hands the operator's commands to them; it keeps no race
// state of its own.
class TF_Hlavni : public QMainWindow, public RaceOutputs
{
    Q_OBJECT

public:
    static constexpr int kStatusPanels = 7;

    TF_Hlavni(RaceEngine &engine, TrackManager &tracks, ProgramSettings &settings, QWidget *parent = nullptr);

    void setSettingsWindow(SettingsWindow *window);
    // The ramp service panel, opened from "Z&obrazit".
    void setServicePanel(QWidget *panel);
    // Makes a menu command available (by its action name, e.g. "baze_test") and runs the
    // handler when chosen. Commands of a locked group stay disabled while a race runs.
    void provideCommand(const QString &name, std::function<void()> handler);
    QAction *command(const QString &name) const;

    // The track box gets the list and the current name; the track panel is refreshed.
    void copyTrackList();
    void refreshTrackPanel() override;
    // Shows a status-bar panel (0-based, 0..6); width 0 hides it.
    void setStatusPanel(int index, const QString &text, const QColor &color, int width);
    QString statusPanelText(int index) const;
    // Paints the race engine's display state.
    void applyDisplay();
    // Opens the settings window on a page (the hardware page while a race runs).
    void openSettings(int page);

    // RaceOutputs
    void clearPassLists() override;
    void addPassRow(int kart, const QString &timeText, bool ignored, bool restored) override;
    void closeSettingsWindow() override;
    void rebuildLapChart() override;
    void rebuildPitPanel() override;
    void signalRaceEndOnMonitor4() override;

    LapChartModel &lapChart() { return *m_lapChartModel; }
    HeaderGridModel &headerGrid() { return *m_headerModel; }
    PassListModel &receivedPasses() { return *m_receivedModel; }
    PassListModel &ignoredPasses() { return *m_ignoredModel; }
    // Applies the grid look (colours, font, widths) and rebuilds the chart.
    void setGridSettings(const GridSettings &settings);
    // The driver names of the running race, as the "Názvy jezdců" dialog edits them.
    void editDriverNames(int kart = 0);
    void editGridSettings();
    // The receiver panel (Ch_panel) and the PIT panel mode as the program settings give them.
    void applyProgramSettings();
    // The PIT panel's model (the PIT tracking owns the log behind it).
    void setPitPanel(PitPanelModel *model);
    // Manual lap corrections from the lap chart's pop-up menu.
    void setLapEditor(LapEditor *editor) { m_lapEditor = editor; }
    void editPitGridSettings();
    // The pop-up of a lap chart cell (row, column of the model) with its commands.
    void showLapChartMenu(int row, int column, const QPoint &globalPos);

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void createMenu();
    QWidget *createStatusLine();
    QWidget *createInfoStrip();
    QWidget *createBody();
    void createStatusBar();
    void connectWidgets();

    void onQuickSwitch(const QString &name);
    void onLapModeChanged(int mode);
    void updateClock();
    void createGridMenus();
    void applyColumnWidths();

    RaceEngine &m_engine;
    TrackManager &m_tracks;
    ProgramSettings &m_settings;
    SettingsWindow *m_settingsWindow = nullptr;
    bool m_updatingTrackBox = false;

    QLabel *m_panel1 = nullptr;
    QLabel *m_rxClock2 = nullptr;
    std::array<QLabel *, 4> m_clocks{}; // DisplEdit1..4
    QComboBox *m_trackBox = nullptr;
    QLabel *m_lapsLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLabel *m_coolDownLabel = nullptr;
    QLabel *m_recordLabel = nullptr;
    QLabel *m_priceLabel = nullptr;
    QLabel *m_minLapLabel = nullptr;
    QLabel *m_ignoredCountLabel = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_stopNoPrintButton = nullptr;
    QGroupBox *m_autostartGroup = nullptr;
    QLabel *m_autostartLabel = nullptr;
    QLabel *m_autostartDisplay = nullptr;
    QButtonGroup *m_lapMode = nullptr;
    QButtonGroup *m_pitMode = nullptr;
    QWidget *m_leftColumn = nullptr;
    QTableView *m_receivedList = nullptr;
    QTableView *m_ignoredList = nullptr;
    LapChartModel *m_lapChartModel = nullptr;
    HeaderGridModel *m_headerModel = nullptr;
    PassListModel *m_receivedModel = nullptr;
    PassListModel *m_ignoredModel = nullptr;
    GridSettings m_grid;
    QTableView *m_headerGrid = nullptr;
    QTableView *m_lapChart = nullptr;
    QWidget *m_pitPanel = nullptr;
    QLabel *m_pitProtection = nullptr;
    QTableView *m_pitGrid = nullptr;
    PitPanelModel *m_pitModel = nullptr;
    LapEditor *m_lapEditor = nullptr;
    std::array<QLabel *, kStatusPanels> m_statusPanels{};

    QAction *m_settingsAction = nullptr;
    QAction *m_servicePanelAction = nullptr;
    QWidget *m_servicePanel = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_editNamesAction = nullptr;
    QList<QAction *> m_raceLockedActions; // available only between races
    QList<QAction *> m_printActions;
    QSet<QAction *> m_provided;
};
