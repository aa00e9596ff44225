#pragma once

#include <QString>
#include <QStringList>

// The addresses at which other devices of the local network (the phones of the spectators, an
// LED sign) reach this PC: the IPv4 addresses of its network interfaces that are up, wired and
// wireless interfaces first, never the loopback or a link-local address.
namespace lapora::LanAddresses {

QStringList ipv4();

// The first of ipv4(), else the loopback address (127.0.0.1) when the PC has no other; empty when
// the system knows no interface at all.
QString first();

} // namespace lapora::LanAddresses
