#pragma once

#include "common/timevalue.h"
#include "settings/tracksettings.h"

#include <QObject>
#include <QStringList>

// The current track and the ordered track list, one process-wide object. It owns the commands of
// the track page (new, add, delete, clear names) and the rules that the page checks while the
// operator edits, and says everything through Prompt, so it runs without a window.
//
// The current name is what the track boxes show; it names the section that a save writes. The
// track list is kept apart from the track file: a name may be current without being listed (the
// operator typed it), and OK/Apply list it.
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

    TrackSettings &current() { return m_current; }
    const TrackSettings &current() const { return m_current; }
    QStringList trackList() const { return m_list; }
    QString currentName() const { return m_current.nazev; }

    // The text of a track box changed: loads the track (a name without a section loads the
    // defaults) and remembers it as current. An empty text only marks the track as changed.
    void chooseTrack(const QString &name);
    // The main window's quick switch: an empty text means the first track of the list.
    void quickSwitch(const QString &name);
    // Writes the section of the current name (every key but the record keys).
    bool saveCurrent(QString *error = nullptr);
    // The main window's lap display choice (ra_OnScreen_show_values, 0 every lap, 1 the last
    // ten) for the current track, written to its section at once. False when it did not change.
    bool setLapDisplayMode(int mode);
    void reloadCurrent();
    // Appends the current name to the list when it is missing (OK and Apply).
    void ensureCurrentInList();

    // The settings window was opened: remembers the current name for a cancel, clears the
    // changed flag, and adds the current track when the list is empty.
    void beginEdit();
    // Storno/Esc: the track that was current at beginEdit() is current again, reloaded from
    // its file, so every unsaved edit is dropped.
    void cancelEdit();
    // Another track was chosen or the lap count edited since beginEdit().
    bool trackChanged() const { return m_trackChanged; }
    void markTrackChanged() { m_trackChanged = true; }

    // Commands of the track page.
    void newTrack();
    void addTrack(const QString &typedName);
    void deleteTrack();
    void clearDriverNames();
    static void showPriorityHelp();

    bool trackExists(const QString &name, bool warn) const;
    // The record of a track, read from the track file; kMissingTime when it has none.
    lapora::Ms readRecord(const QString &trackName, QString *raceNumber = nullptr, QString *holder = nullptr) const;
    // Writes cislo and rekord of a track; the current track's record follows.
    bool writeRecord(const QString &trackName, const QString &raceNumber, lapora::Ms time);
    // The 99 names of the current track's table, kart 1 first.
    QStringList driverNamesForRace() const;

    // Checks done while the page is edited. Each shows its message and corrects the value;
    // they return true when they corrected something.
    // Laps outside 1..2000 are brought to the nearest bound.
    static bool checkLaps(int &laps);
    // A duration of 00:00:00 puts the changed field back: hours to 1, minutes to 1, seconds to 10.
    static bool checkDuration(int &hours, int &minutes, int &seconds, DurationField changed);
    // A name equal to the name of another kart is emptied (kart 1..99).
    bool checkDriverName(int kart);
    // Copies the race duration into the virtual duration.
    void copyDurationToVirtual();

    QString trackIniPath() const { return m_trackIni; }

Q_SIGNALS:
    // The list, the current name or the loaded values changed.
    void currentTrackChanged();

private:
    void loadInto(const QString &name);
    void storeList();
    void rememberCurrent();

    QString m_trackIni;
    QString m_windowsIni;
    QString m_programIni;
    QStringList m_list;
    TrackSettings m_current;
    QString m_nameAtBeginEdit;
    bool m_trackChanged = false;
};
