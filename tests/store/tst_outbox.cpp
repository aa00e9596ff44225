// The central archive's outbox in the local archive: written in the transaction of every change
// of a stored race, or not at all.

#include "race/racedata.h"
#include "race/racestate.h"
#include "store/centraloutbox.h"
#include "store/racearchive.h"
#include "store/storefixture.h"
#include "store/tablenames.h"

#include <QTest>

#include <memory>

using namespace lapora;

namespace {

bool store(StoreFixture &f, const RaceState &race, QString *error = nullptr)
{
    auto data = std::make_unique<RaceData>();
    StoreFixture::drive(*data, 1, 3);
    StoreFixture::drive(*data, 2, 3);
    return f.archive->saveRace(
        TableNames::monthTableName(race.RaceDate), race, *data, {}, SaveRaceExtras(), nullptr, error);
}

} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every store and every names edit raises the revision; the race keeps its place in the
    // outbox; a removal of an older revision leaves the newer one waiting.
    void changesRaiseTheRevision()
    {
        StoreFixture f;
        StoreDatabase &db = f.archive->database();
        const RaceState first = StoreFixture::race(StoreFixture::at(2026, 12, 1, 10, 0), 1);
        const RaceState second = StoreFixture::race(StoreFixture::at(2026, 12, 1, 10, 20), 2);
        QVERIFY(store(f, first));
        QVERIFY(store(f, second));
        QVERIFY(store(f, first)); // stored again (rebuilt)
        QList<CentralOutbox::Entry> pending = CentralOutbox::pending(db, 10);
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.at(0).raceId, first.RaceId);
        QCOMPARE(pending.at(0).revision, 2);
        QCOMPARE(pending.at(1).raceId, second.RaceId);
        QCOMPARE(pending.at(1).revision, 1);

        QVERIFY(f.archive->updateStoredDriverNames(second.RaceId, QString(99, u','), nullptr));
        pending = CentralOutbox::pending(db, 10);
        QCOMPARE(pending.at(1).revision, 2);

        // The server confirmed revision 1 of the second race while its names were edited.
        QVERIFY(CentralOutbox::remove(db, second.RaceId, 1));
        QCOMPARE(CentralOutbox::pendingCount(db), 2);
        QVERIFY(CentralOutbox::remove(db, second.RaceId, 2));
        QCOMPARE(CentralOutbox::pendingCount(db), 1);

        // Names of a race that is not stored: nothing to send.
        QVERIFY(f.archive->updateStoredDriverNames(QStringLiteral("2612011200"), QString(99, u','), nullptr));
        QCOMPARE(CentralOutbox::pendingCount(db), 1);
    }

    // The outbox refuses the row: the race is not stored either (and is tried again by the
    // caller, as any failed store). Stored always means queued.
    void storeAndOutboxAreOneTransaction()
    {
        StoreFixture f;
        StoreDatabase &db = f.archive->database();
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON central_outbox "
                                       "BEGIN SELECT RAISE(ABORT, 'outbox refused'); END")));
        const RaceState race = StoreFixture::race(StoreFixture::at(2026, 12, 2, 9, 0), 1);
        QString error;
        QVERIFY(!store(f, race, &error));
        QVERIFY2(error.contains(QLatin1String("outbox refused")), qPrintable(error));
        QVERIFY(!f.archive->raceExists(race.RaceId, TableNames::monthTableName(race.RaceDate)));
        QCOMPARE(f.count(db, QStringLiteral("SELECT COUNT(*) FROM central_revisions")), 0);

        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER refuse")));
        QVERIFY(store(f, race, &error));
        QCOMPARE(CentralOutbox::pending(db, 10).value(0).revision, 1);
    }

    // The identity is made once, at the first start, and kept by every later opening.
    void identityIsKeptAcrossStarts()
    {
        StoreFixture f;
        const QString id = CentralOutbox::installationId(f.archive->database());
        QCOMPARE(id.size(), 36);
        f.archive->close();
        QVERIFY(f.archive->open());
        QCOMPARE(CentralOutbox::installationId(f.archive->database()), id);
        StoreFixture other;
        QVERIFY(CentralOutbox::installationId(other.archive->database()) != id);
    }

    // The whole archive: races of every month table, oldest first; the test row of the
    // database test stays out; a race already waiting keeps its place and revision.
    void wholeArchiveQueuesEveryStoredRace()
    {
        StoreFixture f;
        StoreDatabase &db = f.archive->database();
        const RaceState november = StoreFixture::race(StoreFixture::at(2026, 11, 30, 20, 0), 1);
        const RaceState december = StoreFixture::race(StoreFixture::at(2026, 12, 3, 9, 0), 1);
        QVERIFY(store(f, december));
        QVERIFY(store(f, december));
        QVERIFY(store(f, november));
        QVERIFY(db.exec(QStringLiteral("DELETE FROM central_outbox WHERE Cislo = ?"), { november.RaceId }));
        QVERIFY(f.archive->testDatabase(StoreFixture::at(2026, 12, 3)));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO data2612 (Cislo) VALUES ('TEST')")));

        QCOMPARE(CentralOutbox::queueWholeArchive(db), 2);
        const QList<CentralOutbox::Entry> pending = CentralOutbox::pending(db, 10);
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending.at(0).raceId, december.RaceId);
        QCOMPARE(pending.at(0).revision, 2);
        QCOMPARE(pending.at(1).raceId, november.RaceId);
        QCOMPARE(pending.at(1).revision, 1);
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
