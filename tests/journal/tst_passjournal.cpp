/*
 * Tests the pass journal: JournalFormat's encoding and reading of records, how it finds a torn
 * last record, and how PassJournal writes one file per day into a folder and keeps it readable.
 * init installs a ManualClock, so file names and record times follow the test's clock. PassJournal
 * is given the fixture's settings and notices later changes made to them. Opening writes an Opened
 * and a Settings record before anything else. Records written within beginReply/endReply reach the
 * file only at endReply. The helper step records carry a sequence number as their first value, so
 * sequences() can show records lost or reordered.
 */
#include "common/clock.h"
#include "common/errorlog.h"
#include "journal/journalrecord.h"
#include "journal/passjournal.h"
#include "journal/settingssnapshot.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "support/smallfilesystem.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace lapora;

namespace {

// Keeps every logged line, so a test can check the first and the last message.
struct LinesLog : ErrorLog {
    void logError(const QString &line) override { lines.append(line); }
    QStringList lines;
};

// The record time is 7 ms after the pass, and the ramp stamp one hour before it, so every time
// field differs and a swap would show.
JournalRecord passRecord(int kart, DateTimeMs at)
{
    JournalRecord r;
    r.type = JournalRecord::Type::Event;
    r.time = at + 7;
    r.event.Rampa = 1;
    r.event.Kara = quint8(kart);
    r.event.Accu = QStringLiteral("80");
    r.event.Cas = at;
    r.origin = { at + 7, at - 3600000, 3, false };
    return r;
}

// The sequence goes into both the time and the first value, and the text is non-ASCII to check
// text encoding.
JournalRecord stepRecord(qint64 sequence)
{
    JournalRecord r;
    r.type = JournalRecord::Type::Step;
    r.time = sequence;
    r.step = { RaceJournal::Step::CorrectLap, { sequence, 2, 25321 }, { QStringLiteral("Jiří Šťastný") } };
    return r;
}

// Only Step records count; Opened, Settings and Event records are skipped, and a step with no
// values reads as 0.
QList<qint64> sequences(const QList<JournalRecord> &records)
{
    QList<qint64> out;
    for (const JournalRecord &r : records)
        if (r.type == JournalRecord::Type::Step)
            out.append(r.step.values.value(0));
    return out;
}

} // namespace

class PassJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void recordsRoundTrip_data();
    void recordsRoundTrip();
    void settingsSnapshotRoundTrip();
    void tornTailIsCut_data();
    void tornTailIsCut();
    void killInTheMiddleOfWritesLosesNothingEarlier();
    void replyRecordsWaitForTheReplyEnd();
    void changedSettingsAreNotedBeforeTheNextRecord();
    void newDayNewFileAndOldFilesRemoved();
    void fullDiskLeavesNoHalfRecordAndCatchesUp();
    void unreadableFileIsKeptAside();
    void clockFarAheadRemovesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // init sets the clock to this moment again, so every test starts from it even after an earlier
    // test moved it.
    ManualClock m_clock { fromQDate(QDate(2026, 12, 14)) + hms(10, 0, 0) };
    TrackSettings m_track;
    ProgramSettings m_program;
    HardwareConfig m_hardware;
};

void PassJournalTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_clock.set(fromQDate(QDate(2026, 12, 14)) + hms(10, 0, 0));
    // The clock is installed globally; cleanup uninstalls it before the folder goes.
    Clock::install(&m_clock);
}

void PassJournalTest::cleanup()
{
    Clock::install(nullptr);
    m_dir.reset();
}

void PassJournalTest::recordsRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    // Each number from 1 to 5 is cast to Type and has to match one case of the switch below.
    for (int kind = 1; kind <= 5; ++kind)
        QTest::addRow("type %d", kind) << kind;
}

void PassJournalTest::recordsRoundTrip()
{
    QFETCH(int, kind);
    JournalRecord r;
    switch (JournalRecord::Type(kind)) {
    case JournalRecord::Type::Opened:
        r.type = JournalRecord::Type::Opened;
        r.version = QStringLiteral("3.59.0");
        break;
    case JournalRecord::Type::Settings:
        r.type = JournalRecord::Type::Settings;
        r.trackName = QStringLiteral("Hala Žďár");
        r.trackIni = QByteArray("[Hala]\nkola=20\n");
        r.programIni = QByteArray("[Global]\nCh_autostart=1\n");
        // A 3000-byte payload checks a record much longer than the others.
        r.hardwareIni = QByteArray(3000, 'x');
        break;
    case JournalRecord::Type::Event:
        r = passRecord(42, 46000000000LL);
        r.event.Start = true;
        r.event.IN4 = true;
        r.origin.manual = true;
        break;
    case JournalRecord::Type::Step:
        r = stepRecord(17);
        break;
    case JournalRecord::Type::RaceStarted:
        r.type = JournalRecord::Type::RaceStarted;
        r.raceId = QStringLiteral("2612141005");
        r.raceNumber = 12;
        r.startTime = 46000000123LL;
        break;
    }
    // Set after the switch, so it overrides the helpers' times and every kind is compared with the
    // same time.
    r.time = 46000000999LL;
    // Two copies: comparing the second shows that the first one's length was read exactly and the
    // reader landed on the next record.
    const QByteArray bytes = JournalFormat::fileHeader() + JournalFormat::encode(r) + JournalFormat::encode(r);
    const JournalFormat::ReadResult read = JournalFormat::read(bytes);
    QVERIFY(!read.badHeader);
    QVERIFY(!read.torn());
    QCOMPARE(read.records.size(), 2);
    const JournalRecord &back = read.records[1];
    QCOMPARE(back.type, r.type);
    QCOMPARE(back.time, r.time);
    QCOMPARE(back.version, r.version);
    QCOMPARE(back.trackName, r.trackName);
    QCOMPARE(back.trackIni, r.trackIni);
    QCOMPARE(back.hardwareIni, r.hardwareIni);
    QVERIFY(back.event == r.event);
    QCOMPARE(back.origin.replyTime, r.origin.replyTime);
    QCOMPARE(back.origin.rampStamp, r.origin.rampStamp);
    QCOMPARE(back.origin.readRegister, r.origin.readRegister);
    QCOMPARE(back.origin.manual, r.origin.manual);
    QCOMPARE(back.step.step, r.step.step);
    QCOMPARE(back.step.values, r.step.values);
    QCOMPARE(back.step.texts, r.step.texts);
    QCOMPARE(back.raceId, r.raceId);
    QCOMPARE(back.raceNumber, r.raceNumber);
    QCOMPARE(back.startTime, r.startTime);
}

void PassJournalTest::settingsSnapshotRoundTrip()
{
    TrackSettings track;
    track.nazev = QStringLiteral("Hala Žďár");
    track.ed_spodni_limit_kola = 27;
    track.ch_kola_limit_ignore = true;
    track.minuty = 12;
    track.names[4] = QStringLiteral("Jiří");
    ProgramSettings program;
    program.Ch_autostart = !program.Ch_autostart;
    program.ed_autostart_sekundy = 33;
    // The inventory as the program holds it: read from its file.
    HardwareConfig edited;
    edited.Rampa[1].Aktivni = true;
    edited.Rampa[1].ProPITin = true;
    const QString hwPath = m_dir->filePath(QStringLiteral("hw.ini"));
    QVERIFY(saveHardwareConfig(edited, hwPath).ok);
    const HardwareConfig hardware = loadHardwareConfig(hwPath);
    QVERIFY(hardware.Rampa[1].ProPITin);
    JournalRecord record;
    QString why;
    // On failure, capture puts the reason in why, which the message prints.
    QVERIFY2(SettingsSnapshot::capture(track, program, hardware, &record, &why), qPrintable(why));
    // Through the file format as well.
    const JournalRecord read
        = JournalFormat::read(JournalFormat::fileHeader() + JournalFormat::encode(record)).records.value(0);
    TrackSettings trackBack;
    ProgramSettings programBack;
    HardwareConfig hardwareBack;
    QVERIFY2(SettingsSnapshot::restore(read, &trackBack, &programBack, &hardwareBack, &why), qPrintable(why));
    // The record keys are not the track's settings: they come from the record rules.
    trackBack.recordTime = track.recordTime;
    trackBack.recordPresent = track.recordPresent;
    trackBack.recordText = track.recordText;
    trackBack.recordRaceNumber = track.recordRaceNumber;
    trackBack.recordHolder = track.recordHolder;
    // The whole track is compared at once, after the record fields were copied in.
    QVERIFY(trackBack == track);
    QCOMPARE(programBack.Ch_autostart, program.Ch_autostart);
    QCOMPARE(programBack.ed_autostart_sekundy, 33);
    QVERIFY(hardwareBack == hardware);
}

void PassJournalTest::tornTailIsCut_data()
{
    // Negative keeps only that many bytes of the last record, positive drops that many from its
    // end, and 0 keeps it whole.
    QTest::addColumn<int>("cutFromEnd"); // bytes of the last record left out
    QTest::addColumn<bool>("flipLastByte"); // a write that reached the disk damaged
    QTest::newRow("in the length") << -2 << false;
    QTest::newRow("after the frame") << -8 << false;
    QTest::newRow("in the payload") << 5 << false;
    QTest::newRow("one byte short") << 1 << false;
    QTest::newRow("whole but damaged") << 0 << true;
}

void PassJournalTest::tornTailIsCut()
{
    QFETCH(int, cutFromEnd);
    QFETCH(bool, flipLastByte);
    const QString path = m_dir->filePath(QStringLiteral("2026-12-14.lpj"));
    QByteArray whole = JournalFormat::fileHeader();
    for (int i = 1; i <= 5; ++i)
        whole += JournalFormat::encode(stepRecord(i));
    const QByteArray last = JournalFormat::encode(stepRecord(6));
    // cutFromEnd < 0: only that many bytes of the last record were written.
    QByteArray torn = whole + (cutFromEnd < 0 ? last.left(-cutFromEnd) : last.left(last.size() - cutFromEnd));
    if (flipLastByte)
        torn[torn.size() - 1] = char(torn.at(torn.size() - 1) ^ 0x40);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(torn);
    }
    // Reading stops after the last whole record: for example, a record cut one byte short leaves
    // steps 1 to 5.
    QCOMPARE(sequences(JournalFormat::readFile(path).records), QList<qint64>({ 1, 2, 3, 4, 5 }));

    // The next start cuts the tail and writes on behind the last whole record.
    PassJournal journal(m_dir->path(), m_track, m_program, m_hardware);
    // Opening cuts the bad tail and appends Opened and Settings behind step 5, and then step 7
    // follows; records 5 and 6 are those two.
    QVERIFY(journal.open());
    journal.engineStep(stepRecord(7).step);
    const JournalFormat::ReadResult read = JournalFormat::readFile(path);
    QVERIFY(!read.torn());
    QCOMPARE(sequences(read.records), QList<qint64>({ 1, 2, 3, 4, 5, 7 }));
    QCOMPARE(read.records[5].type, JournalRecord::Type::Opened);
    QCOMPARE(read.records[6].type, JournalRecord::Type::Settings);
}

void PassJournalTest::killInTheMiddleOfWritesLosesNothingEarlier()
{
    // A child writes numbered records as fast as it can, each one synced, and tells the parent
    // over a pipe the last number it wrote; the parent kills it at some moment.
    for (const int afterMs : { 30, 170 }) {
        // A separate folder for each delay, so the second round does not read the first round's
        // file.
        const QString folder = m_dir->filePath(QStringLiteral("kill%1").arg(afterMs));
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        // The child writes a number to the pipe only after engineStep has returned for it, so
        // every number the parent is told is already a finished record.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            PassJournal journal(folder, m_track, m_program, m_hardware);
            if (!journal.open())
                ::_exit(3);
            for (qint64 n = 1;; ++n) {
                journal.engineStep(stepRecord(n).step);
                if (::write(pipeFds[1], &n, sizeof n) != sizeof n)
                    ::_exit(4);
            }
        }
        ::close(pipeFds[1]);
        // Killed while it writes: after its first records, at some moment.
        qint64 told = 0, n = 0;
        // Waits until at least three records are reported, then sleeps, so the kill lands some
        // time after the first records.
        while (told < 3 && ::read(pipeFds[0], &n, sizeof n) == sizeof n)
            told = n;
        QTest::qSleep(afterMs);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        // Reads what is left in the pipe after the child's death, so told is the last number it
        // reported.
        while (::read(pipeFds[0], &n, sizeof n) == sizeof n)
            told = n;
        ::close(pipeFds[0]);
        QVERIFY(told > 0);

        const QString path = QDir(folder).filePath(QStringLiteral("2026-12-14.lpj"));
        // Every record the child finished is there, in order; at most the one being written
        // when it died is torn.
        const JournalFormat::ReadResult read = JournalFormat::readFile(path);
        const QList<qint64> seen = sequences(read.records);
        // The file may hold one record more than told, because the child can die between
        // engineStep and its write to the pipe.
        QVERIFY(seen.size() >= told);
        // The numbers run from 1 with no gap and no change of order.
        for (qsizetype i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], qint64(i + 1));

        // A new journal in the same folder writes on behind the surviving records, and its record
        // 1000000 comes after them with nothing torn.
        PassJournal next(folder, m_track, m_program, m_hardware);
        QVERIFY(next.open());
        next.engineStep(stepRecord(1000000).step);
        const JournalFormat::ReadResult after = JournalFormat::readFile(path);
        QVERIFY(!after.torn());
        QCOMPARE(sequences(after.records), seen + QList<qint64>({ 1000000 }));
    }
}

void PassJournalTest::replyRecordsWaitForTheReplyEnd()
{
    PassJournal journal(m_dir->path(), m_track, m_program, m_hardware);
    QVERIFY(journal.open());
    const QString path = journal.currentFile();
    journal.beginReply();
    for (int kart = 1; kart <= 29; ++kart)
        journal.noteEvent(passRecord(kart, Clock::now()).event, passRecord(kart, Clock::now()).origin);
    // While the reply is open, the file holds only Opened and Settings from open(); the 29 events
    // wait.
    QCOMPARE(JournalFormat::readFile(path).records.size(), 2);
    // endReply returns whether the held records were written.
    QVERIFY(journal.endReply());
    const JournalFormat::ReadResult read = JournalFormat::readFile(path);
    // The file has room ahead of its records, which is not a torn record.
    QVERIFY(read.paddingBytes > 0);
    QVERIFY(!read.torn());
    QCOMPARE(read.records.size(), 2 + 29);
    QCOMPARE(read.records.last().event.Kara, quint8(29));
    QCOMPARE(read.records.last().origin.readRegister, 3);
    // A closed file ends with its last record.
    journal.close();
    const JournalFormat::ReadResult closed = JournalFormat::readFile(path);
    // Closing removes the room after the records, so every byte of the file belongs to a whole
    // record.
    QCOMPARE(closed.paddingBytes, 0);
    QCOMPARE(closed.wholeBytes, closed.fileBytes);
    QCOMPARE(closed.records.size(), 31);
}

void PassJournalTest::changedSettingsAreNotedBeforeTheNextRecord()
{
    PassJournal journal(m_dir->path(), m_track, m_program, m_hardware);
    QVERIFY(journal.open());
    // m_track changes after open; the journal notes it at raceStarting, and the new Settings
    // record goes between the two steps.
    journal.engineStep(stepRecord(1).step);
    m_track.ed_spodni_limit_kola = 31;
    journal.raceStarting();
    journal.engineStep(stepRecord(2).step);
    const QList<JournalRecord> records = JournalFormat::readFile(journal.currentFile()).records;
    QList<JournalRecord::Type> types;
    for (const JournalRecord &r : records)
        types.append(r.type);
    using T = JournalRecord::Type;
    QCOMPARE(types, QList<T>({ T::Opened, T::Settings, T::Step, T::Settings, T::Step }));
    TrackSettings track;
    ProgramSettings program;
    HardwareConfig hardware;
    // Record 3 is the second Settings record, and restoring it gives the changed value of 31.
    QVERIFY(SettingsSnapshot::restore(records[3], &track, &program, &hardware));
    QCOMPARE(track.ed_spodni_limit_kola, 31);
}

void PassJournalTest::newDayNewFileAndOldFilesRemoved()
{
    const QDir dir(m_dir->path());
    // Empty files: journal names at the edge of the kept days, and one file that is not a journal
    // and must stay.
    for (const char *old : { "2025-12-13.lpj", "2025-12-14.lpj", "2026-01-10.lpj", "poznamky.txt" }) {
        QFile file(dir.filePath(QLatin1String(old)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // 500 ms before midnight, so the 1000 ms advance below crosses into the next day.
    m_clock.set(fromQDate(QDate(2026, 12, 14)) + hms(23, 59, 59, 500));
    PassJournal journal(m_dir->path(), m_track, m_program, m_hardware);
    journal.setKeepDays(365);
    QVERIFY(journal.open());
    // 365 days before 14 December 2026 is 14 December 2025: that day stays, the one before goes.
    QVERIFY(!dir.exists(QStringLiteral("2025-12-13.lpj")));
    QVERIFY(dir.exists(QStringLiteral("2025-12-14.lpj")));
    QVERIFY(dir.exists(QStringLiteral("poznamky.txt")));
    journal.engineStep(stepRecord(1).step);
    m_clock.advance(1000);
    journal.beginReply();
    journal.noteEvent(passRecord(5, Clock::now()).event, passRecord(5, Clock::now()).origin);
    QVERIFY(journal.endReply());
    // The pass after midnight opens the next day's file, and the day that was the oldest kept is
    // now over 365 days old and goes.
    QCOMPARE(QFileInfo(journal.currentFile()).fileName(), QStringLiteral("2026-12-15.lpj"));
    QVERIFY(!dir.exists(QStringLiteral("2025-12-14.lpj")));
    const QList<JournalRecord> second = JournalFormat::readFile(journal.currentFile()).records;
    // The new day's file starts with Settings and no Opened, since the program did not restart;
    // the step from before midnight stays in the earlier file.
    QCOMPARE(second.size(), 2);
    QCOMPARE(second[0].type, JournalRecord::Type::Settings);
    QCOMPARE(second[1].event.Kara, quint8(5));
    QCOMPARE(sequences(JournalFormat::readFile(dir.filePath(QStringLiteral("2026-12-14.lpj"))).records),
        QList<qint64>({ 1 }));
}

void PassJournalTest::fullDiskLeavesNoHalfRecordAndCatchesUp()
{
    // Skipped where such a file system cannot be made here.
    SmallFileSystem disk(256);
    if (!disk.available())
        QSKIP(qPrintable(disk.why()));
    LinesLog log;
    PassJournal journal(disk.path(), m_track, m_program, m_hardware);
    journal.setErrorLog(&log);
    QVERIFY(journal.open());
    const QString path = journal.currentFile();
    // Filled after open, so the opening records were written before the disk ran out.
    QVERIFY(disk.fill(0));
    qint64 n = 0;
    // 20 replies of 29 steps make 580 records; n keeps counting, so the expected list is simply 1
    // to n.
    for (int reply = 0; reply < 20; ++reply) {
        journal.beginReply();
        for (int i = 0; i < 29; ++i)
            journal.engineStep(stepRecord(++n).step);
        journal.endReply();
    }
    // behind() tells that the journal holds records it could not yet write.
    QVERIFY(journal.behind());
    QVERIFY(!log.lines.isEmpty());
    QVERIFY(log.lines.first().startsWith(QStringLiteral("Zápis deníku průjezdů se nezdařil")));
    // Whatever reached the file is whole.
    QVERIFY(!JournalFormat::readFile(path).torn());

    disk.unfill();
    // The first record after space returns also writes the ones held back: the file then holds
    // steps 1 to 581 in order.
    journal.engineStep(stepRecord(++n).step);
    QVERIFY(!journal.behind());
    const JournalFormat::ReadResult read = JournalFormat::readFile(path);
    QVERIFY(!read.torn());
    QList<qint64> expected;
    for (qint64 i = 1; i <= n; ++i)
        expected.append(i);
    QCOMPARE(sequences(read.records), expected);
    QCOMPARE(log.lines.last(), QStringLiteral("Deník průjezdů se opět zapisuje"));
}

void PassJournalTest::unreadableFileIsKeptAside()
{
    // Today's file, but not one this program reads (damaged, or of a newer program).
    const QDir dir(m_dir->path());
    // Bytes this reader does not accept as a journal file.
    const QByteArray foreign("LAPORAJ9 records of another format");
    {
        QFile file(dir.filePath(QStringLiteral("2026-12-14.lpj")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    PassJournal journal(m_dir->path(), m_track, m_program, m_hardware);
    // open() still succeeds: it moves the file aside and starts a new one with the same name.
    QVERIFY(journal.open());
    journal.engineStep(stepRecord(1).step);
    QCOMPARE(sequences(JournalFormat::readFile(journal.currentFile()).records), QList<qint64>({ 1 }));
    const QStringList aside = dir.entryList({ QStringLiteral("2026-12-14.lpj.poskozeny-*") }, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The moved-aside file keeps the original bytes unchanged.
    QCOMPARE(kept.readAll(), foreign);
}

void PassJournalTest::clockFarAheadRemovesNothing()
{
    const QDir dir(m_dir->path());
    for (const char *name : { "2026-12-10.lpj", "2026-12-11.lpj" }) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A year typed wrongly: every journal would be older than 365 days.
    QVERIFY(PassJournal::removeOld(m_dir->path(), fromQDate(QDate(2028, 12, 14)), 365).isEmpty());
    QVERIFY(dir.exists(QStringLiteral("2026-12-10.lpj")));
    // Once the days before today have a journal again, the old ones go.
    QFile recent(dir.filePath(QStringLiteral("2028-12-13.lpj")));
    QVERIFY(recent.open(QIODevice::WriteOnly));
    // With a journal for the day before present, both old files go and are returned sorted by
    // name.
    QCOMPARE(PassJournal::removeOld(m_dir->path(), fromQDate(QDate(2028, 12, 14)), 365),
        QStringList({ QStringLiteral("2026-12-10.lpj"), QStringLiteral("2026-12-11.lpj") }));
}

QTEST_GUILESS_MAIN(PassJournalTest)
#include "tst_passjournal.moc"
