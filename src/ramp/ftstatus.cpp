/*
 * Names an adapter status code as the driver does, by indexing a table kept in FtStatus order. A
 * "device not opened" code gets a suffix telling whether it came from opening or from receiving.
 */
#include "ramp/ftstatus.h"

QString FtStatusName::name(int code, Origin origin)
{
    static const char *const kNames[] = {
        "FT_OK",
        "FT_INVALID_HANDLE",
        "FT_DEVICE_NOT_FOUND",
        "FT_DEVICE_NOT_OPENED",
        "FT_IO_ERROR",
        "FT_INSUFFICIENT_RESOURCES",
        "FT_INVALID_PARAMETER",
        "FT_INVALID_BAUD_RATE",
        "FT_DEVICE_NOT_OPENED_FOR_ERASE",
        "FT_DEVICE_NOT_OPENED_FOR_WRITE",
        "FT_FAILED_TO_WRITE_DEVICE",
        "FT_EEPROM_READ_FAILED",
        "FT_EEPROM_WRITE_FAILED",
        "FT_EEPROM_ERASE_FAILED",
        "FT_EEPROM_NOT_PRESENT",
        "FT_EEPROM_NOT_PROGRAMMED",
        "FT_INVALID_ARGS",
        "FT_OTHER_ERROR",
    };
    // The bound keeps the index inside the 18-name table.
    if (code < 0 || code > 17)
        return QString();
    QString text = QString::fromLatin1(kNames[code]);
    if (code == int(FtStatus::DeviceNotOpened))
        text += origin == Origin::Rx ? QStringLiteral(" from RX") : QStringLiteral(" from OPEN");
    return text;
}
