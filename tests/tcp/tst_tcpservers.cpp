/*
 * Runs TcpServers against real sockets on this machine. Server 1 answers each request with one
 * 216-byte TLedZnackaData record and pushes records when refreshed; server 2 answers with the page
 * from its page source, lines joined by CR LF. The fixture opens both on free ports over a
 * RaceFixture whose clock drives race time, idle time and the planned end, and tests check what
 * clients receive and what lands in each server's data, connection and error logs. supervise is
 * the periodic step that restarts servers, trims logs and closes idle clients, so tests call it by
 * hand after moving the clock.
 */
#include "common/filebudget.h"
#include "race/lapeditor.h"
#include "race/outputshub.h"
#include "support/listwebdata.h"
#include "support/racefixture.h"
#include "support/rawsocket.h"
#include "tcp/ledrecord.h"
#include "tcp/tcpservers.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

using namespace lapora;
using Output = RaceOutputs::Output;

namespace {

// A port nobody listens on at the moment.
int freePort()
{
    // Port 0 lets the system pick a port; the probe closes when it leaves scope, so the number is
    // free again for the fixture.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

// Non-ASCII text and an HTML entity show whether the page goes out as UTF-8 and unchanged.
const QStringList kPage = { QStringLiteral("<html><meta charset=\"utf-8\">"),
    QStringLiteral("<td>Jiří Šťastný &amp; syn</td>"), QStringLiteral("</html>") };

// A race engine with both servers on free ports of this machine.
struct ServerFixture : RaceFixture {
    ServerFixture()
    {
        settings.ch_tcp_server = true;
        settings.ch_tcp_server2 = true;
        settings.ed_tcp_port = freePort();
        settings.ed_tcp_port2 = freePort();
        servers = std::make_unique<TcpServers>(settings, *engine, pageSource);
    }

    std::unique_ptr<QTcpSocket> connectTo(int port, TcpServerChannel &server)
    {
        auto s = std::make_unique<QTcpSocket>();
        // Counting first lets the wait below tell when the server has taken this socket rather
        // than an earlier one.
        const int before = server.clientCount();
        s->connectToHost(QHostAddress::LocalHost, quint16(port));
        if (!s->waitForConnected(5000))
            qFatal("cannot connect");
        // The server has taken the client when its list grows.
        (void)QTest::qWaitFor([&] { return server.clientCount() > before; }, 5000);
        return s;
    }

    // Reads until `size` bytes have come (or five seconds have passed).
    static QByteArray readBytes(QTcpSocket &s, qint64 size)
    {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                // readAll runs inside the wait, so bytes are gathered as they come and the size
                // check sees all of them so far.
                got += s.readAll();
                return got.size() >= size;
            },
            5000);
        return got;
    }

    // page is declared before pageSource, which is built from it; slowReaderIsCutAtItsCap replaces
    // page later and the pushes use the new lines.
    QStringList page = kPage;
    ListWebData pageSource { page };
    std::unique_ptr<TcpServers> servers;
};

} // namespace

class TestTcpServers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ledAnswer_data();
    void ledAnswer();
    void ledRecordOverRacePhases_data();
    void ledRecordOverRacePhases();
    void lapEditPushesRaceInProgress_data();
    void lapEditPushesRaceInProgress();
    void webAnswerIsUtf8Page();
    void pushReachesEveryClient();
    void garbageAndQuickCloseBreakNothing();
    void slowReaderIsCutAtItsCap();
    void portInUseIsOffAndLoggedOnce();
    void autoRestart_data();
    void autoRestart();
    void supervisionTrimsLogs();
    void halfClosedClientGetsTheAnswer_data();
    void halfClosedClientGetsTheAnswer();
    void fullServerClosesTheOldestIdle();
    void idleClientsAreClosed();
    void unansweredRequestsWaitForTheClient();
    void reserveOfOpenFilesIsKept();
};

void TestTcpServers::ledAnswer_data()
{
    QTest::addColumn<int>("kartCount");
    QTest::addColumn<bool>("zeroPassOnly");
    QTest::addColumn<Ms>("afterPlannedEnd"); // how long after the planned end the client asks
    QTest::addColumn<int>("kar");
    QTest::addColumn<int>("konec");

    // Asked 9 minutes before the planned end, konec is 540 s; 12.5 s after it, konec is 12.
    QTest::newRow("25 karts") << 25 << false << Ms(-hms(0, 9, 0)) << 20 << 540;
    QTest::newRow("zero pass only") << 1 << true << Ms(-hms(0, 1, 0)) << 1 << 60;
    QTest::newRow("after the planned end") << 3 << false << Ms(12500) << 3 << 12;
}

void TestTcpServers::ledAnswer()
{
    QFETCH(int, kartCount);
    QFETCH(bool, zeroPassOnly);
    QFETCH(Ms, afterPlannedEnd);
    QFETCH(int, kar);
    QFETCH(int, konec);

    ServerFixture f;
    f.settings.ed_tcp_parametr1 = 200;
    f.settings.ed_tcp_parametr2 = 3;
    f.engine->startButton();
    QVERIFY(f.engine->state().RaceRunning);
    // Karts 99, 97, ... so that the 20 lowest numbers are not the first to pass.
    for (int i = 0; i < kartCount; ++i) {
        // i runs 0 to 24, so kart numbers are 99, 97, ... down to 51.
        const int kart = 99 - 2 * i;
        f.addLap(kart, 0, 3000);
        if (!zeroPassOnly)
            f.addLap(kart, 1, 61250 + i);
    }
    // The clock moves to the planned end plus the row's offset, so konec has a known value.
    f.clock.set(f.engine->state().PlannedEnd + afterPlannedEnd);
    QVERIFY(f.servers->startServer1());

    auto client = f.connectTo(f.settings.ed_tcp_port, f.servers->server1());
    // Any single byte counts as a request.
    client->write("x", 1);
    QByteArray got = ServerFixture::readBytes(*client, TLedZnackaData::kSize);
    // Nothing more follows the one record.
    client->waitForReadyRead(200);
    got += client->readAll();
    QCOMPARE(got.size(), TLedZnackaData::kSize);

    TLedZnackaData r;
    QVERIFY(TLedZnackaData::decode(got, &r));
    QCOMPARE(int(r.id), 513);
    QCOMPARE(int(r.stav), 1);
    QCOMPARE(int(r.zavod), f.engine->state().RaceNumber);
    QCOMPARE(int(r.konec), konec);
    QCOMPARE(int(r.par1), 200);
    QCOMPARE(int(r.par2), 3);
    QCOMPARE(int(r.kar), kar);
    int previous = 0;
    for (int i = 0; i < r.kar; ++i) {
        // Kart numbers must rise strictly.
        QVERIFY(r.entries[i].cislo > previous);
        previous = r.entries[i].cislo;
        QCOMPARE(int(r.entries[i].kola), zeroPassOnly ? 0 : 1);
        QCOMPARE(int(r.entries[i].cas_s), zeroPassOnly ? 0 : 61);
    }
    // The lowest of 25 karts 51..99 (odd) are 51..89.
    if (kartCount == 25)
        QCOMPARE(int(r.entries[19].cislo), 89);
    // The data log starts with the record's header line.
    QCOMPARE(f.servers->server1().dataLog.first(), r.logLines().first());
}

namespace {

// The phases of a race of 10 minutes with a cool-down of 30 s, kart 3 and kart 8 with one lap
// each. "stop" stops the race by STOP 6 minutes after the start, "end" by its planned end.
void runRaceTo(ServerFixture &f, const QString &phase)
{
    f.standardHardware();
    f.track.minuty = 10;
    f.track.Ed_Prodleva = 30;
    f.outputs.turnOnAll();
    if (phase == QLatin1String("before start"))
        return;
    f.engine->startButton();
    // Kart 3's passes at 5000 and 45250 ms make a lap of 40.25 s, kart 8's at 6000 and 47500 ms
    // one of 41.5 s.
    f.pass(1, 3, 5000);
    f.pass(1, 8, 6000);
    f.pass(1, 3, 45250);
    f.pass(1, 8, 47500);
    if (phase == QLatin1String("running")) {
        // 6 minutes in, 240 s of the 10 minutes remain.
        f.clock.set(f.origin + hms(0, 6, 0));
    } else if (phase == QLatin1String("cool-down after STOP")) {
        f.clock.set(f.origin + hms(0, 6, 0));
        f.engine->stopButton();
        // The rows expect konec 230 here, 10 s less than at the STOP, so the ten cool-down ticks
        // move the clock.
        f.tickCoolDown(10);
    } else {
        f.clock.set(f.engine->state().PlannedEnd);
        f.engine->onAlarmCheck();
        // 30 ticks run the whole 30 s cool-down; 12 leave it running 12 s past the planned end.
        f.tickCoolDown(phase == QLatin1String("finished") ? 30 : 12);
    }
}

} // namespace

void TestTcpServers::ledRecordOverRacePhases_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("coolDown");
    QTest::addColumn<int>("stav"); // of the answer to a client
    QTest::addColumn<int>("konec");
    QTest::addColumn<int>("kar");
    // What a counted lap of this phase pushes to the sign.
    QTest::addColumn<QString>("lapPush");

    // stav is 1 whenever RaceRunning holds, the cool-down included.
    QTest::newRow("before start") << QStringLiteral("before start") << false << 0 << 0 << 0 << QString();
    QTest::newRow("running") << QStringLiteral("running") << false << 1 << 240 << 2 << QStringLiteral("tcp1 running");
    QTest::newRow("cool-down after STOP")
        << QStringLiteral("cool-down after STOP") << true << 1 << 230 << 2 << QStringLiteral("tcp1 stopped");
    QTest::newRow("cool-down after the planned end")
        << QStringLiteral("cool-down after the planned end") << true << 1 << 12 << 2 << QStringLiteral("tcp1 stopped");
    // Finished: stav and konec are 0, yet both karts stay in the record.
    QTest::newRow("finished") << QStringLiteral("finished") << false << 0 << 0 << 2 << QString();
}

// The answer to a client says a race is in progress until its final end, the cool-down
// included; the pushes of the cool-down's passes say it is not.
void TestTcpServers::ledRecordOverRacePhases()
{
    QFETCH(QString, phase);
    QFETCH(bool, coolDown);
    QFETCH(int, stav);
    QFETCH(int, konec);
    QFETCH(int, kar);
    QFETCH(QString, lapPush);

    ServerFixture f;
    runRaceTo(f, phase);
    QCOMPARE(f.engine->coolDownRunning(), coolDown);
    // stav of the answer follows RaceRunning, which stays true through the cool-down.
    QCOMPARE(f.engine->state().RaceRunning, stav == 1);
    QVERIFY(f.servers->startServer1());

    auto client = f.connectTo(f.settings.ed_tcp_port, f.servers->server1());
    client->write("?", 1);
    TLedZnackaData r;
    QVERIFY(TLedZnackaData::decode(ServerFixture::readBytes(*client, TLedZnackaData::kSize), &r));
    QCOMPARE(int(r.stav), stav);
    QCOMPARE(int(r.konec), konec);
    QCOMPARE(int(r.zavod), f.engine->state().RaceNumber);
    QCOMPARE(int(r.kar), kar);
    if (kar == 2) {
        QCOMPARE(int(r.entries[0].cislo), 3);
        QCOMPARE(int(r.entries[0].kola), 1);
        QCOMPARE(int(r.entries[0].cas_s), 40);
        QCOMPARE(int(r.entries[0].cas_ms), 250);
        QCOMPARE(int(r.entries[1].cislo), 8);
        QCOMPARE(int(r.entries[1].cas_ms), 500);
    }
    QCOMPARE(f.servers->server1().dataLog.first(), r.logLines().first());

    if (lapPush.isEmpty())
        return;
    // Only the refreshes caused by the next pass are looked at.
    f.outputs.calls.clear();
    f.clock.advance(2000);
    // A pass 2 s later, its race time taken from the clock, counts as kart 3's lap 2.
    f.pass(1, 3, f.clock.now() - f.origin);
    QCOMPARE(f.engine->data().validLapCount(3), 2);
    // In the cool-down the same lap is pushed as stopped.
    QCOMPARE(f.outputs.refreshes().filter(QStringLiteral("tcp1")), QStringList { lapPush });
}

void TestTcpServers::lapEditPushesRaceInProgress_data()
{
    QTest::addColumn<QString>("phase");
    QTest::newRow("running") << QStringLiteral("running");
    QTest::newRow("cool-down after STOP") << QStringLiteral("cool-down after STOP");
}

// A manual correction pushes the race as in progress (kind 1), with the corrected lap.
void TestTcpServers::lapEditPushesRaceInProgress()
{
    QFETCH(QString, phase);
    ServerFixture f;
    runRaceTo(f, phase);
    QVERIFY(f.servers->startServer1());
    auto client = f.connectTo(f.settings.ed_tcp_port, f.servers->server1());

    OutputsHub hub;
    // The hub passes the editor's refresh to the servers.
    hub.add(f.servers.get());
    LapEditor editor(*f.engine, f.settings, f.track, hub, f.sounds, f.notices);
    // Kart 3's lap 1 becomes 39.125 s.
    QCOMPARE(editor.editLap(3, 1, QStringLiteral("00:39.125")), LapEditor::Result::Applied);

    TLedZnackaData r;
    QVERIFY(TLedZnackaData::decode(ServerFixture::readBytes(*client, TLedZnackaData::kSize), &r));
    QCOMPARE(int(r.stav), 1);
    // konec counts down to the planned end even after a STOP.
    QCOMPARE(qint64(r.konec), (f.engine->state().PlannedEnd - f.clock.now()) / 1000);
    QCOMPARE(int(r.kar), 2);
    QCOMPARE(int(r.entries[0].cislo), 3);
    QCOMPARE(int(r.entries[0].cas_s), 39);
    QCOMPARE(int(r.entries[0].cas_ms), 125);
    QCOMPARE(f.servers->server1().dataLog.first(), r.logLines().first());
}

void TestTcpServers::webAnswerIsUtf8Page()
{
    ServerFixture f;
    QVERIFY(f.servers->startServer2());
    auto client = f.connectTo(f.settings.ed_tcp_port2, f.servers->server2());
    // Any request gets the whole page.
    client->write("GET\r\n");
    // Lines joined by CR LF with a final CR LF, encoded as UTF-8.
    const QByteArray expected = kPage.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    const QByteArray got = ServerFixture::readBytes(*client, expected.size());
    QCOMPARE(got, expected);
    QVERIFY(got.contains(QStringLiteral("Jiří Šťastný").toUtf8()));
    // The data log holds the page lines as sent.
    QCOMPARE(f.servers->server2().dataLog, kPage);
}

void TestTcpServers::pushReachesEveryClient()
{
    ServerFixture f;
    QVERIFY(f.servers->startServer1());
    QVERIFY(f.servers->startServer2());
    QVERIFY(f.servers->isOn(Output::TcpServer1));
    QVERIFY(f.servers->isOn(Output::TcpServer2));
    std::vector<std::unique_ptr<QTcpSocket>> leds, webs;
    for (int i = 0; i < 4; ++i) {
        leds.push_back(f.connectTo(f.settings.ed_tcp_port, f.servers->server1()));
        webs.push_back(f.connectTo(f.settings.ed_tcp_port2, f.servers->server2()));
    }
    // Four LED clients, each counted once.
    QCOMPARE(f.servers->server1().clientCount(), 4);

    f.engine->startButton();
    f.addLap(8, 0, 2000);
    f.servers->refresh(Output::TcpServer1, true);
    // true pushes a running record, false a stopped one with konec 0; every client gets both, in
    // this order.
    f.servers->refresh(Output::TcpServer1, false);
    f.servers->refresh(Output::TcpServer2, true);
    // pageBytes gives the exact bytes each web client must get.
    const QByteArray page = TcpServers::pageBytes(kPage);
    for (auto &s : leds) {
        const QByteArray got = ServerFixture::readBytes(*s, 2 * TLedZnackaData::kSize);
        QCOMPARE(got.size(), 2 * TLedZnackaData::kSize);
        TLedZnackaData first, second;
        QVERIFY(TLedZnackaData::decode(got.left(216), &first));
        QVERIFY(TLedZnackaData::decode(got.mid(216), &second));
        QCOMPARE(int(first.stav), 1);
        QCOMPARE(int(second.stav), 0);
        QCOMPARE(int(second.konec), 0);
        QCOMPARE(int(first.kar), 1);
        QCOMPARE(int(first.entries[0].cislo), 8);
    }
    for (auto &s : webs)
        QCOMPARE(ServerFixture::readBytes(*s, page.size()), page);
    // Both pushes went into the data log: a header line and one kart line each.
    QCOMPARE(f.servers->server1().dataLog.size(), 4);

    // A server that is switched off is not on for the engine and pushes nothing.
    f.settings.ch_tcp_server = false;
    // isOn follows the setting, so clearing it turns the server off for the engine.
    QVERIFY(!f.servers->isOn(Output::TcpServer1));
    f.servers->refresh(Output::TcpServer1, true);
    // Still 4 lines: the refresh wrote nothing.
    QCOMPARE(f.servers->server1().dataLog.size(), 4);
}

void TestTcpServers::garbageAndQuickCloseBreakNothing()
{
    ServerFixture f;
    QVERIFY(f.servers->startServer1());
    QVERIFY(f.servers->startServer2());
    for (int port : { f.settings.ed_tcp_port, f.settings.ed_tcp_port2 }) {
        for (int i = 0; i < 20; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            QVERIFY(s.waitForConnected(5000));
            // abort drops each connection at once instead of closing it gracefully.
            s.abort();
        }
    }
    QTcpSocket garbage;
    garbage.connectToHost(QHostAddress::LocalHost, quint16(f.settings.ed_tcp_port));
    QVERIFY(garbage.waitForConnected(5000));
    // 300 KiB of bytes from a fixed formula, written and then closed.
    QByteArray junk(300 * 1024, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char(i * 7919 % 256);
    garbage.write(junk);
    garbage.close();

    // Every connection was taken, logged and let go.
    const TcpServerChannel &s1 = f.servers->server1();
    const TcpServerChannel &s2 = f.servers->server2();
    // 20 aborted clients plus the garbage one make 21 disconnects on server 1; server 2 saw only
    // the 20.
    QTRY_COMPARE_WITH_TIMEOUT(s1.connectionLog.filter(QStringLiteral(" Disconnect: (")).size(), 21, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(s2.connectionLog.filter(QStringLiteral(" Disconnect: (")).size(), 20, 5000);
    QCOMPARE(s1.connectionLog.filter(QStringLiteral(" Connect: (127.0.0.1)")).size(), 21);
    QCOMPARE(s1.clientCount(), 0);
    QCOMPARE(s2.clientCount(), 0);
    // Both servers still listen after all this.
    QVERIFY(s1.isActive());
    QVERIFY(s2.isActive());

    // A well-behaved client is still served.
    auto client = f.connectTo(f.settings.ed_tcp_port, f.servers->server1());
    client->write("?");
    QCOMPARE(ServerFixture::readBytes(*client, 216).size(), 216);
}

void TestTcpServers::slowReaderIsCutAtItsCap()
{
    ServerFixture f;
    QVERIFY(f.servers->startServer2());
    // At most 256 KiB may wait unsent for one client.
    f.servers->server2().setSendCap(256 * 1024);
    // 2000 lines of 50 characters, each with CR LF, make 104000 bytes a push.
    f.page = QStringList(2000, QString(50, u'x')); // about 100 kB a push
    auto reader = f.connectTo(f.settings.ed_tcp_port2, f.servers->server2());
    auto stuck = f.connectTo(f.settings.ed_tcp_port2, f.servers->server2());
    // The stuck client takes one byte and then nothing.
    stuck->setReadBufferSize(1);
    QByteArray read;
    int pushes = 0;
    // Pushes until the stuck client is cut, with 2000 pushes as a bound.
    while (f.servers->server2().clientCount() == 2 && pushes < 2000) {
        f.servers->pushWeb();
        ++pushes;
        QTest::qWait(1);
        // The reader drains between pushes, so its own backlog stays under the cap.
        read += reader->readAll();
    }
    QCOMPARE(f.servers->server2().clientCount(), 1);
    // The cut is logged with the error text eeSend.
    QVERIFY(f.servers->server2().errorLog.last().contains(QStringLiteral("eeSend")));
    // The reading client got every push whole.
    const qint64 perPush = TcpServers::pageBytes(f.page).size();
    // The rest of what was pushed is read so the whole total can be compared.
    read += ServerFixture::readBytes(*reader, perPush * pushes - read.size());
    QCOMPARE(read.size(), perPush * pushes);
}

void TestTcpServers::portInUseIsOffAndLoggedOnce()
{
    ServerFixture f;
    QTcpServer other;
    // Binding the port first makes server 1's listen fail.
    QVERIFY(other.listen(QHostAddress::Any, quint16(f.settings.ed_tcp_port)));
    f.servers->startAtProgramStart();
    QVERIFY(!f.servers->server1().isActive());
    QVERIFY(!f.servers->isOn(Output::TcpServer1));
    // Repeated supervision retries without adding error lines.
    for (int i = 0; i < 5; ++i)
        f.servers->supervise();
    QCOMPARE(f.servers->server1().errorLog.size(), 1);
    QVERIFY(f.servers->server1().errorLog.first().contains(QString::number(f.settings.ed_tcp_port)));
    QVERIFY(f.servers->server2().isActive());
    // The port comes free: supervision starts the server.
    other.close();
    // Once the port is free, the next supervise brings server 1 up.
    f.servers->supervise();
    QVERIFY(f.servers->server1().isActive());
}

void TestTcpServers::autoRestart_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("autoRestart");
    QTest::addColumn<bool>("activeAfter");

    QTest::newRow("enabled, auto-restart") << true << true << true;
    QTest::newRow("enabled, no auto-restart") << true << false << false;
    QTest::newRow("disabled") << false << true << false;
}

void TestTcpServers::autoRestart()
{
    QFETCH(bool, enabled);
    QFETCH(bool, autoRestart);
    QFETCH(bool, activeAfter);

    ServerFixture f;
    f.settings.ch_tcp_server = enabled;
    f.settings.ch_auto_tcp_reactivate = autoRestart;
    f.settings.ch_tcp_server2 = enabled;
    f.settings.ch_auto_tcp_reactivate2 = autoRestart;
    // Both ports taken at start: the servers cannot listen.
    QTcpServer block1, block2;
    QVERIFY(block1.listen(QHostAddress::Any, quint16(f.settings.ed_tcp_port)));
    QVERIFY(block2.listen(QHostAddress::Any, quint16(f.settings.ed_tcp_port2)));
    // Neither server can listen at program start.
    f.servers->startAtProgramStart();
    QVERIFY(!f.servers->server1().isActive());
    block1.close();
    block2.close();
    // The spy starts only now, so only the supervise call is counted.
    QSignalSpy status(f.servers.get(), &TcpServers::statusChanged);
    f.servers->supervise();
    // One status signal in every row, whether a server came up or not.
    QCOMPARE(status.size(), 1);
    QCOMPARE(f.servers->server1().isActive(), activeAfter);
    QCOMPARE(f.servers->server2().isActive(), activeAfter);
    // By hand the server starts whatever the auto-restart says.
    QVERIFY(f.servers->startServer1());
}

void TestTcpServers::supervisionTrimsLogs()
{
    ServerFixture f;
    TcpServerChannel &s1 = f.servers->server1();
    TcpServerChannel &s2 = f.servers->server2();
    // Server 1: 1001 lines is over the limit and the whole log is cleared, while 1000 lines are
    // kept.
    s1.dataLog = QStringList(1001, QStringLiteral("r"));
    s1.connectionLog = QStringList(1000, QStringLiteral("c"));
    s1.errorLog = QStringList(1001, QStringLiteral("e"));
    // Server 2's data log may hold 10000 lines; its connection log has the same 1000-line limit as
    // server 1.
    s2.dataLog = QStringList(10000, QStringLiteral("p"));
    s2.connectionLog = QStringList(1001, QStringLiteral("c"));
    f.servers->supervise();
    QCOMPARE(s1.dataLog.size(), 0);
    QCOMPARE(s1.connectionLog.size(), 1000);
    QCOMPARE(s1.errorLog.size(), 0);
    QCOMPARE(s2.dataLog.size(), 10000);
    QCOMPARE(s2.connectionLog.size(), 0);
    // At 10001 lines it is cleared too.
    s2.dataLog.append(QStringLiteral("p"));
    f.servers->supervise();
    QCOMPARE(s2.dataLog.size(), 0);
}

void TestTcpServers::halfClosedClientGetsTheAnswer_data()
{
    QTest::addColumn<int>("server");
    QTest::newRow("server 1") << 1;
    QTest::newRow("server 2") << 2;
}

void TestTcpServers::halfClosedClientGetsTheAnswer()
{
    QFETCH(int, server);
    ServerFixture f;
    QVERIFY(f.servers->startServer1());
    QVERIFY(f.servers->startServer2());
    const int port = server == 1 ? f.settings.ed_tcp_port : f.settings.ed_tcp_port2;
    const qsizetype expected = server == 1 ? TLedZnackaData::kSize : f.servers->webPageBytes().size();
    // As `printf x | nc -N host port` does: the request, then the client's end of file at once.
    for (int i = 0; i < 10; ++i) {
        RawSocket s;
        QVERIFY(s.connectTo(quint16(port)));
        QCOMPARE(s.send("x"), 1);
        // After shutdownWrite the server sees end of file right behind the request and must still
        // send the whole answer.
        s.shutdownWrite();
        // The server closes the connection once the answer is out.
        QVERIFY(s.waitForClose());
        QCOMPARE(s.received().size(), expected);
    }
}

void TestTcpServers::fullServerClosesTheOldestIdle()
{
    ServerFixture f;
    // Only two clients at a time.
    f.settings.ed_tcp_max_clients = 2;
    QVERIFY(f.servers->startServer1());
    TcpServerChannel &server = f.servers->server1();
    const auto port = quint16(f.settings.ed_tcp_port);
    RawSocket a, b;
    QVERIFY(a.connectTo(port));
    QTRY_COMPARE(server.clientCount(), 1);
    // Clock steps keep the idle times of a and b apart.
    f.clock.advance(1000);
    QVERIFY(b.connectTo(port));
    QTRY_COMPARE(server.clientCount(), 2);
    f.clock.advance(1000);
    // a asks: b is now the one idle for longest.
    QCOMPARE(a.send("x"), 1);
    // a's exchange renews its time, so b has now been idle longest.
    QVERIFY(a.waitForBytes(TLedZnackaData::kSize));

    RawSocket c;
    QVERIFY(c.connectTo(port));
    // To make room for c the server closes b.
    QVERIFY(b.waitForClose());
    QTRY_COMPARE(server.clientCount(), 2);
    QCOMPARE(server.cutCount(QStringLiteral("full")), 1);
    QCOMPARE(c.send("x"), 1);
    QVERIFY(c.waitForBytes(TLedZnackaData::kSize));

    // Neither is idle (both have a lot on its way that they do not take): a new client is refused,
    // with a clean close.
    server.setSendCap(64 * 1024 * 1024);
    // Neither RawSocket reads, so the data stays pending, and a client with data pending is not
    // idle.
    server.sendToAll(QByteArray(8 * 1024 * 1024, 'p'));
    RawSocket d;
    QVERIFY(d.connectTo(port));
    QVERIFY(d.waitForClose());
    // d is closed normally, not reset, and gets nothing.
    QVERIFY(!d.wasReset());
    QVERIFY(d.received().isEmpty());
    QCOMPARE(server.cutCount(QStringLiteral("full")), 2);
    QCOMPARE(server.clientCount(), 2);
    // Logged once per cause, not per connection.
    QCOMPARE(server.errorLog.size(), 1);
}

void TestTcpServers::idleClientsAreClosed()
{
    ServerFixture f;
    f.settings.ed_tcp_idle_s = 30;
    QVERIFY(f.servers->startServer1());
    TcpServerChannel &server = f.servers->server1();
    RawSocket quiet, asking, quiet2;
    // All three connect at the same clock time.
    for (RawSocket *s : { &quiet, &asking, &quiet2 })
        QVERIFY(s->connectTo(quint16(f.settings.ed_tcp_port)));
    QTRY_COMPARE(server.clientCount(), 3);
    f.clock.advance(20 * 1000);
    QCOMPARE(asking.send("x"), 1);
    QVERIFY(asking.waitForBytes(TLedZnackaData::kSize));
    // 30 s since the quiet clients connected, only 10 s since asking's exchange.
    f.clock.advance(10 * 1000);
    // Supervision closes clients idle for 30 s or more.
    f.servers->supervise();
    QVERIFY(quiet.waitForClose());
    QVERIFY(quiet2.waitForClose());
    QCOMPARE(server.clientCount(), 1);
    QCOMPARE(server.cutCount(QStringLiteral("idle")), 2);
    // Two idle cuts make one error line.
    QCOMPARE(server.errorLog.size(), 1);
    // A push it takes counts as an exchange too.
    f.clock.advance(20 * 1000);
    // asking has been idle 30 s, but no supervise has run, so it takes the push and its time is
    // renewed.
    f.servers->pushLed(TLedZnackaData::Running);
    QVERIFY(asking.waitForBytes(2 * TLedZnackaData::kSize));
    // Gives the event loop time to finish the write, so the push counts as taken.
    QTest::qWait(20);
    f.clock.advance(20 * 1000);
    f.servers->supervise();
    QCOMPARE(server.clientCount(), 1);
    // 30 s after the push it is closed.
    f.clock.advance(10 * 1000);
    f.servers->supervise();
    QVERIFY(asking.waitForClose());
}

void TestTcpServers::unansweredRequestsWaitForTheClient()
{
    ServerFixture f;
    // At most two requests may be unanswered, and at most 64 KiB unsent.
    f.settings.ed_tcp_max_unanswered = 2;
    f.settings.ed_tcp_send_cap_kb = 64;
    QVERIFY(f.servers->startServer1());
    TcpServerChannel &server = f.servers->server1();
    RawSocket s;
    QVERIFY(s.connectTo(quint16(f.settings.ed_tcp_port), 4096));
    QTRY_COMPARE(server.clientCount(), 1);
    // Thousands of requests, each read by the server on its own, and no answer taken: their
    // answers, far more than the cap, would pile up in the program.
    for (int i = 0; i < 3000; ++i) {
        s.send("x");
        // Processing events after each byte lets the server read every request on its own.
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    // No unsent cut, although 3000 answers would be 648000 bytes, far over 64 KiB.
    QCOMPARE(server.cutCount(QStringLiteral("unsent")), 0);
    QCOMPARE(server.clientCount(), 1);
    // It reads now: the answers come, whole records, and the client stays.
    qsizetype last = -1;
    // Reads until 200 ms pass with nothing new.
    while (last != s.received().size()) {
        last = s.received().size();
        QTest::qWait(200);
        s.readAvailable();
    }
    QVERIFY(!s.isClosed());
    // Only whole records arrive, at least three of them.
    QCOMPARE(s.received().size() % TLedZnackaData::kSize, 0);
    QVERIFY(s.received().size() >= 3 * TLedZnackaData::kSize);
    QCOMPARE(server.cutCount(QStringLiteral("unsent")), 0);
    QCOMPARE(server.clientCount(), 1);
}

void TestTcpServers::reserveOfOpenFilesIsKept()
{
    // Saved so the process limit can be set back at the end.
    const qint64 limit = FileBudget::openFileLimit();
    ServerFixture f;
    QVERIFY(f.servers->startServer1());
    TcpServerChannel &server = f.servers->server1();
    // A budget with room for only a few connections above the reserve.
    QVERIFY(FileBudget::setOpenFileLimit(FileBudget::openFileCount() + FileBudget::kReserve + 6));
    std::vector<std::unique_ptr<RawSocket>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<RawSocket>());
        QVERIFY(clients.back()->connectTo(quint16(f.settings.ed_tcp_port)));
        // Short waits let the server handle each connection in turn.
        QTest::qWait(5);
    }
    QTRY_VERIFY(server.cutCount(QStringLiteral("files")) > 0);
    QTest::qWait(50);
    int closed = 0;
    for (const auto &c : clients)
        closed += c->waitForClose(10) ? 1 : 0;
    const int accepted = server.clientCount();
    // The race path still has its descriptors.
    QTemporaryFile file;
    // Opening a file shows the reserve is still there.
    const bool opened = file.open();
    // The limit is set back before any check, since a failing QVERIFY returns at once and would
    // leave the process limited.
    FileBudget::setOpenFileLimit(limit);
    QVERIFY(opened);
    QVERIFY(accepted > 0);
    QVERIFY(accepted < 20);
    // Every client was either accepted or closed.
    QCOMPARE(closed + accepted, 20);
    // All file cuts make one error line.
    QCOMPARE(server.errorLog.size(), 1);
}

QTEST_GUILESS_MAIN(TestTcpServers)
#include "tst_tcpservers.moc"
