#pragma once

#include "common/auditentry.h"
#include "common/timevalue.h"
#include "print/printsettings.h"
#include "report/reportsection.h"
#include "settings/racepageaddress.h"
#include "store/racearchive.h"

#include <QList>

// The data of the main result print: pages of kart columns with the lap rows and the summary
// rows, one report section per page of karts.
namespace MainPrint {

// The track record as the print shows it (read from the track file by the race's track name).
struct Record {
    lapora::Ms time = 0; // 0: none
    lapora::Ms lowerLimit = 0;
    QString holder;
    bool printHolder = false; // ch_jmeno
};

struct Request {
    int columns = 5; // kart columns a page: 5..14, 15 or 20
    bool withLaps = true;
    bool allPages = true; // false: only the first page of karts (preview, designer)
    QString raceId; // as the caller passed it
    Record record;
    RacePageAddress page; // the race's page on the results site; empty: none
    // Laps changed by hand (the audit trail): their times carry kManualMark, and a page that shows
    // one ends with the legend row.
    ManualLaps manualLaps;
};

// The mark after a lap time changed by hand, and the legend row's text.
inline const QString kManualMark = QStringLiteral("*");
inline const QString kManualLegend = QStringLiteral("* ruční oprava času");

// The module of a column count: "TISK" + n + "R".
QString module(int columns);

// A kart of the print: a kart with a time in lap 1.
struct Kart {
    int kart = 0;
    int laps = 0; // laps 1..2000 with a time
    int bestLap = 0; // 0: none
    lapora::Ms best = 0;
};
// The karts of the print in column order: by kart number, or by the best lap written
// "mm:ss.zzz" and compared as text, equal ones in kart order.
QList<Kart> printedKarts(const RaceArchive::StoredRace &race, bool byFastestLap);

// A column header: the driver's name cut to `length` + "/" + kart, or the kart number alone.
QString columnHeader(const QString &name, int kart, int length);
// Lap length ÷ lap time × 3.6 with two or three decimals and a decimal comma; "??" for a time 0.
QString speedText(lapora::Ms lapTime, int lapLength, bool thousandths);
// A lap time with the print's rounding ("mm:ss.hh" or "mm:ss.zzz").
QString timeText(lapora::Ms time, bool thousandths);

// One section per page of karts (only the first when !allPages).
QList<ReportSection> build(const RaceArchive::StoredRace &race, const PrintSettings &settings, const Request &request);

} // namespace MainPrint
