/*
 * Reads and writes the current track's record keys (rekord, jmeno, cislo) through TrackFile, and
 * the print-name flag ch_jmeno through ProgramSettingsStore. open() must run before save(),
 * because save() compares the entered time with the time remembered at open, which is kMissingTime
 * until then. After every write attempt, followFile() copies the file's record into TrackManager's
 * current track and emits currentTrackChanged. A successful write whose record text differs from
 * the text before it is handed to the manager's audit hook.
 */
#include "settings/trackrecordeditor.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/timetext.h"
#include "settings/programsettingsstore.h"
#include "settings/trackmanager.h"
#include "settings/trackrecordrule.h"

#include <QLoggingCategory>

using namespace lapora;

Q_LOGGING_CATEGORY(lcRecord, "lapora.record")

namespace {

// Key names inside the track's own section of the track file.
const QString kRekord = QStringLiteral("rekord");
const QString kCislo = QStringLiteral("cislo");
const QString kJmeno = QStringLiteral("jmeno");

} // namespace

TrackRecordEditor::TrackRecordEditor(TrackManager &tracks, const QString &programIni)
    : m_tracks(tracks)
    , m_programIni(programIni)
{
}

TrackRecordEditor::Shown TrackRecordEditor::open()
{
    // The trimmed name is the section that every read and write here uses.
    const QString track = m_tracks.currentName().trimmed();
    Shown s;
    s.track = track;
    // Used when the section has no rekord key; TrackRecordRule::editText() turns the stored text
    // into the field text.
    QString stored = QStringLiteral("není");
    TrackFile(m_tracks.trackIniPath()).readKeys([&](const IniKeyReader &reader) {
        reader.text(track, kRekord, stored);
        reader.text(track, kJmeno, s.name);
    });
    s.timeText = TrackRecordRule::editText(stored);
    s.printName = readNameFlag(m_programIni);
    // Comes from the current track's record-present flag, not from the keys just read.
    s.resetEnabled = m_tracks.current().recordPresent;
    s.hintEnabled = !s.name.isEmpty();
    // An empty field is remembered as kMissingTime, anything else as the parsed time.
    m_timeAtOpen = s.timeText.isEmpty() ? kMissingTime : TrackRecordRule::entryTime(s.timeText);
    return s;
}

bool TrackRecordEditor::save(const QString &timeText, const QString &name, bool printName)
{
    // The lower bound comes from the current track's settings; nothing is written when the entry
    // is below it.
    const Ms limit = m_tracks.current().recordLimit();
    const Ms time = TrackRecordRule::entryTime(timeText);
    if (time < limit) {
        Prompt::message(QStringLiteral("Vkládaný rekord je menší než nastavená spodní mez pro nový rekord u této "
                                       "tratě: (")
                + TimeText::lap(limit, TimeText::Zeros::Keyed) + QStringLiteral(")") + QLatin1Char('\r')
                + QStringLiteral("Požadovaný nový rekord není možné uložit"),
            QStringLiteral("Neplatná hodnota"), Prompt::Icon::Warning);
        return false;
    }
    // A blank field skips the record keys and the audit, but ch_jmeno is still written and true
    // returned.
    if (!TrackRecordRule::isBlankEntry(timeText)) {
        const QString track = m_tracks.currentName().trimmed();
        // Read before the write, so the audit entry can hold the old text and race id.
        const Stored before = stored(track);
        const QString newTime = TrackRecordRule::completeEntry(timeText);
        const SettingsSave saved = TrackFile(m_tracks.trackIniPath()).writeKeys([&](const IniKeyWriter &writer) {
            writer.text(track, kJmeno, name.trimmed());
            writer.text(track, kRekord, newTime);
            // cislo is emptied only when the time changed since open(). A change of the name alone
            // keeps the race that set the record.
            if (time != m_timeAtOpen)
                writer.text(track, kCislo, QString());
        });
        // Only a successful write reaches the audit trail; followFile() runs either way.
        if (!saved.report())
            qCWarning(lcRecord) << "cannot write the record of" << track;
        else
            noteChange(AuditKind::recordEdit, track, before, recordText(newTime, name.trimmed()));
        followFile();
    }
    if (!writeNameFlag(m_programIni, printName))
        qCWarning(lcRecord) << "cannot write ch_jmeno to" << m_programIni;
    return true;
}

bool TrackRecordEditor::resetRecord()
{
    const QString track = m_tracks.currentName().trimmed();
    if (Prompt::question(QStringLiteral("Opravdu chcete vynulovat rekord tratě ") + track + QStringLiteral(" ?"),
            QStringLiteral("Pozor"), Prompt::Icon::Question)
        != Prompt::Button::Yes)
        return false;
    const Stored before = stored(track);
    // The audit entry for a reset has an empty new value.
    if (!TrackFile(m_tracks.trackIniPath()).clearRecord(track).report())
        qCWarning(lcRecord) << "cannot reset the record of" << track;
    else
        noteChange(AuditKind::recordReset, track, before, QString());
    followFile();
    return true;
}

TrackRecordEditor::Stored TrackRecordEditor::stored(const QString &track) const
{
    Stored s;
    QString time;
    QString name;
    TrackFile(m_tracks.trackIniPath()).readKeys([&](const IniKeyReader &reader) {
        reader.text(track, kRekord, time);
        reader.text(track, kJmeno, name);
        // cislo goes into raceId, the race the audit entry names.
        reader.text(track, kCislo, s.raceId);
    });
    s.text = recordText(time, name);
    return s;
}

QString TrackRecordEditor::recordText(const QString &time, const QString &name)
{
    // A blank time gives empty text whatever the name, which is how "no record" compares. For
    // example, "01:02.345" with "Jan" gives "01:02.345 Jan".
    if (time.trimmed().isEmpty())
        return QString();
    return name.isEmpty() ? time.trimmed() : time.trimmed() + QStringLiteral(" ") + name;
}

void TrackRecordEditor::noteChange(
    const QString &kind, const QString &track, const Stored &before, const QString &after)
{
    // An unchanged text writes no entry. Examples are saving the same time and name again, or
    // resetting a track that had no record.
    if (before.text == after)
        return;
    AuditEntry entry;
    entry.time = Clock::now();
    entry.kind = kind;
    entry.description = QStringLiteral("Rekord tratě ") + track;
    // The race that set the record replaced (empty for a record entered by hand).
    entry.raceId = before.raceId;
    entry.oldValue = before.text;
    entry.newValue = after;
    // The track file holds the record: the entry follows its write (the two cannot share one
    // transaction), and a failure is logged.
    if (!m_tracks.recordChange(entry))
        qCWarning(lcRecord) << "the change of the record of" << track << "is not in the audit trail";
}

void TrackRecordEditor::followFile()
{
    // The current track's record values (the labels, the record a race starts with) follow the
    // file; the other values of the track stay as they are being edited.
    TrackSettings &t = m_tracks.current();
    QString number;
    QString holder;
    // Reads by the current track's untrimmed name, while save() and resetRecord() wrote under the
    // trimmed one.
    const TrackRecord record = TrackFile(m_tracks.trackIniPath()).readRecord(t.nazev, &number, &holder);
    t.recordTime = record.time;
    t.recordPresent = record.present;
    t.recordText = record.displayText;
    // A record entered by hand has no race: "-", as when the key is absent.
    t.recordRaceNumber = number.isEmpty() ? QStringLiteral("-") : number;
    t.recordHolder = holder;
    Q_EMIT m_tracks.currentTrackChanged();
}

bool TrackRecordEditor::readNameFlag(const QString &programIni)
{
    // Read from section Global; a missing key reads as false.
    return ProgramSettingsStore::globalBool(programIni, QStringLiteral("ch_jmeno"), false);
}

bool TrackRecordEditor::writeNameFlag(const QString &programIni, bool value)
{
    return ProgramSettingsStore::setGlobalBool(programIni, QStringLiteral("ch_jmeno"), value).report();
}
