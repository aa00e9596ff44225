/*
 * Checks the TOP 10 logic of a race against a fixed clock: which race laps become candidates, how
 * they merge with a track's stored slots, the record decision, the parsing of typed and stored
 * record times, and the printed table. Helpers build stored slots with a known rank, kart, time
 * and age. describe() renders merged slots as short strings, so each data row can state the whole
 * expected table. Slots are loaded with fill() and laps go into RaceData through setLap().
 * mergeTop10() then reorders, drops and adds entries in place, and every merge check reads the
 * result through slot(n).
 */
#include "common/timetext.h"
#include "race/racedata.h"
#include "race/top10.h"
#include "settings/trackrecordrule.h"

#include <QDate>
#include <QTest>

using namespace lapora;

// Registers the slot type and the record outcome so QTest data columns can carry them.
Q_DECLARE_METATYPE(Top10Slot)
Q_DECLARE_METATYPE(TrackRecordRule::Outcome)

namespace {

// A function, not a constant: the date conversion must not run before the program starts.
DateTimeMs now()
{
    // Every merged race entry is stamped with this instant, 14:30 on 20 May 2024. Entries made by
    // old() sit at midnight, so describe() can tell the two apart by comparing with it.
    return fromQDate(QDate(2024, 5, 20)) + hms(14, 30, 0);
}
// The lower lap limit of 10 s. The candidate rows show it is inclusive: 10000 ms enters, 9999 ms
// does not.
const Ms kLimit = hms(0, 0, 10);

Ms t(int seconds, int ms = 0)
{
    // Seconds and milliseconds within the first minute, e.g. t(41, 120) is 41.120 s.
    return hms(0, 0, seconds, ms);
}

// Builds an active stored entry on track Hala, with counters derived from the rank so later checks
// can spot them: rank 1 gets Pocitadlo 101 and Posloupnost 41. daysAgo 3 gives midnight three days
// before now().
Top10Slot old(int rank, int kart, Ms time, int daysAgo, const QString &name = QString())
{
    Top10Slot s;
    s.Pocitadlo = 100 + rank;
    s.Trat = QStringLiteral("Hala");
    s.Datum = dateOnly(now()) - daysAgo * kMsPerDay;
    s.Aktivni = QStringLiteral("Ano");
    s.Poradi = rank;
    s.Posloupnost = 40 + rank;
    s.Kara = kart;
    s.Cas = time;
    // An empty name argument selects the default "Old <rank>", so this helper cannot produce an
    // entry with an empty name.
    s.Jmeno = name.isEmpty() ? QStringLiteral("Old %1").arg(rank) : name;
    return s;
}

// "kart/time/source": source "new" for a race lap, else the old entry's name.
QStringList describe(const Top10 &top)
{
    QStringList out;
    // Walks the slots in order 1..kSlots and skips inactive ones, so emptied slots leave no trace
    // in the list.
    for (int n = 1; n <= Top10::kSlots; ++n) {
        const Top10Slot &s = top.slot(n);
        if (!s.isActive())
            continue;
        // A slot whose Poradi differs from its position gets a "rank N? " prefix, so a merge that
        // misnumbers ranks fails the comparison even when the order is right. Times print in the
        // form "00:30.000".
        out << QStringLiteral("%1%2/%3/%4")
                   .arg(s.Poradi == n ? QString() : QStringLiteral("rank %1? ").arg(s.Poradi))
                   .arg(s.Kara)
                   .arg(TimeText::lap(s.Cas))
                   .arg(s.Datum == now() ? QStringLiteral("new") : s.Jmeno);
    }
    return out;
}

} // namespace

class Top10Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void candidates_data();
    void candidates();
    void merge_data();
    void merge();
    void newEntryTakesTheRaceValues();
    void emptySlotsAfterTheMerge();
    void nothingToMergeKeepsTheSlots();
    void recordRule_data();
    void recordRule();
    void completeEntry_data();
    void completeEntry();
    void editText_data();
    void editText();
    void tableText();
};

void Top10Test::candidates_data()
{
    QTest::addColumn<QList<QList<int>>>("laps"); // per row: kart, lap, ms
    QTest::addColumn<QStringList>("expected");

    // Rows are kart, lap, ms. Lap 0 of kart 3 is skipped whatever its time, and 9999 ms falls
    // under the 10 s limit. Each result is the time, an underscore and the two-digit kart.
    QTest::newRow("limit is inclusive, zero laps and lap 0 skipped") << QList<QList<int>> { { 3, 0, 5000 },
        { 3, 1, 10000 }, { 3, 2, 9999 }, { 4, 1, 12000 } } << QStringList { "00:10.000_03", "00:12.000_04" };
    // Two laps of 30.000 s: kart 3 comes before kart 12 by kart number.
    QTest::newRow("equal times order by kart") << QList<QList<int>> { { 12, 1, 30000 }, { 3, 1, 30000 },
        { 7, 1, 29999 } } << QStringList { "00:29.999_07", "00:30.000_03", "00:30.000_12" };
    // Eleven valid laps. 61000 ms counts as 61 s, not as its seconds part, so it sorts last and is
    // the one cut when only ten are kept.
    QTest::newRow("minutes count, at most ten")
        << QList<QList<int>> { { 1, 1, 61000 }, { 1, 2, 31000 }, { 1, 3, 32000 }, { 1, 4, 33000 }, { 1, 5, 34000 },
               { 1, 6, 35000 }, { 1, 7, 36000 }, { 1, 8, 37000 }, { 1, 9, 38000 }, { 1, 10, 39000 }, { 1, 11, 40000 } }
        << QStringList { "00:31.000_01", "00:32.000_01", "00:33.000_01", "00:34.000_01", "00:35.000_01", "00:36.000_01",
               "00:37.000_01", "00:38.000_01", "00:39.000_01", "00:40.000_01" };
}

void Top10Test::candidates()
{
    QFETCH(QList<QList<int>>, laps);
    QFETCH(QStringList, expected);
    RaceData data;
    // setLap takes the lap first and the kart second, the reverse of the row order.
    for (const QList<int> &l : laps)
        data.setLap(l[1], l[0], l[2]);
    QCOMPARE(Top10::raceTop10Candidates(data, kLimit), expected);
}

void Top10Test::merge_data()
{
    QTest::addColumn<QList<Top10Slot>>("oldSlots");
    QTest::addColumn<QList<QList<int>>>("laps"); // kart, lap, ms
    QTest::addColumn<Ms>("limit");
    QTest::addColumn<QStringList>("expected");

    // The 90 passed to mergeTop10 acts as a period in days: the 95-day entry drops and the 89-day
    // one stays. The race lap of 31.500 s takes rank 2 between the remaining 30 s and 32 s
    // entries.
    QTest::newRow("an old slot past the period drops, the others move up")
        << QList<Top10Slot> { old(1, 5, t(30), 10), old(2, 6, t(31), 95), old(3, 7, t(32), 89) }
        << QList<QList<int>> { { 9, 1, 31500 } } << kLimit
        << QStringList { "5/00:30.000/Old 1", "9/00:31.500/new", "7/00:32.000/Old 3" };
    // Expiry still happens when the race adds nothing, because the 9 s lap is under the limit.
    QTest::newRow("old slots 1..3, slot 2 expired, race without valid laps")
        << QList<Top10Slot> { old(1, 5, t(30), 10), old(2, 6, t(31), 95), old(3, 7, t(32), 89) }
        << QList<QList<int>> { { 9, 1, 9000 } } << kLimit << QStringList { "5/00:30.000/Old 1", "7/00:32.000/Old 3" };
    // With a 32 s limit the stored 30 s and 31 s entries drop too, leaving 33 s and the new 34 s
    // lap.
    QTest::newRow("a raised limit drops entries below it")
        << QList<Top10Slot> { old(1, 5, t(30), 1), old(2, 6, t(31), 1), old(3, 7, t(33), 1) }
        << QList<QList<int>> { { 9, 1, 34000 } } << t(32) << QStringList { "7/00:33.000/Old 3", "9/00:34.000/new" };
    // Ties sort by kart. At the same kart and time, the race lap ranks above the stored one.
    QTest::newRow("equal time: kart 3 before kart 12, new before old of the same kart")
        << QList<Top10Slot> { old(1, 12, t(30), 1), old(2, 3, t(31), 1) }
        << QList<QList<int>> { { 3, 1, 30000 }, { 3, 2, 31000 } } << kLimit
        << QStringList { "3/00:30.000/new", "12/00:30.000/Old 1", "3/00:31.000/new", "3/00:31.000/Old 2" };
    // All eleven race laps are faster than both stored entries. Only the ten fastest are kept, so
    // 30.011 and both stored entries are left out.
    QTest::newRow("a fast race fills all ten slots, one kart several times")
        << QList<Top10Slot> { old(1, 5, t(40), 1), old(2, 6, t(41), 1) }
        << QList<QList<int>> { { 1, 1, 30001 }, { 1, 2, 30002 }, { 1, 3, 30003 }, { 2, 1, 30004 }, { 2, 2, 30005 },
               { 2, 3, 30006 }, { 2, 4, 30007 }, { 4, 1, 30008 }, { 4, 2, 30009 }, { 4, 3, 30010 }, { 4, 4, 30011 } }
        << kLimit
        << QStringList { "1/00:30.001/new", "1/00:30.002/new", "1/00:30.003/new", "2/00:30.004/new", "2/00:30.005/new",
               "2/00:30.006/new", "2/00:30.007/new", "4/00:30.008/new", "4/00:30.009/new", "4/00:30.010/new" };
    QTest::newRow("a lap of exactly the limit enters")
        << QList<Top10Slot> {} << QList<QList<int>> { { 2, 1, 10000 } } << kLimit << QStringList { "2/00:10.000/new" };
}

void Top10Test::merge()
{
    QFETCH(QList<Top10Slot>, oldSlots);
    QFETCH(QList<QList<int>>, laps);
    QFETCH(Ms, limit);
    QFETCH(QStringList, expected);

    Top10 top;
    top.fill(oldSlots);
    RaceData data;
    for (const QList<int> &l : laps)
        data.setLap(l[1], l[0], l[2]);
    // Track Hala, a 90-day period, the row's limit and sequence number 7 for the race; now()
    // supplies the stamp that describe() looks for.
    QVERIFY(top.mergeTop10(QStringLiteral("Hala"), 90, limit, data, 7, now()));
    QCOMPARE(describe(top), expected);
}

void Top10Test::newEntryTakesTheRaceValues()
{
    Top10 top;
    // One stored 20 s entry, while the race adds 19 s for kart 8 and 21 s for kart 9, so the
    // expected order is new, old, new.
    top.fill({ old(1, 5, t(20), 3, QStringLiteral("Jan O'Neill")) });
    RaceData data;
    data.setLap(1, 8, t(19));
    data.setLap(1, 9, t(21));
    data.DriverName[8] = QStringLiteral("8"); // a name that is only the kart number counts as none
    data.DriverName[9] = QStringLiteral("Eva");
    QVERIFY(top.mergeTop10(QStringLiteral("Hala B"), 90, kLimit, data, 12, now()));

    const Top10Slot &first = top.slot(1);
    // The new entry takes the track, instant and sequence number given to mergeTop10, not those of
    // the stored slot.
    QCOMPARE(first.Trat, QStringLiteral("Hala B"));
    QCOMPARE(first.Datum, now());
    QCOMPARE(first.Posloupnost, 12);
    QCOMPARE(first.Jmeno, QString());
    QCOMPARE(first.Adresa, 0);
    // The old entry keeps everything but its rank.
    const Top10Slot &second = top.slot(2);
    QCOMPARE(second.Trat, QStringLiteral("Hala"));
    QCOMPARE(second.Jmeno, QStringLiteral("Jan O'Neill"));
    QCOMPARE(second.Posloupnost, 41);
    QCOMPARE(second.Datum, dateOnly(now()) - 3 * kMsPerDay);
    QCOMPARE(second.Poradi, 2);
    // Kart 9's driver name is carried into its new entry at rank 3.
    QCOMPARE(top.slot(3).Jmeno, QStringLiteral("Eva"));
}

void Top10Test::emptySlotsAfterTheMerge()
{
    Top10 top;
    // The third entry is 100 days old and the race is empty. After the merge only ranks 1 and 2
    // remain, and each later slot must equal its empty form.
    top.fill({ old(1, 5, t(30), 1), old(2, 6, t(31), 1), old(3, 7, t(32), 100) });
    RaceData data;
    QVERIFY(top.mergeTop10(QStringLiteral("Hala"), 90, kLimit, data, 1, now()));
    for (int n = 3; n <= Top10::kSlots; ++n)
        QCOMPARE(top.slot(n), Top10Slot::empty(n));
}

void Top10Test::nothingToMergeKeepsTheSlots()
{
    Top10 top;
    Top10Slot inactive = old(1, 5, t(30), 1);
    inactive.Aktivni = QStringLiteral("Ne");
    top.fill({ inactive });
    RaceData data;
    data.setLap(1, 3, t(9)); // below the limit: no candidate
    // With only an inactive slot and no candidate, the merge reports false and leaves the slot
    // exactly as it was filled.
    QVERIFY(!top.mergeTop10(QStringLiteral("Hala"), 90, kLimit, data, 1, now()));
    QCOMPARE(top.slot(1), inactive);
}

void Top10Test::recordRule_data()
{
    using O = TrackRecordRule::Outcome;
    QTest::addColumn<Ms>("candidate");
    QTest::addColumn<Ms>("record");
    QTest::addColumn<bool>("autoDetect");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<TrackRecordRule::Outcome>("outcome");

    // decide() takes the candidate, the record, the limit (10 s), auto detection and whether the
    // race was stored. Only a strictly faster candidate is a new record, and a missing record
    // counts as beaten.
    QTest::newRow("faster: new record") << t(40) << t(41) << true << true << O::NewRecord;
    QTest::newRow("faster than no record") << t(40) << kMissingTime << true << true << O::NewRecord;
    QTest::newRow("equal is no record") << t(41) << t(41) << true << true << O::NoRecord;
    QTest::newRow("detection off") << t(40) << t(41) << false << true << O::NoRecord;
    QTest::newRow("race not stored") << t(40) << t(41) << true << false << O::NoRecord;
    QTest::newRow("no lap above the limit") << kMissingTime << t(41) << true << true << O::NoRecord;
    // A candidate equal to the limit gives the separate outcome Unchanged, while 1 ms more gives
    // NewRecord.
    QTest::newRow("exactly the limit beats the record, not the limit")
        << t(10) << t(41) << true << true << O::Unchanged;
    QTest::newRow("just above the limit") << t(10, 1) << t(41) << true << true << O::NewRecord;
}

void Top10Test::recordRule()
{
    QFETCH(Ms, candidate);
    QFETCH(Ms, record);
    QFETCH(bool, autoDetect);
    QFETCH(bool, stored);
    QFETCH(TrackRecordRule::Outcome, outcome);
    QCOMPARE(TrackRecordRule::decide(candidate, record, kLimit, autoDetect, stored), outcome);
}

void Top10Test::completeEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");
    QTest::addColumn<Ms>("time");
    QTest::addColumn<bool>("blank");

    // Typed text follows the mask MM:SS.mmm, with blanks for missing digits. "blank" means the
    // entry reads as zero time.
    QTest::newRow("nothing") << "  :  .   "
                             << "00:00.000" << Ms(0) << true;
    QTest::newRow("minutes only") << "1 :  .   "
                                  << "01:00.000" << hms(0, 1, 0) << false;
    QTest::newRow("minutes and seconds") << "01:41.   "
                                         << "01:41.000" << hms(0, 1, 41) << false;
    QTest::newRow("one-digit seconds") << "00:5 .   "
                                       << "00:05.000" << t(5) << false;
    // Digits after the point are a fraction padded on the right, so 12 becomes 120 ms.
    QTest::newRow("hundredths are a fraction") << "00:41.12 "
                                               << "00:41.120" << t(41, 120) << false;
    QTest::newRow("all parts") << "12:03.004"
                               << "12:03.004" << hms(0, 12, 3, 4) << false;
    QTest::newRow("stored zero form") << "00:00.000"
                                      << "00:00.000" << Ms(0) << true;
}

void Top10Test::completeEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QFETCH(Ms, time);
    QFETCH(bool, blank);
    QCOMPARE(TrackRecordRule::completeEntry(typed), completed);
    // Completion must be idempotent: completing an already complete text returns it unchanged.
    QCOMPARE(TrackRecordRule::completeEntry(completed), completed);
    QCOMPARE(TrackRecordRule::entryTime(typed), time);
    QCOMPARE(TrackRecordRule::isBlankEntry(typed), blank);
}

void Top10Test::editText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Older stored records are seconds with a fraction and no minutes. They are widened to the
    // mask form, so 9.5 gives 00:09.500.
    QTest::newRow("older form 41.12") << "41.12"
                                      << "00:41.120";
    QTest::newRow("older form 9.5") << "9.5"
                                    << "00:09.500";
    QTest::newRow("full form") << "01:02.345"
                               << "01:02.345";
    // Text that is not a time, including the stored word for no record, yields an empty edit text.
    QTest::newRow("no record") << "není"
                               << "";
    QTest::newRow("rubbish") << "abc"
                             << "";
}

void Top10Test::editText()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(TrackRecordRule::editText(stored), shown);
    if (!shown.isEmpty()) // 41.12 counts as 41.120 s
        QCOMPARE(TrackRecordRule::entryTime(shown), TrackRecordRule::entryTime(TrackRecordRule::editText(stored)));
}

void Top10Test::tableText()
{
    // Entry a is 9.876 s, three days old and below the 10 s limit. Entry b is over a minute, made
    // today, with a three-digit Posloupnost that exercises the column width.
    Top10Slot a = old(1, 7, t(9, 876), 3, QStringLiteral("Jiří Novák"));
    Top10Slot b = old(2, 12, hms(0, 1, 2, 3), 0, QStringLiteral("Eva"));
    b.Posloupnost = 123;
    const QString text = Top10::tableText(QStringLiteral("Hala"), kLimit, { a, b }, now());
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("Top 10 Tabulka pro trať: Hala"));
    // The limit prints with a single minute digit, unlike the masked entry form.
    QCOMPARE(lines.at(2), QStringLiteral("Nastavená spodní mez rekordu: 0:10.000"));
    QCOMPARE(lines.at(5), QString(94, QLatin1Char('-')));
    // Each row is fixed-width: rank, right-aligned name, kart, time, date, Posloupnost, and the
    // age in days (3 and 0 as passed to old()). The last column reads Ne for the entry under the
    // limit and Ano for the other.
    QCOMPARE(lines.at(6),
        QStringLiteral(
            "     1           Jiří Novák   7   0:09.876 17.05.2024    41          3                      Ne"));
    QCOMPARE(lines.at(7),
        QStringLiteral(
            "     2                  Eva  12   1:02.003 20.05.2024   123          0                     Ano"));
    QCOMPARE(lines.at(8), QString(94, QLatin1Char('-')));
}

QTEST_GUILESS_MAIN(Top10Test)
#include "tst_top10.moc"
