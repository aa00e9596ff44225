/*
 * Turns the archive's Portal structs into compact JSON bodies for the results site, with one
 * function per page and one for errors. Shared helpers write a missing value as null: a duration
 * of 0 or less, or an invalid date or time. Search results, track records and best laps all go
 * through drivesArray, so their drive objects have the same shape.
 */
#include "portal/portaljson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Portal;

namespace {

QJsonValue msValue(qint64 ms)
{
    // The archive uses 0 for "none", so 0 becomes null, while 61234 stays 61234.
    return ms > 0 ? QJsonValue(double(ms)) : QJsonValue(QJsonValue::Null);
}

QJsonValue dateValue(const QDate &date)
{
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QJsonValue timeValue(const QDateTime &t)
{
    // The time of day is taken to the second. The QTime overload below, used for pit times, adds
    // milliseconds, for example 14:03:07.250.
    return t.isValid() ? QJsonValue(t.time().toString(QStringLiteral("HH:mm:ss"))) : QJsonValue(QJsonValue::Null);
}

QJsonValue timeValue(const QTime &t)
{
    return t.isValid() ? QJsonValue(t.toString(QStringLiteral("HH:mm:ss.zzz"))) : QJsonValue(QJsonValue::Null);
}

QJsonObject trackObject(const Track &t)
{
    return { { QStringLiteral("code"), t.code }, { QStringLiteral("name"), t.name } };
}

QJsonArray drivesArray(const QList<Drive> &drives)
{
    QJsonArray a;
    for (const Drive &d : drives) {
        QJsonObject o { { QStringLiteral("track"), d.trackCode }, { QStringLiteral("trackName"), d.trackName },
            { QStringLiteral("date"), dateValue(d.date) }, { QStringLiteral("raceNumber"), d.number },
            { QStringLiteral("kart"), d.kart }, { QStringLiteral("driver"), d.driver },
            { QStringLiteral("bestLapMs"), msValue(d.lapMs) } };
        // raceId is null for TOP 10 entries, which carry none. position is left out entirely when
        // it is not positive.
        o.insert(QStringLiteral("raceId"), d.raceId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(d.raceId));
        if (d.position > 0)
            o.insert(QStringLiteral("position"), d.position);
        a.append(o);
    }
    return a;
}

QByteArray text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

namespace PortalJson {

QByteArray tracks(const QList<Track> &tracks, const QList<Drive> &records)
{
    QJsonArray a;
    for (const Track &t : tracks) {
        QJsonObject o = trackObject(t);
        // A track without races gets "lastDay": null.
        o.insert(QStringLiteral("races"), t.races);
        o.insert(QStringLiteral("lastDay"), dateValue(t.lastDay));
        a.append(o);
    }
    return text({ { QStringLiteral("tracks"), a }, { QStringLiteral("records"), drivesArray(records) } });
}

QByteArray days(const Track &track, const QList<Day> &days)
{
    QJsonArray a;
    for (const Day &d : days)
        a.append(QJsonObject { { QStringLiteral("date"), dateValue(d.date) }, { QStringLiteral("races"), d.races } });
    return text({ { QStringLiteral("track"), trackObject(track) }, { QStringLiteral("days"), a } });
}

QByteArray races(const Track &track, const QDate &date, const QList<RaceRow> &races)
{
    QJsonArray a;
    for (const RaceRow &r : races)
        a.append(QJsonObject { { QStringLiteral("raceId"), r.raceId }, { QStringLiteral("number"), r.number },
            { QStringLiteral("start"), timeValue(r.start) }, { QStringLiteral("end"), timeValue(r.end) },
            { QStringLiteral("karts"), r.karts }, { QStringLiteral("bestLapMs"), msValue(r.bestLapMs) },
            { QStringLiteral("winner"), r.winner } });
    return text({ { QStringLiteral("track"), trackObject(track) }, { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("races"), a } });
}

QByteArray race(const Race &race)
{
    QJsonArray karts;
    for (const Kart &k : race.karts) {
        QJsonArray laps;
        // Zeros become null while the array keeps its length, so the index still equals the lap
        // number and index 0 is the zero lap.
        for (int ms : k.lapMs)
            laps.append(msValue(ms));
        karts.append(QJsonObject { { QStringLiteral("kart"), k.kart }, { QStringLiteral("driver"), k.driver },
            { QStringLiteral("position"), k.position }, { QStringLiteral("laps"), k.laps },
            { QStringLiteral("totalMs"), msValue(k.totalMs) }, { QStringLiteral("bestLapMs"), msValue(k.bestLapMs) },
            { QStringLiteral("bestLap"), k.bestLap > 0 ? QJsonValue(k.bestLap) : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("averageLapMs"), msValue(k.averageLapMs) }, { QStringLiteral("lapMs"), laps } });
    }
    QJsonArray pits;
    for (const Pit &p : race.pits)
        pits.append(QJsonObject { { QStringLiteral("kart"), p.kart }, { QStringLiteral("direction"), p.direction },
            { QStringLiteral("visit"), p.visit }, { QStringLiteral("entry"), timeValue(p.entry) },
            { QStringLiteral("exit"), timeValue(p.exit) }, { QStringLiteral("lapsSoFar"), p.lapsSoFar },
            { QStringLiteral("status"), p.status } });
    // Unlike the other pages, the track here is a plain code plus a separate trackName, not a
    // track object.
    return text({ { QStringLiteral("track"), race.trackCode }, { QStringLiteral("trackName"), race.trackName },
        { QStringLiteral("raceId"), race.raceId }, { QStringLiteral("number"), race.number },
        { QStringLiteral("revision"), race.revision }, { QStringLiteral("date"), dateValue(race.date) },
        { QStringLiteral("start"), timeValue(race.start) }, { QStringLiteral("end"), timeValue(race.end) },
        { QStringLiteral("lapLengthM"), race.lapLengthM > 0 ? QJsonValue(race.lapLengthM) : QJsonValue() },
        { QStringLiteral("karts"), karts }, { QStringLiteral("pits"), pits } });
}

QByteArray search(const QString &name, const QList<Drive> &found)
{
    return text({ { QStringLiteral("name"), name }, { QStringLiteral("results"), drivesArray(found) } });
}

QByteArray bestLaps(const Track &track, const PortalPages::BestLaps &laps)
{
    return text({ { QStringLiteral("track"), trackObject(track) }, { QStringLiteral("date"), dateValue(laps.day) },
        { QStringLiteral("top10"), drivesArray(laps.top10) }, { QStringLiteral("day"), drivesArray(laps.ofDay) },
        { QStringLiteral("week"), drivesArray(laps.ofWeek) }, { QStringLiteral("month"), drivesArray(laps.ofMonth) } });
}

QByteArray error(int status, const QString &message)
{
    // status is written as given; this body does not check or set it.
    return text({ { QStringLiteral("status"), status }, { QStringLiteral("error"), message } });
}

} // namespace PortalJson
