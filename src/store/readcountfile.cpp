/*
 * Stores the four ramp counts and a sequence number as a fixed 18-byte record written over the
 * start of a file that stays open. encode lays out the tag, the little-endian sequence, one byte
 * per count and a checksum of the first 16 bytes. decode accepts a buffer only when both tag and
 * checksum match. write replaces the record in place with one system call, while read opens the
 * file on its own, apart from the open handle.
 */
#include "store/readcountfile.h"

#include "common/atomicfile.h"

#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {

constexpr char kMagic[4] = { 'L', 'P', 'R', 'C' };
// magic, sequence (8 bytes), four counts, checksum (2 bytes)
constexpr int kSize = 4 + 8 + 4 + 2;

} // namespace

ReadCountFile::ReadCountFile(const QString &path)
    : m_file(path)
{
}

bool ReadCountFile::open(QString *error)
{
    if (m_file.isOpen())
        return true;
    // ReadWrite keeps what is there: the record is read before the first write replaces it.
    if (m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return true;
    if (error)
        *error = m_file.errorString();
    return false;
}

void ReadCountFile::close()
{
    m_file.close();
}

QByteArray ReadCountFile::encode(const Record &record)
{
    // Each count keeps only its low byte, so a count of 260 is stored and read back as 4.
    QByteArray bytes(kSize, '\0');
    char *p = bytes.data();
    std::copy(std::begin(kMagic), std::end(kMagic), p);
    qToLittleEndian<quint64>(record.sequence, p + 4);
    for (int i = 0; i < 4; ++i)
        p[12 + i] = char(record.counts[i] & 0xFF);
    qToLittleEndian<quint16>(qChecksum(QByteArrayView(p, kSize - 2)), p + kSize - 2);
    return bytes;
}

std::optional<ReadCountFile::Record> ReadCountFile::decode(const QByteArray &bytes)
{
    // Only the first 18 bytes are checked, so trailing bytes in the file do not make it damaged.
    if (bytes.size() < kSize || !bytes.startsWith(QByteArrayView(kMagic, 4)))
        return std::nullopt;
    const char *p = bytes.constData();
    if (qFromLittleEndian<quint16>(p + kSize - 2) != qChecksum(QByteArrayView(p, kSize - 2)))
        return std::nullopt;
    Record record;
    record.sequence = qFromLittleEndian<quint64>(p + 4);
    for (int i = 0; i < 4; ++i)
        record.counts[i] = quint8(p[12 + i]);
    return record;
}

bool ReadCountFile::write(const Record &record, bool sync, QString *error)
{
    const QByteArray bytes = encode(record);
    QString reason;
    if (!m_file.isOpen()) {
        reason = QStringLiteral("Soubor %1 není otevřen").arg(m_file.fileName());
    } else {
        // Straight to the system, in one call: a kill right after it finds the record in the file.
#ifdef Q_OS_UNIX
        ssize_t n = 0;
        // The write is retried when a signal interrupts it; a short write is reported rather than
        // completed.
        do {
            n = ::pwrite(m_file.handle(), bytes.constData(), size_t(bytes.size()), 0);
        } while (n < 0 && errno == EINTR);
        if (n != bytes.size())
            reason = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("zápis nebyl celý");
#else
        if (!m_file.seek(0) || m_file.write(bytes) != bytes.size())
            reason = m_file.errorString();
#endif
        // The disk sync follows only a complete write.
        if (reason.isEmpty() && sync && !AtomicFile::syncToDisk(m_file.handle()))
            reason = QStringLiteral("zápis na disk se nezdařil");
    }
    if (!reason.isEmpty() && error)
        *error = m_file.fileName() + QStringLiteral(": ") + reason;
    return reason.isEmpty();
}

std::optional<ReadCountFile::Record> ReadCountFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file shorter than the record fails the size check in decode.
    return decode(file.read(kSize));
}
