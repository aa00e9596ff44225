/*
 * Implements the TOP 10 settings page. It edits two program settings and previews, edits, deletes
 * and prints the stored TOP 10 rows of a chosen track. The page never changes the settings it
 * holds by const reference: each change is emitted through edited() as a modified copy. m_updating
 * marks changes the page makes to its own widgets, so their signals neither emit edits nor reload
 * the grid twice. Ticking the preview runs fillTracks, then trackChosen, then reloadGrid, which
 * caches the store's rows in m_rows. Edit and delete map the selected grid row to m_rows, change
 * the store by the entry's Pocitadlo, notify Top10Services with the entry's track and reload.
 */
#include "store/ui/top10page.h"

#include "common/clock.h"
#include "common/drivername.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/timetext.h"
#include "settings/programsettings.h"
#include "settings/trackmanager.h"
#include "settings/trackrecordrule.h"
#include "store/top10services.h"
#include "store/top10store.h"
#include "store/ui/tfeditjmenotop10.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace lapora;

namespace {

// Shared title for the warnings shown when not exactly one row is selected.
const QString kInvalidChoice = QStringLiteral("Neplatný výběr!");

// The order must match the header labels and the cell list built in reloadGrid. ColumnCount is the
// number of columns.
enum Column { Rank, Name, Kart, Time, Date, Race, Age, ColumnCount };

// Day, month and four-digit year with leading zeros, separated by dots.
QString dateText(DateTimeMs value)
{
    return toQDate(value).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

Top10Page::Top10Page(
    const ProgramSettings &settings, TrackManager &tracks, Top10Store &store, Top10Services &services, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_tracks(tracks)
    , m_store(store)
    , m_services(services)
{
    setObjectName(QStringLiteral("top10Page"));
    // The default asker runs the name dialog modally. It returns false on cancel and fills name
    // only when the dialog was accepted.
    m_askName = [this](const Top10Slot &entry, QString &name) {
        TFEditJmenoTOP10 dialog(entry, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.name();
        return true;
    };
    // The default opener hands the printed file to the system's default application as a local
    // file URL.
    m_openFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // The widgets must exist before they are connected. refresh() then loads the settings under
    // m_updating, so construction emits no edited().
    createWidgets();
    connectWidgets();
    refresh();
}

void Top10Page::createWidgets()
{
    auto *layout = new QVBoxLayout(this);

    auto *options = new QGroupBox(QStringLiteral("Nastavení TOP 10"));
    auto *optionsLayout = new QVBoxLayout(options);
    m_auto = new QCheckBox(QStringLiteral("Automaticky přidávat nové záznamy na konci každého platného závodu."));
    m_auto->setObjectName(QStringLiteral("ch_top10_auto"));
    optionsLayout->addWidget(m_auto);
    m_autoDetails = new QWidget;
    m_autoDetails->setObjectName(QStringLiteral("autoDetails"));
    auto *details = new QVBoxLayout(m_autoDetails);
    details->setContentsMargins(20, 0, 0, 0);
    auto *daysRow = new QHBoxLayout;
    m_days = new QSpinBox;
    m_days->setObjectName(QStringLiteral("ed_top10_dny"));
    // Protective period of 1 to 365 days. A stored value outside this range is clamped by the spin
    // box when refresh sets it.
    m_days->setRange(1, 365);
    daysRow->addWidget(new QLabel(QStringLiteral("Platnost dat: ")));
    daysRow->addWidget(m_days);
    daysRow->addWidget(new QLabel(QStringLiteral("dnů")));
    daysRow->addStretch();
    details->addLayout(daysRow);
    auto *note = new QLabel(QStringLiteral("Záznamy v TOP 10 tabulce se automaticky aktualizují na konci každého "
                                           "platného závodu. Při změně spodní meze rekordu, nastavené u dané trati, "
                                           "se neplatné záznamy při aktualizaci nevratně mažou."));
    note->setWordWrap(true);
    details->addWidget(new QLabel(QStringLiteral("Poznámka:")));
    details->addWidget(note);
    optionsLayout->addWidget(m_autoDetails);
    layout->addWidget(options);

    m_show = new QCheckBox(QStringLiteral("Ukázat aktuální obsah tabulky"));
    m_show->setObjectName(QStringLiteral("ch_showtop10"));
    layout->addWidget(m_show);

    m_tableGroup = new QGroupBox(QStringLiteral("TOP 10 Tabulka"));
    m_tableGroup->setObjectName(QStringLiteral("tableGroup"));
    auto *table = new QVBoxLayout(m_tableGroup);
    auto *trackRow = new QHBoxLayout;
    m_track = new QComboBox;
    m_track->setObjectName(QStringLiteral("cb_trat"));
    m_track->setMinimumContentsLength(20);
    m_limit = new QLabel;
    m_limit->setObjectName(QStringLiteral("limit"));
    trackRow->addWidget(new QLabel(QStringLiteral("Trať:")));
    trackRow->addWidget(m_track);
    trackRow->addSpacing(16);
    trackRow->addWidget(new QLabel(QStringLiteral("Nastavená spodní mez: ")));
    trackRow->addWidget(m_limit);
    trackRow->addStretch();
    table->addLayout(trackRow);

    m_grid = new QTableWidget(0, ColumnCount);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        { QStringLiteral("Pořadí"), QStringLiteral("Jméno jezdce"), QStringLiteral("Číslo káry"), QStringLiteral("Čas"),
            QStringLiteral("Datum vzniku"), QStringLiteral("Číslo závodu"), QStringLiteral("Staří dat(dny)") });
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are never edited in place, so a name changes only through editName, which checks it
    // and writes it to the store.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    // About twelve header heights, room for the header and the ten rows.
    m_grid->setMinimumHeight(m_grid->horizontalHeader()->sizeHint().height() * 12);
    table->addWidget(m_grid);
    auto *legend = new QLabel(QStringLiteral("Červeně označené řádky mají časy pod aktuálně nastavenou mezí"));
    legend->setStyleSheet(QStringLiteral("color: red"));
    table->addWidget(legend);

    auto *buttons = new QHBoxLayout;
    m_edit = new QPushButton(QStringLiteral("Editace jména jezdce"));
    m_edit->setObjectName(QStringLiteral("b_edit"));
    m_delete = new QPushButton(QStringLiteral("Vymazání záznamu"));
    m_delete->setObjectName(QStringLiteral("b_delete"));
    m_print = new QPushButton(QStringLiteral("Tisk Tabulky"));
    m_print->setObjectName(QStringLiteral("b_print"));
    // Not auto-default, so Enter in the enclosing window does not press them. They start disabled
    // until updateButtons sees rows or a selection.
    for (QPushButton *b : { m_edit, m_delete, m_print }) {
        b->setAutoDefault(false);
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    table->addLayout(buttons);
    // Hidden until the preview is ticked and fillTracks finds at least one track with entries.
    m_tableGroup->setVisible(false);
    layout->addWidget(m_tableGroup, 1);
    layout->addStretch();
}

void Top10Page::connectWidgets()
{
    connect(m_auto, &QCheckBox::toggled, this, &Top10Page::autoToggled);
    // Suppressed while refresh sets the value from the settings; otherwise each refresh would echo
    // the settings back as an edit.
    connect(m_days, &QSpinBox::valueChanged, this, [this](int days) {
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.ed_top10_dny = days;
        Q_EMIT edited(changed);
    });
    connect(m_show, &QCheckBox::toggled, this, &Top10Page::showToggled);
    // fillTracks and deleteEntry refill the box under m_updating and then call trackChosen once
    // themselves. Only a user's choice reaches this call.
    connect(m_track, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            trackChosen();
    });
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &Top10Page::updateButtons);
    // The clicked cell is ignored: editName works on the selection, which whole-row selection has
    // already set to the double-clicked row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Top10Page::editName);
    connect(m_edit, &QPushButton::clicked, this, &Top10Page::editName);
    connect(m_delete, &QPushButton::clicked, this, &Top10Page::deleteEntry);
    connect(m_print, &QPushButton::clicked, this, &Top10Page::printTable);
}

void Top10Page::refresh()
{
    m_updating = true;
    m_auto->setChecked(m_settings.ch_top10_auto);
    m_days->setValue(m_settings.ed_top10_dny);
    // Set directly because toggled() does not fire when the checked state does not change.
    m_autoDetails->setVisible(m_settings.ch_top10_auto);
    m_updating = false;
}

void Top10Page::autoToggled(bool on)
{
    // Visibility follows the checkbox even during refresh; only the settings edit is suppressed.
    m_autoDetails->setVisible(on);
    if (m_updating)
        return;
    ProgramSettings changed = m_settings;
    changed.ch_top10_auto = on;
    Q_EMIT edited(changed);
    // Turning automatic merging on asks the services to load TOP 10 data for the track manager's
    // current track.
    if (on)
        m_services.loadTop10(m_tracks.currentName());
}

void Top10Page::untickPreview()
{
    m_show->setChecked(false);
}

QString Top10Page::limitsOfCurrentTrack() const
{
    // Joins the track name, record limit, minimum lap and its ignore flag with '|'. Any change to
    // one of these gives a different string, and showEvent reads the name back as the first field.
    const TrackSettings &t = m_tracks.current();
    return QStringLiteral("%1|%2|%3|%4")
        .arg(t.nazev)
        .arg(t.recordLimit())
        .arg(t.ed_spodni_limit_kola)
        .arg(t.ch_kola_limit_ignore);
}

void Top10Page::showEvent(QShowEvent *event)
{
    // The record limit and the minimum lap are edited on the page "Tratě": a change there since
    // the preview was ticked unticks it.
    if (m_show->isChecked() && limitsOfCurrentTrack() != m_limitsWhenShown) {
        // Unticks only when the same track's limits changed. If the current track itself changed
        // since the snapshot, the preview stays as it is.
        const QString shown = m_limitsWhenShown.section(u'|', 0, 0);
        if (shown == m_tracks.current().nazev)
            untickPreview();
    }
    // Re-snapshot on every show, so the next comparison covers only changes made while the page
    // was hidden.
    m_limitsWhenShown = limitsOfCurrentTrack();
    refresh();
    QWidget::showEvent(event);
}

void Top10Page::showToggled(bool on)
{
    if (!on) {
        m_tableGroup->setVisible(false);
        return;
    }
    m_limitsWhenShown = limitsOfCurrentTrack();
    fillTracks();
}

void Top10Page::fillTracks()
{
    const QStringList tracks = m_store.tracks();
    // With no tracks in the store the table is hidden and the tick removed. Unticking runs
    // showToggled(false), which hides the table again.
    if (tracks.isEmpty()) {
        m_tableGroup->setVisible(false);
        Prompt::message(QStringLiteral("TOP 10 tabulka nejlepších časů je momentálně prázdná a neobsahuje žádné "
                                       "data k zobrazení."),
            QStringLiteral("Žádné záznamy k zobrazení."), Prompt::Icon::Information);
        m_show->setChecked(false);
        return;
    }
    m_updating = true;
    m_track->clear();
    m_track->addItems(tracks);
    // indexOf gives -1 when the current track has no entries. The box then has no current item,
    // chosenTrack is empty, the grid stays empty and the limit label is blank.
    m_track->setCurrentIndex(int(tracks.indexOf(m_tracks.currentName())));
    m_updating = false;
    m_tableGroup->setVisible(true);
    trackChosen();
}

QString Top10Page::chosenTrack() const
{
    return m_track->currentIndex() < 0 ? QString() : m_track->currentText();
}

Ms Top10Page::chosenLimit() const
{
    // The limit is read from the tracks' ini for the track in the box, which need not be the
    // current track.
    return TrackRecordRule::limitOfTrack(m_tracks.trackIniPath(), chosenTrack());
}

void Top10Page::trackChosen()
{
    m_limit->setText(chosenTrack().isEmpty() ? QString() : TimeText::lap(chosenLimit(), TimeText::Zeros::Display));
    // Disabled first; updateButtons at the end of reloadGrid enables them again as rows and the
    // selection allow.
    m_edit->setEnabled(false);
    m_delete->setEnabled(false);
    m_print->setEnabled(false);
    reloadGrid();
}

void Top10Page::reloadGrid()
{
    const QString track = chosenTrack();
    // The grid is not sortable, so grid row i always shows m_rows[i]. editName and deleteEntry
    // rely on this mapping.
    m_rows = track.isEmpty() ? QList<Top10Slot>() : m_store.rows(track);
    const Ms limit = chosenLimit();
    // One clock reading serves every row, so all ages are counted against the same moment.
    const DateTimeMs now = Clock::now();
    m_grid->clearSelection();
    m_grid->setRowCount(int(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        const Top10Slot &s = m_rows.at(row);
        const QStringList cells { QString::number(s.Poradi), s.Jmeno, QString::number(s.Kara),
            TimeText::lap(s.Cas, TimeText::Zeros::Display), dateText(s.Datum), QString::number(s.Posloupnost),
            QString::number(Top10::ageInDays(s.Datum, now)) };
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            if (column != Name)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Strictly below the limit is red. With a 30000 ms limit, 29850 is red and 30000 is
            // not.
            if (s.Cas < limit)
                item->setForeground(Qt::red);
            m_grid->setItem(row, column, item);
        }
    }
    updateButtons();
}

QList<int> Top10Page::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows.append(index.row());
    // Rows are sorted ascending; the commands use the first row only after checking that exactly
    // one is selected.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Top10Page::updateButtons()
{
    const bool any = !selectedRows().isEmpty();
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
    m_print->setEnabled(m_grid->rowCount() > 0);
}

void Top10Page::editName()
{
    const QList<int> rows = selectedRows();
    if (rows.size() != 1) {
        Prompt::message(QStringLiteral("Označte prosím v tabulce pouze jeden řádek, který chcete editovat.!"),
            kInvalidChoice, Prompt::Icon::Warning);
        return;
    }
    const Top10Slot entry = m_rows.at(rows.first());
    QString name = entry.Jmeno;
    // The name is checked again because setNameAsker can replace the dialog, and with it the check
    // in its accept().
    if (!m_askName(entry, name) || !DriverName::acceptTyped(name))
        return;
    // The store is addressed by the entry's Pocitadlo, not by its rank or its row in the grid.
    m_store.setTop10Name(name, entry.Pocitadlo);
    m_services.tableEdited(entry.Trat);
    reloadGrid();
}

void Top10Page::deleteEntry()
{
    const QList<int> rows = selectedRows();
    if (rows.size() != 1) {
        Prompt::message(QStringLiteral("Označte prosím v tabulce pouze jeden řádek, který chcete smazat.!"),
            kInvalidChoice, Prompt::Icon::Warning);
        return;
    }
    const Top10Slot entry = m_rows.at(rows.first());
    const QString text = QStringLiteral("Opravdu chcete smazat následující záznam z TOP 10 tabulky ?\rPořadí:   ")
        + QString::number(entry.Poradi) + QLatin1Char('\r') + QStringLiteral("Jméno:   ") + entry.Jmeno
        + QLatin1Char('\r') + QStringLiteral("Kára:   ") + QString::number(entry.Kara) + QLatin1Char('\r')
        + QStringLiteral("Čas:   ") + TimeText::lap(entry.Cas, TimeText::Zeros::Display) + QLatin1Char('\r')
        + QStringLiteral("Datum vzniku:   ") + dateText(entry.Datum) + QStringLiteral("\r\r")
        + QStringLiteral("Po výmazu se automaticky přepočítá pořadí zbývajících časů.");
    if (Prompt::question(text, QStringLiteral("Výstraha!"), Prompt::Icon::Warning,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        != Prompt::Button::Yes)
        return;
    QString error;
    // On failure the store's error text is shown and the grid is reloaded, so it shows what the
    // store now holds.
    if (!m_store.deleteTop10Entry(entry.Pocitadlo, nullptr, &error)) {
        Prompt::message(QStringLiteral("Záznam se nepodařilo smazat.") + QLatin1Char('\r') + error,
            QStringLiteral("Chyba"), Prompt::Icon::Error);
        reloadGrid();
        return;
    }
    m_services.tableEdited(entry.Trat);
    // Rows remain for this track: reload it in place. Otherwise the track must disappear from the
    // box.
    if (!m_store.rows(entry.Trat).isEmpty()) {
        reloadGrid();
        return;
    }
    // The track has no entries left: it leaves the track box.
    const QStringList tracks = m_store.tracks();
    if (tracks.isEmpty()) {
        // The last entry of all tracks is gone: unticking hides the table through showToggled.
        untickPreview();
        return;
    }
    m_updating = true;
    m_track->clear();
    m_track->addItems(tracks);
    // The first remaining track is shown. m_updating silences the index signal, so trackChosen
    // runs exactly once.
    m_track->setCurrentIndex(0);
    m_updating = false;
    trackChosen();
}

void Top10Page::printTable()
{
    const QString track = chosenTrack();
    // The print button is already disabled without rows, but printTable is public and can be
    // called directly.
    if (m_rows.isEmpty()) {
        Prompt::message(QStringLiteral("Tabulka pro zvolenou trať: ") + track + QLatin1Char('\r')
                + QStringLiteral(" prozatím neobsahuje žádné časy."),
            QStringLiteral("Top 10 Tabulka"), Prompt::Icon::Information);
        return;
    }
    const QString path = Paths::temp() + QStringLiteral("top10tabulka.txt");
    // QSaveFile replaces the fixed file in the temp folder only on commit, so a failed write
    // leaves the previous print-out intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(Top10::tableText(track, chosenLimit(), m_rows, Clock::now()).toUtf8()) < 0 || !file.commit()) {
        Prompt::message(QStringLiteral("Soubor ") + path + QStringLiteral(" se nepodařilo zapsat.") + QLatin1Char('\r')
                + file.errorString(),
            QStringLiteral("Chyba"), Prompt::Icon::Error);
        return;
    }
    // The file is opened only after a successful commit.
    m_openFile(path);
}
