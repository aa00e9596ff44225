/*
 * Builds the track settings page as three columns of group boxes and binds every input widget to
 * one member of TrackManager's edited buffer. The field helpers give each widget a change handler
 * that writes the buffer, and they register a refresher lambda that copies the buffer back into
 * the widget. refresh() runs all refreshers with m_updating set, so the change signals fired by
 * those setValue/setText calls are ignored and never write back. refreshLabels() recomputes only
 * the derived texts and the visibility of the optional fields, so it can run after each keystroke
 * without disturbing the field being edited.
 */
#include "settings/ui/trackpage.h"

#include "common/drivername.h"
#include "common/fieldtext.h"

#include "common/paths.h"
#include "settings/ui/tfrekord.h"

#include "settings/trackmanager.h"
#include "settings/ui/drivernamedelegate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Auto-default is off so that, inside a dialog, none of these buttons becomes the default button
// that Enter presses.
QPushButton *makeButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// Shows computed values in bold and carries the given object name; nothing can edit it.
QLabel *makeValueLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// The groups must all exist before refresh() runs, because refreshLabels() dereferences the labels
// and containers that the create functions assign.
TrackPage::TrackPage(TrackManager &tracks, QWidget *parent)
    : QWidget(parent)
    , m_tracks(tracks)
{
    // Left column: track, race, duration, cool-down and minimum lap; middle column: record, price
    // and options; the drivers table forms the third column on its own.
    auto *columns = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(createTrackGroup());
    left->addWidget(createRaceGroup());
    left->addWidget(createDurationGroup());
    left->addWidget(createCoolDownGroup());
    left->addWidget(createMinimumLapGroup());
    left->addStretch();
    auto *middle = new QVBoxLayout;
    middle->addWidget(createRecordGroup());
    middle->addWidget(createPriceGroup());
    middle->addWidget(createOptionsGroup());
    middle->addStretch();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addWidget(createDriversGroup());

    // Any change of the edited track in the manager, such as another track chosen, added or
    // deleted, repaints the whole page.
    connect(&m_tracks, &TrackManager::editedTrackChanged, this, &TrackPage::refresh);
    refresh();
}

// Creates a spin box bound to an int member of TrackSettings through a pointer-to-member. QSpinBox
// clamps to min..max, so the buffer only receives values in that range from this field.
QSpinBox *TrackPage::intField(const char *key, int min, int max, int TrackSettings::*member)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(QLatin1String(key));
    spin->setRange(min, max);
    // A value counts when the field is left or stepped, so a message never interrupts typing.
    spin->setKeyboardTracking(false);
    // Also fires when a refresher sets the value; m_updating, set by refresh(), keeps that echo
    // from being written back.
    connect(spin, &QSpinBox::valueChanged, this, [this, member](int value) {
        if (m_updating)
            return;
        // Only the labels are redrawn, not the whole page, so the spin box the operator is using
        // keeps its focus and text.
        m_tracks.edited().*member = value;
        refreshLabels();
    });
    // Refreshers run in the order the fields were created.
    m_refreshers.append([this, spin, member] { spin->setValue(m_tracks.edited().*member); });
    return spin;
}

// The checkbox counterpart of intField: a toggle writes the bool member, and a refresher restores
// it from the buffer.
QCheckBox *TrackPage::boolField(const char *key, const QString &caption, bool TrackSettings::*member)
{
    auto *check = new QCheckBox(caption);
    check->setObjectName(QLatin1String(key));
    // The same m_updating guard as intField: setChecked from a refresher must not write back.
    connect(check, &QCheckBox::toggled, this, [this, member](bool on) {
        if (m_updating)
            return;
        m_tracks.edited().*member = on;
        refreshLabels();
    });
    m_refreshers.append([this, check, member] { check->setChecked(m_tracks.edited().*member); });
    return check;
}

// Qt calls slots in connection order, so intField's lambda has already stored the new value in the
// buffer when durationEdited reads the hours/minutes/seconds triple. The virtualDuration flag
// selects which triple is checked.
QSpinBox *TrackPage::durationField(const char *key, int max, int TrackSettings::*member, bool virtualDuration)
{
    QSpinBox *spin = intField(key, 0, max, member);
    connect(spin, &QSpinBox::valueChanged, this, [this, member, virtualDuration] {
        if (!m_updating)
            durationEdited(member, virtualDuration);
    });
    return spin;
}

// The combo box is editable but never inserts typed text (NoInsert), so its items come only from
// TrackManager::trackList(). Typed names are limited to 20 characters, and completion is
// case-sensitive.
QGroupBox *TrackPage::createTrackGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Trať"));
    auto *layout = new QGridLayout(group);
    m_trackBox = new QComboBox;
    m_trackBox->setObjectName(QStringLiteral("CB_trate"));
    m_trackBox->setEditable(true);
    m_trackBox->setInsertPolicy(QComboBox::NoInsert);
    m_trackBox->lineEdit()->setMaxLength(20);
    m_trackBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_trackBox->setMinimumContentsLength(20);
    auto *newTrack = makeButton(QStringLiteral("Nová trať"), "b_nova_trat");
    auto *addTrack = makeButton(QStringLiteral("Přidat trať"), "b_pridat_trat");
    auto *deleteTrack = makeButton(QStringLiteral("Smazat trať"), "b_smazat_trat");
    layout->addWidget(m_trackBox, 0, 0, 1, 3);
    layout->addWidget(newTrack, 1, 0);
    layout->addWidget(addTrack, 1, 1);
    layout->addWidget(deleteTrack, 1, 2);

    // editTextChanged fires on each keystroke and on each selection. It also fires when
    // refreshTrackBox rebuilds the list, and trackBoxEdited ignores that case while m_updating is
    // set.
    connect(m_trackBox, &QComboBox::editTextChanged, this, &TrackPage::trackBoxEdited);
    connect(newTrack, &QPushButton::clicked, &m_tracks, &TrackManager::newTrack);
    // The text is passed as shown in the box, untrimmed.
    connect(addTrack, &QPushButton::clicked, this, [this] { m_tracks.addTrack(m_trackBox->currentText()); });
    connect(deleteTrack, &QPushButton::clicked, &m_tracks, &TrackManager::deleteTrack);
    return group;
}

// The laps spin box has two handlers: intField's handler stores kola, then lapsEdited validates
// the stored value. The lap length field is reached only through its refresher, so it needs no
// member.
QGroupBox *TrackPage::createRaceGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Závod"));
    auto *layout = new QGridLayout(group);
    m_laps = intField("kola", 0, 9999, &TrackSettings::kola);
    // Connected after intField's own handler, so kola already holds the new value when lapsEdited
    // reads it.
    connect(m_laps, &QSpinBox::valueChanged, this, [this] {
        if (!m_updating)
            lapsEdited();
    });
    m_distance = makeValueLabel("distance");
    layout->addWidget(new QLabel(QStringLiteral("Počet kol:")), 0, 0);
    layout->addWidget(m_laps, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Délka kola:")), 1, 0);
    layout->addWidget(intField("metry", 0, 999999, &TrackSettings::metry), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("m")), 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Délka závodu:")), 2, 0);
    layout->addWidget(m_distance, 2, 1, 1, 2);
    layout->setColumnStretch(3, 1);
    return group;
}

// The real race duration is three spin boxes (hours 0..23, minutes and seconds 0..59) plus quick
// buttons. Below them sit the option to print the virtual duration on reports and the virtual
// fields that this option shows.
QGroupBox *TrackPage::createDurationGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Doba závodu"));
    auto *layout = new QVBoxLayout(group);
    auto *fields = new QHBoxLayout;
    fields->addWidget(durationField("hodiny", 23, &TrackSettings::hodiny, false));
    fields->addWidget(new QLabel(QStringLiteral("hod")));
    fields->addWidget(durationField("minuty", 59, &TrackSettings::minuty, false));
    fields->addWidget(new QLabel(QStringLiteral("min")));
    fields->addWidget(durationField("sekundy", 59, &TrackSettings::sekundy, false));
    fields->addWidget(new QLabel(QStringLiteral("sek")));
    m_duration = makeValueLabel("duration");
    fields->addSpacing(8);
    fields->addWidget(m_duration);
    fields->addStretch();
    layout->addLayout(fields);

    auto *quick = new QHBoxLayout;
    auto *hour = makeButton(QStringLiteral("1 hodina"), "b_1hodina");
    auto *halfHour = makeButton(QStringLiteral("30 minut"), "b_30minut");
    auto *tenMinutes = makeButton(QStringLiteral("10 minut"), "b_10minut");
    quick->addWidget(hour);
    quick->addWidget(halfHour);
    quick->addWidget(tenMinutes);
    quick->addStretch();
    layout->addLayout(quick);
    // Each button replaces all three fields; for example, "30 minut" gives 0 h 30 min 0 s whatever
    // was there before.
    connect(hour, &QPushButton::clicked, this, [this] { setDuration(1, 0, 0); });
    connect(halfHour, &QPushButton::clicked, this, [this] { setDuration(0, 30, 0); });
    connect(tenMinutes, &QPushButton::clicked, this, [this] { setDuration(0, 10, 0); });

    // Toggling this also shows or hides the virtual duration row through refreshLabels.
    layout->addWidget(boolField("Ch_report_kamoflage", QStringLiteral("Na reportu tisknout virtuální dobu."),
        &TrackSettings::Ch_report_kamoflage));
    layout->addWidget(createVirtualDuration());
    return group;
}

// The virtual duration row sits in one container, so refreshLabels can hide all of it when
// Ch_report_kamoflage is off. Zero margins keep it aligned with the real duration fields above it.
QWidget *TrackPage::createVirtualDuration()
{
    m_virtualFields = new QWidget;
    m_virtualFields->setObjectName(QStringLiteral("virtualDurationFields"));
    auto *fields = new QHBoxLayout(m_virtualFields);
    fields->setContentsMargins(0, 0, 0, 0);
    auto *copy = makeButton(QStringLiteral("-->"), "b_kopie_doby");
    fields->addWidget(copy);
    fields->addWidget(new QLabel(QStringLiteral("Virtuální doba:")));
    fields->addWidget(durationField("hodiny_kamoflage", 23, &TrackSettings::hodiny_kamoflage, true));
    fields->addWidget(new QLabel(QStringLiteral("hod")));
    fields->addWidget(durationField("minuty_kamoflage", 59, &TrackSettings::minuty_kamoflage, true));
    fields->addWidget(new QLabel(QStringLiteral("min")));
    fields->addWidget(durationField("sekundy_kamoflage", 59, &TrackSettings::sekundy_kamoflage, true));
    fields->addWidget(new QLabel(QStringLiteral("sek")));
    m_virtualDuration = makeValueLabel("virtualDuration");
    fields->addWidget(m_virtualDuration);
    fields->addStretch();
    // A full refresh, not refreshLabels, because the virtual spin boxes themselves must show the
    // copied values.
    connect(copy, &QPushButton::clicked, this, [this] {
        m_tracks.copyDurationToVirtual();
        refresh();
    });
    return m_virtualFields;
}

// Cool-down after the race, as minutes (Ed_Prodleva_min) and seconds (Ed_Prodleva), each 0..59,
// with the combined text in a bold label.
QGroupBox *TrackPage::createCoolDownGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Dojezdová prodleva po skončení závodu:"));
    auto *layout = new QHBoxLayout(group);
    m_coolDown = makeValueLabel("coolDown");
    layout->addWidget(intField("Ed_Prodleva_min", 0, 59, &TrackSettings::Ed_Prodleva_min));
    layout->addWidget(new QLabel(QStringLiteral("min")));
    layout->addWidget(intField("Ed_Prodleva", 0, 59, &TrackSettings::Ed_Prodleva));
    layout->addWidget(new QLabel(QStringLiteral("sek")));
    layout->addSpacing(8);
    layout->addWidget(m_coolDown);
    layout->addStretch();
    return group;
}

// The threshold field (1..59 s) is shown only while the checkbox is on; refreshLabels toggles
// m_minimumLapFields.
QGroupBox *TrackPage::createMinimumLapGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Minimální čas kola"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(
        boolField("ch_kola_limit_ignore", QStringLiteral("Aktivovat"), &TrackSettings::ch_kola_limit_ignore));
    m_minimumLapFields = new QWidget;
    m_minimumLapFields->setObjectName(QStringLiteral("minimumLapFields"));
    auto *fields = new QHBoxLayout(m_minimumLapFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("Kolo kratší než")));
    fields->addWidget(intField("ed_spodni_limit_kola", 1, 59, &TrackSettings::ed_spodni_limit_kola));
    fields->addWidget(new QLabel(QStringLiteral("s se ignoruje")));
    layout->addWidget(m_minimumLapFields);
    layout->addStretch();
    return group;
}

// The record, race number and holder are display-only copies of the buffer; only the lower limit
// for a new record (0..99 min, 0..59 s) is edited here. The record itself is changed in the
// TFrekord window.
QGroupBox *TrackPage::createRecordGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Rekord tratě"));
    auto *layout = new QGridLayout(group);
    m_record = makeValueLabel("rekord");
    m_recordNumber = makeValueLabel("cislo");
    m_recordHolder = makeValueLabel("jmeno");
    m_recordLimit = makeValueLabel("recordLimit");
    layout->addWidget(new QLabel(QStringLiteral("Rekord:")), 0, 0);
    layout->addWidget(m_record, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Závod číslo:")), 1, 0);
    layout->addWidget(m_recordNumber, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Držitel:")), 2, 0);
    layout->addWidget(m_recordHolder, 2, 1);
    auto *limit = new QHBoxLayout;
    limit->addWidget(intField("rekordLim_minuty", 0, 99, &TrackSettings::rekordLim_minuty));
    limit->addWidget(new QLabel(QStringLiteral("min")));
    limit->addWidget(intField("rekordLim_sekundy", 0, 59, &TrackSettings::rekordLim_sekundy));
    limit->addWidget(new QLabel(QStringLiteral("sek")));
    limit->addSpacing(8);
    limit->addWidget(m_recordLimit);
    limit->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Spodní limit nového rekordu:")), 3, 0);
    layout->addLayout(limit, 3, 1);
    auto *edit = makeButton(QStringLiteral("Úprava rekordu"), "b_uprava_rekordu");
    layout->addWidget(edit, 4, 0, 1, 2, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    connect(edit, &QPushButton::clicked, this, &TrackPage::openRecordEdit);
    return group;
}

// The Czech locale makes the field accept and show a decimal comma and digit grouping, up to 99
// 999 999,99 with two decimals. It has no step buttons, and Enter is handled by eventFilter.
QGroupBox *TrackPage::createPriceGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Cena 1 jízdy"));
    auto *layout = new QHBoxLayout(group);
    m_price = new QDoubleSpinBox;
    m_price->setObjectName(QStringLiteral("ED_cena"));
    m_price->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    m_price->setGroupSeparatorShown(true);
    m_price->setDecimals(2);
    m_price->setRange(0, 99999999.99);
    m_price->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_price->setAlignment(Qt::AlignRight);
    m_currency = new QComboBox;
    m_currency->setObjectName(QStringLiteral("mena"));
    // Index 0 is Kč and index 1 is EUR. The refresher maps every stored mena other than "EUR" to
    // Kč. That change is made under m_updating, so the buffer keeps its stored value until the
    // operator picks a currency.
    m_currency->addItems({ QStringLiteral("Kč"), QStringLiteral("EUR") });
    layout->addWidget(m_price, 1);
    layout->addWidget(m_currency);
    m_price->installEventFilter(this);
    m_currency->installEventFilter(this);

    // Keyboard tracking stays on for this field, so each keystroke stores the price at once.
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_updating)
            m_tracks.edited().ED_cena = value;
    });
    connect(m_currency, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!m_updating)
            m_tracks.edited().mena = text;
    });
    m_refreshers.append([this] {
        m_price->setValue(m_tracks.edited().ED_cena);
        m_currency->setCurrentIndex(m_tracks.edited().mena == QStringLiteral("EUR") ? 1 : 0);
    });
    return group;
}

// The free note, the choice of laps shown on the main screen, and two track options (name priority
// and running backup), one with a help button.
QGroupBox *TrackPage::createOptionsGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Další nastavení"));
    auto *layout = new QVBoxLayout(group);

    layout->addWidget(new QLabel(QStringLiteral("Poznámka:  ( netiskne se na reportu )")));
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("poznamka"));
    m_note->setMaxLength(30);
    layout->addWidget(m_note);
    // textEdited fires only for the operator's edits, never for setText, so this handler needs no
    // m_updating guard.
    connect(m_note, &QLineEdit::textEdited, this, [this](const QString &text) { m_tracks.edited().poznamka = text; });
    // setText moves the cursor to the end, so the text is replaced only when it really differs
    // from the buffer.
    m_refreshers.append([this] {
        if (m_note->text() != m_tracks.edited().poznamka)
            m_note->setText(m_tracks.edited().poznamka);
    });

    auto *shown = new QGroupBox(QStringLiteral("Zobrazení kol na hlavní obrazovce"));
    shown->setObjectName(QStringLiteral("ra_OnScreen_show_values"));
    auto *shownLayout = new QHBoxLayout(shown);
    m_showAll = new QRadioButton(QStringLiteral("Všechny"));
    m_showLastTen = new QRadioButton(QStringLiteral("Jen posledních 10"));
    shownLayout->addWidget(m_showAll);
    shownLayout->addWidget(m_showLastTen);
    shownLayout->addStretch();
    // The button ids 0 and 1 are the values stored in ra_OnScreen_show_values. idToggled also
    // fires for the button being unchecked, which the on test skips.
    auto *choice = new QButtonGroup(shown);
    choice->addButton(m_showAll, 0);
    choice->addButton(m_showLastTen, 1);
    connect(choice, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && !m_updating)
            m_tracks.edited().ra_OnScreen_show_values = id;
    });
    // Any stored value other than 1 shows "Všechny".
    m_refreshers.append(
        [this] { (m_tracks.edited().ra_OnScreen_show_values == 1 ? m_showLastTen : m_showAll)->setChecked(true); });
    layout->addWidget(shown);

    auto *priority = new QHBoxLayout;
    auto *priorityCheck = boolField("ch_defince_priorita",
        QStringLiteral("Trať s nastavenou prioritou vkládání jmén do jízd z traťové "
                       "tabulky jezdců."),
        &TrackSettings::ch_defince_priorita);
    auto *help = makeButton(QStringLiteral("?"), "b_priorita_help");
    // Width equal to the hinted height makes the "?" button square.
    help->setFixedWidth(help->sizeHint().height());
    priority->addWidget(priorityCheck);
    priority->addWidget(help);
    priority->addStretch();
    layout->addLayout(priority);
    connect(help, &QPushButton::clicked, this, [] { TrackManager::showPriorityHelp(); });

    layout->addWidget(boolField("ch_run_backup",
        QStringLiteral("Trať s průběžnou zálohou časů a automatickým obnovením při pádu "
                       "aplikace. "),
        &TrackSettings::ch_run_backup));
    return group;
}

// One row per kart, numbered 1..kKarts in the vertical header, so table row r holds the name of
// kart r+1. Every cell gets an item up front, so the refresher's item(row, 0) is never null.
QGroupBox *TrackPage::createDriversGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Jezdci definovaní přímo k trati "));
    auto *layout = new QVBoxLayout(group);
    m_drivers = new QTableWidget(TrackSettings::kKarts, 1);
    m_drivers->setObjectName(QStringLiteral("jezdci"));
    m_drivers->setHorizontalHeaderLabels({ QStringLiteral("Jméno jezdce") });
    QStringList karts;
    for (int k = 1; k <= TrackSettings::kKarts; ++k)
        karts.append(QString::number(k));
    m_drivers->setVerticalHeaderLabels(karts);
    m_drivers->horizontalHeader()->setStretchLastSection(true);
    m_drivers->verticalHeader()->setDefaultSectionSize(m_drivers->fontMetrics().height() + 6);
    m_drivers->setItemDelegate(new DriverNameDelegate(m_drivers));
    m_drivers->setMinimumWidth(240);
    for (int row = 0; row < TrackSettings::kKarts; ++row)
        m_drivers->setItem(row, 0, new QTableWidgetItem);
    layout->addWidget(m_drivers, 1);
    auto *clear = makeButton(QStringLiteral("Smazat všechny jezdce"), "b_smazat_jezdce");
    layout->addWidget(clear);

    // itemChanged also fires when a refresher or driverNameEdited calls setText; driverNameEdited
    // skips those calls through m_updating.
    connect(m_drivers, &QTableWidget::itemChanged, this, &TrackPage::driverNameEdited);
    connect(clear, &QPushButton::clicked, &m_tracks, &TrackManager::clearDriverNames);
    m_refreshers.append([this] {
        for (int row = 0; row < TrackSettings::kKarts; ++row)
            m_drivers->item(row, 0)->setText(m_tracks.edited().names[row]);
    });
    return group;
}

// Each keystroke in the track box asks the manager to choose the track of that name; list rebuilds
// during refresh() are ignored.
void TrackPage::trackBoxEdited(const QString &text)
{
    if (m_updating)
        return;
    m_tracks.chooseTrack(text);
}

// Reads kola as intField already stored it. When checkLaps returns true, the possibly adjusted
// count is stored and shown again. The signal blocker keeps that setValue from re-entering this
// method through valueChanged. The track is then marked changed in every case.
void TrackPage::lapsEdited()
{
    int laps = m_tracks.edited().kola;
    if (TrackManager::checkLaps(laps)) {
        m_tracks.edited().kola = laps;
        const QSignalBlocker block(m_laps);
        m_laps->setValue(laps);
    }
    m_tracks.markTrackChanged();
    refreshLabels();
}

// Works on the real or the virtual triple and finds which of the three was edited by comparing
// addresses. For example, member minuty_kamoflage with virtualDuration true matches minutes,
// giving Minutes. When checkDuration returns true the whole page is refreshed so the spin boxes
// show the triple as it now stands; otherwise only the labels are redrawn.
void TrackPage::durationEdited(int TrackSettings::*member, bool virtualDuration)
{
    TrackSettings &t = m_tracks.edited();
    int &hours = virtualDuration ? t.hodiny_kamoflage : t.hodiny;
    int &minutes = virtualDuration ? t.minuty_kamoflage : t.minuty;
    int &seconds = virtualDuration ? t.sekundy_kamoflage : t.sekundy;
    const TrackManager::DurationField field = (&(t.*member) == &hours) ? TrackManager::DurationField::Hours
        : (&(t.*member) == &minutes)                                   ? TrackManager::DurationField::Minutes
                                                                       : TrackManager::DurationField::Seconds;
    if (TrackManager::checkDuration(hours, minutes, seconds, field))
        refresh();
    else
        refreshLabels();
}

// Sets only the real duration and leaves the virtual one alone. It skips checkDuration and
// refreshes the whole page so the three spin boxes show the new values.
void TrackPage::setDuration(int hours, int minutes, int seconds)
{
    TrackSettings &t = m_tracks.edited();
    t.hodiny = hours;
    t.minuty = minutes;
    t.sekundy = seconds;
    refresh();
}

// The typed name is first cut to the delegate's maximum length. Setting the text back raises
// itemChanged again, so every revert is wrapped in m_updating to stop re-entry. checkDriverName
// takes the 1-based kart number (row 0 is kart 1); when it returns true, the buffer's name is
// written back into the cell.
void TrackPage::driverNameEdited(QTableWidgetItem *item)
{
    if (m_updating)
        return;
    const int row = item->row();
    const QString typed = lapora::cutToLength(item->text(), DriverNameDelegate::kMaxLength);
    if (!lapora::DriverName::acceptTyped(typed)) {
        // A comma would split the race's names text: the kart keeps its previous name.
        m_updating = true;
        item->setText(m_tracks.edited().names[row]);
        m_updating = false;
        return;
    }
    m_tracks.edited().names[row] = typed;
    if (m_tracks.checkDriverName(row + 1)) {
        m_updating = true;
        item->setText(m_tracks.edited().names[row]);
        m_updating = false;
    }
}

// The dialog lives on the stack and exec() blocks until it closes. Its recordReset signal is
// forwarded as this page's own signal for as long as the dialog exists.
void TrackPage::openRecordEdit()
{
    TFrekord dialog(m_tracks, Paths::programIni(), this);
    dialog.setWindowTitle(QStringLiteral("Nastavení rekordu"));
    connect(&dialog, &TFrekord::recordReset, this, &TrackPage::recordReset);
    dialog.exec();
}

// Installed on the price and currency fields only. Returning true consumes Enter, so neither
// widget handles it itself; every other event goes to the base class.
bool TrackPage::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the price or currency field moves to the next field, Shift+Enter to the previous.
    if ((watched == m_price || watched == m_currency) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the items only when they differ from the manager's list, because clear() also wipes the
// edit text. The typed text and cursor are saved and restored around the rebuild. The text is then
// checked against the buffer's name after trimming. For example, "Hala " being typed while the
// stored name is "Hala" is left alone, trailing blank included.
void TrackPage::refreshTrackBox()
{
    const QStringList list = m_tracks.trackList();
    QStringList shown;
    for (int i = 0; i < m_trackBox->count(); ++i)
        shown.append(m_trackBox->itemText(i));
    if (shown != list) {
        const QString text = m_trackBox->currentText();
        const int cursor = m_trackBox->lineEdit()->cursorPosition();
        m_trackBox->clear();
        m_trackBox->addItems(list);
        m_trackBox->setEditText(text);
        m_trackBox->lineEdit()->setCursorPosition(cursor);
    }
    // The name is stored trimmed; what the operator is typing (a blank between words) stays.
    if (m_trackBox->currentText().trimmed() != m_tracks.editedName())
        m_trackBox->setEditText(m_tracks.editedName());
    m_trackBox->setToolTip(TrackTexts::trackBoxHint(m_tracks.edited()));
}

// Touches only labels and visibility, never an input widget, so it can run after each edit without
// changing what the operator is typing.
void TrackPage::refreshLabels()
{
    const TrackSettings &t = m_tracks.edited();
    m_distance->setText(TrackTexts::distance(t));
    m_duration->setText(TrackTexts::duration(t));
    m_virtualDuration->setText(TrackTexts::virtualDuration(t));
    m_coolDown->setText(TrackTexts::coolDown(t));
    m_recordLimit->setText(TrackTexts::recordLimit(t));
    m_record->setText(t.recordText);
    m_recordNumber->setText(t.recordRaceNumber);
    m_recordHolder->setText(t.recordHolder);
    m_virtualFields->setVisible(t.Ch_report_kamoflage);
    m_minimumLapFields->setVisible(t.ch_kola_limit_ignore);
}

// Saves and restores m_updating rather than clearing it, so a refresh nested inside another
// refresh does not drop the outer guard early. refreshLabels runs after the restore because it
// writes nothing to the buffer.
void TrackPage::refresh()
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    refreshTrackBox();
    for (const auto &refresher : std::as_const(m_refreshers))
        refresher();
    m_updating = wasUpdating;
    refreshLabels();
}
