#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

// Colours in the settings files are decimal 0xBBGGRR values.
QColor colorFromBgr(int value);
int bgrFromColor(const QColor &color);

// A font as five keys: prefix + _Name, _CharSet, _Color, _Size (points), _Style (bits: 1 bold,
// 2 italic, 4 underline, 8 strike-out).
struct StoredFont {
    QFont font;
    QColor color = Qt::black;

    bool operator==(const StoredFont &other) const = default;
};

// The look of one of the main window's time grids: the lap chart with its header grid (section
// MainGrid of lapora.ini) or the PIT panel (section PITMainGrid). Both keep the colour of the
// fixed first column, the alignment of the time cells and the font; the lap chart adds the kart
// column width, the PIT panel its width, each column's width, the columns switched off and the
// time style. Which of the fields a grid keeps is said by its GridLookKeys.
struct GridLook {
    static constexpr int kDefaultFixedColor = 12639424; // red 192, green 220, blue 192
    static constexpr int kPitColumns = 8;

    int col1_color = kDefaultFixedColor;
    int R_Grid_Alignment = 0; // 0 left, 1 centre, 2 right
    StoredFont head = sampleFont();

    // The lap chart and its header grid.
    int sp_ColSize = 52; // 10..199 pixels

    // The PIT panel.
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

    static StoredFont sampleFont();
    Qt::Alignment alignment() const;
    // Width of PIT column 0..7 (Kara, PIT, Vjezd, Výjezd, Doba v PIT, Status, Dosud Kol, Rampa);
    // a column switched off is 0 wide.
    int pitColumnWidth(int column) const;
    bool thousandths() const { return Ra_panelPITtimerounding != 0; }

    bool operator==(const GridLook &other) const = default;
};

// Which keys of a GridLook one grid keeps, the section they live in and their ranges. The same
// description drives loading, saving and the look dialog.
struct GridLookKeys {
    struct Number {
        const char *key;
        int GridLook::*field;
        int min;
        int max;
    };
    struct Switch {
        const char *key;
        bool GridLook::*field;
        int column; // the column it switches off
    };

    QString section;
    // The colour the dialog's reset button gives (the colour of an absent key is the default).
    int resetColor = GridLook::kDefaultFixedColor;
    // The grid's own size: the kart column width of the lap chart, the width of the PIT panel.
    Number size;
    // Widths of single columns, in column order (PIT panel only).
    std::vector<Number> columnWidths;
    // Columns that can be switched off (PIT panel only).
    std::vector<Switch> columnSwitches;
    // The time style choice, Ra_panelPITtimerounding (PIT panel only).
    bool rounding = false;

    static const GridLookKeys &lapChart();
    static const GridLookKeys &pitPanel();

    // The look the dialog's reset button gives: every default, the reset colour.
    GridLook resetValues() const;
};

GridLook loadGridLook(const GridLookKeys &keys, const QString &iniPath);
bool saveGridLook(const GridLook &look, const GridLookKeys &keys, const QString &iniPath);
