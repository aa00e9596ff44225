/*
 * Builds what the database page of the settings window shows. tables() lists the archive's race
 * tables, leaving out the bookkeeping tables. It takes each table's byte count from SQLite's
 * dbstat view. details() turns a clicked Table into display texts: totalBytes() gives the size
 * line, and monthText() and RaceArchive::countRaces() fill the lines only month tables get.
 * monthText() reads the year and the month from fixed positions of the table name.
 */
#include "store/databaseoverview.h"

#include "common/sizetext.h"
#include "store/audittrail.h"
#include "store/centraloutbox.h"
#include "store/racearchive.h"
#include "store/racerevisions.h"
#include "store/racesummary.h"
#include "store/tablenames.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

namespace DatabaseOverview {

QList<Table> tables(RaceArchive &archive)
{
    // Table name to summed page bytes; a table that dbstat does not list, or every table when
    // dbstat is missing, falls back to -1 in the append below.
    QHash<QString, qint64> sizes;
    {
        // dbstat gives the bytes of each table; a build of SQLite without it leaves the sizes unknown.
        QSqlQuery q(archive.database().database());
        // dbstat lists each index under its own name, and only table names are looked up, so the
        // bytes of a table's indexes are not counted in its size.
        if (archive.database().exec(
                QStringLiteral("SELECT name, SUM(pgsize) FROM dbstat GROUP BY name"), {}, nullptr, &q))
            while (q.next())
                sizes.insert(q.value(0).toString(), q.value(1).toLongLong());
    }
    QList<Table> list;
    for (const QString &name : archive.database().tableNames())
        // The central archive's bookkeeping, the audit trail, the races' earlier revisions and
        // the search summary are not tables of races the operator looks after.
        if (!CentralOutbox::isOwnTable(name) && !TableNames::sameName(name, AuditTrail::tableName())
            && !TableNames::sameName(name, RaceRevisions::tableName())
            && !TableNames::sameName(name, RaceSummary::tableName())
            && !TableNames::sameName(name, RaceSummary::tableName() + QStringLiteral("_mesice")))
            list.append({ name, sizes.value(name, -1) });
    return list;
}

// A write-ahead log that does not exist adds nothing, so the result is the main file's size alone.
qint64 totalBytes(const RaceArchive &archive)
{
    const QString path = archive.filePath();
    qint64 total = QFileInfo(path).size();
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (wal.exists())
        total += wal.size();
    return total;
}

Details details(RaceArchive &archive, const Table &table)
{
    Details d;
    // The total line is filled for every table, so a click on a bookkeeping-free table that is not
    // a month table still shows it.
    d.total = QStringLiteral("Databáze dohromady: ") + lapora::sizeText(totalBytes(archive));
    // Only names starting with "data" in any letter case get month, races and size; every other
    // table keeps those three texts empty.
    if (!table.name.startsWith(QLatin1String("data"), Qt::CaseInsensitive))
        return d;
    // A "data…" name that isMonthTable rejects, or whose month digits fall outside 1..12, gives an
    // empty month while races and size are still filled.
    d.month = monthText(table.name);
    // countRaces gives -1 on a database error; qMax turns that into "0" rather than a negative
    // count.
    d.races = QString::number(qMax(0, archive.countRaces(table.name)));
    d.size = lapora::sizeText(table.bytes);
    return d;
}

QString monthText(const QString &tableName)
{
    static const char *const months[] = { "Leden", "Únor", "Březen", "Duben", "Květen", "Červen", "Červenec", "Srpen",
        "Září", "Říjen", "Listopad", "Prosinec" };
    if (!TableNames::isMonthTable(tableName))
        return QString();
    // For "data0703" the characters at 6..7 are "03", giving month 3 and index 2, and the
    // characters at 4..5 are "07", which becomes " 2007".
    const int month = tableName.mid(6, 2).toInt();
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(months[month - 1]) + QStringLiteral(" 20") + tableName.mid(4, 2);
}

} // namespace DatabaseOverview
