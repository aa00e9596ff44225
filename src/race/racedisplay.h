#pragma once

#include <QString>

#include <array>

// What the main window shows of the race lifecycle: the status line, the four clock
// displays, the autostart group and which commands are available. The engine keeps it
// current; the window only paints it.
struct RaceDisplay {
    enum class Color { Navy, Green, Maroon, Olive, Silver, Lime, Red };
    // DisplEdit1..4: remaining, start, planned end, elapsed.
    enum Clock { Remaining = 0, Start = 1, PlannedEnd = 2, Elapsed = 3 };

    struct ClockText {
        QString text = QStringLiteral("--:--:--");
        Color color = Color::Silver;
    };

    QString statusText = QStringLiteral("Neběží žádný závod");
    Color statusColor = Color::Navy;
    QString statusBarText; // the seventh status-bar panel
    // What must not go unnoticed whatever the race does (a failing backup, races not stored):
    // while not empty the status line is red and carries it after the race's own text.
    QString alarmText;
    std::array<ClockText, 4> clocks;

    bool startEnabled = true;
    // Commands locked while a race runs (database test, reprints, history, previous times,
    // the two print commands) and the track box.
    bool raceLocked = false;
    bool printCommandsEnabled = true;
    bool editDriverNamesEnabled = false;
    QString settingsHeading = QStringLiteral("Nastavení");

    bool autostartVisible = false;
    bool autostartLabelVisible = false; // "Možný za:"
    QString autostartText = QStringLiteral("Ready");
    Color autostartColor = Color::Lime;

    bool pitProtectionVisible = false;
    QString pitProtectionText;

    QString recordText; // shown on the record label after a new record
};
