/*
 * Runs the whole LaporaApp on a temporary data directory and checks the TCP servers, the web
 * server, the TCP service window and the settings window's port check as the program wires them.
 * Each test points Paths at a fresh QTemporaryDir and writes the program ini before the app
 * starts, so the app reads those values when it starts. The tests then drive the app through its
 * race engine, a main-window command or the settings window. ScriptedPrompt collects the messages
 * the app shows, so a test can compare their texts.
 */
#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "display/ui/tf_hlavni.h"
#include "race/raceengine.h"
#include "settings/ui/settingswindow.h"
#include "support/scriptedprompt.h"
#include "tcp/ledrecord.h"
#include "tcp/tcpservers.h"
#include "tcp/ui/tcppage.h"
#include "tcp/ui/tftcpservisstatus.h"
#include "web/livewebprocess.h"
#include "web/ui/webserverpane.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lapora;

namespace {

// Gets an unused port by listening on port 0 and returning the number the system chose, after the
// probe has closed.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

} // namespace

// The TCP servers and the web server in the whole program: started from the settings, fed by the
// race engine through the outputs, their settings page and service window in place.
class TcpAppTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serversFollowTheRace();
    void serviceWindowCommand();
    void okAndApplyRefuseEqualPorts();
};

void TcpAppTest::serversFollowTheRace()
{
    QTemporaryDir dir;
    Paths::init(dir.path());
    // A manual clock set to a fixed time makes the race's time the same on every run.
    ManualClock clock(fromQDate(QDate(2026, 6, 20)) + hms(17, 0, 0));
    Clock::install(&clock);
    // Uninstalled however the test ends.
    const std::unique_ptr<ManualClock, void (*)(ManualClock *)> installed(
        &clock, [](ManualClock *) { Clock::install(nullptr); });
    ScriptedPrompt prompt;
    // The modulo keeps port1 between 9000 and 9998, so port2 stays within 9999. For example, 40123
    // % 999 is 163, which gives 9163 and 9164.
    const int port1 = 9000 + freePort() % 999, port2 = port1 + 1, webPort = freePort();
    {
        // The ini is written and saved in its own block, before any app exists to read it.
        IniFile ini(Paths::programIni());
        ini.load();
        ini.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter");
        ini.writeBool("Global", "Ch_test", false);
        ini.writeBool("TCP", "ch_tcp_server", true);
        ini.writeString("TCP", "ed_tcp_port", QString::number(port1));
        ini.writeBool("TCP", "ch_tcp_server2", false);
        ini.writeString("TCP", "ed_tcp_port2", QString::number(port2));
        ini.writeBool("Web", "ch_web_server", true);
        ini.writeString("Web", "ed_web_port", QString::number(webPort));
        QVERIFY(ini.save());
    }
    {
        // The app lives in an inner block, so it is destroyed while the clock is still installed.
        LaporaApp app { LaporaApp::Options() };
        app.start();
        QVERIFY(app.tcpServers().server1().isActive());
        QVERIFY(!app.tcpServers().server2().isActive());
        QVERIFY(app.webServer().isActive());
        QCOMPARE(app.webServer().port(), quint16(webPort));
        // The page "TCP Servery" with the web server's pane replaced the placeholder.
        auto *page = app.settingsWindow().findChild<TcpPage *>();
        QVERIFY(page);
        auto *pane = page->findChild<WebServerPane *>();
        QVERIFY(pane);
        QVERIFY(pane->addressText().contains(QStringLiteral(":%1/").arg(webPort)));
        QVERIFY(pane->hasQrCode());

        QTcpSocket sign;
        // The port setting stops at 9999: the server listens where the setting put it.
        sign.connectToHost(QHostAddress::LocalHost, app.tcpServers().server1().port());
        QVERIFY(sign.waitForConnected(5000));
        QTRY_COMPARE(app.tcpServers().server1().clientCount(), 1);

        // The web server's counter is captured first, so the test can later check that starting
        // the race made it publish again.
        const qint64 seqBefore = app.webServer().seq();
        app.engine().startButton();
        QVERIFY(app.engine().state().RaceRunning);
        QByteArray got;
        QTRY_VERIFY((got += sign.readAll()).size() >= TLedZnackaData::kSize);
        TLedZnackaData r;
        // Only the first record is decoded, because more bytes may have arrived after it.
        QVERIFY(TLedZnackaData::decode(got.left(TLedZnackaData::kSize), &r));
        // While the race is running, the record's stav is 1, where the service window's send with
        // no race gave 0.
        QCOMPARE(int(r.stav), 1);
        QCOMPARE(int(r.zavod), app.engine().state().RaceNumber);
        QTRY_VERIFY(app.webServer().seq() > seqBefore);
        QVERIFY(app.webServer().currentJson().contains("\"running\":true"));
    }
}

// The ServisPanelTCP command is a checkable action that shows and hides the service window.
// Closing the window directly also unchecks the action.
void TcpAppTest::serviceWindowCommand()
{
    QTemporaryDir dir;
    Paths::init(dir.path());
    ScriptedPrompt prompt;
    {
        IniFile ini(Paths::programIni());
        ini.load();
        ini.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter");
        ini.writeBool("Global", "Ch_test", false);
        QVERIFY(ini.save());
    }
    LaporaApp app { LaporaApp::Options() };
    app.start();
    QAction *action = app.mainWindow().command(QStringLiteral("ServisPanelTCP"));
    QVERIFY(action->isEnabled());
    QVERIFY(action->isCheckable());
    action->trigger();
    QVERIFY(action->isChecked());
    QVERIFY(app.tcpStatus().isVisible());
    QCOMPARE(app.tcpStatus().statusText(1), QStringLiteral("OFF"));
    action->trigger();
    QVERIFY(!app.tcpStatus().isVisible());
    // The window is shown again here so that closing it can be seen to clear the action's check.
    action->trigger();
    app.tcpStatus().close();
    QVERIFY(!action->isChecked());
}

// "&OK" and "Použít" check the ports as they stand, typed but not confirmed: equal ports are told,
// nothing is written and the window stays; once they differ, OK writes both.
void TcpAppTest::okAndApplyRefuseEqualPorts()
{
    QTemporaryDir dir;
    Paths::init(dir.path());
    ScriptedPrompt prompt;
    // port1 stays between 9000 and 9989, so port3, which is port1 plus 2, stays within 9999.
    const int port1 = 9000 + freePort() % 990, port2 = port1 + 1, port3 = port1 + 2;
    {
        IniFile ini(Paths::programIni());
        ini.load();
        ini.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter");
        ini.writeBool("Global", "Ch_test", false);
        ini.writeBool("TCP", "ch_tcp_server", true);
        ini.writeBool("TCP", "ch_tcp_server2", true);
        ini.writeString("TCP", "ed_tcp_port", QString::number(port1));
        ini.writeString("TCP", "ed_tcp_port2", QString::number(port2));
        QVERIFY(ini.save());
    }
    // Loads the ini again on each call, so it shows what is on disk. A missing key reads as -1.
    const auto storedPorts = [] {
        IniFile ini(Paths::programIni());
        ini.load();
        return std::pair { ini.readInt("TCP", "ed_tcp_port", -1), ini.readInt("TCP", "ed_tcp_port2", -1) };
    };
    LaporaApp app { LaporaApp::Options() };
    app.start();
    SettingsWindow &w = app.settingsWindow();
    w.prepareToShow(SettingsWindow::Page::Tcp);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *portBox = w.findChild<QSpinBox *>(QStringLiteral("ed_tcp_port"));
    QVERIFY(portBox && portBox->isVisible());
    QPushButton *ok = nullptr, *apply = nullptr;
    // The OK and Apply buttons are found by their visible text.
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("&OK"))
            ok = b;
        else if (b->text() == QStringLiteral("Použít"))
            apply = b;
    }
    QVERIFY(ok && apply);

    portBox->setFocus();
    portBox->selectAll();
    // Box 1 gets server 2's port, typed but not confirmed.
    QTest::keyClicks(portBox, QString::number(port2));
    // Apply and then OK are each clicked against the same equal ports, and each must warn, keep
    // the window open and leave both the settings and the file unchanged.
    for (QPushButton *button : { apply, ok }) {
        prompt.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(prompt.texts(), QStringList { QStringLiteral("Číslo portu TCP serveru 1 a 2 nemůže být stená") });
        QVERIFY(w.isVisible());
        QCOMPARE(app.settings().ed_tcp_port, port1);
        QCOMPARE(app.settings().ed_tcp_port2, port2);
        QCOMPARE(storedPorts(), (std::pair { port1, port2 }));
    }

    prompt.clear();
    portBox->setFocus();
    portBox->selectAll();
    QTest::keyClicks(portBox, QString::number(port3));
    // With port3, which differs from port2, OK gives no warning, closes the window and writes
    // port3 while port2 stays the same.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(prompt.texts(), QStringList());
    QVERIFY(!w.isVisible());
    QCOMPARE(storedPorts(), (std::pair { port3, port2 }));
}

QTEST_MAIN(TcpAppTest)
#include "tst_ui_tcpapp.moc"
