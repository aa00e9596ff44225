/*
 * Renders a lap sheet for each printed kart as an A4 PDF, and writes the race's lap table as CSV
 * and JSON. writeSheets creates the folder, parses the driver names and builds the standings once
 * from the result list by laps and time. It then calls writeSheet for each kart in kart-number
 * order. writeSheet paints the heading, the summary boxes, the lap chart (optionally beside a QR
 * block), the lap grid and the footer into a QSaveFile, and the target file is replaced only when
 * commit succeeds. writeExport builds both export texts and writes each through AtomicFile, the
 * CSV first.
 */
#include "print/lapsheets.h"

#include "common/atomicfile.h"
#include "common/drivername.h"
#include "common/timetext.h"
#include "print/mainprint.h"
#include "print/otherprints.h"
#include "report/reportrenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

using lapora::Ms;
namespace TimeText = lapora::TimeText;

namespace LapSheets {

namespace {

// Painting is done in device pixels at 300 dpi; kMm is the number of pixels per millimetre (about
// 11.81), so every layout value in this file is in millimetres.
constexpr double kDpi = 300;
constexpr double kMm = kDpi / 25.4;

// Converts a rectangle given in millimetres to pixels. For example, mm(15, 12, 120, 12) gives a
// rectangle at about (177, 142) px that is about 1417 px wide and 142 px high.
QRectF mm(double x, double y, double w, double h)
{
    return QRectF(x * kMm, y * kMm, w * kMm, h * kMm);
}

// Builds every font on the sheet from one family, with a fractional point size and optional bold.
QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Rank and gap as ready-made text, copied unchanged from the result list cells.
struct Standing {
    QString rank;
    QString gap;
};

// Position and gap as the result list by laps and total time gives them.
QHash<int, Standing> standings(const RaceArchive::StoredRace &race)
{
    // Row cells follow the result list's field order: cell 0 is the rank, cell 1 is the kart
    // number used as the key, and cell 6 is the gap. A kart that is not in the list later gets an
    // empty Standing from QHash::value.
    QHash<int, Standing> out;
    const ReportSection list = ResultList::build(race, ResultList::Ranking::LapsAndTime);
    for (const QStringList &row : list.rows)
        out.insert(row.value(1).toInt(), { row.value(0), row.value(6) });
    return out;
}

// Plots the laps from left to right, with the slowest time at the top and the fastest at the
// bottom. With fewer than two laps only the frame is drawn.
void drawChart(QPainter &p, const QRectF &area, const QList<Ms> &laps, int bestLap)
{
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 0.2 * kMm));
    p.drawRect(area);
    if (laps.size() < 2)
        return;
    const auto [minIt, maxIt] = std::minmax_element(laps.cbegin(), laps.cend());
    // hi is kept at least 1 ms above lo, so the scale below never divides by zero when every lap
    // is equal. Example: laps of 60000 and 62000 ms give lo 60000 and hi 62000, so a 61000 ms lap
    // sits halfway up.
    const double lo = double(*minIt), hi = std::max(double(*maxIt), lo + 1);
    // The left 14 mm hold the time labels and the bottom 6 mm hold the lap-number labels.
    const QRectF plot = area.adjusted(14 * kMm, 3 * kMm, -3 * kMm, -6 * kMm);
    // Spreads the points evenly over the plot width, with the first lap at the left edge and the
    // last at the right. lo maps to the bottom and hi to the top.
    auto point = [&](int i) {
        const double x = plot.left() + plot.width() * i / double(laps.size() - 1);
        const double y = plot.bottom() - plot.height() * (double(laps.at(i)) - lo) / (hi - lo);
        return QPointF(x, y);
    };
    p.setFont(font(6.5));
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRectF(area.left(), plot.top() - 2 * kMm, 13 * kMm, 4 * kMm), Qt::AlignRight | Qt::AlignVCenter,
        TimeText::lapHundredths(Ms(hi), TimeText::Zeros::Display));
    p.drawText(QRectF(area.left(), plot.bottom() - 2 * kMm, 13 * kMm, 4 * kMm), Qt::AlignRight | Qt::AlignVCenter,
        TimeText::lapHundredths(Ms(lo), TimeText::Zeros::Display));
    p.drawText(QRectF(plot.left(), plot.bottom() + 1 * kMm, plot.width(), 4 * kMm), Qt::AlignLeft | Qt::AlignTop,
        QStringLiteral("1"));
    p.drawText(QRectF(plot.left(), plot.bottom() + 1 * kMm, plot.width(), 4 * kMm), Qt::AlignRight | Qt::AlignTop,
        QStringLiteral("kolo %1").arg(laps.size()));
    QPainterPath path(point(0));
    for (int i = 1; i < laps.size(); ++i)
        path.lineTo(point(i));
    p.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 0.35 * kMm));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // bestLap counts from 1 and the list index counts from 0. A best lap outside the plotted list
    // gets no dot; this can happen because the sheet's list stops at the first missing time.
    if (bestLap >= 1 && bestLap <= laps.size()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc0, 0x10, 0x10));
        p.drawEllipse(point(bestLap - 1), 0.9 * kMm, 0.9 * kMm);
    }
}

// Writes one kart's sheet. On any failure it sets *error to a message (when error is given), drops
// the partly written file and returns false.
bool writeSheet(const RaceArchive::StoredRace &race, const MainPrint::Kart &kart, const QString &name,
    const Standing &standing, const RacePageAddress &page, const ManualLaps &manual, const QString &path,
    QString *error)
{
    // QSaveFile writes to a temporary file, so an existing sheet at path stays as it was until
    // commit succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(path, file.errorString());
        return false;
    }
    QList<Ms> laps;
    // Index 0 of race.laps is the zero lap, so the list starts at lap 1. It stops at the first lap
    // with no time, so laps after a gap are neither charted nor listed.
    for (int lap = 1; lap < race.laps.size(); ++lap) {
        const Ms t = race.laps.at(lap).value(kart.kart - 1);
        if (t == 0)
            break;
        laps.append(t);
    }
    {
        // The writer lives inside this block, so it is destroyed before commit closes the file.
        QPdfWriter writer(&file);
        writer.setResolution(int(kDpi));
        // With zero margins the painter's origin is the page corner, so mm() coordinates are
        // positions on the page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QStringLiteral("Kára %1 – závod %2").arg(kart.kart).arg(race.raceNumber));
        writer.setCreator(QStringLiteral("Lapora"));
        QPainter p;
        if (!p.begin(&writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("PDF %1 nelze zapsat.").arg(path);
            return false;
        }
        p.setRenderHint(QPainter::Antialiasing);
        const double left = 15, width = 180;
        // Heading
        p.setFont(font(20, true));
        // With a driver name, the name is the heading and the kart number goes on the line below.
        // Without one, the kart number is the heading and the second line stays empty.
        p.drawText(mm(left, 12, 120, 12), Qt::AlignLeft | Qt::AlignVCenter,
            name.isEmpty() ? QStringLiteral("Kára %1").arg(kart.kart) : name);
        p.setFont(font(11));
        p.drawText(mm(left, 24, 120, 6), Qt::AlignLeft | Qt::AlignVCenter,
            name.isEmpty() ? QString() : QStringLiteral("Kára %1").arg(kart.kart));
        p.setFont(font(9));
        p.drawText(mm(left + 100, 12, 80, 6), Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("Závod %1, %2").arg(race.raceNumber).arg(TimeText::shortDate(race.raceDate)));
        p.drawText(mm(left + 100, 18, 80, 6), Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("%1, start %2").arg(race.trackName, TimeText::longTime(race.start)));
        // Summary boxes
        const QStringList heads { QStringLiteral("Pořadí"), QStringLiteral("Kola"), QStringLiteral("Nejlepší kolo"),
            QStringLiteral("Ztráta"), QStringLiteral("Rychlost (km/h)") };
        // The best-lap box shows the time, then the manual mark if that lap was changed by hand,
        // then the lap number in parentheses followed by a dot.
        const QStringList values { standing.rank, QString::number(kart.laps),
            QStringLiteral("%1%2 (%3.)")
                .arg(TimeText::lap(kart.best, TimeText::Zeros::Display),
                    manual.contains(kart.kart, kart.bestLap) ? MainPrint::kManualMark : QString())
                .arg(kart.bestLap),
            standing.gap, MainPrint::speedText(kart.best, race.lapLength, false) };
        // Five headings across 180 mm give 36 mm per box; each box is drawn 34 mm wide to leave a
        // 2 mm gap.
        const double boxWidth = width / heads.size();
        for (int i = 0; i < heads.size(); ++i) {
            const QRectF box = mm(left + i * boxWidth, 33, boxWidth - 2, 15);
            p.fillRect(box, QColor(0xee, 0xee, 0xee));
            p.setPen(Qt::black);
            p.setFont(font(7.5));
            p.drawText(box.adjusted(0, 1 * kMm, 0, 0), Qt::AlignHCenter | Qt::AlignTop, heads.at(i));
            p.setFont(font(12, true));
            p.drawText(box.adjusted(0, 0, 0, -1.5 * kMm), Qt::AlignHCenter | Qt::AlignBottom, values.at(i));
        }
        // Without a page address the chart takes the full width. With one, the chart gives up 33
        // mm for the 30 mm code and its caption below it.
        if (page.isEmpty()) {
            drawChart(p, mm(left, 52, width, 45), laps, kart.bestLap);
        } else {
            // The race's page on the results site beside the chart: the code to scan and the
            // address to type.
            const double codeSide = 30;
            drawChart(p, mm(left, 52, width - codeSide - 3, 45), laps, kart.bestLap);
            const QRectF code = mm(left + width - codeSide, 50, codeSide, codeSide);
            ReportRenderer::paintQr(p, code, page.url, Qt::black);
            p.setPen(QColor(0x33, 0x33, 0x33));
            p.setFont(font(6.5));
            p.drawText(mm(left + width - codeSide - 3, 79, codeSide + 3, 18),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                QStringLiteral("Výsledky online:\n") + page.shortText);
        }

        // Laps in columns of 40 rows, four columns a page.
        const int rowsPerColumn = 40, columns = 4;
        // Each column is 45 mm wide. On the first page, 40 rows of 4.3 mm starting at 104 mm end
        // at 276 mm, which is above the footer at 284 mm.
        const double columnWidth = width / columns, rowHeight = 4.3, top = 104;
        for (int i = 0; i < laps.size(); ++i) {
            // onPage restarts at 0 every 160 laps, and index 160 opens a new page with a
            // continuation heading. Example: index 165 falls on page 2, column 0, row 5.
            const int onPage = i % (rowsPerColumn * columns);
            if (i > 0 && onPage == 0) {
                writer.newPage();
                p.setFont(font(9));
                p.setPen(Qt::black);
                p.drawText(mm(left, 12, width, 6), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Kára %1 %2 – pokračování").arg(kart.kart).arg(name));
            }
            // Pages after the first have no heading block or boxes, so their grid starts at 22 mm
            // instead of 104 mm.
            const double pageTop = i < rowsPerColumn * columns ? top : 22;
            const int column = onPage / rowsPerColumn, row = onPage % rowsPerColumn;
            const QRectF cell = mm(left + column * columnWidth, pageTop + row * rowHeight, columnWidth - 3, rowHeight);
            const bool best = i + 1 == kart.bestLap;
            // Each column's caption is drawn one row height above that column's first cell.
            if (row == 0) {
                p.setFont(font(7, true));
                p.setPen(QColor(0x55, 0x55, 0x55));
                p.drawText(cell.translated(0, -rowHeight * kMm), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Kolo   Čas        km/h"));
            }
            if (best)
                p.fillRect(cell, QColor(0xff, 0xe0, 0x80));
            p.setPen(best ? QColor(0xa0, 0, 0) : QColor(Qt::black));
            p.setFont(font(8, best));
            p.drawText(cell.adjusted(0.5 * kMm, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1));
            p.drawText(cell.adjusted(8 * kMm, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                TimeText::lap(laps.at(i), TimeText::Zeros::Display)
                    + (manual.contains(kart.kart, i + 1) ? MainPrint::kManualMark : QString()));
            p.drawText(cell.adjusted(0, 0, -0.5 * kMm, 0), Qt::AlignRight | Qt::AlignVCenter,
                MainPrint::speedText(laps.at(i), race.lapLength, false));
        }
        // The footer is drawn once, after the loop, so only the last page carries it.
        p.setFont(font(7));
        p.setPen(QColor(0x77, 0x77, 0x77));
        p.drawText(mm(left, 284, width, 5), Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("Lapora · závod %1").arg(race.raceId));
        // The legend is shown only when one of the listed laps is marked by hand; the loop stops
        // at the first such lap.
        bool anyManual = false;
        for (int lap = 1; lap <= laps.size() && !anyManual; ++lap)
            anyManual = manual.contains(kart.kart, lap);
        if (anyManual)
            p.drawText(mm(left, 284, width, 5), Qt::AlignLeft | Qt::AlignVCenter, MainPrint::kManualLegend);
        // end() finishes the PDF. If it fails, the save is cancelled so a truncated file never
        // replaces the target.
        if (!p.end()) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("PDF %1 se nepodařilo dokončit.").arg(path);
            return false;
        }
    }
    // commit moves the temporary file to path; only after this is the sheet in place.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("PDF %1 se nepodařilo uložit: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// mkpath also returns true when the folder already exists, so an existing folder is not an error.
bool ensureFolder(const QString &folder, QString *error)
{
    if (QDir().mkpath(folder))
        return true;
    if (error)
        *error = QStringLiteral("Složku %1 nelze vytvořit.").arg(folder);
    return false;
}

} // namespace

QString sheetFileName(const QString &raceId, int kart)
{
    // The kart number is padded to two digits, so kart 7 gives "<race id>_kara07.pdf" and the
    // files sort in kart order.
    return QStringLiteral("%1_kara%2.pdf").arg(raceId).arg(kart, 2, 10, QLatin1Char('0'));
}

bool writeSheets(const RaceArchive::StoredRace &race, const QString &folder, QStringList *written, QString *error,
    const RacePageAddress &page, const ManualLaps &manual)
{
    if (!ensureFolder(folder, error))
        return false;
    // Names and standings are computed once for the whole race; page and manual are passed
    // unchanged to every sheet.
    const QStringList names = lapora::DriverName::namesFromText(race.driverNames);
    const QHash<int, Standing> table = standings(race);
    // Unsorted printedKarts gives the karts with a lap-1 time in kart-number order. The first
    // failed sheet stops the run, and the sheets written before it stay on disk and in *written.
    for (const MainPrint::Kart &kart : MainPrint::printedKarts(race, false)) {
        const QString path = QDir(folder).filePath(sheetFileName(race.raceId, kart.kart));
        if (!writeSheet(
                race, kart, names.value(kart.kart - 1).trimmed(), table.value(kart.kart), page, manual, path, error))
            return false;
        if (written)
            written->append(path);
    }
    return true;
}

// Applies the formula guard first and then the quoting. Examples: "=A1" becomes "'=A1", and "a;b"
// becomes "a;b" wrapped in double quotes. Any quote inside a text is doubled within the
// surrounding quotes.
QString csvCell(const QString &text)
{
    QString cell = text;
    // A spreadsheet takes a cell that starts with one of these for a formula; a leading quote
    // keeps it text and the name stays readable.
    if (!cell.isEmpty()
        && (cell[0] == u'=' || cell[0] == u'+' || cell[0] == u'-' || cell[0] == u'@' || cell[0] == u'\t'
            || cell[0] == u'\r'))
        cell.prepend(u'\'');
    if (!cell.contains(u';') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + cell + u'"';
}

QByteArray csv(const RaceArchive::StoredRace &race)
{
    const QStringList names = lapora::DriverName::namesFromText(race.driverNames);
    // The byte-order mark lets spreadsheets recognise UTF-8. Fields are separated by ';' and every
    // row ends with CRLF.
    QString out = QStringLiteral("\uFEFFKara;Jmeno;Kolo;Cas_ms\r\n");
    // Rows go kart by kart, and within a kart lap by lap from lap 0. A time of 0 means no pass and
    // produces no row; Cas_ms is the raw millisecond value.
    for (int kart = 1; kart <= 99; ++kart)
        for (int lap = 0; lap < race.laps.size(); ++lap) {
            const Ms t = race.laps.at(lap).value(kart - 1);
            if (t != 0)
                out += QStringLiteral("%1;%2;%3;%4\r\n").arg(kart).arg(csvCell(names.value(kart - 1))).arg(lap).arg(t);
        }
    return out.toUtf8();
}

QByteArray json(const RaceArchive::StoredRace &race)
{
    const QStringList names = lapora::DriverName::namesFromText(race.driverNames);
    QJsonArray karts;
    for (int kart = 1; kart <= 99; ++kart) {
        QJsonArray laps;
        // last is the highest lap index with a time, and a kart with none is left out. Its array
        // runs from lap 0 to last, with 0 for laps in between, so an array index always equals the
        // lap number.
        int last = -1;
        for (int lap = 0; lap < race.laps.size(); ++lap)
            if (race.laps.at(lap).value(kart - 1) != 0)
                last = lap;
        if (last < 0)
            continue;
        for (int lap = 0; lap <= last; ++lap)
            laps.append(double(race.laps.at(lap).value(kart - 1)));
        karts.append(QJsonObject { { QStringLiteral("kart"), kart }, { QStringLiteral("name"), names.value(kart - 1) },
            { QStringLiteral("lapsMs"), laps } });
    }
    // Race data goes at the top level, and the note explains the meaning of index 0 and of the
    // value 0 to readers of the file.
    const QJsonObject root { { QStringLiteral("raceId"), race.raceId },
        { QStringLiteral("raceNumber"), race.raceNumber },
        { QStringLiteral("date"), lapora::toQDate(race.raceDate).toString(Qt::ISODate) },
        { QStringLiteral("start"), TimeText::total(race.start) }, { QStringLiteral("end"), TimeText::total(race.end) },
        { QStringLiteral("track"), race.trackName }, { QStringLiteral("lapLengthM"), race.lapLength },
        { QStringLiteral("note"), QStringLiteral("lapsMs[0] is the zero lap (start to the first pass); 0 = no time") },
        { QStringLiteral("karts"), karts } };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeExport(const RaceArchive::StoredRace &race, const QString &folder, QStringList *written, QString *error)
{
    if (!ensureFolder(folder, error))
        return false;
    // Both exports share the path "<folder>/<race id>" and differ only by suffix.
    const QString base = QDir(folder).filePath(race.raceId);
    // The CSV is written before the JSON. If the JSON write fails, false is returned and the CSV
    // stays written and listed in *written.
    for (const auto &[suffix, bytes] :
        { std::pair { QStringLiteral(".csv"), csv(race) }, std::pair { QStringLiteral(".json"), json(race) } }) {
        if (!AtomicFile::write(base + suffix, bytes, error))
            return false;
        if (written)
            written->append(base + suffix);
    }
    return true;
}

} // namespace LapSheets
