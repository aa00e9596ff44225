/*
 * Holds the main print window: the races of a chosen day on the left, the print settings and print
 * templates on the right. showSettings copies PrintSettings from m_center.printing() into the
 * controls under the m_showing guard. After that, every control change runs takeSettings, which
 * writes all controls back into the live settings at once, so prints use what is shown even before
 * saveSettings stores it. Print, preview, lap-sheet and export actions take the race id from
 * RaceDayList::selectedForPrint and report through the status label. The template panel's module
 * follows the number of columns.
 */
#include "print/ui/tftisk.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/timevalue.h"
#include "print/mainprint.h"
#include "print/ui/printcommands.h"
#include "print/ui/racedaylist.h"
#include "print/ui/templateeditor.h"
#include "print/ui/templatepanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Builds one radio button per label inside box, with ids 0, 1, ... in label order, so checkedId()
// is the setting value itself: for the rounding group "Na setiny" has id 0 and "Na tisíciny" id 1.
// The group is owned by owner, the layout by box.
QButtonGroup *radioGroup(QWidget *owner, QGroupBox *box, const QStringList &labels, bool horizontal = true)
{
    auto *group = new QButtonGroup(owner);
    QBoxLayout *layout = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = new QRadioButton(labels.at(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return group;
}

} // namespace

// Qt::Window makes this a separate top-level window even with a parent. The controls are filled
// from the settings before the race list loads.
TFTisk::TFTisk(PrintCommands &center, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_center(center)
{
    setObjectName(QStringLiteral("TFTisk"));
    setWindowTitle(QStringLiteral("Výsledky a časy ( hlavní tisk )"));
    createWidgets();
    showSettings();
    m_races->reload();
    resize(1250, 760);
}

void TFTisk::createWidgets()
{
    RaceArchive &archive = m_center.archive();
    // The lambda keeps a reference to the archive, so the archive must outlive the list;
    // activating a race previews it.
    m_races = new RaceDayList([&archive](const QDate &date) { return RaceHistory::racesOfDay(archive, date); });
    connect(m_races, &RaceDayList::raceActivated, this, &TFTisk::previewSelected);

    // Settings
    auto *settings = new QGroupBox(QStringLiteral("Nastavení tisku"));
    auto *form = new QFormLayout(settings);
    m_line1 = new QLineEdit;
    m_line1->setMaxLength(30);
    m_line2 = new QLineEdit;
    m_line2->setMaxLength(50);
    form->addRow(QStringLiteral("Text prvního řádku hlavičky:"), m_line1);
    form->addRow(QStringLiteral("Text druhého řádku hlavičky:"), m_line2);

    auto *typeBox = new QGroupBox(QStringLiteral("Typ tisku"));
    // Id 0 prints with the lap breakdown and id 1 without; the zero-lap group is shown only with
    // laps.
    m_type = radioGroup(this, typeBox, { QStringLiteral("S rozpisem kol"), QStringLiteral("Bez rozpisu kol") });
    m_zeroLapGroup = new QGroupBox(QStringLiteral("Tisk 0 kol"));
    m_zeroLap = radioGroup(this, m_zeroLapGroup, { QStringLiteral("ANO"), QStringLiteral("NE") });
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(typeBox);
    typeRow->addWidget(m_zeroLapGroup);
    form->addRow(typeRow);

    auto *columnsBox = new QGroupBox(QStringLiteral("Počet sloupců (kár) na stránku"));
    auto *columnsLayout = new QVBoxLayout(columnsBox);
    columnsLayout->addWidget(new QLabel(QStringLiteral("A4 na výšku               A4 na šířku")));
    m_columns = new QComboBox;
    // Combo index 0 to 9 stands for 5 to 14 columns, and the index itself is stored: index 4 is 9
    // columns on portrait A4, index 5 is 10 columns on landscape A4.
    for (int n = 5; n <= 14; ++n)
        m_columns->addItem(QStringLiteral("%1 %2").arg(n).arg(
            n <= 9 ? QStringLiteral("(A4 na výšku)") : QStringLiteral("(A4 na šířku)")));
    columnsLayout->addWidget(m_columns);
    auto *roundBox = new QGroupBox(QStringLiteral("Zaokrouhlení časů"));
    m_round = radioGroup(this, roundBox, { QStringLiteral("Na setiny"), QStringLiteral("Na tisíciny") });
    auto *columnsRow = new QHBoxLayout;
    columnsRow->addWidget(columnsBox);
    columnsRow->addWidget(roundBox);
    form->addRow(columnsRow);

    auto *orderBox = new QGroupBox(QStringLiteral("Pořadí sloupců"));
    m_order = radioGroup(
        this, orderBox, { QStringLiteral("Podle čísla káry"), QStringLiteral("Podle nejrychlejšího kola") });
    form->addRow(orderBox);

    m_distance = new QCheckBox(QStringLiteral("Tisknout ujetou dráhu"));
    m_record = new QCheckBox(QStringLiteral("Tisknout rekord tratě ->"));
    m_recordHere = new QCheckBox(QStringLiteral("Hlasit detekci nového v tisk. závodě"));
    auto *recordRow = new QHBoxLayout;
    recordRow->addWidget(m_record);
    recordRow->addWidget(m_recordHere);
    form->addRow(m_distance);
    form->addRow(recordRow);
    m_lapSheets = new QCheckBox(QStringLiteral("Po každém závodě uložit listy kol jezdců (PDF do složky tisk)"));
    form->addRow(m_lapSheets);
    m_nameLength = new QSpinBox;
    m_nameLength->setRange(5, 20);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_nameLength);
    lengthRow->addWidget(new QLabel(QStringLiteral("znaků  (def=8)")));
    lengthRow->addStretch();
    form->addRow(QStringLiteral("Zkrátit jméno jezdce na:"), lengthRow);

    m_advert = new QCheckBox(QStringLiteral("Tisknout reklamu na konci reportu "));
    m_advertText = new QPlainTextEdit;
    m_advertText->setPlaceholderText(
        QStringLiteral("Reklama pod čarou na konci reportu. Máte k dispozici 1000 znaků, rozmístění \r\n"
                       "řádků je na Vás. Pěčlivě volte měřítko tisku, pro optimální rozmístění na stránku"));
    m_advertText->setMaximumHeight(80);
    m_clearAdvert = new QPushButton(QStringLiteral("Smazání celého textu reklamy"));
    connect(m_clearAdvert, &QPushButton::clicked, m_advertText, &QPlainTextEdit::clear);
    // Cuts the text to kAdvertisingLength; setPlainText fires textChanged once more, but the text
    // then fits, so it stops there. The cursor is moved to the end because setPlainText resets it.
    connect(m_advertText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_advertText->toPlainText();
        if (text.size() > PrintSettings::kAdvertisingLength) {
            m_advertText->setPlainText(text.left(PrintSettings::kAdvertisingLength));
            m_advertText->moveCursor(QTextCursor::End);
        }
    });
    form->addRow(m_advert);
    form->addRow(m_advertText);
    form->addRow(m_clearAdvert);

    // Every control edits the print settings at once: the prints read them as they are shown.
    for (QButtonGroup *g : { m_type, m_round, m_zeroLap, m_order })
        connect(g, &QButtonGroup::idClicked, this, &TFTisk::takeSettings);
    for (QCheckBox *c : { m_advert, m_record, m_recordHere, m_distance, m_lapSheets })
        connect(c, &QCheckBox::toggled, this, &TFTisk::takeSettings);
    connect(m_columns, &QComboBox::currentIndexChanged, this, &TFTisk::takeSettings);
    connect(m_nameLength, &QSpinBox::valueChanged, this, &TFTisk::takeSettings);
    connect(m_line1, &QLineEdit::textEdited, this, &TFTisk::takeSettings);
    connect(m_line2, &QLineEdit::textEdited, this, &TFTisk::takeSettings);
    // This runs with the length check above, and takeSettings also cuts the stored text to the
    // same length.
    connect(m_advertText, &QPlainTextEdit::textChanged, this, &TFTisk::takeSettings);

    m_templates
        = new TemplatePanel(m_center.printing().templates(), QStringLiteral("Seznam parametrů v tiskových předlohách"));
    m_templates->setParameterList(QStringLiteral(
        "1 Parametr - Text prvního řádku hlavičky\n2 Parametr - Text druhého řádku hlavičky\n3 Parametr - Číslo "
        "závodu\n"
        "4 Parametr - Datum závodu\n5 Parametr - Název tratě\n6 Parametr - Počet kár v závodě\n7 Parametr - Délka 1 "
        "kola\n"
        "8 Parametr - Start závodu\n9 Parametr - Konec závodu\n10 Parametr - Doba trvání závodu\n11 Parametr - "
        "Stránka\n"
        "12 Parametr - Počet stránek\n13 Parametr - Záhlaví prvního sloupce, 14.. Parametr - záhlaví kár (jméno/kára)\n"
        "Za záhlavími kár: text reklamy, interní číslo závodu, rekord tratě, adresa stránky závodu na webu "
        "výsledků (pro QR kód), krátká adresa stránky\n"
        "Pole dat: Sloupec_0 (kolo / popis řádku), Sloupec_1 .. Sloupec_n (časy kár)"));
    // A template edit needs a selected race, whose prepared sections the editor shows; the
    // preparation runs without printing. A failure with an empty error text stays silent. After
    // the modal editor closes the panel reloads.
    connect(m_templates, &TemplatePanel::editRequested, this, [this](const TemplateStore::Row &row) {
        const QString raceId = m_races->selectedForPrint();
        if (raceId.isEmpty())
            return;
        QString error;
        const auto prepared = m_center.printing().prepareRace(
            raceId, m_center.printing().settings().withLaps(), false, false, 0, &error);
        if (!prepared) {
            if (!error.isEmpty())
                Prompt::message(error, QStringLiteral("Chyba tisku"), Prompt::Icon::Warning);
            return;
        }
        TemplateEditor editor(m_center.printing().templates(), row, prepared->sections, this);
        editor.exec();
        m_templates->reload();
    });

    auto *printButton = new QPushButton(QStringLiteral("&Tisk vybrané jízdy"));
    auto *previewButton = new QPushButton(QStringLiteral("&Náhled tisku vybrané jízdy"));
    auto *quickButton = new QPushButton(QStringLiteral("&Rychlý tisk poslední jízdy"));
    auto *sheetsButton = new QPushButton(QStringLiteral("Listy kol jezdců (PDF)"));
    auto *exportButton = new QPushButton(QStringLiteral("Export závodu (CSV, JSON)"));
    auto *saveButton = new QPushButton(QStringLiteral("&Uložit Nastavení"));
    auto *closeButton = new QPushButton(QStringLiteral("&Zavřít"));
    connect(printButton, &QPushButton::clicked, this, &TFTisk::printSelected);
    connect(previewButton, &QPushButton::clicked, this, &TFTisk::previewSelected);
    connect(quickButton, &QPushButton::clicked, this, &TFTisk::quickPrintLast);
    // Lap sheets and export report the center's last note in the status line only on success.
    connect(sheetsButton, &QPushButton::clicked, this, [this] {
        const QString id = m_races->selectedForPrint();
        if (!id.isEmpty() && m_center.writeLapSheets(id, this))
            showResult(m_center.lastNote());
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString id = m_races->selectedForPrint();
        if (!id.isEmpty() && m_center.exportRace(id, this))
            showResult(m_center.lastNote());
    });
    connect(saveButton, &QPushButton::clicked, this, &TFTisk::saveSettings);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_status = new QLabel;
    m_status->setWordWrap(true);
    // The status text can be selected with the mouse, for example to copy a file path from a note.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_races, 1);
    for (QPushButton *b : { printButton, previewButton, quickButton, sheetsButton, exportButton })
        leftLayout->addWidget(b);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(settings);
    rightLayout->addWidget(new QLabel(QStringLiteral("Tiskové předlohy:")));
    rightLayout->addWidget(m_templates, 1);

    auto *split = new QSplitter;
    split->addWidget(left);
    split->addWidget(right);
    // The right side gets the spare width; 380 and 900 are the start widths of the two sides.
    split->setStretchFactor(1, 3);
    split->setSizes({ 380, 900 });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(saveButton);
    bottom->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
}

// m_showing stays true while filling, because each setter fires signals that would run
// takeSettings and copy back a mix of old and new values. The stored radio values are used
// directly as button ids.
void TFTisk::showSettings()
{
    const PrintSettings s = m_center.printing().settings();
    // The controls are being filled: none of them may copy its half-set state back.
    m_showing = true;
    m_line1->setText(s.ED_LINE1);
    m_line2->setText(s.ED_LINE2);
    m_type->button(s.R_typ_tisku)->setChecked(true);
    m_zeroLap->button(s.R_tisk_0_kol)->setChecked(true);
    m_columns->setCurrentIndex(s.R_Pocet_sloupcu);
    m_round->button(s.R_Round)->setChecked(true);
    m_order->button(s.R_poradi_sloupcu)->setChecked(true);
    m_distance->setChecked(s.ch_draha);
    m_lapSheets->setChecked(s.ch_listy_kol);
    m_record->setChecked(s.ch_rekord);
    m_recordHere->setChecked(s.ch_rekord_ano);
    m_nameLength->setValue(s.ed_tisk_jezdec_lng);
    m_advert->setChecked(s.ch_reklama);
    m_advertText->setPlainText(s.M_zaver);
    m_advertText->setVisible(s.ch_reklama);
    m_clearAdvert->setVisible(s.ch_reklama);
    m_zeroLapGroup->setVisible(s.withLaps());
    // The template panel gets the module that MainPrint::module picks for the column count.
    m_templates->setModule(MainPrint::module(s.columns()));
    m_showing = false;
}

// Writes every control into the live settings through a reference, so no separate apply step
// exists. The old column value is kept so that the template module is only reset when the column
// count really changed, not on every keystroke.
void TFTisk::takeSettings()
{
    if (m_showing)
        return;
    PrintSettings &s = m_center.printing().settings();
    const int oldColumns = s.R_Pocet_sloupcu;
    s.ED_LINE1 = m_line1->text();
    s.ED_LINE2 = m_line2->text();
    s.R_typ_tisku = m_type->checkedId();
    s.R_tisk_0_kol = m_zeroLap->checkedId();
    s.R_Pocet_sloupcu = m_columns->currentIndex();
    s.R_Round = m_round->checkedId();
    s.R_poradi_sloupcu = m_order->checkedId();
    s.ch_draha = m_distance->isChecked();
    s.ch_listy_kol = m_lapSheets->isChecked();
    s.ch_rekord = m_record->isChecked();
    s.ch_rekord_ano = m_recordHere->isChecked();
    s.ed_tisk_jezdec_lng = m_nameLength->value();
    s.ch_reklama = m_advert->isChecked();
    // Cut again here because takeSettings also runs from signals other than the text edit.
    s.M_zaver = m_advertText->toPlainText().left(PrintSettings::kAdvertisingLength);
    m_advertText->setVisible(s.ch_reklama);
    m_clearAdvert->setVisible(s.ch_reklama);
    m_zeroLapGroup->setVisible(s.withLaps());
    if (oldColumns != s.R_Pocet_sloupcu)
        m_templates->setModule(MainPrint::module(s.columns()));
}

// Takes the controls first so the latest values are stored; a failure gives an error prompt,
// success a status line.
void TFTisk::saveSettings()
{
    takeSettings();
    QString error;
    if (!m_center.printing().saveSettings(&error))
        Prompt::message(QStringLiteral("Nastavení tisku se nepodařilo uložit: ") + error, QStringLiteral("Chyba"),
            Prompt::Icon::Error);
    else
        showResult(QStringLiteral("Nastavení tisku uloženo."));
}

void TFTisk::showResult(const QString &text)
{
    m_status->setText(text);
}

void TFTisk::printSelected()
{
    const QString id = m_races->selectedForPrint();
    if (id.isEmpty())
        return;
    // Prints with the current lap-detail setting and shows the note, empty or not, in the status
    // line.
    const PrintOutput::Result r = m_center.printRace(id, m_center.printing().settings().withLaps(), false, true);
    showResult(r.note);
}

void TFTisk::previewSelected()
{
    const QString id = m_races->selectedForPrint();
    if (id.isEmpty())
        return;
    // Previews with the template selected in the panel; the result is not used.
    m_center.printRace(id, m_center.printing().settings().withLaps(), false, false, m_templates->selectedCounter());
}

void TFTisk::quickPrintLast()
{
    // Switches the list to today before reading it, so the print always comes from today's races,
    // whatever day was shown.
    m_races->setDate(lapora::toQDate(Clock::now()));
    const auto &rows = m_races->rows();
    // With no races today a message is shown and nothing prints.
    if (rows.isEmpty()) {
        Prompt::message(QStringLiteral("Dnes ještě nebyla uskutečněna žádná jízda, zvolte jiný den"),
            QStringLiteral("Data nenalezena"), Prompt::Icon::Information);
        return;
    }
    // Prints the last row of today's list.
    const PrintOutput::Result r
        = m_center.printRace(rows.last().raceId, m_center.printing().settings().withLaps(), false, true);
    showResult(r.note);
}
