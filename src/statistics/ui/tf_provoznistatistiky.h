#pragma once

#include "statistics/statisticsrun.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class StatisticsProgress;
class StoreDatabase;

// "Provozní statistiky": the four statistics of the track's operation over a month race table.
// A run shows its data set and totals in the window; the monthly operating statistics can also
// be shown as a chart. Created for each opening.
class TF_ProvozniStatistiky : public QDialog
{
    Q_OBJECT

public:
    TF_ProvozniStatistiky(StoreDatabase &db, QWidget *parent = nullptr);

    // The choices of the window as a run request.
    StatisticsRun::Request request() const;
    // Computes the chosen statistic (with progress); its rows and totals are shown when done.
    void compute();
    // "&Zobrazit v Grafu": computes the monthly figures, then shows the chart modally.
    void showChart();
    // The last report shown (empty before the first run).
    const StatisticsReport &report() const { return m_report; }
    bool computing() const;

Q_SIGNALS:
    // A run finished and its report is shown.
    void computed();

private:
    void createWidgets();
    void typeChanged();
    void showReport(const StatisticsReport &report);

    StoreDatabase &m_db;
    StatisticsProgress *m_progress = nullptr;
    StatisticsReport m_report;
    bool m_chartPending = false;

    QButtonGroup *m_type = nullptr;
    QGroupBox *m_dayPanel = nullptr;
    QGroupBox *m_monthPanel = nullptr;
    QDateEdit *m_day = nullptr;
    QSpinBox *m_dayMinimum = nullptr;
    QSpinBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QSpinBox *m_monthMinimum = nullptr;
    QPushButton *m_compute = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_chart = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_totals = nullptr;
};
