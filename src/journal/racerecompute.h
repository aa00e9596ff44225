#pragma once

#include "journal/journalreplay.h"
#include "settings/tracksettings.h"

#include <QString>
#include <QStringList>

#include <functional>

class RaceArchive;

// A stored race computed again from the passing journal with other track settings (a minimum
// lap time set wrongly for an afternoon, say): the journal files of its days are replayed up to
// the race, the race starts with the settings it had, changed as asked, and the outcome is
// compared with the stored race before anything is stored.
class RaceRecompute
{
public:
    struct Plan {
        QString raceId;
        QStringList journalFiles; // the files replayed
        TrackSettings trackAtStart; // the race's settings as the journal noted them at its start
        TrackSettings trackUsed; // those changed as asked
        JournalReplay::Race recomputed;
        QStringList differences; // the stored race against the recomputed one, lap by lap
        QStringList kartChanges; // the same per kart, as the operator reads it
        QString error; // why there is nothing to store
        bool ok() const { return error.isEmpty() && recomputed.stored; }
    };

    // The journal files around a race: the day before (how the day began), the day it started,
    // and the next day for a race that ran past midnight.
    static QStringList journalFilesFor(const QString &journalFolder, const QString &raceId);
    // Reads the journals of the race and finds its settings at START; a Plan with an error when
    // the journal does not hold the race.
    static Plan find(const QString &journalFolder, const QString &raceId);
    // Replays the race with its settings changed by `adjust` and compares it with the archive.
    static Plan recompute(const QString &journalFolder, RaceArchive &archive, const QString &raceId,
        const std::function<void(TrackSettings &track)> &adjust);
    // Stores the recomputed race in place of the stored one, in one transaction: the stored race
    // is kept as its earlier revision (table revize) and the change goes to the audit trail. The
    // stored race's driver names, price and PIT rows stay.
    static bool store(RaceArchive &archive, const Plan &plan, QString *error = nullptr);
    // Per kart whose laps differ: "kára 3: 15 kol → 13 kol; vypadla: 0:18.714 (1. kolo), …;
    // přibyla: …" (laps matched as a multiset, so a lap that only moved to another number is
    // not a change).
    static QStringList kartChanges(const RaceArchive::StoredRace &stored, const RaceArchive::StoredRace &recomputed);
    // Why the race was computed again, as the revision and the audit trail say it.
    static QString reason(const Plan &plan);
};
