/*
 * Turns a computed statistic into the texts that the report and the window show. The
 * StatisticsTexts helpers format dates and month names, and format money and distances exactly
 * from integers with a decimal comma. TimeSum splits a lap-time sum into hours, minutes and
 * seconds. StatisticsReport builds the data set's fields and rows, the totals and the ordered
 * parameter list from its kart or price figures. Each time, isTurnover on the report's type
 * decides which to use: turnover statistics read only the prices and operating statistics only the
 * karts.
 */
#include "statistics/statisticsreport.h"

#include <QLocale>

namespace StatisticsTexts {

QString moduleCode(StatisticType type)
{
    switch (type) {
    case StatisticType::DailyOperating:
        return QStringLiteral("STATD");
    case StatisticType::MonthlyOperating:
        return QStringLiteral("STATM");
    case StatisticType::DailyTurnover:
        return QStringLiteral("STBTDO");
    case StatisticType::MonthlyTurnover:
        return QStringLiteral("STBTMO");
    }
    // Reached only for a value outside the four enumerators; the switch has no default, so each
    // enumerator needs its own case.
    return QString();
}

bool isDaily(StatisticType type)
{
    return type == StatisticType::DailyOperating || type == StatisticType::DailyTurnover;
}

bool isTurnover(StatisticType type)
{
    return type == StatisticType::DailyTurnover || type == StatisticType::MonthlyTurnover;
}

QString monthName(int month)
{
    static const char *const names[] = { "Leden", "Únor", "Březen", "Duben", "Květen", "Červen", "Červenec", "Srpen",
        "Září", "Říjen", "Listopad", "Prosinec" };
    // A month outside 1..12, such as 0 from an unset request, gives an empty text instead of
    // indexing past the table.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString dateText(const QDate &day)
{
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    return day.toString(QStringLiteral("d.M.yyyy")) + QStringLiteral("       (") + czech.dayName(day.dayOfWeek()) + u' '
        + QString::number(day.day()) + u' ' + czech.standaloneMonthName(day.month()) + u' '
        + QString::number(day.year()) + u')';
}

QString number(double value)
{
    // With 'g' and 15 significant digits, trailing zeros are dropped, so 150.0 gives "150" and
    // 12.5 gives "12,5" after the swap.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

namespace {

// value / scale as a decimal text with a comma and no trailing zeros; scale is a power of ten.
QString exactDecimal(qint64 value, qint64 scale, int decimals)
{
    const bool negative = value < 0;
    // The magnitude is built as -(value + 1) + 1 in unsigned arithmetic, so negating the most
    // negative qint64 does not overflow.
    const quint64 v = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    QString text = QString::number(v / quint64(scale));
    // rightJustified keeps the fraction's leading zeros. For example, 1230050 ten-thousandths
    // gives 123 and "0050", which is trimmed below to "005", so the result is "123,005".
    QString fraction = QString::number(v % quint64(scale)).rightJustified(decimals, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u',' + fraction;
    // The sign goes on after the digits: -125000 with scale 10000 gives "12,5" and then "-12,5".
    return negative ? u'-' + text : text;
}

} // namespace

QString money(qint64 units)
{
    return exactDecimal(units, 10000, 4);
}

QString kilometres(qint64 metres)
{
    return exactDecimal(metres, 1000, 3);
}

QString hoursText(qint64 hours, int minutes, int seconds)
{
    return QString::number(hours).rightJustified(2, u'0') + u':' + QString::number(minutes).rightJustified(2, u'0')
        + u':' + QString::number(seconds).rightJustified(2, u'0');
}

} // namespace StatisticsTexts

using namespace StatisticsTexts;

TimeSum TimeSum::fromHundredths(qint64 hundredths)
{
    TimeSum t;
    // Example: 4350123 hundredths leaves 23 hundredths and 43501 seconds. That gives 1 second, 725
    // % 60 = 5 minutes and 12 hours, which text() shows as "12:05:01".
    t.hundredths = int(hundredths % 100);
    const qint64 seconds = hundredths / 100;
    t.seconds = int(seconds % 60);
    t.minutes = int(seconds / 60 % 60);
    t.hours = seconds / 3600;
    return t;
}

double TimeSum::decimalHours() const
{
    return double(hours) + minutes / 60.0 + seconds / 3600.0 + hundredths / 360000.0;
}

void TimeSum::addWholeSeconds(const TimeSum &other)
{
    // The additions run in qint64 before the carries, so 40 s plus 30 s becomes 10 s with one
    // minute carried. This object's own hundredths are left untouched.
    const qint64 s = qint64(seconds) + other.seconds;
    const qint64 m = qint64(minutes) + other.minutes + s / 60;
    seconds = int(s % 60);
    minutes = int(m % 60);
    hours += other.hours + m / 60;
}

QList<StatisticsField> StatisticsReport::fields() const
{
    // These names and widths define MemoryData_tisk; rows() must give one text per field, in this
    // order.
    if (isTurnover(type))
        return { { QStringLiteral("Zavody"), 20 }, { QStringLiteral("Ceny_KC"), 15 },
            { QStringLiteral("Ceny_EUR"), 15 } };
    return { { QStringLiteral("Kara"), 2 }, { QStringLiteral("Pocet_kol"), 5 }, { QStringLiteral("Pocet_jizd"), 5 },
        { QStringLiteral("Provozni_hod"), 10 }, { QStringLiteral("Celkova_draha"), 10 } };
}

QList<QStringList> StatisticsReport::rows() const
{
    QList<QStringList> out;
    if (isTurnover(type)) {
        for (const PriceFigures &p : prices) {
            // Each price fills the column of its own currency and leaves the other empty. For
            // example, 10 rides at 1500000 units gives "10 jízd za 150 Kč", "1500 Kč" and "".
            const QString currency = p.euro ? QStringLiteral(" EUR") : QStringLiteral(" Kč");
            const QString sum = money(p.sumUnits()) + currency;
            out.append({ QString::number(p.rides) + QStringLiteral(" jízd za ") + money(p.priceUnits) + currency,
                p.euro ? QString() : sum, p.euro ? sum : QString() });
        }
        return out;
    }
    for (const KartFigures &k : karts)
        out.append({ QString::number(k.kart), QString::number(k.laps), QString::number(k.rides), k.time().text(),
            kilometres(k.metres) });
    return out;
}

int StatisticsReport::totalLaps() const
{
    int total = 0;
    for (const KartFigures &k : karts)
        total += k.laps;
    return total;
}

int StatisticsReport::totalRides() const
{
    int total = 0;
    for (const KartFigures &k : karts)
        total += k.rides;
    return total;
}

TimeSum StatisticsReport::totalTime() const
{
    TimeSum total;
    // Each kart's time is added with its hundredths already dropped, so the total matches the sum
    // of the shown rows rather than the raw hundredths, and its hundredths stay 0.
    for (const KartFigures &k : karts)
        total.addWholeSeconds(k.time());
    return total;
}

double StatisticsReport::totalKm() const
{
    qint64 metres = 0;
    for (const KartFigures &k : karts)
        metres += k.metres;
    return double(metres) / 1000.0;
}

QString StatisticsReport::totalMoney(bool euro) const
{
    qint64 sum = 0;
    bool any = false;
    for (const PriceFigures &p : prices) {
        if (p.euro != euro)
            continue;
        any = true;
        sum += p.sumUnits();
    }
    // A currency with no price in the period gives an empty text, whereas prices that have no
    // rides give "0 Kč" or "0 EUR".
    if (!any)
        return QString();
    return money(sum) + (euro ? QStringLiteral(" EUR") : QStringLiteral(" Kč"));
}

QStringList StatisticsReport::parameters(const QDate &day, int year, int month) const
{
    QStringList p;
    // The order is fixed: the period (a date text, or a month name and year), the race count, the
    // currency totals or the four operating totals, and the minimum lap count last. A daily
    // operating run therefore gives seven entries and a monthly turnover run six.
    if (isDaily(type))
        p << dateText(day);
    else
        p << monthName(month) << QString::number(year);
    p << QString::number(races);
    if (isTurnover(type)) {
        p << totalMoney(false) << totalMoney(true);
    } else {
        // Metres are summed as integers and passed to kilometres(), which gives an exact text
        // instead of a formatted double from totalKm().
        qint64 metres = 0;
        for (const KartFigures &k : karts)
            metres += k.metres;
        p << QString::number(totalLaps()) << QString::number(totalRides()) << totalTime().text() << kilometres(metres);
    }
    p << QString::number(minimumLaps);
    return p;
}
