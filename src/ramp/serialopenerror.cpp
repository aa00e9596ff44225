/*
 * Turns a failed serial open into a cause and a Czech text the operator can act on. classify
 * weighs the port's error against the errno of an access check. operatorText words the cause.
 * deviceGroup picks the group that the NoPermission advice tells the user to join.
 */
#include "ramp/serialopenerror.h"

#include <QFileInfo>

#include <cerrno>

SerialOpenError::Cause SerialOpenError::classify(QSerialPort::SerialPortError portError, int accessError)
{
    if (portError == QSerialPort::NoError)
        return Cause::None;
    // This check comes before the rights check, so a missing path is never reported as a
    // permission problem.
    if (portError == QSerialPort::DeviceNotFoundError || accessError == ENOENT || accessError == ENOTDIR)
        return Cause::NotFound;
    // Example: PermissionError with accessError EACCES gives NoPermission; the same port error
    // with accessError 0 falls through to Busy.
    if (accessError == EACCES || accessError == EPERM)
        return Cause::NoPermission;
    // Rights are there, yet the port refused: its lock file or the device is held by another
    // program (EBUSY is reported the same way).
    if (portError == QSerialPort::PermissionError)
        return Cause::Busy;
    return Cause::Other;
}

QString SerialOpenError::operatorText(Cause cause, const QString &device, const QString &user, const QString &group)
{
    const QString who = user.isEmpty() ? QStringLiteral("$USER") : user;
    switch (cause) {
    case Cause::NoPermission:
        // Placeholders %2 and %3 each appear twice, and arg fills every occurrence: once in the
        // sentence and once in the usermod command.
        return QStringLiteral("Sériový port %1 je připojen, ale uživatel %2 nemá právo ho otevřít. Přidejte "
                              "uživatele do skupiny %3 (příkaz: sudo usermod -aG %3 %2), pak se odhlaste a znovu "
                              "přihlaste; do té doby členství ve skupině neplatí.")
            .arg(device, who, group);
    case Cause::Busy:
        return QStringLiteral("Sériový port %1 používá jiný program. Ukončete ho; Lapora se k portu připojí sama.")
            .arg(device);
    case Cause::None:
    case Cause::NotFound:
    case Cause::Other:
        break;
    }
    return QString();
}

QString SerialOpenError::deviceGroup(const QString &device)
{
    const QFileInfo info(device);
    const QString group = info.group();
    const QFile::Permissions groupRights = QFile::ReadGroup | QFile::WriteGroup;
    // Both group bits must be set. A device whose group has read and write gives that group; root,
    // an empty group or read-only group access give dialout.
    if (!group.isEmpty() && group != QLatin1String("root") && (info.permissions() & groupRights) == groupRights)
        return group;
    return QStringLiteral("dialout");
}
