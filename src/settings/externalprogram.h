#pragma once

#include <QString>
#include <QStringList>

// The program that the operator sets to start with Lapora (page "Externí program"). It is
// started as a process of its own with an argument list, never through a shell, so blanks in
// the path or in the parameters need no quoting and no character of them is interpreted. It is
// not waited for and never stopped.
namespace ExternalProgram {

struct Command {
    QString program;
    QStringList arguments;
    QString workingFolder;
};

// The program file, the parameters split as a command line splits them (double quotes keep a
// parameter with blanks together; parameters of blanks only give none) and the folder of the
// program file as the working folder.
Command commandFor(const QString &path, const QString &parameters);

enum class Result { Started, NotFound, Failed };
// Starts the program; unless suppressed, a missing file or a failed start is reported with the
// reason ("Chyba požadavku spuštení externího programu!"). pid receives the new process id.
Result startExternalProgram(
    const QString &path, const QString &parameters, bool suppressMessages, qint64 *pid = nullptr);

} // namespace ExternalProgram
