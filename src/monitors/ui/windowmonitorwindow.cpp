/*
 * Builds the window of monitor 2, 4 or 5 over WindowMonitors' list models: one headerless table
 * for 2 or 4, and three stacked tables for 5. Resizes, settings changes, background changes and
 * model changes all lead to applyLook, which sets the background palette and then runs the
 * monitor's fit. The fit for 2 scales the type with the window and shrinks it over up to three
 * rounds; the fit for 4 works out one scale from the rows the settings ask for; the fit for 5
 * passes the scale to WindowMonitors and sizes each table to its rows. m_fitting stops a fit from
 * restarting while one runs. Monitor 5's 100 ms timer runs while the window is shown.
 */
#include "monitors/ui/windowmonitorwindow.h"

#include "monitors/monitor2rows.h"
#include "monitors/monitorlistmodel.h"
#include "monitors/windowmonitors.h"
#include "monitors/windowstate.h"

#include <QAction>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString fontKey(int monitor)
{
    // Monitor 5 gets an empty key; stateListFont likewise gives no font for it.
    return monitor == 2 ? QStringLiteral("ListV_M2.Font") : monitor == 4 ? QStringLiteral("ListV_M4.Font") : QString();
}

} // namespace

WindowMonitorWindow::WindowMonitorWindow(
    int monitor, WindowMonitors &monitors, MonitorSettings &settings, const QString &windowsIni, QWidget *parent)
    : MonitorWindow(monitor, parent)
    , m_monitors(monitors)
    , m_settings(settings)
    , m_windowsIni(windowsIni)
    , m_listFont(designListFont(monitor))
{
    setStateFile(windowsIni);
    setObjectName(windowClass(monitor));
    setWindowTitle(caption(monitor));
    setAutoFillBackground(true);
    // A list font stored with the placement overrides the design font.
    if (monitor == 2 || monitor == 4) {
        const MonitorWindowState st = MonitorWindowStorage::load(m_windowsIni, windowClass(monitor), fontKey(monitor));
        if (st.listFont)
            m_listFont = *st.listFont;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (monitor == 2) {
        layout->addWidget(makeView(&m_monitors.list2()));
        const MonitorListModel *list = &m_monitors.list2();
        // Structural changes always refit, but cell changes go through refitMonitor2, which refits
        // only when widthKey2 changes.
        connect(list, &QAbstractItemModel::modelReset, this, &WindowMonitorWindow::fitMonitor2);
        connect(list, &QAbstractItemModel::rowsInserted, this, &WindowMonitorWindow::fitMonitor2);
        connect(list, &QAbstractItemModel::rowsRemoved, this, &WindowMonitorWindow::fitMonitor2);
        connect(list, &QAbstractItemModel::dataChanged, this, &WindowMonitorWindow::refitMonitor2);
    } else if (monitor == 4) {
        layout->addWidget(makeView(&m_monitors.list4()));
        // Its type depends on the settings and the window only; new rows take their heights.
        connect(&m_monitors.list4(), &QAbstractItemModel::modelReset, this, &WindowMonitorWindow::fitMonitor4);
        connect(&m_monitors.list4(), &QAbstractItemModel::rowsInserted, this, &WindowMonitorWindow::fitMonitor4);
        // A change of monitor 4's background, such as the end-of-race colour, repaints the window.
        connect(&m_monitors, &WindowMonitors::background4Changed, this, &WindowMonitorWindow::applyLook);
    } else {
        // The top list, the body list in the middle, the advertising line at the bottom.
        layout->addWidget(makeView(&m_monitors.top5()));
        // The two stretches share the spare height above and below the body list.
        layout->addStretch(1);
        layout->addWidget(makeView(&m_monitors.body5()));
        layout->addStretch(1);
        layout->addWidget(makeView(&m_monitors.advert5()));
        for (QTableView *v : std::as_const(m_views)) {
            // Columns share the width; rows take their contents' heights.
            v->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
            v->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            // The rows set their heights; the list is as tall as its rows.
            connect(v->model(), &QAbstractItemModel::dataChanged, this, [this, v] { fitHeight(v); });
        }
        // The timer starts in showEvent and stops in hideEvent, so monitor 5 is computed only
        // while its window is up.
        m_tick.setInterval(100);
        connect(&m_tick, &QTimer::timeout, &m_monitors, &WindowMonitors::tickMonitor5);
    }
    for (QTableView *v : std::as_const(m_views)) {
        enableBodyDrag(v->viewport());
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position comes in viewport coordinates, so it is mapped from the viewport and not
        // from the table.
        connect(v, &QWidget::customContextMenuRequested, this,
            [this, v](const QPoint &pos) { menu()->popup(v->viewport()->mapToGlobal(pos)); });
    }
    // The window itself also has the menu, for the areas between and around the lists.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { menu()->popup(mapToGlobal(pos)); });
    // The menu is built after the views, whose context menus already call menu().
    createMenu();
    // The window starts at the design size, where sizeScale is 1.
    resize(kNormalWidth, kNormalHeight);
    // Palette and fit are set before the first show.
    applyLook();
}

WindowMonitorWindow::~WindowMonitorWindow() = default;

QString WindowMonitorWindow::caption(int monitor)
{
    switch (monitor) {
    case 2:
        return QStringLiteral("Monitor 2 - Průběžné výsledky");
    case 4:
        return QStringLiteral("Monitor 4 - Průjezd rampou pro 2-10 kár");
    case 5:
        return QStringLiteral("Monitor 5 - Stav závodů");
    default:
        // Any other number gets a plain "Monitor N".
        return QStringLiteral("Monitor %1").arg(monitor);
    }
}

MonitorFont WindowMonitorWindow::designListFont(int monitor)
{
    MonitorFont f;
    f.color = MonitorColor::kWhite;
    f.style = 0;
    // Monitor 4 uses 64 px Verdana; 2 (and 5, which does not use it) uses 19 px. Both are white
    // and plain.
    if (monitor == 4) {
        f.name = QStringLiteral("Verdana");
        f.size = 64;
    } else {
        f.name = QStringLiteral("MS Sans Serif");
        f.size = 19;
    }
    return f;
}

QTableView *WindowMonitorWindow::list(int i) const
{
    // QList::value gives null for an index out of range.
    return m_views.value(i);
}

QTableView *WindowMonitorWindow::makeView(MonitorListModel *model)
{
    auto *v = new QTableView(this);
    v->setModel(model);
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->setShowGrid(false);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setFocusPolicy(Qt::NoFocus);
    v->setFrameShape(QFrame::NoFrame);
    v->setWordWrap(false);
    v->setTextElideMode(Qt::ElideNone);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Zero minimum section sizes let the fits shrink hidden columns to 0 or 1 px.
    v->horizontalHeader()->setMinimumSectionSize(0);
    v->verticalHeader()->setMinimumSectionSize(0);
    // Views are kept in creation order: for monitor 5, list(0) is the top list and list(2) the
    // advertising line.
    m_views << v;
    return v;
}

void WindowMonitorWindow::createMenu()
{
    addMenuHeading();
    menu()->addAction(QStringLiteral("Refresh"), this, &WindowMonitorWindow::refreshState);
    addWindowStateEntries();
    if (monitor() == 2 || monitor() == 4)
        menu()->addAction(QStringLiteral("Font"), this, [this] { Q_EMIT fontRequested(monitor()); });
    addTitleBarAndSettingsEntries();
    if (monitor() == 2) {
        m_printAction = menu()->addAction(QStringLiteral("Tisk"), this, [this] { Q_EMIT printRequested(); });
        // "Tisk" exists only for monitor 2 and stays disabled until setPrintAvailable(true).
        m_printAction->setEnabled(false);
    }
    addCloseEntry();
}

void WindowMonitorWindow::setPrintAvailable(bool available)
{
    if (m_printAction)
        m_printAction->setEnabled(available);
}

void WindowMonitorWindow::open(bool titleBar, bool maximized)
{
    openPlaced(titleBar, maximized);
    // applyLook runs once the window is placed, so the fit measures the opened viewport.
    applyLook();
}

void WindowMonitorWindow::refreshState()
{
    // Switching to the other state and back leaves the window as it was but lays everything out
    // anew.
    if (isMaximized()) {
        showNormal();
        showMaximized();
    } else {
        showMaximized();
        showNormal();
    }
    applyLook();
}

void WindowMonitorWindow::setListFont(const MonitorFont &font)
{
    m_listFont = font;
    applyLook();
    // The new font is stored at once, together with the placement.
    storeState();
}

void WindowMonitorWindow::forgetStoredState(const MonitorFont &font)
{
    // The stored entry is removed; the given font is not stored until the state is stored again.
    MonitorWindowStorage::remove(m_windowsIni, windowClass(monitor()));
    m_listFont = font;
    applyLook();
}

QString WindowMonitorWindow::stateFontKey() const
{
    return fontKey(monitor());
}

std::optional<MonitorFont> WindowMonitorWindow::stateListFont() const
{
    if (monitor() == 2 || monitor() == 4)
        return m_listFont;
    return std::nullopt;
}

void WindowMonitorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (monitor() == 5) {
        // A forced redraw and one immediate tick fill the lists before the first timer tick.
        m_monitors.requestRedraw5();
        m_monitors.tickMonitor5();
        m_tick.start();
    }
}

void WindowMonitorWindow::hideEvent(QHideEvent *event)
{
    // Minimising keeps the timer running, so the lists stay current; any other hide stops it.
    if (!isMinimized())
        m_tick.stop();
    MonitorWindow::hideEvent(event);
}

void WindowMonitorWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLook();
}

double WindowMonitorWindow::sizeScale() const
{
    // Takes the smaller of the two ratios to the design size and never goes below 1. For example,
    // twice kNormalWidth and 1.5 times kNormalHeight gives 1.5, and a window smaller than the
    // design keeps scale 1.
    return qMax(1.0, qMin(width() / double(kNormalWidth), height() / double(kNormalHeight)));
}

QFont WindowMonitorWindow::qfont(const MonitorFont &font, double scale) const
{
    QFont f(font.name);
    // Pixel size, at least 6: 19 px at scale 0.2 gives 3.8 → 4, raised to 6.
    f.setPixelSize(qMax(6, int(std::lround(font.size * scale))));
    f.setBold(font.style & MonitorFont::Bold);
    f.setItalic(font.style & MonitorFont::Italic);
    f.setUnderline(font.style & MonitorFont::Underline);
    f.setStrikeOut(font.style & MonitorFont::StrikeOut);
    return f;
}

void WindowMonitorWindow::applyLook()
{
    int background = 0;
    // Monitor 4's colour comes from WindowMonitors, which may hold the end-of-race colour; 2 and 5
    // read their settings.
    if (monitor() == 2)
        background = m_settings.mon2.col_bck2;
    else if (monitor() == 4)
        background = m_monitors.background4();
    else
        background = m_settings.mon5.col_bck5;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MonitorListModel::color(background));
    // Base is set as well as Window, so the table cells show the same background as the window.
    pal.setColor(QPalette::Base, MonitorListModel::color(background));
    setPalette(pal);
    for (QTableView *v : std::as_const(m_views))
        v->setPalette(pal);
    if (monitor() == 2)
        fitMonitor2();
    else if (monitor() == 4)
        fitMonitor4();
    else
        fitMonitor5();
}

void WindowMonitorWindow::fitMonitor2()
{
    // Skips a nested call and a window without a view.
    if (m_fitting || m_views.isEmpty())
        return;
    m_fitting = true;
    const WindowMonitor2Settings &s = m_settings.mon2;
    MonitorListModel &model = m_monitors.list2();
    QTableView *v = m_views.first();
    model.setTextColor(m_listFont.color);
    QHeaderView *h = v->horizontalHeader();
    // Fixed mode keeps the header from resizing sections on its own between the explicit sizes
    // below.
    h->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = { s.S_sloupec2_Poradi, s.S_sloupec2_Kara, s.S_sloupec2_Jmeno, s.S_sloupec2_Kola,
        s.S_sloupec2_p_kolo, s.S_sloupec2_n_kolo, s.S_sloupec2_Ztrata };
    double scale = sizeScale();
    // Applies the type at `scale` and the column widths; a second round shrinks the type when
    // the rows or columns would not fit the window.
    for (int round = 0; round < 3; ++round) {
        model.setBaseFont(qfont(m_listFont, scale));
        model.setScale(scale);
        v->resizeRowsToContents();
        // Column 0 is kept at 1 px; widths[c - 1] serves columns 1 to 7.
        h->resizeSection(0, 1);
        for (int c = 1; c <= 7; ++c) {
            // With ch_jezdec2 off, column 3 shrinks to 1 px; when shown, it is always fitted to
            // its contents.
            if (c == 3 && !s.ch_jezdec2)
                h->resizeSection(c, 1);
            else if (s.Ch_AutoSize2 || c == 3)
            // Content width and a gap, so that neighbouring headings do not run together.
            {
                v->resizeColumnToContents(c);
                h->resizeSection(c, h->sectionSize(c) + int(std::lround(10 * scale)));
            } else
                h->resizeSection(c, int(std::lround(widths[c - 1] * scale)));
        }
        // The PIT column is never filled; it takes its width only when shown.
        h->resizeSection(8, s.ch_PIT2 ? int(std::lround(s.S_sloupec2_PIT * scale)) : 0);
        // Column 9 keeps 2 px.
        h->resizeSection(9, 2);
        const int needH = v->verticalHeader()->length();
        const int needW = h->length();
        // How far the rows and columns fit the viewport. For example, a viewport 400 px tall with
        // rows needing 500 gives 0.8, and scale 1.5 becomes 1.5 × 0.8 × 0.97 ≈ 1.16 for the next
        // round.
        const double fit = qMin(needH > 0 ? v->viewport()->height() / double(needH) : 1.0,
            needW > 0 ? v->viewport()->width() / double(needW) : 1.0);
        // Stops when everything fits or the 0.5 floor is reached. After the third round the last
        // applied scale stays.
        if (fit >= 1.0 || scale <= 0.5)
            break;
        scale = qMax(0.5, scale * fit * 0.97);
    }
    // Recorded so that refitMonitor2 can tell whether a later cell change affects widths.
    m_fittedKey2 = widthKey2();
    m_fitting = false;
}

QString WindowMonitorWindow::widthKey2() const
{
    // Per column the widest text in its cell's font: the columns fitted to their contents take
    // that width, and the rows' heights follow the fonts.
    const MonitorListModel &model = m_monitors.list2();
    // The key starts with the row count. Empty cells are skipped, so a column of blank cells
    // contributes 0.00.
    QString key = QString::number(model.rowCount());
    QHash<QString, QFontMetricsF> metrics;
    for (int c = 0; c < model.columnCount(); ++c) {
        qreal widest = 0;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex i = model.index(r, c);
            const QString text = model.data(i, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QFont font = model.data(i, Qt::FontRole).value<QFont>();
            const QString fontKey = font.key();
            auto m = metrics.find(fontKey);
            if (m == metrics.end())
                m = metrics.insert(fontKey, QFontMetricsF(font));
            widest = qMax(widest, m->horizontalAdvance(text));
        }
        key += u' ' + QString::number(widest, 'f', 2);
    }
    for (auto m = metrics.cbegin(); m != metrics.cend(); ++m)
        key += u' ' + m.key();
    return key;
}

void WindowMonitorWindow::refitMonitor2()
{
    // A cell change that leaves every column's widest text and the fonts alone, such as a colour,
    // skips the fit.
    if (m_fitting || widthKey2() == m_fittedKey2)
        return;
    fitMonitor2();
}

void WindowMonitorWindow::fitMonitor4()
{
    // The same re-entry and empty-view guard as for monitor 2.
    if (m_fitting || m_views.isEmpty())
        return;
    m_fitting = true;
    const WindowMonitor4Settings &s = m_settings.mon4;
    MonitorListModel &model = m_monitors.list4();
    QTableView *v = m_views.first();
    model.setTextColor(m_listFont.color);
    // Room for the header, the margin and every row the settings ask for, so that the type keeps
    // its size as the passes come.
    const QFontMetrics rowMetrics(qfont(m_listFont, 1.0));
    QFont headFont = qfont(m_listFont, 1.0);
    headFont.setPointSize(s.S_popis4_size);
    const QFontMetrics headMetrics(headFont);
    // Example: with a header 20 px high and 3 + 5 rows of 30 px each, need = 24 + 8 × 34 = 296.
    const double need
        = (s.Ch_popis4 ? headMetrics.height() + 4 : 0) + (s.S_okraj4 + s.S_udaju4) * (rowMetrics.height() + 4.0);
    const int width = qMax(1, v->viewport()->width());
    // S_sloupec4_1 is a percentage of the viewport width: 25 % of 800 px gives 200 px, and the
    // last column gets 800 − 200 − 1 = 599.
    const int first = int(std::lround(width * s.S_sloupec4_1 / 100.0));
    // The widest time text decides whether the times fit beside the first column; the millisecond
    // setting picks two or three decimals.
    const QString sample = s.R_typ_milisekundy4 == 0 ? QStringLiteral("00:00.00") : QStringLiteral("00:00.000");
    const double needW = rowMetrics.horizontalAdvance(sample) + 12.0;
    // The smallest of the window scale, the height ratio and the width ratio, but at least 0.2.
    // Unlike monitor 2, this needs no second round.
    const double scale = qMax(
        0.2, std::min({ sizeScale(), v->viewport()->height() / qMax(1.0, need), (width - first) / qMax(1.0, needW) }));
    model.setBaseFont(qfont(m_listFont, scale));
    model.setScale(scale);
    QHeaderView *h = v->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->resizeSection(0, 1);
    h->resizeSection(1, first);
    h->resizeSection(2, qMax(0, width - first - 1));
    v->resizeRowsToContents();
    m_fitting = false;
}

void WindowMonitorWindow::fitMonitor5()
{
    // Monitor 5's own sizes, scaled with the window.
    m_monitors.applyMonitor5Fonts(sizeScale());
    for (QTableView *v : std::as_const(m_views))
        fitHeight(v);
}

void WindowMonitorWindow::fitHeight(QTableView *view)
{
    // The table's height is fixed at the sum of its rows, so the stretches in the layout take the
    // rest. It is set only on a change, to avoid needless layout passes.
    const int h = view->verticalHeader()->length();
    if (view->height() != h)
        view->setFixedHeight(h);
}
