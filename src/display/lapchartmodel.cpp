/*
 * Serves the lap chart as a Qt table model: column 0 holds lap numbers and each further column
 * holds one shown kart's lap times, either every lap or a window of up to ten laps per kart.
 * rebuild turns each cell into a compact key (cellKey) and keeps those keys in m_shown. It
 * compares them with the previous pass so that it reports only inserted or removed trailing rows
 * and changed cell ranges; a new kart list, a mode change or an invalidated look resets the model
 * instead. cellText recomputes the displayed text from m_validLaps and m_leader with the same lap
 * arithmetic as cellKey, so the two must change together.
 */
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

qint64 LapChartModel::cellKey(int row, int kart, int validLaps, int leader) const
{
    // Row 0 and the all-laps mode map the row straight to a lap, so the raw lap time is the key.
    if (row == 0 || m_mode == Mode::AllLaps)
        return m_data.lap(row, kart);
    // In the last-ten mode the window holds n = min(leader, 10) rows, and a kart with more than
    // ten valid laps shows its latest ones. Example: with 15 valid laps and a leader on 12, n =
    // 10, so row 1 is lap 6 and row 10 is lap 15.
    const int n = qMin(leader, 10);
    const int lap = validLaps <= 10 ? row : validLaps - n + row;
    // A lap outside 1..kMaxLap gets the key -1, and cellText shows such a cell empty.
    if (lap < 1 || lap > RaceData::kMaxLap)
        return -1;
    // The lap number goes into the upper 32 bits and the time's bit pattern into the lower 32. A
    // window that slides to another lap therefore changes the key even when the time is the same.
    return (qint64(lap) << 32) | qint64(quint32(m_data.lap(lap, kart)));
}

void LapChartModel::rebuild(const Standings &standings)
{
    const QList<int> karts = standings.shownKarts();
    std::vector<int> validLaps;
    validLaps.reserve(size_t(karts.size()));
    for (int k : karts)
        validLaps.push_back(standings.kart(k).validLaps);
    const int leader = standings.leaderLapCount();
    // The extra row is lap 0, so the last-ten mode never has more than 11 rows.
    const int rows = 1 + (m_mode == Mode::AllLaps ? leader : qMin(leader, 10));
    std::vector<std::vector<qint64>> shown(size_t(karts.size()));
    for (size_t c = 0; c < shown.size(); ++c) {
        shown[c].resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            shown[c][size_t(r)] = cellKey(r, karts[qsizetype(c)], validLaps[c], leader);
    }

    // setMode and setGridLook only store their values; this comparison against m_builtMode and
    // m_built is where they take effect.
    if (!m_built || karts != m_karts || m_mode != m_builtMode) {
        beginResetModel();
        m_karts = karts;
        m_validLaps = std::move(validLaps);
        m_leader = leader;
        m_rows = rows;
        m_shown = std::move(shown);
        m_builtMode = m_mode;
        m_built = true;
        endResetModel();
        return;
    }
    const int before = m_rows;
    // Rows are added or removed only at the end, and m_rows changes between the begin and end
    // calls so that views see the new count.
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    m_validLaps = std::move(validLaps);
    m_leader = leader;
    // The first column shows the lap numbers, the rows added show themselves: the cells of the
    // rows both had are compared.
    const int common = qMin(before, rows);
    for (size_t c = 0; c < shown.size(); ++c) {
        int first = -1;
        int last = -1;
        // Only rows that both passes had are compared. The first and last differing rows bound one
        // dataChanged range per kart, which may include unchanged rows between them.
        for (int r = 0; r < common; ++r) {
            if (shown[c][size_t(r)] != m_shown[c][size_t(r)]) {
                if (first < 0)
                    first = r;
                last = r;
            }
        }
        // Keys are stored for every new row, including added ones, so that the next pass compares
        // them too.
        m_shown[c] = std::move(shown[c]);
        if (first >= 0)
            Q_EMIT dataChanged(index(first, int(c) + 1), index(last, int(c) + 1));
    }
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
    // Out-of-range cells give empty text, which LapChartPopup also treats as offering nothing.
    if (row < 0 || row >= m_rows || column < 0 || column > m_karts.size())
        return QString();
    if (column == 0) {
        // In the last-ten mode each cell carries its own lap number, so column 0 stays empty.
        if (m_mode == Mode::LastTen)
            return QString();
        return QString::number(row);
    }
    const int kart = m_karts.at(column - 1);
    if (row == 0) {
        const QString zero = TimeText::lap(m_data.lap(0, kart));
        // Row 0 is always the zero lap; the last-ten mode prefixes it with "0K " like its other
        // cells.
        return m_mode == Mode::LastTen ? QStringLiteral("0K ") + zero : zero;
    }
    if (m_mode == Mode::AllLaps) {
        const Ms v = m_data.lap(row, kart);
        // A zero time means no lap is recorded, and the cell is shown empty.
        return v ? TimeText::lap(v) : QString();
    }
    const int n = qMin(m_leader, 10);
    const int valid = m_validLaps[size_t(column - 1)];
    const int j = row - 1;
    const int lap = valid <= 10 ? j + 1 : valid - n + j + 1;
    if (lap < 1 || lap > RaceData::kMaxLap)
        return QString();
    const Ms v = m_data.lap(lap, kart);
    // Example: lap 12 shows as "12K " followed by its time.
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
        // Window cells of the last-ten mode are red, while row 0 and column 0 keep the header
        // colour.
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
