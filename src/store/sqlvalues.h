#pragma once

#include "common/timevalue.h"

#include <QString>

// How the store writes values into its tables and reads them back. Dates, times and date-times
// are texts that sort in time order ("yyyy-MM-dd", "HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.zzz"),
// yes/no flags are "Ano"/"Ne", money is a whole number of ten-thousandths (exact, as the
// currency type with four decimal places).
namespace lapora::SqlValues {

QString date(DateTimeMs value);
// The time of day of the value; whole days are dropped, so a duration below 24 hours keeps its value.
QString time(Ms value);
// The same twelve characters written into out[0..11] (no terminating zero).
void timeAscii(Ms value, char *out);
QString dateTime(DateTimeMs value);

// Each returns false (and leaves *out alone) when the text is not in its form. An empty text is
// not a valid value.
bool parseDate(const QString &text, DateTimeMs *out);
bool parseTime(const QString &text, Ms *out);
bool parseDateTime(const QString &text, DateTimeMs *out);

// Lenient readers for stored values: anything that does not parse gives 0.
Ms timeOr0(const QString &text);
DateTimeMs dateTimeOr0(const QString &text);
DateTimeMs dateOr0(const QString &text);

QString yesNo(bool value);
// Readers compare with "Ano"; anything else (including the lower-case "ne" of one writer) is no.
bool isYes(const QString &text);

// An amount of money in ten-thousandths, rounded to the nearest unit.
qint64 moneyUnits(double amount);
double moneyAmount(qint64 units);

} // namespace lapora::SqlValues
