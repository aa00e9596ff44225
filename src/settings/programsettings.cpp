#include "settings/programsettings.h"

#include "common/inifile.h"
#include "common/inikeyreader.h"
#include "common/inikeywriter.h"
#include "common/prompt.h"

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kSound = QStringLiteral("Sound");
const QString kTcp = QStringLiteral("TCP");

// One table drives both load and save, so a key can never be read under one name and written
// under another by accident. Order = the order a save writes. Settings is ProgramSettings when
// loading and const ProgramSettings when saving.
template <typename Settings, typename Visitor> void visitKeys(Settings &s, Visitor &&v)
{
    // Global, from the adapter description through the PIT keys
    v.text(kGlobal, "ed_FTDI_popis", s.ed_FTDI_popis);
    v.boolean(kGlobal, "ch_tisk_vysl", s.ch_tisk_vysl);
    v.boolean(kGlobal, "Ch_klavesy5", s.Ch_klavesy5);
    v.boolean(kGlobal, "Ch_klavesy8", s.Ch_klavesy8);
    v.boolean(kGlobal, "Ch_klavesy9", s.Ch_klavesy9);
    v.boolean(kGlobal, "Ch_klavesy12", s.Ch_klavesy12);
    v.boolean(kGlobal, "ch_klavesy7", s.ch_klavesy7);
    v.boolean(kGlobal, "Ch_test", s.Ch_test);
    v.boolean(kGlobal, "Ch_panel", s.Ch_panel);
    v.integer(kGlobal, "Ra_dm", s.Ra_dm, 0, 1);
    v.boolean(kGlobal, "ch_auto_rekord", s.ch_auto_rekord);
    v.boolean(kGlobal, "cb_manual_entry", s.cb_manual_entry);
    v.boolean(kGlobal, "cb_system_time_changed", s.cb_system_time_changed);
    v.boolean(kGlobal, "cb_auto_temp_DB_MB_delete", s.cb_auto_temp_DB_MB_delete);
    v.boolean(kGlobal, "ed_sbt_ignoredojezd", s.ed_sbt_ignoredojezd);
    v.boolean(kGlobal, "ed_sbt_bezDB", s.ed_sbt_bezDB);
    v.boolean(kGlobal, "ed_sbt_MajakOFFASAP", s.ed_sbt_MajakOFFASAP);
    v.integer(kGlobal, "ed_Jezdci_lng", s.ed_Jezdci_lng, 8, 20);
    v.boolean(kGlobal, "Ch_autostart", s.Ch_autostart);
    v.integer(kGlobal, "ed_autostart_minuty", s.ed_autostart_minuty, 0, 59);
    v.integer(kGlobal, "ed_autostart_sekundy", s.ed_autostart_sekundy, 0, 59);
    v.integer(kGlobal, "ED_MajakTime", s.ED_MajakTime, 1, 600);
    v.boolean(kGlobal, "ch_top10_auto", s.ch_top10_auto);
    v.integer(kGlobal, "ed_top10_dny", s.ed_top10_dny, 1, 365);
    v.boolean(kGlobal, "RTSuse", s.RTSuse);
    v.integer(kGlobal, "NahodneKaryPoCislo", s.NahodneKaryPoCislo, INT_MIN, INT_MAX);
    v.integer(kGlobal, "R_OnScreen_PIT_store_values", s.R_OnScreen_PIT_store_values, 0, 2);
    v.integer(kGlobal, "ed_PITStop_IgnoreTimeAfterStart", s.ed_PITStop_IgnoreTimeAfterStart, 0, 300);
    v.integer(kGlobal, "ed_PITStop_MimimalniDoba", s.ed_PITStop_MimimalniDoba, 1, 300);
    // Sound
    v.boolean(kSound, "cb_sound_file1", s.cb_sound_file1);
    v.text(kSound, "fil_sound_file", s.fil_sound_file);
    v.integer(kSound, "spin_sound_delay", s.spin_sound_delay, 100, 20000);
    // TCP
    v.boolean(kTcp, "ch_tcp_server", s.ch_tcp_server);
    v.integer(kTcp, "ed_tcp_port", s.ed_tcp_port, 1, 9999);
    v.integer(kTcp, "ed_tcp_parametr1", s.ed_tcp_parametr1, 1, 9999);
    v.integer(kTcp, "ed_tcp_parametr2", s.ed_tcp_parametr2, 0, 999);
    v.boolean(kTcp, "ch_auto_tcp_reactivate", s.ch_auto_tcp_reactivate);
    v.boolean(kTcp, "ch_tcp_server2", s.ch_tcp_server2);
    v.integer(kTcp, "ed_tcp_port2", s.ed_tcp_port2, 1, 9999);
    v.boolean(kTcp, "ch_auto_tcp_reactivate2", s.ch_auto_tcp_reactivate2);
    // TCP: limits of both servers' clients (beyond the original program)
    v.integer(kTcp, "ed_tcp_max_clients", s.ed_tcp_max_clients, 1, 1000);
    v.integer(kTcp, "ed_tcp_idle_s", s.ed_tcp_idle_s, 10, 86400);
    v.integer(kTcp, "ed_tcp_max_unanswered", s.ed_tcp_max_unanswered, 1, 100);
    v.integer(kTcp, "ed_tcp_send_cap_kb", s.ed_tcp_send_cap_kb, 64, 65536);
    // Global again: transmit timing and the external program
    v.integer(kGlobal, "Max_RX_interval", s.Max_RX_interval, 500, 1000);
    v.integer(kGlobal, "TX_interval", s.TX_interval, 20, 1000);
    v.boolean(kGlobal, "ch_ext_prg_active", s.ch_ext_prg_active);
    v.text(kGlobal, "ed_ext_prg_name", s.ed_ext_prg_name);
    v.boolean(kGlobal, "ch_ext_error_msg", s.ch_ext_error_msg);
    v.text(kGlobal, "ed_ext_prg_params", s.ed_ext_prg_params);
}

} // namespace

ProgramSettings LoadProgramSettings(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    ProgramSettings s;
    visitKeys(s, IniKeyReader { ini });
    return s;
}

bool SaveProgramSettings(const ProgramSettings &settings, const QString &iniPath, QString *error)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    visitKeys(settings, IniKeyWriter { ini });
    return ini.save(error);
}

GlobalStartupSettings LoadGlobalStartupSettings(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    GlobalStartupSettings s;
    s.Ra_dm = ini.readInt(kGlobal, QStringLiteral("Ra_dm"), 0, 0, 1);
    s.cb_auto_temp_DB_MB_delete = ini.readBool(kGlobal, QStringLiteral("cb_auto_temp_DB_MB_delete"), true);
    s.LastRun = ini.readString(kGlobal, QStringLiteral("LastRun"));
    s.BackupTimeLife = ini.readInt(kGlobal, QStringLiteral("BackupTimeLife"), 90, 0, 100000);
    return s;
}

bool WriteLastRun(const QString &iniPath, const QString &raceId, QString *error)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: write() refuses to overwrite it, and says why
    ini.writeString(kGlobal, QStringLiteral("LastRun"), raceId);
    return ini.write(error);
}

QString ReadLastRun(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    return ini.readString(kGlobal, QStringLiteral("LastRun"));
}

bool WriteGlobalBool(const QString &iniPath, const QString &key, bool value, QString *error)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    ini.writeBool(kGlobal, key, value);
    return error ? ini.write(error) : ini.save();
}

QString AutostartPauseText(const ProgramSettings &settings)
{
    return QString::number(settings.ed_autostart_minuty) + QLatin1Char(':')
        + QString::number(settings.ed_autostart_sekundy).rightJustified(2, QLatin1Char('0'));
}

bool FixZeroAutostartPause(ProgramSettings &settings)
{
    if (settings.ed_autostart_minuty != 0 || settings.ed_autostart_sekundy != 0)
        return false;
    Prompt::message(QStringLiteral("Nelze zadat nulový interval!!"), QStringLiteral("POZOR"), Prompt::Icon::Warning);
    settings.ed_autostart_sekundy = 1;
    return true;
}

QString AutostartWarningText()
{
    return QStringLiteral("Časový rozdíl mezi dvěmi platnými starty, v reálném provozu, nesmí být menší než 1 minuta. "
                          "V opačném případě by došlo k vymazání staršího závodu z databáze. Za platný start se "
                          "považuje takový, při kterém je zaznamenán alespoň jeden čas.")
        + QStringLiteral(" Přerušený závod bez průjezdu se za platný nepovažuje.") + QLatin1Char('\r')
        + QStringLiteral("Dopouručené nastavení minimální prodlevy mezi závody je alespoň 10 sekund v opačném "
                         "případě nemusí aplikace správně zapisovat výsledky");
}
