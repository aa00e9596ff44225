#include "store/storemodule.h"

#include "store/ensuretables.h"

StoreModule::StoreModule(const QString &databaseFolder, const QString &backupFolder)
    : m_archive(databaseFolder)
    , m_backup(backupFolder)
{
}

bool StoreModule::dataModuleCreate(lapora::DateTimeMs today, int backupTimeLife)
{
    // An open failure is reported below, table by table, as the tables cannot be created.
    m_archive.open();
    m_backup.open();
    return ensureTables(m_archive, m_backup, today, backupTimeLife);
}
