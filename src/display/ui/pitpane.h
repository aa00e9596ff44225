#pragma once

#include "display/gridlook.h"

#include <QWidget>

class PitPanelModel;
class QAction;
class QLabel;
class QTableView;

// The PIT panel at the right of the main window: the protective-interval bar and the PIT grid,
// sized and styled by the PIT grid look (section PITMainGrid of lapora.ini).
class PitPane : public QWidget
{
    Q_OBJECT

public:
    explicit PitPane(QWidget *parent = nullptr);

    // The model the PIT tracking fills; its look is loaded from the program settings file.
    void setModel(PitPanelModel *model);
    // The window's commands of the grid's pop-up menu; the pane adds its own look command.
    void setGridActions(const QList<QAction *> &actions);
    // Recomputes the rows in a mode (PitPanelModel::Mode), shows or hides the panel and sizes it.
    void rebuild(int mode);
    // The red bar over the grid while the protective interval after the start runs.
    void showProtection(bool visible, const QString &text);
    // "Nastavení šířky sloupce a fontu" of the PIT grid: the look dialog, stored on OK.
    void editLook();

private:
    int fittedColumnWidth(int column) const;
    void setLook(const GridLook &look);
    void applyLook();

    PitPanelModel *m_model = nullptr;
    GridLook m_look;
    QLabel *m_protection = nullptr;
    QTableView *m_grid = nullptr;
    QAction *m_lookAction = nullptr;
};
