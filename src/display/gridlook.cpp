/*
 * Loads and saves the look of either time grid from a single key description. visitKeys walks the
 * keys of a GridLookKeys in a fixed order and hands each one to a visitor: Reader fills the fields
 * from the ini file, and Writer writes them out. Fields are reached through pointers to members,
 * so the same walk serves both the lap chart and the PIT panel. The two descriptions are built
 * once, on first use, as function statics and returned by reference.
 */
#include "display/gridlook.h"

#include "common/inifile.h"
#include "settings/programsettingsstore.h"

namespace {

const QString kFontPrefix = QStringLiteral("Head");

// One description drives both load and save, so a key can never be read under one name and
// written under another by accident. Order = the order a save writes.
template <typename Visitor> void visitKeys(GridLook &s, const GridLookKeys &keys, Visitor &&v)
{
    const QString &sec = keys.section;
    // Every grid keeps the first-column colour, as a 0xBBGGRR value.
    v.integer(sec, "col1_color", s.col1_color, 0, 0xFFFFFF);
    // s.*field picks the GridLook member named in the description, such as sp_ColSize for the lap
    // chart.
    v.integer(sec, keys.size.key, s.*keys.size.field, keys.size.min, keys.size.max);
    for (const GridLookKeys::Number &w : keys.columnWidths)
        v.integer(sec, w.key, s.*w.field, w.min, w.max);
    // Only the PIT panel description sets rounding.
    if (keys.rounding)
        v.integer(sec, "Ra_panelPITtimerounding", s.Ra_panelPITtimerounding, 0, 1);
    for (const GridLookKeys::Switch &k : keys.columnSwitches)
        v.boolean(sec, k.key, s.*k.field);
    v.integer(sec, "R_Grid_Alignment", s.R_Grid_Alignment, 0, 2);
    v.font(sec, kFontPrefix, s.head);
}

struct Reader {
    const IniFile &ini;
    // The field's current value, a GridLook default at load, is passed to readInt as its default,
    // together with the range from the description.
    void integer(const QString &sec, const char *key, int &value, int min, int max)
    {
        value = ini.readInt(sec, QLatin1String(key), value, min, max);
    }
    void boolean(const QString &sec, const char *key, bool &value)
    {
        value = ini.readBool(sec, QLatin1String(key), value);
    }
    void font(const QString &sec, const QString &prefix, StoredFont &f)
    {
        const QString name = ini.readString(sec, prefix + QStringLiteral("_Name"));
        // An empty name keeps the family the font already has.
        if (!name.isEmpty())
            f.font.setFamily(name);
        f.font.setPointSize(ini.readInt(sec, prefix + QStringLiteral("_Size"), f.font.pointSize(), 4, 72));
        // The default of -1 marks an absent style, which leaves the font's style untouched. Style
        // 5, for example, sets bold and underline and clears italic and strike-out.
        const int style = ini.readInt(sec, prefix + QStringLiteral("_Style"), -1, -1, 15);
        if (style >= 0) {
            f.font.setBold(style & 1);
            f.font.setItalic(style & 2);
            f.font.setUnderline(style & 4);
            f.font.setStrikeOut(style & 8);
        }
        // The colour changes only when the key exists; otherwise the current colour stays.
        if (ini.contains(sec, prefix + QStringLiteral("_Color")))
            f.color = colorFromBgr(ini.readInt(sec, prefix + QStringLiteral("_Color"), 0, 0, 0xFFFFFF));
    }
};

struct Writer {
    IniFile &ini;
    // The range applies only to reading and is ignored here.
    void integer(const QString &sec, const char *key, int &value, int, int)
    {
        ini.writeInt(sec, QLatin1String(key), value);
    }
    void boolean(const QString &sec, const char *key, bool &value) { ini.writeBool(sec, QLatin1String(key), value); }
    void font(const QString &sec, const QString &prefix, StoredFont &f)
    {
        ini.writeString(sec, prefix + QStringLiteral("_Name"), f.font.family());
        ini.writeInt(sec, prefix + QStringLiteral("_CharSet"), 238); // East European
        ini.writeInt(sec, prefix + QStringLiteral("_Color"), bgrFromColor(f.color));
        ini.writeInt(sec, prefix + QStringLiteral("_Size"), f.font.pointSize());
        // A bold italic font, for example, is written as 3.
        const int style = (f.font.bold() ? 1 : 0) | (f.font.italic() ? 2 : 0) | (f.font.underline() ? 4 : 0)
            | (f.font.strikeOut() ? 8 : 0);
        ini.writeInt(sec, prefix + QStringLiteral("_Style"), style);
    }
};

} // namespace

// Example: 255 gives red 255, green 0, blue 0.
QColor colorFromBgr(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of colorFromBgr: pure blue gives 255 << 16.
int bgrFromColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

StoredFont GridLook::sampleFont()
{
    StoredFont f;
    f.font = QFont(QStringLiteral("DejaVu Sans Condensed"), 8);
    f.color = Qt::black;
    return f;
}

// A value other than 1 or 2 falls back to left alignment.
Qt::Alignment GridLook::alignment() const
{
    switch (R_Grid_Alignment) {
    case 1:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Returns 0 when the column is outside 0..7 or when a switch tied to that column is on. Example:
// for column 4 with ch_dobavPIToff set the result is 0; with it clear the result is
// sp_DobaVPITsize, 75 by default. Columns 0..2 have no switch.
int GridLook::pitColumnWidth(int column) const
{
    const GridLookKeys &keys = GridLookKeys::pitPanel();
    if (column < 0 || column >= int(keys.columnWidths.size()))
        return 0;
    for (const GridLookKeys::Switch &k : keys.columnSwitches)
        if (k.column == column && this->*k.field)
            return 0;
    return this->*keys.columnWidths[size_t(column)].field;
}

const GridLookKeys &GridLookKeys::lapChart()
{
    // The lap chart keeps no single column widths, no switches and no time style, and resets to
    // the default colour.
    static const GridLookKeys keys = [] {
        GridLookKeys k;
        k.section = QStringLiteral("MainGrid");
        k.size = { "sp_ColSize", &GridLook::sp_ColSize, 10, 199 };
        return k;
    }();
    return keys;
}

const GridLookKeys &GridLookKeys::pitPanel()
{
    static const GridLookKeys keys = [] {
        GridLookKeys k;
        k.section = QStringLiteral("PITMainGrid");
        k.resetColor = 15780518; // red 166, green 202, blue 240
        k.size = { "sp_panelsize", &GridLook::sp_panelsize, 300, 1000 };
        k.columnWidths = {
            { "sp_KaraSize", &GridLook::sp_KaraSize, 10, 199 },
            { "sp_PITsize", &GridLook::sp_PITsize, 10, 199 },
            { "sp_Vjezdsize", &GridLook::sp_Vjezdsize, 10, 199 },
            { "sp_Vyjezdsize", &GridLook::sp_Vyjezdsize, 10, 199 },
            { "sp_DobaVPITsize", &GridLook::sp_DobaVPITsize, 10, 199 },
            { "sp_Statussize", &GridLook::sp_Statussize, 10, 199 },
            { "sp_Dousudkolsize", &GridLook::sp_Dousudkolsize, 10, 199 },
            { "sp_Rampasize", &GridLook::sp_Rampasize, 10, 199 },
        };
        // Each switch's column number is its position in columnWidths, so switches cover columns
        // 3..7.
        k.columnSwitches = {
            { "ch_Vyjezdoff", &GridLook::ch_Vyjezdoff, 3 },
            { "ch_dobavPIToff", &GridLook::ch_dobavPIToff, 4 },
            { "ch_statusoff", &GridLook::ch_statusoff, 5 },
            { "ch_dosudkoloff", &GridLook::ch_dosudkoloff, 6 },
            { "ch_rampaoff", &GridLook::ch_rampaoff, 7 },
        };
        k.rounding = true;
        return k;
    }();
    return keys;
}

// A default GridLook except for the colour, which becomes this grid's reset colour.
GridLook GridLookKeys::resetValues() const
{
    GridLook look;
    look.col1_color = resetColor;
    return look;
}

GridLook loadGridLook(const GridLookKeys &keys, const QString &iniPath)
{
    // The look starts from its defaults, and the reader changes only what the file provides.
    GridLook look;
    ProgramSettingsStore::readKeys(
        iniPath, [&](const IniKeyReader &reader) { visitKeys(look, keys, Reader { reader.ini }); });
    return look;
}

bool saveGridLook(const GridLook &look, const GridLookKeys &keys, const QString &iniPath)
{
    // visitKeys takes a non-const GridLook, so the walk runs on a copy; Writer only reads the
    // fields.
    GridLook copy = look;
    const SettingsSave saved = ProgramSettingsStore::writeKeys(
        iniPath, [&](const IniKeyWriter &writer) { visitKeys(copy, keys, Writer { writer.ini }); });
    return saved.report();
}
