/*
 * Recomputes one archived race from the passing journal with changed track settings, and can store
 * the result over the archived race. find takes the journal files around the race's day and the
 * settings record in effect when the race started. recompute replays those records through
 * JournalReplay, applying the adjustment only to that race, then lists the differences and the lap
 * changes per kart against the archive. store saves the recomputed tables with the archived names,
 * pits and extras, after the race as it was is kept as a revision; reason and summary give the
 * texts of that revision and of the audit entry.
 */
#include "journal/racerecompute.h"

#include "common/auditentry.h"
#include "common/clock.h"
#include "common/drivername.h"
#include "common/timetext.h"
#include "journal/settingssnapshot.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "store/racearchive.h"
#include "store/racerevisions.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

// Records of all files are joined in the files' order. One unreadable file or bad header fails the
// whole read with the error set and no records, so callers stop rather than replay across a gap.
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

// "minimální kolo 24 s, 80 kol": what a revision was computed with and what it holds.
QString summary(const TrackSettings &track, const RaceArchive::StoredRace &race)
{
    // Row 0 holds each kart's time to the first pass, not a lap, so counting starts at row 1; a
    // zero time is no lap.
    int laps = 0;
    for (qsizetype lap = 1; lap < race.laps.size(); ++lap)
        for (const lapora::Ms t : race.laps.at(lap))
            laps += t != 0;
    const QString minimum = track.ch_kola_limit_ignore
        ? QStringLiteral("minimální kolo %1 s").arg(track.ed_spodni_limit_kola)
        : QStringLiteral("bez minimálního kola");
    return QStringLiteral("%1, %2 kol").arg(minimum).arg(laps);
}

} // namespace

QStringList RaceRecompute::journalFilesFor(const QString &journalFolder, const QString &raceId)
{
    // The key names the start's minute: yymmddhhnn.
    const QDate day = QDate::fromString(QStringLiteral("20") + raceId.left(6), QStringLiteral("yyyyMMdd"));
    // The length is checked after parsing: a key "2403151405" gives 15 March 2024, while a key of
    // another length or a date that does not parse gives no files.
    if (raceId.size() != 10 || !day.isValid())
        return {};
    QStringList files;
    // The day before too: the program's state when the day began (a race running at midnight, the
    // pause before an automatic start) comes from it.
    for (const QDate &d : { day.addDays(-1), day, day.addDays(1) }) {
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
    // The last settings record seen wins, so the race gets the settings noted most recently before
    // its start record.
    const JournalRecord *settings = nullptr;
    for (const JournalRecord &r : records) {
        if (r.type == JournalRecord::Type::Settings)
            settings = &r;
        if (r.type == JournalRecord::Type::RaceStarted && r.raceId == raceId) {
            ProgramSettings program;
            HardwareConfig hardware;
            // A restore failure's own message is replaced by the general one; trackUsed still
            // starts as a copy of trackAtStart, for recompute to adjust.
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
    // find has read the journals but keeps no records, so they are read again below.
    Plan plan = find(journalFolder, raceId);
    if (!plan.error.isEmpty())
        return plan;
    // adjust runs twice: here on trackUsed, which feeds reason() and summary(), and in the replay
    // on the track this race starts with in the journal; other races in the files replay
    // unchanged.
    adjust(plan.trackUsed);
    const QList<JournalRecord> records = readJournals(plan.journalFiles, &plan.error);
    if (!plan.error.isEmpty())
        return plan;
    JournalReplay::Options options;
    // The replay stops once this race is stored, and keepTables keeps the tables that store()
    // needs.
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
    // Any problem, such as a correction by hand the replay could not make again, makes the whole
    // result unusable.
    if (!outcome.problems.isEmpty()) {
        plan.error = QStringLiteral("Přepočet nelze použít. ") + outcome.problems.join(QStringLiteral(" "));
        return plan;
    }
    // With several replayed races of this id, the last one is taken.
    for (const JournalReplay::Race &race : outcome.races)
        if (race.raceId == raceId)
            plan.recomputed = race;
    // A race the journal does not finish has stored false and no result to compare or save.
    if (!plan.recomputed.stored) {
        plan.error = QStringLiteral("Závod %1 v deníku neskončil, přepočet není možný.").arg(raceId);
        return plan;
    }
    plan.differences = JournalReplay::compare(plan.recomputed, archive);
    RaceArchive::StoredRace stored;
    // Lap changes are listed only when the archived race loads; otherwise the list stays empty
    // while differences still reports the race as missing.
    if (archive.loadRace(raceId, archive.monthTableHolding(raceId), &stored))
        plan.kartChanges = kartChanges(stored, plan.recomputed.result);
    return plan;
}

QStringList RaceRecompute::kartChanges(const RaceArchive::StoredRace &stored, const RaceArchive::StoredRace &recomputed)
{
    // value(kart - 1) gives 0 past the end of a row, so such a kart simply has no lap in that row.
    const auto lapsOf = [](const RaceArchive::StoredRace &race, int kart) {
        QList<lapora::Ms> laps;
        for (qsizetype lap = 1; lap < race.laps.size(); ++lap)
            if (const lapora::Ms t = race.laps.at(lap).value(kart - 1))
                laps.append(t);
        return laps;
    };
    // The laps of `from` that `other` lacks, with their numbers in `from`.
    const auto missing = [](const QList<lapora::Ms> &from, QList<lapora::Ms> other) {
        QStringList out;
        for (qsizetype i = 0; i < from.size(); ++i) {
            if (other.removeOne(from[i]))
                continue;
            out.append(QStringLiteral("%1 (%2. kolo)")
                           .arg(lapora::TimeText::lap(from[i], lapora::TimeText::Zeros::Display))
                           .arg(i + 1));
        }
        return out;
    };
    QStringList changes;
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        const QList<lapora::Ms> before = lapsOf(stored, kart);
        const QList<lapora::Ms> after = lapsOf(recomputed, kart);
        const lapora::Ms zeroBefore = stored.laps.value(0).value(kart - 1);
        const lapora::Ms zeroAfter = recomputed.laps.value(0).value(kart - 1);
        // A kart whose laps and first-pass time are both unchanged gets no line.
        if (before == after && zeroBefore == zeroAfter)
            continue;
        QString line = QStringLiteral("kára %1: %2 kol → %3 kol").arg(kart).arg(before.size()).arg(after.size());
        const QStringList dropped = missing(before, after);
        const QStringList added = missing(after, before);
        if (!dropped.isEmpty())
            line += QStringLiteral("; vypadla: ") + dropped.join(QStringLiteral(", "));
        if (!added.isEmpty())
            line += QStringLiteral("; přibyla: ") + added.join(QStringLiteral(", "));
        if (zeroBefore != zeroAfter)
            line += QStringLiteral("; jiný čas do prvního průjezdu");
        changes.append(line);
    }
    return changes;
}

QString RaceRecompute::reason(const Plan &plan)
{
    const auto minimum = [](const TrackSettings &t) {
        return t.ch_kola_limit_ignore ? QStringLiteral("%1 s").arg(t.ed_spodni_limit_kola) : QStringLiteral("vypnuto");
    };
    QStringList changes;
    // The texts are compared, so turning the minimum on or off and changing its value both count
    // as a change.
    if (minimum(plan.trackUsed) != minimum(plan.trackAtStart))
        changes.append(
            QStringLiteral("minimální čas kola %1 (bylo %2)").arg(minimum(plan.trackUsed), minimum(plan.trackAtStart)));
    if (plan.trackUsed.kola != plan.trackAtStart.kola)
        changes.append(QStringLiteral("počet kol %1 (bylo %2)").arg(plan.trackUsed.kola).arg(plan.trackAtStart.kola));
    return QStringLiteral("Přepočet z deníku")
        + (changes.isEmpty() ? QString() : QStringLiteral(": ") + changes.join(QStringLiteral(", ")));
}

bool RaceRecompute::store(RaceArchive &archive, const Plan &plan, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Tables exist only from a replay run with keepTables, as recompute runs it.
    if (!plan.ok() || !plan.recomputed.tables)
        return fail(QStringLiteral("Přepočtený závod není k dispozici"));
    const QString month = archive.monthTableHolding(plan.raceId);
    RaceArchive::StoredRace before;
    QList<PitEvent> pits;
    QString why;
    if (!archive.loadRace(plan.raceId, month, &before, &why) || !archive.loadRacePits(plan.raceId, month, &pits, &why))
        return fail(why);

    // The replay's race state and laps are saved; the pits are the archived ones loaded above, not
    // the replay's.
    RaceState race = plan.recomputed.tables->race;
    RaceData data = plan.recomputed.tables->data;
    // The names as stored (they may have been edited since the race).
    const QStringList names = lapora::DriverName::namesFromText(before.driverNames);
    // Every name slot from 1 to kMaxKart is overwritten; a kart with no stored name gets an empty
    // name.
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart)
        data.DriverName[kart] = names.value(kart - 1);
    const lapora::DateTimeMs now = Clock::now();
    // The recompute's entry, then the corrections made by hand during the race as the replay
    // made them again, with their laps as they are numbered now (a dropped lap renumbers the
    // later ones): the prints mark the laps of the entries after the race's last recompute.
    // All in the save's transaction.
    AuditEntry entry;
    entry.time = now;
    entry.kind = AuditKind::raceRecompute;
    entry.description = AuditKind::text(entry.kind);
    entry.raceId = plan.raceId;
    entry.oldValue = summary(plan.trackAtStart, before);
    entry.newValue = summary(plan.trackUsed, plan.recomputed.result);
    // ManualChanges is replaced, not extended: the recompute entry comes first, then copies of the
    // replay's entries.
    data.ManualChanges = { entry };
    for (AuditEntry again : plan.recomputed.tables->data.ManualChanges) {
        again.time = now;
        again.description = AuditKind::text(again.kind) + QStringLiteral(" (po přepočtu)");
        data.ManualChanges.append(again);
    }
    SaveRaceExtras extras;
    extras.priceUnits = before.priceUnits;
    extras.currency = before.currency;
    extras.note = before.nest;
    // "User," is five characters, so mid(5) keeps what follows it.
    extras.version = before.version.startsWith(QStringLiteral("User,")) ? before.version.mid(5) : before.version;
    extras.savedAt = now;
    const QString why2 = reason(plan);
    // Keeps the race as it was, with the reason text, in the archive's database before saveRace
    // replaces it; a failure text goes out through failure and makes the call return false.
    extras.beforeReplacing
        = [&](QString *failure) { return RaceRevisions::keep(archive.database(), before, why2, now, failure); };
    if (!archive.saveRace(month, race, data, pits, extras, nullptr, &why))
        return fail(why);
    return true;
}
