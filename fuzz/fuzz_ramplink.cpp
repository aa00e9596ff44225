// libFuzzer target: arbitrary bytes from the line through the receive parser and the reply
// processing of the ramp link. Checks, besides the sanitizers:
// - a stream fed in two pieces (cut anywhere) gives exactly the events of the stream fed whole;
// - every event comes from a device 1..5 and every reported frame really ends with its CRC;
// - no more pass events than the bytes could carry.

#include "common/clock.h"
#include "ramp/frameparser.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linksettings.h"
#include "ramp/linkstate.h"
#include "ramp/modbuscrc.h"
#include "ramp/ramplink.h"

#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

struct Outcome {
    QList<TPrujezd> events;
    std::array<quint8, 4> replyCounts {};
    std::array<bool, 4> syncPending {};
    QStringList passesLog;
    QStringList errorLog;
};

// The link's settings as a first start has them.
class DefaultLinkSettings : public LinkSettingsSource
{
public:
    LinkSettings linkSettings() const override { return {}; }
};

Outcome run(const uint8_t *data, size_t size, size_t cut)
{
    HardwareConfig hw;
    hw.Rampa[0].Aktivni = true;
    hw.Rampa[0].ProData = true;
    hw.Rampa[1].Aktivni = true;
    LinkState state;
    DefaultLinkSettings settings;
    RampLink link(hw, state, settings, LinkTimer::Mode::Manual);
    link.passesLog().setEnabled(true);
    Outcome out;
    QObject::connect(&link, &RampLink::passReceived, [&out](const TPrujezd &p) { out.events.append(p); });
    for (size_t i = 0; i < cut; ++i)
        link.processByte(data[i]);
    for (size_t i = cut; i < size; ++i)
        link.processByte(data[i]);
    out.replyCounts = state.ReplyCount;
    out.syncPending = state.TimeSyncPending;
    out.passesLog = link.passesLog().lines();
    out.errorLog = link.errorLog().lines();
    return out;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ManualClock clock(lapora::fromRampTime(1700000000, 0));
    Clock::install(&clock);

    // The bare parser: every frame it reports is one whose bytes end with a matching CRC.
    FrameParser parser;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (parser.rxIndex() == 0)
            start = i;
        const FrameParser::Result r = parser.processByte(data[i]);
        check(parser.rxIndex() <= FrameParser::kFrameSize + 1);
        if (r == FrameParser::Result::ReadReply || r == FrameParser::Result::WriteReply) {
            check(ModbusCrc::compute(data + start, qsizetype(i - start + 1)) == 0);
            check(parser.address() >= 1 && parser.address() <= 5);
        }
    }

    const Outcome whole = run(data, size, size);
    const size_t cut = size ? data[0] % (size + 1) : 0;
    const Outcome split = run(data, size, cut);
    check(whole.events == split.events);
    check(whole.replyCounts == split.replyCounts);
    check(whole.syncPending == split.syncPending);
    check(whole.passesLog == split.passesLog);
    check(whole.errorLog == split.errorLog);

    int passes = 0;
    for (const TPrujezd &e : whole.events) {
        check(e.Rampa >= 1 && e.Rampa <= 5);
        if (e.Rampa == 5) {
            check(e.Start || e.Stop || e.StopBezTisku || e.IN4);
        } else {
            check(!e.Start && !e.Stop && !e.StopBezTisku && !e.IN4);
            ++passes;
        }
    }
    // A pass needs 8 bytes of a frame that also has a 16-byte header, CRC and framing.
    check(size_t(passes) * 8 <= size);
    for (const QString &line : whole.errorLog)
        check(!line.startsWith(QStringLiteral("exception")));
    Clock::install(nullptr);
    return 0;
}
