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

bool RMonitorFeed::raceExists(const RaceState &race)
{
    return race.StartTime != 0;
}

bool RMonitorFeed::listed(const RaceData &data, int kart)
{
    return !data.DriverName[kart].isEmpty() || data.lap(0, kart) != 0 || data.lap(1, kart) != 0;
}

int RMonitorFeed::bestLapNumber(const RaceData &data, int kart, Ms best)
{
    const int laps = data.validLapCount(kart);
    for (int lap = 1; lap <= laps; ++lap)
        if (data.lap(lap, kart) == best)
            return lap;
    return 0;
}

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
        kart.best = s.validLaps > 0 ? s.bestLap : lapora::kMissingTime;
    }
    for (const StandingRow &r : st->byLapsAndTime(false, false, GapStyle::Thousandths))
        karts[r.kart].position = r.position;
    for (const StandingRow &r : st->byBestLap(GapStyle::Thousandths))
        karts[r.kart].bestPosition = r.position;
    return karts;
}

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
    for (const StandingRow &r : st->byLapsAndTime(false, false, GapStyle::Thousandths))
        out += RMonitorRecords::position(r.position, r.kart, r.laps, st->kart(r.kart).totalTime);
    for (const StandingRow &r : st->byBestLap(GapStyle::Thousandths)) {
        const Ms best = st->kart(r.kart).bestLap;
        out += RMonitorRecords::bestLap(r.position, r.kart, bestLapNumber(data, r.kart, best), best);
    }
    return out;
}

QByteArray RMonitorFeed::update(
    const RaceState &race, const RaceData &data, const QString &trackName, lapora::DateTimeMs now)
{
    const auto full = [&] {
        m_valid = true;
        m_raceId = race.RaceId;
        m_startTime = race.StartTime;
        m_raceNumber = race.RaceNumber;
        m_trackName = trackName;
        m_karts = snapshot(race, data);
        return fullState(race, data, trackName, now);
    };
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
        if (data.DriverName[k] != was.name)
            return full();
        if (s.validLaps < was.laps)
            return full();
        // A lap counted on top of the known ones leaves the known ones as they were: anything
        // else is a correction.
        Ms added = 0;
        for (int lap = was.laps + 1; lap <= s.validLaps; ++lap)
            added += data.lap(lap, k);
        const bool zeroPass = was.laps == 0 && was.zeroLap == 0;
        if (!zeroPass && (data.lap(0, k) != was.zeroLap || s.totalTime - added != was.total))
            return full();
        Ms total = s.totalTime - added;
        for (int lap = was.laps + 1; lap <= s.validLaps; ++lap) {
            total += data.lap(lap, k);
            passes.append({ total, k, data.lap(lap, k) });
        }
        if (!was.listed && listed(data, k)) {
            competitors += RMonitorRecords::competitor(k, data.DriverName[k]);
            competitors += RMonitorRecords::competitorExtended(k, data.DriverName[k]);
        }
    }

    const Karts now_ = snapshot(race, data);
    QByteArray out = competitors;
    // The passings in the order they happened.
    std::stable_sort(passes.begin(), passes.end(), [](const Pass &a, const Pass &b) { return a.total < b.total; });
    for (const Pass &p : std::as_const(passes))
        out += RMonitorRecords::passing(p.kart, p.lap, p.total);
    for (const StandingRow &r : st->byLapsAndTime(false, false, GapStyle::Thousandths)) {
        const Kart &was = m_karts[r.kart];
        if (was.position != r.position || was.laps != r.laps || was.total != now_[r.kart].total)
            out += RMonitorRecords::position(r.position, r.kart, r.laps, now_[r.kart].total);
    }
    for (const StandingRow &r : st->byBestLap(GapStyle::Thousandths)) {
        const Kart &was = m_karts[r.kart];
        const Ms best = now_[r.kart].best;
        if (was.bestPosition != r.position || was.best != best)
            out += RMonitorRecords::bestLap(r.position, r.kart, bestLapNumber(data, r.kart, best), best);
    }
    m_karts = now_;
    return out;
}

QByteArray RMonitorFeed::heartbeat(const RaceState &race, const RaceData &data, lapora::DateTimeMs now)
{
    if (!raceExists(race))
        return {};
    // A race of the most laps the tables hold is a race by time.
    int lapsToGo = 0;
    if (race.RaceLaps > 0 && race.RaceLaps < RaceData::kMaxLap)
        lapsToGo = std::max(0, race.RaceLaps - data.leaderLapCount());
    Ms timeToGo = 0;
    Ms raceTime = 0;
    if (race.RaceRunning) {
        timeToGo = std::max<Ms>(0, race.PlannedEnd - now);
        raceTime = now - race.StartTime;
    } else if (race.EndTime >= race.StartTime) {
        raceTime = race.EndTime - race.StartTime;
    }
    return RMonitorRecords::heartbeat(lapsToGo, timeToGo, now, raceTime, flagOf(race));
}
