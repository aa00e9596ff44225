/*
 * Tests the archive and backup command layer against a StoreFixture. Most tests first call
 * ensureTables to create the month tables, then save races or backup passes, call ArchiveCommands,
 * DatabaseOverview, BackupExport or sizeText, and compare the results. The ScriptedPrompt built in
 * a test collects every prompt the commands raise, in order, with its kind, caption, text and
 * icon. Its answer has to be scripted before the command runs. The BackupExport csv and text tests
 * need no database: they build pass rows in memory with the pass helper.
 */
#include "storefixture.h"

#include "common/sizetext.h"
#include "store/archivecommands.h"
#include "store/backupexport.h"
#include "store/databaseoverview.h"
#include "store/ensuretables.h"
#include "support/scriptedprompt.h"

#include <QTest>

using namespace lapora;

namespace {

// Only version is set, and the other fields keep their defaults; every saveRace call in these
// tests passes this value.
SaveRaceExtras extras()
{
    SaveRaceExtras e;
    e.version = QStringLiteral("3.59.0");
    return e;
}

// Times are milliseconds: in backupCsv a lapTime of 4500 prints as 00:04.500. The starter value
// goes into autostartKart, which backupDetails reads back as startedByKart. It defaults to 12.
PassBackupRow pass(int kart, int lap, Ms lapTime, DateTimeMs at, bool ignored = false, int starter = 12)
{
    PassBackupRow p;
    p.kart = kart;
    p.lapIndex = lap;
    p.lapTime = lapTime;
    p.passTime = at;
    p.ignored = ignored;
    p.autostartKart = starter;
    return p;
}

} // namespace

class StoreCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printByNumber_data();
    void printByNumber();
    void previousRace();
    void testDatabaseMessages();
    void sizeText_data();
    void sizeText();
    void databasePage();
    void backupCsv();
    void backupText();
    void backupDetails();
};

// found is the race id the command returns, or empty. message is the second prompt expected after
// the input prompt; empty means no second prompt. The fixture clock's default time is evidently 15
// March 2007 12:30, because the race saved at now is found as 0703151230.
void StoreCommandsTest::printByNumber_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << true << "0703151230"
                               << ""
                               << "";
    // Empty, letter-only and too-short answers return nothing and raise no warning.
    QTest::newRow("empty") << false << ""
                           << ""
                           << "";
    QTest::newRow("no digits") << false << "abcdef"
                               << ""
                               << "";
    QTest::newRow("three digits") << false << "703"
                                  << ""
                                  << "";
    QTest::newRow("ten digits") << false << "0703151230"
                                << "0703151230"
                                << "";
    // The nine-digit answer still reaches a month table (the row name says March 2007) but matches
    // no race. So it gets the race-not-found text, not the missing-table text.
    QTest::newRow("nine digits: March 2007") << false << "703151230"
                                             << ""
                                             << "Závod tohoto čísla nebyl v databázi nalezen";
    // No table exists for this month, so the command reports a missing database instead of a
    // missing race.
    QTest::newRow("no month table") << false << "0612011000"
                                    << ""
                                    << "Databáze k tomuto číslu závodu nebyla nalezena";
    QTest::newRow("letters in the month") << false << "07x3151230"
                                          << ""
                                          << "Databáze k tomuto číslu závodu nebyla nalezena";
    // This differs from the stored race only in the last minute digit, so the table exists but the
    // race does not.
    QTest::newRow("not stored") << false << "0703151231"
                                << ""
                                << "Závod tohoto čísla nebyl v databázi nalezen";
    // Started on 28 February, ended after midnight: stored in March's table.
    QTest::newRow("ran past the month's end") << false << "0702282355"
                                              << "0702282355"
                                              << "";
}

// Each row gets a fresh fixture. The first prompt is checked as the input prompt. A failure adds
// exactly one warning prompt after it.
void StoreCommandsTest::printByNumber()
{
    QFETCH(bool, cancel);
    QFETCH(QString, answer);
    QFETCH(QString, found);
    QFETCH(QString, message);
    StoreFixture f;
    ScriptedPrompt prompt;
    // This must run before saveRace so that data0703 exists to receive the races.
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    RaceData data;
    StoreFixture::drive(data, 1, 3);
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), StoreFixture::race(f.clock.now()), data, {}, extras()));
    // Started in February but saved into data0703. The last data row expects this id to be found,
    // so the lookup reaches a race stored in the table of the month after its start.
    QVERIFY(f.archive->saveRace(
        QStringLiteral("data0703"), StoreFixture::race(StoreFixture::at(2007, 2, 28, 23, 55)), data, {}, extras()));

    // printByNumber asks for input while it runs, so the answer must be queued first.
    prompt.answer(cancel ? Prompt::Button::Cancel : Prompt::Button::Ok, answer);
    // value_or maps "no result" to an empty string, so cancelled and failed rows compare equal to
    // "".
    QCOMPARE(ArchiveCommands::printByNumber(*f.archive).value_or(QString()), found);
    QCOMPARE(prompt.asked.first().kind, Prompt::Kind::Input);
    QCOMPARE(prompt.asked.first().caption, QStringLiteral("Vložte platné číslo závodu"));
    QCOMPARE(prompt.asked.first().text, QStringLiteral("Zadejte číslo závodu a stiskněte Enter"));
    if (message.isEmpty()) {
        QCOMPARE(prompt.asked.size(), 1);
    } else {
        // mid(1) drops the input prompt, which leaves only the warning texts.
        QCOMPARE(prompt.texts().mid(1), QStringList { message });
        QCOMPARE(prompt.asked.last().caption, QStringLiteral("Neplatné číslo"));
        QCOMPARE(prompt.asked.last().icon, Prompt::Icon::Warning);
    }
}

// The fixture clock is set to 1 April 2007 09:00, so only April races count as the current month.
void StoreCommandsTest::previousRace()
{
    StoreFixture f(StoreFixture::at(2007, 4, 1, 9, 0));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    RaceData data;
    StoreFixture::drive(data, 1, 3);
    // A race of the previous month does not count.
    QVERIFY(f.archive->saveRace(
        QStringLiteral("data0703"), StoreFixture::race(StoreFixture::at(2007, 3, 31, 20, 0)), data, {}, extras()));
    // Without an April race there is no result, and an information prompt explains why.
    QVERIFY(!ArchiveCommands::previousRace(*f.archive, f.clock.now()).has_value());
    QCOMPARE(prompt.texts(), QStringList { "V aktuálním měsíci ještě nebyl uskutečněn žádný závod" });
    QCOMPARE(prompt.asked.first().caption, QStringLiteral("Data nenalezena"));
    QCOMPARE(prompt.asked.first().icon, Prompt::Icon::Information);

    // This clears the recorded prompts so the success case can check that nothing new was asked.
    prompt.clear();
    QVERIFY(f.archive->saveRace(
        QStringLiteral("data0704"), StoreFixture::race(StoreFixture::at(2007, 4, 1, 8, 40)), data, {}, extras()));
    // Saved after the 08:40 race but started earlier. The result 0704010840 (yy MM dd hh mm of
    // 2007-04-01 08:40) shows the later start wins, not the later save.
    QVERIFY(f.archive->saveRace(
        QStringLiteral("data0704"), StoreFixture::race(StoreFixture::at(2007, 4, 1, 8, 10)), data, {}, extras()));
    QCOMPARE(
        ArchiveCommands::previousRace(*f.archive, f.clock.now()).value_or(QString()), QStringLiteral("0704010840"));
    QVERIFY(prompt.asked.isEmpty());
}

// Before ensureTables both checks fail, and each shows its own error text. Afterwards the start-up
// check succeeds without a prompt, while the command shows the OK message. That is why there are
// exactly three texts.
void StoreCommandsTest::testDatabaseMessages()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(!ArchiveCommands::testDatabaseAtStart(*f.archive, f.clock.now()));
    QVERIFY(!ArchiveCommands::testDatabaseCommand(*f.archive, f.clock.now()));
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QVERIFY(ArchiveCommands::testDatabaseAtStart(*f.archive, f.clock.now()));
    QVERIFY(ArchiveCommands::testDatabaseCommand(*f.archive, f.clock.now()));
    QCOMPARE(prompt.texts(),
        QStringList({ "Zápis a čtení v databázi neprobíhá korektně, program nemůže ukládat údaje pro jejich další "
                      "zpracování. Restartujte prosím počítač",
            "Zápis a čtení databáze neprobíhá korektně. Restartujte prosím počítač ",
            "Zápis i čtení funguje bez závad " }));
    QCOMPARE(prompt.captions(), QStringList({ "Databaze Error", "Databaze Error", "Databaze OK" }));
    QCOMPARE(prompt.asked.last().icon, Prompt::Icon::Information);
}

// Up to 1000 bytes the text is empty. From 1001 it is kB, and from 1000000 it is MB. The comma is
// the decimal separator, and the expected digits per row are exactly as listed.
void StoreCommandsTest::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "";
    QTest::newRow("1000") << qint64(1000) << "";
    QTest::newRow("1001") << qint64(1001) << "1,001 kB";
    QTest::newRow("999999") << qint64(999999) << "999,999 kB";
    QTest::newRow("1000000") << qint64(1000000) << "1,000 MB";
    QTest::newRow("12345678") << qint64(12345678) << "12,3456 MB";
    QTest::newRow("1234567890") << qint64(1234567890) << "1234,567890 MB";
}

void StoreCommandsTest::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(lapora::sizeText(bytes), text);
}

void StoreCommandsTest::databasePage()
{
    // 31 December 2007 makes ensureTables create both December and January tables.
    StoreFixture f(StoreFixture::at(2007, 12, 31, 9, 0));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    RaceData data;
    StoreFixture::drive(data, 1, 300);
    QVERIFY(f.archive->saveRace(QStringLiteral("data0712"), StoreFixture::race(f.clock.now()), data, {}, extras()));
    QVERIFY(
        f.archive->saveRace(QStringLiteral("data0712"), StoreFixture::race(f.clock.now() + 60000), data, {}, extras()));
    const QList<DatabaseOverview::Table> tables = DatabaseOverview::tables(*f.archive);
    QStringList names;
    for (const auto &t : tables)
        names.append(t.name);
    // Each month table has a PIT partner, and definice and top10 are listed too. The expected
    // order puts the uppercase PIT names first, so index 2 is data0712 and index 3 is data0801.
    QCOMPARE(names, QStringList({ "PITdata0712", "PITdata0801", "data0712", "data0801", "definice", "top10" }));

    // The two races saved one minute apart give a race count of "2". Total and size texts end in
    // kB or MB, as sizeText produces.
    const auto december = DatabaseOverview::details(*f.archive, tables.at(2));
    QVERIFY(december.total.startsWith(QStringLiteral("Databáze dohromady: ")));
    QVERIFY(december.total.endsWith(QStringLiteral(" kB")) || december.total.endsWith(QStringLiteral(" MB")));
    QCOMPARE(december.month, QStringLiteral("Prosinec 2007"));
    QCOMPARE(december.races, QStringLiteral("2"));
    if (tables.at(2).bytes >= 0) // known when SQLite offers dbstat
        QVERIFY(december.size.endsWith(QStringLiteral(" kB")) || december.size.endsWith(QStringLiteral(" MB")));
    // The January table exists but holds no races.
    QCOMPARE(DatabaseOverview::details(*f.archive, tables.at(3)).races, QStringLiteral("0"));
    QCOMPARE(DatabaseOverview::details(*f.archive, tables.at(3)).month, QStringLiteral("Leden 2008"));
    // A PIT table shows only the total.
    const auto pit = DatabaseOverview::details(*f.archive, tables.at(0));
    QCOMPARE(pit.total, december.total);
    QVERIFY(pit.month.isEmpty() && pit.races.isEmpty() && pit.size.isEmpty());
    // The month is read from the table name. Month 13 gives empty text.
    QCOMPARE(DatabaseOverview::monthText(QStringLiteral("data0703")), QStringLiteral("Březen 2007"));
    QCOMPARE(DatabaseOverview::monthText(QStringLiteral("data0713")), QString());
}

void StoreCommandsTest::backupCsv()
{
    // This is race 3 at 12:30, with a planned end ten minutes later.
    const DateTimeMs start = StoreFixture::at(2007, 3, 15, 12, 30);
    BackupIndexRow race;
    race.raceId = QStringLiteral("0703151230");
    race.raceNumber = 3;
    race.trackName = QStringLiteral("Hala");
    race.startTime = start;
    race.plannedEnd = start + hms(0, 10, 0);
    // Kart 3 has an ignored 9000 ms pass on lap 1 as well as a valid 32001 ms one. The default
    // table shows only the valid pass. Kart 3's column comes before kart 12 even though kart 12
    // passed first.
    const QList<PassBackupRow> passes { pass(12, 0, 0, start), pass(3, 0, 4500, start + 4500),
        pass(12, 1, 31250, start + 31250), pass(3, 1, 9000, start + 13500, true), pass(3, 1, 32001, start + 36501) };
    BackupExport::Options options;
    QCOMPARE(BackupExport::csv(race, passes, options),
        QStringLiteral("Výpis záznamů všech průjezdů zálohy.\n"
                       "Závod číslo;3\n"
                       "Interní číslo;0703151230\n"
                       "Trať;Hala\n"
                       "Start závodu;15.3.2007 12:30:00\n"
                       "Naplánovaný konec závodu;15.3.2007 12:40:00\n"
                       ";\n"
                       "Kolo  Kára;3;12;\n"
                       "0;00:04.500;00:00.000;\n"
                       "1;00:32.001;00:31.250;\n"));
    options.receiveTimes = true;
    options.ignoredPasses = true;
    // section(7) skips the seven header lines. Receive times print as hh:mm:ss plus hundredths, so
    // start + 36501 ms gives 12:30:36.50. The ignored section gives the count and then each
    // ignored pass with kart, time and receive time.
    QCOMPARE(BackupExport::csv(race, passes, options).section(u'\n', 7),
        QStringLiteral("Kolo  Kára;3;Přijato v;12;Přijato v;\n"
                       "0;00:04.500;12:30:04.50;00:00.000;12:30:00.00;\n"
                       "1;00:32.001;12:30:36.50;00:31.250;12:30:31.25;\n"
                       ";\n;\nIgnorované průjezdy: 1\n;\nKára;Čas;Přijato v\n"
                       "3;00:09.000;12:30:13.50\n"));
    // A kart missing from a lap leaves its cells empty.
    const QList<PassBackupRow> gap { pass(1, 0, 1000, start + 1000, false, 0), pass(2, 0, 2000, start + 2000, false, 0),
        pass(1, 1, 30000, start + 31000, false, 0) };
    options.ignoredPasses = false;
    QCOMPARE(BackupExport::csv(race, gap, options).section(u'\n', 9, 9), QStringLiteral("1;00:30.000;12:30:31.00;;;"));
    // The file name is zalohy_, then the race id, then the given extension.
    QCOMPARE(BackupExport::fileName(race.raceId, QStringLiteral(".csv")), QStringLiteral("zalohy_0703151230.csv"));
}

void StoreCommandsTest::backupText()
{
    const DateTimeMs start = StoreFixture::at(2007, 3, 15, 12, 30);
    BackupIndexRow race;
    race.raceId = QStringLiteral("0703151230");
    race.raceNumber = 3;
    race.startTime = start;
    race.plannedEnd = start + hms(0, 10, 0);
    // Kart 7 drives laps 0 to 10, kart 12 only lap 0 validly. Kart 12's lap 1 pass is ignored.
    QList<PassBackupRow> passes { pass(7, 0, 4500, start + 4500, false, 0), pass(12, 0, 5000, start + 5000, false, 0) };
    for (int lap = 1; lap <= 10; ++lap)
        passes.append(pass(7, lap, 30000 + lap, start + lap * 30000, false, 0));
    passes.append(pass(12, 1, 8000, start + 13000, true, 0));
    // The options give a table without receive-time columns but with the ignored-pass section, as
    // the lines below show.
    const QStringList lines = BackupExport::text(race, passes, { false, true }).split(u'\n');
    QCOMPARE(lines.at(1), QStringLiteral("Závod číslo:               3"));
    QCOMPARE(lines.at(6), QStringLiteral(" "));
    // Each kart column is 11 characters wide, and the dash line below matches the header's length.
    QCOMPARE(lines.at(7), QStringLiteral("Kolo  Kára   7          12         "));
    QCOMPARE(lines.at(8), QString(lines.at(7).size(), u'-'));
    QCOMPARE(lines.at(9), QStringLiteral("0            00:04.500  00:05.000  "));
    // Kart 12's only lap 1 pass is ignored, so its cell is blank padding.
    QCOMPARE(lines.at(10), QStringLiteral("1            00:30.001             "));
    QCOMPARE(lines.at(19), QStringLiteral("10           00:30.010             "));
    QCOMPARE(lines.at(22), QStringLiteral("Ignorované průjezdy: 1"));
    QCOMPARE(lines.at(24), QStringLiteral("Kára Čas         Přijato v"));
    QCOMPARE(lines.at(25), QString(28, u'-'));
    // The ignored pass at start + 13000 ms shows as received at 12:30:13.00.
    QCOMPARE(lines.at(26), QStringLiteral("12   00:08.000   12:30:13.00"));
}

void StoreCommandsTest::backupDetails()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    const QString id = QStringLiteral("0703151230");
    BackupIndexRow row;
    row.raceId = id;
    row.startTime = f.clock.now();
    row.raceDate = dateOnly(row.startTime);
    // Opening the run backup already gives an empty PIT backup. With no pit events the ramps read
    // N/A.
    QVERIFY(f.backup->initRunBackup(row));
    BackupExport::Details d = BackupExport::details(*f.backup, *f.archive, id);
    QVERIFY(!d.hasPasses);
    QVERIFY(d.pitMonthTableExists);
    QCOMPARE(d.pitMonthRows, 0);
    QVERIFY(d.pitBackupExists);
    QCOMPARE(d.pitBackupRows, 0);
    QCOMPARE(d.rampIn, QStringLiteral("N/A"));

    // Two karts take part, one of kart 3's passes is ignored and three are valid. Kart 12's pass
    // carries the default starter 12.
    for (const PassBackupRow &p : { pass(12, 0, 0, 1), pass(3, 0, 1, 2), pass(3, 1, 2, 3, true), pass(3, 1, 3, 4) })
        QVERIFY(f.backup->backupPass(id, p));
    PitEvent in;
    in.kart = 3;
    in.direction = QStringLiteral("in");
    in.ramp = 3;
    PitEvent out = in;
    out.direction = QStringLiteral("out");
    out.ramp = 4;
    QVERIFY(f.backup->backupPitEvent(id, in, 12));
    QVERIFY(f.backup->backupPitEvent(id, out, 12));
    // The third backup event is an "in" event on ramp 2. The saved race also gets this changed
    // event, so the month PIT table holds two rows against three in the backup, and rampIn reads
    // 2.
    in.ramp = 2;
    QVERIFY(f.backup->backupPitEvent(id, in, 12));
    RaceData data;
    StoreFixture::drive(data, 3, 1);
    QVERIFY(f.archive->saveRace(
        QStringLiteral("data0703"), StoreFixture::race(f.clock.now()), data, { in, out }, extras()));

    d = BackupExport::details(*f.backup, *f.archive, id);
    QVERIFY(d.hasPasses);
    QCOMPARE(d.startedByKart, 12);
    QCOMPARE(d.kartCount, 2);
    QCOMPARE(d.ignoredCount, 1);
    QCOMPARE(d.validCount, 3);
    QCOMPARE(d.pitMonthRows, 2);
    QCOMPARE(d.pitBackupRows, 3);
    QCOMPARE(d.rampIn, QStringLiteral("2"));
    QCOMPARE(d.rampOut, QStringLiteral("4"));

    // A race whose month has no PIT table.
    d = BackupExport::details(*f.backup, *f.archive, QStringLiteral("0601011000"));
    QVERIFY(!d.pitMonthTableExists);
    QVERIFY(!d.pitBackupExists);
    QVERIFY(!d.hasPasses);
}

// The class is declared in this source file with Q_OBJECT, so the moc output must be included
// after the main macro.
QTEST_GUILESS_MAIN(StoreCommandsTest)
#include "tst_storecommands.moc"
