/*
 * Turns the track, program and hardware settings into the text of a journal Settings record and
 * back by going through real files. capture has each settings writer save into a fresh temporary
 * folder, then reads the three files into the record. restore writes the record's bytes into such
 * a folder and reads them back with the loaders. Both sides use the same three file names, and the
 * temporary folder and its files are removed when the function returns, whether it succeeds or
 * fails.
 */
#include "journal/settingssnapshot.h"

#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/programsettingsstore.h"
#include "settings/tracksettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Only the program's race keys and service-panel keys go into the snapshot; other parts of the
// program settings stay out of the record.
constexpr ProgramSettingsParts kParts = ProgramSettingsPart::Program | ProgramSettingsPart::ServicePanel;

bool readAll(const QString &path, QByteArray *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *out = file.readAll();
    return true;
}

bool writeAll(const QString &path, const QByteArray &contents, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool temporaryFolder(QTemporaryDir &dir, QString *error)
{
    if (dir.isValid())
        return true;
    if (error)
        *error = dir.errorString();
    return false;
}

} // namespace

namespace SettingsSnapshot {

bool capture(const TrackSettings &track, const ProgramSettings &program, const HardwareConfig &hardware,
    JournalRecord *out, QString *error)
{
    QTemporaryDir dir;
    if (!temporaryFolder(dir, error))
        return false;
    const QString trackPath = dir.filePath(QStringLiteral("trate.ini"));
    const QString programPath = dir.filePath(QStringLiteral("lapora.ini"));
    const QString hardwarePath = dir.filePath(QStringLiteral("hw.ini"));
    JournalRecord record;
    record.type = JournalRecord::Type::Settings;
    record.trackName = track.nazev.trimmed();
    // A track without a name is not written by the track file; its values still matter.
    TrackSettings named = track;
    if (record.trackName.isEmpty())
        named.nazev = TrackSettings::defaultTrackName();
    if (!TrackFile(trackPath).save(named, error))
        return false;
    // Both writers run before either result is checked, because the initializer list is built
    // first; the first failed save, in list order, supplies the error.
    for (const SettingsSave &saved :
        { ProgramSettingsStore::write(programPath, program, kParts), saveHardwareConfig(hardware, hardwarePath) }) {
        if (!saved.ok) {
            if (error)
                *error = saved.reason;
            return false;
        }
    }
    // Evaluation stops at the first file that cannot be read, leaving that file's error in *error;
    // *out is assigned only once all three were read.
    if (!readAll(trackPath, &record.trackIni, error) || !readAll(programPath, &record.programIni, error)
        || !readAll(hardwarePath, &record.hardwareIni, error))
        return false;
    // The default name is recorded only now, because restore looks the track section up by
    // record.trackName and so needs the name the section was saved under.
    if (record.trackName.isEmpty())
        record.trackName = named.nazev;
    *out = std::move(record);
    return true;
}

bool restore(const JournalRecord &record, TrackSettings *track, ProgramSettings *program, HardwareConfig *hardware,
    QString *error)
{
    QTemporaryDir dir;
    if (!temporaryFolder(dir, error))
        return false;
    const QString trackPath = dir.filePath(QStringLiteral("trate.ini"));
    const QString programPath = dir.filePath(QStringLiteral("lapora.ini"));
    const QString hardwarePath = dir.filePath(QStringLiteral("hw.ini"));
    if (!writeAll(trackPath, record.trackIni, error) || !writeAll(programPath, record.programIni, error)
        || !writeAll(hardwarePath, record.hardwareIni, error))
        return false;
    TrackFile(trackPath).load(record.trackName, *track);
    *program = ProgramSettingsStore::read(programPath);
    *hardware = loadHardwareConfig(hardwarePath);
    return true;
}

} // namespace SettingsSnapshot
