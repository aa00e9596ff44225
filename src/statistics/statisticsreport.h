#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The four operating statistics and what one run of them gives the report generator: the rows of
// its data set (string fields), the report parameters in order, and the per-kart figures behind
// them (for the chart).
enum class StatisticType {
    DailyOperating = 0, // "Denní provozní"
    MonthlyOperating = 1, // "Měsíční provozní"
    DailyTurnover = 2, // "Denní obrat"
    MonthlyTurnover = 3, // "Měsíční obrat"
};

namespace StatisticsTexts {

// The print template module of a statistic: STATD, STATM, STBTDO, STBTMO.
QString moduleCode(StatisticType type);
bool isDaily(StatisticType type);
bool isTurnover(StatisticType type);
// "Leden" .. "Prosinec".
QString monthName(int month);
// The short date, seven blanks and the long date in brackets: "14.5.2026       (čtvrtek 14 květen 2026)".
QString dateText(const QDate &day);
// A number as the report shows it: no needless zeros, a decimal comma ("12,5", "150", "0,35").
QString number(double value);
// An amount of money in ten-thousandths, exactly: 1500000 → "150", 125000 → "12,5".
QString money(qint64 units);
// Whole metres as kilometres, exactly: 12350 → "12,35".
QString kilometres(qint64 metres);
// A time sum as hours:minutes:seconds, each part at least two digits (hours may exceed 99).
QString hoursText(qint64 hours, int minutes, int seconds);

} // namespace StatisticsTexts

// A time sum kept as the statistics add lap times: whole hundredths of each lap (the
// milliseconds divided by ten, the rest dropped), carried into seconds, minutes and hours.
struct TimeSum {
    qint64 hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;

    static TimeSum fromHundredths(qint64 hundredths);
    // Adds hours, minutes and seconds (hundredths dropped), carrying seconds into minutes and
    // minutes into hours, as the totals line adds the karts' sums.
    void addWholeSeconds(const TimeSum &other);
    QString text() const { return StatisticsTexts::hoursText(hours, minutes, seconds); }
    // The sum in hours, for measuring (a chart's axis): 12 h 5 min is 12.0833.
    double decimalHours() const;
};

// One kart's figures in an operating statistic.
struct KartFigures {
    int kart = 0;
    int laps = 0; // lap rows (lap 0 included) in which the kart has a time
    int rides = 0; // races in which it has a time in the lap of the minimum lap count
    qint64 hundredths = 0; // the sum of its lap times in whole hundredths
    qint64 metres = 0; // its laps of each race × that race's lap length

    TimeSum time() const { return TimeSum::fromHundredths(hundredths); }
    double km() const { return double(metres) / 1000.0; }
};

// One price of a turnover statistic.
struct PriceFigures {
    bool euro = false;
    qint64 priceUnits = 0; // ten-thousandths
    int rides = 0;
    qint64 sumUnits() const { return priceUnits * rides; }
};

struct StatisticsField {
    QString name;
    int width = 0;
};

struct StatisticsReport {
    StatisticType type = StatisticType::DailyOperating;
    int minimumLaps = 5;
    int races = 0;
    QList<KartFigures> karts; // operating: karts with at least one lap, in kart order
    QList<PriceFigures> prices; // turnover: Kč prices first, then EUR, each in order of first appearance

    // The data set MemoryData_tisk: its fields and rows.
    QList<StatisticsField> fields() const;
    QList<QStringList> rows() const;
    // The report parameters, in order.
    QStringList parameters(const QDate &day, int year, int month) const;

    // Totals of the operating statistics.
    int totalLaps() const;
    int totalRides() const;
    TimeSum totalTime() const;
    double totalKm() const;
    // A currency's total ("350 Kč", "10 EUR"), empty when no price of the period is in it.
    QString totalMoney(bool euro) const;
};
