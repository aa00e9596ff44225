#pragma once

#include <QString>

// A font of a spectator monitor as lapora_mon.ini keeps it: five keys named by a prefix and
// _Name, _CharSet, _Color (0xBBGGRR), _Size (points) and _Style (bits below).
struct MonitorFont {
    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    QString name = QStringLiteral("Arial");
    int charSet = 238; // Central European
    int color = 0; // 0xBBGGRR
    int size = 20; // points
    int style = Bold;

    bool bold() const { return style & Bold; }
    bool italic() const { return style & Italic; }

    bool operator==(const MonitorFont &) const = default;
};

// Colours of lapora_mon.ini are 0xBBGGRR; a negative value is a system colour of the old
// Windows installation (0x80000000 | index), resolved to the colour Windows gives it by default.
namespace MonitorColor {
constexpr int kRed = 255;
constexpr int kLime = 65280;
constexpr int kYellow = 65535;
constexpr int kWhite = 16777215;
constexpr int kMaroon = 128;
constexpr int kTeal = 8421376;
constexpr int kNavy = 8388608;
constexpr int kSkyBlue = 15780518;

// The plain 0xBBGGRR value of a stored colour (system colours resolved).
int resolved(int value);
int red(int value);
int green(int value);
int blue(int value);
} // namespace MonitorColor

// Section Global: which monitors are used and whether they start with the program.
struct MonitorGlobalSettings {
    bool ext_mon_startup = false;
    bool Ch_ext_mon = false; // monitor 1 used
    bool Ch_ext_mon2 = false;
    bool Ch_ext_mon3 = false;
    bool Ch_ext_mon4 = false;
    bool Ch_ext_mon5 = false;
    bool Ch_ext_mon6 = false;

    // Monitor 1..6 used.
    bool used(int monitor) const;
    void setUsed(int monitor, bool value);

    bool operator==(const MonitorGlobalSettings &) const = default;
};

// Section HTMLMonitor1: the running standings page.
struct HtmlMonitor1Settings {
    int col_html_bck1 = MonitorColor::kSkyBlue;
    int col_html_ramcolor1 = MonitorColor::kMaroon;
    int col_html_inside1 = MonitorColor::kTeal;
    bool Ch_html_jezdec1 = true;
    bool ch_html_nulprujezd1 = true;
    bool ch_html_ram1 = true;
    bool ch_html_startup1 = false;
    int R_html_typ_sort1 = 1; // 0 by best lap, 1 by laps and time
    int R_html_typ_milisekundy1 = 0; // 0 hundredths, 1 thousandths
    int cb_html_prohlizec1 = 0; // 0 Firefox, 1 IExplore, 2 Chrome
    QString ed_html_file1 = QStringLiteral("monitor1");
    int s_html_radius1 = 15; // 0..30
    int s_html_tloustka1 = 3; // 0..10
    int S_Html_Obnoveni1 = 3; // 1..10 s
    int s_html_stin1 = 5; // 0..10
    bool ch_title1 = false;
    bool ch_ext_mon_maximize1 = false;
    bool ch_html_useexternal = false;
    int ed_html1_jezdecdelka = 8; // 5..20

    MonitorFont Head = headDesign();
    MonitorFont Values = valuesDesign();

    static MonitorFont headDesign();
    static MonitorFont valuesDesign();

    bool operator==(const HtmlMonitor1Settings &) const = default;
};

// Section HTMLMonitor3: the results board.
struct HtmlMonitor3Settings {
    int col_html_bck3 = MonitorColor::kSkyBlue;
    int col_html_ramcolor3 = MonitorColor::kYellow;
    int col_html_inside3 = MonitorColor::kTeal;
    int col_html_ID_zapati3 = MonitorColor::kLime;
    int col_html_TimeDate3 = MonitorColor::kYellow;
    bool Ch_html_jezdec3 = true;
    bool ch_html_nulprujezd3 = true;
    bool ch_html_ram3 = true;
    bool ch_html_startup3 = false;
    bool Ch_html_PIT3 = false;
    int R_html_typ_milisekundy3 = 0; // 0 hundredths, 1 thousandths
    int R_html_poradi3 = 0; // 0 laps and time, 1 best lap
    int cb_html_prohlizec3 = 0; // 0 Firefox, 1 Edge, 2 Chrome, 3 none
    QString ed_html_file3 = QStringLiteral("monitor3");
    int s_html_radius3 = 15;
    int s_html_tloustka3 = 3;
    int S_Html_Obnoveni3 = 3;
    int s_html_stin3 = 0;
    bool ch_title3 = false;
    bool ch_ext_mon_maximize3 = false;
    bool ch_html_useexternal3 = false;
    bool ch_html_zapati3 = true;
    bool Ch_html_cislokary3 = true;
    bool Ch_html_vlajka3 = false;
    bool Ch_html_pocetujetychkol3 = true;
    bool Ch_html_casposlednihokola3 = true;
    bool Ch_html_casprvnihoodpocatku3 = true;
    bool Ch_html_casnejrychlejsihokola3 = true;
    bool Ch_html_rozdil3 = true;
    bool Ch_html_zmena3 = true;
    int s_html_udaju3 = 10; // 5..30 rows
    int s_html_zap_refresh3 = 3; // 2..60 s
    int s_html_zap_pocet_udaju3 = 3; // 1..5
    bool ch_html_top10_datum3 = true;
    bool ch_html_top10_cislozavodu3 = true;
    int ed_html3_jezdec_delka = 8; // 5..20

    MonitorFont ZahlaviHead = HtmlMonitor1Settings::headDesign();
    MonitorFont ZahlaviValues = HtmlMonitor1Settings::valuesDesign();
    MonitorFont Head = HtmlMonitor1Settings::headDesign();
    MonitorFont Values = HtmlMonitor1Settings::valuesDesign();
    MonitorFont ZapatiHead = zapatiHeadDesign();
    MonitorFont ZapatiValues = HtmlMonitor1Settings::valuesDesign();

    static MonitorFont zapatiHeadDesign();

    bool operator==(const HtmlMonitor3Settings &) const = default;
};

// Section HTMLMonitor6: the PIT board.
struct HtmlMonitor6Settings {
    bool ch_title6 = false;
    bool ch_ext_mon_maximize6 = true;
    int col_html_bck6 = 0;
    int col_html_ramcolor6 = MonitorColor::kSkyBlue;
    int col_html_inside6 = 0;
    bool ch_html_ram6 = true;
    bool ch_html_startup6 = true;
    int cb_html_prohlizec6 = 1; // 0 Firefox, 1 Edge, 2 Chrome
    QString ed_html_file6 = QStringLiteral("monitor6");
    int s_html_radius6 = 15;
    int s_html_tloustka6 = 3;
    int S_Html_Obnoveni6 = 3;
    int s_html_stin6 = 0;
    int ed_html_after_PITOut_time6 = 5; // 5..120 s
    bool ch_html_useexternal6 = true;
    QString ed_html_name_firstcol6 = QStringLiteral("Číslo káry");
    QString ed_html_name_secondcol_duplex6 = QStringLiteral("PIT STOP");
    QString ed_html_name_secondcol_simplex6 = QStringLiteral("PIT STOP");
    QString ed_html_name_thirdcol_duplex6 = QStringLiteral("Čas od vjezdu");
    bool ch_column_times6 = true;
    bool ch_column_PIT6 = true;

    MonitorFont Head = headDesign();
    MonitorFont Values = valuesDesign();

    static MonitorFont headDesign();
    static MonitorFont valuesDesign();

    bool operator==(const HtmlMonitor6Settings &) const = default;
};

// Section TFmonitor2: the running standings window.
struct WindowMonitor2Settings {
    int col_bck2 = 0;
    int col_head2 = MonitorColor::kRed;
    bool ch_title2 = false;
    bool ch_jezdec2 = true;
    bool ch_ext_mon_maximize2 = false;
    int R_typ_sort2 = 1; // 0 by best lap, 1 by laps and time
    int R_typ_milisekundy2 = 0; // 0 hundredths, 1 thousandths
    bool ch_nulprujezd2 = true;
    bool ch_PIT2 = false;
    int S_popis2_size = 24; // 12..200
    bool ch_popisky2_velikost = true; // header row in the list's own size
    bool Ch_AutoSize2 = true;
    int S_sloupec2_Poradi = 100; // 10..500 pixels each
    int S_sloupec2_Kara = 100;
    int S_sloupec2_Jmeno = 100;
    int S_sloupec2_Kola = 100;
    int S_sloupec2_p_kolo = 100;
    int S_sloupec2_n_kolo = 100;
    int S_sloupec2_Ztrata = 100;
    int S_sloupec2_PIT = 100;
    int ed_jezdec2_delka = 8; // 5..20

    bool operator==(const WindowMonitor2Settings &) const = default;
};

// Section TFmonitor4: the last passes in very large type.
struct WindowMonitor4Settings {
    bool ch_title4 = false;
    bool ch_ext_mon_maximize4 = false;
    bool Ch_popis4 = true;
    int col_bck4 = 0;
    int col_head4 = MonitorColor::kRed;
    int S_okraj4 = 0; // 0..5 rows
    int col_end4 = MonitorColor::kYellow;
    int S_sloupec4_1 = 45; // 20..50 percent
    int S_popis4_size = 48; // 12..200
    int R_poradi4 = 0; // 0 newest on top, 1 newest at the bottom
    int S_udaju4 = 5; // 2..10 rows
    int R_zpusob4 = 1; // 0 every pass, 1 the newest pass of each kart
    bool Ch_ukonceni4 = false;
    int R_typ_milisekundy4 = 0;

    bool operator==(const WindowMonitor4Settings &) const = default;
};

// Section TFmonitor5: the state of the current and the next race.
struct WindowMonitor5Settings {
    bool ch_title5 = false;
    bool ch_ext_mon_maximize5 = false;
    bool ch_roundtime_M5 = false;
    int col_bck5 = 0;
    int s_prodleva5 = 300; // 10..600 s
    int col_TOP_number5 = MonitorColor::kWhite;
    int col_TOP_time5 = MonitorColor::kYellow;
    int S_TOP_number_size5 = 15; // 10..30
    int S_TOP_time_size5 = 15; // 10..30
    int S_TOP_radek_size5 = 15; // 10..50
    int col_BODY_L5 = MonitorColor::kRed;
    int col_BODY_R5 = MonitorColor::kLime;
    int S_BODY_radek_size5 = 18; // 10..150
    int S_BODY_TEXT_size5 = 15; // 10..120
    int S_BODY_DIGIT_size5 = 20; // 10..150
    bool ch_reklama5 = true;
    bool ch_datum5 = true;
    int s_prehoz_mon5 = 10; // 4..99
    bool ch_caszavoduzobrazeni5 = true;
    int R_timelogic5 = 0; // 0 "za" (a countdown), 1 "v" (a time of day)

    MonitorFont font_reklama5 = reklamaDesign();

    static MonitorFont reklamaDesign();

    bool operator==(const WindowMonitor5Settings &) const = default;
};

// The settings of the spectator monitors (lapora_mon.ini). One instance lives for the whole run;
// the monitors read it at every use, so an edit is in effect at once and reaches the file at the
// next save. Each section is a struct of its own; a new section adds a struct here and its keys
// to the visit in monitorsettings.cpp.
struct MonitorSettings {
    static constexpr const char *kSectionGlobal = "Global";
    static constexpr const char *kSectionHtml1 = "HTMLMonitor1";
    static constexpr const char *kSectionHtml3 = "HTMLMonitor3";
    static constexpr const char *kSectionHtml6 = "HTMLMonitor6";
    static constexpr const char *kSectionMonitor2 = "TFmonitor2";
    static constexpr const char *kSectionMonitor4 = "TFmonitor4";
    static constexpr const char *kSectionMonitor5 = "TFmonitor5";

    HtmlMonitor1Settings html1;
    HtmlMonitor3Settings html3;
    HtmlMonitor6Settings html6;
    WindowMonitor2Settings mon2;
    WindowMonitor4Settings mon4;
    WindowMonitor5Settings mon5;
    MonitorGlobalSettings global;

    bool operator==(const MonitorSettings &) const = default;
};

// loadMonitorSettings: the fonts first, then every key with its default; a missing or
// unreadable file gives all defaults, a number out of range is brought to its nearest bound.
MonitorSettings loadMonitorSettings(const QString &iniPath);
// saveMonitorSettings: every font, then every key (file names trimmed), keeping all other keys
// and sections of the file. Returns false when the file could not be written.
bool saveMonitorSettings(const MonitorSettings &settings, const QString &iniPath, QString *error = nullptr);

// One font's five keys, read (a missing key keeps that property of `font`) or written at once.
MonitorFont loadMonitorFont(
    const QString &iniPath, const QString &prefix, const MonitorFont &font, const QString &section);
bool saveMonitorFont(const QString &iniPath, const QString &prefix, const MonitorFont &font, const QString &section,
    QString *error = nullptr);
// Removes a whole section (a monitor's stored window), keeping the rest of the file.
bool removeMonitorSection(const QString &iniPath, const QString &section, QString *error = nullptr);
