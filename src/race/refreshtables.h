#pragma once

#include "race/raceoutputs.h"

#include <span>

// The outputs each step of the race refreshes, in the order that step gives. The race engine, the
// pass processor, the lap editor and the PIT tracker refresh through these tables, so each order
// is written once. Every output is refreshed only when it is switched on. LiveWeb (the live
// results page) follows wherever TCP server 2 is refreshed.
namespace RefreshTables {

using Output = RaceOutputs::Output;

// START of a race (by the button, a pass or a remote command).
inline constexpr Output kRaceStart[] = { Output::HtmlMonitor1, Output::WindowMonitor2, Output::HtmlMonitor3,
    Output::TcpServer1, Output::TcpServer2, Output::LiveWeb, Output::WindowMonitor4, Output::HtmlMonitor6 };

// A running race restored from its backup after a restart.
inline constexpr Output kRaceRestored[] = { Output::HtmlMonitor1, Output::WindowMonitor2, Output::HtmlMonitor3,
    Output::WindowMonitor4, Output::HtmlMonitor6, Output::TcpServer1, Output::TcpServer2, Output::LiveWeb };

// A counted lap, and a lap corrected by hand.
inline constexpr Output kAfterPass[] = { Output::HtmlMonitor1, Output::WindowMonitor2, Output::HtmlMonitor3,
    Output::WindowMonitor4, Output::TcpServer1, Output::TcpServer2, Output::LiveWeb };

// A kart's zero pass (its first crossing, no lap yet).
inline constexpr Output kAfterZeroPass[] = { Output::HtmlMonitor1, Output::HtmlMonitor3, Output::WindowMonitor4,
    Output::WindowMonitor2, Output::TcpServer1, Output::TcpServer2, Output::LiveWeb };

// A PIT entry or exit.
inline constexpr Output kAfterPitEvent[]
    = { Output::HtmlMonitor3, Output::HtmlMonitor6, Output::TcpServer2, Output::LiveWeb };

// The race clock stops: the cool-down starts, or the race ends.
inline constexpr Output kRaceClockStopped[] = { Output::TcpServer1, Output::TcpServer2, Output::LiveWeb };

// An interrupted race that had no pass, when monitor 3 is on.
inline constexpr Output kInterruptedWithoutPass[]
    = { Output::HtmlMonitor3, Output::TcpServer2, Output::LiveWeb, Output::HtmlMonitor6 };

// The race has ended with passes: the result pages.
inline constexpr Output kRaceEnded[]
    = { Output::HtmlMonitor3, Output::HtmlMonitor6, Output::TcpServer2, Output::LiveWeb };

} // namespace RefreshTables

// Refreshes the outputs of the table that are switched on, in the table's order. raceRunning
// tells TCP server 1 which record to push (see RaceOutputs::refresh).
void refreshOutputs(RaceOutputs &outputs, std::span<const RaceOutputs::Output> table, bool raceRunning);
