/*
 * Builds the report sections of three other prints. The result list ranks karts by best lap or by
 * laps and total time, then adds karts that have only a zero-lap time at the end. The pit print
 * groups pit events by kart into bands of four side-by-side blocks, with rows per visit read
 * through PitLog. The change history fills a section from a fixed table. Each build returns one
 * ReportSection whose parameters and fields match the template module named by that namespace's
 * module().
 */
#include "print/otherprints.h"

#include "common/drivername.h"
#include "common/fieldtext.h"
#include "common/timetext.h"
#include "print/printedtimes.h"
#include "race/pitlog.h"

#include <QSet>

#include <algorithm>

using lapora::Ms;
namespace TimeText = lapora::TimeText;

namespace {

// A lap beyond the stored rows, or a kart beyond a row's length, reads as 0, meaning no time.
Ms lapTime(const RaceArchive::StoredRace &race, int lap, int kart)
{
    return lap < race.laps.size() ? race.laps.at(lap).value(kart - 1) : 0;
}

// A difference of times: "m:ss.zzz" below an hour, with the hours above.
QString differenceText(Ms value)
{
    // Differences under an hour use the lap format; longer ones use the total format with hours.
    return value < lapora::kMsPerHour ? TimeText::lap(value, TimeText::Zeros::Display)
                                      : TimeText::total(value, TimeText::Zeros::Display);
}

} // namespace

namespace ResultList {

QString module(Ranking ranking)
{
    // BestLap ranking maps to VYSL1, and any other ranking maps to VYSL2.
    return ranking == Ranking::BestLap ? QStringLiteral("VYSL1") : QStringLiteral("VYSL2");
}

QString caption(Ranking ranking)
{
    return ranking == Ranking::BestLap ? QStringLiteral("Podle rozdílu času v nejrychlejším kole")
                                       : QStringLiteral("Podle rozdílu kol a času v celém závodě");
}

QString lapsBehindText(int laps)
{
    // Picks the Czech plural: 1 gives "1 kolo", 2 to 4 give "kola", and anything else (0, 5 or
    // more) gives "kol", as in "5 kol".
    const QString word = laps == 1 ? QStringLiteral("kolo")
                                   : (laps >= 2 && laps <= 4 ? QStringLiteral("kola") : QStringLiteral("kol"));
    return QString::number(laps) + u' ' + word;
}

QString parameterList()
{
    // The numbered list matches the order of the parameters that build sets, item for item, 11 in
    // all.
    return QStringLiteral("1 Parametr - Název způspbu výpočtu zpracování\n2 Parametr - Číslo závodu \n"
                          "3 Parametr - Datum závodu\n4 Parametr - Název tratě\n"
                          "5 Parametr - počet aktivních motokár v závodě\n6 Parametr - Délka trati\n"
                          "7 Parametr - Čas startu závodu\n8 Parametr - Čas skončení závodu\n"
                          "9 Parametr - Doba trvání závodu\n"
                          "10 Parametr - Adresa stránky závodu na webu výsledků (QR kód)\n"
                          "11 Parametr - Krátká adresa stránky závodu");
}

ReportSection build(const RaceArchive::StoredRace &race, Ranking ranking, const RacePageAddress &page)
{
    struct Entry {
        int kart = 0;
        int laps = 0;
        Ms total = 0, best = 0, last = 0;
        QString key;
    };
    QList<Entry> entries;
    // Karts with a zero-lap time but no lap 1 are listed after the ranked karts, unranked.
    QList<int> zeroOnly;
    for (int kart = 1; kart <= 99; ++kart) {
        if (lapTime(race, 1, kart) == 0) {
            if (lapTime(race, 0, kart) != 0)
                zeroOnly.append(kart);
            continue;
        }
        Entry e;
        e.kart = kart;
        // best starts at kMissingTime, so the first timed lap always replaces it through std::min.
        e.best = lapora::kMissingTime;
        for (int lap = 0; lap < race.laps.size(); ++lap) {
            const Ms t = lapTime(race, lap, kart);
            if (t == 0)
                continue;
            // The total includes the zero lap, while lap counting, the last lap and the best lap
            // start from lap 1.
            e.total += t;
            if (lap == 0)
                continue;
            ++e.laps;
            e.last = t;
            e.best = std::min(e.best, t);
        }
        // The ranking key sorts as text. For laps ranking, 9999 minus the lap count is padded to
        // four digits, so more laps sort first: 25 laps give "9974" and come before 24 laps at
        // "9975". After the colon, the total-time text breaks ties.
        e.key = ranking == Ranking::BestLap
            ? TimeText::lap(e.best)
            : QString::number(9999 - e.laps).rightJustified(4, u'0') + u':' + TimeText::total(e.total);
        entries.append(e);
    }
    // stable_sort keeps karts with equal keys in kart-number order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });

    const QStringList names = lapora::DriverName::namesFromText(race.driverNames);
    const Ms end = PrintedTimes::end(race);
    ReportSection s;
    // The parameter order matches parameterList: the caption, then the race number with the race
    // id in parentheses, and so on through the short address.
    s.parameters = { caption(ranking), QString::number(race.raceNumber) + QStringLiteral("    (") + race.raceId + u')',
        TimeText::shortDate(race.raceDate), race.trackName, QString::number(entries.size()),
        QString::number(race.lapLength), TimeText::longTime(race.start), TimeText::longTime(end),
        TimeText::longTime(PrintedTimes::duration(race)), page.url, page.shortText };
    s.fields = { QStringLiteral("Poradi"), QStringLiteral("Kara"), QStringLiteral("Jmeno"), QStringLiteral("Kola"),
        QStringLiteral("Posledni"), QStringLiteral("Nejlepsi"), QStringLiteral("Ztrata"), QStringLiteral("Soucet") };

    int rank = 0;
    QString previousKey;
    // The fastest best lap among the ranked karts; 0 when no kart is ranked.
    const Ms overallBest = entries.isEmpty()
        ? 0
        : std::min_element(entries.cbegin(), entries.cend(), [](const Entry &a, const Entry &b) {
              return a.best < b.best;
          })->best;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        // Equal keys share a rank, and the next distinct key takes the next number, so the ranks
        // run 1, 1, 2 rather than 1, 1, 3.
        if (i == 0 || e.key != previousKey)
            ++rank;
        previousKey = e.key;
        QString gap;
        QString best;
        if (ranking == Ranking::BestLap) {
            best = e.key.mid(1);
            gap = e.best == overallBest ? QStringLiteral("-") : u'+' + differenceText(e.best - overallBest);
        } else {
            best = TimeText::lap(e.best, TimeText::Zeros::Display);
            // The gap is measured against the first entry. With the same lap count it is the
            // total-time difference ("-" when equal); otherwise it is the number of laps behind.
            const Entry &leader = entries.first();
            if (e.laps == leader.laps)
                gap = e.total == leader.total ? QStringLiteral("-") : u'+' + differenceText(e.total - leader.total);
            else
                gap = lapsBehindText(leader.laps - e.laps);
        }
        s.addRow({ QString::number(rank), QString::number(e.kart), lapora::cutToLength(names.value(e.kart - 1), 30),
            QString::number(e.laps), TimeText::lap(e.last, TimeText::Zeros::Display), best, gap,
            TimeText::total(e.total) });
    }
    // Zero-only karts get "-" as rank and only the kart, name and last-lap placeholder cells.
    for (int kart : zeroOnly)
        s.addRow({ QStringLiteral("-"), QString::number(kart), lapora::cutToLength(names.value(kart - 1), 30),
            QString(), QStringLiteral("--.--"), QString(), QString(), QString() });
    return s;
}

} // namespace ResultList

namespace PitPrint {

QString module()
{
    return QStringLiteral("PIT1");
}

QString parameterList()
{
    return QStringLiteral("1 Parametr - Číslo závodu\n2 Parametr - Datum závodu\n3 Parametr - Čas startu závodu\n"
                          "4 Parametr - Čas skončení závodu\n5 Parametr - Režim PIT (duplex / simplex)\n"
                          "6 Parametr - Vjezdová rampa\n7 Parametr - Výjezdová rampa\n"
                          "8 Parametr - Počet doplněných záznamů\n9 Parametr - Počet kár s PIT\n"
                          "10 Parametr - Čísla kár s PIT\n11 Parametr - Zdroj dat (záložní data)");
}

ReportSection build(const QString &raceId, const Header &header, const QList<PitEvent> &events)
{
    // The log built from the same events answers the per-kart visit questions below.
    const PitLog log(events);
    int entryRamp = 0, exitRamp = 0, added = 0;
    bool anyEntry = false, anyExit = false;
    QList<int> karts;
    // One pass over all events records whether each direction occurs, the ramp of the last event
    // in each direction, the number of "add" events and the distinct karts.
    for (const PitEvent &e : events) {
        if (e.direction == QLatin1String("in")) {
            anyEntry = true;
            entryRamp = e.ramp;
        } else if (e.direction == QLatin1String("out")) {
            anyExit = true;
            exitRamp = e.ramp;
        }
        if (e.status == QLatin1String("add"))
            ++added;
        if (!karts.contains(e.kart))
            karts.append(e.kart);
    }
    // Karts are listed and grouped in ascending number order.
    std::sort(karts.begin(), karts.end());
    QStringList kartTexts;
    for (int k : karts)
        kartTexts.append(QString::number(k));

    ReportSection s;
    // Simplex is shown unless both entry and exit events occur. A ramp of 0, or a missing one,
    // shows "-".
    s.parameters = { header.raceNumber + QStringLiteral(" (") + raceId + u')',
        header.raceDate != 0 ? TimeText::shortDate(header.raceDate) : QStringLiteral("unknown"),
        TimeText::longTime(header.start), TimeText::longTime(header.end),
        anyEntry && anyExit ? QStringLiteral("duplex") : QStringLiteral("simplex"),
        entryRamp ? QString::number(entryRamp) : QStringLiteral("-"),
        exitRamp ? QString::number(exitRamp) : QStringLiteral("-"), QString::number(added),
        QString::number(karts.size()), kartTexts.join(u','),
        header.fromBackup ? QStringLiteral("(záložní data)") : QString() };
    // Six fields for the label column and the first block, then five per further block, 21 in all.
    // This matches the 1 + 4 × 5 cells that blockRow produces.
    s.fields = { QStringLiteral("11"), QStringLiteral("111"), QStringLiteral("12"), QStringLiteral("13"),
        QStringLiteral("14"), QStringLiteral("15") };
    for (int b = 2; b <= 4; ++b) {
        s.fields.append(QStringLiteral("%1%2").arg(b).arg(11));
        for (int f = 2; f <= 5; ++f)
            s.fields.append(QStringLiteral("%1%2").arg(b).arg(f));
    }
    const QStringList names = lapora::DriverName::namesFromText(header.driverNames);
    auto timeOfDay = [](lapora::DateTimeMs t) { return TimeText::longTime(lapora::timeOfDay(t)); };

    // Four kart blocks side by side: the row label, then per block "|" and four values.
    auto blockRow = [](const QString &label, const QList<QStringList> &blocks) {
        QStringList row { label };
        // A missing block leaves its separator and its four cells empty, so every row keeps all 21
        // cells.
        for (int b = 0; b < 4; ++b) {
            const QStringList values = b < blocks.size() ? blocks.at(b) : QStringList();
            row.append(b < blocks.size() ? QStringLiteral("|") : QString());
            for (int f = 0; f < 4; ++f)
                row.append(values.value(f));
        }
        return row;
    };
    // Karts are taken four at a time; each band adds a name row, a heading row, a row per visit
    // number, two total rows and an empty spacer row.
    for (int first = 0; first < karts.size(); first += 4) {
        const QList<int> band = karts.mid(first, 4);
        QList<QStringList> kartRow, headRow, total, count;
        int visits = 0;
        for (int kart : band) {
            const QString name = names.value(kart - 1).trimmed();
            kartRow.append({ name.isEmpty() ? QString::number(kart)
                                            : name + QStringLiteral(" (") + QString::number(kart) + u')' });
            headRow.append({ QStringLiteral("Vjezd"), QStringLiteral("Výjezd"), QStringLiteral("Doba v PIT"),
                QStringLiteral("Status") });
            // visits is the highest visit number of any kart in the band, so every kart's visits
            // get a row.
            visits = std::max(visits, log.lastPitNumber(kart));
            Ms sum = 0;
            // Only durations above zero are summed; values at or below zero do not change the
            // total.
            for (int v = 1; v <= log.lastPitNumber(kart); ++v) {
                const Ms d = log.pitDuration(kart, v);
                if (d > 0)
                    sum += d;
            }
            total.append({ differenceText(sum) });
            count.append({ log.pitCountText(kart) });
        }
        s.addRow(blockRow(QStringLiteral("Kára"), kartRow));
        s.addRow(blockRow(QStringLiteral("PIT"), headRow));
        for (int v = 1; v <= visits; ++v) {
            QList<QStringList> blocks;
            for (int kart : band) {
                // A kart with no pit for this visit number gets an empty block in the row.
                if (!log.hasPit(kart, v)) {
                    blocks.append(QStringList());
                    continue;
                }
                const PitEvent *in = log.find(kart, v, QStringLiteral("in"));
                const PitEvent *out = log.find(kart, v, QStringLiteral("out"));
                const PitEvent *lastEvent = log.last(kart, v);
                const Ms d = log.pitDuration(kart, v);
                QString status;
                // An "add" on either the entry or the exit shows as filled in; an entry-only last
                // event shows as simplex; any other status is shown as stored.
                if ((in && in->status == QLatin1String("add")) || (out && out->status == QLatin1String("add")))
                    status = QStringLiteral("doplněno");
                else if (lastEvent->status == QLatin1String("ionly"))
                    status = QStringLiteral("simplex");
                else
                    status = lastEvent->status;
                // For an entry-only visit the exit time stays blank even when an exit event is
                // found.
                const bool entryOnly = lastEvent->status == QLatin1String("ionly");
                blocks.append({ in ? timeOfDay(in->entryTime) : QString(),
                    out && !entryOnly ? timeOfDay(out->exitTime) : QString(),
                    d == PitLog::kInPit ? QStringLiteral("v PIT")
                                        : (d == PitLog::kNotMeasurable ? QString() : differenceText(d)),
                    status });
            }
            s.addRow(blockRow(QString::number(v), blocks));
        }
        s.addRow(blockRow(QStringLiteral("Celkem v PIT:"), total));
        s.addRow(blockRow(QStringLiteral("Počet PIT:"), count));
        s.addRow(QStringList(s.fields.size()));
    }
    return s;
}

} // namespace PitPrint

namespace ChangeHistory {

QString module()
{
    return QStringLiteral("ZMENY");
}

ReportSection build()
{
    // The program's own change history, newest first.
    static const char *const kHistory[][3] = {
        { "3.59", "2026",
            "Tisk výsledků vlastním tiskovým jádrem: předlohy jako čitelný text, náhled, PDF do složky tisk, "
            "když není tiskárna." },
        { "3.59", "2026", "Historie závodů: hledání jména jezdce bere % _ a ' jako obyčejné znaky." },
        { "3.59", "2026", "Listy kol pro jezdce (PDF) a export uloženého závodu do CSV a JSON." },
        { "3.59", "2026", "Závod, který databáze odmítne, se uloží do souboru a nabídne k uložení při dalším startu." },
        { "3.59", "2026", "Soubor logu log/lapora.log v datové složce." },
        { "3.59", "2026",
            "Průjezd s časem rampy vzdáleným přes den od hodin PC se nepočítá; hodiny rampy se nastaví." },
        { "3.59", "2026", "Jména jezdců bez čárek; nastavení se ukládají bezpečně i při plném disku." },
    };
    ReportSection s;
    s.parameters = { QStringLiteral("Poslední změny"), QStringLiteral("Lapora") };
    s.fields = { QStringLiteral("Verze"), QStringLiteral("Datum"), QStringLiteral("Zmena") };
    // Each table entry's three UTF-8 strings become one row, in table order.
    for (const auto &entry : kHistory)
        s.addRow({ QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]), QString::fromUtf8(entry[2]) });
    return s;
}

} // namespace ChangeHistory
