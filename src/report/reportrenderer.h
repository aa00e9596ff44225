#pragma once

#include "report/reportlayout.h"
#include "report/reportsection.h"
#include "report/reporttemplate.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>

#include <array>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// Draws a laid-out report with QPainter: on any paged device (QPdfWriter, QPrinter) or, page by
// page, on a painter of the caller (a preview). A one-line text never runs out of its box: when
// it is wider than the box, it is drawn in a smaller size of its font.
class ReportRenderer
{
public:
    ReportRenderer(const ReportTemplate &report, const QList<ReportSection> &sections);

    const ReportTemplate &report() const { return m_report; }
    const QList<ReportSection> &sections() const { return m_sections; }
    const ReportLayout &layout() const { return m_layout; }
    int pageCount() const { return int(m_layout.pages.size()); }

    // The text of an item in a band of a page, as it is drawn (for tests and the preview).
    QString itemText(const ReportTemplate::Item &item, int page, int row) const;
    // All texts drawn on a page, top to bottom, band by band.
    QStringList pageTexts(int page) const;
    // The texts of the QR codes drawn on a page (those with an empty text draw nothing).
    QStringList pageQrTexts(int page) const;

    // Paints one page; the painter's origin is the paper's top left corner and `dpi` its dots per
    // inch.
    void paintPage(QPainter &painter, int page, double dpi) const;

    // Sets the device to the template's paper and paints every page. `progress` is told after
    // each page (done, total). False with a reason when the device refused.
    using Progress = std::function<void(int done, int total)>;
    bool print(QPagedPaintDevice *device, QString *error = nullptr, const Progress &progress = {}) const;
    // Writes the whole report as a PDF file; the file is replaced only when it was written whole.
    bool writePdf(
        const QString &path, const QString &title, QString *error = nullptr, const Progress &progress = {}) const;

    // Where a QR code of `modules` modules on a side goes in an item's box (without the quiet
    // zone); and the code of a text painted there. An empty text paints nothing.
    static QRectF qrArea(const QRectF &box, int modules);
    static void paintQr(QPainter &painter, const QRectF &box, const QString &text, const QColor &color);

private:
    QFont fontOf(const ReportTemplate::Item &item) const;

    // What painting needs of the items, made once per resolution: fonts are shared by the items
    // that use the same one, and so are the texts shaped in them.
    struct ShapedRun {
        int rawFont = 0; // index into m_rawFonts
        QList<quint32> glyphs;
        QList<QPointF> positions; // relative to the top left corner of the line
    };
    struct ShapedText {
        QList<ShapedRun> runs;
        double width = 0;
    };
    struct FontSlot {
        QFont font;
        double lineHeight = 0;
        QHash<QString, ShapedText> shaped;
    };
    struct ItemStyle {
        int font = -1; // index into m_fonts; -1 for items without text
    };
    void prepareStyles(QPainter &painter, double dpi) const;
    const ShapedText &shape(FontSlot &slot, const QString &text, QPaintDevice *device) const;
    // The font slot in which a one-line text fits `room` device dots: the item's own when it fits,
    // else the same font made smaller until it does.
    int fittingFont(QPainter &painter, int font, const QString &text, double room) const;
    int rawFontIndex(const QRawFont &font) const;

    ReportTemplate m_report;
    QList<ReportSection> m_sections;
    ReportLayout m_layout;
    // Field columns of each section, per field name used by the template.
    QList<QHash<QString, int>> m_fieldIndex;
    mutable double m_stylesDpi = 0;
    mutable std::array<QList<ItemStyle>, ReportTemplate::kBandCount> m_styles;
    mutable QList<FontSlot> m_fonts;
    // Smaller copies of the fonts, per font slot and size in tenths of a point.
    mutable QHash<quint64, int> m_fittedFonts;
    mutable QList<QRawFont> m_rawFonts;
};
