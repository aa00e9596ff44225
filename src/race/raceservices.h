#pragma once

#include "common/timevalue.h"

#include <QString>
#include <QStringList>

struct PassBackupRow;
struct RaceState;
class RaceData;

// The work the race lifecycle hands to other subsystems: the store, the running-race backup,
// records and TOP 10, printing and the ramp link. The base class is what the program does
// while a subsystem is not connected; the application installs the real implementations and
// tests record the calls.
class RaceServices
{
public:
    virtual ~RaceServices() = default;

    // The race number the next race of the day gets.
    virtual int nextRaceNumber(lapora::DateTimeMs day);
    virtual bool writeLastRun(const QString &raceId);

    virtual bool initBackup(const RaceState &race);
    virtual bool backupDriverNames(const RaceState &race, const RaceData &data);
    virtual void closeBackup(const QString &raceId);
    // One zero pass, counted lap or ignored pass of a race with its backup on. False when the
    // row could not be written.
    virtual bool backupPass(const PassBackupRow &row);

    virtual void loadTop10(const QString &trackName);
    // Merges the race into the TOP 10 of the track and stores the table.
    virtual void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays);

    // Stores the race in its month tables; false when it failed (the race stays in memory).
    virtual bool saveRace(const RaceState &race, const RaceData &data);

    virtual lapora::Ms readTrackRecord(const QString &trackName);
    // The record and the race (its RaceId) that set it.
    virtual bool writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time);
    // ch_jmeno: whether the record dialog and the printout still ask for a holder's name.
    virtual void writeRecordNameFlag(bool value);

    // Names of today's race with that number from the driver definitions; empty when none.
    virtual QStringList definedDriverNames(lapora::DateTimeMs day, int raceNumber);

    // Prints the stored race; returns false when nothing was printed.
    virtual bool printRace(const QString &raceId);

    // Called after every race with passes: sets the ramp clocks when the option asks for it.
    virtual void timeSyncAfterRace();
    // The beacon after a race: runs when the relay board drives one and no run is in progress.
    virtual void startBeaconAfterRace(int coolDownSeconds);
    virtual void stopBeacon();
    // The adapter's RTS line: raised at START when the program setting asks for it, else and
    // at the end of the race cleared.
    virtual void setRaceRts(bool raceStarting);
};
