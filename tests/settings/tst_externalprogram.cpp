/*
 * Checks how ExternalProgram turns a program path and a parameter string into a command, and how
 * it starts that command. commandFor is tested on its own, for how it splits the parameters and
 * which working folder it picks. startExternalProgram is tested for its three results (NotFound,
 * Started and Failed) and for when it raises a prompt. The tests read those prompts through the
 * ScriptedPrompt members asked, texts() and captions(). Each test that checks prompts creates its
 * ScriptedPrompt before the call it checks.
 */
#include "settings/externalprogram.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class ExternalProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void command_data();
    void command();
    void missingProgram_data();
    void missingProgram();
    void startsWithBlanksInPathAndParameters();
    void programThatCannotRun();
};

void ExternalProgramTest::command_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << "" << QStringList();
    QTest::newRow("blanks only add nothing") << "   \t " << QStringList();
    // Runs of blanks and tabs separate the arguments and are dropped, so leading, trailing and
    // doubled blanks give no empty arguments.
    QTest::newRow("two") << " -a  -b " << QStringList { "-a", "-b" };
    // Double quotes group a value with blanks into one argument and are removed, while the
    // backslashes inside stay as typed.
    QTest::newRow("quoted with blanks") << R"(--file "C:\Moje data\x.txt" 5)"
                                        << QStringList { "--file", R"(C:\Moje data\x.txt)", "5" };
    // No shell interprets the text: separators, pipes and substitutions reach the program as
    // literal words, split only on blanks, so "a;b" stays one argument.
    QTest::newRow("shell characters are plain") << "a;b | c $(d) `e`" << QStringList { "a;b", "|", "c", "$(d)", "`e`" };
}

void ExternalProgramTest::command()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    const auto c = ExternalProgram::commandFor(QStringLiteral("/opt/moje programy/tabule"), parameters);
    QCOMPARE(c.program, QStringLiteral("/opt/moje programy/tabule"));
    QCOMPARE(c.arguments, arguments);
    // The working folder is the program's own folder, even when its name has blanks; a program at
    // the root gives "/" rather than an empty string.
    QCOMPARE(c.workingFolder, QStringLiteral("/opt/moje programy"));
    QCOMPARE(ExternalProgram::commandFor(QStringLiteral("/tabule"), QString()).workingFolder, QStringLiteral("/"));
}

void ExternalProgramTest::missingProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("suppress");
    // An empty path, a path that does not exist and an existing folder all give NotFound.
    QTest::newRow("empty, suppressed") << "" << true;
    QTest::newRow("empty, shown") << "" << false;
    QTest::newRow("missing, suppressed") << "/nikde/program" << true;
    QTest::newRow("missing, shown") << "/nikde/program" << false;
    QTest::newRow("a folder, shown") << "/tmp" << false;
}

void ExternalProgramTest::missingProgram()
{
    QFETCH(QString, path);
    QFETCH(bool, suppress);
    ScriptedPrompt prompt;
    QCOMPARE(ExternalProgram::startExternalProgram(path, QString(), suppress), ExternalProgram::Result::NotFound);
    // suppress only stops the prompt, and the result is NotFound either way. When the prompt is
    // shown, its two lines are joined with "\r" and the path ends the text exactly as given.
    if (suppress) {
        QVERIFY(prompt.asked.isEmpty());
    } else {
        QCOMPARE(prompt.texts(), QStringList { "Nebyl nalezen soubor externího programu.\rProgram: " + path });
        QCOMPARE(prompt.captions(), QStringList { "Chyba požadavku spuštení externího programu!" });
    }
}

void ExternalProgramTest::startsWithBlanksInPathAndParameters()
{
    QTemporaryDir dir;
    // Both the folder and the script name contain blanks, so the path must reach the start call as
    // one piece for the script to run.
    const QString folder = dir.filePath("můj program");
    QVERIFY(QDir().mkpath(folder));
    const QString script = folder + "/zapis parametry";
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writes its working folder and each argument on a line of its own.
        f.write(
            "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > vystup.tmp\nmv vystup.tmp vystup.txt\n");
        f.close();
        // The script needs its execute bits to run through its shebang line.
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
    }
    ScriptedPrompt prompt;
    qint64 pid = 0;
    // The parameters give four arguments: the quoted pair as one, then ;rm, -rf and x as plain
    // words.
    QCOMPARE(ExternalProgram::startExternalProgram(script, R"(  "dva slova" ;rm -rf x  )", false, &pid),
        ExternalProgram::Result::Started);
    QVERIFY(pid > 0);
    // The script writes vystup.tmp and then renames it, so vystup.txt appears only when complete;
    // the test polls for it for up to 10000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/vystup.txt"), 10000);
    QFile out(folder + "/vystup.txt");
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
    // The first line is the working folder. It is compared as a canonical path so that a temporary
    // folder reached through a symbolic link still matches.
    QCOMPARE(lines, (QStringList { QDir(folder).canonicalPath(), "[dva slova]", "[;rm]", "[-rf]", "[x]" }));
    QVERIFY(prompt.asked.isEmpty());
}

void ExternalProgramTest::programThatCannotRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a program");
    f.close();
    ScriptedPrompt prompt;
    // The file exists but holds text, so the start is tried and fails rather than giving NotFound.
    QCOMPARE(ExternalProgram::startExternalProgram(path, QString(), true), ExternalProgram::Result::Failed);
    QVERIFY(prompt.asked.isEmpty());
    QCOMPARE(ExternalProgram::startExternalProgram(path, QString(), false), ExternalProgram::Result::Failed);
    QCOMPARE(prompt.asked.size(), 1);
    // The prompt text must be longer than its fixed first line, so some detail about the failure
    // follows the "\r".
    QVERIFY(prompt.texts().first().startsWith("Nepovedlo se spustit externí program\r"));
    QVERIFY(prompt.texts().first().size() > QStringLiteral("Nepovedlo se spustit externí program\r").size());
}

// Runs the tests under a QCoreApplication with no GUI; the moc include supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(ExternalProgramTest)
#include "tst_externalprogram.moc"
