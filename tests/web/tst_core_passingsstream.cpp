#include "app/core/laporacore.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "race/racedata.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "settings/trackmanager.h"
#include "sim/simulatedadapter.h"
#include "support/singlerampsetup.h"
#include "web/livewebprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <memory>

using namespace lapora;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A consumer of the passings stream: what it was pushed on "/ws", by sequence number.
struct Consumer {
    QWebSocket socket;
    QList<QJsonObject> pushed;

    Consumer()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString &message) {
            const QJsonObject o = QJsonDocument::fromJson(message.toUtf8()).object();
            if (o.contains(QStringLiteral("pass")))
                pushed.append(o.value(QStringLiteral("pass")).toObject());
        });
    }
};

QList<qint64> seqs(const QList<QJsonObject> &passes)
{
    QList<qint64> out;
    for (const QJsonObject &p : passes)
        out.append(p.value(QStringLiteral("seq")).toInteger());
    return out;
}

QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> out;
    for (qint64 s = first; s <= last; ++s)
        out.append(s);
    return out;
}

} // namespace

// The passings stream of the live web server, as a league's scoring or a video overlay reads it:
// every counted pass once, with a sequence number that goes on across races and restarts of the
// program, pushed on "/ws" and asked for again with "/api/passes?after=SEQ" after a break.
class CorePassingsStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void resumedStreamHasNoGapAndNoDuplicate();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();

private:
    void startCore();
    void run(Ms ms);
    void passAt(int kart, Ms afterStart);
    // GET of the target on the live web port: the status and the body.
    QPair<int, QByteArray> get(const QByteArray &target);
    QList<QJsonObject> passesAfter(qint64 seq, bool *more = nullptr);
    void checkAgainstRace(const QList<QJsonObject> &passes);

    SingleRampSetup m_setup;
    std::unique_ptr<LaporaCore> m_core;
    SimulatedAdapter *m_sim = nullptr;
    quint16 m_port = 0;
    DateTimeMs m_start = 0;
    // What the race counted, by kart and lap: the lap time and the time from the start.
    QMap<QPair<int, int>, QPair<Ms, Ms>> m_laps;
};

void CorePassingsStreamTest::init()
{
    m_port = freePort();
    QVERIFY(m_port != 0);
    m_setup.prepare([this](IniFile &program) {
        program.writeBool("Global", "Ch_autostart", true);
        program.writeBool("Web", "ch_web_server", true);
        program.writeInt("Web", "ed_web_port", m_port);
    });
    m_laps.clear();
    startCore();
}

void CorePassingsStreamTest::startCore()
{
    m_core = std::make_unique<LaporaCore>(SingleRampSetup::options());
    // The running-race backup brings the race back after the restart.
    m_core->tracks().current().ch_run_backup = true;
    m_core->startRacePath();
    m_sim = static_cast<SimulatedAdapter *>(m_core->rampLink().adapter());
    QVERIFY(m_sim);
    QTRY_VERIFY_WITH_TIMEOUT(m_core->webServer().isListening(), 10000);
}

void CorePassingsStreamTest::cleanup()
{
    m_core.reset();
    m_sim = nullptr;
    m_setup.release();
}

void CorePassingsStreamTest::run(Ms ms)
{
    for (Ms t = 0; t < ms; t += 10) {
        m_setup.clock->advance(10);
        m_core->rampLink().runDueTimers();
    }
}

void CorePassingsStreamTest::passAt(int kart, Ms afterStart)
{
    RaceEngine &engine = m_core->engine();
    const int before = engine.data().validLapCount(kart);
    m_setup.clock->set(m_start + afterStart);
    m_sim->simulator().addPass(1, kart, Clock::now(), 8);
    run(300);
    const int lap = engine.data().validLapCount(kart);
    if (lap > before) {
        Ms total = 0;
        for (int l = 0; l <= lap; ++l)
            total += engine.data().lap(l, kart);
        m_laps[{ kart, lap }] = { engine.data().lap(lap, kart), total };
    }
}

QPair<int, QByteArray> CorePassingsStreamTest::get(const QByteArray &target)
{
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, m_port);
    if (!http.waitForConnected(5000))
        return { 0, {} };
    http.write("GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    QByteArray response;
    while (http.state() == QAbstractSocket::ConnectedState && http.waitForReadyRead(5000))
        response += http.readAll();
    response += http.readAll();
    const qsizetype headEnd = response.indexOf("\r\n\r\n");
    const int status = response.mid(9, 3).toInt();
    return { status, headEnd < 0 ? QByteArray() : response.mid(headEnd + 4) };
}

QList<QJsonObject> CorePassingsStreamTest::passesAfter(qint64 seq, bool *more)
{
    const auto [status, body] = get("/api/passes?after=" + QByteArray::number(seq));
    if (status != 200)
        return {};
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    if (more)
        *more = o.value(QStringLiteral("more")).toBool();
    QList<QJsonObject> out;
    for (const QJsonValue &v : o.value(QStringLiteral("passes")).toArray())
        out.append(v.toObject());
    return out;
}

void CorePassingsStreamTest::checkAgainstRace(const QList<QJsonObject> &passes)
{
    for (const QJsonObject &p : passes) {
        const int kart = p.value(QStringLiteral("kart")).toInt();
        const int lap = p.value(QStringLiteral("lap")).toInt();
        QVERIFY2(m_laps.contains({ kart, lap }), qPrintable(QStringLiteral("kart %1 lap %2").arg(kart).arg(lap)));
        QCOMPARE(p.value(QStringLiteral("lap_ms")).toInteger(), m_laps.value({ kart, lap }).first);
        QCOMPARE(p.value(QStringLiteral("total_ms")).toInteger(), m_laps.value({ kart, lap }).second);
        QCOMPARE(p.value(QStringLiteral("ramp")).toInt(), 1);
        QVERIFY(p.value(QStringLiteral("race")).toInt() > 0);
        QVERIFY(!p.value(QStringLiteral("time")).toString().isEmpty());
    }
}

void CorePassingsStreamTest::resumedStreamHasNoGapAndNoDuplicate()
{
    RaceEngine &engine = m_core->engine();
    run(2000);
    Consumer consumer;
    consumer.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port)));
    QTRY_VERIFY_WITH_TIMEOUT(consumer.socket.state() == QAbstractSocket::ConnectedState, 10000);

    // Kart 5 starts the race, kart 9 crosses after it: neither pass is a lap.
    m_sim->simulator().addPass(1, 5, Clock::now(), 8);
    run(500);
    QVERIFY(engine.state().RaceRunning);
    m_start = engine.state().StartTime;
    const int firstRace = engine.state().RaceNumber;
    passAt(9, 3000);
    passAt(5, 41000);
    passAt(9, 44000);
    passAt(5, 82000);
    passAt(9, 86000);
    QTRY_COMPARE_WITH_TIMEOUT(seqs(consumer.pushed), range(1, 4), 10000);
    checkAgainstRace(consumer.pushed);
    QCOMPARE(consumer.pushed[0].value(QStringLiteral("race")).toInt(), firstRace);

    // The consumer is away for two laps; back, it asks for what came after the last it had.
    consumer.socket.close();
    QTRY_VERIFY(consumer.socket.state() == QAbstractSocket::UnconnectedState);
    passAt(5, 123000);
    passAt(9, 127000);
    QTRY_COMPARE_WITH_TIMEOUT(m_core->webServer().passingsHanded(), qint64(6), 10000);
    Consumer back;
    back.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port)));
    QTRY_VERIFY_WITH_TIMEOUT(back.socket.state() == QAbstractSocket::ConnectedState, 10000);
    QList<QJsonObject> missed = passesAfter(4);
    QCOMPARE(seqs(missed), range(5, 6));
    checkAgainstRace(missed);

    // The program ends in the middle of the race and starts again on the same data root: the race
    // goes on, and so do the sequence numbers.
    back.socket.close();
    m_core.reset();
    startCore();
    QVERIFY(m_core->engine().state().RaceRunning);
    QCOMPARE(m_core->engine().state().StartTime, m_start);
    Consumer again;
    again.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port)));
    QTRY_VERIFY_WITH_TIMEOUT(again.socket.state() == QAbstractSocket::ConnectedState, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(seqs(passesAfter(0)), range(1, 6), 10000);
    passAt(5, 164000);
    passAt(9, 168000);
    QTRY_COMPARE_WITH_TIMEOUT(seqs(again.pushed), range(7, 8), 10000);
    checkAgainstRace(again.pushed);

    // The whole stream from the start: every counted lap once, in order, none missing.
    const QList<QJsonObject> all = passesAfter(0);
    QCOMPARE(seqs(all), range(1, 8));
    QCOMPARE(all.size(), m_laps.size());
    checkAgainstRace(all);
    QList<QPair<int, int>> kartLaps;
    for (const QJsonObject &p : all)
        kartLaps.append({ p.value(QStringLiteral("kart")).toInt(), p.value(QStringLiteral("lap")).toInt() });
    QCOMPARE(kartLaps,
        (QList<QPair<int, int>> { { 5, 1 }, { 9, 1 }, { 5, 2 }, { 9, 2 }, { 5, 3 }, { 9, 3 }, { 5, 4 }, { 9, 4 } }));
    // Nothing after the last.
    bool more = true;
    QVERIFY(passesAfter(8, &more).isEmpty());
    QVERIFY(!more);
}

void CorePassingsStreamTest::badRequestsAreRefused_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("no after: from the oldest") << QByteArray("/api/passes") << 200;
    QTest::newRow("not a number") << QByteArray("/api/passes?after=x") << 400;
    QTest::newRow("negative") << QByteArray("/api/passes?after=-1") << 400;
    QTest::newRow("SQL in the parameter") << QByteArray("/api/passes?after=1%20OR%201=1") << 400;
}

void CorePassingsStreamTest::badRequestsAreRefused()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QCOMPARE(get(target).first, status);
}

QTEST_GUILESS_MAIN(CorePassingsStreamTest)
#include "tst_core_passingsstream.moc"
