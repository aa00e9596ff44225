#include "journal/journalreplay.h"

#include "common/clock.h"
#include "common/notices.h"
#include "common/timetext.h"
#include "journal/settingssnapshot.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pittracker.h"
#include "race/racebackup.h"
#include "race/raceengine.h"
#include "race/raceoutputs.h"
#include "race/raceservices.h"
#include "ramp/hardwareconfig.h"
#include "ramp/tracksignals.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "store/tablenames.h"

#include <QTemporaryDir>

#include <deque>
#include <optional>

namespace {

using Step = RaceJournal::Step;

// A start in the replay is the program's start when their times are this close (the program
// takes its start time a little after the event or command that starts the race).
constexpr lapora::Ms kStartSlackMs = 5 * lapora::kMsPerSecond;

// The race path of the replay: the program's engine, pass processing and PIT tracking, with
// the settings of the journal, its clock, and a temporary archive in place of the program's.
class ReplayRun : public RaceServices, public RaceBackup, public TrackSignals, public RaceJournal
{
public:
    ReplayRun(const QList<JournalRecord> &records, const JournalReplay::Options &options, RaceArchive &archive)
        : m_records(records)
        , m_options(options)
        , m_archive(archive)
    {
        for (const JournalRecord &r : records) {
            if (r.type == JournalRecord::Type::RaceStarted) {
                m_expectedStarts.push_back(r);
                m_journalIds.insert(r.raceId);
            }
        }
        build();
    }

    // The race path as the program builds it at its start.
    void build()
    {
        m_pits.reset();
        m_passes.reset();
        m_engine.reset();
        m_engine = std::make_unique<RaceEngine>(m_program, m_track, *this, *this, *this, m_outputs, m_notices);
        m_engine->initialise();
        m_engine->setJournal(this);
        m_passes = std::make_unique<PassProcessor>(*m_engine, m_hardware, m_program, m_track, m_outputs, m_sounds);
        m_pits = std::make_unique<PitTracker>(*m_engine, m_hardware, m_program, *this, m_outputs, m_sounds);
        m_passes->setPitHandler(m_pits.get());
        // The kart substitution of the test mode draws karts by chance: the replay draws the first.
        m_passes->setRandom([](int) { return 1; });
    }

    // The program started again (after a kill, say): a fresh race path. A race that ran keeps
    // its tables for a restore, as the program rebuilds them from its backup.
    void restart()
    {
        const RaceState &r = m_engine->state();
        m_interrupted.reset();
        if (r.RaceRunning)
            m_interrupted
                = std::make_unique<Interrupted>(Interrupted { m_engine->data(), r.IgnoredPassCount, r.AutostartKart });
        build();
    }

    void run()
    {
        for (m_at = 0; m_at < m_records.size() && !m_done; ++m_at) {
            if (m_consumed.contains(m_at))
                continue;
            const JournalRecord &r = m_records.at(m_at);
            switch (r.type) {
            case JournalRecord::Type::Opened:
                // The program started: a fresh race path, whatever ran before.
                restart();
                break;
            case JournalRecord::Type::Settings:
                apply(r);
                break;
            case JournalRecord::Type::Event:
                m_clock.set(r.time);
                m_passes->processPass(r.event);
                break;
            case JournalRecord::Type::Step:
                m_clock.set(r.time);
                dispatch(r.step);
                break;
            case JournalRecord::Type::RaceStarted:
                if (!m_startedIds.contains(r.raceId))
                    notes.append(QStringLiteral("Závod %1 (č. %2) v přehrání nezačal").arg(r.raceId).arg(r.raceNumber));
                break;
            }
        }
    }

    QList<JournalReplay::Race> races;
    QStringList notes;
    QStringList problems;

    // RaceJournal: the engine starts a race. The settings the program noted for this start are
    // the next Settings record before its RaceStarted record.
    void raceStarting() override
    {
        for (qsizetype i = m_at + 1; i < m_records.size(); ++i) {
            const JournalRecord &r = m_records.at(i);
            if (r.type == JournalRecord::Type::RaceStarted)
                break;
            if (r.type == JournalRecord::Type::Settings && !m_consumed.contains(i)) {
                apply(r);
                m_consumed.insert(i);
                break;
            }
        }
        // The start the program made at this moment. Starts the replay passed by are left
        // behind (noted when their record comes); a start the program did not make (the tail of
        // a race from before the journal, say) gets none.
        const lapora::DateTimeMs now = Clock::now();
        while (!m_expectedStarts.empty() && m_expectedStarts.front().startTime < now - kStartSlackMs)
            m_expectedStarts.pop_front();
        m_starting.reset();
        if (m_expectedStarts.empty() || m_expectedStarts.front().startTime > now + kStartSlackMs) {
            notes.append(QStringLiteral("V přehrání začal závod v %1, který v deníku nezačal")
                             .arg(lapora::TimeText::dateAndTime(now)));
            return;
        }
        m_starting = m_expectedStarts.front();
        m_expectedStarts.pop_front();
        // The race takes its start time from the clock: the program's, to the millisecond.
        m_clock.set(m_starting->startTime);
        if (m_options.adjustTrack) {
            m_options.adjustTrack(m_starting->raceId, m_track);
            m_adjustedRace = m_starting->raceId;
        }
    }
    void raceStarted(const RaceState &race) override
    {
        if (m_starting && m_starting->raceId != race.RaceId)
            notes.append(QStringLiteral("Závod %1 začal v přehrání jako %2").arg(m_starting->raceId, race.RaceId));
        m_starting.reset();
        m_startedIds.insert(race.RaceId);
        JournalReplay::Race replayed;
        replayed.raceId = race.RaceId;
        replayed.raceNumber = race.RaceNumber;
        replayed.startTime = race.StartTime;
        races.append(replayed);
    }
    void engineStep(const StepRecord &) override { }

    // RaceServices
    int nextRaceNumber(lapora::DateTimeMs) override { return m_starting ? m_starting->raceNumber : m_lastNumber + 1; }
    bool raceIdTaken(const QString &raceId) override
    {
        if (m_starting)
            return raceId != m_starting->raceId;
        // A start the program did not make takes none of the keys of the journal's races.
        return m_startedIds.contains(raceId) || m_journalIds.contains(raceId);
    }
    bool writeLastRun(const QString &) override { return true; }
    void loadTop10(const QString &) override { }
    void mergeTop10(const RaceState &, const RaceData &, lapora::Ms, int) override { }
    bool saveRace(const RaceState &race, const RaceData &data) override
    {
        m_lastNumber = race.RaceNumber;
        const lapora::DateTimeMs now = Clock::now();
        const QString month = TableNames::monthTableName(now);
        QString why;
        JournalReplay::Race *replayed = nullptr;
        for (JournalReplay::Race &r : races)
            if (r.raceId == race.RaceId)
                replayed = &r;
        if (!replayed) {
            notes.append(QStringLiteral("Závod %1 v přehrání skončil, ale jeho start v deníku není (chybí deník "
                                        "předchozího dne?)")
                             .arg(race.RaceId));
            return false;
        }
        if (!m_archive.saveRace(
                month, race, data, m_pits->log().events(), RaceArchive::extrasFor(m_track, {}, now), nullptr, &why)
            || !m_archive.loadRace(race.RaceId, month, &replayed->result, &why)) {
            notes.append(QStringLiteral("Závod %1 nešlo uložit: %2").arg(race.RaceId, why));
            return false;
        }
        replayed->stored = true;
        if (m_options.keepTables)
            replayed->tables = std::make_shared<const JournalReplay::Race::Tables>(
                JournalReplay::Race::Tables { race, data, m_pits->log().events() });
        if (race.RaceId == m_options.onlyRaceId)
            m_done = true;
        return true;
    }
    QString saveFailure() const override { return QString(); }
    lapora::Ms readTrackRecord(const QString &) override { return lapora::kMissingTime; }
    bool writeTrackRecord(const QString &, const QString &, lapora::Ms) override { return true; }
    void writeRecordNameFlag(bool) override { }
    QStringList definedDriverNames(lapora::DateTimeMs, int) override { return {}; }
    bool printRace(const QString &) override { return false; }
    QString printNote() const override { return QString(); }

    // RaceBackup: none.
    bool initBackup(const RaceState &) override { return true; }
    bool backupDriverNames(const RaceState &, const RaceData &) override { return true; }
    void closeBackup(const QString &) override { }
    bool backupPass(const PassBackupRow &) override { return true; }
    bool backupPitEvent(const QString &, const PitEvent &, int) override { return true; }
    bool backupLastPassTime(const QString &, int, int, lapora::DateTimeMs) override { return true; }
    bool backupLapTime(const QString &, int, int, lapora::Ms) override { return true; }

    // TrackSignals: no line.
    void setSemaphore(bool) override { }
    void setRaceFlag(bool) override { }
    void setRaceRts(bool) override { }
    bool startBeaconAfterRace(int) override { return false; }
    void stopBeacon() override { }
    void timeSyncAfterRace() override { }
    void setStoring(bool) override { }

private:
    void apply(const JournalRecord &settings)
    {
        QString why;
        if (!SettingsSnapshot::restore(settings, &m_track, &m_program, &m_hardware, &why))
            notes.append(QStringLiteral("Nastavení z deníku nešlo načíst: ") + why);
        // Settings noted while the race computed with other settings runs (a change of the
        // hardware, a restart, a new day's file) keep its changed track settings.
        if (m_options.adjustTrack && !m_adjustedRace.isEmpty() && m_engine && m_engine->state().RaceRunning
            && m_engine->state().RaceId == m_adjustedRace)
            m_options.adjustTrack(m_adjustedRace, m_track);
    }

    static RaceEngine::RaceResume resumeOf(const StepRecord &s)
    {
        RaceEngine::RaceResume resume;
        resume.raceId = s.texts.value(0);
        resume.raceNumber = int(s.values.value(0));
        resume.raceDate = s.values.value(1);
        resume.startTime = s.values.value(2);
        resume.plannedEnd = s.values.value(3);
        return resume;
    }

    // A lap corrected by hand: the lap of that number when it still has the time the operator
    // corrected; else (the laps numbered otherwise in a race computed again) the kart's lap of
    // that time nearest to the number. One not found is a problem: the race would lack the
    // operator's correction.
    void correctLap(int kart, int lap, lapora::Ms lapTime, lapora::Ms before)
    {
        RaceEngine &e = *m_engine;
        if (!RaceData::validKart(kart) || before < 0) {
            e.correctLap(kart, lap, lapTime);
            return;
        }
        int found = RaceData::validLap(lap) && e.data().lap(lap, kart) == before ? lap : 0;
        for (int l = 1; !found && l <= e.data().validLapCount(kart) + 1; ++l) {
            for (const int candidate : { lap - l, lap + l })
                if (!found && candidate >= 1 && RaceData::validLap(candidate)
                    && e.data().lap(candidate, kart) == before)
                    found = candidate;
            if (lap - l < 1 && lap + l > e.data().validLapCount(kart))
                break;
        }
        if (!found) {
            problems.append(QStringLiteral("Ruční opravu %1. kola káry %2 (%3 → %4) nelze v přehrání použít: kolo "
                                           "s časem %3 v něm není")
                                .arg(lap)
                                .arg(kart)
                                .arg(lapora::TimeText::lap(before, lapora::TimeText::Zeros::Display),
                                    lapora::TimeText::lap(lapTime, lapora::TimeText::Zeros::Display)));
            return;
        }
        e.correctLap(kart, found, lapTime);
    }

    void dispatch(const StepRecord &s)
    {
        const auto v = [&s](int i) { return s.values.value(i); };
        RaceEngine &e = *m_engine;
        switch (s.step) {
        case Step::StartButton:
            e.startButton();
            break;
        case Step::StopButton:
            e.stopButton();
            break;
        case Step::StopWithoutPrint:
            e.stopWithoutPrint();
            break;
        case Step::StartRace:
            e.startRace();
            break;
        case Step::StopRace:
            e.stopRace(int(v(0)));
            break;
        case Step::CoolDownTick:
            e.onCoolDownTick();
            break;
        case Step::AutostartTick:
            e.onAutostartTick();
            break;
        case Step::PitProtectionTick:
            e.onPitProtectionTick();
            break;
        case Step::AlarmCheck:
            e.onAlarmCheck();
            break;
        case Step::CorrectLap:
            correctLap(int(v(0)), int(v(1)), v(2), s.values.size() > 3 ? v(3) : -1);
            break;
        case Step::RecordLap: {
            const int kart = int(v(0));
            const QString accu = RaceData::validKart(kart) ? e.data().AccuText[kart] : QString();
            e.recordLap(kart, v(1), v(2), accu, int(v(3)));
            break;
        }
        case Step::InsertLap: {
            const int kart = int(v(0));
            const QString accu = RaceData::validKart(kart) ? e.data().AccuText[kart] : QString();
            e.insertLap(kart, v(1), v(2), accu);
            break;
        }
        case Step::CheckCompleteByLaps:
            e.checkCompleteByLaps();
            break;
        case Step::SetAutostartDisplay:
            e.setAutostartDisplay(int(v(0)));
            break;
        case Step::SetDriverNames:
            e.setDriverNames(s.texts);
            break;
        case Step::RestoreRunningRace:
        case Step::FinishInterruptedRace:
            // The program rebuilt the race's tables from its backup; the replay has them.
            if (m_interrupted && !e.state().RaceRunning)
                e.restoreTables(m_interrupted->data, m_interrupted->ignoredPassCount, m_interrupted->autostartKart);
            m_interrupted.reset();
            // The race computed with other settings takes them again.
            if (m_options.adjustTrack && s.texts.value(0) == m_adjustedRace)
                m_options.adjustTrack(m_adjustedRace, m_track);
            if (s.step == Step::RestoreRunningRace)
                e.restoreRunningRace(resumeOf(s));
            else
                e.finishInterruptedRace(resumeOf(s), v(4));
            break;
        case Step::ResetForTrackSwitch:
            e.resetForTrackSwitch();
            break;
        }
    }

    const QList<JournalRecord> &m_records;
    const JournalReplay::Options &m_options;
    RaceArchive &m_archive;
    ManualClock m_clock;
    TrackSettings m_track;
    ProgramSettings m_program;
    HardwareConfig m_hardware;
    RaceOutputs m_outputs;
    Notices m_notices;
    PassSoundQueue m_sounds;
    std::unique_ptr<RaceEngine> m_engine;
    std::unique_ptr<PassProcessor> m_passes;
    std::unique_ptr<PitTracker> m_pits;
    struct Interrupted {
        RaceData data;
        int ignoredPassCount = 0;
        int autostartKart = 0;
    };
    std::unique_ptr<Interrupted> m_interrupted;
    std::deque<JournalRecord> m_expectedStarts;
    std::optional<JournalRecord> m_starting; // the start being made
    QString m_adjustedRace; // the race whose settings adjustTrack changed
    QSet<QString> m_startedIds;
    QSet<QString> m_journalIds; // the keys of the races the journal started
    QSet<qsizetype> m_consumed;
    qsizetype m_at = 0;
    int m_lastNumber = 0;
    bool m_done = false;

public:
    ManualClock &clock() { return m_clock; }
};

// Installs a clock for a scope and gives back the one before.
class ClockScope
{
public:
    explicit ClockScope(Clock *clock)
        : m_before(Clock::installed())
    {
        Clock::install(clock);
    }
    ~ClockScope() { Clock::install(m_before); }
    ClockScope(const ClockScope &) = delete;
    ClockScope &operator=(const ClockScope &) = delete;

private:
    Clock *m_before;
};

QString lapText(lapora::Ms lap)
{
    return lapora::TimeText::lap(lap, lapora::TimeText::Zeros::Display);
}

} // namespace

JournalReplay::Outcome JournalReplay::run(const QList<JournalRecord> &records, const Options &options)
{
    Outcome outcome;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        outcome.error = QStringLiteral("Nelze vytvořit dočasnou složku: ") + dir.errorString();
        return outcome;
    }
    RaceArchive archive(dir.path());
    if (!archive.open(&outcome.error))
        return outcome;
    {
        ReplayRun replay(records, options, archive);
        const ClockScope clock(&replay.clock());
        replay.run();
        outcome.races = replay.races;
        outcome.notes = replay.notes;
        outcome.problems = replay.problems;
    }
    archive.close();
    return outcome;
}

QStringList JournalReplay::compare(const Race &race, RaceArchive &archive)
{
    QStringList differences;
    const QString where = QStringLiteral("Závod %1 (č. %2): ").arg(race.raceId).arg(race.raceNumber);
    RaceArchive::StoredRace stored;
    QString why;
    if (!archive.loadRace(race.raceId, archive.monthTableHolding(race.raceId), &stored, &why)) {
        differences.append(where + QStringLiteral("není v archivu (") + why + u')');
        return differences;
    }
    const RaceArchive::StoredRace &replayed = race.result;
    const qsizetype rows = std::max(stored.laps.size(), replayed.laps.size());
    for (qsizetype lap = 0; lap < rows; ++lap) {
        const QList<lapora::Ms> none(RaceData::kMaxKart, 0);
        const QList<lapora::Ms> &a = lap < stored.laps.size() ? stored.laps.at(lap) : none;
        const QList<lapora::Ms> &b = lap < replayed.laps.size() ? replayed.laps.at(lap) : none;
        for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
            const lapora::Ms was = a.value(kart - 1), now = b.value(kart - 1);
            if (was == now)
                continue;
            differences.append(where
                + QStringLiteral("kára %1, kolo %2: v archivu %3, z deníku %4")
                      .arg(kart)
                      .arg(lap)
                      .arg(was ? lapText(was) : QStringLiteral("není"), now ? lapText(now) : QStringLiteral("není")));
        }
    }
    if (stored.start != replayed.start || stored.raceDate != replayed.raceDate)
        differences.append(where + QStringLiteral("jiný začátek závodu"));
    return differences;
}

QString JournalReplay::lapsText(const Race &race)
{
    QString text = QStringLiteral("Závod %1 č. %2, start %3")
                       .arg(race.raceId)
                       .arg(race.raceNumber)
                       .arg(lapora::TimeText::dateAndTime(race.startTime));
    if (!race.stored)
        return text + QStringLiteral(": v deníku neskončil\n");
    text += QStringLiteral(", trať %1\n").arg(race.result.trackName);
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        QStringList laps;
        for (qsizetype lap = 1; lap < race.result.laps.size(); ++lap) {
            const lapora::Ms t = race.result.laps.at(lap).value(kart - 1);
            if (t)
                laps.append(lapText(t));
        }
        if (!laps.isEmpty())
            text += QStringLiteral("  kára %1 (%2 kol): %3\n").arg(kart).arg(laps.size()).arg(laps.join(u' '));
    }
    return text;
}
