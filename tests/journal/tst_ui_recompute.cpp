/*
 * Drives RecomputeDialog on a race that initTestCase timed on the simulated track: two minutes,
 * four karts, with a 12 s minimum lap. The test slots share that core and race id and run in
 * declaration order. The first slot puts the track's minimum back before the others run.
 * recomputesAndStoresARevision leaves one stored revision and an audit entry behind.
 * aRaceWithoutJournal uses other race ids, so it checks only the disabled controls and the
 * message.
 */
#include "app/core/laporacore.h"
#include "common/auditentry.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "journal/ui/recomputedialog.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "settings/trackmanager.h"
#include "store/audittrail.h"
#include "store/racerevisions.h"
#include "store/storemodule.h"
#include "support/scriptedprompt.h"
#include "support/singlerampsetup.h"
#include "support/trackrun.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace lapora;

// "Přepočítat z deníku" on a race the program timed on the simulated track: the settings of its
// start, the differences of another minimum lap time, and the store as a new revision.
class UiRecomputeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void showsTheSettingsOfTheStart();
    void recomputesAndStoresARevision();
    void aRaceWithoutJournal();

private:
    // Moves the simulated race on by ms on the setup's clock. The loops in initTestCase call it in
    // one-second steps.
    void run(Ms ms) { m_track.run(*m_core, *m_setup.clock, ms); }

    SingleRampSetup m_setup;
    std::unique_ptr<LaporaCore> m_core;
    QString m_raceId;
    TrackRun m_track;
};

void UiRecomputeTest::initTestCase()
{
    // Written into the program's ini before the LaporaCore is made from the options below. After
    // startRacePath nothing else is called before the first loop waits for RaceRunning.
    m_setup.prepare([](IniFile &program) { program.writeBool("Global", "Ch_autostart", true); });
    LaporaCore::Options options = SingleRampSetup::options();
    options.simulator->karts = 4;
    // Laps around 20000 ms with a 2000 ms spread fall around the 21 s minimum tried in
    // recomputesAndStoresARevision, so raising the minimum there has laps to drop.
    options.simulator->lapTimeMs = 20000;
    options.simulator->spreadMs = 2000;
    m_core = std::make_unique<LaporaCore>(options);
    TrackSettings &track = m_core->tracks().current();
    // A race of 0 h 2 min 0 s, well inside the 300 one-second steps of the second loop.
    track.hodiny = 0;
    track.minuty = 2;
    track.sekundy = 0;
    track.Ed_Prodleva = 10;
    // The minimum lap is on at 12 s. The dialog must later report exactly this as the setting at
    // start.
    track.ch_kola_limit_ignore = true;
    track.ed_spodni_limit_kola = 12;
    m_core->startRacePath();
    // Allows up to 60 simulated seconds for the race to start. A failed QVERIFY in initTestCase
    // stops every slot of the test.
    for (int i = 0; i < 60 && !m_core->engine().state().RaceRunning; ++i)
        run(1000);
    QVERIFY(m_core->engine().state().RaceRunning);
    // The id is read while the race runs. The first two slots open the dialog on it.
    m_raceId = m_core->engine().state().RaceId;
    // Allows up to 300 simulated seconds for the two-minute race to end on its own.
    for (int i = 0; i < 300 && m_core->engine().state().RaceRunning; ++i)
        run(1000);
    QVERIFY(!m_core->engine().state().RaceRunning);
}

void UiRecomputeTest::cleanupTestCase()
{
    m_core.reset();
    m_setup.release();
}

void UiRecomputeTest::showsTheSettingsOfTheStart()
{
    // The track's settings changed after the race: the dialog starts from those of its start.
    m_core->tracks().current().ed_spodni_limit_kola = 40;
    // The dialog is given the archive, the journal folder and the race id. The 40 just set on the
    // track must not show.
    RecomputeDialog dialog(m_core->store().archive(), Paths::journal(), m_raceId);
    dialog.show();
    QVERIFY(dialog.minimumLapOn()->isChecked());
    QCOMPARE(dialog.settingsAtStart()->text(),
        QStringLiteral("Při startu závodu: kola kratší než 12 s se ignorují, počet kol 2000, trať %1.")
            .arg(TrackSettings::defaultTrackName()));
    QCOMPARE(dialog.minimumLapSeconds()->value(), 12);
    // The limit of 2000 laps is what the dialog takes from the start. The next slot nudges it to
    // 1999 and back.
    QCOMPARE(dialog.laps()->value(), 2000);
    QVERIFY(dialog.recomputeButton()->isEnabled());
    // Storing stays off until a recompute finds a difference.
    QVERIFY(!dialog.storeButton()->isEnabled());

    // The same settings: no difference, nothing to store.
    dialog.recompute();
    QCOMPARE(dialog.summary()->text(), QStringLiteral("Přepočtený závod se od uloženého neliší."));
    QVERIFY(!dialog.storeButton()->isEnabled());
    // Restores 12 so the edit does not carry into later slots that share m_core.
    m_core->tracks().current().ed_spodni_limit_kola = 12;
}

void UiRecomputeTest::recomputesAndStoresARevision()
{
    RaceArchive &archive = m_core->store().archive();
    RaceArchive::StoredRace before;
    // Keeps the race as stored before any recompute, to compare with the revision saved later.
    QVERIFY(archive.loadRace(m_raceId, archive.monthTableHolding(m_raceId), &before));

    RecomputeDialog dialog(archive, Paths::journal(), m_raceId);
    dialog.show();
    // 21 s is above the 12 s used at start, so laps between the two can only drop. That is why the
    // lines below must not contain "přibyla".
    dialog.minimumLapSeconds()->setValue(21);
    QTest::mouseClick(dialog.recomputeButton(), Qt::LeftButton);
    QVERIFY2(dialog.summary()->text().startsWith(QStringLiteral("Rozdíly proti uloženému závodu")),
        qPrintable(dialog.summary()->text()));
    // Per kart: its laps before and after, the laps that went with their numbers.
    const QStringList lines = dialog.differences()->toPlainText().split(u'\n');
    QVERIFY(!lines.isEmpty());
    // Every line must name a kart, give its lap counts and list dropped laps.
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QStringLiteral("kára ")) && line.contains(QStringLiteral(" kol → "))
                && line.contains(QStringLiteral("; vypadla: ")) && !line.contains(QStringLiteral("přibyla")),
            qPrintable(line));
    QVERIFY(dialog.storeButton()->isEnabled());

    // Another setting: the shown outcome is stale until it is computed again.
    dialog.laps()->setValue(1999);
    // Any setting change disables storing. Even after setting it back to 2000, a new recompute is
    // needed before the button is on again.
    QVERIFY(!dialog.storeButton()->isEnabled());
    dialog.laps()->setValue(2000);
    dialog.recompute();
    QVERIFY(dialog.storeButton()->isEnabled());

    // "Ne" to the question stores nothing.
    m_setup.prompt->answer(Prompt::Button::No);
    // With No queued on the prompt, storeRevision returns false and no revision of the race
    // exists.
    QVERIFY(!dialog.storeRevision());
    QVERIFY(RaceRevisions::of(archive.database(), m_raceId).isEmpty());

    int stored = 0;
    // Counts only raceStored signals that carry this race's id.
    connect(&dialog, &RecomputeDialog::raceStored, this, [&](const QString &id) { stored += id == m_raceId; });
    m_setup.prompt->answer(Prompt::Button::Yes);
    // With Yes queued, clicking store must emit raceStored once and accept the dialog.
    QTest::mouseClick(dialog.storeButton(), Qt::LeftButton);
    QCOMPARE(stored, 1);
    QVERIFY(dialog.stored());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    RaceArchive::StoredRace after;
    QVERIFY(archive.loadRace(m_raceId, archive.monthTableHolding(m_raceId), &after));
    // Starts at 1 to skip the zero-lap row. Zeros are kart columns without a lap, and every other
    // time must now exceed 21 s.
    for (qsizetype lap = 1; lap < after.laps.size(); ++lap)
        for (const Ms t : after.laps.at(lap))
            QVERIFY(t == 0 || t > 21 * kMsPerSecond);
    QCOMPARE(RaceRevisions::of(archive.database(), m_raceId).size(), 1);
    // The one revision keeps the laps as they were before storing, while the archive now holds the
    // recomputed race.
    QCOMPARE(RaceRevisions::of(archive.database(), m_raceId).first().race.laps, before.laps);
    const QList<AuditEntry> audit = AuditTrail::forRace(archive.database().database(), m_raceId);
    QVERIFY(!audit.isEmpty());
    // The newest audit entry of the race records the recompute, with the old and new minimum lap
    // at the start of its values.
    QCOMPARE(audit.last().kind, AuditKind::raceRecompute);
    QVERIFY2(
        audit.last().oldValue.startsWith(QStringLiteral("minimální kolo 12 s")), qPrintable(audit.last().oldValue));
    QVERIFY2(
        audit.last().newValue.startsWith(QStringLiteral("minimální kolo 21 s")), qPrintable(audit.last().newValue));
}

void UiRecomputeTest::aRaceWithoutJournal()
{
    // No journal of its days; a journal of the next day without the race.
    const QList<QPair<QString, QString>> cases { { QStringLiteral("2606100900"),
                                                     QStringLiteral("Deník průjezdů ze dne závodu 2606100900 není") },
        { QStringLiteral("2606190900"), QStringLiteral("Závod 2606190900 v deníku průjezdů není") } };
    // For either id, the dialog still opens but disables recompute, the minimum checkbox and
    // store. Only the message at the settings label differs.
    for (const auto &[raceId, text] : cases) {
        RecomputeDialog dialog(m_core->store().archive(), Paths::journal(), raceId);
        dialog.show();
        QVERIFY(!dialog.recomputeButton()->isEnabled());
        QVERIFY(!dialog.minimumLapOn()->isEnabled());
        QVERIFY(!dialog.storeButton()->isEnabled());
        QVERIFY2(dialog.settingsAtStart()->text().startsWith(text), qPrintable(dialog.settingsAtStart()->text()));
    }
}

// QTEST_MAIN rather than the GUI-less form, since the test creates and shows widgets.
QTEST_MAIN(UiRecomputeTest)
#include "tst_ui_recompute.moc"
