/*
 * Checks RaceHistory's queries over a race archive built in a StoreFixture: the day choices of a
 * month, a month's races filtered by day and by a driver-name search, a race's details and fastest
 * lap, and the races of one calendar day wherever their month table is. Each test stores its races
 * through the local store helper, which fills a RaceData and calls the archive's saveRace, and
 * then reads them back through RaceHistory or the archive. Race ids are compared as lists, so both
 * membership and order are checked. Each id follows from the start given to store, as two digits
 * each of year, month, day, hour and minute, as in 0703151230.
 */
#include "store/storefixture.h"

#include "common/drivername.h"
#include "print/racehistory.h"
#include "store/storeservices.h"

#include <QTest>

using namespace lapora;

namespace {

// Stores a race with the given karts' lap times (lap 0 first) and names, in the month table of
// March 2007 unless told otherwise, with PIT events when given.
void store(StoreFixture &f, DateTimeMs start, int number, const QList<std::pair<int, QList<Ms>>> &karts,
    const QStringList &names = {}, const QString &monthTable = QStringLiteral("data0703"),
    const QList<PitEvent> &pits = {})
{
    // The fixture's race for this start and number; the race id that the queries later report is
    // built from it.
    RaceState race = StoreFixture::race(start, number);
    RaceData data;
    // Index 0 of each kart's list is its zero lap. PassCount counts every stored time, so a kart
    // given three times gets 3 passes: the zero pass and two laps.
    for (const auto &[kart, times] : karts) {
        for (int lap = 0; lap < times.size(); ++lap)
            data.setLap(lap, kart, times.at(lap));
        data.PassCount[kart] = int(times.size());
    }
    // Names are 1-based by kart: the first name goes to kart 1. An empty QString leaves a slot
    // unnamed, which is how a later name reaches kart 3 or 4.
    for (int i = 0; i < names.size(); ++i)
        data.DriverName[i + 1] = names.at(i);
    SaveRaceExtras extras;
    QString error;
    // A refused save fails the test and shows the archive's own error text.
    QVERIFY2(f.archive->saveRace(monthTable, race, data, pits, extras, nullptr, &error), qPrintable(error));
}

// Keeps the rows' order, so a comparison also checks the order RaceHistory returns.
QStringList ids(const QList<RaceHistory::RaceRow> &rows)
{
    QStringList list;
    for (const RaceHistory::RaceRow &r : rows)
        list.append(r.raceId);
    return list;
}

} // namespace

class TestRaceHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Leap-year rule, row by row: 2016 is divisible by 4 (29 days), 2100 is a century not
    // divisible by 400 (28), and 2000 is divisible by 400 (29).
    void days_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("February 2016") << 2016 << 2 << 29;
        QTest::newRow("February 2015") << 2015 << 2 << 28;
        QTest::newRow("February 2100") << 2100 << 2 << 28;
        QTest::newRow("February 2000") << 2000 << 2 << 29;
        QTest::newRow("April") << 2015 << 4 << 30;
        QTest::newRow("December") << 2015 << 12 << 31;
    }

    void days()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        const QStringList list = RaceHistory::dayList(year, month);
        // A placeholder comes first and then one entry per day, so February 2016 gives 30 entries,
        // the last one 29.
        QCOMPARE(list.size(), days + 1);
        QCOMPARE(list.first(), QStringLiteral(" ---"));
        QCOMPARE(list.at(1), QStringLiteral("1"));
        QCOMPARE(list.last(), QString::number(days));
    }

    // A day of 0 stands for the whole month. The stored names are Jan Novák and Lída Růžičková in
    // the first race, Pat O'Brien 100% and Petr Říha in the second, and Eva Nováková and a_b in
    // the third. Expected ids are in start order.
    void raceListAndSearch_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("raceIds");
        QTest::newRow("whole month") << 0 << QString() << QStringList { "0703151230", "0703151300", "0703161000" };
        QTest::newRow("one day") << 15 << QString() << QStringList { "0703151230", "0703151300" };
        QTest::newRow("day without races") << 17 << QString() << QStringList();
        // vák is in Novák and Nováková but in no name of the second race.
        QTest::newRow("part of a name") << 0 << QStringLiteral("vák") << QStringList { "0703151230", "0703161000" };
        // The surrounding blanks are dropped. Day 16 keeps out the first race, whose Novák would
        // also match Nov.
        QTest::newRow("part of a name, one day") << 16 << QStringLiteral("  Nov  ") << QStringList { "0703161000" };
        QTest::newRow("apostrophe") << 0 << QStringLiteral("O'Br") << QStringList { "0703151300" };
        // % and _ must match only themselves, never act as wildcards: % appears only in 100%.
        QTest::newRow("percent is plain") << 0 << QStringLiteral("%") << QStringList { "0703151300" };
        QTest::newRow("underscore is plain") << 0 << QStringLiteral("a_b") << QStringList { "0703161000" };
        // If _ stood for any one character, O_B would match the O'B in O'Brien.
        QTest::newRow("underscore matches no other letter") << 0 << QStringLiteral("O_B") << QStringList();
        // No name holds a backslash. The search must still succeed, with no rows and no error.
        QTest::newRow("backslash is plain") << 0 << QStringLiteral("\\") << QStringList();
        // Typed without care for case or accents.
        QTest::newRow("upper case with accents")
            << 0 << QStringLiteral("NOVÁK") << QStringList { "0703151230", "0703161000" };
        // Without accents, novak still finds both Novák and Nováková.
        QTest::newRow("without accents") << 0 << QStringLiteral("novak") << QStringList { "0703151230", "0703161000" };
        QTest::newRow("upper case without accents, one day")
            << 16 << QStringLiteral("NOVAKOVA") << QStringList { "0703161000" };
        QTest::newRow("háček and čárka in upper case") << 0 << QStringLiteral("ŘÍHA") << QStringList { "0703151300" };
        QTest::newRow("háček and čárka left out") << 0 << QStringLiteral("riha") << QStringList { "0703151300" };
        QTest::newRow("accent typed where the name has none")
            << 0 << QStringLiteral("Éva") << QStringList { "0703161000" };
        QTest::newRow("kroužek and háček") << 0 << QStringLiteral("RUZICKOVA") << QStringList { "0703151230" };
        // u followed by a combining ring above is the decomposed form of ů, and it must match the
        // composed ů stored in Růžičková.
        QTest::newRow("composed and decomposed") << 0 << QStringLiteral("Ru\u030Az") << QStringList { "0703151230" };
        // Folding removes only case and accents, so b never stands in for v.
        QTest::newRow("another letter is no match") << 0 << QStringLiteral("nobak") << QStringList();
    }

    void raceListAndSearch()
    {
        QFETCH(int, day);
        QFETCH(QString, search);
        QFETCH(QStringList, raceIds);
        StoreFixture f;
        // Races 1 and 2 run on day 15, the second at 13:00. Race 3 on day 16 starts the numbering
        // again at 1.
        store(f, StoreFixture::at(2007, 3, 15, 12, 30), 1, { { 1, { 5000, 30000, 31000 } }, { 2, { 5000, 30500 } } },
            { QStringLiteral("Jan Novák"), QStringLiteral("Lída Růžičková") });
        store(f, StoreFixture::at(2007, 3, 15, 13, 0), 2, { { 3, { 5000, 30000 } }, { 4, { 5000, 30100 } } },
            { QString(), QString(), QStringLiteral("Pat O'Brien 100%"), QStringLiteral("Petr Říha") });
        store(f, StoreFixture::at(2007, 3, 16, 10, 0), 1, { { 1, { 5000, 30000 } }, { 2, { 5000, 30300 } } },
            { QStringLiteral("Eva Nováková"), QStringLiteral("a_b") });
        QString error;
        // Day 0 becomes a null QDate, which the query treats as the whole month.
        const QList<RaceHistory::RaceRow> rows = RaceHistory::races(
            *f.archive, QStringLiteral("data0703"), day ? QDate(2007, 3, day) : QDate(), search, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList ids;
        for (const RaceHistory::RaceRow &r : rows)
            ids.append(r.raceId);
        QCOMPARE(ids, raceIds);
        // The row fields are checked whenever the result starts with the 12:30 race: number 1, and
        // a start given as time of day.
        if (!rows.isEmpty() && rows.first().raceId == QLatin1String("0703151230")) {
            QCOMPARE(rows.first().raceNumber, 1);
            QCOMPARE(rows.first().start, hms(12, 30, 0));
        }
        // A month without a table is empty, not an error.
        QCOMPARE(RaceHistory::races(*f.archive, QStringLiteral("data0704"), QDate(), search, &error).size(), 0);
        // The same error string is passed again, and it must stay empty for the missing table too.
        QVERIFY(error.isEmpty());
    }

    // The driver search over a month reads a summary of the races: it follows renames and new
    // races, and an archive of an older program (no summary) is summarised at its first search.
    void searchFollowsTheArchive()
    {
        StoreFixture f;
        const QString month = QStringLiteral("data0703");
        store(f, StoreFixture::at(2007, 3, 15, 12, 30), 1, { { 1, { 5000, 30000 } } }, { QStringLiteral("Jan Novák") });
        store(f, StoreFixture::at(2007, 3, 15, 13, 0), 2, { { 2, { 5000, 30000 } } },
            { QString(), QStringLiteral("Petr Říha") });
        // Query errors are only logged. A failed query then shows up as a list mismatch, with the
        // warning beside it.
        const auto found = [&](const QString &search) {
            QString error;
            const QStringList list = ids(RaceHistory::races(*f.archive, month, QDate(), search, &error));
            if (!error.isEmpty())
                qWarning() << error;
            return list;
        };
        QCOMPARE(found(QStringLiteral("novak")), QStringList { "0703151230" });

        // 99 slots with only kart 1 named. namesText turns them into the stored text that replaces
        // the race's names.
        QStringList names(99);
        names[0] = QStringLiteral("Jana Šťastná");
        QString error;
        QVERIFY2(f.archive->updateStoredDriverNames(QStringLiteral("0703151230"), DriverName::namesText(names), &error),
            qPrintable(error));
        // The old name is gone from the search as soon as the rename is stored, and the new name
        // is found without its accents.
        QCOMPARE(found(QStringLiteral("novak")), QStringList());
        QCOMPARE(found(QStringLiteral("STASTNA")), QStringList { "0703151230" });

        // As an older program left it: no summary at all.
        QVERIFY(f.archive->database().exec(QStringLiteral("DROP TABLE souhrn")));
        QVERIFY(f.archive->database().exec(QStringLiteral("DROP TABLE souhrn_mesice")));
        QCOMPARE(found(QStringLiteral("riha")), QStringList { "0703151300" });
        QCOMPARE(found(QStringLiteral("stastna")), QStringList { "0703151230" });
        // A race stored after the rebuilt summary must reach it too. RIH then matches Říha and
        // Říhová, in start order.
        store(f, StoreFixture::at(2007, 3, 16, 9, 0), 1, { { 3, { 5000, 30000 } } },
            { QString(), QString(), QStringLiteral("Petra Říhová") });
        QCOMPARE(found(QStringLiteral("RIH")), (QStringList { "0703151300", "0703160900" }));
        // The whole month without a search still lists every race.
        QCOMPARE(found(QString()).size(), 3);
    }

    void detailsAndFastestLap()
    {
        StoreFixture f;
        // Kart 4 has only its zero lap; karts 2 and 9 share the best time, kart 2 at lap 3.
        store(f, StoreFixture::at(2007, 3, 15, 12, 30), 1,
            { { 2, { 5000, 31000, 30500, 30100 } }, { 4, { 4000 } }, { 9, { 6000, 30100, 30900 } },
                { 7, { 3000, 30200 } } },
            { QString(), QStringLiteral("Adam"), QString(), QString(), QString(), QString(), QString(), QString(),
                QStringLiteral("Iva") });
        RaceHistory::Details d;
        QString error;
        QVERIFY2(RaceHistory::details(*f.archive, QStringLiteral("data0703"), QStringLiteral("0703151230"), &d, &error),
            qPrintable(error));
        // The track name is the one the fixture's race carries.
        QCOMPARE(d.trackName, QStringLiteral("Hala"));
        QList<int> karts;
        for (const auto &k : d.karts)
            karts.append(k.kart);
        // Karts come back in ascending number, not in the stored order 2, 4, 9, 7. Kart 4 is
        // listed even though it has only a zero lap.
        QCOMPARE(karts, (QList<int> { 2, 4, 7, 9 }));
        QCOMPARE(d.karts.first().name, QStringLiteral("Adam"));
        // Only Adam (kart 2) and Iva (kart 9) are named, yet the names list still has all 99
        // slots.
        QCOMPARE(d.namedCount, 2);
        QCOMPARE(d.names.size(), 99);

        const RaceHistory::FastestLap best
            = RaceHistory::fastestLap(*f.archive, QStringLiteral("data0703"), QStringLiteral("0703151230"));
        // Kart 2's lap 3 and kart 9's lap 1 are both 30.100 s. The tie goes to kart 2 although
        // kart 9 set that time in an earlier lap. The zero laps of 3 to 6 s are not counted,
        // though they are shorter.
        QCOMPARE(best.kart, 2);
        QCOMPARE(best.lap, 3);
        // The time appears as mm:ss.zzz, then the kart and lap after a carriage return.
        QCOMPARE(RaceHistory::fastestLapText(best),
            QStringLiteral("Nejrychlejší čas tohoto závodu: 00:30.100\rměla ho kára číslo: 2 v 3 kole"));

        // A race with only zero laps has no fastest lap and no message.
        store(f, StoreFixture::at(2007, 3, 15, 14, 0), 2, { { 4, { 4000 } } });
        // The second race of day 15 is found by its own id, 0703151400.
        const RaceHistory::FastestLap none
            = RaceHistory::fastestLap(*f.archive, QStringLiteral("data0703"), QStringLiteral("0703151400"));
        QVERIFY(!none.found());
        QCOMPARE(RaceHistory::fastestLapText(none), QString());
    }

    void racesOfAMonthsLastDay()
    {
        // A race that ran past midnight on 31 March is stored in April's tables with its date of
        // 31 March: the day's list and the look-up by number find it there.
        StoreFixture f;
        // The same pit event is stored with both races of day 31, so pitRaces has something to
        // find in each month table.
        PitEvent pit;
        pit.kart = 1;
        pit.direction = QStringLiteral("in");
        pit.visitNumber = 1;
        pit.entryTime = StoreFixture::at(2007, 3, 31, 23, 58);
        pit.status = QStringLiteral("ok");
        // The 20:00 race goes into March's table, the 23:55 race into April's, and the next day's
        // race into April's as well.
        store(f, StoreFixture::at(2007, 3, 31, 20, 0), 1, { { 1, { 5000, 30000 } } }, {}, QStringLiteral("data0703"),
            { pit });
        store(f, StoreFixture::at(2007, 3, 31, 23, 55), 2, { { 1, { 5000, 30000 } } }, {}, QStringLiteral("data0704"),
            { pit });
        store(f, StoreFixture::at(2007, 4, 1, 10, 0), 1, { { 1, { 5000 } } }, {}, QStringLiteral("data0704"));

        const QStringList lastDay { QStringLiteral("0703312000"), QStringLiteral("0703312355") };
        // racesOfDay takes no table. It must look in both months to return day 31's two races in
        // start order.
        QCOMPARE(ids(RaceHistory::racesOfDay(*f.archive, QDate(2007, 3, 31))), lastDay);
        QCOMPARE(ids(RaceHistory::pitRaces(*f.archive, QDate(2007, 3, 31))), lastDay);
        QCOMPARE(
            ids(RaceHistory::racesOfDay(*f.archive, QDate(2007, 4, 1))), QStringList { QStringLiteral("0704011000") });
        // A day with no races gives an empty list, not an error.
        QVERIFY(RaceHistory::racesOfDay(*f.archive, QDate(2007, 3, 30)).isEmpty());

        QCOMPARE(f.archive->monthTableHolding(QStringLiteral("0703312000")), QStringLiteral("data0703"));
        QCOMPARE(f.archive->monthTableHolding(QStringLiteral("0703312355")), QStringLiteral("data0704"));
        // Unknown: the month of its number, where the callers report it missing.
        QCOMPARE(f.archive->monthTableHolding(QStringLiteral("0703312359")), QStringLiteral("data0703"));
        // Renaming the drivers reaches the rows where the race is.
        const QString names = QStringLiteral("Nový,") + QString(98, u',');
        // Nový for kart 1 followed by 98 commas makes 99 fields. The rename goes to the race kept
        // in April's table.
        QVERIFY(f.archive->updateStoredDriverNames(QStringLiteral("0703312355"), names));
        RaceHistory::Details d;
        // The table comes from monthTableHolding, so details reads the April rows that the rename
        // reached, and namesText must match the stored text exactly.
        QVERIFY(RaceHistory::details(
            *f.archive, f.archive->monthTableHolding(QStringLiteral("0703312355")), QStringLiteral("0703312355"), &d));
        QCOMPARE(d.namesText, names);
    }
};

QTEST_GUILESS_MAIN(TestRaceHistory)
#include "tst_racehistory.moc"
