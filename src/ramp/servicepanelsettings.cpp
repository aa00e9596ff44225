#include "ramp/servicepanelsettings.h"

#include "common/inifile.h"

namespace {
const QString kGlobal = QStringLiteral("Global");
}

ServicePanelSettings LoadServicePanelSettings(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    ServicePanelSettings s;
    s.ch_servis_status_prujezd = ini.readBool(kGlobal, QStringLiteral("ch_servis_status_prujezd"), false);
    s.ch_servis_status_errors = ini.readBool(kGlobal, QStringLiteral("ch_servis_status_errors"), true);
    s.ch_servis_status_stay_on_top = ini.readBool(kGlobal, QStringLiteral("ch_servis_status_stay_on_top"), false);
    const QString word
        = ini.readString(kGlobal, QStringLiteral("ed_servis_simulace_heslo"), s.ed_servis_simulace_heslo).trimmed();
    if (!word.isEmpty())
        s.ed_servis_simulace_heslo = word;
    return s;
}

bool SaveServicePanelSettings(const ServicePanelSettings &s, const QString &iniPath, QString *error)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    ini.writeBool(kGlobal, QStringLiteral("ch_servis_status_prujezd"), s.ch_servis_status_prujezd);
    ini.writeBool(kGlobal, QStringLiteral("ch_servis_status_errors"), s.ch_servis_status_errors);
    ini.writeBool(kGlobal, QStringLiteral("ch_servis_status_stay_on_top"), s.ch_servis_status_stay_on_top);
    ini.writeString(kGlobal, QStringLiteral("ed_servis_simulace_heslo"), s.ed_servis_simulace_heslo);
    return ini.save(error);
}
