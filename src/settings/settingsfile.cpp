#include "settings/settingsfile.h"

#include "common/inifile.h"

namespace SettingsFile {

void read(const QString &path, const std::function<void(const IniKeyReader &)> &visit)
{
    IniFile ini(path);
    ini.load();
    visit(IniKeyReader { ini });
}

SettingsSave write(const QString &path, const std::function<void(const IniKeyWriter &)> &visit)
{
    IniFile ini(path);
    ini.load(); // unreadable: write() refuses to overwrite it, and says why
    visit(IniKeyWriter { ini });
    return ini.write();
}

} // namespace SettingsFile
