#include "common/notices.h"
#include "race/lapeditor.h"
#include "race/standings.h"
#include "store/backupservices.h"
#include "store/runbackup.h"
#include "support/racefixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;

namespace {

// Installed over the fixture's scripted prompt: anything on the race path that asks the operator
// fails the test (and is answered with its default so that the test can report the rest).
class RacePathPrompt : public Prompt
{
public:
    RacePathPrompt() { Prompt::install(this); }
    ~RacePathPrompt() override { Prompt::install(nullptr); }

    Answer ask(const Request &request) override
    {
        asked.append(request.text);
        QTest::qFail(
            qPrintable(QStringLiteral("the race path asked the operator: ") + request.text), __FILE__, __LINE__);
        return { request.defaultButton, request.inputDefault };
    }

    QStringList asked;
};

// The karts with laps in the order of the running standings.
QList<int> order(const RaceEngine &engine)
{
    const Standings standings(engine.data(), engine.state().AutostartKart);
    QList<int> karts;
    for (const StandingRow &row : standings.byLapsAndTime(false, false, GapStyle::Hundredths))
        karts.append(row.kart);
    return karts;
}

} // namespace

class NoticesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptWithTheirTimeUntilAcknowledged();
    void passesGoOnWhileANoticeWaits_data();
    void passesGoOnWhileANoticeWaits();
};

void NoticesTest::keptWithTheirTimeUntilAcknowledged()
{
    ManualClock clock(fromQDate(QDate(2026, 5, 14)) + hms(14, 30, 0));
    Clock::install(&clock);
    Notices notices;
    QSignalSpy posted(&notices, &Notices::posted);
    QSignalSpy changed(&notices, &Notices::changed);
    QVERIFY(notices.isEmpty());
    QCOMPARE(notices.highest(), Notices::Severity::Information);

    notices.post(QStringLiteral("POZOR Došlo ke změně systémového času/data."), QStringLiteral("Lapora"));
    clock.advance(2500);
    notices.post(QStringLiteral("Záloha závodu selhala: disk je plný"), QStringLiteral("Záloha závodu"),
        Notices::Severity::Error);
    QCOMPARE(notices.count(), 2);
    QCOMPARE(posted.size(), 2);
    QCOMPARE(changed.size(), 2);
    const Notices::Entry &first = notices.entries().first();
    QCOMPARE(first.time, fromQDate(QDate(2026, 5, 14)) + hms(14, 30, 0));
    QCOMPARE(first.caption, QStringLiteral("Lapora"));
    QCOMPARE(first.severity, Notices::Severity::Warning);
    QCOMPARE(notices.entries().last().time, first.time + 2500);
    QCOMPARE(posted.last().first().value<Notices::Entry>().text, QStringLiteral("Záloha závodu selhala: disk je plný"));
    QCOMPARE(notices.highest(), Notices::Severity::Error);

    notices.acknowledge();
    QVERIFY(notices.isEmpty());
    QCOMPARE(changed.size(), 3);
    notices.acknowledge(); // nothing to acknowledge: no change
    QCOMPARE(changed.size(), 3);

    // A fault repeated for hours keeps only the newest notices in memory, oldest out first.
    for (int i = 0; i < Notices::kMaxEntries + 5; ++i)
        notices.post(QString::number(i), QStringLiteral("x"), Notices::Severity::Information);
    QCOMPARE(notices.count(), Notices::kMaxEntries);
    QCOMPARE(notices.entries().first().text, QStringLiteral("5"));
    QCOMPARE(notices.entries().last().text, QString::number(Notices::kMaxEntries + 4));
    Clock::install(nullptr);
}

void NoticesTest::passesGoOnWhileANoticeWaits_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("caption");
    QTest::newRow("race not stored") << "race not stored"
                                     << "Chyba";
    QTest::newRow("backup write fails") << "backup write fails"
                                        << "Záloha závodu";
    QTest::newRow("system time changed") << "system time changed"
                                         << "Lapora";
    QTest::newRow("lap correction not backed up") << "lap correction not backed up"
                                                  << "Chyba opravy času v databázi zálohy.";
}

void NoticesTest::passesGoOnWhileANoticeWaits()
{
    QFETCH(QString, fault);
    QFETCH(QString, caption);

    // The running-race backup as the program has it, for the fault of its database.
    QTemporaryDir dir;
    RunBackup runBackup(dir.path());
    QVERIFY(runBackup.open());
    QVERIFY(runBackup.createBackupIndexTable());
    BackupServices backupServices(runBackup);
    const bool realBackup = fault == QLatin1String("backup write fails");

    RaceFixture f(realBackup ? &backupServices : nullptr);
    // As the application wires it: the backup's failures reach the engine.
    backupServices.setFailureHandler([&f](const QString &reason) { f.engine->setBackupFailure(reason); });
    RacePathPrompt prompt;
    f.standardHardware();
    f.outputs.turnOnAll();
    f.track.ch_run_backup = true;
    f.track.ch_kola_limit_ignore = false;
    f.settings.cb_system_time_changed = true;
    LapEditor editor(*f.engine, f.settings, f.track, f.outputs, f.sounds, f.notices);

    Ms at = 0;
    auto pass = [&](int kart) {
        at += 20000;
        f.clock.set(f.origin + at);
        f.pass(1, kart, at);
    };

    f.engine->startButton();
    for (int kart : { 5, 6, 5, 6 })
        pass(kart);
    QCOMPARE(order(*f.engine), QList<int>({ 5, 6 }));
    QVERIFY(f.notices.isEmpty());

    // The fault: something of the race path has to tell the operator.
    if (fault == QLatin1String("race not stored")) {
        f.services.failSave = true;
        f.engine->stopRace(0);
        QVERIFY(!f.engine->storing());
        f.services.failSave = false;
        // The next race starts at once, the first one's failure still waiting to be read.
        f.engine->startButton();
        QVERIFY(f.engine->state().RaceRunning);
    } else if (realBackup) {
        QVERIFY(runBackup.database().exec(QStringLiteral("PRAGMA query_only = ON")));
        pass(5);
    } else if (fault == QLatin1String("system time changed")) {
        f.engine->onSystemTimeCheck();
        f.clock.jumpWallClock(5000);
        at += 5000;
        f.clock.advance(1000);
        f.engine->onSystemTimeCheck();
    } else {
        f.services.failBackupCorrection = true;
        UserMessage refusal;
        QCOMPARE(editor.editLap(5, 1, QStringLiteral("00:19.000"), &refusal), LapEditor::Result::Applied);
        QVERIFY(refusal.isEmpty());
    }
    QCOMPARE(f.notices.count(), 1);
    QCOMPARE(f.notices.entries().first().caption, caption);
    QCOMPARE(f.notices.entries().first().time, f.clock.now());

    // Passes go on being handled, one by one, and the standings follow each of them while the
    // notice waits: kart 6 overtakes kart 5.
    const int refreshesBefore = int(f.outputs.refreshes().size());
    const int passes5 = f.engine->data().PassCount[5];
    const int passes6 = f.engine->data().PassCount[6];
    pass(6);
    QCOMPARE(f.engine->data().PassCount[6], passes6 + 1);
    pass(6);
    pass(6);
    QCOMPARE(f.engine->data().PassCount[6], passes6 + 3);
    QCOMPARE(f.engine->data().PassCount[5], passes5);
    QCOMPARE(order(*f.engine).first(), 6);
    QVERIFY(f.outputs.refreshes().size() >= refreshesBefore + 3);
    QCOMPARE(f.passes->queuedCount(), 0);

    // Still there, unacknowledged, and nobody was asked anything.
    QCOMPARE(f.notices.count(), 1);
    QVERIFY(prompt.asked.isEmpty());
}

QTEST_GUILESS_MAIN(NoticesTest)
#include "tst_notices.moc"
