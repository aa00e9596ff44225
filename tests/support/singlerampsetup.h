#pragma once

#include "app/core/laporacore.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

class IniFile;
class ManualClock;
class ScriptedPrompt;

// What a test of the whole program (or of its core alone) starts from: a fresh data root, a
// manual clock at 20 June 2026 17:00, scripted prompts, hw.ini for ramp 1 alone (address 1, data
// and start ramp) and lapora.ini with the test mode off and whatever `program` adds.
struct SingleRampSetup {
    SingleRampSetup();
    ~SingleRampSetup();

    // A failed step fails the test (QVERIFY).
    void prepare(const std::function<void(IniFile &program)> &program = {});
    // Drops the data root and puts the system clock back.
    void release();

    // The program's options: the simulated track with ramp 1 alone and no karts of its own (the
    // test drives every pass itself), the link in manual mode so that the test moves time.
    static LaporaCore::Options options();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<ScriptedPrompt> prompt;
};
