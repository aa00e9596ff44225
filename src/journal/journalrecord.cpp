/*
 * Turns journal records into framed bytes and back. A payload is written with QDataStream at a
 * fixed version and byte order. encode prefixes it with its length and zlib CRC-32, each 4 bytes
 * little-endian. read checks the header, then walks the frames and stops at the first one whose
 * length, checksum or payload fails. It reports where the whole records end and whether only zero
 * bytes follow. The file name helpers map a day to its journal file name and back.
 */
#include "journal/journalrecord.h"

#include <QDataStream>
#include <QDate>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>

namespace {

// A file must begin with these 8 bytes, or read marks it badHeader.
const QByteArray kMagic("LAPORAJ1", 8);
constexpr int kFrame = 8; // length and checksum
// A record is a few hundred bytes; a settings record with 99 names a few kB. Anything longer is
// a damaged length.
constexpr quint32 kMaxPayload = 4 * 1024 * 1024;

quint32 crcOf(const char *data, qsizetype size)
{
    // crc32(0, Z_NULL, 0) gives zlib's initial value; size fits uInt because read caps length at
    // kMaxPayload.
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data), uInt(size)));
}

void putUint32(QByteArray &out, quint32 value)
{
    // Least significant byte first: 0x01020304 is appended as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

quint32 uint32At(const char *p)
{
    quint32 value = 0;
    // Mirrors putUint32 by reading the bytes from the last one down; the quint8 cast keeps bytes
    // of 0x80 and above from sign-extending.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(p[i]);
    return value;
}

void prepare(QDataStream &stream)
{
    // The writer and the reader both call this, and stored files depend on this version and byte
    // order staying fixed.
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(QDataStream::LittleEndian);
}

void writePayload(QDataStream &s, const JournalRecord &r)
{
    // The type and time come first so that readPayload can pick the layout of the rest.
    s << quint8(r.type) << qint64(r.time);
    switch (r.type) {
    case JournalRecord::Type::Opened:
        s << r.version;
        break;
    case JournalRecord::Type::Settings:
        s << r.trackName << r.trackIni << r.programIni << r.hardwareIni;
        break;
    case JournalRecord::Type::Event: {
        const TPrujezd &e = r.event;
        // The flag bits are Start 1, Stop 2, StopBezTisku 4, IN4 8 and manual 16; a manual start
        // is 1 + 16 = 17.
        const quint8 flags = quint8((e.Start ? 1 : 0) | (e.Stop ? 2 : 0) | (e.StopBezTisku ? 4 : 0) | (e.IN4 ? 8 : 0)
            | (r.origin.manual ? 16 : 0));
        s << e.Rampa << e.Kara << e.Accu << qint64(e.Cas) << flags << qint64(r.origin.replyTime)
          << qint64(r.origin.rampStamp) << qint32(r.origin.readRegister);
        break;
    }
    case JournalRecord::Type::Step:
        s << quint8(r.step.step) << r.step.values << r.step.texts;
        break;
    case JournalRecord::Type::RaceStarted:
        s << r.raceId << qint32(r.raceNumber) << qint64(r.startTime);
        break;
    }
}

bool readPayload(const QByteArray &payload, JournalRecord *out)
{
    QDataStream s(payload);
    prepare(s);
    quint8 type = 0;
    qint64 time = 0;
    s >> type >> time;
    JournalRecord r;
    r.type = JournalRecord::Type(type);
    r.time = time;
    switch (r.type) {
    case JournalRecord::Type::Opened:
        s >> r.version;
        break;
    case JournalRecord::Type::Settings:
        s >> r.trackName >> r.trackIni >> r.programIni >> r.hardwareIni;
        break;
    case JournalRecord::Type::Event: {
        qint64 cas = 0, reply = 0, stamp = 0;
        quint8 flags = 0;
        // readRegister stays -1 unless the stream supplies it.
        qint32 reg = -1;
        s >> r.event.Rampa >> r.event.Kara >> r.event.Accu >> cas >> flags >> reply >> stamp >> reg;
        r.event.Cas = cas;
        r.event.Start = flags & 1;
        r.event.Stop = flags & 2;
        r.event.StopBezTisku = flags & 4;
        r.event.IN4 = flags & 8;
        r.origin.manual = flags & 16;
        r.origin.replyTime = reply;
        r.origin.rampStamp = stamp;
        r.origin.readRegister = reg;
        break;
    }
    case JournalRecord::Type::Step: {
        quint8 step = 0;
        s >> step >> r.step.values >> r.step.texts;
        r.step.step = RaceJournal::Step(step);
        break;
    }
    case JournalRecord::Type::RaceStarted: {
        qint32 number = 0;
        qint64 start = 0;
        s >> r.raceId >> number >> start;
        r.raceNumber = number;
        r.startTime = start;
        break;
    }
    // An unknown type byte fails the record, and read stops at that frame.
    default:
        return false;
    }
    // A payload shorter than its type needs sets the stream status to ReadPastEnd, and the record
    // is rejected; surplus bytes are not checked.
    if (s.status() != QDataStream::Ok)
        return false;
    *out = std::move(r);
    return true;
}

} // namespace

namespace JournalFormat {

QByteArray fileHeader()
{
    return kMagic;
}

QByteArray encode(const JournalRecord &record)
{
    QByteArray payload;
    {
        QDataStream s(&payload, QIODevice::WriteOnly);
        prepare(s);
        writePayload(s, record);
    }
    QByteArray out;
    out.reserve(kFrame + payload.size());
    putUint32(out, quint32(payload.size()));
    putUint32(out, crcOf(payload.constData(), payload.size()));
    out.append(payload);
    return out;
}

ReadResult read(const QByteArray &contents)
{
    ReadResult result;
    result.fileBytes = contents.size();
    if (!contents.startsWith(kMagic)) {
        result.badHeader = true;
        return result;
    }
    qint64 at = kMagic.size();
    result.wholeBytes = at;
    const char *data = contents.constData();
    // At least a full 8-byte length and checksum must remain; a shorter tail is left to the
    // padding check.
    while (at + kFrame <= contents.size()) {
        const quint32 length = uint32At(data + at);
        const quint32 crc = uint32At(data + at + 4);
        // Length is checked before the checksum so that crcOf never reads past the contents;
        // qint64 keeps the sum from overflowing.
        if (length > kMaxPayload || at + kFrame + qint64(length) > contents.size())
            break;
        const char *payload = data + at + kFrame;
        if (crcOf(payload, length) != crc)
            break;
        JournalRecord record;
        // fromRawData does not copy; contents outlives the parse.
        if (!readPayload(QByteArray::fromRawData(payload, length), &record))
            break;
        result.records.append(std::move(record));
        at += kFrame + length;
        result.wholeBytes = at;
    }
    // all_of over an empty tail is true, which gives 0 padding. For a 100-byte file with 80 whole
    // bytes and 20 zeros, paddingBytes is 20 and torn() is false; one non-zero byte there leaves
    // paddingBytes at 0, and the file counts as torn.
    if (std::all_of(data + result.wholeBytes, data + contents.size(), [](char c) { return c == 0; }))
        result.paddingBytes = contents.size() - result.wholeBytes;
    return result;
}

ReadResult readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gets only error, with no records and badHeader false.
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    return read(file.readAll());
}

QString fileNameOf(lapora::DateTimeMs day)
{
    return lapora::toQDate(day).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".lpj");
}

lapora::DateTimeMs dayOfFileName(const QString &fileName)
{
    // Digits in the right shape but an impossible month or day match the pattern, yet QDate
    // rejects them, so the result is -1.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.lpj$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return -1;
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? lapora::fromQDate(date) : -1;
}

} // namespace JournalFormat
