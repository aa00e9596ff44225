#pragma once

#include "common/auditentry.h"
#include "common/timevalue.h"
#include "race/passbackuprow.h"
#include "race/pitevent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Plain records that cross the store's boundary (a PIT event is the race's own PitEvent).

// The header of a race that keeps a running backup (a row of the backup index).
struct BackupIndexRow {
    QString raceId; // Cislo
    int raceNumber = 0; // Posloupnost
    lapora::DateTimeMs raceDate = 0; // Datum
    lapora::DateTimeMs startTime = 0; // Start
    lapora::DateTimeMs plannedEnd = 0; // Planovanykonec
    QString trackName; // Trat
    bool closed = false; // Uzavreno
    QString driverNames; // Jezdci: 99 names, each followed by a comma
};

// What a restart finds in the backup of an interrupted race.
struct RestoredRace {
    // The index row of the race, still open, was found: the race runs on. Without it the
    // passes and PIT events below are still what the backup holds, but no race runs.
    bool raceFound = false;
    BackupIndexRow header;
    // DriverName[1..99] from the index row (an empty entry empties the name); index 0 unused.
    QStringList driverNames;
    // Passes and PIT events in the order they were handled.
    QList<PassBackupRow> passes;
    QList<PitEvent> pitEvents;
    // The race's laps changed by hand, as the backup's audit trail holds them.
    QList<AuditEntry> manualChanges;
};

// What a stored race carries besides the race itself: from the track and the program.
struct SaveRaceExtras {
    qint64 priceUnits = 0; // Placeno, ten-thousandths
    QString currency; // Ulozil
    QString note; // Hnizdo: the track's note, trimmed, first 15 characters
    QString version; // the program's version "major.release.build"
    lapora::DateTimeMs savedAt = 0; // Ulozeno
    // Runs in the save's transaction before the race's earlier rows are replaced (a race stored
    // again keeps its earlier revision); false fails the save with *error.
    std::function<bool(QString *error)> beforeReplacing;
};
