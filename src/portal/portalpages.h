#pragma once

#include "portal/portalarchive.h"

#include <QByteArray>

// The results site's pages: self-contained HTML in Czech (styles inline, no script, no outside
// asset), laid out for a phone first. Every text from the archive is escaped; every address built
// from it is percent-encoded.
namespace PortalPages {

// The periods a track's best laps are shown for, around one day.
struct BestLaps {
    QDate day;
    QList<Portal::Drive> top10;
    QList<Portal::Drive> ofDay;
    QList<Portal::Drive> ofWeek;
    QList<Portal::Drive> ofMonth;
};

QByteArray tracks(const QList<Portal::Track> &tracks, const QList<Portal::Drive> &records);
QByteArray track(const Portal::Track &track, const QList<Portal::Day> &days);
QByteArray day(const Portal::Track &track, const QDate &date, const QList<Portal::RaceRow> &races);
QByteArray race(const Portal::Race &race);
// The search form, and what it found when `searched`.
QByteArray search(const QString &name, bool searched, const QList<Portal::Drive> &found);
QByteArray bestLaps(const Portal::Track &track, const BestLaps &laps);
QByteArray error(int status, const QString &message);

// The lap chart: every kart's position after each lap, as inline SVG.
QString lapChartSvg(const Portal::Race &race);
// Text for HTML content and attribute values: & < > " ' escaped.
QString escaped(const QString &text);
// The site's addresses.
QString trackPath(const QString &code);
QString dayPath(const QString &code, const QDate &date);
QString racePath(const QString &code, const QString &raceId);
QString bestPath(const QString &code);
// "1:02.345" (minutes only when there are any); "–" for none.
QString lapText(qint64 ms);
// "14. 12. 2026"
QString dateText(const QDate &date);

} // namespace PortalPages
