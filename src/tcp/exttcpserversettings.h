#pragma once

#include "common/settingssave.h"

#include <QString>

struct ProgramSettings;

// ext_tcp_server.ini, beside lapora.ini: the settings of an external companion server program.
// This program only keeps them: read at start, written (with its own two server ports) whenever
// the settings are saved or closed.
struct ExtTcpServerSettings {
    // ToLapora
    QString Ext_TCPServer_toLaporaIP = QStringLiteral("127.0.0.1");
    QString Ext_TCPServer_toLaporaText;
    // TCPServerSettings
    int Ext_TCPServer_port = 86;
    int Ext_TCPServer_max_clients = 10;
    int Ext_TCPServer_disconnect_after = 10; // seconds, 0 = never

    bool operator==(const ExtTcpServerSettings &) const = default;
};

// The file's path: ext_tcp_server.ini in the folder of lapora.ini.
QString extTcpServerIniPath(const QString &programIniPath);
ExtTcpServerSettings loadExtTcpServerSettings(const QString &path);
// Writes the settings (texts trimmed) and the ports of servers 1 and 2 (LaporaTCPPort,
// LaporaTCPPort2), keeping whatever else the file holds. Tells no one: the caller shows a failure.
SettingsSave saveExtTcpServerSettings(
    const ExtTcpServerSettings &settings, const ProgramSettings &program, const QString &path);
