/*
 * Starts the operator's external program as a detached process with an argument list.
 * startExternalProgram checks that the path names an existing file, builds the command with
 * commandFor, then checks the working folder and the executable flag before starting. Every
 * failure is logged under the category lapora.external and, unless suppressed, shown in a warning
 * box titled with kCaption.
 */
#include "settings/externalprogram.h"

#include "common/prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcExternal, "lapora.external")

namespace {

const QString kCaption = QStringLiteral("Chyba požadavku spuštení externího programu!");

} // namespace

namespace ExternalProgram {

Command commandFor(const QString &path, const QString &parameters)
{
    Command c;
    c.program = path;
    // Parameters of blanks only are trimmed to nothing and never reach splitCommand, so the
    // argument list stays empty; for example -a "x y" splits into -a and x y.
    const QString trimmed = parameters.trimmed();
    if (!trimmed.isEmpty())
        c.arguments = QProcess::splitCommand(trimmed);
    // The working folder is the program file's own folder: C:/T/run.exe runs in C:/T.
    c.workingFolder = QFileInfo(path).absolutePath();
    return c;
}

Result startExternalProgram(const QString &path, const QString &parameters, bool suppressMessages, qint64 *pid)
{
    const QFileInfo file(path);
    // The empty path is tested first, so a missing setting and a missing file both give NotFound.
    if (path.isEmpty() || !file.isFile()) {
        qCInfo(lcExternal) << "external program not found:" << path;
        if (!suppressMessages)
            Prompt::message(QStringLiteral("Nebyl nalezen soubor externího programu.\rProgram: ") + path, kCaption,
                Prompt::Icon::Warning);
        return Result::NotFound;
    }
    // The absolute path keeps the working folder absolute even when the setting holds a relative
    // path.
    const Command c = commandFor(file.absoluteFilePath(), parameters);
    // The lambda captures by reference and returns Failed, so each check below can report and
    // leave in one statement.
    auto failed = [&](const QString &reason) {
        qCWarning(lcExternal) << "external program not started:" << c.program << reason;
        if (!suppressMessages)
            Prompt::message(
                QStringLiteral("Nepovedlo se spustit externí program\r") + reason, kCaption, Prompt::Icon::Warning);
        return Result::Failed;
    };
    if (!QDir(c.workingFolder).exists())
        return failed(QStringLiteral("Složka %1 neexistuje").arg(QDir::toNativeSeparators(c.workingFolder)));
    if (!file.isExecutable())
        return failed(QStringLiteral("Soubor není spustitelný program"));

    QProcess process;
    process.setProgram(c.program);
    process.setArguments(c.arguments);
    process.setWorkingDirectory(c.workingFolder);
    // Standard input comes from the null device, so the program never reads from Lapora's input.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 started = 0;
    // startDetached leaves the child running after this QProcess is destroyed at return.
    if (!process.startDetached(&started)) {
        const QString reason = process.errorString();
        // A fallback reason is used when Qt gives none, so the message never ends with an empty
        // reason.
        return failed(reason.isEmpty() ? QStringLiteral("Proces nelze vytvořit") : reason);
    }
    qCInfo(lcExternal) << "external program started:" << c.program << c.arguments << "pid" << started;
    // The pid is written only after a successful start.
    if (pid)
        *pid = started;
    return Result::Started;
}

} // namespace ExternalProgram
