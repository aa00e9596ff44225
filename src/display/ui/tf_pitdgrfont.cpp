/*
 * Edits a copy of the PIT grid settings in a modal dialog. The constructor builds the widgets and
 * then loads the given settings into them. settings() starts from the stored copy and overwrites
 * it with the widget values. The colour and font have no widget of their own: they live only in
 * m_settings, and showSample() shows them on the colour button and the sample label. A colour
 * choice or a reset emits colorChanged at once, while everything else reaches the caller only
 * through settings().
 */
#include "display/ui/tf_pitdgrfont.h"

#include "display/pitpanelmodel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Object names of the width fields, in column order (the settings keys).
const char *const kWidthKeys[PitGridSettings::kColumns] = {
    "sp_KaraSize",
    "sp_PITsize",
    "sp_Vjezdsize",
    "sp_Vyjezdsize",
    "sp_DobaVPITsize",
    "sp_Statussize",
    "sp_Dousudkolsize",
    "sp_Rampasize",
};
// Checkboxes for columns 3 to 7 in column order, indexed by column minus 3; columns 0 to 2 have no
// OFF switch.
const char *const kOffKeys[5] = { "ch_Vyjezdoff", "ch_dobavPIToff", "ch_statusoff", "ch_dosudkoloff", "ch_rampaoff" };
} // namespace

TF_PITDgrfont::TF_PITDgrfont(const PitGridSettings &settings, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_PITDgrfont"));
    setWindowTitle(QStringLiteral("Nastavení šířky sloupců  a fontu písma "));
    // createWidgets must run first, because setSettings writes into the widget pointers it
    // creates.
    createWidgets();
    setSettings(settings);
}

void TF_PITDgrfont::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_colorButton = new QPushButton;
    m_colorButton->setObjectName(QStringLiteral("col1_color"));
    m_colorButton->setFixedWidth(80);
    form->addRow(QStringLiteral("Barva prvního sloupce:"), m_colorButton);
    m_panelSize = new QSpinBox;
    m_panelSize->setObjectName(QStringLiteral("sp_panelsize"));
    // QSpinBox clamps setValue to this range, so a stored panel width outside 300..1000 is shown
    // and returned clamped.
    m_panelSize->setRange(300, 1000);
    form->addRow(QStringLiteral("Šířka panelu PIT [300-1000]:"), m_panelSize);
    layout->addLayout(form);

    auto *columns = new QGroupBox(QStringLiteral("Šířka sloupců [10-199]"));
    auto *grid = new QGridLayout(columns);
    // One grid row per column: the caption from PitPanelModel::title in column 0, the width in
    // column 1, and an OFF box in column 2 where there is one.
    for (int c = 0; c < PitGridSettings::kColumns; ++c) {
        auto *width = new QSpinBox;
        width->setObjectName(QLatin1String(kWidthKeys[c]));
        width->setRange(10, 199);
        m_widths[size_t(c)] = width;
        grid->addWidget(new QLabel(PitPanelModel::title(c)), c, 0);
        grid->addWidget(width, c, 1);
        // Column 3 gets m_off[0] ("ch_Vyjezdoff") and column 7 gets m_off[4] ("ch_rampaoff"),
        // matching the order that setSettings and settings() use.
        if (c >= 3) {
            auto *off = new QCheckBox(QStringLiteral("OFF"));
            off->setObjectName(QLatin1String(kOffKeys[c - 3]));
            m_off[size_t(c - 3)] = off;
            grid->addWidget(off, c, 2);
        }
    }
    layout->addWidget(columns);

    auto *roundingBox = new QGroupBox(QStringLiteral("Zobrazení času"));
    auto *roundingLayout = new QHBoxLayout(roundingBox);
    m_rounding = new QButtonGroup(this);
    const QStringList rounding = { QStringLiteral("Na setiny sekund"), QStringLiteral("Na tisíciny sekund") };
    for (int i = 0; i < rounding.size(); ++i) {
        auto *r = new QRadioButton(rounding[i]);
        // The button id is the list index (0 or 1), and it is this id that settings() stores in
        // Ra_panelPITtimerounding.
        m_rounding->addButton(r, i);
        roundingLayout->addWidget(r);
    }
    layout->addWidget(roundingBox);

    auto *alignBox = new QGroupBox(QStringLiteral("Zarovnání časů vjezdu a výjezdu"));
    auto *alignLayout = new QHBoxLayout(alignBox);
    m_alignment = new QButtonGroup(this);
    const QStringList names = { QStringLiteral("Vlevo"), QStringLiteral("Na střed"), QStringLiteral("Vpravo") };
    for (int i = 0; i < names.size(); ++i) {
        auto *r = new QRadioButton(names[i]);
        // Ids 0, 1 and 2 follow the list order and are stored in R_Grid_Alignment.
        m_alignment->addButton(r, i);
        alignLayout->addWidget(r);
    }
    layout->addWidget(alignBox);

    auto *fontRow = new QHBoxLayout;
    auto *fontButton = new QPushButton(QStringLiteral("Font písma všech sloupců"));
    // The sample only takes the chosen font; the rounding and alignment choices do not change its
    // text.
    m_sample = new QLabel(QStringLiteral("10:01:30.500"));
    m_sample->setMinimumWidth(120);
    fontRow->addWidget(fontButton);
    fontRow->addWidget(m_sample, 1);
    layout->addLayout(fontRow);

    auto *buttons = new QDialogButtonBox;
    // A ResetRole button does not close the dialog: it only runs resetToDefaults through the click
    // connection below.
    QPushButton *reset = buttons->addButton(QStringLiteral("Obnov původní hodnoty"), QDialogButtonBox::ResetRole);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Storno"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(m_colorButton, &QPushButton::clicked, this, &TF_PITDgrfont::chooseColor);
    connect(fontButton, &QPushButton::clicked, this, &TF_PITDgrfont::chooseFont);
    connect(reset, &QPushButton::clicked, this, &TF_PITDgrfont::resetToDefaults);
    // Only the AcceptRole and RejectRole buttons emit accepted and rejected, so only OK and Storno
    // close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TF_PITDgrfont::setSettings(const PitGridSettings &s)
{
    // Fields that have no widget, such as the colour and the font, stay here so that settings()
    // hands them back.
    m_settings = s;
    m_panelSize->setValue(s.sp_panelsize);
    // The width of a column switched off is kept: switching it on again restores it.
    PitGridSettings shown = s;
    // Clearing the off flags on the copy makes columnWidth(c) give each stored width, whatever the
    // off switches say.
    shown.ch_Vyjezdoff = shown.ch_dobavPIToff = shown.ch_statusoff = shown.ch_dosudkoloff = shown.ch_rampaoff = false;
    for (int c = 0; c < PitGridSettings::kColumns; ++c)
        m_widths[size_t(c)]->setValue(shown.columnWidth(c));
    const bool off[5] = { s.ch_Vyjezdoff, s.ch_dobavPIToff, s.ch_statusoff, s.ch_dosudkoloff, s.ch_rampaoff };
    for (int i = 0; i < 5; ++i)
        m_off[size_t(i)]->setChecked(off[i]);
    // button() gives null for an id with no button, and then no radio is checked.
    if (QAbstractButton *b = m_rounding->button(s.Ra_panelPITtimerounding))
        b->setChecked(true);
    if (QAbstractButton *b = m_alignment->button(s.R_Grid_Alignment))
        b->setChecked(true);
    showSample();
}

PitGridSettings TF_PITDgrfont::settings() const
{
    // Starting from m_settings carries over the colour, the font and every field this dialog has
    // no widget for.
    PitGridSettings s = m_settings;
    s.sp_panelsize = m_panelSize->value();
    s.sp_KaraSize = m_widths[0]->value();
    s.sp_PITsize = m_widths[1]->value();
    s.sp_Vjezdsize = m_widths[2]->value();
    s.sp_Vyjezdsize = m_widths[3]->value();
    s.sp_DobaVPITsize = m_widths[4]->value();
    s.sp_Statussize = m_widths[5]->value();
    s.sp_Dousudkolsize = m_widths[6]->value();
    s.sp_Rampasize = m_widths[7]->value();
    s.ch_Vyjezdoff = m_off[0]->isChecked();
    s.ch_dobavPIToff = m_off[1]->isChecked();
    s.ch_statusoff = m_off[2]->isChecked();
    s.ch_dosudkoloff = m_off[3]->isChecked();
    s.ch_rampaoff = m_off[4]->isChecked();
    // checkedId() is -1 when no button is checked, and qMax turns that into 0.
    s.Ra_panelPITtimerounding = qMax(0, m_rounding->checkedId());
    s.R_Grid_Alignment = qMax(0, m_alignment->checkedId());
    return s;
}

void TF_PITDgrfont::resetToDefaults()
{
    const PitGridSettings d = PitGridSettings::resetValues();
    setSettings(d);
    // setSettings emits nothing, so the reset sends the default colour itself, the same way
    // chooseColor does.
    Q_EMIT colorChanged(d.col1_color);
}

void TF_PITDgrfont::chooseColor()
{
    // The colour is stored as an int and converted with colorFromBgr and bgrFromColor; getColor
    // returns an invalid colour on cancel, which leaves the setting unchanged.
    const QColor c = QColorDialog::getColor(colorFromBgr(m_settings.col1_color), this);
    if (!c.isValid())
        return;
    m_settings.col1_color = bgrFromColor(c);
    showSample();
    Q_EMIT colorChanged(m_settings.col1_color);
}

void TF_PITDgrfont::chooseFont()
{
    bool ok = false;
    // ok stays false when the dialog is cancelled, and the font is then kept.
    const QFont f = QFontDialog::getFont(&ok, m_settings.head.font, this);
    if (!ok)
        return;
    m_settings.head.font = f;
    showSample();
}

void TF_PITDgrfont::showSample()
{
    // The colour appears as the button's background through a style sheet; QColor::name() gives
    // "#rrggbb".
    m_colorButton->setStyleSheet(QStringLiteral("background: %1;").arg(colorFromBgr(m_settings.col1_color).name()));
    m_sample->setFont(m_settings.head.font);
}
