/*
 * Reads and writes the external server's ini file through IniFile. A missing key leaves the
 * struct's default, and a save reloads the file first so that keys not written here survive.
 */
#include "tcp/exttcpserversettings.h"

#include "common/inifile.h"
#include "settings/programsettings.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kToLapora = QStringLiteral("ToLapora");
const QString kServer = QStringLiteral("TCPServerSettings");
} // namespace

// For example, a lapora.ini in /x gives /x/ext_tcp_server.ini. A relative path is made absolute
// against the current directory first.
QString extTcpServerIniPath(const QString &programIniPath)
{
    return QFileInfo(programIniPath).absoluteDir().filePath(QStringLiteral("ext_tcp_server.ini"));
}

ExtTcpServerSettings loadExtTcpServerSettings(const QString &path)
{
    IniFile ini(path);
    ini.load();
    ExtTcpServerSettings s;
    // Each read passes the value already in s, which is the struct's default, as the fallback.
    s.Ext_TCPServer_toLaporaIP
        = ini.readString(kToLapora, QStringLiteral("Ext_TCPServer_toLaporaIP"), s.Ext_TCPServer_toLaporaIP);
    s.Ext_TCPServer_toLaporaText = ini.readString(kToLapora, QStringLiteral("Ext_TCPServer_toLaporaText"));
    // The last two arguments are the bounds handed to readInt: 1..65535 for the port, 1..9999 for
    // clients, and 0..999999 seconds for the disconnect delay.
    s.Ext_TCPServer_port = ini.readInt(kServer, QStringLiteral("Ext_TCPServer_port"), s.Ext_TCPServer_port, 1, 65535);
    s.Ext_TCPServer_max_clients
        = ini.readInt(kServer, QStringLiteral("Ext_TCPServer_max_clients"), s.Ext_TCPServer_max_clients, 1, 9999);
    s.Ext_TCPServer_disconnect_after = ini.readInt(
        kServer, QStringLiteral("Ext_TCPServer_disconnect_after"), s.Ext_TCPServer_disconnect_after, 0, 999999);
    return s;
}

SettingsSave saveExtTcpServerSettings(
    const ExtTcpServerSettings &s, const ProgramSettings &program, const QString &path)
{
    // Loaded before writing so the sections and keys this code does not touch are written back as
    // they were.
    IniFile ini(path);
    ini.load();
    ini.writeString(kToLapora, QStringLiteral("Ext_TCPServer_toLaporaIP"), s.Ext_TCPServer_toLaporaIP.trimmed());
    ini.writeString(kToLapora, QStringLiteral("Ext_TCPServer_toLaporaText"), s.Ext_TCPServer_toLaporaText.trimmed());
    // These two ports come from the program's own settings, not from s, so the companion file
    // reflects the current servers 1 and 2.
    ini.writeInt(kToLapora, QStringLiteral("LaporaTCPPort"), program.ed_tcp_port);
    ini.writeInt(kToLapora, QStringLiteral("LaporaTCPPort2"), program.ed_tcp_port2);
    ini.writeInt(kServer, QStringLiteral("Ext_TCPServer_port"), s.Ext_TCPServer_port);
    ini.writeInt(kServer, QStringLiteral("Ext_TCPServer_max_clients"), s.Ext_TCPServer_max_clients);
    ini.writeInt(kServer, QStringLiteral("Ext_TCPServer_disconnect_after"), s.Ext_TCPServer_disconnect_after);
    return ini.write();
}
