#pragma once

#include "common/timevalue.h"

#include <QString>
#include <QStringList>

struct RaceState;
class RaceData;

// The work the race lifecycle hands to other subsystems: the race numbers and the archive,
// records and TOP 10, the driver definitions and printing. The base class is what the program does
// while a subsystem is not connected; the application installs the real implementations and
// tests record the calls.
class RaceServices
{
public:
    virtual ~RaceServices() = default;

    // The race number the next race of the day gets.
    virtual int nextRaceNumber(lapora::DateTimeMs day);
    // True when a stored race, a running-race backup or a recovery file already has this id.
    virtual bool raceIdTaken(const QString &raceId);
    virtual bool writeLastRun(const QString &raceId);

    virtual void loadTop10(const QString &trackName);
    // Merges the race into the TOP 10 of the track and stores the table.
    virtual void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays);

    // Stores the race in its month tables; false when it failed (the race stays in memory).
    virtual bool saveRace(const RaceState &race, const RaceData &data);
    // Why the last saveRace failed and where the race was kept instead, for the operator.
    virtual QString saveFailure() const { return QString(); }

    virtual lapora::Ms readTrackRecord(const QString &trackName);
    // The record and the race (its RaceId) that set it.
    virtual bool writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time);
    // ch_jmeno: whether the record dialog and the printout still ask for a holder's name.
    virtual void writeRecordNameFlag(bool value);

    // Names of today's race with that number from the driver definitions; empty when none.
    virtual QStringList definedDriverNames(lapora::DateTimeMs day, int raceNumber);

    // Prints the stored race; returns false when nothing was printed.
    virtual bool printRace(const QString &raceId);
    // What the last printRace has to tell on the idle status line (where its PDF went, why it
    // failed); empty when nothing.
    virtual QString printNote() const { return QString(); }
};
