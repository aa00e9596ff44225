#pragma once

#include "common/timevalue.h"

#include <QByteArray>
#include <QStringList>

#include <array>

class RaceData;
struct RaceState;

// The record the LED sign reads from TCP server 1: 216 bytes, little-endian, no padding. Built
// and read field by field, so the bytes never depend on the compiler's layout of a struct.
struct TLedZnackaData {
    static constexpr int kSize = 216;
    static constexpr int kMaxEntries = 20;
    static constexpr quint16 kId = 513;

    // 0: no race (pushed at the end and with the passes of the cool-down); 1: a race in progress
    // (pushed at the start, with the passes before the cool-down and after manual lap edits);
    // 9: the answer to a client (1 while a race is in progress, its cool-down included, else 0).
    enum Kind { Stopped = 0, Running = 1, Answer = 9 };

    struct Entry {
        quint16 cislo = 0; // kart number
        quint16 kola = 0; // valid laps
        quint32 cas_s = 0; // last lap, whole seconds
        quint16 cas_ms = 0; // its milliseconds
    };

    quint16 id = kId;
    quint16 stav = 0;
    quint16 zavod = 0;
    quint32 konec = 0; // seconds to (or, after it, since) the planned end
    quint16 par1 = 0;
    quint16 par2 = 0;
    quint16 kar = 0;
    std::array<Entry, kMaxEntries> entries {};

    // The record of a race. running: the record is kind 1 (the caller resolves kind 9).
    static TLedZnackaData build(
        const RaceState &race, const RaceData &data, bool running, int par1, int par2, lapora::DateTimeMs now);

    QByteArray encode() const;
    // Reads 216 bytes back (for the tests and tools that check what was sent); false when the
    // size is wrong.
    static bool decode(const QByteArray &bytes, TLedZnackaData *out);

    // The data-log lines: the header line, then one line per valid entry.
    QStringList logLines() const;
};
