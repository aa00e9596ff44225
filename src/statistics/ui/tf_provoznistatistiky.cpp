/*
 * Builds the statistics window: a choice of statistic type, day or month inputs with a minimum lap
 * count, action buttons, a result table, a totals text and the template list of the chosen type's
 * module. Every action (compute, chart, print, preview and template edit) goes through run().
 * run() stores the follow-up action in m_then and the request in m_runRequest, then starts
 * StatisticsProgress. When that emits finished, finished() shows the report and then performs the
 * stored action. A cancelled or failed run resets m_then to Show. Only one run proceeds at a time,
 * and clicks during a run are dropped.
 */
#include "statistics/ui/tf_provoznistatistiky.h"

#include "common/clock.h"
#include "common/timevalue.h"
#include "print/ui/printcenter.h"
#include "print/ui/printoutput.h"
#include "print/ui/templateeditor.h"
#include "print/ui/templatepanel.h"
#include "statistics/statisticsprint.h"
#include "statistics/ui/statisticsprogress.h"
#include "statistics/ui/tfstamesgr.h"
#include "store/racearchive.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

using namespace StatisticsTexts;

namespace {

QSpinBox *minimumBox(const char *name)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    // This is the same 1..10 range that StatisticsRun clamps to, starting at its default of 5.
    box->setRange(1, 10);
    box->setValue(5);
    return box;
}

Q_LOGGING_CATEGORY(lcStatistics, "lapora.statistics")

} // namespace

TF_ProvozniStatistiky::TF_ProvozniStatistiky(PrintCenter &printing, QWidget *parent)
    : QDialog(parent)
    , m_printing(printing)
    , m_db(printing.archive().database())
{
    setObjectName(QStringLiteral("TF_ProvozniStatistiky"));
    setWindowTitle(QStringLiteral("Provozní statistiky"));
    // A statistics module without its sample template gets it when the window is made.
    QString error;
    // A failed install is only logged, and construction goes on with whatever templates exist.
    if (!StatisticsPrint::installTemplates(m_printing.printing().templates(), Clock::now(), &error))
        qCWarning(lcStatistics) << "sample templates of the statistics not installed:" << error;
    m_progress = new StatisticsProgress(m_db, this);
    connect(m_progress, &StatisticsProgress::finished, this, &TF_ProvozniStatistiky::finished);
    // A cancelled or failed run drops the pending action, so the next completed run only shows its
    // report.
    connect(m_progress, &StatisticsProgress::cancelled, this, [this] { m_then = Then::Show; });
    createWidgets();
    // Called once so the panels and the template list match the preselected first type.
    typeChanged();
}

void TF_ProvozniStatistiky::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    auto *typeBox = new QGroupBox(QStringLiteral("Typ statistiky:"));
    typeBox->setObjectName(QStringLiteral("R_typ"));
    auto *typeLayout = new QVBoxLayout(typeBox);
    m_type = new QButtonGroup(this);
    const QStringList types { QStringLiteral("Denní provozní"), QStringLiteral("Měsíční provozní"),
        QStringLiteral("Denní obrat"), QStringLiteral("Měsíční obrat") };
    for (int i = 0; i < types.size(); ++i) {
        auto *item = new QRadioButton(types.at(i));
        item->setObjectName(QStringLiteral("R_typ_%1").arg(i));
        // Button ids 0..3 follow the StatisticType values, so checkedId() can be cast directly to
        // the type.
        m_type->addButton(item, i);
        typeLayout->addWidget(item);
    }
    m_type->button(0)->setChecked(true);
    top->addWidget(typeBox);

    const QDate today = lapora::toQDate(Clock::now());
    m_dayPanel = new QGroupBox(QStringLiteral("Den"));
    auto *dayForm = new QFormLayout(m_dayPanel);
    m_day = new QDateEdit(today);
    m_day->setObjectName(QStringLiteral("DateTimePicker1"));
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    m_dayMinimum = minimumBox("ed_min_kol_den");
    dayForm->addRow(QStringLiteral("Datum:"), m_day);
    dayForm->addRow(QStringLiteral("Započíst účast káry v závodě když má ujeto kol: ( bez 0 )"), m_dayMinimum);
    top->addWidget(m_dayPanel, 1);

    m_monthPanel = new QGroupBox(QStringLiteral("Měsíc"));
    auto *monthForm = new QFormLayout(m_monthPanel);
    m_year = new QSpinBox;
    m_year->setObjectName(QStringLiteral("ed_rok"));
    m_year->setRange(2002, 2099);
    // Today's year is clamped into the spin box range, so a clock outside 2002..2099 still gives a
    // valid value.
    m_year->setValue(qBound(2002, today.year(), 2099));
    m_month = new QComboBox;
    m_month->setObjectName(QStringLiteral("cb_mesic"));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(monthName(m));
    // The item index is month - 1, which request() turns back into a month with + 1.
    m_month->setCurrentIndex(today.month() - 1);
    m_monthMinimum = minimumBox("ed_min_kol_mesic");
    monthForm->addRow(QStringLiteral("Rok:"), m_year);
    monthForm->addRow(QStringLiteral("Měsíc:"), m_month);
    monthForm->addRow(QStringLiteral("Započíst účast káry v závodě když má ujeto min. kol: ( bez 0 )"), m_monthMinimum);
    top->addWidget(m_monthPanel, 1);

    auto *buttons = new QHBoxLayout;
    m_compute = new QPushButton(QStringLiteral("&Spočítat"));
    m_compute->setObjectName(QStringLiteral("b_spocitat"));
    m_compute->setToolTip(QStringLiteral("Spočítá zvolený typ statistiky a zobrazí jej v tomto okně"));
    m_print = new QPushButton(QStringLiteral("&Tisk"));
    m_print->setObjectName(QStringLiteral("b_tisk"));
    m_print->setToolTip(QStringLiteral("Vytiskne zvolený typ statistiky podle výchozí tiskové předlohy"));
    m_preview = new QPushButton(QStringLiteral("&Náhled Tisku"));
    m_preview->setObjectName(QStringLiteral("b_nahled"));
    m_preview->setToolTip(
        QStringLiteral("Zobrazí náhled tisku zvoleného typu statistiky pomocí výchozí tiskové předlohy"));
    m_chart = new QPushButton(QStringLiteral("&Zobrazit v Grafu"));
    m_chart->setObjectName(QStringLiteral("b_graf"));
    auto *close = new QPushButton(QStringLiteral("Zavřít"));
    buttons->addWidget(m_compute);
    buttons->addWidget(m_print);
    buttons->addWidget(m_preview);
    buttons->addWidget(m_chart);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_table = new QTableWidget;
    m_table->setObjectName(QStringLiteral("MemoryData_tisk"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);
    m_totals = new QLabel;
    m_totals->setObjectName(QStringLiteral("l_soucty"));
    m_totals->setWordWrap(true);
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_totals);
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("l_tisk"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_note);

    auto *templatesBox = new QGroupBox(QStringLiteral("Seznam tiskových předloh:"));
    auto *templatesLayout = new QVBoxLayout(templatesBox);
    m_templates = new TemplatePanel(
        m_printing.printing().templates(), QStringLiteral("Seznam parametrů v tiskových předlohách"));
    templatesLayout->addWidget(m_templates);
    layout->addWidget(templatesBox, 1);

    connect(m_type, &QButtonGroup::idClicked, this, &TF_ProvozniStatistiky::typeChanged);
    connect(m_compute, &QPushButton::clicked, this, &TF_ProvozniStatistiky::compute);
    connect(m_print, &QPushButton::clicked, this, &TF_ProvozniStatistiky::print);
    connect(m_preview, &QPushButton::clicked, this, &TF_ProvozniStatistiky::preview);
    connect(m_chart, &QPushButton::clicked, this, &TF_ProvozniStatistiky::showChart);
    connect(m_templates, &TemplatePanel::editRequested, this, [this](const TemplateStore::Row &row) {
        // The designer opens on the data of the chosen statistic.
        m_editRow = row;
        run(Then::Edit, request());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 820);
}

void TF_ProvozniStatistiky::typeChanged()
{
    const auto type = StatisticType(m_type->checkedId());
    m_dayPanel->setVisible(isDaily(type));
    m_monthPanel->setVisible(!isDaily(type));
    // The chart button is shown only for the monthly operating statistic.
    m_chart->setVisible(type == StatisticType::MonthlyOperating);
    m_templates->setModule(moduleCode(type));
    m_templates->setParameterList(StatisticsPrint::parameterList(type));
}

StatisticsRun::Request TF_ProvozniStatistiky::request() const
{
    StatisticsRun::Request r;
    r.type = StatisticType(m_type->checkedId());
    // Both the day and the month inputs are read whatever the type; for a daily run, StatisticsRun
    // replaces year and month with the day's.
    r.day = m_day->date();
    r.year = m_year->value();
    r.month = m_month->currentIndex() + 1;
    // Each panel has its own minimum box, and the one of the chosen type is used.
    r.minimumLaps = isDaily(r.type) ? m_dayMinimum->value() : m_monthMinimum->value();
    return r;
}

bool TF_ProvozniStatistiky::computing() const
{
    return m_progress->running();
}

TF_ProvozniStatistiky *TF_ProvozniStatistiky::openOver(PrintCenter &printing, QWidget *console)
{
    auto *w = new TF_ProvozniStatistiky(printing, console);
    // open() shows the window modal to its parent and returns at once; the window deletes itself
    // when closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open();
    return w;
}

void TF_ProvozniStatistiky::compute()
{
    run(Then::Show, request());
}

void TF_ProvozniStatistiky::showChart()
{
    StatisticsRun::Request r = request();
    // The chart always uses the monthly operating figures and has its own text for a month without
    // records.
    r.type = StatisticType::MonthlyOperating;
    run(Then::Chart, r, QStringLiteral("Databáze zvoleného roku a měsíce neobsahuje žádné záznamy"));
}

void TF_ProvozniStatistiky::print()
{
    // The note tells about this print only: a print refused for its template leaves it empty.
    if (!computing())
        m_note->clear();
    // While a run is in progress, run() drops this click, which is why the note is then left
    // untouched.
    run(Then::Print, request());
}

void TF_ProvozniStatistiky::preview()
{
    run(Then::Preview, request());
}

QString TF_ProvozniStatistiky::printNote() const
{
    return m_note->text();
}

void TF_ProvozniStatistiky::run(Then then, const StatisticsRun::Request &request, const QString &emptyText)
{
    // A second request during a run is dropped, not queued.
    if (computing())
        return;
    m_then = then;
    m_runRequest = request;
    // A run that cannot start has already shown its message; the pending action is cleared.
    if (!m_progress->start(request, emptyText))
        m_then = Then::Show;
}

void TF_ProvozniStatistiky::finished(const StatisticsReport &report)
{
    // m_then is reset before acting, so a later plain computation only shows its result.
    const Then then = std::exchange(m_then, Then::Show);
    // The table and totals are updated first, so the window shows the same figures that are
    // charted, printed or edited.
    showReport(report);
    switch (then) {
    case Then::Show:
        break;
    case Then::Chart: {
        TFstamesgr chart(report, m_runRequest.year, m_runRequest.month, parentWidget());
        // The statistics window is hidden while the modal chart is open and shown again after the
        // chart closes.
        hide();
        chart.exec();
        show();
        break;
    }
    case Then::Print:
        // prepare() gives nothing after telling the operator why; the note then stays empty, as
        // print() left it.
        if (const auto prepared = StatisticsPrint::prepare(m_printing.printing(), report, m_runRequest, Clock::now()))
            m_note->setText(m_printing.printReport(*prepared).note);
        break;
    case Then::Preview:
        if (const auto prepared = StatisticsPrint::prepare(m_printing.printing(), report, m_runRequest, Clock::now()))
            PrintOutput::preview(*prepared, this);
        break;
    case Then::Edit: {
        // The editor receives the data section of this run, so the template is designed on the
        // computed figures.
        TemplateEditor editor(m_printing.printing().templates(), m_editRow,
            { StatisticsPrint::section(report, m_runRequest, Clock::now()) }, this);
        editor.exec();
        // The list is reloaded so that changes saved in the editor appear in it.
        m_templates->reload();
        break;
    }
    }
    // Emitted after every completed run, whichever action followed.
    Q_EMIT computed();
}

void TF_ProvozniStatistiky::showReport(const StatisticsReport &report)
{
    m_report = report;
    const QList<StatisticsField> fields = report.fields();
    const QList<QStringList> rows = report.rows();
    const bool turnover = isTurnover(report.type);
    m_table->clear();
    m_table->setColumnCount(int(fields.size()));
    m_table->setRowCount(int(rows.size()));
    const QStringList headings = turnover
        ? QStringList { QStringLiteral("Jízdy"), QStringLiteral("Ceny Kč"), QStringLiteral("Ceny EUR") }
        : QStringList { QStringLiteral("Kára"), QStringLiteral("Počet kol"), QStringLiteral("Počet jízd"),
              QStringLiteral("Provozní hodiny"), QStringLiteral("Celková dráha (Km)") };
    m_table->setHorizontalHeaderLabels(headings);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size(); ++c) {
            // value(c) gives an empty text if a row has fewer entries than there are fields.
            auto *item = new QTableWidgetItem(rows.at(r).value(c));
            // In a turnover table, the first column holds the ride description and is left
            // aligned; the other columns are right aligned.
            item->setTextAlignment(
                c == 0 && turnover ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    m_table->resizeColumnsToContents();

    const StatisticsRun::Request &r = m_runRequest;
    // The parameters use the request of the run that made the report, not the inputs as they are
    // now.
    const QStringList p = report.parameters(r.day, r.year, r.month);
    // period is the index of the race count, which follows the date in a daily run and the month
    // name and year in a monthly one. For daily operating, p is [date, races, laps, rides, time,
    // km, minimum], so the laps are at period + 1 = 2.
    const int period = isDaily(report.type) ? 1 : 2;
    QString text = isDaily(report.type)
        ? QString(QStringLiteral("Datum: ") + p.at(0))
        : QString(QStringLiteral("Měsíc: ") + p.at(0) + QStringLiteral("   Rok: ") + p.at(1));
    text += QStringLiteral("   Celkem závodů: ") + p.at(period) + u'\n';
    if (turnover)
        text += QStringLiteral("Celkem: ") + p.at(period + 1) + QStringLiteral("   ") + p.at(period + 2);
    else
        text += QStringLiteral("Součty: ") + p.at(period + 1) + QStringLiteral(" kol, ") + p.at(period + 2)
            + QStringLiteral(" jízd, ") + p.at(period + 3) + QStringLiteral(" h, ") + p.at(period + 4)
            + QStringLiteral(" km");
    // The minimum lap count is always the last parameter.
    text += QStringLiteral("\nPoznámka: Do výpočtu byly zahrnuty jen závody, kde měla kára minimálně: ") + p.constLast()
        + QStringLiteral(" průjezdů");
    m_totals->setText(text);
}
