/*
 * Decides whether the installed program is starting for the first time, and asks the operator to
 * choose between trying the demo and setting up the hardware; applies() is checked before ask().
 */
#include "app/firststart.h"

#include "common/paths.h"
#include "common/prompt.h"

#include <QDir>
#include <QFileInfo>

bool FirstStart::applies(const QString &programDir, bool demo, bool dataDirGiven, const QString &dataRoot)
{
    // The demo, an explicitly given data folder, or a program outside its installed folder never
    // gets the question.
    if (demo || dataDirGiven || !Paths::isInstalledProgramDir(programDir))
        return false;
    // The same file Paths::programIni() names once the root is chosen; the root is not set yet.
    return !QFileInfo::exists(QDir(dataRoot).filePath(QStringLiteral("ini/lapora.ini")));
}

QString FirstStart::questionText()
{
    return QStringLiteral("Lapora se na tomto počítači spouští poprvé a ještě nemá žádné nastavení.\n\n"
                          "Ano: vyzkoušet ukázkovou trať se simulovanými motokárami (nic se neuloží).\n"
                          "Ne: nastavit hardware časomíry (sériový port, rampy a deska relé).");
}

FirstStart::Choice FirstStart::ask()
{
    const Prompt::Button answer = Prompt::question(questionText(), QStringLiteral("První spuštění"),
        Prompt::Icon::Question, Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
    // Only Yes picks the demo; No (the default button) and any other answer lead to the hardware
    // setup.
    return answer == Prompt::Button::Yes ? Choice::Demo : Choice::Hardware;
}
