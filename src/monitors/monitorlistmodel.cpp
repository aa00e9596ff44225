/*
 * Keeps a window monitor's list as rows of MonitorCell, each row exactly m_columns long, and
 * serves it to Qt views as a table. A cell's colour and font come from the cell, falling back to
 * the list-wide text colour, base font and scale. Content arrives either as a whole rebuild
 * (setRows) or one cell at a time (setCell). Both paths emit dataChanged only for cells whose
 * value really changed, and both add to m_writes. The display setters instead signal the whole
 * table for the one role they affect.
 */
#include "monitors/monitorlistmodel.h"

#include "monitors/monitorsettings.h"

MonitorListModel::MonitorListModel(int columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
}

// Goes through MonitorColor, so negative system colours are resolved first. For example, kYellow
// (0x00FFFF) gives red 255, green 255 and blue 0.
QColor MonitorListModel::color(int bgr)
{
    return QColor(MonitorColor::red(bgr), MonitorColor::green(bgr), MonitorColor::blue(bgr));
}

void MonitorListModel::setBaseFont(const QFont &font)
{
    // Every cell's font derives from m_font, so a change signals all cells for FontRole. An equal
    // font returns before any signal.
    if (font == m_font)
        return;
    m_font = font;
    // Skipped on an empty list, where rowCount() - 1 would be -1 and the signalled range would be
    // invalid.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1), { Qt::FontRole });
}

void MonitorListModel::setTextColor(int bgr)
{
    if (bgr == m_textColor)
        return;
    m_textColor = bgr;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1), { Qt::ForegroundRole });
}

void MonitorListModel::setScale(double scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1), { Qt::FontRole });
}

void MonitorListModel::setRows(const QList<QList<MonitorCell>> &rows)
{
    const qsizetype before = m_rows.size();
    const qsizetype common = qMin(before, rows.size());
    // Rows are only added or dropped at the end. Going from 3 rows to 5 inserts rows 3 and 4,
    // counts them as 2 * m_columns writes, and compares rows 0 to 2 below. Going from 3 to 1
    // removes rows 1 and 2 and compares only row 0.
    if (rows.size() > before) {
        beginInsertRows({}, int(before), int(rows.size()) - 1);
        for (qsizetype r = before; r < rows.size(); ++r) {
            m_rows.append(rows[r]);
            // Pads a short row with empty cells, or cuts a long one down to the column count.
            m_rows.last().resize(m_columns);
        }
        m_writes += int(rows.size() - before) * m_columns;
        endInsertRows();
    } else if (rows.size() < before) {
        beginRemoveRows({}, int(rows.size()), int(before) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    // The rows both lists have: only the cells that differ reach the views.
    for (qsizetype r = 0; r < common; ++r) {
        int first = -1;
        int last = -1;
        for (int c = 0; c < m_columns; ++c) {
            // A cell the new row lacks is compared as an empty cell, so a shorter row clears its
            // tail.
            const MonitorCell &cell = c < rows[r].size() ? rows[r][c] : MonitorCell();
            if (m_rows[r][c] == cell)
                continue;
            m_rows[r][c] = cell;
            ++m_writes;
            if (first < 0)
                first = c;
            last = c;
        }
        // One signal per row spans the first to the last changed column, including unchanged cells
        // in between. For example, changes in columns 1 and 4 signal columns 1 to 4.
        if (first >= 0)
            Q_EMIT dataChanged(index(int(r), first), index(int(r), last));
    }
}

bool MonitorListModel::setCell(int row, int column, const MonitorCell &cell, bool force)
{
    if (row < 0 || column < 0 || column >= m_columns)
        return false;
    if (row >= m_rows.size()) {
        // A row past the end grows the list with empty rows. With 2 rows, writing row 4 inserts
        // rows 2 to 4 in one insertion.
        beginInsertRows({}, int(m_rows.size()), row);
        while (m_rows.size() <= row)
            m_rows.append(QList<MonitorCell>(m_columns));
        endInsertRows();
    }
    MonitorCell &c = m_rows[row][column];
    if (c == cell && !force)
        return false;
    c = cell;
    ++m_writes;
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
    return true;
}

QString MonitorListModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return {};
    return m_rows[row][column].text;
}

int MonitorListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MonitorListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant MonitorListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns)
        return {};
    const MonitorCell &c = m_rows[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return c.text;
    case Qt::TextAlignmentRole:
        return int(c.align);
    case Qt::ForegroundRole:
        return color(c.color >= 0 ? c.color : m_textColor);
    case Qt::FontRole: {
        QFont f = m_font;
        if (c.size > 0)
            f.setPointSizeF(c.size * m_scale);
        if (c.bold)
            f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}
