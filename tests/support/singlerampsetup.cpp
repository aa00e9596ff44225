/*
 * Builds and tears down the shared test environment. prepare points Paths at a new temporary
 * directory, installs a manual clock and a scripted prompt, and writes hw.ini and the program ini;
 * release undoes this in reverse.
 */
#include "support/singlerampsetup.h"

#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "support/scriptedprompt.h"

#include <QDate>
#include <QTest>

using namespace lapora;

SingleRampSetup::SingleRampSetup() = default;

SingleRampSetup::~SingleRampSetup()
{
    release();
}

void SingleRampSetup::prepare(const std::function<void(IniFile &program)> &program)
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    Paths::init(dir->path());
    clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 6, 20)) + hms(17, 0, 0));
    Clock::install(clock.get());
    prompt = std::make_unique<ScriptedPrompt>();

    IniFile hw(Paths::hwIni());
    hw.writeBool("Rampa1", "Aktivni", true);
    hw.writeInt("Rampa1", "Adresa", 1);
    hw.writeBool("Rampa1", "ProData", true);
    hw.writeBool("Rampa1", "ProStart", true);
    for (const char *ramp : { "Rampa2", "Rampa3", "Rampa4" })
        hw.writeBool(ramp, "Aktivni", false);
    hw.writeBool("Rele1", "Aktivni", false);
    QVERIFY(hw.save());
    IniFile settings(Paths::programIni());
    settings.writeBool("Global", "Ch_test", false);
    // The callback edits the settings before they are saved, so whatever it writes ends up in the
    // same file.
    if (program)
        program(settings);
    QVERIFY(settings.save());
}

void SingleRampSetup::release()
{
    prompt.reset();
    // Uninstalling before the reset leaves no global pointer to a deleted clock; the check skips
    // this when prepare never ran.
    if (clock)
        Clock::install(nullptr);
    clock.reset();
    dir.reset();
}

LaporaCore::Options SingleRampSetup::options()
{
    LaporaCore::Options options;
    SimulatorConfig track;
    track.karts = 0;
    // Only ramp 1 is simulated, matching hw.ini, where ramp 1 is the only active ramp.
    track.rampPresent = { true, false, false, false };
    track.relayPresent = false;
    options.simulator = track;
    options.linkMode = LinkTimer::Mode::Manual;
    return options;
}
