/*
 * Dialog that lists the race backups of one day and exports the passes of a selected race. A date
 * fills m_rows from RunBackup and copies them row by row into the grid; a single selected grid row
 * maps back to m_rows by index, and selectionChanged then fills the race and PIT details through
 * BackupExport and enables the buttons. Show, CSV export and spreadsheet all build text through
 * BackupExport from the index row and the race's passes and write it through QSaveFile; show and
 * spreadsheet then hand the file to m_open. A new date or any key press in the grid clears the
 * details until a selection fills them again.
 */
#include "store/ui/tf_zalohyp.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/timetext.h"
#include "settings/programsettingsstore.h"
#include "store/racearchive.h"
#include "store/runbackup.h"
#include "store/sqlvalues.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace lapora;

namespace {

QString hhmmss(DateTimeMs value)
{
    // "hh:mm:ss", with colons as every other time of day the program shows.
    return TimeText::hoursMinutesSeconds(timeOfDay(value));
}

} // namespace

TF_ZalohyP::TF_ZalohyP(
    RunBackup &backup, RaceArchive &archive, const QString &programIni, const QString &tempFolder, QWidget *parent)
    : QDialog(parent)
    , m_backup(backup)
    , m_archive(archive)
    , m_tempFolder(tempFolder.endsWith(u'/') ? tempFolder : tempFolder + u'/')
    , m_open([](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    setWindowTitle(QStringLiteral("Seznam záloh závodů."));
    createWidgets();
    connectWidgets();

    m_lifeDays = ProgramSettingsStore::backupTimeLife(programIni);
    // A life of 0 days hides the warning and skips purging; any other value calls purgeRunBackups
    // with that many days and the current time each time the dialog is constructed.
    const bool purging = m_lifeDays != 0;
    m_noteCaption->setVisible(purging);
    m_note->setVisible(purging);
    m_note->setText(
        QStringLiteral("Zálohy starší ") + QString::number(m_lifeDays) + QStringLiteral(" dnů se automaticky mažou."));
    if (purging)
        m_backup.purgeRunBackups(m_lifeDays, Clock::now());
    // The key is present in the file once the window was opened.
    ProgramSettingsStore::setBackupTimeLife(programIni, m_lifeDays).tell();

    // The spreadsheet check runs once here; the label and the button's enabled state use this
    // stored result.
    m_spreadsheet = spreadsheetAvailable();
    m_spreadsheetLabel->setText(QStringLiteral("Program Excel k dispozici v tomto PC:   ")
        + (m_spreadsheet ? QStringLiteral("ANO") : QStringLiteral("NE")));
    // Signals are blocked so that setting today's date does not call showDate here; showEvent
    // loads the rows instead.
    m_date->blockSignals(true);
    m_date->setDate(toQDate(Clock::now()));
    m_date->blockSignals(false);
}

void TF_ZalohyP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show reloads the backups of the chosen date, so a dialog opened again lists races
    // stored since and starts with no details.
    showDate(m_date->date());
}

void TF_ZalohyP::createWidgets()
{
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Datum:"), this));
    m_date = new QDateEdit(this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    top->addWidget(m_date);
    m_noteCaption = new QLabel(QStringLiteral("Upozornění: "), this);
    m_noteCaption->setStyleSheet(QStringLiteral("font-weight: bold; color: maroon"));
    top->addWidget(m_noteCaption);
    m_note = new QLabel(this);
    top->addWidget(m_note);
    top->addStretch(1);
    m_spreadsheetLabel = new QLabel(this);
    top->addWidget(m_spreadsheetLabel);
    layout->addLayout(top);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // The eight headers must match the order of the cells that showDate builds.
    m_grid->setColumnCount(8);
    m_grid->setHorizontalHeaderLabels({ QStringLiteral("Cislo"), QStringLiteral("Posloupnost"), QStringLiteral("Datum"),
        QStringLiteral("Start"), QStringLiteral("Planovanykonec"), QStringLiteral("Trat"), QStringLiteral("Uzavreno"),
        QStringLiteral("Jezdci") });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected; selectedRace then returns nothing, the details stay cleared,
    // and printPit warns.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *detailRow = new QHBoxLayout;
    auto *race = new QGroupBox(QStringLiteral("Závod"), this);
    auto *raceForm = new QFormLayout(race);
    m_startedBy = new QLabel(race);
    m_karts = new QLabel(race);
    m_ignored = new QLabel(race);
    m_valid = new QLabel(race);
    raceForm->addRow(QStringLiteral("Číslo káry, která závod odstartovala:"), m_startedBy);
    raceForm->addRow(QStringLiteral("Počet kár v závodě:"), m_karts);
    raceForm->addRow(QStringLiteral("Počet ignorovaných průjezdů:"), m_ignored);
    raceForm->addRow(QStringLiteral("Počet platných průjezdů:"), m_valid);
    detailRow->addWidget(race, 1);

    m_pitGroup = new QGroupBox(QStringLiteral("PIT"), this);
    auto *pitForm = new QFormLayout(m_pitGroup);
    m_pitActive = new QLabel(m_pitGroup);
    m_pitMonthRows = new QLabel(m_pitGroup);
    m_pitBackupRows = new QLabel(m_pitGroup);
    m_rampIn = new QLabel(m_pitGroup);
    m_rampOut = new QLabel(m_pitGroup);
    pitForm->addRow(QStringLiteral("PIT aktivní v tomto závodě:"), m_pitActive);
    pitForm->addRow(QStringLiteral("Počet záznamů DB PIT:"), m_pitMonthRows);
    pitForm->addRow(QStringLiteral("Počet záznamů zálohy PIT:"), m_pitBackupRows);
    pitForm->addRow(QStringLiteral("Číslo Rampy PIT in:"), m_rampIn);
    pitForm->addRow(QStringLiteral("Číslo Rampy PIT out:"), m_rampOut);
    m_printPitButton
        = new QPushButton(QStringLiteral("&Náhled a tisk PIT STOP dat ze zálohy pro zvolený závod"), m_pitGroup);
    pitForm->addRow(m_printPitButton);
    detailRow->addWidget(m_pitGroup, 1);
    layout->addLayout(detailRow);

    auto *exportRow = new QHBoxLayout;
    m_receiveTimes = new QCheckBox(QStringLiteral("Zobrazit i čas příjmu údaje"), this);
    m_ignoredPasses = new QCheckBox(QStringLiteral("Zobrazit i ignorované průjezdy"), this);
    m_showData = new QPushButton(QStringLiteral("Zobrazit data"), this);
    m_exportCsv = new QPushButton(QStringLiteral("Export do CSV"), this);
    m_toSpreadsheet = new QPushButton(QStringLiteral("Poslat do Excel"), this);
    m_close = new QPushButton(QStringLiteral("&Zavřít"), this);
    exportRow->addWidget(m_receiveTimes);
    exportRow->addWidget(m_ignoredPasses);
    exportRow->addStretch(1);
    exportRow->addWidget(m_showData);
    exportRow->addWidget(m_exportCsv);
    exportRow->addWidget(m_toSpreadsheet);
    exportRow->addWidget(m_close);
    layout->addLayout(exportRow);
    resize(900, 560);
    // Called once every detail label and button exists, so the dialog starts with "--" values, the
    // PIT group hidden and the action buttons disabled.
    clearDetails();
}

void TF_ZalohyP::connectWidgets()
{
    connect(m_date, &QDateEdit::dateChanged, this, &TF_ZalohyP::showDate);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TF_ZalohyP::selectionChanged);
    connect(m_showData, &QPushButton::clicked, this, &TF_ZalohyP::showData);
    connect(m_exportCsv, &QPushButton::clicked, this, [this] {
        const QString id = selectedRace();
        if (id.isEmpty())
            return;
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Export do CSV"), QStringLiteral("zalohy_") + id, QStringLiteral("csv (*.csv)"));
        if (!path.isEmpty())
            exportCsv(path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".csv"));
    });
    connect(m_toSpreadsheet, &QPushButton::clicked, this, &TF_ZalohyP::sendToSpreadsheet);
    connect(m_printPitButton, &QPushButton::clicked, this, &TF_ZalohyP::printPit);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

bool TF_ZalohyP::spreadsheetAvailable()
{
    QProcess query;
    // Asks xdg-mime which application opens text/csv. A process that does not start or does not
    // finish within 2 s makes waitForFinished return false; the process is killed and the answer
    // is no.
    query.start(
        QStringLiteral("xdg-mime"), { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/csv") });
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    // An answer counts only with exit code 0 and some non-blank output.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

void TF_ZalohyP::showDate(const QDate &date)
{
    // m_rows is replaced before the grid is rebuilt, so grid row r and m_rows[r] stay the same
    // race; signals are blocked so no selection change fires while the rows are being replaced.
    m_rows = m_backup.racesOfDay(fromQDate(date));
    m_grid->blockSignals(true);
    m_grid->clearContents();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const BackupIndexRow &row = m_rows.at(r);
        const QStringList cells { row.raceId, QString::number(row.raceNumber), TimeText::shortDate(row.raceDate),
            hhmmss(row.startTime),
            TimeText::shortDate(row.plannedEnd) + u' ' + TimeText::longTime(timeOfDay(row.plannedEnd)), row.trackName,
            SqlValues::yesNo(row.closed), row.driverNames };
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_grid->resizeColumnsToContents();
    m_grid->blockSignals(false);
    clearDetails();
}

QString TF_ZalohyP::selectedRace() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // No selection or several rows give an empty id; the index is also checked against m_rows.
    if (rows.size() != 1 || rows.first().row() >= m_rows.size())
        return QString();
    return m_rows.at(rows.first().row()).raceId;
}

void TF_ZalohyP::clearDetails()
{
    for (QLabel *l :
        { m_startedBy, m_karts, m_ignored, m_valid, m_pitActive, m_pitMonthRows, m_pitBackupRows, m_rampIn, m_rampOut })
        l->setText(QStringLiteral("--"));
    // Removes the green or red colour of an earlier race.
    m_pitActive->setStyleSheet(QString());
    m_pitGroup->setVisible(false);
    for (QPushButton *b : { m_showData, m_exportCsv, m_toSpreadsheet, m_printPitButton })
        b->setEnabled(false);
}

void TF_ZalohyP::selectionChanged()
{
    clearDetails();
    const QString id = selectedRace();
    if (id.isEmpty())
        return;
    const BackupExport::Details d = BackupExport::details(m_backup, m_archive, id);
    m_showData->setEnabled(d.hasPasses);
    m_exportCsv->setEnabled(d.hasPasses);
    // Sending to a spreadsheet needs both passes and a detected CSV application.
    m_toSpreadsheet->setEnabled(d.hasPasses && m_spreadsheet);
    // Kart 0 is shown as an internal start, any other value as the kart number.
    m_startedBy->setText(d.startedByKart == 0 ? QStringLiteral("interní start") : QString::number(d.startedByKart));
    m_karts->setText(QString::number(d.kartCount));
    m_ignored->setText(QString::number(d.ignoredCount));
    m_valid->setText(QString::number(d.validCount));
    m_pitGroup->setVisible(d.pitMonthTableExists);
    if (d.pitMonthTableExists) {
        const bool active = d.pitMonthRows > 0;
        m_pitActive->setText(active ? QStringLiteral("ANO") : QStringLiteral("NE (chybí data v DB PIT)"));
        m_pitActive->setStyleSheet(active ? QStringLiteral("color: green") : QStringLiteral("color: red"));
        m_pitMonthRows->setText(QString::number(d.pitMonthRows));
        m_pitBackupRows->setText(QString::number(d.pitBackupRows));
        // Without a PIT backup the ramp labels keep "--".
        if (d.pitBackupExists) {
            m_rampIn->setText(d.rampIn);
            m_rampOut->setText(d.rampOut);
        }
        // Printing needs PIT backup rows and a callable in m_printPit.
        m_printPitButton->setEnabled(d.pitBackupRows > 0 && m_printPit);
    }
}

bool TF_ZalohyP::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the grid handles the key. A key that moves the selection fires
    // selectionChanged, which fills the details again; any other key leaves them cleared.
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        clearDetails();
    return QDialog::eventFilter(watched, event);
}

BackupExport::Options TF_ZalohyP::options() const
{
    // The two flags are listed in the order of BackupExport::Options' fields.
    return { m_receiveTimes->isChecked(), m_ignoredPasses->isChecked() };
}

QList<PassBackupRow> TF_ZalohyP::selectedPasses(BackupIndexRow *header) const
{
    QList<PassBackupRow> passes;
    const QString id = selectedRace();
    // header is left untouched when no grid row matches the id; callers treat an empty
    // header.raceId as nothing selected.
    for (const BackupIndexRow &row : m_rows)
        if (row.raceId == id)
            *header = row;
    if (!id.isEmpty())
        m_backup.passes(id, &passes);
    return passes;
}

bool TF_ZalohyP::writeFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves an existing file as it was. The text is written as UTF-8.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        Prompt::message(QStringLiteral("Soubor nelze zapsat: ") + path, QStringLiteral("Chyba"), Prompt::Icon::Error);
        return false;
    }
    return true;
}

bool TF_ZalohyP::exportCsv(const QString &path)
{
    BackupIndexRow header;
    const QList<PassBackupRow> passes = selectedPasses(&header);
    if (header.raceId.isEmpty())
        return false;
    return writeFile(path, BackupExport::csv(header, passes, options()));
}

void TF_ZalohyP::sendToSpreadsheet()
{
    BackupIndexRow header;
    const QList<PassBackupRow> passes = selectedPasses(&header);
    if (header.raceId.isEmpty())
        return;
    // The result of mkpath is not checked; a missing folder shows up as writeFile's error message.
    QDir().mkpath(m_tempFolder);
    // The file name depends only on the race id, so showing the same race again overwrites the
    // previous file.
    const QString path = m_tempFolder + BackupExport::fileName(header.raceId, QStringLiteral(".csv"));
    if (writeFile(path, BackupExport::csv(header, passes, options())))
        m_open(path);
}

void TF_ZalohyP::showData()
{
    BackupIndexRow header;
    const QList<PassBackupRow> passes = selectedPasses(&header);
    if (header.raceId.isEmpty())
        return;
    QDir().mkpath(m_tempFolder);
    const QString path = m_tempFolder + BackupExport::fileName(header.raceId, QStringLiteral(".txt"));
    if (writeFile(path, BackupExport::text(header, passes, options())))
        m_open(path);
}

void TF_ZalohyP::printPit()
{
    // The rows are counted here, not taken from selectedRace, so that "none" and "several" get
    // different messages.
    const int selected = int(m_grid->selectionModel()->selectedRows().size());
    if (selected > 1) {
        Prompt::message(QStringLiteral("Můžete označit maximálně jeden závod pro tisk!"), QStringLiteral("Pozor"),
            Prompt::Icon::Warning);
        return;
    }
    if (selected == 0) {
        Prompt::message(
            QStringLiteral("Není vybrán žádný závod pro tisk !"), QStringLiteral("Pozor"), Prompt::Icon::Warning);
        return;
    }
    if (m_printPit)
        m_printPit(selectedRace());
}
