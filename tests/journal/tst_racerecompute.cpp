/*
 * Checks the per-kart text that RaceRecompute::kartChanges gives when comparing two stored races
 * of one kart. The earlier race in every row has a 3000 ms zero lap, and the later one has
 * zeroAfter. The expected line gives the lap counts before and after. It then lists the times that
 * left, numbered by their place in the earlier race, and the times that came in. A changed zero
 * lap gets its own note.
 */
#include "journal/racerecompute.h"

#include <QTest>

using namespace lapora;

namespace {

// A stored race of one kart (kart 2): its zero lap, then its laps.
RaceArchive::StoredRace raceOf(Ms zeroLap, const QList<Ms> &laps)
{
    RaceArchive::StoredRace race;
    // Index 1 holds kart 2. Every other kart's column stays 0 in every row.
    QList<Ms> row(RaceData::kMaxKart, 0);
    row[1] = zeroLap;
    race.laps.append(row);
    for (const Ms lap : laps) {
        // Clears the previous row's time, so each appended row carries only this lap.
        row.fill(0);
        row[1] = lap;
        race.laps.append(row);
    }
    return race;
}

} // namespace

class RaceRecomputeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kartChanges_data();
    void kartChanges();
};

void RaceRecomputeTest::kartChanges_data()
{
    QTest::addColumn<QList<Ms>>("before");
    QTest::addColumn<QList<Ms>>("after");
    QTest::addColumn<Ms>("zeroAfter");
    QTest::addColumn<QString>("expected"); // empty: no change

    const QList<Ms> laps { 25000, 19000, 26000, 18500 };
    QTest::newRow("same") << laps << laps << Ms(3000) << QString();
    QTest::newRow("laps under the minimum dropped")
        << laps << QList<Ms> { 25000, 26000 } << Ms(3000)
        << QStringLiteral("kára 2: 4 kol → 2 kol; vypadla: 0:19.000 (2. kolo), 0:18.500 (4. kolo)");
    // Laps are matched by time, not by position. Of the two 25000 laps, only one counts as gone,
    // and it is reported as the 2nd lap.
    QTest::newRow("a lap that only moved is no change")
        << QList<Ms> { 25000, 25000, 26000 } << QList<Ms> { 25000, 26000 } << Ms(3000)
        << QStringLiteral("kára 2: 3 kol → 2 kol; vypadla: 0:25.000 (2. kolo)");
    // Here 26000 + 18500 = 44500. The two merged laps both show as dropped, and their sum shows as
    // added as the 3rd lap.
    QTest::newRow("a lap longer")
        << laps << QList<Ms> { 25000, 19000, 44500 } << Ms(3000)
        << QStringLiteral("kára 2: 4 kol → 3 kol; vypadla: 0:26.000 (3. kolo), 0:18.500 (4. kolo); přibyla: "
                          "0:44.500 (3. kolo)");
    QTest::newRow("zero lap only") << laps << laps << Ms(3500)
                                   << QStringLiteral("kára 2: 4 kol → 4 kol; jiný čas do prvního průjezdu");
}

void RaceRecomputeTest::kartChanges()
{
    QFETCH(QList<Ms>, before);
    QFETCH(QList<Ms>, after);
    QFETCH(Ms, zeroAfter);
    QFETCH(QString, expected);
    const QStringList changes = RaceRecompute::kartChanges(raceOf(3000, before), raceOf(zeroAfter, after));
    // An empty expected string means kartChanges must return an empty list, not one empty line.
    QCOMPARE(changes, expected.isEmpty() ? QStringList() : QStringList { expected });
}

QTEST_GUILESS_MAIN(RaceRecomputeTest)
#include "tst_racerecompute.moc"
