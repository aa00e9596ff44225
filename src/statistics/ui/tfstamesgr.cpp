/*
 * Draws the monthly report as a bar chart of one quantity, with one bar per kart in the report and
 * value labels placed by hand above the bars. The constructor builds the widgets and calls
 * rebuild(). A change of the selector goes through showQuantity() to rebuild(), which throws away
 * the old series and labels and refills the two kept axes. placeLabels() then positions and shows
 * or hides each label from the current plot geometry. It runs on axis range changes, plot area
 * changes and, one event later, after rebuilds and resizes. Saving and printing both render the
 * chart view as it is on screen.
 */
#include "statistics/ui/tfstamesgr.h"

#include "common/prompt.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

using namespace StatisticsTexts;
using StatisticsChart::Quantity;

TFstamesgr::TFstamesgr(const StatisticsReport &report, int year, int month, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_year(year)
    , m_month(month)
{
    setObjectName(QStringLiteral("TFstamesgr"));
    // The title shows the month by name and the full year.
    setWindowTitle(QStringLiteral("Provozní statistika ") + monthName(month) + u' ' + QString::number(year));
    createWidgets();
    // Needs the widgets from createWidgets(); m_quantity starts as Laps, so the first chart shows
    // laps.
    rebuild();
    resize(1200, 700);
}

void TFstamesgr::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Zobrazit:")));
    m_quantityBox = new QComboBox;
    m_quantityBox->setObjectName(QStringLiteral("cb_velicina"));
    // The items are added before the selector is connected, so filling it does not call
    // showQuantity().
    for (Quantity q : StatisticsChart::quantities())
        m_quantityBox->addItem(StatisticsChart::caption(q), int(q));
    controls->addWidget(m_quantityBox);
    m_note = new QLabel(QStringLiteral("Hodnoty, které se nad sloupec nevejdou, ukáže najetí myší na sloupec."));
    m_note->setObjectName(QStringLiteral("valueNote"));
    m_note->setVisible(false);
    controls->addWidget(m_note);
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
    m_chart->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    m_chart->setLocalizeNumbers(true);
    m_chart->legend()->setVisible(false); // one quantity: the axis says what it is
    m_kartAxis = new QBarCategoryAxis;
    m_kartAxis->setTitleText(QStringLiteral("Kára"));
    // The value axis is a category axis with labels placed on values, so each tick from
    // StatisticsChart::axis() can carry its own text, such as hours and minutes.
    m_valueAxis = new QCategoryAxis;
    m_valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_chart->addAxis(m_kartAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    // A zoom moves the bars under the labels.
    connect(m_valueAxis, &QValueAxis::rangeChanged, this, &TFstamesgr::placeLabels);
    connect(m_kartAxis, &QBarCategoryAxis::rangeChanged, this, &TFstamesgr::placeLabels);
    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("Chart1"));
    m_view->setRenderHint(QPainter::Antialiasing);
    // Dragging a rectangle zooms into it; the pop-up action below resets the zoom.
    m_view->setRubberBand(QChartView::RectangleRubberBand);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *zoomBack = new QAction(QStringLiteral("Zoom zpět"), m_view);
    connect(zoomBack, &QAction::triggered, m_chart, &QChart::zoomReset);
    m_view->addAction(zoomBack);
    layout->addWidget(m_view, 1);

    // The item data holds the Quantity as an int, which is turned back into the enum.
    connect(m_quantityBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { showQuantity(Quantity(m_quantityBox->itemData(index).toInt())); });
    connect(m_chart, &QChart::plotAreaChanged, this, &TFstamesgr::placeLabels);
    connect(save, &QPushButton::clicked, this, &TFstamesgr::saveWithDialog);
    connect(print, &QPushButton::clicked, this, &TFstamesgr::printChart);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFstamesgr::showQuantity(Quantity quantity)
{
    // m_quantity is set first, because the re-entrant call below reads it again.
    m_quantity = quantity;
    const int index = m_quantityBox->findData(int(quantity));
    if (m_quantityBox->currentIndex() != index)
        m_quantityBox->setCurrentIndex(index); // comes back here
    else
        rebuild();
}

void TFstamesgr::rebuild()
{
    // The labels are graphics items parented to the chart, so they are deleted here before new
    // ones are made.
    qDeleteAll(m_labels);
    m_labels.clear();
    m_chart->removeAllSeries();
    // Nulled so that placeLabels() and columnWidth() do nothing until the new series exists.
    m_series = nullptr;
    m_chart->setTitle(QStringLiteral("<b>Provozní statistika za ") + monthName(m_month) + u' ' + QString::number(m_year)
        + QStringLiteral("</b><br>Celkový počet závodů ") + QString::number(m_report.races));

    const QColor color = StatisticsChart::color(m_quantity);
    auto *set = new QBarSet(StatisticsChart::caption(m_quantity));
    set->setColor(color);
    set->setBorderColor(color.darker(130));
    QStringList karts;
    double highest = 0;
    QFont labelFont = font();
    // One point smaller than the dialog font, but never below 7 points: 9 gives 8, and 7.5 gives
    // 7.
    labelFont.setPointSizeF(std::max(7.0, labelFont.pointSizeF() - 1));
    // For each kart, one category name, one bar value and one hidden label are added in the same
    // order, so index i matches in m_labels, the bar set and m_report.karts.
    for (const KartFigures &k : std::as_const(m_report.karts)) {
        karts.append(QString::number(k.kart));
        const double value = StatisticsChart::value(k, m_quantity);
        set->append(value);
        // The highest value sets the top of the value axis; with no karts it stays 0.
        highest = std::max(highest, value);
        auto *label = new QGraphicsSimpleTextItem(StatisticsChart::valueText(k, m_quantity), m_chart);
        label->setFont(labelFont);
        label->setBrush(Qt::black);
        label->setZValue(10);
        label->setVisible(false);
        m_labels.append(label);
    }
    m_series = new QBarSeries;
    m_series->append(set);
    m_series->setLabelsVisible(false); // placed by placeLabels(): only where they fit
    m_chart->addSeries(m_series);

    m_kartAxis->clear();
    m_kartAxis->append(karts);
    const StatisticsChart::Axis scale = StatisticsChart::axis(highest, m_quantity);
    // Every old category is removed before the new ticks are appended, so ticks from the previous
    // quantity do not remain.
    for (const QString &label : m_valueAxis->categoriesLabels())
        m_valueAxis->remove(label);
    m_valueAxis->setStartValue(0);
    m_valueAxis->setRange(0, scale.top);
    for (qsizetype i = 0; i < scale.ticks.size(); ++i)
        m_valueAxis->append(scale.labels.at(i), scale.ticks.at(i));
    m_valueAxis->setTitleText(StatisticsChart::axisTitle(m_quantity));
    m_series->attachAxis(m_kartAxis);
    m_series->attachAxis(m_valueAxis);
    // The index is checked against the report's karts before it is used; leaving a bar hides the
    // tooltip.
    connect(m_series, &QBarSeries::hovered, this, [this](bool status, int index) {
        if (status && index >= 0 && index < m_report.karts.size())
            QToolTip::showText(QCursor::pos(), StatisticsChart::kartSummary(m_report.karts.at(index)), m_view);
        else
            QToolTip::hideText();
    });
    // Runs once with the current layout, which may still be the old one.
    placeLabels();
    // The axes' room is known once the chart has laid itself out anew.
    QTimer::singleShot(0, this, &TFstamesgr::placeLabels);
}

double TFstamesgr::columnWidth() const
{
    // No series means nothing to measure.
    if (!m_series)
        return 0;
    // With a single kart, its column takes the whole plot width.
    if (m_report.karts.size() < 2)
        return m_chart->plotArea().width();
    // The scene distance between the centres of categories 0 and 1. It follows the zoom, so
    // zooming in widens the columns.
    return m_chart->mapToPosition(QPointF(1, 0), m_series).x() - m_chart->mapToPosition(QPointF(0, 0), m_series).x();
}

void TFstamesgr::placeLabels()
{
    if (!m_series)
        return;
    const QRectF plot = m_chart->plotArea();
    // A label stays within its kart's column, with a little room to the next one.
    const double room = columnWidth() * 0.9;
    // Kart numbers that do not fit their columns would be cut to dots: the bar's tooltip tells
    // them instead.
    const bool kartsFit = room >= QFontMetrics(m_kartAxis->labelsFont()).horizontalAdvance(QStringLiteral("99")) + 2;
    // The kart axis is only changed when its state flips. Showing or hiding its labels can change
    // the plot area, which calls back here through plotAreaChanged.
    if (m_kartAxis->labelsVisible() != kartsFit) {
        m_kartAxis->setLabelsVisible(kartsFit);
        m_kartAxis->setTitleText(
            kartsFit ? QStringLiteral("Kára") : QStringLiteral("Kára (číslo ukáže najetí myší na sloupec)"));
    }
    bool hidden = false;
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        QGraphicsSimpleTextItem *label = m_labels.at(i);
        // The value maps to the top of bar i in the scene.
        const double value = StatisticsChart::value(m_report.karts.at(i), m_quantity);
        const QPointF top = m_chart->mapToPosition(QPointF(double(i), value), m_series);
        const QSizeF size = label->boundingRect().size();
        // The label sits 2 units above its bar but is never pushed above the top of the plot.
        const double y = std::max(plot.top(), top.y() - size.height() - 2);
        label->setPos(top.x() - size.width() / 2, y);
        // After a zoom, bars outside the visible range still map somewhere; their labels are
        // hidden.
        const bool inPlot = top.x() >= plot.left() && top.x() <= plot.right();
        const bool fits = size.width() <= room;
        label->setVisible(inPlot && fits && !plot.isEmpty());
        // The note counts only labels that are in view but too wide for their columns.
        hidden = hidden || (inPlot && !fits);
    }
    m_note->setVisible(hidden);
}

QList<TFstamesgr::ValueLabel> TFstamesgr::valueLabels() const
{
    QList<ValueLabel> labels;
    for (const QGraphicsSimpleTextItem *label : m_labels)
        labels.append({ label->text(), QRectF(label->pos(), label->boundingRect().size()), label->isVisible() });
    return labels;
}

void TFstamesgr::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Deferred, because the chart lays itself out for the new size only after this event.
    QTimer::singleShot(0, this, &TFstamesgr::placeLabels);
}

QString TFstamesgr::proposedName() const
{
    // Two-digit year and month: year 1999, month 11 gives "grm9911.svg".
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
        // The PDF page is landscape, and the view is drawn onto it.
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
        // The SVG keeps the view's size as its canvas and its view box.
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        m_view->render(&painter);
        // The SVG counts as saved only if the file ended up non-empty.
        return painter.end() && QFileInfo(path).size() > 0;
    }
    // Any other suffix is refused without writing anything.
    return false;
}

void TFstamesgr::saveWithDialog()
{
    QString path = proposedName();
    QString filter = QStringLiteral("SVG (*.svg)");
    // The loop repeats the dialog until the user cancels, picks a new file or agrees to overwrite.
    // The dialog's own overwrite check is off because the question is asked below.
    for (;;) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Uložit soubor"), path,
            QStringLiteral("SVG (*.svg);;PNG (*.png);;PDF (*.pdf)"), &filter, QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return;
        // A missing suffix is taken from the chosen filter: for "PNG (*.png)", the text after the
        // first dot is "png)", and dropping the last character leaves "png".
        if (QFileInfo(path).suffix().isEmpty())
            path += u'.' + filter.section(u'.', 1).chopped(1);
        if (!QFileInfo::exists(path))
            break;
        // Answering No reopens the dialog on the same path.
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
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompt::message(QStringLiteral("Graf se nepodařilo vytisknout"), QStringLiteral("Chyba"), Prompt::Icon::Error);
        return;
    }
    // The view is drawn onto the printer's page, which is landscape.
    m_view->render(&painter);
    painter.end();
}
