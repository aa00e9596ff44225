/*
 * Tests the byte-at-a-time FrameParser together with the frame builders it must agree with: CRC
 * values, request frames, relay output and race bytes, the clock-set frame, and replies built by
 * ReplyFrames. The helpers push bytes through a parser and keep one Seen per finished frame, so a
 * test compares whole lists. A parser keeps its partial frame between feed calls, which the split
 * test relies on. The last tests check rejection, recovery after noise, and that random bytes
 * never yield a frame without a matching CRC.
 */
#include "ramp/frameparser.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/modbuscrc.h"
#include "ramp/rampframes.h"
#include "ramp/replyframes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace lapora;

namespace {

// What the parser reported for one complete frame.
struct Seen {
    // Only ReadReply, WriteReply and BadCrc are stored; feed drops every other result.
    FrameParser::Result result;
    quint8 address;
    QByteArray data; // function 4: the N data bytes; function 16: start and count, 4 bytes

    bool operator==(const Seen &o) const = default;
};

// Feeds bytes one at a time into the given parser, which keeps any partial frame afterwards, and
// returns the frames finished during this call in arrival order.
QList<Seen> feed(FrameParser &parser, const QByteArray &bytes)
{
    QList<Seen> seen;
    for (const char c : bytes) {
        const FrameParser::Result r = parser.processByte(quint8(c));
        if (r == FrameParser::Result::ReadReply) {
            seen.append(
                { r, parser.address(), QByteArray(reinterpret_cast<const char *>(parser.data()), parser.byteCount()) });
        } else if (r == FrameParser::Result::WriteReply) {
            // Rebuilds start and count as big-endian 16-bit pairs, so writeReply(2, 30001, 3)
            // turns into 75 31 00 03 and compares like read data.
            QByteArray echo;
            echo.append(char(parser.writeStart() >> 8)).append(char(parser.writeStart() & 0xFF));
            echo.append(char(parser.writeCount() >> 8)).append(char(parser.writeCount() & 0xFF));
            seen.append({ r, parser.address(), echo });
        } else if (r == FrameParser::Result::BadCrc) {
            // A failed frame still keeps its address, but its data is left empty.
            seen.append({ r, parser.address(), QByteArray() });
        }
    }
    return seen;
}

// Uses a fresh parser, so nothing carries over from earlier input.
QList<Seen> feedAll(const QByteArray &bytes)
{
    FrameParser parser;
    return feed(parser, bytes);
}

// Drops BadCrc entries and keeps read and write replies in order.
QList<Seen> validOnly(const QList<Seen> &all)
{
    QList<Seen> out;
    for (const Seen &s : all) {
        if (s.result != FrameParser::Result::BadCrc)
            out.append(s);
    }
    return out;
}

// Builds an encoded ramp reply with fixed firmware, clock and voltage fields and `passes` pass
// records; more passes give a longer frame.
QByteArray sampleRampReply(quint8 address, int passes)
{
    ReplyDecoder::RampReply r;
    r.fwMajor = 2;
    r.fwMinor = 7;
    r.clockSeconds = 1700000000;
    r.clockMs = 250;
    r.voltageTenths = 124;
    // Each pass gets a distinct number, time and value, so a shifted or dropped byte changes the
    // data.
    for (int i = 0; i < passes; ++i)
        r.passes.append({ quint8(i + 1), 8, quint32(1700000000 + i), quint16(i * 10) });
    return ReplyFrames::rampReply(address, r);
}

} // namespace

class FrameParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crc_data();
    void crc();
    void requests_data();
    void requests();
    void relayBytes_data();
    void relayBytes();
    void clockSetRequest();
    void readReplyLengths_data();
    void readReplyLengths();
    void writeReply();
    void splitAtEveryByte();
    void rejectedFrames_data();
    void rejectedFrames();
    void recoversAfterNoise_data();
    void recoversAfterNoise();
    void randomNoiseNeverReportsAFrame();
};

void FrameParserTest::crc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    // The first row is the standard CRC-16 check input; the empty row shows that the register
    // starts at 0xFFFF.
    QTest::newRow("check value") << QByteArray("123456789") << 0x4B37;
    QTest::newRow("empty") << QByteArray() << 0xFFFF;
    // Same bytes as the first request frame below, whose last two bytes E9 A0 show the CRC 0xA0E9
    // appended low byte first.
    QTest::newRow("ramp read 32000") << QByteArray::fromHex("01047d000008") << 0xA0E9;
    QTest::newRow("relay poll") << QByteArray::fromHex("050475300003") << 0x8CAB;
}

void FrameParserTest::crc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(ModbusCrc::compute(bytes)), crc);
    // A frame with its CRC appended runs the register down to zero.
    QCOMPARE(int(ModbusCrc::compute(ModbusCrc::appended(bytes))), 0);
}

void FrameParserTest::requests_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ramp 1 read at 32000") << RampFrames::rampRead(1, 0) << QByteArray::fromHex("01047D000008E9A0");
    QTest::newRow("ramp 1 read at 31000") << RampFrames::rampRead(1, 1) << QByteArray::fromHex("0104791800086897");
    // The test expects the same frame as for reply count 1.
    QTest::newRow("reply count 255 is odd") << RampFrames::rampRead(1, 255) << QByteArray::fromHex("0104791800086897");
    QTest::newRow("relay poll at 5") << RampFrames::relayPoll(5) << QByteArray::fromHex("050475300003AB8C");
    QTest::newRow("relay command sem, ramp 1, race")
        << RampFrames::relayCommand(5, 0x01, 0x11) << QByteArray::fromHex("05109C40000102011107C5");
}

void FrameParserTest::requests()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void FrameParserTest::relayBytes_data()
{
    QTest::addColumn<bool>("proSemafor");
    QTest::addColumn<bool>("proMajak");
    QTest::addColumn<bool>("semaforOn");
    QTest::addColumn<bool>("semaforTest");
    QTest::addColumn<bool>("majakOn");
    QTest::addColumn<bool>("majakTest");
    QTest::addColumn<int>("dataRamp"); // 0 none, else 1..4 with ProData
    QTest::addColumn<int>("dataAddress"); // its configured address
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("raceByte");

    // Relay outputs have the semaphore in bit 0 and the beacon in bit 1, each counted only when
    // its role flag is set; "on" or "test" is enough for either.
    QTest::newRow("all off") << true << true << false << false << false << false << 0 << 0 << false << 0 << 0x00;
    QTest::newRow("semaphore on") << true << false << true << false << false << false << 1 << 1 << true << 1 << 0x11;
    QTest::newRow("semaphore without role")
        << false << true << true << true << false << false << 0 << 0 << false << 0 << 0x00;
    QTest::newRow("semaphore test") << true << false << false << true << false << false << 0 << 0 << false << 1 << 0;
    QTest::newRow("beacon on") << false << true << false << false << true << false << 2 << 2 << false << 2 << 0x20;
    QTest::newRow("beacon test") << true << true << false << false << false << true << 3 << 3 << true << 2 << 0x31;
    QTest::newRow("beacon without role") << true << false << false << false << true << true << 0 << 0 << false << 0
                                         << 0;
    // By the rows, the race byte has the low nibble of the data ramp's address in its high nibble
    // and 1 in its low nibble while running: address 0x1C and running give 0xC1; address 2 and
    // stopped give 0x20.
    QTest::newRow("address low nibble") << true << true << true << false << true << false << 4 << 0x1C << true << 3
                                        << 0xC1;
}

void FrameParserTest::relayBytes()
{
    QFETCH(bool, proSemafor);
    QFETCH(bool, proMajak);
    QFETCH(bool, semaforOn);
    QFETCH(bool, semaforTest);
    QFETCH(bool, majakOn);
    QFETCH(bool, majakTest);
    QFETCH(int, dataRamp);
    QFETCH(int, dataAddress);
    QFETCH(bool, running);
    QFETCH(int, outputs);
    QFETCH(int, raceByte);

    HardwareConfig hw;
    hw.Rele.ProSemafor = proSemafor;
    hw.Rele.ProMajak = proMajak;
    // dataRamp counts from 1 while Rampa is indexed from 0; 0 leaves every ramp without ProData.
    if (dataRamp) {
        hw.Rampa[dataRamp - 1].ProData = true;
        hw.Rampa[dataRamp - 1].Adresa = dataAddress;
    }
    LinkState st;
    st.SemaforOn = semaforOn;
    st.SemaforTest = semaforTest;
    st.MajakOn = majakOn;
    st.MajakTest = majakTest;
    st.RaceFlag = running;
    QCOMPARE(int(RampFrames::relayOutputs(hw, st)), outputs);
    QCOMPARE(int(RampFrames::relayRaceByte(hw, st)), raceByte);
}

void FrameParserTest::clockSetRequest()
{
    // 2023-11-14 22:13:20.789 local time = 1700000000 s since 1970 + 789 ms.
    const DateTimeMs now = fromRampTime(1700000000, 789);
    // 15 bytes: the 13 compared below plus the two CRC bytes.
    const QByteArray f = RampFrames::rampClockSet(2, now);
    QCOMPARE(f.size(), 15);
    QCOMPARE(f.left(13).toHex(' '),
        QByteArray::fromHex("02107531000306"
                            "6553F100"
                            "0315")
            .toHex(' '));
    // The CRC bytes are checked by running the whole frame down to zero, not by comparing them.
    QCOMPARE(int(ModbusCrc::compute(f)), 0);
}

void FrameParserTest::readReplyLengths_data()
{
    QTest::addColumn<int>("n");
    // Covers the empty reply, the largest length 255, and lengths near multiples of 8.
    for (int n : { 0, 1, 15, 16, 23, 24, 31, 128, 254, 255 })
        QTest::addRow("N=%d", n) << n;
}

void FrameParserTest::readReplyLengths()
{
    QFETCH(int, n);
    QByteArray data;
    // Values i * 7 wrap past 255, so the payload is not a plain counter.
    for (int i = 0; i < n; ++i)
        data.append(char(i * 7));
    // The complete frame must come out as exactly one ReadReply carrying the same N bytes.
    const QList<Seen> seen = feedAll(ReplyFrames::readReply(3, data));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].result, FrameParser::Result::ReadReply);
    QCOMPARE(int(seen[0].address), 3);
    QCOMPARE(seen[0].data, data);
}

void FrameParserTest::writeReply()
{
    const QList<Seen> seen = feedAll(ReplyFrames::writeReply(2, 30001, 3));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].result, FrameParser::Result::WriteReply);
    QCOMPARE(seen[0].data, QByteArray::fromHex("75310003"));
}

void FrameParserTest::splitAtEveryByte()
{
    // Several frames back to back, fed through two parsers: one whole, one in two pieces cut at
    // every position. The cut must never matter.
    const QByteArray stream = sampleRampReply(1, 3) + ReplyFrames::writeReply(4, 30001, 3)
        + ReplyFrames::relayReply(5, { 0x03, 1, 2 }) + sampleRampReply(2, 29);
    const QList<Seen> whole = feedAll(stream);
    QCOMPARE(whole.size(), 4);
    // The cut runs through 0 and stream.size() as well, so an empty first or second piece is
    // tested too.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        FrameParser parser;
        QList<Seen> pieces = feed(parser, stream.left(cut));
        // The same parser goes on, so a frame cut in two must finish on the second call.
        pieces += feed(parser, stream.mid(cut));
        QCOMPARE(pieces, whole);
    }
}

void FrameParserTest::rejectedFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("badCrcs");

    // Flipping one data bit must produce exactly one BadCrc, not a valid frame or silence.
    QByteArray corrupt = sampleRampReply(1, 2);
    corrupt[20] = char(corrupt[20] ^ 0x40);
    QByteArray badCrc = ReplyFrames::relayReply(5, { 1, 1, 0 });
    // Flipping the low bit of the last byte damages only the CRC itself.
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 1);

    // Each row that expects no BadCrc is an unwanted address or function byte, or a frame cut to
    // its first two bytes; the parser must drop it at once.
    QTest::newRow("address 0") << QByteArray::fromHex("00") << 0;
    QTest::newRow("address 6") << ReplyFrames::writeReply(6, 1, 1).left(2) << 0;
    QTest::newRow("address 247") << QByteArray::fromHex("F7") << 0;
    QTest::newRow("exception reply") << ReplyFrames::exceptionReply(1, 0x04, 0x02).left(2) << 0;
    QTest::newRow("function 3") << QByteArray::fromHex("0103") << 0;
    QTest::newRow("corrupted data") << corrupt << 1;
    QTest::newRow("corrupted crc") << badCrc << 1;
}

void FrameParserTest::rejectedFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, badCrcs);
    FrameParser parser;
    const QList<Seen> seen = feed(parser, bytes);
    QCOMPARE(validOnly(seen).size(), 0);
    QCOMPARE(seen.size(), badCrcs);
    // After any rejected input the parser must be back at the start of a frame.
    QCOMPARE(int(parser.rxIndex()), 0);
}

void FrameParserTest::recoversAfterNoise_data()
{
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<int>("framesLost"); // good frames that noise may swallow at most

    // framesLost counts how many of the following good frames a row may swallow; the check allows
    // one more.
    QTest::newRow("zero byte") << QByteArray::fromHex("00") << 0;
    QTest::newRow("ack byte") << QByteArray::fromHex("06") << 0;
    QTest::newRow("exception reply") << ReplyFrames::exceptionReply(1, 0x04, 0x02) << 0;
    QTest::newRow("high bytes") << QByteArray::fromHex("FFFEF0AA") << 0;
    // A truncated frame swallows what follows until its announced length is reached; the CRC
    // then fails and a frame after that is found again.
    QTest::newRow("truncated read reply") << QByteArray::fromHex("0104FF0102") << 9;
    QTest::newRow("truncated write reply") << QByteArray::fromHex("0110") << 1;
}

void FrameParserTest::recoversAfterNoise()
{
    QFETCH(QByteArray, noise);
    QFETCH(int, framesLost);
    const QByteArray good = sampleRampReply(1, 2);
    QByteArray stream = noise;
    // Twelve copies of the same valid frame follow the noise.
    for (int i = 0; i < 12; ++i)
        stream += good;
    const QList<Seen> seen = validOnly(feedAll(stream));
    // For "truncated read reply" at least 12 - 9 - 1 = 2 frames must survive; any frame reported
    // must be one of the good ones.
    QVERIFY2(seen.size() >= 12 - framesLost - 1 && seen.size() <= 12,
        qPrintable(QStringLiteral("%1 frames").arg(seen.size())));
    for (const Seen &s : seen) {
        QCOMPARE(int(s.address), 1);
        // Data is the frame without its three leading bytes and its two CRC bytes.
        QCOMPARE(s.data, good.mid(3, good.size() - 5));
    }
    // After the noise everything that follows arrives.
    const QList<Seen> tail = validOnly(feedAll(good + stream + good));
    QVERIFY(tail.size() >= 2);
    QCOMPARE(tail.last().data, good.mid(3, good.size() - 5));
}

void FrameParserTest::randomNoiseNeverReportsAFrame()
{
    // Random bytes almost never carry a valid CRC; every frame the parser does report must be
    // one whose bytes really end with their CRC.
    QRandomGenerator rng(12345);
    // Fixed seed, so every run sees the same 200000 bytes.
    QByteArray noise(200000, 0);
    for (char &c : noise)
        c = char(rng.bounded(256));
    FrameParser parser;
    int reported = 0;
    // Index where the parser began its current frame, set while its rxIndex is still 0 before a
    // byte goes in.
    int start = -1;
    for (int i = 0; i < noise.size(); ++i) {
        if (parser.rxIndex() == 0)
            start = i;
        const FrameParser::Result r = parser.processByte(quint8(noise[i]));
        if (r == FrameParser::Result::ReadReply || r == FrameParser::Result::WriteReply) {
            ++reported;
            // Every reported frame, from its first byte through the current one, must run the CRC
            // down to zero.
            QCOMPARE(int(ModbusCrc::compute(noise.mid(start, i - start + 1))), 0);
        }
        // The receive index must stay within the frame buffer bound however long the noise runs.
        QVERIFY(parser.rxIndex() < FrameParser::kFrameSize + 2);
    }
    // Random frames that happen to pass the CRC must stay rare.
    QVERIFY(reported < 20);
}

QTEST_GUILESS_MAIN(FrameParserTest)
#include "tst_frameparser.moc"
