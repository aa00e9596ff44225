/*
 * Tests how RaceArchive writes finished races into the month tables such as data0703 and their
 * PITdata tables, and how it reads them back. Each test builds a fresh StoreFixture whose clock
 * stands at 2007-03-15 12:30, as the stored id "0703151230" shows, so a race made from that clock
 * lands in data0703. The tests cover the lap and PIT rows, the repeated header columns and their
 * SQLite types, replacing and rolling back a save, and progress reporting. They also check the
 * driver names text, race numbering per day, which ids count as taken, races ending in the next
 * month, the look-ups and the database test. StoreOnlyServices sits on top of the archive for the
 * cases where the table is chosen from the race itself.
 */
#include "storefixture.h"

#include "common/drivername.h"
#include "common/fieldtext.h"
#include "race/pitlog.h"
#include "settings/tracksettings.h"
#include "store/ensuretables.h"
#include "store/saveraceobserver.h"
#include "store/sqlvalues.h"
#include "store/storeservices.h"
#include "store/tablelayouts.h"
#include "store/tablenames.h"
#include "store/unsavedrace.h"
#include "storeonlyservices.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

using namespace lapora;

namespace {

// Turns each progress callback into one text line in calls so a whole sequence can be compared at
// once. Steps are only counted, because their number depends on the rows written. progressSteps
// shows that with visible false saveRace makes no callback at all.
class RecordingObserver : public SaveRaceObserver
{
public:
    bool showsProgress() const override { return visible; }
    void progressShow(const QString &caption, const QString &text) override
    {
        calls.append(QStringLiteral("show ") + caption + u'/' + text);
    }
    void progressRange(int maximum) override { calls.append(QStringLiteral("range %1").arg(maximum)); }
    void progressText(const QString &text) override { calls.append(QStringLiteral("text ") + text); }
    void progressStep() override { ++steps; }
    void progressHide() override { calls.append(QStringLiteral("hide")); }

    bool visible = true;
    QStringList calls;
    int steps = 0;
};

// Builds the save extras from track settings with a fractional price, a currency and a note with
// padding spaces. headerFieldsOfEveryRow shows the note trimmed and cut to 15 characters ("Hala
// Brno — nov") and the price stored as the integer 1502500.
SaveRaceExtras extras(DateTimeMs now)
{
    TrackSettings track;
    track.ED_cena = 150.25;
    track.mena = QStringLiteral("Kč");
    track.poznamka = QStringLiteral("   Hala Brno — nový povrch od března  ");
    return RaceArchive::extrasFor(track, QStringLiteral("3.59.7"), now);
}

// Makes alternating pit events for kart 7: even indexes are entries and odd ones exits.
// visitNumber pairs them, so i = 0,1 give visit 1 and i = 2,3 give visit 2. Each event is one
// second after the previous one, at 12:35:i.
QList<PitEvent> pits(int count)
{
    QList<PitEvent> list;
    for (int i = 0; i < count; ++i) {
        PitEvent e;
        e.kart = 7;
        e.direction = i % 2 ? QStringLiteral("out") : QStringLiteral("in");
        e.visitNumber = i / 2 + 1;
        (i % 2 ? e.exitTime : e.entryTime) = StoreFixture::at(2007, 3, 15, 12, 35, i);
        e.status = QStringLiteral("ok");
        e.lapsSoFar = 3 + i;
        e.ramp = 2;
        list.append(e);
    }
    return list;
}

} // namespace

class RaceArchiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesOneRowPerLap_data();
    void storesOneRowPerLap();
    void headerFieldsOfEveryRow();
    void storingAgainReplacesTheRace();
    void failedSaveLeavesThePreviousRows();
    void progressSteps();
    void driverNamesText();
    void namesRoundTrip_data();
    void namesRoundTrip();
    void nextRaceNumber();
    void raceIdTaken();
    void raceEndingInTheNextMonth();
    void lookups();
    void testDatabase();
};

// Lap 0, the zero pass, has its own row, so a race whose longest kart drove n laps gives n + 1
// rows: 14 laps give 15 rows, 0 laps give 1, and 2000 laps give 2001.
void RaceArchiveTest::storesOneRowPerLap_data()
{
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("rows");
    QTest::newRow("14 laps") << 14 << 15;
    QTest::newRow("zero passes only") << 0 << 1;
    QTest::newRow("2000 laps") << 2000 << 2001;
}

void RaceArchiveTest::storesOneRowPerLap()
{
    QFETCH(int, longest);
    QFETCH(int, rows);
    StoreFixture f;
    const RaceState race = StoreFixture::race(f.clock.now());
    RaceData data;
    StoreFixture::drive(data, 1, longest);
    // Kart 5 stops at 9 laps, or sooner when longest is smaller, so the rows after its last lap
    // test the zero filling.
    StoreFixture::drive(data, 5, qMin(longest, 9));
    QString error;
    QVERIFY2(f.archive->saveRace(QStringLiteral("data0703"), race, data, {}, extras(f.clock.now()), nullptr, &error),
        qPrintable(error));
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM data0703 WHERE Cislo = ?"),
                 { race.RaceId }),
        rows);

    RaceArchive::StoredRace stored;
    QVERIFY(f.archive->loadRace(race.RaceId, QStringLiteral("data0703"), &stored, &error));
    QCOMPARE(stored.laps.size(), rows);
    for (int lap = 0; lap < rows; ++lap) {
        // The lap columns are indexed by kart number minus one: [0] is kart 1, [4] is kart 5, and
        // [98] is kart 99, which never drove.
        QCOMPARE(stored.laps[lap][0], data.lap(lap, 1));
        // Kart 5 drove 9 laps: its later rows hold zero times.
        QCOMPARE(stored.laps[lap][4], lap <= 9 ? data.lap(lap, 5) : Ms(0));
        QCOMPARE(stored.laps[lap][98], Ms(0));
    }
}

// Checks every header column against the fixture race with sequence number 4 and autostart kart
// 12, using the fixed clock and the extras.
void RaceArchiveTest::headerFieldsOfEveryRow()
{
    StoreFixture f;
    RaceState race = StoreFixture::race(f.clock.now(), 4);
    race.AutostartKart = 12;
    RaceData data;
    StoreFixture::drive(data, 12, 12);
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, data, {}, extras(f.clock.now())));

    QSqlQuery q(f.archive->database().database());
    // DISTINCT over all header columns must give a single row, which proves that each lap row
    // carries the same header.
    QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT Cislo, Posloupnost, Datum, Start, Konec, Prodleva, Kamoflage, "
                                  "Pocetkol, Delkakola, Pocetaut, Trat, Ulozil, Poznamka, Hnizdo, Ulozeno, Generace, "
                                  "Placeno FROM data0703")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0703151230"));
    QCOMPARE(q.value(1).toInt(), 4);
    QCOMPARE(q.value(2).toString(), QStringLiteral("2007-03-15"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("12:30:00.000"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("12:41:02.500"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("00:01:00.000"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("00:12:00.000"));
    QCOMPARE(q.value(7).toDouble(), 2000.0);
    QCOMPARE(q.value(8).toInt(), 350);
    QCOMPARE(q.value(9).toInt(), 99);
    QCOMPARE(q.value(10).toString(), QStringLiteral("Hala"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("Kč"));
    QCOMPARE(q.value(12).toString(), QStringLiteral("User,3.59.7"));
    QCOMPARE(q.value(13).toString(), QStringLiteral("Hala Brno — nov"));
    QCOMPARE(q.value(14).toString(), QStringLiteral("2007-03-15 12:30:00.000"));
    QCOMPARE(q.value(15).toInt(), 12);
    // The price of 150.25 is stored as the integer 1502500, that is 150.25 × 10000, and the next
    // query confirms its type is integer.
    QCOMPARE(q.value(16).toLongLong(), qint64(1502500));
    QVERIFY2(!q.next(), "every row repeats the same header");
    // Numbers are stored as numbers and texts as texts, as the other readers of the month tables
    // expect them.
    QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT typeof(Cislo), typeof(Posloupnost), typeof(Datum), typeof(Start), "
                                  "typeof(Pocetkol), typeof(Delkakola), typeof(Pocetaut), typeof(Trat), "
                                  "typeof(Generace), typeof(Placeno), typeof(F1ptime), typeof(F12ptime) "
                                  "FROM data0703")));
    QVERIFY(q.next());
    // SQLite storage classes in the order of the SELECT above. Pocetkol is real, while the
    // sequence, lap length, kart count, Generace and Placeno are integers.
    const QStringList types { "text", "integer", "text", "text", "real", "integer", "integer", "text", "integer",
        "integer", "text", "text" };
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(q.value(i).toString(), types.at(i));
    QVERIFY(!q.next());
    // An autostart kart's zero lap of 0 is stored as the empty time.
    QCOMPARE(
        f.archive->database().scalar(QStringLiteral("SELECT F12ptime FROM data0703 ORDER BY Pocitadlo")).toString(),
        QStringLiteral("00:00:05.012"));
}

// Stores an unrelated race one hour earlier with 2 pit events, then stores the main race twice.
// The second save has 10 laps and 1 pit event and must replace both the lap rows and the PIT rows
// of that race only.
void RaceArchiveTest::storingAgainReplacesTheRace()
{
    StoreFixture f;
    const RaceState race = StoreFixture::race(f.clock.now());
    const RaceState other = StoreFixture::race(f.clock.now() - hms(1, 0, 0));
    RaceData data;
    StoreFixture::drive(data, 3, 14);
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), other, data, pits(2), extras(f.clock.now())));
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, data, pits(4), extras(f.clock.now())));

    RaceData corrected;
    StoreFixture::drive(corrected, 3, 10);
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, corrected, pits(1), extras(f.clock.now())));

    // 10 laps plus the zero pass give 11 rows. Neither the earlier 15-row version nor its 4 pit
    // events may remain.
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM data0703 WHERE Cislo = ?"),
                 { race.RaceId }),
        11);
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM PITdata0703 WHERE Cislo = ?"),
                 { race.RaceId }),
        1);
    // The other race is untouched.
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM data0703 WHERE Cislo = ?"),
                 { other.RaceId }),
        15);
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM PITdata0703 WHERE Cislo = ?"),
                 { other.RaceId }),
        2);

    QList<PitEvent> stored;
    QVERIFY(f.archive->loadRacePits(other.RaceId, QStringLiteral("data0703"), &stored));
    QList<PitEvent> expected = pits(2);
    // Loaded pit events carry only the time of day of entry and exit, so the expected events are
    // reduced the same way before they are compared.
    for (PitEvent &e : expected) {
        e.entryTime = timeOfDay(e.entryTime);
        e.exitTime = timeOfDay(e.exitTime);
    }
    QCOMPARE(stored, expected);
    // A single DISTINCT value shows that every stored PIT row has Ignorovano "ne".
    QCOMPARE(f.archive->database().scalar(QStringLiteral("SELECT DISTINCT Ignorovano FROM PITdata0703")).toString(),
        QStringLiteral("ne"));
}

// The second save replaces the lap rows first and then fails on its PIT inserts. It must roll back
// to the first save's 15 rows and 2 pit events, and still hide its progress.
void RaceArchiveTest::failedSaveLeavesThePreviousRows()
{
    StoreFixture f;
    const RaceState race = StoreFixture::race(f.clock.now());
    RaceData first;
    StoreFixture::drive(first, 3, 14);
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, first, pits(2), extras(f.clock.now())));

    // The PIT inserts fail after the lap rows were replaced inside the transaction.
    QVERIFY(f.archive->database().exec(QStringLiteral(
        "CREATE TRIGGER full BEFORE INSERT ON PITdata0703 BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    RaceData second;
    StoreFixture::drive(second, 3, 20);
    RecordingObserver observer;
    QString error;
    QVERIFY(!f.archive->saveRace(
        QStringLiteral("data0703"), race, second, pits(3), extras(f.clock.now()), &observer, &error));
    QVERIFY2(error.contains(QStringLiteral("disk full")), qPrintable(error));
    QCOMPARE(observer.calls.last(), QStringLiteral("hide"));

    RaceArchive::StoredRace stored;
    QVERIFY(f.archive->loadRace(race.RaceId, QStringLiteral("data0703"), &stored));
    QCOMPARE(stored.laps.size(), 15);
    // Row 14 of kart 3 (column 2) still holds the first save's time, which the 20-lap second save
    // would have overwritten.
    QCOMPARE(stored.laps[14][2], first.lap(14, 3));
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM PITdata0703")), 2);

    // The database is usable again afterwards.
    QVERIFY(f.archive->database().exec(QStringLiteral("DROP TRIGGER full")));
    // Once the trigger is gone the same save succeeds: 20 laps plus the zero pass give 21 rows.
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, second, pits(3), extras(f.clock.now())));
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM data0703")), 21);
}

// The observer sees one show, one range per phase and one hide. The ranges are 2 for the database
// check, 5 for the data laps and 3 for the PIT events.
void RaceArchiveTest::progressSteps()
{
    StoreFixture f;
    const RaceState race = StoreFixture::race(f.clock.now());
    RaceData data;
    StoreFixture::drive(data, 1, 5);
    RecordingObserver observer;
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, data, pits(3), extras(f.clock.now()), &observer));
    QCOMPARE(observer.calls,
        QStringList({ "show Připravuji sestavu/Ukládám data do databáze", "range 2", "text Probíhá kontrola databáze",
            "range 5", "text Probíhá příprava dat pro uložení", "text Ukládám časy kol", "text Ukládám časy PIT STOP",
            "range 3", "hide" }));
    // Kept as a sum: 1 step, then 6 for the six lap rows (five laps plus the zero pass), then 3
    // for the three pit events.
    QCOMPARE(observer.steps, 1 + 6 + 3);

    // While the driver definitions window is open no progress is shown.
    RecordingObserver hidden;
    hidden.visible = false;
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, data, {}, extras(f.clock.now()), &hidden));
    QCOMPARE(hidden.calls, QStringList());
    QCOMPARE(hidden.steps, 0);
}

// archiveDriverNames puts out a name only for a kart that drove at least one lap after its zero
// pass. Kart 9, with only a zero pass, and kart 20, which never drove, are left empty. A name
// equal to the kart's own number, as for kart 7, is left empty too.
void RaceArchiveTest::driverNamesText()
{
    RaceData data;
    StoreFixture::drive(data, 1, 3);
    StoreFixture::drive(data, 3, 1);
    StoreFixture::drive(data, 7, 2);
    data.setLap(0, 9, 4000); // kart 9 made only its zero pass
    data.DriverName[1] = QStringLiteral("Novák");
    data.DriverName[3] = QStringLiteral("Dvořák");
    data.DriverName[7] = QStringLiteral("7"); // its own number
    data.DriverName[9] = QStringLiteral("Bez kola");
    data.DriverName[20] = QStringLiteral("Nejel");
    const QString text = RaceArchive::archiveDriverNames(data);
    QCOMPARE(text, QStringLiteral("Novák,,Dvořák,") + QString(96, u','));
    // The text always has 99 commas, whatever the number of names.
    QCOMPARE(text.count(u','), 99);
}

// Each name is paired with what a save and reload must give back. Quotes and SQL-like text come
// back as written. A comma, which separates the names, becomes nothing, so "Novák, Jan" gives
// "Novák Jan". A lone high surrogate left by cutting inside an emoji is dropped.
void RaceArchiveTest::namesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apostrophe") << "O'Brien"
                                << "O'Brien";
    QTest::newRow("quotes") << "\"Rychlý\" Franta"
                            << "\"Rychlý\" Franta";
    QTest::newRow("sql") << "x'); DROP TABLE data0703; --"
                         << "x'); DROP TABLE data0703; --";
    QTest::newRow("czech") << "Řehoř Šťastný"
                           << "Řehoř Šťastný";
    QTest::newRow("other letters") << "Łukasz Müller Ærø Ψ 李"
                                   << "Łukasz Müller Ærø Ψ 李";
    QTest::newRow("comma") << "Novák, Jan"
                           << "Novák Jan";
    QTest::newRow("emoji") << QString::fromUtf8("Eva 🏁") << QString::fromUtf8("Eva 🏁");
    // What a cut inside an emoji leaves: the database would merge the half with the next comma.
    QTest::newRow("half an emoji") << QString(QStringLiteral("Kateřina Nováková 1") + QChar(0xD83C))
                                   << QStringLiteral("Kateřina Nováková 1");
}

void RaceArchiveTest::namesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    StoreFixture f;
    RaceState race = StoreFixture::race(f.clock.now());
    // The expected text, cut to 20 characters, is used as the track name too, so the track column
    // gets the same round trip.
    race.TrackName = cutToLength(expected, 20);
    RaceData data;
    StoreFixture::drive(data, 2, 3);
    StoreFixture::drive(data, 3, 3);
    StoreFixture::drive(data, 99, 3);
    data.DriverName[2] = name;
    data.DriverName[3] = QStringLiteral("Dvořák");
    data.DriverName[99] = QStringLiteral("Poslední");
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, data, {}, extras(f.clock.now())));
    RaceArchive::StoredRace stored;
    QVERIFY(f.archive->loadRace(race.RaceId, QStringLiteral("data0703"), &stored));
    QCOMPARE(stored.driverNames.count(u','), 99);
    // Kart 1 did not drive and stays empty. Kart 2 has the tested name, kart 3 "Dvořák", and the
    // last field is kart 99.
    QCOMPARE(DriverName::namesFromText(stored.driverNames).mid(0, 3), QStringList({ "", expected, "Dvořák" }));
    QCOMPARE(DriverName::namesFromText(stored.driverNames).last(), QStringLiteral("Poslední"));
    QCOMPARE(stored.trackName, race.TrackName);

    // The history's rename writes a names text built the same way; one of another shape is refused.
    const QString renamed = DriverName::namesText({ QString(), name });
    QVERIFY(f.archive->updateStoredDriverNames(race.RaceId, renamed));
    QVERIFY(f.archive->loadRace(race.RaceId, QStringLiteral("data0703"), &stored));
    QCOMPARE(stored.driverNames, QStringLiteral(",") + expected + QString(98, u','));
    QString error;
    // A text with 100 commas has the wrong shape and is refused with an error, and the stored
    // names stay as they were.
    QVERIFY(!f.archive->updateStoredDriverNames(race.RaceId, QStringLiteral(",") + name + QString(99, u','), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(f.archive->loadRace(race.RaceId, QStringLiteral("data0703"), &stored));
    QCOMPARE(stored.driverNames, QStringLiteral(",") + expected + QString(98, u','));
    QVERIFY(f.archive->tableFileExists(QStringLiteral("data0703")));
}

// Race numbers count per day within a month table. Races of the 14th and 16th with high numbers do
// not raise the number for the 15th.
void RaceArchiveTest::nextRaceNumber()
{
    StoreFixture f;
    const QString table = QStringLiteral("data0703");
    bool ok = true;
    // Asked of a month table that does not exist yet, the archive itself answers 0 and clears ok.
    QCOMPARE(f.archive->nextRaceNumber(table, f.clock.now(), &ok), 0);
    QVERIFY(!ok); // the table does not exist yet

    RaceData data;
    StoreFixture::drive(data, 1, 2);
    // Races of other days, with high numbers.
    QVERIFY(f.archive->saveRace(
        table, StoreFixture::race(StoreFixture::at(2007, 3, 14, 10, 0), 17), data, {}, extras(f.clock.now())));
    QVERIFY(f.archive->saveRace(
        table, StoreFixture::race(StoreFixture::at(2007, 3, 16, 10, 0), 9), data, {}, extras(f.clock.now())));
    QCOMPARE(f.archive->nextRaceNumber(table, f.clock.now(), &ok), 1);
    QVERIFY(ok);

    const TrackSettings track;
    StoreOnlyServices services(*f.archive, track);
    // StoreOnlyServices picks the table from the date. After races 1 and 2 on the 15th it answers
    // 3. For the 16th, whose highest race is 9, it answers 10, and for the 17th it answers 1.
    QCOMPARE(services.nextRaceNumber(f.clock.now()), 1);
    QVERIFY(services.saveRace(StoreFixture::race(StoreFixture::at(2007, 3, 15, 9, 0), 1), data));
    QVERIFY(services.saveRace(StoreFixture::race(StoreFixture::at(2007, 3, 15, 9, 20), 2), data));
    QCOMPARE(services.nextRaceNumber(f.clock.now()), 3);
    QCOMPARE(services.nextRaceNumber(StoreFixture::at(2007, 3, 16, 8, 0)), 10);
    QCOMPARE(services.nextRaceNumber(StoreFixture::at(2007, 3, 17, 8, 0)), 1);
    // A month without a table yet: the first race.
    QCOMPARE(services.nextRaceNumber(StoreFixture::at(2007, 6, 1, 8, 0)), 1);

    // A table of an older program, without the index by day, gets it at its first look-up by day,
    // and the look-up goes through it (not through the whole table) with the same answer.
    const QString older = QStringLiteral("data0704");
    // Creating the table directly from the layout makes it without the index by day, as a table
    // made by an older program would be.
    QVERIFY(f.archive->database().createTable(older, TableLayouts::monthRace()));
    QVERIFY(f.archive->saveRace(
        older, StoreFixture::race(StoreFixture::at(2007, 4, 2, 10, 0), 5), data, {}, extras(f.clock.now())));
    auto indexes = [&] {
        QSqlQuery q(f.archive->database().database());
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'data0704'"));
        QStringList names;
        while (q.next())
            names.append(q.value(0).toString());
        return names;
    };
    QVERIFY(!indexes().contains(QStringLiteral("data0704_Datum")));
    QCOMPARE(f.archive->nextRaceNumber(older, StoreFixture::at(2007, 4, 2, 18, 0), &ok), 6);
    QVERIFY(ok);
    QVERIFY(indexes().contains(QStringLiteral("data0704_Datum")));
    QSqlQuery plan(f.archive->database().database());
    QVERIFY(plan.exec(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT MAX(Posloupnost) FROM data0704 WHERE Datum = '2007-04-02'")));
    QVERIFY(plan.next());
    // The fourth column of SQLite's EXPLAIN QUERY PLAN row is its detail text. It must name the
    // day index, proving that the look-up by day uses it.
    QVERIFY2(plan.value(3).toString().contains(QStringLiteral("data0704_Datum")), qPrintable(plan.value(3).toString()));
    // New tables have it from the start.
    QCOMPARE(f.archive->database()
                 .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'data0703_Datum'"))
                 .toInt(),
        1);
}

// Checks the three places that hold an id: the archive, the backup and the recovery folder. Each
// id is checked as free before it is put there.
void RaceArchiveTest::raceIdTaken()
{
    // Stored, backed up or waiting in a recovery file: each holds its id.
    StoreFixture f;
    const TrackSettings track;
    StoreOnlyServices services(*f.archive, track);
    services.setBackup(f.backup.get());
    services.setRecoveryFolder(f.dir.path());
    RaceData data;
    StoreFixture::drive(data, 1, 2);

    const RaceState stored = StoreFixture::race(StoreFixture::at(2007, 3, 15, 9, 0));
    QVERIFY(!services.raceIdTaken(stored.RaceId));
    QVERIFY(services.saveRace(stored, data));
    QVERIFY(services.raceIdTaken(stored.RaceId));

    const RaceState backedUp = StoreFixture::race(StoreFixture::at(2007, 3, 15, 9, 30));
    QVERIFY(!services.raceIdTaken(backedUp.RaceId));
    QVERIFY(f.backup->initRunBackup(backedUp));
    QVERIFY(services.raceIdTaken(backedUp.RaceId));

    const RaceState kept = StoreFixture::race(StoreFixture::at(2007, 3, 15, 10, 0));
    UnsavedRace unsaved;
    unsaved.monthTable = QStringLiteral("data0703");
    unsaved.race = kept;
    unsaved.data = data;
    // The recovery file must be named by UnsavedRace::fileName inside the recovery folder for the
    // services to find it.
    QVERIFY(unsaved.write(QDir(f.dir.path()).filePath(UnsavedRace::fileName(kept.RaceId))));
    QVERIFY(services.raceIdTaken(kept.RaceId));

    // A race one minute later than the kept one gives a different id, and that id is free.
    QVERIFY(!services.raceIdTaken(StoreFixture::race(StoreFixture::at(2007, 3, 15, 10, 1)).RaceId));
}

// The race starts at 2007-12-31 23:55 and ends at 00:06 on 1 January. It goes into data0801, the
// month of its end, with its two pit events. Its Datum and its id still come from its start.
void RaceArchiveTest::raceEndingInTheNextMonth()
{
    StoreFixture f(StoreFixture::at(2007, 12, 31, 23, 55));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    TrackSettings track;
    StoreOnlyServices services(*f.archive, track);
    const PitLog pitLog(pits(2));
    services.setPitLog(&pitLog);
    services.setVersion(QStringLiteral("3.59.1"));

    RaceState race = StoreFixture::race(f.clock.now());
    RaceData data;
    StoreFixture::drive(data, 4, 6);
    f.clock.set(StoreFixture::at(2008, 1, 1, 0, 6));
    race.EndTime = f.clock.now();
    QVERIFY(services.saveRace(race, data));
    QCOMPARE(f.archive->countRaces(QStringLiteral("data0712")), 0);
    QCOMPARE(f.archive->countRaces(QStringLiteral("data0801")), 1);
    QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM PITdata0801")), 2);
    QCOMPARE(f.archive->database().scalar(QStringLiteral("SELECT DISTINCT Datum FROM data0801")).toString(),
        QStringLiteral("2007-12-31"));
    QCOMPARE(f.archive->lastRaceId(QStringLiteral("data0801")), QStringLiteral("0712312355"));

    // Two months later without a restart: the month's tables are made when the race is stored.
    f.clock.set(StoreFixture::at(2008, 2, 3, 10, 0));
    race = StoreFixture::race(f.clock.now());
    QVERIFY(services.saveRace(race, data));
    QCOMPARE(f.archive->countRaces(QStringLiteral("data0802")), 1);
    QVERIFY(f.archive->tableFileExists(QStringLiteral("PITdata0802")));
    QVERIFY(prompt.asked.isEmpty());
}

// An empty but existing table gives an empty last id with ok set, and no races.
void RaceArchiveTest::lookups()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    const QString table = QStringLiteral("data0703");
    bool ok = false;
    QCOMPARE(f.archive->lastRaceId(table, &ok), QString());
    QVERIFY(ok);
    QCOMPARE(f.archive->countRaces(table), 0);

    RaceData data;
    StoreFixture::drive(data, 1, 2);
    QVERIFY(f.archive->saveRace(
        table, StoreFixture::race(StoreFixture::at(2007, 3, 15, 9, 0), 1), data, {}, extras(f.clock.now())));
    QVERIFY(f.archive->saveRace(
        table, StoreFixture::race(StoreFixture::at(2007, 3, 2, 18, 5), 3), data, {}, extras(f.clock.now())));
    // The last id is the race of the 15th even though the race of the 2nd was saved after it.
    // countRaces counts races, not their rows, and the PIT table has none.
    QCOMPARE(f.archive->lastRaceId(table), QStringLiteral("0703150900"));
    QCOMPARE(f.archive->countRaces(table), 2);
    QCOMPARE(f.archive->countRaces(QStringLiteral("PITdata0703")), 0);
    QVERIFY(f.archive->raceExists(QStringLiteral("0703021805"), table));
    QVERIFY(!f.archive->raceExists(QStringLiteral("0703021806"), table));
    QString error;
    // A table that does not exist makes raceExists fail with an error, and makes lastRaceId clear
    // ok.
    QVERIFY(!f.archive->raceExists(QStringLiteral("0703021805"), QStringLiteral("data0612"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(f.archive->lastRaceId(QStringLiteral("data0612"), &ok), QString());
    QVERIFY(!ok);
}

// The database test needs the month table of the given time. It writes through that table, and
// countRaces stays 0 after a test that succeeds.
void RaceArchiveTest::testDatabase()
{
    StoreFixture f;
    QVERIFY(!f.archive->testDatabase(f.clock.now())); // no month table
    QVERIFY(f.archive->createRaceTable(QStringLiteral("data0703")));
    QVERIFY(f.archive->testDatabase(f.clock.now()));
    QCOMPARE(f.archive->countRaces(QStringLiteral("data0703")), 0);
    // A table that refuses writes fails the test.
    QVERIFY(f.archive->database().exec(
        QStringLiteral("CREATE TRIGGER ro BEFORE INSERT ON data0703 BEGIN SELECT RAISE(ABORT, 'read only'); END")));
    // A trigger that refuses inserts into the month table makes the test fail.
    QVERIFY(!f.archive->testDatabase(f.clock.now()));
}

QTEST_GUILESS_MAIN(RaceArchiveTest)
#include "tst_racearchive.moc"
