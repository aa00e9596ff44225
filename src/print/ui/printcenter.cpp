/*
 * Routes the program's print requests to RacePrint and PrintOutput and reports each outcome as a
 * note. tell stores the note for lastNote and emits note when it has text. printRace prepares the
 * document, then previews or prints it, and autoPrint adds the lap sheets. Lap sheets, export and
 * the backup PIT preview load the stored race from the month table that RaceArchive reports for
 * it. The print windows are created on first open and held through QPointer, so a window deleted
 * elsewhere is created again, and the destructor deletes only windows still alive.
 */
#include "print/ui/printcenter.h"

#include "common/clock.h"
#include "common/notices.h"
#include "common/prompt.h"
#include "print/lapsheets.h"
#include "print/mainprint.h"
#include "print/ui/racereportwindow.h"
#include "print/ui/templatepanel.h"
#include "print/ui/tf_sezna.h"
#include "print/ui/tftisk.h"
#include "store/audittrail.h"
#include "store/racearchive.h"
#include "store/runbackup.h"

#include <QDir>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPrint)

PrintCenter::PrintCenter(RaceArchive &archive, const RacePrint::Paths &paths, QWidget *mainWindow, QObject *parent)
    : QObject(parent)
    , m_archive(archive)
    , m_print(archive, paths)
    , m_mainWindow(mainWindow)
{
    // The print windows install their built-in templates when they are made, at start-up.
    QString error;
    // A failure is only logged; construction continues.
    if (!m_print.installBuiltins(Clock::now(), &error))
        qCWarning(lcPrint) << "built-in templates not installed:" << error;
}

PrintCenter::~PrintCenter()
{
    delete m_mainPrint;
    delete m_resultList;
    delete m_pitPrint;
}

void PrintCenter::tell(const QString &text)
{
    // An empty text still replaces the last note but emits nothing.
    m_lastNote = text;
    if (!text.isEmpty())
        Q_EMIT note(text);
}

PrintOutput::Result PrintCenter::printRace(
    const QString &raceId, bool withLaps, bool twenty, bool print, int selectedCounter, bool quiet)
{
    PrintOutput::Result result;
    QString error;
    // A quiet print (the one after a race) shows nothing: a template problem is a notice.
    UserMessage problem;
    // The preview shows every page of karts too: it is the document that prints, and its page
    // numbers are the printed ones.
    const auto prepared
        = m_print.prepareRace(raceId, withLaps, twenty, true, selectedCounter, &error, quiet ? &problem : nullptr);
    // problem can be filled only in a quiet print, because other prints pass null. With no Notices
    // set, the problem is dropped.
    if (!problem.isEmpty() && m_notices)
        m_notices->post(problem.text, problem.caption, Notices::Severity::Error);
    // No document and no error text means the note blames a missing valid template. Only the error
    // case opens a message box, and only when not quiet.
    if (!prepared) {
        if (!error.isEmpty()) {
            result.note = QStringLiteral("Závod %1 nelze vytisknout: %2").arg(raceId, error);
            if (!quiet)
                Prompt::message(result.note, QStringLiteral("Chyba tisku"), Prompt::Icon::Warning);
        } else {
            result.note = QStringLiteral("Závod %1 se nevytiskl: chybí platná tisková předloha").arg(raceId);
        }
        tell(result.note);
        return result;
    }
    // A preview returns ok without a note, so lastNote keeps its earlier text.
    if (!print) {
        PrintOutput::preview(*prepared, m_mainWindow);
        result.ok = true;
        return result;
    }
    result = PrintOutput::print(m_print, *prepared, quiet);
    tell(result.note);
    return result;
}

PrintOutput::Result PrintCenter::printReport(const RacePrint::Prepared &prepared)
{
    const PrintOutput::Result result = PrintOutput::print(m_print, prepared);
    tell(result.note);
    return result;
}

bool PrintCenter::autoPrint(const QString &raceId)
{
    // Arguments: twenty is off, the print goes to paper rather than preview, counter 0 picks the
    // default template, and quiet keeps message boxes from stopping the run after a race.
    const PrintOutput::Result result = printRace(raceId, m_print.settings().withLaps(), false, true, 0, true);
    // The lap sheets never change the return value; it is the print's own result.
    if (!m_print.settings().ch_listy_kol)
        return result.ok;
    // The drivers' lap sheets go beside the print; the status line keeps telling about both.
    RaceArchive::StoredRace race;
    QString error;
    QStringList written;
    // The sheets get the race's page and the laps changed by hand from the audit trail. Either way
    // the print's note comes first in the status text.
    if (m_archive.loadRace(raceId, m_archive.monthTableHolding(raceId), &race, &error)
        && LapSheets::writeSheets(race, m_print.paths().output, &written, &error, m_print.racePage(raceId),
            AuditTrail::changedLaps(m_archive.database().database(), raceId)))
        tell(result.note + QStringLiteral("; listy kol jezdců: %1").arg(written.size()));
    else
        tell(result.note + QStringLiteral("; listy kol jezdců se nepodařilo vytvořit: ") + error);
    return result.ok;
}

bool PrintCenter::writeLapSheets(const QString &raceId, QWidget *parent)
{
    Q_UNUSED(parent);
    RaceArchive::StoredRace race;
    QString error;
    QStringList written;
    if (!m_archive.loadRace(raceId, m_archive.monthTableHolding(raceId), &race, &error)
        || !LapSheets::writeSheets(race, m_print.paths().output, &written, &error, m_print.racePage(raceId),
            AuditTrail::changedLaps(m_archive.database().database(), raceId))) {
        Prompt::message(QStringLiteral("Listy kol se nepodařilo vytvořit: ") + error, QStringLiteral("Chyba tisku"),
            Prompt::Icon::Error);
        return false;
    }
    // The count is the number of files written, shown with the output folder in native separators.
    tell(QStringLiteral("Listy kol jezdců (%1) uloženy do složky %2")
             .arg(written.size())
             .arg(QDir::toNativeSeparators(m_print.paths().output)));
    return true;
}

bool PrintCenter::exportRace(const QString &raceId, QWidget *parent)
{
    Q_UNUSED(parent);
    RaceArchive::StoredRace race;
    QString error;
    QStringList written;
    if (!m_archive.loadRace(raceId, m_archive.monthTableHolding(raceId), &race, &error)
        || !LapSheets::writeExport(race, m_print.paths().output, &written, &error)) {
        Prompt::message(QStringLiteral("Export závodu se nepodařil: ") + error, QStringLiteral("Chyba exportu"),
            Prompt::Icon::Error);
        return false;
    }
    tell(QStringLiteral("Závod exportován: ") + written.join(QStringLiteral(", ")));
    return true;
}

int PrintCenter::selectedMainTemplate() const
{
    // Also 0 when the window was never opened or has been deleted, because the QPointer is then
    // null.
    return m_mainPrint ? m_mainPrint->templates()->selectedCounter() : 0;
}

void PrintCenter::openMainPrint()
{
    // The window is created once with the main window as parent and then reused. raise and
    // activateWindow bring an open window to the front.
    if (!m_mainPrint)
        m_mainPrint = new TFTisk(*this, m_mainWindow);
    m_mainPrint->show();
    m_mainPrint->raise();
    m_mainPrint->activateWindow();
}

void PrintCenter::openResultList()
{
    if (!m_resultList)
        m_resultList = new RaceReportWindow(*this, RaceReportWindow::Kind::ResultList, m_mainWindow);
    m_resultList->show();
    m_resultList->raise();
}

void PrintCenter::openPitPrint()
{
    if (!m_pitPrint)
        m_pitPrint = new RaceReportWindow(*this, RaceReportWindow::Kind::Pit, m_mainWindow);
    m_pitPrint->show();
    m_pitPrint->raise();
}

void PrintCenter::noteStoredRaceChanged(const QString &raceId)
{
    Q_EMIT storedRaceChanged(raceId);
}

void PrintCenter::openHistory(QWidget *parent)
{
    // exec blocks until the history closes, and the window is destroyed when this method returns.
    TF_sezna history(*this, parent ? parent : m_mainWindow);
    history.exec();
}

void PrintCenter::previewPitFromBackup(RunBackup &backup, const QString &raceId, QWidget *parent)
{
    QList<PitEvent> events;
    QString error;
    if (!backup.pitEvents(raceId, &events, &error)) {
        Prompt::message(QStringLiteral("PIT data zálohy závodu %1 nelze číst: %2").arg(raceId, error),
            QStringLiteral("Chyba tisku"), Prompt::Icon::Error);
        return;
    }
    // The race number from the stored race, else from the backup index, else unknown.
    PitPrint::Header header;
    header.fromBackup = true;
    // "unknown" stays only when neither the archive nor the backup index knows the race.
    header.raceNumber = QStringLiteral("unknown");
    RaceArchive::StoredRace race;
    BackupIndexRow index;
    if (m_archive.loadRace(raceId, m_archive.monthTableHolding(raceId), &race)) {
        header.raceNumber = QString::number(race.raceNumber);
        header.raceDate = race.raceDate;
        header.start = race.start;
        header.end = race.end;
        header.driverNames = race.driverNames;
    } else if (backup.indexRow(raceId, &index)) {
        header.raceNumber = QString::number(index.raceNumber);
        header.raceDate = index.raceDate;
        header.start = lapora::timeOfDay(index.startTime);
        header.driverNames = index.driverNames;
    }
    const auto prepared = m_print.preparePitFrom(raceId, header, events);
    // A failed preparation shows nothing, not even a message.
    if (prepared)
        PrintOutput::preview(*prepared, parent ? parent : m_mainWindow);
}

void PrintCenter::showChanges()
{
    const auto prepared = m_print.prepareChanges();
    if (prepared)
        PrintOutput::preview(*prepared, m_mainWindow);
}
