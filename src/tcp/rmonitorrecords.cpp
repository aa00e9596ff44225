/*
 * Builds each RMonitor record as one byte line from plain values: numbers go through
 * QByteArray::number, texts through quoted(), durations through a single snprintf formatter, and
 * each record ends with kEnd. durationText and clockText reuse that formatter's output, so the
 * text and byte forms of a time always agree.
 */
#include "tcp/rmonitorrecords.h"

#include <QDateTime>
#include <QLocale>

#include <cstdio>

namespace {

// CR LF, appended as the last bytes of every record.
const QByteArray kEnd = QByteArrayLiteral("\r\n");

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray kartText(int kart)
{
    // Kart 7 becomes the field "7", quoted as the protocol's registration and number fields are.
    return '"' + QByteArray::number(kart) + '"';
}

// "HH:MM:SS.sss" in quotes, without a detour through QString: positions and passings are made
// on the race path.
QByteArray quotedDuration(lapora::Ms value)
{
    // A negative duration is written as zero rather than with minus signs inside the fields.
    if (value < 0)
        value = 0;
    char text[40];
    // Example: 3725042 ms gives 1 hour, 3725042 / 60000 = 62 % 60 = 2 minutes, 3725 % 60 = 5
    // seconds and 42 ms, so "01:02:05.042"; a larger hour count only widens the first field, and
    // the buffer has room for it.
    const int n = std::snprintf(text, sizeof text, "\"%02lld:%02lld:%02lld.%03lld\"",
        static_cast<long long>(value / 3600000), static_cast<long long>(value / 60000 % 60),
        static_cast<long long>(value / 1000 % 60), static_cast<long long>(value % 1000));
    // n is the length snprintf wrote, without the terminating zero.
    return QByteArray(text, n);
}

} // namespace

QByteArray RMonitorRecords::quoted(const QString &text)
{
    // Works on a copy so the caller's text stays as it was; each character is replaced in place,
    // so the length never changes.
    QString clean = text;
    for (QChar &c : clean) {
        if (c == u'"')
            c = u'\'';
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    // The quotes are added after the UTF-8 conversion, around the cleaned text.
    return '"' + clean.toUtf8() + '"';
}

QString RMonitorRecords::durationText(lapora::Ms value)
{
    // Strips the surrounding quotes from the byte form, leaving "01:02:05.042".
    return QString::fromLatin1(quotedDuration(value).chopped(1).mid(1));
}

QString RMonitorRecords::clockText(lapora::Ms value)
{
    // Cuts the milliseconds off rather than rounding: 01:02:05.999 gives "01:02:05".
    return durationText(value).left(8);
}

RMonitorRecords::NameParts RMonitorRecords::splitName(const QString &name)
{
    // simplified() collapses runs of spaces and trims, so "  Jan  van Dijk " becomes the words
    // Jan, van, Dijk: last "Dijk", first "Jan van".
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    NameParts parts;
    if (words.isEmpty())
        return parts;
    parts.last = words.last();
    // For a single word the first name is the join of no words, an empty string; an empty or blank
    // name leaves both parts empty.
    parts.first = words.mid(0, words.size() - 1).join(u' ');
    return parts;
}

QByteArray RMonitorRecords::reset(lapora::DateTimeMs now)
{
    const QDateTime t = lapora::toQDateTime(now);
    // The C locale keeps the month name in English whatever the system's language is.
    const QString date = QLocale::c().toString(t.date(), QStringLiteral("dd MMM yy"));
    return "$I," + quoted(t.time().toString(QStringLiteral("HH:mm:ss.zzz"))) + ',' + quoted(date) + kEnd;
}

QByteArray RMonitorRecords::run(int runNumber, const QString &description)
{
    return "$B," + number(runNumber) + ',' + quoted(description) + kEnd;
}

QByteArray RMonitorRecords::raceClass(int classNumber, const QString &description)
{
    return "$C," + number(classNumber) + ',' + quoted(description) + kEnd;
}

QByteArray RMonitorRecords::setting(const QString &name, const QString &value)
{
    return "$E," + quoted(name) + ',' + quoted(value) + kEnd;
}

QString RMonitorRecords::lengthText(int metres)
{
    if (metres < 0)
        metres = 0;
    // 850 m gives "0.850" and 12345 m gives "12.345"; the remainder is padded to three digits, and
    // a negative length becomes "0.000".
    return QStringLiteral("%1.%2").arg(metres / 1000).arg(metres % 1000, 3, 10, QLatin1Char('0'));
}

QByteArray RMonitorRecords::competitor(int kart, const QString &driverName)
{
    const NameParts name = splitName(driverName);
    // The kart number fills the registration, number and transponder fields; nationality is left
    // empty and every kart gets kClassNumber.
    return "$A," + kartText(kart) + ',' + kartText(kart) + ',' + number(kart) + ',' + quoted(name.first) + ','
        + quoted(name.last) + ",\"\"," + number(kClassNumber) + kEnd;
}

QByteArray RMonitorRecords::competitorExtended(int kart, const QString &driverName)
{
    const NameParts name = splitName(driverName);
    return "$COMP," + kartText(kart) + ',' + kartText(kart) + ',' + number(kClassNumber) + ',' + quoted(name.first)
        + ',' + quoted(name.last) + ",\"\",\"\"" + kEnd;
}

QByteArray RMonitorRecords::position(int pos, int kart, int laps, lapora::Ms total)
{
    return "$G," + number(pos) + ',' + kartText(kart) + ',' + number(laps) + ',' + quotedDuration(total) + kEnd;
}

QByteArray RMonitorRecords::bestLap(int pos, int kart, int lap, lapora::Ms time)
{
    return "$H," + number(pos) + ',' + kartText(kart) + ',' + number(lap) + ',' + quotedDuration(time) + kEnd;
}

QByteArray RMonitorRecords::passing(int kart, lapora::Ms lapTime, lapora::Ms total)
{
    return "$J," + kartText(kart) + ',' + quotedDuration(lapTime) + ',' + quotedDuration(total) + kEnd;
}

QByteArray RMonitorRecords::heartbeat(
    int lapsToGo, lapora::Ms timeToGo, lapora::DateTimeMs now, lapora::Ms raceTime, const QString &flag)
{
    // Time to go and race time pass through clockText, so they go as whole seconds and a negative
    // value goes as zero.
    const QString timeOfDay = lapora::toQDateTime(now).time().toString(QStringLiteral("HH:mm:ss"));
    return "$F," + number(lapsToGo) + ',' + quoted(clockText(timeToGo)) + ',' + quoted(timeOfDay) + ','
        + quoted(clockText(raceTime)) + ',' + quoted(flag) + kEnd;
}
