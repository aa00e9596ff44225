#pragma once

#include "statistics/statisticsreport.h"

#include <QColor>
#include <QList>
#include <QString>

// What the monthly chart shows of one quantity, without a window: one quantity at a time on its
// own axis (laps, kilometres, rides and hours have nothing in common to share one). Numbers are
// written as the statistics table writes them, with a decimal comma; hours are hours and minutes
// ("12:05"), measured on the axis as hours (12:05 stands at 12,083), so that 0:50 is shorter
// than 1:00.
namespace StatisticsChart {

enum class Quantity { Laps, Kilometres, Rides, Hours };

QList<Quantity> quantities();
// The selector's item and the bar set's name: "Počet kol", "Dráha (km)", "Závody", "Provozní hodiny".
QString caption(Quantity quantity);
// The value axis's title, with its unit.
QString axisTitle(Quantity quantity);
// A well visible colour on white, one per quantity.
QColor color(Quantity quantity);

// The bar's height in the axis's unit (hours as hours: 12 h 5 min is 12.0833).
double value(const KartFigures &kart, Quantity quantity);
// The bar's value label: "123", "12,35", "4", "12:05".
QString valueText(const KartFigures &kart, Quantity quantity);
// The tooltip of a bar: the kart and every figure of it.
QString kartSummary(const KartFigures &kart);

// The value axis: from 0 to `top` in steps of `step` (both in the axis's unit), with a label per
// step. Counts step in whole numbers, hours in 15 or 30 minutes or whole hours.
struct Axis {
    double top = 1;
    double step = 1;
    QList<double> ticks;
    QStringList labels;
};
Axis axis(double highest, Quantity quantity, int maxTicks = 10);
// The text of an axis value: "250", "12,5", "1:30".
QString tickText(double value, Quantity quantity, double step);

} // namespace StatisticsChart
