#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// A report template: the page, five bands and the items drawn in them. The text form is line
// based, one statement per line, so that an operator can read and edit it:
//
//   # comment
//   page size=A4 orientation=portrait margin=10 font="DejaVu Sans" fontsize=9
//   band pageHeader height=30
//   text x=0 y=0 w=120 h=8 fontsize=14 bold text="{P1}"
//   text x=0 y=10 w=40 h=5 text="Závod číslo:"
//   line x1=0 y1=29 x2=190 y2=29
//   band detail height=5
//   text x=0 y=0 w=20 h=5 align=right frame text="{F:Kara}"
//   frame x=0 y=0 w=190 h=5
//   qr x=160 y=0 w=25 h=25 text="{P20}"
//
// Positions and sizes are millimetres inside the page margins, relative to the band. In texts,
// {P3} is the third numbered parameter, {F:Name} the field Name of the current data row, {page}
// and {pages} the page number and the page count of the whole document, {{ and }} braces.
// A qr item draws the QR code of its text, square and centred in its box with a quiet zone of
// four modules; an empty text draws nothing. Bands: pageHeader and columnHeader start every page, pageFooter ends every
// page, detail is drawn once per data row and summary once after the last row of each data set.
class ReportTemplate
{
public:
    enum class Band { PageHeader, ColumnHeader, Detail, Summary, PageFooter };
    static constexpr int kBandCount = 5;

    // A piece of an item's text, resolved when the item is drawn.
    struct Segment {
        enum class Kind { Literal, Parameter, Field, Page, Pages };
        Kind kind = Kind::Literal;
        QString literal; // Literal: the text; Field: the field's name
        int index = 0; // Parameter: 1-based number
    };

    struct Item {
        enum class Kind { Text, Line, Frame, Qr };
        Kind kind = Kind::Text;
        int sourceLine = 0;
        double x = 0, y = 0, w = 0, h = 0; // Line: from (x, y) to (x + w, y + h)
        QList<Segment> text; // Text and Qr
        QString fontFamily; // empty: the page's
        double fontSize = 0; // points; 0: the page's
        bool bold = false, italic = false;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        bool frame = false; // Text: a frame around the box
        bool wrap = false;
        QColor color = Qt::black;
        QColor fill; // invalid: no fill
        double penWidth = 0.2; // millimetres
    };

    struct BandDef {
        bool present = false;
        double height = 0;
        QList<Item> items;
    };

    // Parses a template text. On an error returns nothing and, in *error, a Czech message that
    // names the line ("Řádek 12: ...").
    static std::optional<ReportTemplate> parse(const QString &text, QString *error = nullptr);

    QPageSize pageSize() const { return m_pageSize; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QMarginsF margins() const { return m_margins; }
    QString fontFamily() const { return m_fontFamily; }
    double fontSize() const { return m_fontSize; }
    const BandDef &band(Band which) const { return m_bands[int(which)]; }
    // The page without its margins, in millimetres.
    QSizeF bodySize() const;
    // The page in millimetres, turned by the orientation.
    QSizeF paperSize() const;

    // The field names that the items use, to check a data set against (in order of use).
    QStringList fieldNames() const;

    // The name of a band in the template text, and back (-1 when unknown).
    static QString bandName(Band which);
    static int bandFromName(const QString &name);

private:
    QPageSize m_pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins { 10, 10, 10, 10 };
    QString m_fontFamily = QStringLiteral("DejaVu Sans");
    double m_fontSize = 9;
    std::array<BandDef, kBandCount> m_bands;
};
