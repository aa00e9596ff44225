/*
 * Builds the lap-chart pane: a fixed-height header grid above a scrolling lap chart, each a
 * QTableView on its own model fed from the race engine's data and state. rebuild() refreshes both
 * grids together. It sets the lap display mode from the current track and the name length from
 * settings, computes one Standings snapshot for both models, then sizes the columns. setLook
 * stores a look, hands it to both models and header fonts, and always ends in rebuild, so the
 * constructor's load of the stored look also fills the grids the first time. The lap chart's
 * pop-up is built per click, and offers lap edits only once setLapEditor has given an editor.
 */
#include "display/ui/lapchartpane.h"

#include "common/paths.h"
#include "common/prompt.h"
#include "display/headergridmodel.h"
#include "display/lapchartmodel.h"
#include "display/lapchartpopup.h"
#include "display/ui/gridlookdialog.h"
#include "display/ui/paneheading.h"
#include "race/raceengine.h"
#include "race/standings.h"
#include "race/ui/tf_manuale.h"
#include "settings/programsettings.h"
#include "settings/trackmanager.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

LapChartPane::LapChartPane(
    const RaceEngine &engine, const TrackManager &tracks, const ProgramSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_tracks(tracks)
    , m_settings(settings)
{
    // Both models are parented to the pane and must exist before createWidgets, which binds each
    // view to its model.
    m_lapChartModel = new LapChartModel(engine.data(), engine.state(), this);
    m_headerModel = new HeaderGridModel(engine.data(), engine.state(), this);
    // Runs before the connects below, which use the views it creates.
    createWidgets();
    m_lookAction = new QAction(QStringLiteral("Nastavení šířky sloupce a fontu"), this);
    connect(m_lookAction, &QAction::triggered, this, &LapChartPane::editLook);
    // The view then emits customContextMenuRequested instead of showing its own actions, so every
    // right-click goes through showCellMenu.
    m_lapChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lapChart, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A click outside any cell gives an invalid index with row and column -1, and showCellMenu
        // then offers only the grid and look commands.
        const QModelIndex index = m_lapChart->indexAt(pos);
        // The position is in viewport coordinates; QMenu::exec needs screen coordinates.
        showCellMenu(index.row(), index.column(), m_lapChart->viewport()->mapToGlobal(pos));
    });
    connect(m_headerGrid, &QTableView::doubleClicked, this, &LapChartPane::onHeaderDoubleClicked);
    // Last, because setLook rebuilds and sizes columns, which needs the widgets and models above.
    setLook(loadGridLook(GridLookKeys::lapChart(), Paths::programIni()));
}

void LapChartPane::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(paneHeading(QStringLiteral("  Průběžné údaje o časech běžícího závodu..")));
    m_headerGrid = new QTableView;
    m_headerGrid->setObjectName(QStringLiteral("RxDynGridHla"));
    // 72 pixels minus the 18-pixel column header set below leaves 54, room for three whole
    // 16-pixel rows; with both scroll bars off, further rows cannot be reached.
    m_headerGrid->setFixedHeight(72);
    m_headerGrid->setModel(m_headerModel);
    m_headerGrid->verticalHeader()->hide();
    m_headerGrid->verticalHeader()->setDefaultSectionSize(16);
    m_headerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No own horizontal scroll bar: its position is driven from the lap chart's scroll bar.
    m_headerGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headerGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headerGrid->setTextElideMode(Qt::ElideNone);
    m_headerGrid->setWordWrap(false);
    m_headerGrid->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 1px; }"));
    m_headerGrid->horizontalHeader()->setFixedHeight(18);
    layout->addWidget(m_headerGrid);
    m_lapChart = new QTableView;
    m_lapChart->setObjectName(QStringLiteral("RxDynGrid"));
    m_lapChart->setModel(m_lapChartModel);
    m_lapChart->verticalHeader()->hide();
    m_lapChart->verticalHeader()->setDefaultSectionSize(17);
    // Narrow kart columns show as much of a time as fits rather than an ellipsis.
    m_lapChart->setTextElideMode(Qt::ElideNone);
    m_lapChart->setWordWrap(false);
    m_lapChart->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 1px; }"));
    m_lapChart->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header grid follows the lap chart's horizontal scrolling: their columns line up.
    connect(m_lapChart->horizontalScrollBar(), &QScrollBar::valueChanged, m_headerGrid->horizontalScrollBar(),
        &QScrollBar::setValue);
    // Stretch 1 gives the lap chart all height left over by the heading and the fixed header grid.
    layout->addWidget(m_lapChart, 1);
}

void LapChartPane::setGridActions(const QList<QAction *> &actions)
{
    // Kept because showCellMenu builds a fresh menu on every click and appends these each time.
    m_gridActions = actions;
    // The header grid shows its added actions as its pop-up, with the look command appended after
    // the window's commands.
    m_headerGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_headerGrid->addActions(actions);
    m_headerGrid->addAction(m_lookAction);
    // The lap chart's menu is built per cell (showCellMenu); its actions keep their shortcuts.
    m_lapChart->addActions(actions);
}

void LapChartPane::onHeaderDoubleClicked(const QModelIndex &index)
{
    // Only the names row reacts; column 0 holds the labels, so kart column c maps to shownKarts
    // index c-1, e.g. column 3 to the third shown kart.
    if (index.row() != HeaderGridModel::Names || index.column() < 1)
        return;
    if (m_engine.state().RaceRunning) {
        Q_EMIT driverNameActivated(m_headerModel->shownKarts().value(index.column() - 1));
        return;
    }
    // Between races the operator is asked, and definitionsRequested is emitted only on Yes.
    if (Prompt::question(QStringLiteral("Editace jednotlivých jezdců z tohoto místa je možná pouze během závodu. "
                                        "Chcete spustit dialog definic jezdců pro další závody ?"),
            QStringLiteral("Editace jezdců."))
        == Prompt::Button::Yes)
        Q_EMIT definitionsRequested();
}

void LapChartPane::showCellMenu(int row, int column, const QPoint &globalPos)
{
    QMenu menu(this);
    // Cell commands need both an editor and a real cell; otherwise a default popup is used, and
    // its open flag decides whether edit and add appear.
    const LapChartPopup popup = m_lapEditor && row >= 0 && column >= 0
        ? LapChartPopup::forCell(*m_lapChartModel, row, column, m_settings.cb_manual_entry)
        : LapChartPopup();
    // Left null when no cell commands are added, so a chosen grid action never matches them.
    QAction *edit = nullptr;
    QAction *add = nullptr;
    if (popup.open) {
        edit = menu.addAction(LapChartPopup::editCommand());
        add = menu.addAction(LapChartPopup::addCommand());
        menu.addSeparator();
        QAction *info = menu.addAction(popup.info);
        // A disabled entry shows the popup's info text and cannot be chosen.
        info->setEnabled(false);
        menu.addSeparator();
    }
    menu.addActions(m_gridActions);
    menu.addAction(m_lookAction);
    // Blocks until the menu closes; returns null when it is dismissed without a choice.
    QAction *chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    // Filled by checkEdit or checkAdd when they refuse; show() is called on every chosen path,
    // including grid actions where it stays default-constructed.
    UserMessage refusal;
    if (chosen == edit) {
        // The manual entry dialog opens only if the editor accepts this kart and lap; adding
        // passes lap 0.
        if (m_lapEditor->checkEdit(popup.kart, popup.lap, &refusal))
            TF_ManualE(*m_lapEditor, m_engine, TF_ManualE::Mode::EditLap, popup.kart, popup.lap, this).exec();
    } else if (chosen == add) {
        if (m_lapEditor->checkAdd(popup.kart, &refusal))
            TF_ManualE(*m_lapEditor, m_engine, TF_ManualE::Mode::AddLap, popup.kart, 0, this).exec();
    }
    refusal.show();
}

void LapChartPane::rebuild()
{
    // The track's stored integer becomes the mode; it must be set before applyColumnWidths, which
    // reads it.
    m_lapChartModel->setMode(LapChartModel::Mode(m_tracks.current().ra_OnScreen_show_values));
    m_headerModel->setNameLength(m_settings.ed_Jezdci_lng);
    // Shared with the monitors, the LED sign and the phone page until the lap table changes.
    const auto standings = Standings::of(m_engine.data(), m_engine.state().AutostartKart);
    // Both models take the same snapshot, so the header and the lap chart list the karts from one
    // computation.
    m_lapChartModel->rebuild(*standings);
    m_headerModel->rebuild(*standings);
    // Last, because the column count is known only after the model has rebuilt.
    applyColumnWidths();
}

void LapChartPane::applyColumnWidths()
{
    // The chosen width, widened where this system's font would not fit a whole time: the
    // setting was made for the fonts of another system, and a clipped time misleads.
    const QFontMetrics metrics(m_look.head.font);
    // In LastTen mode a cell carries a kart number before the time, so the wider sample is
    // measured.
    const bool lastTen = m_lapChartModel->mode() == LapChartModel::Mode::LastTen;
    const int needed
        = metrics.horizontalAdvance(lastTen ? QStringLiteral("99K 00:00.000") : QStringLiteral("00:00.000")) + 6;
    const int width = qMax(m_lapChartModel->kartColumnWidth(), needed);
    // The label column is 65 in both grids so the kart columns below start at the same x.
    m_lapChart->setColumnWidth(0, 65);
    m_headerGrid->setColumnWidth(0, 65);
    // The same width in both views keeps each header column over its kart column, which the shared
    // scroll position relies on.
    for (int c = 1; c < m_lapChartModel->columnCount(); ++c) {
        m_lapChart->setColumnWidth(c, width);
        m_headerGrid->setColumnWidth(c, width);
    }
}

void LapChartPane::setLook(const GridLook &look)
{
    // Stored before rebuild, because applyColumnWidths measures with m_look's header font.
    m_look = look;
    m_lapChartModel->setGridLook(look);
    m_headerModel->setGridLook(look);
    m_lapChart->horizontalHeader()->setFont(look.head.font);
    m_headerGrid->horizontalHeader()->setFont(look.head.font);
    rebuild();
}

void LapChartPane::editLook()
{
    // Kept so that Storno can undo the colour previews the dialog applies live.
    const GridLook before = m_look;
    GridLookDialog dialog(GridLookDialog::lapChartForm(), m_look, this);
    // Each colour picked is applied at once over the current look; setLook updates m_look, so the
    // preview replaces the shown look.
    connect(&dialog, &GridLookDialog::colorChanged, this, [this](int bgr) {
        GridLook look = m_look;
        look.col1_color = bgr;
        setLook(look);
    });
    if (dialog.exec() == QDialog::Accepted) {
        // Only an accepted look is written to the program settings file, after setLook has made it
        // m_look.
        setLook(dialog.look());
        saveGridLook(m_look, GridLookKeys::lapChart(), Paths::programIni());
    } else {
        setLook(before);
    }
}
