/*
 * Tests LapEditor, which corrects or adds a kart's lap during a running race, together with
 * LapEntryText's handling of the typed mm:ss.zzz entry and LapChartPopup's choice of cell.
 * EditFixture builds on RaceFixture: it starts a race, feeds kart 5's passes, moves the fake
 * clock, and exposes a snapshot of the race tables and the recorded backup calls. The tests check
 * the returned Result, the refusal message the editor hands back instead of showing it, the pass
 * and lap times that follow, which outputs refresh, and the backup rows and notices when the
 * backup is on or fails. One test restores a real RunBackup to show that corrections rebuild into
 * the same tables.
 */
#include "common/timetext.h"
#include "display/lapchartmodel.h"
#include "display/lapchartpopup.h"
#include "race/lapeditor.h"
#include "race/lapentrytext.h"
#include "store/backupservices.h"
#include "store/racerecovery.h"
#include "store/runbackup.h"
#include "support/racefixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lapora;
using Result = LapEditor::Result;

namespace {

// Caption of every refusal from checkEdit and checkAdd, compared character for character.
const QString kWarningCaption = QStringLiteral("Upozornnění!");

// A race of 10 minutes started at the fixture's origin. Kart 5 makes its zero pass at 10 s and
// laps of 40, 41 and 42 s (passes at 10, 50, 91 and 133 s after the start); kart 6 has not
// passed. The correction backup calls are recorded.
struct EditFixture : RaceFixture {
    // A RaceBackup, when given, is passed on to RaceFixture, as correctionsSurviveARestore does
    // with a real backup. The editor works over the fixture's engine, settings, track, outputs,
    // sounds and notices, so each effect can be inspected there.
    explicit EditFixture(RaceBackup *backup = nullptr)
        : RaceFixture(backup)
        , editor(*engine, settings, track, outputs, sounds, notices)
    {
        standardHardware();
    }

    void startWithKart5()
    {
        // Passes at 10, 50, 91 and 133 s give a zero lap of 10 s, then laps of 40, 41 and 42 s.
        // The last pass is at 133 s.
        engine->startButton();
        for (Ms at : { 10000, 50000, 91000, 133000 })
            pass(1, 5, at);
    }

    // Times count from the fixture's origin, where the race starts.
    void setNow(Ms afterStart) { clock.set(origin + afterStart); }

    // What a refused or failed correction must leave as it was.
    QList<qint64> snapshot() const
    {
        const RaceData &d = engine->data();
        QList<qint64> out;
        // For karts 5 and 6: pass count, last pass time and laps 0 to 6, in one flat list so a
        // single comparison covers them all.
        for (int kart : { 5, 6 }) {
            out << d.PassCount[kart] << d.LastPassTime[kart];
            for (int lap = 0; lap <= 6; ++lap)
                out << d.lap(lap, kart);
        }
        return out;
    }

    // Each call is recorded as text, as in lastPass 5 3 131500 for kart 5, lap 3, 131.5 s after
    // the start.
    const QStringList &backupCalls() const { return services.backupCorrections; }

    LapEditor editor;
};

QString clockText(DateTimeMs value)
{
    // The time of day in the long form that the refusal messages use.
    return TimeText::longTime(timeOfDay(value));
}

} // namespace

class LapEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editLap();
    void corrections_data();
    void corrections();
    void menuChecks_data();
    void menuChecks();
    void addLapCompletesTheRace();
    void addLapBackupRowAndSound();
    void backupFailures();
    void correctionsSurviveARestore();
    void normalise_data();
    void normalise();
    void refusedEntries_data();
    void refusedEntries();
    void parse_data();
    void parse();
    void popup_data();
    void popup();
};

void LapEditorTest::editLap()
{
    EditFixture f;
    f.track.ch_run_backup = true;
    // Every output is on, so the list of refresh calls is complete.
    f.outputs.turnOnAll();
    f.startWithKart5();
    QCOMPARE(f.engine->data().lap(3, 5), Ms(42000));
    f.setNow(143000); // the kart passed 10 s ago
    f.outputs.calls.clear();

    // 42 s becomes 40.5 s: the last pass moves 1.5 s earlier, to 131.5 s, while lap 2 and the pass
    // count stay as they were.
    QCOMPARE(f.editor.editLap(5, 3, QStringLiteral("00:40.500")), Result::Applied);
    const RaceData &d = f.engine->data();
    QCOMPARE(d.lap(3, 5), Ms(40500));
    QCOMPARE(d.LastPassTime[5], f.origin + 131500);
    QCOMPARE(d.lap(2, 5), Ms(41000));
    QCOMPARE(d.PassCount[5], 4);
    // The lap chart is rebuilt first, then each output is refreshed in turn.
    QCOMPARE(f.outputs.calls,
        QStringList({ "rebuildLapChart", "refresh html1", "refresh win2", "refresh html3", "refresh win4",
            "refresh tcp1 running", "refresh tcp2" }));
    // The backup gets the moved pass first, then the new lap time.
    QCOMPARE(f.backupCalls(), QStringList({ "lastPass 5 3 131500", "lapTime 5 3 40500" }));
    QVERIFY(f.prompt.asked.isEmpty());

    // An earlier lap: its own row gets the lap time, the kart's latest lap number the pass time.
    f.services.backupCorrections.clear();
    // Lap 1 goes from 40 s to 41 s while laps 2 and 3 keep their times, so the last pass moves 1 s
    // later, from 131.5 s to 132.5 s.
    QCOMPARE(f.editor.editLap(5, 1, QStringLiteral("00:41.000")), Result::Applied);
    QCOMPARE(d.LastPassTime[5], f.origin + 132500);
    QCOMPARE(f.backupCalls(), QStringList({ "lastPass 5 3 132500", "lapTime 5 1 41000" }));

    // The next lap is measured from the corrected pass.
    f.pass(1, 5, 172500);
    // 172.5 − 132.5 = 40 s.
    QCOMPARE(d.lap(4, 5), Ms(40000));
}

void LapEditorTest::corrections_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<Ms>("sinceLastPass");
    QTest::addColumn<int>("minimumLap"); // seconds, 0 = not enforced
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("outcome"); // applied, future, minimum, failed

    // Lap 3 of kart 5 is 42.000 s.
    QTest::newRow("edit 15 s longer, passed 5 s ago") << false << Ms(5000) << 0 << "00:57.000"
                                                      << "future";
    // The last pass is at 133 s and lap 3 is 42 s. Lengthening the lap by 5 s moves that pass to
    // 138 s, exactly now, which is allowed. Lengthening it by 15 s or by 5.001 s would put the
    // pass after now.
    QTest::newRow("edit 5 s longer, passed 5 s ago") << false << Ms(5000) << 0 << "00:47.000"
                                                     << "applied";
    QTest::newRow("edit 5.001 s longer, passed 5 s ago") << false << Ms(5000) << 0 << "00:47.001"
                                                         << "future";
    // An addition puts the new pass at the last pass plus the lap. Starting 30 s back, 60 s ends
    // 30 s ahead of now, while 25 s ends 5 s before it.
    QTest::newRow("add 01:00.000, passed 30 s ago") << true << Ms(30000) << 0 << "01:00.000"
                                                    << "future";
    QTest::newRow("add 00:25.000, passed 30 s ago") << true << Ms(30000) << 0 << "00:25.000"
                                                    << "applied";
    // With a 30 s minimum, a lap equal to it is refused and 1 ms more is accepted, for edits and
    // additions alike.
    QTest::newRow("edit to the 30 s minimum") << false << Ms(10000) << 30 << "00:30.000"
                                              << "minimum";
    QTest::newRow("edit to 1 ms above the minimum") << false << Ms(10000) << 30 << "00:30.001"
                                                    << "applied";
    QTest::newRow("add the 30 s minimum") << true << Ms(60000) << 30 << "00:30.000"
                                          << "minimum";
    QTest::newRow("add 1 ms above the minimum") << true << Ms(60000) << 30 << "00:30.001"
                                                << "applied";
    // Without a minimum, even 1 ms is accepted.
    QTest::newRow("add 1 ms without a minimum") << true << Ms(60000) << 0 << "00:00.001"
                                                << "applied";
    // Adding 25 s, 20 s after the pass, would be both in the future and under 30 s; the future
    // refusal wins.
    QTest::newRow("future is checked before the minimum") << true << Ms(20000) << 30 << "00:25.000"
                                                          << "future";
    // Entries that do not parse fail inside the editor rather than being refused.
    QTest::newRow("edit seconds above 59") << false << Ms(10000) << 0 << "00:75.000"
                                           << "failed";
    QTest::newRow("edit inner blank") << false << Ms(10000) << 0 << "00: 5.000"
                                      << "failed";
    QTest::newRow("add not a time") << true << Ms(10000) << 0 << "0a:10.000"
                                    << "failed";
}

void LapEditorTest::corrections()
{
    QFETCH(bool, add);
    QFETCH(Ms, sinceLastPass);
    QFETCH(int, minimumLap);
    QFETCH(QString, entry);
    QFETCH(QString, outcome);

    EditFixture f;
    // A minimum of 0 leaves the check off. The limit field itself never goes below 1.
    f.track.ch_kola_limit_ignore = minimumLap > 0;
    f.track.ed_spodni_limit_kola = qMax(1, minimumLap);
    f.startWithKart5();
    const DateTimeMs lastPass = f.engine->data().LastPassTime[5];
    // Now is the chosen time after the 133 s pass.
    f.setNow(133000 + sinceLastPass);
    const QList<qint64> before = f.snapshot();
    f.outputs.calls.clear();

    UserMessage shown;
    const Result result = add ? f.editor.addLap(5, entry, &shown) : f.editor.editLap(5, 3, entry, &shown);
    // The editor never shows anything itself: the window shows what it returns.
    QVERIFY(f.prompt.asked.isEmpty());

    Ms t = 0;
    // The expected values are worked out from the entry. A failed parse leaves t at 0, which only
    // the failure branch sees, and that branch does not use it.
    LapEntryText::parse(entry, &t);
    // An addition lands t after the last pass. An edit of lap 3 moves the last pass by t − 42 s,
    // so 47 s puts it at 138 s.
    const DateTimeMs newPass = add ? lastPass + t : lastPass - (42000 - t);
    const RaceData &d = f.engine->data();
    if (outcome == QLatin1String("applied")) {
        QCOMPARE(result, Result::Applied);
        QCOMPARE(d.LastPassTime[5], newPass);
        // The new lap is lap 4 for an addition and lap 3 for an edit. Only an addition raises the
        // pass count.
        QCOMPARE(d.lap(add ? 4 : 3, 5), t);
        QCOMPARE(d.PassCount[5], add ? 5 : 4);
        QVERIFY(shown.isEmpty());
        return;
    }
    // Anything not applied leaves the tables as they were and the chart unrebuilt, and it returns
    // a message.
    QCOMPARE(f.snapshot(), before);
    QVERIFY(!f.outputs.calls.contains(QStringLiteral("rebuildLapChart")));
    QVERIFY(!shown.isEmpty());
    if (outcome == QLatin1String("future")) {
        QCOMPARE(result, Result::Refused);
        // The addition's message has " !" after its first sentence. Both messages give the current
        // clock and the pass time the entry would have made.
        QCOMPARE(shown.text,
            QStringLiteral("Nelze vložit čas, který by znamenal průjezd káry v budoucnu")
                + (add ? QStringLiteral(" !") : QString()) + QStringLiteral("\rAktuální čas: ")
                + clockText(f.clock.now()) + QStringLiteral("\rVkládaný čas průjezdu by nastal v :")
                + clockText(newPass));
        QCOMPARE(shown.caption, QStringLiteral("NEPLATNÝ ČAS"));
        QCOMPARE(shown.icon, Prompt::Icon::Warning);
    } else if (outcome == QLatin1String("minimum")) {
        QCOMPARE(result, Result::Refused);
        // Only rows entering 00:30.000 reach this branch, so one fixed text fits them all.
        QCOMPARE(shown.text,
            QStringLiteral("Nelze vložit čas, který je nižší, nebo stejný jako spodní minimální "
                           "hranice času kola pro tuto trať !\rVkládaný čas kola: 00:30.000\r"
                           "Nastavená spodní minimální hranice kola: 00:30.000"));
        QCOMPARE(shown.caption, QStringLiteral("NEPLATNÝ ČAS"));
    } else {
        QCOMPARE(result, Result::Failed);
        // Failures use the error icon, with texts and captions that differ between adding and
        // editing.
        QCOMPARE(shown.icon, Prompt::Icon::Error);
        if (add) {
            QCOMPARE(shown.text,
                QStringLiteral("Při pokusu o vložení kola v hlavním záznamu programu došlo k "
                               "neočekávané chybě. Kolo nemohlo být vloženo."));
            QCOMPARE(shown.caption, QStringLiteral("Chyba vložení kola."));
        } else {
            QCOMPARE(shown.text,
                QStringLiteral("Při pokusu o aktualizaci času v hlavním záznamu programu došlo k "
                               "neočekávané chybě. Čas nemohl být změněn."));
            QCOMPARE(shown.caption, QStringLiteral("Chyba opravy času."));
        }
    }
}

void LapEditorTest::menuChecks_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("kart");
    QTest::addColumn<int>("lap");
    QTest::addColumn<bool>("running");
    // Time left to the planned end. A negative value is past the end, in the cool-down.
    QTest::addColumn<Ms>("beforeEnd");
    QTest::addColumn<QString>("refusal"); // empty: the dialog opens

    const QString zero = QStringLiteral("Časy nultého kola nelze měnit.");
    const QString invalid = QStringLiteral("Označený čas není platný. Vyberte platný čas kliknutím myši do "
                                           "příslušné buňky s časem, který chcete měnit.");
    const QString edit20
        = QStringLiteral("Do konce aktuálního závodu zbývá méně než 20s, funkci editace časů již nelze použít");
    const QString add10
        = QStringLiteral("Do konce aktivního závodu zbývá méně než 10s, funkci vkládání kol již nelze použít");
    const QString noPass = QStringLiteral("Tato kára nemá ještě žádný platný průjezd bránou a to včetně nultého "
                                          "kolo. Funkci vložení kola nelze použít.");

    // The zero lap is refused even when no race runs, so that check comes before the running
    // check.
    QTest::newRow("edit the zero lap") << false << 5 << 0 << true << Ms(300000) << zero;
    QTest::newRow("edit the zero lap, no race") << false << 5 << 0 << false << Ms(300000) << zero;
    QTest::newRow("edit, no race") << false << 5 << 2 << false << Ms(300000)
                                   << "Neběží žádný závod, nelze editovat časy";
    // Kart 5 has no lap 9.
    QTest::newRow("edit a lap without a time") << false << 5 << 9 << true << Ms(300000) << invalid;
    // Editing is refused with less than 20 s left and allowed at exactly 20 s.
    QTest::newRow("edit 19 s before the end") << false << 5 << 2 << true << Ms(19000) << edit20;
    QTest::newRow("edit 20 s before the end") << false << 5 << 2 << true << Ms(20000) << "";
    QTest::newRow("edit during the cool-down") << false << 5 << 2 << true << Ms(-5000) << edit20;
    QTest::newRow("add, no race") << true << 5 << 0 << false << Ms(300000) << "Neběží žádný závod, nelze přidávat kola";
    // Kart 6 has not passed at all.
    QTest::newRow("add to a kart without a pass") << true << 6 << 0 << true << Ms(300000) << noPass;
    // Adding is refused only below 10 s. At exactly 10 s the dialog opens.
    QTest::newRow("add 15 s before the end") << true << 5 << 0 << true << Ms(15000) << "";
    QTest::newRow("add 10 s before the end") << true << 5 << 0 << true << Ms(10000) << "";
    QTest::newRow("add 9 s before the end") << true << 5 << 0 << true << Ms(9000) << add10;
}

void LapEditorTest::menuChecks()
{
    QFETCH(bool, add);
    QFETCH(int, kart);
    QFETCH(int, lap);
    QFETCH(bool, running);
    QFETCH(Ms, beforeEnd);
    QFETCH(QString, refusal);

    EditFixture f;
    f.startWithKart5();
    if (!running)
        f.engine->stopRace(0); // the finished race's laps stay in the tables
    QCOMPARE(f.engine->state().RaceRunning, running);
    // The clock is set relative to the race's planned end.
    f.clock.set(f.engine->state().PlannedEnd - beforeEnd);

    UserMessage shown;
    // Only the check runs here; nothing is applied.
    const bool opens = add ? f.editor.checkAdd(kart, &shown) : f.editor.checkEdit(kart, lap, &shown);
    // An empty refusal means the dialog would open.
    QCOMPARE(opens, refusal.isEmpty());
    QVERIFY(f.prompt.asked.isEmpty());
    QCOMPARE(shown.text, refusal);
    if (refusal.isEmpty())
        return;
    QCOMPARE(shown.caption, kWarningCaption);
    QCOMPARE(shown.icon, Prompt::Icon::Warning);
}

void LapEditorTest::addLapCompletesTheRace()
{
    EditFixture f;
    // A race of 3 laps.
    f.track.kola = 3;
    f.track.Ed_Prodleva = 30;
    f.settings.cb_sound_file1 = true;
    f.engine->startButton();
    for (Ms at : { 12000, 52000, 93000 })
        f.pass(1, 6, at); // kart 6: 2 laps
    for (Ms at : { 10000, 50000, 91000, 133000 })
        f.pass(1, 5, at); // kart 5: all 3 laps
    // Kart 5 has all three laps, yet with kart 6 one lap short no cool-down has started.
    QVERIFY(!f.engine->coolDownRunning());
    f.setNow(150000);

    // A kart with all its laps gets nothing, not even the sound.
    const int soundsBefore = f.sounds.pending();
    QCOMPARE(f.editor.addLap(5, QStringLiteral("00:20.000")), Result::Ignored);
    // The pass count stays at 4: the zero pass and three laps.
    QCOMPARE(f.engine->data().PassCount[5], 4);
    QCOMPARE(f.sounds.pending(), soundsBefore);

    // Kart 6's third lap, 40 s after its 93 s pass, completes the field and starts the cool-down.
    QCOMPARE(f.editor.addLap(6, QStringLiteral("00:40.000")), Result::Applied);
    QCOMPARE(f.engine->data().validLapCount(6), 3);
    QVERIFY(f.engine->coolDownRunning());
}

void LapEditorTest::addLapBackupRowAndSound()
{
    EditFixture f;
    f.track.ch_run_backup = true;
    f.settings.cb_sound_file1 = true;
    f.startWithKart5();
    f.pass(1, 5, 133000); // duplicate: nothing
    f.setNow(150000);
    const int rowsBefore = int(f.services.backupRows.size());
    const int soundsBefore = f.sounds.pending();

    // Refused: the sound has been queued all the same, no row written.
    QCOMPARE(f.editor.addLap(5, QStringLiteral("00:30.000")), Result::Refused);
    // The 30 s addition would put the pass at 163 s, past now at 150 s, yet its sound is already
    // queued.
    QCOMPARE(f.sounds.pending(), soundsBefore + 1);
    QCOMPARE(f.services.backupRows.size(), rowsBefore);

    // 15 s after 133 s is 148 s, before now. That gives one backup row and one more sound.
    QCOMPARE(f.editor.addLap(5, QStringLiteral("00:15.000")), Result::Applied);
    QCOMPARE(f.sounds.pending(), soundsBefore + 2);
    QCOMPARE(f.services.backupRows.size(), rowsBefore + 1);
    const PassBackupRow &row = f.services.backupRows.last();
    QCOMPARE(row.raceId, f.engine->state().RaceId);
    // The row is a normal pass, not marked as ignored.
    QVERIFY(!row.ignored);
    // 133 s + 15 s. lapIndex is 4 because the zero pass and three laps come before it.
    QCOMPARE(row.passTime, f.origin + 148000);
    QCOMPARE(row.lapTime, Ms(15000));
    QCOMPARE(row.lapIndex, 4);
    QCOMPARE(row.kart, 5);
    QCOMPARE(row.accu, QStringLiteral("80"));
}

void LapEditorTest::backupFailures()
{
    EditFixture f;
    f.track.ch_run_backup = true;
    // The backup reports a failure for every correction.
    f.services.failBackupCorrection = true;
    f.startWithKart5();
    f.setNow(150000);
    QCOMPARE(f.editor.editLap(5, 3, QStringLiteral("00:40.000")), Result::Applied);
    QCOMPARE(f.engine->data().lap(3, 5), Ms(40000));
    // The correction is in the race: that its backup failed is a notice, never a box.
    QCOMPARE(f.notices.count(), 1);
    QCOMPARE(f.notices.entries().first().text,
        QStringLiteral("Při pokusu o aktualizaci času v databázi zálohy došlo k neočekávané chybě. "
                       "Čas byl opraven, ale nový čas nebyl zálohován pro případ pádu aplikace."));
    QCOMPARE(f.notices.entries().first().caption, QStringLiteral("Chyba opravy času v databázi zálohy."));
    // The failure is logged as an error notice, not a prompt.
    QCOMPARE(f.notices.entries().first().severity, Notices::Severity::Error);

    // Now the pass rows fail too, and an addition writes one.
    f.services.failBackupPass = true;
    // 10 s after the 133 s pass is before now. The addition is applied although its backup fails,
    // and a second notice follows.
    QCOMPARE(f.editor.addLap(5, QStringLiteral("00:10.000")), Result::Applied);
    QCOMPARE(f.engine->data().PassCount[5], 5);
    QCOMPARE(f.notices.count(), 2);
    QCOMPARE(f.notices.entries().last().text,
        QStringLiteral("Při pokusu o vložení času nového kola do databáze zálohy došlo k neočekávané chybě. Nové "
                       "kolo bylo vloženo, ale nový čas nebyl zálohován pro případ pádu aplikace."));
    QCOMPARE(f.notices.entries().last().caption, QStringLiteral("Chyba vložení času do databáze zálohy."));
    QVERIFY(f.prompt.asked.isEmpty());

    // Without the backup nothing is written and nothing is said.
    EditFixture g;
    g.startWithKart5();
    g.setNow(150000);
    QCOMPARE(g.editor.editLap(5, 3, QStringLiteral("00:40.000")), Result::Applied);
    // With ch_run_backup left off, the backup is never called.
    QVERIFY(g.backupCalls().isEmpty());
    QVERIFY(g.notices.isEmpty());
}

void LapEditorTest::correctionsSurviveARestore()
{
    // A real run backup in a temporary folder, written through BackupServices, instead of recorded
    // calls.
    QTemporaryDir dir;
    RunBackup backup(dir.path());
    QVERIFY(backup.open());
    QVERIFY(backup.createBackupIndexTable());
    BackupServices services(backup);

    EditFixture f(&services);
    f.track.ch_run_backup = true;
    // A 20 s minimum, so the 7 s lap below is ignored.
    f.track.ch_kola_limit_ignore = true;
    f.track.ed_spodni_limit_kola = 20;
    LapEditor &editor = f.editor;
    f.engine->startButton();
    // The race started with the backup active, so its passes and corrections are written to it.
    QVERIFY(f.engine->state().BackupActive);

    auto pass = [&](int kart, Ms at) { f.pass(1, kart, at, QStringLiteral("75")); };
    for (Ms at : { 10000, 50000, 91000, 133000 })
        pass(5, at);
    pass(5, 140000); // ignored as too short: the kart's last pass
    pass(6, 12000);
    pass(6, 60000);
    f.clock.set(f.origin + 150000);
    // Kart 6 has its zero pass at 12 s and a 48 s lap to 60 s. A 45 s lap added now brings it to
    // 105 s.
    QCOMPARE(editor.addLap(6, QStringLiteral("00:45.000")), Result::Applied);
    // The program dies right after correcting an earlier lap of kart 5.
    QCOMPARE(editor.editLap(5, 2, QStringLiteral("00:40.000")), Result::Applied);
    QVERIFY(f.prompt.asked.isEmpty());

    // Restores the race from the backup as after a crash, then rebuilds the tables from what was
    // restored.
    const RestoredRace restored = backup.restoreRunningRace(f.engine->state().RaceId);
    RaceData rebuilt;
    const RaceRecovery::Rebuilt counts = RaceRecovery::rebuildRaceTables(restored, rebuilt);
    // Kart 5's 7 s pass comes back as the one ignored pass.
    QCOMPARE(counts.ignoredPassCount, 1);
    const RaceData &d = f.engine->data();
    // The rebuilt tables equal the live ones for both karts, so each correction reached the
    // backup.
    for (int kart : { 5, 6 }) {
        QCOMPARE(rebuilt.PassCount[kart], d.PassCount[kart]);
        QCOMPARE(rebuilt.LastPassTime[kart], d.LastPassTime[kart]);
        for (int lap = 0; lap <= 5; ++lap)
            QCOMPARE(rebuilt.lap(lap, kart), d.lap(lap, kart));
    }
    // The ignored 140 s pass is kart 5's last pass, so shortening lap 2 by 1 s moved it to 139 s.
    QCOMPARE(d.LastPassTime[5], f.origin + 139000);
}

void LapEditorTest::normalise_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalised");
    // Leading and trailing blanks in each part are dropped and the digits padded with zeros. For
    // example, " 1:2 . 5 " gives 01, 02 and 005.
    QTest::newRow("all blank") << "  :  .   "
                               << "00:00.000";
    QTest::newRow("minutes only") << " 5:  .   "
                                  << "05:00.000";
    QTest::newRow("minutes and seconds") << " 5: 3.   "
                                         << "05:03.000";
    QTest::newRow("all three") << " 1:2 . 5 "
                               << "01:02.005";
    QTest::newRow("seconds only") << "  :30.   "
                                  << "00:30.000";
    QTest::newRow("complete") << "12:34.567"
                              << "12:34.567";
    // A blank between digits is not filled.
    QTest::newRow("blank inside the milliseconds stays") << "00:00.1 2"
                                                         << "00:00.1 2";
}

void LapEditorTest::normalise()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalised);
    QCOMPARE(LapEntryText::normalise(typed), normalised);
}

void LapEditorTest::refusedEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("refused");
    // The zero and incomplete forms the dialog has always refused.
    for (const char *pattern :
        { "00:00.000", "  :  .   ", "0 :  .   ", "00:0 .   ", "00:00.   ", "00:00.00 ", "  :0 .   ", "  :00.   ",
            "  :00.0  ", "  :  .00 ", "  :  .000", " 0:00.000", "0 :0 .0  ", "00:00. 00", " 0: 0.  0", "  :00.00 " })
        QTest::newRow(pattern) << QString::fromLatin1(pattern) << true;
    // Incomplete forms outside that list.
    QTest::newRow("blank inside the minutes") << " 1:00.000" << true;
    // Milliseconds need all three digits.
    QTest::newRow("blank in the milliseconds") << "00:42.5  " << true;
    // Shorter than the full form.
    QTest::newRow("short") << "00:42" << true;
    QTest::newRow("one millisecond") << "00:00.001" << false;
    QTest::newRow("a lap") << "00:40.500" << false;
    // Not refused here; the parse then fails, as the corrections test shows.
    QTest::newRow("seconds above 59 reach the correction") << "00:75.000" << false;
}

void LapEditorTest::refusedEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, refused);
    QCOMPARE(LapEntryText::isRefused(entry), refused);
}

void LapEditorTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Ms>("value");
    QTest::newRow("lap") << "01:23.456" << true << hms(0, 1, 23, 456);
    QTest::newRow("1 ms") << "00:00.001" << true << Ms(1);
    // The largest value, since minutes and seconds both stop at 59.
    QTest::newRow("largest") << "59:59.999" << true << hms(0, 59, 59, 999);
    QTest::newRow("60 s") << "00:60.000" << false << Ms(0);
    QTest::newRow("60 min") << "60:00.000" << false << Ms(0);
    // A blank anywhere fails, the separator must be a colon, and the text must have its full
    // length.
    QTest::newRow("blank") << "0 :00.000" << false << Ms(0);
    QTest::newRow("separator") << "00-00.000" << false << Ms(0);
    QTest::newRow("short") << "00:00.00" << false << Ms(0);
}

void LapEditorTest::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(Ms, value);
    Ms parsed = 0;
    QCOMPARE(LapEntryText::parse(text, &parsed), ok);
    if (ok)
        QCOMPARE(parsed, value);
}

void LapEditorTest::popup_data()
{
    QTest::addColumn<bool>("lastTen");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kart"); // 0: nothing opens
    QTest::addColumn<int>("lap");
    QTest::addColumn<QString>("info");

    // Kart 3 (column 1): zero lap 5 s and 12 laps of 40 s + lap number; kart 8 (column 2): 2 laps.
    QTest::newRow("all laps: zero lap") << false << true << 0 << 1 << 3 << 0 << "00:05.000";
    // In all-laps mode the row is the lap number, and kart 8's lap 2 is 42 s. Column 0 and cells
    // without a time open nothing, and with manual entry off no cell opens.
    QTest::newRow("all laps: lap 2") << false << true << 2 << 2 << 8 << 2 << "00:42.000";
    QTest::newRow("all laps: empty cell") << false << true << 4 << 2 << 0 << 0 << "";
    QTest::newRow("all laps: first column") << false << true << 3 << 0 << 0 << 0 << "";
    QTest::newRow("manual entry off") << false << false << 2 << 1 << 0 << 0 << "";
    // In last-ten mode row 0 is still the zero lap, and the info starts with the lap number and K.
    // Kart 3's 12 laps show laps 3 to 12 in rows 1 to 10, while kart 8's two laps start at row 1.
    QTest::newRow("last ten: zero lap") << true << true << 0 << 1 << 3 << 0 << "0K 00:05.000";
    QTest::newRow("last ten: first shown lap") << true << true << 1 << 1 << 3 << 3 << "3K 00:43.000";
    QTest::newRow("last ten: lap 12") << true << true << 10 << 1 << 3 << 12 << "12K 00:52.000";
    QTest::newRow("last ten: short kart") << true << true << 1 << 2 << 8 << 1 << "1K 00:41.000";
    QTest::newRow("last ten: empty cell") << true << true << 5 << 2 << 0 << 0 << "";
}

void LapEditorTest::popup()
{
    QFETCH(bool, lastTen);
    QFETCH(bool, manual);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, kart);
    QFETCH(int, lap);
    QFETCH(QString, info);

    RaceData data;
    RaceState race;
    // Laps are set straight into the tables: kart 3's lap l is 40 s plus l seconds, so lap 3 is 43
    // s and lap 12 is 52 s.
    data.setLap(0, 3, 5000);
    for (int l = 1; l <= 12; ++l)
        data.setLap(l, 3, 40000 + l * 1000);
    data.setLap(0, 8, 7000);
    data.setLap(1, 8, 41000);
    data.setLap(2, 8, 42000);
    // The chart reads the data and an empty race state. rebuild fills its cells before forCell
    // reads them.
    LapChartModel chart(data, race);
    chart.setMode(lastTen ? LapChartModel::Mode::LastTen : LapChartModel::Mode::AllLaps);
    chart.rebuild();

    const LapChartPopup p = LapChartPopup::forCell(chart, row, column, manual);
    QCOMPARE(p.open, kart != 0);
    QCOMPARE(p.kart, kart);
    QCOMPARE(p.lap, lap);
    QCOMPARE(p.info, info);
}

QTEST_GUILESS_MAIN(LapEditorTest)
#include "tst_lapeditor.moc"
