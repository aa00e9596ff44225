#include "common/clock.h"
#include "common/lanaddresses.h"
#include "support/rawsocket.h"
#include "web/livewebprocess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <csignal>

using Output = RaceOutputs::Output;

namespace {

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

QByteArray get(int port, const QByteArray &path)
{
    RawSocket s;
    if (!s.connectTo(quint16(port)) || !s.sendAll("GET " + path + " HTTP/1.1\r\nConnection: close\r\n\r\n"))
        return {};
    s.waitForClose(10000);
    const qsizetype end = s.received().indexOf("\r\n\r\n");
    return s.received().startsWith("HTTP/1.1 200") && end >= 0 ? s.received().mid(end + 4) : QByteArray();
}

qint64 seqOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("seq")).toInteger(-1);
}

// The console's side with the real web process on a free port; the race is a counter.
struct ProcessFixture {
    ProcessFixture()
    {
        Clock::install(&clock);
        process = std::make_unique<LiveWebProcess>([this] { return QJsonObject { { "passes", passes } }; });
        port = freePort();
    }
    ~ProcessFixture()
    {
        process.reset();
        Clock::install(nullptr);
    }

    ManualClock clock;
    int passes = 0;
    std::unique_ptr<LiveWebProcess> process;
    int port = 0;
};

} // namespace

// The web process as the console supervises it: fed with every change, started again when it
// dies, never waited on.
class TestLiveWebProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesWhatTheConsoleHandsOver();
    void restartsAfterItDies();
    void portInUseIsKnownAtOnce();
    void processThatDoesNotReadGetsOnlyTheNewest();
    void pageAddressesForPhones_data();
    void pageAddressesForPhones();
    void lanAddressesAreReachable();
};

void TestLiveWebProcess::servesWhatTheConsoleHandsOver()
{
    ProcessFixture f;
    QVERIFY(f.process->start(quint16(f.port)));
    QVERIFY(f.process->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(f.process->isListening(), 10000);
    QCOMPARE(seqOf(get(f.port, "/api/race")), 0);

    QStringList messages;
    QWebSocket phone;
    connect(&phone, &QWebSocket::textMessageReceived, this, [&](const QString &m) { messages.append(m); });
    phone.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(f.port)));
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 10000);
    QTRY_COMPARE(f.process->clientCount(), 1);

    // The feed is its own output; the TCP servers' refreshes are not its business. Two refreshes
    // in one turn of the event loop: one push.
    QVERIFY(f.process->feed().isOn(Output::LiveWeb));
    QVERIFY(!f.process->feed().isOn(Output::TcpServer1));
    QVERIFY(!f.process->feed().isOn(Output::TcpServer2));
    QVERIFY(!f.process->feed().isOn(Output::HtmlMonitor3));
    f.passes = 1;
    f.process->feed().refresh(Output::LiveWeb, true);
    f.process->feed().refresh(Output::LiveWeb, true);
    QTRY_COMPARE(messages.size(), 2);
    f.passes = 2;
    f.process->feed().refresh(Output::LiveWeb, true);
    QTRY_COMPARE(messages.size(), 3);
    QTest::qWait(50);
    QCOMPARE(messages.size(), 3);
    QCOMPARE(seqOf(messages.last().toUtf8()), 2);
    QCOMPARE(messages.last().toUtf8(), f.process->currentJson());
    QCOMPARE(get(f.port, "/api/race"), f.process->currentJson());

    f.process->stop();
    QVERIFY(!f.process->isActive());
    QVERIFY(!f.process->feed().isOn(Output::LiveWeb));
    QTRY_COMPARE(phone.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(get(f.port, "/api/race").isEmpty());
}

void TestLiveWebProcess::restartsAfterItDies()
{
    ProcessFixture f;
    QVERIFY(f.process->start(quint16(f.port)));
    QTRY_VERIFY_WITH_TIMEOUT(f.process->isListening(), 10000);
    f.passes = 5;
    f.process->pushNow();
    QTRY_COMPARE(seqOf(get(f.port, "/api/race")), 1);

    for (int death = 1; death <= 2; ++death) {
        const qint64 pid = f.process->processId();
        QVERIFY(pid > 0);
        const qsizetype logged = f.process->errorLog.size();
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!f.process->isListening() && f.process->processId() == 0, 10000);
        // One log line per death.
        QCOMPARE(f.process->errorLog.size(), logged + 1);
        QVERIFY(f.process->errorLog.last().contains(QStringLiteral("lapora-live")));
        // The race goes on meanwhile; nothing waits for the web process.
        f.passes = 5 + death;
        f.process->pushNow();
        // Not before its back-off (1 s, then 2 s).
        f.process->restartIfDue();
        QCOMPARE(f.process->processId(), 0);
        f.clock.advance(1000 * death);
        f.process->restartIfDue();
        QVERIFY(f.process->processId() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.process->isListening(), 10000);
        QCOMPARE(f.process->restartCount(), death);
        // Back with the race as it is now, the sequence going on.
        const QJsonObject race = QJsonDocument::fromJson(get(f.port, "/api/race")).object();
        QCOMPARE(race.value(QStringLiteral("passes")).toInt(), 5 + death);
        QCOMPARE(race.value(QStringLiteral("seq")).toInteger(), 1 + death);
    }
}

void TestLiveWebProcess::portInUseIsKnownAtOnce()
{
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::Any, 0));
    ProcessFixture f;
    QVERIFY(!f.process->start(other.serverPort()));
    QVERIFY(!f.process->isActive());
    QVERIFY(f.process->lastError().contains(QString::number(other.serverPort())));
    QVERIFY(!f.process->start(other.serverPort()));
    // The same reason is logged once.
    QCOMPARE(f.process->errorLog.size(), 1);
    QVERIFY(!f.process->feed().isOn(Output::LiveWeb));

    f.process->setProgram(QStringLiteral("/nonexistent/lapora-live"));
    QVERIFY(!f.process->start(quint16(f.port)));
    QVERIFY(f.process->lastError().contains(QStringLiteral("/nonexistent/lapora-live")));
}

void TestLiveWebProcess::processThatDoesNotReadGetsOnlyTheNewest()
{
    // A stand-in that never reads its input, as a hung web process would.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("stuck"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexec sleep 60\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    ProcessFixture f;
    f.process = std::make_unique<LiveWebProcess>([&f] {
        return QJsonObject { { "passes", f.passes }, { "names", QString(20000, u'x') } };
    });
    f.process->setProgram(script);
    QVERIFY(f.process->start(quint16(f.port)));
    QTRY_VERIFY(f.process->processId() > 0);
    for (int i = 1; i <= 500; ++i) {
        f.passes = i;
        f.process->pushNow();
        QCoreApplication::processEvents();
    }
    // The pipe holds a few races; beyond it the console keeps one, never a queue.
    QVERIFY(f.process->unsentBytes() <= f.process->currentJson().size() + 1);
    QCOMPARE(f.process->seq(), 500);
    QVERIFY(f.process->currentJson().contains("\"passes\":500"));
    f.process->stop();
}

void TestLiveWebProcess::pageAddressesForPhones_data()
{
    QTest::addColumn<QStringList>("lan");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("one network") << QStringList { "192.168.1.20" } << QStringList { "http://192.168.1.20:8080/" };
    QTest::newRow("two networks") << QStringList { "192.168.1.20", "10.0.0.7" }
                                  << QStringList { "http://192.168.1.20:8080/", "http://10.0.0.7:8080/" };
    // A PC without a network: the page is still reachable on this PC.
    QTest::newRow("no network") << QStringList() << QStringList { "http://localhost:8080/" };
}

void TestLiveWebProcess::pageAddressesForPhones()
{
    QFETCH(QStringList, lan);
    QFETCH(QStringList, addresses);
    QCOMPARE(LiveWebProcess::pageAddresses(lan, 8080), addresses);
}

// Whatever this machine's interfaces are: only addresses another device can reach are offered.
void TestLiveWebProcess::lanAddressesAreReachable()
{
    const QStringList lan = lapora::LanAddresses::ipv4();
    for (const QString &text : lan) {
        const QHostAddress a(text);
        QCOMPARE(a.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY2(!a.isLoopback() && !a.isLinkLocal(), qPrintable(text));
    }
    QCOMPARE(LiveWebProcess::pageAddresses(8080).size(), std::max<qsizetype>(1, lan.size()));
    const QString first = lapora::LanAddresses::first();
    QVERIFY(lan.isEmpty() ? first.isEmpty() || first == QLatin1String("127.0.0.1") : first == lan.first());
}

QTEST_GUILESS_MAIN(TestLiveWebProcess)
#include "tst_livewebprocess.moc"
