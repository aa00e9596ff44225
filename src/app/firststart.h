#pragma once

#include <QString>

// The first start of an installed program on a machine without settings: the operator is not a
// developer and finds an empty console. The program asks whether to try the demo track first or
// to set up the timing hardware (the settings page "Hardware") now.
class FirstStart
{
public:
    enum class Choice { Demo, Hardware };

    // Whether to ask: the program is installed (its executable under /usr), runs neither as the
    // demo nor on a data root named on the command line, and the data root has no program
    // settings yet.
    static bool applies(const QString &programDir, bool demo, bool dataDirGiven, const QString &dataRoot);

    // Asks through the prompt interface; the default (and the unattended answer) is the hardware,
    // so an unattended start never turns into a demo.
    static Choice ask();

    static QString questionText();
};
