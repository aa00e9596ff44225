#pragma once

#include "common/timevalue.h"

#include <QJsonObject>
#include <QString>

class RaceData;
struct HtmlMonitor3Settings;
struct RaceState;

// The race as the live results page reads it: the race's header and the standings in monitor 3's
// order. A pure function of its inputs.
//
// {"seq", "track", "server_time", "race": {"number", "running", "phase", "start", "planned_end",
//  "cool_down_end", "end", "best_lap_ms", "track_record_ms"}, "standings": [{"position", "kart",
//  "name", "laps", "last_ms", "best_ms", "total_ms", "gap"}]}; times of day are ISO 8601 local time
// with the offset, a missing value is null. "running" is true until the race's final end, the
// cool-down included; "phase" tells the race clock from the cool-down ("cool_down_end": when it
// runs out) and a finished race, whose results stay until the next start ("end": its end), from no
// race at all. A kart without a lap is not ranked: its "position" is null, its "gap" empty.
namespace RaceJson {

enum class Phase { Idle, Running, CoolDown, Finished };

// hasResults: the race has a kart with its zero pass or a lap.
Phase phaseOf(const RaceState &race, bool hasResults);
// "idle", "running", "cool_down", "finished".
QString phaseName(Phase phase);

QJsonObject build(const RaceState &race, const RaceData &data, const QString &trackName,
    const HtmlMonitor3Settings &monitor3, lapora::DateTimeMs now, qint64 seq);

QString isoTime(lapora::DateTimeMs value);

} // namespace RaceJson
