#pragma once

#include <QString>

// The data root and the eight folders inside it. Every path ends with '/'. The root is chosen once at
// start-up (command line, then $LAPORA_HOME, then the executable's folder when writable and the
// program is not installed under /usr, then the user's data folder) and stays the same for the
// whole run.
class Paths
{
public:
    // What the choice of the data root depends on, taken from the command line and the
    // environment by resolveRoot(), given by hand in tests.
    struct RootSources {
        QString commandLineDir; // --data-dir, may be empty
        QString homeVariable; // $LAPORA_HOME, may be empty
        QString programDir; // the folder of the executable
        bool programDirWritable = false;
        QString xdgDataHome; // $XDG_DATA_HOME, may be empty (or relative: then ignored)
        QString home; // the user's home folder
    };

    // The data root for these sources, ending with '/'. A program installed under /usr (by the
    // package) never keeps its data beside itself, not even when it runs as root and could write
    // there: its root is $XDG_DATA_HOME/lapora, else ~/.local/share/lapora.
    static QString chooseRoot(const RootSources &sources);
    // Whether an executable in this folder belongs to an installed program (under /usr).
    static bool isInstalledProgramDir(const QString &programDir);
    // Chooses the data root by the rules above for this process. commandLineDir may be empty.
    static QString resolveRoot(const QString &commandLineDir);
    // Sets the root and creates the folders (errors are not reported: later file work fails
    // with its own message).
    static void init(const QString &root);

    static QString root();
    static QString data2();
    static QString ini();
    static QString pts();
    static QString cfg();
    static QString html();
    static QString temp();
    static QString runBackup();
    static QString log();
    // The passing journal (denik/): made by the journal itself, not among the root's folders.
    static QString journal();

    // The user's own state folder outside the data root ($XDG_STATE_HOME/lapora/, else
    // ~/.local/state/lapora/): where a race that the data root cannot take is kept instead.
    static QString userStateFolder();
    // The folder of this data root inside it (one data root's races never meet another's):
    // "<state folder>/<name of the root>-<12 hex digits of its path's hash>/".
    static QString rootStateFolder();

    // The eight folders inside the root, in creation order.
    static QStringList folderNames();

    static QString programIni() { return ini() + QStringLiteral("lapora.ini"); }
    static QString trackIni() { return ini() + QStringLiteral("lapora_trate.ini"); }
    static QString windowsIni() { return ini() + QStringLiteral("okna.ini"); }
    static QString monitorIni() { return ini() + QStringLiteral("lapora_mon.ini"); }
    static QString hwIni() { return ini() + QStringLiteral("hw.ini"); }
    static QString logFile() { return log() + QStringLiteral("lapora.log"); }
};
