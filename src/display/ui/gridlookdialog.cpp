/*
 * Builds a look dialog for one of two grids from a Form, whose key table lists the GridLook fields
 * to edit through member pointers, with their ranges and stored key names. createWidgets builds
 * only the controls the keys call for; setLook copies a look into them, and look() reads them back
 * over a copy of the held look, so fields without a control pass through unchanged. Colour and
 * font are edited straight in the held look, and colorChanged lets the caller show a new colour on
 * the grid before the dialog closes.
 */
#include "display/ui/gridlookdialog.h"

#include "display/pitpanelmodel.h"
#include "display/ui/choicegroup.h"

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

const GridLookDialog::Form &GridLookDialog::lapChartForm()
{
    // Built once on first use and kept for the program's life; the dialog holds its Form by
    // reference, so the Form must outlive every dialog made from it.
    static const Form form = [] {
        Form f;
        f.keys = &GridLookKeys::lapChart();
        f.objectName = QStringLiteral("TF_Dgrfont");
        f.title = QStringLiteral("Nastavení Fontu zobrazovací mřížky");
        f.colorLabel = QStringLiteral("Barva prvního sloupce s popisky:");
        f.sizeLabel = QStringLiteral("Šířka sloupce s čas. údaji [10-199]:");
        f.alignmentTitle = QStringLiteral("Zarovnání časů");
        f.fontButton = QStringLiteral("Zvolit font písma");
        f.sample = QStringLiteral("01:23.456");
        f.resetButton = QStringLiteral("Původní hodnoty");
        return f;
    }();
    return form;
}

const GridLookDialog::Form &GridLookDialog::pitPanelForm()
{
    static const Form form = [] {
        Form f;
        f.keys = &GridLookKeys::pitPanel();
        f.objectName = QStringLiteral("TF_PITDgrfont");
        f.title = QStringLiteral("Nastavení šířky sloupců  a fontu písma ");
        f.colorLabel = QStringLiteral("Barva prvního sloupce:");
        f.sizeLabel = QStringLiteral("Šířka panelu PIT [300-1000]:");
        f.columnsTitle = QStringLiteral("Šířka sloupců [10-199]");
        for (int c = 0; c < GridLook::kPitColumns; ++c)
            f.columnTitles.append(PitPanelModel::title(c));
        f.alignmentTitle = QStringLiteral("Zarovnání časů vjezdu a výjezdu");
        f.fontButton = QStringLiteral("Font písma všech sloupců");
        f.sample = QStringLiteral("10:01:30.500");
        f.resetButton = QStringLiteral("Obnov původní hodnoty");
        return f;
    }();
    return form;
}

GridLookDialog::GridLookDialog(const Form &form, const GridLook &look, QWidget *parent)
    : QDialog(parent)
    , m_form(form)
{
    setObjectName(form.objectName);
    setWindowTitle(form.title);
    // The widgets must exist before setLook writes values into them.
    createWidgets();
    setLook(look);
}

void GridLookDialog::createWidgets()
{
    const GridLookKeys &keys = *m_form.keys;
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_colorButton = new QPushButton;
    m_colorButton->setObjectName(QStringLiteral("col1_color"));
    m_colorButton->setFixedWidth(80);
    form->addRow(m_form.colorLabel, m_colorButton);
    m_size = new QSpinBox;
    m_size->setObjectName(QLatin1String(keys.size.key));
    // The range comes from the keys, so a stored value outside it is clamped by the spin box when
    // set.
    m_size->setRange(keys.size.min, keys.size.max);
    form->addRow(m_form.sizeLabel, m_size);
    layout->addLayout(form);

    // Column widths, each with its OFF switch where the column can be switched off.
    if (!keys.columnWidths.empty()) {
        auto *columns = new QGroupBox(m_form.columnsTitle);
        auto *grid = new QGridLayout(columns);
        for (int c = 0; c < int(keys.columnWidths.size()); ++c) {
            const GridLookKeys::Number &w = keys.columnWidths[size_t(c)];
            auto *width = new QSpinBox;
            width->setObjectName(QLatin1String(w.key));
            width->setRange(w.min, w.max);
            m_widths.push_back(width);
            // value() gives an empty caption if the Form has fewer titles than there are widths.
            grid->addWidget(new QLabel(m_form.columnTitles.value(c)), c, 0);
            grid->addWidget(width, c, 1);
            // A column with no switch gets no check box; a column's switch is placed in the third
            // cell of its row.
            for (const GridLookKeys::Switch &k : keys.columnSwitches) {
                if (k.column != c)
                    continue;
                auto *off = new QCheckBox(QStringLiteral("OFF"));
                off->setObjectName(QLatin1String(k.key));
                // The check box is remembered with its field, so setLook and look() can map it
                // without searching the keys again.
                m_off.push_back({ off, k.field });
                grid->addWidget(off, c, 2);
            }
        }
        layout->addWidget(columns);
    }

    // Only grids whose keys ask for rounding get this group; otherwise m_rounding stays null and
    // setLook and look() skip it.
    if (keys.rounding) {
        auto *roundingBox = new QGroupBox(QStringLiteral("Zobrazení času"));
        // Id 0 is hundredths and id 1 thousandths of a second, as stored in
        // Ra_panelPITtimerounding.
        m_rounding = addChoices(
            this, roundingBox, { QStringLiteral("Na setiny sekund"), QStringLiteral("Na tisíciny sekund") });
        layout->addWidget(roundingBox);
    }

    auto *alignBox = new QGroupBox(m_form.alignmentTitle);
    m_alignment
        = addChoices(this, alignBox, { QStringLiteral("Vlevo"), QStringLiteral("Na střed"), QStringLiteral("Vpravo") });
    layout->addWidget(alignBox);

    auto *fontRow = new QHBoxLayout;
    auto *fontButton = new QPushButton(m_form.fontButton);
    m_sample = new QLabel(m_form.sample);
    m_sample->setMinimumWidth(120);
    fontRow->addWidget(fontButton);
    fontRow->addWidget(m_sample, 1);
    layout->addLayout(fontRow);

    auto *buttons = new QDialogButtonBox;
    // The reset button has the reset role, which neither accepts nor rejects, so the dialog stays
    // open after a reset.
    QPushButton *reset = buttons->addButton(m_form.resetButton, QDialogButtonBox::ResetRole);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Storno"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(m_colorButton, &QPushButton::clicked, this, &GridLookDialog::chooseColor);
    connect(fontButton, &QPushButton::clicked, this, &GridLookDialog::chooseFont);
    connect(reset, &QPushButton::clicked, this, &GridLookDialog::resetToDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void GridLookDialog::setLook(const GridLook &look)
{
    const GridLookKeys &keys = *m_form.keys;
    m_look = look;
    // Reads whichever field the keys point at; for the PIT panel that is its panel width.
    m_size->setValue(look.*keys.size.field);
    // The width of a column switched off is kept: switching it on again restores it.
    for (size_t c = 0; c < m_widths.size(); ++c)
        m_widths[c]->setValue(look.*keys.columnWidths[c].field);
    for (const OffSwitch &off : m_off)
        off.box->setChecked(look.*off.field);
    if (m_rounding)
        if (QAbstractButton *b = m_rounding->button(look.Ra_panelPITtimerounding))
            b->setChecked(true);
    // A stored alignment with no matching button checks nothing new.
    if (QAbstractButton *b = m_alignment->button(look.R_Grid_Alignment))
        b->setChecked(true);
    showSample();
}

GridLook GridLookDialog::look() const
{
    const GridLookKeys &keys = *m_form.keys;
    // Starting from the held look keeps the colour, the font and every field the dialog has no
    // control for.
    GridLook s = m_look;
    s.*keys.size.field = m_size->value();
    for (size_t c = 0; c < m_widths.size(); ++c)
        s.*keys.columnWidths[c].field = m_widths[c]->value();
    for (const OffSwitch &off : m_off)
        s.*off.field = off.box->isChecked();
    if (m_rounding)
        s.Ra_panelPITtimerounding = qMax(0, m_rounding->checkedId());
    s.R_Grid_Alignment = qMax(0, m_alignment->checkedId());
    return s;
}

void GridLookDialog::resetToDefaults()
{
    // The defaults come from the keys, so each form resets its own fields and colour.
    const GridLook d = m_form.keys->resetValues();
    setLook(d);
    // Emitted as chooseColor does, so the grid shows the reset colour at once, though the look is
    // stored only when the caller takes look().
    Q_EMIT colorChanged(d.col1_color);
}

void GridLookDialog::chooseColor()
{
    // The colour is held as a BGR integer and converted both ways; a cancelled colour dialog
    // returns an invalid colour and leaves the look unchanged.
    const QColor c = QColorDialog::getColor(colorFromBgr(m_look.col1_color), this);
    if (!c.isValid())
        return;
    m_look.col1_color = bgrFromColor(c);
    showSample();
    Q_EMIT colorChanged(m_look.col1_color);
}

void GridLookDialog::chooseFont()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_look.head.font, this);
    // ok is false when the font dialog is cancelled, and the font is then kept.
    if (!ok)
        return;
    m_look.head.font = f;
    showSample();
}

void GridLookDialog::showSample()
{
    // The colour is shown as the button's own background, and the chosen font on the sample text.
    m_colorButton->setStyleSheet(QStringLiteral("background: %1;").arg(colorFromBgr(m_look.col1_color).name()));
    m_sample->setFont(m_look.head.font);
}
