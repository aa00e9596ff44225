/*
 * Checks the store's table naming, the text forms of its date, time and money values, and the
 * startup code that creates tables, using temporary databases built by StoreFixture. The
 * data-driven cases fix how month table names come from a date or a typed race id, which names are
 * refused before any SQL runs, and how values round-trip through their SQL text. The remaining
 * cases run ensureTables and ensureTemplatesTable against fresh, pre-seeded, unopened and damaged
 * databases. They read the message boxes that ScriptedPrompt records instead of showing, so each
 * case creates its own prompt and fixture.
 */
#include "storefixture.h"

#include "store/ensuretables.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"
#include "store/tablenames.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <limits>

using namespace lapora;

// QtTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class StoreTablesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthTableNames_data();
    void monthTableNames();
    void monthTableOfRace_data();
    void monthTableOfRace();
    void unsafeNamesNeverReachSql_data();
    void unsafeNamesNeverReachSql();
    void upperCaseComparison();
    void sqlValuesRoundTrip_data();
    void sqlValuesRoundTrip();
    void layoutsCreateTheirFieldsInOrder();
    void firstStartCreatesEveryTable();
    void upperCaseTableCountsAsExisting();
    void failuresAreReportedInOrderAndStartupGoesOn();
    void startupPurgesOldDefinitionsAndBackups();
    void templatesTableOnFirstUse();
    void corruptArchiveIsNamed();
};

// Each row pairs a date with the month table for that date and for the month after. The name is
// "data" plus a two-digit year and a two-digit month, so 2007-03-15 gives data0703. The 31
// December row covers the change of year, 31 January covers a day that February does not have, and
// the 2000 and 2031 rows cover the ends of the two-digit year.
void StoreTablesTest::monthTableNames_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::newRow("march 2007") << QDate(2007, 3, 15) << "data0703"
                                << "data0704";
    QTest::newRow("31 december") << QDate(2007, 12, 31) << "data0712"
                                 << "data0801";
    QTest::newRow("31 january") << QDate(2008, 1, 31) << "data0801"
                                << "data0802";
    QTest::newRow("year 2000") << QDate(2000, 1, 1) << "data0001"
                               << "data0002";
    QTest::newRow("year 2031") << QDate(2031, 11, 30) << "data3111"
                               << "data3112";
}

void StoreTablesTest::monthTableNames()
{
    QFETCH(QDate, date);
    QFETCH(QString, current);
    QFETCH(QString, next);
    // The value is the last millisecond of the day, so any rounding into the next day would show
    // up. On 31 December it would give data0801 instead of data0712.
    const DateTimeMs value = fromQDate(date) + hms(23, 59, 59, 999);
    QCOMPARE(TableNames::monthTableName(value), current);
    QCOMPARE(TableNames::nextMonthTableName(value), next);
    // followingMonthTable works only from the name, so it has to agree with nextMonthTableName,
    // which works from the date.
    QCOMPARE(TableNames::followingMonthTable(current), next);
    QCOMPARE(TableNames::pitTableName(current), QStringLiteral("PIT") + current);
}

// A ten-character race id gives "data" plus its first four characters, for example 0703151230
// gives data0703. The nine-digit rows pin their own results. Input that is too short or not all
// digits still yields a name, but that name is not a month table and has no following table.
void StoreTablesTest::monthTableOfRace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("monthTable");
    QTest::addColumn<QString>("following"); // where a race that ran past midnight of the month's end is
    QTest::newRow("ten digits") << "0703151230"
                                << "data0703" << true << "data0704";
    QTest::newRow("nine digits, year without leading zero") << "703151230"
                                                            << "data0703" << true << "data0704";
    QTest::newRow("nine digits starting with 1") << "112151230"
                                                 << "data1112" << true << "data1201";
    QTest::newRow("2011 ten digits") << "1103151230"
                                     << "data1103" << true << "data1104";
    QTest::newRow("short") << "07"
                           << "data07" << false << "";
    QTest::newRow("letters") << "07a3151230"
                             << "data07a3" << false << "";
    QTest::newRow("quote") << "07'3151230"
                           << "data07'3" << false << "";
}

// The three checks are chained: the name built from the typed id is the input both for
// isMonthTable and for followingMonthTable.
void StoreTablesTest::monthTableOfRace()
{
    QFETCH(QString, typed);
    QFETCH(QString, table);
    QFETCH(bool, monthTable);
    QFETCH(QString, following);
    QCOMPARE(TableNames::monthTableOfRace(typed), table);
    QCOMPARE(TableNames::isMonthTable(table), monthTable);
    QCOMPARE(TableNames::followingMonthTable(table), following);
}

// Each row must be refused: a quote, a second statement, a double quote, a space, a leading digit,
// an empty name and a non-ASCII letter.
void StoreTablesTest::unsafeNamesNeverReachSql_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << "data07'3";
    QTest::newRow("statement") << "data0703; DROP TABLE top10";
    QTest::newRow("double quote") << "a\"b";
    QTest::newRow("space") << "data 0703";
    QTest::newRow("digit first") << "0703";
    QTest::newRow("empty") << "";
    QTest::newRow("czech letter") << "dataé";
}

void StoreTablesTest::unsafeNamesNeverReachSql()
{
    QFETCH(QString, name);
    // Every row gets a fresh fixture. The list of tables is taken before and after the calls, so a
    // table created under the refused name by any of them would fail the final comparison.
    StoreFixture f;
    const QStringList before = f.archive->database().tableNames();
    QVERIFY(!TableNames::isSafe(name));
    QString error;
    // A refusal has to come with a non-empty error text, not only a false result.
    QVERIFY(!f.archive->createRaceTable(name, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!f.archive->tableFileExists(name));
    // -1, not 0, is the result for a refused name. This keeps it apart from an existing table that
    // has no races.
    QCOMPARE(f.archive->countRaces(name), -1);
    QVERIFY(!f.archive->raceExists(QStringLiteral("0703151230"), name));
    QCOMPARE(f.archive->database().tableNames(), before);
}

// upper changes the ASCII letters and the Czech letters shown here. sameName must treat names that
// differ only in that case as equal, and different month numbers as different.
void StoreTablesTest::upperCaseComparison()
{
    QCOMPARE(TableNames::upper(QStringLiteral("data0712.db")), QStringLiteral("DATA0712.DB"));
    QCOMPARE(TableNames::upper(QStringLiteral("šťžľáčéěíďňóřůúý")), QStringLiteral("ŠŤŽĽÁČÉĚÍĎŇÓŘŮÚÝ"));
    // Letters outside the table stay as they are.
    QCOMPARE(TableNames::upper(QStringLiteral("äöß")), QStringLiteral("äöß"));
    QVERIFY(TableNames::sameName(QStringLiteral("DATA0712"), QStringLiteral("data0712")));
    QVERIFY(TableNames::sameName(QStringLiteral("Předlohy"), QStringLiteral("PŘEDLOHY")));
    QVERIFY(!TableNames::sameName(QStringLiteral("data0712"), QStringLiteral("data0713")));
}

// The rows cover midnight, the last millisecond of a day, and a leap day with every time field
// non-zero.
void StoreTablesTest::sqlValuesRoundTrip_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("midnight") << StoreFixture::at(2007, 12, 31);
    QTest::newRow("last ms of the day") << StoreFixture::at(2007, 12, 31, 23, 59, 59, 999);
    QTest::newRow("afternoon") << StoreFixture::at(2024, 2, 29, 14, 5, 7, 42);
}

void StoreTablesTest::sqlValuesRoundTrip()
{
    QFETCH(qint64, value);
    DateTimeMs back = 0;
    // Each value must survive formatting and parsing unchanged, down to the millisecond.
    QVERIFY(SqlValues::parseDateTime(SqlValues::dateTime(value), &back));
    QCOMPARE(back, value);
    QVERIFY(SqlValues::parseDate(SqlValues::date(value), &back));
    // parseDate gives the midnight value, so it must equal dateOnly of the original value and not
    // the original value.
    QCOMPARE(back, dateOnly(value));
    Ms t = -1;
    QVERIFY(SqlValues::parseTime(SqlValues::time(value), &t));
    QCOMPARE(t, timeOfDay(value));
    // Every field is zero-padded, and milliseconds always take three digits, so 5 ms prints as
    // ".005".
    QCOMPARE(SqlValues::time(hms(0, 1, 30, 5)), QStringLiteral("00:01:30.005"));
    QCOMPARE(SqlValues::dateTime(StoreFixture::at(2007, 3, 5, 9, 8, 7, 6)), QStringLiteral("2007-03-05 09:08:07.006"));
    // Hour 24, 30 February and an empty string must all be rejected rather than normalised.
    QVERIFY(!SqlValues::parseTime(QStringLiteral("24:00:00.000"), &t));
    QVERIFY(!SqlValues::parseDate(QStringLiteral("2007-02-30"), &back));
    QVERIFY(!SqlValues::parseDateTime(QString(), &back));
    // moneyUnits scales by 10000, so 123.45 gives 1234500. 0.1 + 0.2 is slightly above 0.3 as a
    // double but must still give exactly 3000.
    QCOMPARE(SqlValues::moneyUnits(123.45), qint64(1234500));
    QCOMPARE(SqlValues::moneyUnits(0.1 + 0.2), qint64(3000));
    // Not a number, or beyond what the column holds: never an undefined conversion.
    QCOMPARE(SqlValues::moneyUnits(std::nan("")), qint64(0));
    // Out-of-range values clamp to plus or minus 9e18, which is inside the qint64 range of about
    // 9.22e18.
    QCOMPARE(SqlValues::moneyUnits(1e300), qint64(9'000'000'000'000'000'000));
    QCOMPARE(SqlValues::moneyUnits(-std::numeric_limits<double>::infinity()), qint64(-9'000'000'000'000'000'000));
}

void StoreTablesTest::layoutsCreateTheirFieldsInOrder()
{
    StoreFixture f;
    QVERIFY(f.archive->createRaceTable(QStringLiteral("data0703")));
    QSqlQuery q(f.archive->database().database());
    QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(data0703)")));
    QStringList columns;
    while (q.next())
        columns.append(q.value(1).toString());
    // 118 columns are 1 counter, 11 race fields, 99 columns F1ptime to F99ptime at positions 12 to
    // 110, and 7 trailing fields (1 + 11 + 99 + 7 = 118).
    QCOMPARE(columns.size(), 118);
    QCOMPARE(columns.first(), QStringLiteral("Pocitadlo"));
    QCOMPARE(columns.mid(1, 11),
        QStringList({ "Cislo", "Posloupnost", "Datum", "Start", "Konec", "Prodleva", "Kamoflage", "Pocetkol",
            "Delkakola", "Pocetaut", "Trat" }));
    QCOMPARE(columns.at(12), QStringLiteral("F1ptime"));
    QCOMPARE(columns.at(110), QStringLiteral("F99ptime"));
    QCOMPARE(
        columns.mid(111), QStringList({ "Jezdci", "Ulozil", "Poznamka", "Hnizdo", "Ulozeno", "Generace", "Placeno" }));

    // The other layouts are pinned only by their field counts.
    QCOMPARE(TableLayouts::monthPit().size(), 17);
    QCOMPARE(TableLayouts::backupIndex().size(), 9);
    QCOMPARE(TableLayouts::passBackup().size(), 13);
    QCOMPARE(TableLayouts::pitBackup().size(), 13);
    QCOMPARE(TableLayouts::top10().size(), 10);
    QCOMPARE(TableLayouts::definitions().size(), 10);
    QCOMPARE(TableLayouts::templates().size(), 8);

    // The counter numbers rows in insertion order.
    QVERIFY(f.archive->database().exec(QStringLiteral("INSERT INTO data0703 (Cislo) VALUES (?)"), { "a" }));
    QVERIFY(f.archive->database().exec(QStringLiteral("INSERT INTO data0703 (Cislo) VALUES (?)"), { "b" }));
    // The second insert into a fresh table gets 2, so the counter starts at 1.
    QCOMPARE(
        f.archive->database().scalar(QStringLiteral("SELECT Pocitadlo FROM data0703 WHERE Cislo = 'b'")).toInt(), 2);
}

// Starting on 31 December 2007 must create the tables for the current month (data0712) and the
// next month (data0801), each with its PIT table. The backup database gets its three tables. The
// fourth argument is the backup lifetime in days.
void StoreTablesTest::firstStartCreatesEveryTable()
{
    StoreFixture f(StoreFixture::at(2007, 12, 31, 8, 0));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QVERIFY(prompt.asked.isEmpty());
    // The expected list is in byte order, with upper-case names first, and the comparison relies
    // on tableNames returning that order.
    QCOMPARE(f.archive->database().tableNames(),
        QStringList({ "PITdata0712", "PITdata0801", "audit", "central_identity", "central_outbox", "central_revisions",
            "data0712", "data0801", "definice", "top10" }));
    QCOMPARE(f.backup->database().tableNames(), QStringList({ "aktivni", "passings", "rampy" }));
    // The templates table is not made at startup. It is created on first use, which
    // templatesTableOnFirstUse covers.
    QVERIFY(!f.archive->tableFileExists(QStringLiteral("predlohy")));
    QVERIFY(QFile::exists(f.dir.path() + QStringLiteral("/data2/lapora.sqlite")));
    QVERIFY(QFile::exists(f.dir.path() + QStringLiteral("/RunBackup/runbackup.sqlite")));

    // A second start finds everything and creates nothing.
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QVERIFY(prompt.asked.isEmpty());
    QCOMPARE(f.archive->database().tableNames().size(), 10);
}

// A month table that already exists in upper case must satisfy ensureTables. No lower-case
// duplicate is created, and lookups by the lower-case name reach the upper-case table.
void StoreTablesTest::upperCaseTableCountsAsExisting()
{
    StoreFixture f(StoreFixture::at(2007, 12, 31, 8, 0));
    QVERIFY(f.archive->createRaceTable(QStringLiteral("DATA0712")));
    QVERIFY(f.archive->database().exec(QStringLiteral("INSERT INTO DATA0712 (Cislo) VALUES (?)"), { "0712310800" }));
    QVERIFY(f.archive->tableFileExists(QStringLiteral("data0712")));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QVERIFY(prompt.asked.isEmpty());
    const QStringList tables = f.archive->database().tableNames();
    QVERIFY(tables.contains(QStringLiteral("DATA0712")));
    QVERIFY(!tables.contains(QStringLiteral("data0712")));
    // The single row inserted under DATA0712 is counted when asking for data0712.
    QCOMPARE(f.archive->countRaces(QStringLiteral("data0712")), 1);
}

// The archive and the backup are built but never opened, so every creation fails. ensureTables
// must still try all six and report each one, in this order.
void StoreTablesTest::failuresAreReportedInOrderAndStartupGoesOn()
{
    // A database that cannot be opened refuses every creation.
    QTemporaryDir dir;
    RaceArchive archive(dir.path() + QStringLiteral("/data2"));
    RunBackup backup(dir.path() + QStringLiteral("/RunBackup"));
    ScriptedPrompt prompt;
    QVERIFY(!ensureTables(archive, backup, StoreFixture::at(2007, 3, 15), 90));
    const QStringList expected { "Nepodařilo se založit patřičnou databázi, zkontrolujte nastavení a BDE",
        "Nepodařilo se založit databázi PIT Stop, zkontrolujte nastavení a BDE",
        "Nepodařilo se založit databázi nejlepších časů měsíce, zkontrolujte nastavení a BDE",
        "Nepodařilo se založit databázi definic jezdců pro příští závody, zkontrolujte nastavení a BDE",
        "Nepodařilo se založit tabulku ručních změn (audit), zkontrolujte nastavení",
        "Nepodařilo se založit databázi Zálohování dat, zkontrolujte prosím nastavení a BDE" };
    QCOMPARE(prompt.asked.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Prompt::Request &r = prompt.asked.at(i);
        // Each message is laid out as the fixed text, then "\r" and "Databáze: " with the file,
        // then "\r" and "Důvod: " with the reason.
        QVERIFY2(r.text.startsWith(expected.at(i) + QStringLiteral("\rDatabáze: ")), qPrintable(r.text));
        // Each box names its database file and the reason.
        const QString file = i < 5 ? archive.filePath() : backup.filePath();
        QVERIFY2(r.text.contains(QDir::toNativeSeparators(file) + QStringLiteral("\rDůvod: ")), qPrintable(r.text));
        // The reason has to be the one reported by the database, never the fallback text.
        QVERIFY2(!r.text.endsWith(QStringLiteral("Důvod: neznámý")), qPrintable(r.text));
        QCOMPARE(r.caption, QStringLiteral("Databáze Erorr"));
        QCOMPARE(r.icon, Prompt::Icon::Error);
    }

    // Only the next month's table missing and refused: still reported.
    StoreFixture f;
    QVERIFY(f.archive->createRaceTable(QStringLiteral("data0703")));
    // A view of the next month's name makes its creation fail.
    QVERIFY(f.archive->database().exec(QStringLiteral("CREATE VIEW data0704 AS SELECT 1")));
    prompt.clear();
    // Only the next month's table fails. ensureTables returns false, but it shows exactly one
    // message and still creates the tables after it, as the next PIT table and the backup table
    // show.
    QVERIFY(!ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QCOMPARE(prompt.texts().size(), 1);
    QVERIFY(
        prompt.texts().first().startsWith("Nepodařilo se založit patřičnou databázi, zkontrolujte nastavení a BDE"));
    QVERIFY(f.archive->tableFileExists(QStringLiteral("PITdata0704")));
    QVERIFY(f.backup->tableFileExists(QStringLiteral("aktivni")));
}

// The clock is fixed at 2007-03-15. The first ensureTables call creates the tables, and the second
// call is the one that purges.
void StoreTablesTest::startupPurgesOldDefinitionsAndBackups()
{
    StoreFixture f(StoreFixture::at(2007, 3, 15, 8, 0));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    auto addDefinition = [&](const QDate &date) {
        QVERIFY(f.archive->database().exec(QStringLiteral("INSERT INTO definice (Datum, Posloupnost, Kara, Jmeno) "
                                                          "VALUES (?, 1, 1, 'x')"),
            { date.toString(Qt::ISODate) }));
    };
    addDefinition(QDate(2007, 2, 7)); // 36 days before
    addDefinition(QDate(2007, 2, 8)); // 35 days before: kept
    addDefinition(QDate(2007, 3, 15));

    auto addBackup = [&](const QString &id, DateTimeMs start) {
        BackupIndexRow row;
        row.raceId = id;
        row.raceNumber = 1;
        row.raceDate = dateOnly(start);
        row.startTime = start;
        row.plannedEnd = start + hms(0, 10, 0);
        QVERIFY(f.backup->initRunBackup(row));
    };
    addBackup(QStringLiteral("0703140900"), StoreFixture::at(2007, 3, 14, 9, 0));
    addBackup(QStringLiteral("0703150700"), StoreFixture::at(2007, 3, 15, 7, 0));

    // The lifetime argument of 0 applies to backups. Definitions are still cut at 35 days, so that
    // cut does not follow this argument.
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 0));
    // Two definitions remain: 2007-02-08, which is exactly 35 days before (28 days to 8 March plus
    // 7), and the one from today.
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM definice")), 2);
    QCOMPARE(
        f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM definice WHERE Datum = '2007-02-07'")), 0);
    // Lifetime 0: every backup dated before today goes, with its tables.
    QCOMPARE(f.backup->database().tableNames(),
        QStringList({ "R0703150700", "RPIT0703150700", "aktivni", "passings", "rampy" }));
    // Backups use one "R" table and one "RPIT" table per race id. Only today's race remains in
    // aktivni.
    QCOMPARE(f.count(f.backup->database(), QStringLiteral("SELECT COUNT(*) FROM aktivni")), 1);
    QVERIFY(prompt.asked.isEmpty());
}

// ensureTemplatesTable creates Predlohy on demand and succeeds again when it already exists.
// Neither call shows a prompt.
void StoreTablesTest::templatesTableOnFirstUse()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(f.archive->ensureTemplatesTable());
    QVERIFY(f.archive->tableFileExists(QStringLiteral("Predlohy")));
    QVERIFY(f.archive->ensureTemplatesTable());
    QVERIFY(prompt.asked.isEmpty());

    QTemporaryDir dir;
    // This archive is never opened, so creating the table must fail with exactly one prompt that
    // names the templates database.
    RaceArchive closed(dir.path());
    QVERIFY(!closed.ensureTemplatesTable());
    QCOMPARE(prompt.texts().size(), 1);
    QVERIFY(prompt.texts().first().startsWith(
        "Nepodařilo se založit databázi tiskových předloh, zkontrolujte nastavení a BDE\rDatabáze: "));
    QCOMPARE(prompt.captions(), QStringList({ "Databáze Erorr" }));
}

// A damaged archive file: the message says which file and what SQLite found.
void StoreTablesTest::corruptArchiveIsNamed()
{
    // The archive file is filled with plain text before it is opened, so SQLite finds a file that
    // is not a database.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("data2"));
    RaceArchive archive(dir.path() + QStringLiteral("/data2"));
    {
        // The inner scope closes the file, so its 6200 bytes (31 characters written 200 times) are
        // on disk before the archive opens it.
        QFile file(archive.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("This is not a database at all. ").repeated(200));
    }
    RunBackup backup(dir.path() + QStringLiteral("/RunBackup"));
    archive.open();
    QVERIFY(backup.open());
    ScriptedPrompt prompt;
    // The prompt text must carry both the native path of the file and the reason SQLite gives.
    QVERIFY(!ensureTables(archive, backup, StoreFixture::at(2007, 3, 15), 90));
    QVERIFY(!prompt.asked.isEmpty());
    const QString text = prompt.texts().first();
    QVERIFY2(text.contains(QDir::toNativeSeparators(archive.filePath())), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("not a database")), qPrintable(text));
}

// The guiless main runs these cases without a widget application.
QTEST_GUILESS_MAIN(StoreTablesTest)
#include "tst_storetables.moc"
