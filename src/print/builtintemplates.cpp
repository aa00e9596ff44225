/*
 * Produces the text of the built-in print templates in a line-based layout language. A template
 * has "#" comment lines, a "page" line, and "band" lines, each followed by its "text", "line" and
 * "qr" elements placed in page units relative to the band. Content refers to report parameters as
 * {Pn}, to data fields as {F:name}, and to page numbers as {page}/{pages}. mainPrint() adapts its
 * page size and column count to n; the other builders use fixed layouts. all() collects every
 * template with its identifier, name and description.
 */
#include "print/builtintemplates.h"

#include <QRegularExpression>

namespace BuiltinTemplates {

namespace {

// Two decimals, then trailing zeros and a bare point are cut: 4.5 gives "4.50" then "4.5", 40
// gives "40", and 0 gives "0".
QString num(double v)
{
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Optional extra attributes go between the geometry and text=, followed by a space. The content is
// written between quotes exactly as given.
QString text(double x, double y, double w, double h, const QString &content, const QString &extra = QString())
{
    return QStringLiteral("text x=%1 y=%2 w=%3 h=%4 %5text=\"%6\"\n")
        .arg(num(x), num(y), num(w), num(h), extra.isEmpty() ? QString() : extra + u' ', content);
}

// Extra attributes such as width= or color= follow the coordinates after a single space; none
// means the line ends at y2.
QString line(double x1, double y1, double x2, double y2, const QString &extra = QString())
{
    return QStringLiteral("line x1=%1 y1=%2 x2=%3 y2=%4%5\n")
        .arg(num(x1), num(y1), num(x2), num(y2), extra.isEmpty() ? QString() : u' ' + extra);
}

// Renders the content as a QR code in the given box.
QString qr(double x, double y, double w, double h, const QString &content)
{
    return QStringLiteral("qr x=%1 y=%2 w=%3 h=%4 text=\"%5\"\n").arg(num(x), num(y), num(w), num(h), content);
}

// Labelled values of the race header: label, then the value in bold.
QString labelled(double x, double y, double labelWidth, double valueWidth, const QString &label, const QString &value)
{
    // Both cells are 5 units high; the value cell starts where the label cell ends.
    return text(x, y, labelWidth, 5, label) + text(x + labelWidth, y, valueWidth, 5, value, QStringLiteral("bold"));
}

// Background shared by all column-header cells.
const QString kHeaderFill = QStringLiteral("#e6e6e6");

} // namespace

QList<int> mainPrintColumns()
{
    // The column counts that get a main print template; all() builds one for each, twelve in
    // total.
    return { 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20 };
}

Builtin mainPrint(int n)
{
    // n from 5 to 9 uses A4 portrait, 10 to 14 A4 landscape, and 15 or more A3 landscape with
    // 12-unit margins.
    const bool portrait = n <= 9;
    const bool large = n >= 15;
    // The usable width is the page width minus two margins: 190 for A4 portrait, 277 for A4
    // landscape, 396 for A3.
    const double width = large ? 420 - 24 : (portrait ? 210 - 20 : 297 - 20);
    // Wide enough for the longest row label ("Celková dráha (km)") in the detail band's type.
    const double firstColumn = 31;
    // The kart columns share what the label column leaves: for n = 12, (277 - 31) / 12 = 20.5.
    const double column = (width - firstColumn) / n;
    // Parameters after the kart headers shift with n. For n = 12, the advert is P26, the internal
    // id P27, the page address P29 and its short form P30.
    const int parameterAd = 14 + n, parameterId = 15 + n, parameterPage = 17 + n;

    QString t;
    // These "#" lines list the parameters a caller must fill; the template commands start at the
    // "page" line.
    t += QStringLiteral("# Hlavní tisk výsledků, %1 sloupců kár na stránku.\n").arg(n);
    t += QStringLiteral("# {P1}..{P12} hlavička závodu, {P13} roh záhlaví, {P14}..{P%1} záhlaví kár,\n").arg(13 + n);
    t += QStringLiteral("# {page} / {pages} stránka a počet stránek tisku.\n");
    t += QStringLiteral("# {P%1} reklama, {P%2} interní číslo závodu, {P%3} rekord tratě.\n")
             .arg(parameterAd)
             .arg(parameterId)
             .arg(parameterId + 1);
    t += QStringLiteral("# {P%1} adresa stránky závodu na webu výsledků (QR kód), {P%2} její krátký tvar.\n")
             .arg(parameterPage)
             .arg(parameterPage + 1);
    // Margin and size come from the same flags as width, so they must change together.
    t += QStringLiteral("page size=%1 orientation=%2 margin=%3 font=\"DejaVu Sans\" fontsize=8\n")
             .arg(large ? QStringLiteral("A3") : QStringLiteral("A4"),
                 portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"))
             .arg(large ? 12 : 10);

    // A 40-high header with the title, the page count, a subtitle, and two columns of four
    // labelled race values, closed by a rule at 38.
    t += QStringLiteral("band pageHeader height=40\n");
    t += text(0, 0, width - 50, 8, QStringLiteral("{P1}"), QStringLiteral("fontsize=15 bold"));
    // The page and the page count of the document as it is laid out: a page of karts whose lap
    // rows run on counts its every sheet.
    t += text(
        width - 50, 0, 50, 8, QStringLiteral("Stránka: {page} / {pages}"), QStringLiteral("align=right fontsize=10"));
    t += text(0, 8, width, 6, QStringLiteral("{P2}"), QStringLiteral("fontsize=10"));
    // The right-hand group starts at half the width; each value cell gets what its 36-wide label
    // leaves of that half.
    const double col2 = width / 2;
    t += labelled(0, 16, 36, col2 - 36, QStringLiteral("Závod číslo:"), QStringLiteral("{P3}"));
    t += labelled(0, 21, 36, col2 - 36, QStringLiteral("Datum závodu:"), QStringLiteral("{P4}"));
    t += labelled(0, 26, 36, col2 - 36, QStringLiteral("Trať:"), QStringLiteral("{P5}"));
    t += labelled(0, 31, 36, col2 - 36, QStringLiteral("Počet kár v závodě:"), QStringLiteral("{P6}"));
    t += labelled(col2, 16, 36, col2 - 36, QStringLiteral("Start závodu:"), QStringLiteral("{P8}"));
    t += labelled(col2, 21, 36, col2 - 36, QStringLiteral("Konec závodu:"), QStringLiteral("{P9}"));
    t += labelled(col2, 26, 36, col2 - 36, QStringLiteral("Doba trvání závodu:"), QStringLiteral("{P10}"));
    t += labelled(col2, 31, 36, col2 - 36, QStringLiteral("Délka 1 kola:"), QStringLiteral("{P7} m"));
    t += line(0, 38, width, 38, QStringLiteral("width=0.4"));

    t += QStringLiteral("band columnHeader height=7\n");
    t += text(
        0, 0, firstColumn, 7, QStringLiteral("{P13}"), QStringLiteral("frame bold fontsize=7 fill=") + kHeaderFill);
    // Kart header i uses P(14 + i), so the last header is P(13 + n), matching the comment written
    // above.
    for (int i = 0; i < n; ++i)
        t += text(firstColumn + i * column, 0, column, 7, QStringLiteral("{P%1}").arg(14 + i),
            QStringLiteral("frame bold align=center fontsize=7 fill=") + kHeaderFill);

    t += QStringLiteral("band detail height=4.5\n");
    // Each row shows field Sloupec_0 as the row label and Sloupec_1 to Sloupec_n in the kart
    // columns.
    t += text(0, 0, firstColumn, 4.5, QStringLiteral("{F:Sloupec_0}"), QStringLiteral("frame fontsize=7.5"));
    for (int i = 1; i <= n; ++i)
        t += text(firstColumn + (i - 1) * column, 0, column, 4.5, QStringLiteral("{F:Sloupec_%1}").arg(i),
            QStringLiteral("frame align=center fontsize=7.5"));

    t += QStringLiteral("band summary height=30\n");
    // The advert leaves 32 units on the right for the 27-wide QR code.
    t += text(
        0, 3, width - 32, 22, QStringLiteral("{P%1}").arg(parameterAd), QStringLiteral("wrap valign=top fontsize=9"));
    // The race's page on the results site: nothing when no address is set.
    t += qr(width - 27, 0, 27, 26, QStringLiteral("{P%1}").arg(parameterPage));
    // The short address spans the full width, right-aligned, below the QR code.
    t += text(0, 25.5, width, 4.5, QStringLiteral("{P%1}").arg(parameterPage + 1),
        QStringLiteral("align=right fontsize=7 color=#333333"));

    t += QStringLiteral("band pageFooter height=6\n");
    t += line(0, 1, width, 1);
    // The left footer pairs the race number P3 with the internal race id.
    t += text(0, 1.5, width / 2, 4.5, QStringLiteral("Závod {P3}  ({P%1})").arg(parameterId),
        QStringLiteral("fontsize=7 color=#555555"));
    t += text(width / 2, 1.5, width / 2, 4.5, QStringLiteral("Lapora · list {page} / {pages}"),
        QStringLiteral("align=right fontsize=7 color=#555555"));

    // The identifier carries the column count, for example "TISK12R" for n = 12.
    return { QStringLiteral("TISK%1R").arg(n), QStringLiteral("VZOR Tisk na %1 Sloupců").arg(n),
        QStringLiteral("Výchozí tisková pro hlavní tisk %1 sloupců").arg(n), t };
}

Builtin resultList(bool byLaps)
{
    // A4 portrait width minus two 10-unit margins.
    const double width = 190;
    QString t;
    t += QStringLiteral("# Výsledková listina. {P1} způsob pořadí, {P2} číslo závodu, {P3} datum, {P4} trať,\n"
                        "# {P5} počet kár, {P6} délka kola, {P7} start, {P8} konec, {P9} doba trvání,\n"
                        "# {P10} adresa stránky závodu na webu výsledků (QR kód), {P11} její krátký tvar.\n");
    t += QStringLiteral("page size=A4 orientation=portrait margin=10 font=\"DejaVu Sans\" fontsize=9\n");
    t += QStringLiteral("band pageHeader height=44\n");
    t += text(0, 0, width, 11, QStringLiteral("Výsledková listina"), QStringLiteral("align=center fontsize=18 bold"));
    t += text(0, 12, 20, 6, QStringLiteral("Podle:"));
    t += text(20, 12, width - 20, 6, QStringLiteral("{P1}"), QStringLiteral("bold"));
    // Each header half is 95 wide (34 + 61 on the left, 38 + 57 on the right), filling the 190.
    t += labelled(0, 20, 34, 61, QStringLiteral("Číslo závodu:"), QStringLiteral("{P2}"));
    t += labelled(0, 25, 34, 61, QStringLiteral("Datum závodu:"), QStringLiteral("{P3}"));
    t += labelled(0, 30, 34, 61, QStringLiteral("Trať:"), QStringLiteral("{P4}"));
    t += labelled(0, 35, 34, 61, QStringLiteral("Počet kár:"), QStringLiteral("{P5}"));
    t += labelled(95, 20, 38, 57, QStringLiteral("Start závodu:"), QStringLiteral("{P7}"));
    t += labelled(95, 25, 38, 57, QStringLiteral("Konec závodu:"), QStringLiteral("{P8}"));
    t += labelled(95, 30, 38, 57, QStringLiteral("Doba trvání závodu:"), QStringLiteral("{P9}"));
    t += labelled(95, 35, 38, 57, QStringLiteral("Délka 1 kola:"), QStringLiteral("{P6} m"));
    t += line(0, 42, width, 42, QStringLiteral("width=0.4"));

    struct Column {
        const char *head;
        const char *field;
        double width;
        const char *align;
    };
    // The widths add up to exactly 190, so headers and rows span the page; header and detail cells
    // share each column's alignment.
    const Column columns[] = { { "Pořadí", "Poradi", 14, "center" }, { "Kára", "Kara", 12, "center" },
        { "Jméno", "Jmeno", 52, "left" }, { "Kola", "Kola", 14, "center" }, { "Poslední", "Posledni", 23, "right" },
        { "Nejlepší", "Nejlepsi", 23, "right" }, { "Ztráta", "Ztrata", 23, "right" },
        { "Součet", "Soucet", 29, "right" } };
    t += QStringLiteral("band columnHeader height=7\n");
    double x = 0;
    for (const Column &c : columns) {
        t += text(x, 0, c.width, 7, QString::fromUtf8(c.head),
            QStringLiteral("frame bold align=%1 fill=%2").arg(QString::fromLatin1(c.align), kHeaderFill));
        x += c.width;
    }
    t += QStringLiteral("band detail height=6\n");
    x = 0;
    for (const Column &c : columns) {
        // Only the kart number is printed in bold in the rows.
        t += text(x, 0, c.width, 6, QStringLiteral("{F:%1}").arg(QString::fromLatin1(c.field)),
            QStringLiteral("frame align=%1%2")
                .arg(
                    QString::fromLatin1(c.align), qstrcmp(c.field, "Kara") == 0 ? QStringLiteral(" bold") : QString()));
        x += c.width;
    }
    // The race's page on the results site after the last row; left out when no address is set.
    t += QStringLiteral("band summary height=32\n");
    // The 29-square QR code sits at the right edge, and the short address fills the space to its
    // left, aligned right.
    t += qr(width - 29, 3, 29, 29, QStringLiteral("{P10}"));
    t += text(0, 3, width - 30, 29, QStringLiteral("{P11}"), QStringLiteral("align=right fontsize=9"));
    t += QStringLiteral("band pageFooter height=6\n");
    t += line(0, 1, width, 1);
    t += text(0, 1.5, width / 2, 4.5, QStringLiteral("Závod {P2}"), QStringLiteral("fontsize=7 color=#555555"));
    t += text(width / 2, 1.5, width / 2, 4.5, QStringLiteral("Lapora · list {page} / {pages}"),
        QStringLiteral("align=right fontsize=7 color=#555555"));

    // Both variants share one layout and differ only in identifier, name and description.
    if (byLaps)
        return { QStringLiteral("VYSL2"), QStringLiteral("VZOR vysledkova listina c2 podle rozdilu kol"),
            QStringLiteral("Výchozí tisková sestava pro výsledkovou listinu podle rozdílu kol a času v celém závodě"),
            t };
    return { QStringLiteral("VYSL1"), QStringLiteral("VZOR vysledkova listina c1 podle rozdilu casu"),
        QStringLiteral("Výchozí tisková sestava pro výsledkovou listinu podle rozdílu času v nejrychlejším kole"), t };
}

Builtin pit()
{
    // A4 landscape width minus two 10-unit margins.
    const double width = 277;
    QString t;
    t += QStringLiteral("# Přehled PIT Stop. {P1} číslo závodu, {P2} datum, {P3} start, {P4} konec, {P5} režim,\n"
                        "# {P6} vjezdová rampa, {P7} výjezdová rampa, {P8} doplněné záznamy, {P9} počet kár s PIT,\n"
                        "# {P10} jejich čísla, {P11} zdroj dat. Data: čtyři bloky kár vedle sebe.\n");
    t += QStringLiteral("page size=A4 orientation=landscape margin=10 font=\"DejaVu Sans\" fontsize=8\n");
    t += QStringLiteral("band pageHeader height=34\n");
    t += text(0, 0, 120, 10, QStringLiteral("PIT Stop"), QStringLiteral("fontsize=18 bold"));
    t += text(120, 0, width - 120, 10, QStringLiteral("{P11}"), QStringLiteral("align=right fontsize=10 italic"));
    t += labelled(0, 12, 32, 60, QStringLiteral("Číslo závodu:"), QStringLiteral("{P1}"));
    t += labelled(0, 17, 32, 60, QStringLiteral("Datum závodu:"), QStringLiteral("{P2}"));
    t += labelled(0, 22, 32, 60, QStringLiteral("Start závodu:"), QStringLiteral("{P3}"));
    t += labelled(0, 27, 32, 60, QStringLiteral("Konec závodu:"), QStringLiteral("{P4}"));
    t += labelled(95, 12, 40, 50, QStringLiteral("Režim PIT:"), QStringLiteral("{P5}"));
    t += labelled(95, 17, 40, 50, QStringLiteral("Vjezdová rampa:"), QStringLiteral("{P6}"));
    t += labelled(95, 22, 40, 50, QStringLiteral("Výjezdová rampa:"), QStringLiteral("{P7}"));
    t += labelled(95, 27, 40, 50, QStringLiteral("Doplněné záznamy:"), QStringLiteral("{P8}"));
    // The third header group holds the count of karts with a pit stop and, below it, their wrapped
    // numbers (P10).
    t += labelled(185, 12, 32, 60, QStringLiteral("Kár s PIT:"), QStringLiteral("{P9}"));
    t += text(185, 17, 92, 10, QStringLiteral("{P10}"), QStringLiteral("wrap valign=top"));
    t += line(0, 33, width, 33, QStringLiteral("width=0.4"));

    t += QStringLiteral("band detail height=4.5\n");
    // Four blocks side by side share what the 21-wide label leaves: (277 - 21) / 4 = 64 each.
    const double label = 21;
    const double block = (width - label) / 4;
    t += text(0, 0, label, 4.5, QStringLiteral("{F:11}"), QStringLiteral("bold"));
    for (int b = 1; b <= 4; ++b) {
        const double x0 = label + (b - 1) * block;
        // The grey marker field is named by the block number followed by "11", giving "111" to
        // "411".
        t += text(x0, 0, 3, 4.5,
            QStringLiteral("{F:%1}").arg(b == 1 ? QStringLiteral("111") : QStringLiteral("%1%2").arg(b).arg(11)),
            QStringLiteral("align=center color=#888888"));
        // After the 3-wide marker, fields 2 to 4 take 15, 15 and 17, and field 5 takes the rest of
        // the block (64 - 50 = 14).
        const double widths[] = { 15, 15, 17, block - 3 - 47 };
        double x = x0 + 3;
        for (int f = 2; f <= 5; ++f) {
            // Field names are the block number followed by the field number, such as "32" for
            // block 3, field 2. The last field is left-aligned.
            t += text(x, 0, widths[f - 2], 4.5, QStringLiteral("{F:%1%2}").arg(b).arg(f),
                f == 5 ? QStringLiteral("fontsize=7") : QStringLiteral("align=right fontsize=7"));
            x += widths[f - 2];
        }
    }
    t += QStringLiteral("band pageFooter height=6\n");
    t += line(0, 1, width, 1);
    t += text(width / 2, 1.5, width / 2, 4.5, QStringLiteral("Lapora · list {page} / {pages}"),
        QStringLiteral("align=right fontsize=7 color=#555555"));
    return { QStringLiteral("PIT1"), QStringLiteral("VZOR Přehled PIT Stop"),
        QStringLiteral("Výchozí tisková sestava pro PIT Stop"), t };
}

Builtin changes()
{
    const double width = 190;
    QString t;
    t += QStringLiteral("# Poslední změny programu. {P1} nadpis, {P2} program. Data: Verze, Datum, Zmena.\n");
    t += QStringLiteral("page size=A4 orientation=portrait margin=12 font=\"DejaVu Sans\" fontsize=9\n");
    // A4 portrait width minus two 12-unit margins: 186.
    const double w = 210 - 24;
    t += QStringLiteral("band pageHeader height=16\n");
    t += text(0, 0, w, 10, QStringLiteral("{P1}"), QStringLiteral("fontsize=16 bold"));
    // P1 and P2 share one box: the title sits on the left and the program is aligned right.
    t += text(0, 0, w, 10, QStringLiteral("{P2}"), QStringLiteral("align=right fontsize=10"));
    t += line(0, 12, w, 12, QStringLiteral("width=0.4"));
    t += QStringLiteral("band columnHeader height=6\n");
    t += text(0, 0, 16, 6, QStringLiteral("Verze"), QStringLiteral("bold fill=") + kHeaderFill);
    t += text(16, 0, 16, 6, QStringLiteral("Rok"), QStringLiteral("bold fill=") + kHeaderFill);
    t += text(32, 0, w - 32, 6, QStringLiteral("Změna"), QStringLiteral("bold fill=") + kHeaderFill);
    t += QStringLiteral("band detail height=10\n");
    t += text(0, 0.5, 16, 9, QStringLiteral("{F:Verze}"), QStringLiteral("valign=top"));
    t += text(16, 0.5, 16, 9, QStringLiteral("{F:Datum}"), QStringLiteral("valign=top"));
    t += text(32, 0.5, w - 32, 9, QStringLiteral("{F:Zmena}"), QStringLiteral("wrap valign=top"));
    // A thin grey rule at the bottom of each 10-high row separates the entries.
    t += line(0, 10, w, 10, QStringLiteral("width=0.1 color=#aaaaaa"));
    t += QStringLiteral("band pageFooter height=6\n");
    t += text(
        w / 2, 1.5, w / 2, 4.5, QStringLiteral("list {page} / {pages}"), QStringLiteral("align=right fontsize=7"));
    Q_UNUSED(width);
    return { QStringLiteral("ZMENY"), QStringLiteral("VZOR Poslední změny"),
        QStringLiteral("Výchozí tisková sestava pro historii změn programu"), t };
}

// Order: the twelve main prints by column count, then VYSL1, VYSL2, PIT1 and ZMENY, sixteen
// templates in all.
QList<Builtin> all()
{
    QList<Builtin> list;
    for (int n : mainPrintColumns())
        list.append(mainPrint(n));
    list.append(resultList(false));
    list.append(resultList(true));
    list.append(pit());
    list.append(changes());
    return list;
}

} // namespace BuiltinTemplates
