#pragma once

#include <QString>

// The automatic print of a race just stored, as the race services ask for it. The printing
// window implements it; the core holds it without knowing about windows.
class RacePrinter
{
public:
    virtual ~RacePrinter() = default;
    // Prints the stored race with the after-race settings; false when nothing was printed.
    virtual bool autoPrint(const QString &raceId) = 0;
    // Where the last print went (a PDF without a printer, say), for the status line.
    virtual QString lastNote() const = 0;
};
