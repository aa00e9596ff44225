#include "display/lapchartmodel.h"

#include "common/timetext.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/standings.h"

#include <QBrush>

using namespace lapora;

LapChartModel::LapChartModel(const RaceData &data, const RaceState &race, QObject *parent)
    : QAbstractTableModel(parent)
    , m_data(data)
    , m_race(race)
{
}

void LapChartModel::rebuild()
{
    rebuild(*Standings::of(m_data, m_race.AutostartKart));
}

void LapChartModel::rebuild(const Standings &standings)
{
    beginResetModel();
    m_karts = standings.shownKarts();
    m_validLaps.clear();
    for (int k : std::as_const(m_karts))
        m_validLaps.push_back(standings.kart(k).validLaps);
    m_leader = standings.leaderLapCount();
    m_rows = 1 + (m_mode == Mode::AllLaps ? m_leader : qMin(m_leader, 10));
    endResetModel();
}

int LapChartModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int LapChartModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + int(m_karts.size());
}

QString LapChartModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column > m_karts.size())
        return QString();
    if (column == 0) {
        if (m_mode == Mode::LastTen)
            return QString();
        return QString::number(row);
    }
    const int kart = m_karts.at(column - 1);
    if (row == 0) {
        const QString zero = TimeText::lap(m_data.lap(0, kart));
        return m_mode == Mode::LastTen ? QStringLiteral("0K ") + zero : zero;
    }
    if (m_mode == Mode::AllLaps) {
        const Ms v = m_data.lap(row, kart);
        return v ? TimeText::lap(v) : QString();
    }
    const int n = qMin(m_leader, 10);
    const int valid = m_validLaps[size_t(column - 1)];
    const int j = row - 1;
    const int lap = valid <= 10 ? j + 1 : valid - n + j + 1;
    if (lap < 1 || lap > RaceData::kMaxLap)
        return QString();
    const Ms v = m_data.lap(lap, kart);
    return v ? QString::number(lap) + QStringLiteral("K ") + TimeText::lap(v) : QString();
}

QVariant LapChartModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(m_grid.alignment());
    case Qt::BackgroundRole:
        if (index.column() == 0)
            return QBrush(colorFromBgr(m_grid.col1_color));
        return {};
    case Qt::ForegroundRole:
        if (m_mode == Mode::LastTen && index.row() >= 1 && index.column() > 0)
            return QBrush(Qt::red);
        return QBrush(m_grid.head.color);
    case Qt::FontRole:
        return m_grid.head.font;
    default:
        return {};
    }
}

QVariant LapChartModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == 0)
            return m_mode == Mode::AllLaps ? QStringLiteral("0") : QStringLiteral("Hodnoty");
        if (section - 1 < m_karts.size())
            return QString::number(m_karts.at(section - 1));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::FontRole)
        return m_grid.head.font;
    return {};
}
