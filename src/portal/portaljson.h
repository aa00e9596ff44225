#pragma once

#include "portal/portalarchive.h"
#include "portal/portalpages.h"

#include <QByteArray>

// The results site's data as JSON (/api/...), for apps and other sites: the same content as the
// pages. Dates are "YYYY-MM-DD", times of day "HH:MM:SS" in the track's local time, laps and
// totals in milliseconds (null where there is none).
namespace PortalJson {

QByteArray tracks(const QList<Portal::Track> &tracks, const QList<Portal::Drive> &records);
QByteArray days(const Portal::Track &track, const QList<Portal::Day> &days);
QByteArray races(const Portal::Track &track, const QDate &date, const QList<Portal::RaceRow> &races);
QByteArray race(const Portal::Race &race);
QByteArray search(const QString &name, const QList<Portal::Drive> &found);
QByteArray bestLaps(const Portal::Track &track, const PortalPages::BestLaps &laps);
QByteArray error(int status, const QString &message);

} // namespace PortalJson
