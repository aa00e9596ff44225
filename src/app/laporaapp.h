#pragma once

#include "app/core/laporacore.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CentralIndicator;
class CentralPage;
class TFDefinice;
class HardwarePage;
class HtmlMonitorsUi;
class TFMon_Nastav;
class WindowMonitorsUi;
class PitPanelModel;
class SaveProgress;
class TF_ZalohyP;
class PrintCenter;
class QSoundEffect;
class TFServisStatus;
class SettingsWindow;
class TF_Hlavni;
class WindowPlacement;
class TFTCPServisStatus;

// The whole program: builds the core (LaporaCore: everything that times a race without a
// window), then the windows on it, wires them together, and starts the race path. The
// executable and the GUI tests both build it.
class LaporaApp : public QObject
{
    Q_OBJECT

public:
    using Options = LaporaCore::Options;

    // Paths::init() must have chosen the data root.
    explicit LaporaApp(const Options &options, QObject *parent = nullptr);
    ~LaporaApp() override;

    // Builds the core, then the windows, restores an interrupted race, and shows the main window.
    void start();

    LaporaCore &core() { return *m_core; }
    TF_Hlavni &mainWindow() { return *m_mainWindow; }
    SettingsWindow &settingsWindow() { return *m_settingsWindow; }
    RaceEngine &engine() { return m_core->engine(); }
    TrackManager &tracks() { return m_core->tracks(); }
    // The owner of lapora.ini and the program settings in effect.
    ProgramSettingsStore &programSettings() { return m_core->programSettings(); }
    const ProgramSettings &settings() const { return m_core->settings(); }
    LinkState &link() { return m_core->link(); }
    RampLink &rampLink() { return m_core->rampLink(); }
    PrintCenter &printCenter() { return *m_printCenter; }
    PassProcessor &passes() { return m_core->passes(); }
    PitTracker &pits() { return m_core->pits(); }
    LapEditor &lapEditor() { return m_core->lapEditor(); }
    // What the race path tells the operator; the main window shows it.
    Notices &notices() { return m_core->notices(); }
    HardwareConfig &hardware() { return m_core->hardware(); }
    TFServisStatus &servicePanel() { return *m_servicePanel; }
    StoreModule &store() { return m_core->store(); }
    HtmlMonitors &htmlMonitors() { return m_core->htmlMonitors(); }
    HtmlMonitorsUi &htmlMonitorsUi() { return *m_htmlMonitorsUi; }
    MonitorSettings &monitorSettings() { return m_core->monitorSettings(); }
    WindowMonitors &windowMonitors() { return m_core->windowMonitors(); }
    WindowMonitorsUi &windowMonitorsUi() { return *m_windowMonitorsUi; }
    TFMon_Nastav &monitorSettingsWindow() { return *m_monitorSettingsWindow; }
    TcpServers &tcpServers() { return m_core->tcpServers(); }
    TFTCPServisStatus &tcpStatus() { return *m_tcpStatus; }
    // The page "Centrální archiv" (owned by the settings window) and the status bar's indicator
    // of the upload (owned by the main window).
    CentralPage &centralPage() { return *m_centralPage; }
    CentralIndicator &centralIndicator() { return *m_centralIndicator; }
    LiveWebProcess &webServer() { return m_core->webServer(); }
    // Starts the live results web server on the port (0: the port of the settings), whatever its
    // setting says (the demo without a display serves the page this way). False when it cannot
    // listen; webServer().lastError() says why.
    bool startWebServer(int port = 0) { return m_core->startWebServer(port); }

    // Stores the finished races that wait in memory ("Uložit neuložené závody"; every minute and
    // at exit on its own). manual: the operator asked, so the outcome is told. Returns how many
    // were stored.
    int storeUnsavedRaces(bool manual);

private:
    void createMainWindow();
    void createSettingsWindow();
    void createServicePanel();
    void createMonitors();
    void createDefinitions();
    void createTcpPage();
    void createCentralArchive();
    void refreshLinkPanels();
    void createPrinting();
    void provideCommands();
    void firstDisplay();

    Options m_options;
    std::unique_ptr<LaporaCore> m_core;
    std::unique_ptr<QSoundEffect> m_soundEffect;
    std::unique_ptr<PitPanelModel> m_pitPanel;
    std::unique_ptr<TF_Hlavni> m_mainWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    HardwarePage *m_hardwarePage = nullptr; // owned by the settings window
    CentralPage *m_centralPage = nullptr; // owned by the settings window
    CentralIndicator *m_centralIndicator = nullptr; // owned by the main window
    std::unique_ptr<TFServisStatus> m_servicePanel;
    std::unique_ptr<SaveProgress> m_saveProgress;
    std::unique_ptr<TF_ZalohyP> m_backupOverview;
    std::unique_ptr<HtmlMonitorsUi> m_htmlMonitorsUi;
    std::unique_ptr<PrintCenter> m_printCenter;
    std::unique_ptr<TFDefinice> m_definitionsWindow;
    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<WindowMonitorsUi> m_windowMonitorsUi;
    std::unique_ptr<TFMon_Nastav> m_monitorSettingsWindow;
    std::unique_ptr<TFTCPServisStatus> m_tcpStatus;
};
