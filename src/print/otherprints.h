#pragma once

#include "report/reportsection.h"
#include "settings/racepageaddress.h"
#include "store/racearchive.h"
#include "store/storerecords.h"

#include <QList>

// The data of the result list (VYSL1, VYSL2), the PIT print (PIT1) and the change history
// (ZMENY).
namespace ResultList {

enum class Ranking { BestLap, LapsAndTime }; // VYSL1, VYSL2

QString module(Ranking ranking);
QString caption(Ranking ranking);
// "1 kolo", "2 kola" .. "4 kola", "5 kol" ...
QString lapsBehindText(int laps);
// `page`: the race's page on the results site (parameters 10 and 11; empty when none).
ReportSection build(const RaceArchive::StoredRace &race, Ranking ranking, const RacePageAddress &page = {});
// The parameters as "Zobraz seznam parametrů" lists them.
QString parameterList();

} // namespace ResultList

namespace PitPrint {

struct Header {
    QString raceNumber; // Posloupnost, or "unknown"
    lapora::DateTimeMs raceDate = 0; // 0: unknown
    lapora::Ms start = 0, end = 0;
    QString driverNames; // Jezdci of the race (may be empty)
    bool fromBackup = false;
};

QString module();
ReportSection build(const QString &raceId, const Header &header, const QList<PitEvent> &events);
QString parameterList();

} // namespace PitPrint

namespace ChangeHistory {

QString module();
// The program's change history, newest first: fields Verze, Datum, Zmena.
ReportSection build();

} // namespace ChangeHistory
