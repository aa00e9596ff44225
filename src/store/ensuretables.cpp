/*
 * Creates, at start-up, the missing tables that the race archive and the running-race backup need,
 * one group at a time, and prunes old driver definitions and old backups. A group that fails goes
 * through fail(), which logs and shows a single message naming the database file and the reason.
 * The next groups are still tried, and the result is true only when no group failed.
 */
#include "store/ensuretables.h"

#include "common/prompt.h"
#include "store/audittrail.h"
#include "store/racearchive.h"
#include "store/runbackup.h"
#include "store/tablenames.h"

#include <QDir>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcTables, "lapora.store")

constexpr int kDefinitionsLifeDays = 35;

// The message names the database file and the database's own reason, in the box and in the log.
void fail(const char *text, const QString &file, const QString &reason)
{
    // The same text, file and reason go to the log under the "lapora.store" category before the
    // box is shown.
    qCWarning(lcTables) << text << file << reason;
    // Lines of the box are separated by "\r"; an empty reason is shown as "neznámý" so the line is
    // never blank.
    Prompt::message(QString::fromUtf8(text) + QStringLiteral("\rDatabáze: ") + QDir::toNativeSeparators(file)
            + QStringLiteral("\rDůvod: ") + (reason.isEmpty() ? QStringLiteral("neznámý") : reason),
        QStringLiteral("Databáze Erorr"), Prompt::Icon::Error);
}

} // namespace

bool ensureTables(RaceArchive &archive, RunBackup &backup, lapora::DateTimeMs today, int backupTimeLife)
{
    bool all = true;
    // Both this month and the next are prepared, so a race that ends after midnight on the last
    // day of the month finds its table already made.
    const QStringList months { TableNames::monthTableName(today), TableNames::nextMonthTableName(today) };

    // Any month table that could not be created is reported: a race of that month could not be stored.
    bool failed = false;
    // One error text is shared by every create call; the message of a group shows whatever the
    // last failing call in it wrote there.
    QString error;
    // A table that already exists is never recreated; only the missing months are created, and the
    // loop continues after a failure so the other month is still tried.
    for (const QString &month : months)
        if (!archive.tableFileExists(month) && !archive.createRaceTable(month, &error))
            failed = true;
    // At most one message per group, even when both months failed.
    if (failed)
        fail("Nepodařilo se založit patřičnou databázi, zkontrolujte nastavení a BDE", archive.filePath(), error);
    all = all && !failed;

    failed = false;
    // PIT tables are checked on their own, so a month whose race table exists but whose PIT table
    // is missing still gets it.
    for (const QString &month : months)
        if (!archive.tableFileExists(TableNames::pitTableName(month)) && !archive.createPitTable(month, &error))
            failed = true;
    if (failed)
        fail("Nepodařilo se založit databázi PIT Stop, zkontrolujte nastavení a BDE", archive.filePath(), error);
    all = all && !failed;

    if (!archive.tableFileExists(TableNames::top10()) && !archive.createTop10Table(&error)) {
        fail("Nepodařilo se založit databázi nejlepších časů měsíce, zkontrolujte nastavení a BDE", archive.filePath(),
            error);
        all = false;
    }

    // Old definitions are purged only from a table that was already there; a table created just
    // now is empty.
    if (archive.tableFileExists(TableNames::definitions())) {
        archive.purgeDefinitions(kDefinitionsLifeDays, today);
    } else if (!archive.createDefinitionsTable(&error)) {
        fail("Nepodařilo se založit databázi definic jezdců pro příští závody, zkontrolujte nastavení a BDE",
            archive.filePath(), error);
        all = false;
    }

    // The audit table is made through the raw connection, not through a RaceArchive create method.
    if (!archive.tableFileExists(AuditTrail::tableName())
        && !AuditTrail::ensureTable(archive.database().database(), &error)) {
        fail("Nepodařilo se založit tabulku ručních změn (audit), zkontrolujte nastavení", archive.filePath(), error);
        all = false;
    }

    // The purge runs both when the backup index existed and when it was just created; only a
    // failed creation skips it.
    if (backup.tableFileExists(TableNames::backupIndex()) || backup.createBackupIndexTable(&error)) {
        backup.purgeRunBackups(backupTimeLife, today);
    } else {
        fail("Nepodařilo se založit databázi Zálohování dat, zkontrolujte prosím nastavení a BDE", backup.filePath(),
            error);
        all = false;
    }
    // False when any group above reported a failure; the tables that were created stay in place.
    return all;
}
