#include "report/reportlayout.h"

using Band = ReportTemplate::Band;
using Item = ReportTemplate::Item;
using Segment = ReportTemplate::Segment;

namespace {

// True when every item of the band is a text or a QR code made only of the section's parameters
// and all of them are empty: such a band (a summary with the advertising text switched off, the
// code of a race page that has no address) would take room and maybe a page for nothing.
bool showsNothing(const ReportTemplate::BandDef &band, const ReportSection &section)
{
    for (const Item &item : band.items) {
        if (item.kind != Item::Kind::Text && item.kind != Item::Kind::Qr)
            return false;
        if (item.kind == Item::Kind::Text && (item.frame || item.fill.isValid()))
            return false;
        for (const Segment &segment : item.text) {
            if (segment.kind != Segment::Kind::Parameter)
                return false;
            if (segment.index <= section.parameters.size() && !section.parameters.at(segment.index - 1).isEmpty())
                return false;
        }
    }
    return true;
}

} // namespace

ReportLayout ReportLayout::build(const ReportTemplate &report, const QList<ReportSection> &sections)
{
    ReportLayout layout;
    const double bodyHeight = report.bodySize().height();
    const double header = report.band(Band::PageHeader).height;
    const double columnHeader = report.band(Band::ColumnHeader).height;
    const double footer = report.band(Band::PageFooter).height;
    const double detail = report.band(Band::Detail).height;
    const bool hasSummary = report.band(Band::Summary).present;
    const double summary = report.band(Band::Summary).height;
    const double bottom = bodyHeight - footer; // where the footer starts
    // Bands lie on whole hundredths of a millimetre, so rounding never moves a row off the page.
    constexpr double kEpsilon = 1e-6;

    double y = 0;
    auto newPage = [&](int section) {
        if (!layout.pages.isEmpty()) {
            Page &last = layout.pages.last();
            if (report.band(Band::PageFooter).present)
                last.bands.append({ Band::PageFooter, -1, bottom });
        }
        Page page;
        page.section = section;
        y = 0;
        if (report.band(Band::PageHeader).present) {
            page.bands.append({ Band::PageHeader, -1, y });
            y += header;
        }
        if (report.band(Band::ColumnHeader).present) {
            page.bands.append({ Band::ColumnHeader, -1, y });
            y += columnHeader;
        }
        layout.pages.append(page);
    };

    for (int s = 0; s < sections.size(); ++s) {
        newPage(s);
        const qsizetype rows = sections.at(s).rows.size();
        for (qsizetype r = 0; r < rows; ++r) {
            if (y + detail > bottom + kEpsilon)
                newPage(s);
            layout.pages.last().bands.append({ Band::Detail, int(r), y });
            y += detail;
        }
        if (hasSummary && !showsNothing(report.band(Band::Summary), sections.at(s))) {
            if (y + summary > bottom + kEpsilon)
                newPage(s);
            layout.pages.last().bands.append({ Band::Summary, -1, y });
            y += summary;
        }
    }
    if (!layout.pages.isEmpty() && report.band(Band::PageFooter).present)
        layout.pages.last().bands.append({ Band::PageFooter, -1, bottom });
    return layout;
}

QList<int> ReportLayout::rowsPerPage() const
{
    QList<int> counts;
    for (const Page &page : pages) {
        int n = 0;
        for (const PlacedBand &band : page.bands)
            n += band.band == Band::Detail;
        counts.append(n);
    }
    return counts;
}
