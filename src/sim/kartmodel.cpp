/*
 * Simulates karts passing timing ramps. Each kart keeps a time-ordered queue of planned crossings.
 * advanceTo releases every crossing due by a given time, and whenever the last queued lap-ramp
 * crossing is reached, planNextLap plans the next lap from it, with pit-in and pit-out crossings
 * when a stop is due. Every random value comes from bounded() on m_random, which is seeded from
 * config.seed.
 */
#include "sim/kartmodel.h"

#include <algorithm>

using lapora::DateTimeMs;
using lapora::Ms;

// Pace is the configured lap time ± spreadMs but at least 5000 ms; for example, 30000 with spread
// 2000 gives 28000..32000. Charge starts at 4..10, and the first pit comes after pitEveryLaps ± a
// third of it (30 gives 20..40 laps). Kart i first crosses the lap ramp at start +
// (i+1)·startGapMs + 0..300 ms.
KartModel::KartModel(const SimulatorConfig &config, DateTimeMs start)
    : m_config(config)
    , m_random(config.seed)
{
    const int karts = qBound(0, config.karts, 99);
    const Ms spread = qMax(0, config.spreadMs);
    for (int i = 0; i < karts; ++i) {
        Kart kart;
        kart.number = qBound(1, config.firstKart + i, 255);
        kart.pace = qMax<Ms>(5000, config.lapTimeMs + bounded(int(-spread), int(spread)));
        kart.charge = bounded(4, 10);
        kart.lapsToPit = qMax(1, config.pitEveryLaps + bounded(-config.pitEveryLaps / 3, config.pitEveryLaps / 3));
        // The first crossing of the lap ramp, karts one behind another.
        kart.planned.append({ start + Ms(i + 1) * qMax(0, config.startGapMs) + bounded(0, 300), config.lapRamp,
            kart.number, kart.charge });
        m_karts.append(kart);
    }
}

// Inclusive at both ends; for example, bounded(4, 10) adds a draw of 0..6 to 4. An empty or
// reversed range returns low.
int KartModel::bounded(int low, int high)
{
    if (high <= low)
        return low;
    return low + int(m_random.bounded(quint32(high - low + 1)));
}

// Each of the two draws lies within ±spread/2, and so does their halved sum, which clusters near
// zero. With spread 2000 the lap lies within pace ± 1000. With probability slowLapPercent % a lap
// is 3..8 s slower, and no lap is shorter than 5000 ms.
Ms KartModel::lapTime(const Kart &kart)
{
    const int spread = qMax(0, m_config.spreadMs);
    // The sum of two draws leans towards the kart's own pace.
    Ms lap = kart.pace + (bounded(-spread / 2, spread / 2) + bounded(-spread / 2, spread / 2)) / 2;
    if (bounded(1, 100) <= m_config.slowLapPercent)
        lap += bounded(3000, 8000);
    return qMax<Ms>(5000, lap);
}

// takeFirst removes the reached crossing, so the queue holds only future crossings. Every 25th lap
// the charge drops by one, but not below 1. Example pit lap from crossing time T, with a 30000 ms
// lap, a 10000 ms pit-in offset and a 20000 ms stop: pit-in at T+10000, pit-out at T+30000, next
// lap ramp at T+50000.
void KartModel::planNextLap(Kart &kart)
{
    const Crossing last = kart.planned.takeFirst(); // the lap-ramp crossing just reached
    ++kart.laps;
    if (kart.laps % 25 == 0 && kart.charge > 1)
        --kart.charge;
    Ms lap = lapTime(kart);
    if (m_config.pitLane && --kart.lapsToPit <= 0) {
        kart.lapsToPit
            = qMax(1, m_config.pitEveryLaps + bounded(-m_config.pitEveryLaps / 3, m_config.pitEveryLaps / 3));
        const Ms stop = qMax(1000, m_config.pitStopMs + bounded(-3000, 3000));
        const DateTimeMs in = last.at + qBound(Ms(500), Ms(m_config.pitInOffsetMs), lap - 1000);
        const DateTimeMs out = in + stop;
        // The PIT lane replaces a stretch of the track: the lap takes about the stop longer.
        kart.planned.append({ in, m_config.pitInRamp, kart.number, kart.charge });
        kart.planned.append({ out, m_config.pitOutRamp, kart.number, kart.charge });
        kart.planned.append({ last.at + lap + stop, m_config.lapRamp, kart.number, kart.charge });
        return;
    }
    kart.planned.append({ last.at + lap, m_config.lapRamp, kart.number, kart.charge });
}

// A kart may release several crossings in one call when now jumps far ahead. A lap-ramp crossing
// plans the next lap only when it is the kart's last queued crossing; pit crossings, and a lap
// crossing with more behind it, are just dropped. The stable sort merges all karts by time and
// keeps kart order for equal times.
QList<KartModel::Crossing> KartModel::advanceTo(DateTimeMs now)
{
    QList<Crossing> out;
    for (Kart &kart : m_karts) {
        while (!kart.planned.isEmpty() && kart.planned.first().at <= now) {
            const Crossing c = kart.planned.first();
            out.append(c);
            if (c.ramp == m_config.lapRamp && kart.planned.size() == 1)
                planNextLap(kart);
            else
                kart.planned.removeFirst();
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Crossing &a, const Crossing &b) { return a.at < b.at; });
    return out;
}
