/*
 * Checks a connection string before it is used: it must not be blank, libpq must be able to parse
 * it, and no parsed keyword may be a password or hold a semicolon.
 */
#include "central/centralconninfo.h"

#include "central/centralconnection.h"

namespace CentralConnInfo {

QString problem(const QString &conninfo)
{
    if (conninfo.trimmed().isEmpty())
        return QStringLiteral("Spojení na centrální archiv není zadáno.");
    QString why;
    const QList<QPair<QString, QString>> options = CentralConnection::parse(conninfo, &why);
    if (!why.isEmpty())
        return QStringLiteral("Spojení nelze přečíst: ") + why;
    // The check runs on the parser's keyword/value pairs, not on the raw text, so every form the
    // string can take is checked the same way.
    for (const auto &[keyword, value] : options) {
        if (keyword == QLatin1String("password"))
            return QStringLiteral("Heslo do spojení nepatří: uložte ho do souboru hesel PostgreSQL (~/.pgpass) "
                                  "nebo do souboru služeb (~/.pg_service.conf).");
        if (value.contains(u';'))
            return QStringLiteral("Hodnota parametru %1 nesmí obsahovat středník.").arg(keyword);
    }
    return QString();
}

} // namespace CentralConnInfo
