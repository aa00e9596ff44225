/*
 * Tests loading and saving the external TCP server settings kept in ext_tcp_server.ini beside the
 * program ini. The cases cover defaults when the file is missing, a save that trims text fields,
 * writes the program's two TCP ports and keeps keys it does not own, and loading a Windows-1250
 * file with a port out of range.
 */
#include "common/inifile.h"
#include "settings/programsettings.h"
#include "tcp/exttcpserversettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestExtTcpServerSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingFileGivesDefaults();
    void saveTrimsAndWritesPortsKeepingOtherKeys();
    void readsOlderWindowsFile();
};

void TestExtTcpServerSettings::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    // The path comes from the program ini's path: the same directory and a fixed file name.
    const QString path = extTcpServerIniPath(dir.filePath(QStringLiteral("lapora.ini")));
    QCOMPARE(path, dir.filePath(QStringLiteral("ext_tcp_server.ini")));
    const ExtTcpServerSettings s = loadExtTcpServerSettings(path);
    // Comparing with a default-constructed value shows that a missing file changes nothing; the
    // checks after it pin down the defaults.
    QCOMPARE(s, ExtTcpServerSettings());
    QCOMPARE(s.Ext_TCPServer_toLaporaIP, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.Ext_TCPServer_port, 86);
    QCOMPARE(s.Ext_TCPServer_max_clients, 10);
    QCOMPARE(s.Ext_TCPServer_disconnect_after, 10);
}

void TestExtTcpServerSettings::saveTrimsAndWritesPortsKeepingOtherKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ext_tcp_server.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A key the settings do not own is written first, and the save must keep it.
    f.write("[ToLapora]\r\nPoznamka=ponechat\r\n");
    f.close();

    ExtTcpServerSettings s;
    // The leading and trailing spaces must be trimmed on save.
    s.Ext_TCPServer_toLaporaIP = QStringLiteral("  192.168.1.5 ");
    s.Ext_TCPServer_toLaporaText = QStringLiteral(" DATA? ");
    s.Ext_TCPServer_port = 1234;
    s.Ext_TCPServer_max_clients = 3;
    // Zero must survive the round trip rather than fall back to the default of 10.
    s.Ext_TCPServer_disconnect_after = 0;
    ProgramSettings program;
    // The program's ports go into the file as LaporaTCPPort and LaporaTCPPort2, although they are
    // not fields of ExtTcpServerSettings.
    program.ed_tcp_port = 5085;
    program.ed_tcp_port2 = 5087;
    QVERIFY(saveExtTcpServerSettings(s, program, path));

    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.readString(QStringLiteral("ToLapora"), QStringLiteral("Ext_TCPServer_toLaporaIP")),
        QStringLiteral("192.168.1.5"));
    QCOMPARE(ini.readString(QStringLiteral("ToLapora"), QStringLiteral("Ext_TCPServer_toLaporaText")),
        QStringLiteral("DATA?"));
    QCOMPARE(ini.readInt(QStringLiteral("ToLapora"), QStringLiteral("LaporaTCPPort"), 0), 5085);
    QCOMPARE(ini.readInt(QStringLiteral("ToLapora"), QStringLiteral("LaporaTCPPort2"), 0), 5087);
    QCOMPARE(ini.readString(QStringLiteral("ToLapora"), QStringLiteral("Poznamka")), QStringLiteral("ponechat"));

    const ExtTcpServerSettings back = loadExtTcpServerSettings(path);
    QCOMPARE(back.Ext_TCPServer_toLaporaIP, QStringLiteral("192.168.1.5"));
    QCOMPARE(back.Ext_TCPServer_port, 1234);
    QCOMPARE(back.Ext_TCPServer_max_clients, 3);
    QCOMPARE(back.Ext_TCPServer_disconnect_after, 0);
}

void TestExtTcpServerSettings::readsOlderWindowsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ext_tcp_server.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // "žádost" in Windows-1250, a port out of range.
    f.write("[ToLapora]\r\nExt_TCPServer_toLaporaText=\x9e\xe1\x64ost\r\n[TCPServerSettings]\r\nExt_TCPServer_port="
            "99999\r\n");
    f.close();
    const ExtTcpServerSettings s = loadExtTcpServerSettings(path);
    QCOMPARE(s.Ext_TCPServer_toLaporaText, QStringLiteral("žádost"));
    // A port above 65535 is clamped to 65535 rather than reset to the default of 86.
    QCOMPARE(s.Ext_TCPServer_port, 65535);
}

QTEST_GUILESS_MAIN(TestExtTcpServerSettings)
#include "tst_exttcpserversettings.moc"
