#pragma once

#include "common/timevalue.h"

#include <QString>
#include <QStringList>

struct RaceState;
struct WindowMonitor5Settings;

// The texts of monitor 5 (the state of the current and the next race) at one moment.
struct Monitor5Texts {
    QString elapsed; // top row 1, cell 1: the running race's time
    QString clock; // top row 1, cell 2
    QString date; // top row 2, cell 2
    QString body[4][2]; // rows 1..4, left and right

    bool operator==(const Monitor5Texts &other) const;
};

namespace Monitor5State {

// What the monitor shows at `now`. beaconOn: the beacon of the race end runs (the race time is
// then hidden). programStart stands in for the start time while no race has run yet.
Monitor5Texts compute(const WindowMonitor5Settings &s, const RaceState &race, bool beaconOn, lapora::DateTimeMs now,
    lapora::DateTimeMs programStart);

// A time of day rounded to the nearest whole minute.
lapora::DateTimeMs roundToMinute(lapora::DateTimeMs value);

} // namespace Monitor5State

// The rotating advertising line: the lines of monitor5_reklama.cfg, one shown at a time. The
// monitor's 100 ms tick calls tick(); every eleventh tick shows the current line, and after
// `switchAfter` such updates the next line becomes current.
class Monitor5Advert
{
public:
    static QStringList defaultLines();
    // Reads the file: its lines without those that are blank. A missing file gets the two sample
    // lines, which are also written to it (error says why they could not be).
    static QStringList load(const QString &path, QString *error = nullptr);
    // Writes an edited text (UTF-8, CR LF); false with the reason when it could not.
    static bool save(const QString &path, const QString &text, QString *error = nullptr);
    static QString readText(const QString &path);

    void setLines(const QStringList &lines);
    const QStringList &lines() const { return m_lines; }
    // One 100 ms tick. Returns true and sets `text` when the cell is due an update.
    bool tick(bool enabled, int switchAfter, QString &text);
    int current() const { return m_current; }

private:
    QStringList m_lines;
    int m_current = 0;
    int m_tick = 0; // 0..10
    int m_steps = 0;
};
