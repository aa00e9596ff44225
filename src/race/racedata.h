#pragma once

#include "common/auditentry.h"
#include "common/timevalue.h"

#include <QString>

#include <array>
#include <vector>

// The per-kart tables of the running (or last) race. Index = kart number 1..99; index 0 is
// unused so that kart numbers index directly.
class RaceData
{
public:
    static constexpr int kMaxKart = 99;
    static constexpr int kMaxLap = 2000;

    RaceData();

    static bool validKart(int kart) { return kart >= 1 && kart <= kMaxKart; }
    static bool validLap(int lap) { return lap >= 0 && lap <= kMaxLap; }

    // Duration of that lap of the kart; 0 = no lap. Lap 0 is the zero lap.
    lapora::Ms lap(int lap, int kart) const { return m_laps[index(lap, kart)]; }
    void setLap(int lap, int kart, lapora::Ms value)
    {
        m_laps[index(lap, kart)] = value;
        m_generation = nextGeneration();
    }
    // Changes with every change of the lap table and is never the same for two different tables
    // (a copy carries it along with the laps): what was derived from the laps stays valid while
    // the generation stays the same.
    quint64 generation() const { return m_generation; }
    // All karts' values of one lap, indexed by kart number (0..99), for scans over the table.
    const lapora::Ms *lapRow(int lap) const { return m_laps.data() + index(lap, 0); }

    std::array<int, kMaxKart + 1> PassCount {};
    std::array<lapora::DateTimeMs, kMaxKart + 1> LastPassTime {};
    std::array<QString, kMaxKart + 1> DriverName;
    std::array<QString, kMaxKart + 1> AccuText;
    // The race's laps corrected or inserted by hand, in the order they were made: they go into
    // the archive's audit trail with the race when it is stored.
    QList<AuditEntry> ManualChanges;

    // Number of laps 1..2000 with a non-zero value.
    int validLapCount(int kart) const;
    bool anyPass() const;
    // The highest lap number any kart has reached; 0 without laps.
    int leaderLapCount() const;
    // The smallest lap of laps 1..leaderLapCount() strictly greater than limit;
    // kMissingTime when there is none.
    lapora::Ms raceBestLapAbove(lapora::Ms limit) const;

    // Everything START clears.
    void clearForStart();
    // What a track switch clears (the finished race disappears from the views).
    void clearLapsForTrackSwitch();

private:
    static quint64 nextGeneration();
    static size_t index(int lap, int kart) { return size_t(lap) * (kMaxKart + 1) + size_t(kart); }
    std::vector<lapora::Ms> m_laps;
    quint64 m_generation = nextGeneration();
};
