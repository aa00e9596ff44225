/*
 * Keeps earlier versions of a stored race as JSON rows in the revize table and reads them back.
 * keep serialises the race as it stands, numbers it after the rows already kept for the same Cislo
 * and inserts it. of reads a race's rows in Revize order and parses each JSON text back into a
 * StoredRace. The table and its index are created on a keep, so of treats a missing table as no
 * revisions.
 */
#include "store/racerevisions.h"

#include "store/sqlvalues.h"
#include "store/storedatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Times go out as 64-bit integers and the lap grid as an array of arrays, one inner array per row
// of laps, so rows of differing length survive the round trip.
QJsonObject toJson(const RaceArchive::StoredRace &race)
{
    QJsonArray laps;
    for (const QList<lapora::Ms> &row : race.laps) {
        QJsonArray times;
        for (const lapora::Ms t : row)
            times.append(qint64(t));
        laps.append(times);
    }
    return QJsonObject {
        { QStringLiteral("raceId"), race.raceId },
        { QStringLiteral("raceNumber"), race.raceNumber },
        { QStringLiteral("raceDate"), qint64(race.raceDate) },
        { QStringLiteral("start"), qint64(race.start) },
        { QStringLiteral("end"), qint64(race.end) },
        { QStringLiteral("coolDown"), qint64(race.coolDown) },
        { QStringLiteral("raceLaps"), race.raceLaps },
        { QStringLiteral("lapLength"), race.lapLength },
        { QStringLiteral("trackName"), race.trackName },
        { QStringLiteral("driverNames"), race.driverNames },
        { QStringLiteral("savedAt"), qint64(race.savedAt) },
        { QStringLiteral("autostartKart"), race.autostartKart },
        { QStringLiteral("laps"), laps },
    };
}

// A missing or mistyped key yields the default of its conversion (0, 0.0 or an empty text), so a
// damaged revision reads as a partly empty race rather than failing.
RaceArchive::StoredRace fromJson(const QJsonObject &o)
{
    RaceArchive::StoredRace race;
    race.raceId = o.value(QStringLiteral("raceId")).toString();
    race.raceNumber = o.value(QStringLiteral("raceNumber")).toInt();
    race.raceDate = o.value(QStringLiteral("raceDate")).toInteger();
    race.start = o.value(QStringLiteral("start")).toInteger();
    race.end = o.value(QStringLiteral("end")).toInteger();
    race.coolDown = o.value(QStringLiteral("coolDown")).toInteger();
    race.raceLaps = o.value(QStringLiteral("raceLaps")).toDouble();
    race.lapLength = o.value(QStringLiteral("lapLength")).toInt();
    race.trackName = o.value(QStringLiteral("trackName")).toString();
    race.driverNames = o.value(QStringLiteral("driverNames")).toString();
    race.savedAt = o.value(QStringLiteral("savedAt")).toInteger();
    race.autostartKart = o.value(QStringLiteral("autostartKart")).toInt();
    for (const QJsonValue &row : o.value(QStringLiteral("laps")).toArray()) {
        QList<lapora::Ms> times;
        for (const QJsonValue &t : row.toArray())
            times.append(t.toInteger());
        race.laps.append(times);
    }
    return race;
}

// Both statements use IF NOT EXISTS, so this can run before every keep; the index on Cislo serves
// the count in keep and the lookup in of.
bool ensureTable(StoreDatabase &db, QString *error)
{
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS revize (Pocitadlo INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "Cislo TEXT NOT NULL, Revize INTEGER NOT NULL, Ulozeno TEXT NOT NULL, Duvod TEXT, "
                                  "Zavod TEXT NOT NULL)"),
               {}, error)
        && db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS revize_Cislo ON revize (Cislo)"), {}, error);
}

} // namespace

namespace RaceRevisions {

bool keep(StoreDatabase &db, const RaceArchive::StoredRace &race, const QString &reason, lapora::DateTimeMs now,
    QString *error)
{
    if (!ensureTable(db, error))
        return false;
    bool ok = false;
    // The count of rows already kept for this race gives the next number: with 2 earlier rows the
    // new one gets Revize 3, and a race's first kept row gets 1.
    const int earlier
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM revize WHERE Cislo = ?"), { race.raceId }, &ok, error).toInt();
    // A failed count stops the insert, so no row is written with a guessed number.
    if (!ok)
        return false;
    // The compact JSON form keeps the stored text as short as the document allows.
    const QString json = QString::fromUtf8(QJsonDocument(toJson(race)).toJson(QJsonDocument::Compact));
    return db.exec(QStringLiteral("INSERT INTO revize (Cislo, Revize, Ulozeno, Duvod, Zavod) VALUES (?, ?, ?, ?, ?)"),
        { race.raceId, earlier + 1, lapora::SqlValues::dateTime(now), reason, json }, error);
}

QList<Revision> of(StoreDatabase &db, const QString &raceId, QString *error)
{
    QList<Revision> out;
    if (!db.tableExists(tableName()))
        return out;
    QSqlQuery q(db.database());
    // Rows come back by Revize, so the list runs oldest first whatever order they were inserted
    // in.
    if (!db.exec(QStringLiteral("SELECT Revize, Ulozeno, Duvod, Zavod FROM revize WHERE Cislo = ? ORDER BY Revize"),
            { raceId }, error, &q))
        return out;
    while (q.next()) {
        Revision r;
        r.raceId = raceId;
        r.revision = q.value(0).toInt();
        r.replacedAt = lapora::SqlValues::dateTimeOr0(q.value(1).toString());
        r.reason = q.value(2).toString();
        // Text that is not a JSON object parses to an empty object and so to a default race, still
        // listed with its number, time and reason.
        r.race = fromJson(QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object());
        out.append(r);
    }
    return out;
}

} // namespace RaceRevisions
