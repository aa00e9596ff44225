#pragma once

#include "common/timevalue.h"

#include <QString>

class QDate;

// Every time text the program shows or stores. Hundredths truncate (never round). All lap and
// total forms ignore whole days; the lap and minute forms ignore whole hours as well. "Keyed"
// forms have a leading zero in the first field and are used in sort keys and stored texts.
namespace lapora::TimeText {

enum class Zeros { Display, Keyed };

// "%.2u:%.2u.%.3u" / "%u:%.2u.%.3u": minutes of the hour, seconds, milliseconds.
QString lap(Ms value, Zeros zeros = Zeros::Keyed);
// "%.2u:%.2u.%.2u" / "%u:%.2u.%.2u": minutes, seconds, hundredths (truncated).
QString lapHundredths(Ms value, Zeros zeros = Zeros::Keyed);
// "%.2u:%.2u" / "%u:%.2u": minutes of the hour, seconds.
QString minutesSeconds(Ms value, Zeros zeros = Zeros::Keyed);
// "%.2u:%.2u:%.2u.%.3u" / "%u:%.2u:%.2u.%.3u": hours of the day, minutes, seconds, milliseconds.
QString total(Ms value, Zeros zeros = Zeros::Keyed);
// "%.2u:%.2u:%.2u.%.2u" / "%u:%.2u:%.2u.%.2u": hours of the day, minutes, seconds, hundredths.
QString totalHundredths(Ms value, Zeros zeros = Zeros::Keyed);
// Sort-key total: whole hours of the value (past 24 too), minutes, seconds, milliseconds.
QString sortKeyTotal(Ms value);
// "hh:mm:ss" with two digits each, hours of the day.
QString hoursMinutesSeconds(Ms value);
// "%.2d:%.2d" of a whole number of seconds: minutes (not reduced), seconds.
QString countdown(int seconds);
// "dd.mm.yyyy" + " " + the keyed total form of the time of day.
QString dateAndTime(DateTimeMs value, bool hundredths = false);

// Czech conventions, whatever the system locale: short date "d.M.yyyy", long time "H:mm:ss".
QString shortDate(const QDate &date);
QString shortDate(DateTimeMs value);
QString longTime(Ms timeOfDayOrDuration);
// Czech name of the weekday ("Pondělí" .. "Neděle").
QString weekdayName(const QDate &date);
// A number with a decimal comma and a space between thousands, e.g. "1 234,50".
QString czechNumber(double value, int decimals);

} // namespace lapora::TimeText
