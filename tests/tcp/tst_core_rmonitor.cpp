/*
 * Runs a race on the simulated single-ramp track and checks that scoreboards connected over TCP to
 * the core's feed server follow it. Each Board splits the CRLF-ended records into comma fields and
 * keeps names, standings, best-lap positions, lap times and flags. After every pass the test
 * compares these with standings and laps computed from the engine's RaceData. Time moves only
 * through the manual clock: run advances it and fires the link's timers, passAt adds a crossing,
 * and readAll lets each registered board drain its socket.
 */
#include "app/core/laporacore.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "race/racedata.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "settings/trackmanager.h"
#include "sim/simulatedadapter.h"
#include "support/singlerampsetup.h"
#include "tcp/tcpservers.h"

#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTime>

#include <algorithm>
#include <memory>

using namespace lapora;

namespace {

// "HH:MM:SS.sss" of a duration, as a board shows it.
QString timeText(Ms ms)
{
    // For example, 41000 ms gives 00:00:41.000.
    return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The fields of one record, texts without their quotes.
QStringList fieldsOf(const QByteArray &line)
{
    // A quote switches quoted mode and is dropped, so commas inside quotes stay in the field:
    // a,"b,c",d gives a, b,c and d.
    QStringList fields;
    QByteArray field;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.append(QString::fromUtf8(std::exchange(field, {})));
        else
            field += c;
    }
    // The last field has no comma after it, so it is added after the loop; an empty line gives one
    // empty field.
    fields.append(QString::fromUtf8(field));
    return fields;
}

struct Position {
    int position = 0;
    int laps = 0;
    QString total;
    bool operator==(const Position &) const = default;
};

// A scoreboard: reads the feed and keeps what a board shows.
struct Board {
    QTcpSocket socket;
    // Holds a record whose CRLF has not arrived yet, until the next read completes it.
    QByteArray buffer;
    QSet<QString> kinds;
    QStringList errors;
    int resets = 0;
    QMap<int, QString> names;
    QMap<int, Position> positions;
    QMap<int, int> bestPositions;
    QMap<int, QStringList> passings;
    QStringList flags;

    void read()
    {
        // Reading goes on while data keeps coming within 40 ms, so output sent in several writes
        // is collected before parsing; the final readAll picks up what is already buffered.
        while (socket.waitForReadyRead(40))
            buffer += socket.readAll();
        buffer += socket.readAll();
        qsizetype end;
        // Only complete records are parsed; an unfinished one stays in buffer.
        while ((end = buffer.indexOf("\r\n")) >= 0) {
            take(buffer.left(end));
            buffer.remove(0, end + 2);
        }
    }

    void take(const QByteArray &line)
    {
        const QStringList f = fieldsOf(line);
        const QString &kind = f[0];
        kinds.insert(kind);
        // value() avoids an index out of range on a record with one field, giving kart 0.
        const int kart = f.value(1).toInt();
        if (kind == u"$I") {
            ++resets;
            // A reset clears names, standings and best positions, while passings and flags are
            // kept across resets.
            names.clear();
            positions.clear();
            bestPositions.clear();
        } else if (kind == u"$A") {
            // An $A record is counted as an error unless it has eight fields whose second, third
            // and fourth agree on the kart number.
            if (f.size() != 8 || f[1] != f[2] || f[3].toInt() != f[1].toInt())
                errors.append(QString::fromUtf8(line));
            // The name joins fields 4 and 5 with a space; trimming removes the stray space when
            // one part is empty.
            names[f[1].toInt()] = QString(f[4] + u' ' + f[5]).trimmed();
        } else if (kind == u"$G") {
            // Position, kart, laps and total time are in fields 1 to 4, keyed by the kart in field
            // 2.
            positions[f[2].toInt()] = { f[1].toInt(), f[3].toInt(), f[4] };
        } else if (kind == u"$H") {
            bestPositions[f[2].toInt()] = f[1].toInt();
        } else if (kind == u"$J") {
            // The lap time in field 2 is added to the kart in field 1.
            passings[kart].append(f[2]);
        } else if (kind == u"$F") {
            flags.append(f.value(5));
        } else if (!QStringList({ "$B", "$C", "$E", "$COMP" }).contains(kind)) {
            errors.append(QString::fromUtf8(line));
        }
    }
};

// The standings a board must show, from the lap table alone: by laps, then by total time.
QMap<int, Position> standingsOf(const RaceData &data)
{
    struct Row {
        int kart;
        int laps;
        Ms total;
    };
    QList<Row> rows;
    // Karts without a valid lap are left out. The rows are sorted by laps descending, then by
    // smaller total, and positions are the 1-based sorted index.
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        const int laps = data.validLapCount(k);
        if (laps == 0)
            continue;
        Ms total = 0;
        // The sum runs from lap 0 through the last valid lap, one more entry than the lap count.
        for (int lap = 0; lap <= laps; ++lap)
            total += data.lap(lap, k);
        rows.append({ k, laps, total });
    }
    std::sort(rows.begin(), rows.end(),
        [](const Row &a, const Row &b) { return a.laps != b.laps ? a.laps > b.laps : a.total < b.total; });
    QMap<int, Position> out;
    for (int i = 0; i < rows.size(); ++i)
        out[rows[i].kart] = { i + 1, rows[i].laps, timeText(rows[i].total) };
    return out;
}

QStringList lapsOf(const RaceData &data, int kart)
{
    QStringList out;
    // Lap 0 is left out, as the comparison with a board's passings expects.
    for (int lap = 1; lap <= data.validLapCount(kart); ++lap)
        out.append(timeText(data.lap(lap, kart)));
    return out;
}

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe closes when it goes out of scope, and 0
    // is returned if listening failed, which init checks.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// A race on the simulated track as a scoreboard sees it over the RMonitor feed.
class CoreRMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void boardFollowsARace();

private:
    void run(Ms ms);
    void passAt(int kart, Ms afterStart);
    void connectBoard(Board &board);
    void readAll();

    SingleRampSetup m_setup;
    std::unique_ptr<LaporaCore> m_core;
    SimulatedAdapter *m_sim = nullptr;
    quint16 m_port = 0;
    DateTimeMs m_start = 0;
    // Points to boards that live on the test function's stack; cleanup clears the list so that no
    // pointer outlives its test.
    QList<Board *> m_boards;
};

void CoreRMonitorTest::init()
{
    m_port = freePort();
    QVERIFY(m_port != 0);
    // The ini is written before the core is created and started, so the feed server comes up on
    // the port freePort found.
    m_setup.prepare([this](IniFile &program) {
        program.writeBool("Global", "Ch_autostart", true);
        program.writeBool("RMonitor", "ch_rmonitor", true);
        program.writeInt("RMonitor", "ed_rmonitor_port", m_port);
    });
    m_core = std::make_unique<LaporaCore>(SingleRampSetup::options());
    // A cool-down of 20 s after STOP.
    m_core->tracks().current().Ed_Prodleva = 20;
    m_core->startRacePath();
    // The static_cast relies on options() choosing the simulated track.
    m_sim = static_cast<SimulatedAdapter *>(m_core->rampLink().adapter());
    QVERIFY(m_sim);
    // The server must be listening on the configured port before any board connects.
    QVERIFY(m_core->tcpServers().rmonitor().isActive());
    QCOMPARE(m_core->tcpServers().rmonitor().channel().port(), m_port);
}

void CoreRMonitorTest::cleanup()
{
    m_boards.clear();
    // The core goes first, so it is gone before release removes the clock and the data directory.
    m_core.reset();
    m_sim = nullptr;
    m_setup.release();
}

void CoreRMonitorTest::run(Ms ms)
{
    // This is the same 10 ms stepping as TrackRun, but without the alarm and cool-down ticks; the
    // test calls onCoolDownTick itself.
    for (Ms t = 0; t < ms; t += 10) {
        m_setup.clock->advance(10);
        m_core->rampLink().runDueTimers();
    }
}

void CoreRMonitorTest::passAt(int kart, Ms afterStart)
{
    // The clock is set to an offset from the race start rather than advanced, so each pass lands
    // at an exact time. The 300 ms run then lets the crossing go through the link and the server
    // before the boards read.
    m_setup.clock->set(m_start + afterStart);
    m_sim->simulator().addPass(1, kart, Clock::now(), 8);
    run(300);
    readAll();
}

void CoreRMonitorTest::connectBoard(Board &board)
{
    // The wait covers the server's client count, not just the local connect, so the server has
    // taken the board before readAll parses what it sent.
    const int before = m_core->tcpServers().rmonitor().channel().clientCount();
    board.socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(board.socket.waitForConnected(5000));
    QVERIFY(QTest::qWaitFor([&] { return m_core->tcpServers().rmonitor().channel().clientCount() > before; }, 5000));
    m_boards.append(&board);
    readAll();
}

void CoreRMonitorTest::readAll()
{
    for (Board *b : std::as_const(m_boards))
        b->read();
}

void CoreRMonitorTest::boardFollowsARace()
{
    RaceEngine &engine = m_core->engine();
    run(2000);
    Board early;
    connectBoard(early);
    // Before any race: the reset, the run, the class and the track, nothing to rank.
    QCOMPARE(early.resets, 1);
    QVERIFY(early.positions.isEmpty());

    // Kart 5 starts the race; 9 and 7 cross the line after it (their zero laps).
    m_sim->simulator().addPass(1, 5, Clock::now(), 8);
    run(500);
    QVERIFY(engine.state().RaceRunning);
    // m_start anchors every later passAt time.
    m_start = engine.state().StartTime;
    passAt(9, 3000);
    passAt(7, 4000);

    struct Pass {
        int kart;
        Ms at;
    };
    // Laps of about 40 s; kart 7 takes the lead in the third lap, kart 9 in the fourth with the
    // best lap of the race.
    const QList<Pass> passes { { 5, 41000 }, { 9, 44500 }, { 7, 45000 }, { 5, 82000 }, { 9, 85000 }, { 7, 85200 },
        { 7, 124000 }, { 5, 124500 }, { 9, 126000 }, { 9, 163000 }, { 7, 164000 }, { 5, 166000 } };
    // late is declared here but only connected at i == 6. Until then it is not in m_boards, so
    // nothing reads into it and its standings stay empty.
    Board late;
    for (int i = 0; i < passes.size(); ++i) {
        passAt(passes[i].kart, passes[i].at);
        // The expected standings are computed again from the engine after each pass, and the early
        // board must match them exactly, as must each kart's lap list.
        const QMap<int, Position> expected = standingsOf(engine.data());
        QCOMPARE(early.positions, expected);
        for (const int kart : { 5, 7, 9 })
            QCOMPARE(early.passings.value(kart), lapsOf(engine.data(), kart));
        // Index 6 is the seventh pass, kart 7 at 124000, when kart 7 has just taken the lead.
        if (i == 6) {
            // A board switched on in the middle of the race gets the whole state at once.
            connectBoard(late);
            QCOMPARE(late.resets, 1);
            QCOMPARE(late.positions, expected);
            QCOMPARE(late.names.keys(), QList<int>({ 5, 7, 9 }));
            QCOMPARE(late.bestPositions.keys(), QList<int>({ 5, 7, 9 }));
        }
        if (i < 6)
            QVERIFY(late.positions.isEmpty());
        else
            QCOMPARE(late.positions, expected);
    }
    // Kart 9 crossed at 3000, 44500, 85000, 126000 and 163000: a zero lap and then four valid
    // laps.
    QCOMPARE(engine.data().validLapCount(9), 4);
    QCOMPARE(early.passings.value(9).size(), 4);
    // All three karts have four laps; kart 9 ended its fourth at 163000, before kart 7 at 164000
    // and kart 5 at 166000.
    QCOMPARE(early.positions.value(9).position, 1);
    QCOMPARE(early.positions.value(7).position, 2);
    // Kart 9's lap from 126000 to 163000 is 37000 ms, shorter than any other lap, so its best-lap
    // position is 1.
    QCOMPARE(early.bestPositions.value(9), 1);

    // The heartbeat while the race runs.
    m_core->tcpServers().supervise();
    readAll();
    // value() on the last index gives an empty string for an empty list, so the compare fails
    // instead of asserting.
    QCOMPARE(early.flags.value(early.flags.size() - 1), QStringLiteral("Green "));
    QCOMPARE(late.flags.value(late.flags.size() - 1), QStringLiteral("Green "));

    // A driver named during the race: the whole state again, the name in UTF-8, its quotes
    // replaced.
    QStringList names(RaceData::kMaxKart);
    names[4] = QStringLiteral("Jiří \"Jirka\" Šťastný");
    QVERIFY(engine.setDriverNames(names));
    // A name change must send the whole state again, which a board sees as one more $I.
    const int resets = early.resets;
    m_core->tcpServers().supervise();
    readAll();
    QCOMPARE(early.resets, resets + 1);
    // The double quotes in the name arrive as single quotes, so fieldsOf cannot take them as
    // delimiters.
    QCOMPARE(early.names.value(5), QStringLiteral("Jiří 'Jirka' Šťastný"));
    QCOMPARE(late.names.value(5), QStringLiteral("Jiří 'Jirka' Šťastný"));
    QCOMPARE(early.positions, standingsOf(engine.data()));

    // STOP: the cool-down shows the finish flag; after it no flag.
    engine.stopButton();
    m_setup.clock->advance(1000);
    engine.onCoolDownTick();
    m_core->tcpServers().supervise();
    readAll();
    // One tick into the 20 s cool-down, the race still runs and the boards show the finish flag.
    QVERIFY(engine.state().RaceRunning);
    QCOMPARE(early.flags.last(), QStringLiteral("Finish"));
    // One tick per simulated second, at most 120, until the engine ends the race.
    for (int i = 0; i < 120 && engine.state().RaceRunning; ++i) {
        m_setup.clock->advance(1000);
        engine.onCoolDownTick();
    }
    QVERIFY(!engine.state().RaceRunning);
    // The extra run and supervise let the ended race reach the boards.
    run(300);
    m_core->tcpServers().supervise();
    readAll();
    // With no race running, the flag field is six spaces, the same width as Green with its
    // trailing space and as Finish.
    QCOMPARE(early.flags.last(), QStringLiteral("      "));
    QCOMPARE(late.flags.last(), QStringLiteral("      "));
    QCOMPARE(early.positions, standingsOf(engine.data()));

    for (const Board *b : { &early, &late })
        QVERIFY2(b->errors.isEmpty(), qPrintable(b->errors.join(u'\n')));
    // The early board, connected before the race, must have seen exactly these record kinds over
    // the whole run.
    QCOMPARE(early.kinds, QSet<QString>({ "$I", "$B", "$C", "$E", "$A", "$COMP", "$G", "$H", "$F", "$J" }));
}

QTEST_GUILESS_MAIN(CoreRMonitorTest)
#include "tst_core_rmonitor.moc"
