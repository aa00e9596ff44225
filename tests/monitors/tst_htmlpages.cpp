/*
 * Tests the page builders of HtmlPages directly, without files. Each test fills a Race with state,
 * lap data, pit log and top ten, passes pointers to them through HtmlPageSources, and parses the
 * returned lines. tableRows and column turn the n-th table into cell texts with tags stripped and
 * entities decoded, so the expectations read as a visitor sees the page. Monitor 1 covers
 * ordering, lap deficits and zero-pass rows. Monitor 3 covers its rows, gaps, header, footer
 * script and pit functions, and monitor 6 its pit board. Escaping of operator texts is checked on
 * all three.
 */
#include "common/timevalue.h"
#include "monitors/htmlpages.h"
#include "race/pitlog.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/top10.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

using namespace lapora;

namespace {

// The race of a test: laps given per kart, the zero lap first.
struct Race {
    RaceState state;
    RaceData data;
    PitLog pits;
    Top10 top10;

    // A running race numbered 7 that starts at 18:00 of its day and lasts 10 minutes. The
    // countdown and Date() expectations below follow from these values.
    Race()
    {
        state.RaceRunning = true;
        state.RaceDate = fromQDate(QDate(2026, 5, 14));
        state.StartTime = state.RaceDate + hms(18, 0, 0);
        state.Duration = hms(0, 10, 0);
        state.RaceNumber = 7;
    }
    // The i-th time goes to lap index i, so times[0] is the zero lap. PassCount takes the full
    // count, zero pass included.
    void laps(int kart, const QList<Ms> &times)
    {
        for (int i = 0; i < times.size(); ++i)
            data.setLap(i, kart, times[i]);
        data.PassCount[size_t(kart)] = int(times.size());
    }
    // The pointers refer to this Race, so the sources must not outlive it. now is 5 minutes into
    // the race, and programStart is an hour before the start.
    HtmlPageSources sources() const
    {
        HtmlPageSources s;
        s.race = &state;
        s.data = &data;
        s.pits = &pits;
        s.top10 = &top10;
        s.trackName = QStringLiteral("Okruh");
        s.now = state.StartTime + hms(0, 5, 0);
        s.programStart = state.StartTime - hms(1, 0, 0);
        return s;
    }
};

// Tags are stripped first and entities decoded after, with &amp; last. That way an escaped
// "&amp;lt;" ends as "&lt;" instead of "<". &nbsp; becomes a plain space, so blank cells compare
// as " ".
QString plain(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<[^>]+>")));
    html.remove(u'\n');
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

// The rows of the n-th table of a page (0-based), each row as its cells' plain texts; the
// header row included.
QList<QStringList> tableRows(const QStringList &page, int n)
{
    // Joined with newlines, which plain later removes from each cell's text.
    const QString text = page.join(u'\n');
    qsizetype at = -1;
    // Moves to the (n+1)-th "<table". A page with fewer tables gives an empty list.
    for (int i = 0; i <= n; ++i) {
        at = text.indexOf(QStringLiteral("<table"), at + 1);
        if (at < 0)
            return {};
    }
    // The table runs from its start to the first "</table>" after it.
    const QString table = text.mid(at, text.indexOf(QStringLiteral("</table>"), at) - at);
    static const QRegularExpression cellRe(
        QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    QList<QStringList> rows;
    // Rows split at a literal "<tr>". Part 0, the text before the first row, is skipped by
    // starting at 1.
    const QStringList parts = table.split(QStringLiteral("<tr>"));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QStringList cells;
        for (const QRegularExpressionMatch &m : cellRe.globalMatch(parts[i]))
            cells.append(plain(m.captured(1)));
        rows.append(cells);
    }
    return rows;
}

QStringList column(const QList<QStringList> &rows, int c)
{
    QStringList out;
    for (qsizetype i = 1; i < rows.size(); ++i)
        out.append(c < rows[i].size() ? rows[i][c] : QStringLiteral("<none>"));
    return out;
}

} // namespace

class HtmlPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedPieces();
    void monitor1Orderings_data();
    void monitor1Orderings();
    void monitor1Deficits_data();
    void monitor1Deficits();
    void monitor1ZeroPassRows();
    void operatorTextsEscaped();
    void monitor3RowsAndFillers_data();
    void monitor3RowsAndFillers();
    void monitor3DifferenceAndChange();
    void monitor3Header();
    void monitor3WebData();
    void monitor3Footer_data();
    void monitor3Footer();
    void monitor3PitFunctions();
    void monitor6Rows();
};

void HtmlPagesTest::sharedPieces()
{
    // Colour integers keep red in the low byte. For example, 15780518 is 0xF0CAA6 and is written
    // #a6caf0, and 255 below becomes #ff0000.
    QCOMPARE(HtmlPages::colorText(15780518), QStringLiteral("#a6caf0"));
    MonitorFont f;
    f.name = QStringLiteral("Arial");
    f.size = 20;
    f.color = 255;
    f.style = MonitorFont::Bold | MonitorFont::Italic;
    // Italic wraps bold, which wraps the span. The size is 20 units of the CSS variable --u, which
    // falls back to 1px.
    QCOMPARE(HtmlPages::fontSpan(QStringLiteral("x"), f),
        QStringLiteral(
            "<i><b><span style=\"color:#ff0000;font-size:calc(20*var(--u,1px));font-family:Arial\">x</span></b></i>"));
    f.style = 0;
    // With style 0 there are no b or i tags. The colour argument replaces the font's own and keeps
    // its given case.
    QCOMPARE(HtmlPages::cell(QStringLiteral("y"), f, "left", QStringLiteral("#00FF00")),
        QStringLiteral("<td align=\"left\"><span "
                       "style=\"color:#00FF00;font-size:calc(20*var(--u,1px));font-family:Arial\">y</span></td>"));
    // The same byte order applies: 8421376, which is 0x808000, gives rgb(0,128,128), and 128 gives
    // rgb(128,0,0). The output shows 3 as the border width, 15 as the radius and 5 as the shadow
    // offset.
    QCOMPARE(HtmlPages::frameDiv(8421376, 128, 3, 15, 5),
        QStringLiteral("<div style=\"background-color:rgb(0,128,128);padding:1em;border:3px solid rgb(128,0,0);"
                       "border-radius:15px 15px 15px 15px;box-shadow:5px 5px 0px 0px rgb(202,184,191)\">"));
    QCOMPARE(HtmlPages::refreshLine(3), QStringLiteral("<meta http-equiv=\"refresh\" content=\"3\" >"));
}

void HtmlPagesTest::monitor1Orderings_data()
{
    QTest::addColumn<int>("ordering");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<QStringList>("karts");
    QTest::addColumn<QStringList>("best");
    QTest::addColumn<QStringList>("gaps");

    // Karts 4 and 9 have the same laps and total time: they share first place, kart 2 is second.
    QTest::newRow("laps and time, hundredths")
        << 1 << 0 << QStringList { "1", "1", "2" } << QStringList { "4", "9", "2" }
        << QStringList { "0:30.12", "0:29.62", "12:00.00" } << QStringList { " ", " ", "2 kola" };
    // Times are cut, not rounded, to hundredths: 29626 ms shows as 0:29.62 above and 30125 ms as
    // 0:30.12.
    QTest::newRow("laps and time, thousandths")
        << 1 << 1 << QStringList { "1", "1", "2" } << QStringList { "4", "9", "2" }
        << QStringList { "0:30.125", "0:29.626", "12:00.000" } << QStringList { " ", " ", "2 kola" };
    // By best lap: a best lap of 12 minutes shows all its minute digits.
    QTest::newRow("best lap") << 0 << 0 << QStringList { "1", "2", "3", "-" } << QStringList { "9", "4", "2", "5" }
                              << QStringList { "0:29.62", "0:30.12", "12:00.00", "<none>" }
                              << QStringList { " ", "+0:00.49", "+11:30.37", "<none>" };
}

void HtmlPagesTest::monitor1Orderings()
{
    QFETCH(int, ordering);
    QFETCH(int, format);
    QFETCH(QStringList, positions);
    QFETCH(QStringList, karts);
    QFETCH(QStringList, best);
    QFETCH(QStringList, gaps);

    Race race;
    // Both totals are 1000+30125+31000+30500 = 1000+32000+29999+29626 = 92625 ms.
    race.laps(4, { 1000, 30125, 31000, 30500 });
    race.laps(9, { 1000, 32000, 29999, 29626 });
    race.laps(2, { 1000, hms(0, 12, 0) });
    race.laps(5, { 2000 }); // zero pass only
    HtmlMonitor1Settings s;
    s.R_html_typ_sort1 = ordering;
    s.R_html_typ_milisekundy1 = format;
    // With the driver column off, the table has the six titles below, so columns 4 and 5 are best
    // and gap.
    s.Ch_html_jezdec1 = false;
    // Zero passes are shown only in the best-lap row, which is why kart 5 appears there alone.
    s.ch_html_nulprujezd1 = ordering == 0;
    const QList<QStringList> rows = tableRows(HtmlPages::monitor1(s, race.sources()), 0);
    QCOMPARE(rows.value(0), (QStringList { "Pořadí", "Kára", "Kola", "Poslední", "Nejlepší", "Ztráta" }));
    QCOMPARE(column(rows, 0), positions);
    QCOMPARE(column(rows, 1), karts);
    QCOMPARE(column(rows, 4), best);
    QCOMPARE(column(rows, 5), gaps);
}

void HtmlPagesTest::monitor1Deficits_data()
{
    QTest::addColumn<int>("behind");
    QTest::addColumn<QString>("gap");
    // The rows cover the three noun forms of the gap: 1, 2 to 4, and 5 and more. 4 is the last
    // "kola".
    QTest::newRow("1") << 1 << "1 kolo";
    QTest::newRow("3") << 3 << "3 kola";
    QTest::newRow("4") << 4 << "4 kola";
    QTest::newRow("7") << 7 << "7 kol";
}

void HtmlPagesTest::monitor1Deficits()
{
    QFETCH(int, behind);
    QFETCH(QString, gap);
    Race race;
    // The leader has a zero pass and ten laps. Kart 2 has the first passes of the same list, short
    // by behind.
    QList<Ms> leader { 500 };
    for (int i = 0; i < 10; ++i)
        leader.append(30000);
    race.laps(1, leader);
    race.laps(2, leader.mid(0, leader.size() - behind));
    const QList<QStringList> rows = tableRows(HtmlPages::monitor1(HtmlMonitor1Settings(), race.sources()), 0);
    // A header and two karts. The leader's last cell is a single space after decoding.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2].value(1), QStringLiteral("2"));
    QCOMPARE(rows[2].last(), gap);
    QCOMPARE(rows[1].last(), QStringLiteral(" "));
}

void HtmlPagesTest::monitor1ZeroPassRows()
{
    // The kart that started the race by its pass has no zero lap yet; it is shown with 0 laps
    // only while zero passes are shown.
    Race race;
    // Kart 3 started the race but has no lap data, yet the page gives it a row.
    race.state.AutostartKart = 3;
    race.laps(1, { 800, 30000 });
    race.data.DriverName[3] = QStringLiteral("Starter");
    HtmlMonitor1Settings s;
    QList<QStringList> rows = tableRows(HtmlPages::monitor1(s, race.sources()), 0);
    QCOMPARE(column(rows, 1), (QStringList { "1", "3" }));
    // The driver column is on by default, giving position, kart, driver, 0 laps, empty last and
    // best, and one lap behind kart 1.
    QCOMPARE(rows[2], (QStringList { "2", "3", "Starter", "0", "", "", "1 kolo" }));
    s.ch_html_nulprujezd1 = false;
    rows = tableRows(HtmlPages::monitor1(s, race.sources()), 0);
    QCOMPARE(column(rows, 1), (QStringList { "1" }));
}

void HtmlPagesTest::operatorTextsEscaped()
{
    // Holds each character that escaping must change: <, >, & and the double quote.
    const QString evil = QStringLiteral("<i>Eva & \"Jo\"</i>");
    Race race;
    race.laps(1, { 800, 30000 });
    race.data.DriverName[1] = evil;
    race.top10.slot(1).Aktivni = QStringLiteral("Ano");
    race.top10.slot(1).Datum = race.state.RaceDate;
    race.top10.slot(1).Jmeno = evil;
    race.top10.slot(1).Cas = 29000;
    HtmlPageSources src = race.sources();
    // The track name and the first user line also reach the pages. The script-like line must not
    // come out as a script.
    src.trackName = evil;
    src.firstUserLine = QStringLiteral("</script><script>alert(1)</script>");

    HtmlMonitor1Settings s1;
    s1.ed_html1_jezdecdelka = 20;
    const QString page1 = HtmlPages::monitor1(s1, src).join(u'\n');
    HtmlMonitor3Settings s3;
    s3.ed_html3_jezdec_delka = 20;
    const QString page3 = HtmlPages::monitor3(s3, src, HtmlPages::Mode::File).join(u'\n');
    HtmlMonitor6Settings s6;
    s6.ed_html_name_firstcol6 = evil;
    const QString page6 = HtmlPages::monitor6(s6, src).join(u'\n');
    // No page may hold the raw text or the user line's opening script tag.
    for (const QString &page : { page1, page3, page6 }) {
        QVERIFY(!page.contains(evil));
        QVERIFY(!page.contains(QStringLiteral("<script>alert")));
    }
    QVERIFY(page1.contains(QStringLiteral("&lt;i&gt;Eva &amp; &quot;Jo&quot;&lt;/i&gt;")));
    QVERIFY(page3.contains(QStringLiteral("&lt;i&gt;Eva &amp; &quot;Jo&quot;&lt;/i&gt;")));
    QVERIFY(page6.contains(QStringLiteral("&lt;i&gt;Eva &amp; &quot;Jo&quot;&lt;/i&gt;")));
    // Inside the footer's script string the quotes of the escaped text stay entities.
    QVERIFY(page3.contains(QStringLiteral(" &lt;i&gt;Eva &amp; &quot;Jo&quot;&lt;/i&gt; / 0:29.000")));
}

void HtmlPagesTest::monitor3RowsAndFillers_data()
{
    QTest::addColumn<bool>("zeroPasses");
    QTest::addColumn<int>("ordering");
    QTest::addColumn<QStringList>("karts");
    QTest::addColumn<QStringList>("positions");

    // Kart 2 has two laps. Karts 3 and 1 have one each, and 900+30000 = 30900 beats 500+31000 =
    // 31500. Kart 8 has only its zero pass.
    QTest::newRow("laps and time") << true << 0 << QStringList { "2", "3", "1", "8" }
                                   << QStringList { "1", "2", "3", "4" };
    QTest::newRow("zero passes hidden") << false << 0 << QStringList { "2", "3", "1" } << QStringList { "1", "2", "3" };
    // By best lap, kart 3's 30000 leads, and karts 1 and 2 tie at 31000, sharing position 2.
    QTest::newRow("best lap") << true << 1 << QStringList { "3", "1", "2", "8" } << QStringList { "1", "2", "2", "3" };
}

void HtmlPagesTest::monitor3RowsAndFillers()
{
    QFETCH(bool, zeroPasses);
    QFETCH(int, ordering);
    QFETCH(QStringList, karts);
    QFETCH(QStringList, positions);

    Race race;
    race.laps(1, { 500, 31000 });
    race.laps(2, { 400, 31000, 32000 });
    race.laps(3, { 900, 30000 });
    race.laps(8, { 1200 }); // crossed the line once
    HtmlMonitor3Settings s;
    s.ch_html_nulprujezd3 = zeroPasses;
    s.R_html_poradi3 = ordering;
    // Ten rows are drawn: the karts first, then filler rows up to the count.
    s.s_html_udaju3 = 10;
    // Table 1, since table 0 of monitor 3 is its header.
    const QList<QStringList> rows = tableRows(HtmlPages::monitor3(s, race.sources(), HtmlPages::Mode::File), 1);
    QCOMPARE(rows.value(0),
        (QStringList { "Pořadí", "Číslo", "Jezdec", "Kolo", "Čas kola", "Odstup", "Nej. kolo", "Rozdíl", "Změna" }));
    QCOMPARE(rows.size(), 1 + 10);
    const QStringList kartColumn = column(rows, 1);
    QCOMPARE(kartColumn.mid(0, karts.size()), karts);
    QCOMPARE(column(rows, 0).mid(0, positions.size()), positions);
    // Filler rows: a non-breaking space, then blanks in every column.
    for (qsizetype r = 1 + karts.size(); r < rows.size(); ++r)
        QCOMPARE(rows[r], (QStringList { " ", " ", " ", " ", " ", " ", " ", " ", " " }));
}

void HtmlPagesTest::monitor3DifferenceAndChange()
{
    Race race;
    race.laps(1, { 500, 31000, 30000, 30500 }); // last slower than before: +0.5 s
    race.laps(2, { 400, 31000, 32000, 30000 }); // last faster: -2 s
    race.laps(3, { 900, 29000 }); // one lap: no difference yet
    race.laps(4, { 300, 30000, 30000 }); // equal laps
    HtmlMonitor3Settings s;
    s.R_html_typ_milisekundy3 = 1;
    const QStringList page = HtmlPages::monitor3(s, race.sources(), HtmlPages::Mode::File);
    QList<QStringList> rows = tableRows(page, 1);
    // Kart 1 has three laps totalling 92000 ms, kart 2 three laps totalling 93400 ms, kart 4 two
    // laps and kart 3 one.
    QCOMPARE(column(rows, 1).mid(0, 4), (QStringList { "1", "2", "4", "3" }));
    // 93400 - 92000 gives +0:01.400. Karts 4 and 3 trail the leader by one and two laps.
    QCOMPARE(column(rows, 5).mid(0, 4), (QStringList { " ", "+0:01.400", "1 kolo", "2 kola" }));
    // The difference column is last lap minus the one before: 30500 - 30000 gives +0:00.500 and
    // 30000 - 32000 gives -0:02.000. In the change column, kart 2's 30000 against kart 1's 30500
    // gives -0:00.500, and kart 3's 29000 against kart 4's 30000 gives -0:01.000.
    QCOMPARE(column(rows, 7).mid(0, 4), (QStringList { "+0:00.500", "-0:02.000", "0:00.000", "" }));
    // Change: against the last lap of the kart above.
    QCOMPARE(column(rows, 8).mid(0, 4), (QStringList { " ", "-0:00.500", "0:00.000", "-0:01.000" }));
    const QString text = page.join(u'\n');
    // A slower last lap is drawn in red and a faster one in green, each inside a span of class
    // "signal".
    QVERIFY(text.contains(QStringLiteral(
        "color:#FF0000;font-size:calc(20*var(--u,1px));font-family:Arial\"><span class=\"signal\">+0:00.500")));
    QVERIFY(text.contains(QStringLiteral(
        "color:#00FF00;font-size:calc(20*var(--u,1px));font-family:Arial\"><span class=\"signal\">-0:02.000")));

    // By best lap the change column holds only blanks and the gap is against the leader's best.
    s.R_html_poradi3 = 1;
    rows = tableRows(HtmlPages::monitor3(s, race.sources(), HtmlPages::Mode::File), 1);
    QCOMPARE(column(rows, 1).mid(0, 4), (QStringList { "3", "1", "2", "4" }));
    // Kart 3's best of 29000 leads. Karts 1, 2 and 4 each have a best of 30000, so each is
    // +0:01.000.
    QCOMPARE(column(rows, 5).mid(0, 4), (QStringList { " ", "+0:01.000", "+0:01.000", "+0:01.000" }));
    QCOMPARE(column(rows, 8).mid(0, 4), (QStringList { " ", " ", " ", " " }));
}

void HtmlPagesTest::monitor3Header()
{
    Race race;
    HtmlMonitor3Settings s;
    HtmlPageSources src = race.sources();
    src.firstUserLine = QStringLiteral("Motokáry Brno");
    QList<QStringList> rows = tableRows(HtmlPages::monitor3(s, src, HtmlPages::Mode::File), 0);
    QCOMPARE(rows.value(0), (QStringList { " ", "Okruh", "Číslo", "Do konce", " " }));
    // The countdown cell is empty in the file: its span "dokonce" has no text.
    QCOMPARE(rows.value(1), (QStringList { "Motokáry Brno", "závod - probíhá", "7", "", " " }));
    const QString text = HtmlPages::monitor3(s, src, HtmlPages::Mode::File).join(u'\n');
    // The countdown runs to start + duration: 18:10:00 on 14 May 2026 (month counted from 0).
    QVERIFY(text.contains(QStringLiteral("var DalsiCas = new Date(2026,4,14,18,10,0,0);")));
    QVERIFY(text.contains(QStringLiteral("<span id=\"dokonce\"></span>")));

    // A stopped race loses the countdown code and its span, and the header says the race is not
    // running.
    race.state.RaceRunning = false;
    const QString idle = HtmlPages::monitor3(s, race.sources(), HtmlPages::Mode::File).join(u'\n');
    QVERIFY(!idle.contains(QStringLiteral("ZobrazPocitadlo")));
    QVERIFY(!idle.contains(QStringLiteral("dokonce")));
    QVERIFY(idle.contains(QStringLiteral("závod - neprobíhá")));
    // The page declares the encoding it is written in; the refresh line only for a browser of
    // its own.
    QVERIFY(idle.contains(QStringLiteral("charset=UTF-8")));
    QVERIFY(!idle.contains(QStringLiteral("http-equiv=\"refresh\"")));
    // Only this switch adds the refresh line to a file page. With default settings the line is
    // refreshLine(3).
    s.ch_html_useexternal3 = true;
    QVERIFY(HtmlPages::monitor3(s, src, HtmlPages::Mode::File).contains(HtmlPages::refreshLine(3)));
}

void HtmlPagesTest::monitor3WebData()
{
    Race race;
    HtmlMonitor3Settings s;
    const QStringList page = HtmlPages::monitor3(s, race.sources(), HtmlPages::Mode::WebData);
    // With default settings, web data carries the refresh and no-cache lines that a file page
    // lacks.
    QVERIFY(page.contains(HtmlPages::refreshLine(3)));
    QVERIFY(page.contains(QStringLiteral("<meta http-equiv=\"Pragma\" content=\"no-cache\">")));
    const QList<QStringList> rows = tableRows(page, 0);
    // Column 2 of the header table, which holds the race number's title and value in a file page,
    // is empty in web data.
    QCOMPARE(rows.value(0).value(2), QString());
    QCOMPARE(rows.value(1).value(2), QString());
}

void HtmlPagesTest::monitor3Footer_data()
{
    QTest::addColumn<int>("perLine");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("lastLine");
    // Ten positions are split perLine at a time, so lines = ceil(10 / perLine). For example, 3 per
    // line gives 1-3, 4-6, 7-9 and 10 alone.
    QTest::newRow("1") << 1 << 10 << "10";
    QTest::newRow("2") << 2 << 5 << "9 10";
    QTest::newRow("3") << 3 << 4 << "10";
    QTest::newRow("4") << 4 << 3 << "9 10";
    QTest::newRow("5") << 5 << 2 << "6 7 8 9 10";
}

void HtmlPagesTest::monitor3Footer()
{
    QFETCH(int, perLine);
    QFETCH(int, lines);
    QFETCH(QString, lastLine);

    Race race;
    HtmlPageSources src = race.sources();
    Top10Slot &fresh = race.top10.slot(1);
    fresh.Aktivni = QStringLiteral("Ano");
    // Five days old, so within the 90 days: shown with name, time, date and its Posloupnost of 4.
    fresh.Datum = src.now - 5 * kMsPerDay;
    fresh.Jmeno = QStringLiteral("Novák");
    fresh.Cas = 28123;
    fresh.Posloupnost = 4;
    Top10Slot &old = race.top10.slot(2);
    old = fresh;
    old.Datum = src.now - 91 * kMsPerDay; // older than the 90 days
    // Active and recent but nameless: shown with the placeholder "neznámý jezdec" and its time.
    Top10Slot &nameless = race.top10.slot(3);
    nameless = fresh;
    nameless.Jmeno.clear();
    nameless.Aktivni = QStringLiteral("Ano");

    HtmlMonitor3Settings s;
    s.s_html_zap_pocet_udaju3 = perLine;
    const QStringList page = HtmlPages::monitor3(s, src, HtmlPages::Mode::File);
    QStringList footer;
    for (const QString &line : page)
        if (line.startsWith(QStringLiteral("var line")))
            footer.append(line);
    QCOMPARE(footer.size(), lines);
    // Expected to be three times the line count, for example 30 for one per line or 6 for five.
    QVERIFY(page.contains(QStringLiteral("var Omezovac = %1;").arg(3 * lines)));
    // Which positions each line carries.
    static const QRegularExpression posRe(QStringLiteral("'>(\\d+)\\.</font>"));
    QStringList positions;
    for (const QRegularExpressionMatch &m : posRe.globalMatch(footer.last()))
        positions.append(m.captured(1));
    QCOMPARE(positions.join(u' '), lastLine);

    const QString all = footer.join(u'\n');
    const QString date = toQDate(fresh.Datum).toString(QStringLiteral("dd.MM.yyyy"));
    QVERIFY(all.contains(
        QStringLiteral("<font color='#00ff00'>1.</font>  Novák / 0:28.123 / ") + date + QStringLiteral(" / 4&nbsp;")));
    // Slot 2 is too old and slot 10 is empty, so both show only "-".
    QVERIFY(all.contains(QStringLiteral("2.</font>  -&nbsp;")));
    QVERIFY(all.contains(QStringLiteral("3.</font>  neznámý jezdec / 0:28.123")));
    QVERIFY(all.contains(QStringLiteral("10.</font>  -&nbsp;")));
}

void HtmlPagesTest::monitor3PitFunctions()
{
    Race race;
    race.laps(5, { 500, 31000 });
    race.laps(6, { 600, 31500 });
    // Kart 5 enters 2 min 0.25 s into the race and leaves 12 s later. Kart 6 only enters, with its
    // entry marked "ionly".
    const DateTimeMs in = race.state.StartTime + hms(0, 2, 0, 250);
    race.pits.append({ 5, QStringLiteral("in"), in, 0, 1, QStringLiteral("ok"), 1, 2 });
    race.pits.append({ 5, QStringLiteral("out"), 0, in + 12000, 1, QStringLiteral("ok"), 1, 3 });
    race.pits.append({ 6, QStringLiteral("in"), in + 500, 0, 1, QStringLiteral("ionly"), 1, 2 });
    HtmlMonitor3Settings s;
    s.Ch_html_PIT3 = true;
    HtmlPageSources src = race.sources();
    // 15 s becomes PITMinimumLimit 15000 in ms.
    src.pitMinimumSeconds = 15;
    const QStringList page = HtmlPages::monitor3(s, src, HtmlPages::Mode::File);
    const QString text = page.join(u'\n');
    QVERIFY(text.contains(QStringLiteral("<span id=\"pitline0\"></span>")));
    QVERIFY(text.contains(QStringLiteral("<span id=\"pitline1\"></span>")));
    const qsizetype f0 = page.indexOf(QStringLiteral("function ZobrazPIT0() {"));
    QVERIFY(f0 > 0);
    QCOMPARE(page.mid(f0 + 1, 8),
        (QStringList { "var Kara = 5;", "var ActiveRun = true;", "var PIT = 1;", "var PITMinimumLimit = 15000;",
            "var TimePITIn = new Date(2026,4,14,18,2,0,250);", "var TimePITout = new Date(2026,4,14,18,2,12,250);",
            "var PITmode = \"duplex\";", "var Hodnota = PIT;" }));
    const qsizetype f1 = page.indexOf(QStringLiteral("function ZobrazPIT1() {"));
    // Kart 6 has no exit, so TimePITout is 0 and its mode is simplex. Kart 5, with both times, is
    // duplex.
    QCOMPARE(page.mid(f1 + 6, 2), (QStringList { "var TimePITout = 0;", "var PITmode = \"simplex\";" }));
    // No PIT column: no functions.
    s.Ch_html_PIT3 = false;
    QVERIFY(!HtmlPages::monitor3(s, src, HtmlPages::Mode::File).join(u'\n').contains(QStringLiteral("ZobrazPIT")));
}

void HtmlPagesTest::monitor6Rows()
{
    Race race;
    const DateTimeMs t = race.state.StartTime + hms(0, 3, 0);
    // Kart 7 entered after kart 4, but kart 4 entered again later: 7 comes first.
    race.pits.append({ 4, QStringLiteral("in"), t, 0, 1, QStringLiteral("ok"), 1, 2 });
    race.pits.append({ 7, QStringLiteral("in"), t + 1000, 0, 1, QStringLiteral("ok"), 1, 2 });
    race.pits.append({ 4, QStringLiteral("out"), 0, t + 9000, 1, QStringLiteral("ok"), 1, 3 });
    race.pits.append({ 4, QStringLiteral("in"), t + 60000, 0, 2, QStringLiteral("ok"), 2, 2 });
    HtmlMonitor6Settings s;
    HtmlPageSources src = race.sources();
    // pitDuplex brings the third title, "Čas od vjezdu".
    src.pitDuplex = true;
    QStringList page = HtmlPages::monitor6(s, src);
    QList<QStringList> rows = tableRows(page, 0);
    QCOMPARE(rows.value(0), (QStringList { "Číslo káry", "PIT STOP", "Čas od vjezdu" }));
    // A header and one row per kart, two in all, even though kart 4 has two entries.
    QCOMPARE(rows.size(), 3);
    QVERIFY(page.contains(QStringLiteral("var Kara = 7;")));
    QCOMPARE(page.indexOf(QStringLiteral("var Kara = 7;")) < page.indexOf(QStringLiteral("var Kara = 4;")), true);
    // While the race runs, PITShowTime is 5000 and RaceSTOP is 0.
    QVERIFY(page.contains(QStringLiteral("var PITShowTime = 5000;")));
    QVERIFY(page.contains(QStringLiteral("var RaceSTOP = 0;")));
    QVERIFY(page.contains(QStringLiteral("var Hodnota = \"\"")));

    // Simplex lane: no third title; without a running race every row is blanked by its script.
    src.pitDuplex = false;
    s.ch_column_PIT6 = false;
    race.state.RaceRunning = false;
    // The end is 10 min 0.005 s after the start, which the RaceSTOP Date carries as its
    // millisecond field 5.
    race.state.EndTime = race.state.StartTime + hms(0, 10, 0, 5);
    page = HtmlPages::monitor6(s, src);
    rows = tableRows(page, 0);
    // With the pit column off and a simplex lane, the second and third titles are both empty.
    QCOMPARE(rows.value(0), (QStringList { "Číslo káry", "", "" }));
    QVERIFY(page.contains(QStringLiteral("var RaceSTOP = new Date(2026,4,14,18,10,0,5);")));
    QVERIFY(page.contains(QStringLiteral("var Second_Column = false;")));
}

QTEST_GUILESS_MAIN(HtmlPagesTest)
#include "tst_htmlpages.moc"
