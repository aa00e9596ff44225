/*
 * Dialog for editing a GridSettings: first-column colour, time-column width, time alignment and
 * header font. m_settings is the working copy. The colour and font pickers write straight into it
 * and refresh the colour button and the sample, while width and alignment stay in their widgets
 * until settings() merges them into a copy. setSettings loads both sides at once. colorChanged is
 * emitted after a colour pick and after a reset, so a caller can preview the colour.
 */
#include "display/ui/tf_dgrfont.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TF_Dgrfont::TF_Dgrfont(const GridSettings &settings, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Dgrfont"));
    setWindowTitle(QStringLiteral("Nastavení Fontu zobrazovací mřížky"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_colorButton = new QPushButton;
    m_colorButton->setObjectName(QStringLiteral("col1_color"));
    m_colorButton->setFixedWidth(80);
    form->addRow(QStringLiteral("Barva prvního sloupce s popisky:"), m_colorButton);
    m_width = new QSpinBox;
    m_width->setObjectName(QStringLiteral("sp_ColSize"));
    // A stored width outside 10..199 is clamped by setValue into this range.
    m_width->setRange(10, 199);
    form->addRow(QStringLiteral("Šířka sloupce s čas. údaji [10-199]:"), m_width);
    layout->addLayout(form);

    auto *alignBox = new QGroupBox(QStringLiteral("Zarovnání časů"));
    auto *alignLayout = new QHBoxLayout(alignBox);
    m_alignment = new QButtonGroup(this);
    const QStringList names = {QStringLiteral("Vlevo"), QStringLiteral("Na střed"), QStringLiteral("Vpravo")};
    for (int i = 0; i < names.size(); ++i) {
        auto *r = new QRadioButton(names[i]);
        // Each button's id is its index: 0 left, 1 centre, 2 right, the values R_Grid_Alignment
        // stores.
        m_alignment->addButton(r, i);
        alignLayout->addWidget(r);
    }
    layout->addWidget(alignBox);

    auto *fontRow = new QHBoxLayout;
    auto *fontButton = new QPushButton(QStringLiteral("Zvolit font písma"));
    m_sample = new QLabel(QStringLiteral("01:23.456"));
    m_sample->setMinimumWidth(120);
    fontRow->addWidget(fontButton);
    fontRow->addWidget(m_sample, 1);
    layout->addLayout(fontRow);

    auto *buttons = new QDialogButtonBox;
    QPushButton *reset = buttons->addButton(QStringLiteral("Původní hodnoty"), QDialogButtonBox::ResetRole);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Storno"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(m_colorButton, &QPushButton::clicked, this, &TF_Dgrfont::chooseColor);
    connect(fontButton, &QPushButton::clicked, this, &TF_Dgrfont::chooseFont);
    connect(reset, &QPushButton::clicked, this, &TF_Dgrfont::resetToDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setSettings(settings);
}

void TF_Dgrfont::setSettings(const GridSettings &settings)
{
    m_settings = settings;
    m_width->setValue(settings.sp_ColSize);
    // An alignment with no matching button leaves the current check as it was.
    if (QAbstractButton *b = m_alignment->button(settings.R_Grid_Alignment))
        b->setChecked(true);
    showSample();
}

GridSettings TF_Dgrfont::settings() const
{
    GridSettings s = m_settings;
    s.sp_ColSize = m_width->value();
    // checkedId is -1 when no button is checked, which becomes 0.
    s.R_Grid_Alignment = qMax(0, m_alignment->checkedId());
    return s;
}

void TF_Dgrfont::resetToDefaults()
{
    GridSettings d;
    // Defaults are a default-constructed GridSettings with the sample font as header font.
    d.head = GridSettings::sampleFont();
    setSettings(d);
    Q_EMIT colorChanged(d.col1_color);
}

void TF_Dgrfont::chooseColor()
{
    // The colour is stored as a BGR integer and converted both ways around the picker.
    const QColor c = QColorDialog::getColor(colorFromBgr(m_settings.col1_color), this);
    // A cancelled picker returns an invalid colour, and nothing changes.
    if (!c.isValid())
        return;
    m_settings.col1_color = bgrFromColor(c);
    showSample();
    Q_EMIT colorChanged(m_settings.col1_color);
}

void TF_Dgrfont::chooseFont()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_settings.head.font, this);
    // A cancelled font dialog keeps the current font; a new font is shown only on the sample, with
    // no signal.
    if (!ok)
        return;
    m_settings.head.font = f;
    showSample();
}

void TF_Dgrfont::showSample()
{
    m_colorButton->setStyleSheet(QStringLiteral("background: %1;").arg(colorFromBgr(m_settings.col1_color).name()));
    m_sample->setFont(m_settings.head.font);
}
