/*
 * Checks how the data root folder is chosen from the command line, a home variable, the program's
 * folder and the XDG and home folders, and when a program folder counts as installed. Each data
 * slot fills a table and its matching slot fetches one row and compares a single call with the
 * expected text. The sources go into Paths::RootSources by hand, with a fixed home, so the result
 * does not depend on the real environment or file system.
 */
#include "common/paths.h"

#include <QTest>

// Where the program keeps its data: chosen from the command line, the environment and where the
// executable lives.
class PathsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooseRoot_data();
    void chooseRoot();
    void installedProgramDir_data();
    void installedProgramDir();
};

// The rows walk the order of precedence: command-line folder, then the home variable, then the
// program folder when it is writable and not installed, then an absolute XDG data home with the
// program's folder name appended, and last the home folder's ".local/share" with that name. Every
// expected root ends in a slash.
void PathsTest::chooseRoot_data()
{
    QTest::addColumn<QString>("commandLineDir");
    QTest::addColumn<QString>("homeVariable");
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<bool>("programDirWritable");
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("root");

    // Every other source is set here and still loses to the command line.
    QTest::newRow("command line first") << QStringLiteral("/srv/trat") << QStringLiteral("/srv/other")
                                        << QStringLiteral("/opt/lapora") << true << QStringLiteral("/x")
                                        << QStringLiteral("/srv/trat/");
    QTest::newRow("$LAPORA_HOME before the program's folder")
        << QString() << QStringLiteral("/srv/other") << QStringLiteral("/opt/lapora") << true << QString()
        << QStringLiteral("/srv/other/");
    QTest::newRow("$LAPORA_HOME also for an installed program")
        << QString() << QStringLiteral("/srv/other") << QStringLiteral("/usr/bin") << true << QString()
        << QStringLiteral("/srv/other/");
    // A writable program folder outside /usr wins over a set XDG data home.
    QTest::newRow("portable: beside a writable program")
        << QString() << QString() << QStringLiteral("/opt/lapora") << true << QStringLiteral("/home/jan/data")
        << QStringLiteral("/opt/lapora/");
    // An unwritable program folder with no XDG data home falls through to the home folder
    // fallback.
    QTest::newRow("program folder not writable") << QString() << QString() << QStringLiteral("/opt/lapora") << false
                                                 << QString() << QStringLiteral("/home/jan/.local/share/lapora/");
    // As root /usr/bin is writable: the installed program still never writes its data there.
    QTest::newRow("installed, writable as root") << QString() << QString() << QStringLiteral("/usr/bin") << true
                                                 << QString() << QStringLiteral("/home/jan/.local/share/lapora/");
    QTest::newRow("installed under /usr/local") << QString() << QString() << QStringLiteral("/usr/local/bin") << true
                                                << QString() << QStringLiteral("/home/jan/.local/share/lapora/");
    // The root becomes the XDG folder plus the program's folder name and a slash.
    QTest::newRow("installed, $XDG_DATA_HOME") << QString() << QString() << QStringLiteral("/usr/bin") << false
                                               << QStringLiteral("/data/jan") << QStringLiteral("/data/jan/lapora/");
    // "data" is not absolute, so the home fallback is used even though the value is set.
    QTest::newRow("relative $XDG_DATA_HOME is ignored")
        << QString() << QString() << QStringLiteral("/usr/bin") << true << QStringLiteral("data")
        << QStringLiteral("/home/jan/.local/share/lapora/");
    // The installed check works on path components, not on text: "/usrdata" does not count as
    // lying under /usr.
    QTest::newRow("a folder only named like /usr is portable")
        << QString() << QString() << QStringLiteral("/usrdata/lapora") << true << QString()
        << QStringLiteral("/usrdata/lapora/");
    // The double slash and "./" are removed before the single trailing slash is added.
    QTest::newRow("paths are cleaned") << QStringLiteral("/srv//trat/./") << QString() << QStringLiteral("/usr/bin")
                                       << true << QString() << QStringLiteral("/srv/trat/");
}

void PathsTest::chooseRoot()
{
    QFETCH(QString, commandLineDir);
    QFETCH(QString, homeVariable);
    QFETCH(QString, programDir);
    QFETCH(bool, programDirWritable);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, root);

    Paths::RootSources sources;
    sources.commandLineDir = commandLineDir;
    sources.homeVariable = homeVariable;
    sources.programDir = programDir;
    sources.programDirWritable = programDirWritable;
    sources.xdgDataHome = xdgDataHome;
    // One fixed home for every row keeps the fallback roots predictable.
    sources.home = QStringLiteral("/home/jan");
    QCOMPARE(Paths::chooseRoot(sources), root);
}

// Per these rows a folder is installed only when it is absolute and, once cleaned, is /usr itself
// or lies under it.
void PathsTest::installedProgramDir_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("installed");
    QTest::newRow("/usr/bin") << QStringLiteral("/usr/bin") << true;
    QTest::newRow("/usr/local/bin") << QStringLiteral("/usr/local/bin") << true;
    QTest::newRow("/usr") << QStringLiteral("/usr") << true;
    // The path is cleaned before the check, so ".." that leads out of /usr makes the folder not
    // installed.
    QTest::newRow("dots back out of /usr") << QStringLiteral("/usr/../opt/lapora") << false;
    QTest::newRow("build tree") << QStringLiteral("/home/jan/lapora/build") << false;
    QTest::newRow("name that starts with usr") << QStringLiteral("/usr2/bin") << false;
    QTest::newRow("relative") << QStringLiteral("usr/bin") << false;
    QTest::newRow("empty") << QString() << false;
}

void PathsTest::installedProgramDir()
{
    QFETCH(QString, dir);
    QFETCH(bool, installed);
    QCOMPARE(Paths::isInstalledProgramDir(dir), installed);
}

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
