#include "app/laporaapp.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/timetext.h"
#include "definitions/definitionstore.h"
#include "definitions/driverdefinitions.h"
#include "definitions/nameclipboard.h"
#include "definitions/ui/tfdefinice.h"
#include "common/ui/windowplacement.h"
#include "display/ui/clockstrip.h"
#include "display/ui/tf_hlavni.h"
#include "common/inifile.h"
#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/tfmon_nastav.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/windowmonitors.h"
#include "display/pitpanelmodel.h"
#include "race/lapeditor.h"
#include "race/passprocessor.h"
#include "race/replybatcher.h"
#include "race/pittracker.h"
#include "race/ui/top10page.h"
#include "race/passsoundqueue.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "ramp/serialportadapter.h"
#include "sim/simulatedadapter.h"
#include "ramp/ui/hardwarepage.h"
#include "ramp/ui/tfservisstatus.h"
#include "settings/externalprogram.h"
#include "settings/trackmanager.h"
#include "statistics/ui/tf_provoznistatistiky.h"
#include "store/archivecommands.h"
#include "store/backupservices.h"
#include "store/racerecovery.h"
#include "store/storemodule.h"
#include "store/top10services.h"
#include "store/top10store.h"
#include "store/unsavedrace.h"
#include "store/ui/databasepage.h"
#include "store/ui/saveprogress.h"
#include "store/ui/tf_zalohyp.h"
#include "settings/ui/settingswindow.h"
#include "print/ui/printcenter.h"
#include "tcp/exttcpserversettings.h"
#include "tcp/tcpservers.h"
#include "tcp/ui/tcppage.h"
#include "tcp/ui/tftcpservisstatus.h"
#include "web/livewebprocess.h"
#include "web/racejson.h"
#include "web/ui/webserverpane.h"
#include "web/webserversettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>

Q_LOGGING_CATEGORY(lcApp, "lapora.app")

LaporaApp::LaporaApp(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
}

LaporaApp::~LaporaApp()
{
    // Windows first: they hold references to the core objects.
    m_monitorSettingsWindow.reset();
    m_windowMonitorsUi.reset();
    m_htmlMonitorsUi.reset();
    if (m_services)
        m_services->setPrinter(nullptr);
    m_printCenter.reset();
    m_definitionsWindow.reset();
    m_definitions.reset();
    m_backupOverview.reset();
    m_saveProgress.reset();
    m_servicePanel.reset();
    m_settingsWindow.reset();
    m_mainWindow.reset();
    // After the windows: their last places are remembered as they go.
    m_placement.reset();
    m_lapEditor.reset();
    m_pitPanel.reset();
    m_pits.reset();
    if (m_rampLink)
        m_rampLink->setReplyBatchSink(nullptr);
    m_replyBatcher.reset();
    m_passes.reset();
    m_engine.reset();
    m_rampLink.reset();
    m_backup.reset();
}

QStringList LaporaApp::cleanUpTemporaryFiles(const QString &folder, bool deleteTemporaryTables)
{
    QStringList removed;
    QDir dir(folder);
    for (const QString &lock : {QStringLiteral("Paradox.lck"), QStringLiteral("Pdoxusrs.lck")})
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

void LaporaApp::start()
{
    createMainWindow();
    createDataModule();
    createSettingsWindow();
    createMonitors();
    createTcpServers();
    createServicePanel();
    createDefinitions();
    firstDisplay();
}

void LaporaApp::createMainWindow()
{
    const GlobalStartupSettings startup = LoadGlobalStartupSettings(Paths::programIni());
    m_settings.Ra_dm = startup.Ra_dm;
    m_settings.cb_auto_temp_DB_MB_delete = startup.cb_auto_temp_DB_MB_delete;

    m_tracks = std::make_unique<TrackManager>();
    m_store = std::make_unique<StoreModule>(Paths::data2(), Paths::runBackup());
    m_services = std::make_unique<AppServices>(m_store->archive(), *m_tracks);
    m_services->setVersion(QStringLiteral("3.59.0"));
    m_services->setNotices(&m_notices);
    m_backup = std::make_unique<BackupServices>(m_store->backup());
    // The link exists from the start so that the race engine can drive its signals; its adapter
    // and timers come with the settings and the service panel.
    m_rampLink = std::make_unique<RampLink>(m_hardware, m_link, m_settings, m_options.linkMode);
    m_engine = std::make_unique<RaceEngine>(m_settings, m_tracks->current(), *m_rampLink, *m_services, *m_backup,
                                            m_outputs, m_notices);
    m_engine->initialise();
    m_mainWindow = std::make_unique<TF_Hlavni>(*m_engine, *m_tracks, m_settings);
    m_outputs.add(m_mainWindow.get());
    m_mainWindow->setNotices(&m_notices);
    // Every dialog and tool window opens on the console's screen, or where it was left.
    m_placement = std::make_unique<WindowPlacement>(m_mainWindow.get(), Paths::windowsIni());
    m_placement->setKeepClear(m_mainWindow->findChild<ClockStrip *>());
    connect(m_mainWindow.get(), &TF_Hlavni::closing, m_placement.get(), &WindowPlacement::save);

    cleanUpTemporaryFiles(Paths::root(), startup.cb_auto_temp_DB_MB_delete);
}

void LaporaApp::createDataModule()
{
    m_store->DataModuleCreate(Clock::now(), LoadGlobalStartupSettings(Paths::programIni()).BackupTimeLife);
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
        // Asked here, before any race runs; the store only finds the files and stores them.
        for (const UnsavedRaceFile &found : UnsavedRace::findRecoveryFiles(folder)) {
            if (!found.readable) {
                found.message.show();
                unsaved.append(found.number());
                continue;
            }
            const auto answer = Prompt::question(found.message.text, found.message.caption, found.message.icon,
                Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::Yes);
            if (answer != Prompt::Button::Yes) {
                unsaved.append(found.number());
                continue;
            }
            UserMessage failure;
            if (!UnsavedRace::storeFound(m_store->archive(), found, &failure)) {
                // Refused again: it waits in memory and is tried every minute.
                failure.show();
                m_services->keepUnsaved(found.race, found.path);
            }
        }
    }
    // Declined at start: offered again at the next start, never stored behind the operator's back.
    m_declinedUnsaved = unsaved;
    showUnsavedRaces();
    m_unsavedRetryTimer.setInterval(60 * 1000);
    connect(&m_unsavedRetryTimer, &QTimer::timeout, this, [this] { storeUnsavedRaces(false); });
    m_unsavedRetryTimer.start();
    connect(m_engine.get(), &RaceEngine::storingFinished, this, &LaporaApp::showUnsavedRaces);
    // The backup's failures show on the status line until it has caught up.
    m_backup->setFailureHandler([this](const QString &reason) { m_engine->setBackupFailure(reason); });
    createPrinting();
}

void LaporaApp::showUnsavedRaces()
{
    m_engine->setUnsavedRaces(m_declinedUnsaved + m_services->unsavedRaceNumbers());
}

int LaporaApp::storeUnsavedRaces(bool manual)
{
    // Storing a finished race owns the archive until it is over.
    if (m_engine->storing() || (m_services->unsavedRaces().isEmpty() && !manual))
        return 0;
    const QStringList before = m_services->unsavedRaceNumbers();
    QString error;
    const int stored = m_services->storeUnsavedRaces(&error);
    const QStringList after = m_services->unsavedRaceNumbers();
    if (stored > 0) {
        QStringList done = before;
        for (const QString &n : after)
            done.removeOne(n);
        qCInfo(lcApp).noquote() << "races stored after waiting:" << done.join(QStringLiteral(", "));
        m_mainWindow->showCommandNote(
            QStringLiteral("Uloženy neuložené závody číslo ") + done.join(QStringLiteral(", ")));
    }
    showUnsavedRaces();
    if (manual) {
        if (before.isEmpty()) {
            Prompt::message(m_declinedUnsaved.isEmpty()
                    ? QStringLiteral("Žádný závod nečeká na uložení.")
                    : QStringLiteral("Žádný závod nečeká na uložení v paměti. Závody číslo ")
                        + m_declinedUnsaved.join(QStringLiteral(", "))
                        + QStringLiteral(" ze záchranných souborů budou nabídnuty při příštím startu programu."),
                QStringLiteral("Informace"), Prompt::Icon::Information);
        } else if (!after.isEmpty()) {
            Prompt::message(QStringLiteral("Závody číslo ") + after.join(QStringLiteral(", "))
                    + QStringLiteral(" se nepodařilo uložit.\r") + error,
                QStringLiteral("Chyba"), Prompt::Icon::Error);
        }
    }
    return stored;
}

void LaporaApp::storeUnsavedRacesAtExit()
{
    storeUnsavedRaces(false);
    for (const StoreServices::Waiting &w : m_services->unsavedRaces())
        qCWarning(lcApp).noquote() << "race" << w.race.race.RaceId << "not stored at exit; recovery file:"
                                   << (w.file.isEmpty() ? QStringLiteral("none") : w.file);
}

void LaporaApp::createPrinting()
{
    RacePrint::Paths paths;
    paths.programIni = Paths::programIni();
    paths.windowsIni = Paths::windowsIni();
    paths.trackIni = Paths::trackIni();
    paths.pts = Paths::pts();
    paths.output = Paths::root() + QStringLiteral("tisk/");
    m_printCenter = std::make_unique<PrintCenter>(m_store->archive(), paths, m_mainWindow.get());
    m_printCenter->setNotices(&m_notices);
    m_services->setPrinter(m_printCenter.get());
    // Where a print went (a PDF without a printer) shows on the status line.
    connect(m_printCenter.get(), &PrintCenter::note, this,
        [this](const QString &text) { m_mainWindow->showCommandNote(text); });
}

void LaporaApp::createSettingsWindow()
{
    m_settings = LoadProgramSettings(Paths::programIni());
    m_tracks->loadAtStartup();
    m_hardware = LoadHardwareConfig(Paths::hwIni());
    if (m_options.demo || m_options.simulator)
        m_settings.ed_FTDI_popis = QString::fromLatin1(SimulatedAdapter::kDescription);
    writeMissingSettingsFiles();
    createRampLink();
    m_settingsWindow = std::make_unique<SettingsWindow>(m_settings, *m_tracks, m_mainWindow.get());
    m_hardwarePage = new HardwarePage(*m_rampLink, m_settings, Paths::hwIni());
    m_settingsWindow->setHardwarePage(m_hardwarePage);
    // The page commits its copy through the link, whose statusBarChanged redraws the panels.
    connect(m_settingsWindow.get(), &SettingsWindow::applied, m_hardwarePage, &HardwarePage::apply);
    connect(m_hardwarePage, &HardwarePage::programSettingsEdited, m_settingsWindow.get(),
        &SettingsWindow::applyProgramSettings);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, m_hardwarePage, &HardwarePage::reload);
    connect(m_mainWindow.get(), &TF_Hlavni::closing, m_rampLink.get(), &RampLink::stopTransmit);
    connect(m_mainWindow.get(), &TF_Hlavni::closing, this, &LaporaApp::storeUnsavedRacesAtExit);
    auto *top10Page = new Top10Page(m_settings, *m_tracks, *m_top10Store, *m_top10);
    m_settingsWindow->setTop10Page(top10Page);
    connect(top10Page, &Top10Page::edited, m_settingsWindow.get(), &SettingsWindow::applyProgramSettings);
    auto *databasePage = new DatabasePage(m_store->archive());
    m_settingsWindow->setDatabasePage(databasePage);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, databasePage, &DatabasePage::refresh);
    // A record changed by hand during a race counts for the rest of it.
    connect(m_mainWindow.get(), &TF_Hlavni::recordEditRequested, m_settingsWindow.get(), &SettingsWindow::editRecord);
    connect(m_mainWindow.get(), &TF_Hlavni::recordEditRequested, m_engine.get(), &RaceEngine::reloadTrackRecord);
    m_mainWindow->setSettingsWindow(m_settingsWindow.get());
}

void LaporaApp::createRampLink()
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
    m_saveProgress = std::make_unique<SaveProgress>();
    m_services->setSaveObserver(m_saveProgress.get());

    m_sounds = std::make_unique<PassSoundQueue>();
    m_soundEffect = std::make_unique<QSoundEffect>();
    m_sounds->setPlayer([this] {
        const QUrl source = QUrl::fromLocalFile(m_settings.fil_sound_file);
        if (m_soundEffect->source() != source)
            m_soundEffect->setSource(source);
        m_soundEffect->play();
    });
    m_passes = std::make_unique<PassProcessor>(*m_engine, m_hardware, m_settings, m_tracks->current(), m_outputs,
                                               *m_sounds);
    // Rejected passes, PIT faults and failed backup rows go to the service panel's error log.
    m_passes->setErrorLog(m_rampLink.get());
    connect(m_rampLink.get(), &RampLink::passReceived, m_passes.get(), &PassProcessor::ProcessPass);
    // The passes of one reply are committed to the backup together with the ramp's read count.
    m_replyBatcher = std::make_unique<ReplyBatcher>(*m_passes, *m_backup, m_outputs);
    m_replyBatcher->setErrorLog(m_rampLink.get());
    m_rampLink->setReplyBatchSink(m_replyBatcher.get());

    // PIT visits: passes on PIT ramps, backed up one event at a time, stored with the race.
    m_pits = std::make_unique<PitTracker>(*m_engine, m_hardware, m_settings, *m_backup, m_outputs, *m_sounds);
    m_pits->setErrorLog(m_rampLink.get());
    m_passes->setPitHandler(m_pits.get());
    m_services->setPitLog(&m_pits->log());
    m_pitPanel = std::make_unique<PitPanelModel>(m_pits->log(), m_hardware);
    m_mainWindow->setPitPanel(m_pitPanel.get());

    // Manual lap corrections: the engine writes them to the backup as it does the passes.
    m_lapEditor
        = std::make_unique<LapEditor>(*m_engine, m_settings, m_tracks->current(), m_outputs, *m_sounds, m_notices);
    m_mainWindow->setLapEditor(m_lapEditor.get());
    connect(m_rampLink.get(), &RampLink::statusBarChanged, this, &LaporaApp::refreshLinkPanels);
}

void LaporaApp::createMonitors()
{
    // The HTML monitors read the race, its PIT log and the settings, so they come after the
    // settings; monitors set to start with the program are on before a crashed race is restored.
    const lapora::DateTimeMs programStart = Clock::now();
    m_monitorSettings = std::make_unique<MonitorSettings>(LoadMonitorSettings(Paths::monitorIni()));
    if (!QFileInfo::exists(Paths::monitorIni()))
        SaveMonitorSettings(*m_monitorSettings, Paths::monitorIni());
    m_htmlMonitors = std::make_unique<HtmlMonitors>(*m_monitorSettings, *m_engine, m_pits->log(), m_settings,
        m_hardware, m_tracks->current(), Paths::html());
    m_htmlMonitors->setTop10(m_top10.get());
    m_htmlMonitors->setProgramStart(programStart);
    IniFile programIni(Paths::programIni());
    programIni.load();
    m_htmlMonitors->setFirstUserLine(
        programIni.readString(QStringLiteral("Global"), QStringLiteral("ED_LINE1"), QStringLiteral("Motokáry")));
    m_outputs.add(m_htmlMonitors.get());
    connect(m_htmlMonitors.get(), &HtmlMonitors::writeFailed, this, [this](int, const QString &error) {
        m_mainWindow->setStatusPanel(TF_Hlavni::kStatusPanels - 1, error, Qt::red, 0);
    });
    m_htmlMonitorsUi = std::make_unique<HtmlMonitorsUi>(*m_htmlMonitors, *m_monitorSettings,
        m_mainWindow->monitorButtons(), Paths::monitorIni(), m_mainWindow.get());
    // "Tisk" of a monitor's menu: the result list.
    m_htmlMonitorsUi->setPrintHandler([this] { m_printCenter->openResultList(); });

    // The window monitors 2, 4 and 5 read the race, and monitor 5 the beacon of the link.
    m_windowMonitors = std::make_unique<WindowMonitors>(*m_monitorSettings, *m_engine);
    m_windowMonitors->setProgramStart(programStart);
    m_windowMonitors->setAdvertPath(Paths::cfg() + QStringLiteral("monitor5_reklama.cfg"));
    m_windowMonitors->setBeaconSource([this] { return m_link.MajakOn; });
    m_outputs.add(m_windowMonitors.get());
    connect(m_windowMonitors.get(), &WindowMonitors::problem, this,
        [this](const QString &error) { m_mainWindow->setStatusPanel(TF_Hlavni::kStatusPanels - 1, error, Qt::red, 0); });
    m_windowMonitorsUi = std::make_unique<WindowMonitorsUi>(*m_windowMonitors, *m_monitorSettings,
        m_mainWindow->monitorButtons(), *m_htmlMonitorsUi, Paths::windowsIni(), m_mainWindow.get());
    m_windowMonitorsUi->setPrintHandler([this] { m_printCenter->openResultList(); });

    // The monitor settings window: from the main menu and from each monitor's own menu.
    m_monitorSettingsWindow = std::make_unique<TFMon_Nastav>(*m_monitorSettings, Paths::monitorIni(),
        Paths::cfg() + QStringLiteral("monitor5_reklama.cfg"), *m_htmlMonitors, *m_htmlMonitorsUi, *m_windowMonitors,
        *m_windowMonitorsUi, m_mainWindow.get());
    const auto openOnPage = [this](int monitor) { m_monitorSettingsWindow->openOnPage(monitor); };
    m_htmlMonitorsUi->setSettingsHandler(openOnPage);
    m_windowMonitorsUi->setSettingsHandler(openOnPage);
    m_mainWindow->provideCommand(QStringLiteral("monnastav"), [this] { m_monitorSettingsWindow->openModal(); });

    // Monitors set to start with the program come on in the order 1 to 6.
    m_windowMonitorsUi->startAtProgramStart();
}

void LaporaApp::createTcpServers()
{
    // Server 2 sends monitor 3's page in its web-data form, built at each push.
    m_tcpServers = std::make_unique<TcpServers>(m_settings, *m_engine, [monitors = m_htmlMonitors.get()] {
        monitors->WriteHtmlMonitor3(HtmlPages::Mode::WebData);
        return HtmlMonitors::webDataLines();
    });
    m_outputs.add(m_tcpServers.get());
    m_tcpServers->startAtProgramStart();

    auto *page = new TcpPage(m_settings, *m_tcpServers, ExtTcpServerIniPath(Paths::programIni()));
    m_settingsWindow->setTcpPage(page);
    createWebServer();
    auto *webPane = new WebServerPane(*m_webServer, Paths::programIni());
    page->addPane(webPane);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, webPane, &WebServerPane::refresh);
    connect(page, &TcpPage::edited, m_settingsWindow.get(), &SettingsWindow::applyProgramSettings);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, page, &TcpPage::refresh);
    // The companion program's settings are written whenever the settings are saved or closed.
    connect(m_settingsWindow.get(), &SettingsWindow::applied, page, &TcpPage::saveExtSettings);
    connect(m_settingsWindow.get(), &QDialog::finished, page, &TcpPage::saveExtSettings);

    m_tcpStatus = std::make_unique<TFTCPServisStatus>(*m_tcpServers, Paths::programIni());
    QAction *action = m_mainWindow->command(QStringLiteral("ServisPanelTCP"));
    action->setCheckable(true);
    action->setStatusTip(QStringLiteral("Zobrazí servisní panel TCP"));
    action->setToolTip(QStringLiteral("Zobrazí servisní panel TCP"));
    m_mainWindow->provideCommand(QStringLiteral("ServisPanelTCP"), [this, action] {
        if (action->isChecked()) {
            m_tcpStatus->show();
            m_tcpStatus->raise();
        } else {
            m_tcpStatus->hide();
        }
    });
    connect(m_tcpStatus.get(), &TFTCPServisStatus::closed, action, [action] { action->setChecked(false); });
}

void LaporaApp::createWebServer()
{
    m_webServer = std::make_unique<LiveWebProcess>([this] {
        const RaceState &race = m_engine->state();
        const QString track = race.TrackName.isEmpty() ? m_tracks->current().nazev : race.TrackName;
        return RaceJson::build(race, m_engine->data(), track, m_monitorSettings->html3, Clock::now(), 0);
    });
    m_outputs.add(&m_webServer->feed());
    if (LoadWebServerSettings(Paths::programIni()).ch_web_server)
        startWebServer();
}

bool LaporaApp::startWebServer(int port)
{
    const WebServerSettings settings = LoadWebServerSettings(Paths::programIni());
    if (port <= 0)
        port = settings.ed_web_port;
    m_webServer->setSettings(settings);
    const bool started = m_webServer->start(quint16(port));
    if (started)
        qCInfo(lcApp).noquote() << "Živé výsledky:" << LiveWebProcess::pageAddress(TcpServers::localAddress(), quint16(port));
    return started;
}

void LaporaApp::createServicePanel()
{
    m_servicePanel = std::make_unique<TFServisStatus>(*m_rampLink, Paths::programIni());
    m_mainWindow->setServicePanel(m_servicePanel.get());
    // A race interrupted by a crash is restored here, before the first pass can arrive.
    restoreRunningRace();
    // The first read of each ramp repeats a batch whose passes the last run did not keep.
    m_rampLink->restoreReplyCounts(m_store->backup().replyCounts());
    m_rampLink->startAdapterTimers();
    refreshLinkPanels();
}

void LaporaApp::createDefinitions()
{
    // The driver definitions of coming races: the race start takes the names defined for its
    // number; the window lives for the whole run and watches race starts and ends.
    m_definitionStore = std::make_unique<DefinitionStore>(m_store->archive().database());
    m_services->setDefinitions(m_definitionStore.get());
    m_nameClipboard = std::make_unique<NameClipboard>();
    // The race history copies a stored race's names into it.
    m_printCenter->setNameClipboard(m_nameClipboard.get());
    m_definitions = std::make_unique<DriverDefinitions>(
        *m_definitionStore, *m_engine, *m_services, m_tracks->current(), *m_nameClipboard);
    m_definitionsWindow = std::make_unique<TFDefinice>(*m_definitions, m_mainWindow.get());
    connect(m_definitions.get(), &DriverDefinitions::runningRaceNamesChanged, m_mainWindow.get(),
        &TF_Hlavni::rebuildLapChart);
    connect(m_definitions.get(), &DriverDefinitions::runningRaceNamesChanged, m_mainWindow.get(),
        &TF_Hlavni::driverNamesChanged);
}

void LaporaApp::restoreRunningRace()
{
    const QString lastRun = ReadLastRun(Paths::programIni());
    auto restored = RaceRecovery::FindAndRestore(m_store->backup(), lastRun, Clock::now());
    // A race whose planned end passed while the program was not running (killed in its last
    // part or its cool-down) is finished now and stored, unless it already was (from its
    // recovery file, say).
    bool finish = false;
    if (!restored) {
        restored = RaceRecovery::FindInterrupted(m_store->backup(), lastRun, Clock::now());
        if (!restored)
            return;
        const QString raceId = restored->header.raceId;
        if (m_store->archive().RaceExists(raceId, m_store->archive().MonthTableHolding(raceId))) {
            m_store->backup().CloseRunBackup(raceId);
            return;
        }
        finish = true;
    }
    RaceData tables = m_engine->data();
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::RebuildRaceTables(*restored, tables);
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
        m_engine->RestoreRunningRace(resume);
        return;
    }
    const lapora::DateTimeMs cutoff
        = resume.plannedEnd + lapora::Ms(m_tracks->current().coolDownSeconds()) * lapora::kMsPerSecond;
    qCInfo(lcApp).noquote() << "race" << resume.raceId << "was interrupted after its planned end; finishing it";
    m_engine->FinishInterruptedRace(resume, cutoff);
}

void LaporaApp::provideCommands()
{
    TF_Hlavni &w = *m_mainWindow;
    w.provideCommand(QStringLiteral("baze_test"),
                     [this] { ArchiveCommands::TestDatabaseCommand(m_store->archive(), Clock::now()); });
    // "Tisk podle čísla" prints the race found with lap rows; "Zobrazit časy předchozí jízdy"
    // previews the month's last race with twenty columns.
    w.provideCommand(QStringLiteral("Tiskdlecisla"), [this] {
        if (const auto id = ArchiveCommands::PrintByNumber(m_store->archive()))
            m_printCenter->PrintRace(*id, true, false, true);
    });
    w.provideCommand(QStringLiteral("Poslednicislo"), [this] {
        if (const auto id = ArchiveCommands::PreviousRace(m_store->archive(), Clock::now()))
            m_printCenter->PrintRace(*id, true, true, false);
    });
    w.provideCommand(QStringLiteral("UlozitNeulozene"), [this] { storeUnsavedRaces(true); });
    w.provideCommand(QStringLiteral("HlavniTisk"), [this] { m_printCenter->openMainPrint(); });
    w.provideCommand(QStringLiteral("Listina"), [this] { m_printCenter->openResultList(); });
    w.provideCommand(QStringLiteral("TiskPIT"), [this] { m_printCenter->openPitPrint(); });
    w.provideCommand(QStringLiteral("Seznam"), [this] { m_printCenter->openHistory(); });
    w.provideCommand(QStringLiteral("zmeny"), [this] { m_printCenter->showChanges(); });
    w.provideCommand(QStringLiteral("ActDefinice"), [this] { m_definitionsWindow->openModal(); });
    w.provideCommand(QStringLiteral("ProvozStat"), [this] {
        TF_ProvozniStatistiky statistics(*m_printCenter, m_mainWindow.get());
        statistics.exec();
    });
    w.provideCommand(QStringLiteral("Zalohy"), [this] {
        if (!m_backupOverview) {
            m_backupOverview = std::make_unique<TF_ZalohyP>(m_store->backup(), m_store->archive(), Paths::programIni(),
                                                            Paths::temp());
            m_backupOverview->setPitPrinter([this](const QString &raceId) {
                m_printCenter->previewPitFromBackup(m_store->backup(), raceId, m_backupOverview.get());
            });
        }
        m_backupOverview->show();
        m_backupOverview->raise();
    });
}

void LaporaApp::refreshLinkPanels()
{
    const auto panels = m_rampLink->statusPanels();
    for (int i = 0; i < int(panels.size()); ++i)
        m_mainWindow->setStatusPanel(i, panels[i].text, panels[i].color, panels[i].width);
}

void LaporaApp::writeMissingSettingsFiles()
{
    // A first start leaves every settings file in the ini folder with its defaults, so the
    // operator (and a backup of the folder) finds every key.
    if (!QFileInfo::exists(Paths::programIni()))
        SaveProgramSettings(m_settings, Paths::programIni());
    if (!QFileInfo::exists(Paths::hwIni()))
        SaveHardwareConfig(m_hardware, Paths::hwIni());
    if (!QFileInfo::exists(Paths::trackIni()) || m_tracks->trackList().isEmpty()) {
        m_tracks->ensureCurrentInList();
        m_tracks->saveCurrent();
    }
}

void LaporaApp::firstDisplay()
{
    TF_Hlavni &w = *m_mainWindow;
    refreshLinkPanels();
    w.copyTrackList();
    w.refreshTrackPanel();
    w.applyProgramSettings();

    const int next = m_services->nextRaceNumber(lapora::dateOnly(Clock::now()));
    const bool restored = m_engine->restoredRace();
    if (!restored)
        m_engine->setNextRaceNumber(next);
    provideCommands();
    w.rebuildLapChart();
    w.rebuildPitPanel();
    // The console fills the screen it starts on: the primary monitor, or the whole desktop
    // when Ra_dm asks for it.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = m_settings.Ra_dm == 1 ? screen->availableVirtualGeometry() : screen->availableGeometry();
        // On a screen smaller than the console's usual minimum (1280 × 720, say) the console
        // still fits: the minimum gives way to the screen, never below what the panes need.
        if (!area.isEmpty() && (area.width() < w.minimumWidth() || area.height() < w.minimumHeight())) {
            const QSize needed = w.centralWidget()->minimumSizeHint();
            w.setMinimumSize(std::min(w.minimumWidth(), std::max(area.width(), needed.width())),
                std::min(w.minimumHeight(), std::max(area.height(), needed.height())));
        }
        if (area.width() >= w.minimumWidth() && area.height() >= w.minimumHeight())
            w.setGeometry(area);
    }
    w.show();
    m_htmlMonitorsUi->raiseWindows();
    m_windowMonitorsUi->raiseWindows();
    qCInfo(lcApp) << "ready, main window shown";
    const QString top10 = QStringLiteral("Generuji TOP 10 tabulku");
    w.setStatusPanel(TF_Hlavni::kStatusPanels - 1, top10, Qt::black, 0);
    QCoreApplication::processEvents();
    if (restored) {
        // The restored race keeps its maroon status line.
        w.applyDisplay();
    } else {
        m_engine->showIdle(next);
    }
    m_engine->SetAutostartDisplay(10);

    if (m_settings.ed_FTDI_popis.isEmpty()) {
        const auto answer = Prompt::question(
            QStringLiteral("Není nastaven žádný popisovač FTDI zařízení. Chcete provést autodetekci připojeného FTDI "
                           "zařízení ?"),
            QStringLiteral("Detekce FTDI"), Prompt::Icon::Question,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
        QString description;
        UserMessage refusal;
        const bool detected = answer == Prompt::Button::Yes && m_rampLink->detectAdapter(&description, &refusal);
        refusal.show();
        if (detected) {
            ProgramSettings detected = m_settings;
            detected.ed_FTDI_popis = description;
            m_settingsWindow->applyProgramSettings(detected);
            m_hardwarePage->reload();
            SaveProgramSettings(m_settings, Paths::programIni());
        }
    }
    if (m_settings.Ch_test)
        ArchiveCommands::TestDatabaseAtStart(m_store->archive(), Clock::now());
    // The operator's own program starts with Lapora, last.
    if (m_settings.ch_ext_prg_active)
        ExternalProgram::StartExternalProgram(
            m_settings.ed_ext_prg_name, m_settings.ed_ext_prg_params, m_settings.ch_ext_error_msg);
}
