/*
 * Tests the data behind the main print, the result list, the PIT print and the lap-sheet exports
 * by comparing the strings they produce, with no printer involved. RaceBuilder assembles a
 * RaceArchive::StoredRace in which every lap row holds 99 kart entries, and kart() writes into
 * column kart - 1. Each test builds a race, passes it with PrintSettings and a request to
 * MainPrint, ResultList, PitPrint or LapSheets, and reads the resulting ReportSection through its
 * parameters and rows by fixed index. The helpers column() and rowOf() find cells by position or
 * by first-cell label. The settings test round-trips through ini files in a temporary directory.
 */
#include "common/drivername.h"
#include "print/lapsheets.h"
#include "print/mainprint.h"
#include "print/otherprints.h"

#include "common/inifile.h"

#include "common/timetext.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QTest>

using lapora::Ms;

namespace {

// A stored race of `laps` lap rows (lap 0 included); kart k gets the given lap times.
struct RaceBuilder {
    // Tests change this race directly after building it, for example its virtualDuration or
    // driverNames, so its fields are public on purpose.
    RaceArchive::StoredRace race;

    // Row 0 holds the zero lap, so the default of 20 rows leaves room for at most 19 laps per
    // kart. Every entry starts at 0, and a kart whose lap-1 entry stays 0 is not printed, as
    // columnOrderByFastestLap checks.
    explicit RaceBuilder(int laps = 20)
    {
        race.raceId = QStringLiteral("2612131405");
        race.raceNumber = 7;
        race.raceDate = lapora::fromQDate(QDate(2026, 12, 13));
        race.start = lapora::hms(14, 5, 0);
        // End 14:16:30 less the one-minute cool-down gives the printed end 14:15:30 and a duration
        // of 0:10:30, as headerParameters expects.
        race.end = lapora::hms(14, 16, 30);
        race.coolDown = lapora::hms(0, 1, 0);
        race.lapLength = 200;
        race.trackName = QStringLiteral("Hala");
        for (int i = 0; i < laps; ++i)
            race.laps.append(QList<Ms>(99, 0));
    }
    // Preconditions: kart is in 1..99, and times.size() is below the row count, because the list
    // is indexed with no bounds check. A zeroLap of 0 stands for an autostart kart with no zero
    // lap.
    RaceBuilder &kart(int kart, Ms zeroLap, const QList<Ms> &times)
    {
        race.laps[0][kart - 1] = zeroLap;
        // Lap i + 1 is written because row 0 is reserved for the zero lap.
        for (int i = 0; i < times.size(); ++i)
            race.laps[i + 1][kart - 1] = times.at(i);
        return *this;
    }
    // n laps of `base` + kart ms each, the best lap (base - 100 + kart) at lap `bestAt`.
    RaceBuilder &even(int kart, int n, Ms base, int bestAt = 1)
    {
        // Example: even(3, 2, 40000) gives laps 39903 and 40003 with a zero lap of 5000. Adding
        // the kart number makes every kart's best lap distinct and in ascending order, 1 fastest.
        QList<Ms> t;
        for (int i = 1; i <= n; ++i)
            t.append(i == bestAt ? base - 100 + kart : base + kart);
        // this-> is needed here because the int parameter named kart hides the member function of
        // the same name.
        return this->kart(kart, 5000, t);
    }
};

// value(c) returns an empty string for rows shorter than c + 1, so ragged rows add "" to the
// result instead of failing.
QStringList column(const ReportSection &s, int c)
{
    QStringList out;
    for (const QStringList &row : s.rows)
        out.append(row.value(c));
    return out;
}

// Only the first cell is compared and the first match wins; -1 means no row carries the label.
int rowOf(const ReportSection &s, const QString &label)
{
    for (int i = 0; i < s.rows.size(); ++i)
        if (s.rows.at(i).value(0) == label)
            return i;
    return -1;
}

} // namespace

// The data of the main print, the result list and the PIT print, without a printer.
class TestPrintData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // perPage lists how many karts land on each page. With allPages false ("preview") only the
    // first page is built. For 99 karts in 20 columns this gives four full pages and 99 - 80 = 19
    // on the last.
    void kartsFillPagesOfColumns_data()
    {
        QTest::addColumn<int>("karts");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("allPages");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("12 in 5") << 12 << 5 << true << QList<int> { 5, 5, 2 };
        QTest::newRow("12 in 5, preview") << 12 << 5 << false << QList<int> { 5 };
        QTest::newRow("5 in 5") << 5 << 5 << true << QList<int> { 5 };
        QTest::newRow("3 in 14") << 3 << 14 << true << QList<int> { 3 };
        QTest::newRow("99 in 20") << 99 << 20 << true << QList<int> { 20, 20, 20, 20, 19 };
    }

    // Page parameters are read by fixed index: 5 is the kart count of the whole print, 10 and 11
    // are the page number and page count, 12 is the heading, and from 13 there is one slot per
    // column.
    void kartsFillPagesOfColumns()
    {
        QFETCH(int, karts);
        QFETCH(int, columns);
        QFETCH(bool, allPages);
        QFETCH(QList<int>, perPage);
        RaceBuilder b;
        for (int k = 1; k <= karts; ++k)
            b.even(k, 3, 40000);
        MainPrint::Request request;
        request.columns = columns;
        request.allPages = allPages;
        const QList<ReportSection> sections = MainPrint::build(b.race, PrintSettings(), request);
        QCOMPARE(sections.size(), perPage.size());
        // Ascending kart numbers per page hold whatever order the build uses, because even() makes
        // every kart's best lap grow with its number.
        int nextKart = 1;
        for (int page = 0; page < sections.size(); ++page) {
            const ReportSection &s = sections.at(page);
            QCOMPARE(s.fields.size(), columns + 1);
            QCOMPARE(s.parameters.at(10), QString::number(page + 1)); // "Stránka:" n
            QCOMPARE(s.parameters.at(11), QString::number(perPage.size())); // "/" m
            QCOMPARE(s.parameters.at(5), QString::number(karts)); // karts of the whole print
            QCOMPARE(s.parameters.at(12), QStringLiteral("Kolo  Jezdec/Kára"));
            for (int i = 0; i < columns; ++i)
                QCOMPARE(s.parameters.at(13 + i), i < perPage.at(page) ? QString::number(nextKart + i) : QString());
            nextKart += perPage.at(page);
            // Advertising, race id, record, the race page's address and its short form.
            QCOMPARE(s.parameters.size(), 13 + columns + 5);
        }
    }

    // The expected list covers all 23 parameters: 13 fixed ones, five kart slots because the
    // default gives five columns (only "3" filled), then advertising, race id, record, address and
    // short address. Index 5 is "1" because only kart 3 has laps.
    void headerParameters()
    {
        RaceBuilder b;
        b.even(3, 2, 40000);
        // A virtual duration of 0 leaves the real duration, start to end less cool-down, in slot
        // 9.
        b.race.virtualDuration = 0;
        PrintSettings settings;
        settings.ED_LINE2 = QStringLiteral("Druhý řádek");
        settings.ch_reklama = true;
        settings.M_zaver = QStringLiteral("Reklama");
        MainPrint::Request request;
        request.raceId = QStringLiteral("2612131405");
        // 40000 - 97 = 39903 is kart 3's best lap from even(), printed as "00:39.903" in slot 20.
        request.record.time = 40000 - 97;
        request.page = { QStringLiteral("https://v.example.cz/zavod/A/2612131405"),
            QStringLiteral("v.example.cz/zavod/A/2612131405") };
        const ReportSection s = MainPrint::build(b.race, settings, request).first();
        const QStringList expected { QStringLiteral("Motokáry"), QStringLiteral("Druhý řádek"), QStringLiteral("7"),
            QStringLiteral("13.12.2026"), QStringLiteral("Hala"), QStringLiteral("1"), QStringLiteral("200"),
            QStringLiteral("14:05:00"), QStringLiteral("14:15:30"), QStringLiteral("0:10:30"), QStringLiteral("1"),
            QStringLiteral("1"), QStringLiteral("Kolo  Jezdec/Kára"), QStringLiteral("3"), QString(), QString(),
            QString(), QString(), QStringLiteral("Reklama"), QStringLiteral("2612131405"), QStringLiteral("00:39.903"),
            QStringLiteral("https://v.example.cz/zavod/A/2612131405"),
            QStringLiteral("v.example.cz/zavod/A/2612131405") };
        QCOMPARE(s.parameters, expected);
        // A virtual duration replaces the real one; the advertising slot stays when it is off.
        b.race.virtualDuration = lapora::hms(0, 12, 0);
        settings.ch_reklama = false;
        const ReportSection v = MainPrint::build(b.race, settings, request).first();
        // The advertising slot 18 is emptied, not removed, so the race id stays at 19.
        QCOMPARE(v.parameters.at(9), QStringLiteral("0:12:00"));
        QCOMPARE(v.parameters.at(18), QString());
        QCOMPARE(v.parameters.at(19), QStringLiteral("2612131405"));
    }

    // Best laps: kart 11 39999, kart 5 40200, kart 2 40500, kart 9 40500. Sorted by fastest lap
    // this gives 11, 5, 2, 9, with the tie settled by kart number. Kart 12 has no lap 1 and is
    // dropped from both orders.
    void columnOrderByFastestLap()
    {
        RaceBuilder b;
        b.kart(2, 5000, { 41000, 40500 });
        b.kart(5, 5000, { 40200, 40900 });
        b.kart(9, 5000, { 40500, 41000 }); // ties with kart 2: kart order
        b.kart(11, 5000, { 39999 });
        b.kart(12, 5000, {}); // no lap 1: not printed
        PrintSettings settings;
        // This value makes build() use the fastest-lap order that printedKarts(race, true)
        // returns.
        settings.R_poradi_sloupcu = 1;
        QList<int> order;
        for (const MainPrint::Kart &k : MainPrint::printedKarts(b.race, true))
            order.append(k.kart);
        QCOMPARE(order, (QList<int> { 11, 5, 2, 9 }));
        order.clear();
        for (const MainPrint::Kart &k : MainPrint::printedKarts(b.race, false))
            order.append(k.kart);
        QCOMPARE(order, (QList<int> { 2, 5, 9, 11 }));
        const ReportSection s = MainPrint::build(b.race, settings, MainPrint::Request()).first();
        // Four printed karts in five columns leave the fifth slot empty.
        QCOMPARE(s.parameters.mid(13, 5), (QStringList { "11", "5", "2", "9", "" }));
        const int best = rowOf(s, QStringLiteral("Nejrychlejší kolo"));
        // The row after the label gives the lap on which each column's best came: kart 2's 40500
        // is its lap 2. The next row gives that lap's time.
        QCOMPARE(s.rows.at(best).mid(1, 4), (QStringList { "1", "1", "2", "1" }));
        QCOMPARE(s.rows.at(best + 1).mid(1, 4), (QStringList { "00:39.999", "00:40.200", "00:40.500", "00:40.500" }));
    }

    void lapRows_data()
    {
        QTest::addColumn<int>("zeroLaps"); // R_tisk_0_kol
        QTest::addColumn<int>("round"); // R_Round
        QTest::addColumn<QStringList>("lapColumn");
        QTest::addColumn<QStringList>("autostartColumn");
        QTest::addColumn<QStringList>("otherColumn");
        // Hundredths are cut, not rounded: 41005 prints as "00:41.00" and 40999 as "00:40.99". Lap
        // rows stop at the longest kart's last lap (kart 4, lap 3) and are followed by one empty
        // row before the summary.
        QTest::newRow("from lap 0, thousandths")
            << 0 << 1 << QStringList { "0", "1", "2", "3", "" }
            << QStringList { "00:00.000", "00:41.005", "00:40.999", "", "" }
            << QStringList { "00:05.000", "00:42.120", "00:42.000", "00:41.500", "" };
        QTest::newRow("from lap 1, hundredths")
            << 1 << 0 << QStringList { "1", "2", "3", "" } << QStringList { "00:41.00", "00:40.99", "", "" }
            << QStringList { "00:42.12", "00:42.00", "00:41.50", "" };
    }

    void lapRows()
    {
        QFETCH(int, zeroLaps);
        QFETCH(int, round);
        QFETCH(QStringList, lapColumn);
        QFETCH(QStringList, autostartColumn);
        QFETCH(QStringList, otherColumn);
        RaceBuilder b;
        // With the zero lap shown, kart 1's 0 prints as "00:00.000", not as an empty cell.
        b.kart(1, 0, { 41005, 40999 }); // the autostart kart: no zero lap
        b.kart(4, 5000, { 42120, 42000, 41500 });
        PrintSettings settings;
        settings.R_tisk_0_kol = zeroLaps;
        settings.R_Round = round;
        const ReportSection s = MainPrint::build(b.race, settings, MainPrint::Request()).first();
        const int summary = rowOf(s, QStringLiteral("Nejrychlejší kolo"));
        QCOMPARE(column(s, 0).mid(0, summary), lapColumn);
        QCOMPARE(column(s, 1).mid(0, summary), autostartColumn);
        QCOMPARE(column(s, 2).mid(0, summary), otherColumn);
        // Without lap rows the summary comes first.
        MainPrint::Request noLaps;
        // Only the lap rows are dropped; the summary block still comes out.
        noLaps.withLaps = false;
        QCOMPARE(MainPrint::build(b.race, settings, noLaps).first().rows.first().first(),
            QStringLiteral("Nejrychlejší kolo"));
    }

    // Worked speed: 200 m in 41.005 s is 0.2 / 41.005 * 3600 = 17.559 km/h, shown as "17,56".
    // Distance counts laps after the zero lap: 2 * 200 m = 0,40 km for kart 1 and 0,20 km for kart
    // 2.
    void summaryRows()
    {
        RaceBuilder b;
        b.kart(1, 5000, { 41005, 41500 });
        b.kart(2, 5000, { 40010 });
        PrintSettings settings;
        settings.R_Round = 0;
        settings.ch_rekord = true;
        settings.ch_rekord_ano = true;
        MainPrint::Request request;
        // The last field set to true gives "Ano" in the "Z tohoto závodu" row, and the holder's
        // name is shown next to the record time.
        request.record = { 40010, lapora::hms(0, 0, 10), QStringLiteral("Jan Novák"), true };
        ReportSection s = MainPrint::build(b.race, settings, request).first();
        const QList<QStringList> tail = s.rows.mid(rowOf(s, QStringLiteral("Nejrychlejší kolo")));
        QCOMPARE(tail.at(0).mid(0, 3), (QStringList { "Nejrychlejší kolo", "1", "1" }));
        QCOMPARE(tail.at(1).mid(0, 3), (QStringList { "Čas v tomto kole", "00:41.00", "00:40.01" }));
        QCOMPARE(tail.at(2).mid(0, 3), (QStringList { "Rychlost (km/h)", "17,56", "18,00" }));
        QCOMPARE(tail.at(3).mid(0, 3), (QStringList { "Celková dráha (km)", "0,40", "0,20" }));
        // One empty row separates the four kart summary rows from the two record rows, which makes
        // seven rows in the tail.
        QCOMPARE(tail.at(4).join(QString()), QString());
        QCOMPARE(tail.at(5).mid(0, 3), (QStringList { "Rekord tratě:", "00:40.01", "Jan Novák" }));
        QCOMPARE(tail.at(6).mid(0, 2), (QStringList { "Z tohoto závodu", "Ano" }));
        QCOMPARE(tail.size(), 7);

        // A record from elsewhere, or no lower limit: "Ne"; no holder without ch_jmeno; no distance row.
        request.record = { 39000, lapora::hms(0, 0, 10), QStringLiteral("Jan Novák"), false };
        // Turning the distance off removes its row entirely instead of leaving it blank.
        settings.ch_draha = false;
        s = MainPrint::build(b.race, settings, request).first();
        QCOMPARE(rowOf(s, QStringLiteral("Celková dráha (km)")), -1);
        QCOMPARE(s.rows.at(rowOf(s, QStringLiteral("Rekord tratě:"))).at(2), QString());
        QCOMPARE(s.rows.at(rowOf(s, QStringLiteral("Z tohoto závodu"))).at(1), QStringLiteral("Ne"));
        request.record = { 40010, 0, QString(), false };
        s = MainPrint::build(b.race, settings, request).first();
        QCOMPARE(s.rows.at(rowOf(s, QStringLiteral("Z tohoto závodu"))).at(1), QStringLiteral("Ne"));
    }

    void speed_data()
    {
        QTest::addColumn<qint64>("lap");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("thousandths");
        QTest::addColumn<QString>("expected");
        QTest::newRow("41.005 s on 200 m") << qint64(41005) << 200 << false << QStringLiteral("17,56");
        QTest::newRow("thousandths") << qint64(41005) << 200 << true << QStringLiteral("17,559");
        QTest::newRow("time 0") << qint64(0) << 200 << false << QStringLiteral("??");
        QTest::newRow("fast") << qint64(10000) << 1000 << false << QStringLiteral("360,00");
    }

    void speed()
    {
        QFETCH(qint64, lap);
        QFETCH(int, length);
        QFETCH(bool, thousandths);
        QFETCH(QString, expected);
        QCOMPARE(MainPrint::speedText(lap, length, thousandths), expected);
    }

    void columnHeaders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kart");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // The name is cut to `length` characters and then "/kart" is added; with no name only the
        // kart number is left. "Čeněk" is five characters even though its accented letters take
        // more bytes in UTF-8.
        QTest::newRow("cut to 5") << QStringLiteral("Bohumila") << 7 << 5 << QStringLiteral("Bohum/7");
        QTest::newRow("shorter") << QStringLiteral("Eva") << 12 << 8 << QStringLiteral("Eva/12");
        QTest::newRow("no name") << QString() << 9 << 8 << QStringLiteral("9");
        QTest::newRow("accents count once") << QStringLiteral("Čeněk Žďárský") << 3 << 5 << QStringLiteral("Čeněk/3");
    }

    void columnHeaders()
    {
        QFETCH(QString, name);
        QFETCH(int, kart);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(MainPrint::columnHeader(name, kart, length), expected);
        // Through the names text of the stored race.
        RaceBuilder b;
        b.even(kart, 2, 40000);
        // One entry per kart slot (99), indexed by kart - 1, the same layout as the lap rows.
        QStringList names(99);
        names[kart - 1] = name;
        b.race.driverNames = lapora::DriverName::namesText(names);
        PrintSettings settings;
        settings.ed_tisk_jezdec_lng = length;
        // Slot 13 is the first kart column, the only one filled since the race has just this kart.
        QCOMPARE(MainPrint::build(b.race, settings, MainPrint::Request()).first().parameters.at(13), expected);
    }

    // Both prints show the race's own end and duration: the stored end less the cool-down, the
    // duration from the start to it in whole seconds (or the virtual one).
    void raceEndAndDuration_data()
    {
        QTest::addColumn<Ms>("start");
        QTest::addColumn<Ms>("end");
        QTest::addColumn<Ms>("coolDown");
        QTest::addColumn<Ms>("virtualDuration");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<QString>("durationText");
        QTest::newRow("3 min + 20 s cool-down")
            << lapora::hms(12, 0, 0, 800) << lapora::hms(12, 3, 20, 500) << lapora::hms(0, 0, 20) << Ms(0)
            << QStringLiteral("12:03:00") << QStringLiteral("0:03:00");
        QTest::newRow("no cool-down") << lapora::hms(12, 0, 0, 800) << lapora::hms(12, 10, 0, 900) << Ms(0) << Ms(0)
                                      << QStringLiteral("12:10:00") << QStringLiteral("0:10:00");
        // Both times are cut to whole seconds before subtracting: 12:04:01.000 less 1:00 is
        // 12:03:01, and the start 12:00:00.999 counts as 12:00:00, so the duration is 0:03:01, not
        // 0:03:00.
        QTest::newRow("cut to whole seconds")
            << lapora::hms(12, 0, 0, 999) << lapora::hms(12, 4, 1, 0) << lapora::hms(0, 1, 0) << Ms(0)
            << QStringLiteral("12:03:01") << QStringLiteral("0:03:01");
        QTest::newRow("virtual duration")
            << lapora::hms(12, 0, 0) << lapora::hms(12, 3, 20) << lapora::hms(0, 0, 20) << lapora::hms(0, 12, 0)
            << QStringLiteral("12:03:00") << QStringLiteral("0:12:00");
    }

    // The main print holds end and duration at slots 8 and 9, the result list at 7 and 8, and the
    // list is checked under both rankings.
    void raceEndAndDuration()
    {
        QFETCH(Ms, start);
        QFETCH(Ms, end);
        QFETCH(Ms, coolDown);
        QFETCH(Ms, virtualDuration);
        QFETCH(QString, endText);
        QFETCH(QString, durationText);
        RaceBuilder b;
        b.even(3, 4, 40000);
        b.race.start = start;
        b.race.end = end;
        b.race.coolDown = coolDown;
        b.race.virtualDuration = virtualDuration;
        const ReportSection main = MainPrint::build(b.race, PrintSettings(), MainPrint::Request()).first();
        QCOMPARE(main.parameters.at(8), endText);
        QCOMPARE(main.parameters.at(9), durationText);
        for (auto ranking : { ResultList::Ranking::LapsAndTime, ResultList::Ranking::BestLap }) {
            const ReportSection list = ResultList::build(b.race, ranking);
            QCOMPARE(list.parameters.at(7), endText);
            QCOMPARE(list.parameters.at(8), durationText);
        }
    }

    void resultListByLaps()
    {
        RaceBuilder b;
        // Kart 3's total is 5000 + 39903 + 11 * 40003. Kart 1 is 2 ms faster on every lap, so 24
        // ms ahead, which gives kart 3 the "+0:00.024" gap.
        b.even(3, 12, 40000); // total 5000 + 12 laps
        b.even(1, 12, 40000); // 2 ms less than kart 3
        b.even(8, 11, 39000);
        b.even(5, 12, 40000);
        // Kart 5 runs 4 ms per lap slower than kart 1, 48 ms over 12 laps, so its zero lap is
        // lowered by 48 to 4952. The two totals tie, both rank 1 in kart order, and both show "-"
        // as gap.
        b.race.laps[0][4] = 5000 - 4 * 12; // kart 5: the same total as kart 1
        // A kart with only a zero lap is listed last with rank "-", no laps and "--.--", and is
        // left out of the count in parameter 4.
        b.kart(20, 6000, {}); // zero lap only
        QStringList names(99);
        names[0] = QStringLiteral("Adam");
        b.race.driverNames = lapora::DriverName::namesText(names);
        const ReportSection s = ResultList::build(b.race, ResultList::Ranking::LapsAndTime);
        QCOMPARE(s.parameters.at(0), QStringLiteral("Podle rozdílu kol a času v celém závodě"));
        QCOMPARE(s.parameters.at(1), QStringLiteral("7    (2612131405)"));
        QCOMPARE(s.parameters.at(4), QStringLiteral("4"));
        QCOMPARE(column(s, 1), (QStringList { "1", "5", "3", "8", "20" }));
        QCOMPARE(column(s, 0), (QStringList { "1", "1", "2", "3", "-" }));
        QCOMPARE(column(s, 2).first(), QStringLiteral("Adam"));
        QCOMPARE(column(s, 3), (QStringList { "12", "12", "12", "11", "" }));
        QCOMPARE(column(s, 6), (QStringList { "-", "-", "+0:00.024", "1 kolo", "" }));
        QCOMPARE(column(s, 4).last(), QStringLiteral("--.--"));
        // Column 7 of the leader is its whole-race total including the zero lap: 5000 + 39901 + 11
        // * 40001.
        QCOMPARE(s.rows.first().at(7), lapora::TimeText::total(5000 + 39901 + 11 * 40001));
    }

    void resultListByBestLap()
    {
        RaceBuilder b;
        b.even(2, 3, 40000, 2); // best 39902
        b.even(4, 3, 40000, 1); // best 39904
        // even(6, 1, 39898) gives a single lap of 39898 - 100 + 6 = 39804, beating kart 2's 39902
        // by 98 ms and kart 4's 39904 by 100 ms.
        b.even(6, 1, 39898); // best 39804 -> leader
        const ReportSection s = ResultList::build(b.race, ResultList::Ranking::BestLap);
        QCOMPARE(column(s, 1), (QStringList { "6", "2", "4" }));
        QCOMPARE(column(s, 5), (QStringList { "0:39.804", "0:39.902", "0:39.904" }));
        QCOMPARE(column(s, 6), (QStringList { "-", "+0:00.098", "+0:00.100" }));
    }

    void lapsBehind_data()
    {
        QTest::addColumn<int>("laps");
        QTest::addColumn<QString>("expected");
        // Czech forms: 1 "kolo", 2 to 4 "kola", 5 and more "kol". 21 gives "kol", so the choice
        // goes by the whole number and not by its last digit.
        QTest::newRow("1") << 1 << QStringLiteral("1 kolo");
        QTest::newRow("2") << 2 << QStringLiteral("2 kola");
        QTest::newRow("4") << 4 << QStringLiteral("4 kola");
        QTest::newRow("5") << 5 << QStringLiteral("5 kol");
        QTest::newRow("21") << 21 << QStringLiteral("21 kol");
    }

    void lapsBehind()
    {
        QFETCH(int, laps);
        QFETCH(QString, expected);
        QCOMPARE(ResultList::lapsBehindText(laps), expected);
    }

    void pitBlocks()
    {
        // Each event carries only one time: entry for "in", exit for "out", as an offset from
        // 14:10:00. Ramp 2 is used for entries and 3 for exits.
        auto event = [](int kart, const char *dir, int visit, Ms time, const char *status) {
            PitEvent e;
            e.kart = kart;
            e.direction = QString::fromLatin1(dir);
            e.visitNumber = visit;
            (e.direction == QLatin1String("in") ? e.entryTime : e.exitTime) = lapora::hms(14, 10, 0) + time;
            e.status = QString::fromLatin1(status);
            e.ramp = e.direction == QLatin1String("in") ? 2 : 3;
            return e;
        };
        const QList<PitEvent> events { event(4, "in", 1, 0, "ok"), event(4, "out", 1, 30000, "ok"),
            event(9, "in", 1, 5000, "add"), event(9, "out", 1, 20000, "ok"), event(4, "in", 2, 90000, "ok") };
        PitPrint::Header header;
        header.raceNumber = QStringLiteral("7");
        QStringList names(99);
        names[3] = QStringLiteral("Eva");
        header.driverNames = lapora::DriverName::namesText(names);
        const ReportSection s = PitPrint::build(QStringLiteral("2612131405"), header, events);
        QCOMPARE(s.parameters.mid(0, 2), (QStringList { "7 (2612131405)", "unknown" }));
        QCOMPARE(s.parameters.mid(4, 7), (QStringList { "duplex", "2", "3", "1", "2", "4,9", "" }));
        // Each kart's block in a row is five cells starting with "|": kart 4 at 1..5, kart 9 at
        // 6..10, and a third block left empty.
        QCOMPARE(s.fields.size(), 6 + 3 * 5);
        auto row = [&](int i) { return s.rows.at(i); };
        // A named kart is shown as "Eva (4)"; without a name only the number appears, as for kart
        // 9 at cell 7.
        QCOMPARE(row(0).mid(0, 3), (QStringList { "Kára", "|", "Eva (4)" }));
        QCOMPARE(row(0).at(7), QStringLiteral("9"));
        QCOMPARE(row(1).mid(0, 6), (QStringList { "PIT", "|", "Vjezd", "Výjezd", "Doba v PIT", "Status" }));
        QCOMPARE(row(2).mid(0, 6), (QStringList { "1", "|", "14:10:00", "14:10:30", "0:30.000", "ok" }));
        QCOMPARE(row(2).mid(6, 5), (QStringList { "|", "14:10:05", "14:10:20", "0:15.000", "doplněno" }));
        // An open visit shows its entry, no exit and "v PIT" in place of a duration.
        QCOMPARE(row(3).mid(0, 6), (QStringList { "2", "|", "14:11:30", "", "v PIT", "ok" }));
        QCOMPARE(row(3).mid(6, 5), (QStringList { "|", "", "", "", "" }));
        // Only the finished visit adds to the total, and the count "1+1" shows one finished visit
        // plus one still open.
        QCOMPARE(row(4).mid(0, 3), (QStringList { "Celkem v PIT:", "|", "0:30.000" }));
        QCOMPARE(row(5).mid(0, 3), (QStringList { "Počet PIT:", "|", "1+1" }));
    }

    void exportCsvAndJson()
    {
        RaceBuilder b(5);
        b.kart(2, 5000, { 41005, 40999 });
        b.kart(10, 0, { 42000 }); // autostart kart: no zero lap
        QStringList names(99);
        names[1] = QStringLiteral("Eva \"Bleskurychlá\"; Malá");
        b.race.driverNames = lapora::DriverName::namesText(names);
        const QByteArray bytes = LapSheets::csv(b.race);
        // The three-byte mark is stripped with mid(3) before the text is compared.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // a byte-order mark for spreadsheet programs
        const QString csv = QString::fromUtf8(bytes.mid(3));
        // Fields are separated by ";" and rows end with CRLF. A name holding a quote or ";" is
        // wrapped in quotes with inner quotes doubled. Kart 10's zero lap of 0 gets no row, while
        // kart 2's 5000 does.
        QCOMPARE(csv,
            QStringLiteral("Kara;Jmeno;Kolo;Cas_ms\r\n"
                           "2;\"Eva \"\"Bleskurychlá\"\"; Malá\";0;5000\r\n"
                           "2;\"Eva \"\"Bleskurychlá\"\"; Malá\";1;41005\r\n"
                           "2;\"Eva \"\"Bleskurychlá\"\"; Malá\";2;40999\r\n"
                           "10;;1;42000\r\n"));
        const QJsonObject root = QJsonDocument::fromJson(LapSheets::json(b.race)).object();
        QCOMPARE(root.value(QStringLiteral("raceId")).toString(), QStringLiteral("2612131405"));
        const QJsonArray karts = root.value(QStringLiteral("karts")).toArray();
        QCOMPARE(karts.size(), 2);
        QCOMPARE(karts.at(0).toObject().value(QStringLiteral("name")).toString(), names[1]);
        // Unlike the CSV, the JSON keeps a zero lap of 0 as the first element. Only karts with
        // laps appear, so there are two.
        QCOMPARE(karts.at(0).toObject().value(QStringLiteral("lapsMs")).toArray(), (QJsonArray { 5000, 41005, 40999 }));
        QCOMPARE(karts.at(1).toObject().value(QStringLiteral("lapsMs")).toArray(), (QJsonArray { 0, 42000 }));
        // The kart number is padded to two digits in the file name.
        QCOMPARE(LapSheets::sheetFileName(QStringLiteral("2612131405"), 7), QStringLiteral("2612131405_kara07.pdf"));
    }

    void csvCellKeepsFormulasText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "Eva Malá"
                               << "Eva Malá";
        QTest::newRow("empty") << ""
                               << "";
        // A leading "=", "+", "-", "@", tab or CR gets an apostrophe in front. A cell that also
        // holds a CR, ";" or quote is then quoted with its quotes doubled. A sign inside the text,
        // or a leading apostrophe, leaves the cell unchanged.
        QTest::newRow("dde") << "=cmd|'/C calc'!A0"
                             << "'=cmd|'/C calc'!A0";
        QTest::newRow("plus") << "+420 777"
                              << "'+420 777";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        QTest::newRow("carriage return") << "\r=1"
                                         << "\"'\r=1\"";
        QTest::newRow("formula and separator") << "=1;2"
                                               << "\"'=1;2\"";
        QTest::newRow("formula and quote") << "=\"x\""
                                           << "\"'=\"\"x\"\"\"";
        QTest::newRow("sign inside") << "Eva=Malá-1"
                                     << "Eva=Malá-1";
        QTest::newRow("quote first") << "'Eva"
                                     << "'Eva";
    }

    void csvCellKeepsFormulasText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(LapSheets::csvCell(text), cell);
    }

    void csvExportNeutralisesNames()
    {
        RaceBuilder b(5);
        // A kart with only a zero lap still gets its lap-0 row, so the neutralised name comes out
        // in the file.
        b.kart(3, 1000, {});
        QStringList names(99);
        names[2] = QStringLiteral("=HYPERLINK(\"http://x\")");
        b.race.driverNames = lapora::DriverName::namesText(names);
        const QString csv = QString::fromUtf8(LapSheets::csv(b.race).mid(3));
        QCOMPARE(csv, QStringLiteral("Kara;Jmeno;Kolo;Cas_ms\r\n3;\"'=HYPERLINK(\"\"http://x\"\")\";0;1000\r\n"));
    }

    void manualLapsAreMarked_data()
    {
        QTest::addColumn<int>("round"); // R_Round
        QTest::addColumn<bool>("withLaps");
        QTest::addColumn<QStringList>("kart1"); // kart 1's column down to its best lap's time
        QTest::addColumn<QStringList>("kart2");
        QTest::addColumn<bool>("legend");
        // Kart 1's best lap (2) and kart 2's lap 1 were changed by hand.
        QTest::newRow("lap rows, thousandths")
            << 1 << true << QStringList { "00:05.000", "00:41.005", "00:40.999*", "00:41.500", "", "2", "00:40.999*" }
            << QStringList { "00:05.000", "00:42.000*", "00:41.000", "", "", "2", "00:41.000" } << true;
        QTest::newRow("lap rows, hundredths")
            << 0 << true << QStringList { "00:05.00", "00:41.00", "00:40.99*", "00:41.50", "", "2", "00:40.99*" }
            << QStringList { "00:05.00", "00:42.00*", "00:41.00", "", "", "2", "00:41.00" } << true;
        // Without lap rows only the best lap's time can carry the mark.
        QTest::newRow("summary only") << 1 << false << QStringList { "2", "00:40.999*" }
                                      << QStringList { "2", "00:41.000" } << true;
    }

    void manualLapsAreMarked()
    {
        QFETCH(int, round);
        QFETCH(bool, withLaps);
        QFETCH(QStringList, kart1);
        QFETCH(QStringList, kart2);
        QFETCH(bool, legend);
        RaceBuilder b;
        b.kart(1, 5000, { 41005, 40999, 41500 });
        b.kart(2, 5000, { 42000, 41000 });
        PrintSettings settings;
        settings.R_Round = round;
        MainPrint::Request request;
        request.withLaps = withLaps;
        // Keys are kart numbers and values the lap changed by hand: kart 1 lap 2, kart 2 lap 1.
        request.manualLaps.insert(1, 2);
        request.manualLaps.insert(2, 1);
        const ReportSection s = MainPrint::build(b.race, settings, request).first();
        const int best = rowOf(s, QStringLiteral("Čas v tomto kole"));
        QCOMPARE(column(s, 1).mid(0, best + 1), kart1);
        QCOMPARE(column(s, 2).mid(0, best + 1), kart2);
        // The legend closes the page, after an empty row; the rows before it are those of a print
        // without marks.
        QCOMPARE(rowOf(s, MainPrint::kManualLegend) == s.rows.size() - 1, legend);
        // The marked print differs from the plain one only by the empty row and the legend at the
        // end, which is why plain has two fewer rows.
        QCOMPARE(s.rows.at(s.rows.size() - 2).join(QString()), QString());
        MainPrint::Request unmarked;
        unmarked.withLaps = withLaps;
        const ReportSection plain = MainPrint::build(b.race, settings, unmarked).first();
        QCOMPARE(plain.rows.size(), s.rows.size() - 2);
        QCOMPARE(rowOf(plain, MainPrint::kManualLegend), -1);
        for (const QStringList &row : plain.rows)
            for (const QString &cell : row)
                QVERIFY(!cell.endsWith(MainPrint::kManualMark));
    }

    void onlyAPageWithAMarkedLapHasTheLegend()
    {
        RaceBuilder b;
        for (int kart = 1; kart <= 7; ++kart)
            b.even(kart, 3, 41000);
        // Seven karts in the default five columns make two pages, with karts 6 and 7 in columns 1
        // and 2 of the second page.
        PrintSettings settings; // five columns: karts 1..5, then 6..7
        MainPrint::Request request;
        request.manualLaps.insert(7, 3);
        const QList<ReportSection> pages = MainPrint::build(b.race, settings, request);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(rowOf(pages.at(0), MainPrint::kManualLegend), -1);
        QCOMPARE(rowOf(pages.at(1), MainPrint::kManualLegend), pages.at(1).rows.size() - 1);
        // Row 3 is lap 3 because row 0 is the zero lap: kart 7's 41000 + 7 carries the mark, while
        // kart 6's 41006 beside it does not.
        QCOMPARE(column(pages.at(1), 2).value(3), QStringLiteral("00:41.007*"));
        QCOMPARE(column(pages.at(1), 1).value(3), QStringLiteral("00:41.006"));
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("lapora.ini"));
        const QString windows = dir.filePath(QStringLiteral("okna.ini"));
        // Missing files must give exactly the defaults; PrintSettings is compared field by field
        // through its equality operator.
        QCOMPARE(loadPrintSettings(program, windows), PrintSettings()); // no files: the defaults
        PrintSettings s;
        s.ch_reklama = true;
        // The text holds newlines, an empty line, "=", ";" and ",", all of which have to survive a
        // trip through the ini file unchanged.
        s.M_zaver = QStringLiteral("První řádek\nDruhý = řádek; s čárkou, a středníkem\n\nPo prázdném");
        s.ED_LINE2 = QStringLiteral("Hala Žďár");
        s.R_Pocet_sloupcu = 9;
        s.R_Round = 0;
        s.ch_listy_kol = false;
        QVERIFY(savePrintSettings(s, program, windows));
        QCOMPARE(loadPrintSettings(program, windows), s);

        // Out-of-range numbers are brought to their bounds, texts cut to their lengths.
        IniFile ini(program);
        QVERIFY(ini.load());
        // Writes through IniFile directly, so that the values are not checked on save.
        ini.writeInt(QStringLiteral("Global"), QStringLiteral("R_Pocet_sloupcu"), 42);
        ini.writeInt(QStringLiteral("Global"), QStringLiteral("ed_tisk_jezdec_lng"), 2);
        ini.writeString(QStringLiteral("Global"), QStringLiteral("ED_LINE1"), QString(40, u'x'));
        QVERIFY(ini.save());
        const PrintSettings loaded = loadPrintSettings(program, windows);
        // 42 comes back as 9, for which columns() gives 14. A name length of 2 rises to 5, and a
        // 40-character line is cut to 30.
        QCOMPARE(loaded.R_Pocet_sloupcu, 9);
        QCOMPARE(loaded.columns(), 14);
        QCOMPARE(loaded.ed_tisk_jezdec_lng, 5);
        QCOMPARE(loaded.ED_LINE1.size(), 30);
    }
};

// Runs on QCoreApplication, since these tests build data only and need no display.
QTEST_GUILESS_MAIN(TestPrintData)
#include "tst_printdata.moc"
