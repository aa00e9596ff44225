#pragma once

#include "race/raceservices.h"

#include <QHash>

class RampLink;
class TrackManager;

// The race engine's collaborators as this build of the program has them. The race store is not
// part of the program yet: until it is, the races of a day are only counted in memory so that
// the day's race numbers follow one another within a run; nothing is written to a database.
class AppServices : public RaceServices
{
public:
    explicit AppServices(TrackManager &tracks);
    void setRampLink(RampLink *link) { m_link = link; }

    int nextRaceNumber(lapora::DateTimeMs day) override;
    bool writeLastRun(const QString &raceId) override;
    bool saveRace(const RaceState &race, const RaceData &data) override;
    lapora::Ms readTrackRecord(const QString &trackName) override;
    bool writeTrackRecord(const QString &trackName, int raceNumber, lapora::Ms time) override;
    void writeRecordNameFlag(bool value) override;
    void timeSyncAfterRace() override;
    void startBeaconAfterRace(int coolDownSeconds) override;
    void stopBeacon() override;
    void setRaceRts(bool raceStarting) override;

private:
    TrackManager &m_tracks;
    RampLink *m_link = nullptr;
    // Races of each day that ended with passes, counted while the program runs.
    QHash<qint64, int> m_racesPerDay;
};
