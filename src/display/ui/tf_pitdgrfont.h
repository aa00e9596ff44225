#pragma once

#include "display/pitgridsettings.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Nastavení šířky sloupců  a fontu písma ": the look of the PIT panel — its width, each
// column's width, the columns switched off, the time style, the alignment of the entry and exit
// times, the fixed colour and the font. Returns the edited settings; the caller writes them.
class TF_PITDgrfont : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PITDgrfont(const PitGridSettings &settings, QWidget *parent = nullptr);

    PitGridSettings settings() const;
    void setSettings(const PitGridSettings &settings);
    // "Obnov původní hodnoty": the sample font, thousandths, panel 500, widths 60, 25, 75, 75,
    // 75, 50, 60, 45, every column shown, colour 15780518, "Vlevo".
    void resetToDefaults();

Q_SIGNALS:
    // The colour changed: the PIT grid takes it at once.
    void colorChanged(int bgr);

private:
    void createWidgets();
    void chooseColor();
    void chooseFont();
    void showSample();

    PitGridSettings m_settings;
    QPushButton *m_colorButton = nullptr;
    QSpinBox *m_panelSize = nullptr;
    std::array<QSpinBox *, PitGridSettings::kColumns> m_widths {};
    std::array<QCheckBox *, 5> m_off {};
    QButtonGroup *m_rounding = nullptr;
    QButtonGroup *m_alignment = nullptr;
    QLabel *m_sample = nullptr;
};
