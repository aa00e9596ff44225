#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "display/ui/tf_hlavni.h"
#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/htmlmonitorwindow.h"
#include "monitors/ui/monitorbuttons.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/ui/windowmonitorwindow.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "sim/simulatedadapter.h"
#include "support/app/appfixture.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

using namespace lapora;

namespace {

QString viewText(QWebEngineView *view, const QString &script)
{
    QString result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v.toString();
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        QTest::qWait(10);
    return result;
}

} // namespace

// The HTML monitors inside the whole program: turned on at start, by their buttons and menus,
// rewritten by the race, and the external browsers started without a shell. The browsers are
// stand-in scripts on the search path that record their arguments.
class HtmlMonitorsUiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startupTurnsOnUsedMonitors();
    void externalWithoutAutostartAsks_data();
    void externalWithoutAutostartAsks();
    void raceRewritesPagesAndWindowShowsThem();
    void turningOffAndEsc();
    void fontStoredAtOnce();
    void unusedMonitorIsTurnedOff();
    void browserChoices();
    // Last: it runs the application's event loop to its end.
    void closingTheConsoleEndsTheProgram();

private:
    void startApp(const MonitorSettings &settings);
    QString readPage(int monitor) const;
    QStringList browserCalls() const;

    QTemporaryDir m_bin;
    QByteArray m_path;
    AppFixture m_f;
};

void HtmlMonitorsUiTest::initTestCase()
{
    QVERIFY(m_bin.isValid());
    // Stand-ins for the browsers: each appends its name and arguments, one per line.
    for (const char *name : { "firefox", "xdg-open", "chromium" }) {
        const QString path = m_bin.filePath(QString::fromLatin1(name));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\")\" \"$@\" >> \"") + m_bin.path().toUtf8()
            + "/calls.txt\"\n");
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
    }
    m_path = qgetenv("PATH");
    qputenv("PATH", m_bin.path().toUtf8() + ':' + m_path);
}

void HtmlMonitorsUiTest::init()
{
    QFile::remove(m_bin.filePath(QStringLiteral("calls.txt")));
    m_f.prepare([](IniFile &program) {
        program.writeBool("Global", "Ch_autostart", true);
        program.writeString("Global", "ed_FTDI_popis", QStringLiteral("x"));
    });
}

void HtmlMonitorsUiTest::cleanup()
{
    m_f.stop();
}

void HtmlMonitorsUiTest::startApp(const MonitorSettings &settings)
{
    QVERIFY(saveMonitorSettings(settings, Paths::monitorIni()));
    m_f.startApp();
}

QString HtmlMonitorsUiTest::readPage(int monitor) const
{
    QFile f(m_f.app->htmlMonitors().pagePath(monitor));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList HtmlMonitorsUiTest::browserCalls() const
{
    QFile f(m_bin.filePath(QStringLiteral("calls.txt")));
    // The stand-in runs detached: give it a moment.
    for (int i = 0; i < 100 && !f.exists(); ++i)
        QTest::qWait(20);
    QTest::qWait(50);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void HtmlMonitorsUiTest::startupTurnsOnUsedMonitors()
{
    MonitorSettings s;
    s.global.ext_mon_startup = true;
    s.global.setUsed(1, true);
    s.global.setUsed(3, true);
    s.global.setUsed(6, true);
    s.html1.ch_html_useexternal = false;
    s.html3.ch_html_useexternal3 = true; // no browser start with the monitor: the question
    s.html3.ed_html_file3 = QStringLiteral("vysledky tabule");
    s.html6.cb_html_prohlizec6 = 1; // the system's default browser
    m_f.prompt->answer(Prompt::Button::No);
    startApp(s);

    HtmlMonitors &monitors = m_f.app->htmlMonitors();
    HtmlMonitorsUi &ui = m_f.app->htmlMonitorsUi();
    MonitorButtons &buttons = m_f.app->mainWindow().monitorButtons();
    QVERIFY(monitors.isActive(1));
    QVERIFY(monitors.isActive(3)); // monitor 3 becomes active on either answer
    QVERIFY(monitors.isActive(6));
    QCOMPARE(m_f.prompt->texts(),
        QStringList { "Je povolen monitor č.3 a je nastaveno použití Externího prohlížeče, ale není povoleno "
                      "automatické spouštění. Přejete si spustit externí prohlížeč? " });
    QCOMPARE(m_f.prompt->captions(), QStringList { "Spustit Externí prohlížeč? " });
    for (int m : { 1, 3, 6 }) {
        QVERIFY(buttons.button(m)->isEnabled());
        QVERIFY(buttons.isActiveShown(m));
        QVERIFY(buttons.propertiesButton(m)->isEnabled());
        QVERIFY(QFile::exists(monitors.pagePath(m)));
    }
    for (int m : { 2, 4, 5 })
        QVERIFY(!buttons.button(m)->isEnabled());
    QVERIFY(monitors.pagePath(3).endsWith(QStringLiteral("/vysledky tabule.html")));

    // Monitor 1 in its window, showing its page; monitors 3 and 6 in no window.
    QVERIFY(ui.window(1) && ui.window(1)->isVisible());
    QCOMPARE(ui.window(1)->view()->url(), QUrl::fromLocalFile(monitors.pagePath(1)));
    QVERIFY(!ui.window(3) || !ui.window(3)->isVisible());
    // Monitor 6's browser got the page path as one argument; monitor 3's (answered No) none.
    QCOMPARE(browserCalls(), (QStringList { "xdg-open", monitors.pagePath(6) }));
    // Monitor 3 waits for its one-shot TOP 10 load.
    QVERIFY(monitors.top10LoadPending());
    const QString before = readPage(3);
    monitors.loadTop10Now();
    QVERIFY(!monitors.top10LoadPending());
    QVERIFY(readPage(3).contains(QStringLiteral("var line4")));
    Q_UNUSED(before);
}

void HtmlMonitorsUiTest::externalWithoutAutostartAsks_data()
{
    QTest::addColumn<int>("monitor");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("active");
    QTest::newRow("1 yes") << 1 << true << true;
    QTest::newRow("1 no") << 1 << false << false;
    QTest::newRow("6 no") << 6 << false << true;
}

void HtmlMonitorsUiTest::externalWithoutAutostartAsks()
{
    QFETCH(int, monitor);
    QFETCH(bool, yes);
    QFETCH(bool, active);
    MonitorSettings s;
    s.global.ext_mon_startup = true;
    s.global.setUsed(monitor, true);
    s.html1.ch_html_useexternal = true;
    s.html1.ch_html_startup1 = false;
    s.html6.ch_html_startup6 = false;
    s.html6.cb_html_prohlizec6 = 2;
    m_f.prompt->answer(yes ? Prompt::Button::Yes : Prompt::Button::No);
    startApp(s);
    QCOMPARE(m_f.app->htmlMonitors().isActive(monitor), active);
    QCOMPARE(m_f.app->mainWindow().monitorButtons().isActiveShown(monitor), active);
    // The page is written either way.
    QVERIFY(QFile::exists(m_f.app->htmlMonitors().pagePath(monitor)));
    if (yes)
        QCOMPARE(browserCalls(), (QStringList { "firefox", m_f.app->htmlMonitors().pagePath(monitor) }));
    else
        QCOMPARE(browserCalls(), QStringList());
}

void HtmlMonitorsUiTest::raceRewritesPagesAndWindowShowsThem()
{
    MonitorSettings s;
    for (int m : { 1, 3, 6 })
        s.global.setUsed(m, true);
    s.html1.ch_html_useexternal = false;
    s.html6.ch_html_useexternal6 = false;
    startApp(s);
    HtmlMonitors &monitors = m_f.app->htmlMonitors();
    HtmlMonitorsUi &ui = m_f.app->htmlMonitorsUi();
    // Nothing starts by itself; the buttons turn monitors on.
    QVERIFY(!monitors.isActive(1));
    QVERIFY(m_f.app->mainWindow().monitorButtons().button(1)->isEnabled());
    QTest::mouseClick(m_f.app->mainWindow().monitorButtons().button(1), Qt::LeftButton);
    QTest::mouseClick(m_f.app->mainWindow().monitorButtons().button(6), Qt::LeftButton);
    QVERIFY(monitors.isActive(1));
    QVERIFY(monitors.isActive(6));
    QVERIFY(!monitors.isActive(3));

    QSignalSpy written(&monitors, &HtmlMonitors::pageWritten);
    m_f.run(2000);
    m_f.sim->simulator().addPass(1, 42, Clock::now(), 8);
    m_f.run(500);
    QVERIFY(m_f.app->engine().state().RaceRunning);
    // Race start: page 1; page 6 (no kart in the PIT lane yet) reads as before and is left as
    // written when the monitor was turned on (3 is off and keeps no file).
    QVERIFY(written.contains(QVariantList { 1 }));
    QVERIFY(!written.contains(QVariantList { 6 }));
    QVERIFY(QFile::exists(monitors.pagePath(6)));
    QVERIFY(!QFile::exists(monitors.pagePath(3)));
    written.clear();
    m_f.clock->advance(35000);
    m_f.sim->simulator().addPass(1, 42, Clock::now(), 8);
    m_f.run(500);
    QCOMPARE(written.count(), 1); // a lap pass rewrites monitor 1 only
    const QString page = readPage(1);
    QVERIFY(page.contains(QStringLiteral(">42</span>")));
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QCOMPARE(ui.window(1)->view()->url(), QUrl::fromLocalFile(monitors.pagePath(1)));
    // The window follows the rewritten page in place: loaded once, its table shows the lap.
    HtmlMonitorWindow *w = ui.window(1);
    QTRY_VERIFY_WITH_TIMEOUT(w->inPlaceUpdates() >= 1, 20000);
    QCOMPARE(w->loads(), 1);
    QString shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = viewText(w->view(), QStringLiteral("document.querySelector('table').rows[1].innerText")))
            .contains(QStringLiteral("42")),
        20000);
}

void HtmlMonitorsUiTest::turningOffAndEsc()
{
    MonitorSettings s;
    s.global.ext_mon_startup = true;
    s.global.setUsed(1, true);
    s.global.setUsed(6, true);
    startApp(s); // 1 in its window, 6 in an external browser started with it
    HtmlMonitors &monitors = m_f.app->htmlMonitors();
    HtmlMonitorsUi &ui = m_f.app->htmlMonitorsUi();
    MonitorButtons &buttons = m_f.app->mainWindow().monitorButtons();
    QVERIFY(monitors.isActive(1) && monitors.isActive(6));

    // Esc in the window asks; No keeps the monitor, Yes turns it off.
    HtmlMonitorWindow *w = ui.window(1);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    m_f.prompt->answer(Prompt::Button::No);
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(m_f.prompt->texts().value(0), QStringLiteral("Opravdu chcete vypnout monitor č.1.?"));
    QCOMPARE(m_f.prompt->captions().value(0), QStringLiteral("Vypnout monitor č.1 ?"));
    QVERIFY(monitors.isActive(1));
    m_f.prompt->answer(Prompt::Button::Yes);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!monitors.isActive(1));
    QVERIFY(!w->isVisible());
    QVERIFY(!buttons.isActiveShown(1));
    QVERIFY(!buttons.propertiesButton(1)->isEnabled());
    QVERIFY(m_f.prompt->asked.size() == 2);

    // The external browser's monitor: its menu closes it, and the operator is told to close the
    // browser.
    QMenu *menu = ui.propertiesMenu(6);
    QAction *close = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Zavři monitor"))
            close = a;
    QVERIFY(close);
    close->trigger();
    QVERIFY(!monitors.isActive(6));
    QCOMPARE(m_f.prompt->texts().last(),
        QStringLiteral("Externí prohlížeč, který zobrazuje údaje z monitoru č. 6 je nutno zavřít ručně."));
    QCOMPARE(m_f.prompt->captions().last(), QStringLiteral("Zavření externího prohlížeče"));

    // The button turns it on again.
    QTest::mouseClick(buttons.button(1), Qt::LeftButton);
    QVERIFY(monitors.isActive(1));
    QVERIFY(w->isVisible());
}

void HtmlMonitorsUiTest::fontStoredAtOnce()
{
    MonitorSettings s;
    s.global.ext_mon_startup = true;
    s.global.setUsed(3, true);
    s.html3.ch_html_useexternal3 = false;
    startApp(s);
    HtmlMonitorsUi &ui = m_f.app->htmlMonitorsUi();
    ui.setFontChooser([](MonitorFont &font, QWidget *) {
        font.name = QStringLiteral("Verdana");
        font.size = 31;
        return true;
    });
    ui.chooseFont(3, false);
    QCOMPARE(m_f.app->monitorSettings().html3.Values.name, QStringLiteral("Verdana"));
    QCOMPARE(loadMonitorSettings(Paths::monitorIni()).html3.Values.size, 31);
    QVERIFY(readPage(3).contains(QStringLiteral("font-size:calc(31*var(--u,1px));font-family:Verdana")));
    // A cancelled dialog changes nothing.
    ui.setFontChooser([](MonitorFont &font, QWidget *) {
        font.size = 99;
        return false;
    });
    ui.chooseFont(3, true);
    QCOMPARE(loadMonitorSettings(Paths::monitorIni()).html3.Head.size, 20);
}

void HtmlMonitorsUiTest::unusedMonitorIsTurnedOff()
{
    MonitorSettings s;
    s.global.ext_mon_startup = true;
    s.global.setUsed(1, true);
    startApp(s);
    QVERIFY(m_f.app->htmlMonitors().isActive(1));
    m_f.app->monitorSettings().global.setUsed(1, false);
    m_f.app->htmlMonitorsUi().applyUsedMonitors();
    QVERIFY(!m_f.app->htmlMonitors().isActive(1));
    QVERIFY(!m_f.app->mainWindow().monitorButtons().button(1)->isEnabled());
}

void HtmlMonitorsUiTest::browserChoices()
{
    MonitorSettings s;
    s.global.setUsed(3, true);
    startApp(s);
    HtmlMonitorsUi &ui = m_f.app->htmlMonitorsUi();
    QStringList started;
    ui.setLauncher([&](const QString &program, const QStringList &arguments) {
        started << QFileInfo(program).fileName() << arguments;
        return program.endsWith(QStringLiteral("chromium"));
    });
    const QString page = m_f.app->htmlMonitors().pagePath(3);
    // Chromium (a stand-in here) starts; the empty entry starts nothing and says nothing.
    m_f.app->monitorSettings().html3.cb_html_prohlizec3 = 2;
    QVERIFY(ui.startExternalBrowser(3));
    m_f.app->monitorSettings().html3.cb_html_prohlizec3 = 3;
    QVERIFY(!ui.startExternalBrowser(3));
    QCOMPARE(started, (QStringList { "chromium", page }));
    QVERIFY(m_f.prompt->asked.isEmpty());
    // A browser that cannot be started is reported.
    m_f.app->monitorSettings().html3.cb_html_prohlizec3 = 0;
    QVERIFY(!ui.startExternalBrowser(3));
    QCOMPARE(m_f.prompt->asked.size(), 1);
    QVERIFY(m_f.prompt->texts().first().contains(QStringLiteral("se nepodařilo spustit")));
}

void HtmlMonitorsUiTest::closingTheConsoleEndsTheProgram()
{
    // The demo's start: monitors in their own windows beside the console.
    MonitorSettings s;
    s.global.ext_mon_startup = true;
    for (int m : { 1, 2, 3 })
        s.global.setUsed(m, true);
    s.html1.ch_html_useexternal = false;
    s.html3.ch_html_useexternal3 = false;
    startApp(s);
    QWidget *monitor1 = m_f.app->htmlMonitorsUi().window(1);
    QWidget *monitor2 = m_f.app->windowMonitorsUi().existingWindow(2);
    QWidget *monitor3 = m_f.app->htmlMonitorsUi().window(3);
    QVERIFY(monitor1 && monitor1->isVisible() && monitor2 && monitor2->isVisible() && monitor3->isVisible());

    // "Ukončit program" while the program runs its event loop: the loop ends (the program goes on
    // to its shutdown), and no monitor window stays open.
    bool ended = false;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { ended = true; });
    QTimer::singleShot(0, this, [&] { m_f.app->mainWindow().command(QStringLiteral("Konec"))->trigger(); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    guard.start(30000);
    const int code = QApplication::exec();
    guard.stop();
    QCOMPARE(code, 0);
    QVERIFY(ended);
    QVERIFY(!m_f.app->mainWindow().isVisible());
    QVERIFY(!monitor1->isVisible());
    QVERIFY(!monitor2->isVisible());
    QVERIFY(!monitor3->isVisible());
}

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    HtmlMonitorsUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_htmlmonitors.moc"
