/*
 * Checks readProgramSettings and writeProgramSettings against an INI file in a temporary folder,
 * and also checks the helpers for the autostart pause. init removes the file before each test, so
 * a test sees only the bytes it writes through writeFile. Reading is checked for defaults, keys
 * matched regardless of case, numbers clamped to their ranges, keys scoped to their section, and
 * Windows-1250 text. Writing is checked for round trips, for keeping keys the settings do not own,
 * for key order in a fresh file, and for reporting failure. IniFile reads the saved file back, so
 * the checks see what is on disk.
 */
#include "common/inifile.h"
#include "settings/programsettings.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class ProgramSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingFileGivesDefaults();
    void defaultsOfTheTable();
    void valuesAsLoaded_data();
    void valuesAsLoaded();
    void windows1250Texts();
    void roundTrip();
    void saveKeepsOtherKeys();
    void freshFileKeyOrder();
    void saveFailsOnUnwritableFolder();
    void autostartPause_data();
    void autostartPause();

private:
    QString writeFile(const QByteArray &bytes);

    // The folder lives as long as the test object and is shared by every test.
    QTemporaryDir m_dir;
    QString m_path;
};

// Removing the file makes each test start as if no settings had ever been saved.
void ProgramSettingsTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("lapora.ini"));
    QFile::remove(m_path);
}

// Overwrites the settings file with the bytes exactly as given, with no change to encoding or line
// endings. It returns an empty string if the file cannot be opened; the callers here ignore the
// result.
QString ProgramSettingsTest::writeFile(const QByteArray &bytes)
{
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return m_path;
}

void ProgramSettingsTest::missingFileGivesDefaults()
{
    // A missing file gives a ProgramSettings equal to a default-constructed one, not an error.
    QVERIFY(readProgramSettings(m_path) == ProgramSettings());
    // An empty file and a file with other sections only give the same.
    writeFile("[TF_Seting]\r\nCB_trate_text=Okruh\r\n");
    QVERIFY(readProgramSettings(m_path) == ProgramSettings());
}

void ProgramSettingsTest::defaultsOfTheTable()
{
    const ProgramSettings s;
    QCOMPARE(s.ch_tisk_vysl, true);
    QCOMPARE(s.ch_klavesy7, true);
    // All four flags are false by default, checked in one comparison.
    QCOMPARE(s.Ch_klavesy5 || s.Ch_klavesy8 || s.Ch_klavesy9 || s.Ch_klavesy12, false);
    QCOMPARE(s.Ch_test, true);
    QCOMPARE(s.Ch_panel, true);
    QCOMPARE(s.Ra_dm, 0);
    QCOMPARE(s.cb_auto_temp_DB_MB_delete, true);
    QCOMPARE(s.ed_sbt_ignoredojezd, true);
    QCOMPARE(s.ed_sbt_bezDB, false);
    QCOMPARE(s.ed_sbt_MajakOFFASAP, true);
    QCOMPARE(s.ed_Jezdci_lng, 8);
    QCOMPARE(s.ed_PITStop_IgnoreTimeAfterStart, 0);
    QCOMPARE(s.ed_PITStop_MimimalniDoba, 1);
    // The default pause of one minute and zero seconds shows as 1:00.
    QCOMPARE(autostartPauseText(s), QStringLiteral("1:00"));
    QCOMPARE(s.ED_MajakTime, 20);
    QCOMPARE(s.Max_RX_interval, 500);
    QCOMPARE(s.TX_interval, 50);
    QCOMPARE(s.ch_top10_auto, true);
    QCOMPARE(s.ed_top10_dny, 90);
    QCOMPARE(s.ch_ext_prg_active, false);
    QCOMPARE(s.ch_ext_error_msg, true);
    QCOMPARE(s.RTSuse, true);
    QCOMPARE(s.NahodneKaryPoCislo, 0);
    QCOMPARE(s.R_OnScreen_PIT_store_values, 1);
    QCOMPARE(s.cb_sound_file1, false);
    QCOMPARE(s.spin_sound_delay, 500);
    QCOMPARE(s.ed_tcp_port, 85);
    QCOMPARE(s.ed_tcp_parametr1, 255);
    QCOMPARE(s.ed_tcp_parametr2, 0);
    QCOMPARE(s.ch_auto_tcp_reactivate, true);
    QCOMPARE(s.ed_tcp_port2, 87);
    QCOMPARE(s.ch_auto_tcp_reactivate2, true);
    // The upload to the central archive is off until the operator sets it up.
    QCOMPARE(s.central.ch_central, false);
    QVERIFY(s.central.ed_central_conninfo.isEmpty());
    QVERIFY(s.central.ed_track_code.isEmpty());
    QVERIFY(s.central.ed_track_name.isEmpty());
}

using Field = std::function<QVariant(const ProgramSettings &)>;
// Field picks one member out of the loaded settings as a QVariant, so one data-driven test can
// check members of different types. Q_DECLARE_METATYPE lets QTest store a Field in a data column.
Q_DECLARE_METATYPE(Field)

void ProgramSettingsTest::valuesAsLoaded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("expected");

    // Each row gives the file's bytes, the member to read and the value expected after loading.
    auto row = [](const char *name, const char *file, Field field, QVariant expected) {
        QTest::newRow(name) << QByteArray(file) << field << expected;
    };
    // Flags read any non-zero number as true and zero as false. Text that is not a number leaves
    // the default, which is true for ch_tisk_vysl.
    row(
        "bool any non-zero is true", "[Global]\nch_auto_rekord=-7\n",
        [](const ProgramSettings &s) { return QVariant(s.ch_auto_rekord); }, true);
    row(
        "bool zero is false", "[Global]\nch_tisk_vysl=0\n",
        [](const ProgramSettings &s) { return QVariant(s.ch_tisk_vysl); }, false);
    row(
        "bool garbage keeps default", "[Global]\nch_tisk_vysl=ano\n",
        [](const ProgramSettings &s) { return QVariant(s.ch_tisk_vysl); }, true);
    // Section and key names match regardless of case, so [global] with ch_test still sets Ch_test.
    row(
        "key case ignored (ch_test)", "[global]\nch_test=0\n",
        [](const ProgramSettings &s) { return QVariant(s.Ch_test); }, false);
    row(
        "key case ignored (CH_PANEL)", "[Global]\nCH_PANEL=0\n",
        [](const ProgramSettings &s) { return QVariant(s.Ch_panel); }, false);
    // Numbers out of range are clamped to the nearest bound. For example, ed_Jezdci_lng 3 gives 8
    // and 99 gives 20, ED_MajakTime 1000 gives 600, and TX_interval 5 gives 20.
    row(
        "name length below range", "[Global]\ned_Jezdci_lng=3\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_Jezdci_lng); }, 8);
    row(
        "name length above range", "[Global]\ned_Jezdci_lng=99\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_Jezdci_lng); }, 20);
    row(
        "PIT ignore above range", "[Global]\ned_PITStop_IgnoreTimeAfterStart=301\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_PITStop_IgnoreTimeAfterStart); }, 300);
    row(
        "PIT minimum zero", "[Global]\ned_PITStop_MimimalniDoba=0\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_PITStop_MimimalniDoba); }, 1);
    row(
        "autostart minutes negative", "[Global]\ned_autostart_minuty=-5\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_autostart_minuty); }, 0);
    row(
        "autostart seconds above", "[Global]\ned_autostart_sekundy=75\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_autostart_sekundy); }, 59);
    row(
        "beacon above", "[Global]\nED_MajakTime=1000\n",
        [](const ProgramSettings &s) { return QVariant(s.ED_MajakTime); }, 600);
    row(
        "RX interval below", "[Global]\nMax_RX_interval=100\n",
        [](const ProgramSettings &s) { return QVariant(s.Max_RX_interval); }, 500);
    row(
        "TX interval below", "[Global]\nTX_interval=5\n",
        [](const ProgramSettings &s) { return QVariant(s.TX_interval); }, 20);
    row(
        "TOP 10 days above", "[Global]\ned_top10_dny=400\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_top10_dny); }, 365);
    row(
        "Ra_dm above", "[Global]\nRa_dm=4\n", [](const ProgramSettings &s) { return QVariant(s.Ra_dm); }, 1);
    row(
        "PIT panel choice above", "[Global]\nR_OnScreen_PIT_store_values=9\n",
        [](const ProgramSettings &s) { return QVariant(s.R_OnScreen_PIT_store_values); }, 2);
    // 150 is kept as stored.
    row(
        "kart substitution as stored", "[Global]\nNahodneKaryPoCislo=150\n",
        [](const ProgramSettings &s) { return QVariant(s.NahodneKaryPoCislo); }, 150);
    // A value that is not a number does not keep the default of 20: "20s" gives 1, the lower
    // bound. Flags behave differently, because garbage in a flag keeps its default.
    row(
        "garbage number is the lower bound", "[Global]\nED_MajakTime=20s\n",
        [](const ProgramSettings &s) { return QVariant(s.ED_MajakTime); }, 1);
    // Blanks around a number are trimmed before it is read.
    row(
        "number with blanks", "[Global]\nED_MajakTime=  45  \n",
        [](const ProgramSettings &s) { return QVariant(s.ED_MajakTime); }, 45);
    // Sound, TCP and RMonitor keys are read only from their own section. The same key in another
    // section is ignored, and the default stays.
    row(
        "sound delay below", "[Sound]\nspin_sound_delay=10\n",
        [](const ProgramSettings &s) { return QVariant(s.spin_sound_delay); }, 100);
    row(
        "sound delay above", "[Sound]\nspin_sound_delay=99999\n",
        [](const ProgramSettings &s) { return QVariant(s.spin_sound_delay); }, 20000);
    row(
        "sound key in wrong section ignored", "[Global]\ncb_sound_file1=1\n",
        [](const ProgramSettings &s) { return QVariant(s.cb_sound_file1); }, false);
    // Both TCP ports are clamped to 1..9999 (65000 gives 9999 and 0 gives 1), while the RMonitor
    // port may go up to 65535.
    row(
        "TCP port above", "[TCP]\ned_tcp_port=65000\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_tcp_port); }, 9999);
    row(
        "TCP port zero", "[TCP]\ned_tcp_port2=0\n", [](const ProgramSettings &s) { return QVariant(s.ed_tcp_port2); },
        1);
    row(
        "TCP parameter 2 above", "[TCP]\ned_tcp_parametr2=1000\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_tcp_parametr2); }, 999);
    row(
        "RMonitor on", "[RMonitor]\nch_rmonitor=1\n", [](const ProgramSettings &s) { return QVariant(s.ch_rmonitor); },
        true);
    row(
        "RMonitor port above", "[RMonitor]\ned_rmonitor_port=70000\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_rmonitor_port); }, 65535);
    row(
        "RMonitor key in another section ignored", "[TCP]\ned_rmonitor_port=4000\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_rmonitor_port); }, 50000);
    // The leading blank of a text value is dropped, but the doubled blank inside it stays as
    // typed.
    row(
        "text as typed", "[Global]\ned_ext_prg_params= -a  -b\n",
        [](const ProgramSettings &s) { return QVariant(s.ed_ext_prg_params); }, QStringLiteral("-a  -b"));
}

void ProgramSettingsTest::valuesAsLoaded()
{
    QFETCH(QByteArray, file);
    QFETCH(Field, field);
    QFETCH(QVariant, expected);
    // writeFile truncates the file, so each row reads only its own bytes.
    writeFile(file);
    QCOMPARE(field(readProgramSettings(m_path)), expected);
}

void ProgramSettingsTest::windows1250Texts()
{
    // QVERIFY stops the test if this Qt build offers no Windows-1250 encoder.
    QStringEncoder cp1250("windows-1250");
    QVERIFY(cp1250.isValid());
    const QString adapter = QStringLiteral("Převodník USB – řídicí");
    const QString wav = QStringLiteral("C:\\Zvuky\\průjezd.wav");
    // These bytes are Windows-1250, not UTF-8, so the reader is expected to decode them in that
    // code page for both texts to match.
    QByteArray bytes = "[Global]\r\ned_FTDI_popis=";
    bytes += QByteArray(cp1250.encode(adapter));
    bytes += "\r\n[Sound]\r\nfil_sound_file=";
    bytes += QByteArray(cp1250.encode(wav));
    bytes += "\r\n";
    writeFile(bytes);
    const ProgramSettings s = readProgramSettings(m_path);
    QCOMPARE(s.ed_FTDI_popis, adapter);
    QCOMPARE(s.fil_sound_file, wav);

    // Saved back as UTF-8 and read the same.
    QVERIFY(writeProgramSettings(s, m_path));
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The saved file holds the UTF-8 form, and the next read gives the same text back.
    QVERIFY(f.readAll().contains(adapter.toUtf8()));
    QCOMPARE(readProgramSettings(m_path).ed_FTDI_popis, adapter);
}

void ProgramSettingsTest::roundTrip()
{
    // Every changed value lies inside the ranges the reader clamps to, and several sit on a bound
    // (ED_MajakTime 600, TX_interval 20, ed_tcp_port 9999, spin_sound_delay 20000). Equality after
    // reloading therefore shows that these bounds are inclusive.
    ProgramSettings s;
    s.ch_tisk_vysl = false;
    s.Ch_klavesy12 = true;
    s.Ch_test = false;
    s.Ch_panel = false;
    s.Ra_dm = 1;
    s.ed_Jezdci_lng = 15;
    s.ed_PITStop_IgnoreTimeAfterStart = 120;
    s.ed_PITStop_MimimalniDoba = 300;
    s.Ch_autostart = true;
    s.ed_autostart_minuty = 0;
    // A pause of 0:30 is non-zero, so no correction applies.
    s.ed_autostart_sekundy = 30;
    s.ed_FTDI_popis = QStringLiteral("/dev/ttyUSB0");
    s.ED_MajakTime = 600;
    s.Max_RX_interval = 1000;
    s.TX_interval = 20;
    s.ed_top10_dny = 1;
    s.ch_ext_prg_active = true;
    s.ed_ext_prg_name = QStringLiteral("/opt/tabule/tabule");
    s.ed_ext_prg_params = QStringLiteral("--port 85");
    s.RTSuse = false;
    s.NahodneKaryPoCislo = 12;
    s.R_OnScreen_PIT_store_values = 2;
    s.cb_sound_file1 = true;
    s.fil_sound_file = QStringLiteral("/zvuky/pípnutí.wav");
    s.spin_sound_delay = 20000;
    s.ch_tcp_server = true;
    s.ed_tcp_port = 9999;
    s.ed_tcp_parametr1 = 1;
    s.ed_tcp_parametr2 = 999;
    s.ch_auto_tcp_reactivate2 = false;
    s.ed_tcp_port2 = 1;
    QVERIFY(writeProgramSettings(s, m_path));
    // The whole struct is compared after the file is read back.
    QVERIFY(readProgramSettings(m_path) == s);
}

void ProgramSettingsTest::saveKeepsOtherKeys()
{
    // The file carries a comment line, sections the settings do not own, unknown Global keys and
    // an extra TCP key. All of these are read back unchanged after the save.
    writeFile("; komentář\r\n[TF_Seting]\r\nCB_trate_text=Okruh A\r\n[Global]\r\nLastRun=2405011230\r\n"
              "ch_test=0\r\nED_LINE1=Motokáry Praha\r\nch_tisk_vysl=1\r\n[MainGrid]\r\nSloupec1=120\r\n"
              "[TCP]\r\nch_stay_on_top=1\r\n");
    ProgramSettings s = readProgramSettings(m_path);
    QCOMPARE(s.Ch_test, false);
    s.ch_tisk_vysl = false;
    QVERIFY(writeProgramSettings(s, m_path));

    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.readString(QStringLiteral("TF_Seting"), QStringLiteral("CB_trate_text")), QStringLiteral("Okruh A"));
    QCOMPARE(ini.readString(QStringLiteral("Global"), QStringLiteral("LastRun")), QStringLiteral("2405011230"));
    QCOMPARE(ini.readString(QStringLiteral("Global"), QStringLiteral("ED_LINE1")), QStringLiteral("Motokáry Praha"));
    QCOMPARE(ini.readString(QStringLiteral("MainGrid"), QStringLiteral("Sloupec1")), QStringLiteral("120"));
    QCOMPARE(ini.readString(QStringLiteral("TCP"), QStringLiteral("ch_stay_on_top")), QStringLiteral("1"));
    // A key written in another case than the table is updated, not duplicated.
    QCOMPARE(ini.keys(QStringLiteral("Global")).filter(QStringLiteral("ch_test"), Qt::CaseInsensitive).size(), 1);
    // The changed flag is written back as false.
    QCOMPARE(ini.readBool(QStringLiteral("Global"), QStringLiteral("ch_tisk_vysl"), true), false);
    // No .tmp file beside the settings file may remain after a successful save.
    QVERIFY(!QFile::exists(m_path + QStringLiteral(".tmp")));
}

void ProgramSettingsTest::freshFileKeyOrder()
{
    // Writing defaults where no file exists creates the file from scratch.
    QVERIFY(writeProgramSettings(ProgramSettings(), m_path));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList({ "Global", "Sound", "TCP", "RMonitor" }));
    const QStringList global = ini.keys(QStringLiteral("Global"));
    QCOMPARE(global.first(), QStringLiteral("ed_FTDI_popis"));
    // The PIT keys close the first run of Global; transmit timing and the external program come
    // last (written after Sound and TCP, into the same section).
    const int pit = int(global.indexOf(QStringLiteral("ed_PITStop_MimimalniDoba")));
    QCOMPARE(global.mid(pit + 1),
        QStringList({ "Max_RX_interval", "TX_interval", "ch_ext_prg_active", "ed_ext_prg_name", "ch_ext_error_msg",
            "ed_ext_prg_params" }));
    // Global holds 35 keys in all.
    QCOMPARE(global.size(), 35);
    QCOMPARE(
        ini.keys(QStringLiteral("Sound")), QStringList({ "cb_sound_file1", "fil_sound_file", "spin_sound_delay" }));
    // The original program's eight keys, then the limits of the servers' clients.
    const QStringList tcp = ini.keys(QStringLiteral("TCP"));
    QCOMPARE(tcp.size(), 12);
    QCOMPARE(tcp.mid(8),
        QStringList({ "ed_tcp_max_clients", "ed_tcp_idle_s", "ed_tcp_max_unanswered", "ed_tcp_send_cap_kb" }));
    // The RMonitor feed: off, on its conventional port.
    QCOMPARE(ini.keys(QStringLiteral("RMonitor")), QStringList({ "ch_rmonitor", "ed_rmonitor_port" }));
    QCOMPARE(ini.readString(QStringLiteral("RMonitor"), QStringLiteral("ch_rmonitor")), QStringLiteral("0"));
    QCOMPARE(ini.readString(QStringLiteral("RMonitor"), QStringLiteral("ed_rmonitor_port")), QStringLiteral("50000"));
    // Flags are written as 1 and 0, and Ch_test defaults to true.
    QCOMPARE(ini.readString(QStringLiteral("Global"), QStringLiteral("Ch_test")), QStringLiteral("1"));
}

void ProgramSettingsTest::saveFailsOnUnwritableFolder()
{
    QString error;
    // The subfolder "missing" does not exist, so the write fails, returns false and fills the
    // error text.
    QVERIFY(!writeProgramSettings(ProgramSettings(), m_dir.filePath(QStringLiteral("missing/lapora.ini")), &error));
    QVERIFY(!error.isEmpty());
}

void ProgramSettingsTest::autostartPause_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<QString>("shown");

    // Minutes are printed without padding and seconds always with two digits.
    QTest::newRow("default") << 1 << 0 << false << "1:00";
    QTest::newRow("seconds padded") << 0 << 5 << false << "0:05";
    QTest::newRow("two-digit minutes") << 12 << 34 << false << "12:34";
    // Only a pause of 0:00 is corrected, to 0:01, and only then is a warning prompt shown.
    QTest::newRow("zero becomes 0:01") << 0 << 0 << true << "0:01";
}

void ProgramSettingsTest::autostartPause()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(bool, corrected);
    QFETCH(QString, shown);
    ScriptedPrompt prompt;
    ProgramSettings s;
    s.ed_autostart_minuty = minutes;
    s.ed_autostart_sekundy = seconds;
    // fixZeroAutostartPause returns whether it changed the pause, and autostartPauseText then
    // formats the corrected values as minutes:seconds.
    QCOMPARE(fixZeroAutostartPause(s), corrected);
    QCOMPARE(autostartPauseText(s), shown);
    if (corrected) {
        QCOMPARE(prompt.texts(), QStringList { QStringLiteral("Nelze zadat nulový interval!!") });
        QCOMPARE(prompt.captions(), QStringList { QStringLiteral("POZOR") });
    } else {
        QVERIFY(prompt.asked.isEmpty());
    }
}

// Runs the tests under a QCoreApplication with no GUI; the moc include supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(ProgramSettingsTest)
#include "tst_programsettings.moc"
