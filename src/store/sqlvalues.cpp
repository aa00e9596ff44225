/*
 * Turns the store's values into the texts its columns hold and reads them back. Dates and times
 * are written at a fixed width, and strict parsers check every separator and digit position before
 * any value is built. parseDateTime reuses parseDate and parseTime on its two halves, so all three
 * accept one layout only. The Or0 readers wrap the strict parsers and turn any failure into 0.
 * Money goes through a clamp before rounding, so every double, including NaN and infinity, gives a
 * defined count of units.
 */
#include "store/sqlvalues.h"

#include <cmath>

#include <QDate>

namespace lapora::SqlValues {

namespace {

// Parses exactly `count` decimal digits at text[pos...]; false on anything else.
bool digits(const QString &text, int pos, int count, int *out)
{
    // Keeps at() inside the text; every caller passes a fixed, non-negative pos.
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (int i = pos; i < pos + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return false;
        // Example: "07" gives 0*10+0, then 0*10+7 = 7. Callers read at most four digits, so the
        // int cannot overflow.
        value = value * 10 + (c.unicode() - u'0');
    }
    *out = value;
    return true;
}

} // namespace

QString date(DateTimeMs value)
{
    return toQDate(value).toString(QStringLiteral("yyyy-MM-dd"));
}

void timeAscii(Ms value, char *out)
{
    const Ms t = timeOfDay(value);
    // Example: t = 3 723 456 ms gives h 1, m 2, s 3 and z 456, written as "01:02:03.456".
    const int h = int(t / kMsPerHour), m = int(t / kMsPerMinute % 60), s = int(t / kMsPerSecond % 60),
              z = int(t % 1000);
    const auto put2 = [&out](int v) {
        *out++ = char('0' + v / 10);
        *out++ = char('0' + v % 10);
    };
    put2(h);
    *out++ = ':';
    put2(m);
    *out++ = ':';
    put2(s);
    *out++ = '.';
    *out++ = char('0' + z / 100);
    put2(z % 100);
}

QString time(Ms value)
{
    // Written digit by digit: a stored race formats up to 200 000 lap times.
    static const QString zero = QStringLiteral("00:00:00.000");
    // A value with no time part returns one shared text instead of being formatted.
    if (timeOfDay(value) == 0)
        return zero;
    // Holds exactly the twelve characters timeAscii writes; fromLatin1 is given the length, so no
    // terminator is needed.
    char text[12];
    timeAscii(value, text);
    return QString::fromLatin1(text, 12);
}

QString dateTime(DateTimeMs value)
{
    return date(value) + u' ' + time(value);
}

bool parseDate(const QString &text, DateTimeMs *out)
{
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-' || !digits(text, 0, 4, &y)
        || !digits(text, 5, 2, &m) || !digits(text, 8, 2, &d))
        return false;
    // The digit checks alone let through month 13 or a 30th of February; QDate rejects dates that
    // do not exist.
    const QDate qd(y, m, d);
    if (!qd.isValid())
        return false;
    *out = fromQDate(qd);
    return true;
}

bool parseTime(const QString &text, Ms *out)
{
    int h = 0, m = 0, s = 0, z = 0;
    if (text.size() != 12 || text.at(2) != u':' || text.at(5) != u':' || text.at(8) != u'.' || !digits(text, 0, 2, &h)
        || !digits(text, 3, 2, &m) || !digits(text, 6, 2, &s) || !digits(text, 9, 3, &z))
        return false;
    // Milliseconds need no range check because three digits cannot pass 999.
    if (h > 23 || m > 59 || s > 59)
        return false;
    *out = hms(h, m, s, z);
    return true;
}

bool parseDateTime(const QString &text, DateTimeMs *out)
{
    DateTimeMs d = 0;
    Ms t = 0;
    // 23 characters = 10 for the date, one space and 12 for the time. *out is written only when
    // both halves parse.
    if (text.size() != 23 || text.at(10) != u' ' || !parseDate(text.left(10), &d) || !parseTime(text.mid(11), &t))
        return false;
    *out = d + t;
    return true;
}

Ms timeOr0(const QString &text)
{
    Ms v = 0;
    return parseTime(text, &v) ? v : 0;
}

DateTimeMs dateTimeOr0(const QString &text)
{
    DateTimeMs v = 0;
    return parseDateTime(text, &v) ? v : 0;
}

DateTimeMs dateOr0(const QString &text)
{
    DateTimeMs v = 0;
    return parseDate(text, &v) ? v : 0;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Ano") : QStringLiteral("Ne");
}

bool isYes(const QString &text)
{
    return text == QLatin1String("Ano");
}

qint64 moneyUnits(double amount)
{
    // Not a number stores as 0 and an amount beyond what the column can hold as its bound: a
    // plain conversion of either is undefined.
    constexpr double kLimit = 9.0e14; // ten-thousandths: 9e18 fits into 64 bits
    // Infinity is clamped to the bound by its sign: +inf gives 9e18 units and -inf gives -9e18.
    if (!std::isfinite(amount))
        return std::isnan(amount) ? 0 : (amount < 0 ? qint64(-kLimit * 10000.0) : qint64(kLimit * 10000.0));
    // Example: 12.34567 becomes 123456.7 and rounds to 123457 units.
    return qRound64(qBound(-kLimit, amount, kLimit) * 10000.0);
}

double moneyAmount(qint64 units)
{
    return double(units) / 10000.0;
}

} // namespace lapora::SqlValues
