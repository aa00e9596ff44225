// The results site on a chain of two tracks uploaded to a real PostgreSQL (the test command's
// cluster): its pages and JSON over HTTP, the driver search without case and accents, requests
// that try to smuggle SQL or markup, the cache, the connection limits and the executable.

#include "portal/portalchain.h"
#include "portal/portallistener.h"
#include "portal/portalpages.h"
#include "portal/portalserver.h"
#include "portal/portalsite.h"
#include "support/rawsocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

// Runs the results site against a database seeded by the two-track chain fixture and checks it
// from outside, as a browser or script would. Each test sends HTTP requests through get(), or raw
// bytes through RawSocket, to one PortalServer started in initTestCase. It compares status,
// content type and the JSON or HTML body with values derived from the fixture's lap formula. The
// chain, site and server live for the whole run and slots run in declaration order, so rows added
// by one test (TOP 10 entries, an extra race) are visible to the tests after it. The
// connection-limit and missing-archive tests build their own server or site, and the last test
// starts the built program as a separate process.
struct Reply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

Reply get(quint16 port, const QString &pathAndQuery)
{
    // A new manager per request keeps calls independent. The reply is read only after it finishes
    // or the ten-second wait ends.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + pathAndQuery));
    QNetworkReply *reply = manager.get(request);
    // qWaitFor keeps processing events while it waits, so a server on this thread can still accept
    // and answer. On timeout only a warning is printed, and the status read below is then 0
    // because the attribute is empty.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
        qWarning("no answer to %s", qPrintable(pathAndQuery));
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.body = reply->readAll();
    reply->deleteLater();
    return r;
}

// Keeps the order of the array, so a comparison of the result also checks the site's ordering.
QStringList names(const QJsonArray &drives)
{
    QStringList out;
    for (const QJsonValue &v : drives)
        out.append(v.toObject().value(QStringLiteral("driver")).toString());
    return out;
}

// Lap times become decimal strings so whole rankings can be compared as one QStringList. An entry
// without bestLapMs yields "0".
QStringList laps(const QJsonArray &drives)
{
    QStringList out;
    for (const QJsonValue &v : drives)
        out.append(QString::number(v.toObject().value(QStringLiteral("bestLapMs")).toInt()));
    return out;
}

} // namespace

class TestPortal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        // Without the test cluster nothing can be seeded, so the whole run stops here.
        if (!TestPgCluster::available(&why))
            QFAIL(qPrintable(why));
        m_chain = std::make_unique<PortalChain>();
        m_site = std::make_unique<PortalSite>(m_chain->conninfo());
        QString error;
        QVERIFY2(m_site->open(&error), qPrintable(error));
        // The site's today is fixed before any request, so the best-laps page without a date and
        // its day, week and month windows always give the same answer.
        m_site->setToday(QDate(2026, 12, 7));
        m_server = std::make_unique<PortalServer>(*m_site);
        // Port 0 lets the system pick a free port, which is read back from the server after start.
        QVERIFY2(m_server->start(0, &error), qPrintable(error));
        m_port = m_server->port();
    }
    void cleanupTestCase()
    {
        // Torn down in reverse order of creation: the server answers through the site, and the
        // site reads the chain's database, which the chain's destructor drops.
        m_server.reset();
        m_site.reset();
        m_chain.reset();
    }

    void trackDayAndRaceJson();
    void pages();
    void search_data();
    void search();
    void bestLapsAndTop10();
    void unknownThings_data();
    void unknownThings();
    void injectionRefused_data();
    void injectionRefused();
    void cacheFollowsTheArchive();
    void connectionLimits();
    void archiveAway();
    void executable();

private:
    std::unique_ptr<PortalChain> m_chain;
    std::unique_ptr<PortalSite> m_site;
    std::unique_ptr<PortalServer> m_server;
    quint16 m_port = 0;
};

void TestPortal::trackDayAndRaceJson()
{
    const Reply tracks = get(m_port, QStringLiteral("/api/tracks"));
    QCOMPARE(tracks.status, 200);
    QVERIFY(tracks.contentType.startsWith("application/json"));
    const QJsonArray list = tracks.json().value(QStringLiteral("tracks")).toArray();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].toObject().value(QStringLiteral("code")).toString(), QStringLiteral("BRNO1"));
    // BRNO1 was seeded with three races.
    QCOMPARE(list[0].toObject().value(QStringLiteral("races")).toInt(), 3);
    QCOMPARE(list[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Praha Letňany"));
    QCOMPARE(list[1].toObject().value(QStringLiteral("lastDay")).toString(), QStringLiteral("2026-12-10"));
    // Each track's best lap ever: kart 1 of its race 1.
    QCOMPARE(laps(tracks.json().value(QStringLiteral("records")).toArray()), QStringList({ "31010", "31010" }));

    const Reply days = get(m_port, QStringLiteral("/api/days?track=BRNO1"));
    QCOMPARE(days.status, 200);
    const QJsonArray dayList = days.json().value(QStringLiteral("days")).toArray();
    // BRNO1's races fall on two distinct days, newest day first, so index 1 is the day holding
    // races 1 and 2.
    QCOMPARE(dayList.size(), 2);
    QCOMPARE(dayList[0].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-07"));
    QCOMPARE(dayList[1].toObject().value(QStringLiteral("races")).toInt(), 2);

    const Reply races = get(m_port, QStringLiteral("/api/races?track=BRNO1&date=2026-12-05"));
    QCOMPARE(races.status, 200);
    const QJsonArray raceList = races.json().value(QStringLiteral("races")).toArray();
    QCOMPARE(raceList.size(), 2);
    // raceIds holds BRNO1's ids first, in seeding order, so index 0 is BRNO1 race 1.
    QCOMPARE(raceList[0].toObject().value(QStringLiteral("raceId")).toString(), m_chain->raceIds[0]);
    QCOMPARE(raceList[1].toObject().value(QStringLiteral("number")).toInt(), 2);
    QCOMPARE(raceList[1].toObject().value(QStringLiteral("start")).toString(), QStringLiteral("11:00:00"));
    // The expected winner is kart 1's driver. All karts drive four laps, and each of kart 1's laps
    // is 10 ms faster than kart 2's.
    QCOMPARE(raceList[1].toObject().value(QStringLiteral("winner")).toString(), QStringLiteral("Petr Malý"));
    // For race 2, kart 1, lap 2: 30000 + 2000 + 10 = 32010 ms.
    QCOMPARE(raceList[1].toObject().value(QStringLiteral("bestLapMs")).toInt(), PortalChain::lapMs(2, 1, 2));
    QCOMPARE(raceList[1].toObject().value(QStringLiteral("karts")).toInt(), 3);
    // A day of the other track is not this track's.
    QCOMPARE(get(m_port, QStringLiteral("/api/races?track=BRNO1&date=2026-12-10"))
                 .json()
                 .value(QStringLiteral("races"))
                 .toArray()
                 .size(),
        0);

    // Index 3 is the first PRAHA race, after BRNO1's three ids.
    const Reply race = get(m_port, QStringLiteral("/api/race/PRAHA/") + m_chain->raceIds[3]);
    QCOMPARE(race.status, 200);
    const QJsonObject r = race.json();
    QCOMPARE(r.value(QStringLiteral("track")).toString(), QStringLiteral("PRAHA"));
    QCOMPARE(r.value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-05"));
    const QJsonArray karts = r.value(QStringLiteral("karts")).toArray();
    QCOMPARE(karts.size(), 3);
    // Positions match kart numbers because every lap time grows by 10 ms per kart number.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject k = karts[i].toObject();
        QCOMPARE(k.value(QStringLiteral("position")).toInt(), i + 1);
        QCOMPARE(k.value(QStringLiteral("kart")).toInt(), i + 1);
        QCOMPARE(k.value(QStringLiteral("laps")).toInt(), 4);
        // Lap 2 is the best lap because it lacks the 400 + lap extra the other laps carry.
        QCOMPARE(k.value(QStringLiteral("bestLap")).toInt(), 2);
        QCOMPARE(k.value(QStringLiteral("bestLapMs")).toInt(), PortalChain::lapMs(1, i + 1, 2));
        const QJsonArray lapMs = k.value(QStringLiteral("lapMs")).toArray();
        QCOMPARE(lapMs.size(), 5); // the zero lap and four laps
        QCOMPARE(lapMs[0].toInt(), 5000);
        // Index equals the lap number because index 0 holds the zero lap. For kart 1: 31000 + 10 +
        // 403 = 31413.
        QCOMPARE(lapMs[3].toInt(), PortalChain::lapMs(1, i + 1, 3));
    }
    QCOMPARE(karts[0].toObject().value(QStringLiteral("driver")).toString(), QStringLiteral("Jan Novák"));
    const QJsonArray pits = r.value(QStringLiteral("pits")).toArray();
    QCOMPARE(pits.size(), 1);
    // The fixture's pit entry is five minutes after the race start. PRAHA race 1 starts at 10:30,
    // giving 10:35:00.000.
    QCOMPARE(pits[0].toObject().value(QStringLiteral("entry")).toString(), QStringLiteral("10:35:00.000"));
    QCOMPARE(pits[0].toObject().value(QStringLiteral("direction")).toString(), QStringLiteral("IN"));
}

void TestPortal::pages()
{
    const Reply home = get(m_port, QStringLiteral("/"));
    QCOMPARE(home.status, 200);
    QVERIFY(home.contentType.startsWith("text/html"));
    // The pages are declared Czech; the expected texts below are Czech too.
    QVERIFY(home.text().contains(QStringLiteral("<html lang=\"cs\">")));
    QVERIFY(home.text().contains(QStringLiteral("href=\"/trat/BRNO1\">Hala Brno")));
    QVERIFY(home.text().contains(QStringLiteral("Praha Letňany — poslední závod 10. 12. 2026")));
    // No outside asset: nothing is loaded from another address.
    QVERIFY(!home.text().contains(QStringLiteral("src=")));
    QVERIFY(!home.text().contains(QStringLiteral("href=\"http")));
    QVERIFY(!home.text().contains(QStringLiteral("<script")));

    const Reply track = get(m_port, QStringLiteral("/trat/BRNO1"));
    QCOMPARE(track.status, 200);
    // The race count uses the plural form for two races and the singular for one.
    QVERIFY(track.text().contains(QStringLiteral("href=\"/trat/BRNO1/2026-12-05\">5. 12. 2026 (2 závody)")));
    QVERIFY(track.text().contains(QStringLiteral("href=\"/trat/BRNO1/2026-12-07\">7. 12. 2026 (1 závod)")));

    const Reply day = get(m_port, QStringLiteral("/trat/BRNO1/2026-12-05"));
    QCOMPARE(day.status, 200);
    // Each race row links to its race page by track code and stored race id.
    QVERIFY(day.text().contains(QStringLiteral("href=\"/zavod/BRNO1/%1\">1.").arg(m_chain->raceIds[0])));
    QVERIFY(day.text().contains(QStringLiteral("href=\"/zavod/BRNO1/%1\">2.").arg(m_chain->raceIds[1])));

    // The race: a driver's name that is markup is shown as text; the standings, the laps with
    // each kart's best marked, the chart with a line per kart, the PIT visit.
    const Reply race = get(m_port, QStringLiteral("/zavod/BRNO1/") + m_chain->raceIds[0]);
    QCOMPARE(race.status, 200);
    const QString html = race.text();
    // The third driver of BRNO1 race 1 is named as markup. It must not appear raw, only
    // entity-escaped.
    QVERIFY(!html.contains(QStringLiteral("<script>alert(1)")));
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    QVERIFY(html.contains(QStringLiteral("Eva Dvořáková")));
    // Captures the kart number and the text of every cell marked as a kart's best lap.
    static const QRegularExpression best(QStringLiteral("<td class=\"n best\" data-kart=\"(\\d+)\"[^>]*>([^<]*)</td>"));
    QStringList marked;
    for (const QRegularExpressionMatch &m : best.globalMatch(html))
        marked.append(m.captured(1) + u'=' + m.captured(2));
    // Best laps shown in seconds with a decimal comma: 31010 ms is shown as "31,010".
    QCOMPARE(marked, QStringList({ "1=31,010", "2=31,020", "3=31,030" }));
    // One chart line per kart, and the race has three karts.
    QCOMPARE(html.count(QStringLiteral("<polyline class=\"kart\"")), 3);
    QVERIFY(html.contains(QStringLiteral("<h2>PIT</h2>")));
    // BRNO1 race 1 starts at 10:00, so its pit entry is at 10:05:00.
    QVERIFY(html.contains(QStringLiteral("10:05:00")));
    QVERIFY(html.contains(QStringLiteral("name=\"viewport\"")));
}

void TestPortal::search_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("found"); // newest first
    // Three matches, newest race first. The capitals-only entry of BRNO1 race 2 (11:00) comes
    // first, then PRAHA race 1 (10:30), then BRNO1 race 1 (10:00).
    const QStringList novak { "JAN NOVAK", "Jan Novák", "Jan Novák" };
    QTest::newRow("without accents") << "novak" << novak;
    QTest::newRow("capitals with accents") << "NOVÁK" << novak;
    QTest::newRow("first name and part") << "jan nov" << novak;
    QTest::newRow("spaces around") << "  Novák " << novak;
    QTest::newRow("feminine form") << "dvorakova" << QStringList { "Eva Dvořáková" };
    QTest::newRow("háček and kroužek") << "ŠŤASTNÝ" << QStringList { "Ondřej Šťastný" };
    QTest::newRow("apostrophe") << "o'neill" << QStringList { "Jiří O'Neill" };
    // No seeded driver contains this name, so the list is empty and the page shows its not-found
    // text.
    QTest::newRow("nobody") << "zelenka" << QStringList {};
    // The LIKE wildcard is a letter here, never "anything".
    QTest::newRow("surname part") << "novotn" << QStringList { "Marek Novotný", "Karel Novotný" };
}

void TestPortal::search()
{
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    const Reply api
        = get(m_port, QStringLiteral("/api/search?name=") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
    QCOMPARE(api.status, 200);
    const QJsonArray results = api.json().value(QStringLiteral("results")).toArray();
    QStringList got = names(results);
    QCOMPARE(got, found);
    // The page finds the same, the name typed in a form ("+" for a space).
    QString formName = QString::fromLatin1(QUrl::toPercentEncoding(name, " "));
    formName.replace(u' ', u'+');
    const Reply page = get(m_port, QStringLiteral("/hledat?jmeno=") + formName);
    QCOMPARE(page.status, 200);
    for (const QString &driver : found)
        QVERIFY2(page.text().contains(PortalPages::escaped(driver)), qPrintable(driver));
    if (found.isEmpty())
        QVERIFY(page.text().contains(QStringLiteral("nenalezen")));
}

void TestPortal::bestLapsAndTop10()
{
    // The TOP 10 as the track sent it: its entries in effect, fastest first.
    const QString brno = m_chain->value(QStringLiteral("SELECT installation_id FROM lapora_installations "
                                                       "WHERE track_code = 'BRNO1'"));
    QString error;
    // Three rows are written straight into the table. Ranks run opposite to entry order, and the
    // third row is inactive even though it has the fastest lap, so only rank-ordered active rows
    // may come back.
    QVERIFY2(TestPgCluster::exec(m_chain->database,
                 QStringLiteral("INSERT INTO lapora_top10 (installation_id, entry, track_name, race_date, active, "
                                "rank, race_number, kart, lap_ms, driver_name) VALUES "
                                "('%1', 1, 'Hala Brno', '2026-11-02', true, 2, 4, 7, 29500, 'Rekordman'), "
                                "('%1', 2, 'Hala Brno', '2026-10-01', true, 1, 9, 3, 29400, 'Mistr'), "
                                "('%1', 3, 'Hala Brno', '2026-10-01', false, 3, 9, 4, 29000, 'Smazaný')")
                     .arg(brno),
                 &error),
        qPrintable(error));
    // Waits one key-check period plus a margin, so the site notices the new rows instead of
    // serving a cached answer.
    QTest::qWait(int(PortalSite::kKeyCheckMs) + 100);

    const Reply best = get(m_port, QStringLiteral("/api/best?track=BRNO1&date=2026-12-07"));
    QCOMPARE(best.status, 200);
    const QJsonObject o = best.json();
    QCOMPARE(names(o.value(QStringLiteral("top10")).toArray()), QStringList({ "Mistr", "Rekordman" }));
    // 7. 12. 2026 is a Monday: its week holds race 3 only, its month races 1 to 3.
    QCOMPARE(laps(o.value(QStringLiteral("day")).toArray()), QStringList({ "33010", "33020", "33030" }));
    QCOMPARE(laps(o.value(QStringLiteral("week")).toArray()), QStringList({ "33010", "33020", "33030" }));
    const QStringList month = laps(o.value(QStringLiteral("month")).toArray());
    // All three BRNO1 races by three karts make nine entries. The fastest is race 1 kart 1 (31010)
    // and the slowest race 3 kart 3 (33030).
    QCOMPARE(month.size(), 9);
    QCOMPARE(month.first(), QStringLiteral("31010"));
    QCOMPARE(month.last(), QStringLiteral("33030"));
    // Saturday 5. 12. belongs to the week before.
    QCOMPARE(laps(get(m_port, QStringLiteral("/api/best?track=BRNO1&date=2026-12-05"))
                      .json()
                      .value(QStringLiteral("week"))
                      .toArray())
                 .size(),
        6);

    // The page: without a day it shows the site's today (set to 7. 12. 2026 here).
    const Reply page = get(m_port, QStringLiteral("/trat/BRNO1/nejlepsi"));
    QCOMPARE(page.status, 200);
    // The heading shows the site's fixed today.
    QVERIFY(page.text().contains(QStringLiteral("<h2>Dne 7. 12. 2026</h2>")));
    QVERIFY(page.text().contains(QStringLiteral("Mistr")));
    // The inactive TOP 10 row never reaches the page.
    QVERIFY(!page.text().contains(QStringLiteral("Smazaný")));
}

void TestPortal::unknownThings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // RACE0 is not among the stored race ids, so the lookup finds nothing.
    QTest::newRow("race of another track") << "/api/race/PRAHA/RACE0" << 404;
    QTest::newRow("unknown track days") << "/api/days?track=OSTRAVA" << 404;
    QTest::newRow("unknown track races") << "/api/races?track=OSTRAVA&date=2026-12-05" << 404;
    QTest::newRow("unknown track page") << "/trat/OSTRAVA" << 404;
    QTest::newRow("unknown race page") << "/zavod/BRNO1/2612059999" << 404;
    QTest::newRow("unknown address") << "/admin" << 404;
    QTest::newRow("unknown api") << "/api/drop" << 404;
    // A missing or impossible parameter is a bad request (400), while an unknown track, race or
    // address is not found (404).
    QTest::newRow("races without a date") << "/api/races?track=BRNO1" << 400;
    QTest::newRow("impossible date") << "/api/races?track=BRNO1&date=2026-02-30" << 400;
    // A one-character name and an empty name are both refused.
    QTest::newRow("one letter") << "/api/search?name=n" << 400;
    QTest::newRow("empty search") << "/api/search?name=" << 400;
    // A repeated parameter is refused rather than one of its values being picked.
    QTest::newRow("parameter twice") << "/api/races?track=BRNO1&track=PRAHA&date=2026-12-05" << 400;
}

void TestPortal::unknownThings()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    const Reply r = get(m_port, path);
    QCOMPARE(r.status, status);
    // API errors come back as JSON that repeats the status. Page errors come back as an HTML page.
    if (path.startsWith(QLatin1String("/api/"))) {
        QVERIFY(r.contentType.startsWith("application/json"));
        QCOMPARE(r.json().value(QStringLiteral("status")).toInt(), status);
    } else {
        QVERIFY(r.text().contains(QStringLiteral("<html")));
    }
}

void TestPortal::injectionRefused_data()
{
    QTest::addColumn<QString>("path");
    // A well-formed race id, so each row below differs from a valid request only by its appended
    // suffix.
    const QString race = QStringLiteral("2612051000");
    const QString quote = QStringLiteral("%27%20OR%20%271%27%3D%271");
    const QString drop = QStringLiteral("%27%3B%20DELETE%20FROM%20lapora_races%3B%20--");
    QTest::newRow("races: track") << "/api/races?track=BRNO1" + quote + "&date=2026-12-05";
    QTest::newRow("races: date") << "/api/races?track=BRNO1&date=2026-12-05" + drop;
    QTest::newRow("race: track") << "/api/race/BRNO1" + drop + "/" + race;
    QTest::newRow("race: id") << "/api/race/BRNO1/" + race + quote;
    QTest::newRow("search: quote") << "/api/search?name=x" + quote;
    QTest::newRow("search: delete") << "/api/search?name=Nov" + drop;
    QTest::newRow("search: comment") << "/api/search?name=novak--";
    QTest::newRow("search: wildcard") << "/api/search?name=%25%25";
    QTest::newRow("search: markup") << "/api/search?name=%3Cscript%3E";
    QTest::newRow("days: track") << "/api/days?track=BRNO1" + drop;
    QTest::newRow("best: track") << "/api/best?track=BRNO1" + quote;
    QTest::newRow("best: date") << "/api/best?track=BRNO1&date=2026-12-07" + drop;
    QTest::newRow("page track") << "/trat/BRNO1" + drop;
    QTest::newRow("page day") << "/trat/BRNO1/2026-12-05" + drop;
    QTest::newRow("page race track") << "/zavod/BRNO1" + quote + "/" + race;
    QTest::newRow("page race id") << "/zavod/BRNO1/" + race + drop;
    QTest::newRow("page search") << "/hledat?jmeno=Nov" + drop;
    QTest::newRow("page best date") << "/trat/BRNO1/nejlepsi?datum=2026-12-07" + drop;
    // The "POST " prefix tells injectionRefused to send this row over a raw socket with the POST
    // method instead of GET.
    QTest::newRow("write method") << "POST /api/search?name=novak";
}

void TestPortal::injectionRefused()
{
    QFETCH(QString, path);
    // Row counts of four tables joined by '/', read before and after the request to show that
    // nothing was written or deleted.
    const QString counts = QStringLiteral("SELECT (SELECT count(*) FROM lapora_races) || '/' || "
                                          "(SELECT count(*) FROM lapora_karts) || '/' || "
                                          "(SELECT count(*) FROM lapora_laps) || '/' || "
                                          "(SELECT count(*) FROM lapora_installations)");
    const QString before = m_chain->value(counts);
    // Five races by three karts make 15 karts, and each kart has five laps (zero lap plus four),
    // making 75 laps, with 2 installations. These counts hold only because this slot runs before
    // cacheFollowsTheArchive uploads another race.
    QCOMPARE(before, QStringLiteral("5/15/75/2"));
    int status = 0;
    if (path.startsWith(QLatin1String("POST "))) {
        RawSocket socket;
        QVERIFY(socket.connectTo(m_port));
        // A complete request with a Host header and a two-byte body, so the refusal depends on the
        // method alone.
        QVERIFY(
            socket.sendAll("POST " + path.mid(5).toLatin1() + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"));
        QVERIFY(socket.waitForBytes(12));
        // The status line starts with "HTTP/1.1 " (9 bytes), so bytes 9 to 11 are the code. That
        // is why 12 bytes are awaited.
        status = socket.received().mid(9, 3).toInt();
    } else {
        status = get(m_port, path).status;
    }
    // Any 4xx is accepted; the test only requires a refusal.
    QVERIFY2(status >= 400 && status < 500, qPrintable(QString::number(status)));
    QCOMPARE(m_chain->value(counts), before);
}

void TestPortal::cacheFollowsTheArchive()
{
    // PRAHA's later day holds only its race 2.
    const QString path = QStringLiteral("/api/races?track=PRAHA&date=2026-12-10");
    QCOMPARE(get(m_port, path).json().value(QStringLiteral("races")).toArray().size(), 1);
    // Counters are read after the first request, so the five repeats below are measured on their
    // own.
    const int misses = m_site->cacheMisses();
    const int hits = m_site->cacheHits();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(get(m_port, path).json().value(QStringLiteral("races")).toArray().size(), 1);
    QCOMPARE(m_site->cacheMisses(), misses);
    // The five repeats are all served from the cache, with no new miss.
    QCOMPARE(m_site->cacheHits(), hits + 5);

    // Another race of that day reaches the archive: after the key's next check it is shown.
    QString error;
    // Uploads a one-kart race 3 to PRAHA on the same day. upload() appends its id to raceIds.
    QVERIFY2(m_chain->upload(QStringLiteral("PRAHA"), QStringLiteral("Praha Letňany"),
                 { { 2026, 12, 10, 16, 0, 3, { "Nový Jezdec" } } }, &error),
        qPrintable(error));
    QTest::qWait(int(PortalSite::kKeyCheckMs) + 100);
    const QJsonArray races = get(m_port, path).json().value(QStringLiteral("races")).toArray();
    QCOMPARE(races.size(), 2);
    // The new race starts at 16:00, after the 15:00 race, so it is second. Its only kart is the
    // winner.
    QCOMPARE(races[1].toObject().value(QStringLiteral("winner")).toString(), QStringLiteral("Nový Jezdec"));
    // Exactly one rebuild after the archive changed.
    QCOMPARE(m_site->cacheMisses(), misses + 1);
    // The new driver is found by the unaccented search as well.
    QCOMPARE(
        get(m_port, QStringLiteral("/api/search?name=novy")).json().value(QStringLiteral("results")).toArray().size(),
        1);
}

void TestPortal::connectionLimits()
{
    // A separate server on the shared site, with small caps, so the limits can be reached quickly.
    PortalListener::Limits limits;
    limits.maxConnections = 2;
    limits.idleTimeoutMs = 1500;
    limits.maxRequestBytes = 4096;
    PortalServer server(*m_site);
    server.setLimits(limits);
    QString error;
    QVERIFY2(server.start(0, &error), qPrintable(error));
    const quint16 port = server.port();

    // Full: a third connection is answered 503 and closed; the two held still get answers.
    RawSocket a, b, c;
    QVERIFY(a.connectTo(port));
    QVERIFY(b.connectTo(port));
    // QTRY waits until the listener has registered both connections before the third connects.
    QTRY_COMPARE(server.listener()->connectionCount(), 2);
    QVERIFY(c.connectTo(port));
    QVERIFY(c.waitForClose());
    QVERIFY(c.received().startsWith("HTTP/1.1 503"));
    // Cuts are counted per reason, so each limit can be checked on its own.
    QCOMPARE(server.listener()->cutCount(QStringLiteral("full")), 1);
    // 1.2 s is below the 1.5 s idle limit, so a and b are still open. After this request, a's last
    // activity is later than b's.
    QTest::qWait(1200);
    QVERIFY(a.sendAll("GET /api/tracks HTTP/1.1\r\nHost: x\r\n\r\n"));
    QVERIFY(a.waitForBytes(12));
    QVERIFY(a.received().startsWith("HTTP/1.1 200"));

    // Idle: closed after the idle time; the one in use 1.2 s later than the other goes at a later
    // check (the checks are a second apart).
    QVERIFY(b.waitForClose(4000));
    QCOMPARE(server.listener()->cutCount(QStringLiteral("idle")), 1);
    QVERIFY(a.waitForClose(4000));
    QTRY_COMPARE(server.listener()->connectionCount(), 0);

    // Too large: a request head past the cap is answered 413 and the connection closed, also
    // when it comes in pieces.
    RawSocket d;
    QVERIFY(d.connectTo(port));
    // The request head is left unterminated, and ~1512-byte header lines are added one at a time.
    // The head is 35 bytes, so it grows to 1547, 3059 and then 4571, passing the 4096 cap on the
    // third piece.
    QVERIFY(d.sendAll("GET /api/tracks HTTP/1.1\r\nHost: x\r\n"));
    for (int i = 0; i < 4; ++i) {
        QVERIFY(d.sendAll("X-Filler: " + QByteArray(1500, 'a') + "\r\n"));
        // The short pauses make the pieces arrive as separate reads, so the cap must be checked on
        // the accumulated head.
        QTest::qWait(50);
    }
    QVERIFY(d.waitForClose());
    QVERIFY(d.received().startsWith("HTTP/1.1 413"));
    QCOMPARE(server.listener()->cutCount(QStringLiteral("request")), 1);
    // A request within the caps on a new connection is answered.
    RawSocket e;
    QVERIFY(e.connectTo(port));
    // With "Connection: close", the server closes after answering, so waitForClose marks the end
    // of the reply.
    QVERIFY(e.sendAll("HEAD /api/tracks HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    QVERIFY(e.waitForClose());
    QVERIFY(e.received().startsWith("HTTP/1.1 200"));
    QVERIFY(e.received().endsWith("\r\n\r\n")); // HEAD: no body
}

// An archive that does not answer: every address gets 503 (a page or JSON), a wrong parameter
// still its 400, and the site connects when the archive is there.
void TestPortal::archiveAway()
{
    // Takes a free local port and closes it again, so nothing is listening at the address the site
    // is given.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();
    PortalSite away(QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=y").arg(closed));
    QString error;
    QVERIFY(!away.open(&error));
    QVERIFY(!away.isOpen());
    // answer() is called directly, without the HTTP server, to see the site's own response.
    const PortalResponse page = away.answer("GET", QUrl(QStringLiteral("http://x/trat/BRNO1")));
    QCOMPARE(page.status, 503);
    QVERIFY(page.contentType.startsWith("text/html"));
    QVERIFY(QString::fromUtf8(page.body).contains(QStringLiteral("nedostupný")));
    const PortalResponse json = away.answer("GET", QUrl(QStringLiteral("http://x/api/tracks")));
    QCOMPARE(json.status, 503);
    QCOMPARE(QJsonDocument::fromJson(json.body).object().value(QStringLiteral("status")).toInt(), 503);
    // The parameter is rejected with 400 even though there is no archive to ask.
    QCOMPARE(away.answer("GET", QUrl(QStringLiteral("http://x/api/search?name=a;b"))).status, 400);

    // This site is never opened explicitly; the first answer has to connect it.
    PortalSite later(m_chain->conninfo());
    QVERIFY(!later.isOpen());
    QCOMPARE(later.answer("GET", QUrl(QStringLiteral("http://x/api/days?track=PRAHA"))).status, 200);
    QVERIFY(later.isOpen());
}

void TestPortal::executable()
{
    QProcess help;
    // LAPORA_PORTAL is the path of the built program, passed to QProcess as the program to run.
    help.start(QStringLiteral(LAPORA_PORTAL), { QStringLiteral("--help") });
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QByteArray usage = help.readAllStandardOutput();
    QVERIFY(usage.contains("--conninfo <CONNINFO>"));
    QVERIFY(usage.contains("--port <N>"));

    QProcess missing;
    missing.start(QStringLiteral(LAPORA_PORTAL), { QStringLiteral("--port"), QStringLiteral("0") });
    QVERIFY(missing.waitForFinished(10000));
    // Without the required --conninfo, the program exits with code 2 and names the missing option
    // on its error output.
    QCOMPARE(missing.exitCode(), 2);
    QVERIFY(missing.readAllStandardError().contains("--conninfo"));

    QProcess portal;
    portal.start(QStringLiteral(LAPORA_PORTAL),
        { QStringLiteral("--conninfo"), m_chain->conninfo(), QStringLiteral("--port"), QStringLiteral("0") });
    QVERIFY(portal.waitForStarted());
    // The first output line announces the listening port, which was chosen by the system because
    // port 0 was passed.
    QTRY_VERIFY_WITH_TIMEOUT(portal.canReadLine(), 10000);
    const QByteArray line = portal.readLine().trimmed();
    QVERIFY2(line.startsWith("listening "), line.constData());
    // "listening " is 10 characters, so the rest of the line is the port number.
    const quint16 port = quint16(line.mid(10).toUInt());
    // The percent-encoded UTF-8 form of the accented surname must give the same three matches as
    // in search_data.
    const Reply r = get(port, QStringLiteral("/api/search?name=Nov%C3%A1k"));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json().value(QStringLiteral("results")).toArray().size(), 3);
    // Stops the child process and waits for it, so it does not outlive the test.
    portal.terminate();
    QVERIFY(portal.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestPortal)
#include "tst_portal.moc"
