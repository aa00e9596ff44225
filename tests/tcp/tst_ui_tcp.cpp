/*
 * Tests the TCP settings page, the TCP service window and the web server pane against real servers
 * that listen on free local ports. Each test builds a UiFixture, which connects the page's edited
 * signal to the settings store and the store's changed signal to the servers, so a widget edit
 * goes from the page to the store to the servers, where the assertions check it. preset changes
 * the store with its signals blocked, so a test can set starting values without the servers
 * reacting, and then refreshes the page to show them. Widgets are found by object name, and port
 * boxes are driven key by key so that typing can be told apart from a completed port.
 */
#include "common/inifile.h"
#include "settings/programsettingsstore.h"
#include "support/listwebdata.h"
#include "support/racefixture.h"
#include "tcp/ledrecord.h"
#include "tcp/tcpservers.h"
#include "tcp/ui/tcppage.h"
#include "tcp/ui/tftcpservisstatus.h"
#include "web/livewebprocess.h"
#include "web/ui/webserverpane.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Gets an unused port by listening on port 0 and reading back the port the system chose. The probe
// stops listening when it is destroyed on return, which leaves the number free for the code under
// test.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

// The page and the service window over real servers on free ports; the page's edits go to the
// settings' owner and the servers follow it, as in the program.
struct UiFixture : RaceFixture {
    // Both TCP ports are moved to free ports before the servers exist, so the servers built from
    // store.current() bind to them. The order follows the dependencies: servers need the store,
    // the page needs the servers, and the connections need both.
    UiFixture()
    {
        ProgramSettings ports = store.current();
        ports.ed_tcp_port = freePort();
        ports.ed_tcp_port2 = freePort();
        store.update(ports);
        servers = std::make_unique<TcpServers>(store.current(), *engine, webPage);
        page = std::make_unique<TcpPage>(store.current(), *servers, dir.filePath(QStringLiteral("ext_tcp_server.ini")));
        // Every edit the page emits replaces the whole settings value in the store.
        QObject::connect(page.get(), &TcpPage::edited, &store, &ProgramSettingsStore::update);
        // Without this connection the servers would keep their start-up settings and ignore every
        // later edit.
        QObject::connect(&store, &ProgramSettingsStore::changed, servers.get(), &TcpServers::followSettings);
        status = std::make_unique<TFTCPServisStatus>(*servers, dir.filePath(QStringLiteral("lapora.ini")));
    }

    // Returns null when no child has that name. Most tests dereference the result directly, so the
    // object names must match the widgets exactly.
    template <typename T> T *find(QWidget *w, const QString &name) { return w->findChild<T *>(name); }
    const ProgramSettings &current() const { return store.current(); }
    // Settings as a test sets them up: in effect, without the servers following.
    void preset(const std::function<void(ProgramSettings &)> &change)
    {
        // While the blocker lives, the store's changed signal is not emitted, so followSettings
        // does not run and the servers keep their old state. The block ends when the function
        // returns.
        const QSignalBlocker quiet(&store);
        ProgramSettings s = store.current();
        change(s);
        store.update(s);
    }

    // Members are built in declaration order, so dir exists before the store takes a path inside
    // it. They are destroyed in reverse, so status, page and servers go before the store and the
    // directory.
    QTemporaryDir dir;
    // These lines are what the web data hands to the servers. copyOfTheDataLog expects exactly
    // this text in server 2's data log after pushWeb.
    const QStringList webLines { QStringLiteral("<p>Výsledky</p>") };
    ListWebData webPage { webLines };
    ProgramSettingsStore store { dir.filePath(QStringLiteral("lapora.ini")) };
    std::unique_ptr<TcpServers> servers;
    std::unique_ptr<TcpPage> page;
    std::unique_ptr<TFTCPServisStatus> status;
};

} // namespace

class TestUiTcp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typingAPortNeverTouchesTheOther();
    void completePortIsChecked_data();
    void completePortIsChecked();
    void enablingStartsAndStopsTheServer();
    void rmonitorSwitchAndPort();
    void detectAddressCaption();
    void serviceWindowShowsStatusClientsAndLogs();
    void copyOfTheDataLog();
    void closingSavesStayOnTop();
    void webPaneStartsStopsAndSaves();
};

namespace {

// Types a port into a box key by key, as the operator does: the old value selected, then each
// digit. Nothing is confirmed.
void typePort(QSpinBox *box, const QString &digits)
{
    // selectAll makes the first key replace the old value instead of adding to it. For example, 85
    // followed by "871" becomes 871 and not 85871.
    box->setFocus();
    box->selectAll();
    for (QChar digit : digits)
        QTest::keyClick(box, digit.toLatin1());
}

} // namespace

// Server 1 starts on 85 and server 2 on 870. Typing 870 into box 1 passes through 8 and 87, which
// are incomplete values, and only Return or leaving the box counts as completing the port.
void TestUiTcp::typingAPortNeverTouchesTheOther()
{
    UiFixture f;
    f.preset([](ProgramSettings &s) {
        s.ch_tcp_server = s.ch_tcp_server2 = true;
        s.ed_tcp_port = 85;
        s.ed_tcp_port2 = 870;
    });
    f.page->show();
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    f.page->refresh();
    QSpinBox *port1 = f.find<QSpinBox>(f.page.get(), QStringLiteral("ed_tcp_port"));
    QSpinBox *port2 = f.find<QSpinBox>(f.page.get(), QStringLiteral("ed_tcp_port2"));
    // "8", "87", "870" (server 2's port), a digit at a time: while typing nothing is checked,
    // told or changed.
    port1->setFocus();
    port1->selectAll();
    // After each key, the events are processed so that any check that reacted to the key would
    // show up before the assertions.
    for (char digit : { '8', '7', '0' }) {
        QTest::keyClick(port1, digit);
        QCoreApplication::processEvents();
        QCOMPARE(f.prompt.texts(), QStringList());
        QCOMPARE(f.current().ed_tcp_port, 85);
        QCOMPARE(f.current().ed_tcp_port2, 870);
        QCOMPARE(port2->value(), 870);
    }
    QCOMPARE(port1->text(), QStringLiteral("870"));
    // Enter completes 870: equal to the other port, it is told once and handed on nowhere.
    QTest::keyClick(port1, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(f.prompt.texts(), QStringList { QStringLiteral("Číslo portu TCP serveru 1 a 2 nemůže být stená") });
    QCOMPARE(f.prompt.captions().last(), QStringLiteral("Chybné číslo portu !"));
    QCOMPARE(f.prompt.asked.last().icon, Prompt::Icon::Warning);
    // The refused 870 never reached the store, so it still holds 85.
    QCOMPARE(f.current().ed_tcp_port, 85);
    QCOMPARE(f.current().ed_tcp_port2, 870);
    QCOMPARE(port1->value(), 870); // the box keeps what was typed, for the operator to mend
    QCOMPARE(port2->value(), 870);
    // readyToCommit stays false while a box holds a refused port.
    QVERIFY(!f.page->readyToCommit());

    // A different port, complete, is handed on; the other stays as it was.
    f.prompt.clear();
    // Typing alone does not complete 871, so the store still has 85 until the focus moves.
    typePort(port1, QStringLiteral("871"));
    QCOMPARE(f.current().ed_tcp_port, 85);
    port2->setFocus(); // the focus leaves the box: the value is complete
    QCoreApplication::processEvents();
    QCOMPARE(f.current().ed_tcp_port, 871);
    QCOMPARE(f.current().ed_tcp_port2, 870);
    QCOMPARE(f.prompt.texts(), QStringList());
    QVERIFY(f.page->readyToCommit());
}

// server selects the box that is typed into (1 or 2). stored1 and stored2 are the store's expected
// ports, and warned says whether the equal-port warning is expected. In the row "port 1 beside the
// other", box 2 gets "1" while port 1 is already 1, so the entry is refused and both stored values
// stay 1 and 87.
void TestUiTcp::completePortIsChecked_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("port1");
    QTest::addColumn<int>("port2");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("stored1");
    QTest::addColumn<int>("stored2");
    QTest::addColumn<bool>("warned");

    QTest::newRow("server 1 takes server 2's port") << 1 << 85 << 87 << "87" << 85 << 87 << true;
    QTest::newRow("server 2 takes server 1's port") << 2 << 85 << 87 << "85" << 85 << 87 << true;
    QTest::newRow("different ports") << 1 << 85 << 87 << "88" << 88 << 87 << false;
    QTest::newRow("port 1 beside the other") << 2 << 1 << 87 << "1" << 1 << 87 << true;
    QTest::newRow("server 2 moves") << 2 << 85 << 87 << "9000" << 85 << 9000 << false;
}

// Each row types the entry, completes it with Return, and then checks the store, the warning
// count, both boxes and readyToCommit.
void TestUiTcp::completePortIsChecked()
{
    QFETCH(int, server);
    QFETCH(int, port1);
    QFETCH(int, port2);
    QFETCH(QString, entered);
    QFETCH(int, stored1);
    QFETCH(int, stored2);
    QFETCH(bool, warned);

    UiFixture f;
    f.preset([&](ProgramSettings &s) {
        s.ch_tcp_server = s.ch_tcp_server2 = true;
        s.ed_tcp_port = port1;
        s.ed_tcp_port2 = port2;
    });
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
    f.page->refresh();
    QSpinBox *spin
        = f.find<QSpinBox>(f.page.get(), server == 1 ? QStringLiteral("ed_tcp_port") : QStringLiteral("ed_tcp_port2"));
    QVERIFY(spin);
    typePort(spin, entered);
    QTest::keyClick(spin, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(f.current().ed_tcp_port, stored1);
    QCOMPARE(f.current().ed_tcp_port2, stored2);
    QCOMPARE(f.prompt.texts().count(QStringLiteral("Číslo portu TCP serveru 1 a 2 nemůže být stená")), warned ? 1 : 0);
    // The other box never moves.
    QSpinBox *other
        = f.find<QSpinBox>(f.page.get(), server == 1 ? QStringLiteral("ed_tcp_port2") : QStringLiteral("ed_tcp_port"));
    QCOMPARE(other->value(), server == 1 ? port2 : port1);
    // The edited box keeps the typed value even when it is refused.
    QCOMPARE(spin->value(), entered.toInt());
    // The page is ready to commit exactly when no warning was given.
    QCOMPARE(f.page->readyToCommit(), !warned);
}

// With default settings, server 1 is off, so its parameter group is hidden until the box is
// checked.
void TestUiTcp::enablingStartsAndStopsTheServer()
{
    UiFixture f;
    f.page->show();
    QCheckBox *enable = f.find<QCheckBox>(f.page.get(), QStringLiteral("ch_tcp_server"));
    QGroupBox *parameters = f.find<QGroupBox>(f.page.get(), QStringLiteral("tcpParameters1"));
    QVERIFY(!parameters->isVisible());
    enable->setChecked(true);
    QVERIFY(f.current().ch_tcp_server);
    QVERIFY(parameters->isVisible());
    // The server starts as soon as the box is checked, because the edit reaches followSettings
    // through the store.
    QVERIFY(f.servers->server1().isActive());
    QCOMPARE(f.servers->server1().port(), quint16(f.current().ed_tcp_port));
    enable->setChecked(false);
    QVERIFY(!f.current().ch_tcp_server);
    QVERIFY(!parameters->isVisible());
    QVERIFY(!f.servers->server1().isActive());

    // With auto-restart off, a server that failed to start stays off until restarted by hand.
    f.preset([](ProgramSettings &s) { s.ch_auto_tcp_reactivate2 = false; });
    f.page->refresh();
    // Listening on Any with server 2's port keeps that port busy, so server 2 fails to start when
    // enabled.
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::Any, quint16(f.current().ed_tcp_port2)));
    f.find<QCheckBox>(f.page.get(), QStringLiteral("ch_tcp_server2"))->setChecked(true);
    QVERIFY(!f.servers->server2().isActive());
    blocker.close();
    // The port is free again at this point, but with auto-restart off, supervise leaves server 2
    // inactive.
    f.servers->supervise();
    QVERIFY(!f.servers->server2().isActive());
    f.find<QPushButton>(f.page.get(), QStringLiteral("tcpRestart2"))->click();
    QVERIFY(f.servers->server2().isActive());
}

// The rmonitor server starts off, on port 50000. Its port can be changed while it is stopped or
// running.
void TestUiTcp::rmonitorSwitchAndPort()
{
    UiFixture f;
    f.page->show();
    QCheckBox *enable = f.find<QCheckBox>(f.page.get(), QStringLiteral("ch_rmonitor"));
    QSpinBox *port = f.find<QSpinBox>(f.page.get(), QStringLiteral("ed_rmonitor_port"));
    QVERIFY(enable && port);
    QVERIFY(!enable->isChecked());
    QCOMPARE(port->value(), 50000);
    const int first = freePort();
    // Changing the port while the switch is off stores the port but does not start the server.
    port->setValue(first);
    QCOMPARE(f.current().ed_rmonitor_port, first);
    QVERIFY(!f.servers->rmonitor().isActive());
    enable->setChecked(true);
    QVERIFY(f.current().ch_rmonitor);
    QVERIFY(f.servers->rmonitor().isActive());
    QCOMPARE(f.servers->rmonitor().channel().port(), quint16(first));
    // Another port while it runs: the server moves there.
    const int second = freePort();
    port->setValue(second);
    QCOMPARE(f.servers->rmonitor().channel().port(), quint16(second));
    QVERIFY(f.servers->rmonitor().isActive());
    enable->setChecked(false);
    QVERIFY(!f.servers->rmonitor().isActive());
}

// The caption after the click depends on localAddress, so the expected text covers both a machine
// with an address and one without.
void TestUiTcp::detectAddressCaption()
{
    UiFixture f;
    QPushButton *detect = f.find<QPushButton>(f.page.get(), QStringLiteral("tcpDetectAddress"));
    QCOMPARE(detect->text(), QStringLiteral("Detekuj IP adresu na tomto PC "));
    detect->click();
    const QString address = TcpServers::localAddress();
    QCOMPARE(detect->text(),
        address.isEmpty() ? QStringLiteral("No. IP Address") : QStringLiteral("IP address: ") + address);
}

// Before the window is shown, server 1's address reads "unknown". Showing the window fills it in,
// unless the machine has no local address.
void TestUiTcp::serviceWindowShowsStatusClientsAndLogs()
{
    UiFixture f;
    f.preset([](ProgramSettings &s) { s.ch_tcp_server = true; });
    QVERIFY(f.servers->startServer1());
    QCOMPARE(f.status->addressText(1), QStringLiteral("unknown"));
    f.status->show();
    QVERIFY(f.status->addressText(1) != QStringLiteral("unknown") || TcpServers::localAddress().isEmpty());
    QCOMPARE(f.status->statusText(1), QStringLiteral("ON"));
    QCOMPARE(f.status->statusText(2), QStringLiteral("OFF"));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(f.current().ed_tcp_port));
    QVERIFY(client.waitForConnected(5000));
    // The count only changes after the server accepts the client in the event loop, so QTRY waits
    // for it.
    QTRY_COMPARE(f.status->clientCountText(1), QStringLiteral("1"));
    QCOMPARE(f.status->clientRows(1), 1);
    // Index 1 of server 1's logs is the connection log, which names the client's address.
    QVERIFY(f.status->logText(1, 1).contains(QStringLiteral(" Connect: (127.0.0.1)")));

    // "Odešli data všem připojeným klientům": a kind 9 record (no race: stav 0).
    f.find<QPushButton>(f.status.get(), QStringLiteral("tcpSend1"))->click();
    QByteArray got;
    // Reads are added up until at least one whole record has arrived, because the bytes can come
    // in pieces.
    QTRY_VERIFY((got += client.readAll()).size() >= TLedZnackaData::kSize);
    TLedZnackaData r;
    QVERIFY(TLedZnackaData::decode(got, &r));
    QCOMPARE(int(r.stav), 0);
    QTRY_VERIFY(f.status->logText(1, 0).startsWith(QStringLiteral("id=513, stav=0")));

    // The tcpClear1_0 button empties server 1's data log, which is index 0 in logText.
    f.find<QPushButton>(f.status.get(), QStringLiteral("tcpClear1_0"))->click();
    QVERIFY(f.servers->server1().dataLog.isEmpty());
    QCOMPARE(f.status->logText(1, 0), QString());

    f.servers->stopServer1();
    // refreshNow updates the window at once, so the stopped state can be checked without waiting.
    f.status->refreshNow();
    QCOMPARE(f.status->statusText(1), QStringLiteral("OFF"));
    QCOMPARE(f.status->clientCountText(1), QStringLiteral("0"));
    QCOMPARE(f.status->clientRows(1), 0);
}

// Copying fails while there is nothing to copy, and the user is told with an error prompt.
void TestUiTcp::copyOfTheDataLog()
{
    UiFixture f;
    f.status->show();
    QVERIFY(f.status->dataLogHidden());
    QVERIFY(!f.status->copyDataLog());
    QCOMPARE(f.prompt.texts().last(), QStringLiteral("Box neobsahuje žádné údaje pro zkopírování !"));
    QCOMPARE(f.prompt.captions().last(), QStringLiteral("Chyba"));

    f.preset([](ProgramSettings &s) { s.ch_tcp_server2 = true; });
    QVERIFY(f.servers->startServer2());
    // pushWeb sends the web data to the running server 2, so its data log holds the page's single
    // line.
    f.servers->pushWeb();
    f.status->refreshNow();
    // Hidden, the data log is not shown; unhidden it is.
    QCOMPARE(f.status->logText(2, 0), QString());
    // Clearing tcpHideData shows the data log. While it is hidden, logText gives an empty string.
    f.find<QCheckBox>(f.status.get(), QStringLiteral("tcpHideData"))->setChecked(false);
    QCOMPARE(f.status->logText(2, 0), QStringLiteral("<p>Výsledky</p>"));
    QVERIFY(f.status->copyDataLog());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<p>Výsledky</p>"));
    QCOMPARE(f.prompt.texts().last(), QStringLiteral("Obsah boxu byl zkopírován do schránky"));
    QCOMPARE(f.prompt.captions().last(), QStringLiteral("Kopírování dokončeno"));
}

// Closing emits closed once and stores the stay-on-top choice under TCP in lapora.ini. A second
// window built on the same file reads the choice back.
void TestUiTcp::closingSavesStayOnTop()
{
    UiFixture f;
    f.status->show();
    QSignalSpy closed(f.status.get(), &TFTCPServisStatus::closed);
    f.find<QCheckBox>(f.status.get(), QStringLiteral("ch_tcp_status_stay_on_top"))->setChecked(true);
    f.status->close();
    QCOMPARE(closed.size(), 1);
    IniFile ini(f.dir.filePath(QStringLiteral("lapora.ini")));
    QVERIFY(ini.load());
    QVERIFY(ini.readBool(QStringLiteral("TCP"), QStringLiteral("ch_tcp_status_stay_on_top"), false));
    TFTCPServisStatus again(*f.servers, f.dir.filePath(QStringLiteral("lapora.ini")));
    QVERIFY(again.stayOnTop());
}

void TestUiTcp::webPaneStartsStopsAndSaves()
{
    UiFixture f;
    const QString ini = f.dir.filePath(QStringLiteral("lapora.ini"));
    // The web server is given a producer that always returns an empty JSON object.
    LiveWebProcess server([] { return QJsonObject(); });
    // The server follows the settings' owner, as in the program.
    QObject::connect(&f.store, &ProgramSettingsStore::changed, &server, &LiveWebProcess::followSettings);
    // The pane writes its edits to the store, which the server follows through the connection
    // above.
    WebServerPane pane(server, f.store);
    QCOMPARE(pane.stateText(), QStringLiteral("Vypnuto"));
    QVERIFY(!pane.hasQrCode());

    const int port = freePort();
    pane.findChild<QSpinBox *>(QStringLiteral("ed_web_port"))->setValue(port);
    pane.findChild<QCheckBox *>(QStringLiteral("ch_web_server"))->setChecked(true);
    QVERIFY(server.isActive());
    QCOMPARE(server.port(), quint16(port));
    QVERIFY(pane.addressText().contains(QStringLiteral(":%1/").arg(port)));
    QVERIFY(pane.hasQrCode());
    // Reading the ini back shows that the pane's change was saved to disk, not only held in the
    // store.
    QCOMPARE(ProgramSettingsStore::read(ini).web, (WebServerSettings { true, port }));

    // A port in use: the pane says why the server does not run.
    QTcpServer other;
    // Port 0 gets a free port, which other then holds, so the web server cannot bind to it.
    QVERIFY(other.listen(QHostAddress::Any, 0));
    pane.findChild<QSpinBox *>(QStringLiteral("ed_web_port"))->setValue(other.serverPort());
    QVERIFY(!server.isActive());
    QVERIFY(pane.stateText().startsWith(QStringLiteral("Nelze spustit: ")));
    // The failure text names the busy port.
    QVERIFY(pane.stateText().contains(QString::number(other.serverPort())));
    QVERIFY(!pane.hasQrCode());

    pane.findChild<QCheckBox *>(QStringLiteral("ch_web_server"))->setChecked(false);
    QCOMPARE(pane.stateText(), QStringLiteral("Vypnuto"));
    QVERIFY(!ProgramSettingsStore::read(ini).web.ch_web_server);
    // Only the section Web was written: the settings window's keys are not in the file.
    IniFile written(ini);
    QVERIFY(written.load());
    QVERIFY(!written.hasSection(QStringLiteral("Sound")));
    QVERIFY(!written.contains(QStringLiteral("TCP"), QStringLiteral("ed_tcp_port")));
}

QTEST_MAIN(TestUiTcp)
#include "tst_ui_tcp.moc"
