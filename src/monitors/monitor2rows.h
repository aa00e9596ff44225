#pragma once

#include "monitors/monitorlistmodel.h"

class RaceData;
struct RaceState;
struct WindowMonitor2Settings;

// The rows of monitor 2 (the running standings window): ten columns, the first and the last
// only a sliver wide, then position, kart, name, laps, last lap, best lap, gap and PIT.
namespace Monitor2Rows {

constexpr int kColumns = 10;

// The header row alone (the list at race start).
QList<QList<MonitorCell>> header(const WindowMonitor2Settings &s);
// The header row and one row per standings entry, ordered as the settings ask.
QList<QList<MonitorCell>> build(const WindowMonitor2Settings &s, const RaceState &race, const RaceData &data);

} // namespace Monitor2Rows
