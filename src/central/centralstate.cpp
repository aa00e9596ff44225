/*
 * Turns a CentralState into the short Czech status line. The count of waiting races is added only
 * when some are pending, except in Sending, which shows the count even at zero.
 */
#include "central/centralstate.h"

QString CentralState::waitingText(int races)
{
    // The noun is chosen by count: 1 gives "čeká 1 závod", 2 to 4 give "závody", and 0 or 5 and up
    // give "závodů", so 12 gives "čeká 12 závodů".
    const QString noun = races == 1 ? QStringLiteral("závod")
        : races >= 2 && races <= 4  ? QStringLiteral("závody")
                                    : QStringLiteral("závodů");
    return QStringLiteral("čeká %1 %2").arg(races).arg(noun);
}

QString CentralState::text() const
{
    switch (kind) {
    case Kind::Off:
        return pending > 0 ? QStringLiteral("vypnuto, ") + waitingText(pending) : QStringLiteral("vypnuto");
    case Kind::Connecting:
        return pending > 0 ? QStringLiteral("připojuji se, ") + waitingText(pending) : QStringLiteral("připojuji se");
    case Kind::Sent:
        return QStringLiteral("odesláno");
    case Kind::Sending:
        return waitingText(pending);
    case Kind::Failed:
        return QStringLiteral("nelze odeslat: ") + reason
            + (pending > 0 ? QStringLiteral(" (") + waitingText(pending) + u')' : QString());
    }
    return QString();
}
