/*
 * Keeps the running race's backup in a SQLite database in the backup folder, next to a
 * ReadCountFile for the ramp counts. initRunBackup registers a race in the backup index and
 * prepares its pass and PIT tables; the backup* writes then add rows, and closeRunBackup marks
 * them closed once the race is stored. A reply's writes are grouped: beginBatch marks the reply,
 * the first write opens a transaction through joinBatch, and commitBatch commits it and records
 * the ramp's count. At start-up the find* methods and restoreRunningRace read the open rows back,
 * and passingsAfter pages through a passings stream numbered by seq.
 */
#include "store/runbackup.h"

#include "common/drivername.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "store/audittrail.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"
#include "store/tablenames.h"

#include <QDir>
#include <QSqlError>

using namespace lapora;
using TableNames::quoted;

namespace {

// A null error pointer is allowed and leaves the text unreported.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The quoted name of the backup index table, spliced into the statements below.
QString aktivni()
{
    return quoted(TableNames::backupIndex());
}

// The read count of each ramp, kept with the passes it delivered. Row 0 holds the sequence
// number of the counts (see ReadCountFile).
const char *kCountTable = "\"rampy\"";
// Ramps use rows 1 to 4 of the count table, which leaves row 0 free for the sequence number.
constexpr int kSequenceRow = 0;

// A PIT time is stored as a time of day; it belongs to the race's start day, or to the next
// day when it is earlier than the start (a race running over midnight).
DateTimeMs pitTimeOnRaceDay(Ms tod, DateTimeMs startTime)
{
    // A zero time stays zero, and without a start time there is no day to add it to.
    if (tod == 0 || startTime == 0)
        return tod;
    DateTimeMs value = dateOnly(startTime) + tod;
    // With a start at 23:50 and a stored time of 00:10, the time is earlier than the start, so it
    // lands at 00:10 on the next day.
    if (tod < timeOfDay(startTime))
        value += kMsPerDay;
    return value;
}

} // namespace

// The folder always ends in a slash, so the database path and the count file path are plain
// concatenations.
RunBackup::RunBackup(const QString &folder)
    : m_folder(folder.endsWith(u'/') ? folder : folder + u'/')
    , m_countFile(m_folder + ReadCountFile::fileName())
{
}

QString RunBackup::filePath() const
{
    return m_folder + fileName();
}

bool RunBackup::open(QString *error)
{
    QDir().mkpath(m_folder);
    if (!m_db.open(filePath(), StoreDatabase::Durability::WalFull, error)
        || !m_db.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Rampa INTEGER PRIMARY KEY, Pocet INTEGER NOT NULL)")
                .arg(QLatin1String(kCountTable)),
            {}, error)
        || !m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS passings (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " race_id TEXT NOT NULL, race INTEGER NOT NULL, kart INTEGER NOT NULL,"
                                     " lap INTEGER NOT NULL, lap_ms INTEGER NOT NULL, total_ms INTEGER NOT NULL,"
                                     " ramp INTEGER NOT NULL, time TEXT NOT NULL)"),
            {}, error))
        return false;
    // The passings stream keeps its latest passes (also of races run without a backup, which
    // never reach the trimming at a race start).
    m_db.exec(
        QStringLiteral("DELETE FROM passings WHERE seq <= (SELECT MAX(seq) FROM passings) - ?"), { kPassingsKept });
    // The counts are read before the file is opened for writing, from whichever of the database
    // and the file holds the newer sequence.
    m_counts = storedCounts();
    if (m_countFile.open(error))
        return true;
    // A count file that cannot be opened closes the database too, so the backup is either fully
    // open or closed.
    m_db.close();
    return false;
}

void RunBackup::close()
{
    // The cached statements are dropped before the database closes; the batch flags and a pending
    // count-file write are reset without a commit.
    m_passInsert = QSqlQuery();
    m_passInsertRace.clear();
    m_countWrite = QSqlQuery();
    m_inBatch = false;
    m_batchTransaction = false;
    m_countFilePending = false;
    m_openRace.clear();
    m_countFile.close();
    m_db.close();
}

void RunBackup::beginBatch()
{
    // This only sets a mark: no transaction starts until a write calls joinBatch, so a reply that
    // writes nothing costs no transaction.
    m_inBatch = true;
}

void RunBackup::joinBatch()
{
    // When transaction() fails, the flag stays false and the reply's writes each run in
    // autocommit.
    if (m_inBatch && !m_batchTransaction && m_db.isOpen())
        m_batchTransaction = m_db.transaction();
}

bool RunBackup::endBatchTransaction(QString *error)
{
    if (!m_batchTransaction)
        return true;
    // The flag is cleared before the commit, so a failed commit is rolled back once and no later
    // call tries it again.
    m_batchTransaction = false;
    if (m_db.commit(error))
        return true;
    m_db.rollback();
    return false;
}

bool RunBackup::writeCountRows(int ramp, QString *error)
{
    // The statement is prepared once and reused; any failure discards it so the next call prepares
    // it again.
    if (m_countWrite.lastQuery().isEmpty()) {
        m_countWrite = QSqlQuery(m_db.database());
        if (!m_countWrite.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (Rampa, Pocet) VALUES (?, ?)")
                                      .arg(QLatin1String(kCountTable)))) {
            setError(error, m_countWrite.lastError().text());
            m_countWrite = QSqlQuery();
            return false;
        }
    }
    // Each call writes two rows: with ramp 2, count 17 and sequence 5 it writes (2, 17) and (0,
    // 5).
    const std::pair<int, qint64> rows[]
        = { { ramp, m_counts.counts[ramp - 1] }, { kSequenceRow, qint64(m_counts.sequence) } };
    for (const auto &[row, value] : rows) {
        m_countWrite.bindValue(0, row);
        m_countWrite.bindValue(1, value);
        if (!m_countWrite.exec()) {
            setError(error, m_countWrite.lastError().text());
            m_countWrite = QSqlQuery();
            return false;
        }
    }
    return true;
}

bool RunBackup::commitBatch(int ramp, int replyCount, QString *error)
{
    // Without beginBatch there is nothing to commit and no count to record.
    if (!m_inBatch)
        return true;
    m_inBatch = false;
    bool ok = true;
    if (ramp >= 1 && ramp <= 4 && m_db.isOpen()) {
        // Only the low byte is kept, as in the file: a reply count of 260 is stored as 4. Each
        // recorded reply raises the sequence by one.
        m_counts.counts[ramp - 1] = replyCount & 0xFF;
        ++m_counts.sequence;
        // With passes the count is committed with them; the file follows after the commit, so
        // a kill in between leaves the database with the higher sequence number.
        if (m_batchTransaction)
            ok = writeCountRows(ramp, error);
        m_countFilePending = true;
    }
    // This is read before endBatchTransaction clears the flag.
    const bool committedRows = m_batchTransaction;
    ok = endBatchTransaction(error) && ok;
    if (m_countFilePending) {
        m_countFilePending = false;
        // The file must say what the link sends next even when the rows failed.
        const bool sync = !committedRows && !m_openRace.isEmpty();
        QString fileError;
        if (!m_countFile.write(m_counts, sync, &fileError)) {
            // The first error wins, so a failed commit's text is not overwritten by the file's.
            if (ok)
                setError(error, fileError);
            ok = false;
        }
    }
    return ok;
}

ReadCountFile::Record RunBackup::storedCounts()
{
    ReadCountFile::Record inDatabase;
    QSqlQuery q(m_db.database());
    // A failed query leaves the record at zero counts and sequence 0, so any valid file with a
    // higher sequence wins.
    if (m_db.exec(QStringLiteral("SELECT Rampa, Pocet FROM %1").arg(QLatin1String(kCountTable)), {}, nullptr, &q)) {
        while (q.next()) {
            const int ramp = q.value(0).toInt();
            if (ramp == kSequenceRow)
                inDatabase.sequence = q.value(1).toULongLong();
            else if (ramp >= 1 && ramp <= 4)
                inDatabase.counts[ramp - 1] = q.value(1).toInt() & 0xFF;
        }
    }
    const std::optional<ReadCountFile::Record> inFile = ReadCountFile::read(m_folder + ReadCountFile::fileName());
    // The file wins only with a strictly higher sequence: database 7 and file 9 give the file's
    // record, while equal numbers or a missing or damaged file give the database's.
    return inFile && inFile->sequence > inDatabase.sequence ? *inFile : inDatabase;
}

std::array<int, 4> RunBackup::replyCounts()
{
    // This reads both stores again rather than returning the cached counts.
    return storedCounts().counts;
}

bool RunBackup::checkRace(const QString &raceId, QString *error) const
{
    // Every table name built from a race id passes through this check first.
    if (TableNames::isRaceId(raceId))
        return true;
    setError(error, QStringLiteral("Neplatné číslo závodu: ") + raceId);
    return false;
}

bool RunBackup::createBackupIndexTable(QString *error)
{
    return m_db.createTable(TableNames::backupIndex(), TableLayouts::backupIndex(), error);
}

bool RunBackup::createPassBackupTable(const QString &raceId, QString *error)
{
    return checkRace(raceId, error)
        && m_db.createTable(TableNames::passBackupTableName(raceId), TableLayouts::passBackup(), error);
}

bool RunBackup::createPitBackupTable(const QString &raceId, QString *error)
{
    return checkRace(raceId, error)
        && m_db.createTable(TableNames::pitBackupTableName(raceId), TableLayouts::pitBackup(), error);
}

bool RunBackup::emptyOrCreate(const QString &table, const QList<TableLayouts::Field> &layout, QString *error)
{
    // An existing table keeps its layout and only loses its rows.
    if (m_db.tableExists(table))
        return m_db.exec(QStringLiteral("DELETE FROM ") + quoted(table), {}, error);
    return m_db.createTable(table, layout, error);
}

bool RunBackup::initRunBackup(const BackupIndexRow &race, QString *error)
{
    if (!checkRace(race.raceId, error))
        return false;
    // The cached insert may belong to a table emptied or recreated below.
    m_passInsert = QSqlQuery();
    m_passInsertRace.clear();
    // An open batch is committed first, so the set-up below runs in a transaction of its own.
    if (!endBatchTransaction(error) || !m_db.transaction(error))
        return false;
    // Any earlier index row of the same id is replaced by a fresh one, open and with no driver
    // names, and the race's pass and PIT tables start empty.
    const bool ok = (m_db.tableExists(TableNames::backupIndex()) || createBackupIndexTable(error))
        && m_db.exec(
            QStringLiteral("DELETE FROM ") + aktivni() + QStringLiteral(" WHERE Cislo = ?"), { race.raceId }, error)
        && m_db.exec(QStringLiteral("INSERT INTO ") + aktivni()
                + QStringLiteral(" (Cislo, Posloupnost, Datum, Start, Planovanykonec, Trat, Uzavreno, Jezdci)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { race.raceId, race.raceNumber, SqlValues::date(race.raceDate), SqlValues::dateTime(race.startTime),
                SqlValues::dateTime(race.plannedEnd), race.trackName, SqlValues::yesNo(false), QString() },
            error)
        && emptyOrCreate(TableNames::passBackupTableName(race.raceId), TableLayouts::passBackup(), error)
        && emptyOrCreate(TableNames::pitBackupTableName(race.raceId), TableLayouts::pitBackup(), error)
        && m_db.exec(QStringLiteral("DELETE FROM passings WHERE seq <= (SELECT MAX(seq) FROM passings) - ?"),
            { kPassingsKept }, error);
    // Either all of the set-up is committed or none of it; m_openRace is set only after the
    // commit.
    if (!ok || !m_db.commit(error)) {
        m_db.rollback();
        return false;
    }
    m_openRace = race.raceId;
    return true;
}

bool RunBackup::initRunBackup(const RaceState &race, QString *error)
{
    BackupIndexRow row;
    row.raceId = race.RaceId;
    row.raceNumber = race.RaceNumber;
    row.raceDate = race.RaceDate;
    row.startTime = race.StartTime;
    // A start at 10:00 with a duration of 15 minutes gives a planned end of 10:15, which
    // findRunningRace and findInterruptedRace compare with the time at start-up.
    row.plannedEnd = race.StartTime + race.Duration;
    row.trackName = race.TrackName;
    return initRunBackup(row, error);
}

QString RunBackup::driverNamesText(const RaceData &data)
{
    QStringList names;
    // Karts 1 to kMaxKart go in order; index 0 of DriverName is not part of the text.
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart)
        names.append(data.DriverName[kart]);
    return DriverName::namesText(names);
}

bool RunBackup::backupDriverNames(const QString &raceId, const QString &namesText, QString *error)
{
    // A text with a comma too many or too few would give a restored race's karts the wrong names.
    if (!DriverName::isNamesText(namesText)) {
        setError(error, QStringLiteral("Text jmen jezdců nemá 99 položek"));
        return false;
    }
    // Joining the reply's transaction makes the names commit with the passes of the same reply.
    joinBatch();
    return m_db.exec(QStringLiteral("UPDATE ") + aktivni() + QStringLiteral(" SET Jezdci = ? WHERE Cislo = ?"),
        { namesText, raceId }, error);
}

bool RunBackup::backupDriverNames(const QString &raceId, const RaceData &data, QString *error)
{
    return backupDriverNames(raceId, driverNamesText(data), error);
}

bool RunBackup::backupPass(const QString &raceId, const PassBackupRow &pass, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    joinBatch();
    // A counted lap goes into the passings stream with the pass's row, both or neither: a write
    // that failed is made again whole, and neither row may then be there twice. Inside a reply's
    // batch the savepoint costs no disk sync of its own.
    const bool counted = !pass.ignored && pass.lapIndex > 0;
    if (counted && !m_db.exec(QStringLiteral("SAVEPOINT passing"), {}, error))
        return false;
    bool ok = insertPassRow(raceId, pass, error);
    if (ok && counted)
        ok = insertPassing(raceId, pass, error);
    if (!counted)
        return ok;
    // Outside a reply's batch the release is the commit: when it fails, nothing of the two rows
    // may stay behind in an open transaction for the write that is made again.
    if (ok && m_db.exec(QStringLiteral("RELEASE passing"), {}, error))
        return true;
    // Rolling back to the savepoint undoes both rows, and the release that follows removes the
    // savepoint itself.
    m_db.exec(QStringLiteral("ROLLBACK TO passing"));
    m_db.exec(QStringLiteral("RELEASE passing"));
    return false;
}

bool RunBackup::recordPassing(const QString &raceId, const PassBackupRow &pass, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    // This adds only to the passings stream, without a pass row.
    joinBatch();
    return insertPassing(raceId, pass, error);
}

bool RunBackup::insertPassing(const QString &raceId, const PassBackupRow &pass, QString *error)
{
    return m_db.exec(QStringLiteral("INSERT INTO passings (race_id, race, kart, lap, lap_ms, total_ms, ramp, time)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        { raceId, pass.raceNumber, pass.kart, pass.lapIndex, qint64(pass.lapTime), qint64(pass.totalTime), pass.ramp,
            SqlValues::dateTime(pass.passTime) },
        error);
}

bool RunBackup::insertPassRow(const QString &raceId, const PassBackupRow &pass, QString *error)
{
    // The prepared insert is cached per race id; a different race prepares it again for that
    // race's table.
    if (m_passInsertRace != raceId) {
        m_passInsert = QSqlQuery(m_db.database());
        const QString table = TableNames::passBackupTableName(raceId);
        if (!m_passInsert.prepare(QStringLiteral("INSERT INTO ") + quoted(table)
                + QStringLiteral(" (RCislo, Kara, Kolo, Ignorovano, Cas, PosledniCas, Accu, Jmeno,"
                                 " CisloAdresy, CisloTeamu, Odstartoval, Uzavreno)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
            setError(error, m_passInsert.lastError().text());
            m_passInsert = QSqlQuery();
            m_passInsertRace.clear();
            return false;
        }
        m_passInsertRace = raceId;
    }
    // Jmeno is written empty, CisloAdresy and CisloTeamu as 0, and the row starts open.
    const QVariantList values { raceId, pass.kart, pass.lapIndex, SqlValues::yesNo(pass.ignored),
        SqlValues::time(pass.lapTime), SqlValues::dateTime(pass.passTime), pass.accu, QString(), 0, 0,
        pass.autostartKart, SqlValues::yesNo(false) };
    for (int i = 0; i < values.size(); ++i)
        m_passInsert.bindValue(i, values.at(i));
    const bool ok = m_passInsert.exec();
    if (!ok) {
        setError(error, m_passInsert.lastError().text());
        // A failed insert drops the cached statement, so the next pass prepares it afresh.
        m_passInsert = QSqlQuery();
        m_passInsertRace.clear();
    }
    return ok;
}

// Pages through the stream after a known seq: with seq 0 and limit 100 it returns the first 100
// rows in seq order, and the caller passes the last seq it got for the next page. A failed query
// returns an empty list.
QList<PassingRecord> RunBackup::passingsAfter(qint64 seq, int limit)
{
    QList<PassingRecord> out;
    QSqlQuery q(m_db.database());
    if (!m_db.exec(QStringLiteral("SELECT seq, race, kart, lap, lap_ms, total_ms, ramp, time FROM passings"
                                  " WHERE seq > ? ORDER BY seq LIMIT ?"),
            { seq, limit }, nullptr, &q))
        return out;
    while (q.next()) {
        PassingRecord r;
        r.seq = q.value(0).toLongLong();
        r.raceNumber = q.value(1).toInt();
        r.kart = q.value(2).toInt();
        r.lap = q.value(3).toInt();
        r.lapTime = q.value(4).toLongLong();
        r.totalTime = q.value(5).toLongLong();
        r.ramp = q.value(6).toInt();
        r.time = SqlValues::dateTimeOr0(q.value(7).toString());
        out.append(r);
    }
    return out;
}

qint64 RunBackup::lastPassingSeq()
{
    // The highest number given, also when its rows were deleted since.
    bool ok = false;
    // sqlite_sequence is where SQLite keeps the AUTOINCREMENT high mark; without a row for
    // passings the result is 0.
    const QVariant v = m_db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'passings'"), {}, &ok);
    return ok && v.isValid() ? v.toLongLong() : 0;
}

bool RunBackup::backupPitEvent(const QString &raceId, const PitEvent &event, int autostartKart, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    joinBatch();
    // Direction "in" stores the entry time and 0 for the exit; any other direction stores the exit
    // time and 0 for the entry.
    const bool in = event.direction == QLatin1String("in");
    return m_db.exec(QStringLiteral("INSERT INTO ") + quoted(TableNames::pitBackupTableName(raceId))
            + QStringLiteral(" (RCislo, Kara, Smer, Ignorovano, Vjezd, Vyjezd, CisloPIT, Status, DosudKol,"
                             " Rampa, Odstartoval, Uzavreno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { raceId, event.kart, event.direction, SqlValues::yesNo(false), SqlValues::time(in ? event.entryTime : 0),
            SqlValues::time(in ? 0 : event.exitTime), event.visitNumber, event.status, event.lapsSoFar, event.ramp,
            autostartKart, SqlValues::yesNo(false) },
        error);
}

bool RunBackup::backupLastPassTime(const QString &raceId, int kart, int lap, DateTimeMs time, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    joinBatch();
    // Every row that matches both kart and lap is updated.
    return m_db.exec(QStringLiteral("UPDATE ") + quoted(TableNames::passBackupTableName(raceId))
            + QStringLiteral(" SET PosledniCas = ? WHERE Kara = ? AND Kolo = ?"),
        { SqlValues::dateTime(time), kart, lap }, error);
}

bool RunBackup::backupLapTime(const QString &raceId, int kart, int lap, Ms lapTime, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    joinBatch();
    return m_db.exec(QStringLiteral("UPDATE ") + quoted(TableNames::passBackupTableName(raceId))
            + QStringLiteral(" SET Cas = ? WHERE Kara = ? AND Kolo = ?"),
        { SqlValues::time(lapTime), kart, lap }, error);
}

// Runs the writes under a savepoint so they and their audit entry stand or fall together. Inside a
// reply's batch the savepoint nests in its transaction; outside it, SQLite starts a transaction
// with the savepoint and the release commits it.
bool RunBackup::together(const std::function<bool(QString *)> &writes, QString *error)
{
    joinBatch();
    if (!m_db.exec(QStringLiteral("SAVEPOINT manual_change"), {}, error))
        return false;
    if (writes(error) && m_db.exec(QStringLiteral("RELEASE manual_change"), {}, error))
        return true;
    // As in backupPass, the rollback undoes the writes and the release drops the savepoint.
    m_db.exec(QStringLiteral("ROLLBACK TO manual_change"));
    m_db.exec(QStringLiteral("RELEASE manual_change"));
    return false;
}

bool RunBackup::backupLapCorrection(const QString &raceId, int kart, int latestLap, DateTimeMs lastPass, int lap,
    Ms lapTime, const AuditEntry &entry, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    return together(
        [&](QString *e) {
            // The latest lap's last pass time, the corrected lap's time and the audit entry are
            // the three writes; any failure undoes all three.
            return backupLastPassTime(raceId, kart, latestLap, lastPass, e)
                && backupLapTime(raceId, kart, lap, lapTime, e) && AuditTrail::record(m_db.database(), entry, e);
        },
        error);
}

bool RunBackup::backupInsertedLap(
    const QString &raceId, const PassBackupRow &pass, const AuditEntry &entry, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    return together(
        [&](QString *e) { return backupPass(raceId, pass, e) && AuditTrail::record(m_db.database(), entry, e); },
        error);
}

bool RunBackup::closeRunBackup(const QString &raceId, QString *error)
{
    if (!checkRace(raceId, error))
        return false;
    // The race is stored: its close must not wait for the rest of a reply.
    endBatchTransaction(nullptr);
    // The open race is forgotten only when it is this race.
    if (m_openRace == raceId)
        m_openRace.clear();
    const QString yes = SqlValues::yesNo(true);
    QString firstError;
    bool ok = m_db.exec(QStringLiteral("UPDATE ") + aktivni() + QStringLiteral(" SET Uzavreno = ? WHERE Cislo = ?"),
        { yes, raceId }, &firstError);
    // Each table is tried even after a failure, so as much as possible is marked closed; the first
    // error is the one reported.
    for (const QString &table : { TableNames::passBackupTableName(raceId), TableNames::pitBackupTableName(raceId) }) {
        QString e;
        if (!m_db.exec(QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET Uzavreno = ? WHERE RCislo = ?"),
                { yes, raceId }, &e)) {
            if (ok)
                firstError = e;
            ok = false;
        }
    }
    if (!ok)
        setError(error, firstError);
    return ok;
}

bool RunBackup::purgeRunBackups(int days, DateTimeMs today, QString *error)
{
    // With days 7, the cutoff is the date seven days before today's date; a race dated on the
    // cutoff day itself is kept.
    const QString cutoff = SqlValues::date(dateOnly(today) - Ms(days) * kMsPerDay);
    QStringList ids;
    {
        QSqlQuery q(m_db.database());
        if (!m_db.exec(QStringLiteral("SELECT Cislo FROM ") + aktivni() + QStringLiteral(" WHERE Datum < ?"),
                { cutoff }, error, &q))
            return false;
        while (q.next())
            ids.append(q.value(0).toString());
    }
    if (ids.isEmpty())
        return true;
    m_passInsert = QSqlQuery();
    m_passInsertRace.clear();
    if (!endBatchTransaction(error) || !m_db.transaction(error))
        return false;
    bool ok = true;
    for (const QString &id : std::as_const(ids)) {
        // An index row whose id cannot name a table has no tables to drop.
        if (!TableNames::isRaceId(id))
            continue;
        ok = ok && m_db.dropTable(TableNames::passBackupTableName(id), error)
            && m_db.dropTable(TableNames::pitBackupTableName(id), error);
    }
    // Index rows and audit entries go for every collected id, including those skipped above.
    ok = ok
        && m_db.exec(QStringLiteral("DELETE FROM ") + aktivni() + QStringLiteral(" WHERE Datum < ?"), { cutoff }, error)
        && AuditTrail::removeRaces(m_db.database(), ids, error);
    // Any failure undoes all the drops and deletes together.
    if (!ok) {
        m_db.rollback();
        return false;
    }
    return m_db.commit(error);
}

bool RunBackup::findRunningRace(const QString &raceId, DateTimeMs now)
{
    if (raceId.isEmpty())
        return false;
    bool ran = false;
    const QVariant count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + aktivni()
            + QStringLiteral(" WHERE Cislo = ? AND Planovanykonec > ? AND Uzavreno = ?"),
        { raceId, SqlValues::dateTime(now), SqlValues::yesNo(false) }, &ran);
    // Only exactly one open index row with a planned end after now counts; none, a duplicate or a
    // failed query give false.
    return ran && count.toInt() == 1;
}

bool RunBackup::findInterruptedRace(const QString &raceId, DateTimeMs now)
{
    if (raceId.isEmpty())
        return false;
    bool ran = false;
    // This is the same test with the planned end at or before now, so an open race falls to one
    // finder or the other by its planned end.
    const QVariant count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + aktivni()
            + QStringLiteral(" WHERE Cislo = ? AND Planovanykonec <= ? AND Uzavreno = ?"),
        { raceId, SqlValues::dateTime(now), SqlValues::yesNo(false) }, &ran);
    return ran && count.toInt() == 1;
}

BackupIndexRow RunBackup::readIndexRow(const QSqlQuery &q)
{
    BackupIndexRow row;
    row.raceId = q.value(QStringLiteral("Cislo")).toString();
    row.raceNumber = q.value(QStringLiteral("Posloupnost")).toInt();
    row.raceDate = SqlValues::dateOr0(q.value(QStringLiteral("Datum")).toString());
    row.startTime = SqlValues::dateTimeOr0(q.value(QStringLiteral("Start")).toString());
    row.plannedEnd = SqlValues::dateTimeOr0(q.value(QStringLiteral("Planovanykonec")).toString());
    row.trackName = q.value(QStringLiteral("Trat")).toString();
    row.closed = SqlValues::isYes(q.value(QStringLiteral("Uzavreno")).toString());
    row.driverNames = q.value(QStringLiteral("Jezdci")).toString();
    return row;
}

bool RunBackup::indexRow(const QString &raceId, BackupIndexRow *out)
{
    QSqlQuery q(m_db.database());
    // With several rows for the id, the one with the lowest Pocitadlo is read; none or a failed
    // query return false and leave out unchanged.
    if (!m_db.exec(QStringLiteral("SELECT * FROM ") + aktivni() + QStringLiteral(" WHERE Cislo = ? ORDER BY Pocitadlo"),
            { raceId }, nullptr, &q)
        || !q.next())
        return false;
    *out = readIndexRow(q);
    return true;
}

QList<BackupIndexRow> RunBackup::racesOfDay(DateTimeMs day, QString *error)
{
    QList<BackupIndexRow> rows;
    QSqlQuery q(m_db.database());
    if (!m_db.exec(QStringLiteral("SELECT * FROM ") + aktivni() + QStringLiteral(" WHERE Datum = ? ORDER BY Start"),
            { SqlValues::date(day) }, error, &q))
        return rows;
    while (q.next())
        rows.append(readIndexRow(q));
    return rows;
}

namespace {

PassBackupRow readPass(const QSqlQuery &q)
{
    PassBackupRow row;
    // The positions follow kPassColumns.
    row.kart = q.value(0).toInt();
    row.lapIndex = q.value(1).toInt();
    row.ignored = SqlValues::isYes(q.value(2).toString());
    row.lapTime = SqlValues::timeOr0(q.value(3).toString());
    row.passTime = SqlValues::dateTimeOr0(q.value(4).toString());
    row.accu = q.value(5).toString();
    row.autostartKart = q.value(6).toInt();
    row.raceId = q.value(7).toString();
    return row;
}

PitEvent readPit(const QSqlQuery &q)
{
    PitEvent row;
    row.kart = q.value(0).toInt();
    // Direction and status are cut to at most 3 and 5 characters.
    row.direction = q.value(1).toString().left(3);
    row.entryTime = SqlValues::timeOr0(q.value(2).toString());
    row.exitTime = SqlValues::timeOr0(q.value(3).toString());
    row.visitNumber = q.value(4).toInt();
    row.status = q.value(5).toString().left(5);
    row.lapsSoFar = q.value(6).toInt();
    row.ramp = q.value(7).toInt();
    return row;
}

const char *kPassColumns = "Kara, Kolo, Ignorovano, Cas, PosledniCas, Accu, Odstartoval, RCislo";
const char *kPitColumns = "Kara, Smer, Vjezd, Vyjezd, CisloPIT, Status, DosudKol, Rampa";

} // namespace

bool RunBackup::passes(const QString &raceId, QList<PassBackupRow> *out, QString *error)
{
    // The list is cleared first, so a failure leaves it empty; all rows of the table are read,
    // closed or not, unlike restoreRunningRace.
    out->clear();
    if (!checkRace(raceId, error))
        return false;
    QSqlQuery q(m_db.database());
    if (!m_db.exec(QStringLiteral("SELECT %1 FROM ").arg(QLatin1String(kPassColumns))
                + quoted(TableNames::passBackupTableName(raceId)) + QStringLiteral(" ORDER BY Pocitadlo"),
            {}, error, &q))
        return false;
    while (q.next())
        out->append(readPass(q));
    return true;
}

bool RunBackup::pitEvents(const QString &raceId, QList<PitEvent> *out, QString *error)
{
    out->clear();
    if (!checkRace(raceId, error))
        return false;
    QSqlQuery q(m_db.database());
    if (!m_db.exec(QStringLiteral("SELECT %1 FROM ").arg(QLatin1String(kPitColumns))
                + quoted(TableNames::pitBackupTableName(raceId)) + QStringLiteral(" ORDER BY Pocitadlo"),
            {}, error, &q))
        return false;
    while (q.next())
        out->append(readPit(q));
    return true;
}

RestoredRace RunBackup::restoreRunningRace(const QString &raceId)
{
    RestoredRace restored;
    // An id that cannot name a table restores nothing: raceFound stays false and the lists stay
    // empty.
    if (!TableNames::isRaceId(raceId))
        return restored;
    const QString no = SqlValues::yesNo(false);
    {
        QSqlQuery q(m_db.database());
        // A missing or unreadable pass table restores the race without passes.
        if (m_db.exec(QStringLiteral("SELECT %1 FROM ").arg(QLatin1String(kPassColumns))
                    + quoted(TableNames::passBackupTableName(raceId))
                    + QStringLiteral(" WHERE RCislo = ? AND Uzavreno = ? ORDER BY Pocitadlo"),
                { raceId, no }, nullptr, &q))
            while (q.next())
                restored.passes.append(readPass(q));
    }
    {
        QSqlQuery q(m_db.database());
        if (m_db.exec(QStringLiteral("SELECT %1 FROM ").arg(QLatin1String(kPitColumns))
                    + quoted(TableNames::pitBackupTableName(raceId))
                    + QStringLiteral(" WHERE RCislo = ? AND Uzavreno = ? ORDER BY Pocitadlo"),
                { raceId, no }, nullptr, &q))
            while (q.next())
                restored.pitEvents.append(readPit(q));
    }
    {
        QSqlQuery q(m_db.database());
        QList<BackupIndexRow> rows;
        if (m_db.exec(
                QStringLiteral("SELECT * FROM ") + aktivni() + QStringLiteral(" WHERE Cislo = ? AND Uzavreno = ?"),
                { raceId, no }, nullptr, &q))
            while (q.next())
                rows.append(readIndexRow(q));
        // A missing index row, or more than one, leaves raceFound false, which keeps the pit times
        // as times of day and the driver names empty.
        if (rows.size() == 1) {
            restored.raceFound = true;
            restored.header = rows.first();
        }
    }
    if (restored.raceFound) {
        for (PitEvent &event : restored.pitEvents) {
            event.entryTime = pitTimeOnRaceDay(event.entryTime, restored.header.startTime);
            event.exitTime = pitTimeOnRaceDay(event.exitTime, restored.header.startTime);
        }
        // An empty first entry lines the list up with the kart numbers: entry 1 is kart 1.
        restored.driverNames.append(QString());
        restored.driverNames += DriverName::namesFromText(restored.header.driverNames);
        // The restored race becomes the open race, so commitBatch syncs the count file again while
        // it runs.
        m_openRace = raceId;
    }
    return restored;
}
