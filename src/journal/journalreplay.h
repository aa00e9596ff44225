#pragma once

#include "journal/journalrecord.h"
#include "race/pitevent.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "store/racearchive.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TrackSettings;

// Runs a journal through the same pass processing and race engine as the program, at the
// journal's clock and with the settings of the time, and stores each finished race in a
// temporary archive the way the program stores it. What comes out can be compared with the
// races the program stored.
class JournalReplay
{
public:
    struct Race {
        QString raceId;
        int raceNumber = 0;
        lapora::DateTimeMs startTime = 0;
        bool stored = false; // the race ended and was stored; false: the journal ends before
        RaceArchive::StoredRace result; // as stored (when stored)
        // The engine's tables as it stored them (with Options::keepTables).
        struct Tables {
            RaceState race;
            RaceData data;
            QList<PitEvent> pits;
        };
        std::shared_ptr<const Tables> tables;
    };

    struct Options {
        // Stop once this race is stored (empty: run the whole journal).
        QString onlyRaceId;
        // Changes the settings a race starts with (its key as it started in the journal).
        std::function<void(const QString &raceId, TrackSettings &track)> adjustTrack;
        // Keep each stored race's tables (to store the race again).
        bool keepTables = false;
    };

    struct Outcome {
        QList<Race> races;
        QStringList notes; // what did not go as in the journal (a race that started differently)
        // What the replay could not do as the program did (a lap corrected by hand that is not
        // there): its races are not what the program would have made.
        QStringList problems;
        QString error; // the replay could not run (no temporary archive)
        bool ok() const { return error.isEmpty(); }
    };

    // records: those of one or more journal files, in their order.
    static Outcome run(const QList<JournalRecord> &records, const Options &options);
    static Outcome run(const QList<JournalRecord> &records) { return run(records, Options()); }

    // The differences between a replayed race and the race stored in an archive; empty when
    // they are equal. A race not in the archive is one difference.
    static QStringList compare(const Race &race, RaceArchive &archive);

    // The replayed race's laps as text: a header line, then a line per kart with its laps.
    static QString lapsText(const Race &race);
};
