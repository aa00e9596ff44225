#pragma once

#include "common/settingssave.h"
#include "settings/settingsfile.h"

#include <QString>

// The owner of okna.ini, the windows' state (a section per window class: places, sizes, the
// monitor windows' state, the track list of the settings window, the print window's advertising
// text). Each window keeps its own keys and reads and writes them through here; nothing else
// opens the file.
class WindowStateStore
{
public:
    static void readKeys(const QString &path, const std::function<void(const IniKeyReader &)> &visit);
    // Writes the keys of the visit, keeping the rest of the file.
    static SettingsSave writeKeys(const QString &path, const std::function<void(const IniKeyWriter &)> &visit);
};
