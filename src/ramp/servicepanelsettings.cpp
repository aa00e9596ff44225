/*
 * Reads and writes the service panel's four keys in section Global through ProgramSettingsStore.
 * Each key is read into a field that already holds its default.
 */
#include "ramp/servicepanelsettings.h"

#include "settings/programsettingsstore.h"

namespace {
const QString kGlobal = QStringLiteral("Global");
}

ServicePanelSettings LoadServicePanelSettings(const QString &iniPath)
{
    ServicePanelSettings s;
    // The password is read into a copy so that a missing or blank value keeps the default. For
    // example, "  " trims to empty and is ignored, while " abc " is stored as "abc".
    QString word = s.ed_servis_simulace_heslo;
    ProgramSettingsStore::readKeys(iniPath, [&](const IniKeyReader &r) {
        r.boolean(kGlobal, "ch_servis_status_prujezd", s.ch_servis_status_prujezd);
        r.boolean(kGlobal, "ch_servis_status_errors", s.ch_servis_status_errors);
        r.boolean(kGlobal, "ch_servis_status_stay_on_top", s.ch_servis_status_stay_on_top);
        r.text(kGlobal, "ed_servis_simulace_heslo", word);
    });
    word = word.trimmed();
    if (!word.isEmpty())
        s.ed_servis_simulace_heslo = word;
    return s;
}

bool SaveServicePanelSettings(const ServicePanelSettings &s, const QString &iniPath, QString *error)
{
    const SettingsSave saved = ProgramSettingsStore::writeKeys(iniPath, [&](const IniKeyWriter &w) {
        w.boolean(kGlobal, "ch_servis_status_prujezd", s.ch_servis_status_prujezd);
        w.boolean(kGlobal, "ch_servis_status_errors", s.ch_servis_status_errors);
        w.boolean(kGlobal, "ch_servis_status_stay_on_top", s.ch_servis_status_stay_on_top);
        w.text(kGlobal, "ed_servis_simulace_heslo", s.ed_servis_simulace_heslo);
    });
    // The result, and any error text, come from SettingsSave::report.
    return saved.report(error);
}
