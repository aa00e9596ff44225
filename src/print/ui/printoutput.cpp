/*
 * Sends a prepared report to a printer or, failing that, to a PDF, and shows reports in a print
 * preview; printing and preview draw through the same ReportRenderer. print sets ok when either
 * the printer or the PDF worked, and its note says which. Message boxes appear only for a failed
 * PDF or a failed printer, and quiet suppresses both.
 */
#include "print/ui/printoutput.h"

#include "common/prompt.h"
#include "report/reportrenderer.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

Q_DECLARE_LOGGING_CATEGORY(lcPrint)

namespace PrintOutput {

bool printerAvailable()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

Result print(const RacePrint &printing, const RacePrint::Prepared &prepared, bool quiet)
{
    Result result;
    const ReportRenderer renderer(prepared.report, prepared.sections);
    QString printerError;
    if (printerAvailable()) {
        // The default printer is used when there is one, else the first available;
        // printerAvailable() has shown the list is not empty.
        QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::availablePrinters().first()
                                                                 : QPrinterInfo::defaultPrinter(),
            QPrinter::HighResolution);
        // With full page on, the renderer positions against the whole sheet rather than the
        // printable area.
        printer.setFullPage(true);
        printer.setDocName(prepared.title);
        if (renderer.print(&printer, &printerError)) {
            result.ok = true;
            result.note = QStringLiteral("Vytištěno na %1: %2").arg(printer.printerName(), prepared.title);
            qCInfo(lcPrint) << result.note;
            return result;
        }
        qCWarning(lcPrint) << "printer" << printer.printerName() << "failed:" << printerError;
    }
    QString error;
    // Reached both when there is no printer and when printing failed; printerError tells the two
    // apart below.
    result.pdfPath = printing.writePdf(prepared, &error);
    if (result.pdfPath.isEmpty()) {
        result.note = QStringLiteral("Tisk se nezdařil: ") + error;
        qCWarning(lcPrint) << result.note;
        if (!quiet)
            Prompt::message(result.note, QStringLiteral("Chyba tisku"), Prompt::Icon::Error);
        return result;
    }
    result.ok = true;
    // A missing printer gets no message box; a failed printer gets one unless quiet.
    if (printerError.isEmpty()) {
        result.note = QStringLiteral("Tiskárna není k dispozici, výsledky uloženy do PDF: ") + result.pdfPath;
    } else {
        result.note
            = QStringLiteral("Tiskárna selhala (%1), výsledky uloženy do PDF: %2").arg(printerError, result.pdfPath);
        if (!quiet)
            Prompt::message(result.note, QStringLiteral("Chyba tisku"), Prompt::Icon::Warning);
    }
    qCInfo(lcPrint) << result.note;
    return result;
}

void preview(const RacePrint::Prepared &prepared, QWidget *parent)
{
    const ReportRenderer renderer(prepared.report, prepared.sections);
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(prepared.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Náhled tisku: ") + prepared.title);
    // The renderer is captured by reference; exec blocks until the dialog closes, so it stays in
    // scope for every repaint request.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&renderer](QPrinter *p) {
        QString error;
        if (!renderer.print(p, &error))
            Prompt::message(
                QStringLiteral("Náhled nelze vykreslit: ") + error, QStringLiteral("Chyba tisku"), Prompt::Icon::Error);
    });
    dialog.resize(1000, 800);
    dialog.exec();
}

} // namespace PrintOutput
