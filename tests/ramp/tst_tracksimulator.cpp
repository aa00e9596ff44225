/*
 * Drives the simulated track at two levels: request frames fed straight to a TrackSimulator and
 * checked through FrameParser and ReplyDecoder, and a RampLink polling the simulator through a
 * SimulatedAdapter under a ManualClock. parseOne turns reply bytes back into a decoded Reply.
 * Track wires the hardware inventory, link, adapter and clock together and collects every pass the
 * link emits. Track::run advances the manual clock one millisecond at a time and lets the link
 * fire the timers that fall due, so all timing follows the simulated clock. The installed clock is
 * process-wide shared state, so Track removes it again when destroyed.
 */
#include "common/clock.h"
#include "ramp/frameparser.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/rampframes.h"
#include "ramp/ramplink.h"
#include "ramp/replydecoder.h"
#include "ramp/replyframes.h"
#include "settings/programlinksettings.h"
#include "settings/programsettings.h"
#include "sim/simulatedadapter.h"

#include <QMap>
#include <QTest>

using namespace lapora;

namespace {

// A fixed start instant in whole seconds with 0 ms; it is the simulators' start time and the
// manual clock's first reading, so every run sees the same times.
const DateTimeMs kStart = fromRampTime(1700000000, 0);

// One parsed reply. kind stays None when the bytes held no complete frame. A read reply is decoded
// both as a ramp reply and as a relay reply; the caller picks the view that fits the address.
struct Reply {
    FrameParser::Result kind = FrameParser::Result::None;
    ReplyDecoder::RampReply ramp;
    ReplyDecoder::RelayReply relay;
    int address = 0;
};

// Parses the bytes of exactly one reply.
Reply parseOne(const QByteArray &bytes)
{
    // A fresh parser on each call, so bytes left from an earlier reply cannot be joined with
    // these.
    FrameParser parser;
    Reply r;
    for (const char c : bytes) {
        const FrameParser::Result res = parser.processByte(quint8(c));
        if (res == FrameParser::Result::None)
            continue;
        // Each completed frame overwrites the fields, so if the bytes held more than one frame,
        // the last one wins.
        r.kind = res;
        r.address = parser.address();
        // Only read replies carry data to decode. For a write reply or an exception, ramp and
        // relay keep their defaults.
        if (res == FrameParser::Result::ReadReply) {
            r.ramp = ReplyDecoder::decodeRamp(parser.data(), parser.byteCount());
            r.relay = ReplyDecoder::decodeRelay(parser.data(), parser.byteCount());
        }
    }
    return r;
}

// The link polling the in-process simulated track, with a manual clock.
struct Track {
    // The clock is installed before the link and adapter are built and their timers started, so
    // all of them read the manual time from the start.
    explicit Track(const SimulatorConfig &config)
        : clock(kStart)
    {
        Clock::install(&clock);
        // Ramps are indexed 0..3 here, while lapRamp counts from 1: with lapRamp 1, the data role
        // goes to Rampa[0].
        for (int i = 0; i < 4; ++i)
            hw.Rampa[i].Aktivni = config.rampPresent[i];
        hw.Rampa[config.lapRamp - 1].ProData = true;
        hw.Rele.Aktivni = config.relayPresent;
        // In manual timer mode nothing fires on its own; timers run only through runDueTimers in
        // run().
        link = std::make_unique<RampLink>(hw, state, linkSettings, LinkTimer::Mode::Manual);
        // The link takes ownership of the adapter. The raw pointer is kept so tests can cut the
        // line, drop replies or reach the simulator; it stays valid while the link holds the
        // adapter.
        auto owned = std::make_unique<SimulatedAdapter>(config);
        adapter = owned.get();
        link->setAdapter(std::move(owned));
        // Passes are appended in the order the link emits them, and the tests read them from here.
        QObject::connect(link.get(), &RampLink::passReceived, [this](const TPrujezd &p) { passes.append(p); });
        link->startAdapterTimers();
    }
    // Removes the process-wide clock before the members are destroyed, so nothing afterwards reads
    // a ManualClock that no longer exists.
    ~Track() { Clock::install(nullptr); }

    // One millisecond per step, so each timer fires at its own due time rather than in a batch;
    // run(3 * 60 * 1000) takes 180000 steps.
    void run(qint64 ms)
    {
        for (qint64 i = 0; i < ms; ++i) {
            clock.advance(1);
            link->runDueTimers();
        }
    }

    // Declaration order matters here: linkSettings is built from settings, and link, set in the
    // constructor body, refers to hw, state and linkSettings, which are all declared above it.
    ManualClock clock;
    HardwareConfig hw;
    LinkState state;
    ProgramSettings settings;
    ProgramLinkSettings linkSettings { settings };
    std::unique_ptr<RampLink> link;
    SimulatedAdapter *adapter = nullptr;
    QList<TPrujezd> passes;
};

} // namespace

class TrackSimulatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersOwnAddressesOnly_data();
    void answersOwnAddressesOnly();
    void clockSet();
    void batchesRepeatUntilTheRegisterChanges();
    void relayBoard();
    void requestsInPiecesAndNoise();
    void karts_data();
    void karts();
    void noPassLostOrDoubledOnALossyLine_data();
    void noPassLostOrDoubledOnALossyLine();
    void linkDropsAndRecovers();
    void rampRestartKeepsEveryLap();
};

void TrackSimulatorTest::answersOwnAddressesOnly_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("kind"); // 0 nothing, 1 read reply, 2 write reply, 3 exception
    QTest::newRow("ramp 1 read") << RampFrames::rampRead(1, 0) << 1;
    QTest::newRow("ramp 2 read odd") << RampFrames::rampRead(2, 1) << 1;
    // Ramp 4 is absent in the default SimulatorConfig, so a request to it draws silence rather
    // than an exception.
    QTest::newRow("absent ramp 4") << RampFrames::rampRead(4, 0) << 0;
    QTest::newRow("relay poll") << RampFrames::relayPoll(5) << 1;
    QTest::newRow("relay command") << RampFrames::relayCommand(5, 3, 0x11) << 2;
    QTest::newRow("clock set") << RampFrames::rampClockSet(3, kStart) << 2;
    // A relay poll sent to a ramp's address is answered with an exception frame, which is kind 3.
    QTest::newRow("relay poll to a ramp") << RampFrames::relayPoll(1) << 3;
    // The first seven bytes of a read request with a zero byte appended: this damaged frame gets
    // no reply at all.
    QTest::newRow("bad crc") << RampFrames::rampRead(1, 0).left(7) + char(0) << 0;
}

void TrackSimulatorTest::answersOwnAddressesOnly()
{
    QFETCH(QByteArray, request);
    QFETCH(int, kind);
    // A fresh simulator for each row, so no row sees state left by another.
    TrackSimulator sim(SimulatorConfig(), kStart);
    const QByteArray reply = sim.feed(request, kStart);
    if (kind == 0) {
        QVERIFY(reply.isEmpty());
        return;
    }
    // Every answer starts with the requester's address byte.
    QCOMPARE(int(quint8(reply[0])), int(quint8(request[0])));
    if (kind == 3) {
        // An exception echoes the request's second byte with the top bit set, for example 0x04
        // comes back as 0x84.
        QCOMPARE(int(quint8(reply[1])), int(quint8(request[1])) | 0x80);
        return;
    }
    QCOMPARE(int(parseOne(reply).kind),
        kind == 1 ? int(FrameParser::Result::ReadReply) : int(FrameParser::Result::WriteReply));
}

void TrackSimulatorTest::clockSet()
{
    TrackSimulator sim(SimulatorConfig(), kStart);
    Reply r = parseOne(sim.feed(RampFrames::rampRead(1, 0), kStart));
    // Before any clock set the ramp reports status 0x01; once its clock is set below, the status
    // drops to 0.
    QCOMPARE(int(r.ramp.status), 0x01);
    QVERIFY(r.ramp.clockSeconds < 1000000000); // not set yet: some time in 2000
    QCOMPARE(int(r.ramp.voltageTenths / 10), 12);

    const DateTimeMs setAt = kStart + 5000;
    // The ramp's clock is set to 1800000000 s and 250 ms at setAt, and from then on it runs with
    // the simulation time.
    sim.feed(RampFrames::rampClockSet(1, fromRampTime(1800000000, 250)), setAt);
    r = parseOne(sim.feed(RampFrames::rampRead(1, 1), setAt + 1500));
    QCOMPARE(int(r.ramp.status), 0);
    // Read 1500 ms after the set: 250 + 1500 = 1750 ms, which carries one second, giving
    // 1800000001 s and 750 ms.
    QCOMPARE(r.ramp.clockSeconds, quint32(1800000001));
    QCOMPARE(int(r.ramp.clockMs), 750);
    // Passes are stamped with the ramp's clock.
    sim.addPass(1, 7, setAt + 2000);
    r = parseOne(sim.feed(RampFrames::rampRead(1, 0), setAt + 2100));
    QCOMPARE(r.ramp.passes.size(), 1);
    // The pass is made 2000 ms after the set: 250 + 2000 = 2250 ms, so it is stamped at second
    // 1800000002 and 250 ms.
    QCOMPARE(r.ramp.passes[0].time(), fromRampTime(1800000002, 250));
    // Other ramps keep their own clocks.
    QCOMPARE(int(parseOne(sim.feed(RampFrames::rampRead(2, 0), setAt)).ramp.status), 0x01);
}

void TrackSimulatorTest::batchesRepeatUntilTheRegisterChanges()
{
    SimulatorConfig cfg;
    // With no karts, only the 40 passes added below are in ramp 2's memory; pass i is kart i at
    // kStart + i - 1.
    cfg.karts = 0;
    TrackSimulator sim(cfg, kStart);
    for (int i = 0; i < 40; ++i)
        sim.addPass(2, i + 1, kStart + i);
    const auto kartsOf = [](const Reply &r) {
        QList<int> karts;
        for (const auto &p : r.ramp.passes)
            karts.append(p.kara);
        return karts;
    };
    QList<int> first29;
    for (int i = 1; i <= 29; ++i)
        first29.append(i);
    QList<int> rest;
    for (int i = 30; i <= 40; ++i)
        rest.append(i);
    // A single read carries at most 29 passes, so the first batch is karts 1 to 29.
    const Reply a = parseOne(sim.feed(RampFrames::rampRead(2, 0), kStart + 100));
    QCOMPARE(kartsOf(a), first29);
    // Reading the same register again, as after a lost reply, repeats the same batch instead of
    // moving on.
    const Reply again = parseOne(sim.feed(RampFrames::rampRead(2, 0), kStart + 200));
    QCOMPARE(kartsOf(again), first29);
    // Changing the register moves on to the remaining 11 passes, karts 30 to 40.
    const Reply b = parseOne(sim.feed(RampFrames::rampRead(2, 1), kStart + 300));
    QCOMPARE(kartsOf(b), rest);
    // With nothing left, the ramp still sends a read reply, just without passes.
    const Reply c = parseOne(sim.feed(RampFrames::rampRead(2, 2), kStart + 400));
    QVERIFY(c.ramp.passes.isEmpty());
    QCOMPARE(c.kind, FrameParser::Result::ReadReply);
}

void TrackSimulatorTest::relayBoard()
{
    TrackSimulator sim(SimulatorConfig(), kStart);
    // The inputs 0x05 come back unchanged in the poll reply.
    sim.setRelayInputs(0x05);
    const Reply r = parseOne(sim.feed(RampFrames::relayPoll(5), kStart));
    QCOMPARE(int(r.relay.inputs), 0x05);
    QCOMPARE(ReplyDecoder::firmwareText(r.relay.fwMajor, r.relay.fwMinor), QStringLiteral("FW:  1.03"));
    // The command's outputs and race byte are stored exactly as sent.
    sim.feed(RampFrames::relayCommand(5, 0x03, 0x21), kStart);
    QCOMPARE(int(sim.relay().outputs), 0x03);
    QCOMPARE(int(sim.relay().raceByte), 0x21);
}

void TrackSimulatorTest::requestsInPiecesAndNoise()
{
    TrackSimulator sim(SimulatorConfig(), kStart);
    // Noise bytes come before and between the frames. Each byte is fed on its own, so every frame
    // also arrives split across many calls.
    const QByteArray stream = QByteArray::fromHex("00FF07") + RampFrames::rampRead(1, 0) + QByteArray::fromHex("0104")
        + RampFrames::relayPoll(5) + RampFrames::rampRead(2, 0);
    QByteArray replies;
    for (const char c : stream)
        replies += sim.feed(QByteArray(1, c), kStart);
    FrameParser parser;
    QList<int> from;
    for (const char c : std::as_const(replies)) {
        if (parser.processByte(quint8(c)) == FrameParser::Result::ReadReply)
            from.append(parser.address());
    }
    // Replies come in request order, and only the three real requests are answered.
    QCOMPARE(from, (QList<int> { 1, 5, 2 }));
}

void TrackSimulatorTest::karts_data()
{
    QTest::addColumn<bool>("pit");
    QTest::newRow("laps only") << false;
    QTest::newRow("with PIT lane") << true;
}

void TrackSimulatorTest::karts()
{
    QFETCH(bool, pit);
    SimulatorConfig cfg;
    cfg.karts = 10;
    // A 40 s lap over 30 minutes (1800000 ms) gives about 45 laps per kart before pit stops.
    cfg.lapTimeMs = 40000;
    cfg.spreadMs = 2000;
    cfg.pitLane = pit;
    cfg.pitEveryLaps = 6;
    KartModel model(cfg, kStart);
    const QList<KartModel::Crossing> all = model.advanceTo(kStart + 30 * 60 * 1000);
    QMap<int, QList<DateTimeMs>> laps;
    QMap<int, int> perRamp;
    DateTimeMs previous = 0;
    for (const KartModel::Crossing &c : all) {
        // Crossings come out in time order across all karts and ramps.
        QVERIFY(c.at >= previous);
        previous = c.at;
        ++perRamp[c.ramp];
        if (c.ramp == cfg.lapRamp)
            laps[c.kart].append(c.at);
    }
    // Each of the 10 karts crossed the lap ramp.
    QCOMPARE(laps.size(), 10);
    QList<Ms> lapTimes;
    for (const QList<DateTimeMs> &times : laps) {
        for (int i = 1; i < times.size(); ++i)
            lapTimes.append(times[i] - times[i - 1]);
    }
    std::sort(lapTimes.begin(), lapTimes.end());
    // Laps vary around the typical lap time; they are never all the same.
    QVERIFY(lapTimes.first() >= 40000 - 2000 - 1000);
    // The shortest lap is below the median, so lap times do differ.
    QVERIFY(lapTimes.first() < lapTimes[lapTimes.size() / 2]);
    // The median is at index size/2 of the sorted laps and must lie within 2000 ms of 40000.
    QVERIFY(qAbs(lapTimes[lapTimes.size() / 2] - 40000) < 2000);
    if (pit) {
        // With the pit lane there are more than 10 pit entries, and at most 10 entries have no
        // matching exit: at most one kart each can still be in the lane at the end.
        QVERIFY(perRamp.value(cfg.pitInRamp) > 10);
        QVERIFY(perRamp.value(cfg.pitInRamp) - perRamp.value(cfg.pitOutRamp) <= 10);
        // A lap that includes a pit stop is longer than 62000 ms (40000 + 25000 - 3000).
        QVERIFY(lapTimes.last() > 40000 + 25000 - 3000);
    } else {
        // Without the pit lane, every crossing is on the one lap ramp.
        QCOMPARE(perRamp.size(), 1);
    }
    // The same seed drives the same race.
    KartModel again(cfg, kStart);
    // The same config and start give the same number of crossings.
    QCOMPARE(again.advanceTo(kStart + 30 * 60 * 1000).size(), all.size());
}

void TrackSimulatorTest::noPassLostOrDoubledOnALossyLine_data()
{
    QTest::addColumn<int>("lossEvery");
    QTest::newRow("clean line") << 0;
    QTest::newRow("every 3rd reply lost") << 3;
    QTest::newRow("every 2nd reply lost") << 2;
}

void TrackSimulatorTest::noPassLostOrDoubledOnALossyLine()
{
    QFETCH(int, lossEvery);
    SimulatorConfig cfg;
    cfg.karts = 12;
    cfg.lapTimeMs = 20000;
    // With 12 karts, 20 s laps and a pit stop every 4 laps, passes are spread over all three
    // ramps.
    cfg.pitLane = true;
    cfg.pitEveryLaps = 4;
    Track track(cfg);
    // 0 keeps every reply; n drops every nth reply, as the data rows name it.
    track.adapter->setReplyLoss(lossEvery);
    track.run(3 * 60 * 1000);
    // Let the last passes in the ramps' memory come across.
    track.adapter->simulator().advanceTo(track.clock.now());
    // Passes made so far are counted from the simulator itself. The link then gets 5 s on a clean
    // line to fetch the rest.
    int produced = 0;
    for (int r = 1; r <= 3; ++r)
        produced += track.adapter->simulator().producedPasses(r);
    track.adapter->setReplyLoss(0);
    track.run(5000);
    // 12 karts over 3 minutes at 20 s laps give 108 lap passes alone, so more than 96 shows that
    // the race ran.
    QVERIFY(produced > 12 * 8);
    // Every pass the karts made arrives exactly once, each kart's passes over a ramp in time order.
    QMap<int, QList<DateTimeMs>> byKart;
    int counted = 0;
    for (const TPrujezd &p : std::as_const(track.passes)) {
        // 5 is the relay board's address in these tests, so these entries are not kart passes.
        if (p.Rampa == 5)
            continue;
        ++counted;
        // The key is kart * 10 + ramp. Ramps 1 to 3 stay below 10, so kart 7 at ramp 2 gives 72
        // and keys never collide.
        byKart[p.Kara * 10 + p.Rampa].append(p.Cas);
    }
    // Passes a ramp stamped before its clock was set count too, timed by the PC.
    QVERIFY(counted >= produced);
    QVERIFY2(counted - produced <= 12, "only passes made in the final 5 s may come on top");
    for (const QList<DateTimeMs> &times : byKart) {
        for (int i = 1; i < times.size(); ++i)
            QVERIFY(times[i] > times[i - 1]);
    }
    // The ramps asked for their clocks, got them, and report a clean status.
    for (int r = 1; r <= 3; ++r) {
        QVERIFY(track.adapter->simulator().ramp(r).clockSets >= 1);
        QVERIFY(track.link->rampStatus(r).connected);
        QVERIFY(!track.link->rampStatus(r).IntErr);
    }
    QVERIFY(track.link->relayStatus().connected);
    QCOMPARE(track.link->statusPanels()[2].text, QStringLiteral("Rampa1 OK"));
    // After the clock was set, passes carry the PC's time of the pass.
    QVERIFY(qAbs(track.passes.last().Cas - track.clock.now()) < 10000);
}

void TrackSimulatorTest::linkDropsAndRecovers()
{
    SimulatorConfig cfg;
    cfg.karts = 3;
    Track track(cfg);
    // One second is enough for the first polls to mark ramp 1 and the relay OK.
    track.run(1000);
    QCOMPARE(track.link->statusPanels()[2].text, QStringLiteral("Rampa1 OK"));
    QCOMPARE(track.link->statusPanels()[1].text, QStringLiteral("Relé OK"));
    track.adapter->setConnected(false);
    // After 2.3 s without replies both panels show Err; 1.5 s after reconnecting, ramp 1 is OK
    // again.
    track.run(2300);
    QCOMPARE(track.link->statusPanels()[2].text, QStringLiteral("Rampa1 Err"));
    QCOMPARE(track.link->statusPanels()[1].text, QStringLiteral("Relé Err"));
    track.adapter->setConnected(true);
    track.run(1500);
    QCOMPARE(track.link->statusPanels()[2].text, QStringLiteral("Rampa1 OK"));
    // The relay board follows the semaphore request.
    track.hw.Rele.ProSemafor = true;
    track.state.SemaforOn = true;
    // Semaphore role, semaphore request and a running race together: within 2 s the relay gets
    // outputs 0x01 and race byte 0x11.
    track.state.RaceFlag = true;
    track.run(2000);
    QCOMPARE(int(track.adapter->simulator().relay().outputs), 0x01);
    QCOMPARE(int(track.adapter->simulator().relay().raceByte), 0x11);
}

// The lap ramp loses power in the middle of a race: its clock counts from 1.1.2000 until the link
// sets it again. Every pass still arrives; laps between passes stamped by one clock are exact to
// the millisecond, laps across a change of the clock as exact as the reply times allow.
void TrackSimulatorTest::rampRestartKeepsEveryLap()
{
    SimulatorConfig cfg;
    cfg.karts = 6;
    cfg.lapTimeMs = 20000;
    cfg.spreadMs = 800;
    Track track(cfg);
    TrackSimulator &sim = track.adapter->simulator();
    // The PC's time of every pass the ramp stamps, and which of its clocks stamped it.
    int clockEra = 0;
    QMap<int, QList<std::pair<DateTimeMs, int>>> driven;
    sim.setPassObserver([&](int ramp, int kart, DateTimeMs stamp) {
        // stamp is on the ramp's own clock; subtracting clockOffset gives the simulation time of
        // the pass, which can be compared across eras.
        if (ramp == 1)
            driven[kart].append({ stamp - sim.ramp(1).clockOffset, clockEra });
    });
    // A new era begins when the ramp's clock changes: at the restart, and when it is set.
    bool wasSet = sim.ramp(1).clockSet;
    auto followClock = [&] {
        if (sim.ramp(1).clockSet != wasSet) {
            wasSet = sim.ramp(1).clockSet;
            ++clockEra;
        }
    };
    // 70 s in single-millisecond steps, so followClock sees every change of the flag, including
    // the first set.
    for (int i = 0; i < 70000; ++i) {
        track.run(1);
        followClock();
    }
    const int clockSetsBefore = sim.ramp(1).clockSets;
    QVERIFY(clockSetsBefore >= 1);
    // The power loss drops the clock back to unset, which starts a new era straight away.
    sim.powerCycleRamp(1, track.clock.now());
    followClock();
    QVERIFY(!sim.ramp(1).clockSet);
    bool redSeen = false;
    for (int i = 0; i < 70000; ++i) {
        track.run(1);
        followClock();
        // The clock warning only has to appear at some moment within the 70 s; it need not last
        // until the end.
        redSeen = redSeen || track.link->statusPanels()[2].text == QStringLiteral("Rampa1 Hodiny");
    }
    QVERIFY(redSeen);
    // There is exactly one further clock set after the restart.
    QCOMPARE(sim.ramp(1).clockSets, clockSetsBefore + 1);
    QCOMPARE(track.link->statusPanels()[2].text, QStringLiteral("Rampa1 OK"));
    QCOMPARE(clockEra, 3); // unset at start, set, unset after the restart, set again

    QMap<int, QList<DateTimeMs>> timed;
    for (const TPrujezd &p : std::as_const(track.passes)) {
        if (p.Rampa == 1)
            timed[p.Kara].append(p.Cas);
    }
    // Both sides list the same karts, so no kart's passes are missing entirely.
    QCOMPARE(timed.keys(), driven.keys());
    int exact = 0, across = 0;
    for (auto it = driven.cbegin(); it != driven.cend(); ++it) {
        const QList<std::pair<DateTimeMs, int>> &d = it.value();
        const QList<DateTimeMs> &t = timed[it.key()];
        // Passes of the last moment may still be in the ramp.
        QVERIFY2(t.size() <= d.size() && t.size() >= d.size() - 1, qPrintable(QString::number(it.key())));
        for (int i = 1; i < t.size(); ++i) {
            // The indexes line up because passes arrive in order and at most the last one is
            // missing. lap is the true interval between the two passes.
            const qint64 lap = d[i].first - d[i - 1].first;
            // When one clock stamped both passes, the link's lap must match to the millisecond.
            // Across a clock change it may differ by less than 100 ms.
            if (d[i].second == d[i - 1].second) {
                QCOMPARE(t[i] - t[i - 1], lap);
                ++exact;
            } else {
                QVERIFY2(qAbs(t[i] - t[i - 1] - lap) < 100, qPrintable(QString::number(t[i] - t[i - 1] - lap)));
                ++across;
            }
        }
    }
    QVERIFY(exact > 20);
    QVERIFY(across > 0);
    // The unset-clock message is logged once for each unset period: at the start and after the
    // restart.
    QCOMPARE(track.link->errorLog().lines().filter(QStringLiteral("Rampa=1: hodiny rampy nejsou nastaveny")).size(), 2);
}

QTEST_GUILESS_MAIN(TrackSimulatorTest)
#include "tst_tracksimulator.moc"
