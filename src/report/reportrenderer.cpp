#include "report/reportrenderer.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>

using Band = ReportTemplate::Band;
using Item = ReportTemplate::Item;
using Segment = ReportTemplate::Segment;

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

QFont ReportRenderer::fontOf(const Item &item) const
{
    QFont font(item.fontFamily.isEmpty() ? m_report.fontFamily() : item.fontFamily);
    font.setPointSizeF(item.fontSize > 0 ? item.fontSize : m_report.fontSize());
    font.setBold(item.bold);
    font.setItalic(item.italic);
    return font;
}

void ReportRenderer::paintPage(QPainter &painter, int page, double dpi) const
{
    const double k = dpi / 25.4; // device dots per millimetre
    const QMarginsF margins = m_report.margins();
    const double left = margins.left() * k;
    const double top = margins.top() * k;
    const double inset = 0.6 * k; // text keeps off the frame lines

    // Fonts are made once per item and page, not once per row.
    QHash<const Item *, QFont> fonts;
    QHash<const Item *, QFontMetricsF> fontMetrics;
    const QFont *currentFont = nullptr;
    if (m_textCacheDpi != dpi) {
        m_textCache.clear();
        m_textCacheDpi = dpi;
    }
    QPen pen(Qt::black);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    struct Gathered {
        QRawFont font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    QHash<QString, Gathered> gathered;
    QStringList order;

    for (const ReportLayout::PlacedBand &placed : m_layout.pages.at(page).bands) {
        const double bandTop = top + placed.y * k;
        for (const Item &item : m_report.band(placed.band).items) {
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
            case Item::Kind::Text: {
                if (item.fill.isValid())
                    painter.fillRect(box, item.fill);
                if (item.frame)
                    painter.drawRect(box);
                const QString text = itemText(item, page, placed.row);
                if (text.isEmpty())
                    break;
                auto it = fonts.find(&item);
                if (it == fonts.end())
                    it = fonts.insert(&item, fontOf(item));
                if (currentFont != &*it) {
                    painter.setFont(*it);
                    currentFont = &*it;
                }
                const QRectF inner = box.adjusted(inset, 0, -inset, 0);
                if (item.wrap || text.contains(u'\n')) {
                    painter.drawText(inner, int(item.align) | Qt::TextWordWrap, text);
                    break;
                }
                // One line: each distinct text is shaped once for the whole document (a lap
                // chart repeats the same few thousand times on hundreds of pages) and drawn as
                // its glyphs, placed from the font's metrics.
                QHash<QString, ShapedText> &cache = m_textCache[&item];
                auto shaped = cache.find(text);
                if (shaped == cache.end()) {
                    if (cache.size() > 20000)
                        cache.clear();
                    QTextLayout layout(text, painter.font(), painter.device());
                    layout.setCacheEnabled(true);
                    layout.beginLayout();
                    QTextLine line = layout.createLine();
                    layout.endLayout();
                    ShapedText st;
                    st.runs = layout.glyphRuns();
                    st.width = line.isValid() ? line.naturalTextWidth() : 0;
                    shaped = cache.insert(text, st);
                }
                auto metrics = fontMetrics.find(&item);
                if (metrics == fontMetrics.end())
                    metrics = fontMetrics.insert(&item, QFontMetricsF(painter.font(), painter.device()));
                double x = inner.left();
                if (item.align & Qt::AlignRight)
                    x = inner.right() - shaped->width;
                else if (item.align & Qt::AlignHCenter)
                    x = inner.left() + (inner.width() - shaped->width) / 2;
                // Glyph positions are relative to the line's top: the baseline is at the ascent.
                double y = inner.top() + (inner.height() - metrics->height()) / 2;
                if (item.align & Qt::AlignTop)
                    y = inner.top();
                else if (item.align & Qt::AlignBottom)
                    y = inner.bottom() - metrics->height();
                // Gathered per font and colour and drawn at the end of the page: a few text
                // objects a page instead of one per cell.
                for (const QGlyphRun &run : std::as_const(shaped->runs)) {
                    const QString key = it->key() + QString::number(item.color.rgba());
                    auto acc = gathered.find(key);
                    if (acc == gathered.end()) {
                        acc = gathered.insert(key, Gathered { run.rawFont(), item.color, {}, {} });
                        order.append(key);
                    }
                    acc->glyphs += run.glyphIndexes();
                    for (const QPointF &p : run.positions())
                        acc->positions.append(p + QPointF(x, y));
                }
                break;
            }
            }
        }
    }
    for (const QString &key : std::as_const(order)) {
        const Gathered &g = gathered[key];
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes(g.glyphs);
        run.setPositions(g.positions);
        painter.setPen(g.color);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

bool ReportRenderer::print(QPagedPaintDevice *device, QString *error, const Progress &progress) const
{
    const QPageLayout pageLayout(m_report.pageSize(), m_report.orientation(), QMarginsF(0, 0, 0, 0));
    if (!device->setPageLayout(pageLayout)) {
        // A printer that keeps its own margins still takes the paper and the orientation.
        device->setPageSize(m_report.pageSize());
        device->setPageOrientation(m_report.orientation());
    }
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
