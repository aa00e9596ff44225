#pragma once

#include "common/inikeyreader.h"
#include "common/inikeywriter.h"
#include "common/settingssave.h"

#include <QString>

#include <functional>

// The one way the owners of the settings files (ProgramSettingsStore for lapora.ini,
// WindowStateStore for okna.ini, TrackFile for the tracks' file, ...) open their files. Nothing
// else in the program opens a settings file: every other part asks the file's owner.
namespace SettingsFile {

// Reads the file (a missing or unreadable file reads as empty: every key gives its default).
void read(const QString &path, const std::function<void(const IniKeyReader &)> &visit);
// Reads the file, lets the visit write its keys and writes the whole file atomically; every
// other key and section stays as it was. An unreadable file is never overwritten. Tells no one:
// the outcome says what went wrong.
SettingsSave write(const QString &path, const std::function<void(const IniKeyWriter &)> &visit);

} // namespace SettingsFile
