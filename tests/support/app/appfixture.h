#pragma once

#include "common/timevalue.h"
#include "support/singlerampsetup.h"

#include <functional>
#include <memory>

class LaporaApp;
class SimulatedAdapter;

// The whole program for a window test, started on the set-up of SingleRampSetup (its data root,
// clock and prompts are the test's to use); stop() (or the destructor) ends everything in order.
struct AppFixture : SingleRampSetup {
    AppFixture();
    ~AppFixture();

    // Starts the program on the simulated ramp 1 (after prepare() and any files of the test's own).
    void startApp();
    // Ends the program, drops the data root and puts the system clock back.
    void stop();
    // Moves the clock in steps of 10 ms, firing the link's timers.
    void run(lapora::Ms ms);

    std::unique_ptr<LaporaApp> app;
    SimulatedAdapter *sim = nullptr;
};
