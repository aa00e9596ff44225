/*
 * Turns one chosen quantity of each kart's figures into what the monthly chart needs: captions,
 * colours, bar heights and labels, and a value axis with evenly spaced ticks. value() gives the
 * bar heights, and axis() is given the highest of them. tickText() formats each tick using the
 * axis step, so the labels use the same unit as the bars. Hours are kept as decimal hours for
 * measuring and written as hours and minutes.
 */
#include "statistics/statisticschart.h"

#include <QLocale>

#include <cmath>

namespace StatisticsChart {

namespace {

// Hours and minutes of a time sum, the seconds dropped: "12:05", "0:50", "120:00".
QString hoursMinutes(qint64 minutes)
{
    // 725 minutes give "12:05"; hours are not wrapped at 24.
    return QString::number(minutes / 60) + u':' + QString::number(minutes % 60).rightJustified(2, u'0');
}

} // namespace

QList<Quantity> quantities()
{
    return { Quantity::Laps, Quantity::Kilometres, Quantity::Rides, Quantity::Hours };
}

QString caption(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Laps:
        return QStringLiteral("Počet kol");
    case Quantity::Kilometres:
        return QStringLiteral("Dráha (km)");
    case Quantity::Rides:
        return QStringLiteral("Závody");
    case Quantity::Hours:
        return QStringLiteral("Provozní hodiny");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString axisTitle(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Laps:
        return QStringLiteral("Počet kol");
    case Quantity::Kilometres:
        return QStringLiteral("Dráha (km)");
    case Quantity::Rides:
        return QStringLiteral("Počet závodů");
    case Quantity::Hours:
        return QStringLiteral("Provozní hodiny (h:mm)");
    }
    return QString();
}

QColor color(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Laps:
        return QColor(0xc6, 0x28, 0x28); // red
    case Quantity::Kilometres:
        return QColor(0x2e, 0x7d, 0x32); // green
    case Quantity::Rides:
        return QColor(0x15, 0x65, 0xc0); // blue
    case Quantity::Hours:
        return QColor(0xe6, 0x51, 0x00); // deep orange: yellow is lost on white
    }
    return Qt::black;
}

double value(const KartFigures &kart, Quantity quantity)
{
    switch (quantity) {
    case Quantity::Laps:
        return kart.laps;
    case Quantity::Kilometres:
        return kart.km();
    case Quantity::Rides:
        return kart.rides;
    case Quantity::Hours:
        return kart.time().decimalHours();
    }
    return 0;
}

QString valueText(const KartFigures &kart, Quantity quantity)
{
    switch (quantity) {
    case Quantity::Laps:
        return QString::number(kart.laps);
    case Quantity::Kilometres:
        return StatisticsTexts::kilometres(kart.metres);
    case Quantity::Rides:
        return QString::number(kart.rides);
    case Quantity::Hours: {
        const TimeSum t = kart.time();
        // The seconds are dropped, as in the axis labels.
        return hoursMinutes(t.hours * 60 + t.minutes);
    }
    }
    return QString();
}

QString kartSummary(const KartFigures &kart)
{
    return QStringLiteral("Kára %1\nPočet kol: %2\nDráha: %3 km\nZávody: %4\nProvozní hodiny: %5")
        .arg(kart.kart)
        .arg(kart.laps)
        .arg(StatisticsTexts::kilometres(kart.metres))
        .arg(kart.rides)
        .arg(kart.time().text());
}

QString tickText(double value, Quantity quantity, double step)
{
    if (quantity == Quantity::Hours)
        return hoursMinutes(qint64(std::llround(value * 60)));
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    // As many decimals as the step has: 0,5 steps give "2,5", whole steps "250".
    int decimals = 0;
    // For step 0.5, 0.5 is fractional and 5 is whole, which gives 1 decimal. Step 0.25 gives 2
    // decimals, and there are at most 3.
    for (double s = step; decimals < 3 && std::abs(s - std::round(s)) > 1e-9; s *= 10)
        ++decimals;
    QString text = czech.toString(value, 'f', decimals);
    // Axis labels need no thousands separator, and a narrow one would wrap.
    text.remove(czech.groupSeparator());
    return text;
}

Axis axis(double highest, Quantity quantity, int maxTicks)
{
    Axis a;
    // Fewer than 2 ticks would leave no scale.
    maxTicks = std::max(2, maxTicks);
    const double top = highest > 0 ? highest * 1.08 : 1; // room for the value labels above the bars
    if (quantity == Quantity::Hours) {
        // Minutes: 15, 30, then 1, 2, 3, 5, 10, 20, 25, 50 ... hours.
        static const int kMinutes[] = { 15, 30, 60, 120, 180, 300, 600, 1200, 1500, 3000, 6000, 12000, 30000 };
        // If even the largest step gives too many ticks, it is used anyway.
        int step = kMinutes[std::size(kMinutes) - 1];
        for (int m : kMinutes)
            if (top * 60 / m <= maxTicks) {
                step = m;
                break;
            }
        a.step = step / 60.0;
    } else {
        // 1, 2, 5 × a power of ten; counts never step below 1.
        const double raw = top / maxTicks;
        const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
        a.step = 10 * magnitude;
        // raw / magnitude lies in [1, 10). Example: laps up to 230 give top 248.4, raw 24.84 and
        // magnitude 10, and 50 is the first of 10, 20 and 50 that reaches raw. A raw of 7 finds
        // none and keeps the step of 10.
        for (double f : { 1.0, 2.0, 5.0 })
            if (f * magnitude >= raw) {
                a.step = f * magnitude;
                break;
            }
        // Rides up to 2 get a step of 0.5, which is rounded to 1; kilometres keep fractional
        // steps.
        if (quantity != Quantity::Kilometres)
            a.step = std::max(1.0, std::round(a.step));
    }
    // The small margin keeps a top that is already a multiple of the step from gaining an extra
    // step through rounding error. 248.4 / 50 gives 5 steps and a top of 250.
    const int steps = std::max(1, int(std::ceil(top / a.step - 1e-9)));
    a.top = steps * a.step;
    for (int i = 0; i <= steps; ++i) {
        a.ticks.append(i * a.step);
        a.labels.append(tickText(i * a.step, quantity, a.step));
    }
    return a;
}

} // namespace StatisticsChart
