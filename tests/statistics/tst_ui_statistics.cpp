/*
 * Drives the operating-statistics window, its chart dialog, its printing and its template panel
 * offscreen, against a temporary archive holding two May 2026 races, with the clock fixed at noon
 * on 20 May 2026. init builds everything for each test in dependency order: the temp dir, then a
 * manual clock installed as the global clock, the prompt, the archive with month table data2605
 * and its rows, and last the print center on that archive. cleanup tears them down in reverse.
 * Tests find widgets by object name and wait on the window's computed signal for its runs. They
 * catch modal dialogs by polling the active modal widget from a timer while the opening action is
 * under way.
 */
#include "common/clock.h"
#include "print/ui/printcenter.h"
#include "print/ui/printoutput.h"
#include "print/ui/templateeditor.h"
#include "print/ui/templatepanel.h"
#include "statistics/ui/tf_provoznistatistiky.h"
#include "statistics/ui/tfstamesgr.h"
#include "store/racearchive.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"
#include "support/scriptedprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lapora;

// The statistics window, its printing and the chart over an archive of a few races, offscreen,
// on a machine without a printer.
class StatisticsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void monthlyRunShowsRowsAndTotals();
    void dayWithoutRacesSaysSo();
    void chartSavesSvgPngAndPdf();
    void closingTheChartReturnsToTheWindowAndTheConsoleTakesClicks();
    void chartShowsOneQuantityOnItsOwnAxis_data();
    void chartShowsOneQuantityOnItsOwnAxis();
    void chartLabelsNeverOverlap();
    void printWritesPdfAndSaysWhere();
    void previewShowsTheReport();
    void templateListFollowsTheTypeAndEditOpensTheDesigner();

private:
    // Writes one row per lap 0..laps, so 7 laps give 8 rows. Each row fills all 99 lap columns:
    // karts 1..karts get 30000 + k·10 (kart 2: 30020) through SqlValues::time, and the rest get 0.
    // The column names and the placeholders come from the same list, so their counts always match.
    void addRace(const QString &id, const QString &date, int karts, int laps);
    // Runs `check` on the modal window that `action` opens, then closes it.
    template <typename Dialog>
    bool onModal(const std::function<void()> &action, const std::function<void(Dialog *)> &check);

    // Holds the archive and every print path, and is reset last, after everything that points into
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Installed with Clock::install in init. cleanup uninstalls it before freeing it, so the
    // global clock never points at a destroyed object.
    std::unique_ptr<ManualClock> m_clock;
    // The window is never given it here, yet tests read the messages shown through texts() and
    // queue answers with answer().
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<RaceArchive> m_archive;
    // Windows under test take it by reference, so it must outlive every window a test creates;
    // those windows are locals, gone before cleanup.
    std::unique_ptr<PrintCenter> m_printing;
};

void StatisticsWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Noon on 20 May 2026: the month combo defaults to Květen 2026, and today, the 20th, has no
    // race.
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 5, 20)) + hms(12, 0, 0));
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_archive = std::make_unique<RaceArchive>(m_dir->path() + QStringLiteral("/data2"));
    QVERIFY(m_archive->open());
    // Month tables are named data + yyMM, and race ids follow yyMMddHHmm, so 2605141000 is 14 May
    // 2026 at 10:00.
    QVERIFY(m_archive->createRaceTable(QStringLiteral("data2605")));
    // Race one: 3 karts over laps 0..7 (8 rows). Race two: 2 karts over laps 0..4 (5 rows). Every
    // total checked below derives from these.
    addRace(QStringLiteral("2605141000"), QStringLiteral("2026-05-14"), 3, 7);
    addRace(QStringLiteral("2605151000"), QStringLiteral("2026-05-15"), 2, 4);
    // Every ini file and output folder lies in the temporary dir, so printing writes to tisk and
    // pts there, and the tests inspect those folders afterwards.
    RacePrint::Paths paths;
    paths.programIni = m_dir->filePath(QStringLiteral("ini/lapora.ini"));
    paths.windowsIni = m_dir->filePath(QStringLiteral("ini/okna.ini"));
    paths.trackIni = m_dir->filePath(QStringLiteral("ini/lapora_trate.ini"));
    paths.pts = m_dir->filePath(QStringLiteral("pts"));
    paths.output = m_dir->filePath(QStringLiteral("tisk"));
    m_printing = std::make_unique<PrintCenter>(*m_archive, paths, nullptr);
}

void StatisticsWindowTest::cleanup()
{
    // Reverse of init: the print center goes before the archive it refers to.
    m_printing.reset();
    m_archive.reset();
    m_prompt.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

void StatisticsWindowTest::addRace(const QString &id, const QString &date, int karts, int laps)
{
    QStringList columns { "Cislo", "Posloupnost", "Datum", "Delkakola", "Placeno", "Ulozil" };
    for (int k = 1; k <= 99; ++k)
        columns.append(TableLayouts::lapColumn(k));
    const QString sql = QStringLiteral("INSERT INTO data2605 (") + columns.join(u',') + QStringLiteral(") VALUES (")
        + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    for (int lap = 0; lap <= laps; ++lap) {
        QVariantList values { id, 1, date, 250, SqlValues::moneyUnits(150), QStringLiteral("Kč") };
        for (int k = 1; k <= 99; ++k)
            values.append(SqlValues::time(k <= karts ? 30000 + k * 10 : 0));
        QVERIFY(m_archive->database().exec(sql, values));
    }
}

void StatisticsWindowTest::monthlyRunShowsRowsAndTotals()
{
    TF_ProvozniStatistiky w(*m_printing);
    w.show();
    auto *chartButton = w.findChild<QPushButton *>(QStringLiteral("b_graf"));
    // The chart button shows only for type R_typ_1, the monthly run.
    QVERIFY(!chartButton->isVisible());
    w.findChild<QRadioButton *>(QStringLiteral("R_typ_1"))->click();
    QVERIFY(chartButton->isVisible());
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cb_mesic"))->currentText(), QStringLiteral("Květen"));
    QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("ed_rok"))->value(), 2026);
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("b_tisk"))->toolTip(),
        QStringLiteral("Vytiskne zvolený typ statistiky podle výchozí tiskové předlohy"));

    // Attached before the click, so a computed signal emitted during the click itself is still
    // counted.
    QSignalSpy computed(&w, &TF_ProvozniStatistiky::computed);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_spocitat")), Qt::LeftButton);
    QVERIFY(computed.wait(5000));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("MemoryData_tisk"));
    // Three rows, as many as the karts with times in the data; race two only adds to karts 1 and
    // 2.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("13")); // laps 0..7 and 0..4
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(2, 4)->text(), QStringLiteral("2"));
    // Parameters 2 and 3 are the race count and 34, which equals 3 karts × 8 rows plus 2 karts × 5
    // rows.
    QCOMPARE(w.report().parameters(QDate(), 2026, 5).mid(2, 2), QStringList({ "2", "34" }));
}

void StatisticsWindowTest::dayWithoutRacesSaysSo()
{
    TF_ProvozniStatistiky w(*m_printing);
    w.show();
    // compute() is called directly. The no-race case must end before it returns, with the message
    // shown and computing() back to false.
    w.compute(); // today, the 20th: no race
    QCOMPARE(m_prompt->texts(), QStringList({ "Ve zvoleném dnu nejsou žádné záznamy" }));
    QVERIFY(!w.computing());
}

void StatisticsWindowTest::chartSavesSvgPngAndPdf()
{
    // The run goes straight to the database without the window, and the chart is fed the resulting
    // report.
    StatisticsRun::Request request;
    request.type = StatisticType::MonthlyOperating;
    request.year = 2026;
    request.month = 5;
    StatisticsReport report;
    QString message;
    QVERIFY(StatisticsRun::runAll(m_archive->database(), request, &report, &message));
    // The year and month give the title month and the proposed name grm2605.svg, which is grm +
    // yyMM.
    TFstamesgr chart(report, 2026, 5);
    chart.show();
    QCOMPARE(chart.windowTitle(), QStringLiteral("Provozní statistika Květen 2026"));
    QVERIFY(chart.chart()->title().contains(QStringLiteral("Celkový počet závodů 2")));
    QCOMPARE(chart.proposedName(), QStringLiteral("grm2605.svg"));
    // Switching quantity replaces the series instead of adding one, so the count stays 1 after
    // each switch.
    for (auto quantity : StatisticsChart::quantities()) {
        chart.showQuantity(quantity);
        QCOMPARE(chart.chart()->series().size(), 1);
    }

    QTemporaryDir out;
    // saveTo picks the format from the extension. svg, png and pdf succeed, while .wmf and a path
    // in a missing folder return false.
    QVERIFY(chart.saveTo(out.filePath(QStringLiteral("grm2605.svg"))));
    QFile svg(out.filePath(QStringLiteral("grm2605.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray svgText = svg.readAll();
    QVERIFY(svgText.contains("<svg"));
    QVERIFY(svgText.contains("Provozn")); // the title is drawn as text
    QVERIFY(chart.saveTo(out.filePath(QStringLiteral("grm2605.png"))));
    QVERIFY(!QImage(out.filePath(QStringLiteral("grm2605.png"))).isNull());
    QVERIFY(chart.saveTo(out.filePath(QStringLiteral("grm2605.pdf"))));
    QFile pdf(out.filePath(QStringLiteral("grm2605.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // %PDF- is the PDF file header, so the first five bytes are checked.
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(!chart.saveTo(out.filePath(QStringLiteral("grm2605.wmf"))));
    QVERIFY(!chart.saveTo(QStringLiteral("/nonexistent-folder/grm.png")));
}

// One quantity at a time, on an axis of its own with its unit, in a colour that shows on white,
// with its values written as the table writes them (decimal comma, hours as h:mm).
void StatisticsWindowTest::chartShowsOneQuantityOnItsOwnAxis_data()
{
    using Q = StatisticsChart::Quantity;
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("axisTitle");
    QTest::addColumn<QStringList>("values");
    // Each row lists kart 1's value, then kart 2's, as chartReport(2) builds them.
    QTest::newRow("laps") << int(Q::Laps) << "Počet kol" << QStringList { "120", "12" };
    // Kilometres keep their decimals behind a comma: 37500 m shows as 37,5 and 3750 m as 3,75.
    QTest::newRow("km") << int(Q::Kilometres) << "Dráha (km)" << QStringList { "37,5", "3,75" };
    QTest::newRow("rides") << int(Q::Rides) << "Počet závodů" << QStringList { "3", "0" };
    // h:mm drops the seconds, so kart 2's 59999 hundredths (9 min 59.99 s) must show as 0:09, not
    // 0:10.
    QTest::newRow("hours") << int(Q::Hours) << "Provozní hodiny (h:mm)" << QStringList { "1:30", "0:09" };
}

namespace {

// Builds karts 1..karts: kart 1 has 120 laps and 3 rides, and every other kart 12 laps and none.
// races is 3 whatever the kart count.
StatisticsReport chartReport(int karts)
{
    StatisticsReport report;
    report.type = StatisticType::MonthlyOperating;
    report.races = 3;
    for (int k = 1; k <= karts; ++k) {
        KartFigures f;
        f.kart = k;
        f.laps = k == 1 ? 120 : 12;
        f.rides = k == 1 ? 3 : 0;
        // 120·312 + 10·6 = 37500 m for kart 1, and 12·312 + 1·6 = 3750 m for the rest.
        f.metres = qint64(f.laps) * 312 + (f.laps / 12) * 6; // 37,5 km and 3,75 km
        // Kart 1: 90·60·100 = 540000 hundredths, 90 minutes. The others: 54000 + 5999 = 59999,
        // just short of ten minutes.
        f.hundredths = k == 1 ? 90 * 60 * 100 : 9 * 60 * 100 + 5999;
        report.karts.append(f);
    }
    return report;
}

} // namespace

void StatisticsWindowTest::chartShowsOneQuantityOnItsOwnAxis()
{
    QFETCH(int, quantity);
    QFETCH(QString, axisTitle);
    QFETCH(QStringList, values);
    // Two karts in a default-sized window make wide columns, so every value label is expected to
    // be shown.
    TFstamesgr chart(chartReport(2), 2026, 5);
    chart.show();
    // Waiting for exposure gives the chart a real size, on which label placement and axis ticks
    // depend.
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.showQuantity(StatisticsChart::Quantity(quantity));
    QCOMPARE(chart.findChild<QComboBox *>(QStringLiteral("cb_velicina"))->currentText(),
        StatisticsChart::caption(StatisticsChart::Quantity(quantity)));
    // Lets the chart lay out the new series before its labels and ticks are read.
    QCoreApplication::processEvents();

    QCOMPARE(chart.chart()->series().size(), 1);
    auto *series = qobject_cast<QBarSeries *>(chart.chart()->series().first());
    QVERIFY(series);
    QCOMPARE(series->barSets().size(), 1);
    const QColor color = series->barSets().first()->color();
    // The bar colour must equal StatisticsChart::color for the quantity, with HSL lightness under
    // 160 of 255 so that it shows on white.
    QCOMPARE(color, StatisticsChart::color(StatisticsChart::Quantity(quantity)));
    QVERIFY2(color.lightness() < 160, qPrintable(color.name())); // no pale yellow on white
    const QList<QAbstractAxis *> vertical = chart.chart()->axes(Qt::Vertical);
    QCOMPARE(vertical.size(), 1);
    QCOMPARE(vertical.first()->titleText(), axisTitle);
    // Every axis label is a Czech number or h:mm: no decimal point anywhere.
    const QStringList ticks = qobject_cast<QCategoryAxis *>(vertical.first())->categoriesLabels();
    QVERIFY(ticks.size() >= 3);
    for (const QString &tick : ticks)
        QVERIFY2(!tick.contains(u'.'), qPrintable(tick));

    QStringList texts;
    for (const TFstamesgr::ValueLabel &label : chart.valueLabels()) {
        texts << label.text;
        QVERIFY2(label.shown, qPrintable(label.text)); // two wide columns: every value fits
    }
    // Labels come in kart order, so the list matches values entry by entry.
    QCOMPARE(texts, values);
}

// 99 karts on a small window: a label that does not fit its kart's column is not drawn (the bar's
// tooltip tells it), and the labels drawn never overlap.
void StatisticsWindowTest::chartLabelsNeverOverlap()
{
    // Only metres are replaced, with 123456 + kart. Laps and rides keep chartReport's numbers,
    // while kilometres get wide labels.
    StatisticsReport report = chartReport(99);
    for (KartFigures &k : report.karts)
        k.metres = 123456 + k.kart; // "123,457" ...: wide labels
    TFstamesgr chart(report, 2026, 5);
    // At 900 px, 99 columns leave under 10 px each.
    chart.resize(900, 500);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    for (auto quantity : StatisticsChart::quantities()) {
        chart.showQuantity(quantity);
        QCoreApplication::processEvents();
        const QList<TFstamesgr::ValueLabel> labels = chart.valueLabels();
        QCOMPARE(labels.size(), 99);
        // The same two axes for every quantity: none left behind by the one before.
        QCOMPARE(chart.chart()->axes().size(), 2);
        // columnWidth is the room one kart has. Every label drawn must fit in it.
        const double column = chart.columnWidth();
        QVERIFY(column > 0);
        QList<QRectF> shown;
        // Each shown label is checked against every earlier shown label.
        for (const TFstamesgr::ValueLabel &label : labels) {
            if (!label.shown)
                continue;
            QVERIFY(label.rect.width() <= column);
            for (const QRectF &other : std::as_const(shown))
                QVERIFY2(!other.intersects(label.rect), qPrintable(label.text));
            shown.append(label.rect);
        }
        const bool anyHidden = shown.size() < labels.size();
        // The note is visible exactly when at least one label was hidden.
        QCOMPARE(chart.findChild<QLabel *>(QStringLiteral("valueNote"))->isVisible(), anyHidden);
        if (quantity == StatisticsChart::Quantity::Kilometres)
            QVERIFY(anyHidden); // "123,457" does not fit a ninety-ninth of 900 pixels
    }
    // Kart numbers that would be cut to dots are not drawn (the tooltip tells them).
    auto *karts = qobject_cast<QBarCategoryAxis *>(chart.chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(karts);
    QVERIFY(!karts->labelsVisible());
    // A wide window has room for the short labels of the rides.
    chart.resize(3000, 800);
    chart.showQuantity(StatisticsChart::Quantity::Rides);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    int shownRides = 0;
    for (const TFstamesgr::ValueLabel &label : chart.valueLabels())
        shownRides += label.shown;
    // At 3000 px all 99 ride labels, each 3 or 0, fit, and the kart numbers come back.
    QCOMPARE(shownRides, 99);
    QVERIFY(karts->labelsVisible());
}

// action() may block in the modal dialog's event loop, so the timer checks the active modal widget
// every 20 ms. On the first Dialog it finds, it stops, runs check, and rejects the dialog, which
// lets action() return. A modal widget of another type is ignored. The result is false if no
// Dialog became modal while action() ran.
template <typename Dialog>
bool StatisticsWindowTest::onModal(const std::function<void()> &action, const std::function<void(Dialog *)> &check)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            poll.stop();
            seen = true;
            check(dialog);
            dialog->reject();
        }
    });
    poll.start();
    action();
    return seen;
}

// The chart opens over the modal statistics window, which hides meanwhile. Closing the chart
// must bring the statistics window back, still modal, and once that closes the console behind
// it must take mouse clicks again (START/STOP live there).
void StatisticsWindowTest::closingTheChartReturnsToTheWindowAndTheConsoleTakesClicks()
{
    // A plain widget with a START button stands behind the statistics window.
    QWidget console;
    auto *start = new QPushButton(QStringLiteral("START"), &console);
    start->setGeometry(10, 10, 120, 40);
    console.resize(400, 300);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    // openOver shows the window modal over the console. The QPointer turns null once the window
    // deletes itself after closing, as checked below.
    QPointer<TF_ProvozniStatistiky> w = TF_ProvozniStatistiky::openOver(*m_printing, &console);
    QVERIFY(w->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), w.data());
    w->findChild<QRadioButton *>(QStringLiteral("R_typ_1"))->click();
    bool chartSeen = false;
    bool hiddenBehindChart = false;
    bool backToStatistics = false;
    QTimer poll;
    poll.setInterval(20);
    // Records visibility at the moment the chart is the modal widget, then closes the chart. The
    // flags are read once the timer has fired.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *chart = qobject_cast<TFstamesgr *>(QApplication::activeModalWidget())) {
            chartSeen = true;
            hiddenBehindChart = !w->isVisible();
            chart->reject();
        }
    });
    poll.start();
    // The poll works whether click() returns at once or only after the chart closes; QTRY then
    // waits for it.
    w->findChild<QPushButton *>(QStringLiteral("b_graf"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(chartSeen, 10000);
    poll.stop();
    QVERIFY(hiddenBehindChart);
    // The window comes back only after the chart has gone, hence the retrying check.
    QTRY_VERIFY(w->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), w.data());
    QSignalSpy clicked(start, &QPushButton::clicked);
    // Through the window system, as a real click arrives, so that modal blocking applies.
    const QPoint onStart = start->geometry().center();
    QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {}, onStart);
    QCOMPARE(clicked.count(), 0); // still blocked by the statistics window

    w->close();
    // Wait for the window to be deleted before expecting no modal widget at all.
    QTRY_VERIFY(w.isNull());
    QVERIFY(!QApplication::activeModalWidget());
    QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {}, onStart);
    QCOMPARE(clicked.count(), 1);
}

void StatisticsWindowTest::printWritesPdfAndSaysWhere()
{
    if (PrintOutput::printerAvailable())
        QSKIP("a printer is installed: this test is about a machine without one");
    TF_ProvozniStatistiky w(*m_printing);
    w.show();
    // 14 May holds the first race. The PDF name carries the module STATD and that date.
    w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 5, 14));
    QSignalSpy computed(&w, &TF_ProvozniStatistiky::computed);
    QSignalSpy note(m_printing.get(), &PrintCenter::note);
    // The print button computes first. Without a printer, the report goes to a PDF under tisk, and
    // printNote says where.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_tisk")), Qt::LeftButton);
    QVERIFY(computed.wait(5000));
    const QString pdf
        = QDir(m_dir->filePath(QStringLiteral("tisk"))).filePath(QStringLiteral("STATD_2026-05-14_min5.pdf"));
    QVERIFY2(QFile::exists(pdf), qPrintable(w.printNote()));
    QVERIFY2(w.printNote().contains(pdf), qPrintable(w.printNote()));
    QVERIFY(w.printNote().contains(QStringLiteral("Tiskárna není k dispozici")));
    QCOMPARE(note.size(), 1); // the main window's status line hears it too
    QCOMPARE(note.first().first().toString(), w.printNote());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    // pts stays empty, and no question or message is shown.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("pts"))).entryList(QDir::Files), QStringList());
    QCOMPARE(m_prompt->texts(), QStringList());

    // A day without races: the message, no print.
    w.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 5, 16));
    // On a day without races, print() stops at the message: no run, no file, and the note count
    // stays at 1.
    w.print();
    QCOMPARE(m_prompt->texts(), QStringList({ "Ve zvoleném dnu nejsou žádné záznamy" }));
    QVERIFY(!w.computing());
    QCOMPARE(note.size(), 1);
}

void StatisticsWindowTest::previewShowsTheReport()
{
    TF_ProvozniStatistiky w(*m_printing);
    w.show();
    w.findChild<QRadioButton *>(QStringLiteral("R_typ_3"))->click(); // monthly turnover
    QSignalSpy computed(&w, &TF_ProvozniStatistiky::computed);
    int pages = 0;
    QString title;
    // The preview dialog is modal, so onModal reads its title and page count while it is open,
    // then closes it.
    QVERIFY(onModal<QPrintPreviewDialog>(
        [&] {
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_nahled")), Qt::LeftButton);
            QVERIFY(computed.wait(5000));
        },
        [&](QPrintPreviewDialog *dialog) {
            title = dialog->windowTitle();
            pages = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
        }));
    QCOMPARE(title, QStringLiteral("Náhled tisku: Měsíční provozní obrat Květen 2026"));
    QCOMPARE(pages, 1);
    QCOMPARE(w.report().type, StatisticType::MonthlyTurnover);
    QCOMPARE(w.printNote(), QString()); // a preview writes nothing
    // A preview may leave tisk uncreated; either way, it holds nothing.
    QVERIFY(!QDir(m_dir->filePath(QStringLiteral("tisk"))).exists()
        || QDir(m_dir->filePath(QStringLiteral("tisk"))).isEmpty());
    QCOMPARE(m_prompt->texts(), QStringList());
}

void StatisticsWindowTest::templateListFollowsTheTypeAndEditOpensTheDesigner()
{
    TF_ProvozniStatistiky w(*m_printing);
    w.show();
    // The panel's module follows the type: R_typ_0 to R_typ_3 map in order to STATD, STATM, STBTDO
    // and STBTMO, and STATD is shown on opening.
    TemplatePanel *panel = w.templates();
    QCOMPARE(panel->module(), QStringLiteral("STATD"));
    const QStringList modules { "STATD", "STATM", "STBTDO", "STBTMO" };
    for (int i = 0; i < modules.size(); ++i) {
        w.findChild<QRadioButton *>(QStringLiteral("R_typ_%1").arg(i))->click();
        QCOMPARE(panel->module(), modules.at(i));
        // Each module starts with exactly one template row, the built-in default.
        const QList<TemplateStore::Row> rows = m_printing->printing().templates().list(modules.at(i));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().builtIn && rows.first().isDefault);
    }

    // The monthly operating statistics: a copy of the sample opened in the designer on the
    // month's data.
    w.findChild<QRadioButton *>(QStringLiteral("R_typ_1"))->click();
    TemplateStore &store = m_printing->printing().templates();
    // Copies the built-in STATM template under the name Kopie. copy returns the new row's counter,
    // which is positive on success.
    const int copy
        = store.copy(store.list(QStringLiteral("STATM")).first().counter, QStringLiteral("Kopie"), Clock::now());
    QVERIFY(copy > 0);
    panel->reload();
    // Row 1 is the copy, after the built-in at row 0, as selectedCounter confirms.
    panel->view()->selectRow(1);
    QCOMPARE(panel->selectedCounter(), copy);
    QPushButton *edit = nullptr;
    for (QPushButton *b : panel->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Editovat"))
            edit = b;
    QVERIFY(edit && edit->isEnabled());
    // Queued before the click, because editing first asks a question; the check at the end finds
    // one prompt text, naming Kopie.
    m_prompt->answer(Prompt::Button::Yes);
    QSignalSpy computed(&w, &TF_ProvozniStatistiky::computed);
    QString error = QStringLiteral("not shown");
    int pages = 0;
    // Editing computes the month first, then opens TemplateEditor modal. Its page view's count
    // shows that the preview was filled.
    QVERIFY(onModal<TemplateEditor>(
        [&] {
            edit->click();
            QVERIFY(computed.wait(5000));
        },
        [&](TemplateEditor *editor) {
            error = editor->errorText();
            pages = editor->findChild<ReportPageView *>()->pageCount();
        }));
    QCOMPARE(error, QString());
    QCOMPARE(pages, 1); // the preview beside the text shows the month's karts
    QCOMPARE(w.report().type, StatisticType::MonthlyOperating);
    // Two races: the two May races from init.
    QCOMPARE(w.report().races, 2);
    QCOMPARE(m_prompt->texts().size(), 1); // the question before editing
    QVERIFY(m_prompt->texts().first().contains(QStringLiteral("Kopie")));
}

QTEST_MAIN(StatisticsWindowTest)
#include "tst_ui_statistics.moc"
