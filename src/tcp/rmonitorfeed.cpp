/*
 * Produces an RMonitor-style timing feed as bytes from the race state and lap tables. update()
 * sends a full state (reset, run, class, settings, competitors, positions, best laps) on the first
 * call. It also sends one when the race id, start, number, track, a driver name or any known lap
 * changes. Otherwise it sends only newly listed competitors, the passings since the last call, and
 * the position and best-lap lines that changed. m_karts keeps the last snapshot of every kart to
 * compare against, and heartbeat() reports laps and time to go with the flag from flagOf().
 */
#include "tcp/rmonitorfeed.h"

#include "race/racedata.h"
#include "race/racestate.h"
#include "race/standings.h"
#include "tcp/rmonitorrecords.h"

#include <algorithm>

using lapora::Ms;

namespace {

const QString kClassName = QStringLiteral("Motokáry");

} // namespace

// Every flag text is six characters wide, padded with spaces; a race that is not running gets six
// blanks.
QString RMonitorFeed::flagOf(const RaceState &race)
{
    if (!race.RaceRunning)
        return QStringLiteral("      ");
    // The cool-down counts its seconds down; a stop during it (or the finishing of a race
    // interrupted by a restart) suppresses the beacon until the race ends at the next tick.
    if (race.CoolDownLeft > 0 || race.BeaconSuppressed)
        return QStringLiteral("Finish");
    return QStringLiteral("Green ");
}

// A StartTime of 0 means no race has started, and heartbeat() then sends nothing.
bool RMonitorFeed::raceExists(const RaceState &race)
{
    return race.StartTime != 0;
}

bool RMonitorFeed::listed(const RaceData &data, int kart)
{
    // The kart whose pass started the race has a zero lap of 0: its pass count tells it passed.
    return !data.DriverName[kart].isEmpty() || data.PassCount[kart] > 0 || data.lap(0, kart) != 0
        || data.lap(1, kart) != 0;
}

// Returns the first lap whose time equals best, or 0 when none does, for example with no valid
// laps.
int RMonitorFeed::bestLapNumber(const RaceData &data, int kart, Ms best)
{
    const int laps = data.validLapCount(kart);
    for (int lap = 1; lap <= laps; ++lap)
        if (data.lap(lap, kart) == best)
            return lap;
    return 0;
}

// Only karts with at least one valid lap are ranked. Tied karts share a place and the next kart
// counts on by one: (5 laps, 300 s), (5 laps, 300 s), (4 laps, 250 s) give places 1, 1, 2.
RMonitorFeed::Order RMonitorFeed::byLapsAndTime(const Standings &st)
{
    Order o;
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        if (st.kart(k).validLaps > 0)
            o.karts.append(k);
    // Most laps first, then the shortest total time; karts in number order where both are equal.
    std::stable_sort(o.karts.begin(), o.karts.end(), [&st](int a, int b) {
        const KartStats &x = st.kart(a);
        const KartStats &y = st.kart(b);
        return x.validLaps != y.validLaps ? x.validLaps > y.validLaps : x.totalTime < y.totalTime;
    });
    for (qsizetype i = 0; i < o.karts.size(); ++i) {
        const KartStats &s = st.kart(o.karts[i]);
        const KartStats *before = i > 0 ? &st.kart(o.karts[i - 1]) : nullptr;
        const bool same = before && before->validLaps == s.validLaps && before->totalTime == s.totalTime;
        o.place[o.karts[i]] = i == 0 ? 1 : o.place[o.karts[i - 1]] + (same ? 0 : 1);
    }
    return o;
}

// Ranks karts by best lap alone, shortest first, with ties sharing a place the same way. It takes
// every kart with hasLaps, not only those with valid laps.
RMonitorFeed::Order RMonitorFeed::byBestLap(const Standings &st)
{
    Order o;
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        if (st.kart(k).hasLaps)
            o.karts.append(k);
    std::stable_sort(
        o.karts.begin(), o.karts.end(), [&st](int a, int b) { return st.kart(a).bestLap < st.kart(b).bestLap; });
    for (qsizetype i = 0; i < o.karts.size(); ++i) {
        const bool same = i > 0 && st.kart(o.karts[i - 1]).bestLap == st.kart(o.karts[i]).bestLap;
        o.place[o.karts[i]] = i == 0 ? 1 : o.place[o.karts[i - 1]] + (same ? 0 : 1);
    }
    return o;
}

// The snapshot holds what update() compares on its next call. update() treats a position or
// bestPosition of 0 as not ranked.
RMonitorFeed::Karts RMonitorFeed::snapshot(const RaceState &race, const RaceData &data)
{
    Karts karts;
    const std::shared_ptr<const Standings> st = Standings::of(data, race.AutostartKart);
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        Kart &kart = karts[k];
        const KartStats &s = st->kart(k);
        kart.listed = listed(data, k);
        kart.name = data.DriverName[k];
        kart.laps = s.validLaps;
        kart.zeroLap = data.lap(0, k);
        kart.total = s.totalTime;
        // A kart without valid laps has kMissingTime as its best, so gaining a first lap always
        // shows as a best-lap change.
        kart.best = s.validLaps > 0 ? s.bestLap : lapora::kMissingTime;
    }
    const Order laps = byLapsAndTime(*st);
    const Order best = byBestLap(*st);
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        karts[k].position = laps.place[k];
        karts[k].bestPosition = best.place[k];
    }
    return karts;
}

// Sends the header records first, then competitors for listed karts in number order, then
// positions in place order, then best laps in best-lap order.
QByteArray RMonitorFeed::fullState(
    const RaceState &race, const RaceData &data, const QString &trackName, lapora::DateTimeMs now) const
{
    QByteArray out = RMonitorRecords::reset(now);
    out += RMonitorRecords::run(race.RaceNumber, trackName);
    out += RMonitorRecords::raceClass(RMonitorRecords::kClassNumber, kClassName);
    out += RMonitorRecords::setting(QStringLiteral("TRACKNAME"), trackName);
    out += RMonitorRecords::setting(QStringLiteral("TRACKLENGTH"), RMonitorRecords::lengthText(race.LapLength));
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        if (!listed(data, k))
            continue;
        out += RMonitorRecords::competitor(k, data.DriverName[k]);
        out += RMonitorRecords::competitorExtended(k, data.DriverName[k]);
    }
    const std::shared_ptr<const Standings> st = Standings::of(data, race.AutostartKart);
    const Order laps = byLapsAndTime(*st);
    for (const int k : laps.karts)
        out += RMonitorRecords::position(laps.place[k], k, st->kart(k).validLaps, st->kart(k).totalTime);
    const Order best = byBestLap(*st);
    for (const int k : best.karts) {
        const Ms time = st->kart(k).bestLap;
        out += RMonitorRecords::bestLap(best.place[k], k, bestLapNumber(data, k, time), time);
    }
    return out;
}

QByteArray RMonitorFeed::update(
    const RaceState &race, const RaceData &data, const QString &trackName, lapora::DateTimeMs now)
{
    // Rebuilds the cache from the current race, so the next call compares against this full state.
    const auto full = [&] {
        m_valid = true;
        m_raceId = race.RaceId;
        m_startTime = race.StartTime;
        m_raceNumber = race.RaceNumber;
        m_trackName = trackName;
        m_karts = snapshot(race, data);
        return fullState(race, data, trackName, now);
    };
    // A different race id, start, number or track makes everything known invalid.
    if (!m_valid || race.RaceId != m_raceId || race.StartTime != m_startTime || race.RaceNumber != m_raceNumber
        || trackName != m_trackName)
        return full();

    const std::shared_ptr<const Standings> st = Standings::of(data, race.AutostartKart);
    struct Pass {
        Ms total;
        int kart;
        Ms lap;
    };
    QList<Pass> passes;
    QByteArray competitors;
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        const Kart &was = m_karts[k];
        const KartStats &s = st->kart(k);
        // A renamed driver needs a full state rather than only a new competitor line.
        if (data.DriverName[k] != was.name)
            return full();
        // Fewer valid laps than before can only come from a correction.
        if (s.validLaps < was.laps)
            return full();
        // A lap counted on top of the known ones leaves the known ones as they were: anything
        // else is a correction.
        Ms added = 0;
        // For example, with 3 known laps and a total of 180000 ms, two new laps of 61000 and 59000
        // ms and a total of 300000 ms give added = 120000. Then 300000 − 120000 = 180000 matches
        // the known total, so passings go out at 241000 and 300000.
        for (int lap = was.laps + 1; lap <= s.validLaps; ++lap)
            added += data.lap(lap, k);
        // A kart with no laps and a zero lap of 0 may receive its zero lap now, which is not a
        // correction.
        const bool zeroPass = was.laps == 0 && was.zeroLap == 0;
        if (!zeroPass && (data.lap(0, k) != was.zeroLap || s.totalTime - added != was.total))
            return full();
        Ms total = s.totalTime - added;
        for (int lap = was.laps + 1; lap <= s.validLaps; ++lap) {
            total += data.lap(lap, k);
            passes.append({ total, k, data.lap(lap, k) });
        }
        // Newly listed karts get their competitor lines before the passings that involve them.
        if (!was.listed && listed(data, k)) {
            competitors += RMonitorRecords::competitor(k, data.DriverName[k]);
            competitors += RMonitorRecords::competitorExtended(k, data.DriverName[k]);
        }
    }

    const Karts now_ = snapshot(race, data);
    QByteArray out = competitors;
    // The passings in the order they happened.
    std::stable_sort(passes.begin(), passes.end(), [](const Pass &a, const Pass &b) { return a.total < b.total; });
    // Each passing carries the kart, the lap time and the running total.
    for (const Pass &p : std::as_const(passes))
        out += RMonitorRecords::passing(p.kart, p.lap, p.total);
    // In the order of the standings, each ordering computed once (by snapshot()).
    QList<int> byPlace;
    // Only ranked karts are listed; each list is sorted by the place already stored in now_.
    QList<int> byBest;
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        if (now_[k].position > 0)
            byPlace.append(k);
        if (now_[k].bestPosition > 0)
            byBest.append(k);
    }
    std::stable_sort(
        byPlace.begin(), byPlace.end(), [&now_](int a, int b) { return now_[a].position < now_[b].position; });
    std::stable_sort(
        byBest.begin(), byBest.end(), [&now_](int a, int b) { return now_[a].bestPosition < now_[b].bestPosition; });
    for (const int k : std::as_const(byPlace)) {
        const Kart &was = m_karts[k];
        const Kart &is = now_[k];
        // A line goes out only when the place, laps or total time changed since the last call.
        if (was.position != is.position || was.laps != is.laps || was.total != is.total)
            out += RMonitorRecords::position(is.position, k, is.laps, is.total);
    }
    for (const int k : std::as_const(byBest)) {
        const Kart &was = m_karts[k];
        const Kart &is = now_[k];
        if (was.bestPosition != is.bestPosition || was.best != is.best)
            out += RMonitorRecords::bestLap(is.bestPosition, k, bestLapNumber(data, k, is.best), is.best);
    }
    // The snapshot is stored once the stream is built. If the caller drops the returned bytes,
    // these changes are not sent again.
    m_karts = now_;
    return out;
}

QByteArray RMonitorFeed::heartbeat(const RaceState &race, const RaceData &data, lapora::DateTimeMs now)
{
    if (!raceExists(race))
        return {};
    // A race of the most laps the tables hold is a race by time.
    int lapsToGo = 0;
    // For example, RaceLaps 20 with the leader at 12 laps gives 8, and 0 once the leader has 20 or
    // more. A RaceLaps of 0, or of kMaxLap or more, gives 0.
    if (race.RaceLaps > 0 && race.RaceLaps < RaceData::kMaxLap)
        lapsToGo = std::max(0, race.RaceLaps - data.leaderLapCount());
    Ms timeToGo = 0;
    Ms raceTime = 0;
    // While running, the time to go is clamped at 0 and the race time counts from the start. After
    // the end it is the final duration, and 0 when EndTime lies before StartTime.
    if (race.RaceRunning) {
        timeToGo = std::max<Ms>(0, race.PlannedEnd - now);
        raceTime = now - race.StartTime;
    } else if (race.EndTime >= race.StartTime) {
        raceTime = race.EndTime - race.StartTime;
    }
    return RMonitorRecords::heartbeat(lapsToGo, timeToGo, now, raceTime, flagOf(race));
}
