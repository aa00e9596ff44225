/*
 * Exercises the report engine end to end. ReportTemplate::parse turns template text into bands and
 * items, ReportLayout::build spreads the rows of each ReportSection over pages, and ReportRenderer
 * resolves placeholders, paints pages with QPainter and writes a PDF. Each test parses a template
 * first and stops with the parser's error message if that fails, then passes the template and a
 * list of sections to the layout or renderer. Two static helpers build an A4 template with
 * optional bands and a section of numbered rows, so the page-break numbers in the data rows can be
 * checked by hand. Rendering checks rasterise a page at 300 dpi and scan its pixels, and the PDF
 * check reads the file back with pdftotext and is skipped when that tool is absent.
 */
#include "report/reportlayout.h"
#include "report/reportrenderer.h"
#include "report/reporttemplate.h"
#include "support/qrsample.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The template text, its layout into pages and the PDF it renders to.
class TestReportEngine : public QObject
{
    Q_OBJECT

private:
    // A4 portrait, 10 mm margins: a body 277 mm high.
    static QString templateText(double header, double columnHeader, double detail, double summary, double footer)
    {
        QString t = QStringLiteral("page size=A4 orientation=portrait margin=10\n");
        // Each band line is followed by one item line, and a band whose height is 0 or less is
        // left out, so callers can drop the header, column header, summary or footer by passing 0.
        if (header > 0)
            t += QStringLiteral("band pageHeader height=%1\ntext x=0 y=0 w=100 h=5 text=\"{P1} {page}/{pages}\"\n")
                     .arg(header);
        if (columnHeader > 0)
            t += QStringLiteral("band columnHeader height=%1\ntext x=0 y=0 w=50 h=5 text=\"Kára\"\n").arg(columnHeader);
        // The detail band is always written, since the parser rejects a template without one; its
        // text joins two field values with a bar, so the first row renders as "1|0:41.000".
        t += QStringLiteral("band detail height=%1\ntext x=0 y=0 w=50 h=4 text=\"{F:Kara}|{F:Cas}\"\n").arg(detail);
        if (summary > 0)
            t += QStringLiteral("band summary height=%1\ntext x=0 y=0 w=50 h=4 text=\"Konec {P2}\"\n").arg(summary);
        if (footer > 0)
            t += QStringLiteral("band pageFooter height=%1\nline x1=0 y1=0 x2=190 y2=0\n").arg(footer);
        return t;
    }

    // Builds a section whose field names match the detail text; the default parameters fill {P1}
    // and {P2}.
    static ReportSection section(int rows, const QStringList &params = { QStringLiteral("Závod"), QStringLiteral("X") })
    {
        ReportSection s;
        s.parameters = params;
        s.fields = { QStringLiteral("Kara"), QStringLiteral("Cas") };
        for (int i = 0; i < rows; ++i)
            s.addRow({ QString::number(i + 1), QStringLiteral("0:41.%1").arg(i, 3, 10, QLatin1Char('0')) });
        return s;
    }

private Q_SLOTS:
    // Each row pairs a template with the start of the error it must produce. Only a prefix is
    // given, so the rest of the message can change without breaking the test. Line numbers count
    // from 1 and include blank and comment lines.
    void parseErrorsNameTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString page = QStringLiteral("page size=A4\n");
        QTest::newRow("no detail") << page + QStringLiteral("band pageHeader height=10\n")
                                   << QStringLiteral("Řádek 3: ");
        QTest::newRow("unknown statement") << page + QStringLiteral("band detail height=5\n\nbox x=1\n")
                                           << QStringLiteral("Řádek 4: neznámý příkaz „box“");
        QTest::newRow("item before band") << QStringLiteral("# c\ntext x=0 y=0 w=1 h=1 text=\"a\"\n")
                                          << QStringLiteral("Řádek 2: prvek musí být uvnitř pásu");
        QTest::newRow("unknown band") << QStringLiteral("band body height=5\n")
                                      << QStringLiteral("Řádek 1: neznámý pás „body“");
        // A repeated band names both the line of the repeat and the line of the first description.
        QTest::newRow("band twice") << QStringLiteral("band detail height=5\nband detail height=4\n")
                                    << QStringLiteral("Řádek 2: pás „detail“ je už popsán na řádku 1");
        QTest::newRow("no height") << QStringLiteral("band detail\n") << QStringLiteral("Řádek 1: pás musí mít výšku");
        QTest::newRow("open quote") << QStringLiteral("band detail height=5\ntext x=0 y=0 w=5 h=5 text=\"abc\n")
                                    << QStringLiteral("Řádek 2: chybí koncové uvozovky");
        QTest::newRow("bad number") << QStringLiteral("band detail height=5\ntext x=a y=0 w=5 h=5 text=\"a\"\n")
                                    << QStringLiteral("Řádek 2: vlastnost „x“ musí být číslo");
        QTest::newRow("unknown placeholder")
            << QStringLiteral("band detail height=5\ntext x=0 y=0 w=5 h=5 text=\"{Q1}\"\n")
            << QStringLiteral("Řádek 2: neznámá položka „{Q1}“");
        // Parameters are numbered from 1, so {P0} is refused while {P12} is accepted in
        // parsesEveryProperty.
        QTest::newRow("parameter 0") << QStringLiteral("band detail height=5\ntext x=0 y=0 w=5 h=5 text=\"{P0}\"\n")
                                     << QStringLiteral("Řádek 2: neznámý parametr");
        QTest::newRow("lone brace") << QStringLiteral("band detail height=5\ntext x=0 y=0 w=5 h=5 text=\"a}\"\n")
                                    << QStringLiteral("Řádek 2: v textu je „}“");
        QTest::newRow("text without text") << QStringLiteral("band detail height=5\ntext x=0 y=0 w=5 h=5\n")
                                           << QStringLiteral("Řádek 2: prvek text musí mít");
        QTest::newRow("qr without text") << QStringLiteral("band detail height=5\nqr x=0 y=0 w=20 h=20\n")
                                         << QStringLiteral("Řádek 2: prvek qr musí mít vlastnost text");
        // Properties are checked per item kind: fill is refused on a qr item although a frame
        // accepts it.
        QTest::newRow("qr with fill") << QStringLiteral(
            "band detail height=5\nqr x=0 y=0 w=20 h=20 fill=red text=\"{P1}\"\n")
                                      << QStringLiteral("Řádek 2: neznámá vlastnost „fill“ prvku qr");
        QTest::newRow("zero width") << QStringLiteral("band detail height=5\nframe x=0 y=0 w=0 h=5\n")
                                    << QStringLiteral("Řádek 2: prvek frame musí mít kladnou");
        QTest::newRow("bad paper") << QStringLiteral("page size=A9\nband detail height=5\n")
                                   << QStringLiteral("Řádek 1: neznámý formát papíru „A9“");
        QTest::newRow("page after band") << QStringLiteral("band detail height=5\npage size=A4\n")
                                         << QStringLiteral("Řádek 2: popis stránky musí být před");
        QTest::newRow("bands taller than page")
            << QStringLiteral("page size=A5\nband pageHeader height=150\nband detail height=60\n")
            << QStringLiteral("Řádek 3: pásy hlavičky");
        QTest::newRow("bad colour") << QStringLiteral("band detail height=5\nframe x=0 y=0 w=5 h=5 fill=#zz\n")
                                    << QStringLiteral("Řádek 2: neznámá barva");
        // A line item is given by x1, y1, x2, y2, so box properties such as w are unknown to it.
        QTest::newRow("line with w") << QStringLiteral("band detail height=5\nline x1=0 y1=0 w=5\n")
                                     << QStringLiteral("Řádek 2: neznámá vlastnost „w“ prvku line");
    }

    void parseErrorsNameTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString error;
        // parse yields a false result on failure and fills the error string; the message is
        // printed when the prefix check fails.
        QVERIFY(!ReportTemplate::parse(text, &error));
        QVERIFY2(error.startsWith(expected), qPrintable(error));
    }

    void parsesEveryProperty()
    {
        QString error;
        // Uses CRLF line endings, a leading comment and indented items to show all are accepted,
        // and sets each page and text property once.
        const auto t = ReportTemplate::parse(
            QStringLiteral(
                "# comment\r\npage size=A3 orientation=landscape margins=5,6,7,8 font=\"DejaVu Serif\" fontsize=10\r\n"
                "band detail height=5.5\r\n"
                "  text x=1 y=2 w=30 h=4 fontsize=12 bold italic wrap frame align=right valign=top color=red "
                "fill=#eeeeee font=\"DejaVu Sans\" text=\"a \\\"q\\\" {{x}} {P12} {F:Sloupec_1} {page}/{pages}\"\r\n"
                "  line x1=0 y1=5 x2=100 y2=5 width=0.5\r\n"),
            &error);
        QVERIFY2(t, qPrintable(error));
        QCOMPARE(t->orientation(), QPageLayout::Landscape);
        // A3 in landscape is 420 × 297 mm.
        QCOMPARE(t->paperSize().toSize(), QSize(420, 297));
        // margins=5,6,7,8 are taken as left, top, right, bottom: the body is 420 − 5 − 7 = 408 mm
        // wide and 297 − 6 − 8 = 283 mm high.
        QCOMPARE(t->bodySize().toSize(), QSize(420 - 5 - 7, 297 - 6 - 8));
        QCOMPARE(t->fontFamily(), QStringLiteral("DejaVu Serif"));
        const auto &items = t->band(ReportTemplate::Band::Detail).items;
        QCOMPARE(items.size(), 2);
        // align=right and valign=top combine into one alignment flag set.
        QCOMPARE(items[0].align, Qt::AlignRight | Qt::AlignTop);
        QVERIFY(items[0].bold && items[0].italic && items[0].wrap && items[0].frame);
        QCOMPARE(items[0].sourceLine, 4);
        // A line's w and h come from its end points: x2 − x1 = 100 and y2 − y1 = 0.
        QCOMPARE(items[1].w, 100.0);
        QCOMPARE(items[1].h, 0.0);
        // Only names in {F:…} placeholders are listed; parameters, {page} and {pages} are not.
        QCOMPARE(t->fieldNames(), QStringList { QStringLiteral("Sloupec_1") });

        ReportSection s;
        // Twelve parameters, so that {P12} maps to index 11.
        s.parameters = QStringList(12, QString());
        s.parameters[11] = QStringLiteral("dvanáct");
        s.fields = { QStringLiteral("Sloupec_1") };
        s.addRow({ QStringLiteral("0:41.005") });
        ReportRenderer r(*t, { s });
        // Escaped quotes become quotes, {{x}} becomes {x}, {P12} gives the twelfth parameter, the
        // field gives the row's value and {page}/{pages} gives 1/1 for a one-page report.
        QCOMPARE(r.itemText(items[0], 0, 0), QStringLiteral("a \"q\" {x} dvanáct 0:41.005 1/1"));
    }

    void pagesBreak_data()
    {
        // The columns are rows per section, detail band height, summary height (0 means no summary
        // band) and expected detail rows on each page.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<double>("detail");
        QTest::addColumn<double>("summary");
        QTest::addColumn<QList<int>>("expected");
        // Body 277 mm: header 20 + column header 7 + footer 10 leave 240 mm; 5 mm rows → 48 a page.
        QTest::newRow("one page") << QList<int> { 10 } << 5.0 << 0.0 << QList<int> { 10 };
        // 48 × 5 = 240 mm fills the space exactly, and no empty extra page follows.
        QTest::newRow("exactly full") << QList<int> { 48 } << 5.0 << 0.0 << QList<int> { 48 };
        QTest::newRow("one more") << QList<int> { 49 } << 5.0 << 0.0 << QList<int> { 48, 1 };
        QTest::newRow("three pages") << QList<int> { 100 } << 5.0 << 0.0 << QList<int> { 48, 48, 4 };
        // Each section starts a new page even when the previous page has room left.
        QTest::newRow("sections start pages") << QList<int> { 5, 5, 2 } << 5.0 << 0.0 << QList<int> { 5, 5, 2 };
        // An empty section still gets a page, with no rows on it.
        QTest::newRow("empty section") << QList<int> { 0, 3 } << 5.0 << 0.0 << QList<int> { 0, 3 };
        // 46 × 5 = 230 mm leaves exactly the 10 mm the summary needs.
        QTest::newRow("summary fits") << QList<int> { 46 } << 5.0 << 10.0 << QList<int> { 46 };
        // 47 × 5 = 235 mm leaves 5 mm, less than the 10 mm summary, so the summary goes to a page
        // of its own with no rows.
        QTest::newRow("summary moves on") << QList<int> { 47 } << 5.0 << 10.0 << QList<int> { 47, 0 };
        // 240 / 4.5 ≈ 53.3, so 53 rows fit and the remaining 7 move on.
        QTest::newRow("row height 4.5") << QList<int> { 60 } << 4.5 << 0.0 << QList<int> { 53, 7 };
    }

    void pagesBreak()
    {
        QFETCH(QList<int>, rows);
        QFETCH(double, detail);
        QFETCH(double, summary);
        QFETCH(QList<int>, expected);
        QString error;
        // Header 20, column header 7 and footer 10 match the arithmetic in the data comment.
        const auto t = ReportTemplate::parse(templateText(20, 7, detail, summary, 10), &error);
        QVERIFY2(t, qPrintable(error));
        QList<ReportSection> sections;
        for (int n : rows)
            sections.append(section(n));
        const ReportLayout layout = ReportLayout::build(*t, sections);
        // rowsPerPage counts the detail bands placed on each page.
        QCOMPARE(layout.rowsPerPage(), expected);
        // Every page has its header, column header and footer; rows run on in order.
        int nextRow = 0, lastSection = -1;
        for (const ReportLayout::Page &page : layout.pages) {
            // Bands are listed in placement order, with the page header first and the column
            // header second.
            QCOMPARE(page.bands.first().band, ReportTemplate::Band::PageHeader);
            QCOMPARE(page.bands.at(1).band, ReportTemplate::Band::ColumnHeader);
            QCOMPARE(page.bands.last().band, ReportTemplate::Band::PageFooter);
            // The footer sits at the bottom of the 277 mm body: y = 277 − 10 = 267, measured from
            // the top of the body.
            QCOMPARE(page.bands.last().y, 277.0 - 10.0);
            // Row indices restart at 0 for each section and otherwise run on from the previous
            // page without gaps.
            if (page.section != lastSection)
                nextRow = 0;
            lastSection = page.section;
            for (const auto &band : page.bands) {
                if (band.band == ReportTemplate::Band::Detail) {
                    QCOMPARE(band.row, nextRow++);
                    // No detail band may reach past the footer at 267 mm; the tolerance absorbs
                    // rounding in sums such as 53 × 4.5.
                    QVERIFY(band.y + detail <= 267.0 + 1e-6);
                }
            }
        }
        // Counts the pages that carry a summary band: one per section when a summary is defined,
        // none otherwise.
        const qsizetype summaries = std::count_if(layout.pages.cbegin(), layout.pages.cend(), [](const auto &page) {
            return std::any_of(page.bands.cbegin(), page.bands.cend(),
                [](const auto &b) { return b.band == ReportTemplate::Band::Summary; });
        });
        QCOMPARE(summaries, summary > 0 ? rows.size() : 0);
    }

    void pageNumbersCountTheDocument()
    {
        const auto t = ReportTemplate::parse(templateText(20, 7, 5, 0, 10));
        QVERIFY(t);
        // 50 rows give pages of 48 and 2 for the first section, and the second section starts a
        // third page. {page}/{pages} therefore counts across the whole document while {P1} follows
        // each page's own section.
        ReportRenderer r(*t, { section(50, { QStringLiteral("A") }), section(2, { QStringLiteral("B") }) });
        QCOMPARE(r.pageCount(), 3);
        // pageTexts lists a page's resolved texts. Here index 0 is the page header, 1 the column
        // header and 2 the first detail row.
        QCOMPARE(r.pageTexts(0).first(), QStringLiteral("A 1/3"));
        QCOMPARE(r.pageTexts(1).first(), QStringLiteral("A 2/3"));
        QCOMPARE(r.pageTexts(2).first(), QStringLiteral("B 3/3"));
        // Page 2 starts at row 49 of the first section; a parameter beyond the list is empty.
        QCOMPARE(r.pageTexts(1).at(2), QStringLiteral("49|0:41.048"));
        // A field the data set lacks draws nothing.
        ReportSection other;
        other.parameters = { QStringLiteral("C") };
        other.fields = { QStringLiteral("Kara") };
        other.addRow({ QStringLiteral("7") });
        ReportRenderer r2(*t, { other });
        // The missing {F:Cas} resolves to an empty string, leaving only the bar after 7.
        QCOMPARE(r2.pageTexts(0).at(2), QStringLiteral("7|"));
    }

    void writesPdfWithTheTexts()
    {
        // pdftotext extracts the text layer, which is how this test sees what writePdf put into
        // the file.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const auto t = ReportTemplate::parse(templateText(20, 7, 5, 8, 10));
        QVERIFY(t);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pdf"));
        // 60 rows of 5 mm give pages of 48 and 12, and the 8 mm summary fits after the 12 rows, so
        // the PDF has two pages.
        ReportRenderer r(*t, { section(60, { QStringLiteral("Motokáry Žďár"), QStringLiteral("7") }) });
        QList<int> progress;
        QString error;
        // The progress callback receives the number of pages written so far after each page; its
        // second argument is not checked.
        QVERIFY2(r.writePdf(path, QStringLiteral("test"), &error, [&](int done, int) { progress.append(done); }),
            qPrintable(error));
        QCOMPARE(progress, (QList<int> { 1, 2 }));
        QProcess p;
        // -layout keeps each line's words together, and "-" sends the text to standard output.
        p.start(pdftotext, { QStringLiteral("-layout"), path, QStringLiteral("-") });
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so two form feeds mean two pages.
        QCOMPARE(text.count(QChar(u'\f')), 2);
        QVERIFY(text.contains(QStringLiteral("Motokáry Žďár 1/2")));
        QVERIFY(text.contains(QStringLiteral("Motokáry Žďár 2/2")));
        // The last row, index 59, shows that the second page carries the remaining rows.
        QVERIFY(text.contains(QStringLiteral("60|0:41.059")));
        // The summary resolves {P2} from the section's second parameter.
        QVERIFY(text.contains(QStringLiteral("Konec 7")));
    }

    // A one-line text wider than its box is drawn smaller and stays inside it, whatever its
    // alignment; a text that fits keeps its size.
    void textStaysInsideItsBox_data()
    {
        QTest::addColumn<QString>("align");
        QTest::newRow("left") << QStringLiteral("left");
        QTest::newRow("center") << QStringLiteral("center");
        QTest::newRow("right") << QStringLiteral("right");
    }

    void textStaysInsideItsBox()
    {
        QFETCH(QString, align);
        // The ink of a text drawn in a box `width` mm wide: its left and right column in pixels.
        const auto ink = [&](const QString &text, double width) {
            // Each call parses a template with a single detail text of the given width and
            // alignment, and fixes the font and size so the measurements repeat.
            const auto t = ReportTemplate::parse(
                QStringLiteral("page size=A4 orientation=portrait margin=10 font=\"DejaVu Sans\" fontsize=7.5\n"
                               "band detail height=5\n"
                               "text x=0 y=0 w=%1 h=5 align=%2 text=\"{F:Kara}\"\n")
                    .arg(width)
                    .arg(align));
            ReportSection s;
            s.fields = { QStringLiteral("Kara") };
            s.addRow({ text });
            const ReportRenderer r(*t, { s });
            constexpr double dpi = 300;
            // At 300 dpi a millimetre is about 11.8 px, so the image is 2480 px wide (the A4
            // width) and 472 px high, enough for the first detail row below the 10 mm margin.
            QImage image(int(210 / 25.4 * dpi), int(40 / 25.4 * dpi), QImage::Format_RGB32);
            // The image's physical resolution is set to match the dpi passed to paintPage.
            image.setDotsPerMeterX(int(dpi / 0.0254));
            image.setDotsPerMeterY(int(dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            r.paintPage(painter, 0, dpi);
            painter.end();
            // left starts past the last column and right at -1, so right stays -1 when nothing
            // dark is drawn.
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            const double perMm = dpi / 25.4;
            // The box runs from the 10 mm margin to 10 + width mm; for width 20 that is about 118
            // to 354 px.
            return std::tuple { left, right, int(10 * perMm), int((10 + width) * perMm) };
        };
        const QString label = QStringLiteral("Celková dráha (km)");
        const auto [left, right, boxLeft, boxRight] = ink(label, 20);
        QVERIFY(right >= 0); // drawn at all
        QVERIFY2(left >= boxLeft && right <= boxRight,
            qPrintable(QStringLiteral("ink %1..%2, box %3..%4").arg(left).arg(right).arg(boxLeft).arg(boxRight)));
        // In a box wide enough the same text keeps its size: wider ink than in the narrow box.
        const auto [wideLeft, wideRight, wideBoxLeft, wideBoxRight] = ink(label, 100);
        Q_UNUSED(wideBoxLeft);
        Q_UNUSED(wideBoxRight);
        // Had the narrow box not shrunk the label, both inks would be equally wide.
        QVERIFY(wideRight - wideLeft > right - left);
        const auto [kLeft, kRight, kBoxLeft, kBoxRight] = ink(QStringLiteral("Kolo"), 20);
        const auto [wLeft, wRight, wBoxLeft, wBoxRight] = ink(QStringLiteral("Kolo"), 100);
        Q_UNUSED(kBoxLeft);
        Q_UNUSED(kBoxRight);
        Q_UNUSED(wBoxLeft);
        Q_UNUSED(wBoxRight);
        // A short word fits both boxes, so it keeps its size and its ink is exactly as wide in
        // each.
        QCOMPARE(kRight - kLeft, wRight - wLeft);
    }

    // A QR code is drawn square and centred in its box, module for module as the encoder made it,
    // with a light quiet zone; its text takes parameters like any text.
    void qrCodeIsDrawnInItsBox_data()
    {
        // box holds the qr item's position and size in millimetres, and address is the {P1} text
        // it encodes.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("address");
        QTest::newRow("square") << QStringLiteral("x=10 y=5 w=30 h=30")
                                << QStringLiteral("https://vysledky.example.cz/zavod/BRNO1/2612131405");
        QTest::newRow("wide box") << QStringLiteral("x=0 y=0 w=120 h=25") << QStringLiteral("http://kart.cz/zavod/A/1");
        // A long text with non-ASCII letters yields a larger code, tested here in a tall, narrow
        // box.
        QTest::newRow("tall box, long text")
            << QStringLiteral("x=150 y=2 w=38 h=60")
            << QStringLiteral("https://výsledky.motokáry-žďár.cz/síť/zavod/ZDAR-HALA-2/2612131405?x=")
                + QString(80, u'a');
    }

    void qrCodeIsDrawnInItsBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, address);
        QString error;
        // The QR sits in a 70 mm page header so that each data row's box fits; the detail band has
        // no items.
        const auto t = ReportTemplate::parse(QStringLiteral("page size=A4 margin=10\nband pageHeader height=70\n"
                                                            "qr %1 text=\"{P1}\"\nband detail height=5\n")
                                                 .arg(box),
            &error);
        QVERIFY2(t, qPrintable(error));
        const ReportTemplate::Item item = t->band(ReportTemplate::Band::PageHeader).items.first();
        QCOMPARE(item.kind, ReportTemplate::Item::Kind::Qr);
        ReportRenderer r(*t, { section(0, { address }) });
        // pageQrTexts holds the resolved QR texts, which pageTexts leaves out; the page has no
        // other text because the section has no rows.
        QCOMPARE(r.pageQrTexts(0), QStringList { address });
        QVERIFY(r.pageTexts(0).isEmpty());

        const double dpi = 300, k = dpi / 25.4;
        // At about 11.81 px per mm, the image covers the full page width and the top 100 mm,
        // enough for every box plus the 10 mm margin.
        QImage image(QSize(int(210 * k), int(100 * k)), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            r.paintPage(painter, 0, dpi);
        }
        // The text is encoded again here so that the painted modules can be compared with the
        // encoder's matrix.
        const QrCode code = QrCode::encode(address);
        QVERIFY(!code.isNull());
        // The item's box in pixels, shifted by the 10 mm margin.
        const QRectF boxPx((10 + item.x) * k, (10 + item.y) * k, item.w * k, item.h * k);
        // qrArea gives the area the modules fill inside a box, for a code with the given number of
        // modules per side.
        const QRectF area = ReportRenderer::qrArea(boxPx, code.size());
        QCOMPARE(area.width(), area.height());
        QVERIFY(boxPx.contains(area));
        QCOMPARE(area.center(), boxPx.center());
        // The quiet zone of four modules fits the box's shorter side.
        QVERIFY(qAbs(area.width() / code.size() * (code.size() + 8) - qMin(boxPx.width(), boxPx.height())) < 1e-6);
        // qrMismatches counts modules whose painted colour differs from the code; zero means every
        // module matches.
        QCOMPARE(qrMismatches(image, area, code), 0);

        // The same box without a text draws nothing.
        ReportRenderer empty(*t, { section(0, { QString() }) });
        QVERIFY(empty.pageQrTexts(0).isEmpty());
        QImage blank(image.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        {
            QPainter painter(&blank);
            empty.paintPage(painter, 0, dpi);
        }
        QImage white(image.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(blank, white);
    }

    // A summary made only of parameters that are empty for the section takes no room: no blank
    // band and no page of its own after a full page. Anything else in it keeps it.
    void emptySummaryTakesNoRoom_data()
    {
        // summary is the summary band's item lines, parameters is the section's list, and shown
        // says whether the band must appear.
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("shown");
        const QString onlyParameters = QStringLiteral("text x=0 y=0 w=100 h=5 text=\"{P2}\"\n"
                                                      "qr x=150 y=0 w=30 h=30 text=\"{P3}\"\n");
        // Only {P1} is given, so {P2} and {P3} read as empty.
        QTest::newRow("all empty") << onlyParameters << QStringList { QStringLiteral("A") } << false;
        // Explicitly empty strings count the same as parameters beyond the end of the list.
        QTest::newRow("empty texts") << onlyParameters << QStringList { QStringLiteral("A"), QString(), QString() }
                                     << false;
        QTest::newRow("a text") << onlyParameters << QStringList { QStringLiteral("A"), QStringLiteral("reklama") }
                                << true;
        QTest::newRow("an address") << onlyParameters
                                    << QStringList { QStringLiteral("A"), QString(), QStringLiteral("http://a.cz/") }
                                    << true;
        // Literal text keeps the band even though {P2} is empty.
        QTest::newRow("a literal") << QStringLiteral("text x=0 y=0 w=100 h=5 text=\"Konec {P2}\"\n")
                                   << QStringList { QStringLiteral("A") } << true;
        QTest::newRow("a line") << QStringLiteral("line x1=0 y1=1 x2=190 y2=1\n") << QStringList { QStringLiteral("A") }
                                << true;
        // A frame is drawn even around an empty text, so the band keeps its place.
        QTest::newRow("a framed empty text") << QStringLiteral("text x=0 y=0 w=100 h=5 frame text=\"{P2}\"\n")
                                             << QStringList { QStringLiteral("A") } << true;
    }

    void emptySummaryTakesNoRoom()
    {
        QFETCH(QString, summary);
        QFETCH(QStringList, parameters);
        QFETCH(bool, shown);
        // 55 rows of 5 mm fill the 277 mm body to 275 mm: a 30 mm summary needs a page of its own.
        const auto t = ReportTemplate::parse(QStringLiteral("page size=A4 orientation=portrait margin=10\n"
                                                            "band detail height=5\ntext x=0 y=0 w=50 h=4 "
                                                            "text=\"{F:Kara}\"\nband summary height=30\n")
            + summary);
        QVERIFY(t);
        const ReportLayout layout = ReportLayout::build(*t, { section(55, parameters) });
        // One page when the summary is dropped, two when it is kept.
        QCOMPARE(layout.pages.size(), shown ? 2 : 1);
        bool hasSummary = false;
        for (const ReportLayout::Page &page : layout.pages)
            for (const ReportLayout::PlacedBand &band : page.bands)
                hasSummary |= band.band == ReportTemplate::Band::Summary;
        QCOMPARE(hasSummary, shown);
    }

    void unwritablePdfFails()
    {
        // A template with only a detail band, since each other height is 0.
        const auto t = ReportTemplate::parse(templateText(0, 0, 5, 0, 0));
        QVERIFY(t);
        ReportRenderer r(*t, { section(1) });
        QString error;
        // A file in a folder that does not exist cannot be opened, so writePdf fails and its error
        // names the path; no progress callback is passed.
        QVERIFY(!r.writePdf(QStringLiteral("/nonexistent-folder/x.pdf"), QString(), &error));
        QVERIFY2(error.contains(QStringLiteral("/nonexistent-folder/x.pdf")), qPrintable(error));
    }
};

// QTEST_MAIN creates the application object that Qt's painting and font code needs before the
// tests run.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
