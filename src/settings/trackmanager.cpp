/*
 * Keeps two copies of a track's settings, the current track that races use and the settings page's
 * edit buffer, together with the ordered track list. Track values live in the track file, the list
 * in the windows ini and the current name in the program ini, each read and written through
 * TrackFile or TrackList. Page commands change the buffer and write the file and list at once;
 * commitEdit() saves the buffer and loads it back as the current track, while quickSwitch()
 * replaces the current track directly. Until loadAtStartup() runs, the list is empty and the
 * current track is a default-constructed TrackSettings. Every currentTrackChanged emission also
 * runs followCurrentRecord(), so the buffer's record follows the current one.
 */
#include "settings/trackmanager.h"

#include "common/paths.h"
#include "common/prompt.h"

#include <QLoggingCategory>

// Most file failures in this class are only logged here; only saveCurrent(), commitEdit() and
// writeRecord() also pass the reason to the caller.
Q_LOGGING_CATEGORY(lcTracks, "lapora.tracks")

namespace {

// The warning text used both by newTrack() and by trackExists() when a name is already listed.
QString existsText(const QString &name)
{
    return QStringLiteral("Trať ") + name + QStringLiteral(" už v seznamu existuje");
}

} // namespace

TrackManager::TrackManager(QObject *parent)
    : TrackManager(Paths::trackIni(), Paths::windowsIni(), Paths::programIni(), parent)
{
}

TrackManager::TrackManager(
    const QString &trackIni, const QString &windowsIni, const QString &programIni, QObject *parent)
    : QObject(parent)
    , m_trackIni(trackIni)
    , m_windowsIni(windowsIni)
    , m_programIni(programIni)
{
    // Also fires when another object emits this signal on the manager, as
    // TrackRecordEditor::followFile() does, so every record change reaches the buffer.
    connect(this, &TrackManager::currentTrackChanged, this, &TrackManager::followCurrentRecord);
}

void TrackManager::loadAtStartup()
{
    // The list and the current name come from different files, so one can name a track the other
    // lacks.
    m_list = TrackList::load(m_windowsIni);
    QString name = TrackList::currentName(m_programIni).trimmed();
    // An emptied CB_trate_text would leave no section to save to.
    if (name.isEmpty())
        name = TrackSettings::defaultTrackName();
    loadInto(name);
    // The buffer starts as a copy, so followCurrentRecord() finds nothing to copy when the signals
    // below fire.
    m_edit = m_current;
    Q_EMIT currentTrackChanged();
    Q_EMIT editedTrackChanged();
}

void TrackManager::loadInto(const QString &name)
{
    // A fresh TrackFile on every call: the file is read again each time, never cached.
    TrackFile(m_trackIni).load(name, m_current);
}

void TrackManager::loadEdited(const QString &name)
{
    TrackFile(m_trackIni).load(name, m_edit);
}

void TrackManager::storeList()
{
    // On failure the in-memory list keeps the change; only the file is behind.
    if (!TrackList::save(m_windowsIni, m_list))
        qCWarning(lcTracks) << "cannot write the track list to" << m_windowsIni;
}

void TrackManager::rememberCurrent()
{
    if (!TrackList::setCurrentName(m_programIni, m_current.nazev))
        qCWarning(lcTracks) << "cannot remember the current track in" << m_programIni;
}

void TrackManager::listEdited()
{
    // The main window's track box shows the list as well.
    Q_EMIT currentTrackChanged();
    Q_EMIT editedTrackChanged();
}

// Copies the five record fields from the current track into the buffer when both show the same
// track by trimmed name. Otherwise the buffer keeps its own record. It emits only
// editedTrackChanged, so it cannot trigger itself again.
void TrackManager::followCurrentRecord()
{
    // The record is written to the file at once by the record rules and the record window, and
    // the current track follows it; a buffer showing the same track shows the same record.
    if (m_edit.nazev.trimmed() != m_current.nazev.trimmed())
        return;
    // Skips the signal when nothing differs, so the page is not refreshed for nothing.
    if (m_edit.recordTime == m_current.recordTime && m_edit.recordPresent == m_current.recordPresent
        && m_edit.recordText == m_current.recordText && m_edit.recordRaceNumber == m_current.recordRaceNumber
        && m_edit.recordHolder == m_current.recordHolder)
        return;
    m_edit.recordTime = m_current.recordTime;
    m_edit.recordPresent = m_current.recordPresent;
    m_edit.recordText = m_current.recordText;
    m_edit.recordRaceNumber = m_current.recordRaceNumber;
    m_edit.recordHolder = m_current.recordHolder;
    Q_EMIT editedTrackChanged();
}

void TrackManager::chooseTrack(const QString &name)
{
    // Set before the empty check, so even a cleared track box counts as a change.
    m_trackChanged = true;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    loadEdited(trimmed);
    Q_EMIT editedTrackChanged();
}

void TrackManager::quickSwitch(const QString &name)
{
    QString chosen = name.trimmed();
    // Empty text falls back to the first listed track; with an empty list too, only the flag is
    // set and nothing loads.
    if (chosen.isEmpty() && !m_list.isEmpty())
        chosen = m_list.first();
    m_trackChanged = true;
    if (chosen.isEmpty())
        return;
    loadInto(chosen);
    // Any unsaved edits in the buffer are replaced by the newly loaded track.
    m_edit = m_current;
    rememberCurrent();
    Q_EMIT currentTrackChanged();
    Q_EMIT editedTrackChanged();
}

bool TrackManager::saveCurrent(QString *error)
{
    // Trimmed before saving, so the section name has no surrounding spaces.
    m_current.nazev = m_current.nazev.trimmed();
    QString why;
    const bool ok = TrackFile(m_trackIni).save(m_current, &why);
    if (!ok) {
        qCWarning(lcTracks) << "cannot save track" << m_current.nazev << why;
        if (error)
            *error = why;
    }
    return ok;
}

bool TrackManager::setLapDisplayMode(int mode)
{
    // False means no write at all. True means the value changed in memory; a failed write is only
    // logged by saveCurrent().
    if (m_current.ra_OnScreen_show_values == mode)
        return false;
    m_current.ra_OnScreen_show_values = mode;
    saveCurrent();
    return true;
}

void TrackManager::reloadCurrent()
{
    // Reloads the section; only currentTrackChanged is emitted, and the buffer changes only
    // through followCurrentRecord().
    loadInto(m_current.nazev);
    Q_EMIT currentTrackChanged();
}

void TrackManager::ensureCurrentInList()
{
    const QString name = m_current.nazev.trimmed();
    if (TrackList::contains(m_list, name))
        return;
    m_list.append(name);
    storeList();
    // Only the current-side signal: the buffer is not touched.
    Q_EMIT currentTrackChanged();
}

void TrackManager::beginEdit()
{
    m_edit = m_current;
    // addTrack() saves the buffer under its own name and lists it; an empty name there shows the
    // "nothing to add" warning instead.
    if (m_list.isEmpty())
        addTrack(m_edit.nazev);
    m_trackChanged = false;
    Q_EMIT editedTrackChanged();
}

TrackManager::Commit TrackManager::commitEdit(QString *error)
{
    // Checked before anything is written, so a refused commit leaves the list and the file as they
    // were.
    if (m_raceRunning)
        return Commit::RaceRunning;
    m_edit.nazev = m_edit.nazev.trimmed();
    // The name is listed and stored before the section is saved, so it stays listed even when the
    // save below fails.
    if (!TrackList::contains(m_list, m_edit.nazev)) {
        m_list.append(m_edit.nazev);
        storeList();
    }
    QString why;
    if (!TrackFile(m_trackIni).save(m_edit, &why)) {
        qCWarning(lcTracks) << "cannot save track" << m_edit.nazev << why;
        if (error)
            *error = why;
        // The current track stays what the file holds; the page keeps the edits for another try.
        listEdited();
        return Commit::SaveFailed;
    }
    // Loaded again, so the current track is what the file now holds, its record included.
    loadInto(m_edit.nazev);
    m_edit = m_current;
    rememberCurrent();
    listEdited();
    return Commit::Done;
}

void TrackManager::cancelEdit()
{
    // The current track was never changed by the page, so copying it back drops every edit in the
    // buffer.
    m_edit = m_current;
    // The name is remembered again: a command of the page may have written the file meanwhile.
    rememberCurrent();
    listEdited();
}

void TrackManager::newTrack()
{
    QString name;
    // When Prompt::input returns false, the method returns and nothing changes.
    if (!Prompt::input(QStringLiteral("Vložte název nové tratě"),
            QStringLiteral("Do nové budou zkopírovány údaje ") + QLatin1Char('\r') + QStringLiteral("z tratě: ")
                + m_edit.nazev,
            name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // Checked silently with an exact, case-sensitive match, because the warning is shown here.
    if (trackExists(name, false)) {
        Prompt::message(existsText(name), QStringLiteral("Pozor"), Prompt::Icon::Warning);
        return;
    }
    // Every other value of the track shown is copied into the new one.
    for (QString &driver : m_edit.names)
        driver.clear();
    m_list.append(name);
    storeList();
    m_edit.nazev = name;
    m_edit.ch_defince_priorita = false;
    m_edit.Ch_report_kamoflage = false;
    m_edit.ch_run_backup = false;
    m_edit.poznamka.clear();
    m_trackChanged = true;
    QString why;
    // A failed save is only logged; the buffer is then read back from the file under the new name.
    if (!TrackFile(m_trackIni).save(m_edit, &why))
        qCWarning(lcTracks) << "cannot save track" << name << why;
    loadEdited(name);
    listEdited();
}

void TrackManager::addTrack(const QString &typedName)
{
    const QString name = typedName.trimmed();
    // An empty name or an exactly equal listed name shows its warning and stops. A name differing
    // only in letter case passes, for example "BRNO" while "Brno" is listed.
    if (trackExists(name, true))
        return;
    // Unlike newTrack(), the whole buffer is saved under the new name, driver names included, and
    // the changed flag is left as it was.
    m_list.append(name);
    storeList();
    m_edit.nazev = name;
    QString why;
    if (!TrackFile(m_trackIni).save(m_edit, &why))
        qCWarning(lcTracks) << "cannot save track" << name << why;
    listEdited();
}

void TrackManager::deleteTrack()
{
    const QString name = m_edit.nazev.trimmed();
    // The default track is protected by an exact comparison of the trimmed buffer name.
    if (name == TrackSettings::defaultTrackName()) {
        Prompt::message(QStringLiteral("Výchozí trať nelze smazat"), QStringLiteral("chyba"), Prompt::Icon::Warning);
        return;
    }
    if (Prompt::question(QStringLiteral("Opravdu chcete smazat nastavenou trať ") + name + QLatin1Char('?'),
            QStringLiteral("Pozor"), Prompt::Icon::Warning, Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No,
            Prompt::Button::No)
        != Prompt::Button::Yes)
        return;
    // removeAll matches exactly. With "Brno" and "BRNO" listed, deleting "Brno" leaves "BRNO",
    // sectionShared becomes true and only the list entry goes.
    m_list.removeAll(name);
    // Section names match without regard to letter case, so a listed track whose name differs
    // only in case lives in the same section: erasing it would empty that track too.
    const bool sectionShared = m_list.contains(name, Qt::CaseInsensitive);
    if (!sectionShared) {
        QString why;
        if (!TrackFile(m_trackIni).removeTrack(name, &why))
            qCWarning(lcTracks) << "cannot erase track" << name << why;
    }
    storeList();
    m_trackChanged = true;
    // After the delete, the buffer shows the first listed track, or the default track when the
    // list is empty.
    loadEdited(m_list.isEmpty() ? TrackSettings::defaultTrackName() : m_list.first());
    listEdited();
}

void TrackManager::clearDriverNames()
{
    // Only a Yes answer clears the names. The names are cleared in the buffer only; the file
    // changes at the next commit.
    if (Prompt::question(QStringLiteral("Opravdu chcete smazat všechny nastavené jezdce pro trať: ") + m_edit.nazev
                + QStringLiteral("? Jedná se o nevratnou operaci!"),
            QStringLiteral("Smazat všechny jezdce ?"), Prompt::Icon::Warning)
        != Prompt::Button::Yes)
        return;
    for (QString &driver : m_edit.names)
        driver.clear();
    Q_EMIT editedTrackChanged();
}

void TrackManager::showPriorityHelp()
{
    Prompt::message(
        QStringLiteral("Zatržením tohoto papametru nastavíte, aby se ignorovaly definice pro příští závody a "
                       "do závodů se vkládaly jména jezdců nastavené zde na traťi. Tento parametr zatrhujte "
                       "jen pro speciální nastavené traťe, například pro stálé zákazníky atd."),
        QStringLiteral("Informace"), Prompt::Icon::Information);
}

bool TrackManager::trackExists(const QString &name, bool warn) const
{
    // An empty name counts as existing, so callers such as addTrack() stop on it.
    if (name.isEmpty()) {
        if (warn)
            Prompt::message(
                QStringLiteral("Není co přídávat"), QStringLiteral("Neplatný vstup"), Prompt::Icon::Warning);
        return true;
    }
    // The list check is case-sensitive, unlike the section matching that deleteTrack() guards
    // against.
    if (!m_list.contains(name, Qt::CaseSensitive))
        return false;
    if (warn)
        Prompt::message(existsText(name), QStringLiteral("Pozor"), Prompt::Icon::Warning);
    return true;
}

lapora::Ms TrackManager::readRecord(const QString &trackName, QString *raceNumber, QString *holder) const
{
    // Only the time is returned; the race number and holder go back through the optional pointers.
    return TrackFile(m_trackIni).readRecord(trackName, raceNumber, holder).time;
}

bool TrackManager::writeRecord(const QString &trackName, const QString &raceNumber, lapora::Ms time, QString *error)
{
    if (!TrackFile(m_trackIni).writeRecord(trackName, raceNumber, time, error)) {
        qCWarning(lcTracks) << "cannot write the record of" << trackName;
        return false;
    }
    // Only a record of the current track updates it, read back from the file so it matches what
    // was written. The signal then also brings the buffer along through followCurrentRecord().
    if (trackName.trimmed() == m_current.nazev.trimmed()) {
        const TrackRecord record = TrackFile(m_trackIni).readRecord(trackName, &m_current.recordRaceNumber);
        m_current.recordTime = record.time;
        m_current.recordPresent = record.present;
        m_current.recordText = record.displayText;
        Q_EMIT currentTrackChanged();
    }
    return true;
}

QStringList TrackManager::driverNamesForRace() const
{
    // Index 0 holds kart 1, in the order of the names array.
    return QStringList(m_current.names.begin(), m_current.names.end());
}

bool TrackManager::checkLaps(int &laps)
{
    // A value in range is left alone with no message. Otherwise it is clamped, for example 0
    // becomes 1 and a value above kMaxLaps becomes kMaxLaps.
    if (laps >= 1 && laps <= TrackSettings::kMaxLaps)
        return false;
    Prompt::message(QStringLiteral("Hodnota musí být v rozsahu 1-") + QString::number(TrackSettings::kMaxLaps),
        QStringLiteral("Neplatná hodnota"), Prompt::Icon::Warning);
    laps = qBound(1, laps, TrackSettings::kMaxLaps);
    return true;
}

bool TrackManager::checkDuration(int &hours, int &minutes, int &seconds, DurationField changed)
{
    // One nonzero field is enough to pass.
    if (hours != 0 || minutes != 0 || seconds != 0)
        return false;
    Prompt::message(QStringLiteral("Nelze zadat 00:00:00 interval!!"), QStringLiteral("POZOR"), Prompt::Icon::Warning);
    // Only the field the operator changed gets a value. For example, clearing the seconds to 0
    // while hours and minutes are 0 gives 00:00:10.
    switch (changed) {
    case DurationField::Hours:
        hours = 1;
        break;
    case DurationField::Minutes:
        minutes = 1;
        break;
    case DurationField::Seconds:
        seconds = 10;
        break;
    }
    return true;
}

bool TrackManager::checkDriverName(int kart)
{
    // A kart outside 1..kKarts or an empty name is never a duplicate.
    if (kart < 1 || kart > TrackSettings::kKarts)
        return false;
    QString &name = m_edit.names[kart - 1];
    if (name.trimmed().isEmpty())
        return false;
    for (int k = 0; k < TrackSettings::kKarts; ++k) {
        // The names are compared untrimmed, so "Petr" and "Petr " both stay. With kart 7 "Petr",
        // setting kart 3 to "Petr" empties kart 3 and keeps kart 7.
        if (k != kart - 1 && m_edit.names[k] == name) {
            name.clear();
            Prompt::message(QStringLiteral("Nelze zadat dvě stejné jména!"), QStringLiteral("Duplicitní záznam"),
                Prompt::Icon::Warning);
            return true;
        }
    }
    return false;
}

void TrackManager::copyDurationToVirtual()
{
    // Only the buffer is changed; the current track gets these values at the commit.
    m_edit.hodiny_kamoflage = m_edit.hodiny;
    m_edit.minuty_kamoflage = m_edit.minuty;
    m_edit.sekundy_kamoflage = m_edit.sekundy;
}
