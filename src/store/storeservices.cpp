#include "store/storeservices.h"

#include "common/clock.h"
#include "race/pitlog.h"
#include "race/racestate.h"
#include "store/racearchive.h"
#include "store/tablenames.h"

StoreServices::StoreServices(RaceArchive &archive, const TrackSettings &track)
    : m_archive(archive)
    , m_track(track)
{
}

int StoreServices::nextRaceNumber(lapora::DateTimeMs day)
{
    bool ok = false;
    const int number = m_archive.NextRaceNumber(TableNames::MonthTableName(day), day, &ok, &m_lastError);
    return ok ? number : 1;
}

bool StoreServices::saveRace(const RaceState &race, const RaceData &data)
{
    const lapora::DateTimeMs now = Clock::now();
    const QList<PitEventRow> pits = m_pitLog ? m_pitLog->events() : QList<PitEventRow>();
    return m_archive.SaveRace(TableNames::MonthTableName(now), race, data, pits,
        RaceArchive::ExtrasFor(m_track, m_version, now), m_observer, &m_lastError);
}
