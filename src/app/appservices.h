/*
 * Declares the StoreServices collaborator for the last run, track records, TOP 10, the record-name
 * flag, the time sync and beacon after a race, and the race RTS line. The track manager comes at
 * construction; the ramp link and TOP 10 come later through their setters.
 */
#pragma once

#include "store/storeservices.h"

class RampLink;
class Top10Services;
class TrackManager;

// The race engine's collaborators: the race store (archive and running-race backup), the track
// records and the ramp link.
class AppServices : public StoreServices
{
public:
    AppServices(RaceArchive &archive, RunBackup &backup, TrackManager &tracks);
    void setRampLink(RampLink *link) { m_link = link; }

    bool writeLastRun(const QString &raceId) override;
    lapora::Ms readTrackRecord(const QString &trackName) override;
    bool writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time) override;
    void loadTop10(const QString &trackName) override;
    void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays) override;
    void setTop10(Top10Services *top10) { m_top10 = top10; }
    void writeRecordNameFlag(bool value) override;
    void timeSyncAfterRace() override;
    void startBeaconAfterRace(int coolDownSeconds) override;
    void stopBeacon() override;
    void setRaceRts(bool raceStarting) override;

private:
    TrackManager &m_tracks;
    // Not owned and null until their setters run; the referenced TrackManager must outlive this
    // object.
    RampLink *m_link = nullptr;
    Top10Services *m_top10 = nullptr;
};
