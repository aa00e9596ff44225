/*
 * Computes the texts of the race-state monitor and runs its rotating advertising line. compute()
 * depends only on the settings, the race state, the beacon flag and the clock. It fills the top
 * row with the elapsed time, clock and date. It then picks one of three body cases: a race is
 * running, a race has taken place, or none has yet. Each case uses countdown wording when
 * R_timelogic5 is 0 and time-of-day wording otherwise. Monitor5Advert loads and saves the advert
 * file and keeps the index, step count and tick phase that tick() advances; setLines() resets all
 * three.
 */
#include "monitors/monitor5state.h"

#include "common/atomicfile.h"
#include "common/inifile.h"
#include "common/timetext.h"
#include "monitors/monitorsettings.h"
#include "race/racestate.h"

#include <QFile>

#include <climits>

namespace {

using lapora::DateTimeMs;
using lapora::Ms;
namespace TimeText = lapora::TimeText;

constexpr Ms kSecond = 1000;
constexpr Ms kMinute = 60 * kSecond;
constexpr Ms kDay = 24 * 60 * kMinute;

QString hms(Ms value)
{
    return TimeText::hoursMinutesSeconds(value);
}

// A countdown as "hh:mm:ss"; past a whole day the total minutes and seconds, then the seconds.
QString countdownText(Ms left)
{
    // A countdown already past its target shows "00:00:00" rather than a negative time.
    left = qMax<Ms>(0, left);
    // Up to and including a whole day the text is hh:mm:ss. Beyond that, the seconds, capped at
    // INT_MAX so they fit an int, go to TimeText::countdown, followed by the seconds modulo 60 as
    // two digits.
    if (left <= kDay)
        return hms(left);
    const int seconds = int(qMin<Ms>(left / kSecond, INT_MAX));
    return TimeText::countdown(seconds) + u':' + QStringLiteral("%1").arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString nextStartAt(const WindowMonitor5Settings &s, DateTimeMs start)
{
    // The start is rounded to the minute only when ch_roundtime_M5 is set.
    return QStringLiteral("ZAČÍNÁ V  ~ ") + hms(s.ch_roundtime_M5 ? Monitor5State::roundToMinute(start) : start);
}

QString nextStartIn(DateTimeMs start, DateTimeMs now)
{
    // Once the start has passed, the countdown stays at zero.
    if (now > start)
        return QStringLiteral("ZAČÍNÁ ZA  ~ 00:00:00");
    return QStringLiteral("ZAČÍNÁ ZA  ~ ") + countdownText(start - now);
}

} // namespace

bool Monitor5Texts::operator==(const Monitor5Texts &o) const
{
    if (elapsed != o.elapsed || clock != o.clock || date != o.date)
        return false;
    // A C array has no ==, so the eight body cells are compared one by one.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            if (body[r][c] != o.body[r][c])
                return false;
    return true;
}

namespace Monitor5State {

DateTimeMs roundToMinute(DateTimeMs value)
{
    // Adds half a minute, then truncates. 12:34:29.999 gives 12:34, and 12:34:30.000 gives 12:35.
    return (value + kMinute / 2) / kMinute * kMinute;
}

Monitor5Texts compute(
    const WindowMonitor5Settings &s, const RaceState &race, bool beaconOn, DateTimeMs now, DateTimeMs programStart)
{
    Monitor5Texts t;
    // s_prodleva5 is in seconds, and gap is in milliseconds.
    const Ms gap = Ms(s.s_prodleva5) * kSecond;
    const int n = race.RaceNumber;
    const auto num = [](int v) { return QString::number(v); };

    // The elapsed time shows only while a race runs, the beacon is off and the setting is on. A
    // start time in the future is clamped to zero.
    if (race.RaceRunning && !beaconOn && s.ch_caszavoduzobrazeni5)
        t.elapsed = hms(qMax<Ms>(0, now - race.StartTime));
    t.clock = hms(now);
    if (s.ch_datum5)
        t.date = TimeText::shortDate(now);

    // While the cool-down counts, the heading and the end text switch to the finishing wording.
    const bool coolDown = race.CoolDownLeft >= 1;
    if (race.RaceRunning) {
        t.body[0][0] = coolDown ? QStringLiteral("DOKONČENÍ ZÁVODU") : QStringLiteral("PROBÍHAJÍCÍ ZÁVOD");
        t.body[0][1] = QStringLiteral("DALŠÍ ZÁVOD");
        t.body[1][0] = num(n);
        t.body[1][1] = num(n + 1);
        if (s.R_timelogic5 == 0) {
            // After the planned end, the cool-down seconds left are shown, or zero without a
            // cool-down. Before it, one second is added to the remaining time, so 59 400 ms left
            // is passed to hms as 60 400 ms.
            if (now > race.PlannedEnd) {
                t.body[3][0] = coolDown ? QStringLiteral("DOKONČENÍ ZA  ") + hms(Ms(race.CoolDownLeft) * kSecond)
                                        : QStringLiteral("KONČÍ ZA  00:00:00");
            } else {
                t.body[3][0] = QStringLiteral("KONČÍ ZA  ") + hms(race.PlannedEnd - now + kSecond);
            }
            // The next race is due one second plus the gap after the planned end. With s_prodleva5
            // = 300, that is 5 min 1 s after it.
            const DateTimeMs next = race.PlannedEnd + kSecond + gap;
            t.body[3][1] = QStringLiteral("ZAČÍNÁ ZA  ~ ") + countdownText(next - now);
        } else {
            // Time-of-day mode takes the end from StartTime + Duration, not from PlannedEnd. The
            // cool-down end adds CoolDown on top.
            const DateTimeMs end = race.StartTime + race.Duration;
            t.body[3][0] = coolDown ? QStringLiteral("DOKONČENÍ V  ") + hms(end + race.CoolDown)
                                    : QStringLiteral("KONČÍ V  ") + hms(end);
            t.body[3][1] = nextStartAt(s, end + gap);
        }
        return t;
    }

    // A race has taken place when the race number is not 1 or a print id is set.
    const bool raceTookPlace = n != 1 || !race.PrintRaceId.isEmpty();
    if (raceTookPlace) {
        // When p holds, the finished race shows as n and the next as n + 1. Otherwise they show as
        // n − 1 and n: with n = 3 and no print id, that is 2 and 3. An interrupted race repeats
        // its own number as the next one.
        const bool p = !race.PrintRaceId.isEmpty() || n < 2;
        t.body[0][0] = race.RaceInterrupted ? QStringLiteral("PŘERUŠENÝ ZÁVOD") : QStringLiteral("DOKONČENÝ ZÁVOD");
        t.body[0][1] = QStringLiteral("DALŠÍ ZÁVOD");
        t.body[1][0] = num(p ? n : n - 1);
        if (race.RaceInterrupted)
            t.body[1][1] = num(p ? n : n - 1);
        else
            t.body[1][1] = num(p ? n + 1 : n);
        const DateTimeMs end = race.StartTime + race.Duration;
        t.body[3][1] = s.R_timelogic5 == 0 ? nextStartIn(end + gap + kSecond, now) : nextStartAt(s, end + gap);
        return t;
    }

    // No race yet: the first one is due a gap after the program started.
    const DateTimeMs start = race.StartTime != 0 ? race.StartTime : programStart;
    // With no race yet, the left column stays empty.
    t.body[0][1] = QStringLiteral("DALŠÍ ZÁVOD");
    t.body[1][1] = QStringLiteral("1");
    t.body[3][1] = s.R_timelogic5 == 0 ? nextStartIn(start + gap + kSecond, now) : nextStartAt(s, start + gap);
    return t;
}

} // namespace Monitor5State

QStringList Monitor5Advert::defaultLines()
{
    return { QStringLiteral("TEST REKLAMY ŘÁDEK 1 - smažte a nahraďte vlastním textem"),
        QStringLiteral("TEST REKLAMY ŘÁDEK 2 - smažte a nahraďte vlastním textem") };
}

QString Monitor5Advert::readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = IniFile::decode(f.readAll());
    // The byte-order mark is dropped after decoding, so the first line does not start with it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList Monitor5Advert::load(const QString &path, QString *error)
{
    // A missing file gets the sample lines written to it with CR LF line ends. A failed write is
    // reported only through error, and the samples are still returned.
    if (!QFile::exists(path)) {
        const QStringList lines = defaultLines();
        save(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), error);
        return lines;
    }
    QStringList lines;
    const QString text = readText(path);
    // Splitting on LF and chopping a trailing CR reads both LF and CR LF files. Whitespace-only
    // lines are dropped, but kept lines are not trimmed.
    for (const QString &line : text.split(u'\n')) {
        QString l = line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (!l.trimmed().isEmpty())
            lines << l;
    }
    return lines;
}

bool Monitor5Advert::save(const QString &path, const QString &text, QString *error)
{
    QString normalised = text;
    // Turning CR LF into LF first keeps the following LF to CR LF step from producing CR CR LF.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\n', QStringLiteral("\r\n"));
    return AtomicFile::write(path, normalised.toUtf8(), error);
}

void Monitor5Advert::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_current = 0;
    m_steps = 0;
    m_tick = 0;
}

bool Monitor5Advert::tick(bool enabled, int switchAfter, QString &text)
{
    // m_tick cycles 0..10, so only ticks 0, 11, 22 and so on are due.
    const bool due = m_tick == 0;
    m_tick = (m_tick + 1) % 11;
    if (!due)
        return false;
    // Disabled or with no lines, the text is cleared and true is returned, so the cell is blanked.
    if (!enabled || m_lines.isEmpty()) {
        text.clear();
        return true;
    }
    // Keeps the index within the list before it is used.
    m_current = qBound(0, m_current, int(m_lines.size()) - 1);
    text = m_lines[m_current];
    // With switchAfter 3, each line is shown on three updates before the next becomes current. A
    // value of 1 or less moves on every update, and after the last line it wraps to the first.
    if (++m_steps >= switchAfter) {
        m_steps = 0;
        m_current = (m_current + 1) % int(m_lines.size());
    }
    return true;
}
