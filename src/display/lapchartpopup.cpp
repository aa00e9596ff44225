/*
 * Builds the click pop-up for one lap chart cell by reading back the model's own cell texts,
 * returning a closed LapChartPopup whenever the cell cannot name both a kart and a lap.
 */
#include "display/lapchartpopup.h"

#include "display/lapchartmodel.h"

LapChartPopup LapChartPopup::forCell(const LapChartModel &chart, int row, int column, bool manualEntry)
{
    LapChartPopup p;
    if (!manualEntry || column < 1 || column > chart.shownKarts().size() || row < 0 || row >= chart.rowCount())
        return p;
    const QString text = chart.cellText(row, column);
    if (text.trimmed().isEmpty())
        return p;
    bool ok = false;
    int lap = 0;
    if (chart.mode() == LapChartModel::Mode::LastTen) {
        const int k = text.indexOf(u'K');
        // Example: "12K 1:02.345" gives lap 12. Text with no "K" after its first character leaves
        // ok false, and no pop-up opens.
        lap = k > 0 ? text.left(k).toInt(&ok) : 0;
    } else {
        // In the all-laps mode column 0 shows the row number, which is the lap; row 0 reads "0".
        lap = chart.cellText(row, 0).toInt(&ok);
    }
    if (!ok)
        return p;
    p.open = true;
    p.kart = chart.shownKarts().at(column - 1);
    p.lap = lap;
    p.info = text;
    return p;
}
