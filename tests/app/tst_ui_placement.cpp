/*
 * Qt Test suite that checks where the program's windows open and whether they stay where the
 * operator left them, on an offscreen desktop of two screens declared in main. The pure placement
 * rules, WindowPlacement::centred and isOnScreen, are checked against tables of rectangles; the
 * other tests start a whole LaporaApp, open a window and compare its frame with the screens. init
 * gives each test a fresh temporary folder for every ini file, a manual clock and a scripted
 * prompt, and cleanup destroys them in reverse order. Kept places are checked across restarts by
 * destroying the app, reading or editing the windows ini, and starting it again.
 */
#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/ui/messageboxprompt.h"
#include "common/ui/windowplacement.h"
#include "display/ui/clockstrip.h"
#include "display/ui/tf_hlavni.h"
#include "monitors/monitorsettings.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/htmlmonitorwindow.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/ui/windowmonitorwindow.h"
#include "ramp/ui/tfservisstatus.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace lapora;

// Where dialogs and tool windows open, on an offscreen desktop of two screens with the console
// on the second one.
class PlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before each test function and cleanup after it; each _data slot fills the
    // rows for the test of the same name.
    void init();
    void cleanup();
    void centred_data();
    void centred();
    void isOnScreen_data();
    void isOnScreen();
    void everyWindowOpensOnTheConsolesScreen_data();
    void everyWindowOpensOnTheConsolesScreen();
    void toolWindowKeepsItsPlace();
    void consoleOpensMaximised();
    void monitorsOpenApartOnTheSpectatorsScreen();
    void monitorWindowKeepsItsPlace();
    void monitorWithoutTitleBarMoves();

private:
    // Starts the app and moves the console onto the second screen, so a window that simply opened
    // on the primary screen would fail the checks.
    void startOnSecondScreen();
    // Runs open() and returns the frame of the window it shows (a modal one is closed again).
    QRect shownFrame(const std::function<void()> &open, const std::function<QWidget *()> &toolWindow, QString *name);
    // The console's clock strip in desktop coordinates, for comparing with window frames.
    QRect clocks() const;
    // All six monitors in use and turned on at start, the HTML ones in their own windows.
    void useAllMonitors(bool titleBars);
    // Monitors 1, 3 and 6 come from the HTML monitors, the others from the window monitors.
    MonitorWindow *monitorWindow(int monitor) const;

    // Holds the folder that Paths points into; it must outlive the app, which writes its ini files
    // there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Installed as the global clock in init and uninstalled in cleanup before it is destroyed.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<LaporaApp> m_app;
};

void PlacementTest::init()
{
    // Every screen check below assumes the two screens that main configures; with any other count
    // the test stops here.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    m_dir = std::make_unique<QTemporaryDir>();
    // Each test gets an empty folder, so no window place kept by an earlier test leaks in.
    Paths::init(m_dir->path());
    // A manual clock fixed at one moment, so anything that reads the time sees the same value in
    // every run.
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 6, 20)) + hms(17, 0, 0));
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
    IniFile program(Paths::programIni());
    // Written and saved before any test starts the app; a failed save stops the test.
    program.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter");
    QVERIFY(program.save());
}

void PlacementTest::cleanup()
{
    // The app goes first, while the prompt, clock and folder it started with still exist; the
    // clock is uninstalled before it is freed so the global pointer never dangles, and the folder
    // is removed last.
    m_app.reset();
    m_prompt.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

void PlacementTest::startOnSecondScreen()
{
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    TF_Hlavni &w = m_app->mainWindow();
    QScreen *second = QGuiApplication::screens().at(1);
    // Insets the window from the available area by 20 left, 40 top, 20 right and 20 bottom; for an
    // area of 1920,0 1600×1000 that gives 1940,40 1560×940.
    w.setGeometry(second->availableGeometry().adjusted(20, 40, -20, -20));
    // Screen changes arrive through the event loop, so this polls until Qt reports the window on
    // the second screen.
    QTRY_COMPARE(w.screen(), second);
}

QRect PlacementTest::clocks() const
{
    const ClockStrip *strip = m_app->mainWindow().findChild<ClockStrip *>();
    // mapToGlobal turns the strip's origin into desktop coordinates, the same space as
    // frameGeometry.
    return QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size());
}

QRect PlacementTest::shownFrame(
    const std::function<void()> &open, const std::function<QWidget *()> &toolWindow, QString *name)
{
    // Stays a null rectangle when nothing is seen, which the caller rejects through isValid.
    QRect frame;
    // A tool window is not modal: open returns at once and the window is looked up afterwards,
    // left open.
    if (toolWindow) {
        open();
        QWidget *window = toolWindow();
        if (window && window->isVisible()) {
            // The reported name is the object name, or the class name when the object name is
            // empty.
            frame = window->frameGeometry();
            *name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                   : window->objectName();
        }
        return frame;
    }
    // A modal window runs its own event loop inside open, so the inspection is queued with a zero
    // timer; it fires inside that loop, records the frame and name, and rejects the dialog so open
    // can return.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        frame = modal->frameGeometry();
        *name = modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                              : modal->objectName();
        // Only QDialog subclasses are closed here; any other modal widget would keep open blocked.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    open();
    return frame;
}

void PlacementTest::centred_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<QRect>("expected");
    // Area 1920,0 1600×1000 with 400×300 centred: x = 1920 + (1600 − 400)/2 = 2520, y = (1000 −
    // 300)/2 = 350.
    const QRect second(1920, 0, 1600, 1000);
    QTest::newRow("centred") << QSize(400, 300) << second << QRect() << QRect(2520, 350, 400, 300);
    // With the top 200 kept clear the window is centred in the 800 below: y = 200 + (800 − 300)/2
    // = 450.
    QTest::newRow("below the clocks") << QSize(400, 300) << second << QRect(1920, 0, 1600, 200)
                                      << QRect(2520, 450, 400, 300);
    // A keep-clear rectangle that does not touch the area changes nothing.
    QTest::newRow("clocks elsewhere") << QSize(400, 300) << second << QRect(0, 0, 1600, 200)
                                      << QRect(2520, 350, 400, 300);
    // 900 does not fit in the 800 below the clocks, so the window starts right under them at y 200
    // and runs past the bottom.
    QTest::newRow("too tall under the clocks")
        << QSize(400, 900) << second << QRect(1920, 0, 1600, 200) << QRect(2520, 200, 400, 900);
    // Larger than the area in both directions: pinned to the area's top-left corner.
    QTest::newRow("larger than the screen") << QSize(2000, 1200) << second << QRect() << QRect(1920, 0, 2000, 1200);
    // x = −1280 + (1280 − 100)/2 = −690, y = 200 + (1024 − 100)/2 = 662, so the area's own origin
    // is added in.
    QTest::newRow("screen not at the origin")
        << QSize(100, 100) << QRect(-1280, 200, 1280, 1024) << QRect() << QRect(-690, 662, 100, 100);
}

void PlacementTest::centred()
{
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QRect, keepClear);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::centred(size, area, keepClear), expected);
}

void PlacementTest::isOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("inside the first screen") << QRect(100, 100, 500, 400) << true;
    QTest::newRow("on the second screen") << QRect(2000, 900, 500, 400) << true;
    // Top edge at 1030 is still on the first screen (height 1080), so the title bar stays
    // reachable even though most of the body is below.
    QTest::newRow("body off the bottom, title bar on") << QRect(100, 1030, 500, 400) << true;
    QTest::newRow("title bar above the screens") << QRect(100, -20, 500, 400) << false;
    QTest::newRow("right of both screens") << QRect(3600, 100, 500, 400) << false;
    // Left of x 0, where no screen of the list lies.
    QTest::newRow("a screen that was unplugged") << QRect(-1500, 100, 500, 400) << false;
    // Spans x 1850 to 2350, across the border at 1920; the row expects that to count as not on
    // screen.
    QTest::newRow("title bar across the screens' border") << QRect(1850, 100, 500, 400) << false;
    QTest::newRow("empty") << QRect() << false;
}

void PlacementTest::isOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(bool, onScreen);
    // The screen list matches the desktop that main configures, so the expected values can be
    // checked by hand.
    QCOMPARE(WindowPlacement::isOnScreen(frame, { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1600, 1000) }), onScreen);
}

void PlacementTest::everyWindowOpensOnTheConsolesScreen_data()
{
    // Each row names the class or object name the shown window must report.
    QTest::addColumn<QString>("window");
    QTest::newRow("record dialog") << "TFrekord";
    QTest::newRow("ramp service window") << "TFServisStatus";
    QTest::newRow("backup overview") << "TF_ZalohyP";
    QTest::newRow("settings window") << "TF_Seting";
    QTest::newRow("driver names dialog") << "DriverNamesDialog";
    QTest::newRow("main grid look dialog") << "TF_Dgrfont";
    QTest::newRow("PIT grid look dialog") << "TF_PITDgrfont";
    QTest::newRow("message box") << "QMessageBox";
    QTest::newRow("input box") << "QInputDialog";
}

void PlacementTest::everyWindowOpensOnTheConsolesScreen()
{
    QFETCH(QString, window);
    startOnSecondScreen();
    TF_Hlavni &w = m_app->mainWindow();
    const QRect screen = w.screen()->availableGeometry();

    std::function<void()> open;
    std::function<QWidget *()> toolWindow;
    // The two rows starting with Q install this prompt, so Prompt::message and Prompt::input open
    // a modal window through it.
    MessageBoxPrompt boxes;
    // The grid name is a string literal, so the pointer captured by value stays valid after this
    // lambda returns.
    auto lastGridCommand = [&](const char *grid) {
        return [&w, grid] { w.findChild<QTableView *>(QLatin1String(grid))->actions().constLast()->trigger(); };
    };
    if (window == "TFrekord") {
        open = [&] { Q_EMIT w.recordEditRequested(); };
    } else if (window == "TFServisStatus") {
        open = [&] { w.command(QStringLiteral("ServisPanelAM"))->trigger(); };
        // The service panel belongs to the app, so it is fetched directly rather than searched
        // for.
        toolWindow = [&]() -> QWidget * { return &m_app->servicePanel(); };
    } else if (window == "TF_ZalohyP") {
        open = [&] { w.command(QStringLiteral("Zalohy"))->trigger(); };
        // The backup overview is found among the top-level widgets by class name.
        toolWindow = [&]() -> QWidget * {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("TF_ZalohyP"))
                    return top;
            return nullptr;
        };
    } else if (window == "TF_Seting") {
        open = [&] { w.openSettings(0); };
    } else if (window == "DriverNamesDialog") {
        w.findChild<QPushButton *>(QStringLiteral("StartButton1"))->click();
        open = [&] { w.editDriverNames(3); };
    } else if (window == "TF_Dgrfont") {
        open = lastGridCommand("RxDynGridHla");
    } else if (window == "TF_PITDgrfont") {
        open = lastGridCommand("PITRxDynGrid");
    } else if (window == "QMessageBox") {
        Prompt::install(&boxes);
        open = [] {
            Prompt::message(QStringLiteral("Zápis i čtení funguje bez závad "), QStringLiteral("Databaze OK"));
        };
    } else if (window == "QInputDialog") {
        Prompt::install(&boxes);
        open = [] {
            QString value;
            Prompt::input(QStringLiteral("Odemknutí programových sekcí"), QStringLiteral("Vložte heslo"), value);
        };
    }

    QString shown;
    const QRect frame = shownFrame(open, toolWindow, &shown);
    // boxes is a local, so the scripted prompt is put back before any check below can return
    // early.
    Prompt::install(m_prompt.get());
    // For the Q rows an empty name, a name starting with the class, or any name not starting with
    // Q passes.
    if (window.startsWith(u'Q'))
        QVERIFY2(shown.isEmpty() || shown.startsWith(window) || !shown.startsWith(u'Q'), qPrintable(shown));
    else
        QCOMPARE(shown, window);
    // Invalid means neither a tool window nor a modal one was seen.
    QVERIFY(frame.isValid());
    QVERIFY2(screen.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4 not inside %5,%6 %7x%8")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(screen.x())
                       .arg(screen.y())
                       .arg(screen.width())
                       .arg(screen.height())));
    // Centred, as far as the clocks let it be.
    QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 2, qPrintable(QString::number(frame.center().x())));
    // Windows that stay open beside the console leave its clocks free.
    if (toolWindow)
        QVERIFY(!frame.intersects(clocks()));
}

void PlacementTest::toolWindowKeepsItsPlace()
{
    startOnSecondScreen();
    TFServisStatus &panel = m_app->servicePanel();
    m_app->mainWindow().command(QStringLiteral("ServisPanelAM"))->trigger();
    QVERIFY(panel.isVisible());
    // The operator moves it to the first screen and closes it; it opens there again.
    const QRect left(QPoint(60, 80), panel.size() + QSize(40, 30));
    // Larger than its default by 40×30, so the restart below proves the size is kept as well as
    // the position.
    panel.resize(left.size());
    panel.move(left.topLeft());
    panel.close();
    // Reopened within the same run, it returns to where it was closed.
    panel.show();
    QCOMPARE(panel.pos(), left.topLeft());

    // The place outlives the program.
    QVERIFY(m_app->mainWindow().close());
    // Destroying the app leaves its window places in the windows ini, read back below.
    m_app.reset();
    IniFile state(Paths::windowsIni());
    QVERIFY(state.load());
    // The default 0 would not match 60, so a missing key fails here too.
    QCOMPARE(state.readInt("TFServisStatus", "Left", 0), 60);
    startOnSecondScreen();
    m_app->mainWindow().command(QStringLiteral("ServisPanelAM"))->trigger();
    QCOMPARE(m_app->servicePanel().pos(), left.topLeft());
    QCOMPARE(m_app->servicePanel().size(), left.size());

    // A place on a screen that is gone: centred on the console's screen again.
    m_app.reset();
    // Reloads the file the second run wrote before editing it.
    QVERIFY(state.load());
    // −3000 lies left of both screens.
    state.writeInt("TFServisStatus", "Left", -3000);
    QVERIFY(state.save());
    startOnSecondScreen();
    m_app->mainWindow().command(QStringLiteral("ServisPanelAM"))->trigger();
    // Only containment on the console's screen is checked, not exact centring.
    QVERIFY(m_app->mainWindow().screen()->availableGeometry().contains(m_app->servicePanel().frameGeometry()));
}

void PlacementTest::consoleOpensMaximised()
{
    // The console is not moved here, so it opens on the primary screen.
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    TF_Hlavni &w = m_app->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Maximised on its screen: the title bar with its buttons is on the screen, not above it.
    QVERIFY(w.isMaximized());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.contains(w.frameGeometry()),
        qPrintable(QStringLiteral("frame at %1,%2").arg(w.frameGeometry().x()).arg(w.frameGeometry().y())));
    // The client area starting below the available area's top leaves room for the frame's title
    // bar inside the screen.
    QVERIFY(w.geometry().top() > area.top());
    // Restored, it comes back inside the screen as well.
    w.showNormal();
    QTRY_VERIFY(!w.isMaximized());
    QVERIFY(area.contains(w.frameGeometry()));
    // Across the whole desktop (no maximising over two screens) the frame lies inside it.
    const QRect desktop(0, 0, 3520, 1080);
    // Margins 2, 20, 2, 2 taken from the 3520×1080 desktop: 2,20 and 3520 − 4 = 3516 by 1080 − 22
    // = 1058.
    const QRect client = TF_Hlavni::fillPlace(desktop, false, QMargins(2, 20, 2, 2));
    QCOMPARE(client, QRect(2, 20, 3516, 1058));
}

void PlacementTest::useAllMonitors(bool titleBars)
{
    // Loads the saved settings and changes only what these tests need.
    MonitorSettings monitors = loadMonitorSettings(Paths::monitorIni());
    monitors.global.ext_mon_startup = true;
    for (int m = 1; m <= 6; ++m)
        monitors.global.setUsed(m, true);
    // Monitors 1, 3 and 6 get their own windows.
    monitors.html1.ch_html_useexternal = monitors.html3.ch_html_useexternal3 = monitors.html6.ch_html_useexternal6
        = false;
    // None of the six is maximised, so normal sizes and cascading can be checked.
    monitors.html1.ch_ext_mon_maximize1 = monitors.html3.ch_ext_mon_maximize3 = monitors.html6.ch_ext_mon_maximize6
        = false;
    monitors.mon2.ch_ext_mon_maximize2 = monitors.mon4.ch_ext_mon_maximize4 = monitors.mon5.ch_ext_mon_maximize5
        = false;
    // The same title-bar choice applies to all six.
    monitors.html1.ch_title1 = monitors.html3.ch_title3 = monitors.html6.ch_title6 = titleBars;
    monitors.mon2.ch_title2 = monitors.mon4.ch_title4 = monitors.mon5.ch_title5 = titleBars;
    QVERIFY(saveMonitorSettings(monitors, Paths::monitorIni()));
}

MonitorWindow *PlacementTest::monitorWindow(int monitor) const
{
    if (monitor == 1 || monitor == 3 || monitor == 6)
        return m_app->htmlMonitorsUi().window(monitor);
    return m_app->windowMonitorsUi().existingWindow(monitor);
}

void PlacementTest::monitorsOpenApartOnTheSpectatorsScreen()
{
    // The console stays on the primary screen, so the monitors are expected on the second.
    useAllMonitors(true);
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    // The console is on the primary screen: the monitors open on the other one, cascaded.
    const QRect spectators = QGuiApplication::screens().at(1)->availableGeometry();
    QList<QRect> frames;
    for (int m = 1; m <= 6; ++m) {
        MonitorWindow *window = monitorWindow(m);
        QVERIFY2(window && window->isVisible(), qPrintable(QString::number(m)));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        QVERIFY2(spectators.contains(frame),
            qPrintable(QStringLiteral("monitor %1 at %2,%3 %4x%5")
                           .arg(m)
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())));
        // Each opens at its normal size, not scaled to fit the screen.
        QCOMPARE(window->size(), QSize(MonitorWindow::kNormalWidth, MonitorWindow::kNormalHeight));
        // Every frame is compared with all earlier ones: at least 20 lower and 100 further right,
        // so no title bar is covered.
        for (const QRect &earlier : std::as_const(frames))
            QVERIFY2(frame.top() - earlier.top() >= 20 && frame.left() - earlier.left() >= 100,
                qPrintable(QStringLiteral("monitor %1 hides the title bar of another").arg(m)));
        frames.append(frame);
    }
}

void PlacementTest::monitorWindowKeepsItsPlace()
{
    useAllMonitors(true);
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    // The operator drags monitors 3 and 4 to the console's screen.
    const QRect monitor3(QPoint(150, 200), QSize(800, 500));
    const QRect monitor4(QPoint(900, 300), QSize(640, 480));
    // Both places lie on the primary screen, away from where the monitors opened.
    monitorWindow(3)->setGeometry(monitor3);
    monitorWindow(4)->setGeometry(monitor4);
    QTRY_COMPARE(monitorWindow(3)->geometry(), monitor3);
    // Turned off and on, monitor 3 comes back there; both do after a restart of the program.
    m_app->htmlMonitorsUi().turnOff(3);
    // Only the HTML monitor 3 is cycled; monitor 4 is checked after the restart alone.
    m_app->htmlMonitorsUi().turnOn(3);
    QTRY_COMPARE(monitorWindow(3)->geometry(), monitor3);
    QVERIFY(m_app->mainWindow().close());
    m_app.reset();
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    QTRY_COMPARE(monitorWindow(3)->geometry(), monitor3);
    QTRY_COMPARE(monitorWindow(4)->geometry(), monitor4);

    // A kept place off every screen (a screen that is gone) is brought back onto one.
    QVERIFY(m_app->mainWindow().close());
    m_app.reset();
    IniFile state(Paths::windowsIni());
    QVERIFY(state.load());
    // Left −3000 is left of every screen and Top 5000 is below every screen, whose bottoms are at
    // most 1080.
    state.writeInt("TFhtmlmonitor3", "Left", -3000);
    state.writeInt("TFmonitor4", "Top", 5000);
    QVERIFY(state.save());
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    for (int m : { 3, 4 }) {
        const QRect frame = monitorWindow(m)->frameGeometry();
        // Any screen passes, not only the spectators' one.
        const bool inside = std::any_of(QGuiApplication::screens().cbegin(), QGuiApplication::screens().cend(),
            [&](const QScreen *s) { return s->availableGeometry().contains(frame); });
        QVERIFY2(inside, qPrintable(QStringLiteral("monitor %1 at %2,%3").arg(m).arg(frame.x()).arg(frame.y())));
    }
}

void PlacementTest::monitorWithoutTitleBarMoves()
{
    useAllMonitors(false);
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    // Monitor 2 is a window monitor and 3 an HTML one, so both kinds are covered.
    for (int m : { 2, 3 }) {
        MonitorWindow *window = monitorWindow(m);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!window->titleBarShown());
        const QPoint start = window->pos();
        // "Přesunout" from its pop-up menu: the window follows the pointer until a click.
        QAction *move = nullptr;
        // The move action is found by its visible text in the pop-up menu.
        for (QAction *a : window->menu()->actions())
            if (a->text() == QStringLiteral("Přesunout"))
                move = a;
        QVERIFY(move);
        move->trigger();
        QVERIFY(window->isMoving());
        // The target is taken relative to the current pointer, so only the offset −300,120 has to
        // reappear in the window's position.
        const QPoint grab = QCursor::pos();
        const QPoint to = grab + QPoint(-300, 120);
        QMouseEvent moved(QEvent::MouseMove, window->mapFromGlobal(to), to, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &moved);
        QMouseEvent click(
            QEvent::MouseButtonPress, window->mapFromGlobal(to), to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &click);
        QVERIFY(!window->isMoving());
        QCOMPARE(window->pos(), start + QPoint(-300, 120));
    }
    // Esc during a move puts the window back.
    MonitorWindow *window = monitorWindow(2);
    const QPoint before = window->pos();
    // Started directly, without the menu.
    window->startMove();
    const QPoint to = QCursor::pos() + QPoint(50, 50);
    QMouseEvent moved(QEvent::MouseMove, window->mapFromGlobal(to), to, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &moved);
    QCOMPARE(window->pos(), before + QPoint(50, 50));
    // Esc restores the position from before startMove; the checks after it show the monitor is
    // neither turned off nor hidden.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isMoving());
    QCOMPARE(window->pos(), before);
    QVERIFY(m_app->monitorSettings().global.used(2));
    QVERIFY(window->isVisible());

    // Dragging the body of monitor 2 with the left button moves it too.
    QWidget *body = qobject_cast<WindowMonitorWindow *>(window)->list()->viewport();
    const QPoint at = body->mapToGlobal(QPoint(20, 20));
    // The local position stays 20,20 in every event; only the global one moves, so the expected
    // move of 40,30 comes from global positions.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(body, &press);
    QMouseEvent drag(
        QEvent::MouseMove, QPointF(20, 20), at + QPoint(40, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(body, &drag);
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(20, 20), at + QPoint(40, 30), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(body, &release);
    QCOMPARE(window->pos(), before + QPoint(40, 30));
}

// Two offscreen screens side by side: the first (primary) 1920 × 1080, the second 1600 × 1000.
int main(int argc, char *argv[])
{
    // The folder lives until main returns, past the creation of the QApplication that reads the
    // file.
    QTemporaryDir config;
    const QString configFile = config.path() + QStringLiteral("/screens.json");
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // windowFrameMargins gives offscreen windows a frame, so frameGeometry differs from geometry
    // as the title-bar checks need.
    file.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "primary", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "second", "x": 1920, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    // The platform is chosen when QApplication is constructed, so the variable is set before that.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(configFile));
    // The HTML monitor windows' browser views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PlacementTest test;
    // Records the source folder so Qt Test can find test data next to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_placement.moc"
