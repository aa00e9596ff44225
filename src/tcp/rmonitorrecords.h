#pragma once

#include "common/timevalue.h"

#include <QByteArray>
#include <QString>

// The lines of the RMonitor protocol that scoreboards and timing apps read: ASCII record names,
// fields separated by commas, texts in double quotes, each line ending in CR LF. Texts (driver and
// track names) go as UTF-8; a double quote inside a text becomes an apostrophe and control
// characters become spaces, so a name can never end a field or a line. Pure functions.
//
// A kart is its own registration number, race number and transponder: its kart number.
namespace RMonitorRecords {

// The one class every kart of this track runs in.
inline constexpr int kClassNumber = 1;

// A text as a quoted field.
QByteArray quoted(const QString &text);
// "HH:MM:SS.sss" of a duration (hours past 99 are not expected: a race lasts hours at most).
QString durationText(lapora::Ms value);
// "HH:MM:SS" of a duration, a negative one as zero.
QString clockText(lapora::Ms value);
// The driver's name split into first and last name: the last word is the last name, the words
// before it the first name; a single word is a last name.
struct NameParts {
    QString first;
    QString last;
};
NameParts splitName(const QString &name);

// $I: reset the board; time of day and date ("16:36:08.000", "12 Jan 26").
QByteArray reset(lapora::DateTimeMs now);
// $B: the run's number and description.
QByteArray run(int number, const QString &description);
// $C: the class.
QByteArray raceClass(int number, const QString &description);
// $E: a setting of the track ("TRACKNAME", "TRACKLENGTH").
QByteArray setting(const QString &name, const QString &value);
// The track length in metres as kilometres with three decimals ("0.850").
QString lengthText(int metres);
// $A: a competitor (registration, number, transponder, first and last name, nationality, class).
QByteArray competitor(int kart, const QString &driverName);
// $COMP: the same competitor in the extended form.
QByteArray competitorExtended(int kart, const QString &driverName);
// $G: race position, laps and total time.
QByteArray position(int position, int kart, int laps, lapora::Ms total);
// $H: position by best lap, the best lap's number and time.
QByteArray bestLap(int position, int kart, int lap, lapora::Ms time);
// $J: a passing: the lap's time and the total time at the pass.
QByteArray passing(int kart, lapora::Ms lapTime, lapora::Ms total);
// $F: the heartbeat: laps to go, time to go, time of day, race time, flag ("Green ", "Finish",
// blanks).
QByteArray heartbeat(
    int lapsToGo, lapora::Ms timeToGo, lapora::DateTimeMs now, lapora::Ms raceTime, const QString &flag);

} // namespace RMonitorRecords
