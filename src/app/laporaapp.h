#pragma once

#include "app/appservices.h"
#include "common/notices.h"
#include "race/outputshub.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/linktimer.h"
#include "settings/programsettings.h"
#include "sim/simulatorconfig.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class DefinitionStore;
class DriverDefinitions;
class NameClipboard;
class TFDefinice;
class HardwarePage;
class HtmlMonitors;
class HtmlMonitorsUi;
struct MonitorSettings;
class TFMon_Nastav;
class WindowMonitors;
class WindowMonitorsUi;
class LapEditor;
class PitPanelModel;
class PitTracker;
class BackupServices;
class Top10Services;
class Top10Store;
class SaveProgress;
class StoreModule;
class TF_ZalohyP;
class PassProcessor;
class ReplyBatcher;
class PrintCenter;
class PassSoundQueue;
class QSoundEffect;
class RaceEngine;
class RampLink;
class TFServisStatus;
class SettingsWindow;
class TF_Hlavni;
class TrackManager;
class WindowPlacement;
class TcpServers;
class TFTCPServisStatus;
class LiveWebProcess;

// The whole program: creates the windows and the core objects in the start-up order and wires
// them together. The executable and the GUI tests both build it.
class LaporaApp : public QObject
{
    Q_OBJECT

public:
    struct Options {
        bool demo = false;
        // The simulated track in place of the serial adapter (the demo has its own).
        std::optional<SimulatorConfig> simulator;
        // Manual: the link's timers run only when the caller advances the clock (tests).
        LinkTimer::Mode linkMode = LinkTimer::Mode::Live;
    };

    // Paths::init() must have chosen the data root.
    explicit LaporaApp(const Options &options, QObject *parent = nullptr);
    ~LaporaApp() override;

    // Runs the start-up work in order and shows the main window.
    void start();

    TF_Hlavni &mainWindow() { return *m_mainWindow; }
    SettingsWindow &settingsWindow() { return *m_settingsWindow; }
    RaceEngine &engine() { return *m_engine; }
    TrackManager &tracks() { return *m_tracks; }
    ProgramSettings &settings() { return m_settings; }
    LinkState &link() { return m_link; }
    RampLink &rampLink() { return *m_rampLink; }
    PrintCenter &printCenter() { return *m_printCenter; }
    PassProcessor &passes() { return *m_passes; }
    PitTracker &pits() { return *m_pits; }
    LapEditor &lapEditor() { return *m_lapEditor; }
    // What the race path tells the operator; the main window shows it.
    Notices &notices() { return m_notices; }
    HardwareConfig &hardware() { return m_hardware; }
    TFServisStatus &servicePanel() { return *m_servicePanel; }
    StoreModule &store() { return *m_store; }
    HtmlMonitors &htmlMonitors() { return *m_htmlMonitors; }
    HtmlMonitorsUi &htmlMonitorsUi() { return *m_htmlMonitorsUi; }
    MonitorSettings &monitorSettings() { return *m_monitorSettings; }
    WindowMonitors &windowMonitors() { return *m_windowMonitors; }
    WindowMonitorsUi &windowMonitorsUi() { return *m_windowMonitorsUi; }
    TFMon_Nastav &monitorSettingsWindow() { return *m_monitorSettingsWindow; }
    TcpServers &tcpServers() { return *m_tcpServers; }
    TFTCPServisStatus &tcpStatus() { return *m_tcpStatus; }
    LiveWebProcess &webServer() { return *m_webServer; }
    // Starts the live results web server on the port (0: the port of the settings), whatever its
    // setting says (the demo without a display serves the page this way). False when it cannot
    // listen; webServer().lastError() says why.
    bool startWebServer(int port = 0);

    // Stores the finished races that wait in memory ("Uložit neuložené závody"; every minute and
    // at exit on its own). manual: the operator asked, so the outcome is told. Returns how many
    // were stored.
    int storeUnsavedRaces(bool manual);

    // Removes the temporary tables a crashed database session may leave in the data root.
    static QStringList cleanUpTemporaryFiles(const QString &folder, bool deleteTemporaryTables);

private:
    void createMainWindow();
    void createSettingsWindow();
    void createRampLink();
    void createServicePanel();
    void createMonitors();
    void createDefinitions();
    void createTcpServers();
    void createWebServer();
    void refreshLinkPanels();
    void createDataModule();
    void createPrinting();
    void restoreRunningRace();
    void provideCommands();
    void writeMissingSettingsFiles();
    void firstDisplay();
    void showUnsavedRaces();
    void storeUnsavedRacesAtExit();

    Options m_options;
    ProgramSettings m_settings;
    LinkState m_link;
    HardwareConfig m_hardware;
    OutputsHub m_outputs;
    Notices m_notices;
    std::unique_ptr<TrackManager> m_tracks;
    std::unique_ptr<StoreModule> m_store;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<BackupServices> m_backup;
    std::unique_ptr<RaceEngine> m_engine;
    std::unique_ptr<RampLink> m_rampLink;
    std::unique_ptr<PassSoundQueue> m_sounds;
    std::unique_ptr<QSoundEffect> m_soundEffect;
    std::unique_ptr<PassProcessor> m_passes;
    std::unique_ptr<ReplyBatcher> m_replyBatcher;
    std::unique_ptr<PitTracker> m_pits;
    std::unique_ptr<PitPanelModel> m_pitPanel;
    std::unique_ptr<LapEditor> m_lapEditor;
    std::unique_ptr<Top10Store> m_top10Store;
    std::unique_ptr<Top10Services> m_top10;
    std::unique_ptr<TF_Hlavni> m_mainWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    HardwarePage *m_hardwarePage = nullptr; // owned by the settings window
    std::unique_ptr<TFServisStatus> m_servicePanel;
    std::unique_ptr<SaveProgress> m_saveProgress;
    std::unique_ptr<TF_ZalohyP> m_backupOverview;
    std::unique_ptr<MonitorSettings> m_monitorSettings;
    std::unique_ptr<HtmlMonitors> m_htmlMonitors;
    std::unique_ptr<HtmlMonitorsUi> m_htmlMonitorsUi;
    std::unique_ptr<PrintCenter> m_printCenter;
    std::unique_ptr<DefinitionStore> m_definitionStore;
    std::unique_ptr<NameClipboard> m_nameClipboard;
    std::unique_ptr<DriverDefinitions> m_definitions;
    std::unique_ptr<TFDefinice> m_definitionsWindow;
    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<WindowMonitors> m_windowMonitors;
    std::unique_ptr<WindowMonitorsUi> m_windowMonitorsUi;
    std::unique_ptr<TFMon_Nastav> m_monitorSettingsWindow;
    std::unique_ptr<TcpServers> m_tcpServers;
    std::unique_ptr<TFTCPServisStatus> m_tcpStatus;
    std::unique_ptr<LiveWebProcess> m_webServer;
    QTimer m_unsavedRetryTimer;
    // Races of recovery files the operator chose not to store at start.
    QStringList m_declinedUnsaved;
};
