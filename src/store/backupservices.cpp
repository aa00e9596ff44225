#include "store/backupservices.h"

#include "race/racestate.h"
#include "store/runbackup.h"

BackupServices::BackupServices(RunBackup &backup)
    : m_backup(backup)
{
}

bool BackupServices::initBackup(const RaceState &race)
{
    return m_backup.InitRunBackup(race, &m_lastError);
}

bool BackupServices::backupDriverNames(const RaceState &race, const RaceData &data)
{
    return m_backup.BackupDriverNames(race.RaceId, data, &m_lastError);
}

void BackupServices::closeBackup(const QString &raceId)
{
    m_backup.CloseRunBackup(raceId, &m_lastError);
}

bool BackupServices::backupPass(const PassBackupRow &row)
{
    return m_backup.BackupPass(row.raceId, row, &m_lastError);
}

bool BackupServices::backupPitEvent(const QString &raceId, const PitEventRow &event, int autostartKart)
{
    return m_backup.BackupPitEvent(raceId, event, autostartKart, &m_lastError);
}

bool BackupServices::backupLastPassTime(const QString &raceId, int kart, int lap, lapora::DateTimeMs time)
{
    return m_backup.BackupLastPassTime(raceId, kart, lap, time, &m_lastError);
}

bool BackupServices::backupLapTime(const QString &raceId, int kart, int lap, lapora::Ms lapTime)
{
    return m_backup.BackupLapTime(raceId, kart, lap, lapTime, &m_lastError);
}

void BackupServices::beginBatch()
{
    m_backup.beginBatch();
}

bool BackupServices::commitBatch(int ramp, int replyCount)
{
    return m_backup.commitBatch(ramp, replyCount, &m_lastError);
}
