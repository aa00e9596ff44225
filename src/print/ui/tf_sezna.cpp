/*
 * Browses the stored races of one month, optionally narrowed to a day or to a driver's name, and
 * acts on the race picked in the list. The year, month and day controls and the search box all end
 * in loadRaceList, which refills RaceListModel from RaceHistory::races for the month table named
 * by monthTable(). A click on a single row runs showDetails, which fills the participants, counts,
 * m_namesText and the race's audit-trail changes. Action buttons take the race id either from
 * selectedHistoryRace, which prompts when zero or several rows are selected, or from the silent
 * selectedRaceExactlyOne, and pass it to PrintCommands. The event filter empties the detail pane
 * on a key press or wheel turn over the list, so details are refreshed again by a click or by the
 * actions that call showDetails.
 */
#include "print/ui/tf_sezna.h"

#include "common/clock.h"
#include "common/drivername.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/ui/drivernamesdialog.h"
#include "definitions/nameclipboard.h"
#include "journal/ui/recomputedialog.h"
#include "print/ui/auditlogdialog.h"
#include "print/ui/printcommands.h"
#include "print/ui/racedaylist.h"
#include "print/ui/templatepanel.h"
#include "store/audittrail.h"
#include "store/racearchive.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

// Sets the filters to today's date with their signals blocked, so that setting them does not start
// rebuildDays and loadRaceList once per control; the constructor then runs both once itself.
TF_sezna::TF_sezna(PrintCommands &center, QWidget *parent)
    : QDialog(parent)
    , m_center(center)
{
    setObjectName(QStringLiteral("TF_sezna"));
    setWindowTitle(QStringLiteral("Historie závodů"));
    createWidgets();
    const QDate today = lapora::toQDate(Clock::now());
    {
        const QSignalBlocker b1(m_year), b2(m_month);
        // The clamp keeps the year inside the spin box range set in createWidgets, for example a
        // clock year of 2101 becomes 2099.
        m_year->setValue(std::clamp(today.year(), 2002, 2099));
        // Month indexes start at zero: March (3) selects index 2.
        m_month->setCurrentIndex(today.month() - 1);
    }
    rebuildDays();
    loadRaceList(Trigger::Shown);
    resize(1100, 680);
}

void TF_sezna::createWidgets()
{
    auto *heading = new QLabel(QStringLiteral("Procházení historie závodů "));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);

    m_year = new QSpinBox;
    m_year->setRange(2002, 2099);
    m_month = new QComboBox;
    m_month->addItems(RaceHistory::monthNames());
    m_day = new QComboBox;
    connect(m_year, &QSpinBox::valueChanged, this, [this] {
        // The day list stays; the day goes back to the whole month.
        const QSignalBlocker b(m_day);
        rebuildDays();
        loadRaceList(Trigger::YearOrMonth);
    });
    // rebuildDays resets the day to index 0, and a YearOrMonth load ignores the day anyway, so a
    // new month always lists the whole month.
    connect(m_month, &QComboBox::currentIndexChanged, this, [this] {
        rebuildDays();
        loadRaceList(Trigger::YearOrMonth);
    });
    // Index 0 of the day list means the whole month; loadRaceList reads any other index as the day
    // number.
    connect(m_day, &QComboBox::currentIndexChanged, this, [this] { loadRaceList(Trigger::Day); });

    m_search = new QLineEdit;
    auto *searchButton = new QPushButton(QStringLiteral("Hledat"));
    connect(searchButton, &QPushButton::clicked, this, [this] {
        // An empty or whitespace-only search does nothing, so the current rows stay.
        if (!m_search->text().trimmed().isEmpty())
            loadRaceList(Trigger::Search);
    });
    // Enter in the search box goes through the button, so it gets the same empty-text check.
    connect(m_search, &QLineEdit::returnPressed, searchButton, &QPushButton::click);
    auto *searchBox = new QGroupBox(QStringLiteral("Hledat dle názvu jezdce"));
    auto *searchLayout = new QHBoxLayout(searchBox);
    searchLayout->addWidget(m_search);
    searchLayout->addWidget(searchButton);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Rok:")));
    filter->addWidget(m_year);
    filter->addWidget(new QLabel(QStringLiteral("Měsíc:")));
    filter->addWidget(m_month);
    filter->addWidget(new QLabel(QStringLiteral("Den:")));
    filter->addWidget(m_day);
    filter->addWidget(searchBox, 1);

    m_model = new RaceListModel(RaceListModel::Columns::History, this);
    m_races = new QTableView;
    m_races->setModel(m_model);
    m_races->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected, which is why the actions check the selection count before
    // taking an id.
    m_races->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_races->verticalHeader()->hide();
    m_races->horizontalHeader()->setStretchLastSection(true);
    // Key presses arrive at the view but wheel events at its viewport, so the filter watches both;
    // the viewport pointer is kept only to compare it in eventFilter.
    m_races->installEventFilter(this);
    m_racesViewport = m_races->viewport();
    m_racesViewport->installEventFilter(this);
    // With more than one row selected, showDetails finds no single race and leaves the details
    // empty.
    connect(m_races, &QTableView::clicked, this, &TF_sezna::showDetails);
    connect(m_races, &QTableView::doubleClicked, this, &TF_sezna::previewSelected);
    m_found = new QLabel;

    m_track = new QLabel;
    m_kartCount = new QLabel;
    m_namedCount = new QLabel;
    m_karts = new QTableWidget(0, 2);
    m_karts->setHorizontalHeaderLabels({ QStringLiteral("Kára"), QStringLiteral("Jméno jezdce") });
    m_karts->verticalHeader()->hide();
    m_karts->horizontalHeader()->setStretchLastSection(true);
    // The participant table only shows data; names are changed through editNames.
    m_karts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *details = new QGroupBox(QStringLiteral("Zúčastněné káry v závodě"));
    auto *detailsLayout = new QVBoxLayout(details);
    auto *trackRow = new QHBoxLayout;
    trackRow->addWidget(new QLabel(QStringLiteral("Trať:")));
    trackRow->addWidget(m_track, 1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Počet kár v závodě:")));
    countRow->addWidget(m_kartCount, 1);
    detailsLayout->addLayout(trackRow);
    detailsLayout->addLayout(countRow);
    detailsLayout->addWidget(m_karts, 1);
    detailsLayout->addWidget(m_namedCount);

    m_best = new QPushButton(QStringLiteral("Ukaž nejlepší čas"));
    m_best->setToolTip(QStringLiteral("Zjistí nejrychlejší čas v označeném závodě"));
    auto *edit = new QPushButton(QStringLiteral("Editace jezdců v uloženém závodě"));
    edit->setToolTip(QStringLiteral("Oprava jmen jezdců v již uloženém závodě."));
    auto *copy = new QPushButton(QStringLiteral("Kopírovat jezdce do schránky"));
    copy->setToolTip(
        QStringLiteral("Tato funkce zkopíruje jména jezdců do schránky, pro použití například v definicích pro "
                       "budoucí závody. "));
    auto *print = new QPushButton(QStringLiteral("Tisk vybraného"));
    print->setToolTip(QStringLiteral("Vytiskne označený závod dle specifikací automatického tisku."));
    auto *preview = new QPushButton(QStringLiteral("Náhled vybraného"));
    preview->setToolTip(QStringLiteral("Zobrazí náhled výsledků označeného závodu."));
    auto *sheets = new QPushButton(QStringLiteral("Listy kol jezdců (PDF)"));
    sheets->setToolTip(QStringLiteral("Pro každého jezdce jedna stránka: jeho kola, rychlosti, pořadí a graf."));
    auto *exportButton = new QPushButton(QStringLiteral("Export (CSV, JSON)"));
    auto *recompute = new QPushButton(QStringLiteral("Přepočítat z deníku"));
    recompute->setObjectName(QStringLiteral("recomputeFromJournal"));
    recompute->setToolTip(QStringLiteral("Spočítá označený závod znovu z deníku průjezdů s jiným minimálním časem "
                                         "kola nebo počtem kol, ukáže rozdíly a na přání uloží novou revizi."));
    connect(recompute, &QPushButton::clicked, this, &TF_sezna::recomputeSelected);
    auto *allChanges = new QPushButton(QStringLiteral("Všechny ruční změny"));
    allChanges->setToolTip(
        QStringLiteral("Poslední ruční změny všech závodů, tabulek TOP 10 a rekordů tratí: kdy, co, původně a nově."));
    connect(allChanges, &QPushButton::clicked, this, &TF_sezna::showAllChanges);
    auto *close = new QPushButton(QStringLiteral("&Zavřít"));
    connect(m_best, &QPushButton::clicked, this, &TF_sezna::showBestTime);
    connect(edit, &QPushButton::clicked, this, &TF_sezna::editNames);
    connect(copy, &QPushButton::clicked, this, &TF_sezna::copyNames);
    connect(print, &QPushButton::clicked, this, &TF_sezna::printSelected);
    connect(preview, &QPushButton::clicked, this, &TF_sezna::previewSelected);
    // selectedHistoryRace has already explained any bad selection, so an empty id just ends the
    // action; on success the center's last note is shown.
    connect(sheets, &QPushButton::clicked, this, [this] {
        const QString id = selectedHistoryRace();
        if (!id.isEmpty() && m_center.writeLapSheets(id, this))
            Prompt::message(m_center.lastNote(), QStringLiteral("Dokončeno."), Prompt::Icon::Information);
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString id = selectedHistoryRace();
        if (!id.isEmpty() && m_center.exportRace(id, this))
            Prompt::message(m_center.lastNote(), QStringLiteral("Dokončeno."), Prompt::Icon::Information);
    });
    // Closing rejects the dialog, the same as Escape in keyPressEvent.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : { m_best, edit, copy, print, preview, sheets, exportButton, recompute, allChanges })
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);

    m_changesTitle = new QLabel(QStringLiteral("Ruční změny závodu:"));
    // The table is built and later filled by AuditLogDialog with the same false flag in
    // createTable and fill.
    m_changes = AuditLogDialog::createTable(false);
    m_changes->setToolTip(QStringLiteral("Opravy a vložení kol, opravy jmen a jiné ruční změny označeného závodu."));

    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(m_races, 3);
    auto *foundRow = new QHBoxLayout;
    foundRow->addWidget(new QLabel(QStringLiteral("Nalezeno závodů:")));
    foundRow->addWidget(m_found, 1);
    listColumn->addLayout(foundRow);
    listColumn->addWidget(m_changesTitle);
    listColumn->addWidget(m_changes, 2);

    auto *body = new QHBoxLayout;
    body->addLayout(listColumn, 3);
    body->addWidget(details, 2);
    body->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(filter);
    layout->addLayout(body, 1);
}

// The day combo is blocked while refilled, so clearing and adding items does not fire a Day load
// for a half-built list. Index 0 is selected again, which loadRaceList treats as the whole month.
void TF_sezna::rebuildDays()
{
    const QSignalBlocker b(m_day);
    m_day->clear();
    m_day->addItems(RaceHistory::dayList(m_year->value(), m_month->currentIndex() + 1));
    m_day->setCurrentIndex(0);
}

// Builds the month table name from the two-digit year and month, for example year 2024 and March
// (index 2) give "data2403", and 2005 gives "data05..".
QString TF_sezna::monthTable() const
{
    return QStringLiteral("data%1%2")
        .arg(m_year->value() % 100, 2, 10, QLatin1Char('0'))
        .arg(m_month->currentIndex() + 1, 2, 10, QLatin1Char('0'));
}

void TF_sezna::loadRaceList(Trigger trigger)
{
    // The rows are about to be replaced, so the details of the old selection are dropped first.
    clearDetails();
    // Only a search keeps its text; any other load empties the box so it shows no filter that is
    // not applied.
    if (trigger != Trigger::Search)
        m_search->clear();
    // A day is used only for Day and Search loads and only when an index above 0 is chosen; the
    // index is the day number, so index 15 gives the 15th. Shown and YearOrMonth loads pass an
    // invalid QDate and list the whole month.
    const QDate day = m_day->currentIndex() > 0 && trigger != Trigger::YearOrMonth && trigger != Trigger::Shown
        ? QDate(m_year->value(), m_month->currentIndex() + 1, m_day->currentIndex())
        : QDate();
    // Engine errors while the list loads are ignored: the list shows what could be read.
    QString error;
    // The search text goes to RaceHistory::races untrimmed and only for a Search load.
    m_model->setRows(RaceHistory::races(
        m_center.archive(), monthTable(), day, trigger == Trigger::Search ? m_search->text() : QString(), &error));
    m_found->setText(QString::number(m_model->rowCount()));
}

// Also empties m_namesText, which copyNames uses to tell whether the details must be loaded again,
// and disables the best-time button until showDetails succeeds again.
void TF_sezna::clearDetails()
{
    m_karts->setRowCount(0);
    m_track->clear();
    m_kartCount->clear();
    m_namedCount->clear();
    m_namesText.clear();
    m_best->setEnabled(false);
    m_changes->setRowCount(0);
    m_changesTitle->setText(QStringLiteral("Ruční změny závodu:"));
}

// The title shows the race id with the number of entries, or with the error text when the audit
// trail could not be read; the table is filled with whatever list came back.
void TF_sezna::showChanges(const QString &raceId)
{
    QString error;
    const QList<AuditEntry> entries = AuditTrail::forRace(m_center.archive().database().database(), raceId, &error);
    m_changesTitle->setText(error.isEmpty()
            ? QStringLiteral("Ruční změny závodu %1: %2").arg(raceId).arg(entries.size())
            : QStringLiteral("Ruční změny závodu %1 nelze načíst: %2").arg(raceId, error));
    AuditLogDialog::fill(m_changes, entries, false);
}

// Asks AuditTrail::latest for up to kAllChangesShown (1000) entries over all races and records; a
// database error is shown and no dialog opens.
void TF_sezna::showAllChanges()
{
    QString error;
    const QList<AuditEntry> entries
        = AuditTrail::latest(m_center.archive().database().database(), kAllChangesShown, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, QStringLiteral("Chyba databáze"), Prompt::Icon::Error);
        return;
    }
    AuditLogDialog dialog(entries, this);
    dialog.exec();
}

// The silent variant of selectedHistoryRace: zero or several selected rows give an empty id with
// no prompt. The view's row number indexes m_model->rows() directly, since the view shows the
// model without a proxy.
QString TF_sezna::selectedRaceExactlyOne() const
{
    const QModelIndexList rows = m_races->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return QString();
    return m_model->rows().at(rows.first().row()).raceId;
}

// Clears first, so a skipped or failed load leaves an empty pane. Nothing loads without exactly
// one selected row or when the current month's table file is missing.
void TF_sezna::showDetails()
{
    clearDetails();
    const QString id = selectedRaceExactlyOne();
    if (id.isEmpty() || !m_center.archive().tableFileExists(monthTable()))
        return;
    RaceHistory::Details d;
    QString error;
    if (!RaceHistory::details(m_center.archive(), monthTable(), id, &d, &error)) {
        Prompt::message(error, QStringLiteral("Chyba databáze"), Prompt::Icon::Error);
        return;
    }
    m_namesText = d.namesText;
    m_track->setText(d.trackName);
    // The cast narrows the list size to the int that setRowCount takes.
    m_karts->setRowCount(int(d.karts.size()));
    for (int i = 0; i < d.karts.size(); ++i) {
        m_karts->setItem(i, 0, new QTableWidgetItem(QString::number(d.karts.at(i).kart)));
        m_karts->setItem(i, 1, new QTableWidgetItem(d.karts.at(i).name));
    }
    m_kartCount->setText(QString::number(d.karts.size()));
    m_namedCount->setText(QStringLiteral("Pojmenovaných jezdců: %1").arg(d.namedCount));
    // The best-time button is enabled only here, after the details loaded.
    m_best->setEnabled(true);
    showChanges(id);
}

// Uses the same guards as showDetails; a database error is reported, and an empty text from
// fastestLapText shows nothing.
void TF_sezna::showBestTime()
{
    const QString id = selectedRaceExactlyOne();
    if (id.isEmpty() || !m_center.archive().tableFileExists(monthTable()))
        return;
    QString error;
    const RaceHistory::FastestLap best = RaceHistory::fastestLap(m_center.archive(), monthTable(), id, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, QStringLiteral("Chyba databáze"), Prompt::Icon::Error);
        return;
    }
    const QString text = RaceHistory::fastestLapText(best);
    if (!text.isEmpty())
        Prompt::message(text, QStringLiteral("Informace"), Prompt::Icon::None);
}

// Checks for two or more rows before checking for none, and explains each refusal with a prompt
// before returning an empty id.
QString TF_sezna::selectedHistoryRace() const
{
    const QModelIndexList rows = m_races->selectionModel()->selectedRows();
    if (rows.size() >= 2) {
        Prompt::message(
            QStringLiteral("Můžete označit jen jeden řádek!!"), QStringLiteral("Pozor"), Prompt::Icon::Information);
        return QString();
    }
    if (rows.isEmpty()) {
        Prompt::message(
            QStringLiteral("Musíte označit nějaký řádek!!"), QStringLiteral("Pozor"), Prompt::Icon::Information);
        return QString();
    }
    return m_model->rows().at(rows.first().row()).raceId;
}

void TF_sezna::copyNames()
{
    const QString id = selectedRaceExactlyOne();
    if (id.isEmpty()) {
        Prompt::message(QStringLiteral("Označte prosím nějaký závod v tabulce pro kopírování jezdců!"),
            QStringLiteral("Závod není vybrán!"), Prompt::Icon::Warning);
        return;
    }
    // The names are loaded again when the details were cleared, for example after a key press in
    // the list.
    if (m_namesText.isEmpty())
        showDetails();
    // With no name clipboard nothing is copied, but the message below still shows.
    if (NameClipboard *clipboard = m_center.nameClipboard())
        clipboard->setText(m_namesText);
    int named = 0;
    // Counts only non-empty names, so a names list of "A", "" and "B" reports 2 drivers.
    for (const QString &name : lapora::DriverName::namesFromText(m_namesText))
        named += !name.isEmpty();
    Prompt::message(
        QStringLiteral("Do schránky bylo zkopírováno: ") + QString::number(named) + QStringLiteral(" jezdců"),
        QStringLiteral("Dokončeno."), Prompt::Icon::Information);
}

// Edits the stored names after a confirmation. The race is loaded from the month table that holds
// its id, not from the month picked in the filter.
void TF_sezna::editNames()
{
    const QModelIndexList rows = m_races->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        Prompt::message(QStringLiteral("Označte prosím závod v tabulce pro zpětnou editaci jezdců!"),
            QStringLiteral("Závod není vybrán!"), Prompt::Icon::Warning);
        return;
    }
    const RaceHistory::RaceRow race = m_model->rows().at(rows.first().row());
    if (Prompt::question(QStringLiteral("Opravdu chcete editovat jezdce v uloženém závodě s číslem ")
                + QString::number(race.raceNumber) + QStringLiteral(" a interním číslem: ") + race.raceId
                + QStringLiteral(" ?"),
            QStringLiteral("Pokračovat v editaci ?"))
        == Prompt::Button::No)
        return;
    RaceArchive::StoredRace stored;
    QString error;
    if (!m_center.archive().loadRace(race.raceId, m_center.archive().monthTableHolding(race.raceId), &stored, &error)) {
        Prompt::message(error, QStringLiteral("Chyba databáze"), Prompt::Icon::Error);
        return;
    }
    DriverNamesDialog dialog(QString(), lapora::DriverName::namesFromText(stored.driverNames), this);
    dialog.setWindowTitle(QStringLiteral("Názvy jezdců"));
    // The heading is the first QLabel child that findChild returns.
    if (auto *heading = dialog.findChild<QLabel *>())
        heading->setText(QStringLiteral("Zpětná editace pro závod: ") + race.raceId);
    // A successful write is reported to the center with noteStoredRaceChanged; a failed one only
    // shows the error.
    if (dialog.exec() == QDialog::Accepted) {
        if (!m_center.archive().updateStoredDriverNames(
                race.raceId, lapora::DriverName::namesText(dialog.names()), &error))
            Prompt::message(error, QStringLiteral("Chyba databáze"), Prompt::Icon::Error);
        else
            m_center.noteStoredRaceChanged(race.raceId);
    }
    // Runs after every path past the confirmation, so the pane shows the names as now stored.
    showDetails();
}

void TF_sezna::recomputeSelected()
{
    const QString id = selectedHistoryRace();
    if (id.isEmpty())
        return;
    if (m_center.raceRunning()) {
        // The replay runs the race engine's clock of its own for a while: not during a race.
        Prompt::message(QStringLiteral("Přepočet z deníku je možný, až když neběží žádný závod."),
            QStringLiteral("Přepočítat z deníku"), Prompt::Icon::Information);
        return;
    }
    // The dialog replays the journal at Paths::journal() for the race; each revision it stores is
    // reported to the center through raceStored.
    RecomputeDialog dialog(m_center.archive(), Paths::journal(), id, this);
    connect(&dialog, &RecomputeDialog::raceStored, this,
        [this](const QString &raceId) { m_center.noteStoredRaceChanged(raceId); });
    dialog.exec();
    // The details are reloaded only when a revision was stored.
    if (dialog.stored())
        showDetails();
}

// Prints with the lap-detail choice of the current print settings; a non-empty result note is
// shown.
void TF_sezna::printSelected()
{
    const QString id = selectedHistoryRace();
    if (id.isEmpty())
        return;
    const PrintOutput::Result r = m_center.printRace(id, m_center.printing().settings().withLaps(), false, true);
    if (!r.note.isEmpty())
        Prompt::message(r.note, QStringLiteral("Tisk"), Prompt::Icon::Information);
}

void TF_sezna::previewSelected()
{
    const QString id = selectedHistoryRace();
    if (id.isEmpty())
        return;
    // Unlike printSelected, the second argument is always true, and the main template selected in
    // the center is passed; the result is not used.
    m_center.printRace(id, true, false, false, m_center.selectedMainTemplate());
}

void TF_sezna::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_sezna::eventFilter(QObject *watched, QEvent *event)
{
    // A key in the race list or a turn of the wheel over it clears the details.
    if ((event->type() == QEvent::KeyPress && watched == m_races)
        || (event->type() == QEvent::Wheel && watched == m_racesViewport))
        clearDetails();
    // The filter only clears details and leaves the event to the base class.
    return QDialog::eventFilter(watched, event);
}
