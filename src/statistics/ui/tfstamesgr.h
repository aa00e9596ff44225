#pragma once

#include "statistics/statisticschart.h"
#include "statistics/statisticsreport.h"

#include <QDialog>
#include <QList>
#include <QRectF>

class QBarCategoryAxis;
class QBarSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QGraphicsSimpleTextItem;
class QLabel;

// "Měsíční provozní statistika": the monthly operating statistics as a bar chart, one bar per kart
// with laps. One quantity at a time ("Počet kol", "Dráha (km)", "Závody", "Provozní hodiny"), on
// its own axis with its unit: counts, kilometres and hours have no common scale. Numbers have a
// decimal comma as in the statistics table, hours are hours and minutes. A bar's value stands
// above it where it fits its kart's column; a bar's tooltip tells all its kart's figures. The
// chart can be zoomed (drag a rectangle; "Zoom zpět" in the pop-up menu), saved as SVG, PNG or PDF
// and printed. Shown modally; Esc closes it.
class TFstamesgr : public QDialog
{
    Q_OBJECT

public:
    TFstamesgr(const StatisticsReport &report, int year, int month, QWidget *parent = nullptr);

    QChart *chart() const { return m_chart; }
    // The quantity of the selector "Zobrazit:".
    void showQuantity(StatisticsChart::Quantity quantity);
    StatisticsChart::Quantity quantity() const { return m_quantity; }

    // A bar's value label as it is placed in the chart (scene coordinates).
    struct ValueLabel {
        QString text;
        QRectF rect;
        bool shown = false;
    };
    QList<ValueLabel> valueLabels() const;
    // The width of a kart's column in the plot (scene units): a label is shown when it fits.
    double columnWidth() const;

    // Writes the chart to a file; the format follows the suffix (.svg, .png, .pdf). False when
    // the file cannot be written.
    bool saveTo(const QString &path) const;
    // "Uložit záznam": a save dialog, the overwrite question, then saveTo().
    void saveWithDialog();
    void printChart();
    // The proposed file name: "grm" + yy + mm + ".svg".
    QString proposedName() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createWidgets();
    void rebuild();
    void placeLabels();

    StatisticsReport m_report;
    int m_year;
    int m_month;
    StatisticsChart::Quantity m_quantity = StatisticsChart::Quantity::Laps;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QComboBox *m_quantityBox = nullptr;
    QLabel *m_note = nullptr;
    QBarSeries *m_series = nullptr;
    // Made once and kept: the kart axis and the value axis, which each quantity fills anew.
    QBarCategoryAxis *m_kartAxis = nullptr;
    QCategoryAxis *m_valueAxis = nullptr;
    QList<QGraphicsSimpleTextItem *> m_labels;
};
