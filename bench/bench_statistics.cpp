// Prints how long the operating statistics take over the month table of a busy track: 60 races
// a day for 31 days, 99 karts each driving 30 laps (31 lap rows per race with lap 0): 57 660
// rows of 99 lap times. Both the monthly operating statistics and the monthly turnover are run,
// once at a time and in the steps of 2000 rows that the window takes between repaints (the
// longest step is what the operator waits for at most before the progress moves).

#include "statistics/statisticsrun.h"
#include "store/racearchive.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace lapora;

namespace {

// These four sizes drive both the generated table and the row count printed in main.
constexpr int kDays = 31;
constexpr int kRacesPerDay = 60;
constexpr int kKarts = 99;
// Thirty laps give 31 rows per race, because lap 0 is stored as a row too.
constexpr int kLaps = 30;

// Creates the data2603 table and inserts one row per race and lap, with all inserts in one
// transaction that is committed at the end. It returns false at the first step that fails.
bool fillMonth(RaceArchive &archive)
{
    StoreDatabase &db = archive.database();
    if (!archive.createRaceTable(QStringLiteral("data2603")) || !db.transaction())
        return false;
    // There are six race columns, then one lap column per kart, 105 in all. The statement's
    // placeholder list is built with the same count, so the two always match.
    QStringList columns { "Cislo", "Posloupnost", "Datum", "Delkakola", "Placeno", "Ulozil" };
    for (int k = 1; k <= kKarts; ++k)
        columns.append(TableLayouts::lapColumn(k));
    QSqlQuery insert(db.database());
    if (!insert.prepare(QStringLiteral("INSERT INTO data2603 (") + columns.join(u',') + QStringLiteral(") VALUES (")
            + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')'))
        return false;
    for (int day = 1; day <= kDays; ++day) {
        const QDate date(2026, 3, day);
        for (int race = 0; race < kRacesPerDay; ++race) {
            // The race id is yyMMdd followed by a start time every ten minutes from 08:00. For
            // example, race 0 gives 0800, race 5 gives 0850, race 6 gives 0900 and race 59 gives
            // 1750.
            const QString id = date.toString(QStringLiteral("yyMMdd"))
                + QStringLiteral("%1%2")
                      .arg(8 + race / 6, 2, 10, QLatin1Char('0'))
                      .arg(race % 6 * 10, 2, 10, QLatin1Char('0'));
            // Races 9, 19, 29 and so on are paid 12.5 in EUR. The others pay 150, 200 or 250 in
            // Kč, chosen by race % 3.
            const bool euro = race % 10 == 9;
            for (int lap = 0; lap <= kLaps; ++lap) {
                // Values are bound by position in the order of columns. The one prepared statement
                // is reused, so each row overwrites every bound value.
                int c = 0;
                insert.bindValue(c++, id);
                insert.bindValue(c++, race + 1);
                insert.bindValue(c++, SqlValues::date(fromQDate(date)));
                insert.bindValue(c++, 350);
                insert.bindValue(c++, SqlValues::moneyUnits(euro ? 12.5 : 150 + race % 3 * 50));
                insert.bindValue(c++, euro ? QStringLiteral("EUR") : QStringLiteral("Kč"));
                // Lap 0 gets 4010 to 4990 by kart. Every other lap gets 28000 to 31999.
                for (int kart = 1; kart <= kKarts; ++kart)
                    insert.bindValue(
                        c++, SqlValues::time(lap == 0 ? 4000 + kart * 10 : 28000 + (kart * 37 + lap * 11) % 4000));
                if (!insert.exec())
                    return false;
            }
        }
    }
    return db.commit();
}

// Runs the statistic twice. The first time it goes at once through runAll. The second time a fresh
// StatisticsRun is started and stepped 2000 rows at a time. The printed race, lap and ride counts
// come from the runAll report.
void measure(StoreDatabase &db, StatisticType type, const char *name)
{
    StatisticsRun::Request request;
    request.type = type;
    request.year = 2026;
    request.month = 3;
    request.minimumLaps = 5;

    QElapsedTimer timer;
    timer.start();
    StatisticsReport report;
    QString message;
    if (!StatisticsRun::runAll(db, request, &report, &message)) {
        std::printf("%s failed: %s\n", name, qPrintable(message));
        return;
    }
    const double whole = timer.nsecsElapsed() / 1e6;

    StatisticsRun run(db, request);
    timer.restart();
    if (!run.start(&message))
        return;
    // The time spent in start counts as a step as well, so the longest step is never shorter than
    // it.
    double longestStep = timer.nsecsElapsed() / 1e6;
    int steps = 0;
    while (!run.finished()) {
        QElapsedTimer step;
        step.start();
        // A failing step ends the measurement without printing anything.
        if (!run.step(2000, &message))
            return;
        longestStep = std::max(longestStep, step.nsecsElapsed() / 1e6);
        ++steps;
    }
    const double stepped = timer.nsecsElapsed() / 1e6;
    std::printf("%-28s %7.0f ms at once, %7.0f ms in %d steps (longest step %.0f ms); %d races, %d laps, %d rides\n",
        name, whole, stepped, steps, longestStep, report.races, report.totalLaps(), report.totalRides());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    RaceArchive archive(dir.path() + QStringLiteral("/data2"));
    if (!archive.open())
        return 1;
    QElapsedTimer timer;
    timer.start();
    if (!fillMonth(archive)) {
        std::printf("could not fill the month table\n");
        return 1;
    }
    // 31 × 60 × 31 gives 57 660 rows.
    std::printf("month table: %d races x %d karts x %d laps (%d rows) written in %.1f s\n", kDays * kRacesPerDay,
        kKarts, kLaps, kDays * kRacesPerDay * (kLaps + 1), timer.nsecsElapsed() / 1e9);
    measure(archive.database(), StatisticType::MonthlyOperating, "monthly operating (STATM)");
    measure(archive.database(), StatisticType::MonthlyTurnover, "monthly turnover (STBTMO)");
    std::printf("goal: under 2000 ms for a month\n");
    return 0;
}
