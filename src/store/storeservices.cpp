#include "store/storeservices.h"

#include "common/clock.h"
#include "race/racestate.h"
#include "store/racearchive.h"
#include "store/runbackup.h"
#include "store/tablenames.h"

StoreServices::StoreServices(RaceArchive &archive, RunBackup &backup, const TrackSettings &track)
    : m_archive(archive)
    , m_backup(backup)
    , m_track(track)
{
}

int StoreServices::nextRaceNumber(lapora::DateTimeMs day)
{
    bool ok = false;
    const int number = m_archive.NextRaceNumber(TableNames::MonthTableName(day), day, &ok, &m_lastError);
    return ok ? number : 1;
}

bool StoreServices::initBackup(const RaceState &race)
{
    return m_backup.InitRunBackup(race, &m_lastError);
}

bool StoreServices::backupDriverNames(const RaceState &race, const RaceData &data)
{
    return m_backup.BackupDriverNames(race.RaceId, data, &m_lastError);
}

void StoreServices::closeBackup(const QString &raceId)
{
    m_backup.CloseRunBackup(raceId, &m_lastError);
}

bool StoreServices::backupPass(const PassBackupRow &row)
{
    return m_backup.BackupPass(row.raceId, row, &m_lastError);
}

bool StoreServices::saveRace(const RaceState &race, const RaceData &data)
{
    const lapora::DateTimeMs now = Clock::now();
    const QList<PitEventRow> pits = m_pitLog ? m_pitLog() : QList<PitEventRow>();
    return m_archive.SaveRace(TableNames::MonthTableName(now), race, data, pits,
        RaceArchive::ExtrasFor(m_track, m_version, now), m_observer, &m_lastError);
}
