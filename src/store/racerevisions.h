#pragma once

#include "common/timevalue.h"
#include "store/racearchive.h"

#include <QList>
#include <QString>

class StoreDatabase;

// The earlier revisions of stored races: a race stored again in place of itself (computed again
// from the passing journal) leaves its previous rows here, as one JSON text, in the table
// revize of the archive (Pocitadlo, Cislo, Revize: 1 for the first earlier revision, Ulozeno,
// Duvod: why it was replaced, Zavod: the race as it was). The month tables keep their layout.
namespace RaceRevisions {

inline QString tableName()
{
    return QStringLiteral("revize");
}

struct Revision {
    QString raceId;
    int revision = 0;
    lapora::DateTimeMs replacedAt = 0;
    QString reason;
    RaceArchive::StoredRace race; // its header and laps
};

// Keeps the race as it is stored now as its next earlier revision; inside the caller's
// transaction (the save that replaces it).
bool keep(StoreDatabase &db, const RaceArchive::StoredRace &race, const QString &reason, lapora::DateTimeMs now,
    QString *error = nullptr);
// The earlier revisions of a race, oldest first; none when the table is missing.
QList<Revision> of(StoreDatabase &db, const QString &raceId, QString *error = nullptr);

} // namespace RaceRevisions
