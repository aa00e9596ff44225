/*
 * Tests LiveWebServer through real sockets on a free local port. WebFixture adds a race engine
 * from RaceFixture and hands the server the race JSON, raising seq with each push the way the
 * console does. Ordinary requests go through QNetworkAccessManager. RawSocket is used where the
 * exact bytes, a half-close, a partial head or a client that never reads are the point. The idle
 * and ping checks run on the fixture's clock: a test advances it and then calls checkConnections
 * itself. Counts from cutCount and the length of errorLog show which cause closed a connection and
 * how often it was logged.
 */
#include "common/qrcode.h"
#include "monitors/monitorsettings.h"
#include "support/racefixture.h"
#include "support/rawsocket.h"
#include "web/livewebserver.h"
#include "web/racejson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <memory>

using namespace lapora;
using Output = RaceOutputs::Output;

namespace {

// Listening on port 0 lets the system choose a port. The probe closes when it goes out of scope,
// so the server can bind that port right after.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

// A race engine and the web server on a free port, handed the race as the console hands it.
struct WebFixture : RaceFixture {
    // The tests use the first ServerLimits field as the cap on connections (3 in the "full" tests)
    // and the second as the idle time in milliseconds (30 s in the idle tests). The default allows
    // 500 connections and 60 s.
    explicit WebFixture(const ServerLimits &limits = ServerLimits { 500, 60 * 1000 },
        const HttpRequestParser::Limits &requestLimits = HttpRequestParser::Limits())
    {
        // A track name with quotes and angle brackets, so the JSON escaping has to keep it intact.
        // raceJson compares it back exactly.
        track.nazev = QStringLiteral("Hala \"Sever\" <Brno>");
        server = std::make_unique<LiveWebServer>();
        server->setLimits(limits, requestLimits);
        port = freePort();
        if (!server->start(quint16(port)))
            qFatal("web server did not start");
        // The server starts with seq 0, so a WebSocket client that connects before any push gets
        // seq 0 first.
        server->setRaceJson(json());
    }

    QByteArray json()
    {
        // The text is built from the engine's state and data, the track name, the monitor3
        // ordering settings, the clock's time and seq, in compact form. Pushes and /api/race both
        // serve this text.
        return QJsonDocument(RaceJson::build(engine->state(), engine->data(), track.nazev, monitor3, clock.now(), seq))
            .toJson(QJsonDocument::Compact);
    }

    // A change of the race, as the console pushes it.
    void pushNow()
    {
        // seq goes up before the JSON is built, so the first push carries 1.
        ++seq;
        server->setRaceJson(json());
    }

    // A raw request and everything the server sends until it closes.
    QByteArray exchange(const QByteArray &bytes, bool halfClose = false)
    {
        RawSocket s;
        if (!s.connectTo(quint16(port)) || !s.sendAll(bytes))
            return {};
        if (halfClose)
            s.shutdownWrite();
        s.waitForClose();
        return s.received();
    }

    struct Reply {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };

    // Verbs other than GET carry a one-byte body so they form a complete request with a body. A
    // reply that is not finished within 5 s returns an empty Reply with status 0.
    Reply request(const QByteArray &verb, const QString &path)
    {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        std::unique_ptr<QNetworkReply> reply(
            nam.sendCustomRequest(r, verb, verb == "GET" ? QByteArray() : QByteArray("x")));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
            return {};
        return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll() };
    }

    // If the body is not a JSON object, this gives an empty object, and the checks that follow
    // fail on missing values.
    QJsonObject race() { return QJsonDocument::fromJson(request("GET", QStringLiteral("/api/race")).body).object(); }

    // The handler is connected before open so the message the server sends right after the
    // handshake is not missed. The messages list must outlive the socket.
    std::unique_ptr<QWebSocket> openSocket(QStringList *messages, const QString &path = QStringLiteral("/ws"))
    {
        auto ws = std::make_unique<QWebSocket>();
        QObject::connect(
            ws.get(), &QWebSocket::textMessageReceived, [messages](const QString &m) { messages->append(m); });
        ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
        return ws;
    }

    HtmlMonitor3Settings monitor3;
    QNetworkAccessManager nam;
    std::unique_ptr<LiveWebServer> server;
    int port = 0;
    qint64 seq = 0;
};

// Only the first 32 bytes are searched. Without an HTTP/1.1 status line the result is 0, and a
// test that expects a status then fails.
int statusOf(const QByteArray &answer)
{
    static const QRegularExpression line(QStringLiteral("^HTTP/1\\.1 (\\d{3}) "));
    const auto m = line.match(QString::fromLatin1(answer.left(32)));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QByteArray bodyOf(const QByteArray &answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

} // namespace

class TestLiveWebServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesThePage();
    void raceJson();
    void ordering_data();
    void ordering();
    void racePhases_data();
    void racePhases();
    void readOnly_data();
    void readOnly();
    void pushesReachEveryWebSocket();
    void slowWebSocketClientIsCut();
    void portInUse();
    void headAnswersWithoutBody_data();
    void headAnswersWithoutBody();
    void halfClosedClientGetsTheAnswer_data();
    void halfClosedClientGetsTheAnswer();
    void requestCaps_data();
    void requestCaps();
    void pipelinedRequestsWaitForTheClient();
    void fullServerClosesTheOldestIdle();
    void phonesStayWhileIdleConnectionsFlood();
    void idleConnectionsAreClosed();
    void quietWebSocketIsPingedThenClosed();
    void qrCodeOfTheAddress();
};

// The page must stand alone. No absolute link and no src attribute may appear, and an unknown path
// is answered with 404.
void TestLiveWebServer::servesThePage()
{
    WebFixture f;
    const auto page = f.request("GET", QStringLiteral("/"));
    QCOMPARE(page.status, 200);
    QVERIFY(page.contentType.startsWith("text/html"));
    QVERIFY(page.body.contains("<meta charset=\"utf-8\">"));
    QVERIFY(page.body.contains("/ws"));
    // Self-contained: nothing is loaded from elsewhere.
    QVERIFY(!page.body.contains("http://"));
    QVERIFY(!page.body.contains("https://"));
    QVERIFY(!page.body.contains("src="));
    QCOMPARE(f.request("GET", QStringLiteral("/nic")).status, 404);
}

void TestLiveWebServer::raceJson()
{
    WebFixture f;
    f.settings.ch_tcp_server = false;
    f.engine->startButton();
    // Lap 0 is each kart's zero pass, the crossing that starts its race. Kart 5 then runs 41250
    // and 40100, so it has 2 laps, last and best 40100, and a total of 2000+41250+40100 = 83350.
    f.addLap(5, 0, 2000);
    f.addLap(5, 1, 41250);
    f.addLap(5, 2, 40100);
    f.addLap(9, 0, 2500);
    f.addLap(9, 1, 43000);
    f.addLap(3, 0, 3000);
    // Names are indexed by kart minus one, so names[4] belongs to kart 5. The quotes and tags in
    // it must come back unchanged.
    QStringList names(99);
    names[4] = QStringLiteral("Jiří \"Rychlý\" <b>Novák</b>");
    QVERIFY(f.engine->setDriverNames(names));
    f.pushNow();

    const QJsonObject o = f.race();
    QCOMPARE(o.value(QStringLiteral("seq")).toInt(), 1);
    QCOMPARE(o.value(QStringLiteral("track")).toString(), f.track.nazev);
    const QJsonObject race = o.value(QStringLiteral("race")).toObject();
    QCOMPARE(race.value(QStringLiteral("number")).toInt(), f.engine->state().RaceNumber);
    QCOMPARE(race.value(QStringLiteral("running")).toBool(), true);
    QCOMPARE(QDateTime::fromString(race.value(QStringLiteral("start")).toString(), Qt::ISODateWithMs),
        toQDateTime(f.engine->state().StartTime));
    QCOMPARE(QDateTime::fromString(race.value(QStringLiteral("planned_end")).toString(), Qt::ISODateWithMs),
        toQDateTime(f.engine->state().PlannedEnd));
    // The race's best lap is the lowest lap over all karts. The zero passes of 2000, 2500 and 3000
    // do not count, so it is 40100.
    QCOMPARE(race.value(QStringLiteral("best_lap_ms")).toInteger(), 40100);

    const QJsonArray rows = o.value(QStringLiteral("standings")).toArray();
    QCOMPARE(rows.size(), 3);
    const QJsonObject first = rows[0].toObject();
    QCOMPARE(first.value(QStringLiteral("position")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("kart")).toInt(), 5);
    QCOMPARE(first.value(QStringLiteral("name")).toString(), names[4]);
    QCOMPARE(first.value(QStringLiteral("laps")).toInt(), 2);
    QCOMPARE(first.value(QStringLiteral("last_ms")).toInteger(), 40100);
    QCOMPARE(first.value(QStringLiteral("best_ms")).toInteger(), 40100);
    QCOMPARE(first.value(QStringLiteral("total_ms")).toInteger(), 2000 + 41250 + 40100);
    QCOMPARE(rows[1].toObject().value(QStringLiteral("kart")).toInt(), 9);
    QVERIFY(!rows[1].toObject().value(QStringLiteral("gap")).toString().isEmpty());
    // A kart with its zero pass only: no lap times.
    const QJsonObject zero = rows[2].toObject();
    QCOMPARE(zero.value(QStringLiteral("kart")).toInt(), 3);
    QCOMPARE(zero.value(QStringLiteral("laps")).toInt(), 0);
    QVERIFY(zero.value(QStringLiteral("last_ms")).isNull());
    QVERIFY(zero.value(QStringLiteral("best_ms")).isNull());
    QCOMPARE(zero.value(QStringLiteral("total_ms")).toInteger(), 3000);
}

void TestLiveWebServer::ordering_data()
{
    QTest::addColumn<int>("ordering");
    QTest::addColumn<bool>("zeroPasses");
    QTest::addColumn<QList<int>>("karts");
    // A position of 0 in this column stands for a JSON null: a kart with only its zero pass is
    // listed but not ranked.
    QTest::addColumn<QList<int>>("positions"); // 0: none (not ranked)
    QTest::addColumn<QStringList>("gaps");

    // Kart 5: 2 laps (best 40 s); kart 9: 3 laps (best 42 s); kart 3: zero pass only.
    QTest::newRow("laps and time") << 0 << true << QList<int> { 9, 5, 3 } << QList<int> { 1, 2, 0 }
                                   << QStringList { "", "1 kolo", "" };
    QTest::newRow("laps and time, no zero passes")
        << 0 << false << QList<int> { 9, 5 } << QList<int> { 1, 2 } << QStringList { "", "1 kolo" };
    // With ordering 1, kart 5's best of 40000 leads kart 9's best of 42001. The gap is 42001 -
    // 40000 = 2001 ms, shown as "+0:02.00".
    QTest::newRow("best lap") << 1 << true << QList<int> { 5, 9, 3 } << QList<int> { 1, 2, 0 }
                              << QStringList { "", "+0:02.00", "" };
}

void TestLiveWebServer::ordering()
{
    QFETCH(int, ordering);
    QFETCH(bool, zeroPasses);
    QFETCH(QList<int>, karts);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, gaps);

    WebFixture f;
    f.monitor3.R_html_poradi3 = ordering;
    f.monitor3.ch_html_nulprujezd3 = zeroPasses;
    f.engine->startButton();
    for (int kart : { 5, 9, 3 })
        f.addLap(kart, 0, 2000);
    f.addLap(5, 1, 40000);
    f.addLap(5, 2, 45000);
    // Kart 9's laps are 42001, 42002 and 42003, so its best is 42001.
    for (int lap = 1; lap <= 3; ++lap)
        f.addLap(9, lap, 42000 + lap);
    f.pushNow();
    QList<int> got, gotPositions;
    QStringList gotGaps;
    for (const QJsonValue &r : f.race().value(QStringLiteral("standings")).toArray()) {
        const QJsonObject row = r.toObject();
        got.append(row.value(QStringLiteral("kart")).toInt());
        const QJsonValue position = row.value(QStringLiteral("position"));
        QVERIFY(position.isNull() || position.toInt() > 0);
        gotPositions.append(position.isNull() ? 0 : position.toInt());
        gotGaps.append(row.value(QStringLiteral("gap")).toString());
    }
    QCOMPARE(got, karts);
    QCOMPARE(gotPositions, positions);
    QCOMPARE(gotGaps, gaps);
}

void TestLiveWebServer::racePhases_data()
{
    // The row cases depend on tickCoolDown counting seconds of the 30 s cool-down. After the
    // planned end, 12 ticks leave 18 s. After STOP, 5 ticks leave 25 s. A second stop during the
    // cool-down leaves 0 s. After 30 ticks the race is finished and has an end time.
    QTest::addColumn<QString>("phase"); // how far the race of 10 minutes with a cool-down of 30 s has come
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("coolDownLeft"); // seconds to "cool_down_end", -1: null
    QTest::addColumn<bool>("ended"); // "end" is the race's end time

    QTest::newRow("before the first race")
        << QStringLiteral("before") << false << QStringLiteral("idle") << -1 << false;
    QTest::newRow("running") << QStringLiteral("running") << true << QStringLiteral("running") << -1 << false;
    QTest::newRow("cool-down after the planned end")
        << QStringLiteral("cool-down") << true << QStringLiteral("cool_down") << 18 << false;
    QTest::newRow("cool-down after STOP")
        << QStringLiteral("stop") << true << QStringLiteral("cool_down") << 25 << false;
    QTest::newRow("stopped again during the cool-down")
        << QStringLiteral("stop twice") << true << QStringLiteral("cool_down") << 0 << false;
    QTest::newRow("finished") << QStringLiteral("finished") << false << QStringLiteral("finished") << -1 << true;
    // The race is started but no kart ever passes, so after its end it shows as idle with empty
    // standings, not as finished.
    QTest::newRow("ended without a pass")
        << QStringLiteral("no pass") << false << QStringLiteral("idle") << -1 << false;
}

// The phase of the race as the phones read it: the cool-down and a finished race are told from a
// running race and from no race at all.
void TestLiveWebServer::racePhases()
{
    QFETCH(QString, phase);
    QFETCH(bool, running);
    QFETCH(QString, shown);
    QFETCH(int, coolDownLeft);
    QFETCH(bool, ended);

    WebFixture f;
    // minuty and Ed_Prodleva give the 10-minute race and the 30 s cool-down that the data column
    // describes.
    f.track.minuty = 10;
    f.track.Ed_Prodleva = 30;
    if (phase != QLatin1String("before")) {
        f.engine->startButton();
        if (phase != QLatin1String("no pass")) {
            f.addLap(5, 0, 2000);
            f.addLap(5, 1, 41000);
        }
    }
    if (phase == QLatin1String("running")) {
        // Five seconds before the planned end, the race is still running with no cool-down.
        f.clock.set(f.engine->state().PlannedEnd - 5000);
    } else if (phase == QLatin1String("stop") || phase == QLatin1String("stop twice")) {
        // STOP is pressed 4 minutes into the race, well before the planned end. The cool-down
        // still starts, and RaceRunning stays true.
        f.clock.advance(hms(0, 4, 0));
        f.engine->stopButton();
        f.tickCoolDown(5);
        if (phase == QLatin1String("stop twice"))
            f.engine->stopRace(0);
    } else if (phase != QLatin1String("before")) {
        // The alarm check at the planned end starts the cool-down, and the ticks then use up part
        // or all of it.
        f.clock.set(f.engine->state().PlannedEnd);
        f.engine->onAlarmCheck();
        f.tickCoolDown(phase == QLatin1String("cool-down") ? 12 : 30);
    }
    QCOMPARE(f.engine->state().RaceRunning, running);
    f.pushNow();

    const QJsonObject race = f.race().value(QStringLiteral("race")).toObject();
    QCOMPARE(race.value(QStringLiteral("running")).toBool(), running);
    QCOMPARE(race.value(QStringLiteral("phase")).toString(), shown);
    const QJsonValue coolDownEnd = race.value(QStringLiteral("cool_down_end"));
    if (coolDownLeft < 0) {
        QVERIFY(coolDownEnd.isNull());
    } else {
        // The expected cool_down_end is the clock's time now plus the seconds left, converted with
        // kMsPerSecond.
        QCOMPARE(QDateTime::fromString(coolDownEnd.toString(), Qt::ISODateWithMs),
            toQDateTime(f.clock.now() + coolDownLeft * kMsPerSecond));
    }
    const QJsonValue end = race.value(QStringLiteral("end"));
    if (ended)
        QCOMPARE(QDateTime::fromString(end.toString(), Qt::ISODateWithMs), toQDateTime(f.engine->state().EndTime));
    else
        QVERIFY(end.isNull());
    // A finished race keeps its results for the phones until the next start.
    QCOMPARE(f.race().value(QStringLiteral("standings")).toArray().isEmpty(),
        phase == QLatin1String("before") || phase == QLatin1String("no pass"));
}

// Every verb other than GET, on any path including /ws, must get an error status and leave the
// served JSON unchanged.
void TestLiveWebServer::readOnly_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::newRow("POST /api/race") << QByteArray("POST") << QStringLiteral("/api/race");
    QTest::newRow("PUT /api/race") << QByteArray("PUT") << QStringLiteral("/api/race");
    QTest::newRow("DELETE /") << QByteArray("DELETE") << QStringLiteral("/");
    QTest::newRow("POST /ws") << QByteArray("POST") << QStringLiteral("/ws");
}

void TestLiveWebServer::readOnly()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    WebFixture f;
    const QByteArray before = f.server->currentJson();
    const auto reply = f.request(verb, path);
    QVERIFY(reply.status >= 400);
    QCOMPARE(f.server->currentJson(), before);
}

void TestLiveWebServer::pushesReachEveryWebSocket()
{
    WebFixture f;
    QStringList messages, others, wrongPath;
    // Two clients on /ws are counted. The one on another path is closed and not counted.
    auto ws = f.openSocket(&messages);
    auto ws2 = f.openSocket(&others);
    auto bad = f.openSocket(&wrongPath, QStringLiteral("/jinde"));
    // A new client gets the race at once.
    QTRY_COMPARE(messages.size(), 1);
    QTRY_COMPARE(others.size(), 1);
    QTRY_VERIFY(bad->state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(f.server->clientCount(), 2);

    f.engine->startButton();
    f.addLap(7, 0, 1000);
    f.pushNow();
    QTRY_COMPARE(messages.size(), 2);
    f.addLap(7, 1, 39000);
    f.pushNow();
    QTRY_COMPARE(messages.size(), 3);
    QTRY_COMPARE(others.size(), 3);

    QList<int> seqs;
    for (const QString &m : messages)
        seqs.append(QJsonDocument::fromJson(m.toUtf8()).object().value(QStringLiteral("seq")).toInt());
    // Each client sees every version: seq 0 on connect, then 1 and 2 from the two pushes.
    QCOMPARE(seqs, QList<int>({ 0, 1, 2 }));
    const QJsonObject last = QJsonDocument::fromJson(messages.last().toUtf8()).object();
    QCOMPARE(
        last.value(QStringLiteral("standings")).toArray().first().toObject().value(QStringLiteral("laps")).toInt(), 1);
    // The push and /api/race are the same text.
    QCOMPARE(messages.last().toUtf8(), f.request("GET", QStringLiteral("/api/race")).body);

    // What a client sends changes nothing.
    const QByteArray before = f.server->currentJson();
    // A message that looks like race JSON is sent from a client. The server must ignore it.
    ws->sendTextMessage(QStringLiteral("{\"seq\": 99, \"standings\": []}"));
    QTest::qWait(50);
    QCOMPARE(f.server->currentJson(), before);

    ws2->close();
    QTRY_COMPARE(f.server->clientCount(), 1);
}

void TestLiveWebServer::slowWebSocketClientIsCut()
{
    // A send cap of 64 KiB: a client whose unsent data goes over it is cut.
    ServerLimits limits { 500, 60 * 1000 };
    limits.sendCap = 64 * 1024;
    WebFixture f(limits);
    // A raw client that upgrades and never reads again.
    QTcpSocket stuck;
    stuck.connectToHost(QHostAddress::LocalHost, quint16(f.port));
    QVERIFY(stuck.waitForConnected(5000));
    // The raw socket completes the WebSocket handshake. With a read buffer of 1 byte it then
    // barely reads, so the server's unsent data for it grows with each push.
    stuck.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    stuck.setReadBufferSize(1);
    QStringList messages;
    auto reader = f.openSocket(&messages);
    QTRY_COMPARE(f.server->clientCount(), 2);

    f.engine->startButton();
    QStringList names(99);
    // 99 karts, each with a 30-character name, make every push large, so the cap is reached in few
    // pushes.
    for (int kart = 1; kart <= 99; ++kart) {
        f.addLap(kart, 0, 1000 + kart);
        names[kart - 1] = QString(30, QChar(u'a' + kart % 26));
    }
    QVERIFY(f.engine->setDriverNames(names));
    int pushes = 0;
    // Push until the server drops one client, with at most 5000 pushes. Each qWait(1) lets the
    // event loop run so the server can send and notice the backlog.
    while (f.server->clientCount() == 2 && pushes < 5000) {
        f.pushNow();
        ++pushes;
        QTest::qWait(1);
    }
    QCOMPARE(f.server->clientCount(), 1);
    QVERIFY(f.server->errorLog.last().contains(QStringLiteral("limit")));
    // The stuck client is cut once, for "unsent". The reading client gets the first message plus
    // every push, so messages reaches pushes + 1.
    QCOMPARE(f.server->cutCount(QStringLiteral("unsent")), 1);
    // The reading client got every push.
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), pushes + 1, 10000);
}

void TestLiveWebServer::portInUse()
{
    WebFixture f;
    LiveWebServer second;
    // The fixture's server holds the port. A second server must fail to start, name the port in
    // lastError, and log a repeated failure only once.
    QVERIFY(!second.start(quint16(f.port)));
    QVERIFY(!second.isActive());
    QVERIFY(second.lastError().contains(QString::number(f.port)));
    QVERIFY(!second.start(quint16(f.port)));
    // The same reason is logged once.
    QCOMPARE(second.errorLog.size(), 1);
}

void TestLiveWebServer::qrCodeOfTheAddress()
{
    const QString url = LiveWebServer::pageAddress(QStringLiteral("192.168.1.20"), 8080);
    QCOMPARE(url, QStringLiteral("http://192.168.1.20:8080/"));
    const QImage qr = qrImage(url, 4);
    QVERIFY(!qr.isNull());
    QCOMPARE(qr.width(), qr.height());
    // Version 2 at level M holds this address: 25 modules and the quiet zone of 4 on each side.
    QCOMPARE(qr.width(), (25 + 8) * 4);
    // The quiet zone is white, the finder pattern's corner black.
    QCOMPARE(qr.pixel(0, 0), qRgb(255, 255, 255));
    // The quiet zone is 4 modules of 4 px each, so pixel (16, 16) is the first module of the
    // top-left finder pattern.
    QCOMPARE(qr.pixel(4 * 4, 4 * 4), qRgb(0, 0, 0));
}

void TestLiveWebServer::headAnswersWithoutBody_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("page") << QByteArray("/");
    QTest::newRow("race") << QByteArray("/api/race");
}

void TestLiveWebServer::headAnswersWithoutBody()
{
    QFETCH(QByteArray, path);
    WebFixture f;
    // Both requests close the connection, so each answer is complete once the server has closed.
    const QByteArray get = f.exchange("GET " + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    const QByteArray head = f.exchange("HEAD " + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(statusOf(get), 200);
    QCOMPARE(statusOf(head), 200);
    QVERIFY(!bodyOf(get).isEmpty());
    QVERIFY(bodyOf(head).isEmpty());
    // The same headers, the length of the body a GET gets included.
    QCOMPARE(head, get.left(get.size() - bodyOf(get).size()));
    QVERIFY(head.contains(QByteArray("Content-Length: " + QByteArray::number(bodyOf(get).size()) + "\r\n")));
}

void TestLiveWebServer::halfClosedClientGetsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("race") << QByteArray("GET /api/race HTTP/1.1\r\nHost: x\r\n\r\n") << 200;
    QTest::newRow("page, HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << 200;
    QTest::newRow("not found") << QByteArray("GET /x HTTP/1.1\r\n\r\n") << 404;
    // Even a malformed request gets its 400 when the client has already ended its side.
    QTest::newRow("malformed") << QByteArray("nonsense\r\n\r\n") << 400;
}

void TestLiveWebServer::halfClosedClientGetsTheAnswer()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    WebFixture f;
    // As `printf ... | nc -N` does: the request, then the client's end of file at once.
    for (int i = 0; i < 10; ++i) {
        // Each round sends the request and ends the client's side at once. The server must still
        // answer before it closes.
        const QByteArray answer = f.exchange(request, true);
        QCOMPARE(statusOf(answer), status);
        if (status == 200 && request.contains("/api/race"))
            QCOMPARE(bodyOf(answer), f.server->currentJson());
    }
    // Every half-closed connection must be gone from the server afterwards.
    QTRY_COMPARE(f.server->connectionCount(), 0);
}

void TestLiveWebServer::requestCaps_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("bodyBytes"); // sent after the head
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("cause");

    QTest::newRow("long request line") << "GET /" + QByteArray(300, 'a') + " HTTP/1.1\r\n\r\n"
                                       << qint64(0) << 414 << "request";
    QTest::newRow("long header") << "GET / HTTP/1.1\r\nX: " + QByteArray(2000, 'a') + "\r\n\r\n"
                                 << qint64(0) << 431 << "request";
    // A header of 4 MiB with no line end must fail at the 1024-byte header cap, not when the line
    // ends.
    QTest::newRow("header without end") << "GET / HTTP/1.1\r\nX: " + QByteArray(4 << 20, 'a') << qint64(0) << 431
                                        << "request";
    QTest::newRow("body over the cap") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 2001\r\n\r\n") << qint64(2001)
                                       << 413 << "request";
    // Only 4 MiB of the announced 256 MB is sent. The 413 comes from the announced length.
    QTest::newRow("256 MB body announced")
        << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 268435456\r\n\r\n") << qint64(4 << 20) << 413 << "request";
    // The chunked case and the case at the cap have no cause, so they are not checked as cuts. The
    // POST of exactly 2000 bytes is read through and skipped, and then answered with 405.
    QTest::newRow("chunked body") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << qint64(1000)
                                  << 501 << "";
    QTest::newRow("body at the cap is skipped") << QByteArray("POST /api/race HTTP/1.1\r\nContent-Length: 2000\r\n"
                                                              "Connection: close\r\n\r\n")
                                                << qint64(2000) << 405 << "";
}

void TestLiveWebServer::requestCaps()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, bodyBytes);
    QFETCH(int, status);
    QFETCH(QString, cause);

    HttpRequestParser::Limits caps;
    caps.maxRequestLine = 256;
    caps.maxHeaderBytes = 1024;
    caps.maxBody = 2000;
    WebFixture f(ServerLimits { 500, 60 * 1000 }, caps);
    RawSocket s;
    QVERIFY(s.connectTo(quint16(f.port)));
    // The server may close before the client has sent everything; what matters is its answer.
    s.sendAll(head + QByteArray(bodyBytes, 'b'), 10000);
    QVERIFY(s.waitForClose(10000));
    QCOMPARE(statusOf(s.received()), status);
    QVERIFY(s.received().contains("Connection: close\r\n"));
    if (!cause.isEmpty()) {
        // A cut is counted once under its cause, and the log line names the status sent.
        QCOMPARE(f.server->cutCount(cause), 1);
        QVERIFY(f.server->errorLog.last().contains(QString::number(status)));
    }
    QTRY_COMPARE(f.server->connectionCount(), 0);
    // The server still answers others.
    QCOMPARE(statusOf(f.exchange("GET /api/race HTTP/1.1\r\nConnection: close\r\n\r\n")), 200);
}

void TestLiveWebServer::pipelinedRequestsWaitForTheClient()
{
    ServerLimits limits { 500, 60 * 1000 };
    limits.sendCap = 256 * 1024;
    limits.maxUnanswered = 2;
    WebFixture f(limits);
    const int count = 3000;
    QByteArray requests;
    for (int i = 0; i < count; ++i)
        requests += "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray one = f.exchange("GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(statusOf(one), 200);
    // The same answer on a connection that stays open: "keep-alive" instead of "close".
    const qint64 answerSize = one.size() + 5;
    QVERIFY(answerSize > 1000);
    // The answers together are far more than the unsent cap: a server that answered all of them
    // at once would have to cut the client.
    QVERIFY(answerSize * count > 20 * limits.sendCap);

    RawSocket s;
    QVERIFY(s.connectTo(quint16(f.port), 4096));
    qsizetype sent = 0;
    // The client writes what the kernel takes and reads nothing for a while.
    (void)QTest::qWaitFor(
        [&] {
            const qint64 n = s.send(requests.sliced(sent));
            if (n > 0)
                sent += n;
            return sent == requests.size();
        },
        1000);
    // After a second of writing without reading, the client has not been cut and is still the only
    // connection. The server holds back the pipelined requests rather than queueing every answer.
    QCOMPARE(f.server->cutCount(QStringLiteral("unsent")), 0);
    QCOMPARE(f.server->connectionCount(), 1);
    // Now it reads: every request is answered, in order, none lost.
    const bool all = (QTest::qWaitFor(
        [&] {
            if (sent < requests.size()) {
                const qint64 n = s.send(requests.sliced(sent));
                if (n > 0)
                    sent += n;
            }
            s.readAvailable();
            return s.received().size() >= answerSize * count || s.isClosed();
        },
        20000));
    QVERIFY(all);
    // Every one of the 3000 requests gets its own 200, and the connection stays open.
    QCOMPARE(s.received().count("HTTP/1.1 200 OK"), count);
    QVERIFY(!s.isClosed());
    QCOMPARE(f.server->cutCount(QStringLiteral("unsent")), 0);
}

void TestLiveWebServer::fullServerClosesTheOldestIdle()
{
    // At most 3 connections.
    WebFixture f(ServerLimits { 3, 60 * 1000 });
    RawSocket a, b, c;
    for (RawSocket *s : { &a, &b, &c }) {
        QVERIFY(s->connectTo(quint16(f.port)));
        QTRY_VERIFY(f.server->connectionCount() == (s == &a ? 1 : s == &b ? 2 : 3));
        // The clock moves 1 s between connects, so a, b and c have different idle ages.
        f.clock.advance(1000);
    }
    // b has asked something since: a is the one idle for longest.
    QVERIFY(b.sendAll("GET /api/race HTTP/1.1\r\n\r\n"));
    QVERIFY(b.waitForBytes(1));

    RawSocket d;
    // The fourth connection must close a, the oldest idle connection. b's answered request makes
    // it the newest.
    QVERIFY(d.connectTo(quint16(f.port)));
    QVERIFY(a.waitForClose());
    QVERIFY(d.sendAll("GET /api/race HTTP/1.1\r\nConnection: close\r\n\r\n"));
    QVERIFY(d.waitForClose());
    QCOMPARE(statusOf(d.received()), 200);
    QVERIFY(!b.isClosed());
    QCOMPARE(f.server->cutCount(QStringLiteral("full")), 1);
    // d's connection is gone once the server has seen it close.
    QTRY_COMPARE(f.server->connectionCount(), 2);

    // Every connection is in the middle of a request: a new client is refused, cleanly.
    RawSocket e;
    QVERIFY(e.connectTo(quint16(f.port)));
    QTRY_COMPARE(f.server->connectionCount(), 3);
    for (RawSocket *s : { &b, &c, &e })
        QVERIFY(s->sendAll("GET /api/ra"));
    QTest::qWait(50);
    RawSocket g;
    QVERIFY(g.connectTo(quint16(f.port)));
    const bool gClosed = g.waitForClose();
    QVERIFY(gClosed);
    QCOMPARE(statusOf(g.received()), 503);
    QVERIFY(!g.wasReset());
    QCOMPARE(f.server->cutCount(QStringLiteral("full")), 2);
    // Logged once per cause, not per connection.
    QCOMPARE(f.server->errorLog.size(), 1);
    for (RawSocket *s : { &b, &c, &e })
        s->readAvailable();
    QVERIFY(!b.isClosed() && !c.isClosed() && !e.isClosed());
}

void TestLiveWebServer::phonesStayWhileIdleConnectionsFlood()
{
    // At most 3 connections, and one of them is a phone that stays on /ws.
    WebFixture f(ServerLimits { 3, 60 * 1000 });
    QStringList messages;
    auto phone = f.openSocket(&messages);
    QTRY_COMPARE(f.server->clientCount(), 1);
    f.clock.advance(30 * 1000);
    // Idle connections keep coming: they make room for each other, the phone stays.
    std::vector<std::unique_ptr<RawSocket>> flood;
    for (int i = 0; i < 10; ++i) {
        flood.push_back(std::make_unique<RawSocket>());
        QVERIFY(flood.back()->connectTo(quint16(f.port)));
        // The first two raw connections fill the server to 3. From then on each new one must close
        // an idle raw connection, never the phone, which makes 8 cuts for i from 2 to 9.
        if (i < 2)
            QTRY_COMPARE(f.server->connectionCount(), i + 2);
        else
            QTRY_COMPARE(f.server->cutCount(QStringLiteral("full")), i - 1);
        f.clock.advance(100);
    }
    QCOMPARE(f.server->clientCount(), 1);
    QCOMPARE(phone->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(f.server->cutCount(QStringLiteral("full")), 8);
    f.pushNow();
    // The phone still gets pushes: its first message, then this one.
    QTRY_COMPARE(messages.size(), 2);
}

void TestLiveWebServer::idleConnectionsAreClosed()
{
    // Connections idle for 30 s are closed.
    WebFixture f(ServerLimits { 500, 30 * 1000 });
    RawSocket quiet, asking, slow;
    for (RawSocket *s : { &quiet, &asking, &slow })
        QVERIFY(s->connectTo(quint16(f.port)));
    QTRY_COMPARE(f.server->connectionCount(), 3);
    f.clock.advance(20 * 1000);
    // At 20 s, asking gets an answer, and that restarts its idle time.
    QVERIFY(asking.sendAll("GET /api/race HTTP/1.1\r\n\r\n"));
    QVERIFY(asking.waitForBytes(1));
    // A head sent a byte at a time does not keep a connection alive: only answered requests do.
    QVERIFY(slow.sendAll("GET / HTTP/1.1\r\nX-A: 1\r\n"));
    QTest::qWait(20);
    f.clock.advance(10 * 1000);
    // At 30 s, quiet and slow have been idle for 30 s and are closed. asking has been idle for
    // only 10 s since its answer and stays.
    f.server->checkConnections();
    QVERIFY(quiet.waitForClose());
    QVERIFY(slow.waitForClose());
    QTest::qWait(20);
    asking.readAvailable();
    QVERIFY(!asking.isClosed());
    QCOMPARE(f.server->cutCount(QStringLiteral("idle")), 2);
    // Two idle cuts produce one log line.
    QCOMPARE(f.server->errorLog.size(), 1);
    f.clock.advance(20 * 1000);
    // Another 20 s makes 30 s since asking's answer, so it is closed too.
    f.server->checkConnections();
    QVERIFY(asking.waitForClose());
    QTRY_COMPARE(f.server->connectionCount(), 0);
}

void TestLiveWebServer::quietWebSocketIsPingedThenClosed()
{
    WebFixture f(ServerLimits { 500, 30 * 1000 });
    QStringList messages, others;
    auto live = f.openSocket(&messages);
    QTRY_COMPARE(f.server->clientCount(), 1);
    // A client that completes the handshake and then never answers a ping.
    RawSocket mute;
    QVERIFY(mute.connectTo(quint16(f.port)));
    QVERIFY(mute.sendAll("GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"));
    QTRY_COMPARE(f.server->clientCount(), 2);
    // The mute client may not have read the 101 answer yet, so empty is accepted.
    QVERIFY(mute.received().isEmpty() || mute.received().startsWith("HTTP/1.1 101"));

    // At 16 s both WebSocket clients are pinged. The live client answers the ping; the mute one
    // never does.
    f.clock.advance(16 * 1000);
    f.server->checkConnections(); // pings both
    QTest::qWait(100); // the live client's pong comes back
    f.clock.advance(16 * 1000);
    // At 32 s only the client that gave no pong is closed, counted once as "idle".
    f.server->checkConnections();
    QTRY_COMPARE(f.server->clientCount(), 1);
    QVERIFY(mute.waitForClose());
    QCOMPARE(live->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(f.server->cutCount(QStringLiteral("idle")), 1);
}

QTEST_GUILESS_MAIN(TestLiveWebServer)
#include "tst_livewebserver.moc"
