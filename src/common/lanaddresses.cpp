/*
 * Gathers the local IPv4 addresses that other network devices can connect to: interfaces are
 * ranked, filtered, and their addresses collected in order without repeats, and first() takes the
 * head of that list or falls back to the loopback address.
 */
#include "common/lanaddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>

namespace lapora::LanAddresses {

namespace {

// Wired and wireless interfaces before the others (virtual bridges, tunnels).
int rank(const QNetworkInterface &i)
{
    switch (i.type()) {
    case QNetworkInterface::Ethernet:
    case QNetworkInterface::Wifi:
        return 0;
    default:
        return 1;
    }
}

} // namespace

QStringList ipv4()
{
    QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // stable_sort keeps the system's order within each rank, so two Ethernet adapters stay in the
    // order they were listed.
    std::stable_sort(interfaces.begin(), interfaces.end(),
        [](const QNetworkInterface &a, const QNetworkInterface &b) { return rank(a) < rank(b); });
    QStringList addresses;
    for (const QNetworkInterface &i : std::as_const(interfaces)) {
        const QNetworkInterface::InterfaceFlags flags = i.flags();
        // An interface that is down or is the loopback is skipped whole, before its addresses are
        // looked at.
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : i.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback() || a.isLinkLocal())
                continue;
            // An address shared by two interfaces is listed once, at the place of the
            // better-ranked one.
            if (!addresses.contains(a.toString()))
                addresses.append(a.toString());
        }
    }
    return addresses;
}

QString first()
{
    const QStringList lan = ipv4();
    if (!lan.isEmpty())
        return lan.first();
    // No usable address but some interface (only the loopback, say) gives 127.0.0.1.
    return QNetworkInterface::allInterfaces().isEmpty() ? QString() : QHostAddress(QHostAddress::LocalHost).toString();
}

} // namespace lapora::LanAddresses
