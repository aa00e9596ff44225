/*
 * Checks when the first start of an installed program asks its question and what each answer
 * chooses. The applies rows build a temporary data root with or without the program settings file
 * and compare FirstStart::applies against the expected outcome. The answers rows queue a scripted
 * button, call FirstStart::ask with no prompt argument, and expect the ScriptedPrompt made in the
 * slot to have received exactly one request. That request's kind, caption, buttons, default button
 * and text are then checked.
 */
#include "app/firststart.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The first start of an installed program without settings asks for the demo or the hardware.
class FirstStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applies_data();
    void applies();
    void answers_data();
    void answers();
};

void FirstStartTest::applies_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("dataDirGiven");
    QTest::addColumn<bool>("settingsThere");
    QTest::addColumn<bool>("asks");
    // Only this row asks: an installed folder, no demo, no data folder given and no settings file.
    // Each later row changes one of these inputs and expects no question.
    QTest::newRow("installed, no settings") << QStringLiteral("/usr/bin") << false << false << false << true;
    QTest::newRow("installed, settings there") << QStringLiteral("/usr/bin") << false << false << true << false;
    QTest::newRow("installed, demo asked for") << QStringLiteral("/usr/bin") << true << false << false << false;
    QTest::newRow("installed, data folder given") << QStringLiteral("/usr/bin") << false << true << false << false;
    QTest::newRow("build tree, no settings")
        << QStringLiteral("/home/jan/lapora/build") << false << false << false << false;
}

void FirstStartTest::applies()
{
    QFETCH(QString, programDir);
    QFETCH(bool, demo);
    QFETCH(bool, dataDirGiven);
    QFETCH(bool, settingsThere);
    QFETCH(bool, asks);
    QTemporaryDir root;
    if (settingsThere) {
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("ini")));
        QFile ini(root.filePath(QStringLiteral("ini/lapora.ini")));
        // Opening the file for writing creates it empty; only its existence matters to the row.
        QVERIFY(ini.open(QIODevice::WriteOnly));
    } else {
        // Other folders of a data root, but no program settings: still a first start.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("ini")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("log")));
    }
    // The data root is passed with a trailing slash, so the settings file lies at root plus
    // ini/lapora.ini.
    QCOMPARE(FirstStart::applies(programDir, demo, dataDirGiven, root.path() + u'/'), asks);
}

void FirstStartTest::answers_data()
{
    QTest::addColumn<int>("button"); // scripted; None: the queue is empty, the default is taken
    QTest::addColumn<int>("choice");
    QTest::newRow("Ano: the demo") << int(Prompt::Button::Yes) << int(FirstStart::Choice::Demo);
    QTest::newRow("Ne: the hardware") << int(Prompt::Button::No) << int(FirstStart::Choice::Hardware);
    // No button is queued for this row, and it must still come out as the hardware.
    QTest::newRow("unattended: the hardware") << int(Prompt::Button::None) << int(FirstStart::Choice::Hardware);
}

void FirstStartTest::answers()
{
    QFETCH(int, button);
    QFETCH(int, choice);
    ScriptedPrompt prompt;
    if (Prompt::Button(button) != Prompt::Button::None)
        prompt.answer(Prompt::Button(button));
    QCOMPARE(int(FirstStart::ask()), choice);
    // Exactly one question: the slot's prompt received it, and no second question was asked.
    QCOMPARE(prompt.asked.size(), 1);
    const Prompt::Request &asked = prompt.asked.first();
    QCOMPARE(asked.kind, Prompt::Kind::Question);
    QCOMPARE(asked.caption, QStringLiteral("První spuštění"));
    QCOMPARE(asked.buttons, Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No);
    // A default of No matches the unattended row, where nothing is queued and the hardware is
    // chosen.
    QCOMPARE(asked.defaultButton, Prompt::Button::No);
    QVERIFY(asked.text.contains(QStringLiteral("ukázkovou trať")));
    QVERIFY(asked.text.contains(QStringLiteral("hardware")));
}

QTEST_MAIN(FirstStartTest)
#include "tst_ui_firststart.moc"
