#pragma once

#include "common/timevalue.h"
#include "monitors/monitorsettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class PitLog;
class RaceData;
class Top10;
struct RaceState;

// Everything the spectator pages show besides their own settings: the race, its PIT log, the
// loaded TOP 10 of the track, a few program settings and the clock. A page is a pure function
// of these, so the same sources always give the same text.
struct HtmlPageSources {
    const RaceState *race = nullptr;
    const RaceData *data = nullptr;
    const PitLog *pits = nullptr;
    const Top10 *top10 = nullptr; // nullptr: no entries loaded
    QString trackName;
    QString firstUserLine = QStringLiteral("Motokáry"); // the first user line of the printouts
    int pitMinimumSeconds = 1; // ed_PITStop_MimimalniDoba
    int top10Days = 90; // ed_top10_dny
    bool pitDuplex = false; // some ramp times the PIT exit
    lapora::DateTimeMs now = 0;
    lapora::DateTimeMs programStart = 0;
};

// The pages of the HTML spectator monitors, built as lists of lines (joined by CR LF when
// written). Every text that comes from an operator or a file is HTML-escaped, so a name shows
// exactly as typed and never becomes markup or script.
namespace HtmlPages {

enum class Mode { File, WebData };

// Monitor 1: running standings (the refresh line only with an external browser).
QStringList monitor1(const HtmlMonitor1Settings &settings, const HtmlPageSources &sources);
// Monitor 3: the results board, for the monitor's file or as the web-data text.
QStringList monitor3(const HtmlMonitor3Settings &settings, const HtmlPageSources &sources, Mode mode);
// Monitor 6: the PIT board.
QStringList monitor6(const HtmlMonitor6Settings &settings, const HtmlPageSources &sources);

// The pieces the pages share.
// "#rrggbb" of a stored colour.
QString colorText(int color);
// The text in a span of the font (bold and italic as tags around it); colorOverride replaces
// the font's colour when not empty. The text is inserted as it stands: callers escape.
QString fontSpan(const QString &html, const MonitorFont &font, const QString &colorOverride = QString());
QString cell(const QString &html, const MonitorFont &font, const char *align = "center",
    const QString &colorOverride = QString());
// The opening div of the frame.
QString frameDiv(int inside, int frame, int thickness, int radius, int shadow);
QString bodyLine(int background);
QString refreshLine(int seconds);
// The page's style (the head): type and gaps in pixels of the 640 × 480 design (--u), the
// signal colours on a dark band, texts outlined.
QString styleLine();
// The script (at the end of the body) that scales the design pixel to the window: the page
// fills its window and needs no scroll bar.
QStringList fitScript();
// The lines in UTF-8, separated by CR LF (and the last one followed by CR LF too when
// crlfAfterLast): the bytes of lines.join("\r\n").toUtf8(), without the joined text.
QByteArray utf8Lines(const QStringList &lines, bool crlfAfterLast);
// A text from an operator or a file, for HTML content.
QString escaped(const QString &text);
// "1 kolo", "3 kola", "7 kol".
QString lapsWord(int laps);
// The lap time in the page's format: 0 hundredths, 1 thousandths.
QString timeText(lapora::Ms value, int format);
// The timer body shared by the PIT functions; monitor is 3 or 6 (their limit lines differ).
QStringList pitTimerBody(int monitor);

} // namespace HtmlPages
