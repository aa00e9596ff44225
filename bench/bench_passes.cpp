// Cost of one handled pass at the end of a full race (99 karts, 2000 laps): processPass plus a
// full recomputation of the standings and of the lap chart and header grid models, as the main
// window does after every counted lap. Prints per-pass figures and the memory of the race.

#include "benchrace.h"

#include "common/clock.h"
#include "common/notices.h"
#include "display/headergridmodel.h"
#include "display/lapchartmodel.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pitlog.h"
#include "race/racebackup.h"
#include "race/raceengine.h"
#include "race/raceoutputs.h"
#include "race/raceservices.h"
#include "race/standings.h"
#include "ramp/hardwareconfig.h"
#include "ramp/tprujezd.h"
#include "ramp/tracksignals.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lapora;

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// What the main window does after a pass: both grids and an ordering for a monitor.
class RebuildingOutputs : public RaceOutputs
{
public:
    RebuildingOutputs(LapChartModel &chart, HeaderGridModel &header, const RaceEngine *&engine)
        : m_chart(chart)
        , m_header(header)
        , m_engine(engine)
    {
    }
    void rebuildLapChart() override
    {
        // One computation of the standings per refresh, shared by both grids and a monitor's
        // ordering.
        const Standings standings(m_engine->data(), m_engine->state().AutostartKart);
        m_chart.rebuild(standings);
        m_header.rebuild(standings);
        rows += standings.byLapsAndTime(false, false, GapStyle::Thousandths).size();
        // The visible cells of the last rows, as a view would paint them.
        for (int r = qMax(0, m_chart.rowCount() - 30); r < m_chart.rowCount(); ++r)
            for (int c = 0; c < m_chart.columnCount(); ++c)
                cells += m_chart.cellText(r, c).size();
    }
    qsizetype rows = 0;
    qsizetype cells = 0;

private:
    LapChartModel &m_chart;
    HeaderGridModel &m_header;
    const RaceEngine *&m_engine;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const long rssStart = residentKb();

    ManualClock clock(fromQDate(QDate(2026, 12, 12)) + hms(10, 0, 0));
    Clock::install(&clock);
    ProgramSettings settings;
    TrackSettings track;
    track.kola = 2000;
    track.hodiny = 23;
    NullServices services;
    NullSignals signals_;
    NullBackup backup;
    HardwareConfig hardware = benchHardware(false);

    const RaceEngine *enginePtr = nullptr;
    // The models are bound to the engine's tables below; built after the engine exists.
    struct NullOutputs : RaceOutputs {
    } nullOutputs;
    Notices notices;
    RaceEngine engine(settings, track, signals_, services, backup, nullOutputs, notices);
    enginePtr = &engine;
    LapChartModel chart(engine.data(), engine.state());
    HeaderGridModel header(engine.data(), engine.state());
    RebuildingOutputs outputs(chart, header, enginePtr);
    PassSoundQueue sounds;
    PassProcessor passes(engine, hardware, settings, track, outputs, sounds);
    engine.initialise();
    engine.startRace();

    const long rssRace = residentKb();

    // Fill the race to 1990 laps per kart through the engine's commands (without the refreshes),
    // then hand the last laps through processPass and time each one.
    constexpr int kKarts = 99;
    constexpr int kPrefilled = 1990;
    std::vector<DateTimeMs> last = fillRace(engine, kKarts, kPrefilled);
    chart.rebuild();
    header.rebuild();

    std::vector<double> perPass;
    perPass.reserve(kKarts * (2000 - kPrefilled));
    QElapsedTimer timer;
    for (int lap = kPrefilled + 1; lap <= 2000; ++lap) {
        for (int k = 1; k <= kKarts; ++k) {
            last[k] += 40000 + (k * 7 + lap) % 2000;
            TPrujezd e;
            e.Rampa = 1;
            e.Kara = quint8(k);
            e.Accu = QStringLiteral("70");
            e.Cas = last[k];
            timer.start();
            passes.processPass(e);
            perPass.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const long rssEnd = residentKb();

    std::sort(perPass.begin(), perPass.end());
    double sum = 0;
    for (double v : perPass)
        sum += v;
    const auto at = [&](double q) { return perPass[size_t(q * double(perPass.size() - 1))]; };
    std::printf("race: %d karts, %d laps (leader lap %d, chart rows %d, columns %d)\n", kKarts,
        engine.data().validLapCount(1), chart.leaderLapCount(), chart.rowCount(), chart.columnCount());
    std::printf("passes timed: %zu\n", perPass.size());
    std::printf("per pass (ProcessPass + standings + lap chart + header grid): mean %.3f ms, median %.3f ms, "
                "p99 %.3f ms, max %.3f ms\n",
        sum / double(perPass.size()), at(0.5), at(0.99), perPass.back());
    std::printf("a full reply of 29 passes: %.2f ms (the line needs about 67 ms to carry it)\n",
        29 * sum / double(perPass.size()));
    std::printf("memory: race tables %zu KiB; resident %ld KiB at start, %ld KiB with the race started, "
                "%ld KiB at 2000 laps\n",
        size_t(RaceData::kMaxLap + 1) * (RaceData::kMaxKart + 1) * sizeof(Ms) / 1024, rssStart, rssRace, rssEnd);
    std::printf(
        "(check: %lld standings rows, %lld cell characters)\n", (long long)outputs.rows, (long long)outputs.cells);
    Clock::install(nullptr);
    return 0;
}
