#pragma once

#include <QString>

// The ramp service panel's own keys of lapora.ini, section Global.
struct ServicePanelSettings {
    bool ch_servis_status_prujezd = false; // passes log enabled
    bool ch_servis_status_errors = true; // port error log enabled
    bool ch_servis_status_stay_on_top = false;
    // The word that unlocks the manual pass simulation (a girl's name without diacritics).
    QString ed_servis_simulace_heslo = QStringLiteral("Simona");
};

ServicePanelSettings LoadServicePanelSettings(const QString &iniPath);
// Writes the keys, keeping the rest of the file.
bool SaveServicePanelSettings(const ServicePanelSettings &settings, const QString &iniPath, QString *error = nullptr);
