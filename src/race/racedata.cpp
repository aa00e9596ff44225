/*
 * Keeps the lap table as one flat vector of kMaxLap+1 lap rows, each holding kMaxKart+1 kart
 * slots, so a lap's row is contiguous for scans. Each change of the table takes a fresh generation
 * from one process-wide counter, so no two tables ever share a generation.
 */
#include "race/racedata.h"

#include <atomic>

quint64 RaceData::nextGeneration()
{
    // The counter is atomic, so tables made on different threads still get distinct values; the
    // first value handed out is 1.
    static std::atomic<quint64> last { 0 };
    return ++last;
}

RaceData::RaceData()
    : m_laps(size_t(kMaxLap + 1) * (kMaxKart + 1), 0)
{
}

int RaceData::validLapCount(int kart) const
{
    int count = 0;
    for (int l = 1; l <= kMaxLap; ++l)
        if (lap(l, kart) != 0)
            ++count;
    return count;
}

bool RaceData::anyPass() const
{
    for (int k = 1; k <= kMaxKart; ++k)
        if (PassCount[k] != 0)
            return true;
    return false;
}

int RaceData::leaderLapCount() const
{
    // The scan runs from the highest lap down, so the first non-zero value it meets gives the
    // leader's lap count.
    for (int l = kMaxLap; l >= 1; --l)
        for (int k = 1; k <= kMaxKart; ++k)
            if (lap(l, k) != 0)
                return l;
    return 0;
}

lapora::Ms RaceData::raceBestLapAbove(lapora::Ms limit) const
{
    lapora::Ms best = lapora::kMissingTime;
    const int leader = leaderLapCount();
    for (int l = 1; l <= leader; ++l)
        for (int k = 1; k <= kMaxKart; ++k) {
            const lapora::Ms v = lap(l, k);
            if (v != 0 && v > limit && v < best)
                best = v;
        }
    return best;
}

void RaceData::clearForStart()
{
    PassCount.fill(0);
    LastPassTime.fill(0);
    for (QString &a : AccuText)
        a.clear();
    std::fill(m_laps.begin(), m_laps.end(), 0);
    ManualChanges.clear();
    m_generation = nextGeneration();
}

void RaceData::clearLapsForTrackSwitch()
{
    // Unlike clearForStart, PassCount is left as it is.
    LastPassTime.fill(0);
    for (QString &a : AccuText)
        a.clear();
    std::fill(m_laps.begin(), m_laps.end(), 0);
    ManualChanges.clear();
    m_generation = nextGeneration();
}
