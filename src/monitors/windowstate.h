#pragma once

#include "monitors/monitorsettings.h"

#include <QRect>
#include <QString>

#include <optional>

// What the window-state storage (ini/okna.ini, one section per window class) keeps of a monitor
// window: where it was, on which screen, whether maximised, and for monitors 2 and 4 the font
// of their list (a font as lapora_mon.ini stores one, its size in pixels).
struct MonitorWindowState {
    QRect geometry; // the normal (not maximised) frame position and client size
    QString screen; // the name of the screen it was on
    bool maximized = false;
    std::optional<MonitorFont> listFont;

    bool operator==(const MonitorWindowState &) const = default;
};

namespace MonitorWindowStorage {

// Nothing stored: an empty geometry and no font.
MonitorWindowState load(const QString &windowsIni, const QString &windowClass, const QString &fontKey = {});
bool save(const QString &windowsIni, const QString &windowClass, const MonitorWindowState &state,
    const QString &fontKey = {}, QString *error = nullptr);
// The reset of monitors 2 and 4 forgets the window's section.
bool remove(const QString &windowsIni, const QString &windowClass, QString *error = nullptr);

} // namespace MonitorWindowStorage
