#pragma once

#include "monitors/monitorlistmodel.h"

class RaceData;
struct WindowMonitor4Settings;

// The rows of monitor 4 (the last passes over the finish ramp in very large type): a sliver of
// a column, the kart number and its lap time.
namespace Monitor4Rows {

constexpr int kColumns = 3;
constexpr int kSlots = 10;

struct Slot {
    int kart = 0;
    QString time;
    bool operator==(const Slot &) const = default;
};

// Up to ten slots, newest first, from the received passes (oldest first, as the main window
// lists them): every pass in turn (mode 0) or the newest pass of each kart (mode 1).
QList<Slot> slots(const QList<int> &passes, const RaceData &data, int mode, int format);
// The header row, the margin rows and the first S_udaju4 slots in the order the settings ask.
QList<QList<MonitorCell>> build(const WindowMonitor4Settings &s, const QList<int> &passes, const RaceData &data);
// "Test": the header, the margin and S_udaju4 numbered rows with a sample time.
QList<QList<MonitorCell>> test(const WindowMonitor4Settings &s);

} // namespace Monitor4Rows
