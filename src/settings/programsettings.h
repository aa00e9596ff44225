#pragma once

#include "settings/centralarchivesettings.h"
#include "settings/servicepanelsettings.h"
#include "settings/webserversettings.h"

#include <QFlags>
#include <QString>

struct IniKeyReader;
struct IniKeyWriter;

// The program settings of lapora.ini: sections Global, Sound and TCP as the settings window edits
// them, the service panel's keys, the live web server's section Web and the central archive's
// section CentralArchive. One instance lives for
// the whole run in ProgramSettingsStore, the owner of the file; every change is in effect at once
// and reaches the file when the owner writes it.
struct ProgramSettings {
    // Global
    bool ch_tisk_vysl = true;
    bool Ch_klavesy5 = false;
    bool Ch_klavesy8 = false;
    bool Ch_klavesy9 = false;
    bool Ch_klavesy12 = false;
    bool ch_klavesy7 = true;
    bool Ch_test = true;
    bool Ch_panel = true;
    int Ra_dm = 0; // 0 primary monitor, 1 whole desktop
    bool ch_auto_rekord = false;
    bool cb_manual_entry = false;
    bool cb_system_time_changed = false;
    bool cb_auto_temp_DB_MB_delete = true;
    bool ed_sbt_ignoredojezd = true;
    bool ed_sbt_bezDB = false;
    bool ed_sbt_MajakOFFASAP = true;
    int ed_Jezdci_lng = 8; // 8..20
    int ed_PITStop_IgnoreTimeAfterStart = 0; // 0..300 s
    int ed_PITStop_MimimalniDoba = 1; // 1..300 s
    bool Ch_autostart = false;
    int ed_autostart_minuty = 1; // 0..59
    int ed_autostart_sekundy = 0; // 0..59
    QString ed_FTDI_popis;
    int ED_MajakTime = 20; // 1..600 s
    int Max_RX_interval = 500; // 500..1000 ms
    int TX_interval = 50; // 20..1000 ms
    bool ch_top10_auto = true;
    int ed_top10_dny = 90; // 1..365
    bool ch_ext_prg_active = false;
    QString ed_ext_prg_name;
    bool ch_ext_error_msg = true;
    QString ed_ext_prg_params;
    bool RTSuse = true;
    int NahodneKaryPoCislo = 0;
    int R_OnScreen_PIT_store_values = 1;
    // Sound
    bool cb_sound_file1 = false;
    QString fil_sound_file;
    int spin_sound_delay = 500; // 100..20000 ms
    // TCP
    bool ch_tcp_server = false;
    int ed_tcp_port = 85; // 1..9999
    int ed_tcp_parametr1 = 255; // 1..9999
    int ed_tcp_parametr2 = 0; // 0..999
    bool ch_auto_tcp_reactivate = true;
    bool ch_tcp_server2 = false;
    int ed_tcp_port2 = 87; // 1..9999
    bool ch_auto_tcp_reactivate2 = true;
    // Limits of each TCP server's clients: connections (the oldest idle one makes room for a new
    // one), seconds without any exchange before a client is closed, requests answered while the
    // earlier answers are unsent, unsent KiB before a client is cut.
    int ed_tcp_max_clients = 10; // 1..1000
    int ed_tcp_idle_s = 600; // 10..86400
    int ed_tcp_max_unanswered = 4; // 1..100
    int ed_tcp_send_cap_kb = 1024; // 64..65536
    // Section RMonitor: the feed for scoreboards and timing apps (same client limits as above).
    bool ch_rmonitor = false;
    int ed_rmonitor_port = 50000; // 1..65535

    // The ramp service panel's keys of section Global (written when the panel closes).
    ServicePanelSettings servicePanel;
    // Section Web (written by the web server pane at each change).
    WebServerSettings web;
    // Section CentralArchive (written by the central archive page at each change).
    CentralArchiveSettings central;

    bool operator==(const ProgramSettings &) const = default;
};

// The parts of the program settings that are written together: the settings window's keys,
// the service panel's, the web server's, the central archive's. A part is written whole, other
// parts' keys stay.
enum class ProgramSettingsPart { Program = 0x1, ServicePanel = 0x2, Web = 0x4, Central = 0x8 };
Q_DECLARE_FLAGS(ProgramSettingsParts, ProgramSettingsPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProgramSettingsParts)
// The parts in which two settings differ.
ProgramSettingsParts differingParts(const ProgramSettings &a, const ProgramSettings &b);

// The autostart pause as the "Autostart závodu" group shows it: minutes, ":" and the seconds with two
// digits (1:00).
QString autostartPauseText(const ProgramSettings &settings);
// A pause of 0:00 cannot be entered: when both fields are zero, says "Nelze zadat nulový interval!!" and
// sets the seconds to 1. Returns true when it corrected the pause.
bool fixZeroAutostartPause(ProgramSettings &settings);
// The text of the button "Upozornění !" of the autostart group.
QString autostartWarningText();

// The key tables of the settings: reads every key of every part (a missing key keeps the field's
// value), writes each key of the parts in the order a save writes them. ProgramSettingsStore,
// the owner of lapora.ini, drives them.
void readProgramSettingsKeys(const IniKeyReader &reader, ProgramSettings &settings);
void writeProgramSettingsKeys(const IniKeyWriter &writer, const ProgramSettings &settings, ProgramSettingsParts parts);

// Reads every key with its default; a missing or unreadable file gives all defaults.
ProgramSettings readProgramSettings(const QString &iniPath);
// Writes every key of the settings window's part, keeping all other keys and sections of the
// file. Returns false when the file could not be written (and has said so: "Chyba", the file
// and the reason).
bool writeProgramSettings(const ProgramSettings &settings, const QString &iniPath, QString *error = nullptr);
