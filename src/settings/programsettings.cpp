/*
 * Holds the key tables of the program settings in lapora.ini and the helpers around them. Each
 * visit template calls the visitor's text, boolean and integer methods with section, key and
 * field, plus a range for integers. The same templates run with an IniKeyReader to load and with
 * an IniKeyWriter to save. readProgramSettingsKeys runs all four tables. writeProgramSettingsKeys
 * runs only the tables of the parts asked for, and differingParts works out which parts those are.
 * The autostart helpers format the pause, correct a zero pause, and supply its warning text.
 */
#include "settings/programsettings.h"

#include "common/inikeyreader.h"
#include "common/inikeywriter.h"
#include "common/prompt.h"

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kSound = QStringLiteral("Sound");
const QString kTcp = QStringLiteral("TCP");
const QString kRMonitor = QStringLiteral("RMonitor");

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
    // The bounds span every int, so this key gets no narrower range than its type.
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
    // RMonitor: the feed for scoreboards and timing apps
    v.boolean(kRMonitor, "ch_rmonitor", s.ch_rmonitor);
    v.integer(kRMonitor, "ed_rmonitor_port", s.ed_rmonitor_port, 1, 65535);
    // Global again: transmit timing and the external program
    v.integer(kGlobal, "Max_RX_interval", s.Max_RX_interval, 500, 1000);
    v.integer(kGlobal, "TX_interval", s.TX_interval, 20, 1000);
    v.boolean(kGlobal, "ch_ext_prg_active", s.ch_ext_prg_active);
    v.text(kGlobal, "ed_ext_prg_name", s.ed_ext_prg_name);
    v.boolean(kGlobal, "ch_ext_error_msg", s.ch_ext_error_msg);
    v.text(kGlobal, "ed_ext_prg_params", s.ed_ext_prg_params);
}

// The ramp service panel's keys, at the end of section Global.
template <typename Settings, typename Visitor> void visitServicePanel(Settings &s, Visitor &&v)
{
    // These keys sit in section Global but belong to the ServicePanel part, so saving the Program
    // part alone leaves them as they are in the file.
    v.boolean(kGlobal, "ch_servis_status_prujezd", s.ch_servis_status_prujezd);
    v.boolean(kGlobal, "ch_servis_status_errors", s.ch_servis_status_errors);
    v.boolean(kGlobal, "ch_servis_status_stay_on_top", s.ch_servis_status_stay_on_top);
    // On reading, this text is trimmed, and an empty result keeps the earlier value (see
    // readProgramSettingsKeys).
    v.text(kGlobal, "ed_servis_simulace_heslo", s.ed_servis_simulace_heslo);
}

const QString kWeb = QStringLiteral("Web");

// Section Web, written only with the Web part; each limit has its own range, and ed_web_max_body
// alone may be 0.
template <typename Settings, typename Visitor> void visitWeb(Settings &s, Visitor &&v)
{
    v.boolean(kWeb, "ch_web_server", s.ch_web_server);
    v.integer(kWeb, "ed_web_port", s.ed_web_port, 1, 65535);
    v.integer(kWeb, "ed_web_max_clients", s.ed_web_max_clients, 1, 20000);
    v.integer(kWeb, "ed_web_idle_s", s.ed_web_idle_s, 5, 3600);
    v.integer(kWeb, "ed_web_max_request_line", s.ed_web_max_request_line, 256, 65536);
    v.integer(kWeb, "ed_web_max_headers", s.ed_web_max_headers, 1024, 1048576);
    v.integer(kWeb, "ed_web_max_body", s.ed_web_max_body, 0, 16777216);
    v.integer(kWeb, "ed_web_max_unanswered", s.ed_web_max_unanswered, 1, 100);
    v.integer(kWeb, "ed_web_send_cap_kb", s.ed_web_send_cap_kb, 64, 65536);
    v.integer(kWeb, "ed_web_max_memory_mb", s.ed_web_max_memory_mb, 256, 65536);
}

const QString kCentral = QStringLiteral("CentralArchive");

// Section CentralArchive, written only with the Central part; its texts are stored as entered, and
// RacePageAddress trims them when it uses them.
template <typename Settings, typename Visitor> void visitCentral(Settings &s, Visitor &&v)
{
    v.boolean(kCentral, "ch_central", s.ch_central);
    v.text(kCentral, "ed_central_conninfo", s.ed_central_conninfo);
    v.text(kCentral, "ed_track_code", s.ed_track_code);
    v.text(kCentral, "ed_track_name", s.ed_track_name);
    v.text(kCentral, "ed_portal_url", s.ed_portal_url);
}

} // namespace

// For example, two settings that differ only in web.ed_web_port give just Web, not Program.
ProgramSettingsParts differingParts(const ProgramSettings &a, const ProgramSettings &b)
{
    ProgramSettingsParts parts;
    if (!(a.servicePanel == b.servicePanel))
        parts |= ProgramSettingsPart::ServicePanel;
    if (!(a.web == b.web))
        parts |= ProgramSettingsPart::Web;
    if (!(a.central == b.central))
        parts |= ProgramSettingsPart::Central;
    // The settings window's part: everything but the other parts.
    ProgramSettings ownA = a;
    ProgramSettings ownB = b;
    // Both copies get the same default sub-structs, so operator== then compares only the settings
    // window's own fields.
    ownA.servicePanel = ownB.servicePanel = ServicePanelSettings();
    ownA.web = ownB.web = WebServerSettings();
    ownA.central = ownB.central = CentralArchiveSettings();
    if (!(ownA == ownB))
        parts |= ProgramSettingsPart::Program;
    return parts;
}

// The tables are read in write order. A missing key leaves the field as it was, which is the
// default when the caller starts from a fresh ProgramSettings.
void readProgramSettingsKeys(const IniKeyReader &reader, ProgramSettings &settings)
{
    visitKeys(settings, reader);
    ServicePanelSettings &panel = settings.servicePanel;
    // The value held before reading is kept, so that a key that is missing, empty or blank leaves
    // it in place. For example, "  abc " becomes abc, while "   " restores the earlier text.
    const QString word = panel.ed_servis_simulace_heslo;
    visitServicePanel(panel, reader);
    panel.ed_servis_simulace_heslo = panel.ed_servis_simulace_heslo.trimmed();
    if (panel.ed_servis_simulace_heslo.isEmpty())
        panel.ed_servis_simulace_heslo = word;
    visitWeb(settings.web, reader);
    visitCentral(settings.central, reader);
}

// With no part set, the writer is never called.
void writeProgramSettingsKeys(const IniKeyWriter &writer, const ProgramSettings &settings, ProgramSettingsParts parts)
{
    if (parts & ProgramSettingsPart::Program)
        visitKeys(settings, writer);
    if (parts & ProgramSettingsPart::ServicePanel)
        visitServicePanel(settings.servicePanel, writer);
    if (parts & ProgramSettingsPart::Web)
        visitWeb(settings.web, writer);
    if (parts & ProgramSettingsPart::Central)
        visitCentral(settings.central, writer);
}

// Minutes are not padded and seconds are padded to two digits: 1 and 5 give 1:05, and 10 and 0
// give 10:00.
QString autostartPauseText(const ProgramSettings &settings)
{
    return QString::number(settings.ed_autostart_minuty) + QLatin1Char(':')
        + QString::number(settings.ed_autostart_sekundy).rightJustified(2, QLatin1Char('0'));
}

// Returns false without a message when either field is nonzero. Otherwise it warns and makes the
// pause 0:01.
bool fixZeroAutostartPause(ProgramSettings &settings)
{
    if (settings.ed_autostart_minuty != 0 || settings.ed_autostart_sekundy != 0)
        return false;
    Prompt::message(QStringLiteral("Nelze zadat nulový interval!!"), QStringLiteral("POZOR"), Prompt::Icon::Warning);
    settings.ed_autostart_sekundy = 1;
    return true;
}

// The two paragraphs are joined with a carriage return, the line break the program's messages use.
QString autostartWarningText()
{
    return QStringLiteral("Časový rozdíl mezi dvěmi platnými starty, v reálném provozu, nesmí být menší než 1 minuta. "
                          "V opačném případě by došlo k vymazání staršího závodu z databáze. Za platný start se "
                          "považuje takový, při kterém je zaznamenán alespoň jeden čas.")
        + QStringLiteral(" Přerušený závod bez průjezdu se za platný nepovažuje.") + QLatin1Char('\r')
        + QStringLiteral("Dopouručené nastavení minimální prodlevy mezi závody je alespoň 10 sekund v opačném "
                         "případě nemusí aplikace správně zapisovat výsledky");
}
