/*
 * Formats millisecond values as the program's time texts. Every form first splits the value with
 * split(), which clamps negative values to zero, then joins the fields with zero padding.
 * Zeros::Keyed pads the first field to two digits, and Zeros::Display leaves it bare. The date,
 * weekday and number texts follow Czech conventions and do not depend on the locale.
 */
#include "common/timetext.h"

#include <QDate>

#include <algorithm>

namespace lapora::TimeText {

namespace {

struct Parts {
    qint64 hours; // whole hours of the value
    int minutes;
    int seconds;
    int ms;
};

// Example: 3 725 042 ms splits into 1 hour, 2 minutes, 5 seconds and 42 ms.
Parts split(Ms value)
{
    // Times are never negative in a race; a negative difference (clock skew) shows as zero.
    const Ms v = qMax<Ms>(0, value);
    return { v / kMsPerHour, int(v / kMsPerMinute % 60), int(v / kMsPerSecond % 60), int(v % 1000) };
}

QString two(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString three(int n)
{
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

QString first(qint64 n, Zeros zeros)
{
    return zeros == Zeros::Keyed ? two(n) : QString::number(n);
}

} // namespace

QString lap(Ms value, Zeros zeros)
{
    const Parts p = split(value);
    // The hours are dropped: 3 725 042 ms gives "02:05.042" keyed and "2:05.042" for display.
    return first(p.minutes, zeros) + u':' + two(p.seconds) + u'.' + three(p.ms);
}

QString lapHundredths(Ms value, Zeros zeros)
{
    const Parts p = split(value);
    // ms / 10 truncates, so 42 ms shows as "04" and 999 ms as "99".
    return first(p.minutes, zeros) + u':' + two(p.seconds) + u'.' + two(p.ms / 10);
}

QString minutesSeconds(Ms value, Zeros zeros)
{
    const Parts p = split(value);
    return first(p.minutes, zeros) + u':' + two(p.seconds);
}

QString total(Ms value, Zeros zeros)
{
    const Parts p = split(value);
    // The hours are reduced to the day: 25 hours show as "01:…".
    return first(p.hours % 24, zeros) + u':' + two(p.minutes) + u':' + two(p.seconds) + u'.' + three(p.ms);
}

QString totalHundredths(Ms value, Zeros zeros)
{
    const Parts p = split(value);
    return first(p.hours % 24, zeros) + u':' + two(p.minutes) + u':' + two(p.seconds) + u'.' + two(p.ms / 10);
}

QString sortKeyTotal(Ms value)
{
    const Parts p = split(value);
    // The hours are not reduced here, so values past a day keep their full count of hours.
    return two(p.hours) + u':' + two(p.minutes) + u':' + two(p.seconds) + u'.' + three(p.ms);
}

QString hoursMinutesSeconds(Ms value)
{
    const Parts p = split(value);
    return two(p.hours % 24) + u':' + two(p.minutes) + u':' + two(p.seconds);
}

QString countdown(int seconds)
{
    const int s = qMax(0, seconds);
    // The minutes are not reduced: 125 seconds give "02:05", and a negative count gives "00:00".
    return two(s / 60) + u':' + two(s % 60);
}

QString dateAndTime(DateTimeMs value, bool hundredths)
{
    const QDate d = toQDate(value);
    const QString date = two(d.day()) + u'.' + two(d.month()) + u'.' + QString::number(d.year());
    const Ms t = timeOfDay(value);
    // The time of day always uses the keyed form, so 5 hours show as "05:…".
    return date + u' ' + (hundredths ? totalHundredths(t) : total(t));
}

QString shortDate(const QDate &date)
{
    return QString::number(date.day()) + u'.' + QString::number(date.month()) + u'.' + QString::number(date.year());
}

QString shortDate(DateTimeMs value)
{
    return shortDate(toQDate(value));
}

QString longTime(Ms value)
{
    const Parts p = split(value);
    return QString::number(p.hours % 24) + u':' + two(p.minutes) + u':' + two(p.seconds);
}

QString weekdayName(const QDate &date)
{
    static const char *const names[] = { "Pondělí", "Úterý", "Středa", "Čtvrtek", "Pátek", "Sobota", "Neděle" };
    const int d = date.dayOfWeek();
    // dayOfWeek() is 1 for Monday through 7 for Sunday, and 0 for an invalid date, which gives an
    // empty text.
    return d >= 1 && d <= 7 ? QString::fromUtf8(names[d - 1]) : QString();
}

QString czechNumber(double value, int decimals)
{
    // Formats the absolute value so that the thousands grouping and the sign can be handled apart
    // from each other.
    QString text = QString::number(qAbs(value), 'f', decimals);
    QString whole = text.section(u'.', 0, 0);
    const QString fraction = text.section(u'.', 1);
    // Inserts a no-break space every three digits from the right: "1234" becomes "1 234", so
    // 1234.5 with 2 decimals gives "1 234,50".
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QChar(0x00A0));
    // The minus sign is kept only when a non-zero digit is shown, so -0.001 with 2 decimals gives
    // "0,00" and not "-0,00".
    const bool nonZero = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c != u'0'; });
    QString out = value < 0 && nonZero ? QStringLiteral("-") : QString();
    out += whole;
    if (decimals > 0)
        out += u',' + fraction;
    return out;
}

} // namespace lapora::TimeText
