#pragma once

#include "race/racedata.h"
#include "race/racestate.h"
#include "store/storerecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class RaceArchive;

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

    // At start: offers every race of the folder for storing ("Uložit nyní?", Yes the default, so
    // an unattended start stores it); a race stored removes its file. Returns the numbers of
    // the races that are still not stored; those the operator wanted stored but the archive
    // refused again go to *failed with their files, to be tried again.
    static QStringList offerStoring(
        RaceArchive &archive, const QString &folder, QList<std::pair<UnsavedRace, QString>> *failed = nullptr);
};
