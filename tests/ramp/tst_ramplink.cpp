/*
 * Tests the ramp link protocol on a fake adapter with a manual clock. It covers decoding replies
 * into passes, ramp and relay status, checking pass stamps against the PC time, the 20-slot
 * polling schedule and register choice, and opening, retrying and reopening the port. It also
 * covers the link time-out, the beacon, RTS, detection and panel commands. Rig owns the clock,
 * hardware config, link state and settings that the link is built on; tests change rig.hw and
 * rig.settings after construction and expect the link to see it. Time moves only through Rig::run,
 * and bytes arrive only through Rig::receive.
 */
#include "fakeadapter.h"

#include "common/clock.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/rampframes.h"
#include "ramp/ramplink.h"
#include "ramp/replyframes.h"
#include "settings/programlinksettings.h"
#include "settings/programsettings.h"
#include "support/scriptedprompt.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace lapora;

namespace {

// Every built reply header uses this as the ramp clock, and the Rig's clock starts at this second
// with 0 ms. Header and PC time therefore agree unless a test moves one of them.
constexpr quint32 kT0 = 1700000000; // 2023-11-14, a ramp clock value

// A link on a fake adapter with a manual clock; collects the events it hands out.
struct Rig {
    // Only ramp 1 is active, with the data role. Manual mode lets run() fire the timers;
    // announcesData makes the fake adapter report arriving bytes itself.
    explicit Rig(LinkTimer::Mode mode = LinkTimer::Mode::Manual, bool announcesData = false)
        : clock(fromRampTime(kT0, 0))
    {
        // Installed so that every Clock call made by the link reads this manual clock. The
        // destructor removes it again.
        Clock::install(&clock);
        hw.Rampa[0].Aktivni = true;
        hw.Rampa[0].ProData = true;
        link = std::make_unique<RampLink>(hw, state, linkSettings, mode);
        auto owned = std::make_unique<FakeAdapter>();
        owned->announcesData = announcesData;
        // The link owns the adapter; the raw pointer stays valid while the link lives and lets
        // tests script and inspect the adapter after the move.
        adapter = owned.get();
        link->setAdapter(std::move(owned));
        // Records every handed-over pass in order. Tests that connect their own handler later run
        // after this one.
        QObject::connect(link.get(), &RampLink::passReceived, [this](const TPrujezd &p) { events.append(p); });
    }
    ~Rig() { Clock::install(nullptr); }

    // Feeds bytes one at a time, as the receive path does, so the frame decoder must keep its
    // state between bytes.
    void receive(const QByteArray &bytes)
    {
        for (const char c : bytes)
            link->processByte(quint8(c));
    }
    // Moves time in 1 ms steps, firing the timers that fall due.
    void run(int ms)
    {
        // Steps of 1 ms fire each timer in the millisecond it falls due. Write times in the tests
        // can therefore be compared to the exact millisecond.
        for (int i = 0; i < ms; ++i) {
            clock.advance(1);
            link->runDueTimers();
        }
    }
    void openPort()
    {
        link->startAdapterTimers();
        // 200 ms is enough for the first open attempt. Clearing the writes afterwards makes later
        // counts start from zero.
        run(200);
        QVERIFY(link->portOpen());
        adapter->writes.clear();
    }

    ManualClock clock;
    HardwareConfig hw;
    LinkState state;
    ProgramSettings settings;
    // Built on settings, so changes to rig.settings reach the link, for example ED_MajakTime and
    // RTSuse below.
    ProgramLinkSettings linkSettings { settings };
    std::unique_ptr<RampLink> link;
    FakeAdapter *adapter = nullptr;
    QList<TPrujezd> events;
};

// A reply of firmware 2.07 at 12.4 V. Pass i is kart i + 1 with accu byte i % 11, stamped kT0 + 10
// + i seconds and 100 + i ms. For example, pass 0 is kart 1, accu 0, kT0 + 10 s and 100 ms.
ReplyDecoder::RampReply rampReply(int passes, quint8 status = 0)
{
    ReplyDecoder::RampReply r;
    r.fwMajor = 2;
    r.fwMinor = 7;
    r.clockSeconds = kT0;
    r.clockMs = 5;
    r.voltageTenths = 124;
    r.status = status;
    for (int i = 0; i < passes; ++i)
        r.passes.append({ quint8(i + 1), quint8(i % 11), quint32(kT0 + 10 + i), quint16(100 + i) });
    return r;
}

QByteArray rampData(int n)
{
    // A header followed by n - 16 bytes of records (pass i: kart i + 1), cut to exactly n bytes.
    QByteArray data = ReplyFrames::rampData(rampReply(29));
    // The counts in passCounts show the layout: 16 header bytes, then 8 bytes per record. So 23
    // bytes hold no whole record, 24 hold one, and 31 still hold one.
    return data.left(n);
}

// Writes down what the link tells about each reply, and keeps a batch or not as told.
class RecordingSink : public ReplyBatchSink
{
public:
    // Records the hand-over of each reply, and endReply's return value tells the link whether the
    // batch was kept. registerMovesOnlyForAKeptBatch shows that the reply count moves only when it
    // returns true.
    void beginReply() override { calls << QStringLiteral("begin"); }
    bool endReply(int ramp, int nextReplyCount) override
    {
        // Ramp 0 is written as a bare "end". The tests expect it for a relay reply and for a ramp
        // reply cut short by a zero time.
        calls << (ramp ? QStringLiteral("end ramp %1 count %2").arg(ramp).arg(nextReplyCount) : QStringLiteral("end"));
        return keep;
    }
    QStringList calls;
    bool keep = true;
};

// Maps the first byte of a written frame back to device number 1..5 through the configured
// addresses, so frames can be sorted by device; 0 when no device has that address.
int deviceOf(const QByteArray &frame, const HardwareConfig &hw)
{
    for (int d = 1; d <= 5; ++d) {
        if (hw.address(d) == quint8(frame[0]))
            return d;
    }
    return 0;
}

} // namespace

class RampLinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passCounts_data();
    void passCounts();
    void rampStatus_data();
    void rampStatus();
    void zeroTimeEndsTheFrame();
    void statusBarOnlyWhenItChanges();
    void statusKeyTellsEveryPanelChange();
    void passStampFarFromThePcTime_data();
    void passStampFarFromThePcTime();
    void rampRestartsMidRace_data();
    void rampRestartsMidRace();
    void relayInputs_data();
    void relayInputs();
    void passesLogFilter_data();
    void passesLogFilter();
    void serviceLogEmptiesPastItsLimit();
    void replyAddressIsTheDevice();
    void handlerExceptionIsLogged();
    void onlyRampOneActive();
    void inactiveSlotsShareOneWait_data();
    void inactiveSlotsShareOneWait();
    void relayPolledOncePerCommand();
    void replyShortensTheWait_data();
    void replyShortensTheWait();
    void registerAlternatesWithReplies();
    void registerMovesOnlyForAKeptBatch_data();
    void registerMovesOnlyForAKeptBatch();
    void restoredCountsChooseTheFirstRegister();
    void readsWhenTheAdapterAnnouncesBytes();
    void timeSync();
    void appliedInventory();
    void readsInChunks();
    void openFailures_data();
    void openFailures();
    void openProblemToldOnce();
    void rxFailureReopens();
    void txExceptionKeepsTheSlot();
    void linkTimeoutAndRecovery();
    void statusPanels_data();
    void statusPanels();
    void beaconDuration_data();
    void beaconDuration();
    void rtsForTheRace();
    void detection();
    void restartLogsTheStatus();
    void panelCommands();
};

// Cuts one full data block to n bytes. The link turns each whole 8-byte record after the 16-byte
// header into a pass and ignores a partial record or a partial header.
void RampLinkTest::passCounts_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("passes");
    QTest::newRow("header only") << 16 << 0;
    QTest::newRow("short header") << 5 << 0;
    QTest::newRow("no whole record") << 23 << 0;
    QTest::newRow("one record") << 24 << 1;
    QTest::newRow("record and 7 bytes") << 31 << 1;
    QTest::newRow("full reply") << 255 << 29;
}

void RampLinkTest::passCounts()
{
    QFETCH(int, n);
    QFETCH(int, passes);
    Rig rig;
    rig.receive(ReplyFrames::readReply(1, rampData(n)));
    QCOMPARE(rig.events.size(), passes);
    for (int i = 0; i < passes; ++i) {
        const TPrujezd &p = rig.events.at(i);
        QCOMPARE(int(p.Rampa), 1);
        QCOMPARE(int(p.Kara), i + 1);
        // The accu text is the record's accu byte times ten: pass 3 has byte 3 and gives "30".
        QCOMPARE(p.Accu, QString::number((i % 11) * 10));
        QCOMPARE(p.Cas, fromRampTime(kT0 + 10 + i, quint16(100 + i)));
        QVERIFY(!p.Start && !p.Stop && !p.StopBezTisku && !p.IN4);
    }
    // Every valid reply is counted, whatever it carries, and the ramp counts as connected.
    QCOMPARE(int(rig.state.ReplyCount[0]), 1);
    QVERIFY(rig.link->rampStatus(1).connected);
    // A counted reply arms the ramp's link time-out timer; linkTimeoutAndRecovery shows it firing
    // 2200 ms later.
    QVERIFY(rig.link->timerOutComm(1).isEnabled());
}

// Bits 0..3 of the status byte each have a text. Bit 0 also asks for a clock set. Any set bit,
// including the unnamed bit 4, raises IntErr. 0x0C sets bits 2 and 3.
void RampLinkTest::rampStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("intErr");
    QTest::addColumn<bool>("syncRequested");
    QTest::newRow("clean") << 0x00 << QStringList() << false << false;
    QTest::newRow("clock not set") << 0x01 << QStringList { "Čas není nastaven !" } << true << true;
    QTest::newRow("buffer full") << 0x02 << QStringList { "Plný bufer !" } << true << false;
    QTest::newRow("short and oscillation")
        << 0x0C << QStringList { "Zkrat na vstupu !", "Kmitání na datovém vstupu !" } << true << false;
    QTest::newRow("unnamed bit 4") << 0x10 << QStringList() << true << false;
}

void RampLinkTest::rampStatus()
{
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    QFETCH(bool, intErr);
    QFETCH(bool, syncRequested);
    Rig rig;
    // With ProStart added to ProData from the Rig, the roles text lists both roles.
    rig.hw.Rampa[0].ProStart = true;
    rig.receive(ReplyFrames::rampReply(1, rampReply(0, quint8(status))));
    const RampStatus &st = rig.link->rampStatus(1);
    QCOMPARE(st.firmware(), QStringLiteral("FW:  2.07"));
    QCOMPARE(st.clock(), QStringLiteral("14.11.2023 22:13:20.005"));
    QCOMPARE(st.voltage(), QStringLiteral("Ucc=12,4 V"));
    QCOMPARE(rig.link->rolesText(1), QStringLiteral("Pro: ( Start Časy )"));
    QStringList shown;
    for (int bit = 0; bit < 4; ++bit) {
        if (st.flags[bit])
            shown.append(RampStatus::flagText(bit));
    }
    QCOMPARE(shown, texts);
    QCOMPARE(st.IntErr, intErr);
    QCOMPARE(rig.state.TimeSyncPending[0], syncRequested);
    const auto panels = rig.link->statusPanels();
    // Panel 2 belongs to ramp 1; panels 0 and 1 are the adapter and the relay.
    QCOMPARE(panels[2].text, intErr ? QStringLiteral("Rampa1 IntErr") : QStringLiteral("Rampa1 OK"));
    QCOMPARE(panels[2].color, intErr ? LinkStatusPanels::intErrColor() : LinkStatusPanels::okColor());
}

void RampLinkTest::zeroTimeEndsTheFrame()
{
    Rig rig;
    rig.link->passesLog().setEnabled(true);
    ReplyDecoder::RampReply r = rampReply(3);
    // Gives pass 2 of 3 a zero time. Pass 1 is handed over, and pass 2 and everything after it in
    // the frame are dropped.
    r.passes[1].seconds = 0;
    r.passes[1].ms = 0;
    rig.receive(ReplyFrames::rampReply(1, r));
    QCOMPARE(rig.events.size(), 1);
    QCOMPARE(int(rig.events[0].Kara), 1);
    QCOMPARE(rig.link->errorLog().lines(), QStringList { "Rampa=1, Přijat nulový čas!" });
    // Not counted: the next read asks for the same register, so the ramp sends the batch again.
    QCOMPARE(int(rig.state.ReplyCount[0]), 0);
    // A reply cut short by a zero time does not mark the ramp connected either.
    QVERIFY(!rig.link->rampStatus(1).connected);
}

// Replies that change nothing on the status bar do not ask for it to be drawn again.
void RampLinkTest::statusBarOnlyWhenItChanges()
{
    Rig rig;
    QSignalSpy statusBar(rig.link.get(), &RampLink::statusBarChanged);
    rig.receive(ReplyFrames::rampReply(1, rampReply(0)));
    QCOMPARE(statusBar.size(), 1); // ramp 1 connected
    for (int i = 0; i < 5; ++i)
        rig.receive(ReplyFrames::rampReply(1, rampReply(1)));
    QCOMPARE(statusBar.size(), 1);
    rig.receive(ReplyFrames::rampReply(1, rampReply(0, 0x02))); // an internal error shows
    QCOMPARE(statusBar.size(), 2);
    rig.receive(ReplyFrames::rampReply(1, rampReply(0, 0x02)));
    QCOMPARE(statusBar.size(), 2);
}

void RampLinkTest::statusKeyTellsEveryPanelChange()
{
    // The link redraws the panels only when the key changes: two states with one key must
    // have the same panels. Every combination of the inputs is tried.
    QHash<quint32, std::array<LinkStatusPanels::Panel, LinkStatusPanels::kCount>> seen;
    // 19 input bits give 524288 combinations. Bit 0 is the port, bit 1 relay connected and bit 2
    // relay active. Each ramp i then takes four bits from 3 + 4i: connected, IntErr, active and
    // clock unset.
    for (quint32 bits = 0; bits < (1u << 19); ++bits) {
        HardwareConfig hw;
        std::array<RampStatus, 4> ramps;
        RelayStatus relay;
        const bool portOpen = bits & 1;
        relay.connected = bits & 2;
        hw.Rele.Aktivni = bits & 4;
        for (int i = 0; i < 4; ++i) {
            ramps[i].connected = bits & (8u << (4 * i));
            ramps[i].IntErr = bits & (16u << (4 * i));
            hw.Rampa[i].Aktivni = bits & (32u << (4 * i));
            ramps[i].clockUnset = bits & (64u << (4 * i));
        }
        const auto panels = LinkStatusPanels::compute(portOpen, hw, ramps, relay);
        const quint32 key = LinkStatusPanels::stateKey(portOpen, hw, ramps, relay);
        // The first combination seen for a key is kept as the reference; any later combination
        // with the same key must produce identical panels. The failure message names the
        // combination number.
        const auto it = seen.constFind(key);
        if (it != seen.constEnd())
            QVERIFY2(*it == panels, qPrintable(QString::number(bits)));
        else
            seen.insert(key, panels);
    }
}

void RampLinkTest::passStampFarFromThePcTime_data()
{
    QTest::addColumn<qint64>("headerOffsetMs"); // the ramp's clock in the header, from the PC's time
    QTest::addColumn<qint64>("stampOffsetMs"); // the second pass's stamp, from the PC's time
    QTest::addColumn<qint64>("usedOffsetMs"); // its time as used, from the PC's time; -1: refused
    QTest::addColumn<QString>("warning"); // the line written to the log as a warning

    // The offset in ms from the Rig's start (second kT0) to header second 946684805. Now + unset
    // therefore puts exactly that value into the header.
    const qint64 unset = (qint64(946684805) - qint64(kT0)) * 1000; // the header: 1.1.2000 0:00:05
    // One day is 86 400 000 ms. A stamp more than a day from the PC time, or a header more than a
    // day behind, counts as far off.
    const qint64 day = 24LL * 3600 * 1000;
    // With a set clock, a stamp within a day of the PC time is used unchanged, even 23 hours
    // ahead.
    QTest::newRow("set clock, a minute behind") << qint64(0) << qint64(-60000) << qint64(-60000) << QString();
    QTest::newRow("set clock, 23 hours ahead") << qint64(0) << 23 * 3600 * 1000LL << 23 * 3600 * 1000LL << QString();
    QTest::newRow("set clock, a day and a second ahead: a fault")
        << qint64(0) << day + 1000 << qint64(-1) << "Rampa=1, kara=2: chybný čas průjezdu";
    QTest::newRow("set clock, a stamp of 1.1.2000: a fault")
        << qint64(0) << unset - 3000 << qint64(-1) << "Rampa=1, kara=2: chybný čas průjezdu";
    // PC time of the reply minus the header's time, added to the stamp: 3 s before the reply.
    QTest::newRow("unset clock, its own stamp")
        << unset << unset - 3000 << qint64(-3000) << "Rampa=1: hodiny rampy nejsou nastaveny";
    // The stamp lies near the PC time, so it is kept as it is even though the header is unset;
    // only stamps near the unset header are re-based.
    QTest::newRow("unset clock, a stamp kept from before a restart")
        << unset << qint64(-40000) << qint64(-40000) << "Rampa=1: hodiny rampy nejsou nastaveny";
    // The header is a day and a second behind, which counts as unset. The stamp is 500 ms before
    // the header, so it is used as 500 ms before the reply's PC time.
    QTest::newRow("clock a day and a second behind: unset")
        << -day - 1000 << -day - 1500 << qint64(-500) << "Rampa=1: hodiny rampy nejsou nastaveny";
}

// One reply: a pass stamped far from the PC's time by a set clock is refused and said loudly; a
// reply whose own clock is far off re-bases the stamps of that clock on the PC's time. The reply
// counts either way (the same stamps do not come again).
void RampLinkTest::passStampFarFromThePcTime()
{
    QFETCH(qint64, headerOffsetMs);
    QFETCH(qint64, stampOffsetMs);
    QFETCH(qint64, usedOffsetMs);
    QFETCH(QString, warning);
    Rig rig;
    const DateTimeMs now = rig.clock.now();
    ReplyDecoder::RampReply r = rampReply(3);
    const DateTimeMs header = now + headerOffsetMs;
    r.clockSeconds = rampSeconds(header);
    // Splits the header into ramp seconds and milliseconds. The ms part is the remainder by 1000
    // of the time counted from kUnixEpochDay days.
    r.clockMs = quint16((header - kUnixEpochDay * kMsPerDay) % 1000);
    const DateTimeMs stamp = now + stampOffsetMs;
    r.passes[1].seconds = rampSeconds(stamp);
    r.passes[1].ms = quint16((stamp - kUnixEpochDay * kMsPerDay) % 1000);
    // Swallows exactly one expected warning. failOnWarning then fails the row on any other warning
    // naming a ramp, so a repeated or extra warning is caught.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Rampa=")));
    rig.receive(ReplyFrames::rampReply(1, r));

    const bool used = usedOffsetMs != -1;
    // A refused pass is dropped alone and the reply goes on: kart 3 still comes. A zero time, by
    // contrast, ends the frame.
    QCOMPARE(rig.events.size(), used ? 3 : 2);
    QCOMPARE(int(rig.events.last().Kara), 3);
    if (used)
        QCOMPARE(rig.events[1].Cas, now + usedOffsetMs);
    QCOMPARE(int(rig.state.ReplyCount[0]), 1);
    const bool unsetClock = warning.contains(QStringLiteral("nejsou nastaveny"));
    // Only an unset clock asks for a clock set and turns the panel red with the "Hodiny" text. A
    // refused stamp under a set clock does neither.
    QCOMPARE(rig.state.TimeSyncPending[0], unsetClock);
    QCOMPARE(rig.link->rampStatus(1).clockUnset, unsetClock);
    QCOMPARE(rig.link->errorLog().lines().size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY(rig.link->errorLog().lines().first().startsWith(warning));
    const LinkStatusPanels::Panel panel = rig.link->statusPanels()[2];
    QCOMPARE(panel.text, unsetClock ? QStringLiteral("Rampa1 Hodiny") : QStringLiteral("Rampa1 OK"));
    QCOMPARE(panel.color, unsetClock ? LinkStatusPanels::errorColor() : LinkStatusPanels::okColor());
}

void RampLinkTest::rampRestartsMidRace_data()
{
    QTest::addColumn<qint64>("restartAt"); // ms into the race
    QTest::addColumn<qint64>("unsetFor"); // ms until the ramp has its clock set
    QTest::addColumn<int>("replyEvery"); // ms between the ramp's replies
    QTest::addColumn<QList<int>>("delays"); // ms from each reply until the PC handles it, in turn
    QTest::newRow("clock set in the next slot")
        << qint64(60500) << qint64(1200) << 1000 << QList<int> { 3, 17, 8, 40, 1 };
    QTest::newRow("clock unset for 30 s") << qint64(60500) << qint64(30200) << 1000 << QList<int> { 3, 17, 8, 40, 1 };
    QTest::newRow("handling delays from 0 to 250 ms")
        << qint64(60500) << qint64(9700) << 1000 << QList<int> { 0, 250, 30, 180, 5, 90 };
    // The restart falls 10 ms after the reply at 62000 ms, and replies come every 250 ms.
    QTest::newRow("restart just after a reply, fast line")
        << qint64(62010) << qint64(5900) << 250 << QList<int> { 2, 9, 4 };
}

// A ramp restarts in the middle of a race: its clock counts from 1.1.2000 until the program has
// set it. No pass is lost, the laps between two passes stamped by the same clock are exact to the
// millisecond, those across a restart or a set of the clock are as exact as the reply times
// allow, the panel is red while the clock is unset, and the log says so once.
void RampLinkTest::rampRestartsMidRace()
{
    QFETCH(qint64, restartAt);
    QFETCH(qint64, unsetFor);
    QFETCH(int, replyEvery);
    QFETCH(QList<int>, delays);
    // From setAt on, the ramp's clock follows the PC time again, 5 ms late.
    const qint64 setAt = restartAt + unsetFor;
    const qint64 raceMs = 180000;
    const qint64 setError = -5; // the ramp takes the PC's time a little late
    const DateTimeMs unsetClock = fromRampTime(946684800, 0);
    Rig rig;
    const DateTimeMs base = rig.clock.now();

    // Passes at the PC's time t (ms into the race). Kart 1 drives laps of exactly 20.011 s and
    // passes shortly before the clock is set: read only after the set, with a stamp of the
    // unset clock.
    QList<std::pair<qint64, int>> passes;
    // Places one of kart 1's passes exactly 100 ms before the set. With setAt 61700, first = 61600
    // % 20011 = 1567, and 1567 + 3 × 20011 = 61600.
    const qint64 kart1First = (setAt - 100) % 20011;
    for (qint64 t = kart1First; t < raceMs; t += 20011)
        passes.append({ t, 1 });
    const int laps[] = { 20517, 21203, 22419 };
    for (int k = 0; k < 3; ++k) {
        qint64 t = 700 + k * 1300;
        // The loop adds n before the lap, so each lap is the base plus (n × 7919) % 900 ms for n =
        // 1, 2 and so on. Kart 2's first lap is 20517 + 719 ms, from 700 to 21936.
        for (int n = 0; t < raceMs; ++n, t += laps[k] + (n * 7919) % 900)
            passes.append({ t, k + 2 });
    }
    // Sorting by time, then by kart, gives the order in which the link must hand the passes on.
    std::sort(passes.begin(), passes.end());
    auto phase = [&](qint64 t) { return t < restartAt ? 0 : t < setAt ? 1 : 2; };
    // What the ramp's clock reads at race time t. Before the restart it is the PC time, while
    // unset it counts from the unset base since the restart, and after the set it is the PC time 5
    // ms late.
    auto rampTime = [&](qint64 t) {
        switch (phase(t)) {
        case 0:
            return base + t;
        case 1:
            return unsetClock + (t - restartAt);
        default:
            return base + t + setError;
        }
    };

    // The whole run may produce the unset warning once; failOnWarning fails any second one or any
    // other ramp warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Rampa=1: hodiny rampy nejsou nastaveny")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Rampa=")));
    int next = 0;
    int reply = 0;
    int readAfterTheSet = 0; // stamped by the unset clock, read after the set
    bool setDone = false;
    // One reply every replyEvery ms until every pass has been sent. The reply index picks the
    // handling delay in turn.
    for (qint64 at = replyEvery; next < passes.size(); at += replyEvery, ++reply) {
        // The test plays the ramp's side. At the first reply after setAt, the link must have asked
        // for a clock set, and clearing the request stands for the set being done.
        if (!setDone && at >= setAt) {
            // The link asked for the set in the ramp's slot after the first unset reply.
            QVERIFY(rig.state.TimeSyncPending[0]);
            rig.state.TimeSyncPending[0] = false;
            setDone = true;
        }
        // Status bit 0 (clock not set) is reported only by replies sent while the clock is unset.
        ReplyDecoder::RampReply r = rampReply(0, phase(at) == 1 ? 0x01 : 0x00);
        const DateTimeMs header = rampTime(at);
        r.clockSeconds = rampSeconds(header);
        r.clockMs = quint16((header - kUnixEpochDay * kMsPerDay) % 1000);
        // Each reply carries every pass up to its own time, stamped by the ramp clock at the
        // moment of the pass.
        for (; next < passes.size() && passes[next].first <= at; ++next) {
            const DateTimeMs stamp = rampTime(passes[next].first);
            r.passes.append({ quint8(passes[next].second), 8, rampSeconds(stamp),
                quint16((stamp - kUnixEpochDay * kMsPerDay) % 1000) });
            // These passes carry an unset-clock stamp in a reply whose header is already set. The
            // link must not re-base them by that header. Kart 1's pass at setAt - 100 ensures at
            // least one.
            if (phase(passes[next].first) == 1 && phase(at) == 2)
                ++readAfterTheSet;
        }
        // The PC handles the reply some ms after the ramp sent it. Re-based times are off by at
        // most that delay.
        rig.clock.set(base + at + delays[reply % delays.size()]);
        rig.receive(ReplyFrames::rampReply(1, r));
        const LinkStatusPanels::Panel panel = rig.link->statusPanels()[2];
        if (phase(at) == 1) {
            QCOMPARE(panel.text, QStringLiteral("Rampa1 Hodiny"));
            QCOMPARE(panel.color, LinkStatusPanels::errorColor());
        } else {
            QCOMPARE(panel.text, QStringLiteral("Rampa1 OK"));
        }
    }
    QVERIFY(readAfterTheSet > 0);

    // Every pass came, in order, as the kart it was.
    QCOMPARE(rig.events.size(), passes.size());
    QMap<int, QList<std::pair<qint64, DateTimeMs>>> byKart; // true time, time used
    for (int i = 0; i < passes.size(); ++i) {
        QCOMPARE(int(rig.events[i].Kara), passes[i].second);
        byKart[passes[i].second].append({ passes[i].first, rig.events[i].Cas });
    }
    const int maxDelay = *std::max_element(delays.cbegin(), delays.cend());
    int exactUnsetLaps = 0;
    int crossingLaps = 0;
    for (auto it = byKart.cbegin(); it != byKart.cend(); ++it) {
        const auto &p = it.value();
        for (int i = 1; i < p.size(); ++i) {
            const qint64 driven = p[i].first - p[i - 1].first;
            const qint64 timed = p[i].second - p[i - 1].second;
            const QString where = QStringLiteral("kart %1, lap ending at %2 ms").arg(it.key()).arg(p[i].first);
            // Both passes were stamped by the same clock phase, so the lap must match to the ms,
            // even while unset.
            if (phase(p[i].first) == phase(p[i - 1].first)) {
                QVERIFY2(timed == driven, qPrintable(where + QStringLiteral(": %1 for %2").arg(timed).arg(driven)));
                exactUnsetLaps += phase(p[i].first) == 1;
            } else {
                // A lap across the restart or the set may be off by the handling delay plus the 5
                // ms set error. With delays up to 40 ms, that is 45 ms.
                QVERIFY2(qAbs(timed - driven) <= maxDelay - setError, qPrintable(where));
                ++crossingLaps;
            }
        }
    }
    // A whole lap inside the unset phase needs the phase to last at least about one lap of 20 s.
    QVERIFY(exactUnsetLaps > 0 || unsetFor < 20000);
    QVERIFY(crossingLaps > 0);

    // The service panel's log: one line when the clock was found unset, one when it was set.
    QCOMPARE(rig.link->errorLog().lines().filter(QStringLiteral("nejsou nastaveny")).size(), 1);
    QCOMPARE(rig.link->errorLog().lines().filter(QStringLiteral("hodiny rampy jsou nastaveny")).size(), 1);
    QVERIFY(!rig.link->rampStatus(1).clockUnset);
}

void RampLinkTest::relayInputs_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("events");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("none") << 0x00 << 0 << "Rele=5 ";
    QTest::newRow("start") << 0x01 << 1 << "Rele=5 Start";
    // Inputs 0x03 set both Start and Stop on the event. The log line shows only the last set name.
    QTest::newRow("start and stop: later name wins") << 0x03 << 1 << "Rele=5 Stop";
    QTest::newRow("stop without printing") << 0x04 << 1 << "Rele=5 Stop bez tisku";
    // Bits 4..7 are ignored and bit 3 gives IN4. An input of 0 gives no event but still a log
    // line.
    QTest::newRow("in4 and upper bits") << 0xF8 << 1 << "Rele=5 IN4";
}

void RampLinkTest::relayInputs()
{
    QFETCH(int, inputs);
    QFETCH(int, events);
    QFETCH(QString, logLine);
    Rig rig;
    rig.link->passesLog().setEnabled(true);
    // The last two fields give the relay firmware, shown as 3.01 below.
    rig.receive(ReplyFrames::relayReply(5, { quint8(inputs), 3, 1 }));
    QCOMPARE(rig.events.size(), events);
    if (events) {
        const TPrujezd &p = rig.events[0];
        // A relay event carries the relay's device number 5 where a ramp event carries the ramp.
        QCOMPARE(int(p.Rampa), 5);
        QCOMPARE(p.Start, bool(inputs & 1));
        QCOMPARE(p.Stop, bool(inputs & 2));
        QCOMPARE(p.StopBezTisku, bool(inputs & 4));
        QCOMPARE(p.IN4, bool(inputs & 8));
    }
    QCOMPARE(rig.link->passesLog().lines(), QStringList { logLine });
    QCOMPARE(rig.link->relayStatus().firmware(), QStringLiteral("FW:  3.01"));
    QVERIFY(rig.link->relayStatus().connected);
    // The same input reported again is handed over again.
    rig.receive(ReplyFrames::relayReply(5, { quint8(inputs), 3, 1 }));
    // Relay inputs are not deduplicated: every report becomes an event.
    QCOMPARE(rig.events.size(), 2 * events);
}

void RampLinkTest::passesLogFilter_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("lines");
    // A ramp reply logs its pass count, then one line per pass with kart, accu and time.
    const QStringList ramp { "Rampa=1, prujezdu=1", "Rampa=1, kara=1, accu=0%, cas=14.11.2023 22:13:30.100" };
    QTest::newRow("off") << false << int(ServiceLog::Filter::All) << QStringList();
    QTest::newRow("all") << true << int(ServiceLog::Filter::All) << (ramp + QStringList { "Rele=5 Start" });
    QTest::newRow("ramps only") << true << int(ServiceLog::Filter::RampsOnly) << ramp;
    QTest::newRow("relay only") << true << int(ServiceLog::Filter::RelayOnly) << QStringList { "Rele=5 Start" };
}

void RampLinkTest::passesLogFilter()
{
    QFETCH(bool, enabled);
    QFETCH(int, filter);
    QFETCH(QStringList, lines);
    Rig rig;
    rig.link->passesLog().setEnabled(enabled);
    rig.link->passesLog().setFilter(ServiceLog::Filter(filter));
    rig.receive(ReplyFrames::rampReply(1, rampReply(1)));
    rig.receive(ReplyFrames::relayReply(5, { 1, 1, 0 }));
    QCOMPARE(rig.link->passesLog().lines(), lines);
    // The log switch and filter affect only the log; both events are handed on in every row.
    QCOMPARE(rig.events.size(), 2);
}

void RampLinkTest::serviceLogEmptiesPastItsLimit()
{
    // Whether or not the service panel is shown, a log never holds more than its limit.
    Rig rig;
    ServiceLog &log = rig.link->passesLog();
    log.setEnabled(true);
    // A reply writes two lines: the pass count and the pass.
    for (int i = 0; i < ServiceLog::kMaxLines - 2; ++i)
        log.add(QString::number(i));
    // This reply's two lines fill the log exactly to its limit.
    rig.receive(ReplyFrames::rampReply(1, rampReply(1)));
    QCOMPARE(log.lines().size(), qsizetype(ServiceLog::kMaxLines));
    rig.receive(ReplyFrames::rampReply(1, rampReply(1)));
    // The next line would exceed the limit, so the log empties and then holds at most what was
    // written after that.
    QVERIFY(log.lines().size() < 2);
}

void RampLinkTest::replyAddressIsTheDevice()
{
    // The address byte of a reply is the device number, whatever address the ramp is configured at.
    Rig rig;
    rig.hw.Rampa[1].Aktivni = true;
    // Ramp 2 is configured at address 3. A reply with address byte 3 still belongs to ramp 3 and
    // is counted there.
    rig.hw.Rampa[1].Adresa = 3;
    rig.receive(ReplyFrames::rampReply(3, rampReply(1)));
    QCOMPARE(int(rig.events.at(0).Rampa), 3);
    QCOMPARE(int(rig.state.ReplyCount[2]), 1);
    QCOMPARE(int(rig.state.ReplyCount[1]), 0);
    QVERIFY(rig.link->rampStatus(3).connected);
    QVERIFY(!rig.link->rampStatus(2).connected);
}

void RampLinkTest::handlerExceptionIsLogged()
{
    Rig rig;
    bool thrown = false;
    // This handler is connected after the Rig's, so the Rig records the first pass before the
    // throw.
    QObject::connect(rig.link.get(), &RampLink::passReceived, [&thrown](const TPrujezd &) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("boom");
        }
    });
    rig.link->errorLog().setEnabled(false); // written even then
    rig.receive(ReplyFrames::rampReply(1, rampReply(2)));
    QCOMPARE(rig.link->errorLog().lines(), QStringList { "exception ZpracovaniByte: boom" });
    rig.receive(ReplyFrames::rampReply(1, rampReply(2)));
    // The throw drops the rest of the first reply: one pass from it plus two from the second gives
    // 3.
    QCOMPARE(rig.events.size(), 3);
}

void RampLinkTest::onlyRampOneActive()
{
    Rig rig;
    rig.openPort();
    const qint64 start = rig.clock.monotonicMs();
    // Slot 0 (ramp 1) waits Max_RX_interval without a reply, the four others TX_interval each.
    rig.run(2 * (500 + 4 * 50));
    QCOMPARE(rig.adapter->writes.size(), 2);
    for (const FakeAdapter::Write &w : std::as_const(rig.adapter->writes))
        QCOMPARE(w.bytes, RampFrames::rampRead(1, 0));
    // Register 0 is read each time because no reply came to move it on.
    QCOMPARE(rig.adapter->writes[0].at - start, qint64(50));
    QCOMPARE(rig.adapter->writes[1].at - rig.adapter->writes[0].at, qint64(500 + 4 * 50));
}

void RampLinkTest::inactiveSlotsShareOneWait_data()
{
    QTest::addColumn<bool>("rampActive");
    QTest::addColumn<int>("firstWrite");
    QTest::addColumn<int>("emptyWait");
    // Slot 0 reads ramp 1 and waits Max_RX_interval; slots 1..4 are one wait of 4 × TX_interval.
    QTest::newRow("ramp 1 only") << true << 50 << 4 * 50;
    // Nothing to poll: one wait per cycle of 20 slots.
    QTest::newRow("nothing active") << false << -1 << 20 * 50;
}

// Without an active ramp, the whole cycle of 20 slots is one wait of 1000 ms. With ramp 1 active,
// slots 1..4 are one wait of 200 ms after its 500 ms wait.
void RampLinkTest::inactiveSlotsShareOneWait()
{
    QFETCH(bool, rampActive);
    QFETCH(int, firstWrite);
    QFETCH(int, emptyWait);
    Rig rig;
    rig.hw.Rampa[0].Aktivni = rampActive;
    rig.openPort();
    const qint64 start = rig.clock.monotonicMs();
    // Runs to the moment the slot before the empty ones has ended, so the shared wait has just
    // been armed.
    rig.run(rampActive ? 50 + 500 : 50);
    QCOMPARE(rig.link->timerTx().interval(), emptyWait);
    QCOMPARE(rig.link->timerTx().dueAt(), rig.clock.monotonicMs() + emptyWait);
    rig.run(emptyWait);
    if (rampActive) {
        // The next cycle starts on time with ramp 1, register unchanged (no reply).
        QCOMPARE(rig.adapter->writes.size(), 2);
        QCOMPARE(rig.adapter->writes[0].at - start, qint64(firstWrite));
        QCOMPARE(rig.adapter->writes[1].at - rig.adapter->writes[0].at, qint64(500 + emptyWait));
        QCOMPARE(rig.adapter->writes[1].bytes, RampFrames::rampRead(1, 0));
    } else {
        QVERIFY(rig.adapter->writes.isEmpty());
    }
    // Ramp 1 was read in slots 0 and 5; with nothing active each wait ends in slot 0 again.
    QCOMPARE(rig.link->slotCounter(), rampActive ? 6 : 1);
}

void RampLinkTest::relayPolledOncePerCommand()
{
    Rig rig;
    rig.hw.Rele.Aktivni = true;
    rig.hw.Rele.ProSemafor = true;
    rig.state.SemaforOn = true;
    rig.state.RaceFlag = true;
    rig.openPort();
    QList<QByteArray> relayFrames;
    int slots = 0;
    // Calls the transmit handler directly, so each call is one slot regardless of the wait it
    // arms.
    while (slots < 40) {
        const int before = rig.link->slotCounter();
        rig.link->timerTxTimer();
        // The slot counter advances by one per call and wraps at 20.
        QCOMPARE(rig.link->slotCounter(), (before + 1) % 20);
        ++slots;
    }
    for (const FakeAdapter::Write &w : std::as_const(rig.adapter->writes)) {
        if (deviceOf(w.bytes, rig.hw) == 5)
            relayFrames.append(w.bytes);
    }
    const QByteArray command = RampFrames::relayCommand(5, 0x01, 0x11);
    const QByteArray poll = RampFrames::relayPoll(5);
    // Each cycle of 20 slots sends the relay command first, then polls it three times.
    QCOMPARE(relayFrames, (QList<QByteArray> { command, poll, poll, poll, command, poll, poll, poll }));
}

void RampLinkTest::replyShortensTheWait_data()
{
    QTest::addColumn<bool>("ramp2Active");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QByteArray>("nextRequest");
    // After slot 0 (ramp 1) comes slot 1 (ramp 2); with slots 1..4 inactive, slot 5 (ramp 1 again)
    // follows as many intervals later, in one wait.
    QTest::newRow("next slot active") << true << 50 << RampFrames::rampRead(2, 0);
    // With ramp 2 inactive, slots 1..4 merge into one wait, so the next write is ramp 1 in slot 5,
    // 250 ms after the reply.
    QTest::newRow("inactive slots before the next") << false << 5 * 50 << RampFrames::rampRead(1, 0);
}

void RampLinkTest::replyShortensTheWait()
{
    QFETCH(bool, ramp2Active);
    QFETCH(int, wait);
    QFETCH(QByteArray, nextRequest);
    Rig rig;
    rig.hw.Rampa[1].Aktivni = ramp2Active;
    rig.openPort();
    rig.run(50); // slot 0: ramp 1 read, now waiting up to 500 ms
    QCOMPARE(rig.adapter->writes.size(), 1);
    rig.run(100);
    // A valid reply of a device that was not asked re-arms the transmit timer too.
    rig.receive(ReplyFrames::writeReply(4, 30001, 3));
    // The wait runs from the reply, not from the last write. The next write comes exactly wait ms
    // after this moment.
    const qint64 replyAt = rig.clock.monotonicMs();
    QCOMPARE(rig.link->timerTx().interval(), wait);
    QCOMPARE(rig.link->timerTx().dueAt(), replyAt + wait);
    rig.run(wait - 1);
    QCOMPARE(rig.adapter->writes.size(), 1);
    rig.run(1);
    QCOMPARE(rig.adapter->writes.size(), 2);
    QCOMPARE(rig.adapter->writes[1].at - replyAt, qint64(wait));
    QCOMPARE(rig.adapter->writes[1].bytes, nextRequest);
}

void RampLinkTest::registerAlternatesWithReplies()
{
    Rig rig;
    // Slot 0 reads ramp 1 at register 0. Ramp 1 is read again in slots 5 and 10.
    rig.link->timerTxTimer();
    rig.receive(ReplyFrames::rampReply(1, rampReply(0)));
    for (int i = 0; i < 5; ++i)
        rig.link->timerTxTimer(); // slots 1..4 inactive, 5 is ramp 1 again
    // This is slot 6. The reply to the slot 5 read never comes, so slot 10 asks for register 1
    // again.
    rig.link->timerTxTimer(); // no reply this time: same register again
    for (int i = 0; i < 4; ++i)
        rig.link->timerTxTimer();
    QCOMPARE(rig.adapter->writes.size(), 3);
    QCOMPARE(rig.adapter->writes[0].bytes, RampFrames::rampRead(1, 0));
    QCOMPARE(rig.adapter->writes[1].bytes, RampFrames::rampRead(1, 1));
    QCOMPARE(rig.adapter->writes[2].bytes, RampFrames::rampRead(1, 1));
}

void RampLinkTest::registerMovesOnlyForAKeptBatch_data()
{
    QTest::addColumn<int>("passes");
    QTest::addColumn<bool>("zeroTimeAt1");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("count");
    QTest::newRow("kept batch") << 3 << false << true
                                << QStringList { "begin", "pass 1", "pass 2", "pass 3", "end ramp 1 count 1" } << 1;
    QTest::newRow("batch waits") << 3 << false << false
                                 << QStringList { "begin", "pass 1", "pass 2", "pass 3", "end ramp 1 count 1" } << 0;
    QTest::newRow("empty reply kept") << 0 << false << true << QStringList { "begin", "end ramp 1 count 1" } << 1;
    // The zero time ends the batch after pass 1. endReply gets ramp 0, so nothing is counted
    // whatever the sink returns.
    QTest::newRow("zero time: not counted") << 3 << true << true << QStringList { "begin", "pass 1", "end" } << 0;
}

void RampLinkTest::registerMovesOnlyForAKeptBatch()
{
    QFETCH(int, passes);
    QFETCH(bool, zeroTimeAt1);
    QFETCH(bool, keep);
    QFETCH(QStringList, calls);
    QFETCH(int, count);
    Rig rig;
    RecordingSink sink;
    sink.keep = keep;
    // The sink is told of each reply; the test owns it and it lives for the whole test.
    rig.link->setReplyBatchSink(&sink);
    QObject::connect(rig.link.get(), &RampLink::passReceived,
        [&sink](const TPrujezd &p) { sink.calls << QStringLiteral("pass %1").arg(p.Kara); });
    ReplyDecoder::RampReply r = rampReply(passes);
    if (zeroTimeAt1) {
        r.passes[1].seconds = 0;
        r.passes[1].ms = 0;
    }
    rig.link->timerTxTimer();
    rig.receive(ReplyFrames::rampReply(1, r));
    QCOMPARE(sink.calls, calls);
    QCOMPARE(int(rig.state.ReplyCount[0]), count);
    // The next read of ramp 1 asks for the register of that count.
    for (int i = 0; i < 5; ++i)
        rig.link->timerTxTimer();
    // Five more slots reach slot 5, ramp 1 again, whose read asks for the register of the current
    // count.
    QCOMPARE(rig.adapter->writes.last().bytes, RampFrames::rampRead(1, quint8(count)));

    // A relay reply goes through the sink too, never counted: here its START report.
    sink.calls.clear();
    // A relay START report becomes a pass with kart 0, wrapped in begin and end like a ramp reply.
    rig.receive(ReplyFrames::relayReply(5, { 1, 1, 3 }));
    QCOMPARE(sink.calls, (QStringList { "begin", "pass 0", "end" }));
}

void RampLinkTest::restoredCountsChooseTheFirstRegister()
{
    Rig rig;
    rig.hw.Rampa[1].Aktivni = true;
    // Counts are kept modulo 256, so 258 is restored as 2.
    rig.link->restoreReplyCounts({ 7, 256 + 2, 0, 0 });
    QCOMPARE(int(rig.state.ReplyCount[0]), 7);
    QCOMPARE(int(rig.state.ReplyCount[1]), 2);
    rig.link->timerTxTimer();
    rig.link->timerTxTimer();
    QCOMPARE(rig.adapter->writes[0].bytes, RampFrames::rampRead(1, 7));
    QCOMPARE(rig.adapter->writes[1].bytes, RampFrames::rampRead(2, 2));
    // Confirms that counts 7 and 2 select different registers, so the two reads above really
    // differ.
    QVERIFY(RampFrames::rampReadRegister(7) != RampFrames::rampReadRegister(2));
}

void RampLinkTest::readsWhenTheAdapterAnnouncesBytes()
{
    // Live mode runs the timers on the event loop, so QTRY waits for the open instead of run().
    Rig rig(LinkTimer::Mode::Live, true);
    QVERIFY(rig.link->readsOnArrival());
    rig.link->startAdapterTimers();
    QTRY_VERIFY_WITH_TIMEOUT(rig.link->portOpen(), 2000);
    // Nothing looks at the line on a timer.
    QVERIFY(!rig.link->timerRx().isEnabled());
    QVERIFY(rig.adapter->dataArrived);

    // Everything that waits is read when the adapter says so, in order and in chunks.
    QByteArray stream;
    for (int i = 0; i < 4; ++i)
        stream += ReplyFrames::rampReply(1, rampReply(12));
    rig.adapter->incoming = stream;
    rig.adapter->dataArrived();
    QCOMPARE(rig.adapter->incoming.size(), 0);
    // Reads come in chunks of at most 256 bytes until nothing waits, so the read count is the
    // stream size divided by 256, rounded up.
    QCOMPARE(rig.adapter->reads.size(), int((stream.size() + 255) / 256));
    QCOMPARE(rig.events.size(), 48);
    QCOMPARE(int(rig.state.ReplyCount[0]), 4);
    QVERIFY(!rig.link->timerRx().isEnabled());

    // A failed read closes the port and starts the re-open timer.
    rig.adapter->rxStatus = FtStatus::IoError;
    rig.adapter->dataArrived();
    QVERIFY(!rig.link->portOpen());
    QVERIFY(rig.link->timerOpen().isEnabled());
    QVERIFY(!rig.link->timerRx().isEnabled());
}

void RampLinkTest::timeSync()
{
    Rig rig;
    rig.hw.Rampa[2].Aktivni = true;
    // Only active ramps are flagged, here ramps 1 and 3.
    rig.link->requestTimeSync();
    QCOMPARE(rig.state.TimeSyncPending, (std::array<bool, 4> { true, false, true, false }));
    for (int i = 0; i < 10; ++i)
        rig.link->timerTxTimer();
    // Slots 0 and 2 send the clock sets instead of reads, and slots 5 and 7 then read register 0.
    // The manual clock did not move, so the sets carry the current time.
    QCOMPARE(rig.adapter->writes.size(), 4);
    const DateTimeMs now = rig.clock.now();
    QCOMPARE(rig.adapter->writes[0].bytes, RampFrames::rampClockSet(1, now));
    QCOMPARE(rig.adapter->writes[1].bytes, RampFrames::rampClockSet(3, now));
    QCOMPARE(rig.adapter->writes[2].bytes, RampFrames::rampRead(1, 0));
    QCOMPARE(rig.adapter->writes[3].bytes, RampFrames::rampRead(3, 0));
    QCOMPARE(rig.state.TimeSyncPending, (std::array<bool, 4> {}));
}

void RampLinkTest::appliedInventory()
{
    Rig rig;
    QSignalSpy statusBar(rig.link.get(), &RampLink::statusBarChanged);
    const HardwareConfig before = rig.hw;
    HardwareConfig edited = rig.hw;
    edited.Rampa[0] = TRampaHW {};
    edited.Rampa[2].Aktivni = true;
    edited.Rampa[2].ProData = true;
    edited.Rampa[2].Popis = QStringLiteral("Cílová rampa u boxů a depa");
    // What only hw.ini changes, and what nothing drives, stays.
    edited.Rampa[2].Adresa = 9;
    edited.Rampa[2].PoradoveCislo = 7;
    edited.Rele.Adresa = 1;
    edited.Rele.ProFunkce3 = true;
    edited.InfoPanel.Aktivni = true;

    // applyHardware takes over activity, roles and the description cut to 20 characters, and
    // leaves the rest. It returns true and redraws once when something changed.
    QVERIFY(rig.link->applyHardware(edited));
    QCOMPARE(statusBar.size(), 1);
    const TRampaHW &r = rig.link->hardware().Rampa[2];
    QVERIFY(r.Aktivni && r.ProData);
    QCOMPARE(r.Popis, QStringLiteral("Cílová rampa u boxů "));
    QCOMPARE(r.Adresa, before.Rampa[2].Adresa);
    QCOMPARE(r.PoradoveCislo, before.Rampa[2].PoradoveCislo);
    QCOMPARE(rig.link->hardware().Rampa[0].Adresa, before.Rampa[0].Adresa);
    QVERIFY(!rig.link->hardware().Rampa[0].Aktivni);
    QCOMPARE(rig.hw.Rele.Adresa, before.Rele.Adresa);
    QVERIFY(!rig.hw.Rele.ProFunkce3);
    QVERIFY(!rig.hw.InfoPanel.Aktivni);
    // Index 2 is ramp 3, which now holds the data role.
    QCOMPARE(rig.hw.dataRampIndex(), 2);

    // The polling cycle reads ramp 3 at its address, ramp 1 no more.
    for (int i = 0; i < 5; ++i)
        rig.link->timerTxTimer();
    QCOMPARE(rig.adapter->writes.size(), 1);
    // Slot 2 reads ramp 3 at its unchanged address; slot 0 sends nothing, as ramp 1 is off.
    QCOMPARE(rig.adapter->writes[0].bytes, RampFrames::rampRead(quint8(before.Rampa[2].Adresa), 0));

    // The same inventory again changes nothing.
    QVERIFY(!rig.link->applyHardware(edited));
    // Applying an unchanged inventory returns false and does not redraw.
    QCOMPARE(statusBar.size(), 1);
}

void RampLinkTest::readsInChunks()
{
    Rig rig;
    rig.openPort();
    QByteArray stream;
    while (stream.size() < 600)
        stream += ReplyFrames::rampReply(1, rampReply(1));
    stream = stream.left(600);
    rig.adapter->incoming = stream;
    for (int i = 0; i < 4; ++i)
        rig.link->timerRxTimer();
    // 600 bytes give reads of 256, 256 and 88. The fourth tick finds nothing waiting and records
    // no read.
    QCOMPARE(rig.adapter->reads, (QList<int> { 256, 256, 88 }));
}

void RampLinkTest::openFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("logEnabled");
    QTest::addColumn<bool>("retries");
    QTest::addColumn<QStringList>("log");
    // Only an invalid handle stops the retries. Code 18 has no name and logs nothing; with the log
    // off nothing is written.
    QTest::newRow("invalid handle stops") << 1 << true << false << QStringList { "FT_INVALID_HANDLE" };
    QTest::newRow("not found retries") << 2 << true << true << QStringList { "FT_DEVICE_NOT_FOUND" };
    QTest::newRow("not opened") << 3 << true << true << QStringList { "FT_DEVICE_NOT_OPENED from OPEN" };
    QTest::newRow("other error") << 17 << true << true << QStringList { "FT_OTHER_ERROR" };
    QTest::newRow("unknown code") << 18 << true << true << QStringList();
    QTest::newRow("log off") << 4 << false << true << QStringList();
}

void RampLinkTest::openFailures()
{
    QFETCH(int, status);
    QFETCH(bool, logEnabled);
    QFETCH(bool, retries);
    QFETCH(QStringList, log);
    Rig rig;
    rig.link->errorLog().setEnabled(logEnabled);
    rig.adapter->openStatus = FtStatus(status);
    rig.link->startAdapterTimers();
    // The first open attempt falls within these 200 ms.
    rig.run(200);
    QCOMPARE(rig.adapter->openedWith.size(), 1);
    QVERIFY(!rig.link->portOpen());
    QCOMPARE(rig.link->statusPanels()[0].text, QStringLiteral("FTDI error"));
    QCOMPARE(rig.link->errorLog().lines(), log);
    // Retries come every 1000 ms, so one more attempt falls in this second unless the open timer
    // stopped.
    rig.run(1000);
    QCOMPARE(rig.adapter->openedWith.size(), retries ? 2 : 1);
    // Once the adapter answers, it is configured and the receive timer runs.
    rig.adapter->openStatus = FtStatus::Ok;
    // Calling the open handler directly opens the port even after an invalid handle stopped the
    // timer.
    rig.link->timerOpenTimer();
    QVERIFY(rig.link->portOpen());
    QVERIFY(!rig.link->timerOpen().isEnabled());
    QVERIFY(rig.link->timerRx().isEnabled());
    QCOMPARE(rig.link->timerRx().interval(), 10);
    QCOMPARE(rig.adapter->baud, 38400);
    // On opening, the link purges the adapter with 1 then 2, sets 38400 baud and lowers RTS, then
    // starts the 10 ms receive timer.
    QCOMPARE(rig.adapter->purges, (QList<int> { 1, 2 }));
    QCOMPARE(rig.adapter->rts, QList<bool> { false });
    QCOMPARE(rig.link->statusPanels()[0], (LinkStatusPanels::Panel { "FTDI OK", 55, LinkStatusPanels::okColor() }));
}

// A device the user may not open: the link keeps its status code and retries every second, but
// tells the operator's text once, and again only after the device opened and failed anew.
void RampLinkTest::openProblemToldOnce()
{
    Rig rig;
    rig.link->errorLog().setEnabled(true);
    QSignalSpy told(rig.link.get(), &RampLink::openProblemFound);
    rig.adapter->openStatus = FtStatus::DeviceNotOpened;
    rig.adapter->openProblem = QStringLiteral("bez práv");
    rig.link->startAdapterTimers();
    // The attempts fall at 200 ms, then each second: 4 in 3200 ms. The reason is told once, though
    // every attempt logs.
    rig.run(200 + 3000);
    QCOMPARE(rig.adapter->openedWith.size(), 4);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("bez práv"));
    QCOMPARE(rig.link->openProblem(), QStringLiteral("bez práv"));
    QCOMPARE(rig.link->errorLog().lines(), QStringList(4, QStringLiteral("FT_DEVICE_NOT_OPENED from OPEN")));
    QCOMPARE(rig.link->statusPanels()[0].text, QStringLiteral("FTDI error"));

    // Another reason is told; a failure without one says nothing more.
    rig.adapter->openProblem = QStringLiteral("obsazeno");
    rig.run(1000);
    QCOMPARE(told.size(), 2);
    rig.adapter->openProblem.clear();
    rig.run(1000);
    QCOMPARE(told.size(), 2);
    QCOMPARE(rig.link->openProblem(), QString());

    rig.adapter->openProblem = QStringLiteral("bez práv");
    rig.run(1000);
    QCOMPARE(told.size(), 3);
    rig.adapter->openStatus = FtStatus::Ok;
    rig.run(1000);
    QVERIFY(rig.link->portOpen());
    QCOMPARE(rig.link->openProblem(), QString());
    // Unplugged and plugged back without rights: told again.
    rig.adapter->rxStatus = FtStatus::IoError;
    rig.adapter->openStatus = FtStatus::DeviceNotOpened;
    rig.link->timerRxTimer();
    QVERIFY(!rig.link->portOpen());
    rig.run(3000);
    QCOMPARE(told.size(), 4);
}

void RampLinkTest::rxFailureReopens()
{
    Rig rig;
    rig.openPort();
    rig.adapter->rxStatus = FtStatus::DeviceNotOpened;
    rig.link->timerRxTimer();
    QVERIFY(!rig.link->portOpen());
    QVERIFY(rig.link->timerOpen().isEnabled());
    // Unlike the arrival-driven mode, the receive timer keeps running while the port is closed.
    QVERIFY(rig.link->timerRx().isEnabled());
    QCOMPARE(rig.link->errorLog().lines(), QStringList { "FT_DEVICE_NOT_OPENED from RX" });
    rig.adapter->rxStatus = FtStatus::Ok;
    rig.run(1000);
    QVERIFY(rig.link->portOpen());
    QCOMPARE(rig.adapter->openedWith.size(), 2);
}

void RampLinkTest::txExceptionKeepsTheSlot()
{
    Rig rig;
    rig.adapter->throwOnWrite = true;
    rig.link->timerTxTimer();
    // After a write throws, the slot counter stays at 0, so the same slot is tried again on the
    // next tick.
    QCOMPARE(rig.link->slotCounter(), 0);
    QCOMPARE(rig.link->errorLog().lines(), QStringList { "exception TimerTX: write broke" });
}

void RampLinkTest::linkTimeoutAndRecovery()
{
    Rig rig;
    QCOMPARE(rig.link->statusPanels()[2].text, QStringLiteral("Rampa1 Err"));
    rig.receive(ReplyFrames::rampReply(1, rampReply(0)));
    QCOMPARE(rig.link->statusPanels()[2].text, QStringLiteral("Rampa1 OK"));
    // The time-out is 2200 ms from the reply: still connected after 2199 ms and lost at 2200.
    rig.run(2199);
    QVERIFY(rig.link->rampStatus(1).connected);
    rig.run(1);
    const RampStatus &st = rig.link->rampStatus(1);
    QVERIFY(!st.connected);
    QVERIFY(st.firmware().isEmpty() && st.clock().isEmpty() && st.voltage().isEmpty() && !st.IntErr);
    QCOMPARE(
        rig.link->statusPanels()[2], (LinkStatusPanels::Panel { "Rampa1 Err", 79, LinkStatusPanels::errorColor() }));
    // It keeps firing until a reply comes; the reply restores the panel.
    rig.run(2200);
    QVERIFY(rig.link->timerOutComm(1).isEnabled());
    rig.receive(ReplyFrames::rampReply(1, rampReply(0)));
    QCOMPARE(rig.link->statusPanels()[2].text, QStringLiteral("Rampa1 OK"));
    // While a race is being stored the time-out is longer.
    rig.link->setLinkTimeoutInterval(RampLink::kLinkTimeoutStoringMs);
    // The storing time-out is longer than 5000 ms, so the ramp stays connected.
    rig.run(5000);
    QVERIFY(rig.link->rampStatus(1).connected);
}

void RampLinkTest::statusPanels_data()
{
    QTest::addColumn<bool>("relayActive");
    QTest::addColumn<bool>("relayConnected");
    QTest::addColumn<int>("rampActiveMask");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("relayText");
    // Panel widths: the adapter panel is always 55 wide, the relay panel 50 when active, and each
    // ramp panel 79 when active; inactive panels have width 0.
    QTest::newRow("ramp 1 only") << false << false << 0x1 << QList<int> { 55, 0, 79, 0, 0, 0 } << "Relé Err";
    QTest::newRow("relay and ramps 2, 4") << true << true << 0xA << QList<int> { 55, 50, 0, 79, 0, 79 } << "Relé OK";
    QTest::newRow("relay not answering") << true << false << 0x0 << QList<int> { 55, 50, 0, 0, 0, 0 } << "Relé Err";
}

void RampLinkTest::statusPanels()
{
    QFETCH(bool, relayActive);
    QFETCH(bool, relayConnected);
    QFETCH(int, rampActiveMask);
    QFETCH(QList<int>, widths);
    QFETCH(QString, relayText);
    HardwareConfig hw;
    hw.Rele.Aktivni = relayActive;
    for (int i = 0; i < 4; ++i)
        hw.Rampa[i].Aktivni = rampActiveMask & (1 << i);
    RelayStatus relay;
    relay.connected = relayConnected;
    // Default ramp statuses, none connected, so every ramp panel text reads Err.
    const auto panels = LinkStatusPanels::compute(true, hw, {}, relay);
    QList<int> got;
    for (const auto &p : panels)
        got.append(p.width);
    QCOMPARE(got, widths);
    QCOMPARE(panels[1].text, relayText);
    QCOMPARE(panels[1].color, relayConnected ? LinkStatusPanels::okColor() : LinkStatusPanels::errorColor());
    // Ramp 4's panel has its text even when its width is 0.
    QCOMPARE(panels[5].text, QStringLiteral("Rampa4 Err"));
}

void RampLinkTest::beaconDuration_data()
{
    QTest::addColumn<bool>("proMajak");
    QTest::addColumn<int>("majakTime");
    QTest::addColumn<int>("coolDown");
    QTest::addColumn<int>("runsMs"); // 0: does not start
    // The beacon runs for the longer of ED_MajakTime and the cool-down, in seconds, plus one
    // second unless ED_MajakTime is the longer: 20 and 30 give 31 s, 20 and 20 give 21 s, and 20
    // and 10 give 20 s.
    QTest::newRow("cool-down longer") << true << 20 << 30 << 31000;
    QTest::newRow("cool-down shorter") << true << 20 << 10 << 20000;
    QTest::newRow("cool-down equal") << true << 20 << 20 << 21000;
    QTest::newRow("no beacon role") << false << 20 << 10 << 0;
}

void RampLinkTest::beaconDuration()
{
    QFETCH(bool, proMajak);
    QFETCH(int, majakTime);
    QFETCH(int, coolDown);
    QFETCH(int, runsMs);
    Rig rig;
    rig.hw.Rele.ProMajak = proMajak;
    rig.settings.ED_MajakTime = majakTime;
    QCOMPARE(rig.link->startBeaconAfterRace(coolDown), runsMs > 0);
    QCOMPARE(rig.state.MajakOn, runsMs > 0);
    if (!runsMs)
        return;
    // A run in progress is not restarted.
    rig.run(500);
    QVERIFY(!rig.link->startBeaconAfterRace(coolDown));
    // At runsMs - 1 ms the beacon is still on; it stops in the very next millisecond.
    rig.run(runsMs - 501);
    QVERIFY(rig.state.MajakOn);
    rig.run(1);
    QVERIFY(!rig.state.MajakOn);
    QVERIFY(!rig.link->beaconRunning());
}

void RampLinkTest::rtsForTheRace()
{
    Rig rig;
    // With the default settings this call raises RTS. With RTSuse off, both later calls write RTS
    // low.
    rig.link->setRaceRts(true);
    rig.settings.RTSuse = false;
    rig.link->setRaceRts(true);
    rig.link->setRaceRts(false);
    QCOMPARE(rig.adapter->rts, (QList<bool> { true, false, false }));
    QVERIFY(!rig.state.rtsRequested);
}

void RampLinkTest::detection()
{
    ScriptedPrompt prompt;
    Rig rig;
    QString found;
    UserMessage why;
    // The fake adapter lists no device yet, so detection fails with a warning.
    QVERIFY(!rig.link->detectAdapter(&found, &why));
    QCOMPARE(why.caption, QStringLiteral("FTDI detekce error"));
    QCOMPARE(why.icon, Prompt::Icon::Warning);
    rig.adapter->devices = QStringList { "USB <-> Serial", "other" };
    why = {};
    QVERIFY(rig.link->detectAdapter(&found, &why));
    QCOMPARE(found, QStringLiteral("USB <-> Serial"));
    QVERIFY(why.isEmpty());
    rig.openPort();
    found.clear();
    // An open port is not detected again; detection reports that the device already works, and
    // returns no name.
    QVERIFY(!rig.link->detectAdapter(&found, &why));
    QVERIFY(found.isEmpty());
    QCOMPARE(why.text, QStringLiteral("FTDI zařízení bylo již detekováno a funguje bez komplikací"));
    QCOMPARE(why.icon, Prompt::Icon::Information);
    // The link shows nothing itself: the window that asked shows the answer.
    QVERIFY(prompt.asked.isEmpty());
}

void RampLinkTest::restartLogsTheStatus()
{
    Rig rig;
    rig.openPort();
    rig.link->restartUsbDevice();
    // The first restart closes the adapter, so the second one reports an invalid handle.
    rig.link->restartUsbDevice();
    QCOMPARE(rig.link->passesLog().lines(),
        (QStringList { "Restart USB Device status: FT_OK", "Restart USB Device status: FT_INVALID_HANDLE" }));
    // The next receive tick notices the closed adapter and the open timer brings it back.
    rig.adapter->rxStatus = FtStatus::InvalidHandle;
    // One 10 ms receive tick sees the invalid handle and closes the port.
    rig.run(10);
    QVERIFY(!rig.link->portOpen());
    rig.adapter->rxStatus = FtStatus::Ok;
    rig.run(1000);
    QVERIFY(rig.link->portOpen());
}

void RampLinkTest::panelCommands()
{
    ScriptedPrompt prompt;
    Rig rig;
    rig.state.RaceFlag = true;
    UserMessage why;
    // Clock sync is refused while a race runs and flags no ramp.
    QVERIFY(!rig.link->synchronizeClocks(&why));
    QCOMPARE(why.caption, QStringLiteral("Beží závod!"));
    QCOMPARE(why.text, QStringLiteral("Synchronizaci momentálně nelze provést, protože běží aktivní závod."));
    QCOMPARE(rig.state.TimeSyncPending, (std::array<bool, 4> {}));
    rig.state.RaceFlag = false;
    QVERIFY(rig.link->synchronizeClocks());
    QCOMPARE(rig.state.TimeSyncPending, (std::array<bool, 4> { true, false, false, false }));

    rig.clock.advance(1234);
    QVERIFY(rig.link->simulatePass(1, 31));
    QCOMPARE(rig.events.size(), 1);
    // A simulated pass carries accu "0", the current clock time and no relay flags.
    QCOMPARE(rig.events[0], (TPrujezd { 1, 31, "0", rig.clock.now(), false, false, false, false }));
    // Ramp 2 is inactive, so the pass is refused with an error message and no event.
    QVERIFY(!rig.link->simulatePass(2, 5, &why));
    QCOMPARE(why.text, QStringLiteral("Zvolená rampa č.2 není povolena !"));
    QCOMPARE(why.caption, QStringLiteral("Chybná Rampa!"));
    QCOMPARE(why.icon, Prompt::Icon::Error);
    QCOMPARE(rig.events.size(), 1);
    QVERIFY(prompt.asked.isEmpty());
}

QTEST_GUILESS_MAIN(RampLinkTest)
#include "tst_ramplink.moc"
