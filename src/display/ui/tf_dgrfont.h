#pragma once

#include "display/gridsettings.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class QSpinBox;

// "Nastavení Fontu zobrazovací mřížky": colour of the first column, kart column width,
// alignment of the time cells and the font of the lap chart and its header grid.
class TF_Dgrfont : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Dgrfont(const GridSettings &settings, QWidget *parent = nullptr);

    GridSettings settings() const;
    void setSettings(const GridSettings &settings);
    // "Původní hodnoty": the sample font, width 52, colour 12639424, "Vlevo".
    void resetToDefaults();

Q_SIGNALS:
    // The colour changed: the grids take it at once.
    void colorChanged(int bgr);

private:
    void chooseColor();
    void chooseFont();
    void showSample();

    GridSettings m_settings;
    QPushButton *m_colorButton = nullptr;
    QSpinBox *m_width = nullptr;
    QButtonGroup *m_alignment = nullptr;
    QLabel *m_sample = nullptr;
};
