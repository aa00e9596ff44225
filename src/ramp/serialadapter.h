#pragma once

#include "ramp/ftstatus.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The USB serial adapter as the polling cycle uses it. Every call returns a status; the real
// port, the in-process simulated track and test doubles implement it.
class SerialAdapter
{
public:
    enum PurgeMask { PurgeRx = 1, PurgeTx = 2 };

    virtual ~SerialAdapter() = default;

    // Number of adapters connected, and the description of adapter index (for detection).
    virtual FtStatus deviceCount(int *count) = 0;
    virtual FtStatus deviceDescription(int index, QString *description) = 0;

    // Opens the adapter whose description equals the text (first 49 characters), or the device
    // at that path when the text starts with '/'. An adapter already open is closed first.
    virtual FtStatus open(const QString &description) = 0;
    virtual FtStatus close() = 0;
    virtual bool isOpen() const = 0;
    // What the operator should do about the last failed open() (a device without rights, one that
    // another program holds), in Czech; empty when the status code says it all or open() succeeded.
    virtual QString lastOpenProblem() const { return QString(); }

    virtual FtStatus setBaudRate(int baud) = 0;
    // 8 data bits, 1 stop bit, no parity: (8, 0, 0).
    virtual FtStatus setDataCharacteristics(int dataBits, int stopBits, int parity) = 0;
    virtual FtStatus purge(int mask) = 0;
    virtual FtStatus setRts(bool raised) = 0;

    virtual FtStatus write(const QByteArray &bytes) = 0;
    // Bytes received and waiting; never blocks.
    virtual FtStatus queueStatus(int *waiting) = 0;
    // Reads at most maxBytes of the waiting bytes; never blocks.
    virtual FtStatus read(QByteArray *bytes, int maxBytes) = 0;

    // An adapter that can tell when bytes arrive, or when the device fails, calls the handler
    // from the event loop as it happens (for every port it opens) and returns true; the link
    // then reads at once instead of looking every few milliseconds.
    virtual bool setDataArrivedHandler(std::function<void()> handler)
    {
        (void)handler;
        return false;
    }
};
