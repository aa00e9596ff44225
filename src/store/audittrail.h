#pragma once

#include "common/auditentry.h"

#include <QList>
#include <QString>

class QSqlDatabase;

// The audit trail of manual changes: the table audit of the archive (data2/lapora.sqlite), and
// the same table in the running-race backup (RunBackup/runbackup.sqlite) for the changes of the
// running race until it is stored.
//
// Columns: Pocitadlo (order of writing), Cas (when, "yyyy-MM-dd HH:mm:ss.zzz"), Druh (the kind,
// AuditKind), Popis (Czech description), Cislo (RaceId, empty for none), Kara, Kolo (0 for
// none), Puvodne, Nove (the value before and after, as text).
//
// Every write joins the caller's open transaction when there is one: an entry is written in the
// transaction of the change it describes, so the change and its entry are stored both or neither.
// No function opens, commits or rolls back a transaction.
namespace AuditTrail {

inline QString tableName()
{
    return QStringLiteral("audit");
}

// Creates the table and its index when missing.
bool ensureTable(const QSqlDatabase &db, QString *error = nullptr);

// Writes one entry (the table is created when missing).
bool record(const QSqlDatabase &db, const AuditEntry &entry, QString *error = nullptr);
// Writes the entries that the table does not hold yet (an entry equal in every value counts as
// held): entries carried from the running-race backup into the archive with their race may be
// carried again when the race is stored a second time.
bool recordMissing(const QSqlDatabase &db, const QList<AuditEntry> &entries, QString *error = nullptr);

// The race's entries in the order they were written. A database without the table has none.
QList<AuditEntry> forRace(const QSqlDatabase &db, const QString &raceId, QString *error = nullptr);
// The latest `limit` entries of every race and of none, newest first.
QList<AuditEntry> latest(const QSqlDatabase &db, int limit, QString *error = nullptr);
// The laps of the race whose time was changed by hand (corrected or inserted).
ManualLaps changedLaps(const QSqlDatabase &db, const QString &raceId, QString *error = nullptr);

// Removes the entries of these races (their running-race backups were purged).
bool removeRaces(const QSqlDatabase &db, const QStringList &raceIds, QString *error = nullptr);

} // namespace AuditTrail
