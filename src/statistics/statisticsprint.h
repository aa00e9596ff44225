#pragma once

#include "common/timevalue.h"
#include "print/raceprint.h"
#include "statistics/statisticsrun.h"

#include <optional>

class TemplateStore;

// The print of an operating statistic through the report engine: the module's template (the
// default or the one chosen in the list), the statistic's parameters and data set.
namespace StatisticsPrint {

// Installs the sample templates of the four statistics modules (when a module has none, or an
// older text of it); false with the reason on a database error.
bool installTemplates(TemplateStore &store, lapora::DateTimeMs now, QString *error = nullptr);

// What the template receives from one run: the statistic's parameters in order followed by the
// print date, and the data set MemoryData_tisk.
ReportSection section(
    const StatisticsReport &report, const StatisticsRun::Request &request, lapora::DateTimeMs printed);

// The print of a computed statistic with the template `selectedCounter` (0: the module's
// default). Nothing, after a message to the operator, when the template is missing, cannot be
// written to its temporary file or is broken.
std::optional<RacePrint::Prepared> prepare(RacePrint &printing, const StatisticsReport &report,
    const StatisticsRun::Request &request, lapora::DateTimeMs printed, int selectedCounter = 0);

// The PDF's name in the print folder: module + "_" + the day (yyyy-MM-dd) or month (yyyy-MM) +
// "_min" + the minimum lap count + ".pdf".
QString fileName(const StatisticsRun::Request &request);
// The document title: "Denní provozní statistika 14.5.2026", "Měsíční provozní obrat Květen 2026".
QString title(const StatisticsRun::Request &request);

// The text of "Zobraz seznam parametrů" for a statistic's templates.
QString parameterList(StatisticType type);

} // namespace StatisticsPrint
