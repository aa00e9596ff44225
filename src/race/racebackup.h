#pragma once

#include "common/timevalue.h"

#include <QString>

struct AuditEntry;

struct PassBackupRow;
struct PitEvent;
struct RaceState;
class RaceData;

// The running-race backup as the race sees it: the race header at START, its driver names, every
// pass, PIT event and lap correction as it happens, and the close at the end. Each write returns
// false when the row could not be written; the caller reports it and the race goes on.
class RaceBackup
{
public:
    virtual ~RaceBackup() = default;

    virtual bool initBackup(const RaceState &race) = 0;
    virtual bool backupDriverNames(const RaceState &race, const RaceData &data) = 0;
    virtual void closeBackup(const QString &raceId) = 0;
    // One zero pass, counted lap or ignored pass.
    virtual bool backupPass(const PassBackupRow &row) = 0;
    // A counted lap of a race without a running-race backup: only into the passings stream.
    virtual bool recordPassing(const PassBackupRow &row)
    {
        (void)row;
        return true;
    }
    virtual bool backupPitEvent(const QString &raceId, const PitEvent &event, int autostartKart) = 0;
    // A corrected lap: the pass time of the kart's rows of that lap number, and the lap's time.
    virtual bool backupLastPassTime(const QString &raceId, int kart, int lap, lapora::DateTimeMs time) = 0;
    virtual bool backupLapTime(const QString &raceId, int kart, int lap, lapora::Ms lapTime) = 0;
    // A lap corrected by hand: the pass time of the kart's rows of its latest lap number, the
    // corrected lap's time and the change's audit entry, written all or none. A backup without
    // an audit trail writes the two rows as above.
    virtual bool backupLapCorrection(const QString &raceId, int kart, int latestLap, lapora::DateTimeMs lastPass,
        int lap, lapora::Ms lapTime, const AuditEntry &entry)
    {
        (void)entry;
        const bool passWritten = backupLastPassTime(raceId, kart, latestLap, lastPass);
        return backupLapTime(raceId, kart, lap, lapTime) && passWritten;
    }
    // A lap added by hand: its pass row (as a counted lap) and the change's audit entry, written
    // all or none. A backup without an audit trail writes the row alone.
    virtual bool backupInsertedLap(const PassBackupRow &row, const AuditEntry &entry)
    {
        (void)entry;
        return backupPass(row);
    }

    // The writes of one received reply go to disk together, at commitBatch(), with the read
    // count of the ramp that sent it (ramp 0: no count). False when they could not be committed.
    virtual void beginBatch() { }
    virtual bool commitBatch(int ramp, int replyCount)
    {
        (void)ramp, (void)replyCount;
        return true;
    }
};
