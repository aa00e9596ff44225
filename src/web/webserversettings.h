#pragma once

#include <QString>

// Section Web of lapora.ini: the live results web server for phones.
struct WebServerSettings {
    bool ch_web_server = false;
    int ed_web_port = 8080; // 1..65535

    bool operator==(const WebServerSettings &) const = default;
};

WebServerSettings LoadWebServerSettings(const QString &iniPath);
// Writes both keys, keeping everything else in the file.
bool SaveWebServerSettings(const WebServerSettings &settings, const QString &iniPath, QString *error = nullptr);
