#pragma once

#include "print/raceprint.h"
#include "print/ui/printoutput.h"

#include <QString>

class NameClipboard;
class QWidget;
class RaceArchive;

// What the print windows (the main print, the result and PIT lists, the race history) ask of the
// program's printing. PrintCenter implements it and owns those windows; the windows know only
// this interface, so they and their owner do not include each other.
class PrintCommands
{
public:
    virtual ~PrintCommands() = default;

    virtual RacePrint &printing() = 0;
    virtual RaceArchive &archive() = 0;

    // The main result print of a stored race (see PrintCenter::printRace).
    virtual PrintOutput::Result printRace(
        const QString &raceId, bool withLaps, bool twenty, bool print, int selectedCounter = 0, bool quiet = false)
        = 0;
    // The drivers' lap sheets and the CSV/JSON export of a stored race; lastNote() says where.
    virtual bool writeLapSheets(const QString &raceId, QWidget *parent = nullptr) = 0;
    virtual bool exportRace(const QString &raceId, QWidget *parent = nullptr) = 0;
    virtual QString lastNote() const = 0;

    // The program's names clipboard (may be null).
    virtual NameClipboard *nameClipboard() const = 0;
    // The template selected in the main print window's grid (0: none, or the window is closed).
    virtual int selectedMainTemplate() const = 0;
    // A stored race was changed in the archive (its drivers renamed in the race history).
    virtual void noteStoredRaceChanged(const QString &raceId) = 0;
    // Whether a race runs now: the work that would hold up the race path waits for its end.
    virtual bool raceRunning() const { return false; }
};
