/*
 * Lists the races of one chosen date in a table so that a print window can pick one. RaceListModel
 * keeps its own copy of the loaded rows and shows them in one of two column layouts. RaceDayList
 * owns a date edit, a table view and that model. It asks the loader it was given for the rows of
 * the date whenever the date changes or reload is called. Selections in the view are turned back
 * into races through the model's rows by row index, and a double click emits the internal id of
 * the clicked race.
 */
#include "print/ui/racedaylist.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/timetext.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace lapora;

RaceListModel::RaceListModel(Columns columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
}

void RaceListModel::setRows(const QList<RaceHistory::RaceRow> &rows)
{
    // Resetting the whole model makes the view drop its selection and re-read every row, so no
    // index into the old list survives the swap.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RaceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RaceListModel::columnCount(const QModelIndex &parent) const
{
    // The history layout has five columns (date, number, internal id, start, end); the print
    // window layout has three.
    return parent.isValid() ? 0 : (m_columns == Columns::History ? 5 : 3);
}

QVariant RaceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RaceHistory::RaceRow &r = m_rows.at(index.row());
    if (m_columns == Columns::History) {
        // Only the race number column of the history layout gets a background; apart from that,
        // only the display role yields a value.
        if (role == Qt::BackgroundRole && index.column() == 1)
            return QColor(Qt::cyan);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return TimeText::shortDate(r.date);
        case 1:
            return r.raceNumber;
        case 2:
            return r.raceId;
        case 3:
            return TimeText::longTime(r.start);
        case 4:
            return TimeText::longTime(r.end);
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return r.raceNumber;
    case 1:
        return r.raceId;
    case 2:
        // A savedAt that tests false shows an empty cell instead of a formatted time.
        return r.savedAt ? TimeText::dateAndTime(r.savedAt) : QString();
    }
    return {};
}

QVariant RaceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (m_columns == Columns::History) {
        static const char *const heads[] = { "Datum", "Číslo", "Interní číslo", "Start", "Konec" };
        return QString::fromUtf8(heads[section]);
    }
    static const char *const heads[] = { "Číslo", "Interní číslo", "Uloženo" };
    return QString::fromUtf8(heads[section]);
}

RaceDayList::RaceDayList(Loader loader, QWidget *parent)
    : QWidget(parent)
    , m_loader(std::move(loader))
{
    // The picker starts at today's date from Clock; no dateChanged fires for this initial value,
    // so the owner has to call reload for the first fill.
    m_date = new QDateEdit(lapora::toQDate(Clock::now()));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    m_model = new RaceListModel(RaceListModel::Columns::PrintWindow, this);
    m_view = new QTableView;
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);
    // Any later date change refills the list through the loader.
    connect(m_date, &QDateEdit::dateChanged, this, &RaceDayList::reload);
    connect(m_view, &QTableView::doubleClicked, this,
        [this](const QModelIndex &index) { Q_EMIT raceActivated(m_model->rows().at(index.row()).raceId); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Datum závodu:")));
    layout->addWidget(m_date);
    layout->addWidget(m_view);
}

void RaceDayList::reload()
{
    m_model->setRows(m_loader(m_date->date()));
    m_view->resizeColumnsToContents();
}

void RaceDayList::setDate(const QDate &date)
{
    // Setting the date already shown emits no dateChanged, so the list is reloaded directly; a
    // different date reloads through the signal instead.
    if (date == m_date->date())
        reload();
    else
        m_date->setDate(date);
}

QDate RaceDayList::date() const
{
    return m_date->date();
}

QStringList RaceDayList::selectedRaceIds() const
{
    QStringList ids;
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows)
        ids.append(m_model->rows().at(index.row()).raceId);
    return ids;
}

QString RaceDayList::selectedForPrint() const
{
    const QStringList ids = selectedRaceIds();
    // Printing takes exactly one race: with two or more selected, or none, a warning box is shown
    // and an empty id is returned, which callers take as a reason to stop.
    if (ids.size() > 1) {
        Prompt::message(QStringLiteral("Můžete označit maximálně jeden závod pro tisk!"), QStringLiteral("Pozor"),
            Prompt::Icon::Warning);
        return QString();
    }
    if (ids.isEmpty()) {
        Prompt::message(
            QStringLiteral("Není vybrán žádný závod pro tisk !"), QStringLiteral("Pozor"), Prompt::Icon::Warning);
        return QString();
    }
    return ids.first();
}
