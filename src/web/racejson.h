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
// {"seq", "track", "server_time", "race": {"number", "running", "start", "planned_end",
//  "best_lap_ms", "track_record_ms"}, "standings": [{"position", "kart", "name", "laps",
//  "last_ms", "best_ms", "total_ms", "gap"}]}; times of day are ISO 8601 local time with the
// offset, a missing value is null.
namespace RaceJson {

QJsonObject build(const RaceState &race, const RaceData &data, const QString &trackName,
    const HtmlMonitor3Settings &monitor3, lapora::DateTimeMs now, qint64 seq);

QString isoTime(lapora::DateTimeMs value);

} // namespace RaceJson
