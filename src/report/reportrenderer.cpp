#include "report/reportrenderer.h"

#include "common/qrcode.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using Band = ReportTemplate::Band;
using Item = ReportTemplate::Item;
using Segment = ReportTemplate::Segment;

namespace {

// Qt's PDF writer allocates and frees megabytes for every page (the page's content and the
// buffers that compress it). glibc gives the top of the heap back to the system after each page
// and faults it in again for the next one, which costs about as much as the painting itself.
// While a document is written, freed memory is kept; at the end the defaults return, and the
// next free gives the top of the heap back as before.
class KeepFreedMemory
{
public:
    KeepFreedMemory()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    }
    ~KeepFreedMemory()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    }
    KeepFreedMemory(const KeepFreedMemory &) = delete;
    KeepFreedMemory &operator=(const KeepFreedMemory &) = delete;
};

} // namespace

ReportRenderer::ReportRenderer(const ReportTemplate &report, const QList<ReportSection> &sections)
    : m_report(report)
    , m_sections(sections)
    , m_layout(ReportLayout::build(report, sections))
{
    const QStringList used = report.fieldNames();
    for (const ReportSection &section : m_sections) {
        QHash<QString, int> index;
        for (const QString &name : used)
            index.insert(name, section.fieldIndex(name));
        m_fieldIndex.append(index);
    }
}

QString ReportRenderer::itemText(const Item &item, int page, int row) const
{
    const int sectionIndex = m_layout.pages.at(page).section;
    const ReportSection &section = m_sections.at(sectionIndex);
    if (item.text.size() == 1 && item.text.first().kind == Segment::Kind::Literal)
        return item.text.first().literal;
    QString out;
    for (const Segment &segment : item.text) {
        switch (segment.kind) {
        case Segment::Kind::Literal:
            out += segment.literal;
            break;
        case Segment::Kind::Parameter:
            if (segment.index <= section.parameters.size())
                out += section.parameters.at(segment.index - 1);
            break;
        case Segment::Kind::Field: {
            // Outside the detail band a field shows the section's first row, else nothing.
            const int r = row >= 0 ? row : (section.rows.isEmpty() ? -1 : 0);
            const int column = m_fieldIndex.at(sectionIndex).value(segment.literal, -1);
            if (r >= 0 && column >= 0 && column < section.rows.at(r).size())
                out += section.rows.at(r).at(column);
            break;
        }
        case Segment::Kind::Page:
            out += QString::number(page + 1);
            break;
        case Segment::Kind::Pages:
            out += QString::number(pageCount());
            break;
        }
    }
    return out;
}

QStringList ReportRenderer::pageTexts(int page) const
{
    QStringList texts;
    for (const ReportLayout::PlacedBand &placed : m_layout.pages.at(page).bands)
        for (const Item &item : m_report.band(placed.band).items)
            if (item.kind == Item::Kind::Text)
                texts.append(itemText(item, page, placed.row));
    return texts;
}

QStringList ReportRenderer::pageQrTexts(int page) const
{
    QStringList texts;
    for (const ReportLayout::PlacedBand &placed : m_layout.pages.at(page).bands)
        for (const Item &item : m_report.band(placed.band).items)
            if (item.kind == Item::Kind::Qr) {
                const QString text = itemText(item, page, placed.row);
                if (!text.isEmpty())
                    texts.append(text);
            }
    return texts;
}

QFont ReportRenderer::fontOf(const Item &item) const
{
    QFont font(item.fontFamily.isEmpty() ? m_report.fontFamily() : item.fontFamily);
    font.setPointSizeF(item.fontSize > 0 ? item.fontSize : m_report.fontSize());
    font.setBold(item.bold);
    font.setItalic(item.italic);
    return font;
}

void ReportRenderer::prepareStyles(QPainter &painter, double dpi) const
{
    if (m_stylesDpi == dpi && !m_fonts.isEmpty())
        return;
    m_stylesDpi = dpi;
    m_fonts.clear();
    m_fittedFonts.clear();
    m_rawFonts.clear();
    for (int b = 0; b < ReportTemplate::kBandCount; ++b) {
        const QList<Item> &items = m_report.band(Band(b)).items;
        QList<ItemStyle> &styles = m_styles[b];
        styles = QList<ItemStyle>(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).kind != Item::Kind::Text)
                continue;
            // The painter resolves the font against its device, as it does when text is drawn.
            painter.setFont(fontOf(items.at(i)));
            const QFont font = painter.font();
            qsizetype slot = 0;
            while (slot < m_fonts.size() && !(m_fonts.at(slot).font == font))
                ++slot;
            if (slot == m_fonts.size()) {
                FontSlot added;
                added.font = font;
                added.lineHeight = QFontMetricsF(font, painter.device()).height();
                m_fonts.append(added);
            }
            styles[i].font = int(slot);
        }
    }
}

int ReportRenderer::rawFontIndex(const QRawFont &font) const
{
    for (qsizetype i = 0; i < m_rawFonts.size(); ++i)
        if (m_rawFonts.at(i) == font)
            return int(i);
    m_rawFonts.append(font);
    return int(m_rawFonts.size() - 1);
}

const ReportRenderer::ShapedText &ReportRenderer::shape(FontSlot &slot, const QString &text, QPaintDevice *device) const
{
    auto shaped = slot.shaped.constFind(text);
    if (shaped != slot.shaped.constEnd())
        return *shaped;
    if (slot.shaped.size() > 50000)
        slot.shaped.clear();
    QTextLayout layout(text, slot.font, device);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedText st;
    st.width = line.isValid() ? line.naturalTextWidth() : 0;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs)
        st.runs.append({ rawFontIndex(run.rawFont()), run.glyphIndexes(), run.positions() });
    return *slot.shaped.insert(text, st);
}

int ReportRenderer::fittingFont(QPainter &painter, int font, const QString &text, double room) const
{
    const double width = shape(m_fonts[font], text, painter.device()).width;
    if (width <= room || width <= 0)
        return font;
    const QFont base = m_fonts.at(font).font;
    // Tenths of a point: a few sizes serve all the texts of a column.
    int tenths = int(std::floor(base.pointSizeF() * 10.0 * room / width));
    constexpr int kSmallest = 20; // 2 pt: below that a text is unreadable anyway
    int fitted = font;
    for (; tenths >= kSmallest; --tenths) {
        const quint64 key = (quint64(font) << 32) | quint64(tenths);
        auto found = m_fittedFonts.constFind(key);
        if (found != m_fittedFonts.constEnd()) {
            fitted = *found;
        } else {
            QFont smaller = base;
            smaller.setPointSizeF(tenths / 10.0);
            // The painter resolves the font against its device, as it does when text is drawn.
            painter.setFont(smaller);
            FontSlot added;
            added.font = painter.font();
            added.lineHeight = QFontMetricsF(added.font, painter.device()).height();
            m_fonts.append(added);
            fitted = int(m_fonts.size() - 1);
            m_fittedFonts.insert(key, fitted);
        }
        if (shape(m_fonts[fitted], text, painter.device()).width <= room)
            break;
    }
    return fitted;
}

void ReportRenderer::paintPage(QPainter &painter, int page, double dpi) const
{
    const double k = dpi / 25.4; // device dots per millimetre
    const QMarginsF margins = m_report.margins();
    const double left = margins.left() * k;
    const double top = margins.top() * k;
    const double inset = 0.6 * k; // text keeps off the frame lines

    // Fonts and the texts shaped in them are made once per resolution, not once per row.
    prepareStyles(painter, dpi);
    int currentFont = -1;
    QPen pen(Qt::black);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // One-line texts are gathered per font and colour and drawn at the end of the page: a few
    // text objects a page instead of one per cell.
    struct Gathered {
        int rawFont;
        QRgb rgba;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Gathered> gathered;

    for (const ReportLayout::PlacedBand &placed : m_layout.pages.at(page).bands) {
        const double bandTop = top + placed.y * k;
        const QList<Item> &items = m_report.band(placed.band).items;
        const QList<ItemStyle> &styles = m_styles[int(placed.band)];
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &item = items.at(i);
            const QRectF box(left + item.x * k, bandTop + item.y * k, item.w * k, item.h * k);
            if (pen.color() != item.color || !qFuzzyCompare(pen.widthF(), item.penWidth * k)) {
                pen.setColor(item.color);
                pen.setWidthF(item.penWidth * k);
                painter.setPen(pen);
            }
            switch (item.kind) {
            case Item::Kind::Line:
                painter.drawLine(
                    QPointF(box.left(), box.top()), QPointF(box.left() + box.width(), box.top() + box.height()));
                break;
            case Item::Kind::Frame:
                if (item.fill.isValid())
                    painter.fillRect(box, item.fill);
                painter.drawRect(box);
                break;
            case Item::Kind::Qr:
                paintQr(painter, box, itemText(item, page, placed.row), item.color);
                break;
            case Item::Kind::Text: {
                if (item.fill.isValid())
                    painter.fillRect(box, item.fill);
                if (item.frame)
                    painter.drawRect(box);
                const QString text = itemText(item, page, placed.row);
                if (text.isEmpty())
                    break;
                const QRectF inner = box.adjusted(inset, 0, -inset, 0);
                if (item.wrap || text.contains(u'\n')) {
                    FontSlot &slot = m_fonts[styles.at(i).font];
                    if (currentFont != styles.at(i).font) {
                        painter.setFont(slot.font);
                        currentFont = styles.at(i).font;
                    }
                    painter.drawText(inner, int(item.align) | Qt::TextWordWrap, text);
                    break;
                }
                // One line: each distinct text is shaped once for the whole document (a lap
                // chart repeats the same few thousand times on hundreds of pages) and drawn as
                // its glyphs, placed from the font's metrics. A text wider than its box is drawn
                // smaller, so that it stays inside (a long row label, a long driver's name).
                const int font = fittingFont(painter, styles.at(i).font, text, inner.width());
                if (font != styles.at(i).font)
                    currentFont = -1; // the painter's font was used to resolve the smaller one
                FontSlot &slot = m_fonts[font];
                const ShapedText &shaped = shape(slot, text, painter.device());
                double x = inner.left();
                if (item.align & Qt::AlignRight)
                    x = inner.right() - shaped.width;
                else if (item.align & Qt::AlignHCenter)
                    x = inner.left() + (inner.width() - shaped.width) / 2;
                // Glyph positions are relative to the line's top: the baseline is at the ascent.
                double y = inner.top() + (inner.height() - slot.lineHeight) / 2;
                if (item.align & Qt::AlignTop)
                    y = inner.top();
                else if (item.align & Qt::AlignBottom)
                    y = inner.bottom() - slot.lineHeight;
                const QPointF offset(x, y);
                const QRgb rgba = item.color.rgba();
                for (const ShapedRun &run : shaped.runs) {
                    auto acc = std::find_if(gathered.begin(), gathered.end(),
                        [&](const Gathered &g) { return g.rawFont == run.rawFont && g.rgba == rgba; });
                    if (acc == gathered.end())
                        acc = gathered.insert(gathered.end(), Gathered { run.rawFont, rgba, item.color, {}, {} });
                    acc->glyphs += run.glyphs;
                    const qsizetype from = acc->positions.size();
                    acc->positions.resize(from + run.positions.size());
                    QPointF *to = acc->positions.data() + from;
                    for (const QPointF &p : run.positions)
                        *to++ = p + offset;
                }
                break;
            }
            }
        }
    }
    for (const Gathered &g : gathered) {
        QGlyphRun run;
        run.setRawFont(m_rawFonts.at(g.rawFont));
        run.setGlyphIndexes(g.glyphs);
        run.setPositions(g.positions);
        painter.setPen(g.color);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

QRectF ReportRenderer::qrArea(const QRectF &box, int modules)
{
    // Square and centred, with a quiet zone of four modules on every side inside the box.
    const double side = std::min(box.width(), box.height());
    const double module = side / (modules + 8);
    const double codeSide = module * modules;
    return QRectF(box.center().x() - codeSide / 2, box.center().y() - codeSide / 2, codeSide, codeSide);
}

void ReportRenderer::paintQr(QPainter &painter, const QRectF &box, const QString &text, const QColor &color)
{
    const QrCode code = QrCode::encode(text);
    if (code.isNull())
        return;
    const QRectF area = qrArea(box, code.size());
    const double module = area.width() / code.size();
    // The dark runs of each row as one filled path: a printer gets a few hundred rectangles, not
    // a picture that it would have to scale.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < code.size(); ++y) {
        int x = 0;
        while (x < code.size()) {
            if (!code.isDark(x, y)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < code.size() && code.isDark(x, y))
                ++x;
            path.addRect(QRectF(area.left() + from * module, area.top() + y * module, (x - from) * module, module));
        }
    }
    painter.fillPath(path, color);
}

bool ReportRenderer::print(QPagedPaintDevice *device, QString *error, const Progress &progress) const
{
    const QPageLayout pageLayout(m_report.pageSize(), m_report.orientation(), QMarginsF(0, 0, 0, 0));
    if (!device->setPageLayout(pageLayout)) {
        // A printer that keeps its own margins still takes the paper and the orientation.
        device->setPageSize(m_report.pageSize());
        device->setPageOrientation(m_report.orientation());
    }
    const KeepFreedMemory keep;
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QStringLiteral("Tiskové zařízení nelze otevřít.");
        return false;
    }
    const double dpi = device->logicalDpiX();
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device->newPage()) {
            painter.end();
            if (error)
                *error = QStringLiteral("Tiskové zařízení odmítlo další stránku (%1).").arg(page + 1);
            return false;
        }
        paintPage(painter, page, dpi);
        if (progress)
            progress(page + 1, pageCount());
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Tisk se nepodařilo dokončit.");
        return false;
    }
    return true;
}

bool ReportRenderer::writePdf(const QString &path, const QString &title, QString *error, const Progress &progress) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze vytvořit: %2")
                         .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Lapora"));
        QString why;
        if (!print(&writer, &why, progress)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("PDF %1 se nepodařilo zapsat: %2").arg(QFileInfo(path).absoluteFilePath(), why);
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("PDF %1 se nepodařilo uložit: %2")
                         .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
        return false;
    }
    return true;
}
