// Every byte the live outputs produce during a race, against two references:
//  - the bytes a straightforward, uncached build gave for the same random races (SHA-1 digests
//    recorded below), so that a faster build changes nothing a browser, a sign or a phone sees;
//  - after every step, the pages built afresh from copies of the race, so that nothing kept
//    from an earlier pass ever shows a stale row.
// The races are driven through pass processing with monitors 1, 3 and 6, both TCP servers (one
// client each) and the web server (one WebSocket client) on: single passes and replies of
// several passes, lap corrections, changed names, PIT visits, the planned end passed, the stop,
// the cool-down, tables restored with holes and a track switch.
//
// LAPORA_PRINT_OUTPUT_DIGESTS=1 prints the digest table instead of checking it (for a deliberate
// change of an output).

#include "common/clock.h"
#include "common/notices.h"
#include "monitors/htmlmonitors.h"
#include "monitors/htmlpages.h"
#include "monitors/monitorsettings.h"
#include "race/outputshub.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pitlog.h"
#include "race/racebackup.h"
#include "race/raceengine.h"
#include "race/raceservices.h"
#include "race/top10.h"
#include "ramp/hardwareconfig.h"
#include "ramp/tprujezd.h"
#include "ramp/tracksignals.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "support/nullrace.h"
#include "tcp/ledrecord.h"
#include "tcp/tcpservers.h"
#include "web/liveracefeed.h"
#include "web/livewebserver.h"
#include "web/racejson.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

using namespace lapora;
using Output = RaceOutputs::Output;

namespace {

// Deterministic on every platform (the standard distributions are not).
struct Random {
    explicit Random(unsigned seed)
        : engine(seed)
    {
    }
    int below(int n) { return int(engine() % unsigned(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    std::mt19937 engine;
};

const QStringList kNames = { QString(), QStringLiteral("Novák"), QStringLiteral("Jiří Šťastný & syn"),
    QStringLiteral("<b>Tom</b>"), QStringLiteral("\"Rychlík\" 'Max'"), QStringLiteral("Ondřej Dvořák-Procházka"),
    QStringLiteral("Zoë 🏎️ Müller"), QStringLiteral("a\\b\"c</script>"),
    QStringLiteral("Y\u0306\u0301ves Lefèvre"), QStringLiteral("   "), QStringLiteral("Ян Новиков"),
    QStringLiteral("x\u2028y") };

MonitorFont randomFont(Random &r)
{
    MonitorFont f;
    f.name = r.chance(20) ? QStringLiteral("Arial \"Narrow\" <&>")
        : r.chance(50)    ? QStringLiteral("Verdana")
                          : QStringLiteral("Arial");
    f.color = r.between(0, 0xFFFFFF);
    f.size = r.between(8, 40);
    f.style = r.below(16);
    return f;
}

void randomSettings(Random &r, MonitorSettings &m, ProgramSettings &p)
{
    HtmlMonitor1Settings &a = m.html1;
    a.col_html_bck1 = r.between(0, 0xFFFFFF);
    a.Ch_html_jezdec1 = r.chance(70);
    a.ch_html_nulprujezd1 = r.chance(50);
    a.ch_html_ram1 = r.chance(50);
    a.R_html_typ_sort1 = r.below(2);
    a.R_html_typ_milisekundy1 = r.below(2);
    a.ch_html_useexternal = r.chance(50);
    a.ed_html1_jezdecdelka = r.between(5, 20);
    a.Head = randomFont(r);
    a.Values = randomFont(r);

    HtmlMonitor3Settings &b = m.html3;
    b.col_html_TimeDate3 = r.between(0, 0xFFFFFF);
    b.col_html_ID_zapati3 = r.between(0, 0xFFFFFF);
    for (bool *flag :
        { &b.Ch_html_jezdec3, &b.ch_html_nulprujezd3, &b.ch_html_ram3, &b.Ch_html_PIT3, &b.ch_html_useexternal3,
            &b.ch_html_zapati3, &b.Ch_html_cislokary3, &b.Ch_html_vlajka3, &b.Ch_html_pocetujetychkol3,
            &b.Ch_html_casposlednihokola3, &b.Ch_html_casprvnihoodpocatku3, &b.Ch_html_casnejrychlejsihokola3,
            &b.Ch_html_rozdil3, &b.Ch_html_zmena3, &b.ch_html_top10_datum3, &b.ch_html_top10_cislozavodu3 })
        *flag = r.chance(60);
    b.R_html_typ_milisekundy3 = r.below(2);
    b.R_html_poradi3 = r.below(2);
    b.s_html_udaju3 = r.between(5, 30);
    b.s_html_zap_refresh3 = r.between(2, 60);
    b.s_html_zap_pocet_udaju3 = r.between(1, 5);
    b.ed_html3_jezdec_delka = r.between(5, 20);
    b.ZahlaviHead = randomFont(r);
    b.ZahlaviValues = randomFont(r);
    b.Head = randomFont(r);
    b.Values = randomFont(r);
    b.ZapatiHead = randomFont(r);
    b.ZapatiValues = randomFont(r);

    HtmlMonitor6Settings &c = m.html6;
    c.ch_html_ram6 = r.chance(50);
    c.ch_html_useexternal6 = r.chance(50);
    c.ch_column_times6 = r.chance(70);
    c.ch_column_PIT6 = r.chance(70);
    c.ed_html_after_PITOut_time6 = r.between(5, 120);
    c.ed_html_name_firstcol6 = r.chance(30) ? QStringLiteral("Kára <č.>") : c.ed_html_name_firstcol6;
    c.Head = randomFont(r);
    c.Values = randomFont(r);

    p.ed_tcp_parametr1 = r.between(0, 65535);
    p.ed_tcp_parametr2 = r.between(0, 65535);
    p.ed_PITStop_MimimalniDoba = r.between(1, 120);
    p.ed_top10_dny = r.between(1, 365);
}

// The race engine with every live output on, as the program wires them.
struct Live {
    explicit Live(const QString &folder)
        : clock(fromQDate(QDate(2026, 7, 3)) + hms(17, 45, 12) + 345)
    {
        Clock::install(&clock);
        hardware.Rampa[0].Aktivni = true;
        hardware.Rampa[0].ProData = true;
        track.nazev = QStringLiteral("Okruh <Praha> & \"Brno\"");
        track.hodiny = 0;
        track.minuty = 12;
        engine = std::make_unique<RaceEngine>(program, track, signals_, services, backup, hub, notices);
        monitors = std::make_unique<HtmlMonitors>(monitorSettings, *engine, pits, program, hardware, track, folder);
        monitors->setFirstUserLine(QStringLiteral("Motokáry <U Lesa>"));
        monitors->setProgramStart(Clock::now() - hms(2, 0, 0));
        hub.add(monitors.get());
        servers = std::make_unique<TcpServers>(program, *engine, *monitors);
        hub.add(servers.get());
        feed = std::make_unique<LiveRaceFeed>([this] {
            return RaceJson::build(
                engine->state(), engine->data(), track.nazev, monitorSettings.html3, Clock::now(), 0);
        });
        web = std::make_unique<LiveWebServer>();
        QObject::connect(feed.get(), &LiveRaceFeed::changed, web.get(), &LiveWebServer::setRaceJson);
        hub.add(feed.get());
        passes = std::make_unique<PassProcessor>(*engine, hardware, program, track, hub, sounds);
    }
    ~Live() { Clock::install(nullptr); }

    ManualClock clock;
    ProgramSettings program;
    TrackSettings track;
    MonitorSettings monitorSettings;
    HardwareConfig hardware;
    NullSignals signals_;
    NullServices services;
    NullBackup backup;
    OutputsHub hub;
    PitLog pits;
    PassSoundQueue sounds;
    Notices notices;
    std::unique_ptr<RaceEngine> engine;
    std::unique_ptr<HtmlMonitors> monitors;
    std::unique_ptr<TcpServers> servers;
    std::unique_ptr<LiveRaceFeed> feed;
    std::unique_ptr<LiveWebServer> web;
    std::unique_ptr<PassProcessor> passes;
};

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The running digest of one output over a whole race.
struct Digests {
    QMap<QString, std::shared_ptr<QCryptographicHash>> hashes;
    void add(const QString &what, const QByteArray &bytes)
    {
        auto &h = hashes[what];
        if (!h)
            h = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha1);
        h->addData(QByteArray::number(bytes.size()).append(':'));
        h->addData(bytes);
    }
    QString result(const QString &what) const
    {
        return hashes.contains(what) ? QString::fromLatin1(hashes[what]->result().toHex()) : QString();
    }
};

struct Expected {
    int seed;
    const char *output;
    const char *sha1;
};

// Recorded from the straightforward builder (every page, record and JSON built afresh from the
// race tables at every refresh, no shared or cached parts).
const Expected kExpected[] = {
#include "tst_liveoutputs_digests.inc"
};

const QStringList kOutputs = { QStringLiteral("page1"), QStringLiteral("page3"), QStringLiteral("page6"),
    QStringLiteral("webdata"), QStringLiteral("led"), QStringLiteral("json"), QStringLiteral("page3top10"),
    QStringLiteral("server1"), QStringLiteral("server2"), QStringLiteral("phones"), QStringLiteral("logs") };

} // namespace

class TestLiveOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Times of day and ISO offsets in the outputs are local time: the digests are UTC's.
        qputenv("TZ", "UTC");
        tzset();
    }
    void race_data();
    void race();
    void pageBytes_data();
    void pageBytes();
};

void TestLiveOutputs::race_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("karts");
    QTest::addColumn<int>("steps");
    // Few karts and many laps; the full field; a middle field with many PIT visits.
    QTest::newRow("6 karts") << 1 << 6 << 200;
    QTest::newRow("99 karts") << 2 << 99 << 150;
    QTest::newRow("30 karts") << 3 << 30 << 160;
    QTest::newRow("12 karts, other settings") << 4 << 12 << 150;
    QTest::newRow("45 karts, other settings") << 5 << 45 << 150;
}

void TestLiveOutputs::race()
{
    QFETCH(int, seed);
    QFETCH(int, karts);
    QFETCH(int, steps);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Random r { unsigned(seed) };
    Live live(folder.path());
    randomSettings(r, live.monitorSettings, live.program);
    live.program.ch_tcp_server = live.program.ch_tcp_server2 = true;
    live.program.ed_tcp_port = freePort();
    live.program.ed_tcp_port2 = freePort();
    const quint16 webPort = quint16(freePort());
    QVERIFY(live.servers->startServer1());
    QVERIFY(live.servers->startServer2());
    QVERIFY(live.web->start(webPort));
    live.feed->setActive(true);
    live.web->setRaceJson(live.feed->currentJson());
    QTcpSocket led, page;
    led.connectToHost(QHostAddress::LocalHost, quint16(live.program.ed_tcp_port));
    page.connectToHost(QHostAddress::LocalHost, quint16(live.program.ed_tcp_port2));
    QWebSocket phone;
    QList<QByteArray> messages;
    connect(&phone, &QWebSocket::textMessageReceived, this, [&](const QString &m) { messages.append(m.toUtf8()); });
    phone.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return live.servers->server1().clientCount() == 1 && live.servers->server2().clientCount() == 1
                && live.web->clientCount() == 1 && messages.size() == 1;
        },
        5000));
    for (int m : { 1, 3, 6 })
        live.monitors->setActive(m, true);
    // The event loop does not run during the race (the engine's timers would run on the real
    // clock): everything sent waits in the sockets until the end.
    live.servers->server1().setSendCap(qint64(1) << 32);
    live.servers->server2().setSendCap(qint64(1) << 32);
    ServerLimits webLimits = live.web->limits();
    webLimits.sendCap = qint64(1) << 32;
    // The race moves the manual clock by hours while the phone only listens.
    webLimits.idleTimeoutMs = qint64(1) << 40;
    live.web->setLimits(webLimits, HttpRequestParser::Limits());

    // The karts of the race: a random subset of 1..99 with random names.
    QList<int> field;
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        field.append(k);
    for (int i = int(field.size()) - 1; i > 0; --i)
        field.swapItemsAt(i, r.below(i + 1));
    field.resize(karts);
    auto randomNames = [&] {
        QStringList names;
        for (int k = 1; k <= RaceData::kMaxKart; ++k)
            names.append(kNames[r.below(int(kNames.size()))] + (r.chance(30) ? QString::number(k) : QString()));
        return names;
    };
    live.engine->setDriverNames(randomNames());
    live.engine->initialise();
    live.engine->startRace();

    Top10 top10;
    {
        QList<Top10Slot> slots;
        for (int i = 1; i <= Top10::kSlots; ++i) {
            Top10Slot s = Top10Slot::empty(i);
            if (r.chance(70)) {
                s.Aktivni = QStringLiteral("Ano");
                s.Datum = Clock::now() - qint64(r.between(0, 200)) * kMsPerDay;
                s.Cas = 30000 + i * 100;
                s.Jmeno = kNames[r.below(int(kNames.size()))];
                s.Posloupnost = i;
            }
            slots.append(s);
        }
        top10.fill(slots);
    }

    std::array<DateTimeMs, RaceData::kMaxKart + 1> lastPass {};
    for (int k : std::as_const(field))
        lastPass[size_t(k)] = Clock::now() + r.between(1000, 9000);
    std::array<int, RaceData::kMaxKart + 1> pitVisits {};

    Digests d;
    const auto pass = [&](int kart) {
        const Ms lap = r.chance(3) ? r.between(5000, 20000) : 40000 + r.between(0, 9000);
        lastPass[size_t(kart)] += lap;
        live.clock.set(std::max(Clock::now(), lastPass[size_t(kart)]) + r.between(1, 500));
        TPrujezd e;
        e.Rampa = 1;
        e.Kara = quint8(kart);
        e.Accu = QStringLiteral("75");
        e.Cas = lastPass[size_t(kart)];
        live.passes->processPass(e);
    };
    const auto refreshAll = [&] {
        for (Output o : { Output::HtmlMonitor1, Output::HtmlMonitor3, Output::HtmlMonitor6, Output::TcpServer1,
                 Output::TcpServer2, Output::LiveWeb })
            if (live.hub.isOn(o))
                live.hub.refresh(o, live.engine->state().RaceRunning);
    };
    const auto checkpoint = [&](int step) {
        live.monitors->writeHtmlMonitor6();
        // Each step's changes reach the phones as one push.
        live.feed->pushNow();
        const QByteArray page1 = fileBytes(live.monitors->pagePath(1));
        const QByteArray page3 = fileBytes(live.monitors->pagePath(3));
        const QByteArray page6 = fileBytes(live.monitors->pagePath(6));
        d.add(QStringLiteral("page1"), page1);
        d.add(QStringLiteral("page3"), page3);
        d.add(QStringLiteral("page6"), page6);
        const QByteArray webData = live.servers->webPageBytes();
        d.add(QStringLiteral("webdata"), webData);
        QByteArray led;
        for (int kind : { TLedZnackaData::Stopped, TLedZnackaData::Running, TLedZnackaData::Answer }) {
            const TLedZnackaData record = live.servers->ledRecord(kind);
            led += record.encode() + record.logLines().join(u'\n').toUtf8();
        }
        d.add(QStringLiteral("led"), led);
        d.add(QStringLiteral("json"), live.feed->currentJson());

        // The same pages built afresh from copies of the race.
        const RaceState state = live.engine->state();
        const RaceData data = live.engine->data();
        const PitLog pits = live.pits;
        HtmlPageSources fresh = live.monitors->sources();
        fresh.race = &state;
        fresh.data = &data;
        fresh.pits = &pits;
        const MonitorSettings &ms = live.monitorSettings;
        QCOMPARE(page1, HtmlMonitors::pageBytes(HtmlPages::monitor1(ms.html1, fresh)));
        QCOMPARE(page3, HtmlMonitors::pageBytes(HtmlPages::monitor3(ms.html3, fresh, HtmlPages::Mode::File)));
        QCOMPARE(page6, HtmlMonitors::pageBytes(HtmlPages::monitor6(ms.html6, fresh)));
        QCOMPARE(webData, TcpServers::pageBytes(HtmlPages::monitor3(ms.html3, fresh, HtmlPages::Mode::WebData)));
        fresh.top10 = &top10;
        const QStringList withTop10 = HtmlPages::monitor3(ms.html3, fresh, HtmlPages::Mode::File);
        d.add(QStringLiteral("page3top10"), HtmlMonitors::pageBytes(withTop10));
        QJsonObject json = RaceJson::build(state, data, live.track.nazev, ms.html3, Clock::now(), 0);
        json.insert(QStringLiteral("seq"), live.feed->seq());
        QCOMPARE(live.feed->currentJson(), QJsonDocument(json).toJson(QJsonDocument::Compact));
        const TLedZnackaData record = TLedZnackaData::build(
            state, data, state.RaceRunning, live.program.ed_tcp_parametr1, live.program.ed_tcp_parametr2, Clock::now());
        QCOMPARE(
            live.servers->ledRecord(state.RaceRunning ? TLedZnackaData::Running : TLedZnackaData::Stopped).encode(),
            record.encode());
        if (QTest::currentTestFailed())
            qWarning("first difference at step %d", step);
    };

    for (int step = 0; step < steps; ++step) {
        const int what = r.below(100);
        const int kart = field[r.below(int(field.size()))];
        if (what < 60) {
            pass(kart);
        } else if (what < 75) {
            // A reply of several passes: the refreshes run once at its end.
            live.hub.beginBatch();
            for (int n = r.between(2, 29); n > 0; --n)
                pass(field[r.below(int(field.size()))]);
            live.hub.endBatch();
        } else if (what < 82) {
            const int laps = live.engine->data().validLapCount(kart);
            if (laps > 0) {
                live.engine->correctLap(kart, r.between(1, laps), 38000 + r.between(0, 9000));
                refreshAll();
            }
        } else if (what < 86) {
            live.engine->setDriverNames(randomNames());
            refreshAll();
        } else if (what < 94) {
            // A PIT visit: the entry, later the exit (or a visit timed by the entry alone).
            const int visit = ++pitVisits[size_t(kart)];
            const DateTimeMs at = Clock::now();
            const bool simplex = r.chance(20);
            live.pits.append({ kart, QStringLiteral("in"), at, 0, visit,
                simplex ? QStringLiteral("ionly") : QStringLiteral("ok"), live.engine->data().validLapCount(kart), 2 });
            if (!simplex && r.chance(70))
                live.pits.append({ kart, QStringLiteral("out"), 0, at + r.between(20000, 90000), visit,
                    QStringLiteral("ok"), live.engine->data().validLapCount(kart), 3 });
            refreshAll();
        } else {
            // Time passes without a pass (past the planned end sometimes).
            live.clock.set(Clock::now() + r.between(1000, 400000));
            refreshAll();
        }
        if (step == steps - 40) {
            live.engine->stopRace(60);
            refreshAll();
        }
        checkpoint(step);
        if (QTest::currentTestFailed())
            return;
    }

    // After the race: its tables restored with holes (a lap deleted), then a track switch.
    for (int i = 0; i < 100 && live.engine->state().RaceRunning; ++i)
        live.engine->onCoolDownTick();
    live.clock.set(Clock::now() + hms(0, 5, 0));
    if (!live.engine->state().RaceRunning) {
        RaceData tables = live.engine->data();
        for (int k : std::as_const(field))
            if (tables.validLapCount(k) > 3 && r.chance(50))
                tables.setLap(r.between(1, tables.validLapCount(k) - 1), k, 0);
        live.engine->restoreTables(tables, 0, field.first());
        refreshAll();
        checkpoint(steps);
        live.engine->resetForTrackSwitch();
        refreshAll();
        checkpoint(steps + 1);
    }
    if (QTest::currentTestFailed())
        return;

    // Everything sent has arrived. The engine goes first: its timers run on the real clock and
    // must not add pushes of their own while the event loop delivers what the race sent.
    live.passes.reset();
    live.engine.reset();
    QByteArray fromServer1, fromServer2;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return live.web->clientCount() == 0
                || (!messages.isEmpty()
                    && messages.last().contains(
                        QByteArray("\"seq\":").append(QByteArray::number(live.feed->seq())).append(',')));
        },
        5000));
    qint64 stable = -1;
    while (stable != fromServer1.size() + fromServer2.size()) {
        stable = fromServer1.size() + fromServer2.size();
        QTest::qWait(150);
        fromServer1 += led.readAll();
        fromServer2 += page.readAll();
    }
    d.add(QStringLiteral("server1"), fromServer1);
    d.add(QStringLiteral("server2"), fromServer2);
    for (const QByteArray &m : std::as_const(messages))
        d.add(QStringLiteral("phones"), m);
    d.add(QStringLiteral("logs"),
        (live.servers->server1().dataLog + live.servers->server2().dataLog).join(u'\n').toUtf8());

    if (qEnvironmentVariableIsSet("LAPORA_PRINT_OUTPUT_DIGESTS")) {
        for (const QString &what : kOutputs)
            std::printf("    { %d, \"%s\", \"%s\" },\n", seed, qPrintable(what), qPrintable(d.result(what)));
        return;
    }
    QStringList checked, differing;
    for (const Expected &e : kExpected) {
        if (e.seed != seed)
            continue;
        checked.append(QString::fromLatin1(e.output));
        if (d.result(checked.last()) != QLatin1String(e.sha1))
            differing.append(checked.last());
    }
    QCOMPARE(checked, kOutputs);
    QVERIFY2(
        differing.isEmpty(), qPrintable(QStringLiteral("differ from the recorded bytes: ") + differing.join(u' ')));
}

void TestLiveOutputs::pageBytes_data()
{
    QTest::addColumn<QStringList>("lines");
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::newRow("none") << QStringList();
    QTest::newRow("one empty line") << QStringList { QString() };
    QTest::newRow("empty lines") << QStringList { QString(), QString(), QString() };
    QTest::newRow("ASCII") << QStringList { QStringLiteral("<html>"), QStringLiteral("</html>") };
    QTest::newRow("Czech and emoji") << QStringList { QStringLiteral("Jiří Šťastný"), QStringLiteral("🏎️ Zoë"),
        QStringLiteral("\u2028") };
    // Lone halves of a pair stay lone: CR LF parts them in the joined text too.
    QTest::newRow("high half at a line end") << QStringList { QStringLiteral("a") + high, low + QStringLiteral("b") };
    QTest::newRow("lone halves") << QStringList { QString(high), QString(low), QStringLiteral("x") + low + high };
    QTest::newRow("a pair") << QStringList { QString(high) + low };
    QTest::newRow("replacement character and a lone half")
        << QStringList { QStringLiteral("\uFFFD"), QStringLiteral("\uFFFDa") + high + QStringLiteral("\uFFFD") };
}

void TestLiveOutputs::pageBytes()
{
    // The page file joins the lines with CR LF; server 2 ends every line with CR LF.
    QFETCH(QStringList, lines);
    QCOMPARE(HtmlMonitors::pageBytes(lines), lines.join(QStringLiteral("\r\n")).toUtf8());
    QByteArray sent;
    for (const QString &line : std::as_const(lines))
        sent += line.toUtf8() + "\r\n";
    QCOMPARE(TcpServers::pageBytes(lines), sent);
}

QTEST_GUILESS_MAIN(TestLiveOutputs)
#include "tst_liveoutputs.moc"
