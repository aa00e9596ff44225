/*
 * Runs the race lifecycle (start, restore of a running race, finishing a race cut off by a
 * restart, stop with cool-down, storing, printing, idle) and keeps RaceDisplay current for the
 * window. Timers drive the race clock, the planned-end alarm, the cool-down countdown, the
 * autostart pause, the PIT protection after the start and the delayed print; each handler changes
 * m_race and m_display and ends in changed(), which rebuilds the alarm text and emits
 * displayChanged. Passes reach the tables through recordZeroPass, recordLap and recordIgnoredPass,
 * each of which also writes the backup row. Storing runs synchronously in endProcessing with
 * m_storing set, and startRace and restoreTables refuse while it is set.
 */
#include "race/raceengine.h"

#include "common/clock.h"
#include "common/drivername.h"
#include "common/notices.h"
#include "common/prompt.h"
#include "common/secondtick.h"
#include "common/timetext.h"
#include "race/passbackuprow.h"
#include "race/racebackup.h"
#include "race/raceoutputs.h"
#include "race/raceservices.h"
#include "race/refreshtables.h"
#include "ramp/tracksignals.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

#include <QDateTime>
#include <QLoggingCategory>

using namespace lapora;
using Color = RaceDisplay::Color;
using Output = RaceOutputs::Output;

namespace {

Q_LOGGING_CATEGORY(lcEngine, "lapora.race")

const QString kRunning = QStringLiteral("Běží závod číslo: ");
// setUnsavedRaces recognises the idle text by this prefix, so changing the text changes that test
// too.
const QString kIdle = QStringLiteral("Neběží žádný závod. Příští závod číslo: ");
const QString kCoolDown = QStringLiteral("Závod skončil, běží nastavená prodleva pro dojezd: ");

// Formats the start as two-digit year, month, day, hour and minute, so two starts within one
// minute produce the same id; startRace steps around that.
QString raceIdOf(DateTimeMs start)
{
    return toQDateTime(start).toString(QStringLiteral("yyMMddHHmm"));
}

} // namespace

// Notes the outermost step in the journal; the steps it takes in turn are its own.
class RaceEngine::StepNote
{
public:
    // m_stepDepth counts the notes that are alive; only the one that raises it from 0 writes to
    // the journal, so a step called from another step (stopRace called from onCoolDownTick,
    // startRace from startButton) is journalled once, as the outer step. The depth is counted even
    // without a journal.
    StepNote(RaceEngine &engine, RaceJournal::Step step, std::initializer_list<qint64> values = {},
        const QStringList &texts = {})
        : m_engine(engine)
    {
        if (m_engine.m_stepDepth++ == 0 && m_engine.m_journal)
            m_engine.m_journal->engineStep({ step, QList<qint64>(values), texts });
    }
    // Releases the depth when the noted method leaves scope, early returns included, so the next
    // outermost step is journalled again.
    ~StepNote() { --m_engine.m_stepDepth; }
    StepNote(const StepNote &) = delete;
    StepNote &operator=(const StepNote &) = delete;

private:
    RaceEngine &m_engine;
};

using Step = RaceJournal::Step;

RaceEngine::RaceEngine(const ProgramSettings &settings, const TrackSettings &track, TrackSignals &signals,
    RaceServices &services, RaceBackup &backup, RaceOutputs &outputs, Notices &notices, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_track(track)
    , m_signals(signals)
    , m_services(services)
    , m_backup(backup)
    , m_outputs(outputs)
    , m_notices(notices)
{
    // Race clock at 450 ms, so each displayed second is refreshed at least twice; the alarm is
    // checked every 200 ms; cool-down, autostart and PIT protection tick once a second and each
    // tick subtracts one second; the idle text and the print are single shots after 5 s and 1 s.
    m_raceClockTimer.setInterval(450);
    m_alarmTimer.setInterval(200);
    m_coolDownTimer.setInterval(1000);
    m_autostartTimer.setInterval(1000);
    m_idleTextTimer.setInterval(5000);
    m_idleTextTimer.setSingleShot(true);
    m_printTimer.setInterval(1000);
    m_printTimer.setSingleShot(true);
    m_pitProtectionTimer.setInterval(1000);

    connect(&m_raceClockTimer, &QTimer::timeout, this, &RaceEngine::onRaceClockTick);
    connect(&m_alarmTimer, &QTimer::timeout, this, &RaceEngine::onAlarmCheck);
    connect(&m_coolDownTimer, &QTimer::timeout, this, &RaceEngine::onCoolDownTick);
    connect(&m_autostartTimer, &QTimer::timeout, this, &RaceEngine::onAutostartTick);
    connect(&m_idleTextTimer, &QTimer::timeout, this, &RaceEngine::onIdleTextTimer);
    connect(&m_printTimer, &QTimer::timeout, this, &RaceEngine::onPrintTimer);
    connect(&m_pitProtectionTimer, &QTimer::timeout, this, &RaceEngine::onPitProtectionTick);
}

// Storing outranks every other phase. A running race whose cool-down timer is active is in
// CoolDown, which covers both the normal cool-down and the ramp hand-over of a race finished after
// a restart.
RacePhase RaceEngine::phase() const
{
    if (m_storing)
        return RacePhase::Storing;
    if (m_race.RaceRunning)
        return m_coolDownTimer.isActive() ? RacePhase::CoolDown : RacePhase::Running;
    return m_race.AutostartPause ? RacePhase::AutostartPause : RacePhase::Idle;
}

// Resets the race state to its defaults with the start time at now, switches the track signals
// off, and seeds the two reference clocks of the drift check so its first tick measures from here.
void RaceEngine::initialise()
{
    m_race = RaceState();
    m_race.StartTime = Clock::now();
    m_signals.setSemaphore(false);
    m_signals.stopBeacon();
    m_signals.setRaceFlag(false);
    m_lastWallCheck = Clock::now();
    m_lastMonotonicCheck = Clock::monotonicMs();
    // The system time is checked once a second.
    connect(&SecondTick::shared(), &SecondTick::tick, this, &RaceEngine::onSystemTimeCheck, Qt::UniqueConnection);
    changed();
}

// Builds a panel text and a longer status-bar text; the finished note and the print note go onto
// the status bar only, each after three spaces. With unsaved races the panel turns red and names
// them, e.g. races 4 and 7 give "4, 7" after the warning.
void RaceEngine::showIdle(int nextNumber)
{
    const QString text = kIdle + QString::number(nextNumber);
    // What the automatic print told (where its PDF went) stays on the status bar until the next start.
    QString note;
    for (const QString &n : { m_finishedNote, m_printNote })
        if (!n.isEmpty())
            note += QStringLiteral("   ") + n;
    if (m_unsavedRaces.isEmpty()) {
        setStatus(text, text + note, Color::Navy);
        return;
    }
    const QString warning
        = QStringLiteral("   POZOR: neuložený závod číslo ") + m_unsavedRaces.join(QStringLiteral(", "));
    setStatus(text + warning, text + warning + note, Color::Red);
}

void RaceEngine::setUnsavedRaces(const QStringList &raceNumbers)
{
    // An unchanged list returns at once, so no displayChanged is emitted for it.
    if (raceNumbers == m_unsavedRaces)
        return;
    m_unsavedRaces = raceNumbers;
    // The idle text names them; any other text (the end of a race, say) stays and the alarm
    // carries them.
    if (!m_race.RaceRunning && !m_storing && m_display.statusText.startsWith(kIdle))
        showNextRaceIdle();
    else
        changed();
}

void RaceEngine::setBackupFailure(const QString &reason)
{
    if (reason == m_backupFailure)
        return;
    // A notice is posted only when a failure follows an empty state; a changed reason only updates
    // the alarm text, and an empty reason clears the alarm without a notice.
    const bool first = m_backupFailure.isEmpty();
    m_backupFailure = reason;
    if (first && !reason.isEmpty())
        m_notices.post(reason, QStringLiteral("Záloha závodu"), Notices::Severity::Error);
    changed();
}

// Recomputes alarmText on every call from the backup failure and the unsaved races, joined by
// three spaces. Callers set m_display first and call this last, so each displayChanged carries a
// complete state.
void RaceEngine::changed()
{
    QStringList alarms;
    if (!m_backupFailure.isEmpty())
        alarms.append(m_backupFailure);
    // The idle text names the races not stored itself; a race running meanwhile keeps them in view.
    if (!m_unsavedRaces.isEmpty() && !m_display.statusText.contains(QLatin1String("neuložený závod")))
        alarms.append(QStringLiteral("POZOR: neuložený závod číslo ") + m_unsavedRaces.join(QStringLiteral(", ")));
    m_display.alarmText = alarms.join(QStringLiteral("   "));
    Q_EMIT displayChanged();
}

void RaceEngine::setStatus(const QString &panel, const QString &statusBar, Color color)
{
    // The colour is set before the text because setStatusText is what emits the change.
    m_display.statusColor = color;
    setStatusText(panel, statusBar);
}

void RaceEngine::setStatusText(const QString &panel, const QString &statusBar)
{
    m_display.statusText = panel;
    m_display.statusBarText = statusBar;
    changed();
}

void RaceEngine::showNextRaceIdle()
{
    showIdle(m_services.nextRaceNumber(dateOnly(Clock::now())));
}

// Each clock goes back to its default dashes in silver.
void RaceEngine::blankClocks()
{
    for (RaceDisplay::ClockText &c : m_display.clocks)
        c = RaceDisplay::ClockText();
}

// Only sets display fields; the caller's later changed() publishes them.
void RaceEngine::lockForRace(bool locked)
{
    m_display.raceLocked = locked;
    m_display.settingsHeading
        = locked ? QStringLiteral("Během závodu lze měnit pouze nastavení HW") : QStringLiteral("Nastavení");
}

// After startRace, state 2 ends any autostart pause and shows Ready, then state 5 greys the
// display. These run even when startRace returned early because a race runs or is being stored.
void RaceEngine::startButton()
{
    const StepNote note(*this, Step::StartButton);
    startRace();
    setAutostartDisplay(2);
    setAutostartDisplay(5);
}

void RaceEngine::stopButton()
{
    const StepNote note(*this, Step::StopButton);
    stopRace(m_track.coolDownSeconds());
}

// Printing is always cancelled; storing is cancelled only with ed_sbt_bezDB, and the cool-down is
// skipped with ed_sbt_ignoredojezd. A zero cool-down during a running cool-down cuts it short and
// the race ends on the next tick.
void RaceEngine::stopWithoutPrint()
{
    const StepNote note(*this, Step::StopWithoutPrint);
    m_race.PrintAtEnd = false;
    if (m_settings.ed_sbt_bezDB)
        m_race.SaveAtEnd = false;
    stopRace(m_settings.ed_sbt_ignoredojezd ? 0 : m_track.coolDownSeconds());
}

void RaceEngine::startRace()
{
    // A race being stored still owns the tables: the next one starts after it.
    if (m_race.RaceRunning || m_storing)
        return;
    // The note comes after the guard, so a refused start leaves nothing in the journal.
    const StepNote note(*this, Step::StartRace);
    if (m_journal)
        m_journal->raceStarting();
    m_printNote.clear();
    m_finishedNote.clear();
    RaceState &r = m_race;
    m_restored = false;
    r.StartTime = Clock::now();

    m_signals.setSemaphore(true);
    m_signals.setRaceRts(true);

    m_signals.stopBeacon();

    r.RaceRunning = true;
    m_signals.setRaceFlag(true);
    r.IgnoredPassCount = 0;
    r.BeaconSuppressed = false;
    r.RaceInterrupted = false;
    r.CoolDownLeft = 0;
    r.RaceDate = dateOnly(r.StartTime);

    r.TrackName = m_track.nazev.trimmed();
    r.RaceLaps = m_track.kola;
    r.LapLength = m_track.metry;
    m_display.printCommandsEnabled = false;
    r.AutostartKart = 0;

    r.BackupActive = m_track.ch_run_backup;
    r.MinLapActive = m_track.ch_kola_limit_ignore;

    // PIT passes are dropped while PitProtection holds; onPitProtectionTick counts
    // PitProtectionLeft down one per second, e.g. a setting of 30 means 30 ticks before PIT passes
    // count. A setting of 0 or less starts no protection.
    r.PitProtection = false;
    m_display.pitProtectionVisible = false;
    if (m_settings.ed_PITStop_IgnoreTimeAfterStart > 0) {
        r.PitProtection = true;
        r.PitProtectionLeft = m_settings.ed_PITStop_IgnoreTimeAfterStart;
        m_display.pitProtectionText = TimeText::countdown(r.PitProtectionLeft);
        m_display.pitProtectionVisible = true;
        m_pitProtectionTimer.start();
    }

    // Example: a race of 600000 ms started at StartTime S has PlannedEnd S + 600000; the cool-down
    // seconds are turned into milliseconds, so 30 s gives 30000.
    r.Duration = m_track.duration();
    r.PlannedEnd = r.StartTime + r.Duration;
    r.CoolDown = Ms(m_track.coolDownSeconds()) * kMsPerSecond;
    r.VirtualDuration = m_track.Ch_report_kamoflage ? m_track.virtualDuration() : 0;

    m_display.clocks[RaceDisplay::Remaining] = { TimeText::longTime(r.Duration), Color::Lime };
    m_display.clocks[RaceDisplay::PlannedEnd] = { TimeText::longTime(timeOfDay(r.PlannedEnd)), Color::Lime };
    m_display.clocks[RaceDisplay::Elapsed] = { QStringLiteral("00:00:00"), Color::Lime };
    m_alarmArmed = true;
    m_alarmTimer.start();

    // The id names the start's minute. A second start within that minute would get the first
    // race's id, and storing it would replace that race: it takes the next free minute's id.
    r.RaceId = raceIdOf(r.StartTime);
    // Up to 59 later minutes are tried in order: a start at minute M whose id is taken tries M+1,
    // then M+2, until an id is free.
    for (int minute = 1; minute < 60 && m_services.raceIdTaken(r.RaceId); ++minute)
        r.RaceId = raceIdOf(r.StartTime + minute * kMsPerMinute);
    r.RaceNumber = m_services.nextRaceNumber(r.RaceDate);

    // The tables are cleared before raceCleared is emitted, so listeners such as the PIT tracker
    // start empty together with them.
    m_data.clearForStart();
    r.AutostartKart = 0;
    Q_EMIT raceCleared();
    m_outputs.clearPassLists();

    m_display.clocks[RaceDisplay::Start] = { TimeText::longTime(timeOfDay(r.StartTime)), Color::Lime };

    const QString number = QString::number(r.RaceNumber);
    setStatusText(kRunning + number, kRunning + number + QStringLiteral("    (") + r.RaceId + u')');

    m_outputs.rebuildLapChart();
    m_outputs.rebuildPitPanel();

    // A failed Last Run write only leaves a status-bar message; the race goes on.
    if (!m_services.writeLastRun(r.RaceId))
        m_display.statusBarText = QStringLiteral("Selhal zápis Last Run.");

    // A backup that fails to start is switched off for the whole race; backupPass then sends only
    // counted laps to the passings stream, and no further backup rows are written.
    if (r.BackupActive && !m_backup.initBackup(r)) {
        m_display.statusBarText = QStringLiteral("POZOR selhala inicializace záloh. Zálohy časů se neprovádí !");
        r.BackupActive = false;
    }

    if (m_outputs.isOn(Output::HtmlMonitor3) || m_settings.ch_top10_auto)
        m_services.loadTop10(r.TrackName);

    refreshOutputs(m_outputs, RefreshTables::kRaceStart, true);

    m_display.statusColor = Color::Green;
    m_raceClockTimer.start();
    m_display.startEnabled = false;
    // Both default to true for every race; stopWithoutPrint clears them before the end.
    r.PrintAtEnd = true;
    r.SaveAtEnd = true;

    lockForRace(true);
    setAutostartDisplay(5);
    m_display.editDriverNamesEnabled = true;

    r.TrackRecord = m_services.readTrackRecord(r.TrackName);
    r.DefinitionsChanged = true;
    // The names are taken before the backup receives them, so the backup holds the names the race
    // starts with.
    takeDriverNames();

    if (r.BackupActive && !m_backup.backupDriverNames(r, m_data)) {
        m_display.statusBarText = QStringLiteral("POZOR selhalo vložení jezdců do zálohy. Zálohy časů se neprovádí !");
        r.BackupActive = false;
    }
    changed();
    // The journal and the raceStarted listeners see the state only once it is complete.
    if (m_journal)
        m_journal->raceStarted(r);
    Q_EMIT raceStarted();
}

// Rebuilds a race that was running before a restart: id, number, date, start and planned end come
// from the resume record, the rest from the current track settings. Unlike startRace it clears no
// tables, emits no raceCleared, does not start the backup and sets BackupActive unconditionally;
// PIT protection is not restarted. restoreTables refuses while a race runs, so the tables must be
// restored before this call.
void RaceEngine::restoreRunningRace(const RaceResume &resume)
{
    const StepNote note(*this, Step::RestoreRunningRace,
        { resume.raceNumber, resume.raceDate, resume.startTime, resume.plannedEnd }, { resume.raceId });
    RaceState &r = m_race;
    r.StartTime = resume.startTime;
    r.RaceId = resume.raceId;
    r.RaceNumber = resume.raceNumber;
    r.RaceDate = resume.raceDate;
    r.PlannedEnd = resume.plannedEnd;
    r.RaceRunning = true;
    m_signals.setRaceFlag(true);
    m_signals.setSemaphore(true);
    m_signals.setRaceRts(true);
    r.BackupActive = true;
    m_signals.stopBeacon();
    m_restored = true;

    r.TrackName = m_track.nazev.trimmed();
    r.RaceLaps = m_track.kola;
    r.LapLength = m_track.metry;
    r.Duration = m_track.duration();
    r.CoolDown = Ms(m_track.coolDownSeconds()) * kMsPerSecond;
    r.VirtualDuration = m_track.Ch_report_kamoflage ? m_track.virtualDuration() : 0;
    r.MinLapActive = m_track.ch_kola_limit_ignore;
    r.TrackRecord = m_services.readTrackRecord(r.TrackName);
    r.CoolDownLeft = 0;
    r.BeaconSuppressed = false;
    r.RaceInterrupted = false;
    r.PrintAtEnd = true;
    r.SaveAtEnd = true;

    const DateTimeMs now = Clock::now();
    m_display.clocks[RaceDisplay::Remaining] = { TimeText::longTime(r.PlannedEnd - now), Color::Lime };
    m_display.clocks[RaceDisplay::PlannedEnd] = { TimeText::longTime(timeOfDay(r.PlannedEnd)), Color::Lime };
    // Elapsed gets the same extra second as onRaceClockTick, so the value does not jump on the
    // first tick.
    m_display.clocks[RaceDisplay::Elapsed] = { TimeText::longTime(now - r.StartTime + kMsPerSecond), Color::Lime };
    m_display.clocks[RaceDisplay::Start] = { TimeText::longTime(timeOfDay(r.StartTime)), Color::Lime };
    m_alarmArmed = true;
    m_alarmTimer.start();
    m_raceClockTimer.start();
    m_display.startEnabled = false;
    m_display.printCommandsEnabled = false;
    lockForRace(true);
    // Replaces the heading lockForRace has just set, since a restored race allows fewer HW
    // changes.
    m_display.settingsHeading = QStringLiteral("Během závodu lze měnit pouze některé nastavení HW");
    m_display.editDriverNamesEnabled = true;
    setAutostartDisplay(5);

    const QString number = QString::number(r.RaceNumber);
    const QString text = QStringLiteral("Obnovený Běžící závod číslo: ") + number;
    // Maroon marks a restored race until another text replaces the status.
    setStatus(text, text + QStringLiteral("    (") + r.RaceId + u')', Color::Maroon);

    if (m_outputs.isOn(Output::HtmlMonitor3) || m_settings.ch_top10_auto)
        m_services.loadTop10(r.TrackName);
    m_outputs.rebuildLapChart();
    m_outputs.rebuildPitPanel();
    refreshOutputs(m_outputs, RefreshTables::kRaceRestored, true);
    r.DefinitionsChanged = true;
    changed();
    Q_EMIT raceStarted();
}

void RaceEngine::finishInterruptedRace(const RaceResume &resume, DateTimeMs passCutoff)
{
    const StepNote note(*this, Step::FinishInterruptedRace,
        { resume.raceNumber, resume.raceDate, resume.startTime, resume.plannedEnd, passCutoff }, { resume.raceId });
    // What is left of its cool-down counts from now, before the restore reads the records: a
    // replay of the journal, at this step's time, gets the same cool-down.
    const Ms left = passCutoff - Clock::now();
    restoreRunningRace(resume);
    // From here holdsBack keeps passes later than the cutoff out of this race.
    m_passCutoff = passCutoff;
    // Its planned end is over: no alarm, no beacon (the karts left the track long ago).
    m_alarmArmed = false;
    m_alarmTimer.stop();
    // With BeaconSuppressed set, stopRace starts no beacon.
    m_race.BeaconSuppressed = true;
    // Back within its cool-down, the cool-down runs on to its end; later, a short one lets the
    // ramps hand over what they hold.
    stopRace(int(std::max<Ms>(kFinishSeconds, (left + kMsPerSecond - 1) / kMsPerSecond)));
    const QString number = QString::number(m_race.RaceNumber);
    const QString text = QStringLiteral("Dokončuji přerušený závod číslo ") + number
        + QStringLiteral(", přebírám průjezdy z ramp: ") + TimeText::countdown(m_race.CoolDownLeft);
    setStatus(text, text + QStringLiteral("    (") + m_race.RaceId + u')', Color::Maroon);
}

// True only while an interrupted race is being finished (cutoff non-zero, race still running) and
// the pass is strictly later than the cutoff; a pass at the cutoff itself still belongs to the
// race.
bool RaceEngine::holdsBack(DateTimeMs passTime) const
{
    return m_passCutoff != 0 && m_race.RaceRunning && passTime > m_passCutoff;
}

// With ch_defince_priorita the track's names win; otherwise the names defined for this race's date
// and number fill the karts in order, kart k taking entry k-1, and karts beyond the list get empty
// names.
void RaceEngine::takeDriverNames()
{
    if (m_track.ch_defince_priorita) {
        for (int k = 1; k <= RaceData::kMaxKart; ++k)
            m_data.DriverName[k] = DriverName::forStoring(m_track.names[k - 1]);
        return;
    }
    const QStringList defined = m_services.definedDriverNames(m_race.RaceDate, m_race.RaceNumber);
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        m_data.DriverName[k] = k - 1 < defined.size() ? DriverName::forStoring(defined.at(k - 1)) : QString();
}

// Three cases: a zero cool-down while one runs (cut short, the next tick ends the race); a
// positive cool-down (starts the countdown unless one already runs); zero otherwise (storing at
// once through endProcessing). With no race running it only beeps.
void RaceEngine::stopRace(int coolDownSeconds)
{
    const StepNote note(*this, Step::StopRace, { coolDownSeconds });
    RaceState &r = m_race;
    if (!r.RaceRunning) {
        Prompt::beep();
        return;
    }
    r.PitProtection = false;
    m_pitProtectionTimer.stop();
    m_display.pitProtectionVisible = false;

    if (m_coolDownTimer.isActive() && coolDownSeconds == 0) {
        // Stop during the cool-down: the next tick ends the race, without a new beacon.
        r.CoolDownLeft = 0;
        r.BeaconSuppressed = true;
        // With ed_sbt_MajakOFFASAP a beacon already started is stopped and the race is marked
        // interrupted.
        if (m_settings.ed_sbt_MajakOFFASAP) {
            m_signals.stopBeacon();
            r.RaceInterrupted = true;
        }
        changed();
        return;
    }

    m_raceClockTimer.stop();
    blankClocks();

    // The beacon runs for the track's cool-down seconds, whatever coolDownSeconds was passed.
    if (!r.BeaconSuppressed)
        m_signals.startBeaconAfterRace(m_track.coolDownSeconds());

    m_signals.setSemaphore(false);
    m_signals.setRaceRts(false);

    if (coolDownSeconds > 0) {
        // A second stop with a positive cool-down leaves the running countdown as it is.
        if (m_coolDownTimer.isActive()) {
            changed();
            return;
        }
        r.CoolDownLeft = coolDownSeconds;
        const QString text = kCoolDown + TimeText::countdown(r.CoolDownLeft);
        setStatusText(text, text);
        m_coolDownTimer.start();
        refreshOutputs(m_outputs, RefreshTables::kRaceClockStopped, false);
        changed();
        return;
    }
    endProcessing();
}

// Counts one second per tick. While an interrupted race is being finished the status stays maroon
// with the hand-over text; otherwise the cool-down text is shown in green. At 0 or below the
// completion text is set and the race ends.
void RaceEngine::onCoolDownTick()
{
    const StepNote note(*this, Step::CoolDownTick);
    RaceState &r = m_race;
    r.CoolDownLeft -= 1;
    if (r.CoolDownLeft > 0 && m_passCutoff != 0) {
        const QString text = QStringLiteral("Dokončuji přerušený závod číslo ") + QString::number(r.RaceNumber)
            + QStringLiteral(", přebírám průjezdy z ramp: ") + TimeText::countdown(r.CoolDownLeft);
        setStatus(text, text + QStringLiteral("    (") + r.RaceId + u')', Color::Maroon);
        return;
    }
    if (r.CoolDownLeft > 0) {
        const QString text = kCoolDown + TimeText::countdown(r.CoolDownLeft);
        setStatus(text, text, Color::Green);
        return;
    }
    const QString number = QString::number(r.RaceNumber);
    setStatusText(QStringLiteral("Závod číslo: ") + number + QStringLiteral(" plně dokončen"),
        QStringLiteral("Závod číslo: ") + number + QStringLiteral("    (") + r.RaceId
            + QStringLiteral(") plně dokončen"));
    // The timer must be stopped first: with it still active, stopRace(0) would take the cut-short
    // branch and the race would never end.
    m_coolDownTimer.stop();
    stopRace(0);
}

void RaceEngine::endProcessing()
{
    // Storing runs in this one handler and nothing in it waits for the operator (a failure is a
    // notice), so no pass is handled and no race starts before the race is stored.
    m_storing = true;
    // The signals know storing runs for exactly the span of finishRace.
    m_signals.setStoring(true);
    finishRace();
    m_signals.setStoring(false);
    m_storing = false;
    changed();
    // Emitted after m_storing is cleared, so a listener that starts a race or handles waiting
    // passes finds the engine idle.
    Q_EMIT raceEnded();
    Q_EMIT storingFinished();
}

void RaceEngine::finishRace()
{
    RaceState &r = m_race;

    lockForRace(false);
    m_display.printCommandsEnabled = true;

    r.EndTime = Clock::now();
    const bool finishingInterrupted = m_passCutoff != 0;
    // A race finished after a restart ended when its cool-down did, not now.
    if (finishingInterrupted && r.EndTime > m_passCutoff)
        r.EndTime = m_passCutoff;
    // Clearing the cutoff here ends holdsBack before RaceRunning turns false.
    m_passCutoff = 0;
    r.RaceRunning = false;
    m_signals.setRaceFlag(false);
    m_restored = false;
    // A race that has ended never raises the planned-end alarm.
    m_alarmArmed = false;
    m_alarmTimer.stop();

    refreshOutputs(m_outputs, RefreshTables::kRaceClockStopped, false);

    // A race without a single pass is neither stored nor printed: the idle text returns through
    // the 5 s idle timer, the autostart display turns green without a pause, and the backup is
    // closed.
    if (!m_data.anyPass()) {
        const QString text = QStringLiteral("Přerušený závod bez jediného průjezdu");
        setStatus(text, text, Color::Olive);
        m_idleTextTimer.start();
        r.DefinitionsChanged = true;
        r.RecordCandidate = kMissingTime;
        m_display.startEnabled = true;
        m_display.editDriverNamesEnabled = false;
        setAutostartDisplay(6);
        r.RaceInterrupted = true;
        if (m_outputs.isOn(Output::HtmlMonitor3))
            refreshOutputs(m_outputs, RefreshTables::kInterruptedWithoutPass, false);
        if (r.BackupActive)
            m_backup.closeBackup(r.RaceId);
        return;
    }

    const Ms limit = m_track.recordLimit();
    // The top-10 list is merged only for a race that is being saved.
    if (r.SaveAtEnd && m_settings.ch_top10_auto)
        m_services.mergeTop10(r, m_data, limit, m_settings.ed_top10_dny);

    refreshOutputs(m_outputs, RefreshTables::kRaceEnded, false);
    m_outputs.signalRaceEndOnMonitor4();

    bool stored = false;
    if (r.SaveAtEnd) {
        const QString text = QStringLiteral("Ukládání dat do databáze");
        setStatusText(text, text);
        stored = m_services.saveRace(r, m_data);
        if (!stored) {
            // Never silent: the operator learns why, the race stays in memory (and in its
            // recovery file), and the status line stays red until it is stored.
            const QString number = QString::number(r.RaceNumber);
            // A race whose storing fails again is listed once.
            if (!m_unsavedRaces.contains(number))
                m_unsavedRaces.append(number);
            const QString text = QStringLiteral("Závod číslo ") + number + QStringLiteral(" NEBYL ULOŽEN do databáze");
            setStatus(text, text + QStringLiteral("    (") + r.RaceId + u')', Color::Red);
            m_notices.post(QStringLiteral("Závod číslo ") + number + QStringLiteral(" (") + r.RaceId
                    + QStringLiteral(") se nepodařilo uložit do databáze.\r") + m_services.saveFailure(),
                QStringLiteral("Chyba"), Notices::Severity::Error);
        }
    } else {
        // A race that is not to be saved counts as interrupted.
        r.RaceInterrupted = true;
    }
    if (finishingInterrupted && stored) {
        m_finishedNote = QStringLiteral("Závod číslo ") + QString::number(r.RaceNumber)
            + QStringLiteral(" byl přerušen a byl uložen po spuštění");
        qCInfo(lcEngine).noquote() << m_finishedNote << r.RaceId;
        setStatusText(m_finishedNote, m_finishedNote + QStringLiteral("    (") + r.RaceId + u')');
    }

    // The backup is the only copy of a race whose storing failed: it stays until the race is
    // stored.
    if (r.BackupActive && (stored || !r.SaveAtEnd))
        m_backup.closeBackup(r.RaceId);

    r.DefinitionsChanged = true;
    m_display.editDriverNamesEnabled = false;

    // The candidate is the best lap above the record limit, or kMissingTime with auto-records off
    // or for an unsaved race. Example: limit 20000, best lap 31500 and record 32000: the record is
    // written and the name flag cleared; with record 31000 the flag is set instead.
    r.RecordCandidate = m_settings.ch_auto_rekord ? m_data.raceBestLapAbove(limit) : kMissingTime;
    if (!r.SaveAtEnd)
        r.RecordCandidate = kMissingTime;
    if (r.RecordCandidate < r.TrackRecord && m_settings.ch_auto_rekord) {
        if (limit < r.RecordCandidate) {
            m_services.writeTrackRecord(r.TrackName, r.RaceId, r.RecordCandidate);
            m_display.recordText = TimeText::lap(r.RecordCandidate, TimeText::Zeros::Display);
            m_display.statusBarText = QStringLiteral("!!!! Nový rekord tratě !!!!");
            m_services.writeRecordNameFlag(false);
        }
    } else {
        m_services.writeRecordNameFlag(true);
    }

    // State 1 starts the autostart pause after the race.
    setAutostartDisplay(1);
    m_display.startEnabled = true;

    // The print timer fires after 1 s and prints the race named here.
    r.PrintRaceId = r.RaceId;
    m_printTimer.start();

    m_signals.timeSyncAfterRace();
}

// Prints only with ch_tisk_vysl, PrintAtEnd and a print id; PrintAtEnd is then cleared, so a
// second firing prints nothing. Afterwards the status returns to the running text if a race has
// started meanwhile, otherwise to the idle text carrying the print note.
void RaceEngine::onPrintTimer()
{
    m_printTimer.stop();
    RaceState &r = m_race;
    if (m_settings.ch_tisk_vysl && r.PrintAtEnd && !r.PrintRaceId.isEmpty()) {
        if (!r.RaceRunning) {
            const QString text = QStringLiteral("Probíhá tisk výsledků");
            setStatus(text, text, Color::Navy);
        }
        m_services.printRace(r.PrintRaceId);
        m_printNote = m_services.printNote();
        r.PrintAtEnd = false;
    }
    if (r.RaceRunning) {
        m_display.clocks[RaceDisplay::Start].color = Color::Lime;
        const QString number = QString::number(r.RaceNumber);
        setStatusText(kRunning + number, kRunning + number + QStringLiteral("    (") + r.RaceId + u')');
    } else {
        showNextRaceIdle();
    }
}

void RaceEngine::onIdleTextTimer()
{
    m_idleTextTimer.stop();
    if (!m_race.RaceRunning)
        showNextRaceIdle();
}

// Elapsed counts the second under way: 300 ms after the start it is given 1300 ms.
void RaceEngine::onRaceClockTick()
{
    if (!m_race.RaceRunning)
        return;
    const DateTimeMs now = Clock::now();
    m_display.clocks[RaceDisplay::Elapsed].text = TimeText::longTime(now - m_race.StartTime + kMsPerSecond);
    m_display.clocks[RaceDisplay::Remaining].text = TimeText::longTime(m_race.PlannedEnd - now);
    changed();
}

void RaceEngine::onAlarmCheck()
{
    if (!m_alarmArmed)
        return;
    // The planned end is cut down to the whole second, so a planned end with 750 ms past a second
    // raises the alarm at that second.
    const DateTimeMs alarmAt = m_race.PlannedEnd - m_race.PlannedEnd % kMsPerSecond;
    if (Clock::now() < alarmAt)
        return;
    // The note comes after the early returns, so only the check that fires is journalled.
    const StepNote note(*this, Step::AlarmCheck);
    // Disarming first keeps the 200 ms checks from stopping the race a second time.
    m_alarmArmed = false;
    m_alarmTimer.stop();
    stopRace(m_track.coolDownSeconds());
}

// Stops when protection was cleared elsewhere (stopRace clears it). Otherwise it counts down,
// clamped at 0, and ends protection at 0; e.g. 3 s shows 2, 1, 0, and protection ends on the third
// tick.
void RaceEngine::onPitProtectionTick()
{
    const StepNote note(*this, Step::PitProtectionTick);
    RaceState &r = m_race;
    if (!r.PitProtection) {
        m_pitProtectionTimer.stop();
        m_display.pitProtectionVisible = false;
        changed();
        return;
    }
    r.PitProtectionLeft = qMax(0, r.PitProtectionLeft - 1);
    m_display.pitProtectionText = TimeText::countdown(r.PitProtectionLeft);
    if (r.PitProtectionLeft == 0) {
        r.PitProtection = false;
        m_pitProtectionTimer.stop();
        m_display.pitProtectionVisible = false;
    }
    changed();
}

// States used here: 1 begins the pause after a race, 2 ends it and shows Ready, 5 greys the
// display while a race runs, 6 turns it green after a race without passes, 10 shows Ready only
// when no pause runs; other values only publish. With Ch_autostart off every state hides the group
// and cancels any pause.
void RaceEngine::setAutostartDisplay(int state)
{
    const StepNote note(*this, Step::SetAutostartDisplay, { state });
    RaceState &r = m_race;
    if (!m_settings.Ch_autostart) {
        m_display.autostartVisible = false;
        r.AutostartPause = false;
        m_autostartTimer.stop();
        changed();
        return;
    }
    m_display.autostartVisible = true;
    switch (state) {
    case 1:
        r.AutostartLeft = hms(0, m_settings.ed_autostart_minuty, m_settings.ed_autostart_sekundy);
        if (r.AutostartLeft <= 0) {
            // A pause of 0:00 means no pause: the next automatic start is possible at once.
            setAutostartDisplay(2);
            return;
        }
        r.AutostartPause = true;
        m_display.autostartText = TimeText::longTime(r.AutostartLeft);
        m_display.autostartColor = Color::Lime;
        m_display.autostartLabelVisible = true;
        m_autostartTimer.start();
        break;
    case 2:
        m_autostartTimer.stop();
        r.AutostartPause = false;
        m_display.autostartLabelVisible = false;
        m_display.autostartText = QStringLiteral("Ready");
        m_display.autostartColor = Color::Lime;
        break;
    case 5:
        m_display.autostartColor = Color::Silver;
        break;
    case 6:
        m_display.autostartColor = Color::Lime;
        break;
    case 10:
        if (!r.AutostartPause) {
            m_display.autostartLabelVisible = false;
            m_display.autostartText = QStringLiteral("Ready");
            m_display.autostartColor = Color::Lime;
        }
        break;
    default:
        break;
    }
    changed();
}

// Subtracts one second per tick; a 1:30 pause reaches 0 on the 90th tick and switches to Ready.
void RaceEngine::onAutostartTick()
{
    const StepNote note(*this, Step::AutostartTick);
    RaceState &r = m_race;
    r.AutostartLeft -= kMsPerSecond;
    m_display.autostartText = TimeText::longTime(r.AutostartLeft);
    if (r.AutostartLeft <= 0) {
        setAutostartDisplay(2);
        return;
    }
    changed();
}

// Stops the race once every kart that has a first lap has exactly RaceLaps valid laps; a kart with
// fewer or more keeps it running, and a race where no kart has a first lap does not stop. Example:
// RaceLaps 10, kart 3 with 10 laps and kart 5 with 9: no stop.
void RaceEngine::checkCompleteByLaps()
{
    const StepNote note(*this, Step::CheckCompleteByLaps);
    if (!m_race.RaceRunning)
        return;
    bool any = false;
    for (int k = 1; k <= RaceData::kMaxKart; ++k) {
        if (m_data.lap(1, k) == 0)
            continue;
        any = true;
        if (m_data.validLapCount(k) != m_race.RaceLaps)
            return;
    }
    if (any)
        stopRace(m_track.coolDownSeconds());
}

void RaceEngine::onSystemTimeCheck()
{
    const DateTimeMs wall = Clock::now();
    const qint64 mono = Clock::monotonicMs();
    // Compares how far the wall clock and the monotonic clock moved since the last tick; e.g. wall
    // +3600000 ms and monotonic +1000 ms give a drift of 3599000. The references move on every
    // tick, so each jump is reported once.
    const qint64 drift = (wall - m_lastWallCheck) - (mono - m_lastMonotonicCheck);
    m_lastWallCheck = wall;
    m_lastMonotonicCheck = mono;
    if (qAbs(drift) > 2000 && m_race.RaceRunning && m_settings.cb_system_time_changed)
        m_notices.post(QStringLiteral("POZOR Došlo ke změně systémového času/data."), QStringLiteral("Lapora"),
            Notices::Severity::Warning);
}

// Refused while a race runs, so a running race never loses its laps to a track switch.
void RaceEngine::resetForTrackSwitch()
{
    const StepNote note(*this, Step::ResetForTrackSwitch);
    if (m_race.RaceRunning)
        return;
    m_data.clearLapsForTrackSwitch();
    m_race.AutostartKart = 0;
    m_race.IgnoredPassCount = 0;
    m_outputs.clearPassLists();
    m_display.printCommandsEnabled = false;
    showNextRaceIdle();
    m_outputs.rebuildLapChart();
}

// counted means the kart already has a lap 1 or later, so a zero pass alone is not counted.
// Without a backup, uncounted rows are dropped and counted ones go to the passings stream.
// totalTime sums laps 0..lapIndex, e.g. a zero lap of 4200 and laps of 30000 and 31000 give 65200.
bool RaceEngine::backupPass(bool ignored, DateTimeMs time, Ms lap, int kart, int ramp)
{
    const bool counted = !ignored && m_data.validLapCount(kart) > 0;
    if (!m_race.BackupActive && !counted)
        return true;
    PassBackupRow row;
    row.raceId = m_race.RaceId;
    row.ignored = ignored;
    row.passTime = time;
    row.lapTime = lap;
    row.autostartKart = m_race.AutostartKart;
    row.lapIndex = m_data.validLapCount(kart);
    row.kart = kart;
    row.accu = m_data.AccuText[kart];
    row.raceNumber = m_race.RaceNumber;
    row.ramp = ramp;
    if (!ignored)
        for (int l = 0; l <= row.lapIndex; ++l)
            row.totalTime += m_data.lap(l, kart);
    // The passings stream goes on without the backup: its consumers count every lap. A row
    // that cannot be written waits in the backup's queue; the pass itself has no backup to fail.
    if (!m_race.BackupActive) {
        m_backup.recordPassing(row);
        return true;
    }
    // insertLap sets m_manualPass around its recordLap, so that row goes out together with its
    // audit entry.
    if (m_manualPass)
        return m_backup.backupInsertedLap(row, *m_manualPass);
    return m_backup.backupPass(row);
}

// Starts the kart's counting: PassCount 1 means the next recordLap writes lap 1. The kart that
// started the race keeps 0 as its zero lap, other karts keep zeroLap. An invalid kart returns true
// because there is nothing to back up.
bool RaceEngine::recordZeroPass(int kart, DateTimeMs time, Ms zeroLap, const QString &accu, bool startedRace)
{
    if (!RaceData::validKart(kart))
        return true;
    m_data.AccuText[kart] = accu;
    if (startedRace)
        m_race.AutostartKart = kart;
    m_data.setLap(0, kart, startedRace ? 0 : zeroLap);
    m_data.PassCount[kart] = 1;
    m_data.LastPassTime[kart] = time;
    return backupPass(false, time, m_data.lap(0, kart), kart);
}

bool RaceEngine::recordLap(int kart, DateTimeMs time, Ms lapTime, const QString &accu, int ramp)
{
    const StepNote note(*this, Step::RecordLap, { kart, time, lapTime, ramp });
    // PassCount is the next lap number; validLap lets lap 2000 still be written, after which the
    // kart's passes return true without any change.
    if (!RaceData::validKart(kart) || !RaceData::validLap(m_data.PassCount[kart]))
        return true;
    m_data.AccuText[kart] = accu;
    m_data.LastPassTime[kart] = time;
    // The lap is written before PassCount grows, so backupPass already counts it in lapIndex.
    m_data.setLap(m_data.PassCount[kart], kart, lapTime);
    m_data.PassCount[kart] += 1;
    return backupPass(false, time, lapTime, kart, ramp);
}

bool RaceEngine::recordIgnoredPass(int kart, DateTimeMs time, Ms lapTime, const QString &accu)
{
    if (!RaceData::validKart(kart))
        return true;
    m_data.AccuText[kart] = accu;
    m_data.LastPassTime[kart] = time;
    // No lap changes; only the ignored counter and the backup row record the pass.
    m_race.IgnoredPassCount += 1;
    return backupPass(true, time, lapTime, kart);
}

AuditEntry RaceEngine::manualLapChange(const QString &kind, int kart, int lap, Ms before, Ms after)
{
    AuditEntry entry;
    entry.time = Clock::now();
    entry.kind = kind;
    entry.description = AuditKind::text(kind);
    entry.raceId = m_race.RaceId;
    entry.kart = kart;
    entry.lap = lap;
    // An old value of 0, as for an added lap, leaves oldValue empty.
    entry.oldValue = before != 0 ? TimeText::lap(before) : QString();
    entry.newValue = TimeText::lap(after);
    m_data.ManualChanges.append(entry);
    return entry;
}

bool RaceEngine::correctLap(int kart, int lap, Ms lapTime)
{
    // The journal keeps the lap's time before the correction too: a race computed again may
    // number its laps differently, and finds the lap by it.
    const Ms before = RaceData::validKart(kart) && lap >= 1 && RaceData::validLap(lap) ? m_data.lap(lap, kart) : 0;
    const StepNote note(*this, Step::CorrectLap, { kart, lap, lapTime, before });
    // A lap that does not exist (value 0) is left alone; true means nothing had to be written.
    if (!RaceData::validKart(kart) || lap < 1 || !RaceData::validLap(lap) || m_data.lap(lap, kart) == 0)
        return true;
    // Example: a lap of 31000 corrected to 30500 gives delta 500, and the kart's last pass moves
    // 500 ms earlier.
    const Ms delta = m_data.lap(lap, kart) - lapTime;
    const DateTimeMs lastPass = m_data.LastPassTime[kart] - delta;
    const AuditEntry entry = manualLapChange(AuditKind::lapEdit, kart, lap, m_data.lap(lap, kart), lapTime);
    m_data.setLap(lap, kart, lapTime);
    m_data.LastPassTime[kart] = lastPass;
    if (!m_race.BackupActive)
        return true;
    // The lap time belongs to the lap's row. The kart's last pass belongs to the rows of its
    // latest lap number (its last counted lap and any pass ignored after it): a restore takes
    // the kart's last pass from the last of its rows, so it must carry the new time also when
    // an earlier lap was corrected. The rows and the audit entry are written together.
    const int latest = m_data.validLapCount(kart);
    return m_backup.backupLapCorrection(m_race.RaceId, kart, latest, lastPass, lap, lapTime, entry);
}

bool RaceEngine::insertLap(int kart, DateTimeMs time, Ms lapTime, const QString &accu)
{
    const StepNote note(*this, Step::InsertLap, { kart, time, lapTime });
    if (!RaceData::validKart(kart) || !RaceData::validLap(m_data.PassCount[kart]))
        return true;
    // The lap is recorded as a counted lap; its backup row carries the audit entry along.
    m_manualPass = manualLapChange(AuditKind::lapAdd, kart, m_data.PassCount[kart], 0, lapTime);
    const bool written = recordLap(kart, time, lapTime, accu);
    // Reset at once, so the kart's later passes do not carry this audit entry.
    m_manualPass.reset();
    return written;
}

bool RaceEngine::setDriverNames(const QStringList &names)
{
    const StepNote note(*this, Step::SetDriverNames, {}, names);
    // names.value gives an empty string past the list's end, so a short list blanks the remaining
    // karts.
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        m_data.DriverName[k] = DriverName::forStoring(names.value(k - 1));
    // Names changed during a race are kept in its backup, so a restart brings them back.
    if (m_race.RaceRunning && m_race.BackupActive)
        return m_backup.backupDriverNames(m_race, m_data);
    return true;
}

void RaceEngine::reloadTrackRecord()
{
    if (m_race.RaceRunning)
        m_race.TrackRecord = m_services.readTrackRecord(m_race.TrackName);
}

void RaceEngine::setNextRaceNumber(int number)
{
    // Ignored during a race; startRace takes its own number from the services, so this value lasts
    // only until the next start.
    if (!m_race.RaceRunning)
        m_race.RaceNumber = number;
}

// Refused while a race runs or is being stored, so a restore must load the tables before
// restoreRunningRace sets RaceRunning. The tables keep the generation they carry.
void RaceEngine::restoreTables(RaceData tables, int ignoredPassCount, int autostartKart)
{
    if (m_race.RaceRunning || m_storing)
        return;
    m_data = std::move(tables);
    m_race.IgnoredPassCount = ignoredPassCount;
    m_race.AutostartKart = autostartKart;
}
