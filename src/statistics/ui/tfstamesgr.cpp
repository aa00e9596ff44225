#include "statistics/ui/tfstamesgr.h"

#include "common/prompt.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPercentBarSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace StatisticsTexts;

TFstamesgr::TFstamesgr(const StatisticsReport &report, int year, int month, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_year(year)
    , m_month(month)
{
    setObjectName(QStringLiteral("TFstamesgr"));
    setWindowTitle(QStringLiteral("Provozní statistika ") + monthName(month) + u' ' + QString::number(year));

    auto *layout = new QVBoxLayout(this);
    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Zobrazení ")));
    m_arrangementBox = new QComboBox;
    m_arrangementBox->setObjectName(QStringLiteral("cb_zobrazeni"));
    m_arrangementBox->addItems({ QStringLiteral("Za sebou "), QStringLiteral("Vedle sebe"),
        QStringLiteral("Na sobě ( součet)"), QStringLiteral("Na sobě ( do 100 % ]") });
    m_arrangementBox->setCurrentIndex(int(m_arrangement));
    controls->addWidget(m_arrangementBox);
    m_km = new QCheckBox(QStringLiteral("Dráha (km)"));
    m_rides = new QCheckBox(QStringLiteral("Závody"));
    m_hours = new QCheckBox(QStringLiteral("Provozní hod."));
    for (QCheckBox *c : { m_km, m_rides, m_hours }) {
        c->setChecked(true);
        controls->addWidget(c);
        connect(c, &QCheckBox::toggled, this, &TFstamesgr::rebuild);
    }
    controls->addStretch(1);
    auto *save = new QPushButton(QStringLiteral("Uložit záznam"));
    save->setObjectName(QStringLiteral("b_ulozit"));
    auto *print = new QPushButton(QStringLiteral("&Tisk"));
    print->setObjectName(QStringLiteral("b_tisk"));
    auto *close = new QPushButton(QStringLiteral("Zavřít"));
    for (QPushButton *b : { save, print, close }) {
        b->setAutoDefault(false);
        controls->addWidget(b);
    }
    layout->addLayout(controls);

    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("Chart1"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *zoomBack = new QAction(QStringLiteral("Zoom zpět"), m_view);
    connect(zoomBack, &QAction::triggered, m_chart, &QChart::zoomReset);
    m_view->addAction(zoomBack);
    layout->addWidget(m_view, 1);

    connect(m_arrangementBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { setArrangement(Arrangement(index)); });
    connect(save, &QPushButton::clicked, this, &TFstamesgr::saveWithDialog);
    connect(print, &QPushButton::clicked, this, &TFstamesgr::printChart);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    rebuild();
    resize(1200, 700);
}

void TFstamesgr::setArrangement(Arrangement arrangement)
{
    m_arrangement = arrangement;
    if (m_arrangementBox->currentIndex() != int(arrangement))
        m_arrangementBox->setCurrentIndex(int(arrangement));
    rebuild();
}

void TFstamesgr::rebuild()
{
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis);
    m_chart->setTitle(QStringLiteral("<b>Provozní statistika za ") + monthName(m_month) + u' ' + QString::number(m_year)
        + QStringLiteral("</b><br>Celkový počet závodů ") + QString::number(m_report.races));

    QStringList karts;
    auto *laps = new QBarSet(QStringLiteral("Počet kol"));
    auto *km = new QBarSet(QStringLiteral("Dráha (Km)"));
    auto *rides = new QBarSet(QStringLiteral("Závody"));
    auto *hours = new QBarSet(QStringLiteral("Provozní hod."));
    for (const KartFigures &k : std::as_const(m_report.karts)) {
        karts.append(QString::number(k.kart));
        laps->append(k.laps);
        km->append(k.km());
        rides->append(k.rides);
        hours->append(k.time().chartValue());
    }
    laps->setColor(Qt::red);
    km->setColor(Qt::green);
    rides->setColor(Qt::blue);
    hours->setColor(Qt::yellow);
    for (QBarSet *set : { laps, km, rides, hours })
        set->setLabelColor(Qt::black);
    QList<QBarSet *> sets { laps };
    for (auto [set, box] : { std::pair { km, m_km }, std::pair { rides, m_rides }, std::pair { hours, m_hours } }) {
        if (box->isChecked())
            sets.append(set);
        else
            delete set;
    }

    QList<QAbstractBarSeries *> series;
    switch (m_arrangement) {
    case Arrangement::Behind:
        // One series per figure on the same axes: each draws over the one before it.
        for (QBarSet *set : sets) {
            auto *s = new QBarSeries;
            s->append(set);
            series.append(s);
        }
        break;
    case Arrangement::SideBySide:
        series.append(new QBarSeries);
        break;
    case Arrangement::Stacked:
        series.append(new QStackedBarSeries);
        break;
    case Arrangement::Percent:
        series.append(new QPercentBarSeries);
        break;
    }
    if (m_arrangement != Arrangement::Behind)
        series.first()->append(sets);

    auto *axisX = new QBarCategoryAxis;
    axisX->append(karts);
    axisX->setTitleText(QStringLiteral("Kára"));
    auto *axisY = new QValueAxis;
    m_chart->addAxis(axisX, Qt::AlignBottom);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    for (QAbstractBarSeries *s : series) {
        s->setLabelsVisible(true);
        s->setLabelsPosition(m_arrangement == Arrangement::SideBySide || m_arrangement == Arrangement::Behind
                ? QAbstractBarSeries::LabelsOutsideEnd
                : QAbstractBarSeries::LabelsCenter);
        s->setLabelsPrecision(6);
        m_chart->addSeries(s);
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    if (m_arrangement != Arrangement::Percent) {
        double top = 0;
        for (const KartFigures &k : std::as_const(m_report.karts)) {
            double stacked = k.laps;
            double highest = k.laps;
            for (auto [value, box] : { std::pair { k.km(), m_km }, std::pair { double(k.rides), m_rides },
                     std::pair { k.time().chartValue(), m_hours } })
                if (box->isChecked()) {
                    stacked += value;
                    highest = std::max(highest, value);
                }
            top = std::max(top, m_arrangement == Arrangement::Stacked ? stacked : highest);
        }
        axisY->setRange(0, top > 0 ? top * 1.08 : 1);
        axisY->applyNiceNumbers();
    }
}

QString TFstamesgr::proposedName() const
{
    return QStringLiteral("grm") + QString::number(m_year % 100).rightJustified(2, u'0')
        + QString::number(m_month).rightJustified(2, u'0') + QStringLiteral(".svg");
}

bool TFstamesgr::saveTo(const QString &path) const
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QSize size = m_view->size();
    if (suffix == QLatin1String("png"))
        return m_view->grab().save(path, "PNG");
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(path);
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        m_view->render(&painter);
        return painter.end();
    }
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        m_view->render(&painter);
        return painter.end() && QFileInfo(path).size() > 0;
    }
    return false;
}

void TFstamesgr::saveWithDialog()
{
    QString path = proposedName();
    QString filter = QStringLiteral("SVG (*.svg)");
    for (;;) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Uložit soubor"), path,
            QStringLiteral("SVG (*.svg);;PNG (*.png);;PDF (*.pdf)"), &filter, QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += u'.' + filter.section(u'.', 1).chopped(1);
        if (!QFileInfo::exists(path))
            break;
        if (Prompt::question(QStringLiteral("Soubor ") + path + QStringLiteral(" už esistuje chcete jej přepsat ?"),
                QStringLiteral("Přepsat soubor ?"), Prompt::Icon::Question,
                Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
            == Prompt::Button::Yes)
            break;
    }
    if (!saveTo(path))
        Prompt::message(QStringLiteral("Graf se nepodařilo uložit do souboru ") + path, QStringLiteral("Chyba"),
            Prompt::Icon::Error);
}

void TFstamesgr::printChart()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompt::message(QStringLiteral("Graf se nepodařilo vytisknout"), QStringLiteral("Chyba"), Prompt::Icon::Error);
        return;
    }
    m_view->render(&painter);
    painter.end();
}
