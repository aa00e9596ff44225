#include "app/application.h"

#include "app/demo.h"
#include "app/laporaapp.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/ui/messageboxprompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLockFile>
#include <QTemporaryDir>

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

    std::unique_ptr<Prompt> prompt;
    if (options.unattended)
        prompt = std::make_unique<UnattendedPrompt>();
    else
        prompt = std::make_unique<MessageBoxPrompt>();
    Prompt::install(prompt.get());

    // The demo runs on a data root of its own that disappears when it ends.
    QTemporaryDir demoRoot;
    QString root = Paths::resolveRoot(options.dataDir);
    if (options.demo && options.dataDir.isEmpty())
        root = demoRoot.path();
    Paths::init(root);

    // One program per data root: a second one would poll the same line and write the same
    // tables.
    QLockFile lock(Paths::root() + QStringLiteral("lapora.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        Prompt::message(QStringLiteral("Program Lapora je již jednou spuštěn !"), QStringLiteral("Pozor"),
                        Prompt::Icon::Warning);
        Prompt::install(nullptr);
        return 1;
    }
    if (options.demo)
        Demo::prepareDataRoot();

    int rc = 0;
    {
        LaporaApp::Options appOptions;
        appOptions.demo = options.demo;
        LaporaApp lapora(appOptions);
        lapora.start();
        rc = QApplication::exec();
    }
    Prompt::install(nullptr);
    return rc;
}
