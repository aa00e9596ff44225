/*
 * Implements ProgramSettingsStore. It keeps the one in-memory ProgramSettings and sends every read
 * and write of lapora.ini through SettingsFile with a visitor lambda. apply writes first and only
 * then installs the copy and emits changed. update installs and emits without writing. save writes
 * the current settings. The static helpers read or write single Global keys; each starts from a
 * default that a missing key leaves in place.
 */
#include "settings/programsettingsstore.h"

#include "common/inikeyreader.h"
#include "common/inikeywriter.h"

namespace {
const QString kGlobal = QStringLiteral("Global");
}

ProgramSettingsStore::ProgramSettingsStore(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
}

void ProgramSettingsStore::load()
{
    // A plain assignment with no signal, unlike apply and update.
    m_current = read(m_path);
}

SettingsSave ProgramSettingsStore::apply(const ProgramSettings &changed)
{
    const ProgramSettingsParts parts = differingParts(m_current, changed);
    // Equal settings give a default-constructed SettingsSave, and the file is not opened.
    if (!parts)
        return SettingsSave();
    const SettingsSave saved = write(m_path, changed, parts);
    // On a failed write, m_current is untouched, so listeners never see settings that are not on
    // disk.
    if (!saved)
        return saved;
    // std::exchange hands the old settings to before and installs the copy in one step, so the
    // signal carries both states.
    const ProgramSettings before = std::exchange(m_current, changed);
    Q_EMIT this->changed(before, m_current);
    return saved;
}

void ProgramSettingsStore::update(const ProgramSettings &changed)
{
    // An equal copy changes nothing and emits nothing.
    if (changed == m_current)
        return;
    const ProgramSettings before = std::exchange(m_current, changed);
    Q_EMIT this->changed(before, m_current);
}

SettingsSave ProgramSettingsStore::save(ProgramSettingsParts parts) const
{
    return write(m_path, m_current, parts);
}

void ProgramSettingsStore::readKeys(const QString &path, const std::function<void(const IniKeyReader &)> &visit)
{
    SettingsFile::read(path, visit);
}

SettingsSave ProgramSettingsStore::writeKeys(
    const QString &path, const std::function<void(const IniKeyWriter &)> &visit)
{
    return SettingsFile::write(path, visit);
}

ProgramSettings ProgramSettingsStore::read(const QString &path)
{
    ProgramSettings settings;
    // Reading starts from a default-constructed ProgramSettings, so a key missing from the file
    // gets its default.
    readKeys(path, [&settings](const IniKeyReader &reader) { readProgramSettingsKeys(reader, settings); });
    return settings;
}

SettingsSave ProgramSettingsStore::write(
    const QString &path, const ProgramSettings &settings, ProgramSettingsParts parts)
{
    // The lambda captures the settings and parts by reference.
    return writeKeys(path, [&](const IniKeyWriter &writer) { writeProgramSettingsKeys(writer, settings, parts); });
}

QString ProgramSettingsStore::lastRun(const QString &path)
{
    QString raceId;
    readKeys(path, [&raceId](const IniKeyReader &reader) { reader.text(kGlobal, "LastRun", raceId); });
    return raceId;
}

SettingsSave ProgramSettingsStore::setLastRun(const QString &path, const QString &raceId)
{
    return writeKeys(path, [&raceId](const IniKeyWriter &writer) { writer.text(kGlobal, "LastRun", raceId); });
}

int ProgramSettingsStore::backupTimeLife(const QString &path)
{
    // 90 days is returned when the key is missing; the stored value is bounded to 0..100000.
    int days = 90;
    readKeys(path, [&days](const IniKeyReader &reader) { reader.integer(kGlobal, "BackupTimeLife", days, 0, 100000); });
    return days;
}

SettingsSave ProgramSettingsStore::setBackupTimeLife(const QString &path, int days)
{
    return writeKeys(
        path, [days](const IniKeyWriter &writer) { writer.integer(kGlobal, "BackupTimeLife", days, 0, 100000); });
}

int ProgramSettingsStore::journalDays(const QString &path)
{
    // 365 days is returned when the key is missing, with the same bounds as BackupTimeLife.
    int days = 365;
    readKeys(path, [&days](const IniKeyReader &reader) { reader.integer(kGlobal, "DenikDny", days, 0, 100000); });
    return days;
}

SettingsSave ProgramSettingsStore::setJournalDays(const QString &path, int days)
{
    return writeKeys(
        path, [days](const IniKeyWriter &writer) { writer.integer(kGlobal, "DenikDny", days, 0, 100000); });
}

bool ProgramSettingsStore::globalBool(const QString &path, const QString &key, bool def)
{
    // def is returned unchanged when the key is missing.
    bool value = def;
    readKeys(path, [&](const IniKeyReader &reader) { reader.boolean(kGlobal, key, value); });
    return value;
}

SettingsSave ProgramSettingsStore::setGlobalBool(const QString &path, const QString &key, bool value)
{
    return writeKeys(path, [&](const IniKeyWriter &writer) { writer.boolean(kGlobal, key, value); });
}

ProgramSettings readProgramSettings(const QString &iniPath)
{
    return ProgramSettingsStore::read(iniPath);
}

bool writeProgramSettings(const ProgramSettings &settings, const QString &iniPath, QString *error)
{
    // Only the Program part is written, through write's default. report turns the outcome into a
    // bool and fills error.
    return ProgramSettingsStore::write(iniPath, settings).report(error);
}
