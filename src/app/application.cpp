#include "app/application.h"

#include "common/paths.h"
#include "common/prompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLockFile>
#include <QMainWindow>

CommandLineOptions LaporaApplication::parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lapora – časomíra pro motokárové tratě"));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Datová složka programu."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Simulovaná trať (bez hardware)."));
    const QCommandLineOption unattended(QStringLiteral("unattended"),
                                        QStringLiteral("Dotazy zapisovat do logu a brát výchozí odpověď."));
    parser.addOptions({dataDir, demo, unattended});
    parser.process(arguments);
    CommandLineOptions o;
    o.dataDir = parser.value(dataDir);
    o.demo = parser.isSet(demo);
    o.unattended = parser.isSet(unattended);
    return o;
}

int LaporaApplication::run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lapora"));
    const CommandLineOptions options = parseOptions(QApplication::arguments());
    Paths::init(Paths::resolveRoot(options.dataDir));

    QLockFile lock(Paths::root() + QStringLiteral("lapora.lock"));
    if (!lock.tryLock(0)) {
        Prompt::message(QStringLiteral("Program Lapora je již jednou spuštěn !"), QStringLiteral("Pozor"),
                        Prompt::Icon::Warning);
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lapora 3.59"));
    window.show();
    return app.exec();
}
