#pragma once

#include "race/passingrecord.h"

#include "store/readcountfile.h"
#include "store/storedatabase.h"
#include "store/storerecords.h"

#include <QSqlQuery>
#include <QString>

#include <array>
#include <functional>

struct AuditEntry;
struct RaceState;
class RaceData;

// The running-race backup (RunBackup/runbackup.sqlite): the index aktivni, and per race the
// pass table R<RaceId> and the PIT table RPIT<RaceId>. The database runs in WAL mode with
// synchronous=FULL, so every write is on disk when the call returns: a pass that was handled
// before a crash or a power loss is there at the next start.
//
// Every operation returns false when the database refused; none raises.
class RunBackup : public PassingsSource
{
public:
    // The passings stream keeps this many of the latest counted passes (table passings); older
    // ones are deleted at a race start. Their sequence numbers are never given again.
    static constexpr int kPassingsKept = 100000;

    // folder: the backup folder (RunBackup/), with or without the trailing '/'.
    explicit RunBackup(const QString &folder);

    static QString fileName() { return QStringLiteral("runbackup.sqlite"); }
    QString folder() const { return m_folder; }
    QString filePath() const;

    bool open(QString *error = nullptr);
    void close();
    StoreDatabase &database() { return m_db; }
    const StoreDatabase &database() const { return m_db; }

    bool tableFileExists(const QString &name) const { return m_db.tableExists(name); }
    bool createBackupIndexTable(QString *error = nullptr);
    bool createPassBackupTable(const QString &raceId, QString *error = nullptr);
    bool createPitBackupTable(const QString &raceId, QString *error = nullptr);

    // START: the index row of the race (open, no names) and its pass and PIT tables, empty. A
    // race id that repeats reuses and empties the earlier backup (the race engine gives a second
    // start within one minute the next free minute's id).
    bool initRunBackup(const BackupIndexRow &race, QString *error = nullptr);
    bool initRunBackup(const RaceState &race, QString *error = nullptr);
    // Stores DriverName[1..99], each followed by a comma, in the index row.
    bool backupDriverNames(const QString &raceId, const QString &namesText, QString *error = nullptr);
    bool backupDriverNames(const QString &raceId, const RaceData &data, QString *error = nullptr);
    // A counted lap also goes into the passings stream, in the same transaction.
    bool backupPass(const QString &raceId, const PassBackupRow &pass, QString *error = nullptr);
    // A counted lap of a race without a backup: into the passings stream only.
    bool recordPassing(const QString &raceId, const PassBackupRow &pass, QString *error = nullptr);
    bool backupPitEvent(const QString &raceId, const PitEvent &event, int autostartKart, QString *error = nullptr);
    // Manual corrections: rewrite PosledniCas / Cas of every row of that kart and lap number.
    bool backupLastPassTime(
        const QString &raceId, int kart, int lap, lapora::DateTimeMs time, QString *error = nullptr);
    bool backupLapTime(const QString &raceId, int kart, int lap, lapora::Ms lapTime, QString *error = nullptr);
    // A lap changed by hand, with its audit entry (table audit, made at its first use), all or
    // none: the entries stay until the race's backup is purged; the archive gets them with the
    // race. A correction rewrites the kart's last pass (rows of latestLap) and the lap's time; an
    // inserted lap is a counted pass row (and its passings row).
    bool backupLapCorrection(const QString &raceId, int kart, int latestLap, lapora::DateTimeMs lastPass, int lap,
        lapora::Ms lapTime, const AuditEntry &entry, QString *error = nullptr);
    bool backupInsertedLap(
        const QString &raceId, const PassBackupRow &pass, const AuditEntry &entry, QString *error = nullptr);
    // The race ended normally: the index row and all its rows are marked closed. Each of the
    // three marks is made even when an earlier one failed (a race whose index row is closed is
    // never restored).
    bool closeRunBackup(const QString &raceId, QString *error = nullptr);
    // Deletes the backups dated before today − days (their tables and index rows).
    bool purgeRunBackups(int days, lapora::DateTimeMs today, QString *error = nullptr);

    // The writes of one received reply. Between beginBatch() and commitBatch() the writes go
    // into one transaction, begun by the first of them; commitBatch() writes the read count of
    // the ramp that sent the reply into it and commits with one disk sync. A reply that wrote
    // nothing keeps its count in the read count file (rampy.dat) only: written at once, it
    // survives a kill of the program. While a race is open that write is also synced, one sync
    // per reply: a count lost with the power would make the next read release a batch that
    // the ramp handed out but the backup never got. Replies are handled one after the other, so
    // batches never nest: a begin inside a batch joins it, and its commit ends it. A
    // call that needs a transaction of its own (a race start, the purge) first commits what
    // the batch wrote; the rest of the batch's writes are committed one by one.
    void beginBatch();
    // ramp: 1..4 and the read count to keep, or 0 to keep none. False with the reason when
    // the batch's rows could not be committed.
    bool commitBatch(int ramp, int replyCount, QString *error = nullptr);
    bool inBatch() const { return m_inBatch; }
    // The read counts kept for ramps 1..4 (0 for a ramp never counted): the newer of the
    // database's and the read count file's.
    std::array<int, 4> replyCounts();

    // True when the race's index row is still open and its planned end is after now: exactly one row.
    bool findRunningRace(const QString &raceId, lapora::DateTimeMs now);
    // True when the race's index row is still open but its planned end has passed: a race
    // interrupted in its last part or its cool-down, or one the program was not running to end.
    bool findInterruptedRace(const QString &raceId, lapora::DateTimeMs now);
    // Reads what the backup holds of the race, for the race engine to run it on.
    RestoredRace restoreRunningRace(const QString &raceId);

    // The backup index rows of one day, by start time.
    QList<BackupIndexRow> racesOfDay(lapora::DateTimeMs day, QString *error = nullptr);
    bool indexRow(const QString &raceId, BackupIndexRow *out);
    // Every row of the pass table, in order, closed or not.
    bool passes(const QString &raceId, QList<PassBackupRow> *out, QString *error = nullptr);
    bool pitEvents(const QString &raceId, QList<PitEvent> *out, QString *error = nullptr);

    // PassingsSource: the counted passes kept for the passings stream.
    QList<PassingRecord> passingsAfter(qint64 seq, int limit) override;
    qint64 lastPassingSeq() override;

    // The backup's name text: every name followed by a comma, whatever the kart's laps.
    static QString driverNamesText(const RaceData &data);

private:
    // Every write calls this first: inside a batch it begins the batch's transaction.
    void joinBatch();
    // A transaction of its own is about to begin: what the batch wrote is committed first.
    bool endBatchTransaction(QString *error);
    bool insertPassRow(const QString &raceId, const PassBackupRow &pass, QString *error);
    bool insertPassing(const QString &raceId, const PassBackupRow &pass, QString *error);
    bool emptyOrCreate(const QString &table, const QList<TableLayouts::Field> &layout, QString *error);
    bool checkRace(const QString &raceId, QString *error) const;
    // Runs the writes inside a savepoint of the batch (or a transaction of their own): all or none.
    bool together(const std::function<bool(QString *)> &writes, QString *error);
    static BackupIndexRow readIndexRow(const QSqlQuery &q);
    ReadCountFile::Record storedCounts();
    bool writeCountRows(int ramp, QString *error);

    QString m_folder;
    StoreDatabase m_db;
    // The prepared pass insert of the race written last: a pass costs one bind and one commit.
    QSqlQuery m_passInsert;
    QString m_passInsertRace;
    bool m_inBatch = false;
    bool m_batchTransaction = false;
    // The read count write of the batches, prepared once.
    QSqlQuery m_countWrite;
    ReadCountFile m_countFile;
    ReadCountFile::Record m_counts;
    // A count of this batch is in its transaction and goes to the file after the commit.
    bool m_countFilePending = false;
    // The race whose backup is open: while there is one, counts alone are synced.
    QString m_openRace;
};
