/*
 * Passes both key visits straight to SettingsFile, returning its save result unchanged.
 */
#include "settings/windowstatestore.h"

void WindowStateStore::readKeys(const QString &path, const std::function<void(const IniKeyReader &)> &visit)
{
    SettingsFile::read(path, visit);
}

SettingsSave WindowStateStore::writeKeys(const QString &path, const std::function<void(const IniKeyWriter &)> &visit)
{
    return SettingsFile::write(path, visit);
}
