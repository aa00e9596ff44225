#include "journal/racerecompute.h"

#include "journal/settingssnapshot.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "store/racearchive.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

QList<JournalRecord> readJournals(const QStringList &files, QString *error)
{
    QList<JournalRecord> records;
    for (const QString &path : files) {
        const JournalFormat::ReadResult read = JournalFormat::readFile(path);
        if (!read.error.isEmpty() || read.badHeader) {
            *error = QStringLiteral("Deník ") + QDir::toNativeSeparators(path) + QStringLiteral(" nelze přečíst")
                + (read.error.isEmpty() ? QString() : QStringLiteral(": ") + read.error);
            return {};
        }
        records += read.records;
    }
    return records;
}

} // namespace

QStringList RaceRecompute::journalFilesFor(const QString &journalFolder, const QString &raceId)
{
    // The key names the start's minute: yymmddhhnn.
    const QDate day = QDate::fromString(QStringLiteral("20") + raceId.left(6), QStringLiteral("yyyyMMdd"));
    if (raceId.size() != 10 || !day.isValid())
        return {};
    QStringList files;
    for (const QDate &d : { day, day.addDays(1) }) {
        const QString path = QDir(journalFolder).filePath(JournalFormat::fileNameOf(lapora::fromQDate(d)));
        if (QFileInfo::exists(path))
            files.append(path);
    }
    return files;
}

RaceRecompute::Plan RaceRecompute::find(const QString &journalFolder, const QString &raceId)
{
    Plan plan;
    plan.raceId = raceId;
    plan.journalFiles = journalFilesFor(journalFolder, raceId);
    if (plan.journalFiles.isEmpty()) {
        plan.error = QStringLiteral("Deník průjezdů ze dne závodu %1 není k dispozici (složka %2).")
                         .arg(raceId, QDir::toNativeSeparators(journalFolder));
        return plan;
    }
    const QList<JournalRecord> records = readJournals(plan.journalFiles, &plan.error);
    if (!plan.error.isEmpty())
        return plan;
    const JournalRecord *settings = nullptr;
    for (const JournalRecord &r : records) {
        if (r.type == JournalRecord::Type::Settings)
            settings = &r;
        if (r.type == JournalRecord::Type::RaceStarted && r.raceId == raceId) {
            ProgramSettings program;
            HardwareConfig hardware;
            if (!settings
                || !SettingsSnapshot::restore(*settings, &plan.trackAtStart, &program, &hardware, &plan.error))
                plan.error = QStringLiteral("Deník neobsahuje nastavení závodu %1.").arg(raceId);
            plan.trackUsed = plan.trackAtStart;
            return plan;
        }
    }
    plan.error = QStringLiteral("Závod %1 v deníku průjezdů není (deník byl zapnut až později?).").arg(raceId);
    return plan;
}

RaceRecompute::Plan RaceRecompute::recompute(const QString &journalFolder, RaceArchive &archive, const QString &raceId,
    const std::function<void(TrackSettings &track)> &adjust)
{
    Plan plan = find(journalFolder, raceId);
    if (!plan.error.isEmpty())
        return plan;
    adjust(plan.trackUsed);
    const QList<JournalRecord> records = readJournals(plan.journalFiles, &plan.error);
    if (!plan.error.isEmpty())
        return plan;
    JournalReplay::Options options;
    options.onlyRaceId = raceId;
    options.keepTables = true;
    options.adjustTrack = [&](const QString &starting, TrackSettings &track) {
        if (starting == raceId)
            adjust(track);
    };
    const JournalReplay::Outcome outcome = JournalReplay::run(records, options);
    if (!outcome.ok()) {
        plan.error = outcome.error;
        return plan;
    }
    for (const JournalReplay::Race &race : outcome.races)
        if (race.raceId == raceId)
            plan.recomputed = race;
    if (!plan.recomputed.stored) {
        plan.error = QStringLiteral("Závod %1 v deníku neskončil, přepočet není možný.").arg(raceId);
        return plan;
    }
    plan.differences = JournalReplay::compare(plan.recomputed, archive);
    return plan;
}
