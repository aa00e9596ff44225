/*
 * Keeps the audit entries in an SQL table named audit. Each row holds eight columns, plus an
 * autoincrement counter that gives the order of insertion. Every write first creates the table and
 * its index on the race column if they are missing. Reads and removals treat a missing table as
 * empty. Errors go into the optional error string, and the functions return false or an empty
 * list.
 */
#include "store/audittrail.h"

#include "store/sqlvalues.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace lapora;

namespace AuditTrail {

namespace {

// Both values() and read() depend on this column order.
const QString kColumns = QStringLiteral("Cas, Druh, Popis, Cislo, Kara, Kolo, Puvodne, Nove");

void setError(QString *error, const QSqlError &e)
{
    if (error)
        *error = e.text().isEmpty() ? QStringLiteral("neznámá chyba databáze") : e.text();
}

// Checks that the connection is open, then prepares the statement, binds the values by position
// and executes it; any failure fills in the error.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    if (!q.driver() || !q.driver()->isOpen()) {
        if (error)
            *error = QStringLiteral("Databáze není otevřena");
        return false;
    }
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        setError(error, q.lastError());
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        setError(error, q.lastError());
        return false;
    }
    return true;
}

bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    return run(q, sql, values, error);
}

// A text that is not there is stored empty (a null QString would be bound as NULL).
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QVariantList values(const AuditEntry &e)
{
    // The order matches kColumns: time, kind, description, race id, kart, lap, old value, new
    // value.
    return { SqlValues::dateTime(e.time), text(e.kind), text(e.description), text(e.raceId), e.kart, e.lap,
        text(e.oldValue), text(e.newValue) };
}

bool tableExists(const QSqlDatabase &db)
{
    return db.tables().contains(tableName(), Qt::CaseInsensitive);
}

QList<AuditEntry> read(const QSqlDatabase &db, const QString &where, const QVariantList &bound, QString *error)
{
    QList<AuditEntry> entries;
    // A missing table gives an empty list and leaves the error untouched.
    if (!tableExists(db))
        return entries;
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM audit ") + where, bound, error))
        return entries;
    while (q.next()) {
        AuditEntry e;
        // The columns are read by index, in the order of kColumns.
        e.time = SqlValues::dateTimeOr0(q.value(0).toString());
        e.kind = q.value(1).toString();
        e.description = q.value(2).toString();
        e.raceId = q.value(3).toString();
        e.kart = q.value(4).toInt();
        e.lap = q.value(5).toInt();
        e.oldValue = q.value(6).toString();
        e.newValue = q.value(7).toString();
        entries.append(e);
    }
    return entries;
}

} // namespace

bool ensureTable(const QSqlDatabase &db, QString *error)
{
    // Both statements are idempotent; the index on Cislo serves the lookups and deletions by race.
    return run(db,
               QStringLiteral("CREATE TABLE IF NOT EXISTS audit (Pocitadlo INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "Cas TEXT NOT NULL, Druh TEXT NOT NULL, Popis TEXT NOT NULL DEFAULT '', "
                              "Cislo TEXT NOT NULL DEFAULT '', Kara INTEGER NOT NULL DEFAULT 0, "
                              "Kolo INTEGER NOT NULL DEFAULT 0, Puvodne TEXT NOT NULL DEFAULT '', "
                              "Nove TEXT NOT NULL DEFAULT '')"),
               {}, error)
        && run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS audit_Cislo ON audit (Cislo)"), {}, error);
}

bool record(const QSqlDatabase &db, const AuditEntry &entry, QString *error)
{
    return ensureTable(db, error)
        && run(db,
            QStringLiteral("INSERT INTO audit (") + kColumns + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            values(entry), error);
}

bool recordMissing(const QSqlDatabase &db, const QList<AuditEntry> &entries, QString *error)
{
    // An empty list succeeds without touching the database.
    if (entries.isEmpty())
        return true;
    if (!ensureTable(db, error))
        return false;
    // Each entry is inserted only if no row already equals it in all eight columns. Repeated
    // entries, including a repeat within the same list, are stored once.
    const QString sql = QStringLiteral("INSERT INTO audit (") + kColumns
        + QStringLiteral(
            ") SELECT ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM audit WHERE Cas = ? AND "
            "Druh = ? AND Popis = ? AND Cislo = ? AND Kara = ? AND Kolo = ? AND Puvodne = ? AND Nove = ?)");
    for (const AuditEntry &e : entries) {
        const QVariantList v = values(e);
        // The values are bound twice: the first eight fill the SELECT and the next eight fill the
        // NOT EXISTS test. The loop stops at the first failure, and entries inserted before it
        // remain.
        if (!run(db, sql, v + v, error))
            return false;
    }
    return true;
}

QList<AuditEntry> forRace(const QSqlDatabase &db, const QString &raceId, QString *error)
{
    // Rows for one race come back in insertion order.
    return read(db, QStringLiteral("WHERE Cislo = ? ORDER BY Pocitadlo"), { raceId }, error);
}

QList<AuditEntry> latest(const QSqlDatabase &db, int limit, QString *error)
{
    // The newest rows come first, at most limit of them.
    return read(db, QStringLiteral("ORDER BY Pocitadlo DESC LIMIT ?"), { limit }, error);
}

ManualLaps changedLaps(const QSqlDatabase &db, const QString &raceId, QString *error)
{
    return ManualLaps::of(forRace(db, raceId, error));
}

bool removeRaces(const QSqlDatabase &db, const QStringList &raceIds, QString *error)
{
    // With no table there is nothing to remove, so this succeeds.
    if (!tableExists(db))
        return true;
    // One DELETE per race id; the loop stops at the first failure, and races already removed stay
    // removed.
    for (const QString &id : raceIds)
        if (!run(db, QStringLiteral("DELETE FROM audit WHERE Cislo = ?"), { id }, error))
            return false;
    return true;
}

} // namespace AuditTrail
