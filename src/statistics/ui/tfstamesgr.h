#pragma once

#include "statistics/statisticsreport.h"

#include <QDialog>

class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;

// "Měsíční provozní statistika": the monthly operating statistics as a bar chart, one group of
// bars per kart with laps: "Počet kol", "Dráha (Km)", "Závody" and "Provozní hod.". The chart
// can be zoomed (drag a rectangle; "Zoom zpět" in the pop-up menu), saved as SVG, PNG or PDF and
// printed. Shown modally; Esc closes it.
class TFstamesgr : public QDialog
{
    Q_OBJECT

public:
    // The bar arrangements of "Zobrazení ".
    enum class Arrangement { Behind, SideBySide, Stacked, Percent };

    TFstamesgr(const StatisticsReport &report, int year, int month, QWidget *parent = nullptr);

    QChart *chart() const { return m_chart; }
    void setArrangement(Arrangement arrangement);
    // Writes the chart to a file; the format follows the suffix (.svg, .png, .pdf). False when
    // the file cannot be written.
    bool saveTo(const QString &path) const;
    // "Uložit záznam": a save dialog, the overwrite question, then saveTo().
    void saveWithDialog();
    void printChart();
    // The proposed file name: "grm" + yy + mm + ".svg".
    QString proposedName() const;

private:
    void rebuild();

    StatisticsReport m_report;
    int m_year;
    int m_month;
    Arrangement m_arrangement = Arrangement::SideBySide;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QComboBox *m_arrangementBox = nullptr;
    QCheckBox *m_km = nullptr;
    QCheckBox *m_rides = nullptr;
    QCheckBox *m_hours = nullptr;
};
