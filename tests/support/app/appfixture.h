#pragma once

#include "common/timevalue.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

class IniFile;
class LaporaApp;
class ManualClock;
class ScriptedPrompt;
class SimulatedAdapter;

// The whole program for a window test: a fresh data root, a manual clock at 20 June 2026 17:00,
// scripted prompts, and the program on a simulated track with ramp 1 alone (address 1, data and
// start ramp, no karts of its own), its link in manual mode so that the test moves time itself.
// The members are the test's to use; stop() (or the destructor) ends everything in order.
struct AppFixture {
    AppFixture();
    ~AppFixture();

    // The data root, clock and prompts, hw.ini for ramp 1 alone, and lapora.ini with the test
    // mode off and whatever `program` adds. A failed step fails the test (QVERIFY).
    void prepare(const std::function<void(IniFile &program)> &program = {});
    // Starts the program on the simulated ramp 1 (after prepare() and any files of the test's own).
    void startApp();
    // Ends the program, drops the data root and puts the system clock back.
    void stop();
    // Moves the clock in steps of 10 ms, firing the link's timers.
    void run(lapora::Ms ms);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<LaporaApp> app;
    SimulatedAdapter *sim = nullptr;
};
