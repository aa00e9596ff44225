#pragma once

#include "common/auditentry.h"
#include "common/timevalue.h"
#include "settings/tracksettings.h"

#include <QObject>
#include <QStringList>

#include <functional>

// The current track and the ordered track list, one process-wide object. It owns the commands of
// the track page (new, add, delete, clear names) and the rules that the page checks while the
// operator edits, and says everything through Prompt, so it runs without a window.
//
// Two records: the current track, which a race takes at START and pass processing reads at every
// pass, and the edit buffer of the settings window's track page. The page and its commands work
// on the buffer only; commitEdit() (OK/Použít) makes it the current track, refused while a race
// runs, and cancelEdit() (Storno) drops it. The main window's quick switch changes the current
// track directly, as it is allowed only while no race runs.
//
// The track list is kept apart from the track file: a name may be edited without being listed
// (the operator typed it), and the commit lists it.
class TrackManager : public QObject
{
    Q_OBJECT

public:
    enum class DurationField { Hours, Minutes, Seconds };

    // Files from Paths::trackIni(), Paths::windowsIni() and Paths::programIni().
    explicit TrackManager(QObject *parent = nullptr);
    TrackManager(
        const QString &trackIni, const QString &windowsIni, const QString &programIni, QObject *parent = nullptr);

    // Restores the list, reads the current name (CB_trate_text) and loads the current track.
    void loadAtStartup();

    // The current track. Only this class assigns to it, except the record fields, which the
    // record rules and the record window keep equal to the file.
    TrackSettings &current() { return m_current; }
    const TrackSettings &current() const { return m_current; }
    QStringList trackList() const { return m_list; }
    QString currentName() const { return m_current.nazev; }

    // The track page's edit buffer and the name it shows.
    TrackSettings &edited() { return m_edit; }
    const TrackSettings &edited() const { return m_edit; }
    QString editedName() const { return m_edit.nazev; }

    // Told by the settings window whenever the race state changes; no commit while it is set.
    void setRaceRunning(bool running) { m_raceRunning = running; }
    bool raceRunning() const { return m_raceRunning; }

    // The text of the settings window's track box changed: loads that track into the buffer (a
    // name without a section loads the defaults). An empty text only marks the track as changed.
    void chooseTrack(const QString &name);
    // The main window's quick switch: loads the track as current and remembers it; an empty
    // text means the first track of the list.
    void quickSwitch(const QString &name);
    // Writes the section of the current track (every key but the record keys).
    bool saveCurrent(QString *error = nullptr);
    // The main window's lap display choice (ra_OnScreen_show_values, 0 every lap, 1 the last
    // ten) for the current track, written to its section at once. False when it did not change.
    bool setLapDisplayMode(int mode);
    // Reads the current track again from its section.
    void reloadCurrent();
    // Appends the current name to the list when it is missing.
    void ensureCurrentInList();

    // The settings window was opened: the buffer becomes a copy of the current track, the
    // changed flag is cleared, and the current track is added when the list is empty.
    void beginEdit();
    enum class Commit {
        Done, // the buffer is listed, saved and loaded again as the current track
        SaveFailed, // the section could not be written; the current track and the buffer stay
        RaceRunning, // refused: a race keeps the track it started with
    };
    // OK/Použít: lists the buffer's name when missing, writes its section and loads it as the
    // current track, which is remembered for the next start.
    Commit commitEdit(QString *error = nullptr);
    // Storno/Esc/close box: the buffer is dropped; the current track was never touched.
    void cancelEdit();
    // Another track was chosen or the lap count edited since beginEdit().
    bool trackChanged() const { return m_trackChanged; }
    void markTrackChanged() { m_trackChanged = true; }

    // Commands of the track page, on the buffer. New, add and delete write the track file and
    // the list at once, as the operator expects of them; the current track follows at the commit.
    void newTrack();
    void addTrack(const QString &typedName);
    void deleteTrack();
    void clearDriverNames();
    static void showPriorityHelp();

    bool trackExists(const QString &name, bool warn) const;
    // The record of a track, read from the track file; kMissingTime when it has none.
    lapora::Ms readRecord(const QString &trackName, QString *raceNumber = nullptr, QString *holder = nullptr) const;
    // Writes cislo and rekord of a track; the current track's record follows. A failure is not
    // shown: *error says why.
    bool writeRecord(const QString &trackName, const QString &raceNumber, lapora::Ms time, QString *error = nullptr);
    // The 99 names of the current track's table, kart 1 first.
    QStringList driverNamesForRace() const;

    // Checks done while the page is edited. Each shows its message and corrects the value;
    // they return true when they corrected something.
    // Laps outside 1..2000 are brought to the nearest bound.
    static bool checkLaps(int &laps);
    // A duration of 00:00:00 puts the changed field back: hours to 1, minutes to 1, seconds to 10.
    static bool checkDuration(int &hours, int &minutes, int &seconds, DurationField changed);
    // A name of the buffer equal to the name of another kart is emptied (kart 1..99).
    bool checkDriverName(int kart);
    // Copies the buffer's race duration into its virtual duration.
    void copyDurationToVirtual();

    QString trackIniPath() const { return m_trackIni; }

    // Where a track record changed by hand is written down (the archive's audit trail). The hook
    // returns false when it could not; without a hook nothing is kept.
    void setRecordChangeHook(std::function<bool(const AuditEntry &)> hook) { m_recordChangeHook = std::move(hook); }
    bool recordChange(const AuditEntry &entry) const { return !m_recordChangeHook || m_recordChangeHook(entry); }

Q_SIGNALS:
    // The list, the current name or the current track's values changed.
    void currentTrackChanged();
    // The list or the buffer changed by a command, a commit or a cancel: the page shows it again.
    void editedTrackChanged();

private:
    void loadInto(const QString &name);
    void loadEdited(const QString &name);
    void storeList();
    void rememberCurrent();
    void listEdited();
    void followCurrentRecord();

    QString m_trackIni;
    QString m_windowsIni;
    QString m_programIni;
    QStringList m_list;
    TrackSettings m_current;
    TrackSettings m_edit;
    bool m_trackChanged = false;
    bool m_raceRunning = false;
    std::function<bool(const AuditEntry &)> m_recordChangeHook;
};
