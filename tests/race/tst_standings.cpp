/*
 * Checks Standings, which computes per-kart statistics and ranked rows with sort keys and gap
 * texts from a RaceData of lap times, and the Standings::of cache that shares one Standings per
 * table state. Tests fill RaceData with setLap(lap, kart, ms), where lap 0 is the zero pass, and
 * set PassCount by hand where needed. They then build Standings with an autostart kart number (0
 * for none). The last case compares the cached object against a freshly built one after each kind
 * of table change, using describe to flatten every kart's stats and the full ranking into one
 * string.
 */
#include "race/racedata.h"
#include "race/standings.h"

#include <QTest>

using namespace lapora;

namespace {

// Gives a kart a zero lap and `laps` laps of `lap` ms each.
void drive(RaceData &d, int kart, Ms zero, int laps, Ms lap)
{
    d.setLap(0, kart, zero);
    for (int l = 1; l <= laps; ++l)
        d.setLap(l, kart, lap);
    // PassCount includes the zero pass, hence laps + 1.
    d.PassCount[kart] = laps + 1;
}

// Everything a Standings tells, as text, for comparing two of them.
QString describe(const Standings &st)
{
    QString out;
    for (int k = 1; k <= Standings::kMaxKart; ++k) {
        const KartStats &s = st.kart(k);
        // Every kart from 1 to kMaxKart is written, empty ones too, so a change to any kart alters
        // the string.
        out += QStringLiteral("%1:%2,%3,%4,%5,%6,%7,%8,%9;")
                   .arg(k)
                   .arg(s.validLaps)
                   .arg(s.totalTime)
                   .arg(s.lastLap)
                   .arg(s.previousLap)
                   .arg(s.bestLap)
                   .arg(s.worstLap)
                   .arg(s.onTrack)
                   .arg(s.hasLaps);
    }
    // The ranking is taken with both flags true and thousandths gaps, the widest listing.
    for (const StandingRow &r : st.byLapsAndTime(true, true, GapStyle::Thousandths))
        out += QStringLiteral("|%1 %2 %3 %4").arg(r.position).arg(r.kart).arg(r.key, r.gap);
    return out + QStringLiteral("|%1 %2").arg(st.leaderLapCount()).arg(st.raceBestLap());
}

} // namespace

class StandingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kartStatistics();
    void equalTotalsSharePositions();
    void lapsBehind_data();
    void lapsBehind();
    void sortKeyCountsHoursPast24();
    void autostartKartBeforeItsFirstLap();
    void byBestLap();
    void comparisons_data();
    void comparisons();
    void sharedStandingsFollowEveryChange();
};

void StandingsTest::kartStatistics()
{
    RaceData d;
    d.setLap(0, 1, 5000);
    d.setLap(1, 1, 42000);
    d.setLap(2, 1, 40000);
    d.setLap(3, 1, 41000);
    d.setLap(0, 2, 7000); // only the zero pass
    const Standings s(d, 0);
    const KartStats &k = s.kart(1);
    QCOMPARE(k.validLaps, 3);
    // totalTime includes the zero pass: 5 000 + 42 000 + 40 000 + 41 000 = 128 000. runTime leaves
    // it out (123 000), and averageLap is 123 000 / 3 = 41 000.
    QCOMPARE(k.totalTime, Ms(128000));
    QCOMPARE(k.runTime, Ms(123000));
    QCOMPARE(k.lastLap, Ms(41000));
    QCOMPARE(k.previousLap, Ms(40000));
    QCOMPARE(k.bestLap, Ms(40000));
    QCOMPARE(k.worstLap, Ms(42000));
    QCOMPARE(k.averageLap, Ms(41000));
    const KartStats &z = s.kart(2);
    // With only a zero pass, kart 2 has no best lap, a worst lap of 1 and an average of 0, yet it
    // counts as on track.
    QCOMPARE(z.bestLap, kMissingTime);
    QCOMPARE(z.worstLap, Ms(1));
    QCOMPARE(z.averageLap, Ms(0));
    QVERIFY(z.onTrack);
    QVERIFY(!z.hasLaps);
    QCOMPARE(s.leaderLapCount(), 3);
    QCOMPARE(s.raceBestLap(), Ms(40000));
    QCOMPARE(s.shownKarts(), QList<int>({ 1, 2 }));
    // Not ranked by best lap without laps.
    QCOMPARE(s.byBestLap(GapStyle::Thousandths).size(), 1);
}

void StandingsTest::equalTotalsSharePositions()
{
    RaceData d;
    drive(d, 4, 1000, 12, 40000);
    drive(d, 7, 1000, 12, 40000); // level with kart 4 to the millisecond
    drive(d, 2, 500, 12, 40000); // leader
    drive(d, 9, 1000, 12, 40100);
    const Standings s(d, 0);
    const QList<StandingRow> rows = s.byLapsAndTime(false, false, GapStyle::Thousandths);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].kart, 2);
    // The leader's key is 9999 − 12 laps = 9987, followed by the total 500 + 12 × 40 000 = 480 500
    // ms as 00:08:00.500, so more laps sort first as text.
    QCOMPARE(rows[0].key, QStringLiteral("9987:00:08:00.500"));
    QList<int> positions;
    for (const StandingRow &r : rows)
        positions.append(r.position);
    // Karts 4 and 7 both total 481 000 and share position 2; kart 9 at 482 200 gets 3, not 4.
    QCOMPARE(positions, QList<int>({ 1, 2, 2, 3 }));
    QCOMPARE(rows[0].gap, QStringLiteral(" "));
    // Gaps are measured to the leader: 481 000 − 480 500 = 500 ms and 482 200 − 480 500 = 1 700
    // ms, while the leader's own gap is a single space.
    QCOMPARE(rows[1].gap, QStringLiteral("+0:00.500"));
    QCOMPARE(rows[3].gap, QStringLiteral("+0:01.700"));
    QCOMPARE(s.byLapsAndTime(false, false, GapStyle::Hundredths)[3].gap, QStringLiteral("+0:01.70"));
}

void StandingsTest::lapsBehind_data()
{
    QTest::addColumn<int>("laps");
    QTest::addColumn<QString>("gap");
    // The gap is the lap difference from kart 1's 12, with the word form chosen by count: 1, 2 to
    // 4, or 5 and more. 0 takes the same form as 5.
    QTest::newRow("1") << 11 << "1 kolo";
    QTest::newRow("2") << 10 << "2 kola";
    QTest::newRow("4") << 8 << "4 kola";
    QTest::newRow("5") << 7 << "5 kol";
    QTest::newRow("11") << 1 << "11 kol";
}

void StandingsTest::lapsBehind()
{
    QFETCH(int, laps);
    QFETCH(QString, gap);
    RaceData d;
    drive(d, 1, 1000, 12, 40000);
    // Kart 2's faster laps do not matter here, because the lap count ranks first.
    drive(d, 2, 1000, laps, 30000);
    const QList<StandingRow> rows = Standings(d, 0).byLapsAndTime(false, false, GapStyle::Thousandths);
    QCOMPARE(rows[1].kart, 2);
    QCOMPARE(rows[1].gap, gap);
    QCOMPARE(Standings::lapsBehind(0), QStringLiteral("0 kol"));
}

void StandingsTest::sortKeyCountsHoursPast24()
{
    RaceData d;
    drive(d, 3, 0, 25, hms(1, 0, 0)); // 25 laps of an hour
    d.setLap(0, 3, 1);
    const QList<StandingRow> rows = Standings(d, 0).byLapsAndTime(false, false, GapStyle::Thousandths);
    // A total of 25 h + 1 ms keeps 25 in the hours field rather than wrapping into days, and the
    // prefix is 9999 − 25 = 9974.
    QCOMPARE(rows[0].key, QStringLiteral("9974:25:00:00.001"));
}

void StandingsTest::autostartKartBeforeItsFirstLap()
{
    RaceData d;
    d.PassCount[6] = 1; // its zero lap is 0: it started the race
    drive(d, 8, 3000, 0, 0);
    // Kart 6 is passed as the autostart kart; it has a pass count but no lap set, and it is still
    // shown.
    const Standings s(d, 6);
    QCOMPARE(s.shownKarts(), QList<int>({ 6, 8 }));
    const QList<StandingRow> withZero = s.byLapsAndTime(true, true, GapStyle::Thousandths);
    QCOMPARE(withZero.size(), 2);
    // The starting kart's key "9999:00:00.000" sorts before "9999:00:00:03.000".
    QCOMPARE(withZero[0].kart, 6);
    QCOMPARE(withZero[0].key, QStringLiteral("9999:00:00.000"));
    QCOMPARE(withZero[1].kart, 8);
    QCOMPARE(withZero[1].key, QStringLiteral("9999:00:00:03.000"));
    // Without zero passes shown, karts without laps are left out.
    QVERIFY(s.byLapsAndTime(false, false, GapStyle::Thousandths).isEmpty());
}

void StandingsTest::byBestLap()
{
    RaceData d;
    drive(d, 1, 1000, 3, 41000);
    drive(d, 2, 1000, 3, 40000);
    drive(d, 3, 1000, 2, 40000);
    // Cutting kart 1's lap 2 to 39 500 makes it the fastest, despite its other laps of 41 000.
    d.setLap(2, 1, 39500);
    const QList<StandingRow> rows = Standings(d, 0).byBestLap(GapStyle::Thousandths);
    QCOMPARE(rows[0].kart, 1);
    // In this ranking the top row's gap is a dash, not the space that byLapsAndTime uses.
    QCOMPARE(rows[0].gap, QStringLiteral("-"));
    QCOMPARE(rows[1].position, 2);
    // Karts 2 and 3 both have a best lap of 40 000, so they share position 2, 500 ms behind.
    QCOMPARE(rows[2].position, 2);
    QCOMPARE(rows[1].gap, QStringLiteral("+0:00.500"));
}

void StandingsTest::comparisons_data()
{
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QString>("change");
    QTest::newRow("faster") << qint64(41000) << qint64(40250) << "-0:00.750";
    QTest::newRow("slower") << qint64(40000) << qint64(40120) << "+0:00.120";
    // lapChange is last minus previous with the sign in front; equal laps still get a minus sign.
    QTest::newRow("equal") << qint64(40000) << qint64(40000) << "-0:00.000";
}

void StandingsTest::comparisons()
{
    QFETCH(qint64, previous);
    QFETCH(qint64, last);
    QFETCH(QString, change);
    RaceData d;
    d.setLap(0, 1, 1000);
    d.setLap(1, 1, previous);
    d.setLap(2, 1, last);
    drive(d, 2, 1000, 2, 40000);
    const Standings s(d, 0);
    QCOMPARE(s.lapChange(1, GapStyle::Thousandths), change);
    // Against the kart above (kart 2, last lap 40.000).
    const Ms diff = last - 40000;
    // The expected text puts no sign on a zero difference, unlike lapChange.
    const QString against = diff < 0 ? QStringLiteral("-") + Standings::msText(-diff, GapStyle::Thousandths)
        : diff > 0                   ? QStringLiteral("+") + Standings::msText(diff, GapStyle::Thousandths)
                                     : Standings::msText(0, GapStyle::Thousandths);
    QCOMPARE(s.changeAgainst(1, 2, GapStyle::Thousandths), against);
    // Fewer than two laps: no change.
    RaceData one;
    one.setLap(0, 5, 1000);
    one.setLap(1, 5, 40000);
    QCOMPARE(Standings(one, 0).lapChange(5, GapStyle::Thousandths), QString());
}

QTEST_GUILESS_MAIN(StandingsTest)
#include "tst_standings.moc"

void StandingsTest::sharedStandingsFollowEveryChange()
{
    // The shared standings must equal freshly computed ones after any change of the tables: a
    // lap set, changed or removed, a clear, another autostart kart, tables copied or moved over
    // the ones asked about, and two tables asked in turn.
    RaceData d;
    drive(d, 3, 4000, 5, 41000);
    drive(d, 7, 4500, 5, 40500);
    // check compares the cached result for this table and autostart kart with a fresh build, then
    // asks again to show that an unchanged table gets the same object back.
    const auto check = [](const RaceData &data, int autostart) {
        const std::shared_ptr<const Standings> shared = Standings::of(data, autostart);
        QCOMPARE(describe(*shared), describe(Standings(data, autostart)));
        // Asked again without a change: the same object.
        QCOMPARE(Standings::of(data, autostart).get(), shared.get());
    };
    check(d, 0);
    const std::shared_ptr<const Standings> before = Standings::of(d, 0);
    d.setLap(6, 3, 39000);
    check(d, 0);
    // What was handed out before stays as it was.
    QCOMPARE(before->kart(3).validLaps, 5);
    d.setLap(6, 3, 45000);
    check(d, 0);
    // Setting a lap to 0 is the removal case.
    d.setLap(2, 7, 0);
    check(d, 0);
    // The same tables with a new autostart kart, 12, must not reuse the result for kart 0.
    check(d, 12);
    RaceData other = d;
    other.setLap(1, 12, 50000);
    // A changed copy and the original are asked in turn, so the cache has to tell the two tables
    // apart.
    check(other, 12);
    check(d, 12);
    // Copy-assigning other over d must be seen as a change.
    d = other;
    check(d, 12);
    RaceData moved = d;
    moved.setLap(3, 3, 30000);
    // Move-assigning over d must be seen as a change too.
    d = std::move(moved);
    check(d, 12);
    // Clearing the laps for a track switch, and later clearing for a start, must both refresh the
    // cache.
    d.clearLapsForTrackSwitch();
    check(d, 12);
    drive(d, 5, 3000, 2, 42000);
    check(d, 0);
    d.clearForStart();
    check(d, 0);
}
