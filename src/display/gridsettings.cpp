/*
 * Reads and writes the lap chart's MainGrid settings directly through IniFile: the first-column
 * colour, the column size, the time alignment and the Head font. Loading starts from a default
 * GridSettings and reads each key in turn, with the defaults and ranges given in each call. Saving
 * returns false when the file cannot be loaded; otherwise it writes the keys and returns the
 * result of IniFile::save. The helpers turn 0xBBGGRR values into colours and store a font as
 * prefixed keys.
 */
#include "display/gridsettings.h"

#include "common/inifile.h"

namespace {
const QString kSection = QStringLiteral("MainGrid");
}

QColor colorFromBgr(int value)
{
    // Example: 255 gives red 255, green 0, blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int bgrFromColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

StoredFont GridSettings::sampleFont()
{
    StoredFont f;
    f.font = QFont(QStringLiteral("DejaVu Sans Condensed"), 8);
    f.color = Qt::black;
    return f;
}

Qt::Alignment GridSettings::alignment() const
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

// Starts from def and changes only what the file provides. An empty name keeps def's family, the
// size is read in the range 4..72 with def's size as the default, and a style of -1 (key absent)
// leaves def's style bits as they are.
StoredFont readFont(const IniFile &ini, const QString &section, const QString &prefix, const StoredFont &def)
{
    StoredFont f = def;
    const QString name = ini.readString(section, prefix + QStringLiteral("_Name"));
    if (!name.isEmpty())
        f.font.setFamily(name);
    f.font.setPointSize(ini.readInt(section, prefix + QStringLiteral("_Size"), def.font.pointSize(), 4, 72));
    const int style = ini.readInt(section, prefix + QStringLiteral("_Style"), -1, -1, 15);
    if (style >= 0) {
        f.font.setBold(style & 1);
        f.font.setItalic(style & 2);
        f.font.setUnderline(style & 4);
        f.font.setStrikeOut(style & 8);
    }
    if (ini.contains(section, prefix + QStringLiteral("_Color")))
        f.color = colorFromBgr(ini.readInt(section, prefix + QStringLiteral("_Color"), 0, 0, 0xFFFFFF));
    return f;
}

// Writes all five font keys; the character set is always written as 238.
void writeFont(IniFile &ini, const QString &section, const QString &prefix, const StoredFont &f)
{
    ini.writeString(section, prefix + QStringLiteral("_Name"), f.font.family());
    ini.writeInt(section, prefix + QStringLiteral("_CharSet"), 238); // East European
    ini.writeInt(section, prefix + QStringLiteral("_Color"), bgrFromColor(f.color));
    ini.writeInt(section, prefix + QStringLiteral("_Size"), f.font.pointSize());
    const int style = (f.font.bold() ? 1 : 0) | (f.font.italic() ? 2 : 0) | (f.font.underline() ? 4 : 0)
                      | (f.font.strikeOut() ? 8 : 0);
    ini.writeInt(section, prefix + QStringLiteral("_Style"), style);
}

GridSettings LoadGridSettings(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    GridSettings s;
    s.col1_color = ini.readInt(kSection, QStringLiteral("col1_color"), s.col1_color, 0, 0xFFFFFF);
    s.sp_ColSize = ini.readInt(kSection, QStringLiteral("sp_ColSize"), s.sp_ColSize, 10, 199);
    // Read in the range 0..2, the range GridSettings::alignment maps.
    s.R_Grid_Alignment = ini.readInt(kSection, QStringLiteral("R_Grid_Alignment"), 0, 0, 2);
    s.head = readFont(ini, kSection, QStringLiteral("Head"), GridSettings::sampleFont());
    return s;
}

bool SaveGridSettings(const GridSettings &s, const QString &iniPath)
{
    IniFile ini(iniPath);
    // When the file cannot be loaded, nothing is written.
    if (!ini.load())
        return false;
    ini.writeInt(kSection, QStringLiteral("col1_color"), s.col1_color);
    ini.writeInt(kSection, QStringLiteral("sp_ColSize"), s.sp_ColSize);
    ini.writeInt(kSection, QStringLiteral("R_Grid_Alignment"), s.R_Grid_Alignment);
    writeFont(ini, kSection, QStringLiteral("Head"), s.head);
    return ini.save();
}
