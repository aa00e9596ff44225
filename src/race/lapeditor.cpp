/*
 * Checks and applies the operator's lap corrections for the running race. checkEdit and checkAdd
 * decide whether the dialog may open. editLap and addLap parse the typed time and derive the pass
 * it implies from the kart's last pass. They refuse a pass that lies in the future or a lap at or
 * below the track minimum, then let the engine change the data, refresh the displays and post a
 * notice when the backup write failed.
 */
#include "race/lapeditor.h"

#include "common/clock.h"
#include "common/notices.h"
#include "common/timetext.h"
#include "race/lapentrytext.h"
#include "race/passsoundqueue.h"
#include "race/raceengine.h"
#include "race/raceoutputs.h"
#include "race/refreshtables.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

using namespace lapora;
using Output = RaceOutputs::Output;

namespace {

const QString kWarningCaption = QStringLiteral("Upozornnění!");
const QString kInvalidCaption = QStringLiteral("NEPLATNÝ ČAS");

// Fills *out (when asked for) and returns false: the check refused.
bool refuse(UserMessage *out, const QString &text, const QString &caption = kWarningCaption)
{
    if (out)
        *out = UserMessage { text, caption, Prompt::Icon::Warning };
    return false;
}

void editFailed(UserMessage *out)
{
    if (out)
        *out = UserMessage { QStringLiteral("Při pokusu o aktualizaci času v hlavním záznamu programu došlo k "
                                            "neočekávané chybě. Čas nemohl být změněn."),
            QStringLiteral("Chyba opravy času."), Prompt::Icon::Error };
}

void addFailed(UserMessage *out)
{
    if (out)
        *out = UserMessage { QStringLiteral("Při pokusu o vložení kola v hlavním záznamu programu došlo k neočekávané "
                                            "chybě. Kolo nemohlo být vloženo."),
            QStringLiteral("Chyba vložení kola."), Prompt::Icon::Error };
}

// Shows only the time of day of a timestamp, because the refusal texts compare the current clock
// time with the pass time.
QString clockText(DateTimeMs value)
{
    return TimeText::longTime(timeOfDay(value));
}

} // namespace

LapEditor::LapEditor(RaceEngine &engine, const ProgramSettings &settings, const TrackSettings &track,
    RaceOutputs &outputs, PassSoundQueue &sounds, Notices &notices)
    : m_engine(engine)
    , m_settings(settings)
    , m_track(track)
    , m_outputs(outputs)
    , m_sounds(sounds)
    , m_notices(notices)
{
}

// The checks run in a fixed order and the first failing one gives the refusal, so the zero lap is
// refused even when no race runs. validKart and validLap come before d.lap, so the lap table is
// read only with indexes in range; a cell of 0 means the lap was never recorded.
bool LapEditor::checkEdit(int kart, int lap, UserMessage *refusal) const
{
    const RaceState &r = m_engine.state();
    const RaceData &d = m_engine.data();
    if (lap == 0)
        return refuse(refusal, QStringLiteral("Časy nultého kola nelze měnit."));
    if (!r.RaceRunning)
        return refuse(refusal, QStringLiteral("Neběží žádný závod, nelze editovat časy"));
    if (!RaceData::validKart(kart) || !RaceData::validLap(lap) || d.lap(lap, kart) == 0)
        return refuse(refusal,
            QStringLiteral("Označený čas není platný. Vyberte platný čas kliknutím myši do příslušné buňky s "
                           "časem, který chcete měnit."));
    // With exactly 20 s left the edit still passes; with 19.999 s left it is refused.
    if (r.PlannedEnd - Clock::now() < kEditMargin)
        return refuse(refusal,
            QStringLiteral("Do konce aktuálního závodu zbývá méně než 20s, funkci editace časů již nelze použít"));
    return true;
}

bool LapEditor::checkAdd(int kart, UserMessage *refusal) const
{
    const RaceState &r = m_engine.state();
    if (!r.RaceRunning)
        return refuse(refusal, QStringLiteral("Neběží žádný závod, nelze přidávat kola"));
    // A PassCount of 0 means not even the zero pass is recorded, so there is no last pass to add a
    // lap after.
    if (!RaceData::validKart(kart) || m_engine.data().PassCount[kart] <= 0)
        return refuse(refusal,
            QStringLiteral("Tato kára nemá ještě žádný platný průjezd bránou a to včetně nultého kolo. Funkci "
                           "vložení kola nelze použít."));
    if (r.PlannedEnd - Clock::now() < kAddMargin)
        return refuse(refusal,
            QStringLiteral("Do konce aktivního závodu zbývá méně než 10s, funkci vkládání kol již nelze použít"));
    return true;
}

bool LapEditor::refuseFuture(DateTimeMs passAt, bool add, UserMessage *message) const
{
    const DateTimeMs now = Clock::now();
    // A pass at exactly the current millisecond is allowed; only a strictly later one is refused,
    // and the message names both clock times.
    if (now >= passAt)
        return false;
    refuse(message,
        QStringLiteral("Nelze vložit čas, který by znamenal průjezd káry v budoucnu")
            + (add ? QStringLiteral(" !") : QString()) + QStringLiteral("\rAktuální čas: ") + clockText(now) + u'\r'
            + QStringLiteral("Vkládaný čas průjezdu by nastal v :") + clockText(passAt),
        kInvalidCaption);
    return true;
}

bool LapEditor::refuseBelowMinimum(Ms lapTime, UserMessage *message) const
{
    // Applies only while the minimum-lap rule is active. A lap equal to the minimum is refused
    // too: with a 30000 ms minimum, 30000 is refused and 30001 passes.
    if (!m_engine.state().MinLapActive || lapTime > m_track.minimumLap())
        return false;
    refuse(message,
        QStringLiteral("Nelze vložit čas, který je nižší, nebo stejný jako spodní minimální hranice času kola pro "
                       "tuto trať !\rVkládaný čas kola: ")
            + TimeText::lap(lapTime) + u'\r' + QStringLiteral("Nastavená spodní minimální hranice kola: ")
            + TimeText::lap(m_track.minimumLap()),
        kInvalidCaption);
    return true;
}

LapEditor::Result LapEditor::editLap(int kart, int lap, const QString &text, UserMessage *message)
{
    const RaceState &r = m_engine.state();
    const RaceData &d = m_engine.data();
    if (!r.RaceRunning)
        return Result::Ignored;
    Ms t = 0;
    // The zero lap is never edited, and a lap that is not there (a new race started while the
    // dialog was open) has nothing to correct.
    if (!LapEntryText::parse(text, &t) || !RaceData::validKart(kart) || lap < 1 || !RaceData::validLap(lap)
        || d.lap(lap, kart) == 0) {
        editFailed(message);
        return Result::Failed;
    }
    // Changing one lap moves that pass and every later pass by the same amount, so the kart's last
    // pass shifts by the difference. A lap of 65000 ms corrected to 60000 gives a delta of 5000
    // and a last pass 5 s earlier.
    const Ms delta = d.lap(lap, kart) - t;
    const DateTimeMs lastPass = d.LastPassTime[kart] - delta;
    if (refuseFuture(lastPass, false, message) || refuseBelowMinimum(t, message))
        return Result::Refused;

    // The displays are refreshed whatever the backup write returned. A failed write is reported
    // afterwards as a notice, and the result stays Applied.
    const bool written = m_engine.correctLap(kart, lap, t);
    refreshDisplays();

    if (!written)
        m_notices.post(QStringLiteral("Při pokusu o aktualizaci času v databázi zálohy došlo k neočekávané "
                                      "chybě. Čas byl opraven, ale nový čas nebyl zálohován pro případ pádu "
                                      "aplikace."),
            QStringLiteral("Chyba opravy času v databázi zálohy."), Notices::Severity::Error);
    return Result::Applied;
}

LapEditor::Result LapEditor::addLap(int kart, const QString &text, UserMessage *message)
{
    const RaceState &r = m_engine.state();
    const RaceData &d = m_engine.data();
    // Beyond the track's lap count (kola) nothing is added and no message is given.
    if (!r.RaceRunning || !RaceData::validKart(kart) || d.PassCount[kart] > m_track.kola)
        return Result::Ignored;
    // The pass sound is queued before the entry is parsed, so it also plays for an entry that then
    // fails or is refused.
    if (m_settings.cb_sound_file1)
        m_sounds.queue(m_settings.spin_sound_delay);
    Ms t = 0;
    // A lap is appended after the kart's zero pass at the earliest.
    if (!LapEntryText::parse(text, &t) || d.PassCount[kart] < 1) {
        addFailed(message);
        return Result::Failed;
    }
    // The new pass lies one typed lap after the kart's last pass. A last pass at 12:00:05.000 plus
    // 00:58.250 puts it at 12:01:03.250.
    const DateTimeMs passAt = d.LastPassTime[kart] + t;
    if (refuseFuture(passAt, true, message) || refuseBelowMinimum(t, message))
        return Result::Refused;

    const bool written = m_engine.insertLap(kart, passAt, t, d.AccuText[kart]);
    refreshDisplays();

    if (!written)
        m_notices.post(QStringLiteral("Při pokusu o vložení času nového kola do databáze zálohy došlo k "
                                      "neočekávané chybě. Nové kolo bylo vloženo, ale nový čas nebyl zálohován "
                                      "pro případ pádu aplikace."),
            QStringLiteral("Chyba vložení času do databáze zálohy."), Notices::Severity::Error);
    // This is checked last, once the new lap is in the data and on the displays.
    m_engine.checkCompleteByLaps();
    return Result::Applied;
}

void LapEditor::refreshDisplays()
{
    m_outputs.rebuildLapChart();
    // A correction is made in a race in progress: the LED sign gets the race as running, also
    // when the cool-down has begun (unlike a counted pass then).
    refreshOutputs(m_outputs, RefreshTables::kAfterPass, true);
}
