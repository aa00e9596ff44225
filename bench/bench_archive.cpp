// Prints how the store copes with a track's five-year archive: 60 races a day every day for five
// years (2022 to 2026), 12 karts × 15 laps each (16 lap rows with lap 0), in the month tables as
// the program writes them (every one of the 99 lap columns filled): 60 month tables of about
// 29 000 rows, 1.75 million rows in all. Then it times what an operator does on such an archive:
// opening it as the program starts, the TOP 10, the race history's list of a day, a driver
// search over a year, the monthly statistics, the zip backup (its longest step is what the
// console waits for at most) and the print of a stored race found by its id.
//
//   bench_archive [--years N]     (N = 1..5, default 5; the archive is made in the current folder)

#include "common/drivername.h"
#include "common/zipbackup.h"
#include "print/racehistory.h"
#include "print/raceprint.h"
#include "race/racedata.h"
#include "statistics/statisticsrun.h"
#include "store/racearchive.h"
#include "store/sqlitestatement.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"
#include "store/tablenames.h"
#include "store/top10store.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lapora;

namespace {

constexpr int kRacesPerDay = 60;
constexpr int kKarts = 12;
constexpr int kLaps = 15;

const char *const kFirst[] = { "Jan", "Petr", "Eva", "Tomáš", "Lucie", "Jiří", "Anna", "Martin", "Jana", "Pavel",
    "Tereza", "Lukáš", "Kateřina", "David", "Veronika", "Ondřej" };
const char *const kLast[] = { "Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý", "Horák", "Němec",
    "Marek", "Pokorný", "Růžička", "Beneš", "Fiala", "Sedláček", "Doležal", "Zeman", "Kolář", "Navrátil", "Čermák" };

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QString raceId(const QDate &day, int race)
{
    const int minutes = 9 * 60 + race * 10;
    return day.toString(QStringLiteral("yyMMdd"))
        + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// One month table filled as the store fills it, in one transaction.
bool fillMonth(RaceArchive &archive, int year, int month, quint32 &seed, QString *error)
{
    const QString table = TableNames::monthTableName(fromQDate(QDate(year, month, 1)));
    if (!archive.createRaceTable(table, error))
        return false;
    StoreDatabase &db = archive.database();
    if (!db.transaction(error))
        return false;
    const QStringList columns = TableLayouts::insertColumns(TableLayouts::monthRace());
    SqliteStatement insert(db.database(),
        QStringLiteral("INSERT INTO ") + TableNames::quoted(table) + QStringLiteral(" (") + columns.join(u',')
            + QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')');
    if (!insert.isValid()) {
        *error = insert.error();
        return false;
    }
    auto random = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    };
    const int days = QDate(year, month, 1).daysInMonth();
    char times[RaceData::kMaxKart * 12];
    for (int day = 1; day <= days; ++day) {
        const QDate date(year, month, day);
        for (int race = 0; race < kRacesPerDay; ++race) {
            QStringList names(RaceData::kMaxKart);
            for (int k = 0; k < kKarts; ++k)
                names[k] = QString::fromUtf8(kFirst[random(std::size(kFirst))]) + u' '
                    + QString::fromUtf8(kLast[random(std::size(kLast))]);
            const Ms start = hms(9, 0, 0) + race * 10 * kMsPerMinute;
            int c = 0;
            insert.bind(c++, raceId(date, race));
            insert.bind(c++, qint64(race + 1));
            insert.bind(c++, SqlValues::date(fromQDate(date)));
            insert.bind(c++, SqlValues::time(start));
            insert.bind(c++, SqlValues::time(start + 8 * kMsPerMinute));
            insert.bind(c++, SqlValues::time(kMsPerMinute));
            insert.bind(c++, SqlValues::time(0));
            insert.bind(c++, double(kLaps));
            insert.bind(c++, qint64(350));
            insert.bind(c++, qint64(RaceData::kMaxKart));
            insert.bind(c++, QStringLiteral("Hala"));
            const int firstLap = c;
            c += RaceData::kMaxKart;
            insert.bind(c++, DriverName::namesText(names));
            insert.bind(c++, QStringLiteral("Kč"));
            insert.bind(c++, QStringLiteral("User,3.59.0"));
            insert.bind(c++, QStringLiteral("Hala"));
            insert.bind(c++, SqlValues::date(fromQDate(date)) + u' ' + SqlValues::time(start + 9 * kMsPerMinute));
            insert.bind(c++, qint64(0));
            insert.bind(c++, SqlValues::moneyUnits(250));
            for (int lap = 0; lap <= kLaps; ++lap) {
                for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
                    const Ms t = kart > kKarts ? 0 : (lap == 0 ? 3000 + kart * 100 : 28000 + random(4000));
                    SqlValues::timeAscii(t, times + (kart - 1) * 12);
                    insert.bindAscii(firstLap + kart - 1, times + (kart - 1) * 12, 12);
                }
                if (!insert.step()) {
                    *error = insert.error();
                    return false;
                }
            }
        }
    }
    return db.commit(error);
}

void printMs(const char *what, double ms, const char *goal)
{
    std::printf("  %-52s %9.1f ms   (goal %s)\n", what, ms, goal);
}

} // namespace

int main(int argc, char **argv)
{
    // The print of a race lays out text: a GUI application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int years = 5;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--years"));
    if (at >= 0 && at + 1 < args.size())
        years = std::clamp(args.at(at + 1).toInt(), 1, 5);
    const int firstYear = 2027 - years;

    QTemporaryDir root(QDir::current().filePath(QStringLiteral("bench_archive-XXXXXX")));
    const QString data = root.filePath(QStringLiteral("data2"));
    QString error;
    {
        RaceArchive archive(data);
        if (!archive.open(&error)) {
            std::printf("cannot open the archive: %s\n", qPrintable(error));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        quint32 seed = 20261214;
        for (int year = firstYear; year <= 2026; ++year)
            for (int month = 1; month <= 12; ++month)
                if (!fillMonth(archive, year, month, seed, &error)) {
                    std::printf("cannot fill %d-%02d: %s\n", year, month, qPrintable(error));
                    return 1;
                }
        const qint64 bytes = QFileInfo(archive.filePath()).size();
        std::printf("archive of %d years (%d months, %d races, %.0f MiB) made in %.1f s in %s\n", years, years * 12,
            int(QDate(firstYear, 1, 1).daysTo(QDate(2027, 1, 1))) * kRacesPerDay, double(bytes) / (1 << 20),
            msSince(t) / 1000, qPrintable(root.path()));
    }

    // An archive kept by an older program has no look-up indexes: the first start of this one
    // makes those by race id for every table, and a table's index by day comes at its first
    // look-up by day.
    {
        RaceArchive archive(data);
        if (!archive.open(&error))
            return 1;
        QSqlQuery q(archive.database().database());
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%\\_Cislo' "
                              "ESCAPE '\\'"));
        QStringList indexes;
        while (q.next())
            indexes.append(q.value(0).toString());
        q.finish();
        const QString november = TableNames::monthTableName(fromQDate(QDate(2026, 11, 1)));
        indexes.append(november + QStringLiteral("_Datum"));
        for (const QString &index : indexes)
            archive.database().exec(QStringLiteral("DROP INDEX ") + TableNames::quoted(index));
        archive.close();
        QElapsedTimer first;
        first.start();
        RaceArchive again(data);
        if (!again.open(&error))
            return 1;
        std::printf("first open after an update, %d indexes by race id made: %.0f ms (once)\n", int(indexes.size() - 1),
            msSince(first));
        first.restart();
        bool ok = false;
        again.nextRaceNumber(november, fromQDate(QDate(2026, 11, 30)), &ok, &error);
        std::printf(
            "first look-up by day in a month's table, its index made: %.0f ms (once a table)\n", msSince(first));
    }

    std::printf("on the archive:\n");
    QElapsedTimer t;
    t.start();
    RaceArchive archive(data);
    if (!archive.open(&error)) {
        std::printf("cannot open the archive: %s\n", qPrintable(error));
        return 1;
    }
    const double openMs = msSince(t);
    // What the program reads of the archive while it starts: the race number for the next race of
    // the current month and the track's TOP 10.
    t.restart();
    bool ok = false;
    const QString lastMonth = TableNames::monthTableName(fromQDate(QDate(2026, 12, 1)));
    const int next = archive.nextRaceNumber(lastMonth, fromQDate(QDate(2026, 12, 31)), &ok, &error);
    const double nextMs = msSince(t);
    Top10Store top10(archive.database());
    Top10 slots;
    t.restart();
    top10.loadTop10(QStringLiteral("Hala"), slots, &error);
    const double top10Ms = msSince(t);
    printMs("open the archive (as the program starts)", openMs, "start-up <= 1 s");
    printMs(qPrintable(QStringLiteral("next race number of the month (%1)").arg(next)), nextMs, "<= 100 ms");
    printMs("TOP 10 of the track", top10Ms, "<= 100 ms");

    t.restart();
    const QList<RaceHistory::RaceRow> day = RaceHistory::racesOfDay(archive, QDate(2026, 6, 15), &error);
    printMs(
        qPrintable(QStringLiteral("race history: the races of a day (%1)").arg(day.size())), msSince(t), "<= 100 ms");

    // A driver search over the last year, month table by month table as the window asks: the
    // first one summarises each month of an archive the program did not summarise yet (this one
    // is written straight into the month tables), the next ones read the summary.
    for (const char *which : { "first", "again" }) {
        t.restart();
        double longestMonth = 0;
        int found = 0;
        for (int month = 1; month <= 12; ++month) {
            QElapsedTimer m;
            m.start();
            found += int(RaceHistory::races(archive, TableNames::monthTableName(fromQDate(QDate(2026, month, 1))),
                QDate(), QStringLiteral("novak"), &error)
                             .size());
            longestMonth = std::max(longestMonth, msSince(m));
        }
        const double searchMs = msSince(t);
        printMs(qPrintable(QStringLiteral("driver search \"novak\" over a year, %1 (%2 races)").arg(which).arg(found)),
            searchMs, "<= 100 ms");
        printMs("  of it the longest month", longestMonth, "<= 100 ms");
    }

    for (const auto &[type, name] : { std::pair { StatisticType::MonthlyOperating, "monthly operating statistics" },
             std::pair { StatisticType::MonthlyTurnover, "monthly turnover" } }) {
        StatisticsRun::Request request;
        request.type = type;
        request.year = 2026;
        request.month = 6;
        StatisticsReport report;
        QString message;
        t.restart();
        if (!StatisticsRun::runAll(archive.database(), request, &report, &message))
            std::printf("  %s failed: %s\n", name, qPrintable(message));
        printMs(qPrintable(QStringLiteral("%1 of a month (%2 races)").arg(QString::fromLatin1(name)).arg(report.races)),
            msSince(t), "<= 1 s");
    }

    // The print of a race by its id, as the race history prints it: template, data and the PDF.
    {
        RacePrint::Paths paths;
        paths.programIni = root.filePath(QStringLiteral("ini/lapora.ini"));
        paths.windowsIni = root.filePath(QStringLiteral("ini/okna.ini"));
        paths.trackIni = root.filePath(QStringLiteral("ini/lapora_trate.ini"));
        paths.pts = root.filePath(QStringLiteral("pts"));
        paths.output = root.filePath(QStringLiteral("tisk"));
        QDir().mkpath(root.filePath(QStringLiteral("ini")));
        RacePrint print(archive, paths);
        if (!print.installBuiltins(fromQDate(QDate(2026, 12, 31)), &error))
            std::printf("  templates: %s\n", qPrintable(error));
        const QString id = raceId(QDate(firstYear, 7, 20), 33);
        t.restart();
        const auto prepared = print.prepareRace(id, true, false, true, 0, &error);
        const double prepareMs = msSince(t);
        if (!prepared) {
            std::printf("  print of race %s failed: %s\n", qPrintable(id), qPrintable(error));
        } else {
            t.restart();
            const QString pdf = print.writePdf(*prepared, &error);
            printMs(qPrintable(QStringLiteral("print of race %1: find and read it").arg(id)), prepareMs, "<= 100 ms");
            printMs("  and write its PDF", msSince(t), "-");
        }
    }

    // The zip backup of the archive's folder, step by step as the console runs it.
    {
        ZipBackup backup(data, root.filePath(QStringLiteral("ZALOHY")));
        t.restart();
        if (!backup.begin(&error)) {
            std::printf("  zip backup: %s\n", qPrintable(error));
            return 1;
        }
        double longest = 0;
        int steps = 0;
        while (!backup.done()) {
            QElapsedTimer step;
            step.start();
            if (!backup.step(&error)) {
                std::printf("  zip backup: %s\n", qPrintable(error));
                return 1;
            }
            longest = std::max(longest, msSince(step));
            ++steps;
        }
        QElapsedTimer finish;
        finish.start();
        if (!backup.finish(&error))
            std::printf("  zip backup: %s\n", qPrintable(error));
        const double finishMs = msSince(finish);
        std::printf("  zip backup: %.1f s in all, %d steps, longest step %.1f ms, finish %.1f ms (goal: longest "
                    "step <= 100 ms)\n",
            msSince(t) / 1000, steps, longest, finishMs);
    }
    return 0;
}
