#pragma once

#include "print/raceprint.h"

class QWidget;

// Where a prepared report goes: the default printer, the print preview, or, on a machine
// without a printer, a PDF in the print folder.
namespace PrintOutput {

struct Result {
    bool ok = false; // printed, or written as a PDF
    QString pdfPath; // the PDF written (no printer, or a printer that failed)
    QString note; // for the status line: what happened and where the PDF is
};

// Whether a printer is installed (tests and machines without CUPS printers have none).
bool printerAvailable();

// Prints every page on the default printer; without a printer, or when the printer fails,
// writes the PDF into the print folder instead. A failure is told in a message box unless
// `quiet` (the automatic print after a race reports through the status line).
Result print(const RacePrint &printing, const RacePrint::Prepared &prepared, bool quiet = false);
// The print preview of the report (modal).
void preview(const RacePrint::Prepared &prepared, QWidget *parent);

} // namespace PrintOutput
