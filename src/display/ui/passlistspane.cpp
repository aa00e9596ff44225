/*
 * Builds the fixed 115-pixel left column of two pass lists, each a table on its own PassListModel,
 * stacked in a vertical splitter. Both models are created first so createList can bind each view
 * to one. addRow routes a pass by its ignored flag to one model and scrolls that model's view to
 * the end. clear empties both models.
 */
#include "display/ui/passlistspane.h"

#include "display/gridlook.h"
#include "display/passlistmodel.h"
#include "display/ui/paneheading.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

PassListsPane::PassListsPane(QWidget *parent)
    : QWidget(parent)
{
    m_receivedModel = new PassListModel(false, this);
    // The flag set true marks the model of the ignored passes.
    m_ignoredModel = new PassListModel(true, this);
    setObjectName(QStringLiteral("Panel3"));
    setFixedWidth(115);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *lists = new QSplitter(Qt::Vertical);
    lists->addWidget(
        createList(QStringLiteral("  Data z přijímače"), QStringLiteral("ListView1"), m_receivedModel, m_receivedList));
    lists->addWidget(createList(
        QStringLiteral("  Ignorované průjezdy"), QStringLiteral("ListView2"), m_ignoredModel, m_ignoredList));
    // Initial split of 500 to 125, so the received passes take four fifths of the height.
    lists->setSizes({ 500, 125 });
    layout->addWidget(lists);
}

// The view pointer is taken by reference so the member passed in is set to the new table; addRow
// scrolls through it.
QWidget *PassListsPane::createList(const QString &caption, const QString &name, PassListModel *model, QTableView *&view)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(paneHeading(caption));
    view = new QTableView;
    view->setObjectName(name);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(16);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    // First column 34 pixels and second 60; the last column stretches over what the 115-pixel pane
    // has left.
    view->horizontalHeader()->resizeSection(0, 34);
    view->horizontalHeader()->resizeSection(1, 60);
    view->horizontalHeader()->setStretchLastSection(true);
    // The column is narrow: a compact font, and never an ellipsis in place of a digit.
    view->setFont(GridLook::sampleFont().font);
    view->setTextElideMode(Qt::ElideNone);
    view->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 1px; }"));
    layout->addWidget(view);
    return box;
}

void PassListsPane::clear()
{
    m_receivedModel->clear();
    m_ignoredModel->clear();
}

void PassListsPane::addRow(int kart, const QString &timeText, bool ignored, bool restored)
{
    (ignored ? m_ignoredModel : m_receivedModel)->append(kart, timeText, restored);
    (ignored ? m_ignoredList : m_receivedList)->scrollToBottom();
}
