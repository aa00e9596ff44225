#pragma once

#include "print/builtintemplates.h"

// The sample templates of the operating statistics, written in the report template text:
// STATD (daily operating), STATM (monthly operating), STBTDO (daily turnover) and STBTMO
// (monthly turnover). Each prints its title, the print date, the period, the number of races,
// the data set of the statistic under its column headings, the totals, the note with the
// minimum lap count and the page number.
//
// Their parameters are those of the statistic in order, followed by the print date:
//   STATD:  date, races, laps, rides, operating time, km, minimum laps, print date
//   STATM:  month, year, races, laps, rides, operating time, km, minimum laps, print date
//   STBTDO: date, races, total Kč, total EUR, minimum laps, print date
//   STBTMO: month, year, races, total Kč, total EUR, minimum laps, print date
namespace BuiltinTemplates {

// The module codes of the statistics, in the order of the statistic types.
QStringList statisticsModules();
// The sample template of one statistics module; an empty Builtin for an unknown module.
Builtin statisticsTemplate(const QString &module);
QList<Builtin> statisticsTemplates();

} // namespace BuiltinTemplates
