/*
 * Builds the HTML pages of three race monitors as lists of text lines, and turns such a list into
 * UTF-8 bytes with CR LF between lines. Monitor 1 shows a standings table, monitor 3 adds a header
 * block, optional columns, PIT timers and a rotating TOP 10 footer, and monitor 6 lists the karts
 * that visited the PIT. All three draw cells through cell and fontSpan, which share a small
 * per-thread cache of span tags built by spanTags. Standings, race data, race state, the pit log
 * and the TOP 10 list come in through HtmlPageSources. Each page carries JavaScript that fills its
 * clock, countdown, PIT timers and footer in the browser, tied to the HTML by element ids and
 * function names built from the same row indices.
 */
#include "monitors/htmlpages.h"

#include "common/fieldtext.h"
#include "common/timetext.h"
#include "race/pitlog.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/standings.h"
#include "race/top10.h"

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QTime>

#include <algorithm>
#include <array>

using namespace lapora;

namespace HtmlPages {

namespace {

// The full-width table opening shared by monitor 3's results and footer and by monitor 6's table.
const QString kTableOpen100
    = QStringLiteral("<table border=\"0\" with=\"100%\" style=\"border-collapse: collapse\" width=\"100%\">");
// Pads on the left with zeros: Array(len).join("0") gives len - 1 zeros and slice(-len) keeps the
// last len characters, so zfill(7,2) gives "07" and zfill(123,2) gives "23".
const QString kZfill = QStringLiteral("function zfill(num,len) { return (Array(len).join(\"0\") + num).slice(-len);}");
// Colour for a faster lap in signedDifference; kRed below marks a slower one.
const QString kGreen = QStringLiteral("#00FF00");
const QString kRed = QStringLiteral("#FF0000");
const QString kUtf8ContentType
    = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");

QString num(qint64 n)
{
    return QString::number(n);
}

// A text already escaped for HTML (so it holds no "<" of its own), made safe inside a
// double-quoted JavaScript string.
QString jsString(const QString &html)
{
    // Each character is mapped on its own, so a backslash added in front of a quote is never
    // escaped a second time.
    QString out;
    out.reserve(html.size());
    for (const QChar c : html) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        // U+2028 and U+2029 end a line inside a JavaScript string literal in older engines, so
        // they are written as escapes.
        case 0x2028:
            out += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            out += QStringLiteral("\\u2029");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The arguments of a JavaScript Date of that day at that time of day: year, month counted
// from 0, day, hour, minute, second and, when withMs, millisecond, separated by ",".
QString jsDateArgs(DateTimeMs day, Ms timeOfDayMs, bool withMs)
{
    // JavaScript Date months start at 0, hence month() - 1. The date fields come from day and the
    // clock fields from timeOfDay of the second argument. For example, 13:05:09.250, which is
    // 47109250 ms, gives 13,5,9 and then ,250 when withMs.
    const QDate d = toQDate(day);
    const Ms t = timeOfDay(timeOfDayMs);
    QString s = num(d.year()) + u',' + num(d.month() - 1) + u',' + num(d.day()) + u',' + num(t / kMsPerHour) + u','
        + num(t / kMsPerMinute % 60) + u',' + num(t / kMsPerSecond % 60);
    if (withMs)
        s += u',' + num(t % 1000);
    return s;
}

QString driverName(const HtmlPageSources &src, int kart, int length)
{
    // The name is cut before it is escaped, so a cut can never split an entity such as "&amp;".
    return escaped(cutToLength(src.data->DriverName[size_t(kart)], length));
}

GapStyle gapStyle(int format)
{
    // Format 0 means hundredths and any other value thousandths, matching timeText.
    return format == 0 ? GapStyle::Hundredths : GapStyle::Thousandths;
}

// One standings entry of monitors 1 and 3.
struct Entry {
    // Sort key. Entries with equal keys share a position.
    QString key;
    int kart = 0;
    int laps = 0;
    int position = 0;
    // Copied from the standings row; byBestLapThenTotal leaves it empty.
    QString gap; // the laps-and-time gap
};

// Copies standings rows into entries, so both of monitor 3's orderings feed the same row loop.
QList<Entry> fromRows(const QList<StandingRow> &rows)
{
    QList<Entry> entries;
    entries.reserve(rows.size());
    for (const StandingRow &r : rows)
        entries.append({ r.key, r.kart, r.laps, r.position, r.gap });
    return entries;
}

// Monitor 3's "Nejrychlejšího kolo" ordering: karts with laps by best lap, the others after them
// by total time, the race-starting kart last.
QList<Entry> byBestLapThenTotal(const Standings &st, const RaceData &data, bool withZeroPass)
{
    QList<Entry> entries;
    // A kart appears only if lap 0 or lap 1 holds a value; karts are visited in ascending number,
    // which fixes the order of ties after the stable sort.
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        if (data.lap(0, k) == 0 && data.lap(1, k) == 0)
            continue;
        const KartStats &s = st.kart(k);
        Entry e;
        e.kart = k;
        e.laps = s.validLaps;
        // The "9998:" prefix makes every kart with a valid lap compare before every "9999:" kart.
        // Inside each group the texts compare as strings.
        e.key = s.validLaps > 0 ? QStringLiteral("9998:") + TimeText::lap(s.bestLap)
                                : QStringLiteral("9999:") + TimeText::sortKeyTotal(s.totalTime);
        entries.append(e);
    }
    const int starter = st.autostartKart();
    // The starting kart is added only when it has no lap data, so it is never listed twice.
    if (withZeroPass && RaceData::validKart(starter) && data.lap(0, starter) == 0 && data.lap(1, starter) == 0)
        entries.append({ QStringLiteral("9999:00:00.000"), starter, 0, 0, QString() });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    for (int i = 0; i < entries.size(); ++i)
        entries[i].position = i == 0 ? 1 : entries[i - 1].position + (entries[i].key != entries[i - 1].key ? 1 : 0);
    return entries;
}

// A text in one of the page's signal colours (red, green), on a dark band of its own so that it
// reads on any background the operator chose.
QString signal(const QString &html)
{
    // The "signal" class is defined in styleLine.
    return QStringLiteral("<span class=\"signal\">") + html + QStringLiteral("</span>");
}

// The signed difference of two lap times, coloured: faster green with "-", slower red with "+",
// equal the zero time in green.
QString signedDifference(Ms mine, Ms other, int format, const MonitorFont &font, const char *align = "center")
{
    // For example mine 30.120 against other 30.500 gives a green "-" with 0.380, and mine 31.000
    // against 30.500 gives a red "+" with 0.500.
    if (mine < other)
        return cell(signal(u'-' + timeText(other - mine, format)), font, align, kGreen);
    if (mine > other)
        return cell(signal(u'+' + timeText(mine - other, format)), font, align, kRed);
    return cell(signal(timeText(0, format)), font, align, kGreen);
}

// The variables of the PIT function of a kart: its visits, the limit (followed by afterLimit when
// given), the last visit's times and whether the visit was timed by the entry ramp alone.
QStringList pitVariables(const HtmlPageSources &src, int kart, const QString &afterLimit = QString())
{
    const PitLog &pits = *src.pits;
    // With no visits, entry and exit stay 0 and last stays null. The page then gets PIT = 0, a
    // TimePITIn at midnight of the race day, TimePITout = 0 and duplex mode.
    const int visits = pits.lastPitNumber(kart);
    const DateTimeMs day = src.race->RaceDate;
    const DateTimeMs entry = visits > 0 ? pits.pitEntryTime(kart, visits) : 0;
    const DateTimeMs exit = visits > 0 ? pits.pitExitTime(kart, visits) : 0;
    const PitEvent *last = visits > 0 ? pits.last(kart, visits) : nullptr;
    // A last event whose status is "ionly" puts the timer in simplex mode.
    const bool simplex = last && last->status == QLatin1String("ionly");
    QStringList l;
    l << QStringLiteral("var PIT = ") + num(visits) + u';';
    // The limit is written in milliseconds so pitTimerBody can compare it with its millisecond
    // diff. The qint64 cast keeps the product from overflowing int.
    l << QStringLiteral("var PITMinimumLimit = ") + num(qint64(src.pitMinimumSeconds) * 1000) + u';';
    // Monitor 6 uses this slot to put its PITShowTime declaration right after the limit.
    if (!afterLimit.isEmpty())
        l << afterLimit;
    l << QStringLiteral("var TimePITIn = new Date(") + jsDateArgs(day, entry, true) + QStringLiteral(");");
    // A TimePITout of 0 tells pitTimerBody that the kart is still in the PIT, so it times against
    // the current clock.
    l << (exit != 0 ? QStringLiteral("var TimePITout = new Date(") + jsDateArgs(day, exit, true) + QStringLiteral(");")
                    : QStringLiteral("var TimePITout = 0;"));
    l << (simplex ? QStringLiteral("var PITmode = \"simplex\";") : QStringLiteral("var PITmode = \"duplex\";"));
    return l;
}

} // namespace

QByteArray utf8Lines(const QStringList &lines, bool crlfAfterLast)
{
    // The total UTF-16 length lets one buffer be sized up front: requiredSpace bounds the bytes
    // for that many units, plus two bytes per line for CR LF.
    qsizetype units = 0;
    for (const QString &line : lines)
        units += line.size();
    // Stateless, so every appendToBuffer call starts fresh and nothing carries over from one line
    // to the next.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray out;
    out.resize(encoder.requiredSpace(units) + 2 * lines.size());
    char *at = out.data();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line on its own, as in the joined text, where CR LF parts a surrogate from its mate.
        char *const start = at;
        at = encoder.appendToBuffer(at, lines[i]);
        // The encoder writes U+FFFD for half a surrogate pair where toUtf8() writes "?" (never
        // longer): such a line is written again as toUtf8() gives it.
        if (QByteArrayView(start, at - start).contains("\xEF\xBF\xBD")) {
            const QByteArray plain = lines[i].toUtf8();
            at = std::copy(plain.cbegin(), plain.cend(), start);
        }
        // CR LF goes after every line but the last, and after the last too when crlfAfterLast:
        // ["a","b"] gives "a\r\nb", or "a\r\nb\r\n".
        if (crlfAfterLast || i + 1 < lines.size()) {
            *at++ = '\r';
            *at++ = '\n';
        }
    }
    // Cuts the buffer down to the bytes actually written, since the reserved space is an upper
    // bound.
    out.truncate(at - out.constData());
    return out;
}

QString escaped(const QString &text)
{
    // Qt's toHtmlEscaped replaces <, >, & and " with entities.
    return text.toHtmlEscaped();
}

QString colorText(int color)
{
    // Each channel becomes two lowercase hex digits, so red 255, green 0, blue 16 gives "#ff0010".
    return QStringLiteral("#%1%2%3")
        .arg(MonitorColor::red(color), 2, 16, QLatin1Char('0'))
        .arg(MonitorColor::green(color), 2, 16, QLatin1Char('0'))
        .arg(MonitorColor::blue(color), 2, 16, QLatin1Char('0'));
}

namespace {

// The opening and closing tags fontSpan puts around a text in that font. A page has a handful of
// fonts and colours but thousands of cells: the tags are kept for the last few asked.
struct SpanTags {
    QString open;
    QString close;
};

// The returned reference stays valid only until this thread makes eight more misses and reuses the
// slot, so callers copy the tags out at once.
const SpanTags &spanTags(const MonitorFont &font, const QString &colorOverride)
{
    struct Kept {
        MonitorFont font;
        QString colorOverride;
        SpanTags tags;
    };
    constexpr int kKept = 8;
    // thread_local, so pages built on different threads never share or overwrite each other's
    // slots.
    thread_local std::array<Kept, kKept> kept;
    thread_local int used = 0;
    thread_local int next = 0;
    // Linear search over the filled slots; a hit needs both the font and the override colour to
    // match.
    for (int i = 0; i < used; ++i) {
        const Kept &k = kept[size_t(i)];
        if (k.font == font && k.colorOverride == colorOverride)
            return k.tags;
    }
    QString prefix;
    QString suffix;
    if (font.bold()) {
        prefix = QStringLiteral("<b>");
        suffix = QStringLiteral("</b>");
    }
    // Italic is put around bold, giving <i><b>…</b></i>, so the closing tags nest correctly.
    if (font.italic()) {
        prefix = QStringLiteral("<i>") + prefix;
        suffix += QStringLiteral("</i>");
    }
    // Slots are reused in round-robin order, so a miss overwrites the slot filled longest ago.
    Kept &k = kept[size_t(next)];
    next = (next + 1) % kKept;
    used = std::min(used + 1, kKept);
    k.font = font;
    k.colorOverride = colorOverride;
    // The font size counts design pixels scaled by --u, so text grows and shrinks with fitScript.
    // A non-empty colorOverride replaces the font's own colour.
    k.tags.open = prefix + QStringLiteral("<span style=\"color:")
        + (colorOverride.isEmpty() ? colorText(font.color) : colorOverride) + QStringLiteral(";font-size:calc(")
        + num(font.size) + QStringLiteral("*var(--u,1px));font-family:") + escaped(font.name) + QStringLiteral("\">");
    k.tags.close = QStringLiteral("</span>") + suffix;
    return k.tags;
}

} // namespace

QString fontSpan(const QString &html, const MonitorFont &font, const QString &colorOverride)
{
    const SpanTags &tags = spanTags(font, colorOverride);
    return tags.open + html + tags.close;
}

QString cell(const QString &html, const MonitorFont &font, const char *align, const QString &colorOverride)
{
    const SpanTags &tags = spanTags(font, colorOverride);
    // align is inserted as given, without escaping; every caller in this file passes a literal.
    return QStringLiteral("<td align=\"") + QLatin1String(align) + QStringLiteral("\">") + tags.open + html + tags.close
        + QStringLiteral("</td>");
}

// Writes only the opening div, so each caller must close it with "</div>" after its content. The
// radius is repeated for all four corners, and the shadow uses the same offset across and down in
// a fixed colour.
QString frameDiv(int inside, int frame, int thickness, int radius, int shadow)
{
    using namespace MonitorColor;
    const auto rgb = [](int c) -> QString { return num(red(c)) + u',' + num(green(c)) + u',' + num(blue(c)); };
    return QStringLiteral("<div style=\"background-color:rgb(") + rgb(inside) + QStringLiteral(");padding:1em;border:")
        + num(thickness) + QStringLiteral("px solid rgb(") + rgb(frame) + QStringLiteral(");border-radius:")
        + num(radius) + QStringLiteral("px ") + num(radius) + QStringLiteral("px ") + num(radius)
        + QStringLiteral("px ") + num(radius) + QStringLiteral("px;box-shadow:") + num(shadow) + QStringLiteral("px ")
        + num(shadow) + QStringLiteral("px 0px 0px rgb(202,184,191)\">");
}

QString bodyLine(int background)
{
    return QStringLiteral("<body bgcolor=\"") + colorText(background) + QStringLiteral("\">");
}

QString refreshLine(int seconds)
{
    // Makes the browser reload the page after that many seconds.
    return QStringLiteral("<meta http-equiv=\"refresh\" content=\"") + num(seconds) + QStringLiteral("\" >");
}

QString styleLine()
{
    // --u is one pixel of the 640 × 480 design, scaled to the window (the fitting script below
    // makes it smaller when the content would not fit). Cells keep a gap, the signal colours a
    // dark band, and every text a thin dark outline, so that the operator's colours (red on teal)
    // read on a mid-tone background.
    return QStringLiteral("<style>:root{--u:min(0.15625vw,0.208333vh)}body{font-size:calc(16*var(--u))}"
                          "td{padding:calc(1*var(--u)) calc(4*var(--u))}"
                          ".signal{background:rgba(0,0,0,0.6);border-radius:0.25em;padding:0 0.25em}"
                          "span,font{text-shadow:0 0 2px rgba(0,0,0,0.9)}</style>");
}

QStringList fitScript()
{
    // The page fills its window: the design pixel is the window's share of 640 × 480, made
    // smaller while the content is wider or taller than the window (no scroll bars). It runs
    // again when the window changes size and when the content outgrows it.
    return { QStringLiteral("<script>"), QStringLiteral("(function () {"),
        QStringLiteral("var root = document.documentElement;"),
        QStringLiteral("var view = document.scrollingElement || root;"), QStringLiteral("function fit() {"),
        QStringLiteral("if (!window.innerWidth || !window.innerHeight) { return; }"),
        QStringLiteral("var u = Math.min(window.innerWidth / 640, window.innerHeight / 480);"),
        QStringLiteral("for (var i = 0; i < 6; ++i) {"), QStringLiteral("root.style.setProperty(\"--u\", u + \"px\");"),
        QStringLiteral("var k = Math.min(view.clientWidth / view.scrollWidth, view.clientHeight / view.scrollHeight);"),
        QStringLiteral("if (k >= 1) { break; }"), QStringLiteral("u = u * k * 0.98;"), QStringLiteral("}"),
        QStringLiteral("}"), QStringLiteral("fit();"), QStringLiteral("window.addEventListener(\"resize\", fit);"),
        QStringLiteral(
            "window.setInterval(function () { if (view.scrollWidth > view.clientWidth || view.scrollHeight > "
            "view.clientHeight) { fit(); } }, 1000);"),
        QStringLiteral("})();"), QStringLiteral("</script>") };
}

QString lapsWord(int laps)
{
    return Standings::lapsBehind(laps);
}

QString timeText(Ms value, int format)
{
    // Same format rule as gapStyle: 0 selects hundredths and anything else thousandths.
    return format == 0 ? TimeText::lapHundredths(value, TimeText::Zeros::Display)
                       : TimeText::lap(value, TimeText::Zeros::Display);
}

QStringList pitTimerBody(int monitor)
{
    // The snippet expects TimePITIn, TimePITout, PITmode, PITMinimumLimit and Hodnota to be
    // declared before it (by pitVariables and the caller) and zfill in the same script. It sets
    // TedCas and diff for the code after it. The tenths digit is the last digit of diff / 100, so
    // diff 83456 ms shows 00:01:23.4.
    QStringList l;
    l << QStringLiteral("var TedCas = new Date();")
      << QStringLiteral("if (TimePITout != 0 ) { var diff = TimePITout.getTime() - TimePITIn.getTime() } else { var "
                        "diff = TedCas.getTime() - TimePITIn.getTime() };")
      << QStringLiteral("var hours = Math.floor((diff % (1000 * 60 * 60 * 24)) / (1000 * 60 * 60));")
      << QStringLiteral("var minutes = Math.floor ((diff % (1000 * 60 * 60)) / (1000 * 60));")
      << QStringLiteral("var seconds = Math.floor(diff % (1000 * 60) / (1000));")
      << QStringLiteral("var miliseconds = Math.floor(diff / 100 );") << QStringLiteral("switch(PITmode) {")
      << QStringLiteral("case \"simplex\":") << QStringLiteral("break;") << QStringLiteral("case \"duplex\":")
      << QStringLiteral("if (TimePITout != 0) ") << QStringLiteral("{")
      << QStringLiteral("if (diff != 0 ) { if ( diff <= PITMinimumLimit ) { Hodnota = Hodnota +\" <font "
                        "color='#FF0000'>\"+ zfill(hours,2) + \":\" + zfill(minutes,2) + \":\" + zfill(seconds,2) + "
                        "\".\" + zfill(miliseconds,1) + \"</font>\" }")
      << QStringLiteral("else { Hodnota = Hodnota +\" <font color='#00FF00'>\" + zfill(hours,2) + \":\" + "
                        "zfill(minutes,2) + \":\" + zfill(seconds,2) + \".\" + zfill(miliseconds,1)+ \"</font>\" }}")
      << QStringLiteral("else {Hodnota = Hodnota +\" <font color='#FFFF00'>\" +zfill(hours,2) +\":\"+ "
                        "zfill(minutes,2) + \":\" + zfill(seconds,2)+ \".\" + zfill(miliseconds,1) + \"</font>\"};")
      << QStringLiteral("}") << QStringLiteral("else") << QStringLiteral("{");
    // Duplex with an exit: a nonzero diff is red at or under the limit and green above it, and a
    // zero diff is yellow. Still in the PIT: the running time is uncoloured up to the limit and
    // green after it. Simplex adds nothing. Monitor 3 puts a space before the uncoloured time;
    // monitor 6 does not.
    if (monitor == 3)
        l << QStringLiteral("if (diff <= PITMinimumLimit) { Hodnota = Hodnota +\" \"+zfill(hours,2) +\":\"+ "
                            "zfill(minutes,2) + \":\" + zfill(seconds,2) } else { Hodnota = Hodnota +\" <font "
                            "color='#00FF00'>\" +zfill(hours,2) +\":\"+ zfill(minutes,2) + \":\" + zfill(seconds,2)+ "
                            "\"</font>\" };");
    else
        l << QStringLiteral("if (diff <= PITMinimumLimit) { Hodnota = Hodnota +zfill(hours,2) +\":\"+ "
                            "zfill(minutes,2) + \":\" + zfill(seconds,2) } else { Hodnota = Hodnota +\" <font "
                            "color='#00FF00'>\" +zfill(hours,2) +\":\"+ zfill(minutes,2) + \":\" + zfill(seconds,2)+ "
                            "\"</font>\" };");
    l << QStringLiteral("}") << QStringLiteral("break;") << QStringLiteral("}");
    return l;
}

QStringList monitor1(const HtmlMonitor1Settings &s, const HtmlPageSources &src)
{
    const RaceData &data = *src.data;
    // Holding the shared pointer keeps the standings alive while the reference st is used below.
    const std::shared_ptr<const Standings> shared = Standings::of(data, src.race->AutostartKart);
    const Standings &st = *shared;
    const int format = s.R_html_typ_milisekundy1;
    const MonitorFont &v = s.Values;
    const bool names = s.Ch_html_jezdec1;

    QStringList p;
    p << QStringLiteral("<head>");
    p << QStringLiteral("<meta charset=\"utf-8\">");
    p << QStringLiteral("<meta http-equiv=\"Content-Language\" content=\"cs\">");
    // The refresh line is written only when useexternal is set; otherwise the page does not reload
    // itself.
    if (s.ch_html_useexternal)
        p << refreshLine(s.S_Html_Obnoveni1);
    p << styleLine();
    p << QStringLiteral("</head>");
    p << bodyLine(s.col_html_bck1);
    if (s.ch_html_ram1)
        p << frameDiv(s.col_html_inside1, s.col_html_ramcolor1, s.s_html_tloustka1, s.s_html_radius1, s.s_html_stin1);
    p << QStringLiteral("<table border=\"0\" with=\"95%\" style=\"border-collapse: collapse\" width=\"95%\">");
    p << QStringLiteral("<tr>");
    // The name header is skipped under the same flag as the name cells, so the columns stay
    // aligned.
    for (const char *title : { "Pořadí", "Kára", "Jméno", "Kola", "Poslední", "Nejlepší", "Ztráta" }) {
        if (!names && qstrcmp(title, "Jméno") == 0)
            continue;
        p << cell(QString::fromUtf8(title), s.Head);
    }
    p << QStringLiteral("</tr>");

    // Sort type 0 orders by best lap; the gap is measured against the race's best lap.
    if (s.R_html_typ_sort1 == 0) {
        const Ms raceBest = st.raceBestLap();
        for (const StandingRow &r : st.byBestLap(gapStyle(format))) {
            // For example, best 31.250 against race best 30.900 gives "+" and 0.350; a zero gap,
            // as for the fastest kart, shows a blank.
            const Ms gap = r.bestLap - raceBest;
            p << QStringLiteral("<tr>") << cell(num(r.position), v) << cell(num(r.kart), v);
            if (names)
                p << cell(driverName(src, r.kart, s.ed_html1_jezdecdelka), v);
            p << cell(num(r.laps), v) << cell(timeText(r.lastLap, format), v) << cell(timeText(r.bestLap, format), v)
              << cell(gap != 0 ? u'+' + timeText(gap, format) : QStringLiteral(" "), v) << QStringLiteral("</tr>");
        }
        if (s.ch_html_nulprujezd1) {
            for (int k = 1; k <= RaceData::kMaxKart; ++k) {
                // Adds karts with no lap 1 that have at least one pass, or that are the autostart
                // kart, with "-" as position and 0 laps.
                if (data.lap(1, k) != 0 || (data.PassCount[size_t(k)] < 1 && k != src.race->AutostartKart))
                    continue;
                p << QStringLiteral("<tr>") << cell(QStringLiteral("-"), v) << cell(num(k), v);
                if (names)
                    p << cell(driverName(src, k, s.ed_html1_jezdecdelka), v);
                p << cell(QStringLiteral("0"), v) << cell(QStringLiteral("--.--"), v) << QStringLiteral("</tr>");
            }
        }
    } else {
        const bool zero = s.ch_html_nulprujezd1;
        for (const StandingRow &r : st.byLapsAndTime(zero, zero, gapStyle(format))) {
            p << QStringLiteral("<tr>") << cell(num(r.position), v) << cell(num(r.kart), v);
            if (names)
                p << cell(driverName(src, r.kart, s.ed_html1_jezdecdelka), v);
            // Karts with no laps get empty time cells instead of formatted zero times.
            p << cell(num(r.laps), v) << cell(r.laps > 0 ? timeText(r.lastLap, format) : QString(), v)
              << cell(r.laps > 0 ? timeText(r.bestLap, format) : QString(), v) << cell(r.gap, v)
              << QStringLiteral("</tr>");
        }
    }
    p << QStringLiteral("</table>");
    if (s.ch_html_ram1)
        p << QStringLiteral("</div>");
    p << fitScript();
    p << QStringLiteral("</body>");
    return p;
}

QStringList monitor3(const HtmlMonitor3Settings &s, const HtmlPageSources &src, Mode mode)
{
    const RaceState &race = *src.race;
    const RaceData &data = *src.data;
    const std::shared_ptr<const Standings> shared = Standings::of(data, race.AutostartKart);
    const Standings &st = *shared;
    const int format = s.R_html_typ_milisekundy3;
    const MonitorFont &v = s.Values;
    // Web data mode always writes a refresh line and no-cache headers, and it blanks the race
    // number and its label.
    const bool web = mode == Mode::WebData;
    const bool framed = s.ch_html_ram3;
    // Built once and reused: the header, results and footer each open this same frame and close it
    // with their own "</div>".
    const QString frame
        = frameDiv(s.col_html_inside3, s.col_html_ramcolor3, s.s_html_tloustka3, s.s_html_radius3, s.s_html_stin3);
    // Overrides the font colour for the clock and date only.
    const QString timeDate = colorText(s.col_html_TimeDate3);

    QStringList p;
    p << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<head>");
    p << kUtf8ContentType;
    if (s.ch_html_useexternal3 || web)
        p << refreshLine(s.S_Html_Obnoveni3);
    if (web)
        p << QStringLiteral("<meta http-equiv=\"Cache-Control\" content=\"no-cache, no-store, must-revalidate\">")
          << QStringLiteral("<meta http-equiv=\"Pragma\" content=\"no-cache\">")
          << QStringLiteral("<meta http-equiv=\"Expires\" content=\"0\">");
    p << styleLine() << QStringLiteral("</head>") << bodyLine(s.col_html_bck3);
    if (framed)
        p << frame;

    // The header block: track, race state, race number, countdown, clock and date.
    const QString td = QStringLiteral("</td>");
    p << QStringLiteral("<table border=\"0\" with=\"99%\" style=\"border-collapse: collapse\" width=\"99%\">");
    p << QStringLiteral("<tr>");
    p << QStringLiteral("<td align=\"center\" width=\"30%\">&nbsp;") << td;
    p << QStringLiteral("<td align=\"center\" width=\"30%\">") + fontSpan(escaped(src.trackName), s.ZahlaviValues)
      << td;
    p << QStringLiteral("<td align=\"center\" width=\"20%\">")
            + fontSpan(web ? QString() : QStringLiteral("Číslo"), s.ZahlaviHead)
      << td;
    p << QStringLiteral("<td align=\"center\" width=\"20%\">") + fontSpan(QStringLiteral("Do konce"), s.ZahlaviHead)
      << td;
    p << QStringLiteral("<td align=\"right\" width=\"30%\"> ")
            + fontSpan(QStringLiteral("<span id=\"cas\"></span>"), s.ZahlaviHead, timeDate)
      << td;
    p << QStringLiteral("</tr>") << QStringLiteral("<tr>");
    p << QStringLiteral("<td align=\"center\">") + fontSpan(escaped(src.firstUserLine), s.ZahlaviValues) << td;
    p << QStringLiteral("<td align=\"center\">")
            + fontSpan(race.RaceRunning ? QStringLiteral("závod - probíhá") : QStringLiteral("závod - neprobíhá"),
                s.ZahlaviValues)
      << td;
    p << QStringLiteral("<td align=\"center\">") + fontSpan(web ? QString() : num(race.RaceNumber), s.ZahlaviValues)
      << td;
    // The "dokonce" span exists only while the race runs, which is also the only time the
    // countdown script that fills it is written.
    p << QStringLiteral("<td align=\"center\" width=\"20%\">")
            + (race.RaceRunning ? fontSpan(QStringLiteral("<span id=\"dokonce\"></span>"), s.ZahlaviValues)
                                : QStringLiteral(" "))
      << td;
    p << QStringLiteral("<td align=\"right\"> ")
            + fontSpan(QStringLiteral("<span id=\"datum\"></span>"), s.ZahlaviHead, timeDate)
      << td;
    p << QStringLiteral("</tr>") << QStringLiteral("</table>");
    if (framed)
        p << QStringLiteral("</div>");

    // The results table.
    p << QStringLiteral("<br>");
    if (framed)
        p << frame;
    p << kTableOpen100 << QStringLiteral("<tr>");
    // Each optional header is written under the same flag as its cell in data rows and in padding
    // rows, in the same order, so the columns line up.
    p << cell(QStringLiteral("Pořadí"), s.Head);
    if (s.Ch_html_cislokary3)
        p << cell(QStringLiteral("Číslo"), s.Head);
    if (s.Ch_html_jezdec3)
        p << cell(QStringLiteral("Jezdec"), s.Head, "left");
    if (s.Ch_html_vlajka3)
        p << cell(QStringLiteral("Stát"), s.Head);
    if (s.Ch_html_pocetujetychkol3)
        p << cell(QStringLiteral("Kolo"), s.Head);
    if (s.Ch_html_casposlednihokola3)
        p << cell(QStringLiteral("Čas kola"), s.Head);
    if (s.Ch_html_casprvnihoodpocatku3)
        p << cell(QStringLiteral("Odstup"), s.Head);
    if (s.Ch_html_casnejrychlejsihokola3)
        p << cell(QStringLiteral("Nej. kolo"), s.Head);
    if (s.Ch_html_rozdil3)
        p << cell(QStringLiteral("Rozdíl"), s.Head);
    if (s.Ch_html_zmena3)
        p << cell(QStringLiteral("Změna"), s.Head);
    if (s.Ch_html_PIT3)
        p << cell(QStringLiteral("PIT"), s.Head, "left");
    p << QStringLiteral("</tr>");

    const bool byLaps = s.R_html_poradi3 == 0;
    const bool zero = s.ch_html_nulprujezd3;
    // Poradi 0 takes the laps-and-time standings; any other value takes the best-lap ordering.
    const QList<Entry> entries
        = byLaps ? fromRows(st.byLapsAndTime(zero, true, gapStyle(format))) : byBestLapThenTotal(st, data, zero);
    // Holds indices into entries, not row numbers. The pitline span ids and ZobrazPIT names use
    // the entry index, so they skip numbers where entries were left out.
    QList<int> written; // entry index of each row written
    // The row cap counts written rows only; a skipped lapless entry does not use up a row.
    for (int i = 0; i < entries.size() && written.size() < s.s_html_udaju3; ++i) {
        const Entry &e = entries[i];
        if (e.laps == 0 && !zero)
            continue;
        const KartStats &k = st.kart(e.kart);
        written.append(i);
        p << QStringLiteral("<tr>") << cell(num(e.position), v);
        if (s.Ch_html_cislokary3)
            p << cell(num(e.kart), v);
        if (s.Ch_html_jezdec3)
            p << cell(driverName(src, e.kart, s.ed_html3_jezdec_delka), v, "left");
        if (s.Ch_html_vlajka3)
            p << cell(QStringLiteral(" "), v);
        if (s.Ch_html_pocetujetychkol3)
            p << cell(num(e.laps), v);
        if (s.Ch_html_casposlednihokola3)
            p << cell(e.laps > 0 ? timeText(k.lastLap, format) : QStringLiteral(" "), v);
        if (s.Ch_html_casprvnihoodpocatku3) {
            QString gap = e.gap;
            if (!byLaps) {
                // In best-lap order the gap is this kart's best lap minus the first entry's best
                // lap: 31.100 against 30.900 gives +0.200. The first row and lapless karts show a
                // blank.
                const KartStats &leader = st.kart(entries.first().kart);
                gap = i == 0 || e.laps == 0 ? QStringLiteral(" ") : u'+' + timeText(k.bestLap - leader.bestLap, format);
            }
            p << cell(gap, v);
        }
        if (s.Ch_html_casnejrychlejsihokola3)
            p << cell(e.laps > 0 ? timeText(k.bestLap, format) : QStringLiteral(" "), v);
        if (s.Ch_html_rozdil3)
            p << (k.validLaps < 2 ? cell(QString(), v) : signedDifference(k.lastLap, k.previousLap, format, v));
        if (s.Ch_html_zmena3) {
            // Compares with entries[i - 1], the entry just above in the ordering, even when that
            // entry was skipped and has no row. It applies only to the laps ordering.
            const bool compare = byLaps && i > 0 && k.validLaps >= 1 && st.kart(entries[i - 1].kart).validLaps >= 1;
            p << (compare ? signedDifference(k.lastLap, st.kart(entries[i - 1].kart).lastLap, format, v)
                          : cell(QStringLiteral(" "), v));
        }
        if (s.Ch_html_PIT3)
            p << cell(QStringLiteral("<span id=\"pitline") + num(i) + QStringLiteral("\"></span>"), v, "left");
        p << QStringLiteral("</tr>");
    }
    // Pads with blank rows up to the row count, so the table keeps the same height whatever the
    // number of karts.
    for (qsizetype r = written.size(); r < s.s_html_udaju3; ++r) {
        p << QStringLiteral("<tr>") << cell(QStringLiteral("&nbsp;"), v);
        const QString blank = cell(QStringLiteral(" "), v);
        if (s.Ch_html_cislokary3)
            p << blank;
        if (s.Ch_html_jezdec3)
            p << cell(QStringLiteral(" "), v, "left");
        for (bool on : { s.Ch_html_vlajka3, s.Ch_html_pocetujetychkol3, s.Ch_html_casposlednihokola3,
                 s.Ch_html_casprvnihoodpocatku3, s.Ch_html_casnejrychlejsihokola3, s.Ch_html_rozdil3, s.Ch_html_zmena3,
                 s.Ch_html_PIT3 })
            if (on)
                p << blank;
        p << QStringLiteral("</tr>");
    }
    p << QStringLiteral("</table>");
    if (framed)
        p << QStringLiteral("</div>");

    // The footer: the TOP 10 times, rotated line by line by the page's script.
    const int perLine = s.s_html_zap_pocet_udaju3;
    // Ceiling division, e.g. 10 slots at 3 per line give (10 + 2) / 3 = 4 lines. perLine must be
    // at least 1.
    const int footerLines = (Top10::kSlots + perLine - 1) / perLine;
    if (s.ch_html_zapati3) {
        p << QStringLiteral("<br>");
        if (framed)
            p << frame;
        QString heading = QStringLiteral("10 nejlepších časů za posledních: ") + num(src.top10Days)
            + QStringLiteral(" dnů.  <i>pořadí / jméno / čas");
        if (s.ch_html_top10_datum3)
            heading += QStringLiteral(" / datum");
        if (s.ch_html_top10_cislozavodu3)
            heading += QStringLiteral(" / číslo závodu");
        heading += QStringLiteral("</i>");
        p << kTableOpen100 << QStringLiteral("<tr>")
          << QStringLiteral("<td align=\"left\">") + fontSpan(heading, s.ZapatiHead) << td << QStringLiteral("</tr>")
          << QStringLiteral("<tr>")
          << QStringLiteral("<td align=\"left\">")
                + fontSpan(QStringLiteral("<span id=\"zapati\"></span>"), s.ZapatiValues)
          << td << QStringLiteral("</tr>") << QStringLiteral("</table>");
        if (framed)
            p << QStringLiteral("</div>");
    }

    // The script: clock, date, PIT timers, countdown, footer rotation.
    p << QStringLiteral("<script>") << kZfill;
    // The clock is refreshed every second; the date is filled once when the page loads.
    p << QStringLiteral("function naplnCas (){") << QStringLiteral("var datum = new Date();")
      << QStringLiteral("aktualniCas = datum.getHours() + \":\" + zfill(datum.getMinutes(),2) + \":\" + "
                        "zfill(datum.getSeconds(),2);")
      << QStringLiteral("window.document.getElementById(\"cas\").innerHTML = aktualniCas;") << QStringLiteral("}");
    p << QStringLiteral("function naplnDatum (){") << QStringLiteral("var datum = new Date();")
      << QStringLiteral("aktualniDatum = datum.getDate() + \".\"+ (1 + datum.getMonth()) + \".\" + "
                        "datum.getFullYear();")
      << QStringLiteral("window.document.getElementById(\"datum\").innerHTML = aktualniDatum;") << QStringLiteral("}");
    p << QStringLiteral("naplnCas();") << QStringLiteral("naplnDatum();")
      << QStringLiteral("window.setInterval(\"naplnCas()\", 1000);") << QStringLiteral("  ");
    // One function per written row, each rerun every 250 ms. The visit data is fixed when the page
    // is built, so between page reloads only the running timer moves.
    if (s.Ch_html_PIT3 && !written.isEmpty()) {
        const QStringList body = pitTimerBody(3);
        for (int i : std::as_const(written)) {
            const int kart = entries[i].kart;
            p << QStringLiteral("function ZobrazPIT") + num(i) + QStringLiteral("() {");
            p << QStringLiteral("var Kara = ") + num(kart) + u';';
            p << (race.RaceRunning ? QStringLiteral("var ActiveRun = true;")
                                   : QStringLiteral("var ActiveRun = false;"));
            p << pitVariables(src, kart);
            p << QStringLiteral("var Hodnota = PIT;");
            p << body;
            // A kart with no visits gets an empty PIT cell instead of the count 0.
            p << QStringLiteral("if (PIT == 0 ) {Hodnota=\"\"}");
            p << QStringLiteral("window.document.getElementById(\"pitline") + num(i)
                    + QStringLiteral("\").innerHTML = Hodnota;");
            p << QStringLiteral("}") << QStringLiteral("ZobrazPIT") + num(i) + QStringLiteral("();")
              << QStringLiteral("window.setInterval(\"ZobrazPIT") + num(i) + QStringLiteral("()\", 250);")
              << QStringLiteral(" ");
        }
        p << QStringLiteral(" ");
    }
    if (race.RaceRunning) {
        const DateTimeMs end = race.StartTime + race.Duration;
        // The end moment is the start plus the duration, with milliseconds forced to 0. For
        // example, diff 3725000 ms gives hh1 1, mm1 2, ss1 5 and shows "01:02:05"; less than a
        // second left shows "00:00:00".
        p << QStringLiteral("function ZobrazPocitadlo (){")
          << QStringLiteral("var DalsiCas = new Date(") + jsDateArgs(dateOnly(end), end, false) + QStringLiteral(",0);")
          << QStringLiteral("var TedCas = new Date();")
          << QStringLiteral("var diff = DalsiCas.getTime() - TedCas.getTime();") << QStringLiteral("var msec1 = diff;")
          << QStringLiteral("var hh1 = Math.floor(msec1 / 1000 / 60 / 60);")
          << QStringLiteral("msec1 -= hh1 * 1000 * 60 * 60;")
          << QStringLiteral("var mm1 = Math.floor(msec1 / 1000 / 60);") << QStringLiteral("msec1 -= mm1 * 1000 * 60;")
          << QStringLiteral("var ss1 = Math.floor(msec1 / 1000);") << QStringLiteral("msec1 -= ss1 * 1000;")
          << QStringLiteral("if (diff < 1000) {DalsiCasA = \"00:00:00\";} else {DalsiCasA = zfill(hh1,2) +\":\"+ "
                            "zfill(mm1,2) + \":\" + zfill(ss1,2);};")
          << QStringLiteral("window.document.getElementById(\"dokonce\").innerHTML = DalsiCasA;") << QStringLiteral("}")
          << QStringLiteral("ZobrazPocitadlo ();")
          << QStringLiteral("window.setInterval(\"ZobrazPocitadlo()\", 1000);");
    }
    if (s.ch_html_zapati3) {
        p << QStringLiteral("function GenerujZapati () {");
        const QString idColor = colorText(s.col_html_ID_zapati3);
        // Slots recorded before this moment, or not active, show " -" in place of a name and time.
        const DateTimeMs oldest = src.now - qint64(src.top10Days) * kMsPerDay;
        for (int line = 1; line <= footerLines; ++line) {
            QString text;
            // Line n covers slots (n - 1) * perLine + 1 up to n * perLine, stopping at the last
            // slot.
            for (int pos = (line - 1) * perLine + 1; pos <= line * perLine && pos <= Top10::kSlots; ++pos) {
                QString entry = QStringLiteral(" -");
                if (src.top10) {
                    const Top10Slot &slot = src.top10->slot(pos);
                    if (slot.isActive() && slot.Datum >= oldest) {
                        // A slot with an empty name shows the placeholder text; any other name is
                        // HTML-escaped before being placed in the text.
                        entry = u' ' + (slot.Jmeno.isEmpty() ? QStringLiteral("neznámý jezdec") : escaped(slot.Jmeno))
                            + QStringLiteral(" / ") + TimeText::lap(slot.Cas, TimeText::Zeros::Display);
                        if (s.ch_html_top10_datum3)
                            entry += QStringLiteral(" / ") + toQDate(slot.Datum).toString(QStringLiteral("dd.MM.yyyy"));
                        if (s.ch_html_top10_cislozavodu3)
                            entry += QStringLiteral(" / ") + num(slot.Posloupnost);
                    }
                }
                text += QStringLiteral("<font color='") + idColor + QStringLiteral("'>") + num(pos)
                    + QStringLiteral(".</font> ") + entry + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
            }
            // The line is HTML already escaped, which is what jsString expects before it quotes it
            // as a script string.
            p << QStringLiteral("var line") + num(line) + QStringLiteral(" = \"") + jsString(text)
                    + QStringLiteral("\";");
        }
        p << QStringLiteral("var textzapati = \"\";")
          << QStringLiteral("var PocatecniCas = new Date(") + jsDateArgs(src.programStart, src.programStart, false)
                + QStringLiteral(",0)");
        // Each line stays Skok seconds, and a full cycle lasts Omezovac seconds from program
        // start. For example, Skok 5 and 3 lines give a cycle of 15: at 37 s, 37 - 30 = 7 and
        // ceil(7 / 5) = 2 picks line2. At 30 s the remainder is 0, so Volic falls back to 1.
        p << QStringLiteral("var Skok = ") + num(s.s_html_zap_refresh3) + u';'
          << QStringLiteral("var Omezovac = ") + num(qint64(s.s_html_zap_refresh3) * footerLines) + u';'
          << QStringLiteral("var AktualniCas = new Date();")
          << QStringLiteral("var PocetSekundOdStartu = AktualniCas.getTime() - PocatecniCas.getTime();")
          << QStringLiteral("if ( PocetSekundOdStartu == 0 ) {PocetSekundOdStartu = 1;};")
          << QStringLiteral("PocetSekundOdStartu = Math.floor(PocetSekundOdStartu / 1000);")
          << QStringLiteral("if (PocetSekundOdStartu > Omezovac) { PocetSekundOdStartu = ( PocetSekundOdStartu - ( "
                            "Math.floor(PocetSekundOdStartu/Omezovac)*Omezovac)); };")
          << QStringLiteral("var Volic = Math.ceil(PocetSekundOdStartu/Skok);")
          << QStringLiteral("if ( Volic == 0 ) {Volic = 1;};") << QStringLiteral("switch(Volic) {");
        for (int line = 1; line <= footerLines; ++line)
            p << QStringLiteral("  case ") + num(line) + u':'
              << QStringLiteral("  textzapati = line") + num(line) + u';' << QStringLiteral("  break;");
        p << QStringLiteral("}") << QStringLiteral("window.document.getElementById(\"zapati\").innerHTML = textzapati;")
          << QStringLiteral("}") << QStringLiteral("GenerujZapati();")
          << QStringLiteral("window.setInterval(\"GenerujZapati()\", 1000);");
    }
    p << QStringLiteral("</script>") << fitScript() << QStringLiteral("</body>") << QStringLiteral("</html>");
    return p;
}

QStringList monitor6(const HtmlMonitor6Settings &s, const HtmlPageSources &src)
{
    const RaceState &race = *src.race;
    const PitLog &pits = *src.pits;
    const MonitorFont &v = s.Values;

    QStringList p;
    p << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html>") << QStringLiteral("<head>") << kUtf8ContentType;
    if (s.ch_html_useexternal6)
        p << refreshLine(s.S_Html_Obnoveni6);
    p << styleLine() << QStringLiteral("</head>") << bodyLine(s.col_html_bck6);
    if (s.ch_html_ram6)
        p << frameDiv(s.col_html_inside6, s.col_html_ramcolor6, s.s_html_tloustka6, s.s_html_radius6, s.s_html_stin6);
    p << kTableOpen100 << QStringLiteral("<tr>");
    // An empty header cell that keeps the table at three columns when a title is turned off.
    const QString noTitle = QStringLiteral("<td align=\"center\"></td>");
    p << cell(escaped(s.ed_html_name_firstcol6), s.Head);
    // In simplex mode the third column never has a title.
    if (src.pitDuplex) {
        p << (s.ch_column_PIT6 ? cell(escaped(s.ed_html_name_secondcol_duplex6), s.Head) : noTitle);
        p << (s.ch_column_times6 ? cell(escaped(s.ed_html_name_thirdcol_duplex6), s.Head) : noTitle);
    } else {
        p << (s.ch_column_PIT6 ? cell(escaped(s.ed_html_name_secondcol_simplex6), s.Head) : noTitle);
        p << noTitle;
    }
    p << QStringLiteral("</tr>");

    // The karts that visited the PIT, by the moment their last visit's entry was recorded.
    std::array<int, RaceData::kMaxKart + 1> lastVisit {};
    // A kart with no entry event for its last visit keeps -1, which sorts it before every kart
    // that has one.
    std::array<int, RaceData::kMaxKart + 1> entryIndex;
    entryIndex.fill(-1);
    const QList<PitEvent> &events = pits.events();
    for (const PitEvent &e : events)
        if (RaceData::validKart(e.kart))
            lastVisit[size_t(e.kart)] = e.visitNumber;
    for (int i = 0; i < events.size(); ++i) {
        const PitEvent &e = events[i];
        if (RaceData::validKart(e.kart) && e.direction == QLatin1String("in")
            && e.visitNumber == lastVisit[size_t(e.kart)])
            entryIndex[size_t(e.kart)] = i;
    }
    QList<int> karts;
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        if (lastVisit[size_t(k)] > 0)
            karts.append(k);
    // Stable sort, so karts with equal indices keep ascending kart order.
    std::stable_sort(
        karts.begin(), karts.end(), [&](int a, int b) { return entryIndex[size_t(a)] < entryIndex[size_t(b)]; });

    for (int n = 0; n < karts.size(); ++n) {
        p << QStringLiteral("<tr>");
        // Three spans per row, with ids ending in the row number n; the Zobraz function with the
        // same number fills them.
        for (const char *id : { "pitlineK", "pitlineP", "pitlineV" })
            p << cell(QStringLiteral("<span id=\"") + QLatin1String(id) + num(n) + QStringLiteral("\"></span>"), v);
        p << QStringLiteral("</tr>");
    }
    p << QStringLiteral("</table>");
    if (s.ch_html_ram6)
        p << QStringLiteral("</div>");

    p << QStringLiteral("<script>") << kZfill;
    const QStringList body = pitTimerBody(6);
    for (int n = 0; n < karts.size(); ++n) {
        const int kart = karts[n];
        p << QStringLiteral("function Zobraz") + num(n) + QStringLiteral("() {")
          << QStringLiteral("var Kara = ") + num(kart) + u';';
        // RaceSTOP is 0 while the race runs; otherwise it is the end time, and the script below
        // blanks every row.
        if (race.RaceRunning)
            p << QStringLiteral("var ActiveRun = true;") << QStringLiteral("var RaceSTOP = 0;");
        else
            p << QStringLiteral("var ActiveRun = false;")
              << QStringLiteral("var RaceSTOP = new Date(") + jsDateArgs(race.RaceDate, race.EndTime, true)
                    + QStringLiteral(");");
        p << (s.ch_column_PIT6 ? QStringLiteral("var Second_Column = true;")
                               : QStringLiteral("var Second_Column = false;"))
          << (s.ch_column_times6 ? QStringLiteral("var Third_Column = true;")
                                 : QStringLiteral("var Third_Column = false;"));
        // The seconds a row stays visible after the PIT exit, converted to milliseconds.
        p << pitVariables(
            src, kart, QStringLiteral("var PITShowTime = ") + num(qint64(s.ed_html_after_PITOut_time6) * 1000) + u';');
        // Starts empty, unlike monitor 3 which starts from the visit count, so the third column
        // shows only the timer.
        p << QStringLiteral("var Hodnota = \"\"");
        p << body;
        // After an exit, PITShowTime becomes that exit moment plus the display time. Once the
        // clock passes it, the row is blanked; comparing a number with the Date TedCas uses the
        // Date's millisecond value.
        p << QStringLiteral("if (TimePITout != 0 ) { PITShowTime = PITShowTime + TimePITout.getTime()};")
          << QStringLiteral("if (TimePITout != 0 && PITShowTime < TedCas ) { Kara = \" \"; PIT = \" \"; Hodnota = \" "
                            "\"; }")
          << QStringLiteral("if (RaceSTOP != 0 && ActiveRun == false ) { Kara = \" \"; PIT = \" \"; Hodnota = \" "
                            "\"; }")
          << QStringLiteral("if (Second_Column == false ) { PIT = \" \"; }")
          << QStringLiteral("if (Third_Column == false ) { Hodnota = \" \"; }")
          << QStringLiteral("window.document.getElementById(\"pitlineK") + num(n)
                + QStringLiteral("\").innerHTML = Kara;")
          << QStringLiteral("window.document.getElementById(\"pitlineP") + num(n)
                + QStringLiteral("\").innerHTML = PIT;")
          << QStringLiteral("window.document.getElementById(\"pitlineV") + num(n)
                + QStringLiteral("\").innerHTML = Hodnota;")
          << QStringLiteral("}") << QStringLiteral("Zobraz") + num(n) + QStringLiteral("();")
          << QStringLiteral("window.setInterval(\"Zobraz") + num(n) + QStringLiteral("()\", 250);")
          << QStringLiteral(" ");
    }
    p << QStringLiteral(" ") << QStringLiteral("</script>") << fitScript() << QStringLiteral("</body>")
      << QStringLiteral("</html>");
    return p;
}

} // namespace HtmlPages
