/*
 * Keeps an append-only list of passes, each a kart number with an already formatted time, and
 * serves it as a two-column table model. append signals one row inserted at the end, and clear
 * resets the model.
 */
#include "display/passlistmodel.h"

#include <QBrush>

PassListModel::PassListModel(bool allRed, QObject *parent)
    : QAbstractTableModel(parent)
    , m_allRed(allRed)
{
}

void PassListModel::append(int kart, const QString &timeText, bool restored)
{
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(Row { kart, timeText, restored });
    endInsertRows();
}

void PassListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int PassListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PassListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PassListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? (r.restored ? QStringLiteral(" ") : QString()) + QString::number(r.kart) : r.time;
    // Rows that are not red get no colour, which leaves the view's default.
    if (role == Qt::ForegroundRole && (m_allRed || r.restored))
        return QBrush(Qt::red);
    return {};
}

QVariant PassListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Kára") : QStringLiteral("Čas");
}
