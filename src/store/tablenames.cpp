/*
 * Builds and checks table names: month race tables "data" + yymm, their PIT and race backup
 * companions, and the checks that decide whether a name may enter SQL text. Every month name goes
 * through monthName, which keeps only the last two digits of the year, so the same name comes back
 * every hundred years. Names are compared through upper(), which maps a-z and a fixed list of
 * Czech lower-case letters onto their upper-case partners by position.
 */
#include "store/tablenames.h"

#include <QDate>

namespace TableNames {

namespace {

QString twoDigits(int v)
{
    // For a non-negative value, % 100 keeps the last two digits and the padding adds a leading
    // zero: 2026 gives "26", 7 gives "07".
    return QString::number(v % 100).rightJustified(2, u'0');
}

QString monthName(const QDate &d)
{
    return QStringLiteral("data") + twoDigits(d.year()) + twoDigits(d.month());
}

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QString monthTableName(lapora::DateTimeMs date)
{
    return monthName(lapora::toQDate(date));
}

QString nextMonthTableName(lapora::DateTimeMs date)
{
    return monthName(lapora::toQDate(date).addMonths(1));
}

QString pitTableName(const QString &monthTable)
{
    return QStringLiteral("PIT") + monthTable;
}

QString passBackupTableName(const QString &raceId)
{
    return QStringLiteral("R") + raceId;
}

QString pitBackupTableName(const QString &raceId)
{
    return QStringLiteral("RPIT") + raceId;
}

// A nine-character text such as "601151201" gives "data0" + "601" = "data0601". Any other length
// takes the first four characters as they are, so a ten-digit id "2601151201" gives "data2601".
QString monthTableOfRace(const QString &text)
{
    if (text.size() == 9) {
        if (text.at(0) == u'1')
            return QStringLiteral("data1") + text.left(3);
        return QStringLiteral("data0") + text.left(3);
    }
    return QStringLiteral("data") + text.left(4);
}

QString followingMonthTable(const QString &monthTable)
{
    if (!isMonthTable(monthTable))
        return QString();
    const int year = QStringView(monthTable).mid(4, 2).toInt();
    const int month = QStringView(monthTable).mid(6, 2).toInt();
    // isMonthTable checks only that the characters are digits, so "data2600" or "data2613" gets
    // this far and is refused here.
    if (month < 1 || month > 12)
        return QString();
    // Year and month are read from positions 4-5 and 6-7. For "data2612", month 12 moves the year
    // from 26 to 27 and 12 % 12 + 1 gives month 1, so the result is "data2701". For "data9912" the
    // year becomes 100, which twoDigits turns into "00".
    return QStringLiteral("data") + twoDigits(month == 12 ? year + 1 : year) + twoDigits(month % 12 + 1);
}

bool isRaceId(const QString &raceId)
{
    return raceId.size() == 10 && allDigits(raceId);
}

bool isSafe(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool digit = c >= u'0' && c <= u'9';
        // The first character must be an ASCII letter; later ones may also be digits or '_'.
        // "1abc", "a-b" and any non-ASCII character are refused.
        if (i == 0 ? !letter : !(letter || digit || c == u'_'))
            return false;
    }
    return true;
}

bool isMonthTable(const QString &name)
{
    return name.size() == 8 && name.left(4).compare(QLatin1String("data"), Qt::CaseInsensitive) == 0
        && allDigits(QStringView(name).mid(4));
}

QString quoted(const QString &name)
{
    // Q_ASSERT checks only in builds without QT_NO_DEBUG.
    Q_ASSERT(isSafe(name));
    return u'"' + name + u'"';
}

QString upper(const QString &name)
{
    // The two strings pair letters by index, so they must keep the same length and order.
    static const QString lower = QStringLiteral("šťžľáčéěíďňóřůúý");
    static const QString upperCzech = QStringLiteral("ŠŤŽĽÁČÉĚÍĎŇÓŘŮÚÝ");
    QString out = name;
    for (QChar &c : out) {
        // ASCII letters are shifted by the fixed distance between 'a' and 'A'.
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - u'a' + u'A');
        } else {
            const qsizetype i = lower.indexOf(c);
            if (i >= 0)
                c = upperCzech.at(i);
        }
    }
    return out;
}

bool sameName(const QString &a, const QString &b)
{
    return upper(a) == upper(b);
}

} // namespace TableNames
