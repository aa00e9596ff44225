#pragma once

#include "race/raceservices.h"
#include "store/storerecords.h"
#include "store/unsavedrace.h"

#include <QList>

class PitLog;
class RaceArchive;
class RunBackup;
class SaveRaceObserver;
struct TrackSettings;

// The race engine's store work done by the race store: race numbers and the archive at the end
// of a race. The other services (records, TOP 10, definitions, printing) are left to the class
// that completes it (the application's AppServices), so this class cannot be used alone. The
// running-race backup is BackupServices.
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

    // The day's next number from the month table of that day (1 when the table is missing or
    // cannot be read), and never one a race of that day still holds: one waiting to be stored
    // (in memory or a recovery file) or one whose backup is still open (interrupted).
    int nextRaceNumber(lapora::DateTimeMs day) override;
    bool raceIdTaken(const QString &raceId) override;
    // Stores the race in the month table current now (the month in which the race ends). When
    // that fails, the race waits in memory (a copy: the next race may start meanwhile) and in a
    // recovery file (see UnsavedRace), whatever the running-race backup setting: in the recovery
    // folder, else in the fallback folder (another disk, as a rule), to be stored by
    // storeUnsavedRaces() or at the next start.
    bool saveRace(const RaceState &race, const RaceData &data) override;
    QString saveFailure() const override { return m_saveFailure; }
    void setRecoveryFolder(const QString &folder) { m_recoveryFolder = folder; }
    void setFallbackRecoveryFolder(const QString &folder) { m_fallbackFolder = folder; }
    QString recoveryFolder() const { return m_recoveryFolder; }
    QString fallbackRecoveryFolder() const { return m_fallbackFolder; }

    // Finished races waiting to be stored, oldest first.
    struct Waiting {
        UnsavedRace race;
        QString file; // its recovery file; empty when none could be written
    };
    const QList<Waiting> &unsavedRaces() const { return m_waiting; }
    // Race numbers of the waiting races, for the status line.
    QStringList unsavedRaceNumbers() const;
    // A race a recovery file gave back at start that still could not be stored waits on.
    void keepUnsaved(const UnsavedRace &race, const QString &file);
    // Tries to store every waiting race, oldest first; a stored race leaves memory and its
    // recovery file goes. A race still waiting gets the recovery file it lacks if one can be
    // written now. Returns how many were stored; *error says why the first one failed.
    int storeUnsavedRaces(QString *error = nullptr);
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
    QString m_fallbackFolder;
    QList<Waiting> m_waiting;

    // Writes the race's recovery file in the first folder that takes it; the path, or empty.
    QString writeRecoveryFile(const UnsavedRace &race, QString *error) const;
};
