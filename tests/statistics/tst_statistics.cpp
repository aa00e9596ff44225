/*
 * Tests the statistics pipeline end to end on a temporary archive. StatisticsFixture writes races
 * into month tables row by row, and StatisticsRun computes a StatisticsReport from them, either
 * with runAll or by start followed by repeated step. The report's rows, parameters and fields are
 * then compared with text rendered with a decimal comma and h:mm:ss times. Other tests call
 * TimeSum, StatisticsTexts and StatisticsChart directly: money and kilometre text, chart bar
 * values, labels and colours, and axis steps and ticks.
 */
#include "common/timevalue.h"
#include "statistics/statisticschart.h"
#include "statistics/statisticsreport.h"
#include "statistics/statisticsrun.h"
#include "store/racearchive.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lapora;
using Request = StatisticsRun::Request;

// An archive with month tables filled row by row as the store writes them.
struct StatisticsFixture {
    // Declared before archive, so the temporary directory exists when archive is built from its
    // path; it is deleted with the fixture.
    QTemporaryDir dir;
    RaceArchive archive { dir.path() + QStringLiteral("/data2") };

    // Each test builds its own fixture, so tables never carry rows from an earlier test; any
    // failure to open or create aborts the whole run through qFatal.
    StatisticsFixture()
    {
        QString error;
        if (!archive.open(&error) || !archive.createRaceTable(QStringLiteral("data2605"), &error))
            qFatal("statistics fixture: %s", qPrintable(error));
    }

    // One race as add writes it; every field but laps has a default, so a test sets only what it
    // varies.
    struct Race {
        QString id; // yymmddhhnn
        QString date = QStringLiteral("2026-05-14");
        int lapLength = 300;
        double price = 150;
        QString currency = QStringLiteral("Kč");
        QHash<int, QList<Ms>> laps; // kart -> its times of laps 0, 1, 2 ...
    };

    // Writes one row per lap index: row i carries each kart's i-th lap time in that kart's lap
    // column, and 0 where the kart has fewer laps. A race with karts of 3 and 12 laps gives 12
    // rows, and the first kart's column holds 0 in rows 3 to 11.
    void add(const Race &race, const QString &table = QStringLiteral("data2605"))
    {
        // The race has as many rows as its longest lap list.
        int rows = 0;
        for (const QList<Ms> &l : race.laps)
            rows = qMax(rows, int(l.size()));
        QStringList columns { "Cislo", "Posloupnost", "Datum", "Delkakola", "Placeno", "Ulozil" };
        // All 99 kart columns are always listed, so the placeholder count in sql matches the
        // values built below.
        for (int k = 1; k <= 99; ++k)
            columns.append(TableLayouts::lapColumn(k));
        const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(u',')
            + QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
        for (int i = 0; i < rows; ++i) {
            QVariantList values { race.id, 1, race.date, race.lapLength, SqlValues::moneyUnits(race.price),
                race.currency };
            for (int k = 1; k <= 99; ++k)
                values.append(SqlValues::time(race.laps.value(k).value(i, 0)));
            QString error;
            if (!archive.database().exec(sql, values, &error))
                qFatal("insert: %s", qPrintable(error));
        }
    }

    // count equal times, 30 s by default, as the laps of one kart.
    static QList<Ms> laps(int count, Ms time = 30000) { return QList<Ms>(count, time); }

    // With message given, a failed run stores its text there and returns the report as runAll left
    // it; without it, a failure aborts the test run.
    StatisticsReport run(const Request &request, QString *message = nullptr)
    {
        StatisticsReport report;
        QString text;
        if (!StatisticsRun::runAll(archive.database(), request, &report, &text)) {
            if (message)
                *message = text;
            else
                qFatal("run failed: %s", qPrintable(text));
        }
        return report;
    }
};

// A request for one day; year and month are left at their defaults.
Request daily(StatisticType type = StatisticType::DailyOperating, int minimum = 5, QDate day = QDate(2026, 5, 14))
{
    Request r;
    r.type = type;
    r.day = day;
    r.minimumLaps = minimum;
    return r;
}

// A request for a whole month; the day is left unset.
Request monthly(StatisticType type = StatisticType::MonthlyOperating, int minimum = 5, int year = 2026, int month = 5)
{
    Request r;
    r.type = type;
    r.year = year;
    r.month = month;
    r.minimumLaps = minimum;
    return r;
}

class StatisticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lapsAndRides_data();
    void lapsAndRides();
    void timeSum_data();
    void timeSum();
    void operatingReport();
    void turnover_data();
    void turnover();
    void nothingToCompute_data();
    void nothingToCompute();
    void texts_data();
    void texts();
    void stepsGiveTheSameReport();
    void chartValues_data();
    void chartValues();
    void chartAxis_data();
    void chartAxis();
};

void StatisticsTest::lapsAndRides_data()
{
    // Lap 0 counts as a lap but not toward the minimum: 6 rows give laps 0..5, and the five laps
    // after lap 0 meet a minimum of 5 for one ride, while 5 rows give four and no ride.
    QTest::addColumn<int>("rows"); // laps 0 .. rows - 1
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("laps");
    QTest::addColumn<int>("rides");
    QTest::newRow("laps 0..7, minimum 5") << 8 << 5 << 8 << 1;
    QTest::newRow("laps 0..3, minimum 5") << 4 << 5 << 4 << 0;
    QTest::newRow("laps 0..5, minimum 5: exactly") << 6 << 5 << 6 << 1;
    QTest::newRow("laps 0..4, minimum 5: one short") << 5 << 5 << 5 << 0;
    QTest::newRow("lap 0 and 1, minimum 1") << 2 << 1 << 2 << 1;
    QTest::newRow("laps 0..10, minimum 10") << 11 << 10 << 11 << 1;
}

void StatisticsTest::lapsAndRides()
{
    QFETCH(int, rows);
    QFETCH(int, minimum);
    QFETCH(int, laps);
    QFETCH(int, rides);
    StatisticsFixture f;
    StatisticsFixture::Race race;
    race.id = QStringLiteral("2605141000");
    race.laps[7] = StatisticsFixture::laps(rows);
    // Twelve rows give laps 0..11, eleven after lap 0, so this kart is a ride even at a minimum of
    // 10.
    race.laps[9] = StatisticsFixture::laps(12); // another kart, always a ride
    f.add(race);
    const StatisticsReport report = f.run(daily(StatisticType::DailyOperating, minimum));
    // Kart 7 is expected first, ahead of kart 9.
    QCOMPARE(report.karts.size(), 2);
    QCOMPARE(report.karts.at(0).kart, 7);
    QCOMPARE(report.karts.at(0).laps, laps);
    QCOMPARE(report.karts.at(0).rides, rides);
    QCOMPARE(report.totalRides(), rides + 1);
    QCOMPARE(report.totalLaps(), laps + 12);
}

void StatisticsTest::timeSum_data()
{
    QTest::addColumn<QList<Ms>>("times");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hours"); // the sum in hours, as the chart measures it
    // Laps are cut to hundredths before adding: 4505 + 4499 = 9004 hundredths, which is 1 min
    // 30.04 s or 9004 / 360000 hours.
    QTest::newRow("45.050 + 44.990 s") << QList<Ms>({ 45050, 44990 }) << 1 << 30 << 4 << "00:01:30" << 9004 / 360000.0;
    // Each lap keeps its whole hundredths only: 3 × 0.009 s adds nothing.
    QTest::newRow("milliseconds dropped per lap") << QList<Ms>({ 9, 9, 9 }) << 0 << 0 << 0 << "00:00:00" << 0.0;
    // 359999 hundredths plus 1 make exactly one hour; minutes and seconds then wrap to 0, and text
    // shows the hour without the hundredths.
    QTest::newRow("carry into the hour") << QList<Ms>({ hms(0, 59, 59, 990), 10 }) << 0 << 0 << 0 << "01:00:00" << 1.0;
    // 12 h 5 min is 12 1/12 hours, not 12.05.
    QTest::newRow("12 h 5 min") << QList<Ms>({ hms(6, 0, 0), hms(6, 5, 0) }) << 5 << 0 << 0 << "12:05:00"
                                << 12 + 5 / 60.0;
}

void StatisticsTest::timeSum()
{
    QFETCH(QList<Ms>, times);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, hundredths);
    QFETCH(QString, text);
    StatisticsFixture f;
    StatisticsFixture::Race race;
    race.id = QStringLiteral("2605141000");
    race.laps[3] = times;
    f.add(race);
    const StatisticsReport report = f.run(daily());
    // minutes and seconds hold only the remainder below an hour, as the 12 h 5 min row shows with
    // minutes 5.
    const TimeSum t = report.karts.at(0).time();
    QCOMPARE(t.minutes, minutes);
    QCOMPARE(t.seconds, seconds);
    QCOMPARE(t.hundredths, hundredths);
    QCOMPARE(t.text(), text);
    QFETCH(double, hours);
    QCOMPARE(t.decimalHours(), hours);
}

void StatisticsTest::operatingReport()
{
    StatisticsFixture f;
    // Two races of the 14th (lap lengths 300 m and 400 m), one of the 15th; kart 2 drives a
    // long time so that its hours pass 99.
    StatisticsFixture::Race a;
    // Kart 1 rides in both races of the 14th (7 rows give six laps after lap 0, 6 rows give five),
    // and kart 2's 3 rows give no ride.
    a.id = QStringLiteral("2605141000");
    a.laps[1] = StatisticsFixture::laps(7, hms(0, 0, 40, 500));
    a.laps[2] = StatisticsFixture::laps(3, hms(20, 0, 0));
    f.add(a);
    StatisticsFixture::Race b;
    b.id = QStringLiteral("2605141100");
    b.lapLength = 400;
    b.laps[1] = StatisticsFixture::laps(6, hms(0, 0, 40, 500));
    b.laps[2] = StatisticsFixture::laps(3, hms(20, 0, 0));
    f.add(b);
    StatisticsFixture::Race c;
    c.id = QStringLiteral("2605151000");
    c.date = QStringLiteral("2026-05-15");
    c.laps[1] = StatisticsFixture::laps(2);
    f.add(c);

    const StatisticsReport day = f.run(daily());
    QCOMPARE(day.races, 2);
    // Kart 1: 13 laps of 40.5 s make 526.5 s, shown as 00:08:46, and 7 × 300 + 6 × 400 = 4500 m,
    // shown as 4,5. Kart 2: 6 × 20 h make 120:00:00, and 3 × 300 + 3 × 400 = 2100 m.
    QCOMPARE(day.rows(),
        QList<QStringList>({ { "1", "13", "2", "00:08:46", "4,5" }, { "2", "6", "0", "120:00:00", "2,1" } }));
    // Order of the daily parameters: date text, races, total laps, total rides, total time, total
    // kilometres, minimum laps.
    QCOMPARE(day.parameters(QDate(2026, 5, 14), 0, 0),
        QStringList({ "14.5.2026       (čtvrtek 14 květen 2026)", "2", "19", "2", "120:08:46", "6,6", "5" }));
    const QList<StatisticsField> fields = day.fields();
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields.at(0).name, QStringLiteral("Kara"));
    QCOMPARE(fields.at(4).name, QStringLiteral("Celkova_draha"));
    QCOMPARE(fields.at(4).width, 10);

    // The month adds race c: kart 1 gains 2 laps of 30 s, giving 15 laps, 526.5 + 60 s = 00:09:46
    // and 4500 + 600 m, so 7,2 km in all with kart 2's 2100 m.
    const StatisticsReport month = f.run(monthly());
    QCOMPARE(month.races, 3);
    QCOMPARE(month.karts.at(0).laps, 15);
    QCOMPARE(
        month.parameters(QDate(), 2026, 5), QStringList({ "Květen", "2026", "3", "21", "2", "120:09:46", "7,2", "5" }));
    // Sixty 20-hour laps divide exactly, so the decimal hours come out as a whole 120.
    QCOMPARE(month.karts.at(1).time().decimalHours(), 120.0);
}

void StatisticsTest::turnover_data()
{
    QTest::addColumn<bool>("withEuro");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("crowns");
    QTest::addColumn<QString>("euros");
    // Races (in Cislo order): 200 Kč (2 rides), 10 EUR (1 ride), 150 Kč (1 ride), 200 Kč (0 rides).
    QTest::newRow("Kč 150, Kč 200 and EUR 10: Kč first")
        << true
        << QList<QStringList>({ { "2 jízd za 200 Kč", "400 Kč", "" }, { "1 jízd za 150 Kč", "150 Kč", "" },
               { "1 jízd za 10 EUR", "", "10 EUR" } })
        << "550 Kč"
        << "10 EUR";
    QTest::newRow("no EUR race: an empty EUR total")
        << false << QList<QStringList>({ { "2 jízd za 200 Kč", "400 Kč", "" }, { "1 jízd za 150 Kč", "150 Kč", "" } })
        << "550 Kč"
        << "";
}

void StatisticsTest::turnover()
{
    QFETCH(bool, withEuro);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, crowns);
    QFETCH(QString, euros);
    StatisticsFixture f;
    // riders karts of six laps each make a ride; kart 50 is added to every race so no race is
    // empty.
    auto race = [&](const char *id, double price, const char *currency, int riders) {
        StatisticsFixture::Race r;
        r.id = QLatin1String(id);
        r.price = price;
        r.currency = QString::fromUtf8(currency);
        for (int k = 1; k <= riders; ++k)
            r.laps[k] = StatisticsFixture::laps(6);
        r.laps[50] = StatisticsFixture::laps(3); // too few laps for a ride
        f.add(r);
    };
    race("2605141000", 200, "Kč", 2);
    if (withEuro)
        race("2605141100", 10, "EUR", 1);
    race("2605141200", 150, "Kč", 1);
    race("2605141300", 200, "Kč", 0);

    // The two 200 Kč races fold into one row: 2 rides from the first and 0 from the last, so 2 ×
    // 200 = 400 Kč; the crowns total is 400 + 150 = 550.
    const StatisticsReport report = f.run(daily(StatisticType::DailyTurnover));
    QCOMPARE(report.rows(), rows);
    // Turnover parameters: date text, race count (races without a ride count too), Kč total, EUR
    // total, minimum laps.
    const QStringList p = report.parameters(QDate(2026, 5, 14), 0, 0);
    QCOMPARE(
        p, QStringList({ StatisticsTexts::dateText(QDate(2026, 5, 14)), withEuro ? "4" : "3", crowns, euros, "5" }));
    const StatisticsReport month = f.run(monthly(StatisticType::MonthlyTurnover));
    QCOMPARE(month.parameters(QDate(), 2026, 5),
        QStringList({ "Květen", "2026", withEuro ? "4" : "3", crowns, euros, "5" }));
}

void StatisticsTest::nothingToCompute_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("message");
    QTest::newRow("a day without races") << daily(StatisticType::DailyOperating, 5, QDate(2026, 5, 20))
                                         << "Ve zvoleném dnu nejsou žádné záznamy";
    QTest::newRow("daily turnover, a day without races")
        << daily(StatisticType::DailyTurnover, 5, QDate(2026, 5, 20)) << "Ve zvoleném dnu nejsou žádné záznamy";
    QTest::newRow("a day of a month without a table") << daily(StatisticType::DailyOperating, 5,
        QDate(2026, 4, 20)) << "Databáze zvoleného roku a měsíce a dne neexistuje, nebo neobsahuje žádné záznamy";
    QTest::newRow("a month without a table") << monthly(StatisticType::MonthlyOperating, 5, 2026,
        4) << "Databáze zvoleného roku a měsíce neexistuje, nebo neobsahuje žádné záznamy";
    QTest::newRow("an empty month table") << monthly(StatisticType::MonthlyTurnover, 5, 2026,
        6) << "Databáze zvoleného roku a měsíce neexistuje, nebo neobsahuje žádné záznamy";
}

// Five ways of having nothing to compute, each checked by the message text of the failed run.
void StatisticsTest::nothingToCompute()
{
    QFETCH(Request, request);
    QFETCH(QString, message);
    StatisticsFixture f;
    // An empty June table, so a month whose table exists but has no rows gives the same message as
    // April, which has no table at all.
    QVERIFY(f.archive.createRaceTable(QStringLiteral("data2606")));
    StatisticsFixture::Race race;
    race.id = QStringLiteral("2605141000");
    race.laps[1] = StatisticsFixture::laps(3);
    f.add(race);
    QString text;
    // With a message pointer the failure is not fatal, and only the text is checked.
    f.run(request, &text);
    QCOMPARE(text, message);
}

void StatisticsTest::texts_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("money");
    QTest::addColumn<qint64>("metres");
    QTest::addColumn<QString>("km");
    // 10000 money units make one currency unit, so 1500000 is 150 and 1 is 0,0001; trailing zeros
    // are dropped and a comma separates decimals.
    QTest::newRow("whole") << qint64(1500000) << "150" << qint64(12000) << "12";
    QTest::newRow("decimals") << qint64(125000) << "12,5" << qint64(12350) << "12,35";
    QTest::newRow("small") << qint64(1) << "0,0001" << qint64(5) << "0,005";
    QTest::newRow("zero") << qint64(0) << "0" << qint64(0) << "0";
    // Money sums stay exact far beyond what a double holds to the unit.
    QTest::newRow("large") << qint64(9007199254740993) << "900719925474,0993" << qint64(1000001) << "1000,001";
}

void StatisticsTest::texts()
{
    QFETCH(qint64, units);
    QFETCH(QString, money);
    QFETCH(qint64, metres);
    QFETCH(QString, km);
    QCOMPARE(StatisticsTexts::money(units), money);
    QCOMPARE(StatisticsTexts::kilometres(metres), km);
    // A negative amount gets a leading minus sign, and zero stays "0" with no sign.
    QCOMPARE(StatisticsTexts::money(-units), units ? u'-' + money : money);
}

void StatisticsTest::stepsGiveTheSameReport()
{
    StatisticsFixture f;
    // Three races on the 14th, 15th and 16th, each with karts 1..10 driving 3 + k laps, so kart
    // 10's 13 laps make each race 13 rows.
    for (int r = 0; r < 3; ++r) {
        StatisticsFixture::Race race;
        // For r = 1 the id is "260515" followed by "1000".
        race.id = QStringLiteral("26051%1").arg(4 + r) + QStringLiteral("1000");
        race.date = QStringLiteral("2026-05-1%1").arg(4 + r);
        race.price = 100 + r;
        for (int k = 1; k <= 10; ++k)
            race.laps[k] = StatisticsFixture::laps(3 + k, 30000 + k * 7);
        f.add(race);
    }
    const StatisticsReport whole = f.run(monthly());

    StatisticsRun run(f.archive.database(), monthly());
    QString message;
    QVERIFY(run.start(&message));
    QCOMPARE(run.raceCount(), 3);
    // Rows are counted after start and before any step: 3 races × 13 rows.
    QCOMPARE(run.totalRows(), 3 * 13);
    QStringList texts;
    while (!run.finished()) {
        // Steps of 5 rows cross race boundaries (13 is not a multiple of 5), and the report must
        // still equal the one runAll builds.
        QVERIFY(run.step(5, &message));
        // The progress text is read only while the run is unfinished and kept once per distinct
        // value, giving one entry per race in date order.
        if (!run.finished() && !texts.contains(run.progressText()))
            texts.append(run.progressText());
    }
    QCOMPARE(run.doneRows(), 39);
    QCOMPARE(texts,
        QStringList({ "Počítám den: 14.5.2026, závod: 2605141000", "Počítám den: 15.5.2026, závod: 2605151000",
            "Počítám den: 16.5.2026, závod: 2605161000" }));
    QCOMPARE(run.report().rows(), whole.rows());
    QCOMPARE(run.report().parameters(QDate(), 2026, 5), whole.parameters(QDate(), 2026, 5));
}

// The chart's figures: each quantity's bar in its own unit and its label as the table writes it
// (decimal comma; hours as h:mm).
void StatisticsTest::chartValues_data()
{
    using Q = StatisticsChart::Quantity;
    // Every quantity's bar is in its own unit: laps and rides as counts, metres as kilometres,
    // hundredths as hours.
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("laps") << int(Q::Laps) << 1234.0 << "1234";
    QTest::newRow("km") << int(Q::Kilometres) << 12.35 << "12,35";
    QTest::newRow("rides") << int(Q::Rides) << 17.0 << "17";
    QTest::newRow("hours") << int(Q::Hours) << 12 + 5 / 60.0 + 30 / 3600.0 << "12:05";
}

void StatisticsTest::chartValues()
{
    QFETCH(int, quantity);
    QFETCH(double, value);
    QFETCH(QString, text);
    KartFigures kart;
    kart.kart = 7;
    kart.laps = 1234;
    kart.metres = 12350;
    kart.rides = 17;
    // 12:05:30 plus 99 hundredths, so the hours bar carries a fraction of a second that the texts
    // cut off.
    kart.hundredths = (12 * 3600 + 5 * 60 + 30) * 100 + 99;
    const auto q = StatisticsChart::Quantity(quantity);
    // Hours keep the hundredths: the value is 12 + 5/60 + 30/3600 + 99/360000, while the bar text
    // drops the seconds and shows 12:05.
    QCOMPARE(StatisticsChart::value(kart, q), value + (q == StatisticsChart::Quantity::Hours ? 99 / 360000.0 : 0));
    QCOMPARE(StatisticsChart::valueText(kart, q), text);
    QVERIFY(!StatisticsChart::valueText(kart, q).contains(u'.'));
    // The tooltip summary lists all four quantities, with hours as h:mm:ss.
    QCOMPARE(StatisticsChart::kartSummary(kart),
        QStringLiteral("Kára 7\nPočet kol: 1234\nDráha: 12,35 km\nZávody: 17\nProvozní hodiny: 12:05:30"));
    // Each quantity has a colour of its own that shows on white (no yellow).
    const QColor c = StatisticsChart::color(q);
    // A lightness below 160 keeps each colour readable on a white background.
    QVERIFY(c.lightness() < 160);
    for (auto other : StatisticsChart::quantities())
        QVERIFY(other == q || StatisticsChart::color(other) != c);
}

void StatisticsTest::chartAxis_data()
{
    using Q = StatisticsChart::Quantity;
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("step");
    QTest::addColumn<QStringList>("labels");
    // 410 laps get a step of 50 and ten labels from 0 to 450; the top sits at the first tick above
    // the highest value.
    QTest::newRow("laps") << int(Q::Laps) << 410.0 << 50.0
                          << QStringList { "0", "50", "100", "150", "200", "250", "300", "350", "400", "450" };
    // A highest value that falls on a tick still gets one more step: 3 rides run up to 4.
    QTest::newRow("few rides") << int(Q::Rides) << 3.0 << 1.0 << QStringList { "0", "1", "2", "3", "4" };
    // Kilometre labels keep one decimal even when whole, as 0,0 and 1,0 show.
    QTest::newRow("km") << int(Q::Kilometres) << 4.2 << 0.5
                        << QStringList { "0,0", "0,5", "1,0", "1,5", "2,0", "2,5", "3,0", "3,5", "4,0", "4,5", "5,0" };
    QTest::newRow("hours") << int(Q::Hours) << 2.5 << 0.5
                           << QStringList { "0:00", "0:30", "1:00", "1:30", "2:00", "2:30", "3:00" };
    QTest::newRow("many hours") << int(Q::Hours) << 120.0 << 20.0
                                << QStringList { "0:00", "20:00", "40:00", "60:00", "80:00", "100:00", "120:00",
                                       "140:00" };
    // Hours below one are labelled in minutes: a step of 0.25 h reads 0:15.
    QTest::newRow("minutes") << int(Q::Hours) << 0.4 << 0.25 << QStringList { "0:00", "0:15", "0:30" };
}

void StatisticsTest::chartAxis()
{
    QFETCH(int, quantity);
    QFETCH(double, highest);
    QFETCH(double, step);
    QFETCH(QStringList, labels);
    const StatisticsChart::Axis a = StatisticsChart::axis(highest, StatisticsChart::Quantity(quantity));
    QCOMPARE(a.step, step);
    QCOMPARE(a.labels, labels);
    // Whatever step is chosen, the axis covers the highest value, has one label per tick and ends
    // its ticks at top.
    QVERIFY(a.top >= highest);
    QCOMPARE(a.ticks.size(), labels.size());
    QCOMPARE(a.ticks.last(), a.top);
}

// No GUI application object is created for these tests; QColor and the texts work without one.
QTEST_GUILESS_MAIN(StatisticsTest)
#include "tst_statistics.moc"
