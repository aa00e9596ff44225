/*
 * Drives the manual lap-time dialog in its edit and add modes over a race fixture. It checks the
 * captions and figures the dialog derives from a kart's laps, the proposed time, the self-closing
 * countdown, and what confirming, refusing or cancelling does to the race data. Each test builds a
 * DialogFixture, whose constructor starts a race and records passes, then opens a TF_ManualE on
 * the fixture's lap editor and engine. The countdown is advanced by calling onAutoCloseTick()
 * directly, and refusals are read back from the fixture's recorded prompts.
 */
#include "race/lapeditor.h"
#include "race/lapentrytext.h"
#include "race/ui/tf_manuale.h"
#include "support/racefixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lapora;
using Mode = TF_ManualE::Mode;

namespace {

// A 10-minute race; kart 5 has its zero pass at 10 s and laps of 40, 41 and 42 s (last pass
// 133 s after the start); kart 6 only its zero pass. A minimum lap time (seconds) is enforced
// when given.
struct DialogFixture : RaceFixture {
    explicit DialogFixture(int minimumLap = 0)
        : editor(*engine, settings, track, outputs, sounds, notices)
    {
        standardHardware();
        // The minimum-lap check is switched on only for a positive minimum. The limit field still
        // gets at least 1 when the check is off.
        track.ch_kola_limit_ignore = minimumLap > 0;
        track.ed_spodni_limit_kola = qMax(1, minimumLap);
        // The race must be started before the passes are recorded. Kart 5's passes at 10, 50, 91
        // and 133 s give laps of 40, 41 and 42 s.
        engine->startButton();
        for (Ms at : { 10000, 50000, 91000, 133000 })
            pass(1, 5, at);
        pass(1, 6, 20000);
        // The clock stands 143 s into the race, 10 s after kart 5's last pass, and the auto-close
        // figures are counted from here.
        clock.set(origin + 143000);
    }

    // The lap editor the dialogs act through, bound to the fixture's engine, settings, track,
    // outputs, sounds and notices.
    LapEditor editor;
};

QPushButton *button(const QWidget &dialog, const QString &text)
{
    // Compares the full button text, mnemonic ampersand included, and gives null when no button
    // matches.
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class ManualEntryDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editModeOpens();
    void addModeProposes();
    void autoClose_data();
    void autoClose();
    void confirm_data();
    void confirm();
    void enterNormalisesAndTyping();
    void stornoChangesNothing();
};

void ManualEntryDialogTest::editModeOpens()
{
    DialogFixture f;
    // Lap 3 of kart 5 is the 42 s lap, so the entry opens with it. Best, worst and average come
    // from the three laps of 40, 41 and 42 s.
    TF_ManualE dialog(f.editor, *f.engine, Mode::EditLap, 5, 3);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Editace času"));
    QCOMPARE(dialog.heading(), QStringLiteral("Editace času pro káru č.: 5 kolo: 3"));
    QCOMPARE(dialog.entryText(), QStringLiteral("00:42.000"));
    QCOMPARE(dialog.confirmButton()->text(), QStringLiteral("&Uložit opravený čas"));
    QCOMPARE(dialog.figure(QStringLiteral("Počet odjetých kol:")), QStringLiteral("3"));
    QCOMPARE(dialog.figure(QStringLiteral("Čas v posledním kole:")), QStringLiteral("00:42.000"));
    QCOMPARE(dialog.figure(QStringLiteral("Zatím nejlepší kolo:")), QStringLiteral("00:40.000"));
    QCOMPARE(dialog.figure(QStringLiteral("Zatím nejhorší kolo:")), QStringLiteral("00:42.000"));
    QCOMPARE(dialog.figure(QStringLiteral("Průměrný čas:")), QStringLiteral("00:41.000"));
    // 600 − 143 − 20 = 437 s before the dialog closes itself.
    QCOMPARE(dialog.autoCloseTicks(), 874);
    QVERIFY(dialog.autoCloseRunning());
}

void ManualEntryDialogTest::addModeProposes()
{
    DialogFixture f;
    TF_ManualE dialog(f.editor, *f.engine, Mode::AddLap, 5);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vložení kola"));
    QCOMPARE(dialog.heading(), QStringLiteral("Vložení nového kola pro káru č.: 5"));
    QCOMPARE(dialog.confirmButton()->text(), QStringLiteral("&Vložit kolo s nastaveným časem"));
    // In add mode the proposed time for kart 5 equals its 41 s average.
    QCOMPARE(dialog.entryText(), QStringLiteral("00:41.000"));

    // A kart without laps: one minute, and no best lap yet.
    TF_ManualE fresh(f.editor, *f.engine, Mode::AddLap, 6);
    QCOMPARE(fresh.entryText(), QStringLiteral("01:00.000"));
    QCOMPARE(fresh.figure(QStringLiteral("Zatím nejlepší kolo:")), QStringLiteral("00:00.000"));
    QCOMPARE(fresh.figure(QStringLiteral("Počet odjetých kol:")), QStringLiteral("0"));
    fresh.setEntryText(QStringLiteral("00:00.000"));
    // The proposal button restores the one-minute proposal after the entry was zeroed.
    QTest::mouseClick(button(fresh, QStringLiteral("Návrhni čas")), Qt::LeftButton);
    QCOMPARE(fresh.entryText(), QStringLiteral("01:00.000"));
}

void ManualEntryDialogTest::autoClose_data()
{
    QTest::addColumn<Ms>("beforeEnd");
    QTest::addColumn<int>("ticks");
    // Ticks are half seconds, and the dialog closes 20 s before the planned end. 45.7 s leaves
    // 25.7 s, counted as 25 whole seconds and so 50 ticks; 20.9 s leaves 0.9 s, counted as none.
    QTest::newRow("45.7 s before the end") << Ms(45700) << 50;
    QTest::newRow("21 s before the end") << Ms(21000) << 2;
    QTest::newRow("20.9 s before the end") << Ms(20900) << 0;
    // 16 s before the end is already 4 s inside the margin, and the dialog gets 8 ticks, 4 s,
    // equal to that overrun.
    QTest::newRow("add 16 s before the end: 4 s overrun") << Ms(16000) << 8;
}

void ManualEntryDialogTest::autoClose()
{
    QFETCH(Ms, beforeEnd);
    QFETCH(int, ticks);
    DialogFixture f;
    // The clock moves before the dialog is built, because the tick count is checked right after
    // construction.
    f.clock.set(f.engine->state().PlannedEnd - beforeEnd);
    TF_ManualE dialog(f.editor, *f.engine, Mode::AddLap, 5);
    QCOMPARE(dialog.autoCloseTicks(), ticks);
    // A valid 5 s entry is typed but never confirmed, so closing must discard it.
    dialog.setEntryText(QStringLiteral("00:05.000"));
    dialog.show();
    // Every tick but the last keeps the dialog open with the remaining race time shown.
    for (int i = 1; i < ticks; ++i) {
        dialog.onAutoCloseTick();
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.remainingText().startsWith(QStringLiteral("Do konce běžícího závodu zbývá: ")));
        // The notice blinks: shown on every other tick.
        if ((ticks - i) % 2 == 0)
            QVERIFY(dialog.autoCloseText().startsWith(QStringLiteral("Automatické zavření okna za: ")));
        else
            QVERIFY(dialog.autoCloseText().isEmpty());
    }
    // The last tick closes the dialog as rejected and stops the timer. Kart 5 keeps its four
    // passes, the zero pass and three laps.
    dialog.onAutoCloseTick();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.autoCloseRunning());
    QVERIFY(!dialog.applied());
    QCOMPARE(f.engine->data().PassCount[5], 4);
}

void ManualEntryDialogTest::confirm_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("minimumLap");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("message");
    // The refusal shown for entries with blanks, a zero total or an incomplete field.
    const QString refused = QStringLiteral("Editovaný čas obsahuje nepovolené mezery, nebo nuly!");
    QTest::newRow("blank before a zero") << " 0:00.000" << 0 << false << false << refused;
    QTest::newRow("zero") << "00:00.000" << 0 << false << false << refused;
    QTest::newRow("all blank") << "  :  .   " << 0 << false << false << refused;
    // A blank inside the seconds field counts as incomplete even though the other digits are set.
    QTest::newRow("incomplete") << "00:4 .500" << 0 << false << false << refused;
    QTest::newRow("corrected lap") << "00:40.500" << 0 << true << true << "";
    QTest::newRow("one millisecond") << "00:00.001" << 0 << true << true << "";
    // With a 30 s minimum, 1 ms closes the dialog but is not applied. The caption NEPLATNÝ ČAS is
    // the only check on that prompt.
    QTest::newRow("one millisecond below the minimum") << "00:00.001" << 30 << true << false << "NEPLATNÝ ČAS";
}

void ManualEntryDialogTest::confirm()
{
    QFETCH(QString, entry);
    QFETCH(int, minimumLap);
    QFETCH(bool, closes);
    QFETCH(bool, applied);
    QFETCH(QString, message);
    DialogFixture f(minimumLap);
    // The engine's MinLapActive follows the track switch the fixture set before starting the race.
    QCOMPARE(f.engine->state().MinLapActive, minimumLap > 0);
    TF_ManualE dialog(f.editor, *f.engine, Mode::EditLap, 5, 3);
    dialog.show();
    dialog.setEntryText(entry);
    QCOMPARE(dialog.entryText(), entry);
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);

    QCOMPARE(dialog.isVisible(), !closes);
    QCOMPARE(dialog.autoCloseRunning(), !closes);
    QCOMPARE(dialog.applied(), applied);
    // Lap 3 keeps its 42 s unless the entry was applied, in which case the parsed entry is
    // expected.
    Ms expected = 42000;
    if (applied)
        LapEntryText::parse(entry, &expected);
    QCOMPARE(f.engine->data().lap(3, 5), expected);
    // No message means no prompt at all. A refusal that keeps the dialog open must be an error
    // prompt with the given text, while a closing refusal is checked by caption alone.
    if (message.isEmpty()) {
        QVERIFY(f.prompt.asked.isEmpty());
    } else if (!closes) {
        QCOMPARE(f.prompt.texts(), QStringList(message));
        QCOMPARE(f.prompt.captions(), QStringList(QStringLiteral("Neplatný údaj")));
        QCOMPARE(f.prompt.asked.first().icon, Prompt::Icon::Error);
    } else {
        QCOMPARE(f.prompt.captions(), QStringList(message));
    }
}

void ManualEntryDialogTest::enterNormalisesAndTyping()
{
    DialogFixture f;
    TF_ManualE dialog(f.editor, *f.engine, Mode::EditLap, 5, 3);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    dialog.setEntryText(QStringLiteral(" 5:  .   "));
    // Return only completes the masked text, turning 5 minutes into 05:00.000. It neither confirms
    // nor prompts.
    QTest::keyClick(dialog.entry(), Qt::Key_Return);
    QCOMPARE(dialog.entryText(), QStringLiteral("05:00.000"));
    QVERIFY(dialog.isVisible()); // Enter does not confirm
    QVERIFY(f.prompt.asked.isEmpty());

    // Digits typed over the whole entry fill the fields; the separators are the mask's.
    dialog.entry()->setFocus();
    dialog.entry()->selectAll();
    // Seven digits typed after select-all fill minutes, seconds and milliseconds in order: 00, 40,
    // 500.
    QTest::keyClicks(dialog.entry(), QStringLiteral("0040500"));
    QCOMPARE(dialog.entryText(), QStringLiteral("00:40.500"));
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    QVERIFY(dialog.applied());
    QCOMPARE(f.engine->data().lap(3, 5), Ms(40500));
}

void ManualEntryDialogTest::stornoChangesNothing()
{
    DialogFixture f;
    TF_ManualE dialog(f.editor, *f.engine, Mode::EditLap, 5, 3);
    dialog.show();
    dialog.setEntryText(QStringLiteral("00:40.500"));
    QPushButton *storno = button(dialog, QStringLiteral("&Storno"));
    QVERIFY(storno);
    // Storno closes the dialog and stops its countdown without writing the typed 40.5 s into lap
    // 3.
    QTest::mouseClick(storno, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.autoCloseRunning());
    QCOMPARE(f.engine->data().lap(3, 5), Ms(42000));
}

QTEST_MAIN(ManualEntryDialogTest)
#include "tst_ui_manuale.moc"
