#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

// What the results site shows, read from the central archive. Every query binds its values; the
// reader never writes (the connection is also set read-only when it opens, see PortalSite).
// Times of day are the track's local time, durations milliseconds.
namespace Portal {

struct Track {
    QString code;
    QString name; // the name its installation gave, the code when it gave none
    int races = 0;
    QDate lastDay; // invalid when the track has no race yet
};

struct Day {
    QDate date;
    int races = 0;
};

struct RaceRow {
    QString raceId;
    int number = 0;
    QDateTime start;
    QDateTime end;
    int karts = 0;
    int bestLapMs = 0; // 0 when no kart drove a whole lap
    QString winner;
};

struct Kart {
    int kart = 0;
    QString driver;
    int position = 0;
    int laps = 0;
    qint64 totalMs = 0;
    int bestLapMs = 0;
    int bestLap = 0; // the number of the best lap, 0 when none
    int averageLapMs = 0;
    QList<int> lapMs; // index 0 is the zero lap; a lap the archive lacks is 0
};

struct Pit {
    int event = 0;
    int kart = 0;
    QString direction;
    int visit = 0;
    QTime entry;
    QTime exit;
    int lapsSoFar = 0;
    QString status;
};

struct Race {
    QString trackCode;
    QString trackName;
    QString raceId;
    int number = 0;
    int revision = 0;
    QDate date;
    QDateTime start;
    QDateTime end;
    int lapLengthM = 0;
    QList<Kart> karts; // in the order of the standings
    QList<Pit> pits; // in the order they happened
};

// One kart of one race: a search result, a best lap, a TOP 10 entry.
struct Drive {
    QString trackCode;
    QString trackName;
    QString raceId; // empty for a TOP 10 entry (the track keeps only the race's number)
    QDate date;
    int number = 0;
    int kart = 0;
    QString driver;
    int position = 0;
    int lapMs = 0; // the best lap
};

} // namespace Portal

class PortalArchive
{
public:
    explicit PortalArchive(QSqlDatabase db);

    // Each returns false with the server's words in *error when a query fails; an empty result
    // is not an error.
    bool tracks(QList<Portal::Track> *out, QString *error);
    // The track's days with races, newest first; *found is false for an unknown track.
    bool days(const QString &track, QList<Portal::Day> *out, bool *found, QString *error);
    bool races(const QString &track, const QDate &date, QList<Portal::RaceRow> *out, QString *error);
    // The newest copy of a race; *found is false when the archive has none.
    bool race(const QString &track, const QString &raceId, Portal::Race *out, bool *found, QString *error);
    // Drives whose folded driver name contains `folded` (see SearchText::folded), newest first,
    // at most `limit`.
    bool search(const QString &folded, int limit, QList<Portal::Drive> *out, QString *error);
    // The best laps driven at a track from `from` to `to` (both included), one per kart and race,
    // best first, at most `limit`.
    bool bestLaps(
        const QString &track, const QDate &from, const QDate &to, int limit, QList<Portal::Drive> *out, QString *error);
    // The TOP 10 as the track keeps it (its entries in effect, by rank).
    bool top10(const QString &track, QList<Portal::Drive> *out, QString *error);
    // Each track's best lap ever.
    bool trackRecords(QList<Portal::Drive> *out, QString *error);
    // A text that changes whenever the archive's content does: a race uploaded or replaced, a
    // track registered or renamed, a TOP 10 replaced.
    bool changeKey(QString *out, QString *error);

private:
    QSqlDatabase m_db;
};
