#pragma once

#include "common/timevalue.h"
#include "store/racearchive.h"
#include "store/runbackup.h"

// The program's two databases together: the archive in the database folder and the running
// backup in the backup folder. It lives for the whole run.
class StoreModule
{
public:
    StoreModule(const QString &databaseFolder, const QString &backupFolder);

    // Opens both databases and checks the tables, as the data module does when it is created at
    // start-up: missing tables created, old driver definitions and old backups deleted.
    // A database that cannot be opened shows the messages of the tables it could not create.
    bool dataModuleCreate(lapora::DateTimeMs today, int backupTimeLife);

    RaceArchive &archive() { return m_archive; }
    RunBackup &backup() { return m_backup; }

private:
    RaceArchive m_archive;
    RunBackup m_backup;
};
