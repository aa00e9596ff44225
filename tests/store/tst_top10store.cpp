/*
 * Tests Top10Store, which keeps the TOP 10 rows of each track in the top10 table, and
 * Top10Services, which loads one track's slots, merges a race's laps into them and saves them
 * back. init builds a fresh fixture with a top10 table and a store on its database for every case.
 * cleanup releases the store before that fixture. The helpers seed tracks with known rows and
 * print each row as "rank kart time name", so the cases compare whole tables as strings.
 */
#include "storefixture.h"

#include "race/racedata.h"
#include "race/racestate.h"
#include "store/top10services.h"
#include "store/top10store.h"

#include <QTest>

using namespace lapora;

namespace {

// Builds a duration from whole seconds and milliseconds, for example t(30, 1) is 30001 ms.
Ms t(int seconds, int ms = 0)
{
    return hms(0, 0, seconds, ms);
}

// Returns an active slot. Posloupnost is 10 + rank, so a mix-up between sequence and rank would
// show up in the tests.
Top10Slot entry(const QString &track, int rank, int kart, Ms time, DateTimeMs date, const QString &name)
{
    Top10Slot s;
    s.Trat = track;
    s.Datum = date;
    s.Aktivni = QStringLiteral("Ano");
    s.Poradi = rank;
    s.Posloupnost = 10 + rank;
    s.Kara = kart;
    s.Cas = time;
    s.Jmeno = name;
    return s;
}

// "rank kart time name" of every row of the track.
QStringList table(Top10Store &store, const QString &track)
{
    QStringList out;
    for (const Top10Slot &s : store.rows(track))
        out << QStringLiteral("%1 %2 %3 %4").arg(s.Poradi).arg(s.Kara).arg(s.Cas).arg(s.Jmeno);
    return out;
}

} // namespace

class Top10StoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveAndLoad();
    void saveReplacesOnlyItsTrack();
    void deleteRank4Of7();
    void deleteLastRowOfATrack();
    void setName_data();
    void setName();
    void mergeDropsAnOldSlotPastThePeriod();
    void raisedLimitDropsAnEntryAtTheNextMerge();
    void editsOnThePageSurviveTheNextMerge();
    void mergeLoadsTheRaceTrackWhenTheSlotsHoldAnother();
    void failedSaveKeepsTheRows();

private:
    // Both are rebuilt for every case by init, so no rows carry over between cases.
    std::unique_ptr<StoreFixture> m_fx;
    std::unique_ptr<Top10Store> m_store;
    // Seeded rows are dated from this fixed day. The merge cases use Clock::now instead, because
    // the merge ages entries against the current time.
    DateTimeMs today() const { return StoreFixture::at(2007, 3, 15); }
    void seed(const QString &track, int count);
};

void Top10StoreTest::init()
{
    m_fx = std::make_unique<StoreFixture>();
    QVERIFY(m_fx->archive->createTop10Table());
    m_store = std::make_unique<Top10Store>(m_fx->archive->database());
}

void Top10StoreTest::cleanup()
{
    m_store.reset();
    m_fx.reset();
}

// Row n gets rank n, kart n and time 30 s plus n ms, so rank 1 is the fastest. It is dated n days
// before today and named "Jezdec n".
void Top10StoreTest::seed(const QString &track, int count)
{
    Top10 slots;
    for (int n = 1; n <= count; ++n)
        slots.slot(n) = entry(track, n, n, t(30, n), today() - n * kMsPerDay, QStringLiteral("Jezdec %1").arg(n));
    QVERIFY(m_store->saveTop10(track, slots));
}

void Top10StoreTest::saveAndLoad()
{
    Top10 slots;
    // Quotes in the track and the name check that values are passed as parameters, not pasted into
    // SQL.
    slots.slot(1) = entry(QStringLiteral("Hala 'A'"), 1, 7, t(29, 999), today(), QStringLiteral("O'Brien"));
    slots.slot(2) = entry(QStringLiteral("Hala 'A'"), 2, 3, hms(0, 1, 2, 345), today() - kMsPerDay, QString());
    // An empty slot is not stored, so only the two active slots become rows.
    slots.slot(3) = Top10Slot::empty(3);
    QVERIFY(m_store->saveTop10(QStringLiteral("Hala 'A'"), slots));
    QCOMPARE(m_fx->count(m_fx->archive->database(), QStringLiteral("select count(*) from top10")), 2);

    Top10 loaded;
    // A stale entry in slot 5 checks that loading also clears the slots that the table does not
    // fill.
    loaded.slot(5) = entry(QStringLiteral("x"), 5, 1, t(1), today(), QStringLiteral("stale"));
    QVERIFY(m_store->loadTop10(QStringLiteral("Hala 'A'"), loaded));
    for (int n = 1; n <= 2; ++n) {
        Top10Slot expected = slots.slot(n);
        // Pocitadlo is assigned by the table, so it is copied over before the comparison and only
        // checked to be positive.
        expected.Pocitadlo = loaded.slot(n).Pocitadlo;
        QVERIFY(expected.Pocitadlo > 0);
        QCOMPARE(loaded.slot(n), expected);
    }
    for (int n = 3; n <= Top10::kSlots; ++n)
        QCOMPARE(loaded.slot(n), Top10Slot::empty(n));

    // Inactive rows of the table are not loaded; an empty name loads nothing.
    QVERIFY(m_fx->archive->database().exec(QStringLiteral("update top10 set Aktivni = 'Ne' where Kara = 7")));
    QVERIFY(m_store->loadTop10(QStringLiteral("Hala 'A'"), loaded));
    // Loaded rows fill the slots from 1 in order. With kart 7 inactive, kart 3 moves up to slot 1
    // and slot 2 is left empty.
    QCOMPARE(loaded.slot(1).Kara, 3);
    QVERIFY(!loaded.slot(2).isActive());
    QVERIFY(m_store->loadTop10(QString(), loaded));
    QVERIFY(!loaded.hasActive());
}

void Top10StoreTest::saveReplacesOnlyItsTrack()
{
    seed(QStringLiteral("Hala"), 3);
    seed(QStringLiteral("Venku"), 2);
    Top10 slots;
    slots.slot(1) = entry(QStringLiteral("Hala"), 1, 9, t(20), today(), QStringLiteral("Nový"));
    QVERIFY(m_store->saveTop10(QStringLiteral("Hala"), slots));
    // Saving "Hala" replaces all of its rows with the single new one, while the two "Venku" rows
    // stay.
    QCOMPARE(table(*m_store, QStringLiteral("Hala")), QStringList { "1 9 20000 Nový" });
    QCOMPARE(table(*m_store, QStringLiteral("Venku")).size(), 2);
    QCOMPARE(m_store->tracks(), (QStringList { "Hala", "Venku" }));

    // No track name: refused, nothing deleted.
    QString error;
    QVERIFY(!m_store->saveTop10(QString(), slots, &error));
    QVERIFY(!error.isEmpty());
    // The count is still 1 "Hala" row plus 2 "Venku" rows.
    QCOMPARE(m_fx->count(m_fx->archive->database(), QStringLiteral("select count(*) from top10")), 3);
}

// Seven rows are seeded on each of two tracks so that deleting rank 4 can be checked for
// renumbering on its own track only.
void Top10StoreTest::deleteRank4Of7()
{
    seed(QStringLiteral("Hala"), 7);
    seed(QStringLiteral("Venku"), 7);
    const QList<Top10Slot> before = m_store->rows(QStringLiteral("Hala"));
    QString track;
    // The track of the deleted row is returned through the out-parameter.
    QVERIFY(m_store->deleteTop10Entry(before.at(3).Pocitadlo, &track));
    QCOMPARE(track, QStringLiteral("Hala"));

    const QList<Top10Slot> after = m_store->rows(QStringLiteral("Hala"));
    QCOMPARE(after.size(), 6);
    // Rows before the deleted one keep their position, and later rows move up one place. Their
    // ranks are renumbered to 1 through 6, while every other field stays unchanged.
    for (int i = 0; i < after.size(); ++i) {
        const Top10Slot &was = before.at(i < 3 ? i : i + 1);
        QCOMPARE(after.at(i).Poradi, i + 1);
        QCOMPARE(after.at(i).Kara, was.Kara);
        QCOMPARE(after.at(i).Jmeno, was.Jmeno);
        QCOMPARE(after.at(i).Datum, was.Datum);
        QCOMPARE(after.at(i).Cas, was.Cas);
        QCOMPARE(after.at(i).Posloupnost, was.Posloupnost);
    }
    QCOMPARE(m_store->rows(QStringLiteral("Venku")).size(), 7);
    QCOMPARE(m_store->rows(QStringLiteral("Venku")).at(3).Poradi, 4);
    // A row that is gone cannot be deleted again.
    QVERIFY(!m_store->deleteTop10Entry(before.at(3).Pocitadlo));
}

// Removing a track's only row must also remove that track from tracks().
void Top10StoreTest::deleteLastRowOfATrack()
{
    seed(QStringLiteral("Hala"), 1);
    seed(QStringLiteral("Venku"), 1);
    QVERIFY(m_store->deleteTop10Entry(m_store->rows(QStringLiteral("Hala")).at(0).Pocitadlo));
    QCOMPARE(m_store->tracks(), QStringList { "Venku" });
}

// Each row pairs a name as typed with the name that ends up stored.
void Top10StoreTest::setName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apostrophe") << "Jan O'Neill"
                                << "Jan O'Neill";
    // A TOP 10 row holds the name as the race's stored names text does.
    QTest::newRow("comma") << "Novák, Jan"
                           << "Novák Jan";
    // A lone high surrogate is dropped and the rest of the name is kept.
    QTest::newRow("half an emoji") << QString(QStringLiteral("Eva ") + QChar(0xD83C)) << "Eva ";
}

void Top10StoreTest::setName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    seed(QStringLiteral("Hala"), 2);
    // The second row is renamed, so the check on the first row shows that only one row changed.
    const int counter = m_store->rows(QStringLiteral("Hala")).at(1).Pocitadlo;
    QVERIFY(m_store->setTop10Name(name, counter));
    QCOMPARE(m_store->rows(QStringLiteral("Hala")).at(1).Jmeno, expected);
    QCOMPARE(m_store->rows(QStringLiteral("Hala")).at(0).Jmeno, QStringLiteral("Jezdec 1"));
    // A counter with no row makes the rename fail.
    QVERIFY(!m_store->setTop10Name(QStringLiteral("nikdo"), 9999));

    // The merge after a race writes the names it took from the race the same way.
    Top10 slots;
    slots.slot(1) = entry(QStringLiteral("Hala"), 1, 7, t(29, 999), today(), name);
    QVERIFY(m_store->saveTop10(QStringLiteral("Hala"), slots));
    QCOMPARE(m_store->rows(QStringLiteral("Hala")).at(0).Jmeno, expected);
}

void Top10StoreTest::mergeDropsAnOldSlotPastThePeriod()
{
    Top10 old;
    const DateTimeMs now = Clock::now();
    old.slot(1) = entry(QStringLiteral("Hala"), 1, 5, t(30), now - 10 * kMsPerDay, QStringLiteral("A"));
    old.slot(2) = entry(QStringLiteral("Hala"), 2, 6, t(31), now - 95 * kMsPerDay, QStringLiteral("B"));
    old.slot(3) = entry(QStringLiteral("Hala"), 3, 7, t(32), now - 89 * kMsPerDay, QStringLiteral("C"));
    QVERIFY(m_store->saveTop10(QStringLiteral("Hala"), old));

    Top10Services services(*m_store);
    services.loadTop10(QStringLiteral("Hala"));
    RaceState race = StoreFixture::race(now, 4);
    RaceData data;
    data.setLap(1, 9, t(31, 500));
    data.DriverName[9] = QStringLiteral("Eva");
    QVERIFY(services.mergeTop10(race, data, t(10), 90));
    QCOMPARE(table(*m_store, QStringLiteral("Hala")), (QStringList { "1 5 30000 A", "2 9 31500 Eva", "3 7 32000 C" }));
    const Top10Slot stored = m_store->rows(QStringLiteral("Hala")).at(1);
    // Posloupnost comes from the race, which StoreFixture::race builds here with 4.
    QCOMPARE(stored.Posloupnost, 4);
    QCOMPARE(stored.Datum, dateOnly(now)); // the table keeps the day
    QCOMPARE(services.entries().slot(2).Datum, now);
}

// Both entries are from now, so only the limit can drop one. A 30 s time is below the new 31 s
// limit, and 33 s and 35 s are not.
void Top10StoreTest::raisedLimitDropsAnEntryAtTheNextMerge()
{
    Top10 old;
    const DateTimeMs now = Clock::now();
    old.slot(1) = entry(QStringLiteral("Hala"), 1, 5, t(30), now, QStringLiteral("A"));
    old.slot(2) = entry(QStringLiteral("Hala"), 2, 6, t(33), now, QStringLiteral("B"));
    QVERIFY(m_store->saveTop10(QStringLiteral("Hala"), old));

    Top10Services services(*m_store);
    services.loadTop10(QStringLiteral("Hala"));
    // The limit is raised to 0:31: the rows stay until the next merge.
    QCOMPARE(table(*m_store, QStringLiteral("Hala")).size(), 2);
    RaceData data;
    data.setLap(1, 9, t(35));
    QVERIFY(services.mergeTop10(StoreFixture::race(now, 2), data, t(31), 90));
    // A is gone, B moves up to rank 1, and the new unnamed 35 s lap takes rank 2.
    QCOMPARE(table(*m_store, QStringLiteral("Hala")), (QStringList { "1 6 33000 B", "2 9 35000 " }));
}

// The rename and the delete go through the store, and tableEdited tells the services that the
// track changed. The merge must then work from the edited table, not from the slots loaded at
// START.
void Top10StoreTest::editsOnThePageSurviveTheNextMerge()
{
    seed(QStringLiteral("Hala"), 5);
    Top10Services services(*m_store);
    services.loadTop10(QStringLiteral("Hala")); // at START
    // During the race the operator renames rank 1 and deletes rank 2 on the TOP 10 page.
    const QList<Top10Slot> rows = m_store->rows(QStringLiteral("Hala"));
    QVERIFY(m_store->setTop10Name(QStringLiteral("Petr"), rows.at(0).Pocitadlo));
    services.tableEdited(QStringLiteral("Hala"));
    QVERIFY(m_store->deleteTop10Entry(rows.at(1).Pocitadlo));
    services.tableEdited(QStringLiteral("Hala"));

    RaceData data;
    data.setLap(1, 40, t(50));
    QVERIFY(services.mergeTop10(StoreFixture::race(Clock::now(), 3), data, t(10), 90));
    const QStringList after = table(*m_store, QStringLiteral("Hala"));
    // Five rows remain: the four seeded rows left after the delete plus the new 50 s lap.
    QCOMPARE(after.size(), 5);
    QCOMPARE(after.at(0), QStringLiteral("1 1 30001 Petr"));
    QVERIFY(!after.join(u'|').contains(QStringLiteral("Jezdec 2")));
}

// The services hold "Venku", but the merge must load and update the race's track, "Hala", and
// leave "Venku" alone.
void Top10StoreTest::mergeLoadsTheRaceTrackWhenTheSlotsHoldAnother()
{
    seed(QStringLiteral("Hala"), 3);
    seed(QStringLiteral("Venku"), 2);
    Top10Services services(*m_store);
    services.loadTop10(QStringLiteral("Venku"));
    RaceData data;
    data.setLap(1, 40, t(29));
    QVERIFY(services.mergeTop10(StoreFixture::race(Clock::now(), 3), data, t(10), 90)); // on "Hala"
    QCOMPARE(table(*m_store, QStringLiteral("Hala")).size(), 4);
    // The new 29 s lap beats every seeded time of about 30 s, so it takes rank 1.
    QCOMPARE(table(*m_store, QStringLiteral("Hala")).at(0), QStringLiteral("1 40 29000 "));
    QCOMPARE(table(*m_store, QStringLiteral("Venku")).size(), 2);
    QCOMPARE(services.loadedTrack(), QStringLiteral("Hala"));
}

// The trigger aborts every insert. The merge must fail with the trigger's message, and the track's
// two rows must still be there afterwards.
void Top10StoreTest::failedSaveKeepsTheRows()
{
    seed(QStringLiteral("Hala"), 2);
    Top10Services services(*m_store);
    services.loadTop10(QStringLiteral("Hala"));
    // A trigger makes every insert fail: the delete of the track's rows must not stay.
    QVERIFY(m_fx->archive->database().exec(QStringLiteral("create trigger refuse before insert on top10 begin "
                                                          "select raise(abort, 'disk full'); end")));
    RaceData data;
    data.setLap(1, 40, t(29));
    QVERIFY(!services.mergeTop10(StoreFixture::race(Clock::now(), 3), data, t(10), 90));
    QVERIFY(services.lastError().contains(QStringLiteral("disk full")));
    QCOMPARE(table(*m_store, QStringLiteral("Hala")).size(), 2);
}

// The guiless main runs these cases without a widget application.
QTEST_GUILESS_MAIN(Top10StoreTest)
#include "tst_top10store.moc"
