#pragma once

#include "common/timevalue.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

class RaceData;

// Per-kart statistics of one kart, derived from the lap table.
struct KartStats {
    int validLaps = 0; // laps 1..2000 with a value
    lapora::Ms totalTime = 0; // zero lap included
    lapora::Ms runTime = 0; // laps 1.. only
    lapora::Ms lastLap = 0;
    lapora::Ms previousLap = 0;
    lapora::Ms bestLap = lapora::kMissingTime;
    lapora::Ms worstLap = 1;
    lapora::Ms averageLap = 0;
    bool onTrack = false; // zero lap recorded, or the kart that started the race
    bool hasLaps = false; // lap 1 recorded
};

// One row of an ordering: the kart, its sort key, its position and its gap text.
struct StandingRow {
    int position = 0;
    int kart = 0;
    int laps = 0;
    QString key;
    lapora::Ms totalTime = 0;
    lapora::Ms lastLap = 0;
    lapora::Ms bestLap = lapora::kMissingTime;
    QString gap;
};

enum class GapStyle { Hundredths, Thousandths };

// Everything the displays derive from the race's tables, computed in one scan of the lap
// table (about 200 000 values at the end of a long race).
class Standings
{
public:
    static constexpr int kMaxKart = 99;

    Standings(const RaceData &data, int autostartKart);

    // The standings of those tables, shared by every display that asks before the lap table
    // changes: a pass refreshes the pages, the LED sign's record and the phones' JSON from one
    // scan. The last result is kept (per thread) with the table's generation; the tables must
    // outlive the returned object's use, as with the constructor.
    static std::shared_ptr<const Standings> of(const RaceData &data, int autostartKart);

    const KartStats &kart(int kart) const { return m_stats[kart]; }
    int leaderLapCount() const { return m_leaderLapCount; }
    lapora::Ms raceBestLap() const { return m_raceBestLap; }
    int autostartKart() const { return m_autostartKart; }

    // Karts on the track, in kart-number order (the lap chart's columns).
    QList<int> shownKarts() const;

    // Ordering by laps and total time. withZeroPass adds the autostart kart before its first
    // pass; rows with 0 laps are left out unless includeZeroLaps (positions count them).
    // Each ordering is built once and kept with these standings (which are therefore not to be
    // used by two threads at once).
    QList<StandingRow> byLapsAndTime(bool withZeroPass, bool includeZeroLaps, GapStyle style) const;
    // Ordering by best lap: karts with laps only.
    QList<StandingRow> byBestLap(GapStyle style) const;

    // "1 kolo", "2 kola", "5 kol".
    static QString lapsBehind(int laps);
    // "-" and the improvement, or "+" and the loss, of the last lap against the previous one.
    QString lapChange(int kart, GapStyle style) const;
    // The last lap against the last lap of the kart above.
    QString changeAgainst(int kart, int kartAbove, GapStyle style) const;

    static QString msText(lapora::Ms value, GapStyle style);

private:
    static void assignPositions(QList<StandingRow> &rows);
    QList<StandingRow> buildByLapsAndTime(bool withZeroPass, bool includeZeroLaps, GapStyle style) const;
    QList<StandingRow> buildByBestLap(GapStyle style) const;

    struct Ordering {
        int kind; // 0 by best lap, 1 by laps and time
        bool withZeroPass;
        bool includeZeroLaps;
        GapStyle style;
        QList<StandingRow> rows;
    };
    mutable QList<Ordering> m_orderings;

    const RaceData &m_data;
    int m_autostartKart;
    std::array<KartStats, kMaxKart + 1> m_stats;
    int m_leaderLapCount = 0;
    lapora::Ms m_raceBestLap = lapora::kMissingTime;
};
