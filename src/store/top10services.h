#pragma once

#include "common/timevalue.h"
#include "race/top10.h"

#include <QString>

class Top10Store;
class RaceData;
struct RaceState;

// The TOP 10 side of the race: the slots of the track being raced on, loaded at START (and
// after a restore), merged with the finished race and stored at its end, and read by the
// results board. The TOP 10 page tells it when it changed the table, so the slots never
// write back a deleted entry or an old name.
class Top10Services
{
public:
    explicit Top10Services(Top10Store &store);

    // loadTop10: the track's active entries into the slots. A failure leaves the slots empty
    // and is only logged (the race goes on).
    void loadTop10(const QString &track);
    // mergeTop10 + saveTop10 at the end of a stored race, on the race's track with its number
    // and driver names. Returns false when the table could not be written (lastError() says why);
    // nothing to merge is not a failure.
    bool mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays);
    // The table of that track was edited (a name, a deleted entry): slots holding that track
    // are loaded again.
    void tableEdited(const QString &track);

    const Top10 &entries() const { return m_slots; }
    // The track whose entries the slots hold; empty before the first load.
    QString loadedTrack() const { return m_track; }
    // Whether a load has happened since the program started (the results board loads once by
    // itself otherwise).
    bool loadedSinceStart() const { return m_loaded; }
    QString lastError() const { return m_lastError; }

private:
    Top10Store &m_store;
    Top10 m_slots;
    QString m_track;
    bool m_loaded = false;
    QString m_lastError;
};
