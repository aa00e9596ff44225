/*
 * Starts and stops the whole program for window tests and drives its time: startApp() builds
 * LaporaApp from options(), stop() ends it before release(), and run() advances the manual clock
 * in 10 ms steps.
 */
#include "support/app/appfixture.h"

#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "ramp/ramplink.h"
#include "sim/simulatedadapter.h"
#include "support/scriptedprompt.h"

#include <QDate>
#include <QTest>

using namespace lapora;

AppFixture::AppFixture() = default;

AppFixture::~AppFixture()
{
    stop();
}

void AppFixture::startApp()
{
    app = std::make_unique<LaporaApp>(options());
    app->start();
    sim = static_cast<SimulatedAdapter *>(app->rampLink().adapter());
}

void AppFixture::stop()
{
    app.reset();
    sim = nullptr;
    release();
}

void AppFixture::run(Ms ms)
{
    // Time moves in whole 10 ms steps rounded up: run(25) steps at t = 0, 10 and 20, so 30 ms
    // pass.
    for (Ms t = 0; t < ms; t += 10) {
        clock->advance(10);
        app->rampLink().runDueTimers();
    }
}
