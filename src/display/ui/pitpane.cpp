/*
 * Lays out the PIT panel: a hidden protection bar above a grid on a PitPanelModel the owner
 * supplies through setModel, which also loads the stored look into the model. rebuild sets the
 * model's mode, recomputes it, shows or hides the pane as the model says and sizes the columns and
 * the pane; before setModel it does nothing. setLook and editLook feed a look to the model and
 * rebuild in its current mode. m_look holds the stored look, the one Storno returns to.
 */
#include "display/ui/pitpane.h"

#include "common/paths.h"
#include "display/pitpanelmodel.h"
#include "display/ui/gridlookdialog.h"
#include "display/ui/paneheading.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

PitPane::PitPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel11"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(paneHeading(QStringLiteral("  PIT Stop")));
    m_protection = new QLabel;
    m_protection->setObjectName(QStringLiteral("Panel_PIT_lhuta"));
    m_protection->setAlignment(Qt::AlignCenter);
    m_protection->setStyleSheet(QStringLiteral("background: #800000; color: white; font-weight: bold;"));
    m_protection->hide();
    layout->addWidget(m_protection);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("PITRxDynGrid"));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(17);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_grid, 1);
    // A starting width only; applyLook sets the width after each rebuild.
    setFixedWidth(500);

    m_lookAction = new QAction(QStringLiteral("Nastavení šířky sloupce a fontu"), this);
    connect(m_lookAction, &QAction::triggered, this, &PitPane::editLook);
}

void PitPane::setGridActions(const QList<QAction *> &actions)
{
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->addActions(actions);
    m_grid->addAction(m_lookAction);
}

void PitPane::setModel(PitPanelModel *model)
{
    m_model = model;
    m_grid->setModel(model);
    // Read every time a model is set, so m_look is the stored look from here on.
    m_look = loadGridLook(GridLookKeys::pitPanel(), Paths::programIni());
    model->setGridLook(m_look);
}

void PitPane::rebuild(int mode)
{
    if (!m_model)
        return;
    m_model->setMode(PitPanelModel::Mode(mode));
    m_model->rebuild();
    // The panel hides itself when the model says so; columns are still sized.
    setVisible(m_model->panelVisible());
    applyLook();
}

void PitPane::applyLook()
{
    // The configured panel width, or as wide as the fitted columns need.
    int columns = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int width = fittedColumnWidth(c);
        m_grid->setColumnWidth(c, width);
        // Columns of zero or negative width add nothing to the total.
        columns += std::max(width, 0);
    }
    // Both frame sides plus room for a vertical scroll bar; e.g. columns totalling 400 with a
    // 1-pixel frame and a 16-pixel bar need 418, so a configured panel width of 450 is kept, one
    // of 350 raised to 418.
    const int frame = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    setFixedWidth(std::max(m_model->panelWidth(), columns + frame));
}

int PitPane::fittedColumnWidth(int column) const
{
    // The configured width, or wider where the font in use needs it for the title or a cell
    // (a car in the PIT is drawn bold); a hidden column stays hidden.
    const int configured = m_model->columnWidth(column);
    // Zero or negative widths pass through unchanged, so a hidden column is never widened into
    // view.
    if (configured <= 0)
        return configured;
    QFont font = m_model->gridLook().head.font;
    const QFontMetrics titleMetrics(font);
    font.setBold(true);
    const QFontMetrics cellMetrics(font);
    // Per side, twice the focus frame margin plus one; e.g. a metric of 1 gives 4, so a title
    // needs 12 pixels over its text and a bold cell 8.
    const int margin = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1);
    int needed = titleMetrics.horizontalAdvance(PitPanelModel::title(column)) + 2 * margin + 4;
    for (const QString &text : m_model->widestTexts(column))
        needed = std::max(needed, cellMetrics.horizontalAdvance(text) + 2 * margin);
    return std::max(configured, needed);
}

void PitPane::setLook(const GridLook &look)
{
    m_model->setGridLook(look);
    // m_look is not changed here, so a preview leaves the stored look intact.
    rebuild(int(m_model->mode()));
}

void PitPane::showProtection(bool visible, const QString &text)
{
    m_protection->setVisible(visible);
    m_protection->setText(text);
}

void PitPane::editLook()
{
    if (!m_model)
        return;
    GridLookDialog dialog(GridLookDialog::pitPanelForm(), m_look, this);
    // A colour chosen shows at once; Storno puts the stored look back.
    connect(&dialog, &GridLookDialog::colorChanged, this, [this](int bgr) {
        GridLook look = m_look;
        look.col1_color = bgr;
        setLook(look);
    });
    if (dialog.exec() == QDialog::Accepted) {
        m_look = dialog.look();
        saveGridLook(m_look, GridLookKeys::pitPanel(), Paths::programIni());
    }
    // Runs on both outcomes: after OK it shows the newly stored look, after Storno it replaces any
    // colour preview with the stored one.
    setLook(m_look);
}
