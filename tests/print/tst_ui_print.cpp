/*
 * Exercises printing through the whole application on a machine without a printer. AppFixture
 * starts the app with a simulated track, and driveRace feeds passes while moving the fixture's
 * clock. The tests then fire the print timer, open the main print window (TFTisk) and the race
 * history (TF_sezna), edit a template and open the print preview. The prints become PDF files in
 * the tisk folder under Paths::root. What the operator would be told is read from the status
 * panel, the windows' labels and the scripted prompt's recorded texts. init writes the program and
 * track settings before startApp, so each test gets a fresh app that reads them, and cleanup stops
 * it.
 */
#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/drivername.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/timetext.h"
#include "common/ui/drivernamesdialog.h"
#include "definitions/nameclipboard.h"
#include "display/ui/tf_hlavni.h"
#include "print/lapsheets.h"
#include "print/mainprint.h"
#include "print/ui/printcenter.h"
#include "print/ui/printoutput.h"
#include "print/ui/racedaylist.h"
#include "print/ui/templateeditor.h"
#include "print/ui/templatepanel.h"
#include "print/ui/tf_sezna.h"
#include "print/ui/tftisk.h"
#include "race/lapeditor.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "report/reportrenderer.h"
#include "sim/simulatedadapter.h"
#include "store/racearchive.h"
#include "store/storefixture.h"
#include "store/storemodule.h"
#include "store/tablenames.h"
#include "support/app/appfixture.h"
#include "support/scriptedprompt.h"
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;

// The printing as the operator meets it: the automatic print after a race on the simulated
// track, the main print window and the race history, on a machine without a printer.
class TestUiPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void automaticPrintWritesPdfAndSaysWhere();
    void mainPrintWindow();
    void historyWindow();
    void editorRefusesABrokenTemplate();
    void previewShowsEveryPageOfThePrint();
    void manualChangesInHistoryAndPrint();

private:
    // Adds one simulated pass of the kart at the fixture's current clock time. driveRace runs the
    // event loop after each pass so the app takes it in.
    void pass(int kart);
    // Drives a race of karts 3 and 7 with two laps each and ends it; returns its id. With
    // `correction`, kart 3's first lap is corrected by hand to 00:39.000 before the end.
    QString driveRace(bool correction = false);
    QString m_correctedFrom; // kart 3's first lap before the correction

    // Owns the application, the simulator, the settable clock and the scripted prompt that every
    // test reads.
    AppFixture m_f;
};

void TestUiPrint::init()
{
    if (PrintOutput::printerAvailable())
        QSKIP("a printer is installed: these tests are about a machine without one");
    // The program settings are written inside prepare, before the app starts, so the app reads
    // Ch_autostart and ch_tisk_vysl as true.
    m_f.prepare([](IniFile &program) {
        program.writeBool("Global", "Ch_autostart", true);
        program.writeBool("Global", "ch_tisk_vysl", true);
    });
    // The track section Výchozí gets kola 30 and ed_spodni_limit_kola 15. It is saved before
    // startApp for the same reason.
    IniFile track(Paths::trackIni());
    const QString name = QStringLiteral("Výchozí");
    track.writeInt(name, "kola", 30);
    track.writeInt(name, "ed_spodni_limit_kola", 15);
    QVERIFY(track.save());

    m_f.startApp();
}

void TestUiPrint::cleanup()
{
    m_f.stop();
}

void TestUiPrint::pass(int kart)
{
    m_f.sim->simulator().addPass(1, kart, Clock::now(), 8);
}

QString TestUiPrint::driveRace(bool correction)
{
    // Lets the started app settle before the first pass.
    m_f.run(2000);
    // Kart 3's pass is expected to start the race. If it does not, the empty id makes the caller's
    // QVERIFY fail.
    pass(3);
    m_f.run(500);
    if (!m_f.app->engine().state().RaceRunning)
        return QString();
    const QString id = m_f.app->engine().state().RaceId;
    // Slot 6 is kart 7. Kart 7 gets a name with an apostrophe and a percent sign, which the
    // history test searches for.
    QStringList names(99);
    names[6] = QStringLiteral("Pat O'Brien 100%");
    m_f.app->engine().setDriverNames(names);
    const DateTimeMs start = m_f.app->engine().state().StartTime;
    // Kart 7's zero pass comes 2 s after the start.
    m_f.clock->set(start + 2000);
    pass(7);
    m_f.run(300);
    // Kart 3 passes 100 ms after each 40 s mark and kart 7 3.5 s after it. Both second laps are
    // therefore 40.000 s, and kart 7's first lap is 43.5 − 2 = 41.500 s.
    for (int lap = 1; lap <= 2; ++lap) {
        m_f.clock->set(start + lap * 40000 + 100);
        pass(3);
        m_f.run(300);
        m_f.clock->set(start + lap * 40000 + 3500);
        pass(7);
        m_f.run(300);
    }
    if (correction) {
        // The lap's display text before the edit, later compared with the change row.
        m_correctedFrom = TimeText::lap(m_f.app->engine().data().lap(1, 3));
        if (m_f.app->lapEditor().editLap(3, 1, QStringLiteral("00:39.000")) != LapEditor::Result::Applied)
            return QString();
    }
    // Stopping ends the race. The automatic print then waits on the print timer, which the tests
    // fire by hand.
    m_f.app->engine().stopButton();
    return id;
}

void TestUiPrint::automaticPrintWritesPdfAndSaysWhere()
{
    const QString id = driveRace();
    QVERIFY(!id.isEmpty());
    QVERIFY(!m_f.app->engine().state().RaceRunning);
    // The print timer runs after the stop. Calling onPrintTimer directly prints without waiting
    // for it.
    QVERIFY(m_f.app->engine().printTimerRunning());
    m_f.app->engine().onPrintTimer();
    const QString pdf = QDir(Paths::root() + QStringLiteral("tisk")).filePath(id + QStringLiteral("_TISK5R.pdf"));
    QVERIFY2(QFile::exists(pdf), qPrintable(pdf));
    // Over 1000 bytes asks for a rendered page rather than an empty file.
    QVERIFY(QFile(pdf).size() > 1000);
    // The last status panel carries the print's outcome: the PDF path and the no-printer message.
    const QString status = m_f.app->mainWindow().statusPanelText(TF_Hlavni::kStatusPanels - 1);
    QVERIFY2(status.contains(pdf), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("Tiskárna není k dispozici")), qPrintable(status));
    // The drivers' lap sheets come with it.
    QVERIFY2(status.contains(QStringLiteral("listy kol jezdců: 2")), qPrintable(status));
    // Kart numbers in sheet file names have two digits, as in kara07.
    QVERIFY(QFile::exists(QDir(Paths::root() + QStringLiteral("tisk")).filePath(id + QStringLiteral("_kara07.pdf"))));
    // Nothing went to a message box.
    QCOMPARE(m_f.prompt->texts(), QStringList());
    // No temporary template file is left behind.
    QCOMPARE(QDir(Paths::pts()).entryList(QDir::Files), QStringList());
}

void TestUiPrint::mainPrintWindow()
{
    const QString id = driveRace();
    QVERIFY(!id.isEmpty());
    m_f.app->engine().onPrintTimer();
    QAction *command = m_f.app->mainWindow().command(QStringLiteral("HlavniTisk"));
    QVERIFY(command && command->isEnabled());
    command->trigger();
    auto *window = m_f.app->mainWindow().findChild<TFTisk *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The window lists the one stored race, and its templates start on the TISK5R module.
    QCOMPARE(window->races()->rows().size(), 1);
    QCOMPARE(window->races()->rows().first().raceId, id);
    QCOMPARE(window->templates()->module(), QStringLiteral("TISK5R"));

    // Nothing selected, then the race printed (to a PDF) and the window says where.
    window->printSelected();
    QCOMPARE(m_f.prompt->texts().value(0), QStringLiteral("Není vybrán žádný závod pro tisk !"));
    window->races()->view()->selectRow(0);
    // The automatic print's PDF is removed first, so the status must report a file written by this
    // print.
    QFile::remove(QDir(Paths::root() + QStringLiteral("tisk")).filePath(id + QStringLiteral("_TISK5R.pdf")));
    window->printSelected();
    QVERIFY2(window->statusLabel()->text().contains(id + QStringLiteral("_TISK5R.pdf")),
        qPrintable(window->statusLabel()->text()));

    // The column choice selects the module of the templates and of the print.
    auto *columns = window->findChild<QComboBox *>();
    // Column choice index 5 switches the templates to TISK10R. The ini check below expects the
    // same 5.
    columns->setCurrentIndex(5);
    QCOMPARE(window->templates()->module(), QStringLiteral("TISK10R"));
    window->printSelected();
    QVERIFY(QFile::exists(QDir(Paths::root() + QStringLiteral("tisk")).filePath(id + QStringLiteral("_TISK10R.pdf"))));

    // The settings reach lapora.ini with "Uložit Nastavení".
    window->saveSettings();
    IniFile ini(Paths::programIni());
    QVERIFY(ini.load());
    // The default of -1 makes the check fail if the key was never written.
    QCOMPARE(ini.readInt(QStringLiteral("Global"), QStringLiteral("R_Pocet_sloupcu"), -1), 5);

    // Deleting the built-in template is refused.
    window->templates()->view()->selectRow(0);
    m_f.prompt->clear();
    QPushButton *deleteButton = nullptr;
    // The delete button is found by its caption, Smazat. Row 0, selected above, is the built-in
    // template.
    for (QPushButton *b : window->templates()->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Smazat"))
            deleteButton = b;
    QVERIFY(deleteButton && !deleteButton->isEnabled()); // disabled on a built-in
}

void TestUiPrint::historyWindow()
{
    const QString id = driveRace();
    QVERIFY(!id.isEmpty());
    m_f.app->engine().onPrintTimer();
    m_f.prompt->clear();
    // A history window built on the app's print center, outside the main window.
    TF_sezna history(m_f.app->printCenter());
    // It opens on the year and month of the race just driven, and the found count shows that race.
    QCOMPARE(history.year()->value(), 2026);
    QCOMPARE(history.month()->currentIndex(), 5);
    QCOMPARE(history.day()->count(), 31); // " ---" + 30 days of June
    QCOMPARE(history.foundLabel()->text(), QStringLiteral("1"));

    // February of a leap year; a later change of the year keeps the list and goes back to " ---".
    history.year()->setValue(2016);
    // February 2016 has 29 days, so 30 entries. Day 29, chosen next, holds no race.
    history.month()->setCurrentIndex(1);
    QCOMPARE(history.day()->count(), 30);
    history.day()->setCurrentIndex(29);
    QCOMPARE(history.foundLabel()->text(), QStringLiteral("0"));
    history.year()->setValue(2015);
    QCOMPARE(history.day()->currentIndex(), 0);
    // Back to the race's month, where the count is 1 again.
    history.year()->setValue(2026);
    history.month()->setCurrentIndex(5);
    QCOMPARE(history.foundLabel()->text(), QStringLiteral("1"));

    // A search for part of a name, with an apostrophe and a percent sign as plain characters.
    history.search()->setText(QStringLiteral("O'Brien 1"));
    // O'Brien 1 is part of Pat O'Brien 100%.
    history.loadRaceList(TF_sezna::Trigger::Search);
    QCOMPARE(history.foundLabel()->text(), QStringLiteral("1"));
    // 0% matches the end of 100% only if % is taken literally.
    history.search()->setText(QStringLiteral("0%"));
    history.loadRaceList(TF_sezna::Trigger::Search);
    QCOMPARE(history.foundLabel()->text(), QStringLiteral("1"));
    // %% is in no name. As a wildcard it would match every name.
    history.search()->setText(QStringLiteral("%%"));
    history.loadRaceList(TF_sezna::Trigger::Search);
    QCOMPARE(history.foundLabel()->text(), QStringLiteral("0"));
    // Changing the year or month clears the search box.
    history.loadRaceList(TF_sezna::Trigger::YearOrMonth);
    QVERIFY(history.search()->text().isEmpty());

    // Details, fastest lap, names to the clipboard.
    QVERIFY(!history.bestButton()->isEnabled());
    // The best-time button stays off until a race's details are shown.
    history.raceView()->selectRow(0);
    history.showDetails();
    QCOMPARE(history.kartCountLabel()->text(), QStringLiteral("2"));
    // Row 1 is kart 7, the second kart listed.
    QCOMPARE(history.participants()->item(1, 1)->text(), QStringLiteral("Pat O'Brien 100%"));
    QVERIFY(history.bestButton()->isEnabled());
    // Karts 3 and 7 both have 40.000 s second laps, and the message names kart 3.
    history.showBestTime();
    QCOMPARE(m_f.prompt->texts().value(0).section(u'\r', 1), QStringLiteral("měla ho kára číslo: 3 v 2 kole"));
    history.copyNames();
    // Only kart 7 is named, so one driver is copied.
    QCOMPARE(m_f.prompt->texts().value(1), QStringLiteral("Do schránky bylo zkopírováno: 1 jezdců"));
    QCOMPARE(lapora::DriverName::namesFromText(m_f.app->printCenter().nameClipboard()->text()).value(6),
        QStringLiteral("Pat O'Brien 100%"));

    // Drivers renamed after the race: stored, and the program hears of the changed race (the
    // central archive sends it again); a refusal at the question changes nothing.
    QSignalSpy changed(&m_f.app->printCenter(), &PrintCenter::storedRaceChanged);
    // A No at the question stops before the dialog, so no signal is sent.
    m_f.prompt->answer(Prompt::Button::No);
    history.editNames();
    QCOMPARE(changed.size(), 0);
    m_f.prompt->answer(Prompt::Button::Yes);
    // editNames blocks in the dialog's modal loop. This queued call runs inside that loop, renames
    // row 2 (kart 3) and accepts.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<DriverNamesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->table()->item(2, 1)->setText(QStringLiteral("Jan Novák"));
        dialog->accept();
    });
    // No change rows exist before the edit.
    QCOMPARE(history.changes()->rowCount(), 0);
    history.editNames();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), id);
    // The edit is among the race's manual changes.
    QCOMPARE(history.changes()->rowCount(), 1);
    QCOMPARE(history.changes()->item(0, 1)->text(), QStringLiteral("Oprava jména jezdce"));
    QCOMPARE(history.changes()->item(0, 2)->text(), QStringLiteral("3"));
    // The old-name column is empty because kart 3 had no name.
    QCOMPARE(history.changes()->item(0, 4)->text(), QString());
    QCOMPARE(history.changes()->item(0, 5)->text(), QStringLiteral("Jan Novák"));
    RaceArchive::StoredRace stored;
    RaceArchive &archive = m_f.app->store().archive();
    // Read from the table holding the race, the stored names carry kart 3's new name.
    QVERIFY(archive.loadRace(id, archive.monthTableHolding(id), &stored));
    QCOMPARE(lapora::DriverName::namesFromText(stored.driverNames).value(2), QStringLiteral("Jan Novák"));

    // Lap sheets and the export land in the print folder.
    QVERIFY(m_f.app->printCenter().writeLapSheets(id));
    // A sheet is written for each of the two karts, named by two-digit kart number.
    const QDir out(Paths::root() + QStringLiteral("tisk"));
    QVERIFY(out.exists(id + QStringLiteral("_kara03.pdf")));
    QVERIFY(out.exists(id + QStringLiteral("_kara07.pdf")));
    // The export writes both a CSV and a JSON file next to the PDFs.
    QVERIFY(m_f.app->printCenter().exportRace(id));
    QVERIFY(out.exists(id + QStringLiteral(".csv")));
    QVERIFY(out.exists(id + QStringLiteral(".json")));
}

void TestUiPrint::manualChangesInHistoryAndPrint()
{
    // Kart 3's lap 1 is set to 00:39.000 by hand before the race ends.
    const QString id = driveRace(true);
    QVERIFY(!id.isEmpty());
    m_f.app->engine().onPrintTimer();
    m_f.prompt->clear();

    // The race history lists the correction with the race.
    TF_sezna history(m_f.app->printCenter());
    // The only race of the month is listed.
    QCOMPARE(history.foundLabel()->text(), QStringLiteral("1"));
    history.raceView()->selectRow(0);
    history.showDetails();
    QTableWidget *changes = history.changes();
    QCOMPARE(changes->rowCount(), 1);
    QStringList row;
    for (int c = 1; c < changes->columnCount(); ++c)
        row.append(changes->item(0, c)->text());
    // The columns after the timestamp are kind, kart, lap, old time and new time.
    QCOMPARE(row, QStringList({ "Oprava času kola", "3", "1", m_correctedFrom, "00:39.000" }));
    // Both texts have the fixed mm:ss.zzz form, so the text comparison shows that the lap was
    // shortened.
    QVERIFY(m_correctedFrom > QStringLiteral("00:39.000"));
    // Column 0 starts with the short date of the fixture clock.
    QVERIFY(changes->item(0, 0)->text().startsWith(TimeText::shortDate(Clock::now())));
    // Another race's details show none.
    history.raceView()->clearSelection();
    // With no race selected, showDetails empties the changes table.
    history.showDetails();
    QCOMPARE(changes->rowCount(), 0);

    // The print marks the lap and says what the mark means.
    QString error;
    // Builds the print content without printing, so that its rows can be inspected.
    const auto printed = m_f.app->printCenter().printing().prepareRace(id, true, false, true, 0, &error);
    QVERIFY2(printed.has_value(), qPrintable(error));
    const ReportSection &page = printed->sections.first();
    QStringList marked;
    // Collects each cell that ends in the manual mark, prefixed by the first cell of its row.
    for (const QStringList &r : page.rows)
        for (const QString &cell : r)
            if (cell.endsWith(MainPrint::kManualMark))
                marked.append(r.first() + u' ' + cell);
    // Lap 1 of kart 3, and its best-lap time below.
    QCOMPARE(marked, QStringList({ "1 00:39.000*", "Čas v tomto kole 00:39.000*" }));
    // The legend that explains the mark is the first cell of the last row.
    QCOMPARE(page.rows.last().first(), MainPrint::kManualLegend);

    // So do the drivers' lap sheets: kart 3's, not kart 7's.
    QVERIFY(m_f.app->printCenter().writeLapSheets(id));
    // Reading the PDFs needs pdftotext. Without it the test stops here, after the sheets have been
    // written.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the lap sheets' text is not checked");
    auto sheetText = [&](int kart) {
        QProcess p;
        // The - argument makes pdftotext write the text to standard output.
        p.start(pdftotext,
            { Paths::root() + QStringLiteral("tisk/") + LapSheets::sheetFileName(id, kart), QStringLiteral("-") });
        // Waits up to 60 s for the conversion.
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString kart3 = sheetText(3);
    // Kart 3's corrected lap 1 carries the mark on its sheet, and so does the legend.
    QVERIFY2(kart3.contains(QStringLiteral("0:39.000* (1.)")), qPrintable(kart3));
    QVERIFY2(kart3.contains(MainPrint::kManualLegend), qPrintable(kart3));
    const QString kart7 = sheetText(7);
    QVERIFY2(kart7.contains(QStringLiteral("Kára 7")), qPrintable(kart7));
    // Kart 7 had no correction, so its sheet has no mark.
    QVERIFY2(!kart7.contains(MainPrint::kManualMark), qPrintable(kart7));
}

void TestUiPrint::editorRefusesABrokenTemplate()
{
    // The print module's template store, shared with the print center.
    TemplateStore &store = m_f.app->printCenter().printing().templates();
    const TemplateStore::Row builtin = store.list(QStringLiteral("TISK5R")).first();
    // A copy named Moje of the first TISK5R template, looked up again by the counter the copy
    // returns.
    const int counter = store.copy(builtin.counter, QStringLiteral("Moje"), Clock::now());
    const TemplateStore::Row mine = *store.byCounter(counter);
    ReportSection sample;
    // A sample section with 20 parameters, one field Sloupec_0 and one row, for the editor to
    // render.
    sample.parameters = QStringList(20, QStringLiteral("x"));
    sample.fields = { QStringLiteral("Sloupec_0") };
    sample.addRow({ QStringLiteral("1") });
    TemplateEditor editor(store, mine, { sample });
    auto *text = editor.findChild<QPlainTextEdit *>();
    // x2=zz is not a number, which makes the added line broken.
    text->setPlainText(mine.text + QStringLiteral("\nline x1=0 y1=0 x2=zz y2=0\n"));
    QVERIFY(!editor.save());
    const int line = int(mine.text.count(u'\n')) + 2;
    QVERIFY2(editor.errorText().startsWith(QStringLiteral("Řádek %1: ").arg(line)), qPrintable(editor.errorText()));
    // The same error text reached the prompt.
    QVERIFY(m_f.prompt->texts().last().contains(editor.errorText()));
    // A refused save leaves the stored text as it was.
    QCOMPARE(store.byCounter(counter)->text, mine.text);

    // A comment line is accepted and saved.
    text->setPlainText(mine.text + QStringLiteral("\n# upraveno\n"));
    QVERIFY(editor.save());
    QVERIFY(editor.errorText().isEmpty());
    QVERIFY(store.byCounter(counter)->text.endsWith(QStringLiteral("# upraveno\n")));
}

// The preview shows the document as it prints: every page of karts, each sheet counted in
// "Stránka: n / m", so that the preview and the PDF agree.
void TestUiPrint::previewShowsEveryPageOfThePrint()
{
    // 8 karts at 5 columns: two pages of karts.
    RaceState race = StoreFixture::race(Clock::now() - hms(0, 30, 0), 4);
    RaceData data;
    for (int kart = 1; kart <= 8; ++kart)
        StoreFixture::drive(data, kart, 6);
    RaceArchive &archive = m_f.app->store().archive();
    SaveRaceExtras extras;
    extras.savedAt = Clock::now();
    QString error;
    // Stored directly in the month table of its start time.
    QVERIFY2(archive.saveRace(TableNames::monthTableName(race.StartTime), race, data, {}, extras, nullptr, &error),
        qPrintable(error));

    const auto printed = m_f.app->printCenter().printing().prepareRace(race.RaceId, true, false, true, 0, &error);
    QVERIFY2(printed, qPrintable(error));
    // The page count as the renderer lays the pages out.
    const int pages = ReportRenderer(printed->report, printed->sections).pageCount();
    QCOMPARE(pages, 2);

    int previewPages = -1;
    // printRace opens a modal preview. This queued call runs inside that preview's loop: it makes
    // the preview lay out, counts its pages and rejects the dialog so that printRace returns.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        // A failing QVERIFY here leaves only the lambda. previewPages then stays -1 and the
        // comparison below fails.
        QVERIFY(dialog);
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        QVERIFY(preview);
        preview->updatePreview();
        previewPages = preview->pageCount();
        dialog->reject();
    });
    // This call opens the preview dialog that the queued lambda inspects.
    m_f.app->printCenter().printRace(race.RaceId, true, false, false);
    QCOMPARE(previewPages, pages);
}

QTEST_MAIN(TestUiPrint)
#include "tst_ui_print.moc"
