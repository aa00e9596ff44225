#include "store/ensuretables.h"

#include "common/prompt.h"
#include "store/racearchive.h"
#include "store/runbackup.h"
#include "store/tablenames.h"

namespace {

constexpr int kDefinitionsLifeDays = 35;

void fail(const char *text)
{
    Prompt::message(QString::fromUtf8(text), QStringLiteral("Databáze Erorr"), Prompt::Icon::Error);
}

} // namespace

bool EnsureTables(RaceArchive &archive, RunBackup &backup, lapora::DateTimeMs today, int backupTimeLife)
{
    bool all = true;
    const QStringList months { TableNames::MonthTableName(today), TableNames::NextMonthTableName(today) };

    // Any month table that could not be created is reported: a race of that month could not be stored.
    bool failed = false;
    for (const QString &month : months)
        if (!archive.TableFileExists(month) && !archive.CreateRaceTable(month))
            failed = true;
    if (failed)
        fail("Nepodařilo se založit patřičnou databázi, zkontrolujte nastavení a BDE");
    all = all && !failed;

    failed = false;
    for (const QString &month : months)
        if (!archive.TableFileExists(TableNames::PitTableName(month)) && !archive.CreatePitTable(month))
            failed = true;
    if (failed)
        fail("Nepodařilo se založit databázi PIT Stop, zkontrolujte nastavení a BDE");
    all = all && !failed;

    if (!archive.TableFileExists(TableNames::top10()) && !archive.CreateTop10Table()) {
        fail("Nepodařilo se založit databázi nejlepších časů měsíce, zkontrolujte nastavení a BDE");
        all = false;
    }

    if (archive.TableFileExists(TableNames::definitions())) {
        archive.PurgeDefinitions(kDefinitionsLifeDays, today);
    } else if (!archive.CreateDefinitionsTable()) {
        fail("Nepodařilo se založit databázi definic jezdců pro příští závody, zkontrolujte nastavení a BDE");
        all = false;
    }

    if (backup.TableFileExists(TableNames::backupIndex()) || backup.CreateBackupIndexTable()) {
        backup.PurgeRunBackups(backupTimeLife, today);
    } else {
        fail("Nepodařilo se založit databázi Zálohování dat, zkontrolujte prosím nastavení a BDE");
        all = false;
    }
    return all;
}
