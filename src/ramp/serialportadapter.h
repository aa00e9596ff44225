#pragma once

#include "ramp/serialadapter.h"

#include <memory>

class QSerialPort;

// The adapter on a real serial port. "Open by description" looks for the port whose
// QSerialPortInfo::description() equals the text; a text starting with '/' is a device path
// (a USB adapter such as /dev/ttyUSB0, or the pseudo-terminal of the track simulator).
class SerialPortAdapter : public SerialAdapter
{
public:
    SerialPortAdapter();
    ~SerialPortAdapter() override;

    FtStatus deviceCount(int *count) override;
    FtStatus deviceDescription(int index, QString *description) override;
    FtStatus open(const QString &description) override;
    FtStatus close() override;
    bool isOpen() const override;
    QString lastOpenProblem() const override { return m_openProblem; }
    FtStatus setBaudRate(int baud) override;
    FtStatus setDataCharacteristics(int dataBits, int stopBits, int parity) override;
    FtStatus purge(int mask) override;
    FtStatus setRts(bool raised) override;
    FtStatus write(const QByteArray &bytes) override;
    FtStatus queueStatus(int *waiting) override;
    FtStatus read(QByteArray *bytes, int maxBytes) override;
    bool setDataArrivedHandler(std::function<void()> handler) override;

    // The description texts are compared up to this many characters.
    static constexpr int kDescriptionLength = 49;

private:
    FtStatus portStatus() const;
    void connectPort();

    std::unique_ptr<QSerialPort> m_port;
    QString m_openProblem;
    std::function<void()> m_dataArrived;
    // The port's readyRead is being handled.
    bool m_announcing = false;
};
