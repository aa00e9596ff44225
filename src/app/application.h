#pragma once

#include <QString>
#include <QStringList>

struct CommandLineOptions {
    QString dataDir;
    bool demo = false;
    bool unattended = false;
};

// Builds the program in its start-up order and runs the event loop.
class LaporaApplication
{
public:
    static int run(int argc, char *argv[]);
    static CommandLineOptions parseOptions(const QStringList &arguments);
};
