/*
 * The operator's main window: it builds the panes, the menu bar and the grids' shared pop-up
 * actions once, in a fixed order, then links them to the race engine, the track manager and the
 * program settings store. Menu commands are registered by object name and stay disabled until
 * provideCommand marks them provided. applyDisplay then enables them from the engine's display
 * state, and applySectionLock disables the ones whose protected section is locked. A single-shot
 * timer and a StatusNote share the last status panel between command notes and the race's own
 * text.
 */
#include "display/ui/tf_hlavni.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/ui/drivernamesdialog.h"
#include "display/ui/aboutdialog.h"
#include "display/ui/clockstrip.h"
#include "display/ui/lapchartpane.h"
#include "display/ui/noticesstrip.h"
#include "display/ui/passlistspane.h"
#include "display/ui/pitpane.h"
#include "display/ui/trackpanel.h"
#include "lapora_version.h"
#include "race/racedata.h"
#include "race/raceengine.h"
#include "security/sectionlock.h"
#include "settings/programsettingsstore.h"
#include "settings/trackmanager.h"
#include "settings/ui/settingswindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TF_Hlavni::TF_Hlavni(RaceEngine &engine, TrackManager &tracks, ProgramSettingsStore &settings, QWidget *parent)
    : QMainWindow(parent)
    , m_engine(engine)
    , m_tracks(tracks)
    , m_programSettings(settings)
    , m_settings(settings.current())
{
    setObjectName(QStringLiteral("TF_Hlavni"));
    setWindowTitle(QStringLiteral("Lapora " LAPORA_VERSION_SHORT));
    setMinimumSize(1316, 768);
    // Single-shot: showCommandNote starts it and onNoteTimer restarts it while a note still holds
    // the panel.
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    connect(m_noteTimer, &QTimer::timeout, this, &TF_Hlavni::onNoteTimer);
    createMenu();
    createPanes();
    // Needs createMenu first, because mirror looks up ActDefinice, monnastav and Seznam in
    // m_commands. An unknown name leaves its entry disabled for good. It also needs createPanes,
    // because the finished list goes to the lap chart and PIT panes.
    createGridActions();
    connectPanes();
    // Last, because it uses the edit-names action, the lock commands and their buttons and every
    // pane.
    applyDisplay();
}

void TF_Hlavni::createPanes()
{
    m_trackPanel = new TrackPanel;
    // The track panel is handed to the clock strip rather than placed in a layout here.
    m_clockStrip = new ClockStrip(m_trackPanel);
    m_noticesStrip = new NoticesStrip;
    m_passLists = new PassListsPane;
    m_lapChartPane = new LapChartPane(m_engine, m_tracks, m_settings);
    m_pitPane = new PitPane;

    auto *body = new QWidget;
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(2);
    bodyLayout->addWidget(m_passLists);
    // Stretch 1 gives the lap chart all spare width; the pass lists and the PIT pane keep their
    // size hints.
    bodyLayout->addWidget(m_lapChartPane, 1);
    bodyLayout->addWidget(m_pitPane);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_clockStrip);
    layout->addWidget(m_noticesStrip);
    // The body row takes all spare height under the clock and notice strips.
    layout->addWidget(body, 1);
    setCentralWidget(central);

    // The last of its panels is shared by the race's status text and the command notes.
    m_statusPanels = new StatusPanels;
    setStatusBar(m_statusPanels);
}

// Every command starts disabled. A named one is stored in m_commands under its object name, so
// command() and provideCommand can find it. A repeated name replaces the earlier hash entry.
QAction *TF_Hlavni::addCommand(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setEnabled(false);
    if (name) {
        a->setObjectName(QLatin1String(name));
        m_commands.insert(a->objectName(), a);
    }
    return a;
}

void TF_Hlavni::createMenu()
{
    // Commands stay disabled until their window is part of the program (provideCommand).
    QMenu *races = menuBar()->addMenu(QStringLiteral("&Závody"));
    addCommand(races, QStringLiteral("&Definice jezdců pro další jízdy"), "ActDefinice");
    // Race-locked commands: applyDisplay enables them only when the display is not race-locked and
    // the command has been provided.
    m_raceLockedActions << addCommand(races, QStringLiteral("&Zobrazit časy předchozí jízdy"), "Poslednicislo");
    m_raceLockedActions << addCommand(races, QStringLiteral("&Historie závodů"), "Seznam");
    addCommand(races, QStringLiteral("Zá&lohy závodů"), "Zalohy");
    addCommand(races, QStringLiteral("Uložit &neuložené závody"), "UlozitNeulozene");
    races->addSeparator();
    m_quitAction = addCommand(races, QStringLiteral("&Ukončit program"), "Konec");
    // Enabled from the start, and it goes through close(), so closeEvent can still refuse while a
    // race runs.
    m_quitAction->setEnabled(true);
    connect(m_quitAction, &QAction::triggered, this, &QWidget::close);

    QMenu *view = menuBar()->addMenu(QStringLiteral("Z&obrazit"));
    m_servicePanelAction = addCommand(view, QStringLiteral("&Servisní okno Ramp"), "ServisPanelAM");
    addCommand(view, QStringLiteral("S&ervisní okno TCP"), "ServisPanelTCP");

    QMenu *print = menuBar()->addMenu(QStringLiteral("&Tisk"));
    // Print commands are enabled by applyDisplay once provided, whatever the race lock.
    m_printActions << addCommand(print, QStringLiteral("Vý&sledky a časy"), "HlavniTisk");
    m_raceLockedActions << addCommand(print, QStringLiteral("&Tisk podle čísla"), "Tiskdlecisla");
    print->addSeparator();
    addCommand(print, QStringLiteral("&Provozní statistiky"), "ProvozStat");
    print->addSeparator();
    addCommand(print, QStringLiteral("&Výsledková listina"), "Listina");
    addCommand(print, QStringLiteral("T&isk PIT"), "TiskPIT");

    QMenu *service = menuBar()->addMenu(QStringLiteral("S&ervis"));
    m_settingsAction = addCommand(service, QStringLiteral("&Nastavení programu a tratí"), "Nastaveni");
    m_settingsAction->setEnabled(true);
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // Asks for the Tracks page; openSettings switches to the hardware page while a race runs.
    connect(m_settingsAction, &QAction::triggered, this, [this] { openSettings(int(SettingsWindow::Page::Tracks)); });
    addCommand(service, QStringLiteral("N&astavení ext. monitorů"), "monnastav");
    service->addSeparator();
    m_raceLockedActions << addCommand(service, QStringLiteral("&Test databáze"), "baze_test");
    createLockCommands(service);

    QMenu *info = menuBar()->addMenu(QStringLiteral("&Informace"));
    m_raceLockedActions << addCommand(info, QStringLiteral("&Poslední změny"), "zmeny");
    info->addSeparator();
    QAction *about = addCommand(info, QStringLiteral("&O programu"), "Oprogramu");
    // Always available: it opens a modal dialog and needs no provided handler.
    about->setEnabled(true);
    connect(about, &QAction::triggered, this, [this] {
        AboutDialog dialog(this);
        dialog.exec();
    });

    // Ctrl+H shows or hides the panel of received passes.
    auto *togglePanel = new QAction(this);
    togglePanel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(togglePanel, &QAction::triggered, this, [this] { m_passLists->setVisible(!m_passLists->isVisible()); });
    // Added to the window, not to a menu, so the shortcut works with no visible menu entry.
    addAction(togglePanel);

    // Shift+Enter moves the focus to the next control.
    auto *nextControl = new QAction(this);
    // Both the main Return key and the keypad Enter.
    nextControl->setShortcuts({ QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter) });
    connect(nextControl, &QAction::triggered, this, [this] { focusNextChild(); });
    addAction(nextControl);
}

void TF_Hlavni::createLockCommands(QMenu *service)
{
    // Shown only while protection is on: the unlock command while locked, the lock command
    // while unlocked. Both press the lock button of the settings page "Hesla" (so does F3).
    service->addSeparator();
    m_unlockAction = addCommand(service, QStringLiteral("&Odemknout sekce"), "osekce");
    m_lockAction = addCommand(service, QStringLiteral("&Zamknout sekce"), "zsekce");
    m_unlockAction->setToolTip(QStringLiteral("Odemkne chráněné sekce programu"));
    m_lockAction->setToolTip(QStringLiteral("Zamkne chráněné sekce programu"));
    // Two tool buttons in the menu bar's corner. The first goes into m_lockButtons for unlock, the
    // second for lock, and applySectionLock relies on that index order.
    auto *corner = new QWidget;
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 4, 0);
    for (QAction *a : { m_unlockAction, m_lockAction }) {
        a->setShortcut(QKeySequence(Qt::Key_F3));
        a->setVisible(false);
        // Enabled here, and untouched by applyDisplay because neither is in the race-locked or
        // print lists. Their visibility decides which is offered.
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, &TF_Hlavni::pressLockButton);
        auto *button = new QToolButton;
        button->setDefaultAction(a); // shows the command's caption and hint
        button->setObjectName(a == m_unlockAction ? QStringLiteral("unlockButton") : QStringLiteral("lockButton"));
        button->setAutoRaise(true);
        cornerLayout->addWidget(button);
        m_lockButtons << button;
    }
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
}

void TF_Hlavni::pressLockButton()
{
    // Does nothing without a settings window, while a race runs, or when protection is off.
    if (!m_settingsWindow || std::as_const(m_engine).state().RaceRunning)
        return;
    if (!m_settingsWindow->sectionLock().protectionOn())
        return;
    m_settingsWindow->pressLockButton();
}

void TF_Hlavni::setSectionLocked(QAction *a, bool locked)
{
    // Remembers whether the command was available, so that unlocking gives it back.
    if (!a)
        return;
    // Two dynamic properties. sectionLocked marks an action this method disabled, and
    // enabledBeforeLock holds its state from just before. Example: an enabled command gets locked,
    // so it is stored true and disabled. Locking again while it is still disabled keeps true. If
    // applyDisplay re-enabled it meanwhile, true is recorded again before it is disabled.
    const bool marked = a->property("sectionLocked").toBool();
    if (locked) {
        if (!marked || a->isEnabled())
            a->setProperty("enabledBeforeLock", a->isEnabled());
        a->setProperty("sectionLocked", true);
        a->setEnabled(false);
    } else if (marked) {
        a->setProperty("sectionLocked", false);
        a->setEnabled(a->property("enabledBeforeLock").toBool());
    }
}

QAction *TF_Hlavni::gridAction(const QString &text) const
{
    for (QAction *a : m_gridActions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void TF_Hlavni::applySectionLock()
{
    // Without a settings window lock is null. Every section then counts as unlocked and both lock
    // commands are hidden.
    const SectionLock *lock = m_settingsWindow ? &m_settingsWindow->sectionLock() : nullptr;
    auto locked = [lock](int section) { return lock && lock->sectionLocked(section); };
    QAction *setTrack = nullptr;
    // Found by caption; if the panel has no such action, setTrack stays null and setSectionLocked
    // ignores it.
    for (QAction *a : m_trackPanel->findChildren<QAction *>())
        if (a->text() == QStringLiteral("Nastavit trať"))
            setTrack = a;
    // The three ways into the settings window: the menu command, the track panel's action and the
    // grids' pop-up entry.
    for (QAction *a : { m_settingsAction, setTrack, gridAction(QStringLiteral("Nastavení programu a tratí")) })
        setSectionLocked(a, locked(SectionLock::Settings));
    setSectionLocked(command(QStringLiteral("ProvozStat")), locked(SectionLock::Statistics));
    setSectionLocked(command(QStringLiteral("Tiskdlecisla")), locked(SectionLock::PrintByNumber));
    setSectionLocked(command(QStringLiteral("Poslednicislo")), locked(SectionLock::PreviousRace));
    setSectionLocked(command(QStringLiteral("Seznam")), locked(SectionLock::History));
    // The grid mirror also follows Seznam through enabledChanged. Locking it directly also records
    // its own state for unlocking.
    setSectionLocked(gridAction(QStringLiteral("Historie závodů")), locked(SectionLock::History));

    const bool on = lock && lock->protectionOn();
    // locked() is consulted only when protection is on. Unlock is offered while locked, lock while
    // unlocked, and neither when protection is off.
    const bool isLocked = on && lock->locked();
    m_unlockAction->setVisible(on && isLocked);
    m_lockAction->setVisible(on && !isLocked);
    m_lockButtons[0]->setVisible(on && isLocked);
    m_lockButtons[1]->setVisible(on && !isLocked);
}

void TF_Hlavni::createGridActions()
{
    // The pop-up menus of the header grid, the lap chart and the PIT grid share these; each
    // pane adds its own look command.
    auto add = [this](const QString &text, bool enabled) {
        // Parented to the window and collected in m_gridActions in the order they are added.
        auto *a = new QAction(text, this);
        a->setEnabled(enabled);
        m_gridActions << a;
        return a;
    };
    m_editNamesAction = add(QStringLiteral("Editovat názvy jezdců"), false);
    // Starts the dialog with kart 0 selected, and works only while a race runs.
    connect(m_editNamesAction, &QAction::triggered, this, [this] { editDriverNames(0); });
    // An entry that stands for a menu command: enabled with it (provided, not locked), and it
    // runs the command's window.
    auto mirror = [this, &add](const QString &text, const QString &name) {
        // If the command name is unknown, the entry stays disabled and unconnected.
        QAction *a = add(text, false);
        if (QAction *c = command(name)) {
            a->setEnabled(c->isEnabled());
            // Follows every later enable or disable of the command, including by setSectionLocked.
            connect(c, &QAction::enabledChanged, a, &QAction::setEnabled);
            connect(a, &QAction::triggered, c, [c] {
                // Checked again at trigger time so a disabled command never runs through its grid
                // entry.
                if (c->isEnabled())
                    c->trigger();
            });
        }
        return a;
    };
    m_definitionsAction = mirror(QStringLiteral("Definice jezdců pro další jízdy"), QStringLiteral("ActDefinice"));
    connect(add(QStringLiteral("Editovat rekord"), true), &QAction::triggered, this, &TF_Hlavni::recordEditRequested);
    // Always enabled here; applySectionLock finds it by caption and locks it with the Settings
    // section.
    connect(add(QStringLiteral("Nastavení programu a tratí"), true), &QAction::triggered, this,
        [this] { openSettings(int(SettingsWindow::Page::Tracks)); });
    mirror(QStringLiteral("Nastavení ext. monitorů"), QStringLiteral("monnastav"));
    mirror(QStringLiteral("Historie závodů"), QStringLiteral("Seznam"));
    m_lapChartPane->setGridActions(m_gridActions);
    m_pitPane->setGridActions(m_gridActions);
}

void TF_Hlavni::connectPanes()
{
    // Every change of the engine's display state repaints the whole console.
    connect(&m_engine, &RaceEngine::displayChanged, this, &TF_Hlavni::applyDisplay);
    connect(&m_engine, &RaceEngine::raceStarted, this, &TF_Hlavni::refreshTrackPanel);
    connect(&m_engine, &RaceEngine::raceEnded, this, &TF_Hlavni::refreshTrackPanel);
    connect(m_clockStrip, &ClockStrip::startClicked, &m_engine, &RaceEngine::startButton);
    connect(m_clockStrip, &ClockStrip::stopClicked, &m_engine, &RaceEngine::stopButton);
    connect(m_clockStrip, &ClockStrip::stopWithoutPrintClicked, &m_engine, &RaceEngine::stopWithoutPrint);
    connect(m_clockStrip, &ClockStrip::lapModeChosen, this, &TF_Hlavni::onLapModeChosen);
    connect(m_clockStrip, &ClockStrip::pitModeChosen, this, &TF_Hlavni::onPitModeChosen);
    connect(&m_programSettings, &ProgramSettingsStore::changed, this, &TF_Hlavni::onProgramSettingsChanged);
    connect(m_trackPanel, &TrackPanel::trackChosen, this, &TF_Hlavni::onQuickSwitch);
    connect(m_trackPanel, &TrackPanel::settingsRequested, this,
        [this] { openSettings(int(SettingsWindow::Page::Tracks)); });
    connect(m_trackPanel, &TrackPanel::recordClicked, this, &TF_Hlavni::recordEditRequested);
    connect(m_lapChartPane, &LapChartPane::driverNameActivated, this, &TF_Hlavni::editDriverNames);
    connect(m_lapChartPane, &LapChartPane::definitionsRequested, this, &TF_Hlavni::openDefinitions);
    // A new current track needs both the track box's list and the panel's contents.
    connect(&m_tracks, &TrackManager::currentTrackChanged, this, [this] {
        copyTrackList();
        refreshTrackPanel();
    });
}

LapChartModel &TF_Hlavni::lapChart()
{
    return m_lapChartPane->lapChart();
}

HeaderGridModel &TF_Hlavni::headerGrid()
{
    return m_lapChartPane->headerGrid();
}

PassListModel &TF_Hlavni::receivedPasses()
{
    return m_passLists->received();
}

PassListModel &TF_Hlavni::ignoredPasses()
{
    return m_passLists->ignored();
}

MonitorButtons &TF_Hlavni::monitorButtons()
{
    // Dereferences the strip's pointer, so the strip must provide its buttons.
    return *m_clockStrip->monitorButtons();
}

void TF_Hlavni::setLapEditor(LapEditor *editor)
{
    m_lapChartPane->setLapEditor(editor);
}

void TF_Hlavni::setNotices(Notices *notices)
{
    m_noticesStrip->setNotices(notices);
}

void TF_Hlavni::setPitPanel(PitPanelModel *model)
{
    m_pitPane->setModel(model);
    // Rebuilt at once with the current PIT mode.
    rebuildPitPanel();
}

void TF_Hlavni::applyProgramSettings()
{
    m_passLists->setVisible(m_settings.Ch_panel);
    // Clamped to 0..2, so a stored 5 gives 2 and -1 gives 0. Mode 0 hides the PIT pane.
    const int pit = qBound(0, m_settings.R_OnScreen_PIT_store_values, 2);
    m_clockStrip->showPitMode(pit);
    m_pitPane->setVisible(pit != 0);
    rebuildLapChart();
    rebuildPitPanel();
}

void TF_Hlavni::editDriverNames(int kart)
{
    // Names exist only for a running race; otherwise nothing opens.
    if (!std::as_const(m_engine).state().RaceRunning)
        return;
    QStringList names;
    // DriverName is read from 1 to kMaxKart, so list index 0 holds kart 1.
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        names.append(m_engine.data().DriverName[k]);
    DriverNamesDialog dialog(m_tracks.current().nazev, names, this);
    dialog.selectKart(kart);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A failed backup only shows a note. The signal and the rebuild below still follow.
    if (!m_engine.setDriverNames(dialog.names()))
        showCommandNote(QStringLiteral("POZOR selhalo vložení jezdců do zálohy."));
    Q_EMIT driverNamesChanged();
    rebuildLapChart();
}

void TF_Hlavni::setStatusPanel(int index, const QString &text, const QColor &color, int width)
{
    m_statusPanels->setPanel(index, text, color, width);
}

QString TF_Hlavni::statusPanelText(int index) const
{
    return m_statusPanels->panelText(index);
}

void TF_Hlavni::showCommandNote(const QString &text)
{
    // The note is timed from the monotonic clock, shown at once in the last panel, and the timer
    // checks back after kHoldMs.
    m_note.showNote(text, Clock::monotonicMs());
    m_statusPanels->setPanel(kStatusPanels - 1, text, Qt::black, 0);
    m_noteTimer->start(int(StatusNote::kHoldMs));
}

void TF_Hlavni::onNoteTimer()
{
    const qint64 now = Clock::monotonicMs();
    // Once expired, the panel shows whatever the note now yields, the race's latest text. If the
    // note is still holding, the timer is rearmed for what remains.
    if (m_note.expire(now))
        m_statusPanels->setPanel(kStatusPanels - 1, m_note.shown(), Qt::black, 0);
    else if (m_note.holdingNote())
        m_noteTimer->start(int(std::max<qint64>(1, m_note.remainingMs(now))));
}

void TF_Hlavni::applyDisplay()
{
    // The const view selects the const display() and state(), as std::as_const does elsewhere.
    const RaceEngine &engine = m_engine;
    const RaceDisplay &d = engine.display();
    m_clockStrip->showDisplay(d, engine.state().IgnoredPassCount);
    // The race text is written only when setRaceText says so; while a command note holds the
    // panel, it waits for onNoteTimer.
    if (m_note.setRaceText(d.statusBarText, Clock::monotonicMs()))
        m_statusPanels->setPanel(kStatusPanels - 1, d.statusBarText, Qt::black, 0);
    m_trackPanel->setLocked(d.raceLocked);
    // An empty record text leaves the record already shown.
    if (!d.recordText.isEmpty())
        m_trackPanel->showRecord(d.recordText);
    m_pitPane->showProtection(d.pitProtectionVisible, d.pitProtectionText);
    // Commands whose windows are not part of the program yet stay disabled.
    for (QAction *a : std::as_const(m_raceLockedActions))
        a->setEnabled(!d.raceLocked && m_provided.contains(a));
    // These loops can re-enable commands of locked sections (Poslednicislo, Seznam, Tiskdlecisla).
    // That is why applySectionLock must run after them.
    for (QAction *a : std::as_const(m_printActions))
        a->setEnabled(m_provided.contains(a));
    m_editNamesAction->setEnabled(d.editDriverNamesEnabled);
    if (m_settingsWindow)
        m_settingsWindow->setRaceRunning(engine.state().RaceRunning, engine.restoredRace());
    applySectionLock();
}

void TF_Hlavni::copyTrackList()
{
    m_trackPanel->showTrackList(m_tracks.trackList(), m_tracks.currentName());
}

void TF_Hlavni::refreshTrackPanel()
{
    const TrackSettings &t = m_tracks.current();
    m_trackPanel->showTrack(t);
    // The ignored-pass count goes along with the track to the clock strip.
    m_clockStrip->showTrack(t, std::as_const(m_engine).state().IgnoredPassCount);
}

void TF_Hlavni::onQuickSwitch(const QString &name)
{
    // Track switching is refused during a race. Otherwise the engine is reset for the new track
    // before the panel is refreshed.
    if (std::as_const(m_engine).state().RaceRunning)
        return;
    m_tracks.quickSwitch(name);
    m_engine.resetForTrackSwitch();
    refreshTrackPanel();
}

void TF_Hlavni::onLapModeChosen(int mode)
{
    // Rebuilt only when the track manager reports the mode as changed.
    if (m_tracks.setLapDisplayMode(mode))
        rebuildLapChart();
}

void TF_Hlavni::onPitModeChosen(int mode)
{
    // A copy with only the PIT mode changed goes through the store. This handler does not touch
    // the pane on success; onProgramSettingsChanged does that when the store reports the change.
    ProgramSettings changed = m_settings;
    changed.R_OnScreen_PIT_store_values = mode;
    const SettingsSave saved = m_programSettings.apply(changed);
    if (!saved) {
        // The choice is not in effect: the strip shows the one that is.
        m_clockStrip->showPitMode(qBound(0, m_settings.R_OnScreen_PIT_store_values, 2));
        saved.tell();
    }
}

void TF_Hlavni::onProgramSettingsChanged(const ProgramSettings &before, const ProgramSettings &now)
{
    // Only a change of PIT mode matters here; other setting changes are handled elsewhere.
    if (before.R_OnScreen_PIT_store_values == now.R_OnScreen_PIT_store_values)
        return;
    const int mode = qBound(0, now.R_OnScreen_PIT_store_values, 2);
    m_clockStrip->showPitMode(mode);
    m_pitPane->setVisible(mode != 0);
    refreshTrackPanel();
    rebuildPitPanel();
}

void TF_Hlavni::setSettingsWindow(SettingsWindow *window)
{
    // Until this call, every section counted as unlocked, hence the applySectionLock at the end.
    m_settingsWindow = window;
    connect(window, &SettingsWindow::applied, this, &TF_Hlavni::rebuildLapChart);
    connect(window, &SettingsWindow::trackSwitched, this, [this] {
        // Ignored during a race; otherwise the pass lists are cleared and the engine shows the
        // next race as idle.
        if (std::as_const(m_engine).state().RaceRunning)
            return;
        clearPassLists();
        m_engine.showNextRaceIdle();
    });
    connect(window, &SettingsWindow::receiverPanelChanged, m_passLists, &QWidget::setVisible);
    connect(window, &SettingsWindow::sectionLockChanged, this, [this] {
        // Unlocking gives the commands back as the race state allows them.
        applySectionLock();
        applyDisplay();
    });
    applySectionLock();
}

void TF_Hlavni::setServicePanel(QWidget *panel)
{
    m_servicePanel = panel;
    // Enabled only when a panel is given.
    m_servicePanelAction->setEnabled(panel != nullptr);
    connect(m_servicePanelAction, &QAction::triggered, this, [this] {
        m_servicePanel->show();
        m_servicePanel->raise();
        m_servicePanel->activateWindow();
    });
}

QAction *TF_Hlavni::command(const QString &name) const
{
    // Returns nullptr for an unknown name.
    return m_commands.value(name);
}

void TF_Hlavni::openDefinitions()
{
    QAction *a = command(QStringLiteral("ActDefinice"));
    // Goes through the action, so an unprovided, race-locked or section-locked command does
    // nothing.
    if (a && a->isEnabled())
        a->trigger();
}

void TF_Hlavni::provideCommand(const QString &name, std::function<void()> handler)
{
    QAction *a = command(name);
    // An unknown name is ignored. Once provided, applyDisplay keeps re-enabling the command as the
    // race state allows.
    if (!a)
        return;
    m_provided.insert(a);
    connect(a, &QAction::triggered, this, [handler] { handler(); });
    // Non-race-locked commands are enabled at once, race-locked ones only outside a race lock.
    // applySectionLock may then disable either again.
    a->setEnabled(!m_raceLockedActions.contains(a) || !m_engine.display().raceLocked);
    applySectionLock();
}

void TF_Hlavni::openSettings(int page)
{
    // Refused without a settings window or while the Settings section is locked.
    if (!m_settingsWindow || m_settingsWindow->sectionLock().sectionLocked(SectionLock::Settings))
        return;
    const auto p
        = std::as_const(m_engine).state().RaceRunning ? SettingsWindow::Page::Hardware : SettingsWindow::Page(page);
    Q_EMIT settingsOpening();
    // Modal: the two signals bracket the whole time the window is open.
    m_settingsWindow->openModal(p);
    Q_EMIT settingsClosed();
    m_engine.setAutostartDisplay(10);
}

void TF_Hlavni::clearPassLists()
{
    m_passLists->clear();
}

void TF_Hlavni::addPassRow(int kart, const QString &timeText, bool ignored, bool restored)
{
    m_passLists->addRow(kart, timeText, ignored, restored);
}

void TF_Hlavni::closeSettingsWindow()
{
    // Only when a settings window has been set.
    if (m_settingsWindow)
        m_settingsWindow->closeForAutostart();
}

void TF_Hlavni::rebuildLapChart()
{
    m_lapChartPane->rebuild();
}

void TF_Hlavni::rebuildPitPanel()
{
    // The same 0..2 clamp as the other PIT mode uses.
    m_pitPane->rebuild(qBound(0, m_settings.R_OnScreen_PIT_store_values, 2));
}

void TF_Hlavni::signalRaceEndOnMonitor4()
{
}

void TF_Hlavni::keyPressEvent(QKeyEvent *event)
{
    // The function keys work only when their program settings allow them.
    switch (event->key()) {
    // A handled function key returns without reaching QMainWindow even when its setting is off, so
    // disabled keys are swallowed.
    case Qt::Key_F5:
        if (m_settings.Ch_klavesy5)
            m_clockStrip->pressStart();
        return;
    case Qt::Key_F8:
        if (m_settings.Ch_klavesy8)
            m_clockStrip->pressStop();
        return;
    case Qt::Key_F9:
        if (m_settings.Ch_klavesy9)
            m_clockStrip->pressStopWithoutPrint();
        return;
    case Qt::Key_F12:
        if (m_settings.Ch_klavesy12)
            Q_EMIT recordEditRequested();
        return;
    // F7 needs the setting, the ActDefinice command to exist, and that command to be enabled.
    case Qt::Key_F7:
        // The driver definitions, when that command is available.
        if (QAction *definitions = command(QStringLiteral("ActDefinice"));
            m_settings.ch_klavesy7 && definitions && definitions->isEnabled())
            definitions->trigger();
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void TF_Hlavni::closeEvent(QCloseEvent *event)
{
    // The ignored event keeps the window open while a race runs.
    if (std::as_const(m_engine).state().RaceRunning) {
        Prompt::message(
            QStringLiteral("Nelze ukončit program když běží závod !!"), QStringLiteral("POZOR"), Prompt::Icon::Warning);
        event->ignore();
        return;
    }
    // Emitted before the accept, so listeners act while the window still exists.
    Q_EMIT closing();
    event->accept();
    // Closing the console ends the program, whatever other windows are open (the monitor windows,
    // the service panels): once this window has gone, the application quits, which closes them
    // and returns from the event loop to the usual shutdown.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TF_Hlavni::prepareToFill(const QRect &area, bool maximize)
{
    // On a screen smaller than the console's usual minimum (1280 × 720, say) the console still
    // fits: the minimum gives way to the screen, never below what the panes need.
    if (!area.isEmpty() && (area.width() < minimumWidth() || area.height() < minimumHeight())) {
        const QSize needed = centralWidget()->minimumSizeHint();
        setMinimumSize(std::min(minimumWidth(), std::max(area.width(), needed.width())),
            std::min(minimumHeight(), std::max(area.height(), needed.height())));
    }
    // An empty area leaves minimum and geometry alone.
    if (area.isEmpty())
        return;
    // The frame is known once the window was shown; before, a usual window manager's is taken.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // Before the first show, frame and client are equal. The frame is then taken as 4 px at the
    // sides and bottom and 30 px on top; after that it is measured.
    const QMargins margins = frame == client ? QMargins(4, 30, 4, 4)
                                             : QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                                 frame.right() - client.right(), frame.bottom() - client.bottom());
    setGeometry(fillPlace(area, maximize, margins));
    // The normal geometry is set before maximising, so it is where the window returns when
    // restored.
    if (maximize)
        setWindowState(windowState() | Qt::WindowMaximized);
}

QRect TF_Hlavni::fillPlace(const QRect &area, bool maximize, const QMargins &frame)
{
    // Maximised, the window manager fits the frame, title bar included, to the screen; the normal
    // place the window returns to lies a little inside the area. Across the whole desktop (no
    // window manager maximises over several screens) the frame lies inside the area.
    if (maximize)
        return area.adjusted(area.width() / 20, area.height() / 20, -area.width() / 20, -area.height() / 20);
    // Example: a 3840×1080 desktop with margins (4,30,4,4) gives a client area of 3832×1046 at
    // (4,30).
    return area.marginsRemoved(frame);
}
