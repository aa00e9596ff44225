/*
 * Starts the whole application through AppFixture and checks window monitors 2, 4 and 5 and the
 * monitor settings window through the real buttons, menus and controls. init prepares a fresh
 * fixture for every test. startApp can write a MonitorSettings to the monitor ini file before the
 * app starts, so each test chooses between a first run and a given configuration. The tests then
 * compare the in-memory settings, the monitors' active state, the windows and the exact bytes of
 * the ini files. editEveryControl is shared by the save and cancel tests to move every control
 * away from its current value.
 */
#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "display/ui/tf_hlavni.h"
#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/ui/monitorbuttons.h"
#include "monitors/ui/tf_reklama5.h"
#include "monitors/ui/tfmon_nastav.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/ui/windowmonitorwindow.h"
#include "monitors/windowmonitors.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "sim/simulatedadapter.h"
#include "support/app/appfixture.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace lapora;

// Window monitors 2, 4 and 5 and the monitor settings window inside the whole program: the
// first run, the start-up, the buttons, the windows filled by the race, and the settings
// window's save, cancel and resets against the file.
class WindowMonitorsUiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRunUsesNothing();
    void startupTurnsOnUsedMonitors();
    void windowsFollowTheRace();
    void settingsRoundTripThroughTheFile();
    void stornoLeavesTheFile();
    void resetOfMonitor2ThenStorno();
    void unusedActiveMonitorTurnedOff();
    void advertisingEditor();
    void placementKept();
    void visibilityRules_data();
    void visibilityRules();

private:
    void startApp(const MonitorSettings *settings);
    QByteArray fileBytes(const QString &path) const;

    AppFixture m_f;
};

void WindowMonitorsUiTest::init()
{
    // Every test starts with Global/ed_FTDI_popis present in the program ini, set to "x".
    m_f.prepare([](IniFile &program) { program.writeString("Global", "ed_FTDI_popis", QStringLiteral("x")); });
}

void WindowMonitorsUiTest::cleanup()
{
    // Stopping the app after each test lets the next init start from a new app and new files.
    m_f.stop();
}

void WindowMonitorsUiTest::startApp(const MonitorSettings *settings)
{
    // A null pointer leaves the monitor ini unwritten, which firstRunUsesNothing needs. A failed
    // save returns from this helper through QVERIFY before the app starts.
    if (settings)
        QVERIFY(saveMonitorSettings(*settings, Paths::monitorIni()));
    m_f.startApp();
}

QByteArray WindowMonitorsUiTest::fileBytes(const QString &path) const
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so a before-and-after comparison then
    // compares two empty arrays.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WindowMonitorsUiTest::firstRunUsesNothing()
{
    // With no monitor ini the app must fall back to default settings: no monitor is used, so all
    // six buttons are disabled and none is active.
    QVERIFY(!QFile::exists(Paths::monitorIni()));
    startApp(nullptr);
    QVERIFY(m_f.app->monitorSettings() == MonitorSettings());
    MonitorButtons &buttons = m_f.app->mainWindow().monitorButtons();
    // The six buttons share one row. Monitors 2, 4 and 5 are checked through the window monitors
    // and 1, 3 and 6 through the HTML monitors.
    for (int m = 1; m <= 6; ++m)
        QVERIFY2(!buttons.button(m)->isEnabled(), qPrintable(QString::number(m)));
    for (int m : { 2, 4, 5 })
        QVERIFY(!m_f.app->windowMonitors().isActive(m));
    for (int m : { 1, 3, 6 })
        QVERIFY(!m_f.app->htmlMonitors().isActive(m));
    // The settings window is offered from the main menu now.
    QVERIFY(m_f.app->mainWindow().command(QStringLiteral("monnastav"))->isEnabled());
}

void WindowMonitorsUiTest::startupTurnsOnUsedMonitors()
{
    MonitorSettings s;
    // Start-up on, with monitors 1 and 4 marked as used. Both must be turned on at start, and only
    // their two buttons are enabled.
    s.global.ext_mon_startup = true;
    s.global.setUsed(1, true);
    s.global.setUsed(4, true);
    s.html1.ch_html_useexternal = false;
    startApp(&s);
    MonitorButtons &buttons = m_f.app->mainWindow().monitorButtons();
    QVERIFY(m_f.app->htmlMonitors().isActive(1));
    QVERIFY(m_f.app->windowMonitors().isActive(4));
    for (int m = 1; m <= 6; ++m)
        QCOMPARE(buttons.button(m)->isEnabled(), m == 1 || m == 4);
    QVERIFY(buttons.isActiveShown(4));
    QVERIFY(buttons.propertiesButton(4)->isEnabled());
    // The pointer is checked before use, so a window that was never created fails the test instead
    // of crashing it.
    WindowMonitorWindow *w = m_f.app->windowMonitorsUi().existingWindow(4);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Monitor 4 - Průjezd rampou pro 2-10 kár"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint); // ch_title4 off
}

void WindowMonitorsUiTest::windowsFollowTheRace()
{
    MonitorSettings s;
    for (int m : { 2, 4, 5 })
        s.global.setUsed(m, true);
    // The end colour of monitor 4 is switched on here because signalRaceEndOnMonitor4 below checks
    // it. visibilityRules shows this box enables col_end4.
    s.mon4.Ch_ukonceni4 = true;
    startApp(&s);
    MonitorButtons &buttons = m_f.app->mainWindow().monitorButtons();
    WindowMonitors &monitors = m_f.app->windowMonitors();
    // Each used monitor starts inactive. A click on its button turns it on and shows its window.
    for (int m : { 2, 4, 5 }) {
        QVERIFY(buttons.button(m)->isEnabled());
        QVERIFY(!monitors.isActive(m));
        buttons.button(m)->click();
        QVERIFY(monitors.isActive(m));
        QVERIFY(m_f.app->windowMonitorsUi().existingWindow(m)->isVisible());
    }
    // Monitor 2 starts with its header; monitor 5 draws at once and ticks every 100 ms.
    QCOMPARE(monitors.list2().text(0, 1), QStringLiteral("Pořadí"));
    WindowMonitorWindow *w5 = m_f.app->windowMonitorsUi().existingWindow(5);
    QVERIFY(w5->tickTimer().isActive());
    QCOMPARE(w5->tickTimer().interval(), 100);
    QCOMPARE(monitors.body5().text(0, 1), QStringLiteral("DALŠÍ ZÁVOD"));
    // Turning monitor 5 on leaves its advertising file in the cfg folder. advertFile shows that
    // loading a missing file writes the sample lines.
    QVERIFY(QFile::exists(Paths::cfg() + QStringLiteral("monitor5_reklama.cfg")));

    // A race: the lists follow the passes.
    RaceEngine &engine = m_f.app->engine();
    // The race is started first, so the zero passes and the lap below are recorded in a running
    // race.
    engine.startButton();
    QVERIFY(engine.state().RaceRunning);
    // A row added only to the main window must not reach the monitors' own pass list.
    m_f.app->mainWindow().addPassRow(5, QStringLiteral("0:00.000"), false, false); // main window only
    QVERIFY(monitors.passes().isEmpty());
    for (int kart : { 5, 7 })
        QVERIFY(engine.recordZeroPass(kart, Clock::now(), 4000, QStringLiteral("80"), false));
    // After 30000 ms on the fixture's clock, kart 5 records a lap of 30000 ms, which monitor 4
    // shows as "0:30.00".
    m_f.clock->advance(30000);
    QVERIFY(engine.recordLap(5, Clock::now(), 30000, QStringLiteral("80")));
    // The outputs of the hub: the received pass rows and the refreshes.
    for (int kart : { 5, 7, 5 })
        monitors.addPassRow(kart, {}, false, false);
    monitors.refresh(RaceOutputs::Output::WindowMonitor2, true);
    monitors.refresh(RaceOutputs::Output::WindowMonitor4, true);
    QCOMPARE(monitors.list2().text(1, 2), QStringLiteral("5"));
    QCOMPARE(monitors.list4().text(1, 1), QStringLiteral("5")); // header, then the newest
    QCOMPARE(monitors.list4().text(1, 2), QStringLiteral("0:30.00"));

    // The end of the race shows in monitor 4's background.
    engine.stopButton();
    // The race is stopped before the end signal. outputsOfTheEngine shows that the end colour is
    // replaced only by a fill during a running race.
    monitors.signalRaceEndOnMonitor4();
    QTableView *list4 = m_f.app->windowMonitorsUi().existingWindow(4)->list();
    // The list's base colour is now the end colour, yellow here.
    QCOMPARE(list4->palette().color(QPalette::Base), QColor(255, 255, 0));

    // "Zavři monitor" from the window's menu turns it off.
    WindowMonitorWindow *w2 = m_f.app->windowMonitorsUi().existingWindow(2);
    // The action is found by its text, so renaming it in the menu breaks this test.
    for (QAction *a : w2->menu()->actions())
        if (a->text() == QStringLiteral("Zavři monitor"))
            a->trigger();
    QVERIFY(!monitors.isActive(2));
    QVERIFY(!w2->isVisible());
    QVERIFY(!buttons.isActiveShown(2));
}

// Sets every control of the window to a value other than its default.
static void editEveryControl(TFMon_Nastav &window)
{
    // A spin box jumps to its maximum, or to its minimum if it is already there. Every sample
    // below that is read from a spin box is therefore a maximum.
    for (QSpinBox *s : window.findChildren<QSpinBox *>())
        s->setValue(s->value() == s->maximum() ? s->minimum() : s->maximum());
    // Clicking rather than setChecked makes the box's signals fire, just as a user click would.
    // Disabled boxes are skipped.
    for (QCheckBox *c : window.findChildren<QCheckBox *>())
        if (c->isEnabled())
            c->click();
    // Index 0 becomes 2, and any other index becomes 0.
    for (QComboBox *c : window.findChildren<QComboBox *>())
        c->setCurrentIndex(c->currentIndex() == 0 ? 2 : 0);
    for (QLineEdit *e : window.findChildren<QLineEdit *>()) {
        e->setText(e->text() + QStringLiteral(" ž"));
        // setText does not emit textEdited, so the signal is emitted by hand to reach the code
        // that writes the value to memory.
        Q_EMIT e->textEdited(e->text());
    }
    for (QGroupBox *g : window.findChildren<QGroupBox *>()) {
        // Only direct children are taken, so each group's own radio buttons move to their first
        // unchecked choice.
        const auto radios = g->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
        for (QRadioButton *r : radios)
            if (!r->isChecked()) {
                r->click();
                break;
            }
    }
    // The col_ buttons open the colour chooser, which each test replaces with a lambda.
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->objectName().startsWith(QStringLiteral("col_")))
            b->click();
}

void WindowMonitorsUiTest::settingsRoundTripThroughTheFile()
{
    startApp(nullptr);
    TFMon_Nastav &window = m_f.app->monitorSettingsWindow();
    // The chooser writes into bgr and returns true, so every col_ button takes 0x123456 without
    // opening a dialog.
    window.setColorChooser([](int &bgr, QWidget *) {
        bgr = 0x123456;
        return true;
    });
    // The controls are filled from memory before editing, so every flip starts from the current
    // values.
    window.loadControls();
    editEveryControl(window);
    MonitorSettings &memory = m_f.app->monitorSettings();
    QVERIFY(!(memory == MonitorSettings()));
    // A sample of every page, as the controls left them in memory.
    QCOMPARE(memory.html1.s_html_radius1, 30);
    QCOMPARE(memory.mon2.S_sloupec2_Kara, 500);
    QCOMPARE(memory.mon2.ch_jezdec2, false);
    QCOMPARE(memory.html3.R_html_poradi3, 1);
    QCOMPARE(memory.mon4.S_udaju4, 10);
    QCOMPARE(memory.mon4.col_end4, 0x123456);
    QCOMPARE(memory.mon5.R_timelogic5, 1);
    QCOMPARE(memory.mon5.s_prodleva5, 600);
    QCOMPARE(memory.html6.ed_html_name_firstcol6, QStringLiteral("Číslo káry ž"));
    QVERIFY(memory.global.ext_mon_startup);

    window.findChild<QPushButton *>(QStringLiteral("Pouzit"))->click();
    // The file reloaded after "Použít" must equal memory in every field.
    const MonitorSettings loaded = loadMonitorSettings(Paths::monitorIni());
    QVERIFY(loaded == memory);
    // "Použít" again without a change: the same bytes.
    const QByteArray first = fileBytes(Paths::monitorIni());
    window.findChild<QPushButton *>(QStringLiteral("Pouzit"))->click();
    QCOMPARE(fileBytes(Paths::monitorIni()), first);
    // Every monitor is used now: the six buttons are enabled.
    for (int m = 1; m <= 6; ++m)
        QVERIFY(m_f.app->mainWindow().monitorButtons().button(m)->isEnabled());
}

void WindowMonitorsUiTest::stornoLeavesTheFile()
{
    MonitorSettings s;
    s.mon5.s_prodleva5 = 120;
    startApp(&s);
    // The file as written before the start, with s_prodleva5 at 120.
    const QByteArray before = fileBytes(Paths::monitorIni());
    TFMon_Nastav &window = m_f.app->monitorSettingsWindow();
    window.setColorChooser([](int &bgr, QWidget *) {
        bgr = 0x00FF00;
        return true;
    });
    window.loadControls();
    editEveryControl(window);
    window.findChild<QPushButton *>(QStringLiteral("Storno"))->click();
    // Storno writes nothing, although memory already holds the edits: 600 from the spin box and
    // 0x00FF00 from the chooser.
    QCOMPARE(fileBytes(Paths::monitorIni()), before);
    // The values stay in effect for the rest of the run.
    QCOMPARE(m_f.app->monitorSettings().mon5.s_prodleva5, 600);
    QCOMPARE(m_f.app->monitorSettings().mon5.col_bck5, 0x00FF00);
}

void WindowMonitorsUiTest::resetOfMonitor2ThenStorno()
{
    MonitorSettings s;
    // Monitor 2 is used, with a header colour that is not its default, so the reset has something
    // to change.
    s.global.setUsed(2, true);
    s.mon2.col_head2 = 65280;
    startApp(&s);
    m_f.app->windowMonitorsUi().turnOn(2);
    // storeState writes the window's placement to the windows ini, so the reset has a stored
    // placement to delete.
    m_f.app->windowMonitorsUi().existingWindow(2)->storeState();
    IniFile windows(Paths::windowsIni());
    QVERIFY(windows.load());
    QVERIFY(!windows.readString(QStringLiteral("TFmonitor2"), QStringLiteral("Width")).isEmpty());

    TFMon_Nastav &window = m_f.app->monitorSettingsWindow();
    // No does nothing.
    m_f.prompt->answer(Prompt::Button::No);
    window.findChild<QPushButton *>(QStringLiteral("reset2"))->click();
    QCOMPARE(m_f.app->monitorSettings().mon2.col_head2, 65280);
    m_f.prompt->answer(Prompt::Button::Yes);
    window.findChild<QPushButton *>(QStringLiteral("reset2"))->click();
    QCOMPARE(m_f.prompt->captions().last(), QStringLiteral("Výchozí nastavení monitoru pro typ 2"));
    // The reset puts kNavy in memory, while a file without the section loads col_bck2 as 0, as the
    // check after Storno shows.
    QCOMPARE(m_f.app->monitorSettings().mon2.col_bck2, MonitorColor::kNavy);
    QCOMPARE(m_f.app->monitorSettings().mon2.col_head2, 255);
    // The open window takes the reset at once: its list font goes back to size 16.
    QCOMPARE(m_f.app->windowMonitorsUi().existingWindow(2)->listFont().size, 16);
    window.findChild<QPushButton *>(QStringLiteral("Storno"))->click();

    // The section and the stored placement are already gone: a restart reads the defaults.
    IniFile ini(Paths::monitorIni());
    QVERIFY(ini.load());
    // The reset has already removed the TFmonitor2 section of the monitor ini and the stored
    // placement, whatever Storno does later.
    QVERIFY(ini.readString(QStringLiteral("TFmonitor2"), QStringLiteral("col_head2")).isEmpty());
    QCOMPARE(loadMonitorSettings(Paths::monitorIni()).mon2.col_bck2, 0);
    IniFile again(Paths::windowsIni());
    QVERIFY(again.load());
    QVERIFY(again.readString(QStringLiteral("TFmonitor2"), QStringLiteral("Width")).isEmpty());
}

void WindowMonitorsUiTest::unusedActiveMonitorTurnedOff()
{
    MonitorSettings s;
    s.global.setUsed(5, true);
    startApp(&s);
    m_f.app->windowMonitorsUi().turnOn(5);
    QVERIFY(m_f.app->windowMonitors().isActive(5));
    TFMon_Nastav &window = m_f.app->monitorSettingsWindow();
    window.loadControls();
    // A wrong control type gives a null pointer through qobject_cast, which the check below
    // catches.
    auto *used5 = qobject_cast<QCheckBox *>(window.control(QStringLiteral("Ch_ext_mon5")));
    QVERIFY(used5 && used5->isChecked());
    // Unticks "used" for monitor 5 while it is active.
    used5->click();
    // "&Storno": nothing written, nothing turned off, the box stays unticked in memory.
    window.findChild<QPushButton *>(QStringLiteral("Storno"))->click();
    QVERIFY(m_f.app->windowMonitors().isActive(5));
    // After Storno the box is unticked in memory but still ticked in the file, and the monitor
    // stays on.
    QVERIFY(!m_f.app->monitorSettings().global.Ch_ext_mon5);
    QVERIFY(loadMonitorSettings(Paths::monitorIni()).global.Ch_ext_mon5);
    // "Použít": written, turned off, its button disabled.
    window.findChild<QPushButton *>(QStringLiteral("Pouzit"))->click();
    QVERIFY(!m_f.app->windowMonitors().isActive(5));
    QVERIFY(!m_f.app->windowMonitorsUi().existingWindow(5)->isVisible());
    QVERIFY(!m_f.app->mainWindow().monitorButtons().button(5)->isEnabled());
    QVERIFY(!loadMonitorSettings(Paths::monitorIni()).global.Ch_ext_mon5);
}

void WindowMonitorsUiTest::advertisingEditor()
{
    MonitorSettings s;
    s.global.setUsed(5, true);
    startApp(&s);
    m_f.app->windowMonitorsUi().turnOn(5);
    const QString path = Paths::cfg() + QStringLiteral("monitor5_reklama.cfg");
    TF_reklama5 editor(path);
    // The file created when monitor 5 was turned on holds the sample lines, which the editor
    // opens.
    QVERIFY(editor.editor()->toPlainText().contains(QStringLiteral("TEST REKLAMY ŘÁDEK 2")));
    // The blank middle line is dropped when the file is read, so two lines are expected.
    editor.editor()->setPlainText(QStringLiteral("Dnes sleva 20 %\n\nKolo zdarma"));
    editor.findChild<QPushButton *>(QStringLiteral("Uložit"))->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // loadAdvert rereads the file into the monitors' advert before the check.
    m_f.app->windowMonitors().loadAdvert();
    QCOMPARE(m_f.app->windowMonitors().advert().lines(), (QStringList { "Dnes sleva 20 %", "Kolo zdarma" }));
    // "Storno" writes nothing.
    TF_reklama5 second(path);
    second.editor()->setPlainText(QStringLiteral("jiný text"));
    second.findChild<QPushButton *>(QStringLiteral("Storno"))->click();
    // The file is read directly, so the cancelled editor's text must not appear in it.
    QCOMPARE(Monitor5Advert::load(path), (QStringList { "Dnes sleva 20 %", "Kolo zdarma" }));
}

void WindowMonitorsUiTest::placementKept()
{
    MonitorSettings s;
    s.global.setUsed(5, true);
    startApp(&s);
    WindowMonitorsUi &ui = m_f.app->windowMonitorsUi();
    ui.turnOn(5);
    WindowMonitorWindow *w = ui.existingWindow(5);
    w->setGeometry(QRect(30, 40, 700, 500));
    // turnOff stores the placement under TFmonitor5, with the window's size and the name of its
    // screen.
    ui.turnOff(5);
    IniFile windows(Paths::windowsIni());
    QVERIFY(windows.load());
    QCOMPARE(windows.readInt(QStringLiteral("TFmonitor5"), QStringLiteral("Width"), 0), 700);
    QCOMPARE(windows.readString(QStringLiteral("TFmonitor5"), QStringLiteral("Screen")), w->screen()->name());
    // Moving the window while it is off is undone by the next turnOn.
    w->setGeometry(QRect(0, 0, 300, 300));
    ui.turnOn(5);
    QCOMPARE(w->geometry(), QRect(30, 40, 700, 500));

    // A screen that no longer exists and a place off every screen: the stored size, brought
    // inside the primary screen at the nearest place.
    windows.writeString(QStringLiteral("TFmonitor5"), QStringLiteral("Screen"), QStringLiteral("gone"));
    QVERIFY(windows.save());
    // turnOff stores the placement again, so the file is reloaded and the unknown screen and Left
    // 5000 are written after it.
    ui.turnOff(5);
    IniFile again(Paths::windowsIni());
    QVERIFY(again.load());
    again.writeString(QStringLiteral("TFmonitor5"), QStringLiteral("Screen"), QStringLiteral("gone"));
    again.writeInt(QStringLiteral("TFmonitor5"), QStringLiteral("Left"), 5000);
    QVERIFY(again.save());
    ui.turnOn(5);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.contains(w->frameGeometry()));
    // The size and top are kept, and the right edge meets the primary screen's right edge. On an
    // area 1920 pixels wide starting at 0, x is 1920 - 700 = 1220.
    QCOMPARE(w->geometry(), QRect(area.right() + 1 - 700, 40, 700, 500));
}

void WindowMonitorsUiTest::visibilityRules_data()
{
    // Each row names a switched control, a dependent control, whether the rule enables the
    // dependent rather than showing it, and the dependent's state with default settings.
    QTest::addColumn<QString>("control"); // the control switched
    QTest::addColumn<QString>("dependent");
    QTest::addColumn<bool>("byEnabling"); // enabled/disabled rather than shown/hidden
    QTest::addColumn<bool>("before");
    QTest::newRow("frame of monitor 1") << "ch_html_ram1"
                                        << "s_html_radius1" << false << true;
    QTest::newRow("name length of monitor 2") << "ch_jezdec2"
                                              << "ed_jezdec2_delka" << false << true;
    QTest::newRow("fixed widths of monitor 2") << "Ch_AutoSize2"
                                               << "S_sloupec2_Kara" << true << false;
    QTest::newRow("end colour of monitor 4") << "Ch_ukonceni4"
                                             << "col_end4" << true << false;
    QTest::newRow("rounding with the 'v' logic") << "R_timelogic5"
                                                 << "ch_roundtime_M5" << false << false;
    QTest::newRow("advertising of monitor 5") << "ch_reklama5"
                                              << "s_prehoz_mon5" << false << true;
    QTest::newRow("footer of monitor 3") << "ch_html_zapati3"
                                         << "s_html_zap_refresh3" << false << true;
    QTest::newRow("browser of monitor 1") << "ch_html_useexternal"
                                          << "cb_html_prohlizec1" << false << false;
}

void WindowMonitorsUiTest::visibilityRules()
{
    QFETCH(QString, control);
    QFETCH(QString, dependent);
    QFETCH(bool, byEnabling);
    QFETCH(bool, before);
    startApp(nullptr);
    TFMon_Nastav &window = m_f.app->monitorSettingsWindow();
    window.loadControls();
    QWidget *w = window.control(dependent);
    QVERIFY(w);
    // isHidden is used instead of isVisible, because isVisible is false for every child of a
    // settings window that is not shown.
    const auto state = [w, byEnabling] { return byEnabling ? w->isEnabled() : !w->isHidden(); };
    QCOMPARE(state(), before);
    QWidget *c = window.control(control);
    // A check box is clicked. A radio group gets its last radio clicked, and the dependent must
    // flip with that choice.
    if (auto *box = qobject_cast<QCheckBox *>(c)) {
        box->click();
    } else {
        auto *group = qobject_cast<QGroupBox *>(c);
        QVERIFY(group);
        group->findChildren<QRadioButton *>().last()->click();
    }
    QCOMPARE(state(), !before);
    // Hidden or disabled values are kept and saved all the same.
    QVERIFY(window.apply());
    QVERIFY(loadMonitorSettings(Paths::monitorIni()) == m_f.app->monitorSettings());
}

QTEST_MAIN(WindowMonitorsUiTest)
#include "tst_ui_windowmonitors.moc"
