#pragma once

#include "common/clock.h"
#include "ramp/serialadapter.h"

#include <QList>
#include <stdexcept>

// An adapter double: records what is written (with the monotonic time), hands out bytes the
// test queued, and fails the calls the test asks it to fail.
class FakeAdapter : public SerialAdapter
{
public:
    struct Write {
        qint64 at;
        QByteArray bytes;
    };

    FtStatus deviceCount(int *count) override
    {
        *count = devices.size();
        return countStatus;
    }
    FtStatus deviceDescription(int index, QString *description) override
    {
        if (index < 0 || index >= devices.size())
            return FtStatus::DeviceNotFound;
        *description = devices.at(index);
        return FtStatus::Ok;
    }
    FtStatus open(const QString &description) override
    {
        openedWith.append(description);
        // As the real adapter: an adapter already open is closed first.
        m_open = openStatus == FtStatus::Ok;
        return openStatus;
    }
    FtStatus close() override
    {
        const bool was = m_open;
        m_open = false;
        return was ? FtStatus::Ok : FtStatus::InvalidHandle;
    }
    bool isOpen() const override { return m_open; }
    QString lastOpenProblem() const override { return m_open ? QString() : openProblem; }
    FtStatus setBaudRate(int baud) override
    {
        this->baud = baud;
        return FtStatus::Ok;
    }
    FtStatus setDataCharacteristics(int, int, int) override { return FtStatus::Ok; }
    FtStatus purge(int mask) override
    {
        purges.append(mask);
        return FtStatus::Ok;
    }
    FtStatus setRts(bool raised) override
    {
        rts.append(raised);
        return FtStatus::Ok;
    }
    FtStatus write(const QByteArray &bytes) override
    {
        if (throwOnWrite)
            throw std::runtime_error("write broke");
        writes.append({ Clock::monotonicMs(), bytes });
        return FtStatus::Ok;
    }
    FtStatus queueStatus(int *waiting) override
    {
        *waiting = int(incoming.size());
        return rxStatus;
    }
    FtStatus read(QByteArray *bytes, int maxBytes) override
    {
        *bytes = incoming.left(maxBytes);
        incoming.remove(0, bytes->size());
        reads.append(int(bytes->size()));
        return FtStatus::Ok;
    }
    bool setDataArrivedHandler(std::function<void()> handler) override
    {
        dataArrived = std::move(handler);
        return announcesData;
    }

    QStringList devices;
    FtStatus countStatus = FtStatus::Ok;
    FtStatus openStatus = FtStatus::Ok;
    // What a failed open tells the operator.
    QString openProblem;
    FtStatus rxStatus = FtStatus::Ok;
    bool throwOnWrite = false;
    // Whether the adapter tells when bytes arrive; the link's handler for it.
    bool announcesData = false;
    std::function<void()> dataArrived;
    QStringList openedWith;
    QList<Write> writes;
    QList<int> purges;
    QList<bool> rts;
    QList<int> reads;
    QByteArray incoming;
    int baud = 0;

private:
    bool m_open = false;
};
