#pragma once

#include <QString>
#include <QStringList>

class LapChartModel;

// What a left click on a cell of the lap chart offers when manual corrections are allowed:
// the pop-up with "Editovat čas" and "Přidat kolo" and, below a separator, the cell's text.
// The kart comes from the column title, the lap from the cell itself: the number before "K" in
// the last-ten mode ("0K " is the zero lap), the row's "Hodnoty" value in the all-laps mode. An
// empty cell, the first column and a click without the option offer nothing.
struct LapChartPopup {
    bool open = false;
    int kart = 0; // SelectedKart
    int lap = 0; // SelectedLap
    QString info; // the cell's text, the last item of the menu

    static LapChartPopup forCell(const LapChartModel &chart, int row, int column, bool manualEntry);

    static QString editCommand() { return QStringLiteral("Editovat čas"); }
    static QString addCommand() { return QStringLiteral("Přidat kolo"); }
};
