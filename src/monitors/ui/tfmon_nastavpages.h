#pragma once

// Shared by the source files of TFMon_Nastav (one per page of the window): the grid the pages
// lay their controls in, and the colour and font dialogs the window uses unless a test replaces them.

#include "monitors/monitorsettings.h"

#include <QColor>

class QGridLayout;
class QWidget;

namespace MonitorSettingsPages {

// A page's grid: caption, control and suffix columns; column 3 takes the spare width.
QGridLayout *grid(QWidget *parent);
// The next free row of the grid.
int nextRow(QGridLayout *g);

// The colour of a monitor setting (stored as BGR).
QColor qcolor(int bgr);
// The colour and font dialogs; false when the operator cancelled.
bool chooseColorWithDialog(int &bgr, QWidget *parent);
bool chooseFontWithDialog(MonitorFont &font, QWidget *parent);

} // namespace MonitorSettingsPages
