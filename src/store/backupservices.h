#pragma once

#include "race/racebackup.h"

class RunBackup;

// The running-race backup database behind the race's backup writes.
class BackupServices : public RaceBackup
{
public:
    explicit BackupServices(RunBackup &backup);

    bool initBackup(const RaceState &race) override;
    bool backupDriverNames(const RaceState &race, const RaceData &data) override;
    void closeBackup(const QString &raceId) override;
    bool backupPass(const PassBackupRow &row) override;
    bool backupPitEvent(const QString &raceId, const PitEventRow &event, int autostartKart) override;
    bool backupLastPassTime(const QString &raceId, int kart, int lap, lapora::DateTimeMs time) override;
    bool backupLapTime(const QString &raceId, int kart, int lap, lapora::Ms lapTime) override;
    void beginBatch() override;
    bool commitBatch(int ramp, int replyCount) override;

    // The message of the last failed write, for the application's error display.
    QString lastError() const { return m_lastError; }

private:
    RunBackup &m_backup;
    QString m_lastError;
};
