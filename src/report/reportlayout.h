#pragma once

#include "report/reportsection.h"
#include "report/reporttemplate.h"

#include <QList>

// Where each band goes: the pages of a document, each with its bands top to bottom. Every
// section starts a new page; each page has the page header and the column header at its top and
// the page footer at its bottom; detail rows fill the rest and break to the next page; the
// summary follows the section's last row, on a new page when it does not fit, and is left out
// when all it holds is parameters that are empty for the section. A section without
// rows still gives one page.
struct ReportLayout {
    struct PlacedBand {
        ReportTemplate::Band band;
        int row = -1; // Detail: the data row
        double y = 0; // millimetres from the top of the page body
    };
    struct Page {
        int section = 0;
        QList<PlacedBand> bands;
    };

    QList<Page> pages;

    static ReportLayout build(const ReportTemplate &report, const QList<ReportSection> &sections);
    // Detail rows per page of a section: for tables of the page breaks.
    QList<int> rowsPerPage() const;
};
