#pragma once

#include "common/timevalue.h"

#include <QString>
#include <QStringList>

struct RaceState;
class RaceData;

// The work the race lifecycle hands to other subsystems: the race numbers and the archive,
// records and TOP 10, the driver definitions and printing. Every function is pure: an
// implementation that forgets one does not build (a race must never be closed as stored by a
// default). The application installs the real implementation; tests and benchmarks give their
// own.
class RaceServices
{
public:
    virtual ~RaceServices() = default;

    // The race number the next race of the day gets.
    virtual int nextRaceNumber(lapora::DateTimeMs day) = 0;
    // True when a stored race, a running-race backup or a recovery file already has this id.
    virtual bool raceIdTaken(const QString &raceId) = 0;
    virtual bool writeLastRun(const QString &raceId) = 0;

    virtual void loadTop10(const QString &trackName) = 0;
    // Merges the race into the TOP 10 of the track and stores the table.
    virtual void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays)
        = 0;

    // Stores the race in its month tables; false when it failed (the race stays in memory).
    virtual bool saveRace(const RaceState &race, const RaceData &data) = 0;
    // Why the last saveRace failed and where the race was kept instead, for the operator.
    virtual QString saveFailure() const = 0;

    virtual lapora::Ms readTrackRecord(const QString &trackName) = 0;
    // The record and the race (its RaceId) that set it.
    virtual bool writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time) = 0;
    // ch_jmeno: whether the record dialog and the printout still ask for a holder's name.
    virtual void writeRecordNameFlag(bool value) = 0;

    // Names of today's race with that number from the driver definitions; empty when none.
    virtual QStringList definedDriverNames(lapora::DateTimeMs day, int raceNumber) = 0;

    // Prints the stored race; returns false when nothing was printed.
    virtual bool printRace(const QString &raceId) = 0;
    // What the last printRace has to tell on the idle status line (where its PDF went, why it
    // failed); empty when nothing.
    virtual QString printNote() const = 0;
};
