/*
 * Checks TLedZnackaData, the 216-byte record for the LED sign: its little-endian layout, the round
 * trip through decode, how build fills it from a RaceState and RaceData, and its log text. The
 * tables helper turns karts with lap-time lists into RaceData, and the data-driven tests pair such
 * karts with the record fields they must produce.
 */
#include "race/racedata.h"
#include "race/racestate.h"
#include "tcp/ledrecord.h"

#include <QTest>

using namespace lapora;

namespace {

using Laps = QList<Ms>; // lap 0 first
using KartLaps = QList<QPair<int, Laps>>;

// Each list index is the lap number, so index 0 is the zero pass; a kart with an empty list gets
// no setLap call.
RaceData tables(const KartLaps &karts)
{
    RaceData data;
    for (const auto &[kart, laps] : karts)
        for (int lap = 0; lap < laps.size(); ++lap)
            data.setLap(lap, kart, laps[lap]);
    return data;
}

} // namespace

class TestLedRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesLittleEndianFieldByField();
    void entries_data();
    void entries();
    void konec_data();
    void konec();
    void logLines();
};

void TestLedRecord::encodesLittleEndianFieldByField()
{
    TLedZnackaData r;
    r.stav = 1;
    r.zavod = 0x0304;
    r.konec = 0x0A0B0C0D;
    r.par1 = 255;
    r.par2 = 2;
    r.kar = 2;
    r.entries[0] = { 7, 0x0102, 0x11223344, 999 };
    r.entries[1] = { 99, 2000, 62, 5 };
    const QByteArray bytes = r.encode();
    // 16 header bytes and 20 entries of 10 bytes each: 16 + 20 × 10 = 216.
    QCOMPARE(bytes.size(), 216);
    // Header order is id, stav, zavod, konec, par1, par2, kar, each little-endian; the id reads
    // 0x0201, and konec is the only 4-byte field.
    const QByteArray head = QByteArray::fromHex("0102"
                                                "0100"
                                                "0403"
                                                "0d0c0b0a"
                                                "ff00"
                                                "0200"
                                                "0200");
    QCOMPARE(bytes.left(16).toHex(), head.toHex());
    // An entry is cislo, kola, cas_s (4 bytes), cas_ms, so 0x11223344 goes out as 44 33 22 11 and
    // 999 as e7 03.
    QCOMPARE(bytes.mid(16, 10).toHex(),
        QByteArray("0700"
                   "0201"
                   "44332211"
                   "e703"));
    QCOMPARE(bytes.mid(26, 10).toHex(),
        QByteArray("6300"
                   "d007"
                   "3e000000"
                   "0500"));
    // The 18 slots past kar stay all zero.
    QCOMPARE(bytes.mid(36), QByteArray(180, '\0'));

    TLedZnackaData back;
    QVERIFY(TLedZnackaData::decode(bytes, &back));
    QCOMPARE(back.encode(), bytes);
    // One byte short of kSize is refused.
    QVERIFY(!TLedZnackaData::decode(bytes.left(215), &back));
}

void TestLedRecord::entries_data()
{
    QTest::addColumn<KartLaps>("karts");
    QTest::addColumn<int>("autostartKart");
    QTest::addColumn<QList<int>>("numbers");
    // kola, cas_s, cas_ms of the first entry
    QTest::addColumn<QList<int>>("first");

    KartLaps many;
    // 25 karts, listed highest first: the record keeps the 20 lowest numbers in ascending order.
    for (int kart = 98; kart >= 50; kart -= 2)
        many.append({ kart, { 4000, 30000 } });
    QList<int> lowest;
    for (int kart = 50; kart <= 88; kart += 2)
        lowest.append(kart);
    // Every lap 1 is 30000 ms, so the first entry reads 1 lap, 30 s, 0 ms; the zero pass is not
    // counted as a lap.
    QTest::newRow("25 karts: the 20 lowest") << many << 0 << lowest << QList<int> { 1, 30, 0 };

    QTest::newRow("zero pass only") << KartLaps { { 7, { 5123 } } } << 0 << QList<int> { 7 } << QList<int> { 0, 0, 0 };
    // cas_s is the last lap in whole seconds even past an hour: 3600 + 120 + 3 = 3723, with the
    // 456 ms in cas_ms; kola is 2, the zero pass not counted.
    QTest::newRow("last lap over an hour") << KartLaps { { 3, { 3000, 61234, hms(1, 2, 3, 456) } } } << 0
                                           << QList<int> { 3 } << QList<int> { 2, 3723, 456 };
    // Autostart kart 12 has no pass yet but still takes a slot with zero laps and time, ahead of
    // kart 40 by number.
    QTest::newRow("autostart kart before its first pass")
        << KartLaps { { 40, { 2000, 41000 } } } << 12 << QList<int> { 12, 40 } << QList<int> { 0, 0, 0 };
    QTest::newRow("no kart on the track") << KartLaps {} << 0 << QList<int> {} << QList<int> {};
}

void TestLedRecord::entries()
{
    QFETCH(KartLaps, karts);
    QFETCH(int, autostartKart);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, first);

    RaceState race;
    race.AutostartKart = autostartKart;
    const RaceData data = tables(karts);
    TLedZnackaData decoded;
    // Encoding and decoding again checks the record as the bytes carry it, not only the struct.
    QVERIFY(TLedZnackaData::decode(TLedZnackaData::build(race, data, true, 255, 0, 0).encode(), &decoded));

    QCOMPARE(int(decoded.kar), numbers.size());
    QList<int> got;
    for (int i = 0; i < decoded.kar; ++i)
        got.append(decoded.entries[i].cislo);
    QCOMPARE(got, numbers);
    // Slots past kar must be zero, so no stale kart number is left behind.
    for (int i = decoded.kar; i < TLedZnackaData::kMaxEntries; ++i)
        QCOMPARE(decoded.entries[i].cislo, quint16(0));
    if (!first.isEmpty()) {
        QCOMPARE(int(decoded.entries[0].kola), first[0]);
        QCOMPARE(int(decoded.entries[0].cas_s), first[1]);
        QCOMPARE(int(decoded.entries[0].cas_ms), first[2]);
    }
}

void TestLedRecord::konec_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<Ms>("plannedEndMinusNow");
    QTest::addColumn<int>("stav");
    QTest::addColumn<int>("konec");

    // konec is whole seconds to the planned end, the remainder dropped: 59999 ms gives 59.
    QTest::newRow("ten minutes left") << true << Ms(600000) << 1 << 600;
    QTest::newRow("milliseconds dropped") << true << Ms(59999) << 1 << 59;
    QTest::newRow("at the planned end") << true << Ms(0) << 1 << 0;
    // Past the planned end it counts the time since: -5500 ms gives 5, -3601000 ms gives 3601.
    QTest::newRow("after the end counts up") << true << Ms(-5500) << 1 << 5;
    QTest::newRow("long after the end") << true << Ms(-hms(1, 0, 1)) << 1 << 3601;
    // 25 h ahead is 90000 s, shown as 90000 − 86400 = 3600.
    QTest::newRow("beyond a day wraps") << true << Ms(hms(25, 0, 0)) << 1 << 3600;
    QTest::newRow("stopped: zero") << false << Ms(600000) << 0 << 0;
}

void TestLedRecord::konec()
{
    QFETCH(bool, running);
    QFETCH(Ms, plannedEndMinusNow);
    QFETCH(int, stav);
    QFETCH(int, konec);

    // 14:00 shifted by 46000 whole days; every row's konec depends only on the difference to
    // PlannedEnd.
    const DateTimeMs now = hms(14, 0, 0) + 46000LL * 86400000;
    RaceState race;
    race.RaceNumber = 17;
    race.PlannedEnd = now + plannedEndMinusNow;
    const TLedZnackaData r = TLedZnackaData::build(race, RaceData(), running, 300, 4, now);
    QCOMPARE(int(r.stav), stav);
    QCOMPARE(int(r.konec), konec);
    QCOMPARE(int(r.zavod), 17);
    // id is 513 here as on the other records; par1 holds 300, so the field is wider than a byte.
    QCOMPARE(int(r.id), 513);
    QCOMPARE(int(r.par1), 300);
    QCOMPARE(int(r.par2), 4);
}

void TestLedRecord::logLines()
{
    TLedZnackaData r;
    r.stav = 1;
    r.zavod = 5;
    r.konec = hms(1, 2, 3) / 1000;
    r.par1 = 255;
    r.kar = 2;
    r.entries[0] = { 3, 12, 3723, 45 };
    r.entries[1] = { 11, 0, 0, 0 };
    r.entries[2] = { 50, 1, 1, 1 }; // beyond kar: not logged
    // konec is logged as hh:mm:ss and each kart as number, laps and mm:ss.mmm; 3723 s and 45 ms
    // print as 02:03.045, with no hour shown.
    QCOMPARE(r.logLines(),
        QStringList({ QStringLiteral("id=513, stav=1, zavod=5, konec=01:02:03, par1=255, par2=0, kar=2"),
            QStringLiteral("3,  12,  02:03.045 "), QStringLiteral("11,  0,  00:00.000 ") }));
}

QTEST_GUILESS_MAIN(TestLedRecord)
#include "tst_ledrecord.moc"
