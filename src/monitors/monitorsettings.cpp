/*
 * Maps every field of MonitorSettings to its key in the monitors' ini file. It provides whole-file
 * and single-font load and save, section removal, and the decoding of stored colours. A set of
 * templated visit functions lists each key once, with its section, bounds and form. Loading runs
 * them with Reader to fill a default-constructed MonitorSettings. Saving runs them with Writer
 * over a const MonitorSettings after first loading the file. Each entry point opens its own
 * IniFile, so calls share no state.
 */
#include "monitors/monitorsettings.h"

#include "common/inifile.h"
#include "common/inikeyreader.h"
#include "common/inikeywriter.h"

#include <array>
#include <climits>

namespace {

// Section names are built once as QString, so each key visit reuses them instead of converting the
// char constants every time.
const QString kGlobal = QString::fromLatin1(MonitorSettings::kSectionGlobal);
const QString kHtml1 = QString::fromLatin1(MonitorSettings::kSectionHtml1);
const QString kHtml3 = QString::fromLatin1(MonitorSettings::kSectionHtml3);
const QString kHtml6 = QString::fromLatin1(MonitorSettings::kSectionHtml6);
const QString kMon2 = QString::fromLatin1(MonitorSettings::kSectionMonitor2);
const QString kMon4 = QString::fromLatin1(MonitorSettings::kSectionMonitor4);
const QString kMon5 = QString::fromLatin1(MonitorSettings::kSectionMonitor5);

// Colours keep whatever integer the file holds: a system colour of the old program is negative.
constexpr int kColorMin = INT_MIN;
constexpr int kColorMax = 0xFFFFFF;

// The reader and writer of the shared key visitor, with the two forms this file adds: a colour
// and a font of five keys.
struct Reader : IniKeyReader {
    // Colours use the same integer path as any other key, differing only in the colour bounds.
    void color(const QString &section, QAnyStringView key, int &value) const
    {
        integer(section, key, value, kColorMin, kColorMax);
    }
    void font(const QString &section, const QString &prefix, MonitorFont &f) const
    {
        // Each key is read with the font's current property as its default, so a missing key
        // leaves that property as it was. The bounds keep charSet to a byte, size to 1..500 and
        // style to the four flag bits (0..15).
        f.name = ini.readString(section, prefix + QStringLiteral("_Name"), f.name);
        f.charSet = ini.readInt(section, prefix + QStringLiteral("_CharSet"), f.charSet, 0, 255);
        f.color = ini.readInt(section, prefix + QStringLiteral("_Color"), f.color, kColorMin, kColorMax);
        f.size = ini.readInt(section, prefix + QStringLiteral("_Size"), f.size, 1, 500);
        f.style = ini.readInt(section, prefix + QStringLiteral("_Style"), f.style, 0, 15);
    }
    // On load a file name is plain text; only the writer trims it.
    void fileName(const QString &section, QAnyStringView key, QString &value) const { text(section, key, value); }
};

struct Writer : IniKeyWriter {
    void color(const QString &section, QAnyStringView key, int value) const
    {
        // Mirrors Reader::color, so both visitors accept the same calls from the visit functions.
        integer(section, key, value, kColorMin, kColorMax);
    }
    void font(const QString &section, const QString &prefix, const MonitorFont &f) const
    {
        // All five keys are written every time, under the same names Reader::font builds: prefix
        // Head gives Head_Name through Head_Style.
        ini.writeString(section, prefix + QStringLiteral("_Name"), f.name);
        ini.writeInt(section, prefix + QStringLiteral("_CharSet"), f.charSet);
        ini.writeInt(section, prefix + QStringLiteral("_Color"), f.color);
        ini.writeInt(section, prefix + QStringLiteral("_Size"), f.size);
        ini.writeInt(section, prefix + QStringLiteral("_Style"), f.style);
    }
    // Page file names are saved without surrounding blanks.
    void fileName(const QString &section, QAnyStringView key, const QString &value) const
    {
        // Only the saved value is trimmed; the struct in memory keeps its blanks until the next
        // load.
        text(section, key, value.trimmed());
    }
};

// One visit lists every key once for both load and save (Settings is MonitorSettings when
// loading and const MonitorSettings when saving). Fonts come first, then the sections in the
// order a save writes them.
template <typename Settings, typename Visitor> void visitFonts(Settings &s, Visitor &&v)
{
    // A font is addressed by section plus prefix, so the same prefixes Head and Values recur in
    // several sections without clashing.
    v.font(kHtml1, QStringLiteral("Head"), s.html1.Head);
    v.font(kHtml1, QStringLiteral("Values"), s.html1.Values);
    v.font(kHtml3, QStringLiteral("ZahlaviHead"), s.html3.ZahlaviHead);
    v.font(kHtml3, QStringLiteral("ZahlaviValues"), s.html3.ZahlaviValues);
    v.font(kHtml3, QStringLiteral("Head"), s.html3.Head);
    v.font(kHtml3, QStringLiteral("Values"), s.html3.Values);
    v.font(kHtml3, QStringLiteral("ZapatiHead"), s.html3.ZapatiHead);
    v.font(kHtml3, QStringLiteral("ZapatiValues"), s.html3.ZapatiValues);
    v.font(kHtml6, QStringLiteral("Head"), s.html6.Head);
    v.font(kHtml6, QStringLiteral("Values"), s.html6.Values);
    // The fifth window monitor's only font is kept in the kMon5 section, next to that monitor's
    // other keys.
    v.font(kMon5, QStringLiteral("font_reklama5"), s.mon5.font_reklama5);
}

// Html1 is either HtmlMonitor1Settings (loading) or its const form (saving). The visitor needs
// color, boolean, integer and fileName, each taking the section, the key and the field.
template <typename Html1, typename Visitor> void visitHtml1(Html1 &s, Visitor &&v)
{
    const QString &sec = kHtml1;
    v.color(sec, "col_html_bck1", s.col_html_bck1);
    v.color(sec, "col_html_ramcolor1", s.col_html_ramcolor1);
    v.color(sec, "col_html_inside1", s.col_html_inside1);
    v.boolean(sec, "Ch_html_jezdec1", s.Ch_html_jezdec1);
    v.boolean(sec, "ch_html_nulprujezd1", s.ch_html_nulprujezd1);
    v.boolean(sec, "ch_html_ram1", s.ch_html_ram1);
    v.boolean(sec, "ch_html_startup1", s.ch_html_startup1);
    // Bounds are inclusive and given per key. R_html_typ_sort1 allows only 0 and 1, the two orders
    // listed at its field.
    v.integer(sec, "R_html_typ_sort1", s.R_html_typ_sort1, 0, 1);
    v.integer(sec, "R_html_typ_milisekundy1", s.R_html_typ_milisekundy1, 0, 1);
    v.integer(sec, "cb_html_prohlizec1", s.cb_html_prohlizec1, 0, 2);
    // File name keys go through fileName so that the writer trims them.
    v.fileName(sec, "ed_html_file1", s.ed_html_file1);
    v.integer(sec, "s_html_radius1", s.s_html_radius1, 0, 30);
    v.integer(sec, "s_html_tloustka1", s.s_html_tloustka1, 0, 10);
    v.integer(sec, "S_Html_Obnoveni1", s.S_Html_Obnoveni1, 1, 10);
    v.integer(sec, "s_html_stin1", s.s_html_stin1, 0, 10);
    v.boolean(sec, "ch_title1", s.ch_title1);
    v.boolean(sec, "ch_ext_mon_maximize1", s.ch_ext_mon_maximize1);
    v.boolean(sec, "ch_html_useexternal", s.ch_html_useexternal);
    v.integer(sec, "ed_html1_jezdecdelka", s.ed_html1_jezdecdelka, 5, 20);
}

template <typename Html3, typename Visitor> void visitHtml3(Html3 &s, Visitor &&v)
{
    const QString &sec = kHtml3;
    v.color(sec, "col_html_bck3", s.col_html_bck3);
    v.color(sec, "col_html_ramcolor3", s.col_html_ramcolor3);
    v.color(sec, "col_html_inside3", s.col_html_inside3);
    v.color(sec, "col_html_ID_zapati3", s.col_html_ID_zapati3);
    v.color(sec, "col_html_TimeDate3", s.col_html_TimeDate3);
    v.boolean(sec, "Ch_html_jezdec3", s.Ch_html_jezdec3);
    v.boolean(sec, "ch_html_nulprujezd3", s.ch_html_nulprujezd3);
    v.boolean(sec, "ch_html_ram3", s.ch_html_ram3);
    v.boolean(sec, "ch_html_startup3", s.ch_html_startup3);
    v.boolean(sec, "Ch_html_PIT3", s.Ch_html_PIT3);
    v.integer(sec, "R_html_typ_milisekundy3", s.R_html_typ_milisekundy3, 0, 1);
    v.integer(sec, "R_html_poradi3", s.R_html_poradi3, 0, 1);
    // Unlike cb_html_prohlizec1 and cb_html_prohlizec6, this choice allows 0 to 3.
    v.integer(sec, "cb_html_prohlizec3", s.cb_html_prohlizec3, 0, 3);
    v.fileName(sec, "ed_html_file3", s.ed_html_file3);
    v.integer(sec, "s_html_radius3", s.s_html_radius3, 0, 30);
    v.integer(sec, "s_html_tloustka3", s.s_html_tloustka3, 0, 10);
    v.integer(sec, "S_Html_Obnoveni3", s.S_Html_Obnoveni3, 1, 10);
    v.integer(sec, "s_html_stin3", s.s_html_stin3, 0, 10);
    v.boolean(sec, "ch_title3", s.ch_title3);
    v.boolean(sec, "ch_ext_mon_maximize3", s.ch_ext_mon_maximize3);
    v.boolean(sec, "ch_html_useexternal3", s.ch_html_useexternal3);
    v.boolean(sec, "ch_html_zapati3", s.ch_html_zapati3);
    v.boolean(sec, "Ch_html_cislokary3", s.Ch_html_cislokary3);
    v.boolean(sec, "Ch_html_vlajka3", s.Ch_html_vlajka3);
    v.boolean(sec, "Ch_html_pocetujetychkol3", s.Ch_html_pocetujetychkol3);
    v.boolean(sec, "Ch_html_casposlednihokola3", s.Ch_html_casposlednihokola3);
    v.boolean(sec, "Ch_html_casprvnihoodpocatku3", s.Ch_html_casprvnihoodpocatku3);
    v.boolean(sec, "Ch_html_casnejrychlejsihokola3", s.Ch_html_casnejrychlejsihokola3);
    v.boolean(sec, "Ch_html_rozdil3", s.Ch_html_rozdil3);
    v.boolean(sec, "Ch_html_zmena3", s.Ch_html_zmena3);
    v.integer(sec, "s_html_udaju3", s.s_html_udaju3, 5, 30);
    v.integer(sec, "s_html_zap_refresh3", s.s_html_zap_refresh3, 2, 60);
    v.integer(sec, "s_html_zap_pocet_udaju3", s.s_html_zap_pocet_udaju3, 1, 5);
    v.boolean(sec, "ch_html_top10_datum3", s.ch_html_top10_datum3);
    v.boolean(sec, "ch_html_top10_cislozavodu3", s.ch_html_top10_cislozavodu3);
    v.integer(sec, "ed_html3_jezdec_delka", s.ed_html3_jezdec_delka, 5, 20);
}

template <typename Html6, typename Visitor> void visitHtml6(Html6 &s, Visitor &&v)
{
    const QString &sec = kHtml6;
    v.boolean(sec, "ch_title6", s.ch_title6);
    v.boolean(sec, "ch_ext_mon_maximize6", s.ch_ext_mon_maximize6);
    v.color(sec, "col_html_bck6", s.col_html_bck6);
    v.color(sec, "col_html_ramcolor6", s.col_html_ramcolor6);
    v.color(sec, "col_html_inside6", s.col_html_inside6);
    v.boolean(sec, "ch_html_ram6", s.ch_html_ram6);
    v.boolean(sec, "ch_html_startup6", s.ch_html_startup6);
    v.integer(sec, "cb_html_prohlizec6", s.cb_html_prohlizec6, 0, 2);
    v.fileName(sec, "ed_html_file6", s.ed_html_file6);
    v.integer(sec, "s_html_radius6", s.s_html_radius6, 0, 30);
    v.integer(sec, "s_html_tloustka6", s.s_html_tloustka6, 0, 10);
    v.integer(sec, "S_Html_Obnoveni6", s.S_Html_Obnoveni6, 1, 10);
    v.integer(sec, "s_html_stin6", s.s_html_stin6, 0, 10);
    v.integer(sec, "ed_html_after_PITOut_time6", s.ed_html_after_PITOut_time6, 5, 120);
    v.boolean(sec, "ch_html_useexternal6", s.ch_html_useexternal6);
    // Column titles go through text rather than fileName, so they are saved exactly as typed,
    // blanks included.
    v.text(sec, "ed_html_name_firstcol6", s.ed_html_name_firstcol6);
    v.text(sec, "ed_html_name_secondcol_duplex6", s.ed_html_name_secondcol_duplex6);
    v.text(sec, "ed_html_name_secondcol_simplex6", s.ed_html_name_secondcol_simplex6);
    v.text(sec, "ed_html_name_thirdcol_duplex6", s.ed_html_name_thirdcol_duplex6);
    v.boolean(sec, "ch_column_times6", s.ch_column_times6);
    v.boolean(sec, "ch_column_PIT6", s.ch_column_PIT6);
}

template <typename Mon2, typename Visitor> void visitMonitor2(Mon2 &s, Visitor &&v)
{
    const QString &sec = kMon2;
    v.color(sec, "col_bck2", s.col_bck2);
    v.color(sec, "col_head2", s.col_head2);
    v.boolean(sec, "ch_title2", s.ch_title2);
    v.boolean(sec, "ch_jezdec2", s.ch_jezdec2);
    v.boolean(sec, "ch_ext_mon_maximize2", s.ch_ext_mon_maximize2);
    v.integer(sec, "R_typ_sort2", s.R_typ_sort2, 0, 1);
    v.integer(sec, "R_typ_milisekundy2", s.R_typ_milisekundy2, 0, 1);
    v.boolean(sec, "ch_nulprujezd2", s.ch_nulprujezd2);
    v.boolean(sec, "ch_PIT2", s.ch_PIT2);
    v.integer(sec, "S_popis2_size", s.S_popis2_size, 12, 200);
    v.boolean(sec, "ch_popisky2_velikost", s.ch_popisky2_velikost);
    v.boolean(sec, "Ch_AutoSize2", s.Ch_AutoSize2);
    // Each column width is bounded to 10..500 on its own.
    v.integer(sec, "S_sloupec2_Poradi", s.S_sloupec2_Poradi, 10, 500);
    v.integer(sec, "S_sloupec2_Kara", s.S_sloupec2_Kara, 10, 500);
    v.integer(sec, "S_sloupec2_Jmeno", s.S_sloupec2_Jmeno, 10, 500);
    v.integer(sec, "S_sloupec2_Kola", s.S_sloupec2_Kola, 10, 500);
    v.integer(sec, "S_sloupec2_p_kolo", s.S_sloupec2_p_kolo, 10, 500);
    v.integer(sec, "S_sloupec2_n_kolo", s.S_sloupec2_n_kolo, 10, 500);
    v.integer(sec, "S_sloupec2_Ztrata", s.S_sloupec2_Ztrata, 10, 500);
    v.integer(sec, "S_sloupec2_PIT", s.S_sloupec2_PIT, 10, 500);
    v.integer(sec, "ed_jezdec2_delka", s.ed_jezdec2_delka, 5, 20);
}

template <typename Mon4, typename Visitor> void visitMonitor4(Mon4 &s, Visitor &&v)
{
    const QString &sec = kMon4;
    v.boolean(sec, "ch_title4", s.ch_title4);
    v.boolean(sec, "ch_ext_mon_maximize4", s.ch_ext_mon_maximize4);
    v.boolean(sec, "Ch_popis4", s.Ch_popis4);
    v.color(sec, "col_bck4", s.col_bck4);
    v.color(sec, "col_head4", s.col_head4);
    v.integer(sec, "S_okraj4", s.S_okraj4, 0, 5);
    v.color(sec, "col_end4", s.col_end4);
    // S_sloupec4_1 is a percentage bounded to 20..50, narrower than the other size keys of this
    // section.
    v.integer(sec, "S_sloupec4_1", s.S_sloupec4_1, 20, 50);
    v.integer(sec, "S_popis4_size", s.S_popis4_size, 12, 200);
    v.integer(sec, "R_poradi4", s.R_poradi4, 0, 1);
    v.integer(sec, "S_udaju4", s.S_udaju4, 2, 10);
    v.integer(sec, "R_zpusob4", s.R_zpusob4, 0, 1);
    v.boolean(sec, "Ch_ukonceni4", s.Ch_ukonceni4);
    v.integer(sec, "R_typ_milisekundy4", s.R_typ_milisekundy4, 0, 1);
}

template <typename Mon5, typename Visitor> void visitMonitor5(Mon5 &s, Visitor &&v)
{
    const QString &sec = kMon5;
    v.boolean(sec, "ch_title5", s.ch_title5);
    v.boolean(sec, "ch_ext_mon_maximize5", s.ch_ext_mon_maximize5);
    v.boolean(sec, "ch_roundtime_M5", s.ch_roundtime_M5);
    v.color(sec, "col_bck5", s.col_bck5);
    v.integer(sec, "s_prodleva5", s.s_prodleva5, 10, 600);
    v.color(sec, "col_TOP_number5", s.col_TOP_number5);
    v.color(sec, "col_TOP_time5", s.col_TOP_time5);
    v.integer(sec, "S_TOP_number_size5", s.S_TOP_number_size5, 10, 30);
    v.integer(sec, "S_TOP_time_size5", s.S_TOP_time_size5, 10, 30);
    v.integer(sec, "S_TOP_radek_size5", s.S_TOP_radek_size5, 10, 50);
    v.color(sec, "col_BODY_L5", s.col_BODY_L5);
    v.color(sec, "col_BODY_R5", s.col_BODY_R5);
    v.integer(sec, "S_BODY_radek_size5", s.S_BODY_radek_size5, 10, 150);
    v.integer(sec, "S_BODY_TEXT_size5", s.S_BODY_TEXT_size5, 10, 120);
    v.integer(sec, "S_BODY_DIGIT_size5", s.S_BODY_DIGIT_size5, 10, 150);
    v.boolean(sec, "ch_reklama5", s.ch_reklama5);
    v.boolean(sec, "ch_datum5", s.ch_datum5);
    v.integer(sec, "s_prehoz_mon5", s.s_prehoz_mon5, 4, 99);
    v.boolean(sec, "ch_caszavoduzobrazeni5", s.ch_caszavoduzobrazeni5);
    v.integer(sec, "R_timelogic5", s.R_timelogic5, 0, 1);
}

template <typename Global, typename Visitor> void visitGlobal(Global &s, Visitor &&v)
{
    // These keys use kGlobal directly and come last in every load and save.
    v.boolean(kGlobal, "ext_mon_startup", s.ext_mon_startup);
    v.boolean(kGlobal, "Ch_ext_mon", s.Ch_ext_mon);
    v.boolean(kGlobal, "Ch_ext_mon2", s.Ch_ext_mon2);
    v.boolean(kGlobal, "Ch_ext_mon3", s.Ch_ext_mon3);
    v.boolean(kGlobal, "Ch_ext_mon4", s.Ch_ext_mon4);
    v.boolean(kGlobal, "Ch_ext_mon5", s.Ch_ext_mon5);
    v.boolean(kGlobal, "Ch_ext_mon6", s.Ch_ext_mon6);
}

// A key added to a visit function is loaded and saved alike. The key text, not the field name,
// finds the value in the file, so changing the text stops existing files from being read into that
// field. With const MonitorSettings every field reaches the visitor as a const reference, which
// only Writer's parameters accept.
template <typename Settings, typename Visitor> void visitKeys(Settings &s, Visitor &&v)
{
    visitFonts(s, v);
    visitHtml1(s.html1, v);
    visitHtml3(s.html3, v);
    visitMonitor2(s.mon2, v);
    visitMonitor4(s.mon4, v);
    visitMonitor5(s.mon5, v);
    visitHtml6(s.html6, v);
    visitGlobal(s.global, v);
}

// Windows' default system colours (COLOR_SCROLLBAR .. COLOR_MENUBAR) as 0xRRGGBB.
constexpr std::array<int, 31> kSystemColors = {
    0xC8C8C8,
    0x000000,
    0x99B4D1,
    0xBFCDDB,
    0xF0F0F0,
    0xFFFFFF,
    0x646464,
    0x000000,
    0x000000,
    0x000000,
    0xB4B4B4,
    0xF4F7FC,
    0xABABAB,
    0x0078D7,
    0xFFFFFF,
    0xF0F0F0,
    0xA0A0A0,
    0x6D6D6D,
    0x000000,
    0x000000,
    0xFFFFFF,
    0x696969,
    0xE3E3E3,
    0x000000,
    0xFFFFE1,
    0x000000,
    0x0066CC,
    0xB9D1EA,
    0xD7E4F2,
    0x3399FF,
    0xF0F0F0,
};

} // namespace

namespace MonitorColor {

// A non-negative value keeps its low 24 bits, so 0x01FF0000 gives 0xFF0000.
int resolved(int value)
{
    if (value >= 0)
        return value & 0xFFFFFF;
    // A negative value takes its low byte as the table index: 0x80000005 gives index 5, and any
    // index past the 31 entries gives 0.
    const int index = value & 0xFF;
    if (index >= int(kSystemColors.size()))
        return 0;
    const int rgb = kSystemColors[size_t(index)];
    // Swaps the outer bytes to turn the table's 0xRRGGBB into 0xBBGGRR; 0x112233 becomes 0x332211.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Red is the low byte of the resolved value. For example, kNavy (0x800000) gives red 0 and blue
// 128.
int red(int value)
{
    return resolved(value) & 0xFF;
}

int green(int value)
{
    return (resolved(value) >> 8) & 0xFF;
}

int blue(int value)
{
    return (resolved(value) >> 16) & 0xFF;
}

} // namespace MonitorColor

// Monitors are numbered 1 to 6; any other number reads as unused.
bool MonitorGlobalSettings::used(int monitor) const
{
    switch (monitor) {
    case 1:
        return Ch_ext_mon;
    case 2:
        return Ch_ext_mon2;
    case 3:
        return Ch_ext_mon3;
    case 4:
        return Ch_ext_mon4;
    case 5:
        return Ch_ext_mon5;
    case 6:
        return Ch_ext_mon6;
    default:
        return false;
    }
}

// A number outside 1 to 6 changes nothing.
void MonitorGlobalSettings::setUsed(int monitor, bool value)
{
    switch (monitor) {
    case 1:
        Ch_ext_mon = value;
        break;
    case 2:
        Ch_ext_mon2 = value;
        break;
    case 3:
        Ch_ext_mon3 = value;
        break;
    case 4:
        Ch_ext_mon4 = value;
        break;
    case 5:
        Ch_ext_mon5 = value;
        break;
    case 6:
        Ch_ext_mon6 = value;
        break;
    default:
        break;
    }
}

// Starts from MonitorFont's defaults and changes only the colour. HtmlMonitor3Settings reuses this
// and valuesDesign for five of its six fonts.
MonitorFont HtmlMonitor1Settings::headDesign()
{
    MonitorFont f;
    f.color = MonitorColor::kRed;
    return f;
}

MonitorFont HtmlMonitor1Settings::valuesDesign()
{
    MonitorFont f;
    f.color = MonitorColor::kWhite;
    return f;
}

MonitorFont HtmlMonitor3Settings::zapatiHeadDesign()
{
    MonitorFont f;
    f.color = MonitorColor::kYellow;
    return f;
}

// Yellow at 15 points; everything else is MonitorFont's defaults.
MonitorFont WindowMonitor5Settings::reklamaDesign()
{
    MonitorFont f;
    f.color = MonitorColor::kYellow;
    f.size = 15;
    return f;
}

// Same colour as monitor 1's head design, but at 48 points.
MonitorFont HtmlMonitor6Settings::headDesign()
{
    MonitorFont f;
    f.color = MonitorColor::kRed;
    f.size = 48;
    return f;
}

MonitorFont HtmlMonitor6Settings::valuesDesign()
{
    MonitorFont f;
    f.color = MonitorColor::kWhite;
    f.size = 48;
    return f;
}

// Reader { { ini } } initialises the IniKeyReader base with the file, and the temporary lives for
// the whole visit. The result of load() is not checked here.
MonitorSettings loadMonitorSettings(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    MonitorSettings s;
    visitKeys(s, Reader { { ini } });
    return s;
}

// The file is loaded first, so the writer works inside the existing content. The result of
// save(error) is the function's result.
bool saveMonitorSettings(const MonitorSettings &settings, const QString &iniPath, QString *error)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    visitKeys(settings, Writer { { ini } });
    return ini.save(error);
}

// Uses the same Reader::font as a full load, so key names and bounds match it exactly.
MonitorFont loadMonitorFont(
    const QString &iniPath, const QString &prefix, const MonitorFont &font, const QString &section)
{
    IniFile ini(iniPath);
    ini.load();
    MonitorFont f = font;
    Reader { { ini } }.font(section, prefix, f);
    return f;
}

// Loads the whole file first, so writing the five keys leaves the rest of the file in place.
bool saveMonitorFont(
    const QString &iniPath, const QString &prefix, const MonitorFont &font, const QString &section, QString *error)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    Writer { { ini } }.font(section, prefix, font);
    return ini.save(error);
}

// Follows the same load, change and save sequence as the other writers, so nothing outside the
// removed section is touched.
bool removeMonitorSection(const QString &iniPath, const QString &section, QString *error)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    ini.removeSection(section);
    return ini.save(error);
}
