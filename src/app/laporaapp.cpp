/*
 * Builds the program in two layers: LaporaCore first, from a copy of the options whose prompts are
 * filled in here, then the windows, each made by one create step that takes references into the
 * core and connects signals. The steps run in a fixed order because later ones use earlier
 * results: the print center exists before the monitors, the central archive and the definitions
 * hook into it, and the race path starts only in createServicePanel, after the displays are wired.
 * firstDisplay then sets the race number, registers the menu commands, shows the console and asks
 * the start-up questions.
 */
#include "app/laporaapp.h"

#include "app/core/appservices.h"

#include "central/ui/centralindicator.h"
#include "central/ui/centralpage.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/timetext.h"
#include "common/ui/windowplacement.h"
#include "definitions/definitionstore.h"
#include "definitions/driverdefinitions.h"
#include "definitions/nameclipboard.h"
#include "definitions/ui/tfdefinice.h"
#include "display/pitpanelmodel.h"
#include "display/ui/clockstrip.h"
#include "display/ui/tf_hlavni.h"
#include "lapora_version.h"
#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/tfmon_nastav.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/windowmonitors.h"
#include "print/ui/printcenter.h"
#include "race/lapeditor.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pittracker.h"
#include "race/raceengine.h"
#include "race/replybatcher.h"
#include "ramp/ramplink.h"
#include "ramp/serialportadapter.h"
#include "ramp/ui/hardwarepage.h"
#include "ramp/ui/tfservisstatus.h"
#include "settings/externalprogram.h"
#include "settings/trackmanager.h"
#include "settings/ui/settingswindow.h"
#include "sim/simulatedadapter.h"
#include "statistics/ui/tf_provoznistatistiky.h"
#include "store/archivecommands.h"
#include "store/backupservices.h"
#include "store/racerecovery.h"
#include "store/storemodule.h"
#include "store/top10services.h"
#include "store/top10store.h"
#include "store/ui/databasepage.h"
#include "store/ui/saveprogress.h"
#include "store/ui/tf_zalohyp.h"
#include "store/ui/top10page.h"
#include "store/unsavedrace.h"
#include "tcp/exttcpserversettings.h"
#include "tcp/tcpservers.h"
#include "tcp/ui/tcppage.h"
#include "tcp/ui/tftcpservisstatus.h"
#include "web/livewebprocess.h"
#include "web/racejson.h"
#include "web/ui/webserverpane.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSoundEffect>
#include <QStatusBar>
#include <QUrl>

// Start-up progress is logged under this category, so Qt's logging rules can filter it.
Q_LOGGING_CATEGORY(lcApp, "lapora.app")

LaporaApp::LaporaApp(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
}

// Destroys in an order that keeps every pointer valid while it can still be used: each window goes
// before the core objects it refers to, and the core's hooks to the printer and the save observer
// are cleared before those objects are deleted, so the core never calls into a destroyed one.
LaporaApp::~LaporaApp()
{
    // Windows first: they hold references to the core objects.
    m_monitorSettingsWindow.reset();
    m_windowMonitorsUi.reset();
    m_htmlMonitorsUi.reset();
    // Cleared before m_printCenter is reset below, so the services hold no pointer to a deleted
    // print center.
    if (m_core)
        m_core->services().setPrinter(nullptr);
    m_printCenter.reset();
    m_definitionsWindow.reset();
    m_backupOverview.reset();
    if (m_core)
        m_core->services().setSaveObserver(nullptr);
    m_saveProgress.reset();
    m_servicePanel.reset();
    m_settingsWindow.reset();
    m_tcpStatus.reset();
    m_mainWindow.reset();
    // After the windows: their last places are remembered as they go.
    m_placement.reset();
    // The pit panel model outlives the main window, which was given a raw pointer to it in
    // createMainWindow.
    m_pitPanel.reset();
    // The core goes last; every window and model above held references into it.
    m_core.reset();
}

void LaporaApp::start()
{
    // The core first: it times races without a window. What it asks at start is asked here.
    Options options = m_options;
    // When the core finds an unsaved race from an earlier run, the operator decides whether it is
    // stored; Yes is the default button, and only an explicit Yes returns true.
    options.storeRecoveredRace = [](const UnsavedRaceFile &found) {
        return Prompt::question(found.message.text, found.message.caption, found.message.icon,
                   Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::Yes)
            == Prompt::Button::Yes;
    };
    // Every message the core tells through this callback is shown with its own show(), independent
    // of the main window.
    options.tell = [](const UserMessage &message) { message.show(); };
    m_core = std::make_unique<LaporaCore>(options);
    // Only emissions after this connection reach the lambda; it dereferences m_mainWindow, which
    // createMainWindow sets right after. Numbers {"12", "13"} give a note ending in "12, 13".
    connect(m_core.get(), &LaporaCore::unsavedRacesStored, this, [this](const QStringList &numbers) {
        m_mainWindow->showCommandNote(
            QStringLiteral("Uloženy neuložené závody číslo ") + numbers.join(QStringLiteral(", ")));
    });
    // Then the windows on it; the race path starts once they show what it does.
    createMainWindow();
    // Printing comes before the monitors, the central archive and the definitions, which all use
    // m_printCenter; createServicePanel starts the race path, and firstDisplay needs every window
    // built.
    createPrinting();
    createSettingsWindow();
    createMonitors();
    createTcpPage();
    createCentralArchive();
    createServicePanel();
    createDefinitions();
    firstDisplay();
}

void LaporaApp::createMainWindow()
{
    LaporaCore &core = *m_core;
    // Joined to the core's outputs through addFirst while no other window exists yet.
    m_mainWindow = std::make_unique<TF_Hlavni>(core.engine(), core.tracks(), core.programSettings());
    core.outputs().addFirst(m_mainWindow.get());
    m_mainWindow->setNotices(&core.notices());
    // Every dialog and tool window opens on the console's screen, or where it was left.
    m_placement = std::make_unique<WindowPlacement>(m_mainWindow.get(), Paths::windowsIni());
    m_placement->setKeepClear(m_mainWindow->findChild<ClockStrip *>());
    // The three closing slots run in the order they are connected: window places are saved, the
    // link stops transmitting, and only then are the unsaved races stored.
    connect(m_mainWindow.get(), &TF_Hlavni::closing, m_placement.get(), &WindowPlacement::save);
    connect(m_mainWindow.get(), &TF_Hlavni::closing, &core.rampLink(), &RampLink::stopTransmit);
    connect(m_mainWindow.get(), &TF_Hlavni::closing, &core, &LaporaCore::storeUnsavedRacesAtExit);

    m_saveProgress = std::make_unique<SaveProgress>();
    // The save progress window becomes the services' observer; the destructor clears this before
    // deleting it.
    core.services().setSaveObserver(m_saveProgress.get());
    m_soundEffect = std::make_unique<QSoundEffect>();
    // The player reads fil_sound_file at every sound, so a file changed in the settings takes
    // effect at the next sound without a restart; setSource is called only when the file differs,
    // so the same file is not reloaded each time.
    core.sounds().setPlayer([this] {
        const QUrl source = QUrl::fromLocalFile(m_core->settings().fil_sound_file);
        if (m_soundEffect->source() != source)
            m_soundEffect->setSource(source);
        m_soundEffect->play();
    });
    // The model reads the pit tracker's log and the hardware configuration; the main window only
    // gets a pointer to it, while this object owns it.
    m_pitPanel = std::make_unique<PitPanelModel>(core.pits().log(), core.hardware());
    m_mainWindow->setPitPanel(m_pitPanel.get());
    m_mainWindow->setLapEditor(&core.lapEditor());
    // Whenever the link reports a changed status bar, the main window's status panels are redrawn
    // from it.
    connect(&core.rampLink(), &RampLink::statusBarChanged, this, &LaporaApp::refreshLinkPanels);
}

int LaporaApp::storeUnsavedRaces(bool manual)
{
    // Read before storing, so the races declined at start can be named in the message even when
    // nothing else waits.
    const QStringList declined = m_core->declinedUnsaved();
    const LaporaCore::UnsavedOutcome outcome = m_core->storeUnsavedRaces();
    // Automatic calls, and calls whose outcome is busy, show nothing and only return the count.
    if (!manual || outcome.busy)
        return int(outcome.stored.size());
    // Three cases for a manual call: nothing waited, giving an information message that also lists
    // the declined races if there are any; some races still wait after the attempt, giving an
    // error with their numbers and the reason; or all were stored, which shows nothing.
    if (outcome.waitingBefore.isEmpty()) {
        Prompt::message(declined.isEmpty() ? QStringLiteral("Žádný závod nečeká na uložení.")
                                           : QStringLiteral("Žádný závod nečeká na uložení v paměti. Závody číslo ")
                    + declined.join(QStringLiteral(", "))
                    + QStringLiteral(" ze záchranných souborů budou nabídnuty při příštím startu programu."),
            QStringLiteral("Informace"), Prompt::Icon::Information);
    } else if (!outcome.stillWaiting.isEmpty()) {
        Prompt::message(QStringLiteral("Závody číslo ") + outcome.stillWaiting.join(QStringLiteral(", "))
                + QStringLiteral(" se nepodařilo uložit.\r") + outcome.error,
            QStringLiteral("Chyba"), Prompt::Icon::Error);
    }
    return int(outcome.stored.size());
}

void LaporaApp::createPrinting()
{
    // Every path the printouts read is gathered here; finished print files go to the directory
    // tisk/ under the data root.
    RacePrint::Paths paths;
    paths.programIni = Paths::programIni();
    paths.windowsIni = Paths::windowsIni();
    paths.trackIni = Paths::trackIni();
    paths.pts = Paths::pts();
    paths.output = Paths::root() + QStringLiteral("tisk/");
    m_printCenter = std::make_unique<PrintCenter>(m_core->store().archive(), paths, m_mainWindow.get());
    m_printCenter->setNotices(&m_core->notices());
    // Asked at print time rather than read once, so the print center sees whether a race runs at
    // that moment.
    m_printCenter->setRaceRunning([this] { return m_core->engine().state().RaceRunning; });
    // The core reaches printing through the services; the destructor clears this before the print
    // center is deleted.
    m_core->services().setPrinter(m_printCenter.get());
    // Where a print went (a PDF without a printer) shows on the status line.
    connect(m_printCenter.get(), &PrintCenter::note, this,
        [this](const QString &text) { m_mainWindow->showCommandNote(text); });
}

void LaporaApp::createSettingsWindow()
{
    LaporaCore &core = *m_core;
    // A child of the main window; the pages made below with new are handed to it.
    m_settingsWindow = std::make_unique<SettingsWindow>(core.programSettings(), core.tracks(), m_mainWindow.get());
    // Kept in a member because firstDisplay reloads this page after an FTDI autodetection.
    m_hardwarePage = new HardwarePage(core.rampLink(), core.settings(), Paths::hwIni());
    m_settingsWindow->setHardwarePage(m_hardwarePage);
    // The page commits its copy through the link, whose statusBarChanged redraws the panels.
    connect(m_settingsWindow.get(), &SettingsWindow::applied, m_hardwarePage, &HardwarePage::apply);
    // The pages edit a copy and hand it to the settings' owner: in effect at once, written when
    // the settings window closes.
    connect(
        m_hardwarePage, &HardwarePage::programSettingsEdited, &core.programSettings(), &ProgramSettingsStore::update);
    // When the main window signals settingsOpening, the pages reload or refresh, so they show the
    // settings and state in effect then rather than when they were built.
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, m_hardwarePage, &HardwarePage::reload);
    auto *top10Page = new Top10Page(core.settings(), core.tracks(), core.top10Store(), core.top10());
    m_settingsWindow->setTop10Page(top10Page);
    connect(top10Page, &Top10Page::edited, &core.programSettings(), &ProgramSettingsStore::update);
    auto *databasePage = new DatabasePage(core.store().archive());
    m_settingsWindow->setDatabasePage(databasePage);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, databasePage, &DatabasePage::refresh);
    // A record changed by hand during a race counts for the rest of it.
    connect(m_mainWindow.get(), &TF_Hlavni::recordEditRequested, m_settingsWindow.get(), &SettingsWindow::editRecord);
    // Slots run in connection order, so the engine reloads the track record after editRecord has
    // returned.
    connect(m_mainWindow.get(), &TF_Hlavni::recordEditRequested, &core.engine(), &RaceEngine::reloadTrackRecord);
    m_mainWindow->setSettingsWindow(m_settingsWindow.get());
}

void LaporaApp::createMonitors()
{
    LaporaCore &core = *m_core;
    // A monitor's write error goes in red to the last status panel; the monitor number passed with
    // it is not shown.
    connect(&core.htmlMonitors(), &HtmlMonitors::writeFailed, this, [this](int, const QString &error) {
        m_mainWindow->setStatusPanel(TF_Hlavni::kStatusPanels - 1, error, Qt::red, 0);
    });
    // The HTML monitors' window layer is built first because the window monitors' layer and the
    // monitor settings window below take a reference to it.
    m_htmlMonitorsUi = std::make_unique<HtmlMonitorsUi>(core.htmlMonitors(), core.monitorSettings(),
        m_mainWindow->monitorButtons(), Paths::monitorIni(), m_mainWindow.get());
    m_htmlMonitorsUi->setWindowsIni(Paths::windowsIni());
    // "Tisk" of a monitor's menu: the result list.
    m_htmlMonitorsUi->setPrintHandler([this] { m_printCenter->openResultList(); });

    connect(&core.windowMonitors(), &WindowMonitors::problem, this, [this](const QString &error) {
        m_mainWindow->setStatusPanel(TF_Hlavni::kStatusPanels - 1, error, Qt::red, 0);
    });
    m_windowMonitorsUi = std::make_unique<WindowMonitorsUi>(core.windowMonitors(), core.monitorSettings(),
        m_mainWindow->monitorButtons(), *m_htmlMonitorsUi, Paths::windowsIni(), m_mainWindow.get());
    // Both monitor layers' print entries open the same result list through the print center, which
    // is looked up only when the menu is used.
    m_windowMonitorsUi->setPrintHandler([this] { m_printCenter->openResultList(); });

    // The monitor settings window: from the main menu and from each monitor's own menu.
    m_monitorSettingsWindow = std::make_unique<TFMon_Nastav>(core.monitorSettings(), Paths::monitorIni(),
        Paths::cfg() + QStringLiteral("monitor5_reklama.cfg"), core.htmlMonitors(), *m_htmlMonitorsUi,
        core.windowMonitors(), *m_windowMonitorsUi, m_mainWindow.get());
    // One handler, shared by both monitor layers, opens the settings window on the given monitor's
    // page.
    const auto openOnPage = [this](int monitor) { m_monitorSettingsWindow->openOnPage(monitor); };
    m_htmlMonitorsUi->setSettingsHandler(openOnPage);
    m_windowMonitorsUi->setSettingsHandler(openOnPage);
    m_mainWindow->provideCommand(QStringLiteral("monnastav"), [this] { m_monitorSettingsWindow->openModal(); });

    // Monitors set to start with the program come on in the order 1 to 6.
    m_windowMonitorsUi->startAtProgramStart();
}

void LaporaApp::createTcpPage()
{
    LaporaCore &core = *m_core;
    // The companion program's own settings file path is derived from the program ini path.
    auto *page = new TcpPage(core.settings(), core.tcpServers(), extTcpServerIniPath(Paths::programIni()));
    m_settingsWindow->setTcpPage(page);
    auto *webPane = new WebServerPane(core.webServer(), core.programSettings());
    page->addPane(webPane);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, webPane, &WebServerPane::refresh);
    connect(page, &TcpPage::edited, &core.programSettings(), &ProgramSettingsStore::update);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, page, &TcpPage::refresh);
    // The companion program's settings are written whenever the settings are saved or closed.
    connect(m_settingsWindow.get(), &SettingsWindow::applied, page, &TcpPage::saveExtSettings);
    // finished is emitted for whatever result the dialog closes with, so the companion settings
    // are written on a cancel too.
    connect(m_settingsWindow.get(), &QDialog::finished, page, &TcpPage::saveExtSettings);

    m_tcpStatus = std::make_unique<TFTCPServisStatus>(core.tcpServers(), Paths::programIni());
    // Made checkable so its state mirrors whether the TCP service panel is shown.
    QAction *action = m_mainWindow->command(QStringLiteral("ServisPanelTCP"));
    action->setCheckable(true);
    action->setStatusTip(QStringLiteral("Zobrazí servisní panel TCP"));
    action->setToolTip(QStringLiteral("Zobrazí servisní panel TCP"));
    // The panel follows the action's check state when the command runs: checked shows and raises
    // it, unchecked hides it.
    m_mainWindow->provideCommand(QStringLiteral("ServisPanelTCP"), [this, action] {
        if (action->isChecked()) {
            m_tcpStatus->show();
            m_tcpStatus->raise();
        } else {
            m_tcpStatus->hide();
        }
    });
    // When the panel closes through its own window, the action is unchecked, so the menu state
    // matches the hidden panel.
    connect(m_tcpStatus.get(), &TFTCPServisStatus::closed, action, [action] { action->setChecked(false); });
}

void LaporaApp::createCentralArchive()
{
    LaporaCore &core = *m_core;
    // The page inside the settings window and the status bar indicator both watch the same
    // uploader.
    m_centralPage = new CentralPage(core.centralUploader(), core.programSettings());
    m_settingsWindow->setCentralPage(m_centralPage);
    connect(m_mainWindow.get(), &TF_Hlavni::settingsOpening, m_centralPage, &CentralPage::refresh);
    m_centralIndicator = new CentralIndicator(core.centralUploader());
    // As a permanent widget it sits at the right of the status bar, where temporary messages do
    // not cover it.
    m_mainWindow->statusBar()->addPermanentWidget(m_centralIndicator);
    // Drivers renamed in the race history: the changed race goes to the archive again.
    connect(m_printCenter.get(), &PrintCenter::storedRaceChanged, &core, &LaporaCore::storedRaceChanged);
}

void LaporaApp::createServicePanel()
{
    m_servicePanel = std::make_unique<TFServisStatus>(m_core->rampLink(), m_core->programSettings());
    m_mainWindow->setServicePanel(m_servicePanel.get());
    // The race path starts here, after the main window, monitors, TCP page and central archive are
    // wired, so its first refreshes reach them; the panels are then drawn from the link's current
    // state.
    m_core->startRacePath();
    refreshLinkPanels();
}

void LaporaApp::createDefinitions()
{
    LaporaCore &core = *m_core;
    // The race history copies a stored race's names into the clipboard of the definitions.
    m_printCenter->setNameClipboard(&core.nameClipboard());
    m_definitionsWindow = std::make_unique<TFDefinice>(core.definitions(), m_mainWindow.get());
    // A change of names in the running race rebuilds the lap chart and then tells the main window,
    // in connection order.
    connect(&core.definitions(), &DriverDefinitions::runningRaceNamesChanged, m_mainWindow.get(),
        &TF_Hlavni::rebuildLapChart);
    connect(&core.definitions(), &DriverDefinitions::runningRaceNamesChanged, m_mainWindow.get(),
        &TF_Hlavni::driverNamesChanged);
}

void LaporaApp::provideCommands()
{
    // Each command is a named entry of the main window; each lambda reads m_core and the windows
    // when it runs, not when it is registered.
    TF_Hlavni &w = *m_mainWindow;
    w.provideCommand(QStringLiteral("baze_test"),
        [this] { ArchiveCommands::testDatabaseCommand(m_core->store().archive(), Clock::now()); });
    // "Tisk podle čísla" prints the race found with lap rows; "Zobrazit časy předchozí jízdy"
    // previews the month's last race with twenty columns.
    w.provideCommand(QStringLiteral("Tiskdlecisla"), [this] {
        // Nothing is printed when printByNumber returns no id.
        if (const auto id = ArchiveCommands::printByNumber(m_core->store().archive()))
            m_printCenter->printRace(*id, true, false, true);
    });
    w.provideCommand(QStringLiteral("Poslednicislo"), [this] {
        // previousRace is asked with the current time; an empty result prints nothing.
        if (const auto id = ArchiveCommands::previousRace(m_core->store().archive(), Clock::now()))
            m_printCenter->printRace(*id, true, true, false);
    });
    w.provideCommand(QStringLiteral("UlozitNeulozene"), [this] { storeUnsavedRaces(true); });
    w.provideCommand(QStringLiteral("HlavniTisk"), [this] { m_printCenter->openMainPrint(); });
    w.provideCommand(QStringLiteral("Listina"), [this] { m_printCenter->openResultList(); });
    w.provideCommand(QStringLiteral("TiskPIT"), [this] { m_printCenter->openPitPrint(); });
    w.provideCommand(QStringLiteral("Seznam"), [this] { m_printCenter->openHistory(); });
    w.provideCommand(QStringLiteral("zmeny"), [this] { m_printCenter->showChanges(); });
    w.provideCommand(QStringLiteral("ActDefinice"), [this] { m_definitionsWindow->openModal(); });
    w.provideCommand(
        QStringLiteral("ProvozStat"), [this] { TF_ProvozniStatistiky::openOver(*m_printCenter, m_mainWindow.get()); });
    // The backup overview is built on first use and kept; later calls only show and raise the same
    // window, with its state.
    w.provideCommand(QStringLiteral("Zalohy"), [this] {
        if (!m_backupOverview) {
            m_backupOverview = std::make_unique<TF_ZalohyP>(
                m_core->store().backup(), m_core->store().archive(), Paths::programIni(), Paths::temp());
            // The pit preview from a backup is parented to the overview itself, which exists
            // whenever this handler can run.
            m_backupOverview->setPitPrinter([this](const QString &raceId) {
                m_printCenter->previewPitFromBackup(m_core->store().backup(), raceId, m_backupOverview.get());
            });
        }
        m_backupOverview->show();
        m_backupOverview->raise();
    });
}

void LaporaApp::refreshLinkPanels()
{
    // Panels are set from index 0 in the link's order; the last panel of the main window is also
    // written by monitor errors and the start-up note.
    const auto panels = m_core->rampLink().statusPanels();
    for (int i = 0; i < int(panels.size()); ++i)
        m_mainWindow->setStatusPanel(i, panels[i].text, panels[i].color, panels[i].width);
}

void LaporaApp::firstDisplay()
{
    TF_Hlavni &w = *m_mainWindow;
    refreshLinkPanels();
    w.copyTrackList();
    w.refreshTrackPanel();
    w.applyProgramSettings();

    // The next race number is computed from today's date alone; a restored race keeps its own
    // number, so it is applied only when nothing was restored.
    const int next = m_core->services().nextRaceNumber(lapora::dateOnly(Clock::now()));
    const bool restored = m_core->engine().restoredRace();
    if (!restored)
        m_core->engine().setNextRaceNumber(next);
    // Registered only now, when every window the commands open exists.
    provideCommands();
    w.rebuildLapChart();
    w.rebuildPitPanel();
    // The console fills the screen it starts on, maximised: the primary monitor, or the whole
    // desktop when Ra_dm asks for it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Ra_dm equal to 1 spreads the console over the available area of the whole virtual
        // desktop; any other value keeps it to the primary screen's available area.
        const bool wholeDesktop = m_core->settings().Ra_dm == 1;
        w.prepareToFill(wholeDesktop ? screen->availableVirtualGeometry() : screen->availableGeometry(), !wholeDesktop);
    }
    w.show();
    // The monitor windows are raised after the console is shown, so showing it does not bury them.
    m_htmlMonitorsUi->raiseWindows();
    m_windowMonitorsUi->raiseWindows();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        qCInfo(lcApp) << "ready, windows built without a screen";
    else
        qCInfo(lcApp) << "ready, main window shown";
    const QString top10 = QStringLiteral("Generuji TOP 10 tabulku");
    w.setStatusPanel(TF_Hlavni::kStatusPanels - 1, top10, Qt::black, 0);
    // Painted at once where the window is already on the screen; never through the event loop,
    // which would run timers, serial reads and clients' requests in the middle of the start.
    w.repaint();
    if (restored) {
        // The restored race keeps its maroon status line.
        w.applyDisplay();
    } else {
        // A fresh start shows the idle screen for the race number set above.
        m_core->engine().showIdle(next);
    }
    m_core->engine().setAutostartDisplay(10);

    // Asked only when no FTDI description is set; the question defaults to No, and detection runs
    // only after a Yes because && stops on any other answer.
    if (m_core->settings().ed_FTDI_popis.isEmpty()) {
        const auto answer = Prompt::question(
            QStringLiteral("Není nastaven žádný popisovač FTDI zařízení. Chcete provést autodetekci připojeného FTDI "
                           "zařízení ?"),
            QStringLiteral("Detekce FTDI"), Prompt::Icon::Question,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
        QString description;
        UserMessage refusal;
        const bool found = answer == Prompt::Button::Yes && m_core->rampLink().detectAdapter(&description, &refusal);
        // Shown whether or not detection ran; within this method only detectAdapter fills it.
        refusal.show();
        if (found) {
            // A copy of the settings in effect with only the description changed goes to the
            // store, takes effect at once, is reloaded into the hardware page, and is then saved
            // with its outcome reported.
            ProgramSettings detected = m_core->settings();
            detected.ed_FTDI_popis = description;
            m_core->programSettings().update(detected);
            m_hardwarePage->reload();
            m_core->programSettings().save().report();
        }
    }
    // With Ch_test set, the database test runs at start with the current time.
    if (m_core->settings().Ch_test)
        ArchiveCommands::testDatabaseAtStart(m_core->store().archive(), Clock::now());
    // The operator's own program starts with Lapora, last.
    if (m_core->settings().ch_ext_prg_active)
        ExternalProgram::startExternalProgram(m_core->settings().ed_ext_prg_name, m_core->settings().ed_ext_prg_params,
            m_core->settings().ch_ext_error_msg);
}
