#include "web/webserversettings.h"

#include "common/inifile.h"

namespace {
const QString kWeb = QStringLiteral("Web");
}

WebServerSettings LoadWebServerSettings(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    WebServerSettings s;
    s.ch_web_server = ini.readBool(kWeb, QStringLiteral("ch_web_server"), s.ch_web_server);
    s.ed_web_port = ini.readInt(kWeb, QStringLiteral("ed_web_port"), s.ed_web_port, 1, 65535);
    return s;
}

bool SaveWebServerSettings(const WebServerSettings &s, const QString &iniPath, QString *error)
{
    IniFile ini(iniPath);
    if (!ini.load(error))
        return false;
    ini.writeBool(kWeb, QStringLiteral("ch_web_server"), s.ch_web_server);
    ini.writeInt(kWeb, QStringLiteral("ed_web_port"), s.ed_web_port);
    return ini.save(error);
}
