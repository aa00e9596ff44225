#pragma once

#include "print/templatestore.h"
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
class PrintCenter;
class StatisticsProgress;
class StoreDatabase;
class TemplatePanel;

// "Provozní statistiky": the four statistics of the track's operation over a month race table.
// A run shows its data set and totals in the window; it is printed or previewed through the
// module's default template, and the templates of the chosen statistic are managed in the list
// below (the designer opens on the computed data). The monthly operating statistics can also be
// shown as a chart. Created for each opening; its creation installs the sample templates.
class TF_ProvozniStatistiky : public QDialog
{
    Q_OBJECT

public:
    TF_ProvozniStatistiky(PrintCenter &printing, QWidget *parent = nullptr);
    // Opens a new window modal over `console` without a nested event loop, deleted when closed.
    // The window hides itself while its chart is shown; a window waiting in exec() would end
    // its loop on hiding and leave the console blocked, so it is never run that way.
    static TF_ProvozniStatistiky *openOver(PrintCenter &printing, QWidget *console);

    // The choices of the window as a run request.
    StatisticsRun::Request request() const;
    // Computes the chosen statistic (with progress); its rows and totals are shown when done.
    void compute();
    // "&Zobrazit v Grafu": computes the monthly figures, then shows the chart modally.
    void showChart();
    // "&Tisk": computes, then prints with the module's default template (a PDF in the print
    // folder when there is no printer; the window's note says where).
    void print();
    // "&Náhled Tisku": computes, then shows the print preview with the default template.
    void preview();
    TemplatePanel *templates() const { return m_templates; }
    // What the last print did (the printer, or where its PDF went); empty before.
    QString printNote() const;
    // The last report shown (empty before the first run).
    const StatisticsReport &report() const { return m_report; }
    bool computing() const;

Q_SIGNALS:
    // A run finished, its report is shown, and what it was started for (print, preview, chart,
    // designer) is done.
    void computed();

private:
    void createWidgets();
    void typeChanged();
    void showReport(const StatisticsReport &report);
    // What follows a run that was started for it.
    enum class Then { Show, Chart, Print, Preview, Edit };
    void run(Then then, const StatisticsRun::Request &request, const QString &emptyText = QString());
    void finished(const StatisticsReport &report);

    PrintCenter &m_printing;
    StoreDatabase &m_db;
    StatisticsProgress *m_progress = nullptr;
    StatisticsReport m_report;
    Then m_then = Then::Show;
    StatisticsRun::Request m_runRequest;
    TemplateStore::Row m_editRow;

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
    TemplatePanel *m_templates = nullptr;
    QLabel *m_note = nullptr;
};
