/*
 * Read-only table model over a list of DefinitionRow, with the columns Kara, Jmeno and Country.
 * setRows replaces the whole list inside a model reset, so attached views reload everything. The
 * kart column alone is centred and coloured.
 */
#include "definitions/definitiongridmodel.h"

#include <QColor>

void DefinitionGridModel::setRows(const QList<DefinitionRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int DefinitionGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no item has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DefinitionGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DefinitionGridModel::data(const QModelIndex &index, int role) const
{
    // Rows past the list, or an invalid index, give an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DefinitionRow &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Kara:
            return r.kart;
        case Jmeno:
            return r.name;
        case Country:
            return r.country;
        }
        return {};
    case Qt::BackgroundRole:
        // Money green, as the kart numbers of the other grids.
        return index.column() == Kara ? QVariant(QColor(0xC0, 0xDC, 0xC0)) : QVariant();
    case Qt::TextAlignmentRole:
        // Other columns get no alignment or background, so the view's defaults apply.
        return index.column() == Kara ? QVariant(int(Qt::AlignCenter)) : QVariant();
    }
    return {};
}

QVariant DefinitionGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal captions come from here; the vertical header gets no text from this
    // model.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Kara:
        return QStringLiteral("Číslo káry");
    case Jmeno:
        return QStringLiteral("Jméno jezdce");
    case Country:
        return QStringLiteral("Země");
    }
    return {};
}
