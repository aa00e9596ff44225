/*
 * Checks the results-site address an operator enters and builds the address of a race's page on
 * that site. problem returns an empty string for an empty or acceptable address, otherwise a
 * message saying what is wrong. of returns an empty address unless upload is on and the track
 * code, the site and the race id are all set and the site passes problem.
 */
#include "settings/racepageaddress.h"

#include <QUrl>

namespace {

QUrl siteUrl(const QString &text)
{
    // The trimmed text is parsed in StrictMode, so malformed input makes the URL invalid instead
    // of being repaired.
    return QUrl(text.trimmed(), QUrl::StrictMode);
}

} // namespace

QString RacePageAddress::problem(const QString &siteAddress)
{
    // An empty address is not a problem; of then simply builds no page address.
    if (siteAddress.trimmed().isEmpty())
        return QString();
    const QUrl url = siteUrl(siteAddress);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QStringLiteral("Adresa stránek s výsledky musí začínat http:// nebo https://.");
    if (url.host().isEmpty())
        return QStringLiteral("Adresě stránek s výsledky chybí název serveru.");
    // Path segments are appended to the site address, so a query, a fragment or user info are
    // refused.
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return QStringLiteral("Adresa stránek s výsledky nesmí obsahovat jméno, heslo, „?“ ani „#“.");
    return QString();
}

RacePageAddress RacePageAddress::of(const CentralArchiveSettings &settings, const QString &raceId)
{
    RacePageAddress out;
    const QString track = settings.ed_track_code.trimmed();
    const QString site = settings.ed_portal_url.trimmed();
    if (!settings.ch_central || track.isEmpty() || site.isEmpty() || raceId.isEmpty() || !problem(site).isEmpty())
        return out;
    const QUrl url = siteUrl(site);
    QString base = url.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash);
    while (base.endsWith(u'/'))
        base.chop(1);
    out.url = base + QStringLiteral("/zavod/") + QString::fromLatin1(QUrl::toPercentEncoding(track)) + u'/'
        + QString::fromLatin1(QUrl::toPercentEncoding(raceId));
    // The scheme and "://" are dropped: "vysledky.example.cz/zavod/BRNO1/42".
    out.shortText = out.url.mid(url.scheme().size() + 3);
    return out;
}
