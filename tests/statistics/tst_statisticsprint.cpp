/*
 * Tests printing of statistics: the built-in templates of the four statistics modules, and the
 * data section built from a report. It also covers PDFs written through RacePrint, the choice
 * between a selected and a default template, and the output names. StatisticsPrintFixture extends
 * StoreFixture with a fixed clock, fills data2605 with four races, sets up RacePrint paths under
 * the temporary directory and installs the templates once. Each test runs StatisticsRun::runAll
 * first and then hands the report to StatisticsPrint. PDFs are read back with pdftotext, and that
 * test is skipped when the tool is absent.
 */
#include "store/storefixture.h"

#include "print/raceprint.h"
#include "print/statisticstemplates.h"
#include "print/templatecommands.h"
#include "report/reportrenderer.h"
#include "statistics/statisticsprint.h"
#include "store/sqlvalues.h"
#include "store/storedatabase.h"
#include "store/tablelayouts.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace lapora;
using Request = StatisticsRun::Request;

namespace {

// A month of a small track in data2605, the print templates installed:
//   14.5.2026  10:00  Kč 150, 300 m, karts 1-3 with laps 0..7
//              11:00  Kč 200, 250 m, karts 1-2 with laps 0..3 (no ride at a minimum of 5)
//              12:00  EUR 10, 300 m, kart 5 with laps 0..6
//   15.5.2026  10:00  Kč 150, 300 m, karts 1-50 with laps 0..5 (fills more than one page)
// Kart k drives every lap in 30 s + k × 10 ms.
struct StatisticsPrintFixture : StoreFixture {
    // Created only after the ini folder exists; it works on the fixture's archive and paths.
    std::unique_ptr<RacePrint> print;

    // The clock stands at 20.5.2026 18:45:10, which every section and PDF shows as the print date.
    StatisticsPrintFixture()
        : StoreFixture(at(2026, 5, 20, 18, 45, 10))
    {
        QString error;
        if (!archive->createRaceTable(QStringLiteral("data2605"), &error))
            qFatal("statistics print fixture: %s", qPrintable(error));
        // Karts 1..3 with 8 rows each make one ride apiece at a minimum of 5; race 2's 4 rows add
        // laps but no ride, and kart 5's 7 rows in race 3 make a ride.
        add(QStringLiteral("2605141000"), QStringLiteral("2026-05-14"), 300, 150, QStringLiteral("Kč"), 1, 3, 8);
        add(QStringLiteral("2605141100"), QStringLiteral("2026-05-14"), 250, 200, QStringLiteral("Kč"), 1, 2, 4);
        add(QStringLiteral("2605141200"), QStringLiteral("2026-05-14"), 300, 10, QStringLiteral("EUR"), 5, 5, 7);
        // Fifty karts with one ride each are what push the monthly table onto a second page.
        add(QStringLiteral("2605151000"), QStringLiteral("2026-05-15"), 300, 150, QStringLiteral("Kč"), 1, 50, 6);
        // All print files live in the fixture's directory: ini files, temporary templates under
        // pts, finished PDFs under tisk.
        RacePrint::Paths paths;
        paths.programIni = dir.filePath(QStringLiteral("ini/lapora.ini"));
        paths.windowsIni = dir.filePath(QStringLiteral("ini/okna.ini"));
        paths.trackIni = dir.filePath(QStringLiteral("ini/lapora_trate.ini"));
        paths.pts = dir.filePath(QStringLiteral("pts"));
        paths.output = dir.filePath(QStringLiteral("tisk"));
        QDir().mkpath(dir.filePath(QStringLiteral("ini")));
        print = std::make_unique<RacePrint>(*archive, paths);
        // Installing the templates is part of the fixture, so every test starts with the four
        // samples present.
        if (!StatisticsPrint::installTemplates(print->templates(), clock.now(), &error))
            qFatal("statistics print fixture: %s", qPrintable(error));
    }

    // Writes rows identical rows; karts firstKart..lastKart get a time in each row and all other
    // karts 0, so each listed kart drives rows laps.
    void add(const QString &id, const QString &date, int lapLength, double price, const QString &currency,
        int firstKart, int lastKart, int rows)
    {
        QStringList columns { "Cislo", "Posloupnost", "Datum", "Delkakola", "Placeno", "Ulozil" };
        for (int k = 1; k <= 99; ++k)
            columns.append(TableLayouts::lapColumn(k));
        const QString sql = QStringLiteral("INSERT INTO data2605 (") + columns.join(u',') + QStringLiteral(") VALUES (")
            + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
        for (int i = 0; i < rows; ++i) {
            QVariantList values { id, 1, date, lapLength, SqlValues::moneyUnits(price), currency };
            for (int k = 1; k <= 99; ++k)
                values.append(SqlValues::time(k >= firstKart && k <= lastKart ? 30000 + k * 10 : 0));
            QString error;
            if (!archive->database().exec(sql, values, &error))
                qFatal("insert: %s", qPrintable(error));
        }
    }

    // Empty whenever no temporary template file was left behind.
    QStringList ptsFiles() const { return QDir(dir.filePath(QStringLiteral("pts"))).entryList(QDir::Files); }
};

// Sets the day and the month together, so one request serves every type, and the type alone picks
// daily or monthly figures.
Request requestOf(StatisticType type, int minimum = 5)
{
    Request r;
    r.type = type;
    r.day = QDate(2026, 5, 14);
    r.year = 2026;
    r.month = 5;
    r.minimumLaps = minimum;
    return r;
}

// The text of every page of a PDF, by pdftotext.
QStringList pdfPages(const QString &path)
{
    // -layout keeps the columns of a line together, and "-" sends the text to standard output.
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
        { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // A run that does not end within a minute gives no pages, so the page count check fails rather
    // than hanging.
    if (!p.waitForFinished(60000))
        return {};
    // pdftotext ends each page with a form feed, which leaves an empty piece after the last page;
    // that piece is removed.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class TestStatisticsPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samplesInstalledOnceAsDefaults();
    void sectionCarriesParametersAndData_data();
    void sectionCarriesParametersAndData();
    void goldenPdfs_data();
    void goldenPdfs();
    void selectedTemplateAndBrokenDefault();
    void namesOfTheOutput_data();
    void namesOfTheOutput();
};

// The second installation must neither duplicate a sample nor remove the operator's copy, so STATM
// ends with two rows and every other module with one.
void TestStatisticsPrint::samplesInstalledOnceAsDefaults()
{
    StatisticsPrintFixture f;
    const QStringList names { "VZOR Denní provozní statistika", "VZOR Měsíční provozní statistika",
        "VZOR Denní provozní obrat", "VZOR měsíční provozní obrat" };
    const QStringList descriptions { "Výchozí tisková sestava pro denní provozní statistiku",
        "Výchozí tisková sestava pro měsíční provozní statistiku", "Výchozí tisková sestava pro denní provozní obrat",
        "Výchozí tisková sestava pro měsíční provozní obrat" };
    const QStringList modules = BuiltinTemplates::statisticsModules();
    QCOMPARE(modules, QStringList({ "STATD", "STATM", "STBTDO", "STBTMO" }));
    // A copy made by the operator stays through a later installation (the next opening of the window).
    const TemplateStore::Row sample = f.print->templates().list(QStringLiteral("STATM")).first();
    QVERIFY(f.print->templates().copy(sample.counter, QStringLiteral("Moje"), f.clock.now()) > 0);
    QVERIFY(StatisticsPrint::installTemplates(f.print->templates(), f.clock.now()));
    for (int i = 0; i < modules.size(); ++i) {
        const QList<TemplateStore::Row> rows = f.print->templates().list(modules.at(i));
        QCOMPARE(rows.size(), modules.at(i) == QLatin1String("STATM") ? 2 : 1);
        // The sample is expected first in each module's list, marked built-in and default, with a
        // text that ReportTemplate parses.
        const TemplateStore::Row &row = rows.first();
        QCOMPARE(row.name, names.at(i));
        QCOMPARE(row.description, descriptions.at(i));
        QVERIFY(row.builtIn);
        QVERIFY(row.isDefault);
        QString error;
        QVERIFY2(ReportTemplate::parse(row.text, &error), qPrintable(error));
    }
}

void TestStatisticsPrint::sectionCarriesParametersAndData_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("firstRow");
    const QString day = QStringLiteral("14.5.2026       (čtvrtek 14 květen 2026)");
    const QString printed = QStringLiteral("20.5.2026 18:45:10");
    const QStringList operating { "Kara", "Pocet_kol", "Pocet_jizd", "Provozni_hod", "Celkova_draha" };
    const QStringList turnover { "Zavody", "Ceny_KC", "Ceny_EUR" };
    // Day 14: 12 + 12 + 8 + 7 = 39 laps and 4 rides; kart 1 drives 12 laps of 30.01 s (00:06:00)
    // and 8 × 300 + 4 × 250 = 3400 m. The print date is appended after the minimum.
    QTest::newRow("STATD") << int(StatisticType::DailyOperating)
                           << QStringList { day, "3", "39", "4", "00:19:30", "11,3", "5", printed } << operating
                           << QStringList { "1", "12", "1", "00:06:00", "3,4" };
    // The 15th adds 50 karts × 6 laps and one ride each: 39 + 300 = 339 laps and 4 + 50 = 54
    // rides; kart 1 gains 6 laps and 1800 m.
    QTest::newRow("STATM") << int(StatisticType::MonthlyOperating)
                           << QStringList { "Květen", "2026", "4", "339", "54", "02:50:22", "101,3", "5", printed }
                           << operating << QStringList { "1", "18", "2", "00:09:00", "5,2" };
    // Only race 1 has rides in Kč on the 14th: 3 × 150 = 450 Kč; race 3's one ride makes the 10
    // EUR.
    QTest::newRow("STBTDO") << int(StatisticType::DailyTurnover)
                            << QStringList { day, "3", "450 Kč", "10 EUR", "5", printed } << turnover
                            << QStringList { "3 jízd za 150 Kč", "450 Kč", "" };
    // The month adds 50 rides at 150 Kč: 53 × 150 = 7950 Kč.
    QTest::newRow("STBTMO") << int(StatisticType::MonthlyTurnover)
                            << QStringList { "Květen", "2026", "4", "7950 Kč", "10 EUR", "5", printed } << turnover
                            << QStringList { "53 jízd za 150 Kč", "7950 Kč", "" };
}

void TestStatisticsPrint::sectionCarriesParametersAndData()
{
    QFETCH(int, type);
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, firstRow);
    StatisticsPrintFixture f;
    const Request request = requestOf(StatisticType(type));
    StatisticsReport report;
    QString message;
    QVERIFY2(StatisticsRun::runAll(f.archive->database(), request, &report, &message), qPrintable(message));
    // The section takes the print time from the caller, which here is the fixture's clock.
    const ReportSection s = StatisticsPrint::section(report, request, f.clock.now());
    QCOMPARE(s.parameters, parameters);
    QCOMPARE(s.fields, fields);
    QVERIFY(!s.rows.isEmpty());
    QCOMPARE(s.rows.first(), firstRow);
    // Every field the sample template shows is in the data set.
    const BuiltinTemplates::Builtin sample
        = BuiltinTemplates::statisticsTemplate(StatisticsTexts::moduleCode(report.type));
    // Each field the sample template names must be in the section, or the printed sample would
    // leave it empty.
    for (const QString &field : ReportTemplate::parse(sample.text)->fieldNames())
        QVERIFY2(s.fields.contains(field), qPrintable(field));
}

void TestStatisticsPrint::goldenPdfs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("texts");
    // Whole lines of the table, as pdftotext lays them out (the cells apart by blanks).
    QTest::addColumn<QStringList>("rows");
    // Texts expected in every report: the print date, the note, and the sentence with the minimum
    // of 5.
    const QStringList common { "Datum tisku:", "20.5.2026 18:45:10",
        "Poznámka:", "Do výpočtu byly zahrnuty jen závody, kde měla kára minimálně: 5 průjezdů" };
    const QStringList operating { "Kára", "Počet kol", "Počet jízd", "Provozní hodiny", "Celková dráha (Km)",
        "Součty" };
    QTest::newRow("STATD") << int(StatisticType::DailyOperating) << 1
                           << (QStringList { "Denní provozní statistika",
                                   "Datum:", "14.5.2026       (čtvrtek 14 květen 2026)",
                                   "Celkem závodů:", "Stránka číslo: 1 / 1" }
                                  + common + operating)
                           << QStringList { "1 12 1 00:06:00 3,4", "2 12 1 00:06:00 3,4", "3 8 1 00:04:00 2,4",
                                  "5 7 1 00:03:30 2,1", "Součty 39 4 00:19:30 11,3" };
    // 50 kart rows do not fit on one page, so the monthly operating table is checked on two pages.
    QTest::newRow("STATM") << int(StatisticType::MonthlyOperating) << 2
                           << (QStringList { "Měsíční provozní statistika", "Měsíc:", "Květen", "Rok:", "2026",
                                   "Celkem závodů:", "Stránka číslo: 1 / 2", "Stránka číslo: 2 / 2" }
                                  + common + operating)
                           << QStringList { "1 18 2 00:09:00 5,2", "4 6 1 00:03:00 1,8", "50 6 1 00:03:03 1,8",
                                  "Součty 339 54 02:50:22 101,3" };
    const QStringList turnover { "Jízdy", "Ceny", "Celkem:" };
    // The 200 Kč race of the 14th had no ride, yet it keeps a row with 0 rides and 0 Kč.
    QTest::newRow("STBTDO") << int(StatisticType::DailyTurnover) << 1
                            << (QStringList { "Denní provozní obrat", "Datum:", "(čtvrtek 14 květen 2026)",
                                    "Celkem závodů:", "Stránka číslo: 1 / 1" }
                                   + common + turnover)
                            << QStringList { "3 jízd za 150 Kč 450 Kč", "0 jízd za 200 Kč 0 Kč",
                                   "1 jízd za 10 EUR 10 EUR", "Celkem: 450 Kč 10 EUR" };
    QTest::newRow("STBTMO") << int(StatisticType::MonthlyTurnover) << 1
                            << (QStringList { "Měsíční provozní obrat", "Měsíc:", "Květen",
                                    "Rok:", "Počet závodů:", "Stránka číslo: 1 / 1" }
                                   + common + turnover)
                            << QStringList { "53 jízd za 150 Kč 7950 Kč", "0 jízd za 200 Kč 0 Kč",
                                   "1 jízd za 10 EUR 10 EUR", "Celkem: 7950 Kč 10 EUR" };
}

void TestStatisticsPrint::goldenPdfs()
{
    QFETCH(int, type);
    QFETCH(int, pages);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, rows);
    // Without pdftotext the pages cannot be read, so the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    StatisticsPrintFixture f;
    ScriptedPrompt prompt;
    const Request request = requestOf(StatisticType(type));
    StatisticsReport report;
    QString message;
    QVERIFY2(StatisticsRun::runAll(f.archive->database(), request, &report, &message), qPrintable(message));
    // ScriptedPrompt collects any message prepare would show, so a failure prints them.
    const auto prepared = StatisticsPrint::prepare(*f.print, report, request, f.clock.now());
    QVERIFY2(prepared, qPrintable(prompt.texts().join(u'\n')));
    QCOMPARE(prepared->module, StatisticsTexts::moduleCode(StatisticType(type)));
    QCOMPARE(prepared->templateName, BuiltinTemplates::statisticsTemplate(prepared->module).name);
    QString error;
    // The PDF goes to the output folder from the fixture's paths, and an empty path carries the
    // reason in error.
    const QString path = f.print->writePdf(*prepared, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(f.dir.filePath(QStringLiteral("tisk"))).absolutePath());

    const QStringList text = pdfPages(path);
    // The page count comes from the form feeds, so it checks that the monthly operating table
    // really breaks onto a second page.
    QCOMPARE(text.size(), pages);
    const QString all = text.join(QChar(u'\f'));
    // pdftotext lays the page out with blanks of its own: runs of blanks are compared as one.
    const QString simplified = all.simplified();
    // Each expected text is checked against the whole document with runs of whitespace collapsed,
    // since pdftotext pads with spaces.
    for (const QString &expected : texts)
        QVERIFY2(simplified.contains(expected.simplified()),
            qPrintable(QStringLiteral("no „") + expected + QStringLiteral("“ in\n") + all));
    // The table's lines with their cells in order; blanks between the cells are not counted.
    QStringList lines;
    // Rows are compared as whole lines after collapsing whitespace, so a cell that lands on a
    // different line fails the check.
    for (const QString &line : all.split(u'\n'))
        lines << line.simplified();
    for (const QString &row : rows)
        QVERIFY2(lines.contains(row), qPrintable(QStringLiteral("no line „") + row + QStringLiteral("“ in\n") + all));
    // The title and the page number are on every page.
    for (int page = 0; page < text.size(); ++page) {
        // The first expected text is the report title, so header content must repeat on every
        // page.
        QVERIFY(text.at(page).contains(texts.first()));
        QVERIFY(text.at(page).contains(QStringLiteral("Stránka číslo: %1 / %2").arg(page + 1).arg(pages)));
    }
    // A successful print leaves no temporary template file and shows no message.
    QCOMPARE(f.ptsFiles(), QStringList());
    QCOMPARE(prompt.texts(), QStringList());
}

void TestStatisticsPrint::selectedTemplateAndBrokenDefault()
{
    StatisticsPrintFixture f;
    ScriptedPrompt prompt;
    TemplateStore &store = f.print->templates();
    const Request request = requestOf(StatisticType::DailyTurnover);
    StatisticsReport report;
    QString message;
    QVERIFY(StatisticsRun::runAll(f.archive->database(), request, &report, &message));

    // The operator's copy with a changed title, chosen in the list.
    const TemplateStore::Row sample = store.list(QStringLiteral("STBTDO")).first();
    // The copy gets its own counter, which is passed to prepare to choose it over the default.
    const int mine = store.copy(sample.counter, QStringLiteral("Tržby pokladna"), f.clock.now());
    QVERIFY(mine > 0);
    QString text = sample.text;
    // The replacement must change the text; otherwise the rendered page check would pass on the
    // sample's own title.
    text.replace(QStringLiteral("text=\"Denní provozní obrat\""), QStringLiteral("text=\"Tržby dne\""));
    QVERIFY(text != sample.text);
    QVERIFY(store.replaceText(mine, text, f.clock.now()));
    auto prepared = StatisticsPrint::prepare(*f.print, report, request, f.clock.now(), mine);
    QVERIFY(prepared);
    QCOMPARE(prepared->templateName, QStringLiteral("Tržby pokladna"));
    const ReportRenderer renderer(prepared->report, prepared->sections);
    // Page 0 of the rendered report shows the copy's title, so the chosen template was used.
    QVERIFY(renderer.pageTexts(0).contains(QStringLiteral("Tržby dne")));

    // A broken default is refused with its line; nothing is printed and no file is left.
    QVERIFY(store.setDefault(mine));
    // An extra band line the parser rejects makes the default unusable; prepare without a counter
    // takes the default.
    QVERIFY(store.replaceText(mine, text + QStringLiteral("band nic height=3\n"), f.clock.now()));
    QVERIFY(!StatisticsPrint::prepare(*f.print, report, request, f.clock.now()));
    QCOMPARE(prompt.texts().size(), 1);
    // The single message names the failing line of the template.
    QVERIFY2(prompt.texts().first().contains(QStringLiteral("Řádek ")), qPrintable(prompt.texts().first()));
    QCOMPARE(f.ptsFiles(), QStringList());

    // A temporary file that cannot be written: the message names module + counter + ".pts".
    prompt.clear();
    // The sample becomes the default again, so this failure comes only from the file system.
    QVERIFY(store.setDefault(sample.counter));
    QFile blocker(f.dir.filePath(QStringLiteral("pts")));
    QDir(f.dir.filePath(QStringLiteral("pts"))).removeRecursively();
    // With a plain file in place of the pts folder, the temporary template cannot be created.
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // The message names the file as module code + counter + ".pts", here STBTDO followed by the
    // sample's counter.
    QVERIFY(!StatisticsPrint::prepare(*f.print, report, request, f.clock.now()));
    QCOMPARE(prompt.texts(),
        QStringList {
            QStringLiteral("Nepodařilo se vytvořit dočasný soubor předlohy: STBTDO%1.pts").arg(sample.counter) });
}

void TestStatisticsPrint::namesOfTheOutput_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    // Daily names carry the full date and monthly ones only year and month; both end with the
    // minimum, as in min5.
    QTest::newRow("STATD") << int(StatisticType::DailyOperating) << 5 << "STATD_2026-05-14_min5.pdf"
                           << "Denní provozní statistika 14.5.2026";
    QTest::newRow("STATM") << int(StatisticType::MonthlyOperating) << 10 << "STATM_2026-05_min10.pdf"
                           << "Měsíční provozní statistika Květen 2026";
    QTest::newRow("STBTDO") << int(StatisticType::DailyTurnover) << 1 << "STBTDO_2026-05-14_min1.pdf"
                            << "Denní provozní obrat 14.5.2026";
    QTest::newRow("STBTMO") << int(StatisticType::MonthlyTurnover) << 5 << "STBTMO_2026-05_min5.pdf"
                            << "Měsíční provozní obrat Květen 2026";
}

void TestStatisticsPrint::namesOfTheOutput()
{
    QFETCH(int, type);
    QFETCH(int, minimum);
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    // fileName and title depend only on the request, so no fixture or database is needed.
    const Request request = requestOf(StatisticType(type), minimum);
    QCOMPARE(StatisticsPrint::fileName(request), fileName);
    QCOMPARE(StatisticsPrint::title(request), title);
}

// QTEST_MAIN creates a GUI application object when the GUI modules are linked, which the rendering
// and PDF writing here rely on.
QTEST_MAIN(TestStatisticsPrint)
#include "tst_statisticsprint.moc"
