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
    void setGridLook(const GridLook &settings) { m_grid = settings; }
    const GridLook &gridLook() const { return m_grid; }

    // Recomputes the columns and rows from the race tables.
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
    const RaceData &m_data;
    const RaceState &m_race;
    Mode m_mode = Mode::AllLaps;
    GridLook m_grid;
    QList<int> m_karts;
    std::vector<int> m_validLaps; // per shown kart
    int m_leader = 0;
    int m_rows = 0;
};
