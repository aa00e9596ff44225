/*
 * Builds the backup overview's two exports of one race's stored passes, a semicolon-separated CSV
 * and a space-aligned text, and gathers the figures shown for a selected race. Both exports first
 * run the passes through chart(), which puts counted passes into a lap-by-kart grid and sets
 * ignored ones aside. They then write a header block, a column per kart (two with receive times),
 * a row per lap and, when asked, a list of the ignored passes. details() reads the run backup's
 * pass and PIT backup tables and the archive's month PIT table, each part only when its table
 * exists.
 */
#include "store/backupexport.h"

#include "common/timetext.h"
#include "race/racedata.h"
#include "store/racearchive.h"
#include "store/runbackup.h"
#include "store/tablenames.h"

#include <QMap>
#include <QSet>

using namespace lapora;

namespace BackupExport {

namespace {

// One grid cell: the lap's time and the moment its pass was received (passTime).
struct Cell {
    Ms lapTime = 0;
    DateTimeMs received = 0;
};

// The lap chart of the counted passes: lap -> kart -> cell.
struct Chart {
    // Sorted ascending: every kart with a counted, valid pass, even one with no shown lap; this is
    // the column order of both exports.
    QList<int> karts;
    // QMap iterates laps in ascending order, so rows come out as lap 0, 1, 2 and so on; a kart
    // missing from a lap's inner map gives an empty cell.
    QMap<int, QMap<int, Cell>> laps;
    // Ignored passes in the order given, whatever their kart or lap.
    QList<PassBackupRow> ignored;
};

Chart chart(const QList<PassBackupRow> &passes)
{
    Chart c;
    QSet<int> karts;
    // The starter is taken from the first pass's autostartKart; an empty list gives 0.
    const int starter = passes.isEmpty() ? 0 : passes.first().autostartKart;
    for (const PassBackupRow &p : passes) {
        if (p.ignored) {
            c.ignored.append(p);
            continue;
        }
        // Ignored passes were kept above whatever their values; a counted pass with a kart or lap
        // that RaceData rejects is dropped entirely, with no column and no cell.
        if (!RaceData::validKart(p.kart) || !RaceData::validLap(p.lapIndex))
            continue;
        // A kart gets a column even when none of its laps is shown: with starter 5, kart 7's lap 0
        // with time 0 adds column 7 but no cell, while kart 5's does get one. A later pass of the
        // same lap and kart overwrites the cell.
        karts.insert(p.kart);
        // The kart that started the race has a zero lap of 0 and still shows it.
        if (p.lapTime != 0 || (p.lapIndex == 0 && p.kart == starter))
            c.laps[p.lapIndex][p.kart] = Cell { p.lapTime, p.passTime };
    }
    // QSet has no order, hence the sort.
    c.karts = karts.values();
    std::sort(c.karts.begin(), c.karts.end());
    return c;
}

QString lapText(Ms v)
{
    return TimeText::lap(v, TimeText::Zeros::Keyed);
}

QString receivedText(DateTimeMs v)
{
    // Only the time of day of the receive moment is shown.
    return TimeText::totalHundredths(timeOfDay(v), TimeText::Zeros::Keyed);
}

QString dateTimeText(DateTimeMs v)
{
    return TimeText::shortDate(v) + u' ' + TimeText::longTime(timeOfDay(v));
}

} // namespace

QString fileName(const QString &raceId, const QString &extension)
{
    return QStringLiteral("zalohy_") + raceId + extension;
}

QString csv(const BackupIndexRow &race, const QList<PassBackupRow> &passes, const Options &options)
{
    const Chart c = chart(passes);
    QStringList lines { QStringLiteral("Výpis záznamů všech průjezdů zálohy."),
        QStringLiteral("Závod číslo;") + QString::number(race.raceNumber),
        QStringLiteral("Interní číslo;") + race.raceId, QStringLiteral("Trať;") + race.trackName,
        QStringLiteral("Start závodu;") + dateTimeText(race.startTime),
        QStringLiteral("Naplánovaný konec závodu;") + dateTimeText(race.plannedEnd), QStringLiteral(";") };
    // The label column comes first; with receive times each kart spans two columns, its lap time
    // and "Přijato v".
    QString head = QStringLiteral("Kolo  Kára;");
    for (int kart : c.karts) {
        head += QString::number(kart) + u';';
        if (options.receiveTimes)
            head += QStringLiteral("Přijato v;");
    }
    lines.append(head);
    for (auto lap = c.laps.cbegin(); lap != c.laps.cend(); ++lap) {
        QString line = QString::number(lap.key()) + u';';
        for (int kart : c.karts) {
            const auto cell = lap.value().constFind(kart);
            if (cell == lap.value().cend()) {
                // An empty cell still writes as many separators as a filled one, so later karts
                // stay in their columns.
                line += options.receiveTimes ? QStringLiteral(";;") : QStringLiteral(";");
                continue;
            }
            line += lapText(cell->lapTime) + u';';
            if (options.receiveTimes)
                line += receivedText(cell->received) + u';';
        }
        lines.append(line);
    }
    // The lines of a bare ";" act as blank spacer rows in the CSV.
    if (options.ignoredPasses && !c.ignored.isEmpty()) {
        lines << QStringLiteral(";") << QStringLiteral(";")
              << QStringLiteral("Ignorované průjezdy: ") + QString::number(c.ignored.size()) << QStringLiteral(";")
              << QStringLiteral("Kára;Čas;Přijato v");
        for (const PassBackupRow &p : c.ignored)
            lines.append(QString::number(p.kart) + u';' + lapText(p.lapTime) + u';' + receivedText(p.passTime));
    }
    return lines.join(u'\n') + u'\n';
}

QString text(const BackupIndexRow &race, const QList<PassBackupRow> &passes, const Options &options)
{
    const Chart c = chart(passes);
    QStringList lines { QStringLiteral("Výpis záznamů všech průjezdů zálohy."),
        QStringLiteral("Závod číslo:               ") + QString::number(race.raceNumber),
        QStringLiteral("Interní číslo:             ") + race.raceId,
        QStringLiteral("Trať:                      ") + race.trackName,
        QStringLiteral("Start závodu               ") + dateTimeText(race.startTime),
        QStringLiteral("Naplánovaný konec závodu:  ") + dateTimeText(race.plannedEnd), QStringLiteral(" ") };
    QString head = QStringLiteral("Kolo  Kára   ");
    for (int kart : c.karts) {
        // Pads a one- or two-digit kart number to 11 characters: "7" plus 10 spaces, "12" plus 9.
        head += QString::number(kart) + QString(kart < 10 ? 10 : 9, u' ');
        if (options.receiveTimes)
            head += QStringLiteral("Přijato v    ");
    }
    // The dashed rule is exactly as long as the header.
    lines << head << QString(head.size(), u'-');
    for (auto lap = c.laps.cbegin(); lap != c.laps.cend(); ++lap) {
        // Pads the lap number to 13 characters, the width of "Kolo  Kára   ": "1" plus 12 spaces,
        // "10" plus 11.
        QString line = QString::number(lap.key()) + QString(lap.key() < 10 ? 12 : 11, u' ');
        for (int kart : c.karts) {
            const auto cell = lap.value().constFind(kart);
            if (cell == lap.value().cend()) {
                // Blank cells take 11 characters, and 13 more with receive times, the widths of
                // the header's kart and "Přijato v    " parts.
                line += QString(11, u' ');
                if (options.receiveTimes)
                    line += QString(13, u' ');
                continue;
            }
            line += lapText(cell->lapTime) + QStringLiteral("  ");
            if (options.receiveTimes)
                line += receivedText(cell->received) + QStringLiteral("  ");
        }
        lines.append(line);
    }
    if (options.ignoredPasses && !c.ignored.isEmpty()) {
        lines << QStringLiteral(" ") << QStringLiteral(" ")
              << QStringLiteral("Ignorované průjezdy: ") + QString::number(c.ignored.size()) << QStringLiteral(" ")
              << QStringLiteral("Kára Čas         Přijato v") << QString(28, u'-');
        // Kart in 5 characters and lap time in 12, lining up with "Kára " and "Čas         " of
        // the heading above.
        for (const PassBackupRow &p : c.ignored)
            lines.append(QString::number(p.kart).leftJustified(5) + lapText(p.lapTime).leftJustified(12)
                + receivedText(p.passTime));
    }
    return lines.join(u'\n') + u'\n';
}

Details details(RunBackup &backup, RaceArchive &archive, const QString &raceId)
{
    Details d;
    QList<PassBackupRow> passes;
    // All pass figures stay at 0 unless the table exists, the read succeeds and it has rows.
    if (backup.tableFileExists(TableNames::passBackupTableName(raceId)) && backup.passes(raceId, &passes)
        && !passes.isEmpty()) {
        d.hasPasses = true;
        d.startedByKart = passes.first().autostartKart;
        // Counts distinct karts among every non-ignored pass, without the validity check that
        // chart() applies.
        QSet<int> karts;
        for (const PassBackupRow &p : passes) {
            if (p.ignored)
                ++d.ignoredCount;
            else
                karts.insert(p.kart);
        }
        d.kartCount = int(karts.size());
        // For example 40 rows with 3 ignored give 37 valid.
        d.validCount = int(passes.size()) - d.ignoredCount;
    }
    // The month table's name is built from "data" plus the id's first four characters.
    const QString pitMonth = TableNames::pitTableName(QStringLiteral("data") + raceId.left(4));
    d.pitMonthTableExists = TableNames::isRaceId(raceId) && archive.tableFileExists(pitMonth);
    // Counts the rows whose Cislo is this race's id.
    if (d.pitMonthTableExists)
        d.pitMonthRows = archive.database()
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + TableNames::quoted(pitMonth)
                                     + QStringLiteral(" WHERE Cislo = ?"),
                                 { raceId })
                             .toInt();
    QList<PitEvent> pits;
    d.pitBackupExists = TableNames::isRaceId(raceId) && backup.tableFileExists(TableNames::pitBackupTableName(raceId));
    // When the PIT backup exists but cannot be read, its row count stays 0 and both ramps stay
    // "N/A".
    if (d.pitBackupExists && backup.pitEvents(raceId, &pits)) {
        d.pitBackupRows = int(pits.size());
        // Each matching row overwrites the ramp, so the last "in" and the last "out" win; other
        // directions are skipped.
        for (const PitEvent &e : pits) {
            if (e.direction == QLatin1String("in"))
                d.rampIn = QString::number(e.ramp);
            else if (e.direction == QLatin1String("out"))
                d.rampOut = QString::number(e.ramp);
        }
    }
    return d;
}

} // namespace BackupExport
