#pragma once

#include "display/gridlook.h"

#include <QAbstractTableModel>
#include <QList>

#include <vector>

class RaceData;
class Standings;
struct RaceState;

// The lap chart of the main window: one column per kart on the track, one row per lap (or the
// last ten laps). Cells are computed when the view asks for them, so a race of 99 karts and
// 2000 laps never materialises its 200 000 cells.
class LapChartModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Mode { AllLaps = 0, LastTen = 1 };

    LapChartModel(const RaceData &data, const RaceState &race, QObject *parent = nullptr);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // A new look takes effect at the next rebuild, which redraws everything.
    void setGridLook(const GridLook &settings)
    {
        m_grid = settings;
        m_built = false;
    }
    const GridLook &gridLook() const { return m_grid; }

    // Recomputes the columns and rows from the race tables. With the same karts in the same mode
    // the views hear only of the rows added or removed at the end and of the cells that changed
    // (a pass redraws its kart's new lap, not the chart); otherwise the model is reset.
    void rebuild();
    // The same from standings already computed for this refresh.
    void rebuild(const Standings &standings);

    const QList<int> &shownKarts() const { return m_karts; }
    int leaderLapCount() const { return m_leader; }
    // Width of a kart column in pixels.
    int kartColumnWidth() const { return m_grid.sp_ColSize + (m_mode == Mode::LastTen ? 20 : 0); }

    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // What a cell shows, as one number: the lap time, in the last-ten mode with its lap number.
    qint64 cellKey(int row, int kart, int validLaps, int leader) const;

    const RaceData &m_data;
    const RaceState &m_race;
    Mode m_mode = Mode::AllLaps;
    GridLook m_grid;
    QList<int> m_karts;
    std::vector<int> m_validLaps; // per shown kart
    int m_leader = 0;
    int m_rows = 0;
    Mode m_builtMode = Mode::AllLaps;
    bool m_built = false;
    std::vector<std::vector<qint64>> m_shown; // per shown kart, the key of each row's cell
};
