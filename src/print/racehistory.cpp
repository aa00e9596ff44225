#include "print/racehistory.h"

#include "common/drivername.h"
#include "common/searchtext.h"
#include "common/timetext.h"
#include "store/racearchive.h"
#include "store/racesummary.h"
#include "store/sqlvalues.h"
#include "store/tablenames.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

using namespace lapora;

namespace RaceHistory {

namespace {

RaceRow readRow(const QSqlQuery &q)
{
    RaceRow r;
    r.raceId = q.value(0).toString();
    r.raceNumber = q.value(1).toInt();
    r.date = SqlValues::dateOr0(q.value(2).toString());
    r.start = SqlValues::timeOr0(q.value(3).toString());
    r.end = SqlValues::timeOr0(q.value(4).toString());
    r.savedAt = SqlValues::dateTimeOr0(q.value(5).toString());
    return r;
}

QList<RaceRow> readRows(QSqlQuery &q)
{
    QList<RaceRow> rows;
    while (q.next())
        rows.append(readRow(q));
    return rows;
}

// The month tables that may hold races started on day: its month's, and on the month's last day
// also the following month's.
QStringList monthTablesOfDay(const QDate &day)
{
    const QString own = TableNames::monthTableName(fromQDate(day));
    if (day.addDays(1).month() == day.month())
        return { own };
    return { own, TableNames::followingMonthTable(own) };
}

void sortById(QList<RaceRow> &rows)
{
    std::sort(rows.begin(), rows.end(), [](const RaceRow &a, const RaceRow &b) { return a.raceId < b.raceId; });
}

} // namespace

QStringList monthNames()
{
    return { QStringLiteral("Leden"), QStringLiteral("Únor"), QStringLiteral("Březen"), QStringLiteral("Duben"),
        QStringLiteral("Květen"), QStringLiteral("Červen"), QStringLiteral("Červenec"), QStringLiteral("Srpen"),
        QStringLiteral("Září"), QStringLiteral("Říjen"), QStringLiteral("Listopad"), QStringLiteral("Prosinec") };
}

QStringList dayList(int year, int month)
{
    QStringList days { QStringLiteral(" ---") };
    const int count = QDate(year, month, 1).daysInMonth();
    for (int d = 1; d <= count; ++d)
        days.append(QString::number(d));
    return days;
}

QList<RaceRow> races(
    RaceArchive &archive, const QString &monthTable, const QDate &day, const QString &search, QString *error)
{
    if (!TableNames::isMonthTable(monthTable) || !archive.tableFileExists(monthTable))
        return {};
    const QString wanted = SearchText::folded(search.trimmed());
    if (!day.isValid() && !wanted.isEmpty()) {
        // A driver searched over a month: the races' folded names of the summary, one short row
        // a race, matched as the texts are matched below.
        QSqlQuery q;
        if (!RaceSummary::ensureMonth(archive.database(), monthTable, error)
            || !archive.database().exec(QStringLiteral("SELECT Cislo, Posloupnost, Datum, Start, Konec, Ulozeno FROM "
                                                       "souhrn WHERE Tabulka = ? AND instr(Hledani, ?) > 0 ORDER BY "
                                                       "Cislo"),
                { monthTable, wanted }, error, &q))
            return {};
        return readRows(q);
    }
    // The names are matched here, not by the database: its LIKE ignores the case of ASCII letters
    // only, and never the accents. Each race's names text comes once with its header.
    const QString table = TableNames::quoted(monthTable);
    const QString columns = QStringLiteral("Cislo, Posloupnost, Datum, Start, Konec, Ulozeno, Jezdci");
    QString sql;
    QVariantList values;
    if (day.isValid()) {
        // A day's rows, found by the index on Datum; one row per race (and names text): every lap
        // row repeats the header, but a later save may differ in Ulozeno.
        sql = QStringLiteral("SELECT DISTINCT ") + columns + QStringLiteral(" FROM ") + table
            + QStringLiteral(" WHERE Datum = ? GROUP BY Cislo, Jezdci ORDER BY Cislo");
        values.append(SqlValues::date(fromQDate(day)));
        archive.indexDays(monthTable);
    } else {
        // A whole month: the first row of each race, found by the index on Cislo, instead of every
        // lap row (a busy month holds some 30 000 rows of 99 lap times each). Every lap row of a
        // race repeats its header and names: the store writes and renames a race whole.
        sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table
            + QStringLiteral(" WHERE Pocitadlo IN (SELECT MIN(Pocitadlo) FROM ") + table
            + QStringLiteral(" GROUP BY Cislo) ORDER BY Cislo");
    }
    QSqlQuery q;
    if (!archive.database().exec(sql, values, error, &q))
        return {};
    QList<RaceRow> rows;
    QSet<QString> listed;
    while (q.next()) {
        const QString raceId = q.value(0).toString();
        if (listed.contains(raceId))
            continue;
        if (!wanted.isEmpty() && !SearchText::folded(q.value(6).toString()).contains(wanted))
            continue;
        listed.insert(raceId);
        rows.append(readRow(q));
    }
    return rows;
}

QList<RaceRow> racesOfDay(RaceArchive &archive, const QDate &day, QString *error)
{
    QList<RaceRow> rows;
    for (const QString &table : monthTablesOfDay(day))
        rows += races(archive, table, day, QString(), error);
    sortById(rows);
    return rows;
}

QList<RaceRow> pitRaces(RaceArchive &archive, const QDate &day, QString *error)
{
    QList<RaceRow> rows;
    for (const QString &monthTable : monthTablesOfDay(day)) {
        const QString table = TableNames::pitTableName(monthTable);
        if (!archive.tableFileExists(table))
            continue;
        QSqlQuery q;
        if (!archive.database().exec(QStringLiteral("SELECT DISTINCT Cislo, Posloupnost, Datum, '', '', Ulozeno FROM ")
                    + TableNames::quoted(table) + QStringLiteral(" WHERE Datum = ? GROUP BY Cislo ORDER BY Cislo"),
                { SqlValues::date(fromQDate(day)) }, error, &q))
            continue;
        rows += readRows(q);
    }
    sortById(rows);
    return rows;
}

bool details(RaceArchive &archive, const QString &monthTable, const QString &raceId, Details *out, QString *error)
{
    RaceArchive::StoredRace race;
    if (!archive.loadRace(raceId, monthTable, &race, error))
        return false;
    Details d;
    d.trackName = race.trackName;
    d.namesText = race.driverNames;
    d.names = DriverName::namesFromText(race.driverNames);
    for (const QString &name : std::as_const(d.names))
        d.namedCount += !name.isEmpty();
    for (int kart = 1; kart <= 99; ++kart) {
        const bool any = std::any_of(
            race.laps.cbegin(), race.laps.cend(), [kart](const QList<Ms> &row) { return row.value(kart - 1) != 0; });
        if (any)
            d.karts.append({ kart, d.names.value(kart - 1) });
    }
    *out = d;
    return true;
}

FastestLap fastestLap(RaceArchive &archive, const QString &monthTable, const QString &raceId, QString *error)
{
    FastestLap best;
    RaceArchive::StoredRace race;
    if (!archive.loadRace(raceId, monthTable, &race, error))
        return best;
    for (int kart = 1; kart <= 99; ++kart)
        for (int lap = 1; lap < race.laps.size(); ++lap) {
            const Ms t = race.laps.at(lap).value(kart - 1);
            if (t != 0 && t < best.time) {
                best.time = t;
                best.kart = kart;
                best.lap = lap;
            }
        }
    return best;
}

QString fastestLapText(const FastestLap &lap)
{
    const QString text = TimeText::lap(lap.time);
    if (text == QLatin1String("11:11.111"))
        return QString();
    return QStringLiteral("Nejrychlejší čas tohoto závodu: ") + text + u'\r' + QStringLiteral("měla ho kára číslo: ")
        + QString::number(lap.kart) + QStringLiteral(" v ") + QString::number(lap.lap) + QStringLiteral(" kole");
}

} // namespace RaceHistory
