#include "race/passprocessor.h"

#include "common/errorlog.h"
#include "common/timetext.h"
#include "race/passsoundqueue.h"
#include "race/raceengine.h"
#include "race/raceoutputs.h"
#include "race/refreshtables.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

#include <QRandomGenerator>

using namespace lapora;
using Output = RaceOutputs::Output;

PassProcessor::PassProcessor(RaceEngine &engine, const HardwareConfig &hardware, const ProgramSettings &settings,
    const TrackSettings &track, RaceOutputs &outputs, PassSoundQueue &sounds, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_hardware(hardware)
    , m_settings(settings)
    , m_track(track)
    , m_outputs(outputs)
    , m_sounds(sounds)
    , m_random([](int max) { return QRandomGenerator::global()->bounded(1, max + 1); })
{
    connect(&m_engine, &RaceEngine::storingFinished, this, &PassProcessor::processQueued);
}

void PassProcessor::logError(const QString &text)
{
    if (m_errorLog)
        m_errorLog->logError(text);
}

void PassProcessor::processPass(const TPrujezd &event)
{
    // A ramp hands a batch out again until every event of it was handled; a pass that already
    // waits is not queued twice (those already handled are dropped as duplicates).
    if (event.Rampa >= 1 && event.Rampa <= 4 && m_queue.contains(event))
        return;
    m_queue.append(event);
    processQueued();
}

void PassProcessor::processQueued()
{
    // Nothing on the way of an event waits for the operator, so events never overlap. The one
    // call from inside a handled event is storingFinished() of a race that its last pass or a
    // relay command ended: storing is the last step of handling that event, so the events
    // behind it are handled there, in their order, and this loop then finds the queue empty.
    // An event that comes while a finished race is being stored waits for storingFinished(). A
    // race finished after a restart takes only the passes of its own time; a later pass (and
    // everything behind it) waits until that race is stored.
    while (!m_queue.isEmpty() && !m_engine.storing()
        && !(m_queue.first().Rampa != 5 && m_engine.holdsBack(m_queue.first().Cas)))
        handle(m_queue.takeFirst());
}

bool PassProcessor::handleRelay(const TPrujezd &e)
{
    if (!m_hardware.Rele.DalkovePokyny)
        return true;
    const RaceState &r = m_engine.state();
    if (e.Start && !r.RaceRunning) {
        m_outputs.closeSettingsWindow();
        m_engine.startRace();
    } else if (e.Stop && r.RaceRunning) {
        m_engine.stopRace(m_track.coolDownSeconds());
    } else if (e.StopBezTisku && r.RaceRunning) {
        m_engine.stopWithoutPrint();
    }
    return true;
}

void PassProcessor::handle(const TPrujezd &event)
{
    const RaceEngine::EventScope scope(m_engine);
    if (event.Rampa == 5) {
        handleRelay(event);
        return;
    }
    if (event.Rampa < 1 || event.Rampa > 4)
        return;
    const TRampaHW &ramp = m_hardware.Rampa[event.Rampa - 1];
    const RaceState &r = m_engine.state();
    const RaceData &d = m_engine.data();

    int kart = event.Kara;
    const bool substitute = m_settings.NahodneKaryPoCislo > 0;
    if (!substitute && !RaceData::validKart(kart)) {
        logError(QStringLiteral("Rampa%1: průjezd káry %2 mimo rozsah 1-99 ignorován").arg(event.Rampa).arg(kart));
        return;
    }

    bool autostartPass = false;
    if (m_settings.Ch_autostart && !r.RaceRunning && !r.AutostartPause && ramp.ProStart) {
        m_outputs.closeSettingsWindow();
        m_engine.startRace();
        autostartPass = true;
    }
    if (!r.RaceRunning)
        return;

    // The lap line, PIT entry and PIT exit are the roles a pass can take; a start ramp without
    // any of them only starts races. The pass that started the race is a lap-line pass.
    const bool hasRole = ramp.ProData || ramp.ProPITin || ramp.ProPITout;
    if (!autostartPass || !hasRole) {
        if (ramp.ProPITout || ramp.ProPITin) {
            if (m_pits)
                m_pits->processPitPass(event.Rampa, kart, event.Cas, ramp.ProPITout ? PitRole::Exit : PitRole::Entry);
            return;
        }
        if (!ramp.ProData)
            return;
    }

    if (substitute) {
        kart = m_random(m_settings.NahodneKaryPoCislo);
        if (!RaceData::validKart(kart)) {
            logError(QStringLiteral("Rampa%1: náhradní číslo káry %2 mimo rozsah 1-99 ignorováno")
                         .arg(event.Rampa)
                         .arg(kart));
            return;
        }
    }

    if (event.Cas - d.LastPassTime[kart] < 1)
        return;

    const bool zeroPass = d.PassCount[kart] == 0;
    Ms zeroLap = 0;
    if (zeroPass && !autostartPass) {
        zeroLap = event.Cas - r.StartTime;
        if (zeroLap < 1) {
            // Passes that reach the line just before the race start is registered (the
            // starting kart's batch) would get a negative zero lap that falsifies the kart's
            // total: the kart is taken as having passed at the start. A pass seconds before
            // the start points at a ramp clock that is not synchronised.
            if (zeroLap < -2 * kMsPerSecond)
                logError(QStringLiteral("Rampa%1: průjezd káry %2 před startem závodu (hodiny rampy nejsou "
                                        "synchronizovány?)")
                             .arg(event.Rampa)
                             .arg(kart));
            zeroLap = 1;
        }
    }
    const Ms lapTime = zeroPass ? zeroLap : event.Cas - d.LastPassTime[kart];
    const QString timeText = TimeText::lap(autostartPass ? 0 : lapTime);

    if (m_settings.cb_sound_file1)
        m_sounds.queue(m_settings.spin_sound_delay);

    if (m_track.kola < d.PassCount[kart])
        return;

    if (zeroPass) {
        m_outputs.addPassRow(kart, timeText, false, false);
        const bool written = m_engine.recordZeroPass(kart, event.Cas, zeroLap, event.Accu, autostartPass);
        refreshAfterPass(true);
        backupFailed(written, kart);
        return;
    }

    if (r.MinLapActive && lapTime <= m_track.minimumLap()) {
        m_outputs.addPassRow(kart, timeText, true, false);
        backupFailed(m_engine.recordIgnoredPass(kart, event.Cas, lapTime, event.Accu), kart);
        m_outputs.refreshTrackPanel();
        return;
    }

    m_outputs.addPassRow(kart, timeText, false, false);
    const bool written = m_engine.recordLap(kart, event.Cas, lapTime, event.Accu, event.Rampa);
    refreshAfterPass(false);
    backupFailed(written, kart);
    m_engine.checkCompleteByLaps();
}

void PassProcessor::refreshAfterPass(bool zeroPass)
{
    m_outputs.rebuildLapChart();
    const bool running = !m_engine.coolDownRunning();
    if (zeroPass)
        refreshOutputs(m_outputs, RefreshTables::kAfterZeroPass, running);
    else
        refreshOutputs(m_outputs, RefreshTables::kAfterPass, running);
}

void PassProcessor::backupFailed(bool written, int kart)
{
    if (!written)
        logError(QStringLiteral("Záloha průjezdu káry %1 se nezdařila").arg(kart));
}
