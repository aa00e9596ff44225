#pragma once

#include "common/timevalue.h"
#include "journal/journalrecord.h"
#include "race/racejournal.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class ErrorLog;

// The passing journal: every event of the link (before it is handled), every command and timer
// step that changes a race, and the settings each race starts with, appended to one file a day
// (denik/YYYY-MM-DD.lpj). The records of one reply are written and synced to disk together
// just before the reply's backup commit, so a pass in the running-race backup is always in the
// journal; records outside a reply are written and synced at once. A write that fails (a full
// disk) is cut back to the last whole record and tried again with the next one; the race goes
// on whatever the journal does.
class PassJournal : public RaceJournal
{
public:
    static constexpr int kDefaultKeepDays = 365;

    // folder: the journal folder, made when missing. The settings are the ones in effect, read
    // whenever they may have changed.
    PassJournal(const QString &folder, const TrackSettings &track, const ProgramSettings &program,
        const HardwareConfig &hardware);
    ~PassJournal() override;
    PassJournal(const PassJournal &) = delete;
    PassJournal &operator=(const PassJournal &) = delete;

    void setVersion(const QString &version) { m_version = version; }
    // Days a journal file is kept (0: for ever).
    void setKeepDays(int days) { m_keepDays = days; }
    // A failing write is told here once, and its recovery.
    void setErrorLog(ErrorLog *log) { m_errorLog = log; }

    // Opens today's file: cuts a torn tail off the newest file, removes the files older than
    // the kept days, and notes the start with the settings in effect. False when the file
    // cannot be opened (lastError() says why; the journal tries again at the next record).
    bool open();
    void close();

    // One event of the link, before it is handled.
    void noteEvent(const TPrujezd &event, const PassOrigin &origin);
    // The records of one reply wait for endReply(), which writes and syncs them; false when
    // they could not be written (they are tried again with the next record).
    void beginReply() override;
    bool endReply() override;

    void raceStarting() override;
    void raceStarted(const RaceState &race) override;
    void engineStep(const StepRecord &step) override;

    QString folder() const { return m_folder; }
    // The file being written; empty while none is open.
    QString currentFile() const { return m_file.isOpen() ? m_file.fileName() : QString(); }
    QString lastError() const { return m_lastError; }
    // Whole records waiting for a write that failed.
    bool behind() const { return !m_pending.isEmpty() && !m_inReply; }

    // Cuts a journal file back to its last whole record; the bytes of a torn record cut (the
    // zeros a killed run left ahead of its records go too, uncounted), -1 on an error.
    static qint64 cutTornTail(const QString &path, QString *error = nullptr);
    // Removes the journal files of days before today − keepDays; the names removed.
    static QStringList removeOld(const QString &folder, lapora::DateTimeMs today, int keepDays);

private:
    void note(const JournalRecord &record);
    void noteSettingsIfChanged(bool always);
    bool openDay(lapora::DateTimeMs day);
    bool makeRoom(qint64 bytes);
    bool flush();
    void failed(const QString &why);

    QString m_folder;
    const TrackSettings &m_track;
    const ProgramSettings &m_program;
    const HardwareConfig &m_hardware;
    QString m_version;
    int m_keepDays = kDefaultKeepDays;
    ErrorLog *m_errorLog = nullptr;

    QFile m_file;
    lapora::DateTimeMs m_day = -1;
    qint64 m_wholeBytes = 0; // the end of the last whole record
    qint64 m_allocated = 0; // the file's length: the records and zeros ahead of them
    QByteArray m_pending; // encoded records not yet written
    bool m_inReply = false;
    bool m_unsynced = false;
    QString m_lastError;
    QString m_toldFailure; // the failure told to the error log; empty while writing works

    // The settings last noted: a change is noted before the next record.
    bool m_settingsNoted = false;
    TrackSettings m_notedTrack;
    ProgramSettings m_notedProgram;
    HardwareConfig m_notedHardware;
};
