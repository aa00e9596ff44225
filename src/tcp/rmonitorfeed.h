#pragma once

#include "common/timevalue.h"

#include <QByteArray>
#include <QString>

#include <QList>

#include <array>

class RaceData;
class Standings;
struct RaceState;

// What the RMonitor clients have been told, and what to tell them next. Pure: it reads the race
// and returns the lines to send (RMonitorRecords); the server only moves them.
//
// The full state (fullState()) is the reset, the run, the class, the track, every kart's
// competitor records, the positions and the best laps. update() compares the race with what was
// sent last: a new lap gives $J with its lap and total time, $G for the kart that passed and for
// every kart whose position changed, $H for every kart whose best lap or place by best lap
// changed. A new race, a renamed driver or a lap that changed other than by being added (a
// correction by hand) gives the full state again instead, so a board never keeps a stale line.
class RMonitorFeed
{
public:
    // "Green " while the race clock runs, "Finish" in the cool-down, blanks otherwise.
    static QString flagOf(const RaceState &race);
    // A race exists from its first start on (a finished one stays until the next start).
    static bool raceExists(const RaceState &race);

    // The whole state as a client that just connected needs it; changes nothing.
    QByteArray fullState(
        const RaceState &race, const RaceData &data, const QString &trackName, lapora::DateTimeMs now) const;
    // What changed since the last update (or the last full state); empty when nothing did.
    QByteArray update(const RaceState &race, const RaceData &data, const QString &trackName, lapora::DateTimeMs now);
    // Forgets what was sent: the next update sends the full state.
    void invalidate() { m_valid = false; }
    // $F of the race now; empty while no race exists.
    static QByteArray heartbeat(const RaceState &race, const RaceData &data, lapora::DateTimeMs now);

private:
    struct Kart {
        bool listed = false;
        QString name;
        int laps = 0;
        lapora::Ms zeroLap = 0;
        lapora::Ms total = 0;
        int position = 0;
        int bestPosition = 0;
        lapora::Ms best = lapora::kMissingTime;
    };
    using Karts = std::array<Kart, 100>;
    // An ordering of the karts with laps and each one's place in it (0: not placed). The places
    // are the standings' (equal keys share a place); computed on whole numbers, as a pass's update
    // runs on the race path.
    struct Order {
        QList<int> karts;
        std::array<int, 100> place {};
    };
    static Order byLapsAndTime(const Standings &st);
    static Order byBestLap(const Standings &st);

    // What the clients know after the full state of this race.
    static Karts snapshot(const RaceState &race, const RaceData &data);
    static bool listed(const RaceData &data, int kart);
    static int bestLapNumber(const RaceData &data, int kart, lapora::Ms best);

    bool m_valid = false;
    QString m_raceId;
    lapora::DateTimeMs m_startTime = 0;
    int m_raceNumber = 0;
    QString m_trackName;
    Karts m_karts;
};
