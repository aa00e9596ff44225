#pragma once

#include "race/passingrecord.h"

#include <QByteArray>
#include <QJsonObject>

// A counted pass as the passings stream gives it: {"seq", "race", "kart", "lap", "lap_ms",
// "total_ms", "ramp", "time"}; "time" is the pass's time of day, ISO 8601 local time with the
// offset; "ramp" 0 is a lap entered by hand.
namespace PassingJson {

QJsonObject build(const PassingRecord &pass);
QByteArray encode(const PassingRecord &pass);

} // namespace PassingJson
