#pragma once

#include "monitors/windowstate.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

// Where a monitor window opens, as pure geometry: the screens' available areas, the window's
// slot among the six monitors, its client size and frame, and what the window-state storage kept.
//
// - A stored place stays where it was when its frame lies inside a screen's available area;
//   otherwise (the screen is gone or smaller, the place runs off the edge) it is brought inside
//   the screen it belongs to (by name, else the one it overlaps most, else the default screen),
//   made smaller when it no longer fits.
// - Without a stored place the windows open cascaded on the default screen: a screen other
//   than the console's when there is one (the spectators' screen), else the console's. Each
//   slot has its own step, so that every title bar stays visible and none leaves the area.
class MonitorPlacement
{
public:
    struct Screen {
        QString name;
        QRect area; // the available geometry

        bool operator==(const Screen &) const = default;
    };

    // The six monitors, slots 0 to 5 (monitor number - 1).
    static constexpr int kSlots = 6;

    // The client geometry for the window. frame: the margins the window's frame adds around
    // its client area (empty without a title bar).
    static QRect place(const QList<Screen> &screens, const QString &consoleScreen, int slot, const QSize &clientSize,
        const QMargins &frame, const MonitorWindowState &stored);

    // The screen the windows open on without a stored place (an index into screens, -1 for none).
    static int defaultScreen(const QList<Screen> &screens, const QString &consoleScreen);
    // The frame of a slot in a cascade over area (the frame made smaller when it does not fit).
    static QRect cascaded(const QRect &area, int slot, const QSize &frameSize);
    // The frame moved (and made smaller when needed) so that it lies inside area.
    static QRect inside(const QRect &frame, const QRect &area);
};
