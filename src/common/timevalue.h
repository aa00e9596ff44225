#pragma once

#include <QtGlobal>

class QDate;
class QDateTime;

namespace lapora {

// A duration or lap time in milliseconds.
using Ms = qint64;
// A point in local time: milliseconds since 1899-12-30 00:00 local time. Integer milliseconds
// keep every stored and displayed time exact; no floating-point time exists in the core.
using DateTimeMs = qint64;

constexpr Ms kMsPerSecond = 1000;
constexpr Ms kMsPerMinute = 60 * kMsPerSecond;
constexpr Ms kMsPerHour = 60 * kMsPerMinute;
constexpr Ms kMsPerDay = 24 * kMsPerHour;

// Stands for a missing best lap or record; any real lap beats it.
constexpr Ms kMissingTime = 11 * kMsPerHour + 11 * kMsPerMinute + 11 * kMsPerSecond + 111;

// Days from 1899-12-30 to 1970-01-01.
constexpr qint64 kUnixEpochDay = 25569;

constexpr Ms hms(int hours, int minutes, int seconds, int ms = 0)
{
    return hours * kMsPerHour + minutes * kMsPerMinute + seconds * kMsPerSecond + ms;
}

DateTimeMs fromQDateTime(const QDateTime &dateTime);
QDateTime toQDateTime(DateTimeMs value);
DateTimeMs fromQDate(const QDate &date);
QDate toQDate(DateTimeMs value);

// Day number (days since 1899-12-30) and the time of day, both correct for values before 1899.
qint64 dayNumber(DateTimeMs value);
Ms timeOfDay(DateTimeMs value);
DateTimeMs dateOnly(DateTimeMs value);

// A ramp clock value: seconds since 1970-01-01 00:00 local time plus milliseconds.
DateTimeMs fromRampTime(quint32 secondsSince1970, quint16 milliseconds);
// The reverse, for the clock-set request; values before 1970 give 0.
quint32 rampSeconds(DateTimeMs value);

} // namespace lapora
