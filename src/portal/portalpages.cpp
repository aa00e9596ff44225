/*
 * Builds each page of the results site as a complete UTF-8 HTML document. page() wraps a body in
 * the head, the inline style and the navigation header. The public builders assemble bodies from
 * shared helpers: links, the drives table, the search form and the lap chart. Archive text reaches
 * HTML only through escaped(), and address parts are percent-encoded by pathPart() before link()
 * escapes them again for the attribute.
 */
#include "portal/portalpages.h"

#include <QUrl>

#include <algorithm>

using namespace Portal;

namespace {

// This is the pages' only styling. The classes the builders emit (wide, n, best, list, note) must
// stay in step with it, and the media query enlarges the padding and text on screens at least 40em
// wide.
const char kStyle[] = "*{box-sizing:border-box}"
                      "body{margin:0;font-family:system-ui,sans-serif;font-size:16px;color:#111;background:#f4f4f4}"
                      "header{background:#c00;color:#fff;padding:.6em 1em}"
                      "header a{color:#fff;text-decoration:none;font-weight:bold}"
                      "main{padding:.5em;max-width:60em;margin:0 auto}"
                      "h1{font-size:1.3em;margin:.4em 0}h2{font-size:1.1em;margin:1em 0 .3em}"
                      "a{color:#06c}"
                      ".wide{overflow-x:auto;-webkit-overflow-scrolling:touch}"
                      "table{border-collapse:collapse;background:#fff;width:100%}"
                      "th,td{padding:.35em .5em;border-bottom:1px solid #ddd;text-align:left;white-space:nowrap}"
                      "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}"
                      "td.best{background:#ffe066;font-weight:bold}"
                      "ul.list{list-style:none;padding:0;margin:0;background:#fff}"
                      "ul.list li{border-bottom:1px solid #ddd}ul.list a{display:block;padding:.7em .5em}"
                      "form{display:flex;gap:.4em;margin:.5em 0}"
                      "input[type=search]{flex:1;font-size:1em;padding:.5em}"
                      "button{font-size:1em;padding:.5em 1em}"
                      "svg{background:#fff;width:100%;height:auto}"
                      "p.note{color:#555}"
                      "@media(min-width:40em){main{padding:1em}body{font-size:17px}}";

QString number(qint64 n)
{
    return QString::number(n);
}

QString timeOfDay(const QDateTime &t)
{
    // The hour has no leading zero, so 9:05 rather than 09:05; an invalid time shows an en dash.
    return t.isValid() ? t.time().toString(QStringLiteral("H:mm")) : QStringLiteral("–");
}

QString pathPart(const QString &text)
{
    // Only letters, digits and "-._~" are left as they are, so "A B" becomes "A%20B" and a "/"
    // inside a code becomes "%2F", keeping the code one path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QByteArray page(const QString &title, const QString &body)
{
    // The title is escaped here, but body is inserted as it stands, so callers must pass HTML
    // whose text is already escaped.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"cs\"><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                                  "<title>")
        + PortalPages::escaped(title) + QStringLiteral("</title><style>") + QLatin1String(kStyle)
        + QStringLiteral("</style></head><body><header><a href=\"/\">Výsledky</a> · "
                         "<a href=\"/hledat\">Hledat jezdce</a></header><main>")
        + body + QStringLiteral("</main></body></html>\n");
    return html.toUtf8();
}

QString link(const QString &path, const QString &text)
{
    return QStringLiteral("<a href=\"") + PortalPages::escaped(path) + QStringLiteral("\">")
        + PortalPages::escaped(text) + QStringLiteral("</a>");
}

QString driverText(const QString &driver, int kart)
{
    // An empty or whitespace-only name falls back to the kart number, for example "Motokára 7".
    // Any other name is returned untrimmed.
    return driver.trimmed().isEmpty() ? QStringLiteral("Motokára %1").arg(kart) : driver;
}

// A table of drives: place, driver, best lap, where and when.
QString drivesTable(const QList<Drive> &drives, bool withTrack, bool withPosition)
{
    if (drives.isEmpty())
        return QStringLiteral("<p class=\"note\">Žádné časy.</p>");
    QString t = QStringLiteral("<div class=\"wide\"><table><tr><th class=\"n\">#</th><th>Jezdec</th>"
                               "<th class=\"n\">Kolo</th>");
    if (withTrack)
        t += QStringLiteral("<th>Trať</th>");
    t += QStringLiteral("<th>Datum</th><th>Závod</th><th class=\"n\">Motokára</th>");
    if (withPosition)
        t += QStringLiteral("<th class=\"n\">Pořadí</th>");
    t += QStringLiteral("</tr>");
    int row = 0;
    for (const Drive &d : drives) {
        ++row;
        // For example, race number 7 is shown as "7.". The text is linked only when the drive has
        // a raceId.
        const QString raceText = QStringLiteral("%1.").arg(d.number);
        t += QStringLiteral("<tr><td class=\"n\">") + number(row) + QStringLiteral("</td><td>")
            + PortalPages::escaped(driverText(d.driver, d.kart)) + QStringLiteral("</td><td class=\"n\">")
            + PortalPages::lapText(d.lapMs) + QStringLiteral("</td>");
        if (withTrack)
            t += QStringLiteral("<td>")
                + link(PortalPages::trackPath(d.trackCode), d.trackName.isEmpty() ? d.trackCode : d.trackName)
                + QStringLiteral("</td>");
        t += QStringLiteral("<td>")
            + (d.date.isValid() ? link(PortalPages::dayPath(d.trackCode, d.date), PortalPages::dateText(d.date))
                                : QStringLiteral("–"))
            + QStringLiteral("</td><td>")
            + (d.raceId.isEmpty() ? PortalPages::escaped(raceText)
                                  : link(PortalPages::racePath(d.trackCode, d.raceId), raceText))
            + QStringLiteral("</td><td class=\"n\">") + number(d.kart) + QStringLiteral("</td>");
        if (withPosition)
            t += QStringLiteral("<td class=\"n\">") + number(d.position) + QStringLiteral(".</td>");
        t += QStringLiteral("</tr>");
    }
    return t + QStringLiteral("</table></div>");
}

QString searchForm(const QString &name)
{
    return QStringLiteral("<form action=\"/hledat\" method=\"get\" role=\"search\">"
                          "<input type=\"search\" name=\"jmeno\" maxlength=\"50\" placeholder=\"Jméno jezdce\" "
                          "value=\"")
        + PortalPages::escaped(name) + QStringLiteral("\"><button type=\"submit\">Hledat</button></form>");
}

} // namespace

namespace PortalPages {

QString escaped(const QString &text)
{
    QString out;
    // One extra eighth is reserved for entity growth; for example, "a<b" becomes "a&lt;b".
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString trackPath(const QString &code)
{
    return QStringLiteral("/trat/") + pathPart(code);
}

QString dayPath(const QString &code, const QDate &date)
{
    // The date is appended as one more path segment in ISO yyyy-MM-dd form.
    return trackPath(code) + u'/' + date.toString(Qt::ISODate);
}

QString racePath(const QString &code, const QString &raceId)
{
    return QStringLiteral("/zavod/") + pathPart(code) + u'/' + pathPart(raceId);
}

QString bestPath(const QString &code)
{
    return trackPath(code) + QStringLiteral("/nejlepsi");
}

// For 62345 ms the result is 1 minute, 2 seconds and 345 thousandths. Seconds are padded to two
// digits when there are minutes, giving "1:02,345", while 9087 ms gives "9,087". The decimal
// separator is a comma, and zero or negative values give an en dash.
QString lapText(qint64 ms)
{
    if (ms <= 0)
        return QStringLiteral("–");
    const qint64 minutes = ms / 60000;
    const qint64 seconds = (ms / 1000) % 60;
    const qint64 thousandths = ms % 1000;
    const QString rest = QStringLiteral("%1,%2")
                             .arg(seconds, minutes > 0 ? 2 : 1, 10, QLatin1Char('0'))
                             .arg(thousandths, 3, 10, QLatin1Char('0'));
    return minutes > 0 ? QStringLiteral("%1:%2").arg(minutes).arg(rest) : rest;
}

QString dateText(const QDate &date)
{
    // The day, month and year have no leading zeros and are separated by ". ".
    return date.isValid() ? QStringLiteral("%1. %2. %3").arg(date.day()).arg(date.month()).arg(date.year())
                          : QStringLiteral("–");
}

QByteArray tracks(const QList<Track> &tracks, const QList<Drive> &records)
{
    QString body = QStringLiteral("<h1>Tratě</h1>") + searchForm(QString());
    if (tracks.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">Archiv zatím nemá žádnou trať.</p>");
    } else {
        body += QStringLiteral("<ul class=\"list\">");
        for (const Track &t : tracks) {
            QString text = t.name;
            // The last race date is appended only when the track has one, so a track with no races
            // is listed by name alone.
            if (t.lastDay.isValid())
                text += QStringLiteral(" — poslední závod ") + dateText(t.lastDay);
            body += QStringLiteral("<li>") + link(trackPath(t.code), text) + QStringLiteral("</li>");
        }
        body += QStringLiteral("</ul>");
    }
    // Record drives come from several tracks, so the track column is shown; they carry no place,
    // so the position column is left out.
    body += QStringLiteral("<h2>Nejrychlejší kola tratí</h2>") + drivesTable(records, true, false);
    return page(QStringLiteral("Výsledky – tratě"), body);
}

QByteArray track(const Track &track, const QList<Day> &days)
{
    QString body = QStringLiteral("<h1>") + escaped(track.name) + QStringLiteral("</h1><p>")
        + link(bestPath(track.code), QStringLiteral("TOP 10 a nejlepší kola")) + QStringLiteral("</p>");
    if (days.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">Trať zatím nemá žádný závod.</p>");
    } else {
        body += QStringLiteral("<h2>Dny se závody</h2><ul class=\"list\">");
        for (const Day &d : days) {
            // Picks the Czech plural form: 1 gives "1 závod", other counts under 5 use "závody" (3
            // gives "3 závody"), and 5 or more use "závodů" (12 gives "12 závodů").
            const QString count = d.races == 1 ? QStringLiteral("1 závod")
                : d.races < 5                  ? QStringLiteral("%1 závody").arg(d.races)
                                               : QStringLiteral("%1 závodů").arg(d.races);
            body += QStringLiteral("<li>")
                + link(dayPath(track.code, d.date), dateText(d.date) + QStringLiteral(" (") + count + u')')
                + QStringLiteral("</li>");
        }
        body += QStringLiteral("</ul>");
    }
    return page(track.name, body);
}

QByteArray day(const Track &track, const QDate &date, const QList<RaceRow> &races)
{
    QString body = QStringLiteral("<h1>") + link(trackPath(track.code), track.name) + QStringLiteral(" · ")
        + escaped(dateText(date)) + QStringLiteral("</h1>");
    if (races.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">Tento den se nejel žádný závod.</p>");
    } else {
        body += QStringLiteral("<div class=\"wide\"><table><tr><th>Závod</th><th>Start</th><th>Vítěz</th>"
                               "<th class=\"n\">Nejlepší kolo</th><th class=\"n\">Motokár</th></tr>");
        for (const RaceRow &r : races) {
            body += QStringLiteral("<tr><td>")
                + link(racePath(track.code, r.raceId), QStringLiteral("%1.").arg(r.number))
                + QStringLiteral("</td><td>") + timeOfDay(r.start) + QStringLiteral("</td><td>") + escaped(r.winner)
                + QStringLiteral("</td><td class=\"n\">") + lapText(r.bestLapMs)
                + QStringLiteral("</td><td class=\"n\">") + number(r.karts) + QStringLiteral("</td></tr>");
        }
        body += QStringLiteral("</table></div>");
    }
    return page(track.name + QStringLiteral(" ") + dateText(date), body);
}

QString lapChartSvg(const Race &race)
{
    // lapMs index 0 counts as lap 0, so the number of laps is its size minus one. The chart is
    // empty when no kart has a lap 1 or there are no karts.
    int maxLap = 0;
    for (const Kart &k : race.karts)
        maxLap = std::max(maxLap, int(k.lapMs.size()) - 1);
    const int karts = int(race.karts.size());
    if (maxLap < 1 || karts == 0)
        return QString();
    // positions[k][lap]: the kart's place after that lap among the karts that completed it.
    QList<QList<int>> positions(karts);
    QList<qint64> sums(karts, 0);
    // At each lap, the karts that have an entry at that index are ranked by their running total,
    // which includes index 0. For karts A with [0, 30000, 31000] and B with [0, 29000, 33000], B
    // is 1st after lap 1 (29000 against 30000) and A is 1st after lap 2 (61000 against 62000).
    for (int lap = 0; lap <= maxLap; ++lap) {
        QList<int> done;
        for (int i = 0; i < karts; ++i) {
            const Kart &k = race.karts[i];
            if (lap < k.lapMs.size()) {
                sums[i] += k.lapMs[lap];
                done.append(i);
            }
        }
        // stable_sort breaks ties in the order of race.karts, the order of the standings.
        std::stable_sort(done.begin(), done.end(), [&](int a, int b) { return sums[a] < sums[b]; });
        for (int place = 0; place < done.size(); ++place) {
            QList<int> &p = positions[done[place]];
            p.resize(lap + 1, 0);
            p[lap] = place + 1;
        }
    }
    // With 10 laps, the 570-unit plot width gives a step of 57, so lap 1 sits at x 87.0. With 8
    // karts the height is 28 + 154 + 10 = 192, and places 1 to 8 sit at y 14 to 168.
    const int left = 30, top = 14, right = 40, rowHeight = 22;
    const int width = 640;
    const double step = double(width - left - right) / maxLap;
    const int height = top * 2 + rowHeight * (karts - 1) + 10;
    static const char *const colours[] = { "#d62728", "#1f77b4", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2",
        "#7f7f7f", "#bcbd22", "#17becf", "#000000", "#aec7e8" };
    auto x = [&](int lap) { return QString::number(left + lap * step, 'f', 1); };
    auto y = [&](int place) { return QString::number(top + (place - 1) * rowHeight); };
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"lapchart\" viewBox=\"0 0 %1 %2\" "
                                 "role=\"img\" aria-label=\"Pořadí po kolech\">")
                      .arg(width)
                      .arg(height);
    for (int place = 1; place <= karts; ++place)
        svg += QStringLiteral("<text x=\"4\" y=\"%1\" font-size=\"12\" dominant-baseline=\"middle\">%2.</text>")
                   .arg(y(place))
                   .arg(place);
    for (int i = 0; i < karts; ++i) {
        const Kart &k = race.karts[i];
        // The colours cycle by kart index, so with more than 12 karts the 13th reuses the first
        // colour.
        const QString colour = QLatin1String(colours[i % std::size(colours)]);
        QString points;
        int last = -1;
        // Lap 0 is ranked but not drawn; each line starts at lap 1.
        for (int lap = 1; lap < positions[i].size(); ++lap) {
            if (positions[i][lap] <= 0)
                continue;
            points += x(lap) + u',' + y(positions[i][lap]) + u' ';
            last = lap;
        }
        if (last < 0)
            continue;
        svg += QStringLiteral(
                   "<polyline class=\"kart\" data-kart=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"2\" "
                   "points=\"%3\"><title>")
                   .arg(k.kart)
                   .arg(colour, points.trimmed())
            + escaped(QStringLiteral("%1 – %2").arg(k.kart).arg(driverText(k.driver, k.kart)))
            + QStringLiteral("</title></polyline>");
        // The kart number is labelled 4 units to the right of the line's last point, at that lap's
        // place.
        svg += QStringLiteral(
            "<text x=\"%1\" y=\"%2\" font-size=\"12\" fill=\"%3\" dominant-baseline=\"middle\">%4</text>")
                   .arg(QString::number(left + last * step + 4, 'f', 1), y(positions[i][last]), colour)
                   .arg(k.kart);
    }
    return svg + QStringLiteral("</svg>");
}

QByteArray race(const Race &race)
{
    // When the archive has no track name, the track code is shown instead.
    const QString trackName = race.trackName.isEmpty() ? race.trackCode : race.trackName;
    QString body = QStringLiteral("<h1>") + escaped(QStringLiteral("%1. závod").arg(race.number))
        + QStringLiteral(" · ") + link(trackPath(race.trackCode), trackName) + QStringLiteral(" · ")
        + link(dayPath(race.trackCode, race.date), dateText(race.date)) + QStringLiteral("</h1><p>Start ")
        + timeOfDay(race.start) + QStringLiteral(", konec ") + timeOfDay(race.end) + QStringLiteral("</p>");

    body += QStringLiteral(
        "<h2>Výsledky</h2><div class=\"wide\"><table class=\"standings\"><tr><th class=\"n\">Pořadí</th>"
        "<th class=\"n\">Motokára</th><th>Jezdec</th><th class=\"n\">Kol</th>"
        "<th class=\"n\">Nejlepší kolo</th><th class=\"n\">Průměr</th></tr>");
    for (const Kart &k : race.karts) {
        body += QStringLiteral("<tr><td class=\"n\">%1.</td><td class=\"n\">%2</td><td>").arg(k.position).arg(k.kart)
            + escaped(driverText(k.driver, k.kart)) + QStringLiteral("</td><td class=\"n\">") + number(k.laps)
            + QStringLiteral("</td><td class=\"n\">") + lapText(k.bestLapMs) + QStringLiteral("</td><td class=\"n\">")
            + lapText(k.averageLapMs) + QStringLiteral("</td></tr>");
    }
    body += QStringLiteral("</table></div>");

    // The chart section is left out when lapChartSvg() returns nothing, that is, with no karts or
    // no completed lap.
    const QString chart = lapChartSvg(race);
    if (!chart.isEmpty())
        body += QStringLiteral("<h2>Pořadí po kolech</h2>") + chart;

    // Every kart's laps, one column per kart in the order of the standings; the best lap marked.
    int maxLap = 0;
    for (const Kart &k : race.karts)
        maxLap = std::max(maxLap, int(k.lapMs.size()) - 1);
    body += QStringLiteral("<h2>Časy kol</h2><div class=\"wide\"><table class=\"laps\"><tr><th class=\"n\">Kolo</th>");
    for (const Kart &k : race.karts)
        body += QStringLiteral("<th class=\"n\" title=\"") + escaped(driverText(k.driver, k.kart))
            + QStringLiteral("\">%1</th>").arg(k.kart);
    body += QStringLiteral("</tr>");
    for (int lap = 1; lap <= maxLap; ++lap) {
        body += QStringLiteral("<tr><th class=\"n\">%1</th>").arg(lap);
        for (const Kart &k : race.karts) {
            // A kart without this lap gets an empty cell. A lap is highlighted only when it is the
            // kart's bestLap and has a positive time.
            const int ms = lap < k.lapMs.size() ? k.lapMs[lap] : 0;
            const bool best = k.bestLap == lap && ms > 0;
            body += (best ? QStringLiteral("<td class=\"n best\" data-kart=\"%1\" title=\"Nejlepší kolo\">")
                          : QStringLiteral("<td class=\"n\" data-kart=\"%1\">"))
                        .arg(k.kart)
                + (ms > 0 ? lapText(ms) : QString()) + QStringLiteral("</td>");
        }
        body += QStringLiteral("</tr>");
    }
    body += QStringLiteral("</table></div>");

    // The pit table appears only when the race has any pit records. Entry and exit times show as
    // H:mm:ss, or an en dash when invalid.
    if (!race.pits.isEmpty()) {
        body += QStringLiteral("<h2>PIT</h2><div class=\"wide\"><table class=\"pits\"><tr><th class=\"n\">Motokára</th>"
                               "<th>Směr</th><th class=\"n\">Návštěva</th><th>Vjezd</th><th>Výjezd</th>"
                               "<th class=\"n\">Kol</th><th>Stav</th></tr>");
        for (const Pit &p : race.pits) {
            body += QStringLiteral("<tr><td class=\"n\">%1</td><td>").arg(p.kart) + escaped(p.direction)
                + QStringLiteral("</td><td class=\"n\">%1</td><td>").arg(p.visit)
                + (p.entry.isValid() ? p.entry.toString(QStringLiteral("H:mm:ss")) : QStringLiteral("–"))
                + QStringLiteral("</td><td>")
                + (p.exit.isValid() ? p.exit.toString(QStringLiteral("H:mm:ss")) : QStringLiteral("–"))
                + QStringLiteral("</td><td class=\"n\">%1</td><td>").arg(p.lapsSoFar) + escaped(p.status)
                + QStringLiteral("</td></tr>");
        }
        body += QStringLiteral("</table></div>");
    }
    return page(QStringLiteral("%1. závod – ").arg(race.number) + trackName + u' ' + dateText(race.date), body);
}

QByteArray search(const QString &name, bool searched, const QList<Drive> &found)
{
    QString body = QStringLiteral("<h1>Hledat jezdce</h1>") + searchForm(name);
    // searched separates a first visit with no query, which shows the hint, from a query that
    // found nothing.
    if (searched) {
        if (found.isEmpty())
            body += QStringLiteral("<p class=\"note\">Jezdec „") + escaped(name) + QStringLiteral("“ nenalezen.</p>");
        else
            body += drivesTable(found, true, true);
    } else {
        body += QStringLiteral("<p class=\"note\">Stačí část jména, na velikosti písmen a diakritice nezáleží.</p>");
    }
    return page(QStringLiteral("Hledat jezdce"), body);
}

QByteArray bestLaps(const Track &track, const BestLaps &laps)
{
    // All four tables cover this one track, so they leave out the track and position columns.
    QString body = QStringLiteral("<h1>") + link(trackPath(track.code), track.name)
        + QStringLiteral(" · nejlepší kola</h1><h2>TOP 10</h2>") + drivesTable(laps.top10, false, false)
        + QStringLiteral("<h2>Dne ") + escaped(dateText(laps.day)) + QStringLiteral("</h2>")
        + drivesTable(laps.ofDay, false, false) + QStringLiteral("<h2>Tento týden</h2>")
        + drivesTable(laps.ofWeek, false, false) + QStringLiteral("<h2>Tento měsíc</h2>")
        + drivesTable(laps.ofMonth, false, false);
    return page(track.name + QStringLiteral(" – nejlepší kola"), body);
}

QByteArray error(int status, const QString &message)
{
    // The status appears only in the title; the message becomes the heading, followed by a link
    // back home.
    return page(QStringLiteral("Chyba %1").arg(status),
        QStringLiteral("<h1>") + escaped(message) + QStringLiteral("</h1><p>")
            + link(QStringLiteral("/"), QStringLiteral("Zpět na tratě")) + QStringLiteral("</p>"));
}

} // namespace PortalPages
