#include "monitors/monitorsettings.h"
#include "support/racefixture.h"
#include "web/livewebserver.h"
#include "web/qrimage.h"
#include "web/racejson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <memory>

using namespace lapora;
using Output = RaceOutputs::Output;

namespace {

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

// A race engine and the web server over it on a free port.
struct WebFixture : RaceFixture {
    WebFixture()
    {
        track.nazev = QStringLiteral("Hala \"Sever\" <Brno>");
        server = std::make_unique<LiveWebServer>(
            [this] { return RaceJson::build(engine->state(), engine->data(), track.nazev, monitor3, clock.now(), 0); });
        port = freePort();
        if (!server->start(quint16(port)))
            qFatal("web server did not start");
    }

    struct Reply {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };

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

    QJsonObject race() { return QJsonDocument::fromJson(request("GET", QStringLiteral("/api/race")).body).object(); }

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
};

} // namespace

class TestLiveWebServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesThePage();
    void raceJson();
    void ordering_data();
    void ordering();
    void readOnly_data();
    void readOnly();
    void pushesFollowTheRaceWithSequence();
    void slowWebSocketClientIsCut();
    void portInUse();
    void qrCodeOfTheAddress();
};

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
    f.addLap(5, 0, 2000);
    f.addLap(5, 1, 41250);
    f.addLap(5, 2, 40100);
    f.addLap(9, 0, 2500);
    f.addLap(9, 1, 43000);
    f.addLap(3, 0, 3000);
    QStringList names(99);
    names[4] = QStringLiteral("Jiří \"Rychlý\" <b>Novák</b>");
    QVERIFY(f.engine->setDriverNames(names));
    f.server->pushNow();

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

    // Kart 5: 2 laps (best 40 s); kart 9: 3 laps (best 42 s); kart 3: zero pass only.
    QTest::newRow("laps and time") << 0 << true << QList<int> { 9, 5, 3 };
    QTest::newRow("laps and time, no zero passes") << 0 << false << QList<int> { 9, 5 };
    QTest::newRow("best lap") << 1 << true << QList<int> { 5, 9, 3 };
}

void TestLiveWebServer::ordering()
{
    QFETCH(int, ordering);
    QFETCH(bool, zeroPasses);
    QFETCH(QList<int>, karts);

    WebFixture f;
    f.monitor3.R_html_poradi3 = ordering;
    f.monitor3.ch_html_nulprujezd3 = zeroPasses;
    f.engine->startButton();
    for (int kart : { 5, 9, 3 })
        f.addLap(kart, 0, 2000);
    f.addLap(5, 1, 40000);
    f.addLap(5, 2, 45000);
    for (int lap = 1; lap <= 3; ++lap)
        f.addLap(9, lap, 42000 + lap);
    f.server->pushNow();
    QList<int> got;
    for (const QJsonValue &r : f.race().value(QStringLiteral("standings")).toArray())
        got.append(r.toObject().value(QStringLiteral("kart")).toInt());
    QCOMPARE(got, karts);
}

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
    QCOMPARE(f.server->seq(), 0);
}

void TestLiveWebServer::pushesFollowTheRaceWithSequence()
{
    WebFixture f;
    QStringList messages, others, wrongPath;
    auto ws = f.openSocket(&messages);
    auto ws2 = f.openSocket(&others);
    auto bad = f.openSocket(&wrongPath, QStringLiteral("/jinde"));
    // A new client gets the race at once.
    QTRY_COMPARE(messages.size(), 1);
    QTRY_COMPARE(others.size(), 1);
    QTRY_VERIFY(bad->state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(f.server->clientCount(), 2);

    QVERIFY(f.server->isOn(Output::TcpServer1));
    QVERIFY(!f.server->isOn(Output::HtmlMonitor3));
    f.engine->startButton();
    f.addLap(7, 0, 1000);
    // Both TCP outputs of one pass: one push.
    f.server->refresh(Output::TcpServer1, true);
    f.server->refresh(Output::TcpServer2, true);
    QTRY_COMPARE(messages.size(), 2);
    f.addLap(7, 1, 39000);
    f.server->refresh(Output::TcpServer1, true);
    QTRY_COMPARE(messages.size(), 3);
    QTRY_COMPARE(others.size(), 3);
    QTest::qWait(50);
    QCOMPARE(messages.size(), 3);

    QList<int> seqs;
    for (const QString &m : messages)
        seqs.append(QJsonDocument::fromJson(m.toUtf8()).object().value(QStringLiteral("seq")).toInt());
    QCOMPARE(seqs, QList<int>({ 0, 1, 2 }));
    const QJsonObject last = QJsonDocument::fromJson(messages.last().toUtf8()).object();
    QCOMPARE(
        last.value(QStringLiteral("standings")).toArray().first().toObject().value(QStringLiteral("laps")).toInt(), 1);
    // The push and /api/race are the same text.
    QCOMPARE(messages.last().toUtf8(), f.request("GET", QStringLiteral("/api/race")).body);

    // What a client sends changes nothing.
    ws->sendTextMessage(QStringLiteral("{\"seq\": 99, \"standings\": []}"));
    QTest::qWait(50);
    QCOMPARE(f.server->seq(), 2);

    ws2->close();
    QTRY_COMPARE(f.server->clientCount(), 1);
}

void TestLiveWebServer::slowWebSocketClientIsCut()
{
    WebFixture f;
    f.server->setSendCap(64 * 1024);
    // A raw client that upgrades and never reads again.
    QTcpSocket stuck;
    stuck.connectToHost(QHostAddress::LocalHost, quint16(f.port));
    QVERIFY(stuck.waitForConnected(5000));
    stuck.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    stuck.setReadBufferSize(1);
    QStringList messages;
    auto reader = f.openSocket(&messages);
    QTRY_COMPARE(f.server->clientCount(), 2);

    f.engine->startButton();
    QStringList names(99);
    for (int kart = 1; kart <= 99; ++kart) {
        f.addLap(kart, 0, 1000 + kart);
        names[kart - 1] = QString(30, QChar(u'a' + kart % 26));
    }
    QVERIFY(f.engine->setDriverNames(names));
    int pushes = 0;
    while (f.server->clientCount() == 2 && pushes < 5000) {
        f.server->pushNow();
        ++pushes;
        QTest::qWait(1);
    }
    QCOMPARE(f.server->clientCount(), 1);
    QVERIFY(f.server->errorLog.last().contains(QStringLiteral("limit")));
    // The reading client got every push.
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), pushes + 1, 10000);
}

void TestLiveWebServer::portInUse()
{
    WebFixture f;
    LiveWebServer second([] { return QJsonObject(); });
    QVERIFY(!second.start(quint16(f.port)));
    QVERIFY(!second.isActive());
    QVERIFY(second.lastError().contains(QString::number(f.port)));
    QVERIFY(!second.start(quint16(f.port)));
    // The same reason is logged once.
    QCOMPARE(second.errorLog.size(), 1);
    QVERIFY(!second.isOn(Output::TcpServer1));
}

void TestLiveWebServer::qrCodeOfTheAddress()
{
    const QString url = LiveWebServer::pageAddress(QStringLiteral("192.168.1.20"), 8080);
    QCOMPARE(url, QStringLiteral("http://192.168.1.20:8080/"));
    const QImage qr = QrImage(url, 4);
    QVERIFY(!qr.isNull());
    QCOMPARE(qr.width(), qr.height());
    // Version 2 at level M holds this address: 25 modules and the quiet zone of 4 on each side.
    QCOMPARE(qr.width(), (25 + 8) * 4);
    // The quiet zone is white, the finder pattern's corner black.
    QCOMPARE(qr.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(qr.pixel(4 * 4, 4 * 4), qRgb(0, 0, 0));
}

QTEST_GUILESS_MAIN(TestLiveWebServer)
#include "tst_livewebserver.moc"
