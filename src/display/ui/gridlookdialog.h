#pragma once

#include "display/gridlook.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The look dialog of a time grid: the colour of the first column, the grid's size, the width
// of each column and the columns switched off where the grid has them, the time style, the
// alignment of the time cells and the font. Which fields it shows and how it words them comes
// from its Form; it returns the edited look and the caller stores it.
class GridLookDialog : public QDialog
{
    Q_OBJECT

public:
    struct Form {
        const GridLookKeys *keys = nullptr;
        QString objectName;
        QString title;
        QString colorLabel;
        QString sizeLabel;
        QString columnsTitle; // the group of column widths (when the keys have any)
        QStringList columnTitles; // one caption per column width
        QString alignmentTitle;
        QString fontButton;
        QString sample;
        QString resetButton;
    };
    // "Nastavení Fontu zobrazovací mřížky": the lap chart and its header grid.
    static const Form &lapChartForm();
    // "Nastavení šířky sloupců  a fontu písma ": the PIT panel.
    static const Form &pitPanelForm();

    GridLookDialog(const Form &form, const GridLook &look, QWidget *parent = nullptr);

    GridLook look() const;
    void setLook(const GridLook &look);
    // The reset button: every default, the form's reset colour.
    void resetToDefaults();

Q_SIGNALS:
    // The colour changed: the grid takes it at once.
    void colorChanged(int bgr);

private:
    void createWidgets();
    void chooseColor();
    void chooseFont();
    void showSample();

    const Form &m_form;
    GridLook m_look;
    QPushButton *m_colorButton = nullptr;
    QSpinBox *m_size = nullptr;
    std::vector<QSpinBox *> m_widths;
    struct OffSwitch {
        QCheckBox *box;
        bool GridLook::*field;
    };
    std::vector<OffSwitch> m_off;
    QButtonGroup *m_rounding = nullptr;
    QButtonGroup *m_alignment = nullptr;
    QLabel *m_sample = nullptr;
};
