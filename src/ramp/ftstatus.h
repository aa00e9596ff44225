#pragma once

#include <QString>

// Status codes of the adapter layer, numbered as the USB adapter's driver numbers them.
enum class FtStatus : int {
    Ok = 0,
    InvalidHandle = 1,
    DeviceNotFound = 2,
    DeviceNotOpened = 3,
    IoError = 4,
    InsufficientResources = 5,
    InvalidParameter = 6,
    InvalidBaudRate = 7,
    DeviceNotOpenedForErase = 8,
    DeviceNotOpenedForWrite = 9,
    FailedToWriteDevice = 10,
    EepromReadFailed = 11,
    EepromWriteFailed = 12,
    EepromEraseFailed = 13,
    EepromNotPresent = 14,
    EepromNotProgrammed = 15,
    InvalidArgs = 16,
    OtherError = 17,
};

class FtStatusName
{
public:
    // Where a "device not opened" status came from; it is named with this suffix in the logs.
    enum class Origin { Open, Rx };

    // "FT_OK", "FT_INVALID_HANDLE", ... "FT_OTHER_ERROR"; code 3 carries " from OPEN" or " from RX".
    // Codes outside 0..17 give an empty text.
    static QString name(int code, Origin origin = Origin::Open);
    static QString name(FtStatus status, Origin origin = Origin::Open) { return name(int(status), origin); }
};
