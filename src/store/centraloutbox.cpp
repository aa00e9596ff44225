/*
 * Keeps the central-archive upload queue in the local archive database through StoreDatabase.
 * ensureTables creates the three tables and a one-time installation UUID. recordChange raises a
 * race's revision in central_revisions and puts it into central_outbox. The uploader reads
 * pending() in entry order and calls remove(), which deletes a row only while its revision is
 * unchanged. queueWholeArchive fills the outbox from every month table in one transaction, and
 * central_identity also serves as a key-value store through value() and setValue().
 */
#include "store/centraloutbox.h"

#include "store/storedatabase.h"
#include "store/tablenames.h"

#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace CentralOutbox {

namespace {

// The key of the UUID's row in central_identity.
const QString kInstallationKey = QStringLiteral("installation_id");

// A stored race id: ten digits (the test row of the database test and foreign rows stay out).
const QString kRaceIdCondition = QStringLiteral("length(Cislo) = 10 AND Cislo NOT GLOB '*[^0-9]*'");

} // namespace

// The match is case-insensitive, so "CENTRAL_outbox" counts as well.
bool isOwnTable(const QString &name)
{
    return name.startsWith(QLatin1String("central_"), Qt::CaseInsensitive);
}

bool ensureTables(StoreDatabase &db, QString *error)
{
    // AUTOINCREMENT never reuses a Poradi, so entry order holds after deletions; the UNIQUE Cislo
    // allows one row per race, which the ON CONFLICT clauses rely on.
    const bool created = db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS central_outbox ("
                                                "Poradi INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                "Cislo TEXT NOT NULL UNIQUE, Revize INTEGER NOT NULL)"),
                             {}, error)
        && db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS central_revisions ("
                                  "Cislo TEXT PRIMARY KEY, Revize INTEGER NOT NULL)"),
            {}, error)
        && db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS central_identity ("
                                  "Klic TEXT PRIMARY KEY, Hodnota TEXT NOT NULL)"),
            {}, error);
    // The chain stops at the first failing statement, whose message is left in error.
    if (!created)
        return false;
    // The identity is made once and never replaced: a race id is unique only within it.
    return db.exec(QStringLiteral("INSERT OR IGNORE INTO central_identity (Klic, Hodnota) VALUES (?, ?)"),
        { kInstallationKey, QUuid::createUuid().toString(QUuid::WithoutBraces) }, error);
}

// The first change of a race inserts revision 1 and each later one adds 1, giving 1, 2, 3 and so
// on.
int recordChange(StoreDatabase &db, const QString &raceId, QString *error)
{
    if (!ensureTables(db, error)
        || !db.exec(QStringLiteral("INSERT INTO central_revisions (Cislo, Revize) VALUES (?, 1) "
                                   "ON CONFLICT (Cislo) DO UPDATE SET Revize = Revize + 1"),
            { raceId }, error))
        return 0;
    bool ran = false;
    // The upsert returns nothing, so the new revision is read back; 0 is never a real revision, so
    // 0 signals failure.
    const int revision
        = db.scalar(QStringLiteral("SELECT Revize FROM central_revisions WHERE Cislo = ?"), { raceId }, &ran, error)
              .toInt();
    if (!ran || revision <= 0)
        return 0;
    // A race already waiting keeps its place and carries the newer revision.
    if (!db.exec(QStringLiteral("INSERT INTO central_outbox (Cislo, Revize) VALUES (?, ?) "
                                "ON CONFLICT (Cislo) DO UPDATE SET Revize = excluded.Revize"),
            { raceId, revision }, error))
        return 0;
    return revision;
}

QString installationId(StoreDatabase &db)
{
    return db.scalar(QStringLiteral("SELECT Hodnota FROM central_identity WHERE Klic = ?"), { kInstallationKey })
        .toString();
}

QList<Entry> pending(StoreDatabase &db, int limit, QString *error)
{
    QList<Entry> entries;
    QSqlQuery q(db.database());
    // In SQLite a negative LIMIT means no limit; a failed query returns an empty list, told apart
    // from an empty outbox only by error.
    if (!db.exec(QStringLiteral("SELECT Poradi, Cislo, Revize FROM central_outbox ORDER BY Poradi LIMIT ?"), { limit },
            error, &q))
        return entries;
    while (q.next())
        entries.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() });
    return entries;
}

int pendingCount(StoreDatabase &db, QString *error)
{
    bool ran = false;
    const QVariant count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM central_outbox"), {}, &ran, error);
    // -1 keeps a failed count apart from an empty outbox.
    return ran ? count.toInt() : -1;
}

bool remove(StoreDatabase &db, const QString &raceId, int revision, QString *error)
{
    // Deleting no row still succeeds.
    return db.exec(
        QStringLiteral("DELETE FROM central_outbox WHERE Cislo = ? AND Revize = ?"), { raceId, revision }, error);
}

int queueWholeArchive(StoreDatabase &db, QString *error)
{
    QStringList months;
    // The names are gathered before the transaction starts.
    for (const QString &name : db.tableNames())
        if (TableNames::isMonthTable(name))
            months.append(name);
    // Month tables are named by two-digit year and month: their order is the order of time.
    std::sort(months.begin(), months.end(),
        [](const QString &a, const QString &b) { return TableNames::upper(a) < TableNames::upper(b); });

    // Every month runs in one transaction, so a failure anywhere leaves nothing changed.
    if (!ensureTables(db, error) || !db.transaction(error))
        return -1;
    for (const QString &month : months) {
        const QString from
            = QStringLiteral(" FROM ") + TableNames::quoted(month) + QStringLiteral(" WHERE ") + kRaceIdCondition;
        // Races without a revision get 1 while existing ones keep theirs; then every ten-digit
        // race of the month is queued in ascending Cislo order, and rows already waiting stay as
        // they are.
        const bool ok = db.exec(QStringLiteral("INSERT INTO central_revisions (Cislo, Revize) SELECT DISTINCT Cislo, 1")
                                + from + QStringLiteral(" ON CONFLICT (Cislo) DO NOTHING"),
                            {}, error)
            && db.exec(QStringLiteral("INSERT INTO central_outbox (Cislo, Revize) SELECT Cislo, Revize "
                                      "FROM central_revisions WHERE Cislo IN (SELECT Cislo")
                    + from + QStringLiteral(") ORDER BY Cislo ON CONFLICT (Cislo) DO NOTHING"),
                {}, error);
        if (!ok) {
            // The rollback also undoes the months done earlier.
            db.rollback();
            return -1;
        }
    }
    if (!db.commit(error))
        return -1;
    // The count covers the whole outbox, including rows that waited before this call.
    return pendingCount(db, error);
}

QString value(StoreDatabase &db, const QString &key)
{
    // Returns an empty text when the key has no row.
    return db.scalar(QStringLiteral("SELECT Hodnota FROM central_identity WHERE Klic = ?"), { key }).toString();
}

bool setValue(StoreDatabase &db, const QString &key, const QString &value, QString *error)
{
    // An existing key's value is replaced.
    return db.exec(QStringLiteral("INSERT INTO central_identity (Klic, Hodnota) VALUES (?, ?) "
                                  "ON CONFLICT (Klic) DO UPDATE SET Hodnota = excluded.Hodnota"),
        { key, value }, error);
}

} // namespace CentralOutbox
