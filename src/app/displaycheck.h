#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Decides, before the application object exists, how the program gets its windows on this
// machine. Qt's platform plugin aborts the whole process when it finds no display, so the check
// has to come first: with no display the demo runs without windows, a virtual display can be
// asked for, and the console itself ends with a message that says what to do.
class DisplayCheck
{
public:
    enum class Mode {
        Screen, // a display (or a platform chosen by the caller): start as usual
        // An X display is named: start on it when its server answers. Qt tries the platforms
        // of kX11OrOffscreen in turn, so an X server that is not there falls back to offscreen
        // instead of ending the process; unreachable() then says what that means.
        ScreenIfReachable,
        Offscreen, // no display: run without windows (the demo)
        VirtualDisplay, // no display: start again under xvfb-run
        NoScreen, // no display and no way to run without one: message and exit
    };

    struct Plan {
        Mode mode = Mode::Screen;
        // Printed before anything starts; empty when there is nothing to say.
        QString message;
    };

    // Set in the environment of the program started under xvfb-run, so that it never starts
    // yet another one when the virtual display did not come up.
    static constexpr const char *kVirtualDisplayMarker = "LAPORA_VIRTUAL_DISPLAY";
    // QT_QPA_PLATFORM for ScreenIfReachable.
    static constexpr const char *kX11OrOffscreen = "xcb;offscreen";

    // arguments: the whole command line (argv[0] first). xvfbRun: the path of xvfb-run, empty
    // when it is not installed.
    static Plan plan(const QStringList &arguments, const QProcessEnvironment &environment, const QString &xvfbRun);

    // A ScreenIfReachable start whose X server did not answer (Qt fell back to offscreen): the
    // demo, the help and the version go on without windows, the console ends with a message.
    static Plan unreachable(const QStringList &arguments, const QProcessEnvironment &environment);

    // The line a run without a screen prints once it has started: where its data are and, when
    // the program serves live results, the address to open.
    static QString headlessLine(const QString &dataRoot, const QString &liveResultsAddress);

    // Replaces this process with the same program under xvfb-run (a 1920 × 1080 screen), the
    // option --virtual-display left out. Returns only when that failed, with the reason; the
    // environment then says so to plan().
    static QString execUnderVirtualDisplay(const QString &xvfbRun, const QStringList &arguments);

    // The command line with the options that only decide about the display taken out.
    static QStringList withoutDisplayOptions(const QStringList &arguments);
};
