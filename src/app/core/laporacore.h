#pragma once

#include "common/notices.h"
#include "common/timevalue.h"
#include "common/usermessage.h"
#include "race/outputshub.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/linktimer.h"
#include "settings/programlinksettings.h"
#include "settings/programsettings.h"
#include "settings/programsettingsstore.h"
#include "sim/simulatorconfig.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <memory>
#include <optional>

class AppServices;
class BackupServices;
class CentralUploader;
struct CentralState;
class DefinitionStore;
class DriverDefinitions;
class HtmlMonitors;
class LapEditor;
class LiveWebProcess;
class NameClipboard;
class PassJournal;
class PassProcessor;
class PassSoundQueue;
class PitTracker;
class RaceEngine;
class RampLink;
class ReplyBatcher;
class StoreModule;
class TcpServers;
class Top10Services;
class Top10Store;
class TrackManager;
class WindowMonitors;
struct MonitorSettings;
struct UnsavedRaceFile;

// What times a race, without a single window: the settings, the store and its services, the
// link to the track, the race engine with its pass processing, PIT tracking and lap editor, and
// the outputs that run on their own (HTML and window monitor pages, TCP servers, the live web
// server, the driver definitions) and the upload of stored races to the central archive.
//
// Built in two steps. The constructor builds everything in its start-up order; windows then
// join the outputs hub and connect to the signals. startRacePath() restores a race a crash
// interrupted and starts polling the track, so the first pass finds every display in place.
// Tests and the headless programs run the core alone.
class LaporaCore : public QObject
{
    Q_OBJECT

public:
    struct Options {
        bool demo = false;
        // The simulated track in place of the serial adapter (the demo has its own).
        std::optional<SimulatorConfig> simulator;
        // Manual: the link's timers run only when the caller advances the clock (tests).
        LinkTimer::Mode linkMode = LinkTimer::Mode::Live;
        // Asked at start, before any race runs, for each race of a recovery file: store it now?
        // The windows ask the operator; without it, the race is stored (the question's default).
        std::function<bool(const UnsavedRaceFile &)> storeRecoveredRace;
        // What the start-up tells the operator (a recovery file that cannot be read or stored);
        // without it, a notice.
        std::function<void(const UserMessage &)> tell;
    };

    // What one attempt to store the races that wait in memory did.
    struct UnsavedOutcome {
        bool busy = false; // the engine was storing a race: nothing was tried
        QStringList waitingBefore; // race numbers waiting before the attempt
        QStringList stored; // of those, stored now
        QStringList stillWaiting; // race numbers still waiting after it
        QString error; // why the last of them failed
    };

    // Paths::init() must have chosen the data root. Prompts asked while building (a race of a
    // recovery file offered for storing) go through Prompt, before any race runs.
    explicit LaporaCore(const Options &options, QObject *parent = nullptr);
    ~LaporaCore() override;

    // Restores a race a crash interrupted (or finishes one whose planned end passed), starts the
    // link's polling, then the driver definitions (they see the restored race). Call once, after
    // the windows joined the outputs.
    void startRacePath();

    // Starts the live results web server on the port (0: the port of the settings), whatever its
    // setting says. False when it cannot listen; webServer().lastError() says why.
    bool startWebServer(int port = 0);

    // Stores the finished races that wait in memory (every minute and at exit on their own).
    // Storing a finished race owns the archive: while the engine stores, nothing is tried.
    UnsavedOutcome storeUnsavedRaces();
    // The last try at exit; what still waits is logged with its recovery file.
    void storeUnsavedRacesAtExit();
    // Races of recovery files the operator chose not to store at start.
    const QStringList &declinedUnsaved() const { return m_declinedUnsaved; }

    // Removes the temporary tables a crashed database session may leave in the data root.
    static QStringList cleanUpTemporaryFiles(const QString &folder, bool deleteTemporaryTables);

    const Options &options() const { return m_options; }
    // The owner of lapora.ini and the program settings in effect.
    ProgramSettingsStore &programSettings() { return m_programSettings; }
    const ProgramSettings &settings() const { return m_settings; }
    LinkState &link() { return m_link; }
    HardwareConfig &hardware() { return m_hardware; }
    OutputsHub &outputs() { return m_outputs; }
    // What the race path tells the operator instead of waiting for an answer.
    Notices &notices() { return m_notices; }
    TrackManager &tracks() { return *m_tracks; }
    StoreModule &store() { return *m_store; }
    AppServices &services() { return *m_services; }
    BackupServices &backup() { return *m_backup; }
    RaceEngine &engine() { return *m_engine; }
    RampLink &rampLink() { return *m_rampLink; }
    PassSoundQueue &sounds() { return *m_sounds; }
    PassProcessor &passes() { return *m_passes; }
    // The passing journal (denik/): every event of the link and every step of the race.
    PassJournal &journal() { return *m_journal; }
    PitTracker &pits() { return *m_pits; }
    LapEditor &lapEditor() { return *m_lapEditor; }
    Top10Store &top10Store() { return *m_top10Store; }
    Top10Services &top10() { return *m_top10; }
    MonitorSettings &monitorSettings() { return *m_monitorSettings; }
    HtmlMonitors &htmlMonitors() { return *m_htmlMonitors; }
    WindowMonitors &windowMonitors() { return *m_windowMonitors; }
    TcpServers &tcpServers() { return *m_tcpServers; }
    LiveWebProcess &webServer() { return *m_webServer; }
    // The upload of stored races to the chain's central archive (its own thread; it follows the
    // section CentralArchive of the settings).
    CentralUploader &centralUploader() { return *m_central; }
    // A stored race changed after it was stored (its drivers renamed in the race history): the
    // upload sends it again now.
    void storedRaceChanged();
    // After startRacePath():
    DefinitionStore &definitionStore() { return *m_definitionStore; }
    NameClipboard &nameClipboard() { return *m_nameClipboard; }
    DriverDefinitions &definitions() { return *m_definitions; }
    // When the program started: the monitors' running clock counts from it.
    lapora::DateTimeMs programStart() const { return m_programStart; }

Q_SIGNALS:
    // Races that waited in memory were stored (by the minute's retry or at exit).
    void unsavedRacesStored(const QStringList &raceNumbers);

private:
    void buildRaceCore();
    void buildDataModule();
    void loadSettings();
    void buildPassPath();
    void buildMonitors();
    void buildTcpServers();
    void buildWebServer();
    void buildDefinitions();
    void buildCentralUpload();
    // Logs the upload's failures once per cause, and its recovery.
    void logCentralState(const CentralState &state);
    void writeMissingSettingsFiles();
    void showUnsavedRaces();
    void tell(const UserMessage &message);
    void restoreRunningRace();

    Options m_options;
    lapora::DateTimeMs m_programStart = 0;
    ProgramSettingsStore m_programSettings;
    const ProgramSettings &m_settings; // m_programSettings.current()
    LinkState m_link;
    HardwareConfig m_hardware;
    ProgramLinkSettings m_linkSettings { m_settings };
    OutputsHub m_outputs;
    Notices m_notices;
    std::unique_ptr<TrackManager> m_tracks;
    std::unique_ptr<StoreModule> m_store;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<BackupServices> m_backup;
    std::unique_ptr<RampLink> m_rampLink;
    std::unique_ptr<RaceEngine> m_engine;
    std::unique_ptr<PassSoundQueue> m_sounds;
    std::unique_ptr<PassProcessor> m_passes;
    std::unique_ptr<ReplyBatcher> m_replyBatcher;
    std::unique_ptr<PassJournal> m_journal;
    std::unique_ptr<PitTracker> m_pits;
    std::unique_ptr<LapEditor> m_lapEditor;
    std::unique_ptr<Top10Store> m_top10Store;
    std::unique_ptr<Top10Services> m_top10;
    std::unique_ptr<MonitorSettings> m_monitorSettings;
    std::unique_ptr<HtmlMonitors> m_htmlMonitors;
    std::unique_ptr<WindowMonitors> m_windowMonitors;
    std::unique_ptr<TcpServers> m_tcpServers;
    std::unique_ptr<LiveWebProcess> m_webServer;
    std::unique_ptr<CentralUploader> m_central;
    QString m_centralLoggedReason; // the failure last written to the log; empty once it recovered
    std::unique_ptr<DefinitionStore> m_definitionStore;
    std::unique_ptr<NameClipboard> m_nameClipboard;
    std::unique_ptr<DriverDefinitions> m_definitions;
    QTimer m_unsavedRetryTimer;
    QStringList m_declinedUnsaved;
    bool m_racePathStarted = false;
};
