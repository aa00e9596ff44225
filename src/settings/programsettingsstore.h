#pragma once

#include "common/settingssave.h"
#include "settings/programsettings.h"
#include "settings/settingsfile.h"

#include <QObject>
#include <QString>

// The owner of lapora.ini. The program settings (the settings window's keys of sections Global,
// Sound and TCP, the ramp service panel's keys, the live web server's section Web, the central
// archive's section CentralArchive) live here for the whole run: current() is the one copy that
// the link, the race engine, the outputs and the windows read, so a change is in effect for all
// of them at once; changed() tells those that must act on a change. Windows edit a copy and hand
// it back.
//
// The other keys of the file belong to the windows that use them (the grids' looks, the print
// window's keys, the TCP service window's, the record window's) or are the program's state (the
// last race started, the backups' life): they are read and written through readKeys() and
// writeKeys() and the helpers below, so that this class stays the only one that opens the file.
class ProgramSettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit ProgramSettingsStore(const QString &path, QObject *parent = nullptr);

    const QString &path() const { return m_path; }

    // Reads every key with its default (a missing or unreadable file gives all defaults).
    // Emits nothing: nobody follows the settings before they are loaded.
    void load();
    const ProgramSettings &current() const { return m_current; }

    // The changed copy takes effect and the parts in which it differs are written. When the file
    // cannot be written the old settings stay in effect and on disk and the outcome says why.
    // changed() is emitted once when anything differs, never for a copy equal to the current
    // settings (which writes nothing).
    SettingsSave apply(const ProgramSettings &changed);
    // The changed copy takes effect at once and is written by a later save() (the settings
    // window's pages change the settings at every edit and the window writes them when it
    // closes; the service panel writes its keys when it closes). changed() as for apply().
    void update(const ProgramSettings &changed);
    // Writes the parts of the settings in effect, keeping every other key of the file.
    SettingsSave save(ProgramSettingsParts parts = ProgramSettingsPart::Program) const;

    // The keys of the file that other parts own.
    static void readKeys(const QString &path, const std::function<void(const IniKeyReader &)> &visit);
    static SettingsSave writeKeys(const QString &path, const std::function<void(const IniKeyWriter &)> &visit);

    // The program settings as the file holds them, and parts of them written into it, without
    // an owner object (start-up before the program exists, the demo's preparation, tests).
    static ProgramSettings read(const QString &path);
    static SettingsSave write(const QString &path, const ProgramSettings &settings,
        ProgramSettingsParts parts = ProgramSettingsPart::Program);

    // Keys of section Global outside the settings window.
    // LastRun: the RaceId of the last race started.
    static QString lastRun(const QString &path);
    static SettingsSave setLastRun(const QString &path, const QString &raceId);
    // BackupTimeLife: days a running-race backup is kept (0: for ever).
    static int backupTimeLife(const QString &path);
    static SettingsSave setBackupTimeLife(const QString &path, int days);
    // DenikDny: days a day's passing journal (denik/) is kept (0: for ever).
    static int journalDays(const QString &path);
    static SettingsSave setJournalDays(const QString &path, int days);
    static bool globalBool(const QString &path, const QString &key, bool def);
    static SettingsSave setGlobalBool(const QString &path, const QString &key, bool value);

Q_SIGNALS:
    void changed(const ProgramSettings &before, const ProgramSettings &now);

private:
    QString m_path;
    ProgramSettings m_current;
};
