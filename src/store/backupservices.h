#pragma once

#include "race/racebackup.h"

#include <QString>

#include <functional>
#include <vector>

class RunBackup;

// The running-race backup database behind the race's backup writes.
//
// A write the database refuses (a full disk, say) is not dropped: it waits, in order, with every
// write that follows it, and all of them go again first with the next write or the next reply,
// so once the disk takes them again the backup holds everything the race recorded in memory.
// The first failure of an episode and the recovery are reported through the failure handler
// (the status line turns red) and the log; a failure repeated at every reply is not.
class BackupServices : public RaceBackup
{
public:
    explicit BackupServices(RunBackup &backup);

    // Always true: a start (or its names) that cannot be written waits with the writes that
    // follow it, and the race keeps its backup.
    bool initBackup(const RaceState &race) override;
    bool backupDriverNames(const RaceState &race, const RaceData &data) override;
    void closeBackup(const QString &raceId) override;
    bool backupPass(const PassBackupRow &row) override;
    bool recordPassing(const PassBackupRow &row) override;
    bool backupPitEvent(const QString &raceId, const PitEvent &event, int autostartKart) override;
    bool backupLastPassTime(const QString &raceId, int kart, int lap, lapora::DateTimeMs time) override;
    bool backupLapTime(const QString &raceId, int kart, int lap, lapora::Ms lapTime) override;
    bool backupLapCorrection(const QString &raceId, int kart, int latestLap, lapora::DateTimeMs lastPass, int lap,
        lapora::Ms lapTime, const AuditEntry &entry) override;
    bool backupInsertedLap(const PassBackupRow &row, const AuditEntry &entry) override;
    void beginBatch() override;
    bool commitBatch(int ramp, int replyCount) override;

    // The message of the last failed write, for the application's error display.
    QString lastError() const { return m_lastError; }

    // Writes recorded in the race but not yet on disk.
    int unwrittenCount() const { return int(m_unwritten.size()); }
    // Empty while the backup keeps up; else the short reason shown to the operator.
    QString failure() const { return m_failure; }
    // Called with the reason when writes start failing, and with an empty text when they are
    // all on disk again.
    void setFailureHandler(std::function<void(const QString &reason)> handler) { m_onFailure = std::move(handler); }

    // "Záloha závodu selhala: disk je plný" for a database error text.
    static QString failureText(const QString &error);

private:
    struct Write {
        QString raceId;
        std::function<bool(RunBackup &, QString *)> run;
        // What is still owed once the race's backup is closed: a counted lap's row of the
        // passings stream, which outlives the backup. Empty: nothing.
        std::function<bool(RunBackup &, QString *)> afterClose;
    };

    bool write(const QString &raceId, std::function<bool(RunBackup &, QString *)> run,
        std::function<bool(RunBackup &, QString *)> afterClose = {});
    // Runs the waiting writes in order; false at the first that fails (it and the rest wait on).
    bool replay();
    void failed();
    void caughtUp();

    RunBackup &m_backup;
    QString m_lastError;
    QString m_failure;
    std::function<void(const QString &)> m_onFailure;
    // Writes not on disk, oldest first.
    std::vector<Write> m_unwritten;
    // The writes made in the open batch: a failed commit rolls all of them back.
    std::vector<Write> m_batch;
    bool m_inBatch = false;
    bool m_batchFailed = false;
};
