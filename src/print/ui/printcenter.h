#pragma once

#include "print/raceprint.h"
#include "print/raceprinter.h"
#include "print/ui/printcommands.h"
#include "print/ui/printoutput.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Notices;
class QWidget;
class RaceArchive;
class RunBackup;
class TFTisk;
class RaceReportWindow;

// The printing of the program: the main result print and its callers, the result list, the PIT
// print, the change history, the race history window and the drivers' lap sheets. Owns the
// print windows; the application wires its commands to the main window.
class NameClipboard;

class PrintCenter : public QObject, public RacePrinter, public PrintCommands
{
    Q_OBJECT
public:
    PrintCenter(RaceArchive &archive, const RacePrint::Paths &paths, QWidget *mainWindow, QObject *parent = nullptr);
    ~PrintCenter() override;

    RacePrint &printing() override { return m_print; }
    RaceArchive &archive() override { return m_archive; }

    // printRace: the main result print of a stored race. With `print` every page goes to the
    // printer (or a PDF); without, the same pages are shown in the preview.
    PrintOutput::Result printRace(const QString &raceId, bool withLaps, bool twenty, bool print,
        int selectedCounter = 0, bool quiet = false) override;
    // The automatic print after a race: lap rows per "Typ tisku", the default template; the note
    // (where the PDF went, what failed) is kept for the status line.
    bool autoPrint(const QString &raceId) override;
    // Where a quiet print's template problem goes (not owned; may be null: the note only).
    void setNotices(Notices *notices) { m_notices = notices; }
    QString lastNote() const override { return m_lastNote; }
    // Prints a report prepared by another window (the operating statistics) like the race
    // prints: the printer, else a PDF in the print folder; the note says where it went.
    PrintOutput::Result printReport(const RacePrint::Prepared &prepared);

    // The drivers' lap sheets of a stored race (one PDF per kart) and its CSV/JSON export, into
    // the print folder; the note says where. A failure is told in a message box.
    bool writeLapSheets(const QString &raceId, QWidget *parent = nullptr) override;
    bool exportRace(const QString &raceId, QWidget *parent = nullptr) override;

    void openMainPrint();
    void openResultList();
    void openPitPrint();
    void openHistory(QWidget *parent = nullptr);
    // The program's names clipboard, which the race history fills (not owned; may be null).
    void setNameClipboard(NameClipboard *clipboard) { m_nameClipboard = clipboard; }
    NameClipboard *nameClipboard() const override { return m_nameClipboard; }
    // The PIT print of a race from its running backup (the backup overview's command): preview,
    // from which it can be printed.
    void previewPitFromBackup(RunBackup &backup, const QString &raceId, QWidget *parent = nullptr);
    void showChanges();

    QWidget *mainWindow() const { return m_mainWindow; }
    // The template selected in the main print window's grid (0: none, or the window is closed).
    int selectedMainTemplate() const override;
    void noteStoredRaceChanged(const QString &raceId) override;
    bool raceRunning() const override { return m_raceRunning && m_raceRunning(); }
    // Where raceRunning() looks (the race engine's state).
    void setRaceRunning(std::function<bool()> running) { m_raceRunning = std::move(running); }

Q_SIGNALS:
    // Something for the status line: a PDF written, a printer that failed.
    void note(const QString &text);
    // A stored race was changed in the archive after it was stored.
    void storedRaceChanged(const QString &raceId);

private:
    std::function<bool()> m_raceRunning;
    void tell(const QString &text);

    RaceArchive &m_archive;
    RacePrint m_print;
    QWidget *m_mainWindow;
    NameClipboard *m_nameClipboard = nullptr;
    QString m_lastNote;
    Notices *m_notices = nullptr;
    QPointer<TFTisk> m_mainPrint;
    QPointer<RaceReportWindow> m_resultList;
    QPointer<RaceReportWindow> m_pitPrint;
};
