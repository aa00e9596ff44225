/*
 * Turns a stored race into the report sections of the main result print. printedKarts picks the
 * karts with a lap-1 time and works out each kart's timed-lap count and best lap. build splits
 * these karts into pages of request.columns karts and fills one section per page with parameters,
 * optional lap rows and summary rows. columnHeader, timeText and speedText format single cells and
 * are also used by the lap sheets. Laps past the stored rows read as 0, meaning no time.
 */
#include "print/mainprint.h"

#include "common/drivername.h"
#include "common/fieldtext.h"
#include "common/timetext.h"
#include "print/printedtimes.h"

#include <algorithm>

using lapora::Ms;
namespace TimeText = lapora::TimeText;

namespace MainPrint {

namespace {

// Every text cell of the print is cut to this many characters by field().
constexpr int kFieldLength = 20;

// A lap beyond the stored rows, or a kart beyond a row's length, reads as 0, the value for no
// time.
Ms lapTime(const RaceArchive::StoredRace &race, int lap, int kart)
{
    return lap < race.laps.size() ? race.laps.at(lap).value(kart - 1) : 0;
}

QString field(const QString &text)
{
    return lapora::cutToLength(text, kFieldLength);
}

} // namespace

QString module(int columns)
{
    // Example: 5 columns give "TISK5R".
    return QStringLiteral("TISK%1R").arg(columns);
}

QList<Kart> printedKarts(const RaceArchive::StoredRace &race, bool byFastestLap)
{
    QList<Kart> karts;
    // A kart enters the print only when lap 1 has a time; a kart with only a zero-lap time is left
    // out.
    for (int kart = 1; kart <= 99; ++kart) {
        if (lapTime(race, 1, kart) == 0)
            continue;
        Kart k;
        k.kart = kart;
        // Laps with no time are skipped without being counted, so laps is the number of timed laps
        // from lap 1 on. Only a strictly faster time replaces best, so on equal times the earlier
        // lap stays the best lap.
        for (int lap = 1; lap < race.laps.size(); ++lap) {
            const Ms t = lapTime(race, lap, kart);
            if (t == 0)
                continue;
            ++k.laps;
            if (k.bestLap == 0 || t < k.best) {
                k.best = t;
                k.bestLap = lap;
            }
        }
        karts.append(k);
    }
    if (byFastestLap) {
        std::stable_sort(karts.begin(), karts.end(),
            [](const Kart &a, const Kart &b) { return TimeText::lap(a.best) < TimeText::lap(b.best); });
    }
    return karts;
}

QString columnHeader(const QString &name, int kart, int length)
{
    const QString trimmed = name.trimmed();
    // A blank or whitespace-only name gives the bare kart number.
    if (trimmed.isEmpty())
        return QString::number(kart);
    return lapora::cutToLength(trimmed, length) + u'/' + QString::number(kart);
}

QString timeText(Ms time, bool thousandths)
{
    return thousandths ? TimeText::lap(time) : TimeText::lapHundredths(time);
}

QString speedText(Ms lapTime, int lapLength, bool thousandths)
{
    if (lapTime == 0)
        return QStringLiteral("??");
    // Metres per second times 3.6 gives km/h. Example: a 400 m lap in 30000 ms is 13.33 m/s, shown
    // as "48,00" with two decimals.
    const double kmh = double(lapLength) / (double(lapTime) / 1000.0) * 3.6;
    return QString::number(kmh, 'f', thousandths ? 3 : 2).replace(u'.', u',');
}

QList<ReportSection> build(const RaceArchive::StoredRace &race, const PrintSettings &settings, const Request &request)
{
    const int n = request.columns;
    const bool thousandths = settings.thousandths();
    const QList<Kart> karts = printedKarts(race, settings.R_poradi_sloupcu == 1);
    const QStringList names = lapora::DriverName::namesFromText(race.driverNames);
    // Number of pages, rounded up. Example: 12 karts at 5 columns give 3 pages, the last holding 2
    // karts. Preview mode, or karts that fit on one page, give a single page.
    const int pages = (!request.allPages || karts.size() <= n) ? 1 : int((karts.size() + n - 1) / n);
    // The autostart kart: no zero-lap time but a lap 1.
    auto isAutostart = [&](int kart) { return lapTime(race, 0, kart) == 0 && lapTime(race, 1, kart) != 0; };

    // The race's fastest lap strictly above the record's lower limit, for "Z tohoto závodu".
    Ms raceBest = 0;
    // Only times strictly above the lower limit count, and lap 0 is not included. With a lower
    // limit of 0, any timed lap can be raceBest.
    for (int lap = 1; lap < race.laps.size(); ++lap)
        for (int kart = 1; kart <= 99; ++kart) {
            const Ms t = lapTime(race, lap, kart);
            if (t > request.record.lowerLimit && (raceBest == 0 || t < raceBest))
                raceBest = t;
        }

    const Ms end = PrintedTimes::end(race);
    const Ms duration = PrintedTimes::duration(race);

    QStringList fields;
    // Fields Sloupec_0 to Sloupec_n: column 0 holds the row label, followed by one column per
    // kart, so 5 columns give 6 fields.
    for (int i = 0; i <= n; ++i)
        fields.append(QStringLiteral("Sloupec_%1").arg(i));

    QList<ReportSection> sections;
    for (int page = 0; page < pages; ++page) {
        // mid returns fewer karts on the last page; the missing columns stay empty in every row.
        const QList<Kart> onPage = karts.mid(qsizetype(page) * n, n);
        // A lap time changed by hand is marked wherever the page shows it.
        bool marked = false;
        auto manualMark = [&](int kart, int lap) {
            if (lap < 1 || !request.manualLaps.contains(kart, lap))
                return QString();
            marked = true;
            return kManualMark;
        };
        ReportSection s;
        s.fields = fields;
        // Thirteen fixed parameters come first, then n column headers. Every parameter appended
        // after the headers therefore moves with the column count.
        s.parameters = { settings.ED_LINE1, settings.ED_LINE2, QString::number(race.raceNumber),
            TimeText::shortDate(race.raceDate), race.trackName, QString::number(karts.size()),
            QString::number(race.lapLength), TimeText::longTime(race.start), TimeText::longTime(end),
            TimeText::longTime(duration), QString::number(page + 1), QString::number(pages),
            QStringLiteral("Kolo  Jezdec/Kára") };
        // Columns with no kart still get an empty header, so the parameter count depends only on
        // n.
        for (int i = 0; i < n; ++i)
            s.parameters.append(i < onPage.size()
                    ? columnHeader(names.value(onPage.at(i).kart - 1), onPage.at(i).kart, settings.ed_tisk_jezdec_lng)
                    : QString());
        // The advertising slot is always there (empty when the text is not printed), so the race
        // id and the record keep their numbers whatever the setting.
        s.parameters.append(settings.ch_reklama ? settings.M_zaver : QString());
        s.parameters.append(request.raceId);
        s.parameters.append(timeText(request.record.time, thousandths));
        s.parameters.append(request.page.url);
        s.parameters.append(request.page.shortText);

        // Every row has n + 1 cells, with the label cut to the field length in cell 0.
        auto row = [&](const QString &first) {
            QStringList r(n + 1);
            r[0] = field(first);
            return r;
        };
        if (request.withLaps) {
            // The lap rows run up to the largest timed-lap count among this page's karts.
            int maxLaps = 0;
            for (const Kart &k : onPage)
                maxLaps = std::max(maxLaps, k.laps);
            // R_tisk_0_kol == 1 leaves out the zero-lap row.
            for (int lap = settings.R_tisk_0_kol == 1 ? 1 : 0; lap <= maxLaps; ++lap) {
                QStringList r = row(QString::number(lap));
                for (int i = 0; i < onPage.size(); ++i) {
                    const int kart = onPage.at(i).kart;
                    const Ms t = lapTime(race, lap, kart);
                    if (t != 0)
                        r[i + 1] = field(timeText(t, thousandths) + manualMark(kart, lap));
                    else if (lap == 0 && isAutostart(kart))
                        r[i + 1] = thousandths ? QStringLiteral("00:00.000") : QStringLiteral("00:00.00");
                }
                s.addRow(r);
            }
            // An empty row separates the lap rows from the summary rows.
            s.addRow(QStringList(n + 1));
        }
        QStringList bestLap = row(QStringLiteral("Nejrychlejší kolo"));
        QStringList bestTime = row(QStringLiteral("Čas v tomto kole"));
        QStringList speed = row(QStringLiteral("Rychlost (km/h)"));
        QStringList distance = row(QStringLiteral("Celková dráha (km)"));
        for (int i = 0; i < onPage.size(); ++i) {
            const Kart &k = onPage.at(i);
            bestLap[i + 1] = QString::number(k.bestLap);
            bestTime[i + 1] = field(timeText(k.best, thousandths) + manualMark(k.kart, k.bestLap));
            speed[i + 1] = field(speedText(k.best, race.lapLength, thousandths));
            // Distance equals timed laps times lap length. Example: 25 laps of 400 m give "10,00"
            // km.
            distance[i + 1] = QString::number(double(k.laps) * race.lapLength / 1000.0, 'f', 2).replace(u'.', u',');
        }
        s.addRow(bestLap);
        s.addRow(bestTime);
        s.addRow(speed);
        if (settings.ch_draha)
            s.addRow(distance);
        if (settings.ch_rekord) {
            s.addRow(QStringList(n + 1));
            QStringList record = row(QStringLiteral("Rekord tratě:"));
            // The record row puts the record time in the first kart column, and the holder in the
            // second when it is printed.
            record[1] = field(timeText(request.record.time, thousandths));
            if (request.record.printHolder && n >= 2)
                record[2] = field(request.record.holder);
            s.addRow(record);
            if (settings.ch_rekord_ano) {
                QStringList fromRace = row(QStringLiteral("Z tohoto závodu"));
                // "Ano" requires a set record time and a set lower limit, and the race's fastest
                // lap above that limit must equal the record time exactly.
                const bool holds
                    = request.record.time != 0 && request.record.lowerLimit != 0 && raceBest == request.record.time;
                fromRace[1] = holds ? QStringLiteral("Ano") : QStringLiteral("Ne");
                s.addRow(fromRace);
            }
        }
        // The legend follows an empty row at the end of any page where manualMark marked a time.
        if (marked) {
            s.addRow(QStringList(n + 1));
            s.addRow(row(kManualLegend));
        }
        sections.append(s);
    }
    return sections;
}

} // namespace MainPrint
