#include "statistics/ui/tf_provoznistatistiky.h"

#include "common/clock.h"
#include "common/timevalue.h"
#include "statistics/ui/statisticsprogress.h"
#include "statistics/ui/tfstamesgr.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace StatisticsTexts;

namespace {

QSpinBox *minimumBox(const char *name)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(1, 10);
    box->setValue(5);
    return box;
}

const char *const kPrintLater = "Tisk a náhled statistik přibudou s tiskovým modulem (tiskové předlohy STATD, STATM, "
                                "STBTDO, STBTMO).";

} // namespace

TF_ProvozniStatistiky::TF_ProvozniStatistiky(StoreDatabase &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("TF_ProvozniStatistiky"));
    setWindowTitle(QStringLiteral("Provozní statistiky"));
    m_progress = new StatisticsProgress(db, this);
    connect(m_progress, &StatisticsProgress::finished, this, [this](const StatisticsReport &report) {
        showReport(report);
        if (m_chartPending) {
            m_chartPending = false;
            const StatisticsRun::Request r = request();
            TFstamesgr chart(report, r.year, r.month, this);
            hide();
            chart.exec();
            show();
        }
    });
    connect(m_progress, &StatisticsProgress::cancelled, this, [this] { m_chartPending = false; });
    createWidgets();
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
    m_year->setValue(qBound(2002, today.year(), 2099));
    m_month = new QComboBox;
    m_month->setObjectName(QStringLiteral("cb_mesic"));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(monthName(m));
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
    m_preview = new QPushButton(QStringLiteral("&Náhled Tisku"));
    m_preview->setObjectName(QStringLiteral("b_nahled"));
    for (QPushButton *b : { m_print, m_preview }) {
        b->setEnabled(false);
        b->setToolTip(QString::fromUtf8(kPrintLater));
    }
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

    connect(m_type, &QButtonGroup::idClicked, this, &TF_ProvozniStatistiky::typeChanged);
    connect(m_compute, &QPushButton::clicked, this, &TF_ProvozniStatistiky::compute);
    connect(m_chart, &QPushButton::clicked, this, &TF_ProvozniStatistiky::showChart);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 620);
}

void TF_ProvozniStatistiky::typeChanged()
{
    const auto type = StatisticType(m_type->checkedId());
    m_dayPanel->setVisible(isDaily(type));
    m_monthPanel->setVisible(!isDaily(type));
    m_chart->setVisible(type == StatisticType::MonthlyOperating);
}

StatisticsRun::Request TF_ProvozniStatistiky::request() const
{
    StatisticsRun::Request r;
    r.type = StatisticType(m_type->checkedId());
    r.day = m_day->date();
    r.year = m_year->value();
    r.month = m_month->currentIndex() + 1;
    r.minimumLaps = isDaily(r.type) ? m_dayMinimum->value() : m_monthMinimum->value();
    return r;
}

bool TF_ProvozniStatistiky::computing() const
{
    return m_progress->running();
}

void TF_ProvozniStatistiky::compute()
{
    if (!computing())
        m_progress->start(request());
}

void TF_ProvozniStatistiky::showChart()
{
    if (computing())
        return;
    StatisticsRun::Request r = request();
    r.type = StatisticType::MonthlyOperating;
    m_chartPending = m_progress->start(r, QStringLiteral("Databáze zvoleného roku a měsíce neobsahuje žádné záznamy"));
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
            auto *item = new QTableWidgetItem(rows.at(r).value(c));
            item->setTextAlignment(
                c == 0 && turnover ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    m_table->resizeColumnsToContents();

    const StatisticsRun::Request r = request();
    const QStringList p = report.parameters(r.day, r.year, r.month);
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
    text += QStringLiteral("\nPoznámka: Do výpočtu byly zahrnuty jen závody, kde měla kára minimálně: ") + p.constLast()
        + QStringLiteral(" průjezdů");
    m_totals->setText(text);
    Q_EMIT computed();
}
