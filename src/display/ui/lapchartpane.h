#pragma once

#include "display/gridlook.h"

#include <QWidget>

class HeaderGridModel;
class LapChartModel;
class LapEditor;
class QAction;
class QTableView;
class RaceEngine;
class TrackManager;
struct ProgramSettings;

// The centre of the main window: the header grid (driver names, transponder charge, laps) above
// the lap chart, their look (section MainGrid of lapora.ini) and their pop-up menus. The lap
// chart's menu adds the manual lap corrections of the clicked cell.
class LapChartPane : public QWidget
{
    Q_OBJECT

public:
    LapChartPane(const RaceEngine &engine, const TrackManager &tracks, const ProgramSettings &settings,
        QWidget *parent = nullptr);

    LapChartModel &lapChart() { return *m_lapChartModel; }
    HeaderGridModel &headerGrid() { return *m_headerModel; }

    // The window's commands of the grids' pop-up menus; the pane adds its own look command.
    void setGridActions(const QList<QAction *> &actions);
    // Manual lap corrections from the lap chart's pop-up menu.
    void setLapEditor(LapEditor *editor) { m_lapEditor = editor; }

    // Recomputes both grids from the race tables in the current track's lap display mode.
    void rebuild();
    // Applies the look (colours, font, widths) and rebuilds.
    void setLook(const GridLook &look);
    const GridLook &look() const { return m_look; }
    // "Nastavení šířky sloupce a fontu": the look dialog; a colour shows at once, OK stores.
    void editLook();
    // The pop-up of a lap chart cell (row, column of the model) with its commands.
    void showCellMenu(int row, int column, const QPoint &globalPos);

Q_SIGNALS:
    // A driver's name above a kart column was double-clicked during a race.
    void driverNameActivated(int kart);
    // Between races the operator chose the driver definitions of coming races instead.
    void definitionsRequested();

private:
    void createWidgets();
    void onHeaderDoubleClicked(const QModelIndex &index);
    void applyColumnWidths();

    const RaceEngine &m_engine;
    const TrackManager &m_tracks;
    const ProgramSettings &m_settings;
    LapEditor *m_lapEditor = nullptr;
    LapChartModel *m_lapChartModel = nullptr;
    HeaderGridModel *m_headerModel = nullptr;
    GridLook m_look;
    QTableView *m_headerGrid = nullptr;
    QTableView *m_lapChart = nullptr;
    QList<QAction *> m_gridActions;
    QAction *m_lookAction = nullptr;
};
