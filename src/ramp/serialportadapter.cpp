#include "ramp/serialportadapter.h"

#include "ramp/serialopenerror.h"

#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

constexpr quint16 kFtdiVendor = 0x0403;

// USB serial adapters, FTDI ones first; built-in serial ports without a USB identity are not
// counted, as the driver of the original adapter only saw its own devices.
QList<QSerialPortInfo> usbPorts()
{
    QList<QSerialPortInfo> ftdi;
    QList<QSerialPortInfo> other;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (!info.hasVendorIdentifier())
            continue;
        (info.vendorIdentifier() == kFtdiVendor ? ftdi : other).append(info);
    }
    return ftdi + other;
}

// The errno of a check whether this user may read and write the device; 0 when it may.
int accessError(const QString &location)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(location).constData(), R_OK | W_OK) == 0 ? 0 : errno;
#else
    Q_UNUSED(location)
    return 0;
#endif
}

// The name the operator logs in with (the command to join a group names it).
QString userName()
{
#ifdef Q_OS_UNIX
    if (const passwd *entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return qEnvironmentVariable("USER");
}

} // namespace

SerialPortAdapter::SerialPortAdapter() = default;

SerialPortAdapter::~SerialPortAdapter() = default;

FtStatus SerialPortAdapter::deviceCount(int *count)
{
    *count = int(usbPorts().size());
    return FtStatus::Ok;
}

FtStatus SerialPortAdapter::deviceDescription(int index, QString *description)
{
    const QList<QSerialPortInfo> ports = usbPorts();
    if (index < 0 || index >= ports.size())
        return FtStatus::DeviceNotFound;
    const QSerialPortInfo &info = ports.at(index);
    // An adapter without a description can still be opened by its path.
    *description = info.description().isEmpty() ? info.systemLocation() : info.description();
    return FtStatus::Ok;
}

FtStatus SerialPortAdapter::open(const QString &description)
{
    close();
    m_openProblem.clear();
    const QString wanted = description.left(kDescriptionLength);
    QString location;
    if (wanted.startsWith(u'/')) {
        location = description;
    } else if (!wanted.isEmpty()) {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            if (info.description().left(kDescriptionLength) == wanted) {
                location = info.systemLocation();
                break;
            }
        }
    }
    if (location.isEmpty())
        return FtStatus::DeviceNotFound;

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(location);
    if (!port->open(QIODevice::ReadWrite)) {
        const SerialOpenError::Cause cause = SerialOpenError::classify(port->error(), accessError(location));
        m_openProblem
            = SerialOpenError::operatorText(cause, location, userName(), SerialOpenError::deviceGroup(location));
        return port->error() == QSerialPort::DeviceNotFoundError ? FtStatus::DeviceNotFound : FtStatus::DeviceNotOpened;
    }
    m_port = std::move(port);
    connectPort();
    return FtStatus::Ok;
}

bool SerialPortAdapter::setDataArrivedHandler(std::function<void()> handler)
{
    m_dataArrived = std::move(handler);
    connectPort();
    return true;
}

void SerialPortAdapter::connectPort()
{
    if (!m_port || !m_dataArrived)
        return;
    QObject::disconnect(m_port.get(), nullptr, nullptr, nullptr);
    QObject::connect(m_port.get(), &QIODevice::readyRead, m_port.get(), [this] {
        m_announcing = true;
        m_dataArrived();
        m_announcing = false;
    });
    // An unplugged adapter says so here; the link's read then finds the failure. The read is
    // queued: the signal also comes from inside a write or a setting, which must not start a
    // read. The port signals NoError on every read it clears, so only a real error posts one.
    QObject::connect(m_port.get(), &QSerialPort::errorOccurred, m_port.get(), [this](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError)
            QMetaObject::invokeMethod(
                m_port.get(), [this] { m_dataArrived(); }, Qt::QueuedConnection);
    });
}

FtStatus SerialPortAdapter::close()
{
    if (!m_port)
        return FtStatus::InvalidHandle;
    m_port->close();
    m_port.reset();
    return FtStatus::Ok;
}

bool SerialPortAdapter::isOpen() const
{
    return m_port && m_port->isOpen();
}

FtStatus SerialPortAdapter::portStatus() const
{
    if (!m_port || !m_port->isOpen())
        return FtStatus::InvalidHandle;
    switch (m_port->error()) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnsupportedOperationError: // e.g. RTS on a pseudo-terminal
        return FtStatus::Ok;
    case QSerialPort::DeviceNotFoundError:
        return FtStatus::DeviceNotFound;
    case QSerialPort::ResourceError:
        return FtStatus::IoError; // unplugged, or the other end of a pseudo-terminal went away
    case QSerialPort::WriteError:
        return FtStatus::FailedToWriteDevice;
    default:
        return FtStatus::OtherError;
    }
}

FtStatus SerialPortAdapter::setBaudRate(int baud)
{
    if (!isOpen())
        return FtStatus::InvalidHandle;
    return m_port->setBaudRate(baud) ? FtStatus::Ok : FtStatus::InvalidBaudRate;
}

FtStatus SerialPortAdapter::setDataCharacteristics(int dataBits, int stopBits, int parity)
{
    if (!isOpen())
        return FtStatus::InvalidHandle;
    const bool ok = m_port->setDataBits(QSerialPort::DataBits(dataBits))
        && m_port->setStopBits(stopBits == 0 ? QSerialPort::OneStop : QSerialPort::TwoStop)
        && m_port->setParity(parity == 0 ? QSerialPort::NoParity : QSerialPort::EvenParity);
    return ok ? FtStatus::Ok : FtStatus::InvalidParameter;
}

FtStatus SerialPortAdapter::purge(int mask)
{
    if (!isOpen())
        return FtStatus::InvalidHandle;
    if (mask & PurgeRx) {
        m_port->clear(QSerialPort::Input);
        m_port->readAll();
    }
    if (mask & PurgeTx)
        m_port->clear(QSerialPort::Output);
    return FtStatus::Ok;
}

FtStatus SerialPortAdapter::setRts(bool raised)
{
    if (!isOpen())
        return FtStatus::InvalidHandle;
    // A device without modem lines (a pseudo-terminal) refuses; that is not a fault of the link.
    if (!m_port->setRequestToSend(raised))
        m_port->clearError();
    return FtStatus::Ok;
}

FtStatus SerialPortAdapter::write(const QByteArray &bytes)
{
    if (!isOpen())
        return FtStatus::InvalidHandle;
    qsizetype written = 0;
#ifdef Q_OS_UNIX
    // A request is a few bytes, and the device's buffer takes them at once: written straight
    // to it they need no write notifier, whose switching on and off would cost the event loop
    // two more rounds per request. The port's descriptor does not block.
    if (m_port->bytesToWrite() == 0) {
        ssize_t n = 0;
        do {
            n = ::write(m_port->handle(), bytes.constData(), size_t(bytes.size()));
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN)
            return FtStatus::FailedToWriteDevice;
        written = qMax<qsizetype>(n, 0);
    }
#endif
    if (written == bytes.size())
        return FtStatus::Ok;
    // What the device did not take goes through the port's buffer.
    const QByteArray rest = bytes.mid(written);
    if (m_port->write(rest) != rest.size())
        return FtStatus::FailedToWriteDevice;
    // Hand the bytes to the device now rather than at the next return to the event loop.
    m_port->flush();
    return FtStatus::Ok;
}

FtStatus SerialPortAdapter::queueStatus(int *waiting)
{
    *waiting = 0;
    if (!isOpen())
        return FtStatus::InvalidHandle;
    // Collect what the device has without waiting, also when no event loop ran since the last
    // tick. Inside the port's announcement its bytes are already there, and later bytes are
    // announced again.
    if (!m_announcing && m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(0)
        && m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
    const FtStatus status = portStatus();
    if (status != FtStatus::Ok)
        return status;
    *waiting = int(qMin<qint64>(m_port->bytesAvailable(), INT_MAX));
    return FtStatus::Ok;
}

FtStatus SerialPortAdapter::read(QByteArray *bytes, int maxBytes)
{
    if (!isOpen())
        return FtStatus::InvalidHandle;
    *bytes = m_port->read(maxBytes);
    return portStatus();
}
