// Prints how long the store takes for the work that happens while a race is handled: storing a
// full race (99 karts × 2000 laps) at its end, one pass written to the running backup on its
// own, a full reply of 29 passes committed at once with the ramp's read count, and the count
// of a reply without passes.

#include "benchcpu.h"
#include "common/clock.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "store/racearchive.h"
#include "store/runbackup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lapora;

namespace {

// The vector is taken by value, so the caller's order is kept. It picks index p × (n − 1) rounded
// to the nearest. For n = 200: p = 0.5 gives 100, p = 0.99 gives 197, and p = 1.0 gives the
// maximum.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// Builds one race with a name and a lap time for every kart up to kMaxKart and every lap up to
// kMaxLap, plus 200 pit events. It then saves the race `repeats` times into data0703, recording
// wall and CPU time for each run.
void saveRace(const QString &root, int repeats)
{
    RaceArchive archive(root + QStringLiteral("/data2"));
    QString error;
    if (!archive.open(&error)) {
        std::printf("cannot open the archive: %s\n", qPrintable(error));
        return;
    }
    // Lap times run from 25000 to 33999.
    const DateTimeMs start = fromQDate(QDate(2007, 3, 15)) + hms(12, 30, 0);
    RaceState race;
    race.RaceId = QStringLiteral("0703151230");
    race.RaceNumber = 1;
    race.StartTime = start;
    race.RaceDate = dateOnly(start);
    race.EndTime = start + hms(2, 0, 0);
    race.TrackName = QStringLiteral("Hala");
    race.RaceLaps = 2000;
    race.LapLength = 300;
    RaceData data;
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        data.DriverName[kart] = QStringLiteral("Jezdec %1").arg(kart);
        for (int lap = 0; lap <= RaceData::kMaxLap; ++lap)
            data.setLap(lap, kart, 25000 + (lap * 37 + kart * 11) % 9000);
    }
    QList<PitEvent> pits;
    // The kart cycles through 1 to 99, and the direction alternates starting with "in". Because
    // visitNumber is 1 + i / 2, each in/out pair shares a visit: i = 0 and i = 1 both give visit
    // 1. Entry times are 1000 apart from the start.
    for (int i = 0; i < 200; ++i) {
        PitEvent e;
        e.kart = 1 + i % 99;
        e.direction = i % 2 ? QStringLiteral("out") : QStringLiteral("in");
        e.visitNumber = 1 + i / 2;
        e.entryTime = start + i * 1000;
        e.status = QStringLiteral("ok");
        pits.append(e);
    }
    SaveRaceExtras extras;
    extras.currency = QStringLiteral("Kč");
    extras.version = QStringLiteral("3.59.0");
    extras.savedAt = race.EndTime;

    std::vector<double> ms, cpu;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        const double cpuStart = cpuMs();
        t.start();
        // Every save after the first also replaces the stored copy of the race.
        if (!archive.saveRace(QStringLiteral("data0703"), race, data, pits, extras, nullptr, &error)) {
            std::printf("SaveRace failed: %s\n", qPrintable(error));
            return;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
        std::printf("  SaveRace run %d%s: %.1f ms wall, %.1f ms CPU\n", i + 1, i ? " (replaces)" : " (new)", ms.back(),
            cpu.back());
    }
    // The maximum is taken with percentile(ms, 1.0), so it includes the first save, the one that
    // creates the copy.
    std::printf("SaveRace 99 karts x 2001 rows + 200 PIT rows (%d runs): median %.1f ms wall (CPU %.1f ms), max %.1f "
                "ms (goal < 200 ms)\n",
        repeats, percentile(ms, 0.5), percentile(cpu, 0.5), percentile(ms, 1.0));
}

// Pass i goes to kart 1 + i % 99 at lap index i / 99. Passes 0 to 98 fill lap 0 for karts 1 to 99,
// and pass 99 starts lap 1 for kart 1. Pass times are 300 apart from the race start.
PassBackupRow passRow(const BackupIndexRow &header, int i)
{
    PassBackupRow p;
    p.kart = 1 + i % 99;
    p.lapIndex = i / 99;
    p.lapTime = 30000 + i;
    p.raceId = header.raceId;
    p.passTime = header.startTime + i * 300;
    p.accu = QStringLiteral("90");
    return p;
}

// Each reply writes 29 passes in one batch and commits it together with a read count, then commits
// an empty batch. Both are timed. Counter n carries over between replies, so the passes keep
// moving through the laps instead of repeating.
void backupReplies(const QString &root, int replies)
{
    RunBackup backup(root + QStringLiteral("/RunBackupReplies"));
    QString error;
    BackupIndexRow header;
    header.raceId = QStringLiteral("0703151231");
    header.startTime = fromQDate(QDate(2007, 3, 15)) + hms(12, 31, 0);
    header.raceDate = dateOnly(header.startTime);
    header.plannedEnd = header.startTime + hms(0, 10, 0);
    if (!backup.open(&error) || !backup.initRunBackup(header, &error)) {
        std::printf("cannot open the backup: %s\n", qPrintable(error));
        return;
    }
    constexpr int kPerReply = 29;
    std::vector<double> full, empty;
    int n = 0;
    for (int r = 0; r < replies; ++r) {
        QElapsedTimer t;
        t.start();
        backup.beginBatch();
        for (int i = 0; i < kPerReply; ++i) {
            if (!backup.backupPass(header.raceId, passRow(header, n++), &error)) {
                std::printf("BackupPass failed: %s\n", qPrintable(error));
                return;
            }
        }
        // The read count is masked to 0..255, so 255 is followed by 0.
        if (!backup.commitBatch(1, (r + 1) & 0xFF, &error)) {
            std::printf("commitBatch failed: %s\n", qPrintable(error));
            return;
        }
        full.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        backup.beginBatch();
        // The empty batch's result is not checked. Only its time is recorded.
        backup.commitBatch(2, r & 0xFF, &error);
        empty.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("Reply of %d passes committed at once with its read count (%d replies): median %.3f ms, p99 %.3f ms "
                "per reply; %.3f ms per pass amortised (goal < 0.5 ms)\n",
        kPerReply, replies, percentile(full, 0.5), percentile(full, 0.99), percentile(full, 0.5) / kPerReply);
    std::printf("Read count of a reply without passes, race open (synced): median %.3f ms, p99 %.3f ms\n",
        percentile(empty, 0.5), percentile(empty, 0.99));

    // Between races the count of a reply without passes is written without a sync.
    if (!backup.closeRunBackup(header.raceId, &error)) {
        std::printf("CloseRunBackup failed: %s\n", qPrintable(error));
        return;
    }
    std::vector<double> idle;
    // These empty commits run after closeRunBackup, so they measure the state with no race open.
    for (int r = 0; r < replies; ++r) {
        QElapsedTimer t;
        t.start();
        backup.beginBatch();
        backup.commitBatch(3, r & 0xFF, &error);
        idle.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("Read count of a reply without passes, no race (no sync): median %.3f ms, p99 %.3f ms\n",
        percentile(idle, 0.5), percentile(idle, 0.99));
}

// Unlike backupReplies, no batch surrounds these passes, so each backupPass call is timed alone.
// This backup uses its own folder, RunBackup, apart from the replies test.
void backupPass(const QString &root, int passes)
{
    RunBackup backup(root + QStringLiteral("/RunBackup"));
    QString error;
    BackupIndexRow header;
    header.raceId = QStringLiteral("0703151230");
    header.startTime = fromQDate(QDate(2007, 3, 15)) + hms(12, 30, 0);
    header.raceDate = dateOnly(header.startTime);
    header.plannedEnd = header.startTime + hms(0, 10, 0);
    if (!backup.open(&error) || !backup.initRunBackup(header, &error)) {
        std::printf("cannot open the backup: %s\n", qPrintable(error));
        return;
    }
    std::vector<double> us;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer t;
        t.start();
        if (!backup.backupPass(header.raceId, passRow(header, i), &error)) {
            std::printf("BackupPass failed: %s\n", qPrintable(error));
            return;
        }
        us.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("BackupPass, WAL + synchronous=FULL (%d passes): median %.3f ms, p99 %.3f ms, max %.3f ms "
                "(goal p99 < 5 ms)\n",
        passes, percentile(us, 0.5), percentile(us, 0.99), percentile(us, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The databases go where the program's data root would be: on the disk, not in memory.
    const QString base = qEnvironmentVariable("LAPORA_BENCH_DIR", QDir::currentPath());
    // QTemporaryDir replaces the XXXXXX with random characters and deletes the folder when main
    // returns. Files are kept on the chosen disk so syncs cost what they would for real.
    QTemporaryDir dir(base + QStringLiteral("/bench_store-XXXXXX"));
    if (!dir.isValid()) {
        std::printf("cannot create a folder in %s\n", qPrintable(base));
        return 1;
    }
    std::printf("databases in %s\n", qPrintable(dir.path()));
    // The three measurements use separate files under the one folder: data2, RunBackup and
    // RunBackupReplies. None of them sees the others' data.
    saveRace(dir.path(), 5);
    backupPass(dir.path(), 1000);
    backupReplies(dir.path(), 200);
    return 0;
}
