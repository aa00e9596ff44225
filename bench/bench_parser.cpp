// Throughput of the receive side over a stream of valid ramp and relay replies mixed with
// garbage: the bare frame parser, and the whole reply processing of the link (status, logs off,
// pass events delivered to a counting receiver). Prints bytes per second.

#include "common/clock.h"
#include "ramp/frameparser.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/ramplink.h"
#include "ramp/replyframes.h"
#include "settings/programlinksettings.h"
#include "settings/programsettings.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QByteArray makeStream(qsizetype size)
{
    // The fixed seed makes the stream the same on every run. rng.bounded(10) picks: 0–4 a ramp
    // reply (half), 5–6 a relay reply, 7 a ramp reply with a broken CRC, 8–9 one to 64 random
    // bytes.
    QRandomGenerator rng(7);
    QByteArray stream;
    // The loop stops only after the size is passed, so the last piece can overshoot. The extra 512
    // bytes of reserve make room for it.
    stream.reserve(size + 512);
    quint32 t = 1700000000;
    while (stream.size() < size) {
        const int kind = int(rng.bounded(10));
        if (kind < 5) {
            ReplyDecoder::RampReply r;
            r.fwMajor = 2;
            r.fwMinor = 7;
            r.clockSeconds = t;
            r.voltageTenths = 125;
            const int passes = int(rng.bounded(30));
            for (int i = 0; i < passes; ++i)
                r.passes.append({ quint8(1 + rng.bounded(99)), 8, ++t, quint16(rng.bounded(1000)) });
            stream += ReplyFrames::rampReply(quint8(1 + rng.bounded(4)), r);
        } else if (kind < 7) {
            stream += ReplyFrames::relayReply(5, { quint8(rng.bounded(2)), 1, 3 });
        } else if (kind < 8) {
            QByteArray bad = ReplyFrames::rampReply(1, ReplyDecoder::RampReply {});
            bad[5] = char(bad[5] ^ 0x55); // CRC fails
            stream += bad;
        } else {
            const int n = int(1 + rng.bounded(64));
            for (int i = 0; i < n; ++i)
                stream.append(char(rng.bounded(256)));
        }
    }
    return stream;
}

// Decimal megabytes per second. For example, 5 × 8 MiB = 41943040 bytes in 0.5 s gives 83.9 MB/s.
double mbPerSecond(qsizetype bytes, qint64 ns)
{
    return double(bytes) / (double(ns) / 1e9) / 1e6;
}

} // namespace

int main()
{
    const QByteArray stream = makeStream(8 * 1024 * 1024);
    const int rounds = 5;

    FrameParser parser;
    int frames = 0;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r) {
        for (const char c : stream) {
            // Counted over all rounds, then divided by rounds when printed.
            if (parser.processByte(quint8(c)) == FrameParser::Result::ReadReply)
                ++frames;
        }
    }
    const qint64 parserNs = timer.nsecsElapsed();

    // The manual clock starts at the ramp time the stream's first pass time counts up from.
    ManualClock clock(lapora::fromRampTime(1700000000, 0));
    Clock::install(&clock);
    HardwareConfig hw;
    for (TRampaHW &ramp : hw.Rampa)
        ramp.Aktivni = true;
    hw.Rele.Aktivni = true;
    LinkState state;
    ProgramSettings settings;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    qint64 events = 0;
    // Each delivered pass only bumps a counter, so the figure is the link's own decoding cost.
    QObject::connect(&link, &RampLink::passReceived, [&events](const TPrujezd &) { ++events; });
    timer.restart();
    for (int r = 0; r < rounds; ++r) {
        for (const char c : stream)
            link.processByte(quint8(c));
    }
    const qint64 linkNs = timer.nsecsElapsed();
    Clock::install(nullptr);

    // Both runs read the same stream rounds times, so the same total is the divisor for both
    // rates.
    const qsizetype total = stream.size() * rounds;
    std::printf("input: %lld bytes (%d rounds of %lld), %d valid read replies per round\n", (long long)total, rounds,
        (long long)stream.size(), frames / rounds);
    std::printf("frame parser:        %8.1f MB/s  (%.0f bytes/s)\n", mbPerSecond(total, parserNs),
        double(total) / (double(parserNs) / 1e9));
    std::printf("link with decoding:  %8.1f MB/s  (%.0f bytes/s), %lld events\n", mbPerSecond(total, linkNs),
        double(total) / (double(linkNs) / 1e9), (long long)events);
    std::printf("the line carries 3840 bytes/s at 38400 baud\n");
    return 0;
}
