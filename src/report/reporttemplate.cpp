/*
 * Turns a line-based template text into a ReportTemplate that holds the page settings, the bands
 * with their heights, and the text, line, frame and qr items of each band. Each non-blank line is
 * split into a leading word and key=value tokens. The word picks the statement, and the keys are
 * checked against the kind of item and against numeric ranges; item texts are compiled into
 * literal and placeholder segments. The first bad line ends parsing with a message carrying its
 * line number. After the last line, the whole page is checked: a detail band must exist, and the
 * fixed bands must fit the page body.
 */
#include "report/reporttemplate.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// One word of a line. hasValue tells a bare flag such as "bold" from "bold=", whose value is empty
// but present.
struct Token {
    QString key;
    QString value;
    bool hasValue = false;
};

// Prefixes the message with the one-based line number, which every parse error carries.
QString lineError(int line, const QString &text)
{
    return QStringLiteral("Řádek %1: %2").arg(line).arg(text);
}

// Splits a line into words and key=value pairs; a value may be quoted ("..." with \" \\ \n).
bool tokenize(const QString &line, QList<Token> *tokens, QString *why)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && line.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        Token token;
        // A key runs up to whitespace or '='. A quote inside it is refused, so a quoted value
        // always needs a name before it.
        while (i < n && !line.at(i).isSpace() && line.at(i) != u'=') {
            if (line.at(i) == u'"') {
                *why = QStringLiteral("uvozovky bez názvu vlastnosti");
                return false;
            }
            token.key.append(line.at(i++));
        }
        if (i < n && line.at(i) == u'=') {
            token.hasValue = true;
            ++i;
            if (i < n && line.at(i) == u'"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = line.at(i++);
                    if (c == u'"') {
                        closed = true;
                        break;
                    }
                    if (c == u'\\' && i < n) {
                        const QChar e = line.at(i++);
                        token.value.append(e == u'n' ? QChar(u'\n') : e);
                    } else {
                        token.value.append(c);
                    }
                }
                if (!closed) {
                    *why = QStringLiteral("chybí koncové uvozovky u vlastnosti „%1“").arg(token.key);
                    return false;
                }
                // A closing quote must be followed by a space or the end of the line, so text="a"b
                // is refused rather than read as two glued tokens.
                if (i < n && !line.at(i).isSpace()) {
                    *why = QStringLiteral("za uvozovkami vlastnosti „%1“ chybí mezera").arg(token.key);
                    return false;
                }
            } else {
                // An unquoted value runs to the next space and may itself contain '=', as in
                // size=210x297.
                while (i < n && !line.at(i).isSpace())
                    token.value.append(line.at(i++));
            }
        }
        // A token that starts with '=', such as "=5", has an empty key and is refused here.
        if (token.key.isEmpty()) {
            *why = QStringLiteral("vlastnost bez názvu");
            return false;
        }
        tokens->append(token);
    }
    return true;
}

bool toNumber(const Token &t, double min, double max, double *out, QString *why)
{
    bool ok = false;
    QString v = t.value;
    // A decimal comma is accepted, so "12,5" becomes 12.5. Both bounds are inclusive.
    v.replace(u',', u'.');
    const double d = v.toDouble(&ok);
    // A bare word has no value. Whether its text fails to convert or the value is missing, the
    // same message names the key and its text.
    if (!ok || !t.hasValue) {
        *why = QStringLiteral("vlastnost „%1“ musí být číslo, je „%2“").arg(t.key, t.value);
        return false;
    }
    if (d < min || d > max) {
        *why = QStringLiteral("vlastnost „%1“ musí být v rozsahu %2 až %3, je %4").arg(t.key).arg(min).arg(max).arg(d);
        return false;
    }
    *out = d;
    return true;
}

// Splits an item text into literals and placeholders.
bool compileText(const QString &text, QList<ReportTemplate::Segment> *out, QString *why)
{
    using Segment = ReportTemplate::Segment;
    // literal gathers plain characters. flush emits it only when non-empty, so two adjacent
    // placeholders produce no empty literal segment between them.
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            out->append(Segment { Segment::Kind::Literal, literal, 0 });
            literal.clear();
        }
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Doubled braces escape themselves: "a{{b}}" compiles to the single literal "a{b}".
        if (c == u'{' && i + 1 < n && text.at(i + 1) == u'{') {
            literal.append(u'{');
            ++i;
        } else if (c == u'}' && i + 1 < n && text.at(i + 1) == u'}') {
            literal.append(u'}');
            ++i;
        } else if (c == u'{') {
            // A placeholder ends at the next '}', so a name cannot contain one. The name is
            // trimmed, so "{ page }" is accepted.
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close < 0) {
                *why = QStringLiteral("v textu chybí „}“");
                return false;
            }
            const QString name = text.mid(i + 1, close - i - 1).trimmed();
            Segment segment;
            // page and pages are tested before the P-prefix rule; otherwise "pages" would be read
            // as parameter "ages" and refused as not a number.
            if (name.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0) {
                segment.kind = Segment::Kind::Page;
            } else if (name.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0) {
                segment.kind = Segment::Kind::Pages;
            } else if (name.size() > 1 && (name.at(0) == u'P' || name.at(0) == u'p')) {
                bool ok = false;
                const int number = name.mid(1).toInt(&ok);
                if (!ok || number < 1 || number > 999) {
                    *why = QStringLiteral("neznámý parametr „{%1}“ (parametry jsou {P1} až {P999})").arg(name);
                    return false;
                }
                segment.kind = Segment::Kind::Parameter;
                segment.index = number;
            } else if (name.startsWith(QLatin1String("F:"), Qt::CaseInsensitive) && name.size() > 2) {
                segment.kind = Segment::Kind::Field;
                segment.literal = name.mid(2).trimmed();
            } else {
                *why = QStringLiteral("neznámá položka „{%1}“ (znáte {P1}, {F:Pole}, {page}, {pages})").arg(name);
                return false;
            }
            // Pending literal text is flushed first so that the segments keep the order of the
            // source text.
            flush();
            out->append(segment);
            // The loop's increment then steps past the closing brace.
            i = close;
        } else if (c == u'}') {
            *why = QStringLiteral("v textu je „}“ bez „{“ (pro samotnou závorku pište „}}“)");
            return false;
        } else {
            literal.append(c);
        }
    }
    flush();
    return true;
}

// Paper names are matched case-insensitively against a fixed table. Anything else must be a custom
// size in millimetres.
std::optional<QPageSize> pageSizeFrom(const QString &name)
{
    static const QHash<QString, QPageSize::PageSizeId> sizes { { QStringLiteral("a3"), QPageSize::A3 },
        { QStringLiteral("a4"), QPageSize::A4 }, { QStringLiteral("a5"), QPageSize::A5 },
        { QStringLiteral("letter"), QPageSize::Letter }, { QStringLiteral("legal"), QPageSize::Legal },
        { QStringLiteral("b4"), QPageSize::B4 } };
    const auto it = sizes.constFind(name.toLower());
    if (it != sizes.constEnd())
        return QPageSize(*it);
    // WIDTHxHEIGHT in millimetres.
    static const QRegularExpression custom(QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)$"));
    const auto m = custom.match(name.toLower());
    if (m.hasMatch()) {
        const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
        // Both sides must lie within 50 to 2000 mm. ExactMatch keeps the given size instead of
        // snapping it to a nearby standard one.
        if (w >= 50 && h >= 50 && w <= 2000 && h <= 2000)
            return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    return std::nullopt;
}

} // namespace

QString ReportTemplate::bandName(Band which)
{
    // The table is indexed by the band's number, so its order must follow the numbering of Band.
    // bandFromName searches the same table.
    static const char *const names[kBandCount] = { "pageHeader", "columnHeader", "detail", "summary", "pageFooter" };
    return QString::fromLatin1(names[int(which)]);
}

int ReportTemplate::bandFromName(const QString &name)
{
    // The lookup ignores case, so "DETAIL" finds the detail band. It returns -1 for an unknown
    // name.
    for (int i = 0; i < kBandCount; ++i)
        if (bandName(Band(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QSizeF ReportTemplate::paperSize() const
{
    // The page size is given upright. Landscape swaps the sides: A4 at 210x297 becomes 297x210.
    const QSizeF size = m_pageSize.size(QPageSize::Millimeter);
    return m_orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QSizeF ReportTemplate::bodySize() const
{
    // Paper minus margins: A4 portrait with margin=10 gives a 190x277 mm body.
    const QSizeF paper = paperSize();
    return { paper.width() - m_margins.left() - m_margins.right(),
        paper.height() - m_margins.top() - m_margins.bottom() };
}

QStringList ReportTemplate::fieldNames() const
{
    // Each distinct field name appears once, in order of first use across bands, items and
    // segments. The renderer maps exactly these names to data columns per section.
    QStringList names;
    for (const BandDef &band : m_bands)
        for (const Item &item : band.items)
            for (const Segment &segment : item.text)
                if (segment.kind == Segment::Kind::Field && !names.contains(segment.literal))
                    names.append(segment.literal);
    return names;
}

std::optional<ReportTemplate> ReportTemplate::parse(const QString &text, QString *error)
{
    ReportTemplate result;
    // Items go into currentBand, which stays -1 until the first band line. bandLines keeps each
    // band's line for later messages.
    int currentBand = -1;
    bool pageSeen = false;
    int bandLines[kBandCount] = {};
    auto fail = [&](int line, const QString &why) -> std::optional<ReportTemplate> {
        if (error)
            *error = lineError(line, why);
        return std::nullopt;
    };

    // Splitting on '\n' and chopping a trailing '\r' lets files with CRLF line ends parse the same
    // way.
    const QStringList lines = text.split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNo = index + 1;
        QString line = lines.at(index);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        QList<Token> tokens;
        QString why;
        if (!tokenize(trimmed, &tokens, &why))
            return fail(lineNo, why);
        // A non-blank trimmed line always yields at least one token or an error, so takeFirst has
        // a token to take. That first token is the statement word.
        const Token head = tokens.takeFirst();
        if (head.hasValue)
            return fail(lineNo, QStringLiteral("řádek musí začínat slovem page, band, text, line, frame nebo qr"));
        const QString statement = head.key.toLower();

        if (statement == QLatin1String("page")) {
            // The page line may appear once and only before the first band. Within it, a later key
            // overrides an earlier one, for example margins after margin.
            if (pageSeen)
                return fail(lineNo, QStringLiteral("stránka je už popsána"));
            if (currentBand >= 0)
                return fail(lineNo, QStringLiteral("popis stránky musí být před prvním pásem"));
            pageSeen = true;
            for (const Token &t : tokens) {
                const QString key = t.key.toLower();
                double number = 0;
                if (key == QLatin1String("size")) {
                    const auto size = pageSizeFrom(t.value);
                    if (!size)
                        return fail(lineNo,
                            QStringLiteral("neznámý formát papíru „%1“ (A3, A4, A5, B4, Letter, Legal "
                                           "nebo ŠÍŘKAxVÝŠKA v mm)")
                                .arg(t.value));
                    result.m_pageSize = *size;
                } else if (key == QLatin1String("orientation")) {
                    if (t.value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                        result.m_orientation = QPageLayout::Portrait;
                    else if (t.value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                        result.m_orientation = QPageLayout::Landscape;
                    else
                        return fail(
                            lineNo, QStringLiteral("orientace musí být portrait nebo landscape, je „%1“").arg(t.value));
                } else if (key == QLatin1String("margin")) {
                    if (!toNumber(t, 0, 100, &number, &why))
                        return fail(lineNo, why);
                    result.m_margins = QMarginsF(number, number, number, number);
                } else if (key == QLatin1String("margins")) {
                    // The value is split on commas first, so each margin must be a whole number or
                    // use a decimal point, for example margins=10,15,10,15 for left, top, right
                    // and bottom.
                    const QStringList parts = t.value.split(u',');
                    if (parts.size() != 4)
                        return fail(lineNo, QStringLiteral("okraje se zapisují jako levý,horní,pravý,dolní"));
                    double m[4];
                    for (int i = 0; i < 4; ++i) {
                        if (!toNumber(Token { t.key, parts.at(i).trimmed(), true }, 0, 100, &m[i], &why))
                            return fail(lineNo, why);
                    }
                    result.m_margins = QMarginsF(m[0], m[1], m[2], m[3]);
                } else if (key == QLatin1String("font")) {
                    if (t.value.trimmed().isEmpty())
                        return fail(lineNo, QStringLiteral("prázdný název písma"));
                    result.m_fontFamily = t.value;
                } else if (key == QLatin1String("fontsize")) {
                    if (!toNumber(t, 3, 72, &result.m_fontSize, &why))
                        return fail(lineNo, why);
                } else {
                    return fail(lineNo, QStringLiteral("neznámá vlastnost stránky „%1“").arg(t.key));
                }
            }
            continue;
        }

        if (statement == QLatin1String("band")) {
            // The band name must be a bare word directly after "band". A value here means the name
            // is missing.
            if (tokens.isEmpty() || tokens.first().hasValue)
                return fail(lineNo,
                    QStringLiteral("za slovem band chybí název pásu (pageHeader, columnHeader, "
                                   "detail, summary, pageFooter)"));
            const int which = bandFromName(tokens.first().key);
            if (which < 0)
                return fail(lineNo,
                    QStringLiteral("neznámý pás „%1“ (pageHeader, columnHeader, detail, summary, "
                                   "pageFooter)")
                        .arg(tokens.first().key));
            // Each band may be declared once. The message points to the line of its first
            // declaration.
            if (result.m_bands[which].present)
                return fail(lineNo,
                    QStringLiteral("pás „%1“ je už popsán na řádku %2").arg(tokens.first().key).arg(bandLines[which]));
            BandDef &band = result.m_bands[which];
            band.present = true;
            bandLines[which] = lineNo;
            bool heightSeen = false;
            // height is the only property allowed and it is required. If it is repeated, the last
            // one wins.
            for (int i = 1; i < tokens.size(); ++i) {
                const Token &t = tokens.at(i);
                if (t.key.compare(QLatin1String("height"), Qt::CaseInsensitive) != 0)
                    return fail(lineNo, QStringLiteral("neznámá vlastnost pásu „%1“").arg(t.key));
                if (!toNumber(t, 1, 1000, &band.height, &why))
                    return fail(lineNo, why);
                heightSeen = true;
            }
            if (!heightSeen)
                return fail(lineNo, QStringLiteral("pás musí mít výšku (height=... v mm)"));
            // Every following item belongs to this band until the next band line, so bands may
            // appear in any order in the file.
            currentBand = which;
            continue;
        }

        Item item;
        item.sourceLine = lineNo;
        if (statement == QLatin1String("text"))
            item.kind = Item::Kind::Text;
        else if (statement == QLatin1String("line"))
            item.kind = Item::Kind::Line;
        else if (statement == QLatin1String("frame"))
            item.kind = Item::Kind::Frame;
        else if (statement == QLatin1String("qr"))
            item.kind = Item::Kind::Qr;
        else
            return fail(
                lineNo, QStringLiteral("neznámý příkaz „%1“ (page, band, text, line, frame, qr)").arg(head.key));
        // The kind is checked first, so an unknown word is reported as such even before any band.
        if (currentBand < 0)
            return fail(lineNo, QStringLiteral("prvek musí být uvnitř pásu (nejdřív band ...)"));

        double x2 = 0, y2 = 0;
        bool hasText = false;
        for (const Token &t : tokens) {
            const QString key = t.key.toLower();
            const bool isLine = item.kind == Item::Kind::Line;
            const bool isText = item.kind == Item::Kind::Text;
            const bool isQr = item.kind == Item::Kind::Qr;
            // Lines take x1 and y1, every other kind takes x and y. So "x" on a line or "x1" on a
            // frame falls to the unknown-property error.
            if ((key == QLatin1String("x") || key == QLatin1String("x1")) && (key == QLatin1String("x1")) == isLine) {
                if (!toNumber(t, 0, 2000, &item.x, &why))
                    return fail(lineNo, why);
            } else if ((key == QLatin1String("y") || key == QLatin1String("y1"))
                && (key == QLatin1String("y1")) == isLine) {
                if (!toNumber(t, 0, 2000, &item.y, &why))
                    return fail(lineNo, why);
            } else if (key == QLatin1String("w") && !isLine) {
                if (!toNumber(t, 0, 2000, &item.w, &why))
                    return fail(lineNo, why);
            } else if (key == QLatin1String("h") && !isLine) {
                if (!toNumber(t, 0, 2000, &item.h, &why))
                    return fail(lineNo, why);
            } else if (key == QLatin1String("x2") && isLine) {
                if (!toNumber(t, 0, 2000, &x2, &why))
                    return fail(lineNo, why);
            } else if (key == QLatin1String("y2") && isLine) {
                if (!toNumber(t, 0, 2000, &y2, &why))
                    return fail(lineNo, why);
            } else if (key == QLatin1String("width") && !isText && !isQr) {
                if (!toNumber(t, 0.05, 5, &item.penWidth, &why))
                    return fail(lineNo, why);
            } else if (key == QLatin1String("text") && (isText || isQr)) {
                if (!compileText(t.value, &item.text, &why))
                    return fail(lineNo, why);
                hasText = true;
            } else if (key == QLatin1String("font") && isText) {
                item.fontFamily = t.value;
            } else if (key == QLatin1String("fontsize") && isText) {
                if (!toNumber(t, 3, 200, &item.fontSize, &why))
                    return fail(lineNo, why);
            } else if (key == QLatin1String("bold") && isText && !t.hasValue) {
                item.bold = true;
            } else if (key == QLatin1String("italic") && isText && !t.hasValue) {
                item.italic = true;
            } else if (key == QLatin1String("wrap") && isText && !t.hasValue) {
                item.wrap = true;
            } else if (key == QLatin1String("frame") && isText && !t.hasValue) {
                item.frame = true;
            } else if (key == QLatin1String("align") && isText) {
                const QString v = t.value.toLower();
                // align keeps the current vertical part and valign keeps the horizontal part, so
                // the two may be given in either order.
                const Qt::Alignment vertical = item.align & Qt::AlignVertical_Mask;
                if (v == QLatin1String("left"))
                    item.align = Qt::AlignLeft | vertical;
                else if (v == QLatin1String("center"))
                    item.align = Qt::AlignHCenter | vertical;
                else if (v == QLatin1String("right"))
                    item.align = Qt::AlignRight | vertical;
                else
                    return fail(
                        lineNo, QStringLiteral("zarovnání musí být left, center nebo right, je „%1“").arg(t.value));
            } else if (key == QLatin1String("valign") && isText) {
                const QString v = t.value.toLower();
                const Qt::Alignment horizontal = item.align & Qt::AlignHorizontal_Mask;
                if (v == QLatin1String("top"))
                    item.align = Qt::AlignTop | horizontal;
                else if (v == QLatin1String("center"))
                    item.align = Qt::AlignVCenter | horizontal;
                else if (v == QLatin1String("bottom"))
                    item.align = Qt::AlignBottom | horizontal;
                else
                    return fail(lineNo,
                        QStringLiteral("svislé zarovnání musí být top, center nebo bottom, je „%1“").arg(t.value));
            } else if ((key == QLatin1String("color") || (key == QLatin1String("fill") && !isLine && !isQr))
                && t.hasValue) {
                const QColor color = QColor::fromString(t.value);
                if (!color.isValid())
                    return fail(lineNo, QStringLiteral("neznámá barva „%1“ (např. #336699 nebo black)").arg(t.value));
                (key == QLatin1String("color") ? item.color : item.fill) = color;
            } else {
                return fail(lineNo, QStringLiteral("neznámá vlastnost „%1“ prvku %2").arg(t.key, statement));
            }
        }
        if (item.kind == Item::Kind::Line) {
            // A line's box is derived from its endpoints: x1=10 x2=60 gives w=50. The result may
            // be zero or negative, and the renderer draws from (x, y) to (x+w, y+h).
            item.w = x2 - item.x;
            item.h = y2 - item.y;
        } else if (item.w <= 0 || item.h <= 0) {
            return fail(lineNo, QStringLiteral("prvek %1 musí mít kladnou šířku w a výšku h").arg(statement));
        }
        if ((item.kind == Item::Kind::Text || item.kind == Item::Kind::Qr) && !hasText)
            return fail(lineNo, QStringLiteral("prvek %1 musí mít vlastnost text=\"...\"").arg(statement));
        result.m_bands[currentBand].items.append(item);
    }

    // These checks run only after all lines are read. Their errors point at the last line or at
    // the band concerned.
    if (!result.m_bands[int(Band::Detail)].present)
        return fail(lines.size(), QStringLiteral("šabloně chybí pás detail"));
    const QSizeF body = result.bodySize();
    // Margins must leave a body of at least 20 mm in each direction.
    if (body.width() < 20 || body.height() < 20)
        return fail(lines.size(), QStringLiteral("okraje nenechávají na stránce místo"));
    // For example, a 277 mm body with a 20 mm header, an 8 mm column header, a 10 mm footer and a
    // 6 mm detail totals 44 mm and passes. This check gives each new page room for at least one
    // detail row below its headers.
    double fixed = 0;
    for (Band b : { Band::PageHeader, Band::ColumnHeader, Band::PageFooter })
        fixed += result.band(b).height;
    const double detail = result.band(Band::Detail).height;
    if (fixed + detail > body.height())
        return fail(bandLines[int(Band::Detail)],
            QStringLiteral("pásy hlavičky, záhlaví sloupců, detailu a patičky (%1 mm) jsou vyšší než stránka (%2 mm)")
                .arg(fixed + detail, 0, 'f', 1)
                .arg(body.height(), 0, 'f', 1));
    // The summary is checked like the detail: a summary that breaks to a new page must fit there
    // between the headers and the footer.
    if (fixed + result.band(Band::Summary).height > body.height())
        return fail(
            bandLines[int(Band::Summary)], QStringLiteral("pás summary se se záhlavím a patičkou nevejde na stránku"));
    return result;
}
