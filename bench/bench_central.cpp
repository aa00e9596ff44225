// The central archive's upload: a backlog of 10,000 stored races (12 karts x 15 laps, 60 races a
// day) sent by the uploader's thread to a PostgreSQL on this machine, in races per second; and
// the cost of a handled pass on the main thread while that upload runs, against the same passes
// without it.
//
// The server: see BenchPgServer.

#include "benchpg.h"
#include "benchrace.h"

#include "central/centraluploader.h"
#include "common/clock.h"
#include "common/notices.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/raceoutputs.h"
#include "race/standings.h"
#include "ramp/tprujezd.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "store/centraloutbox.h"
#include "store/racearchive.h"
#include "store/tablenames.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace lapora;

namespace {

constexpr int kRaces = 10000;
constexpr int kRacesPerDay = 60;
constexpr int kKarts = 12;
constexpr int kLaps = 15;

// Stores the backlog: races of 12 karts x 15 laps from 1 June 2026 on, 60 a day.
bool fillArchive(RaceArchive &archive)
{
    // Only the generation: the measured upload reads the archive as the program leaves it.
    archive.database().exec(QStringLiteral("PRAGMA synchronous=OFF"));
    auto data = std::make_unique<RaceData>();
    for (int kart = 1; kart <= kKarts; ++kart) {
        data->setLap(0, kart, 4000 + kart * 50);
        data->DriverName[kart] = QStringLiteral("Řidič %1").arg(kart);
        for (int lap = 1; lap <= kLaps; ++lap)
            data->setLap(lap, kart, 30000 + (kart * 131 + lap * 17) % 3000);
    }
    SaveRaceExtras extras;
    extras.priceUnits = 3500000;
    extras.currency = QStringLiteral("Kč");
    extras.version = QStringLiteral("1.0.0");
    const DateTimeMs firstDay = fromQDate(QDate(2026, 6, 1));
    for (int i = 0; i < kRaces; ++i) {
        RaceState race;
        race.RaceDate = firstDay + DateTimeMs(i / kRacesPerDay) * kMsPerDay;
        race.StartTime = race.RaceDate + hms(10, 0, 0) + Ms(i % kRacesPerDay) * hms(0, 10, 0);
        race.EndTime = race.StartTime + hms(0, 8, 0);
        race.CoolDown = hms(0, 1, 0);
        race.VirtualDuration = hms(0, 9, 0);
        race.RaceId = toQDateTime(race.StartTime).toString(QStringLiteral("yyMMddHHmm"));
        race.RaceNumber = i % kRacesPerDay + 1;
        race.TrackName = QStringLiteral("Hala");
        race.LapLength = 400;
        extras.savedAt = race.EndTime;
        QString error;
        if (!archive.saveRace(TableNames::monthTableName(race.EndTime), race, *data, {}, extras, nullptr, &error)) {
            std::fprintf(stderr, "storing race %d failed: %s\n", i, qPrintable(error));
            return false;
        }
    }
    archive.database().exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}

// A race of 99 karts filled to 1000 laps, and the time of each of `laps` x 99 further passes
// handled as the console handles them (the pass, then one computation of the standings).
struct PassBench {
    ProgramSettings settings;
    TrackSettings track;
    NullServices services;
    NullSignals signals_;
    NullBackup backup;
    HardwareConfig hardware = benchHardware(false);
    struct StandingsOutputs : RaceOutputs {
        const RaceEngine *engine = nullptr;
        qsizetype rows = 0;
        void rebuildLapChart() override
        {
            const Standings standings(engine->data(), engine->state().AutostartKart);
            rows += standings.byLapsAndTime(false, false, GapStyle::Thousandths).size();
        }
    } outputs;
    Notices notices;
    std::unique_ptr<RaceEngine> engine;
    std::unique_ptr<PassSoundQueue> sounds;
    std::unique_ptr<PassProcessor> passes;
    std::vector<DateTimeMs> last;
    int lap = 1000;

    PassBench()
    {
        track.kola = 2000;
        track.hodiny = 23;
        engine = std::make_unique<RaceEngine>(settings, track, signals_, services, backup, outputs, notices);
        outputs.engine = engine.get();
        sounds = std::make_unique<PassSoundQueue>();
        passes = std::make_unique<PassProcessor>(*engine, hardware, settings, track, outputs, *sounds);
        engine->initialise();
        engine->startRace();
        last = fillRace(*engine, 99, lap);
    }

    void run(int laps, std::vector<double> &perPass)
    {
        QElapsedTimer timer;
        for (int i = 0; i < laps; ++i) {
            ++lap;
            for (int k = 1; k <= 99; ++k) {
                last[size_t(k)] += 40000 + (k * 7 + lap) % 2000;
                TPrujezd e;
                e.Rampa = 1;
                e.Kara = quint8(k);
                e.Accu = QStringLiteral("70");
                e.Cas = last[size_t(k)];
                timer.start();
                passes->processPass(e);
                perPass.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
    }
};

// Lets the uploader's signals arrive for a while, without spinning.
void waitForEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void printPasses(const char *what, std::vector<double> perPass)
{
    std::sort(perPass.begin(), perPass.end());
    double sum = 0;
    for (double v : perPass)
        sum += v;
    const auto at = [&](double q) { return perPass[size_t(q * double(perPass.size() - 1))]; };
    std::printf("handled pass %s: %zu passes, mean %.3f ms, median %.3f ms, p99 %.3f ms, max %.3f ms\n", what,
        perPass.size(), sum / double(perPass.size()), at(0.5), at(0.99), perPass.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Figures appear as they are measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir root;
    BenchPgServer pg;
    const QString conninfo = pg.start();
    if (conninfo.isEmpty())
        return 1;

    const QString folder = root.filePath(QStringLiteral("data2"));
    QElapsedTimer timer;
    timer.start();
    {
        RaceArchive archive(folder);
        if (!archive.open() || !fillArchive(archive))
            return 1;
        std::printf("backlog: %d races of %d karts x %d laps stored in %.1f s (outbox %d)\n", kRaces, kKarts, kLaps,
            double(timer.elapsed()) / 1000, CentralOutbox::pendingCount(archive.database()));
        // An archive written by a program that did not index the race numbers: the first opening
        // adds the indexes once.
        for (const QString &name : archive.database().tableNames())
            if (TableNames::isMonthTable(name) || TableNames::isMonthTable(name.mid(3)))
                archive.database().exec(
                    QStringLiteral("DROP INDEX IF EXISTS ") + TableNames::quoted(name + QStringLiteral("_Cislo")));
    }
    {
        RaceArchive archive(folder);
        timer.start();
        archive.open();
        const qint64 first = timer.elapsed();
        archive.close();
        timer.start();
        archive.open();
        std::printf("opening the archive: %lld ms the first time (indexes of the race numbers added), %lld ms "
                    "after\n",
            (long long)first, (long long)timer.elapsed());
    }

    ManualClock clock(fromQDate(QDate(2026, 12, 12)) + hms(10, 0, 0));
    Clock::install(&clock);
    constexpr int kTimedLaps = 60;
    std::vector<double> quiet, busy;
    {
        PassBench bench;
        bench.run(kTimedLaps, quiet);
    }

    CentralArchiveSettings settings;
    settings.ch_central = true;
    settings.ed_central_conninfo = conninfo;
    settings.ed_track_code = QStringLiteral("BENCH");
    CentralUploader uploader(folder);
    QElapsedTimer upload;
    int sentWhileTiming = -1;
    {
        PassBench bench;
        uploader.configure(settings);
        upload.start();
        // Wait until races are flowing, then time the passes while they flow.
        while (uploader.state().kind != CentralState::Kind::Sending && upload.elapsed() < 30000)
            waitForEvents(50);
        const int before = uploader.state().pending;
        bench.run(kTimedLaps, busy);
        QCoreApplication::processEvents();
        sentWhileTiming = before - uploader.state().pending;
    }
    while (uploader.state().kind != CentralState::Kind::Sent && upload.elapsed() < 1800000) {
        waitForEvents(100);
        if (uploader.state().kind == CentralState::Kind::Failed) {
            std::fprintf(stderr, "upload failed: %s\n", qPrintable(uploader.state().reason));
            break;
        }
    }
    const double seconds = double(upload.elapsed()) / 1000;
    std::printf("upload: %d races in %.1f s: %.0f races/s, %.0f laps/s (one race per transaction)\n", kRaces, seconds,
        kRaces / seconds, kRaces * double(kKarts * (kLaps + 1)) / seconds);
    printPasses("without the upload", quiet);
    printPasses("while the upload runs", busy);
    std::printf("(races sent while the passes were timed: %d)\n", sentWhileTiming);
    Clock::install(nullptr);
    return 0;
}
