// Cost of the HTML spectator monitors 1, 3 and 6 at the end of a full race (99 karts, 2000
// laps): building each page, writing it (temporary file put in the page's place), one handled pass with
// the three monitors on, and a received reply of 29 passes whose refreshes run once at its end.

#include "benchrace.h"

#include "common/clock.h"
#include "common/notices.h"
#include "monitors/htmlmonitors.h"
#include "monitors/htmlpages.h"
#include "monitors/monitorsettings.h"
#include "race/outputshub.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pitlog.h"
#include "race/racebackup.h"
#include "race/raceengine.h"
#include "race/raceservices.h"
#include "ramp/hardwareconfig.h"
#include "ramp/tprujezd.h"
#include "ramp/tracksignals.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace lapora;

namespace {

struct Figures {
    double mean = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Figures figures(std::vector<double> v)
{
    // Sorts its own copy. Quantiles take the index q·(n−1) truncated, so p99 of 200 runs is index
    // 197.
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    // The index is 0.99·199 = 197.01 for 200 runs, truncated to 197.
    const auto at = [&](double q) { return v[size_t(q * double(v.size() - 1))]; };
    return { sum / double(v.size()), at(0.5), at(0.99), v.back() };
}

void print(const char *what, const Figures &f)
{
    std::printf(
        "%-58s mean %7.3f ms, median %7.3f ms, p99 %7.3f ms, max %7.3f ms\n", what, f.mean, f.median, f.p99, f.max);
}

// Only the call to work is timed: the timer restarts before each run and is read right after it
// returns.
std::vector<double> timeRuns(int runs, const std::function<void()> &work)
{
    std::vector<double> out;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        out.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir html;
    if (!html.isValid())
        return 1;

    ManualClock clock(fromQDate(QDate(2026, 12, 12)) + hms(10, 0, 0));
    Clock::install(&clock);
    ProgramSettings settings;
    TrackSettings track;
    track.nazev = QStringLiteral("Okruh");
    track.kola = 2000;
    track.hodiny = 23;
    NullServices services;
    NullSignals signals_;
    NullBackup backup;
    HardwareConfig hardware = benchHardware(true);

    OutputsHub hub;
    Notices notices;
    RaceEngine engine(settings, track, signals_, services, backup, hub, notices);
    // A PIT log with a visit of every kart, the last twenty still in the lane.
    PitLog pits;
    MonitorSettings monitorSettings;
    // The PIT section and the value 30 set here match the page 3 label below ("30 rows, PIT
    // timers").
    monitorSettings.html3.Ch_html_PIT3 = true;
    monitorSettings.html3.s_html_udaju3 = 30;
    HtmlMonitors monitors(monitorSettings, engine, pits, settings, hardware, track, html.path());
    // Registering the monitors on the hub is what makes the pass processor's refreshes reach them
    // in the timed passes below.
    hub.add(&monitors);
    PassSoundQueue sounds;
    PassProcessor passes(engine, hardware, settings, track, hub, sounds);
    engine.initialise();
    engine.startRace();
    for (int m : { 1, 3, 6 })
        monitors.setActive(m, true);

    constexpr int kKarts = 99;
    constexpr int kPrefilled = 1990;
    // The returned times are indexed by kart number, so index kKarts is kart 99. The clock is set
    // a second after that kart's last pass.
    std::vector<DateTimeMs> last = fillRace(engine, kKarts, kPrefilled, &pits);
    clock.set(last[kKarts] + 1000);

    // The pieces: building each page and writing it.
    const HtmlPageSources sources = monitors.sources();
    qsizetype bytes1 = 0, bytes3 = 0, bytes6 = 0;
    print("build page 1 (standings of 99 karts)", figures(timeRuns(200, [&] {
        bytes1 = HtmlMonitors::pageBytes(HtmlPages::monitor1(monitorSettings.html1, sources)).size();
    })));
    print("build page 3 (30 rows, PIT timers, footer)", figures(timeRuns(200, [&] {
        bytes3 = HtmlMonitors::pageBytes(HtmlPages::monitor3(monitorSettings.html3, sources, HtmlPages::Mode::File))
                     .size();
    })));
    print("build page 6 (99 PIT rows)", figures(timeRuns(200, [&] {
        bytes6 = HtmlMonitors::pageBytes(HtmlPages::monitor6(monitorSettings.html6, sources)).size();
    })));
    // These variants call the monitors' own write, which builds the page as well.
    print("build and write page 1", figures(timeRuns(100, [&] { monitors.writeHtmlMonitor1(); })));
    print("build and write page 3", figures(timeRuns(100, [&] { monitors.writeHtmlMonitor3(); })));
    print("build and write page 6", figures(timeRuns(100, [&] { monitors.writeHtmlMonitor6(); })));
    std::printf("page sizes: monitor 1 %lld B, monitor 3 %lld B, monitor 6 %lld B\n", (long long)bytes1,
        (long long)bytes3, (long long)bytes6);

    // Whole passes through pass processing, with the monitors' refreshes.
    int lap = kPrefilled;
    int kart = 0;
    // Starts from kart 0, so the first pass is kart 1; after kart 99 the lap counter moves on.
    // Kart 1 at lap 1990 gets 40000 + (7 + 1990) % 2000 = 41997 ms after its last pass.
    const auto nextPass = [&] {
        if (++kart > kKarts) {
            kart = 1;
            ++lap;
        }
        last[kart] += 40000 + (kart * 7 + lap) % 2000;
        TPrujezd e;
        e.Rampa = 1;
        e.Kara = quint8(kart);
        e.Accu = QStringLiteral("70");
        e.Cas = last[kart];
        return e;
    };
    print("one handled pass, each refresh run at once",
        figures(timeRuns(3 * kKarts, [&] { passes.processPass(nextPass()); })));
    print("a reply of 29 passes, refreshes once at its end", figures(timeRuns(20, [&] {
        // The batch holds back the monitors' refreshes until endBatch. These 20 replies continue
        // the same kart sequence as the single passes.
        hub.beginBatch();
        for (int i = 0; i < 29; ++i)
            passes.processPass(nextPass());
        hub.endBatch();
    })));
    std::printf(
        "(the line needs about 67 ms to carry a reply of 29 passes; leader lap %d)\n", engine.data().leaderLapCount());
    Clock::install(nullptr);
    return 0;
}
