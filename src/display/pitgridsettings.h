#pragma once

#include "display/gridsettings.h"

#include <array>

// The look of the PIT panel of the main window (section PITMainGrid of lapora.ini): the panel
// width, the width of each column, which columns are switched off, the time style, the
// alignment of the two time columns, the fixed colour and the font.
struct PitGridSettings {
    static constexpr int kColumns = 8;
    // The fixed colour when the key is absent, and the one "Obnov původní hodnoty" sets.
    static constexpr int kDefaultFixedColor = 12639424;
    static constexpr int kResetFixedColor = 15780518; // red 166, green 202, blue 240

    int col1_color = kDefaultFixedColor;
    int sp_panelsize = 500; // 300..1000 pixels
    int sp_KaraSize = 60; // column widths 10..199
    int sp_PITsize = 25;
    int sp_Vjezdsize = 75;
    int sp_Vyjezdsize = 75;
    int sp_DobaVPITsize = 75;
    int sp_Statussize = 50;
    int sp_Dousudkolsize = 60;
    int sp_Rampasize = 45;
    int Ra_panelPITtimerounding = 1; // 0 hundredths, 1 thousandths
    bool ch_Vyjezdoff = false;
    bool ch_dobavPIToff = false;
    bool ch_statusoff = false;
    bool ch_dosudkoloff = false;
    bool ch_rampaoff = false;
    int R_Grid_Alignment = 0; // the two time columns: 0 left, 1 centre, 2 right
    StoredFont head = GridSettings::sampleFont();

    // What "Obnov původní hodnoty" gives (differs from the absent-key defaults in the colour).
    static PitGridSettings resetValues();

    // Width of column 0..7 (Kara, PIT, Vjezd, Výjezd, Doba v PIT, Status, Dosud Kol, Rampa); a
    // column switched off is 0 wide.
    int columnWidth(int column) const;
    bool thousandths() const { return Ra_panelPITtimerounding != 0; }
    Qt::Alignment timeAlignment() const;

    bool operator==(const PitGridSettings &other) const;
};

PitGridSettings LoadPitGridSettings(const QString &iniPath);
bool SavePitGridSettings(const PitGridSettings &settings, const QString &iniPath);
