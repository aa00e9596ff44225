#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Colours in the settings files are decimal 0xBBGGRR values.
QColor colorFromBgr(int value);
int bgrFromColor(const QColor &color);

// A font as five keys: prefix + _Name, _CharSet, _Color, _Size (points), _Style (bits: 1 bold,
// 2 italic, 4 underline, 8 strike-out).
struct StoredFont {
    QFont font;
    QColor color = Qt::black;
};

// The look of the main window's lap chart and header grid (section MainGrid of lapora.ini).
struct GridSettings {
    static constexpr int kDefaultFirstColumnColor = 12639424; // red 192, green 220, blue 192

    int col1_color = kDefaultFirstColumnColor;
    int sp_ColSize = 52;       // 10..199 pixels
    int R_Grid_Alignment = 0;  // 0 left, 1 centre, 2 right
    StoredFont head;

    static StoredFont sampleFont();
    Qt::Alignment alignment() const;
};

GridSettings LoadGridSettings(const QString &iniPath);
bool SaveGridSettings(const GridSettings &settings, const QString &iniPath);

class IniFile;
StoredFont readFont(const IniFile &ini, const QString &section, const QString &prefix, const StoredFont &def);
void writeFont(IniFile &ini, const QString &section, const QString &prefix, const StoredFont &font);
