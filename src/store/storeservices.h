#pragma once

#include "race/raceservices.h"
#include "store/storerecords.h"

class PitLog;
class RaceArchive;
class RunBackup;
class SaveRaceObserver;
struct TrackSettings;

// The race engine's store work done by the race store: race numbers and the archive at the end
// of a race. The other services keep the behaviour of the base class; an application that needs
// them derives from this class. The running-race backup is BackupServices.
class StoreServices : public RaceServices
{
public:
    // track: the current track, read at the moment of the save (price, currency, note).
    StoreServices(RaceArchive &archive, const TrackSettings &track);
    StoreServices(RaceArchive &, TrackSettings &&) = delete;

    // The PIT log of the finished race, read when the race is stored (not owned; may be null).
    void setPitLog(const PitLog *log) { m_pitLog = log; }
    // "major.release.build", stored with every row.
    void setVersion(const QString &version) { m_version = version; }
    // Progress window while a race is stored (not owned; may be null).
    void setSaveObserver(SaveRaceObserver *observer) { m_observer = observer; }

    // The day's next number from the month table of that day; 1 when the table is missing or
    // cannot be read (no race of that month could be stored there).
    int nextRaceNumber(lapora::DateTimeMs day) override;
    bool raceIdTaken(const QString &raceId) override;
    // Stores the race in the month table current now (the month in which the race ends). When
    // that fails, the race goes to a recovery file in the recovery folder (see UnsavedRace),
    // whatever the running-race backup setting, to be stored at the next start.
    bool saveRace(const RaceState &race, const RaceData &data) override;
    QString saveFailure() const override { return m_saveFailure; }
    void setRecoveryFolder(const QString &folder) { m_recoveryFolder = folder; }
    // The running-race backup whose race ids count as taken.
    void setBackup(RunBackup *backup) { m_backup = backup; }

    // The message of the last failed operation, for the application's error display.
    QString lastError() const { return m_lastError; }

private:
    RaceArchive &m_archive;
    const TrackSettings &m_track;
    const PitLog *m_pitLog = nullptr;
    RunBackup *m_backup = nullptr;
    QString m_version;
    SaveRaceObserver *m_observer = nullptr;
    QString m_lastError;
    QString m_saveFailure;
    QString m_recoveryFolder;
};
