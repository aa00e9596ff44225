/*
 * Computes where a monitor window opens, as pure geometry without side effects, from the screens'
 * available areas, the stored window state, the slot and the frame margins. place() works on the
 * frame rectangle (the client area grown by the margins), so the whole frame including its title
 * bar is what must fit. It takes the margins off again before returning. defaultScreen, inside and
 * cascaded are the steps it composes.
 */
#include "monitors/monitorplacement.h"

#include <algorithm>

namespace {

int indexNamed(const QList<MonitorPlacement::Screen> &screens, const QString &name)
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].name == name)
            return i;
    return -1;
}

// The screen whose area shares the most with the frame; -1 when it touches none.
int mostOverlapped(const QList<MonitorPlacement::Screen> &screens, const QRect &frame)
{
    // Only a strictly larger overlap replaces the best, so ties keep the earlier screen. A
    // disjoint screen's intersection is empty and scores 0.
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect common = screens[i].area.intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

int MonitorPlacement::defaultScreen(const QList<Screen> &screens, const QString &consoleScreen)
{
    if (screens.isEmpty())
        return -1;
    // The first non-empty screen not named as the console's wins. Only when there is none does the
    // function fall back to the console's screen, or else to index 0.
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].name != consoleScreen && !screens[i].area.isEmpty())
            return i;
    const int console = indexNamed(screens, consoleScreen);
    return console >= 0 ? console : 0;
}

QRect MonitorPlacement::inside(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    // For example, with an area at 0,0 of 1920x1080 and a 400-wide frame at x 1800, the left edge
    // is clamped to 1919 - 400 + 1 = 1520, so the frame ends at the area's right edge.
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

QRect MonitorPlacement::cascaded(const QRect &area, int slot, const QSize &frameSize)
{
    const QSize size = frameSize.boundedTo(area.size());
    slot = std::clamp(slot, 0, kSlots - 1);
    // The steps spread the six frames over the whole area: the last one ends at its bottom right
    // corner when the area is small, and a wide area gets steps of at most a third of a frame.
    const int stepX = std::min((area.width() - size.width()) / (kSlots - 1), size.width() / 3);
    const int stepY = std::min((area.height() - size.height()) / (kSlots - 1), size.height() / 3);
    // For example, with an area at 0,0 of 1920x1080 and an 800x600 frame, stepX = min(1120 / 5,
    // 266) = 224 and stepY = min(480 / 5, 200) = 96. Slot 5 then starts at 1120,480 and ends
    // exactly at the area's bottom right corner.
    return QRect(area.topLeft() + QPoint(slot * stepX, slot * stepY), size);
}

QRect MonitorPlacement::place(const QList<Screen> &screens, const QString &consoleScreen, int slot,
    const QSize &clientSize, const QMargins &frame, const MonitorWindowState &stored)
{
    // Without screens, the stored client geometry is returned unchecked, or else the client size
    // at the origin.
    if (screens.isEmpty())
        return stored.geometry.isValid() ? stored.geometry : QRect(QPoint(0, 0), clientSize);
    if (stored.geometry.isValid()) {
        const QRect storedFrame = stored.geometry.marginsAdded(frame);
        int screen = indexNamed(screens, stored.screen);
        if (screen < 0)
            screen = mostOverlapped(screens, storedFrame);
        if (screen < 0)
            screen = defaultScreen(screens, consoleScreen);
        const QRect &area = screens[screen].area;
        // A frame lying wholly inside the area gets the stored client geometry back exactly as
        // stored.
        if (area.contains(storedFrame))
            return stored.geometry;
        return inside(storedFrame, area).marginsRemoved(frame);
    }
    const QRect &area = screens[defaultScreen(screens, consoleScreen)].area;
    return cascaded(area, slot, clientSize.grownBy(frame)).marginsRemoved(frame);
}
