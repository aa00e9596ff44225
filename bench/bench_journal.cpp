// The passing journal: what it adds to the group commit of a 29-pass reply (the reply's records
// written and synced before the backup's commit), and how fast a busy day's journal replays
// through the race engine. Run from the build folder: bench/bench_journal [REPLIES]
// The files go to the current folder's file system (a temporary folder in it), where the
// program keeps its data root.

#include "common/clock.h"
#include "journal/journalrecord.h"
#include "journal/journalreplay.h"
#include "journal/passjournal.h"
#include "race/passbackuprow.h"
#include "race/racestate.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "store/runbackup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lapora;

namespace {

// Takes the values by copy so the sort leaves the caller's vector alone, and picks the nearest
// rank: the index is p·(n−1) rounded, capped at n−1. With 200 values, p = 0.5 gives index 100 and
// p = 0.99 gives 197.01 + 0.5, so 197. An empty set reports 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double msSince(const QElapsedTimer &t)
{
    // Converts nanoseconds to fractional milliseconds, so the sub-millisecond figures that the 0.2
    // ms goal is judged by keep their precision.
    return double(t.nsecsElapsed()) / 1e6;
}

void replyCost(const QString &root, int replies)
{
    // The manual clock moves only through advance(), so every journal record and backup row gets a
    // predictable time 3 ms after the one before. It is uninstalled at the end, before it goes out
    // of scope.
    ManualClock clock(fromQDate(QDate(2026, 12, 14)) + hms(10, 0, 0));
    Clock::install(&clock);
    TrackSettings track;
    ProgramSettings program;
    HardwareConfig hardware;
    PassJournal journal(root + QStringLiteral("/denik"), track, program, hardware);
    RunBackup backup(root + QStringLiteral("/RunBackup"));
    QString error;
    BackupIndexRow header;
    header.raceId = QStringLiteral("2612141000");
    header.startTime = Clock::now();
    header.raceDate = dateOnly(header.startTime);
    header.plannedEnd = header.startTime + hms(0, 10, 0);
    // Each step runs only if the one before it succeeded. The run backup is initialised with the
    // header after both stores are open.
    if (!journal.open() || !backup.open(&error) || !backup.initRunBackup(header, &error)) {
        std::printf("cannot open: %s %s\n", qPrintable(error), qPrintable(journal.lastError()));
        return;
    }
    constexpr int kPerReply = 29;
    std::vector<double> commitOnly, withJournal, journalOnly;
    int n = 0;
    // Alternating replies with and without the journal, so both see the same disk.
    for (int r = 0; r < replies; ++r) {
        // Odd replies carry the journal and even ones do not. With an even count each side gets
        // replies/2 samples, which is the count the report prints.
        const bool journaled = r % 2 == 1;
        QElapsedTimer t;
        // This timer covers the whole batch, from beginBatch to commitBatch: the backup rows, plus
        // the journal's write when the reply is journaled.
        t.start();
        backup.beginBatch();
        if (journaled)
            journal.beginReply();
        for (int i = 0; i < kPerReply; ++i) {
            clock.advance(3);
            if (journaled) {
                TPrujezd pass;
                pass.Rampa = 1;
                // Kart and lap come from the one running counter n, so the journal's passes and
                // the backup rows agree. For example, n = 100 gives kart 2, lap index 1.
                pass.Kara = quint8(1 + n % 99);
                pass.Accu = QStringLiteral("80");
                pass.Cas = Clock::now();
                journal.noteEvent(pass, { Clock::now(), Clock::now() - 7, r & 0xff, false });
            }
            PassBackupRow row;
            row.raceId = header.raceId;
            row.kart = 1 + n % 99;
            row.lapIndex = n / 99;
            row.lapTime = 30000 + n;
            row.passTime = Clock::now();
            row.accu = QStringLiteral("80");
            ++n;
            if (!backup.backupPass(header.raceId, row, &error)) {
                std::printf("backupPass failed: %s\n", qPrintable(error));
                return;
            }
        }
        QElapsedTimer j;
        // This timer covers only endReply, which runs before commitBatch, as the header describes.
        // It also measures unjournaled replies, but those figures are dropped.
        j.start();
        if (journaled && !journal.endReply()) {
            std::printf("journal failed: %s\n", qPrintable(journal.lastError()));
            return;
        }
        const double journalMs = msSince(j);
        // The second argument wraps to a byte: r = 255 passes 0.
        if (!backup.commitBatch(1, (r + 1) & 0xff, &error)) {
            std::printf("commitBatch failed: %s\n", qPrintable(error));
            return;
        }
        (journaled ? withJournal : commitOnly).push_back(msSince(t));
        if (journaled)
            journalOnly.push_back(journalMs);
    }
    // This is a difference of two medians, not the median of paired differences. Disk noise can
    // make it negative.
    const double added = percentile(withJournal, 0.5) - percentile(commitOnly, 0.5);
    std::printf("Reply of %d passes, %d replies each way, alternating:\n", kPerReply, replies / 2);
    std::printf("  backup rows and group commit alone: median %.3f ms, p99 %.3f ms\n", percentile(commitOnly, 0.5),
        percentile(commitOnly, 0.99));
    std::printf("  with the journal's records written and synced first: median %.3f ms, p99 %.3f ms\n",
        percentile(withJournal, 0.5), percentile(withJournal, 0.99));
    std::printf("  the journal's write and sync alone: median %.3f ms, p99 %.3f ms\n", percentile(journalOnly, 0.5),
        percentile(journalOnly, 0.99));
    std::printf("  journal cost on top of the group commit: %.3f ms median (goal < 0.2 ms)\n", added);
    Clock::install(nullptr);
}

// A busy day: races of 12 karts × 15 laps one after another, each started and stopped by the
// operator with its cool-down ticks, every pass in a reply of its own.
void busyDay(const QString &root, int races)
{
    // The day starts at 08:00, and each race is moved to start + 10 minutes below. That gives six
    // races an hour, and 60 races fill 08:00 to 18:00.
    ManualClock clock(fromQDate(QDate(2026, 12, 14)) + hms(8, 0, 0));
    Clock::install(&clock);
    TrackSettings track;
    track.nazev = QStringLiteral("Hala");
    track.minuty = 10;
    track.Ed_Prodleva = 10;
    track.ch_kola_limit_ignore = true;
    track.ed_spodni_limit_kola = 15;
    ProgramSettings program;
    program.Ch_autostart = false;
    HardwareConfig hardware;
    hardware.Rampa[0].Aktivni = true;
    hardware.Rampa[0].ProData = true;
    const QString folder = root + QStringLiteral("/day");
    int passes = 0;
    {
        // The journal lives only in this block, so the day's file is read after the journal object
        // is gone.
        PassJournal journal(folder, track, program, hardware);
        if (!journal.open()) {
            std::printf("cannot open the journal: %s\n", qPrintable(journal.lastError()));
            return;
        }
        for (int race = 0; race < races; ++race) {
            const DateTimeMs start = Clock::now();
            journal.engineStep({ RaceJournal::Step::StartButton, {}, {} });
            journal.raceStarted([&] {
                RaceState state;
                // The race id is the date as yyMMdd, then the hour 8 + race/6 and the minute
                // (race%6)·10, each two digits. Race 13 gives 2612141010.
                state.RaceId = QDate(2026, 12, 14).toString(QStringLiteral("yyMMdd"))
                    + QStringLiteral("%1%2")
                          .arg(8 + race / 6, 2, 10, QLatin1Char('0'))
                          .arg((race % 6) * 10, 2, 10, QLatin1Char('0'));
                state.RaceNumber = race + 1;
                state.StartTime = start;
                return state;
            }());
            // Laps 0 to 15 make 16 passes per kart, the figure the report prints.
            for (int lap = 0; lap <= 15; ++lap) {
                for (int kart = 1; kart <= 12; ++kart) {
                    // Example for lap 2, kart 3: 2000 + 60000 + 2700 + (222 % 1500) = 64922 ms
                    // after the start. The clock is set 40 ms later, so each pass is noted after
                    // it happened.
                    const DateTimeMs at = start + 2000 + lap * 30000 + kart * 900 + (lap * kart * 37) % 1500;
                    clock.set(at + 40);
                    TPrujezd pass;
                    pass.Rampa = 1;
                    pass.Kara = quint8(kart);
                    pass.Accu = QStringLiteral("80");
                    pass.Cas = at;
                    journal.beginReply();
                    journal.noteEvent(pass, { Clock::now(), at, (lap + kart) & 0xff, false });
                    journal.endReply();
                    ++passes;
                }
            }
            clock.advance(5000);
            journal.engineStep({ RaceJournal::Step::StopButton, {}, {} });
            for (int tick = 0; tick < 10; ++tick) {
                clock.advance(1000);
                journal.engineStep({ RaceJournal::Step::CoolDownTick, {}, {} });
            }
            // The last pass comes at about 463 s and the stop and cool-down add 15 s. This set
            // therefore always moves the clock forward, to the next race's slot.
            clock.set(start + 10 * kMsPerMinute);
        }
    }
    Clock::install(nullptr);
    const QString path = QDir(folder).filePath(JournalFormat::fileNameOf(fromQDate(QDate(2026, 12, 14))));
    QElapsedTimer t;
    t.start();
    // Reading the file and replaying it are timed separately.
    const JournalFormat::ReadResult read = JournalFormat::readFile(path);
    const double readMs = msSince(t);
    t.restart();
    const JournalReplay::Outcome outcome = JournalReplay::run(read.records);
    const double replayMs = msSince(t);
    int stored = 0, laps = 0;
    for (const JournalReplay::Race &race : outcome.races) {
        stored += race.stored;
        // Counts the non-zero lap times of each race from lap index 1 on.
        for (qsizetype lap = 1; lap < race.result.laps.size(); ++lap)
            for (const Ms value : race.result.laps.at(lap))
                laps += value != 0;
    }
    std::printf("A busy day: %d races × 12 karts × 16 passes = %d passes, journal %.2f MB (%lld records)\n", races,
        passes, double(QFileInfo(path).size()) / 1e6, qlonglong(read.records.size()));
    std::printf("  read %.1f ms; replayed %d races (%d stored, %d laps) in %.0f ms: %.0f passes per second\n", readMs,
        int(outcome.races.size()), stored, laps, replayMs, passes / (replayMs / 1000.0));
    if (!outcome.notes.isEmpty())
        std::printf("  notes: %s\n", qPrintable(outcome.notes.join(QStringLiteral("; "))));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The default is 400 replies, and any argument is raised to at least 20. A non-numeric
    // argument reads as 0, so it also gives 20.
    const int replies = argc > 1 ? std::max(20, QString::fromLocal8Bit(argv[1]).toInt()) : 400;
    // The folder sits on the current folder's file system. QTemporaryDir removes it, with both
    // runs' files, when main returns.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_journal-XXXXXX"));
    if (!dir.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    replyCost(dir.path(), replies);
    busyDay(dir.path(), 60);
    return 0;
}
