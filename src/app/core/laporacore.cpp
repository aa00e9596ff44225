#include "app/core/laporacore.h"

#include "app/core/appservices.h"
#include "central/centraluploader.h"
#include "common/clock.h"
#include "common/inikeyreader.h"
#include "common/paths.h"
#include "common/timetext.h"
#include "definitions/definitionstore.h"
#include "definitions/driverdefinitions.h"
#include "definitions/nameclipboard.h"
#include "journal/passjournal.h"
#include "lapora_version.h"
#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/windowmonitors.h"
#include "race/lapeditor.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pittracker.h"
#include "race/raceengine.h"
#include "race/replybatcher.h"
#include "ramp/ramplink.h"
#include "ramp/serialopenerror.h"
#include "ramp/serialportadapter.h"
#include "settings/trackmanager.h"
#include "sim/simulatedadapter.h"
#include "store/audittrail.h"
#include "store/backupservices.h"
#include "store/racerecovery.h"
#include "store/storemodule.h"
#include "store/top10services.h"
#include "store/top10store.h"
#include "store/unsavedrace.h"
#include "tcp/tcpservers.h"
#include "web/livewebprocess.h"
#include "web/racejson.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCore, "lapora.app")
Q_LOGGING_CATEGORY(lcCoreCentral, "lapora.central")

LaporaCore::LaporaCore(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_programStart(Clock::now())
    , m_programSettings(Paths::programIni())
    , m_settings(m_programSettings.current())
{
    // The program settings are in effect from the start: the engine, the link and the windows
    // all read the one copy of their owner.
    m_programSettings.load();
    buildRaceCore();
    buildDataModule();
    loadSettings();
    buildPassPath();
    buildMonitors();
    buildTcpServers();
    buildCentralUpload();
}

LaporaCore::~LaporaCore()
{
    // The upload's thread ends first (its destructor stops it); it only reads the archive.
    m_central.reset();
    // The outputs read the engine; the pass path feeds it.
    m_definitions.reset();
    m_webServer.reset();
    m_tcpServers.reset();
    m_windowMonitors.reset();
    m_htmlMonitors.reset();
    m_lapEditor.reset();
    m_pits.reset();
    if (m_rampLink)
        m_rampLink->setReplyBatchSink(nullptr);
    m_replyBatcher.reset();
    m_passes.reset();
    if (m_engine)
        m_engine->setJournal(nullptr);
    if (m_rampLink)
        disconnect(m_rampLink.get(), &RampLink::passDecoded, this, nullptr);
    m_journal.reset();
    m_engine.reset();
    m_rampLink.reset();
    m_backup.reset();
}

QStringList LaporaCore::cleanUpTemporaryFiles(const QString &folder, bool deleteTemporaryTables)
{
    QStringList removed;
    QDir dir(folder);
    for (const QString &lock : { QStringLiteral("Paradox.lck"), QStringLiteral("Pdoxusrs.lck") })
        if (dir.remove(lock))
            removed.append(lock);
    if (!deleteTemporaryTables)
        return removed;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : entries) {
        if (!name.startsWith(QLatin1Char('_')))
            continue;
        const QString suffix = QFileInfo(name).suffix();
        if (suffix.compare(QLatin1String("DB"), Qt::CaseInsensitive) != 0
            && suffix.compare(QLatin1String("MB"), Qt::CaseInsensitive) != 0)
            continue;
        if (dir.remove(name))
            removed.append(name);
    }
    return removed;
}

void LaporaCore::buildRaceCore()
{
    m_tracks = std::make_unique<TrackManager>();
    m_store = std::make_unique<StoreModule>(Paths::data2(), Paths::runBackup());
    // A track record changed by hand is written down in the archive's audit trail.
    m_tracks->setRecordChangeHook([this](const AuditEntry &entry) {
        return AuditTrail::record(m_store->archive().database().database(), entry);
    });
    m_services = std::make_unique<AppServices>(m_store->archive(), *m_tracks);
    m_services->setVersion(QStringLiteral(LAPORA_VERSION));
    m_services->setNotices(&m_notices);
    m_backup = std::make_unique<BackupServices>(m_store->backup());
    // The link exists from the start so that the race engine can drive its signals; its adapter
    // and timers come with the settings.
    m_rampLink = std::make_unique<RampLink>(m_hardware, m_link, m_linkSettings, m_options.linkMode);
    m_engine = std::make_unique<RaceEngine>(
        m_settings, m_tracks->current(), *m_rampLink, *m_services, *m_backup, m_outputs, m_notices);
    m_engine->initialise();
    cleanUpTemporaryFiles(Paths::root(), m_settings.cb_auto_temp_DB_MB_delete);
}

void LaporaCore::buildDataModule()
{
    m_store->dataModuleCreate(Clock::now(), ProgramSettingsStore::backupTimeLife(Paths::programIni()));
    m_top10Store = std::make_unique<Top10Store>(m_store->archive().database());
    m_top10 = std::make_unique<Top10Services>(*m_top10Store);
    m_services->setTop10(m_top10.get());
    // A race that could not be stored waits in memory and in a recovery file: in the data root,
    // else (a full disk, say) in this data root's folder in the user's own state folder.
    m_services->setRecoveryFolder(Paths::root());
    m_services->setFallbackRecoveryFolder(Paths::rootStateFolder());
    m_services->setBackup(&m_store->backup());
    QStringList unsaved;
    for (const QString &folder : { Paths::root(), Paths::rootStateFolder() }) {
        if (!QFileInfo::exists(folder))
            continue;
        // Asked before any race runs; the store only finds the files and stores them.
        for (const UnsavedRaceFile &found : UnsavedRace::findRecoveryFiles(folder)) {
            if (!found.readable) {
                tell(found.message);
                unsaved.append(found.number());
                continue;
            }
            if (m_options.storeRecoveredRace && !m_options.storeRecoveredRace(found)) {
                unsaved.append(found.number());
                continue;
            }
            UserMessage failure;
            if (!UnsavedRace::storeFound(m_store->archive(), found, &failure)) {
                // Refused again: it waits in memory and is tried every minute.
                tell(failure);
                m_services->keepUnsaved(found.race, found.path);
            }
        }
    }
    // Declined at start: offered again at the next start, never stored behind the operator's back.
    m_declinedUnsaved = unsaved;
    showUnsavedRaces();
    m_unsavedRetryTimer.setInterval(60 * 1000);
    connect(&m_unsavedRetryTimer, &QTimer::timeout, this, [this] { storeUnsavedRaces(); });
    m_unsavedRetryTimer.start();
    connect(m_engine.get(), &RaceEngine::storingFinished, this, &LaporaCore::showUnsavedRaces);
    // The backup's failures show on the status line until it has caught up.
    m_backup->setFailureHandler([this](const QString &reason) { m_engine->setBackupFailure(reason); });
}

void LaporaCore::tell(const UserMessage &message)
{
    if (message.isEmpty())
        return;
    if (m_options.tell) {
        m_options.tell(message);
        return;
    }
    m_notices.post(message.text, message.caption,
        message.icon == Prompt::Icon::Error ? Notices::Severity::Error : Notices::Severity::Warning);
}

void LaporaCore::showUnsavedRaces()
{
    m_engine->setUnsavedRaces(m_declinedUnsaved + m_services->unsavedRaceNumbers());
}

LaporaCore::UnsavedOutcome LaporaCore::storeUnsavedRaces()
{
    UnsavedOutcome outcome;
    if (m_engine->storing()) {
        outcome.busy = true;
        return outcome;
    }
    outcome.waitingBefore = m_services->unsavedRaceNumbers();
    if (outcome.waitingBefore.isEmpty())
        return outcome;
    const int stored = m_services->storeUnsavedRaces(&outcome.error);
    outcome.stillWaiting = m_services->unsavedRaceNumbers();
    if (stored > 0) {
        outcome.stored = outcome.waitingBefore;
        for (const QString &n : std::as_const(outcome.stillWaiting))
            outcome.stored.removeOne(n);
        qCInfo(lcCore).noquote() << "races stored after waiting:" << outcome.stored.join(QStringLiteral(", "));
        Q_EMIT unsavedRacesStored(outcome.stored);
    }
    showUnsavedRaces();
    return outcome;
}

void LaporaCore::storeUnsavedRacesAtExit()
{
    storeUnsavedRaces();
    for (const StoreServices::Waiting &w : m_services->unsavedRaces())
        qCWarning(lcCore).noquote() << "race" << w.race.race.RaceId << "not stored at exit; recovery file:"
                                    << (w.file.isEmpty() ? QStringLiteral("none") : w.file);
}

void LaporaCore::loadSettings()
{
    m_tracks->loadAtStartup();
    m_hardware = loadHardwareConfig(Paths::hwIni());
    if (m_options.demo || m_options.simulator) {
        ProgramSettings simulated = m_settings;
        simulated.ed_FTDI_popis = QString::fromLatin1(SimulatedAdapter::kDescription);
        m_programSettings.update(simulated);
    }
    writeMissingSettingsFiles();
}

void LaporaCore::writeMissingSettingsFiles()
{
    // A first start leaves every settings file in the ini folder with its defaults, so the
    // operator (and a backup of the folder) finds every key.
    if (!QFileInfo::exists(Paths::programIni()))
        m_programSettings.save().report();
    if (!QFileInfo::exists(Paths::hwIni()))
        saveHardwareConfig(m_hardware, Paths::hwIni()).report();
    if (!QFileInfo::exists(Paths::trackIni()) || m_tracks->trackList().isEmpty()) {
        m_tracks->ensureCurrentInList();
        m_tracks->saveCurrent();
    }
}

void LaporaCore::buildPassPath()
{
    if (m_options.simulator) {
        m_rampLink->setAdapter(makeSimulatedAdapter(*m_options.simulator));
    } else if (m_options.demo) {
        SimulatorConfig config;
        config.karts = 8;
        config.lapTimeMs = 24000;
        config.spreadMs = 1500;
        config.startGapMs = 900;
        config.pitLane = true;
        config.pitEveryLaps = 4;
        config.pitStopMs = 9000;
        config.pitInOffsetMs = 5000;
        m_rampLink->setAdapter(makeSimulatedAdapter(config));
    } else {
        m_rampLink->setAdapter(std::make_unique<SerialPortAdapter>());
    }

    // The passing journal notes each event before it is handled, and the engine's steps.
    m_journal = std::make_unique<PassJournal>(Paths::journal(), m_tracks->current(), m_settings, m_hardware);
    m_journal->setVersion(QStringLiteral(LAPORA_VERSION));
    m_journal->setKeepDays(ProgramSettingsStore::journalDays(Paths::programIni()));
    m_journal->setErrorLog(m_rampLink.get());
    m_journal->open();
    m_engine->setJournal(m_journal.get());
    connect(m_rampLink.get(), &RampLink::passDecoded, this,
        [this](const TPrujezd &pass, const PassOrigin &origin) { m_journal->noteEvent(pass, origin); });

    m_sounds = std::make_unique<PassSoundQueue>();
    m_passes
        = std::make_unique<PassProcessor>(*m_engine, m_hardware, m_settings, m_tracks->current(), m_outputs, *m_sounds);
    // Rejected passes, PIT faults and failed backup rows go to the service panel's error log.
    m_passes->setErrorLog(m_rampLink.get());
    connect(m_rampLink.get(), &RampLink::passReceived, m_passes.get(), &PassProcessor::processPass);
    // An adapter that cannot be opened for a reason the operator can remove (no rights to the
    // device): a notice with what to do, while the link keeps trying.
    connect(m_rampLink.get(), &RampLink::openProblemFound, this,
        [this](const QString &text) { m_notices.post(text, SerialOpenError::caption(), Notices::Severity::Error); });
    // The passes of one reply are committed to the backup together with the ramp's read count.
    m_replyBatcher = std::make_unique<ReplyBatcher>(*m_passes, *m_backup, m_outputs);
    m_replyBatcher->setErrorLog(m_rampLink.get());
    m_replyBatcher->setJournal(m_journal.get());
    m_rampLink->setReplyBatchSink(m_replyBatcher.get());

    // PIT visits: passes on PIT ramps, backed up one event at a time, stored with the race.
    m_pits = std::make_unique<PitTracker>(*m_engine, m_hardware, m_settings, *m_backup, m_outputs, *m_sounds);
    m_pits->setErrorLog(m_rampLink.get());
    m_passes->setPitHandler(m_pits.get());
    m_services->setPitLog(&m_pits->log());

    // Manual lap corrections: the engine writes them to the backup as it does the passes.
    m_lapEditor
        = std::make_unique<LapEditor>(*m_engine, m_settings, m_tracks->current(), m_outputs, *m_sounds, m_notices);
}

void LaporaCore::buildMonitors()
{
    // The HTML monitors read the race, its PIT log and the settings, so they come after the
    // settings; monitors set to start with the program are on before a crashed race is restored.
    m_monitorSettings = std::make_unique<MonitorSettings>(loadMonitorSettings(Paths::monitorIni()));
    if (!QFileInfo::exists(Paths::monitorIni()))
        saveMonitorSettings(*m_monitorSettings, Paths::monitorIni());
    m_htmlMonitors = std::make_unique<HtmlMonitors>(
        *m_monitorSettings, *m_engine, m_pits->log(), m_settings, m_hardware, m_tracks->current(), Paths::html());
    m_htmlMonitors->setTop10(m_top10.get());
    m_htmlMonitors->setProgramStart(m_programStart);
    QString firstLine = QStringLiteral("Motokáry");
    ProgramSettingsStore::readKeys(Paths::programIni(),
        [&firstLine](const IniKeyReader &reader) { reader.text(QStringLiteral("Global"), "ED_LINE1", firstLine); });
    m_htmlMonitors->setFirstUserLine(firstLine);
    m_outputs.add(m_htmlMonitors.get());

    // The window monitors 2, 4 and 5 read the race, and monitor 5 the beacon of the link.
    m_windowMonitors = std::make_unique<WindowMonitors>(*m_monitorSettings, *m_engine);
    m_windowMonitors->setProgramStart(m_programStart);
    m_windowMonitors->setAdvertPath(Paths::cfg() + QStringLiteral("monitor5_reklama.cfg"));
    m_windowMonitors->setBeaconSource([this] { return m_link.MajakOn; });
    m_outputs.add(m_windowMonitors.get());
}

void LaporaCore::buildTcpServers()
{
    // Server 2 sends monitor 3's page in its web-data form, built at each push.
    m_tcpServers = std::make_unique<TcpServers>(m_settings, *m_engine, *m_htmlMonitors);
    m_tcpServers->rmonitor().setTrack(&m_tracks->current());
    m_outputs.add(m_tcpServers.get());
    m_tcpServers->startAtProgramStart();
    connect(&m_programSettings, &ProgramSettingsStore::changed, m_tcpServers.get(), &TcpServers::followSettings);
    buildWebServer();
}

void LaporaCore::buildWebServer()
{
    m_webServer = std::make_unique<LiveWebProcess>([this] {
        const RaceState &race = m_engine->state();
        const QString track = race.TrackName.isEmpty() ? m_tracks->current().nazev : race.TrackName;
        return RaceJson::build(race, m_engine->data(), track, m_monitorSettings->html3, Clock::now(), 0);
    });
    // The counted passes with their sequence numbers, from the running-race backup.
    m_webServer->setPassingsSource(&m_store->backup());
    m_outputs.add(&m_webServer->feed());
    if (m_settings.web.ch_web_server)
        startWebServer();
    // Switched on or off, or moved to another port: the server follows the settings.
    connect(&m_programSettings, &ProgramSettingsStore::changed, m_webServer.get(), &LiveWebProcess::followSettings);
}

bool LaporaCore::startWebServer(int port)
{
    const WebServerSettings &settings = m_settings.web;
    if (port <= 0)
        port = settings.ed_web_port;
    m_webServer->setSettings(settings);
    const bool started = m_webServer->start(quint16(port));
    if (started)
        qCInfo(lcCore).noquote() << "Živé výsledky:"
                                 << LiveWebProcess::pageAddress(TcpServers::localAddress(), quint16(port));
    return started;
}

void LaporaCore::buildCentralUpload()
{
    // The archive is open: the uploader reads its outbox in its own thread with its own
    // connections, and nothing on the race path ever waits for it.
    m_central = std::make_unique<CentralUploader>(Paths::data2());
    connect(m_central.get(), &CentralUploader::stateChanged, this, &LaporaCore::logCentralState);
    m_central->configure(m_settings.central);
    // Switched on or off, or another connection: it applies at once.
    connect(&m_programSettings, &ProgramSettingsStore::changed, this,
        [this](const ProgramSettings &before, const ProgramSettings &now) {
            if (!(before.central == now.central))
                m_central->configure(now.central);
        });
    // A stored race (at the end of a race, or one that waited in memory) is sent at once rather
    // than at the uploader's next look.
    connect(m_engine.get(), &RaceEngine::storingFinished, m_central.get(), &CentralUploader::wake);
    connect(this, &LaporaCore::unsavedRacesStored, m_central.get(), &CentralUploader::wake);
}

void LaporaCore::storedRaceChanged()
{
    m_central->wake();
}

void LaporaCore::logCentralState(const CentralState &state)
{
    // A server that stays away fails every retry with the same words: one line per cause, and
    // one when the races flow again.
    if (state.kind == CentralState::Kind::Failed) {
        if (state.reason != m_centralLoggedReason) {
            m_centralLoggedReason = state.reason;
            qCWarning(lcCoreCentral).noquote() << "central archive: cannot send:" << state.reason;
        }
        return;
    }
    if (m_centralLoggedReason.isEmpty())
        return;
    if (state.kind == CentralState::Kind::Sent || state.kind == CentralState::Kind::Sending) {
        qCInfo(lcCoreCentral).noquote() << "central archive: sent again after:" << m_centralLoggedReason;
        m_centralLoggedReason.clear();
    } else if (state.kind == CentralState::Kind::Off) {
        qCInfo(lcCoreCentral).noquote() << "central archive: upload switched off";
        m_centralLoggedReason.clear();
    }
}

void LaporaCore::buildDefinitions()
{
    // The driver definitions of coming races: the race start takes the names defined for its
    // number; they live for the whole run and watch race starts and ends.
    m_definitionStore = std::make_unique<DefinitionStore>(m_store->archive().database());
    m_services->setDefinitions(m_definitionStore.get());
    m_nameClipboard = std::make_unique<NameClipboard>();
    m_definitions = std::make_unique<DriverDefinitions>(
        *m_definitionStore, *m_engine, *m_services, m_tracks->current(), *m_nameClipboard);
}

void LaporaCore::startRacePath()
{
    if (m_racePathStarted)
        return;
    m_racePathStarted = true;
    // A race interrupted by a crash is restored here, before the first pass can arrive.
    restoreRunningRace();
    // The first read of each ramp repeats a batch whose passes the last run did not keep.
    m_rampLink->restoreReplyCounts(m_store->backup().replyCounts());
    m_rampLink->startAdapterTimers();
    buildDefinitions();
}

void LaporaCore::restoreRunningRace()
{
    const QString lastRun = ProgramSettingsStore::lastRun(Paths::programIni());
    auto restored = RaceRecovery::findAndRestore(m_store->backup(), lastRun, Clock::now());
    // A race whose planned end passed while the program was not running (killed in its last
    // part or its cool-down) is finished now and stored, unless it already was (from its
    // recovery file, say).
    bool finish = false;
    if (!restored) {
        restored = RaceRecovery::findInterrupted(m_store->backup(), lastRun, Clock::now());
        if (!restored)
            return;
        const QString raceId = restored->header.raceId;
        if (m_store->archive().raceExists(raceId, m_store->archive().monthTableHolding(raceId))) {
            m_store->backup().closeRunBackup(raceId);
            return;
        }
        finish = true;
    }
    RaceData tables = m_engine->data();
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::rebuildRaceTables(*restored, tables);
    m_engine->restoreTables(std::move(tables), rebuilt.ignoredPassCount, rebuilt.autostartKart);
    if (!restored->passes.isEmpty()) {
        m_outputs.clearPassLists();
        for (const PassBackupRow &row : restored->passes)
            m_outputs.addPassRow(row.kart, lapora::TimeText::lap(row.lapTime), row.ignored, !row.ignored);
    }
    m_pits->restore(restored->pitEvents);
    if (!restored->raceFound)
        return;
    RaceEngine::RaceResume resume;
    resume.raceId = restored->header.raceId;
    resume.raceNumber = restored->header.raceNumber;
    resume.raceDate = restored->header.raceDate;
    resume.startTime = restored->header.startTime;
    resume.plannedEnd = restored->header.plannedEnd;
    if (!finish) {
        m_engine->restoreRunningRace(resume);
        return;
    }
    const lapora::DateTimeMs cutoff
        = resume.plannedEnd + lapora::Ms(m_tracks->current().coolDownSeconds()) * lapora::kMsPerSecond;
    qCInfo(lcCore).noquote() << "race" << resume.raceId << "was interrupted after its planned end; finishing it";
    m_engine->finishInterruptedRace(resume, cutoff);
}
