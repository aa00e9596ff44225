#include "settings/trackmanager.h"

#include "common/paths.h"
#include "common/prompt.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTracks, "lapora.tracks")

namespace {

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
}

void TrackManager::loadAtStartup()
{
    m_list = TrackList::load(m_windowsIni);
    QString name = TrackList::currentName(m_programIni).trimmed();
    // An emptied CB_trate_text would leave no section to save to.
    if (name.isEmpty())
        name = TrackSettings::defaultTrackName();
    loadInto(name);
    Q_EMIT currentTrackChanged();
}

void TrackManager::loadInto(const QString &name)
{
    TrackFile(m_trackIni).load(name, m_current);
}

void TrackManager::storeList()
{
    if (!TrackList::save(m_windowsIni, m_list))
        qCWarning(lcTracks) << "cannot write the track list to" << m_windowsIni;
}

void TrackManager::rememberCurrent()
{
    if (!TrackList::setCurrentName(m_programIni, m_current.nazev))
        qCWarning(lcTracks) << "cannot remember the current track in" << m_programIni;
}

void TrackManager::chooseTrack(const QString &name)
{
    m_trackChanged = true;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    loadInto(trimmed);
    rememberCurrent();
    Q_EMIT currentTrackChanged();
}

void TrackManager::quickSwitch(const QString &name)
{
    QString chosen = name.trimmed();
    if (chosen.isEmpty() && !m_list.isEmpty())
        chosen = m_list.first();
    chooseTrack(chosen);
}

bool TrackManager::saveCurrent(QString *error)
{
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
    if (m_current.ra_OnScreen_show_values == mode)
        return false;
    m_current.ra_OnScreen_show_values = mode;
    saveCurrent();
    return true;
}

void TrackManager::reloadCurrent()
{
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
    Q_EMIT currentTrackChanged();
}

void TrackManager::beginEdit()
{
    m_nameAtBeginEdit = m_current.nazev;
    if (m_list.isEmpty())
        addTrack(m_current.nazev);
    m_trackChanged = false;
}

void TrackManager::cancelEdit()
{
    if (m_nameAtBeginEdit.trimmed().isEmpty())
        m_nameAtBeginEdit = m_current.nazev;
    loadInto(m_nameAtBeginEdit);
    rememberCurrent();
    Q_EMIT currentTrackChanged();
}

void TrackManager::newTrack()
{
    QString name;
    if (!Prompt::input(QStringLiteral("Vložte název nové tratě"),
            QStringLiteral("Do nové budou zkopírovány údaje ") + QLatin1Char('\r') + QStringLiteral("z tratě: ")
                + m_current.nazev,
            name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    if (trackExists(name, false)) {
        Prompt::message(existsText(name), QStringLiteral("Pozor"), Prompt::Icon::Warning);
        return;
    }
    // Every other value of the track shown is copied into the new one.
    for (QString &driver : m_current.names)
        driver.clear();
    m_list.append(name);
    storeList();
    m_current.nazev = name;
    m_current.ch_defince_priorita = false;
    m_current.Ch_report_kamoflage = false;
    m_current.ch_run_backup = false;
    m_current.poznamka.clear();
    m_trackChanged = true;
    saveCurrent();
    rememberCurrent();
    reloadCurrent();
}

void TrackManager::addTrack(const QString &typedName)
{
    const QString name = typedName.trimmed();
    if (trackExists(name, true))
        return;
    m_list.append(name);
    storeList();
    m_current.nazev = name;
    saveCurrent();
    rememberCurrent();
    Q_EMIT currentTrackChanged();
}

void TrackManager::deleteTrack()
{
    const QString name = m_current.nazev.trimmed();
    if (name == TrackSettings::defaultTrackName()) {
        Prompt::message(QStringLiteral("Výchozí trať nelze smazat"), QStringLiteral("chyba"), Prompt::Icon::Warning);
        return;
    }
    if (Prompt::question(QStringLiteral("Opravdu chcete smazat nastavenou trať ") + name + QLatin1Char('?'),
            QStringLiteral("Pozor"), Prompt::Icon::Warning, Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No,
            Prompt::Button::No)
        != Prompt::Button::Yes)
        return;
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
    loadInto(m_list.isEmpty() ? TrackSettings::defaultTrackName() : m_list.first());
    rememberCurrent();
    Q_EMIT currentTrackChanged();
}

void TrackManager::clearDriverNames()
{
    if (Prompt::question(QStringLiteral("Opravdu chcete smazat všechny nastavené jezdce pro trať: ") + m_current.nazev
                + QStringLiteral("? Jedná se o nevratnou operaci!"),
            QStringLiteral("Smazat všechny jezdce ?"), Prompt::Icon::Warning)
        != Prompt::Button::Yes)
        return;
    for (QString &driver : m_current.names)
        driver.clear();
    Q_EMIT currentTrackChanged();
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
    if (name.isEmpty()) {
        if (warn)
            Prompt::message(
                QStringLiteral("Není co přídávat"), QStringLiteral("Neplatný vstup"), Prompt::Icon::Warning);
        return true;
    }
    if (!m_list.contains(name, Qt::CaseSensitive))
        return false;
    if (warn)
        Prompt::message(existsText(name), QStringLiteral("Pozor"), Prompt::Icon::Warning);
    return true;
}

lapora::Ms TrackManager::readRecord(const QString &trackName, QString *raceNumber, QString *holder) const
{
    return TrackFile(m_trackIni).readRecord(trackName, raceNumber, holder).time;
}

bool TrackManager::writeRecord(const QString &trackName, const QString &raceNumber, lapora::Ms time)
{
    if (!TrackFile(m_trackIni).writeRecord(trackName, raceNumber, time)) {
        qCWarning(lcTracks) << "cannot write the record of" << trackName;
        return false;
    }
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
    return QStringList(m_current.names.begin(), m_current.names.end());
}

bool TrackManager::checkLaps(int &laps)
{
    if (laps >= 1 && laps <= TrackSettings::kMaxLaps)
        return false;
    Prompt::message(QStringLiteral("Hodnota musí být v rozsahu 1-") + QString::number(TrackSettings::kMaxLaps),
        QStringLiteral("Neplatná hodnota"), Prompt::Icon::Warning);
    laps = qBound(1, laps, TrackSettings::kMaxLaps);
    return true;
}

bool TrackManager::checkDuration(int &hours, int &minutes, int &seconds, DurationField changed)
{
    if (hours != 0 || minutes != 0 || seconds != 0)
        return false;
    Prompt::message(QStringLiteral("Nelze zadat 00:00:00 interval!!"), QStringLiteral("POZOR"), Prompt::Icon::Warning);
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
    if (kart < 1 || kart > TrackSettings::kKarts)
        return false;
    QString &name = m_current.names[kart - 1];
    if (name.trimmed().isEmpty())
        return false;
    for (int k = 0; k < TrackSettings::kKarts; ++k) {
        if (k != kart - 1 && m_current.names[k] == name) {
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
    m_current.hodiny_kamoflage = m_current.hodiny;
    m_current.minuty_kamoflage = m_current.minuty;
    m_current.sekundy_kamoflage = m_current.sekundy;
}
