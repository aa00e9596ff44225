#pragma once

#include "common/auditentry.h"
#include "settings/racepageaddress.h"
#include "store/racearchive.h"

#include <QString>
#include <QStringList>

// What the drivers take home and what other programs read: a lap sheet per driver (PDF: kart,
// name, every lap with its time and speed, the best lap marked, position, gap and a lap-time
// chart) and the whole race as CSV and JSON (every kart's laps in milliseconds). Files go to
// the given folder, named by the race id (and the kart).
namespace LapSheets {

// "<race id>_kara<NN>.pdf"
QString sheetFileName(const QString &raceId, int kart);
// One PDF per kart with a lap 1; the paths written in *written. False at the first failure. With
// the race's page on the results site, each sheet carries its QR code and short address. A lap
// changed by hand (`manual`) has "*" after its time, and the sheet says what the mark means.
bool writeSheets(const RaceArchive::StoredRace &race, const QString &folder, QStringList *written,
    QString *error = nullptr, const RacePageAddress &page = {}, const ManualLaps &manual = {});

// "Kara;Jmeno;Kolo;Cas_ms" and one row per kart and lap with a time (lap 0 included), UTF-8
// with a byte-order mark; names quoted as CSV wants.
QByteArray csv(const RaceArchive::StoredRace &race);
// One cell of that CSV: quoted when it holds a separator, a quote or a line break; a text that a
// spreadsheet would take for a formula (first character = + - @, tab or CR) gets a leading '.
QString csvCell(const QString &text);
QByteArray json(const RaceArchive::StoredRace &race);
// Writes "<race id>.csv" and "<race id>.json"; the paths in *written.
bool writeExport(
    const RaceArchive::StoredRace &race, const QString &folder, QStringList *written, QString *error = nullptr);

} // namespace LapSheets
