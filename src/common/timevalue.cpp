/*
 * Converts between the integer local-time milliseconds counted from 1899-12-30 and Qt dates, times
 * and the ramp clock's seconds since 1970. Each conversion goes through dayNumber, which rounds
 * down, so values before the base date still split into a day and a non-negative time of day.
 */
#include "common/timevalue.h"

#include <QDateTime>

namespace lapora {

namespace {
// QDate(1899, 12, 30).toJulianDay(), as a constant so that it is valid during static
// initialisation of other files too.
constexpr qint64 kBaseJulianDay = 2415019;
} // namespace

qint64 dayNumber(DateTimeMs value)
{
    // C++ division truncates toward zero, so a negative remainder moves one day back: -1 ms gives
    // day -1, and timeOfDay gives 86 399 999.
    qint64 day = value / kMsPerDay;
    if (value % kMsPerDay < 0)
        --day;
    return day;
}

Ms timeOfDay(DateTimeMs value)
{
    return value - dayNumber(value) * kMsPerDay;
}

DateTimeMs dateOnly(DateTimeMs value)
{
    return dayNumber(value) * kMsPerDay;
}

DateTimeMs fromQDate(const QDate &date)
{
    return (date.toJulianDay() - kBaseJulianDay) * kMsPerDay;
}

QDate toQDate(DateTimeMs value)
{
    return QDate::fromJulianDay(dayNumber(value) + kBaseJulianDay);
}

DateTimeMs fromQDateTime(const QDateTime &dateTime)
{
    // Converted to local time first, because a DateTimeMs counts local time.
    const QDateTime local = dateTime.toLocalTime();
    return fromQDate(local.date()) + local.time().msecsSinceStartOfDay();
}

QDateTime toQDateTime(DateTimeMs value)
{
    return QDateTime(toQDate(value), QTime::fromMSecsSinceStartOfDay(int(timeOfDay(value))));
}

DateTimeMs fromRampTime(quint32 secondsSince1970, quint16 milliseconds)
{
    return kUnixEpochDay * kMsPerDay + qint64(secondsSince1970) * kMsPerSecond + milliseconds;
}

quint32 rampSeconds(DateTimeMs value)
{
    // Clamped to the quint32 range: values before 1970 give 0, and values past 2^32 - 1 seconds
    // give that maximum.
    const qint64 seconds = (value - kUnixEpochDay * kMsPerDay) / kMsPerSecond;
    if (seconds < 0)
        return 0;
    return quint32(qMin<qint64>(seconds, 0xFFFFFFFFLL));
}

} // namespace lapora
