/*
 * Exercises the print templates end to end with Qt Test: built-in templates installed as defaults,
 * the copy, rename, delete and import commands with their refusals and questions, broken
 * templates, the race-page QR code, and golden PDFs checked by page count and text. Each test
 * builds its own PrintFixture, so every test starts from a fresh data root holding one stored race
 * and the installed built-ins. ScriptedPrompt is given the answers to the questions, and the tests
 * read back the texts and captions that were shown. The PDF checks run pdftotext or pdftoppm and
 * are skipped when the tool is not installed.
 */
#include "store/storefixture.h"

#include "common/drivername.h"
#include "common/inifile.h"
#include "print/builtintemplates.h"
#include "print/lapsheets.h"
#include "print/mainprint.h"
#include "print/raceprint.h"
#include "print/templatecommands.h"
#include "report/reportrenderer.h"
#include "settings/programsettingsstore.h"
#include "store/storeservices.h"
#include "support/qrsample.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;
using Row = TemplateStore::Row;

namespace {

// A data root with the archive open, one stored race of 12 karts × 30 laps with PIT visits, and
// the built-in templates installed.
struct PrintFixture : StoreFixture {
    // The start time and the 7 come back in the expected print texts as race id 0703151230 and
    // race number 7.
    RaceState race = StoreFixture::race(StoreFixture::at(2007, 3, 15, 12, 30), 7);
    // Held by pointer because RacePrint can only be built once the race is saved and the paths are
    // filled in.
    std::unique_ptr<RacePrint> print;

    PrintFixture()
    {
        RaceData data;
        // Twelve karts of 30 laps each; the golden page counts in goldenPdfs_data depend on
        // exactly these numbers.
        for (int kart = 1; kart <= 12; ++kart)
            drive(data, kart, 30);
        // The name with diacritics tests UTF-8 all the way to the PDF: the result list shows it in
        // full, and the main print header shows it shortened to "Adam Ryš/1".
        data.DriverName[1] = QStringLiteral("Adam Ryšavý");
        data.DriverName[7] = QStringLiteral("Bohumila");
        QList<PitEvent> pits;
        // Karts 2 and 7 each get one visit, stored as a pair: an "in" row and an "out" row.
        for (int kart : { 2, 7 }) {
            PitEvent in;
            in.kart = kart;
            in.direction = QStringLiteral("in");
            in.visitNumber = 1;
            // The seconds field is the kart number, so kart 2 enters at 12:35:02. With the exit at
            // 12:35:40 this gives the 0:38.000 stay that the PIT1 golden row expects.
            in.entryTime = at(2007, 3, 15, 12, 35, kart);
            in.status = QStringLiteral("ok");
            in.ramp = 2;
            PitEvent out = in;
            out.direction = QStringLiteral("out");
            // The out row keeps the visit number and kart but clears the entry time; it carries
            // only the exit time.
            out.entryTime = 0;
            out.exitTime = at(2007, 3, 15, 12, 35, 40);
            out.ramp = 3;
            pits << in << out;
        }
        SaveRaceExtras extras;
        extras.savedAt = clock.now();
        QString error;
        // Saved under "data0703", the same name later passed to loadRace. Without the stored race
        // no test can run, so a failure aborts with qFatal.
        if (!archive->saveRace(QStringLiteral("data0703"), race, data, pits, extras, nullptr, &error))
            qFatal("print fixture: %s", qPrintable(error));
        // Every path lies inside the fixture's data root. goldenPdfs checks output against "tisk",
        // and ptsFiles lists "pts".
        RacePrint::Paths paths;
        paths.programIni = dir.filePath(QStringLiteral("ini/lapora.ini"));
        paths.windowsIni = dir.filePath(QStringLiteral("ini/okna.ini"));
        paths.trackIni = dir.filePath(QStringLiteral("ini/lapora_trate.ini"));
        paths.pts = dir.filePath(QStringLiteral("pts"));
        paths.output = dir.filePath(QStringLiteral("tisk"));
        // Only the ini folder is made here; the tests later write lapora.ini into it through
        // ProgramSettingsStore and IniFile.
        QDir().mkpath(dir.filePath(QStringLiteral("ini")));
        print = std::make_unique<RacePrint>(*archive, paths);
        // Every test expects one built-in row per module, so a failed installation aborts the
        // fixture.
        if (!print->installBuiltins(clock.now(), &error))
            qFatal("print fixture: %s", qPrintable(error));
    }

    TemplateStore &store() { return print->templates(); }
    // Returns the first row of the module with exactly that name, matching case and spaces. A
    // missing name aborts, so callers never get an empty Row.
    Row row(const QString &module, const QString &name)
    {
        for (const Row &r : store().list(module))
            if (r.name == name)
                return r;
        qFatal("no template %s", qPrintable(name));
    }
    // Lists the files left in the pts folder; the tests use it to show that preparing a print
    // leaves no temporary template file behind.
    QStringList ptsFiles() const { return QDir(dir.filePath(QStringLiteral("pts"))).entryList(QDir::Files); }
};

// The text of every page of a PDF, by pdftotext.
QStringList pdfPages(const QString &path)
{
    QProcess p;
    // With "-layout" the columns keep their places, and "-" sends the text to standard output
    // instead of a file.
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
        { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // A run that takes more than 60 s gives no pages, which then fails the page-count comparison.
    if (!p.waitForFinished(60000))
        return {};
    // pdftotext ends every page with a form feed, so splitting on it gives one piece per page plus
    // an empty piece at the end, which is dropped below.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class TestPrintTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // For every built-in module there is exactly one row: built-in, default, named as in
    // BuiltinTemplates, with text that ReportTemplate parses.
    void builtinsInstalledOnceAsDefaults()
    {
        PrintFixture f;
        for (const BuiltinTemplates::Builtin &b : BuiltinTemplates::all()) {
            const QList<Row> rows = f.store().list(b.module);
            QCOMPARE(rows.size(), 1);
            QVERIFY(rows.first().builtIn);
            QVERIFY(rows.first().isDefault);
            QCOMPARE(rows.first().name, b.name);
            QString error;
            QVERIFY2(ReportTemplate::parse(b.text, &error), qPrintable(b.module + u' ' + error));
        }
        // A second installation of the same text writes nothing.
        const BuiltinTemplates::Builtin b5 = BuiltinTemplates::mainPrint(5);
        // Starts as true so the check below proves the call itself set it to false.
        bool installed = true;
        QVERIFY(
            f.store().installBuiltinTemplate(b5.module, b5.name, b5.text, b5.description, f.clock.now(), &installed));
        QVERIFY(!installed);
    }

    void newBuiltinReplacesOnlyTheBuiltinRow()
    {
        PrintFixture f;
        ScriptedPrompt prompt;
        const Row builtin = f.row(QStringLiteral("TISK5R"), QStringLiteral("VZOR Tisk na 5 Sloupců"));
        QString proposed;
        // The callback sees the proposed name "kopie " plus the original name and replaces it with
        // "Moje"; returning true accepts that name.
        QVERIFY(TemplateCommands::copy(
            f.store(), { builtin },
            [&](QString &name) -> bool {
                proposed = name;
                name = QStringLiteral("Moje");
                return true;
            },
            f.clock.now()));
        QCOMPARE(proposed, QStringLiteral("kopie VZOR Tisk na 5 Sloupců"));
        const Row mine = f.row(QStringLiteral("TISK5R"), QStringLiteral("Moje"));
        QVERIFY(!mine.builtIn && !mine.isDefault);
        QCOMPARE(mine.text, builtin.text);

        // A newer program's text replaces the built-in row; the copy and the default stay.
        bool installed = false;
        // The text differs from the stored one by an extra comment line, which is what counts as a
        // newer built-in.
        QVERIFY(f.store().installBuiltinTemplate(QStringLiteral("TISK5R"), builtin.name,
            builtin.text + QStringLiteral("# nový\n"), builtin.description, f.clock.now(), &installed));
        QVERIFY(installed);
        const QList<Row> rows = f.store().list(QStringLiteral("TISK5R"));
        QCOMPARE(rows.size(), 2);
        // The copy keeps its counter, so it was left alone and not rewritten.
        QCOMPARE(f.row(QStringLiteral("TISK5R"), QStringLiteral("Moje")).counter, mine.counter);
        const Row replaced = f.row(QStringLiteral("TISK5R"), builtin.name);
        QVERIFY(replaced.isDefault && replaced.builtIn);
        QVERIFY(replaced.text.endsWith(QStringLiteral("# nový\n")));

        // With the copy as the default, a replaced built-in is not made the default again.
        QVERIFY(TemplateCommands::setDefault(f.store(), { f.row(QStringLiteral("TISK5R"), QStringLiteral("Moje")) }));
        // The original text now differs from the stored one again, so this is another replacement;
        // the default must stay on "Moje".
        QVERIFY(f.store().installBuiltinTemplate(
            QStringLiteral("TISK5R"), builtin.name, builtin.text, builtin.description, f.clock.now(), &installed));
        QCOMPARE(f.store().defaultOf(QStringLiteral("TISK5R"))->name, QStringLiteral("Moje"));
    }

    void managementRefusals_data()
    {
        QTest::addColumn<int>("which"); // 0 built-in, 1 default copy, 2 plain copy, 3 two rows, 4 none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("deleted");
        // Each row gives the exact prompt text and caption to expect and whether the row is gone
        // afterwards. The strings are compared character by character.
        QTest::newRow("built-in") << 0 << QStringLiteral("Vzorovou předlohu nelze smazat!")
                                  << QStringLiteral("Nelze Smazat.") << false;
        QTest::newRow("default") << 1
                                 << QStringLiteral(
                                        "Pozor tato předloha je výchozí pro tisk. Než ji budete moci smazat, "
                                        "musíte označit nějakou jinou předlohu jako výchozí pro tisk!")
                                 << QStringLiteral("Nelze smazat.") << false;
        QTest::newRow("confirmed") << 2
                                   << QStringLiteral(
                                          "Opravdu si přejete smazat označenu tiskovou předlohu s názvem: B ? "
                                          "Jedná se o nevratnou operaci!")
                                   << QStringLiteral("Oravdu smazat ?") << true;
        QTest::newRow("two rows") << 3 << QStringLiteral("Můžete označit maximálně jednu předlohu!")
                                  << QStringLiteral("Pozor") << false;
        QTest::newRow("none") << 4
                              << QStringLiteral("Označte prosím v tabulce předlohu, kterou chcete nevratně smazat!")
                              << QStringLiteral("Není nic označeno.") << false;
    }

    void managementRefusals()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(bool, deleted);
        PrintFixture f;
        ScriptedPrompt prompt;
        const QString m = QStringLiteral("VYSL1");
        // Right after the fixture is built, the module's only row is the built-in.
        const Row builtin = f.store().list(m).first();
        f.store().copy(builtin.counter, QStringLiteral("A"), f.clock.now());
        f.store().copy(builtin.counter, QStringLiteral("B"), f.clock.now());
        // Gives the state built-in, A (default), B, which is 3 rows. A deletion leaves 2.
        QVERIFY(f.store().setDefault(f.row(m, QStringLiteral("A")).counter));
        // Indexed by "which": 0 the built-in, 1 the default A, 2 the plain B, 3 both copies, 4
        // nothing selected.
        const QList<QList<Row>> selections { { f.row(m, builtin.name) }, { f.row(m, QStringLiteral("A")) },
            { f.row(m, QStringLiteral("B")) }, { f.row(m, QStringLiteral("A")), f.row(m, QStringLiteral("B")) }, {} };
        // The Yes answer is only used by the "confirmed" row; the other rows show just a message.
        prompt.answer(Prompt::Button::Yes);
        QCOMPARE(TemplateCommands::remove(f.store(), selections.at(which)), deleted);
        QCOMPARE(prompt.texts().value(0), text);
        QCOMPARE(prompt.captions().value(0), caption);
        QCOMPARE(f.store().list(m).size(), deleted ? 2 : 3);
        // Answering No keeps the template.
        if (which == 2) {
            // With B gone, C brings the count back to 3, so answering No must keep it at 3.
            f.store().copy(builtin.counter, QStringLiteral("C"), f.clock.now());
            prompt.answer(Prompt::Button::No);
            QVERIFY(!TemplateCommands::remove(f.store(), { f.row(m, QStringLiteral("C")) }));
            QCOMPARE(f.store().list(m).size(), 3);
        }
    }

    void duplicateNamesAreAskedAgain()
    {
        PrintFixture f;
        ScriptedPrompt prompt;
        const QString m = QStringLiteral("PIT1");
        const Row builtin = f.store().list(m).first();
        // The apostrophe in the name checks that such names are stored and found again.
        f.store().copy(builtin.counter, QStringLiteral("Hala O'Neill"), f.clock.now());
        QStringList offered { QStringLiteral("Hala O'Neill"), QStringLiteral("  Nová  ") };
        QStringList proposals;
        // The first name offered already exists, so the command reports it and asks again. Both
        // times the proposal is the current name. The second answer, "  Nová  ", is found
        // afterwards as "Nová", so the spaces are trimmed.
        QVERIFY(TemplateCommands::rename(f.store(), { f.row(m, QStringLiteral("Hala O'Neill")) }, [&](QString &name) {
            proposals.append(name);
            name = offered.takeFirst();
            return true;
        }));
        QCOMPARE(proposals, (QStringList { "Hala O'Neill", "Hala O'Neill" }));
        QCOMPARE(prompt.texts(),
            QStringList { QStringLiteral("Zvolený název předlohy už existuje, použijte prosím jiný!") });
        QCOMPARE(f.row(m, QStringLiteral("Nová")).builtIn, false);
        // Cancelling changes nothing.
        QVERIFY(!TemplateCommands::copy(
            f.store(), { f.row(m, QStringLiteral("Nová")) }, [](QString &) { return false; }, f.clock.now()));
        QCOMPARE(f.store().list(m).size(), 2);
    }

    void importChecksTheTemplate()
    {
        PrintFixture f;
        ScriptedPrompt prompt;
        const QString m = QStringLiteral("VYSL2");
        const Row builtin = f.store().list(m).first();
        const Row copy = *f.store().byCounter(f.store().copy(builtin.counter, QStringLiteral("K"), f.clock.now()));
        const QString good = f.dir.filePath(QStringLiteral("dobra"));
        // The target is given without an extension, and ".pts" is added to the file name.
        QVERIFY(TemplateCommands::exportTo(copy, good));
        QVERIFY(QFile::exists(good + QStringLiteral(".pts")));
        // The export name is the module and the template name joined by an underscore.
        QCOMPARE(TemplateCommands::exportName(copy), QStringLiteral("VYSL2_K"));

        const QString bad = f.dir.filePath(QStringLiteral("spatna.pts"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("page size=A4\nband detail height=5\ntext x=0 y=0 w=10 h=5 text=\"{X}\"\n");
        file.close();
        prompt.answer(Prompt::Button::Yes);
        QVERIFY(!TemplateCommands::importFrom(f.store(), { copy }, bad, f.clock.now()));
        QVERIFY2(prompt.texts().last().contains(QStringLiteral("Řádek 3: neznámá položka „{X}“")),
            qPrintable(prompt.texts().last()));
        QCOMPARE(f.store().byCounter(copy.counter)->text, copy.text);

        // A built-in is never replaced.
        prompt.clear();
        QVERIFY(!TemplateCommands::importFrom(f.store(), { builtin }, good + QStringLiteral(".pts"), f.clock.now()));
        QCOMPARE(
            prompt.texts(), QStringList { QStringLiteral("Vzorovou předlohu nelze měnit, ani nahradit importem!") });

        prompt.clear();
        prompt.answer(Prompt::Button::Yes);
        QVERIFY(TemplateCommands::importFrom(f.store(), { copy }, good + QStringLiteral(".pts"), f.clock.now()));
        // The success message names only the file, not the folder it came from.
        QCOMPARE(prompt.texts().last(), QStringLiteral("Import předlohy ze souboru: dobra.pts proběhl v pořádku"));
        QCOMPARE(prompt.captions().last(), QStringLiteral("Import OK"));
    }

    void brokenTemplateIsRefusedAndNoFileIsLeft()
    {
        PrintFixture f;
        ScriptedPrompt prompt;
        const Row builtin = f.store().list(QStringLiteral("TISK5R")).first();
        const int counter = f.store().copy(builtin.counter, QStringLiteral("Rozbitá"), f.clock.now());
        QVERIFY(f.store().replaceText(counter, QStringLiteral("band detail height=5\nbogus\n"), f.clock.now()));
        QString error;
        // The copy's counter selects this template; the other calls in these tests pass 0.
        QVERIFY(!f.print->prepareRace(f.race.RaceId, true, false, true, counter, &error));
        QVERIFY2(prompt.texts().value(0).contains(QStringLiteral("Řádek 2: neznámý příkaz „bogus“")),
            qPrintable(prompt.texts().value(0)));
        QCOMPARE(prompt.captions().value(0), QStringLiteral("Chybná předloha"));
        QCOMPARE(f.ptsFiles(), QStringList());
        // A good print leaves no temporary file either; a race that is not stored says so.
        QVERIFY(f.print->prepareRace(f.race.RaceId, true, false, true, 0, &error));
        QCOMPARE(f.ptsFiles(), QStringList());
        // This id has no stored race, so preparing fails and the error says why. Even then no
        // template file is left behind.
        QVERIFY(!f.print->prepareRace(QStringLiteral("0703151111"), true, false, true, 0, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(f.ptsFiles(), QStringList());
    }

    // With the results site's address set (and races going to the central archive under a track
    // code), the result print, the result list and every lap sheet carry the QR code and the
    // short address of the race's page; without it they carry nothing, not even room.
    void printsCarryTheRacePage_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("url"); // empty: no code expected
        // The expected address is the site, then "zavod", then the track code with its spaces
        // trimmed, then the race id.
        QTest::newRow("set") << true << QStringLiteral("https://vysledky.example.cz/")
                             << QStringLiteral("https://vysledky.example.cz/zavod/BRNO_1/0703151230");
        // Without the central archive there is no address, even though the site is set.
        QTest::newRow("not uploaded") << false << QStringLiteral("https://vysledky.example.cz") << QString();
        QTest::newRow("no address") << true << QString() << QString();
        // A value without a scheme counts as no address.
        QTest::newRow("not an address") << true << QStringLiteral("vysledky.example.cz") << QString();
    }

    void printsCarryTheRacePage()
    {
        QFETCH(bool, central);
        QFETCH(QString, site);
        QFETCH(QString, url);
        PrintFixture f;
        ProgramSettings settings;
        settings.central.ch_central = central;
        settings.central.ed_track_code = QStringLiteral(" BRNO_1 ");
        settings.central.ed_portal_url = site;
        QVERIFY(ProgramSettingsStore::write(f.print->paths().programIni, settings, ProgramSettingsPart::Central).ok);
        const QString shortText = url.mid(int(QStringLiteral("https://").size()));
        const RacePageAddress page = f.print->racePage(f.race.RaceId);
        QCOMPARE(page.url, url);
        QCOMPARE(page.shortText, shortText);

        QString error;
        QList<RacePrint::Prepared> prints;
        // The main print is made both without and with the twenty flag, which goldenPdfs uses for
        // TISK20R.
        for (bool twenty : { false, true }) {
            auto prepared = f.print->prepareRace(f.race.RaceId, true, twenty, true, 0, &error);
            QVERIFY2(prepared, qPrintable(error));
            prints.append(*prepared);
        }
        for (auto ranking : { ResultList::Ranking::BestLap, ResultList::Ranking::LapsAndTime }) {
            auto prepared = f.print->prepareResultList(f.race.RaceId, ranking, 0, &error);
            QVERIFY2(prepared, qPrintable(error));
            prints.append(*prepared);
        }
        for (const RacePrint::Prepared &p : prints) {
            // Rendering collects the QR texts and the page text from every page of each prepared
            // print.
            const ReportRenderer r(p.report, p.sections);
            QStringList codes, texts;
            for (int page = 0; page < r.pageCount(); ++page) {
                codes += r.pageQrTexts(page);
                texts += r.pageTexts(page);
            }
            if (url.isEmpty()) {
                QVERIFY2(codes.isEmpty(), qPrintable(p.module));
            } else {
                // The main print's summary closes every page of karts.
                QCOMPARE(codes, QStringList(p.sections.size(), url));
                QVERIFY2(texts.contains(shortText), qPrintable(p.module));
            }
        }
        // The result list of twelve karts stays one page with or without the code.
        QCOMPARE(ReportRenderer(prints.last().report, prints.last().sections).pageCount(), 1);

        // A lap sheet as the driver gets it: the PDF, rasterised, shows the code of the page.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        RaceArchive::StoredRace race;
        QVERIFY(f.archive->loadRace(f.race.RaceId, QStringLiteral("data0703"), &race));
        QTemporaryDir out;
        QStringList written;
        // The race-page address is passed straight to the sheets; one PDF is written per kart, so
        // 12.
        QVERIFY2(LapSheets::writeSheets(race, out.path(), &written, &error, page), qPrintable(error));
        QCOMPARE(written.size(), 12);
        QProcess p;
        // Rasterises only page 1 of the first sheet, at 200 dpi, to "sheet.png".
        p.start(pdftoppm,
            { QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                written.first(), out.filePath(QStringLiteral("sheet")) });
        QVERIFY(p.waitForFinished(60000));
        const QImage image(out.filePath(QStringLiteral("sheet.png")));
        QVERIFY(!image.isNull());
        // Pixels per millimetre at 200 dpi, about 7.87. The box therefore starts near x 1299 px
        // and y 394 px and is about 236 px wide.
        const double k = 200 / 25.4;
        // Beside the chart: 30 mm at the right edge of the 180 mm body that starts 15 mm in, 50 mm down.
        const QRectF box(165 * k, 50 * k, 30 * k, 30 * k);
        // With no address, "-" is encoded as a code that must not be in the box, so at least one
        // mismatch shows the area holds no such code.
        const QrCode code = QrCode::encode(url.isEmpty() ? QStringLiteral("-") : url);
        const int wrong = qrMismatches(image, ReportRenderer::qrArea(box, code.size()), code);
        if (url.isEmpty())
            QVERIFY(wrong > 0);
        else
            QCOMPARE(wrong, 0);
    }

    void goldenPdfs_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("texts");
        // Header texts shared by every main print: the race facts, the shortened kart 1 name, and
        // lap and distance values that follow from the fixture's laps.
        const QStringList header { "Motokáry", "Závod číslo:", "Datum závodu:", "15.3.2007", "Trať:", "Hala",
            "Počet kár v závodě:", "Délka 1 kola:", "350 m", "Start závodu:", "12:30:00", "Konec závodu:", "12:40:02",
            "Doba trvání závodu:", "0:12:00", "Jezdec/Kára", "Adam Ryš/1", "00:30.002", "Nejrychlejší kolo",
            "Čas v tomto kole", "Rychlost (km/h)", "Celková dráha (km)", "10,50" };
        // 12 karts × 30 laps: pages of karts, each one sheet in portrait and on A3, two in A4 landscape.
        const QList<std::pair<int, int>> mainPages { { 5, 3 }, { 6, 2 }, { 7, 2 }, { 8, 2 }, { 9, 2 }, { 10, 4 },
            { 11, 4 }, { 12, 2 }, { 13, 2 }, { 14, 2 }, { 15, 1 }, { 20, 1 } };
        // "Stránka:" counts the sheets of the document, also where a page of karts takes two.
        for (const auto &[n, pages] : mainPages)
            QTest::newRow(qPrintable(MainPrint::module(n)))
                << MainPrint::module(n) << pages << (QStringList(header) << QStringLiteral("Bohumila/7"));
        // The result-list texts include the full name of kart 1 and one lap time from the fixture.
        const QStringList list { "Výsledková listina", "Podle:", "Číslo závodu:", "7    (0703151230)", "Pořadí", "Kára",
            "Jméno", "Kola", "Poslední", "Nejlepší", "Ztráta", "Součet", "Adam Ryšavý", "0:30.031" };
        QTest::newRow("VYSL1") << QStringLiteral("VYSL1") << 1
                               << (QStringList(list) << QStringLiteral("Podle rozdílu času v nejrychlejším kole"));
        QTest::newRow("VYSL2") << QStringLiteral("VYSL2") << 1
                               << (QStringList(list) << QStringLiteral("Podle rozdílu kol a času v celém závodě"));
        // The PIT times are those of kart 2's visit set up in the fixture.
        QTest::newRow("PIT1") << QStringLiteral("PIT1") << 1
                              << QStringList { "PIT Stop", "Číslo závodu:", "7 (0703151230)",
                                     "Datum závodu:", "15.3.2007", "Start závodu:", "duplex", "Bohumila (7)", "Vjezd",
                                     "Výjezd", "Doba v PIT", "12:35:02", "12:35:40", "0:38.000",
                                     "Celkem v PIT:", "Počet PIT:" };
        QTest::newRow("ZMENY") << QStringLiteral("ZMENY") << 1
                               << QStringList { "Poslední změny", "Verze", "Změna", "3.59" };
    }

    void goldenPdfs()
    {
        QFETCH(QString, module);
        QFETCH(int, pages);
        QFETCH(QStringList, texts);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        PrintFixture f;
        ScriptedPrompt prompt;
        QString error;
        std::optional<RacePrint::Prepared> prepared;
        if (module.startsWith(QLatin1String("TISK"))) {
            // "TISK12R": mid(4) gives "12R", chopped(1) gives "12", and toInt gives 12.
            const int n = module.mid(4).chopped(1).toInt();
            if (n <= 14) {
                IniFile ini(f.print->paths().programIni);
                // The setting stores the columns minus 5, so 5 columns write 0 and 14 write 9.
                // reloadSettings makes RacePrint read it before preparing.
                ini.writeInt(QStringLiteral("Global"), QStringLiteral("R_Pocet_sloupcu"), n - 5);
                QVERIFY(ini.save());
                f.print->reloadSettings();
                prepared = f.print->prepareRace(f.race.RaceId, true, false, true, 0, &error);
            } else if (n == 20) {
                prepared = f.print->prepareRace(f.race.RaceId, true, true, true, 0, &error);
            } else {
                // 15 columns: installed, not offered by the column choice.
                prepared = RacePrint::Prepared();
                prepared->report = *f.print->loadTemplate(module, 0);
                MainPrint::Request request;
                request.columns = 15;
                request.raceId = f.race.RaceId;
                RaceArchive::StoredRace race;
                QVERIFY(f.archive->loadRace(f.race.RaceId, QStringLiteral("data0703"), &race));
                prepared->sections = MainPrint::build(race, f.print->settings(), request);
                prepared->fileName = f.race.RaceId + QStringLiteral("_TISK15R.pdf");
            }
        } else if (module.startsWith(QLatin1String("VYSL"))) {
            prepared = f.print->prepareResultList(f.race.RaceId,
                module == QLatin1String("VYSL1") ? ResultList::Ranking::BestLap : ResultList::Ranking::LapsAndTime, 0,
                &error);
        } else if (module == QLatin1String("PIT1")) {
            prepared = f.print->preparePit(f.race.RaceId, 0, &error);
        } else {
            prepared = f.print->prepareChanges();
        }
        // On failure the message shows both the error and anything the prompt showed.
        QVERIFY2(prepared, qPrintable(error + prompt.texts().join(u'\n')));
        const QString path = f.print->writePdf(*prepared, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        // The PDF must be written into the fixture's "tisk" output folder.
        QVERIFY(path.startsWith(f.dir.filePath(QStringLiteral("tisk/"))));
        const QStringList text = pdfPages(path);
        QCOMPARE(text.size(), pages);
        const QString all = text.join(QChar(u'\f'));
        for (const QString &expected : texts)
            QVERIFY2(all.contains(expected),
                qPrintable(module + QStringLiteral(": no „") + expected + QStringLiteral("“ in\n") + all));
        // The last page carries the "list N / N" footer with N equal to the number of sheets.
        QVERIFY2(text.last().contains(QStringLiteral("list %1 / %1").arg(pages)), qPrintable(text.last()));
        if (module.startsWith(QLatin1String("TISK")))
            for (int page = 0; page < pages; ++page)
                QVERIFY2(text.at(page).contains(QStringLiteral("Stránka: %1 / %2").arg(page + 1).arg(pages)),
                    qPrintable(text.at(page)));
        // A successful print shows no message at all.
        QCOMPARE(prompt.texts(), QStringList());
    }
};

QTEST_MAIN(TestPrintTemplates)
#include "tst_printtemplates.moc"
