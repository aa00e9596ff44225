/*
 * Exercises the run backup store through StoreFixture, which supplies the backup object, a
 * settable clock and a temporary folder, and through RaceRecovery and BackupServices built on top
 * of it. Each test builds an index row, passes and pit events with the helpers below. It writes
 * them under a race id into that race's R and RPIT tables, then reads them back directly, through
 * a second connection, or after a close and open. Passes written between beginBatch and
 * commitBatch become visible only at the commit, together with a per-ramp read count. Two tests
 * fork a writer child and SIGKILL it, then check that everything the child reported as written is
 * on disk.
 */
#include "storefixture.h"

#include "common/inifile.h"
#include "settings/tracksettings.h"
#include "store/backupservices.h"
#include "store/racerecovery.h"
#include "store/sqlvalues.h"
#include "store/tablenames.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace lapora;

namespace {

// Race id used by most tests. The table list checked after initRunBackup shows its backup tables
// are named "R" and "RPIT" followed by this id.
const QString kRace = QStringLiteral("0703151230");

// Builds an index row for race number 3 on track "Hala". Its planned end is exactly 10 minutes
// after start, which is the boundary that findRunningRace_data probes from both sides.
BackupIndexRow header(DateTimeMs start, const QString &id = kRace)
{
    BackupIndexRow row;
    row.raceId = id;
    row.raceNumber = 3;
    row.raceDate = dateOnly(start);
    row.startTime = start;
    row.plannedEnd = start + hms(0, 10, 0);
    row.trackName = QStringLiteral("Hala");
    return row;
}

// Builds a pass of kRace with a fixed accu text "87". A test that needs another race id or accu
// overwrites the field after the call.
PassBackupRow pass(int kart, int lap, Ms lapTime, DateTimeMs at, bool ignored = false)
{
    PassBackupRow p;
    p.kart = kart;
    p.lapIndex = lap;
    p.raceId = kRace;
    p.ignored = ignored;
    p.lapTime = lapTime;
    p.passTime = at;
    p.accu = QStringLiteral("87");
    return p;
}

// Sets only entryTime for an "in" event and only exitTime for an "out" event, so the other time
// stays at its default. The ramp is 3 on entry and 4 on exit, which lets a test tell the two rows
// apart after reading them back.
PitEvent pitEvent(int kart, bool in, DateTimeMs at, int visit)
{
    PitEvent e;
    e.kart = kart;
    e.direction = in ? QStringLiteral("in") : QStringLiteral("out");
    (in ? e.entryTime : e.exitTime) = at;
    e.visitNumber = visit;
    e.status = QStringLiteral("ok");
    e.lapsSoFar = 4;
    e.ramp = in ? 3 : 4;
    return e;
}

} // namespace

// QtTest runs these private slots in the order they are declared here, not the order of the
// definitions below. Each slot builds its own StoreFixture, so no state carries over from one test
// to the next.
class RunBackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsInWalWithFullSync();
    void initCreatesEmptyTablesAndReusesARepeatedId();
    void passesAndPitEventsInOrder();
    void countedLapsAreNumberedOnceAcrossReopens();
    void correctionsRewriteEveryRowOfKartAndLap();
    void closeMarksEverything();
    void findRunningRace_data();
    void findRunningRace();
    void restoreRebuildsTheRace();
    void restoreWithoutPassesOrIndexRow();
    void namesSurviveARestore_data();
    void namesSurviveARestore();
    void purge_data();
    void purge();
    void killedWriterLosesNoHandledPass();
    void batchCommitsItsPassesWithTheReadCount();
    void readCountsComeFromTheNewerStore_data();
    void readCountsComeFromTheNewerStore();
    void killedBatchWriterKeepsCountAndPassesTogether();
    void servicesAtStartAndEnd();
    void passingOwedAfterTheRaceIsClosed();
};

// The backup database must run in WAL journal mode with synchronous FULL. The kill tests below
// rely on this: a pass whose write returned must already be on disk when the process dies.
void RunBackupTest::runsInWalWithFullSync()
{
    StoreFixture f;
    QCOMPARE(f.backup->database().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(f.backup->database().scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
}

void RunBackupTest::initCreatesEmptyTablesAndReusesARepeatedId()
{
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    // The names come back sorted. Each race adds its R and RPIT tables, while aktivni, passings
    // and rampy are shared by all races.
    QCOMPARE(f.backup->database().tableNames(),
        QStringList({ "R0703151230", "RPIT0703151230", "aktivni", "passings", "rampy" }));
    BackupIndexRow row;
    QVERIFY(f.backup->indexRow(kRace, &row));
    QCOMPARE(row.raceNumber, 3);
    QCOMPARE(row.startTime, start);
    QCOMPARE(row.plannedEnd, start + hms(0, 10, 0));
    QCOMPARE(row.raceDate, dateOnly(start));
    QCOMPARE(row.trackName, QStringLiteral("Hala"));
    QVERIFY(!row.closed);
    QCOMPARE(row.driverNames, QString());

    QVERIFY(f.backup->backupPass(kRace, pass(1, 0, 5000, start + 5000)));
    QVERIFY(f.backup->backupPitEvent(kRace, pitEvent(1, true, start + 9000, 1), 0));
    // A second start within the same minute empties the first one's backup.
    BackupIndexRow again = header(start + 20000);
    again.raceNumber = 4;
    QVERIFY(f.backup->initRunBackup(again));
    // Starting the same id again does not add a second index row. It overwrites the existing one,
    // as the race number now reading 4 shows, and empties both race tables.
    QCOMPARE(f.count(f.backup->database(), QStringLiteral("SELECT COUNT(*) FROM aktivni")), 1);
    QVERIFY(f.backup->indexRow(kRace, &row));
    QCOMPARE(row.raceNumber, 4);
    QList<PassBackupRow> passes;
    QVERIFY(f.backup->passes(kRace, &passes));
    QVERIFY(passes.isEmpty());
    QCOMPARE(f.count(f.backup->database(), QStringLiteral("SELECT COUNT(*) FROM RPIT0703151230")), 0);
    // The cached insert still works on the emptied table.
    QVERIFY(f.backup->backupPass(kRace, pass(2, 0, 5000, start + 25000)));
    QVERIFY(f.backup->passes(kRace, &passes));
    QCOMPARE(passes.size(), 1);

    QString error;
    // An id that cannot form a table name is refused, and the reason is written to error.
    // backupPass to an id without tables ("x") also fails instead of creating anything.
    QVERIFY(!f.backup->initRunBackup(header(start, QStringLiteral("07'; DROP")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!f.backup->backupPass(QStringLiteral("x"), pass(1, 0, 1, 1)));
}

void RunBackupTest::passesAndPitEventsInOrder()
{
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    // Karts are interleaved and one pass is ignored. Reading back must give exactly the written
    // list in write order, with the ignored pass still in place.
    const QList<PassBackupRow> written { pass(7, 0, 4321, start + 4321), pass(3, 0, 5000, start + 5000),
        pass(7, 1, 30001, start + 34322), pass(7, 1, 12000, start + 46322, true), pass(3, 1, 31999, start + 36999) };
    for (const PassBackupRow &p : written)
        QVERIFY(f.backup->backupPass(kRace, p));
    QList<PassBackupRow> read;
    QVERIFY(f.backup->passes(kRace, &read));
    QCOMPARE(read, written);

    QSqlQuery q(f.backup->database().database());
    // DISTINCT over the columns that are the same on every row must give exactly one row. Every
    // pass row carries the race id, an empty Jmeno, zeros in CisloAdresy and CisloTeamu, and 'Ne'
    // in Uzavreno until the race is closed.
    QVERIFY(
        q.exec(QStringLiteral("SELECT DISTINCT RCislo, Jmeno, CisloAdresy, CisloTeamu, Uzavreno FROM R0703151230")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kRace);
    QCOMPARE(q.value(1).toString(), QString());
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toString(), QStringLiteral("Ne"));
    QVERIFY(!q.next());

    // An "in" row keeps only the entry time, an "out" row only the exit time.
    PitEvent in = pitEvent(7, true, start + 60000, 1);
    in.exitTime = start + 1; // ignored on an entry
    QVERIFY(f.backup->backupPitEvent(kRace, in, 7));
    QVERIFY(f.backup->backupPitEvent(kRace, pitEvent(7, false, start + 90500, 1), 7));
    QList<PitEvent> pits;
    QVERIFY(f.backup->pitEvents(kRace, &pits));
    QCOMPARE(pits.size(), 2);
    // pitEvents returns times of day, not full timestamps, and 0 for the side an event did not
    // set. restoreRebuildsTheRace shows how the restore puts the date back.
    QCOMPARE(pits[0].entryTime, timeOfDay(start + 60000));
    QCOMPARE(pits[0].exitTime, Ms(0));
    QCOMPARE(pits[1].entryTime, Ms(0));
    QCOMPARE(pits[1].exitTime, timeOfDay(start + 90500));
    QCOMPARE(pits[1].ramp, 4);
    // The last argument of backupPitEvent lands in the Odstartoval column of every pit row written
    // with it.
    QCOMPARE(f.backup->database().scalar(QStringLiteral("SELECT MAX(Odstartoval) FROM RPIT0703151230")).toInt(), 7);

    // The names text is stored verbatim, including quotes, an empty field and non-ASCII letters.
    // It has 3 commas plus the 96 appended, so 99 commas split it into 100 fields, the shape that
    // namesSurviveARestore requires.
    QVERIFY(f.backup->backupDriverNames(kRace, QStringLiteral("O'Brien,\"Rychlík\",,Łukasz") + QString(96, u',')));
    BackupIndexRow row;
    QVERIFY(f.backup->indexRow(kRace, &row));
    QCOMPARE(row.driverNames, QStringLiteral("O'Brien,\"Rychlík\",,Łukasz") + QString(96, u','));
}

void RunBackupTest::countedLapsAreNumberedOnceAcrossReopens()
{
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    // Zero passes and an ignored pass are no laps: only the two counted laps are numbered.
    PassBackupRow lap7 = pass(7, 1, 30001, start + 34322);
    lap7.raceNumber = 3;
    lap7.totalTime = 34322;
    lap7.ramp = 2;
    for (const PassBackupRow &p : { pass(7, 0, 4321, start + 4321), pass(3, 0, 5000, start + 5000), lap7,
             pass(7, 1, 12000, start + 46322, true), pass(3, 1, 31999, start + 36999) })
        QVERIFY(f.backup->backupPass(kRace, p));
    // passingsAfter(after, limit) returns the stream rows whose seq is greater than after. Of the
    // five passes only the two with lap index above 0 that are not ignored get a row, numbered
    // from 1 in write order: kart 7 lap 1, then kart 3 lap 1.
    QList<PassingRecord> got = f.backup->passingsAfter(0, 10);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].seq, qint64(1));
    QCOMPARE(got[0].kart, 7);
    QCOMPARE(got[0].lap, 1);
    QCOMPARE(got[0].lapTime, Ms(30001));
    QCOMPARE(got[0].totalTime, Ms(34322));
    QCOMPARE(got[0].ramp, 2);
    QCOMPARE(got[0].raceNumber, 3);
    QCOMPARE(got[0].time, start + 34322);
    QCOMPARE(got[1].seq, qint64(2));
    QCOMPARE(got[1].kart, 3);

    // A pass whose backup row cannot be written leaves no passing either (its write is made again
    // whole later, and must not find one there).
    const QString noTables = QStringLiteral("0703151231");
    // The pass table of this id does not exist, so the write fails. The stream's seq stays at 2,
    // which shows the backup row and its passing are written together or not at all.
    QVERIFY(!f.backup->backupPass(noTables, pass(5, 1, 30000, start + 40000)));
    QCOMPARE(f.backup->lastPassingSeq(), qint64(2));
    QVERIFY(f.backup->passingsAfter(2, 10).isEmpty());
    // A race without a backup still numbers its laps.
    QVERIFY(f.backup->recordPassing(noTables, pass(5, 1, 30000, start + 40000)));

    // Numbers go on after the database is opened again, and after a new race.
    f.backup->close();
    QVERIFY(f.backup->open());
    // The last seq is read back from the database on open, so numbering does not restart at 1.
    QCOMPARE(f.backup->lastPassingSeq(), qint64(3));
    // Re-initialising kRace empties its race tables but not the passings table. The next counted
    // lap therefore takes seq 4, and the earlier rows 2 and 3 are still returned.
    QVERIFY(f.backup->initRunBackup(header(start + hms(0, 20, 0))));
    QVERIFY(f.backup->backupPass(kRace, pass(9, 1, 29000, start + hms(0, 20, 40))));
    got = f.backup->passingsAfter(1, 10);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0].seq, qint64(2));
    QCOMPARE(got[1].seq, qint64(3));
    QCOMPARE(got[2].seq, qint64(4));
    QCOMPARE(got[2].kart, 9);
    // With limit 2 only the first two rows after seq 1 come back, seq 2 and 3.
    QCOMPARE(f.backup->passingsAfter(1, 2).size(), 2);
}

void RunBackupTest::correctionsRewriteEveryRowOfKartAndLap()
{
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    QVERIFY(f.backup->backupPass(kRace, pass(7, 3, 30000, start + 100000)));
    QVERIFY(f.backup->backupPass(kRace, pass(7, 4, 10000, start + 110000, true)));
    QVERIFY(f.backup->backupPass(kRace, pass(7, 4, 31000, start + 131000)));
    QVERIFY(f.backup->backupPass(kRace, pass(8, 4, 29000, start + 129000)));
    // Both corrections target kart 7, lap index 4. Every row with that kart and lap is rewritten,
    // including the ignored pass, while kart 7 lap 3 and kart 8 lap 4 keep their values.
    QVERIFY(f.backup->backupLastPassTime(kRace, 7, 4, start + 130500));
    QVERIFY(f.backup->backupLapTime(kRace, 7, 4, 30500));
    QList<PassBackupRow> read;
    QVERIFY(f.backup->passes(kRace, &read));
    QCOMPARE(read[0].lapTime, Ms(30000));
    QCOMPARE(read[1].lapTime, Ms(30500)); // the ignored pass with the same lap number too
    QCOMPARE(read[2].lapTime, Ms(30500));
    QCOMPARE(read[2].passTime, start + 130500);
    QCOMPARE(read[1].passTime, start + 130500);
    QCOMPARE(read[3].lapTime, Ms(29000));
    QCOMPARE(read[3].passTime, start + 129000);
    // A correction for an id without a pass table reports failure.
    QVERIFY(!f.backup->backupLapTime(QStringLiteral("0703151231"), 7, 4, 1)); // no such table
}

void RunBackupTest::closeMarksEverything()
{
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    QVERIFY(f.backup->backupPass(kRace, pass(1, 0, 5000, start + 5000)));
    QVERIFY(f.backup->backupPitEvent(kRace, pitEvent(1, true, start + 9000, 1), 0));
    // Closing sets Uzavreno to 'Ano' in the index row, in every pass row and in every pit row, one
    // of each here.
    QVERIFY(f.backup->closeRunBackup(kRace));
    const QString closed = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Uzavreno = 'Ano'");
    QCOMPARE(f.count(f.backup->database(), closed.arg(QStringLiteral("aktivni"))), 1);
    QCOMPARE(f.count(f.backup->database(), closed.arg(QStringLiteral("R0703151230"))), 1);
    QCOMPARE(f.count(f.backup->database(), closed.arg(QStringLiteral("RPIT0703151230"))), 1);

    // A missing PIT table does not keep the race open.
    const QString second = QStringLiteral("0703151240");
    QVERIFY(f.backup->initRunBackup(header(start + hms(0, 10, 0), second)));
    QVERIFY(f.backup->database().dropTable(TableNames::pitBackupTableName(second)));
    QString error;
    // The close reports failure and an error because the RPIT table is gone. The index row is
    // still marked closed.
    QVERIFY(!f.backup->closeRunBackup(second, &error));
    QVERIFY(!error.isEmpty());
    BackupIndexRow row;
    QVERIFY(f.backup->indexRow(second, &row));
    QVERIFY(row.closed);
    f.clock.set(start + hms(0, 12, 0));
    // At 12 minutes the second race is still before its planned end at 20 minutes, yet it is not
    // found. The closed index row alone is enough to stop it counting as running.
    QVERIFY(!f.backup->findRunningRace(second, f.clock.now()));
}

void RunBackupTest::findRunningRace_data()
{
    // The expected result is true only when the index row is open, the id matches, and now is
    // strictly before start + 10 minutes. The rows at 9:59.999 and at 10:00 pin that boundary.
    QTest::addColumn<qint64>("nowOffset");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("lookFor");
    QTest::addColumn<bool>("found");
    QTest::newRow("open, 9 minutes left") << qint64(hms(0, 1, 0)) << false << kRace << true;
    QTest::newRow("open, 1 ms left") << qint64(hms(0, 9, 59, 999)) << false << kRace << true;
    QTest::newRow("open, at the planned end") << qint64(hms(0, 10, 0)) << false << kRace << false;
    QTest::newRow("open, after the planned end") << qint64(hms(2, 0, 0)) << false << kRace << false;
    QTest::newRow("closed") << qint64(hms(0, 1, 0)) << true << kRace << false;
    QTest::newRow("other race") << qint64(hms(0, 1, 0)) << false << "0703151231" << false;
    QTest::newRow("empty LastRun") << qint64(hms(0, 1, 0)) << false << "" << false;
}

void RunBackupTest::findRunningRace()
{
    QFETCH(qint64, nowOffset);
    QFETCH(bool, closed);
    QFETCH(QString, lookFor);
    QFETCH(bool, found);
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    // A closed earlier race and an open race of another id do not disturb the look-up.
    QVERIFY(f.backup->initRunBackup(header(start - hms(0, 20, 0), QStringLiteral("0703151210"))));
    if (closed)
        QVERIFY(f.backup->closeRunBackup(kRace));
    QCOMPARE(f.backup->findRunningRace(lookFor, start + nowOffset), found);
    // findAndRestore returns a value in exactly the cases where findRunningRace is true.
    QCOMPARE(RaceRecovery::findAndRestore(*f.backup, lookFor, start + nowOffset).has_value(), found);
}

void RunBackupTest::restoreRebuildsTheRace()
{
    StoreFixture f;
    // The race starts at 23:55, so the pit exit 6 minutes later falls on the next day.
    const DateTimeMs start = StoreFixture::at(2007, 3, 15, 23, 55);
    QVERIFY(f.backup->initRunBackup(header(start)));
    // The names text has 4 + 95 = 99 commas, which gives 100 fields. Field i belongs to kart i +
    // 1, so "Novák" (field 1) is kart 2 and "O'Hara" (field 3) is kart 4.
    QVERIFY(f.backup->backupDriverNames(kRace, QStringLiteral(",Novák,,O'Hara,") + QString(95, u',')));
    // Kart 12 started the race by its pass; 37 counted passes over four karts and 2 ignored ones.
    int counted = 0;
    for (int kart : { 12, 2, 4, 9 }) {
        // Kart 12 passes laps 0..9 (10 passes) and the others 0..8 (9 each), so 10 + 3 × 9 = 37.
        // Lap 0 has time 0 for kart 12 and 1000 + kart otherwise. Later laps are 30000 + kart × 10
        // + lap, so kart 9 lap 8 is 30098.
        const int laps = kart == 12 ? 9 : 8;
        for (int lap = 0; lap <= laps; ++lap) {
            const Ms lapTime = lap == 0 ? (kart == 12 ? 0 : 1000 + kart) : 30000 + kart * 10 + lap;
            PassBackupRow p = pass(kart, lap, lapTime, start + lap * 30000 + kart);
            p.autostartKart = 12;
            // accu falls by one per lap, so kart 9's last counted pass (lap 8) leaves "82".
            p.accu = QString::number(90 - lap);
            QVERIFY(f.backup->backupPass(kRace, p));
            ++counted;
        }
    }
    QCOMPARE(counted, 37);
    QVERIFY(f.backup->backupPass(kRace, pass(4, 3, 9000, start + 99000, true)));
    QVERIFY(f.backup->backupPass(kRace, pass(2, 8, 9500, start + 999000, true)));
    // Over midnight: the exit is on the next day.
    QVERIFY(f.backup->backupPitEvent(kRace, pitEvent(4, true, start + hms(0, 4, 0), 1), 12));
    QVERIFY(f.backup->backupPitEvent(kRace, pitEvent(4, false, start + hms(0, 6, 0), 1), 12));

    // 6.5 minutes in is still before the 10-minute planned end, so the race is found as running.
    f.clock.set(start + hms(0, 6, 30));
    const std::optional<RestoredRace> restored = RaceRecovery::findAndRestore(*f.backup, kRace, f.clock.now());
    QVERIFY(restored.has_value());
    QVERIFY(restored->raceFound);
    QCOMPARE(restored->header.raceId, kRace);
    QCOMPARE(restored->header.raceNumber, 3);
    QCOMPARE(restored->header.startTime, start);
    QCOMPARE(restored->header.plannedEnd, start + hms(0, 10, 0));
    QCOMPARE(restored->header.raceDate, dateOnly(start));
    QCOMPARE(restored->passes.size(), 39);
    QCOMPARE(restored->pitEvents.size(), 2);
    // The restored pit times are full timestamps again. The exit at start + 6 minutes lies after
    // midnight and must not be read as 00:01 of the start day.
    QCOMPARE(restored->pitEvents[0].entryTime, start + hms(0, 4, 0));
    QCOMPARE(restored->pitEvents[1].exitTime, start + hms(0, 6, 0));
    QCOMPARE(restored->pitEvents[1].entryTime, DateTimeMs(0));

    RaceData data;
    // Left-over values are planted in data to show that the rebuild first clears it, as at a race
    // start.
    data.DriverName[50] = QStringLiteral("left over");
    data.setLap(100, 50, 1);
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::rebuildRaceTables(*restored, data);
    QCOMPARE(rebuilt.countedPasses, 37);
    QCOMPARE(rebuilt.ignoredPassCount, 2);
    QCOMPARE(rebuilt.autostartKart, 12);
    // PassCount includes the lap 0 pass (10 for kart 12), while validLapCount counts only laps
    // above 0 (9).
    QCOMPARE(data.PassCount[12], 10);
    QCOMPARE(data.PassCount[2], 9);
    QCOMPARE(data.validLapCount(12), 9);
    QCOMPARE(data.lap(0, 12), Ms(0));
    QCOMPARE(data.lap(8, 9), Ms(30098));
    QCOMPARE(data.lap(100, 50), Ms(0)); // cleared as at START
    QCOMPARE(data.AccuText[9], QStringLiteral("82"));
    // The last pass time includes the ignored pass that came after the counted ones.
    QCOMPARE(data.LastPassTime[2], start + 999000);
    QCOMPARE(data.LastPassTime[9], start + 8 * 30000 + 9);
    QCOMPARE(data.DriverName[2], QStringLiteral("Novák"));
    QCOMPARE(data.DriverName[4], QStringLiteral("O'Hara"));
    // Field 49 of the stored names text is empty, so the planted "left over" is replaced by an
    // empty name.
    QCOMPARE(data.DriverName[50], QString());
    QCOMPARE(restored->driverNames.size(), 100);
}

void RunBackupTest::namesSurviveARestore_data()
{
    QTest::addColumn<bool>("fromTrackFile"); // else set in the race (a definitions table, the dialog)
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // This string is 19 UTF-16 code units long, and the flag is a surrogate pair of 2 units. 18 +
    // 2 = 20 units is kept whole, while 19 + 2 = 21 loses the whole flag. The accent row (20
    // letters plus a combining mark) loses the last letter together with its mark, so no pair or
    // mark is split.
    const QString nineteen = QStringLiteral("Kateřina Nováková 1");
    const QString flag = QString::fromUtf8("🏁");
    QTest::newRow("plain") << true << "Novák Jan"
                           << "Novák Jan";
    // A comma inside a name is removed, whether the name comes from the track file or is set in
    // the race. Otherwise it would split the comma-separated names text into more fields.
    QTest::newRow("comma in the track file") << true << "Novák, Jan"
                                             << "Novák Jan";
    QTest::newRow("comma in the race") << false << "Novák, Jan"
                                       << "Novák Jan";
    QTest::newRow("emoji at the cut") << true << QString(nineteen + flag) << nineteen;
    QTest::newRow("emoji within the limit")
        << true << QString(nineteen.left(18) + flag) << QString(nineteen.left(18) + flag);
    QTest::newRow("half an emoji in the race") << false << QString(nineteen + flag.at(0)) << nineteen;
    QTest::newRow("accent at the cut") << true << QString(QStringLiteral("Zdeněk Chalupa Andre") + QChar(0x0301))
                                       << QStringLiteral("Zdeněk Chalupa Andr");
}

void RunBackupTest::namesSurviveARestore()
{
    // Kart 3's name must come back as it can be stored, and never move another kart's name.
    QFETCH(bool, fromTrackFile);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    StoreFixture f;
    const QString trackIni = f.dir.filePath(QStringLiteral("trate.ini"));
    IniFile ini(trackIni);
    // Keys valueN of the track's section hold kart N's name. value5 is left unset to check that an
    // empty field between names keeps kart 6's name in place.
    ini.writeString(QStringLiteral("Hala"), QStringLiteral("value3"), fromTrackFile ? name : QString());
    ini.writeString(QStringLiteral("Hala"), QStringLiteral("value4"), QStringLiteral("Dvořák"));
    ini.writeString(QStringLiteral("Hala"), QStringLiteral("value6"), QStringLiteral("Svoboda"));
    ini.writeString(QStringLiteral("Hala"), QStringLiteral("value99"), QStringLiteral("Poslední"));
    QVERIFY(ini.save());
    TrackSettings track;
    TrackFile(trackIni).load(QStringLiteral("Hala"), track);
    // driverNames is zero-based, so index 2 is kart 3. The track file already applies the same
    // cleaning as the backup.
    QCOMPARE(TrackFile(trackIni).driverNames(QStringLiteral("Hala")).at(2), fromTrackFile ? expected : QString());

    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    RaceData data;
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        data.DriverName[k] = track.names[k - 1].trimmed(); // as the race takes them at START
    if (!fromTrackFile)
        data.DriverName[3] = name;
    QVERIFY(f.backup->backupDriverNames(kRace, data));

    const RestoredRace restored = f.backup->restoreRunningRace(kRace);
    QVERIFY(restored.raceFound);
    // One field per kart for karts 1..99 plus field 0 gives 100 fields and 99 commas, whatever the
    // names contain.
    QCOMPARE(restored.header.driverNames.count(u','), 99);
    RaceData rebuilt;
    RaceRecovery::rebuildRaceTables(restored, rebuilt);
    QCOMPARE(rebuilt.DriverName[3], expected);
    QCOMPARE(rebuilt.DriverName[4], QStringLiteral("Dvořák"));
    QCOMPARE(rebuilt.DriverName[5], QString());
    QCOMPARE(rebuilt.DriverName[6], QStringLiteral("Svoboda"));
    QCOMPARE(rebuilt.DriverName[99], QStringLiteral("Poslední"));

    // A ready names text of another shape is refused rather than stored.
    QString error;
    // "Novák, Jan," has 2 commas, plus 98 gives 100 commas and 101 fields. The text is refused,
    // and the stored names text stays as it was.
    QVERIFY(!f.backup->backupDriverNames(kRace, QStringLiteral("Novák, Jan,") + QString(98, u','), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(f.backup->restoreRunningRace(kRace).header.driverNames, restored.header.driverNames);
}

void RunBackupTest::restoreWithoutPassesOrIndexRow()
{
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    QVERIFY(f.backup->database().dropTable(TableNames::passBackupTableName(kRace)));
    // The index row is still open, so the race is found. The missing pass table just gives an
    // empty list instead of a failure.
    RestoredRace restored = f.backup->restoreRunningRace(kRace);
    QVERIFY(restored.raceFound);
    QVERIFY(restored.passes.isEmpty());
    RaceData data;
    // data is pre-filled with driven laps. The rebuild from an empty pass list must still report 0
    // counted passes.
    StoreFixture::drive(data, 5, 3);
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::rebuildRaceTables(restored, data);
    QCOMPARE(rebuilt.countedPasses, 0);

    // Passes without an open index row: they are read, but no race runs.
    const QString other = QStringLiteral("0703151300");
    QVERIFY(f.backup->initRunBackup(header(start + hms(0, 30, 0), other)));
    QVERIFY(f.backup->backupPass(other, pass(5, 0, 1000, start + hms(0, 30, 1))));
    QVERIFY(
        f.backup->database().exec(QStringLiteral("UPDATE aktivni SET Uzavreno = 'Ano' WHERE Cislo = ?"), { other }));
    restored = f.backup->restoreRunningRace(other);
    QVERIFY(!restored.raceFound);
    QCOMPARE(restored.passes.size(), 1);
    // Rows of a closed race are left out.
    QVERIFY(f.backup->closeRunBackup(other));
    QVERIFY(f.backup->restoreRunningRace(other).passes.isEmpty());
}

void RunBackupTest::purge_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("kept");
    // Today is 2007-03-15 on the fixture clock. A race is kept when its day is no earlier than
    // today minus the lifetime. 2006-12-15 is exactly 90 days back (16 + 31 + 28 + 15), so it
    // stays at 90 and goes at 89.
    QTest::newRow("lifetime 0: all before today") << 0 << QStringList({ "0703150900" });
    QTest::newRow("lifetime 1") << 1 << QStringList({ "0703140900", "0703150900" });
    QTest::newRow("lifetime 89") << 89 << QStringList({ "0612160900", "0703140900", "0703150900" });
    QTest::newRow("lifetime 90: the 90th day back stays")
        << 90 << QStringList({ "0612150900", "0612160900", "0703140900", "0703150900" });
}

void RunBackupTest::purge()
{
    QFETCH(int, days);
    QFETCH(QStringList, kept);
    StoreFixture f;
    const QStringList races { QStringLiteral("0612150900"), QStringLiteral("0612160900"), QStringLiteral("0703140900"),
        QStringLiteral("0703150900") };
    for (const QString &id : races) {
        // The ids are also their start times in yyMMddHHmm form. Qt reads a two-digit yy as a year
        // in the 1900s, so 100 years are added to land in the 2000s.
        const DateTimeMs start
            = lapora::fromQDateTime(QDateTime::fromString(QString(id), QStringLiteral("yyMMddHHmm")).addYears(100));
        QVERIFY(f.backup->initRunBackup(header(start, id)));
        QVERIFY(f.backup->backupPass(id, pass(1, 0, 1, start + 1)));
    }
    // An index row whose id cannot name a table is deleted without touching any table.
    QVERIFY(f.backup->database().exec(QStringLiteral("INSERT INTO aktivni (Cislo, Datum) VALUES (?, ?)"),
        { "x\"; DROP TABLE aktivni; --", "2006-01-01" }));
    QVERIFY(f.backup->purgeRunBackups(days, f.clock.now()));
    QStringList expectedTables;
    for (const QString &id : kept)
        expectedTables << QStringLiteral("R") + id << QStringLiteral("RPIT") + id;
    // The read counts of the ramps outlive every race.
    // The passings stream's table is the backup's own, never purged with a race.
    expectedTables << QStringLiteral("aktivni") << QStringLiteral("passings") << QStringLiteral("rampy");
    std::sort(expectedTables.begin(), expectedTables.end());
    QCOMPARE(f.backup->database().tableNames(), expectedTables);
    QStringList ids;
    QSqlQuery q(f.backup->database().database());
    QVERIFY(q.exec(QStringLiteral("SELECT Cislo FROM aktivni ORDER BY Cislo")));
    while (q.next())
        ids.append(q.value(0).toString());
    QCOMPARE(ids, kept);
}

void RunBackupTest::batchCommitsItsPassesWithTheReadCount()
{
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    // A second connection sees what is committed, as the next run would.
    RunBackup other(f.backup->folder());
    QVERIFY(other.open());
    auto committedPasses = [&other] {
        QList<PassBackupRow> rows;
        other.passes(kRace, &rows);
        return int(rows.size());
    };
    // replyCounts holds one count per ramp, and commitBatch's first argument is the ramp number
    // counted from 1. commitBatch(2, 5) therefore sets element 1 to 5.
    QCOMPARE(other.replyCounts(), (std::array<int, 4> {}));

    f.backup->beginBatch();
    for (int i = 0; i < 3; ++i)
        QVERIFY(f.backup->backupPass(kRace, pass(i + 1, 0, 1000 + i, start + 1000 + i)));
    QCOMPARE(committedPasses(), 0);
    QVERIFY(f.backup->commitBatch(2, 5));
    QCOMPARE(committedPasses(), 3);
    QCOMPARE(other.replyCounts(), (std::array<int, 4> { 0, 5, 0, 0 }));

    // A reply without passes keeps its count without a sync, and the sync comes back.
    f.backup->beginBatch();
    QVERIFY(f.backup->commitBatch(1, 255));
    QCOMPARE(other.replyCounts(), (std::array<int, 4> { 255, 5, 0, 0 }));
    // synchronous is back at 2 (FULL) after a commit with no passes, so the following pass writes
    // are again synced.
    QCOMPARE(f.backup->database().scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);

    // A begin inside a batch joins it and one commit ends it; a count of 0 keeps the stored one,
    // and a commit without a batch changes nothing.
    f.backup->beginBatch();
    QVERIFY(f.backup->backupPass(kRace, pass(1, 1, 30000, start + 31000)));
    f.backup->beginBatch();
    QVERIFY(f.backup->backupPass(kRace, pass(2, 1, 30000, start + 31001)));
    QCOMPARE(committedPasses(), 3);
    // The nested begin did not start a second batch. One commit publishes both passes (3 → 5) and
    // ends the batch, and count 0 leaves ramp 1 at 255.
    QVERIFY(f.backup->commitBatch(0, 0));
    QCOMPARE(committedPasses(), 5);
    QVERIFY(!f.backup->inBatch());
    // No batch is open, so the commit returns true without changing any count.
    QVERIFY(f.backup->commitBatch(1, 0));
    QCOMPARE(other.replyCounts(), (std::array<int, 4> { 255, 5, 0, 0 }));

    // A race that starts and one that is closed in the middle of a batch: their own
    // transactions are not refused, and the close is on disk at once.
    const QString next = QStringLiteral("0703151245");
    f.backup->beginBatch();
    QVERIFY(f.backup->backupPass(kRace, pass(3, 1, 30000, start + 31002)));
    // The close commits the pass still waiting in the open batch, so the other connection sees 6
    // passes and a closed race at once.
    QVERIFY(f.backup->closeRunBackup(kRace));
    QVERIFY(!other.findRunningRace(kRace, start + 1000));
    QCOMPARE(committedPasses(), 6);
    // initRunBackup for a new id works in the middle of the batch. That race's first pass is then
    // published by the commit that also sets ramp 1 to 1.
    QVERIFY(f.backup->initRunBackup(header(start + hms(0, 15, 0), next)));
    PassBackupRow first = pass(4, 0, 2000, start + hms(0, 15, 2));
    first.raceId = next;
    QVERIFY(f.backup->backupPass(next, first));
    QVERIFY(f.backup->commitBatch(1, 1));
    QList<PassBackupRow> rows;
    QVERIFY(other.passes(next, &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(other.replyCounts()[0], 1);

    // The counts outlive the program.
    f.backup->close();
    QVERIFY(f.backup->open());
    // The counts are read back from disk on open. Ramp 1 holds the last committed value 1, not
    // 255.
    QCOMPARE(f.backup->replyCounts(), (std::array<int, 4> { 1, 5, 0, 0 }));
}

void RunBackupTest::readCountsComeFromTheNewerStore_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("ramp2");
    // Ramp 1's count 7 was committed with a pass, and ramp 2's count 3 came from a reply with no
    // passes. Ramp 2 keeps 3 only when the file written last survives. Otherwise ramp 1 falls back
    // to the 7 committed with its pass, and ramp 2 to 0.
    QTest::newRow("file written last") << "intact" << 3;
    // A kill after the commit of the passes and before the file was written.
    QTest::newRow("file older than the commit") << "older" << 0;
    QTest::newRow("file damaged") << "damaged" << 0;
    QTest::newRow("file missing") << "missing" << 0;
}

void RunBackupTest::readCountsComeFromTheNewerStore()
{
    QFETCH(QString, file);
    QFETCH(int, ramp2);
    StoreFixture f;
    const DateTimeMs start = f.clock.now();
    QVERIFY(f.backup->initRunBackup(header(start)));
    const QString path = f.backup->folder() + ReadCountFile::fileName();
    auto emptyReply = [&f](int ramp, int count) {
        f.backup->beginBatch();
        QVERIFY(f.backup->commitBatch(ramp, count));
    };

    emptyReply(1, 6);
    QFile countFile(path);
    QVERIFY(countFile.open(QIODevice::ReadOnly));
    // Snapshot of the file taken while ramp 1 was at 6. Writing it back later gives a file older
    // than the pass commit that set 7.
    const QByteArray before = countFile.readAll();
    countFile.close();
    f.backup->beginBatch();
    QVERIFY(f.backup->backupPass(kRace, pass(1, 0, 1000, start + 1000)));
    QVERIFY(f.backup->commitBatch(1, 7));
    emptyReply(2, 3);
    f.backup->close();

    if (file == QLatin1String("older") || file == QLatin1String("damaged")) {
        QByteArray bytes = before;
        if (file == QLatin1String("damaged"))
            bytes[12] = char(bytes[12] ^ 0x01);
        QVERIFY(countFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        countFile.write(bytes);
        countFile.close();
    } else if (file == QLatin1String("missing")) {
        QVERIFY(QFile::remove(path));
    }

    QVERIFY(f.backup->open());
    QCOMPARE(f.backup->replyCounts(), (std::array<int, 4> { 7, ramp2, 0, 0 }));
    // The numbering goes on from the newer store: a later reply without passes wins over
    // the database's count.
    emptyReply(3, 1);
    f.backup->close();
    QVERIFY(f.backup->open());
    QCOMPARE(f.backup->replyCounts(), (std::array<int, 4> { 7, ramp2, 1, 0 }));
}

void RunBackupTest::killedBatchWriterKeepsCountAndPassesTogether()
{
    // A child process writes batches of 29 passes, each committed with the count of batches
    // so far, and reports each commit; it is killed at a random moment. The backup holds
    // whole batches only, and the count of exactly those.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/RunBackup");
    const DateTimeMs start = storeTime(2007, 3, 15, 12, 30);
    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // Child: it writes forever and reports each committed batch with one byte. It leaves through
    // _exit, with a distinct code per failure, so it never returns into the test runner or runs
    // the parent's exit handlers.
    if (child == 0) {
        ::close(pipeFds[0]);
        RunBackup backup(folder);
        if (!backup.open() || !backup.initRunBackup(header(start)))
            ::_exit(2);
        for (int batch = 1;; ++batch) {
            backup.beginBatch();
            for (int i = 0; i < 29; ++i) {
                const int n = (batch - 1) * 29 + i;
                if (!backup.backupPass(kRace, pass(1 + n % 99, n / 99, 30000 + n, start + n)))
                    ::_exit(3);
            }
            // The count is the number of batches so far, kept to 8 bits (the & 0xFF). The parent
            // checks that the stored count equals the number of whole batches on disk, modulo 256.
            if (!backup.commitBatch(1, batch & 0xFF))
                ::_exit(4);
            const char committed = 1;
            if (::write(pipeFds[1], &committed, 1) != 1)
                ::_exit(5);
        }
    }
    ::close(pipeFds[1]);
    // The parent closed its write end before reading. Once the child dies, every write end is
    // closed, so the drain after waitpid ends at end of file instead of blocking.
    int committed = 0;
    char byte = 0;
    // Kills after between 5 and 24 reported commits, so the kill lands at varying points inside a
    // batch.
    const int killAfter = 5 + int(QRandomGenerator::global()->bounded(20));
    while (committed < killAfter && ::read(pipeFds[0], &byte, 1) == 1)
        ++committed;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Reports the child sent before dying may still be queued in the pipe. They count as commits
    // the backup must hold.
    while (::read(pipeFds[0], &byte, 1) == 1)
        ++committed;
    ::close(pipeFds[0]);
    QVERIFY(WIFSIGNALED(status));

    RunBackup backup(folder);
    QVERIFY(backup.open());
    QList<PassBackupRow> passes;
    QVERIFY(backup.passes(kRace, &passes));
    QCOMPARE(passes.size() % 29, 0);
    const int batches = int(passes.size() / 29);
    // A kill between a commit and its report leaves one batch more on disk than was reported,
    // never fewer.
    QVERIFY2(batches >= committed && batches <= committed + 1,
        qPrintable(QStringLiteral("%1 batches, %2 reported").arg(batches).arg(committed)));
    QCOMPARE(backup.replyCounts()[0], batches & 0xFF);
    // lapTime encodes the write index, so this checks there are no gaps, no repeats and no
    // reordering within the kept passes.
    for (int i = 0; i < passes.size(); ++i)
        QCOMPARE(passes[i].lapTime, Ms(30000 + i));
}

void RunBackupTest::killedWriterLosesNoHandledPass()
{
    // A child process writes passes and reports each one after backupPass returned, then is
    // killed without closing anything. Every reported pass must be in the backup.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/RunBackup");
    const DateTimeMs start = storeTime(2007, 3, 15, 12, 30);
    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        RunBackup backup(folder);
        if (!backup.open() || !backup.initRunBackup(header(start)))
            ::_exit(2);
        for (int i = 0;; ++i) {
            // Pass n is kart 1 + n % 99 at lap n / 99, with lapTime 30000 + n. The lap time alone
            // identifies the write order.
            if (!backup.backupPass(kRace, pass(1 + i % 99, i / 99, 30000 + i, start + i)))
                ::_exit(3);
            const char handled = 1;
            if (::write(pipeFds[1], &handled, 1) != 1)
                ::_exit(4);
        }
    }
    ::close(pipeFds[1]);
    int handled = 0;
    char byte = 0;
    while (handled < 40 && ::read(pipeFds[0], &byte, 1) == 1)
        ++handled;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(pipeFds[0], &byte, 1) == 1)
        ++handled;
    ::close(pipeFds[0]);
    QVERIFY(WIFSIGNALED(status));
    // 40 reports were read before the kill, plus any drained after it.
    QVERIFY(handled >= 40);

    RunBackup backup(folder);
    QVERIFY(backup.open());
    QList<PassBackupRow> passes;
    QVERIFY(backup.passes(kRace, &passes));
    QVERIFY2(passes.size() >= handled, qPrintable(QStringLiteral("%1 of %2").arg(passes.size()).arg(handled)));
    // At most the one pass whose report was cut by the kill is extra; none twice, in order.
    QVERIFY(passes.size() <= handled + 1);
    for (int i = 0; i < passes.size(); ++i)
        QCOMPARE(passes[i].lapTime, Ms(30000 + i));
    // The child never closed the race, so at 5 minutes, before the 10-minute planned end, it still
    // counts as running.
    QVERIFY(backup.findRunningRace(kRace, start + hms(0, 5, 0)));
}

void RunBackupTest::servicesAtStartAndEnd()
{
    StoreFixture f;
    BackupServices services(*f.backup);
    // StoreFixture::race supplies a RaceState with a start time, duration and id.
    RaceState race = StoreFixture::race(f.clock.now(), 2);
    QVERIFY(services.initBackup(race));
    RaceData data;
    data.DriverName[1] = QStringLiteral("Eva");
    data.DriverName[99] = QStringLiteral("Zdeněk");
    QVERIFY(services.backupDriverNames(race, data));
    BackupIndexRow row;
    QVERIFY(f.backup->indexRow(race.RaceId, &row));
    // Every name is kept here, whatever the kart's laps.
    QCOMPARE(row.driverNames, QStringLiteral("Eva,") + QString(97, u',') + QStringLiteral("Zdeněk,"));
    // The planned end comes from the race's start time plus its duration.
    QCOMPARE(row.plannedEnd, race.StartTime + race.Duration);
    services.closeBackup(race.RaceId);
    QVERIFY(f.backup->indexRow(race.RaceId, &row));
    QVERIFY(row.closed);
}

// A counted lap whose write waits (a full disk) when the race is stored and its backup closed
// still owes its row of the passings stream: it is written once writing works again, while the
// race's other waiting writes are dropped.
void RunBackupTest::passingOwedAfterTheRaceIsClosed()
{
    StoreFixture f;
    BackupServices services(*f.backup);
    RaceState race = StoreFixture::race(f.clock.now(), 2);
    race.RaceId = kRace;
    QVERIFY(services.initBackup(race));
    QVERIFY(f.backup->database().exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON passings BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
    const DateTimeMs at = f.clock.now();
    QVERIFY(!services.backupPass(pass(3, 1, 31000, at + 31000)));
    QVERIFY(!services.backupPass(pass(5, 0, 4000, at + 4000))); // a zero lap: not in the stream
    // Both failed writes wait, including the lap 0 pass, even though only the counted lap would
    // add a passing row.
    QCOMPARE(services.unwrittenCount(), 2);
    QVERIFY(f.backup->passingsAfter(0, 10).isEmpty());

    services.closeBackup(kRace);
    // Closing the race drops its waiting writes, except the passing still owed by the counted lap.
    QCOMPARE(services.unwrittenCount(), 1);
    QVERIFY(f.backup->database().exec(QStringLiteral("DROP TRIGGER refuse")));
    // The next write of the next race makes the waiting one first.
    RaceState next = StoreFixture::race(f.clock.now() + 600000, 3);
    QVERIFY(services.initBackup(next));
    // The waiting passing is written when the next race's backup starts. The next race's own write
    // goes through after that.
    QCOMPARE(services.unwrittenCount(), 0);
    const QList<PassingRecord> passings = f.backup->passingsAfter(0, 10);
    QCOMPARE(passings.size(), 1);
    QCOMPARE(passings.first().kart, 3);
    QCOMPARE(passings.first().lap, 1);
    QCOMPARE(passings.first().lapTime, Ms(31000));
    // The closed race's own backup rows were not made again.
    QList<PassBackupRow> rows;
    f.backup->passes(kRace, &rows);
    // Only the stream row was made. The closed race's R table got no row for the pass that had
    // failed.
    QVERIFY(rows.isEmpty());
}

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(RunBackupTest)
#include "tst_runbackup.moc"
