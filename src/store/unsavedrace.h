#pragma once

#include "common/usermessage.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "store/storerecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class RaceArchive;
struct UnsavedRaceFile;

// A finished race that could not be stored in the archive: everything the archive would have
// got, kept in a file of its own in the data root ("neulozeny_zavod_<RaceId>.json") until the
// next start stores it. Written atomically; the race's tables are the laps 0..n of every kart.
struct UnsavedRace {
    QString monthTable;
    RaceState race;
    RaceData data;
    QList<PitEvent> pitLog;
    SaveRaceExtras extras;

    static QString fileName(const QString &raceId);
    // The recovery files in the folder, oldest race first.
    static QStringList filesIn(const QString &folder);

    bool write(const QString &path, QString *error = nullptr) const;
    bool read(const QString &path, QString *error = nullptr);

    // At start, the window asks about each recovery file of a folder whether to store it; these
    // give it what to ask and do what was decided. Nothing here asks or shows anything.
    // The recovery files of the folder, oldest race first.
    static QList<UnsavedRaceFile> findRecoveryFiles(const QString &folder);
    // Stores a found race (not again when the archive already has it) and removes its file.
    // False with *failure, the message for the operator, when the archive refused it again.
    static bool storeFound(RaceArchive &archive, const UnsavedRaceFile &found, UserMessage *failure = nullptr);
};

// A recovery file found at start.
struct UnsavedRaceFile {
    QString path;
    UnsavedRace race;
    bool readable = false;
    // Unreadable: what the operator is told; readable: the question "Uložit nyní?" (Yes the
    // default, so an unattended start stores it).
    UserMessage message;
    // The race number, or the file's name when it cannot be read.
    QString number() const;
};
