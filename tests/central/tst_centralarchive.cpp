// The upload of stored races to the central archive, against a real PostgreSQL started by the
// test command: exactly once, in order, across failures and kills, revisions, identities, and
// an older schema upgraded in place.

#include "central/centralconnection.h"
#include "central/centralconninfo.h"
#include "central/centralschema.h"
#include "central/centralupload.h"
#include "central/centraluploader.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "store/centraloutbox.h"
#include "store/racearchive.h"
#include "store/storefixture.h"
#include "store/tablenames.h"
#include "support/pgcluster.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace lapora;

namespace {

// Stores a race of `karts` karts with `laps` laps each in the fixture's archive; kart k is
// driven by "Řidič k" (kart 2: "Jan Novák").
RaceState storeRace(StoreFixture &f, DateTimeMs start, int number, int karts = 3, int laps = 4)
{
    // The header comes from the fixture for this start and number; the RaceData holds each kart's
    // laps and driver name.
    RaceState race = StoreFixture::race(start, number);
    auto data = std::make_unique<RaceData>();
    for (int kart = 1; kart <= karts; ++kart) {
        // The last kart drives one lap fewer, e.g. karts 3 and laps 4 give 4, 4 and 3 laps, which
        // the upload cases count on the server.
        StoreFixture::drive(*data, kart, laps - (kart == karts ? 1 : 0));
        data->DriverName[kart] = kart == 2 ? QStringLiteral("Jan Novák") : QStringLiteral("Řidič %1").arg(kart);
    }
    SaveRaceExtras extras;
    // Arrives on the server as price 123.4500, so four decimal places are kept.
    extras.priceUnits = 1234500;
    extras.currency = QStringLiteral("Kč");
    extras.version = QStringLiteral("1.0.0");
    extras.savedAt = race.EndTime;
    QList<PitEvent> pits;
    // One PIT visit of kart 1, in at 12:05:00 and out 30 s later, which raceIsUploadedExactlyOnce
    // reads back from lapora_pits.
    PitEvent pit;
    pit.kart = 1;
    pit.direction = QStringLiteral("IN");
    pit.visitNumber = 1;
    pit.entryTime = hms(12, 5, 0);
    pit.exitTime = hms(12, 5, 30);
    pit.lapsSoFar = 2;
    pit.status = QStringLiteral("OK");
    pit.ramp = 2;
    pits.append(pit);
    QString error;
    // Saved into the month table for the race date; a failed save aborts the whole test process
    // through qFatal, not just the one case.
    if (!f.archive->saveRace(TableNames::monthTableName(race.RaceDate), race, *data, pits, extras, nullptr, &error))
        qFatal("storing a test race failed: %s", qPrintable(error));
    return race;
}

// A database of the test cluster for one test case, and a connection to it as the uploader's.
struct CentralFixture {
    // Name of a fresh database on the test cluster, dropped again in the destructor.
    QString database;
    CentralConnection server;

    // Failure to create or connect is fatal to the process, because no case can run without the
    // database.
    CentralFixture()
    {
        QString error;
        database = TestPgCluster::createDatabase(&error);
        if (database.isEmpty())
            qFatal("creating a test database failed: %s", qPrintable(error));
        if (!server.open(conninfo(), &error))
            qFatal("connecting to the test database failed: %s", qPrintable(error));
    }
    ~CentralFixture()
    {
        // The connection is closed before the drop, as PostgreSQL refuses to drop a database that
        // still has open sessions.
        server.close();
        TestPgCluster::dropDatabase(database);
    }
    QString conninfo() const { return TestPgCluster::conninfo(database); }
    // Returns the single result of sql as text; count converts it with toInt, so an empty result
    // counts as 0.
    QString value(const QString &sql) const { return TestPgCluster::scalar(database, sql); }
    int count(const QString &sql) const { return value(sql).toInt(); }
};

// The installation id comes from the local archive's database, so two fixtures give two ids; the
// default track code matches the one settingsFor uses.
CentralUpload::Identity identityOf(StoreFixture &f, const QString &track = QStringLiteral("HALA1"))
{
    return { CentralOutbox::installationId(f.archive->database()), track, QStringLiteral("Hala Brno"),
        QStringLiteral("1.0.0") };
}

bool prepare(CentralFixture &c, CentralUpload &upload)
{
    QString error;
    // The schema upgrade runs first and registration only if it succeeded; either failure prints
    // the error and returns false.
    if (!CentralSchema::upgrade(c.server.database(), &error) || !upload.registerInstallation(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

int sendAll(CentralUpload &upload)
{
    bool failed = false;
    QString error;
    // Sends up to 1000 pending races and returns how many went, or -1 when the pass failed, so a
    // comparison with any count fails visibly.
    const int sent = upload.sendPending(1000, &failed, &error);
    if (failed)
        qWarning("upload failed: %s", qPrintable(error));
    return failed ? -1 : sent;
}

CentralArchiveSettings settingsFor(const QString &conninfo)
{
    CentralArchiveSettings s;
    // Turns the central archive on with the given connection string and the same track code and
    // name as identityOf.
    s.ch_central = true;
    s.ed_central_conninfo = conninfo;
    s.ed_track_code = QStringLiteral("HALA1");
    s.ed_track_name = QStringLiteral("Hala Brno");
    return s;
}

// A port on 127.0.0.1 where nothing listens.
QString closedPort()
{
    // Listens on a free port chosen by the system and closes it again, so connecting there is
    // refused unless another program takes that port meanwhile.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QString::number(port);
}

} // namespace

class TestCentralArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every case needs the cluster; without it the run fails once here with the reason.
    void initTestCase()
    {
        QString why;
        if (!TestPgCluster::available(&why))
            QFAIL(qPrintable(why));
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("problem"); // a part of the refusal, empty when accepted
        // Accepted: the keyword form, a service name and a URI. Refused: blank text, a password in
        // either form, with the ~/.pgpass hint, and text that cannot be parsed.
        QTest::newRow("keywords") << "host=db.example.cz dbname=lapora user=trat1 sslmode=verify-full"
                                  << "";
        QTest::newRow("service") << "service=lapora"
                                 << "";
        QTest::newRow("uri") << "postgresql://trat1@db.example.cz:5433/lapora?sslmode=require"
                             << "";
        QTest::newRow("empty") << "  "
                               << "není zadáno";
        QTest::newRow("password keyword") << "host=db dbname=lapora password=tajne"
                                          << "~/.pgpass";
        QTest::newRow("password in uri") << "postgresql://trat1:tajne@db/lapora"
                                         << "~/.pgpass";
        QTest::newRow("unknown keyword") << "host=db colour=red"
                                         << "nelze přečíst";
        QTest::newRow("unterminated quote") << "host='db"
                                            << "nelze přečíst";
    }
    void connectionStrings()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, problem);
        // problem returns an empty string for an accepted string; a refusal is matched by part of
        // its text, ignoring case.
        const QString said = CentralConnInfo::problem(conninfo);
        if (problem.isEmpty())
            QVERIFY2(said.isEmpty(), qPrintable(said));
        else
            QVERIFY2(said.contains(problem, Qt::CaseInsensitive), qPrintable(said));
    }

    // Stored once, uploaded once: a second pass and a whole-archive resend leave one copy, and
    // the server's copy holds the race as stored (header, karts with results, laps, PIT).
    void raceIsUploadedExactlyOnce()
    {
        // Storing one race leaves exactly one outbox row.
        StoreFixture f;
        CentralFixture c;
        const RaceState race = storeRace(f, StoreFixture::at(2026, 12, 5, 12, 0), 7);
        QCOMPARE(CentralOutbox::pendingCount(f.archive->database()), 1);

        CentralUpload upload(*f.archive, c.server, identityOf(f));
        QVERIFY(prepare(c, upload));
        // The first pass sends the race and empties the outbox; the second finds nothing.
        QCOMPARE(sendAll(upload), 1);
        QCOMPARE(CentralOutbox::pendingCount(f.archive->database()), 0);
        QCOMPARE(sendAll(upload), 0);
        // queueWholeArchive puts the one stored race back in the outbox; it is sent again, yet the
        // server keeps a single row.
        QCOMPARE(CentralOutbox::queueWholeArchive(f.archive->database()), 1);
        QCOMPARE(sendAll(upload), 1); // sent again, the server keeps its copy
        QCOMPARE(CentralOutbox::pendingCount(f.archive->database()), 0);

        QCOMPARE(c.count("SELECT count(*) FROM lapora_races"), 1);
        // A race never edited is at revision 1; the server row carries the track code and the
        // local race id.
        QCOMPARE(c.value("SELECT track_code || '/' || race_id || '/' || revision || '/' || race_number "
                         "FROM lapora_races"),
            QStringLiteral("HALA1/%1/1/7").arg(race.RaceId));
        // The end time keeps its fractional second, and the price units come back with four
        // decimals.
        QCOMPARE(c.value("SELECT race_date || ' ' || start_at || ' ' || end_at || ' ' || price || ' ' || currency "
                         "FROM lapora_races"),
            QStringLiteral("2026-12-05 2026-12-05 12:00:00 2026-12-05 12:11:02.5 123.4500 Kč"));
        // Karts 1 and 2 drove 4 laps, kart 3 three: kart 1 is first (its laps are the shortest).
        QCOMPARE(c.value("SELECT string_agg(kart || ':' || position || ':' || laps || ':' || best_lap_ms || ':' "
                         "|| best_lap, ' ' ORDER BY position) FROM lapora_karts"),
            QStringLiteral("1:1:4:30002:1 2:2:4:30003:1 3:3:3:30004:1"));
        // driver_search holds the stored name in lower case without diacritics, as the expected
        // value shows.
        QCOMPARE(c.value("SELECT driver_name || '/' || driver_search FROM lapora_karts WHERE kart = 2"),
            QStringLiteral("Jan Novák/jan novak"));
        // 4 + 4 + 3 laps and each kart's zero lap.
        QCOMPARE(c.count("SELECT count(*) FROM lapora_laps"), 14);
        // Kart 2's third lap took 30005 ms, from the fixture's lap times.
        QCOMPARE(c.value("SELECT lap_ms FROM lapora_laps WHERE kart = 2 AND lap = 3"), QStringLiteral("30005"));
        // The PIT row keeps the kart and the entry and exit times from storeRace.
        QCOMPARE(c.value("SELECT kart || ' ' || entry_time || ' ' || exit_time FROM lapora_pits"),
            QStringLiteral("1 12:05:00 12:05:30"));
    }

    // The server is down while three races are stored; when it comes back, the uploader's
    // thread sends all three, in the order they were stored.
    void serverDownThenBack()
    {
        StoreFixture f;
        CentralFixture c;
        // The uploader opens the archive under the fixture's data2 folder; its state changes
        // asynchronously, so it is polled with the QTRY macros.
        CentralUploader uploader(f.dir.path() + QStringLiteral("/data2"));
        QSignalSpy states(&uploader, &CentralUploader::stateChanged);
        // A closed port gives a refused connection, reported as Failed with the refusal in reason.
        uploader.configure(settingsFor(QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=y").arg(closedPort())));
        QTRY_VERIFY_WITH_TIMEOUT(uploader.state().kind == CentralState::Kind::Failed, 10000);
        QVERIFY2(uploader.state().reason.contains(QLatin1String("refused"), Qt::CaseInsensitive),
            qPrintable(uploader.state().reason));

        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            // Races start at 10:00, 10:10 and 10:20 with numbers 1 to 3; each store is followed by
            // wake, and pending must reach 3 while the server is still unreachable.
            ids.append(storeRace(f, StoreFixture::at(2026, 12, 6, 10, 10 * i), i + 1).RaceId);
            uploader.wake();
        }
        QTRY_COMPARE_WITH_TIMEOUT(uploader.state().pending, 3, 10000);
        QCOMPARE(uploader.state().kind, CentralState::Kind::Failed);
        // The state text reports how many races are waiting.
        QVERIFY(uploader.state().text().contains(QStringLiteral("čeká 3 závody")));

        // Reconfiguring with a working connection string alone is enough for the uploader to send
        // the backlog.
        uploader.configure(settingsFor(c.conninfo()));
        QTRY_VERIFY_WITH_TIMEOUT(uploader.state().kind == CentralState::Kind::Sent, 20000);
        QCOMPARE(uploader.state().text(), QStringLiteral("odesláno"));
        // Ordered by the server's race_key, the ids must come out in the order they were stored.
        QCOMPARE(c.value("SELECT string_agg(race_id, ',' ORDER BY race_key) FROM lapora_races"), ids.join(u','));
        QCOMPARE(CentralOutbox::pendingCount(f.archive->database()), 0);
        // The uploader reports the same installation id that the local archive holds.
        QCOMPARE(uploader.installationId(), CentralOutbox::installationId(f.archive->database()));
    }

    // Killed after the server's commit and before the outbox row went: the race is sent again
    // at the next start and the server still holds one copy of it.
    void killBetweenCommitAndOutbox()
    {
        StoreFixture f;
        CentralFixture c;
        storeRace(f, StoreFixture::at(2026, 12, 7, 18, 0), 1);
        {
            // dying stops after the server commit and before the outbox row is removed; leaving
            // the block ends it the way a killed program would.
            CentralUpload dying(*f.archive, c.server, identityOf(f));
            QVERIFY(prepare(c, dying));
            dying.setStopAfterServerCommit(true);
            // sendAll still counts 1 sent, yet the outbox keeps the row while the server holds one
            // race.
            QCOMPARE(sendAll(dying), 1);
        }
        QCOMPARE(CentralOutbox::pendingCount(f.archive->database()), 1);
        QCOMPARE(c.count("SELECT count(*) FROM lapora_races"), 1);

        CentralUpload next(*f.archive, c.server, identityOf(f));
        QVERIFY(prepare(c, next));
        const QList<CentralOutbox::Entry> entries = CentralOutbox::pending(f.archive->database(), 10);
        QCOMPARE(entries.size(), 1);
        // Resending finds the race already on the server: AlreadyThere, the outbox row is removed,
        // and neither races nor laps are doubled.
        QCOMPARE(next.send(entries.first()), CentralUpload::Result::AlreadyThere);
        QCOMPARE(CentralOutbox::pendingCount(f.archive->database()), 0);
        QCOMPARE(c.count("SELECT count(*) FROM lapora_races"), 1);
        QCOMPARE(c.count("SELECT count(*) FROM lapora_laps"), 14);
    }

    // Names edited in a stored race: a higher revision that replaces the server's row; an older
    // revision arriving late never replaces a newer one.
    void revisions()
    {
        StoreFixture f;
        CentralFixture c;
        const RaceState race = storeRace(f, StoreFixture::at(2026, 12, 8, 15, 30), 3);
        CentralUpload upload(*f.archive, c.server, identityOf(f));
        QVERIFY(prepare(c, upload));
        QCOMPARE(sendAll(upload), 1);

        // Joined with commas plus one trailing comma; index 0 is kart 1, as the comparison below
        // shows.
        QStringList names(99, QString());
        names[0] = QStringLiteral("Petr Malý");
        names[1] = QStringLiteral("Eva Nová");
        // The apostrophe must reach the server unchanged.
        names[2] = QStringLiteral("Jiří O'Neill");
        // Editing the names of a stored race queues it again with revision 2.
        QVERIFY(f.archive->updateStoredDriverNames(race.RaceId, names.join(u',') + u',', nullptr));
        const QList<CentralOutbox::Entry> pending = CentralOutbox::pending(f.archive->database(), 10);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().revision, 2);
        QCOMPARE(sendAll(upload), 1);
        // Revision 2 replaces the server row and its names, while the lap count stays 14 rather
        // than doubling.
        QCOMPARE(c.value("SELECT revision FROM lapora_races"), QStringLiteral("2"));
        QCOMPARE(c.value("SELECT string_agg(driver_name, ',' ORDER BY kart) FROM lapora_karts"),
            QStringLiteral("Petr Malý,Eva Nová,Jiří O'Neill"));
        QCOMPARE(c.count("SELECT count(*) FROM lapora_laps"), 14);

        // Revision 1 again (a copy of an old outbox, say): refused, the outbox row goes.
        QCOMPARE(upload.send({ 0, race.RaceId, 1 }), CentralUpload::Result::AlreadyThere);
        QCOMPARE(c.value("SELECT revision FROM lapora_races"), QStringLiteral("2"));
        QCOMPARE(c.value("SELECT driver_name FROM lapora_karts WHERE kart = 1"), QStringLiteral("Petr Malý"));
        QCOMPARE(c.count("SELECT count(*) FROM lapora_races"), 1);
    }

    // Two track PCs both have race 2612091400: two rows, each with its own laps.
    void installationsStayApart()
    {
        StoreFixture first, second;
        CentralFixture c;
        // Same start and number give the same RaceId in both archives; the first has 3 karts of 4
        // laps, the second 2 karts of 6.
        const RaceState a = storeRace(first, StoreFixture::at(2026, 12, 9, 14, 0), 1, 3, 4);
        const RaceState b = storeRace(second, StoreFixture::at(2026, 12, 9, 14, 0), 1, 2, 6);
        QCOMPARE(a.RaceId, b.RaceId);
        // Each fixture is its own archive with its own installation id.
        QVERIFY(CentralOutbox::installationId(first.archive->database())
            != CentralOutbox::installationId(second.archive->database()));

        CentralUpload one(*first.archive, c.server, identityOf(first, QStringLiteral("BRNO")));
        CentralUpload two(*second.archive, c.server, identityOf(second, QStringLiteral("PRAHA")));
        QVERIFY(prepare(c, one));
        QVERIFY(prepare(c, two));
        QCOMPARE(sendAll(one), 1);
        QCOMPARE(sendAll(two), 1);
        // The two server rows share the race id and differ by track code.
        QCOMPARE(c.value("SELECT string_agg(track_code || ':' || race_id, ' ' ORDER BY track_code) FROM lapora_races"),
            QStringLiteral("BRNO:%1 PRAHA:%1").arg(a.RaceId));
        // Laps per race, zero laps included: 4 + 4 + 3 + 3 = 14 for the first, 6 + 5 + 2 = 13 for
        // the second.
        QCOMPARE(c.value("SELECT string_agg(r.track_code || '=' || n, ' ' ORDER BY r.track_code) FROM lapora_races r "
                         "JOIN (SELECT race_key, count(*) n FROM lapora_laps GROUP BY race_key) l USING (race_key)"),
            QStringLiteral("BRNO=14 PRAHA=13"));
        // Each upload registered its own installation.
        QCOMPARE(c.count("SELECT count(*) FROM lapora_installations"), 2);
    }

    // An archive made by a console that knew only the first schema file: the next console
    // brings it up to date on connect, keeps what it holds, and uses the new table.
    void olderSchemaIsUpgraded()
    {
        // At least two schema versions are needed for an upgrade to happen.
        QVERIFY(CentralSchema::latestVersion() >= 2);
        StoreFixture f;
        CentralFixture c;
        QString error;
        // The third argument stops the upgrade at version 1.
        QVERIFY2(CentralSchema::upgrade(c.server.database(), &error, 1), qPrintable(error));
        QCOMPARE(CentralSchema::currentVersion(c.server.database()), 1);
        storeRace(f, StoreFixture::at(2026, 12, 10, 9, 0), 1);
        CentralUpload old(*f.archive, c.server, identityOf(f));
        QVERIFY(old.registerInstallation(&error));
        QCOMPARE(sendAll(old), 1);
        // Version 1 has no lapora_top10 table; to_regclass returns NULL for a table that does not
        // exist.
        QCOMPARE(c.value("SELECT to_regclass('lapora_top10') IS NULL"), QStringLiteral("true"));

        // A local top10 row written with the local column names, for the uploader to carry over.
        QVERIFY(f.archive->createTop10Table(&error));
        QVERIFY(f.archive->database().exec(
            QStringLiteral("INSERT INTO top10 (Trat, Datum, Aktivni, Poradi, Posloupnost, Adresa, Kara, Cas, Jmeno) "
                           "VALUES ('Hala', '2026-12-10', 'Ano', 1, 1, 0, 2, '00:00:30.003', 'Jan Novák')"),
            {}, &error));
        CentralUploader uploader(f.dir.path() + QStringLiteral("/data2"));
        // Through the uploader the schema must reach the latest version and the pending work must
        // be sent.
        uploader.configure(settingsFor(c.conninfo()));
        QTRY_VERIFY_WITH_TIMEOUT(uploader.state().kind == CentralState::Kind::Sent, 20000);
        QCOMPARE(CentralSchema::currentVersion(c.server.database()), CentralSchema::latestVersion());
        // Still one race: the upgrade kept the row sent under version 1.
        QCOMPARE(c.count("SELECT count(*) FROM lapora_races"), 1);
        // The row arrives with kart 2 from Kara and the time 00:00:30.003 as 30003 ms.
        QCOMPARE(c.value("SELECT kart || ' ' || lap_ms || ' ' || driver_name FROM lapora_top10"),
            QStringLiteral("2 30003 Jan Novák"));
    }

    // A wrong password, a host where nothing listens, a track without a code: a clear state,
    // and the race waits in the outbox for a better moment.
    void failuresLoseNothing_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("trackCode");
        QTest::addColumn<QString>("reason");
        // The placeholders are replaced in the test: %PASSFILE% by a password file for the role,
        // %CLOSED% by a port where nothing listens.
        QTest::newRow("wrong password") << "user=lapora_trat passfile=%PASSFILE%"
                                        << "HALA1"
                                        << "password authentication failed";
        QTest::newRow("nothing listens") << "host=127.0.0.1 port=%CLOSED% dbname=x user=y"
                                         << "HALA1"
                                         << "refused";
        // An empty track code with a working connection string is refused before anything reaches
        // the server.
        QTest::newRow("no track code") << ""
                                       << ""
                                       << "Není zadán kód trati";
        // A password inside the string is refused with the ~/.pgpass hint.
        QTest::newRow("password in the string") << "password=abc"
                                                << "HALA1"
                                                << "~/.pgpass";
    }
    void failuresLoseNothing()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, trackCode);
        QFETCH(QString, reason);
        StoreFixture f;
        CentralFixture c;
        QTemporaryDir passDir;
        const QString passFile = passDir.filePath(QStringLiteral("pgpass"));
        {
            QFile file(passFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file's password for lapora_trat differs from the one the role is created with
            // below, so that login fails.
            file.write(QStringLiteral("127.0.0.1:%1:*:lapora_trat:spatne-heslo\n").arg(TestPgCluster::port()).toUtf8());
            // Owner-only permissions, because libpq ignores a password file that others can read.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QString error;
        // Roles belong to the whole cluster, not to one database, so one left by an earlier run is
        // dropped first.
        TestPgCluster::exec(c.database, "DROP ROLE IF EXISTS lapora_trat");
        QVERIFY2(TestPgCluster::exec(c.database, "CREATE ROLE lapora_trat LOGIN PASSWORD 'spravne-heslo'", &error),
            qPrintable(error));
        const QString text
            = conninfo.replace(QLatin1String("%PASSFILE%"), passFile).replace(QLatin1String("%CLOSED%"), closedPort());
        // The case's text comes after the fixture's connection string, so the case's user, host or
        // port follow the fixture's.
        CentralArchiveSettings settings = settingsFor(c.conninfo() + u' ' + text);
        settings.ed_track_code = trackCode;

        storeRace(f, StoreFixture::at(2026, 12, 11, 16, 0), 1);
        CentralUploader uploader(f.dir.path() + QStringLiteral("/data2"));
        uploader.configure(settings);
        // Every case must end Failed with its reason, a state text with the fixed prefix, the race
        // still pending and a retry scheduled.
        QTRY_VERIFY_WITH_TIMEOUT(uploader.state().kind == CentralState::Kind::Failed, 15000);
        QVERIFY2(uploader.state().reason.contains(reason, Qt::CaseInsensitive), qPrintable(uploader.state().reason));
        QVERIFY(uploader.state().text().startsWith(QLatin1String("nelze odeslat: ")));
        QCOMPARE(uploader.state().pending, 1);
        QVERIFY(uploader.state().retryInSeconds > 0);
        QCOMPARE(CentralOutbox::pendingCount(f.archive->database()), 1);
        // Nothing reached the server: not even the schema.
        QCOMPARE(c.count("SELECT count(*) FROM pg_tables WHERE tablename = 'lapora_races'"), 0);
        // Removes the cluster-wide role again.
        TestPgCluster::exec(c.database, "DROP ROLE IF EXISTS lapora_trat");
    }

    // "Test spojení": the server's version and the archive's state, or the reason.
    void testConnection()
    {
        StoreFixture f;
        CentralFixture c;
        CentralUploader uploader(f.dir.path() + QStringLiteral("/data2"));
        QSignalSpy tested(&uploader, &CentralUploader::connectionTested);
        // The result arrives as connectionTested with a success flag and a text; the first test is
        // against the fresh database.
        uploader.testConnection(c.conninfo());
        QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, 10000);
        QCOMPARE(tested.at(0).at(0).toBool(), true);
        QVERIFY2(tested.at(0).at(1).toString().contains(QLatin1String("PostgreSQL")),
            qPrintable(tested.at(0).at(1).toString()));
        // The text also reports the state of the archive on an empty database.
        QVERIFY(tested.at(0).at(1).toString().contains(QStringLiteral("prázdný")));

        // A closed port gives false and a text with the failure prefix.
        uploader.testConnection(QStringLiteral("host=127.0.0.1 port=%1 dbname=x").arg(closedPort()));
        QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 2, 10000);
        QCOMPARE(tested.at(1).at(0).toBool(), false);
        QVERIFY(tested.at(1).at(1).toString().startsWith(QStringLiteral("Spojení se nepodařilo: ")));
    }

    // "Odeslat celý archiv": races stored before the outbox existed (rows written by an older
    // program) are queued with revision 1 and arrive; the gauge counts them down.
    void wholeArchive()
    {
        StoreFixture f;
        CentralFixture c;
        // Four races on four days, each with number 1.
        for (int i = 0; i < 4; ++i)
            storeRace(f, StoreFixture::at(2026, 11, 20 + i, 11, 0), 1);
        QString error;
        // Emptying the outbox and the revisions makes the races look as if they were stored before
        // the outbox existed.
        QVERIFY(f.archive->database().exec(QStringLiteral("DELETE FROM central_outbox"), {}, &error));
        QVERIFY(f.archive->database().exec(QStringLiteral("DELETE FROM central_revisions"), {}, &error));

        CentralUploader uploader(f.dir.path() + QStringLiteral("/data2"));
        QSignalSpy queued(&uploader, &CentralUploader::wholeArchiveQueued);
        uploader.configure(settingsFor(c.conninfo()));
        // Sent with nothing queued, so the server stays empty.
        QTRY_VERIFY_WITH_TIMEOUT(uploader.state().kind == CentralState::Kind::Sent, 20000);
        QCOMPARE(c.count("SELECT count(*) FROM lapora_races"), 0);
        uploader.sendWholeArchive();
        QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 1, 10000);
        // wholeArchiveQueued carries the number of races queued, here all 4.
        QCOMPARE(queued.at(0).at(0).toInt(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(uploader.state().kind == CentralState::Kind::Sent, 20000);
        QCOMPARE(uploader.state().queued, 0);
        // Races queued this way go out as revision 1.
        QCOMPARE(c.count("SELECT count(*) FROM lapora_races WHERE revision = 1"), 4);
    }
};

QTEST_GUILESS_MAIN(TestCentralArchive)
#include "tst_centralarchive.moc"
