/*
 * Loads, saves and compares the PIT panel settings of section PITMainGrid. Two tables pair each
 * key name with a pointer to the member it fills: one holds the eight column widths in column
 * order, the other the five off switches of columns 3 to 7. Loading, saving, operator== and
 * columnWidth all walk these same lists. Fields outside the tables are handled one by one in each
 * function, so a new field of that kind must be added to loading, saving and operator== alike.
 */
#include "display/pitgridsettings.h"

#include "common/inifile.h"

namespace {
const QString kSection = QStringLiteral("PITMainGrid");

struct WidthKey {
    const char *key;
    int PitGridSettings::*field;
};

// The entries are in column order, and columnWidth indexes this table by column number, so it must
// keep kColumns entries in that order.
const WidthKey kWidths[] = {
    { "sp_KaraSize", &PitGridSettings::sp_KaraSize },
    { "sp_PITsize", &PitGridSettings::sp_PITsize },
    { "sp_Vjezdsize", &PitGridSettings::sp_Vjezdsize },
    { "sp_Vyjezdsize", &PitGridSettings::sp_Vyjezdsize },
    { "sp_DobaVPITsize", &PitGridSettings::sp_DobaVPITsize },
    { "sp_Statussize", &PitGridSettings::sp_Statussize },
    { "sp_Dousudkolsize", &PitGridSettings::sp_Dousudkolsize },
    { "sp_Rampasize", &PitGridSettings::sp_Rampasize },
};

struct OffKey {
    const char *key;
    bool PitGridSettings::*field;
};

// Entry i switches off column i + 3; the first three columns cannot be switched off.
const OffKey kOffSwitches[] = {
    { "ch_Vyjezdoff", &PitGridSettings::ch_Vyjezdoff },
    { "ch_dobavPIToff", &PitGridSettings::ch_dobavPIToff },
    { "ch_statusoff", &PitGridSettings::ch_statusoff },
    { "ch_dosudkoloff", &PitGridSettings::ch_dosudkoloff },
    { "ch_rampaoff", &PitGridSettings::ch_rampaoff },
};
} // namespace

PitGridSettings PitGridSettings::resetValues()
{
    PitGridSettings s;
    // Only the fixed colour differs from a default-constructed value.
    s.col1_color = kResetFixedColor;
    return s;
}

int PitGridSettings::columnWidth(int column) const
{
    if (column < 0 || column >= kColumns)
        return 0;
    // Columns 3..7 can be switched off, in the order of kOffSwitches.
    if (column >= 3 && this->*kOffSwitches[column - 3].field)
        return 0;
    return this->*kWidths[column].field;
}

Qt::Alignment PitGridSettings::timeAlignment() const
{
    // Reuses the GridSettings mapping of 0, 1 and 2 through a temporary that carries only the
    // alignment.
    GridSettings g;
    g.R_Grid_Alignment = R_Grid_Alignment;
    return g.alignment();
}

bool PitGridSettings::operator==(const PitGridSettings &o) const
{
    for (const WidthKey &w : kWidths)
        if (this->*w.field != o.*w.field)
            return false;
    for (const OffKey &k : kOffSwitches)
        if (this->*k.field != o.*k.field)
            return false;
    return col1_color == o.col1_color && sp_panelsize == o.sp_panelsize
        && Ra_panelPITtimerounding == o.Ra_panelPITtimerounding && R_Grid_Alignment == o.R_Grid_Alignment
        && head.font == o.head.font && head.color == o.head.color;
}

PitGridSettings LoadPitGridSettings(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    PitGridSettings s;
    // Each read passes the current field as its default together with its allowed bounds:
    // 0..0xFFFFFF for the colour and 10..199 for the widths.
    s.col1_color = ini.readInt(kSection, QStringLiteral("col1_color"), s.col1_color, 0, 0xFFFFFF);
    s.sp_panelsize = ini.readInt(kSection, QStringLiteral("sp_panelsize"), s.sp_panelsize, 300, 1000);
    for (const WidthKey &w : kWidths)
        s.*w.field = ini.readInt(kSection, QLatin1String(w.key), s.*w.field, 10, 199);
    s.Ra_panelPITtimerounding
        = ini.readInt(kSection, QStringLiteral("Ra_panelPITtimerounding"), s.Ra_panelPITtimerounding, 0, 1);
    for (const OffKey &k : kOffSwitches)
        s.*k.field = ini.readBool(kSection, QLatin1String(k.key), false);
    s.R_Grid_Alignment = ini.readInt(kSection, QStringLiteral("R_Grid_Alignment"), 0, 0, 2);
    // The header font falls back to the sample font's values for any key that is absent.
    s.head = readFont(ini, kSection, QStringLiteral("Head"), GridSettings::sampleFont());
    return s;
}

bool SavePitGridSettings(const PitGridSettings &s, const QString &iniPath)
{
    IniFile ini(iniPath);
    // Unlike loading, saving stops when the file cannot be read, so in that case nothing is
    // written.
    if (!ini.load())
        return false;
    ini.writeInt(kSection, QStringLiteral("col1_color"), s.col1_color);
    ini.writeInt(kSection, QStringLiteral("sp_panelsize"), s.sp_panelsize);
    for (const WidthKey &w : kWidths)
        ini.writeInt(kSection, QLatin1String(w.key), s.*w.field);
    ini.writeInt(kSection, QStringLiteral("Ra_panelPITtimerounding"), s.Ra_panelPITtimerounding);
    for (const OffKey &k : kOffSwitches)
        ini.writeBool(kSection, QLatin1String(k.key), s.*k.field);
    ini.writeInt(kSection, QStringLiteral("R_Grid_Alignment"), s.R_Grid_Alignment);
    writeFont(ini, kSection, QStringLiteral("Head"), s.head);
    // The result is that of writing the file.
    return ini.save();
}
