#pragma once

#include <QSerialPort>
#include <QString>

// Why a serial device could not be opened, told to the operator in words they can act on. The
// link's status codes stay as they are (a device that is there but refused is
// FT_DEVICE_NOT_OPENED); this only adds what to do about it.
class SerialOpenError
{
public:
    enum class Cause {
        None, // opened, or a failure the status code says well enough
        NotFound, // no such device
        NoPermission, // the device is there, this user may not read and write it
        Busy, // the user may, but another program holds the device (or its lock file)
        Other,
    };

    // portError: what the port said of the failed open. accessError: the errno of
    // access(device, R_OK | W_OK), 0 when the user may read and write it. The port says
    // PermissionError both for missing rights and for a device held by another program; the
    // access check tells them apart.
    static Cause classify(QSerialPort::SerialPortError portError, int accessError);

    // The operator's text for a cause (empty for None, NotFound and Other): the device, and for
    // NoPermission the group to join and the command that does it, then to log in again. An
    // empty user is written as $USER.
    static QString operatorText(Cause cause, const QString &device, const QString &user, const QString &group);

    // The group whose members may read and write the device: its own group when that group has
    // both rights (and is not root), else "dialout", the group of serial devices on Debian.
    static QString deviceGroup(const QString &device);

    static QString caption() { return QStringLiteral("Sériový port"); }
};
