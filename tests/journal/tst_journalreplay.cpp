#include "common/clock.h"
#include "journal/journalreplay.h"
#include "journal/passjournal.h"
#include "race/racestate.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;

// Journals written step by step as the program writes them, replayed with other settings: the
// corrections made by hand find their laps when the laps are numbered otherwise, and the settings
// changed for the race hold over a change of settings in its middle.
class JournalReplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void correctionFollowsItsLap_data();
    void correctionFollowsItsLap();
    void changedSettingsHoldThroughTheRace();

private:
    // One race of kart 1 started by the operator: its passes `after` ms apart (the first is its
    // zero lap), then a lap correction, optionally a change of the hardware in the middle, STOP
    // and the cool-down.
    QList<JournalRecord> writeRace(const QList<Ms> &gaps, int correctedLap, Ms correctedTo, bool changeMidRace);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    TrackSettings m_track;
    ProgramSettings m_program;
    HardwareConfig m_hardware;
};

void JournalReplayTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 12, 14)) + hms(15, 0, 0));
    Clock::install(m_clock.get());
    m_track = TrackSettings();
    m_track.nazev = QStringLiteral("Hala");
    m_track.minuty = 30;
    m_track.Ed_Prodleva = 5;
    m_track.ch_kola_limit_ignore = true;
    m_track.ed_spodni_limit_kola = 10;
    m_program = ProgramSettings();
    m_program.Ch_autostart = false;
    m_hardware = HardwareConfig();
    m_hardware.Rampa[0].Aktivni = true;
    m_hardware.Rampa[0].ProData = true;
}

void JournalReplayTest::cleanup()
{
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

QList<JournalRecord> JournalReplayTest::writeRace(
    const QList<Ms> &gaps, int correctedLap, Ms correctedTo, bool changeMidRace)
{
    PassJournal journal(m_dir->path(), m_track, m_program, m_hardware);
    if (!journal.open())
        return {};
    const DateTimeMs start = Clock::now();
    journal.engineStep({ RaceJournal::Step::StartButton, {}, {} });
    RaceState race;
    race.RaceId = QStringLiteral("2612141500");
    race.RaceNumber = 4;
    race.StartTime = start;
    journal.raceStarted(race);
    DateTimeMs at = start + 1000;
    QList<Ms> laps; // as the program counted them with a minimum of 10 s
    for (qsizetype i = 0; i < gaps.size(); ++i) {
        at += gaps[i];
        m_clock->set(at + 20);
        if (changeMidRace && i == gaps.size() / 2) {
            m_hardware.Rampa[3].Popis = QStringLiteral("Nová rampa");
            m_program.ed_autostart_sekundy = 17;
        }
        TPrujezd pass;
        pass.Rampa = 1;
        pass.Kara = 1;
        pass.Accu = QStringLiteral("80");
        pass.Cas = at;
        journal.beginReply();
        journal.noteEvent(pass, { Clock::now(), at, int(i), false });
        journal.endReply();
        if (i > 0)
            laps.append(gaps[i]);
    }
    if (correctedLap > 0) {
        m_clock->advance(2000);
        journal.engineStep(
            { RaceJournal::Step::CorrectLap, { 1, correctedLap, correctedTo, laps.value(correctedLap - 1) }, {} });
    }
    m_clock->advance(3000);
    journal.engineStep({ RaceJournal::Step::StopButton, {}, {} });
    for (int tick = 0; tick < 5; ++tick) {
        m_clock->advance(1000);
        journal.engineStep({ RaceJournal::Step::CoolDownTick, {}, {} });
    }
    journal.close();
    return JournalFormat::readFile(QDir(m_dir->path()).filePath(QStringLiteral("2026-12-14.lpj"))).records;
}

namespace {

QList<Ms> lapsOf(const JournalReplay::Race &race)
{
    QList<Ms> laps;
    for (qsizetype lap = 1; lap < race.result.laps.size(); ++lap)
        if (const Ms t = race.result.laps.at(lap).value(0))
            laps.append(t);
    return laps;
}

JournalReplay::Outcome replayWithMinimum(const QList<JournalRecord> &records, int seconds)
{
    JournalReplay::Options options;
    options.adjustTrack = [seconds](const QString &, TrackSettings &track) { track.ed_spodni_limit_kola = seconds; };
    return JournalReplay::run(records, options);
}

} // namespace

void JournalReplayTest::correctionFollowsItsLap_data()
{
    QTest::addColumn<int>("correctedLap");
    QTest::addColumn<int>("minimumSeconds");
    QTest::addColumn<QList<Ms>>("expected");
    QTest::addColumn<bool>("problem");
    // Laps of 30, 20, 30 and 28 s; the operator corrected one to 31 s.
    QTest::newRow("as recorded") << 3 << 10 << QList<Ms> { 30000, 20000, 31000, 28000 } << false;
    QTest::newRow("a lap before it dropped: the correction moves with its lap")
        << 3 << 25 << QList<Ms> { 30000, 31000, 28000 } << false;
    QTest::newRow("the corrected lap itself dropped: refused") << 2 << 25 << QList<Ms>() << true;
}

void JournalReplayTest::correctionFollowsItsLap()
{
    QFETCH(int, correctedLap);
    QFETCH(int, minimumSeconds);
    QFETCH(QList<Ms>, expected);
    QFETCH(bool, problem);
    const QList<JournalRecord> records = writeRace({ 0, 30000, 20000, 30000, 28000 }, correctedLap, 31000, false);
    QVERIFY(!records.isEmpty());
    const JournalReplay::Outcome outcome = replayWithMinimum(records, minimumSeconds);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(outcome.races.size(), 1);
    QVERIFY(outcome.races[0].stored);
    QCOMPARE(outcome.races[0].raceId, QStringLiteral("2612141500"));
    QCOMPARE(outcome.races[0].raceNumber, 4);
    if (problem) {
        QCOMPARE(outcome.problems.size(), 1);
        QVERIFY2(outcome.problems[0].startsWith(QStringLiteral("Ruční opravu 2. kola káry 1 (0:20.000 → 0:31.000)")),
            qPrintable(outcome.problems[0]));
        return;
    }
    QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join(u'\n')));
    QCOMPARE(lapsOf(outcome.races[0]), expected);
}

void JournalReplayTest::changedSettingsHoldThroughTheRace()
{
    // Laps of 30, 20, 30, 20, 30 s; the hardware changes before the fourth pass, so the program
    // notes its settings again in the middle of the race.
    const QList<JournalRecord> records = writeRace({ 0, 30000, 20000, 30000, 20000, 30000 }, 0, 0, true);
    int settings = 0;
    for (const JournalRecord &r : records)
        settings += r.type == JournalRecord::Type::Settings;
    QCOMPARE(settings, 2);
    const JournalReplay::Outcome unchanged = JournalReplay::run(records);
    QCOMPARE(lapsOf(unchanged.races.value(0)), (QList<Ms> { 30000, 20000, 30000, 20000, 30000 }));
    // With a minimum of 25 s both laps of 20 s go, the one after the change as well.
    const JournalReplay::Outcome changed = replayWithMinimum(records, 25);
    QVERIFY(changed.races.value(0).stored);
    QCOMPARE(lapsOf(changed.races.value(0)), (QList<Ms> { 30000, 30000, 30000 }));
}

QTEST_GUILESS_MAIN(JournalReplayTest)
#include "tst_journalreplay.moc"
