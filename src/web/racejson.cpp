#include "web/racejson.h"

#include "monitors/htmlpages.h"
#include "monitors/monitorsettings.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/standings.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

using lapora::Ms;

namespace {

QJsonValue msOrNull(Ms value, bool present)
{
    return present ? QJsonValue(qint64(value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue timeOrNull(lapora::DateTimeMs value)
{
    return value != 0 ? QJsonValue(RaceJson::isoTime(value)) : QJsonValue(QJsonValue::Null);
}

struct Row {
    int position = 0;
    int kart = 0;
    QString key;
    QString gap;
};

// Monitor 3's "Nejrychlejšího kolo" ordering: karts with laps by best lap, the others after them
// by total time, the race-starting kart last; the gap is the loss on the leader's best lap.
QList<Row> byBestLap(const Standings &st, const RaceData &data, bool withZeroPass, int format)
{
    QList<Row> rows;
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        if (data.lap(0, k) == 0 && data.lap(1, k) == 0)
            continue;
        const KartStats &s = st.kart(k);
        // Fixed-width keys sort as the page's keys do.
        const QString key = s.validLaps > 0 ? QStringLiteral("0:%1").arg(s.bestLap, 12, 10, QLatin1Char('0'))
                                            : QStringLiteral("1:%1").arg(s.totalTime, 12, 10, QLatin1Char('0'));
        rows.append({ 0, k, key, QString() });
    }
    const int starter = st.autostartKart();
    if (withZeroPass && RaceData::validKart(starter) && data.lap(0, starter) == 0 && data.lap(1, starter) == 0)
        rows.append({ 0, starter, QStringLiteral("1:000000000000"), QString() });
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.key < b.key; });
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].position = i == 0 ? 1 : rows[i - 1].position + (rows[i].key != rows[i - 1].key ? 1 : 0);
        const KartStats &s = st.kart(rows[i].kart);
        const KartStats &leader = st.kart(rows[0].kart);
        if (i > 0 && s.validLaps > 0 && leader.validLaps > 0)
            rows[i].gap = u'+' + HtmlPages::timeText(s.bestLap - leader.bestLap, format);
    }
    return rows;
}

} // namespace

RaceJson::Phase RaceJson::phaseOf(const RaceState &race, bool hasResults)
{
    if (race.RaceRunning) {
        // The cool-down counts its seconds down; a stop during it empties the count and suppresses
        // the beacon (as does the finishing of a race interrupted by a restart, which runs a
        // cool-down of its own), and the race ends at the next tick.
        return race.CoolDownLeft > 0 || race.BeaconSuppressed ? Phase::CoolDown : Phase::Running;
    }
    // The last race ended after it started and left results: they stay until the next start.
    if (hasResults && race.EndTime != 0 && race.EndTime >= race.StartTime)
        return Phase::Finished;
    return Phase::Idle;
}

QString RaceJson::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Running:
        return QStringLiteral("running");
    case Phase::CoolDown:
        return QStringLiteral("cool_down");
    case Phase::Finished:
        return QStringLiteral("finished");
    case Phase::Idle:
        break;
    }
    return QStringLiteral("idle");
}

QString RaceJson::isoTime(lapora::DateTimeMs value)
{
    return lapora::toQDateTime(value)
        .toOffsetFromUtc(lapora::toQDateTime(value).offsetFromUtc())
        .toString(Qt::ISODateWithMs);
}

QJsonObject RaceJson::build(const RaceState &race, const RaceData &data, const QString &trackName,
    const HtmlMonitor3Settings &m3, lapora::DateTimeMs now, qint64 seq)
{
    const std::shared_ptr<const Standings> shared = Standings::of(data, race.AutostartKart);
    const Standings &st = *shared;
    const int format = m3.R_html_typ_milisekundy3;
    const bool zero = m3.ch_html_nulprujezd3;

    QList<Row> rows;
    if (m3.R_html_poradi3 == 0) {
        const GapStyle style = format == 0 ? GapStyle::Hundredths : GapStyle::Thousandths;
        for (const StandingRow &r : st.byLapsAndTime(zero, true, style))
            rows.append({ r.position, r.kart, r.key, r.gap });
    } else {
        rows = byBestLap(st, data, zero, format);
    }

    QJsonArray standings;
    for (const Row &r : rows) {
        const KartStats &s = st.kart(r.kart);
        // As on the board: a kart without a lap is listed only with zero passes shown, and then
        // after the ranked karts, without a position and a gap: it is not ranked.
        if (s.validLaps == 0 && !zero)
            continue;
        const bool ranked = s.validLaps > 0;
        // In the keys' order, which is the object's own: each key goes at the end.
        QJsonObject o;
        o.insert(QStringLiteral("best_ms"), msOrNull(s.bestLap, s.validLaps > 0 && s.bestLap != lapora::kMissingTime));
        o.insert(QStringLiteral("gap"), ranked ? r.gap.trimmed() : QString());
        o.insert(QStringLiteral("kart"), r.kart);
        o.insert(QStringLiteral("laps"), s.validLaps);
        o.insert(QStringLiteral("last_ms"), msOrNull(s.lastLap, s.hasLaps && s.lastLap > 0));
        o.insert(QStringLiteral("name"), data.DriverName[r.kart]);
        o.insert(QStringLiteral("position"), ranked ? QJsonValue(r.position) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("total_ms"), qint64(s.totalTime));
        standings.append(o);
    }

    const Phase phase = phaseOf(race, !rows.isEmpty());
    QJsonObject raceObject;
    raceObject.insert(QStringLiteral("number"), race.RaceNumber);
    raceObject.insert(QStringLiteral("running"), race.RaceRunning);
    raceObject.insert(QStringLiteral("phase"), phaseName(phase));
    raceObject.insert(QStringLiteral("cool_down_end"),
        phase == Phase::CoolDown ? QJsonValue(isoTime(now + Ms(race.CoolDownLeft) * lapora::kMsPerSecond))
                                 : QJsonValue(QJsonValue::Null));
    raceObject.insert(QStringLiteral("end"), timeOrNull(phase == Phase::Finished ? race.EndTime : 0));
    raceObject.insert(QStringLiteral("start"), timeOrNull(race.StartTime));
    raceObject.insert(
        QStringLiteral("planned_end"), timeOrNull(race.RaceRunning || race.StartTime ? race.PlannedEnd : 0));
    const Ms best = st.raceBestLap();
    raceObject.insert(QStringLiteral("best_lap_ms"), msOrNull(best, best != lapora::kMissingTime && best > 0));
    raceObject.insert(QStringLiteral("track_record_ms"),
        msOrNull(race.TrackRecord, race.TrackRecord != lapora::kMissingTime && race.TrackRecord > 0));

    QJsonObject root;
    root.insert(QStringLiteral("seq"), seq);
    root.insert(QStringLiteral("track"), trackName);
    root.insert(QStringLiteral("server_time"), isoTime(now));
    root.insert(QStringLiteral("race"), raceObject);
    root.insert(QStringLiteral("standings"), standings);
    return root;
}
