/*
 * Keeps one track's TOP 10 slots in memory for the race. loadTop10 fills them from the store,
 * mergeTop10 folds in a finished race and writes the result back, and tableEdited reloads them
 * after the table was changed elsewhere. m_track and m_loaded record which track the slots hold
 * and whether any load has run.
 */
#include "store/top10services.h"

#include "common/clock.h"
#include "race/racestate.h"
#include "store/top10store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTop10, "lapora.top10")

Top10Services::Top10Services(Top10Store &store)
    : m_store(store)
{
}

void Top10Services::loadTop10(const QString &track)
{
    m_track = track;
    // m_loaded and m_track are set even when the store fails, so the slots count as loaded (empty)
    // for this track.
    m_loaded = true;
    QString error;
    if (!m_store.loadTop10(track, m_slots, &error))
        qCWarning(lcTop10) << "cannot load the TOP 10 of" << track << ":" << error;
}

bool Top10Services::mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays)
{
    m_lastError.clear();
    if (race.TrackName != m_track) {
        // The slots hold another track (nothing loaded at START): merging them would move that
        // track's entries to this one.
        loadTop10(race.TrackName);
    }
    // When the slots' merge returns false, nothing is saved and the call still reports success.
    if (!m_slots.mergeTop10(race.TrackName, protectiveDays, recordLimit, data, race.RaceNumber, Clock::now()))
        return true;
    if (m_store.saveTop10(race.TrackName, m_slots, &m_lastError))
        return true;
    qCWarning(lcTop10) << "cannot store the TOP 10 of" << race.TrackName << ":" << m_lastError;
    return false;
}

void Top10Services::tableEdited(const QString &track)
{
    if (m_loaded && track == m_track)
        loadTop10(track);
}
