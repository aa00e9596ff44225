#include "tcp/rmonitorrecords.h"

#include <QDateTime>
#include <QLocale>

namespace {

const QByteArray kEnd = QByteArrayLiteral("\r\n");

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray kartText(int kart)
{
    return RMonitorRecords::quoted(QString::number(kart));
}

} // namespace

QByteArray RMonitorRecords::quoted(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean) {
        if (c == u'"')
            c = u'\'';
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return '"' + clean.toUtf8() + '"';
}

QString RMonitorRecords::durationText(lapora::Ms value)
{
    if (value < 0)
        value = 0;
    const qint64 hours = value / 3600000;
    const qint64 minutes = value / 60000 % 60;
    const qint64 seconds = value / 1000 % 60;
    const qint64 ms = value % 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

QString RMonitorRecords::clockText(lapora::Ms value)
{
    return durationText(value).left(8);
}

RMonitorRecords::NameParts RMonitorRecords::splitName(const QString &name)
{
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    NameParts parts;
    if (words.isEmpty())
        return parts;
    parts.last = words.last();
    parts.first = words.mid(0, words.size() - 1).join(u' ');
    return parts;
}

QByteArray RMonitorRecords::reset(lapora::DateTimeMs now)
{
    const QDateTime t = lapora::toQDateTime(now);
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
    return QStringLiteral("%1.%2").arg(metres / 1000).arg(metres % 1000, 3, 10, QLatin1Char('0'));
}

QByteArray RMonitorRecords::competitor(int kart, const QString &driverName)
{
    const NameParts name = splitName(driverName);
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
    return "$G," + number(pos) + ',' + kartText(kart) + ',' + number(laps) + ',' + quoted(durationText(total)) + kEnd;
}

QByteArray RMonitorRecords::bestLap(int pos, int kart, int lap, lapora::Ms time)
{
    return "$H," + number(pos) + ',' + kartText(kart) + ',' + number(lap) + ',' + quoted(durationText(time)) + kEnd;
}

QByteArray RMonitorRecords::passing(int kart, lapora::Ms lapTime, lapora::Ms total)
{
    return "$J," + kartText(kart) + ',' + quoted(durationText(lapTime)) + ',' + quoted(durationText(total)) + kEnd;
}

QByteArray RMonitorRecords::heartbeat(
    int lapsToGo, lapora::Ms timeToGo, lapora::DateTimeMs now, lapora::Ms raceTime, const QString &flag)
{
    const QString timeOfDay = lapora::toQDateTime(now).time().toString(QStringLiteral("HH:mm:ss"));
    return "$F," + number(lapsToGo) + ',' + quoted(clockText(timeToGo)) + ',' + quoted(timeOfDay) + ','
        + quoted(clockText(raceTime)) + ',' + quoted(flag) + kEnd;
}
