#pragma once

#include <QString>

// The ramp service panel's own keys of lapora.ini, section Global. Part of the program settings;
// the panel writes them when it closes.
struct ServicePanelSettings {
    bool ch_servis_status_prujezd = false; // passes log enabled
    bool ch_servis_status_errors = true; // port error log enabled
    bool ch_servis_status_stay_on_top = false;
    // The word that unlocks the manual pass simulation (a girl's name without diacritics); read
    // trimmed, an empty word is the default.
    QString ed_servis_simulace_heslo = QStringLiteral("Simona");

    bool operator==(const ServicePanelSettings &) const = default;
};
