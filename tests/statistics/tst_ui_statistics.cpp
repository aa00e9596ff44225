#include "common/clock.h"
#include "statistics/ui/tf_provoznistatistiky.h"
#include "statistics/ui/tfstamesgr.h"
#include "store/racearchive.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"
#include "support/scriptedprompt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;

// The statistics window and the chart over an archive of a few races, offscreen.
class StatisticsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void monthlyRunShowsRowsAndTotals();
    void dayWithoutRacesSaysSo();
    void chartSavesSvgPngAndPdf();

private:
    void addRace(const QString &id, const QString &date, int karts, int laps);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<RaceArchive> m_archive;
};

void StatisticsWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 5, 20)) + hms(12, 0, 0));
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_archive = std::make_unique<RaceArchive>(m_dir->path() + QStringLiteral("/data2"));
    QVERIFY(m_archive->open());
    QVERIFY(m_archive->CreateRaceTable(QStringLiteral("data2605")));
    addRace(QStringLiteral("2605141000"), QStringLiteral("2026-05-14"), 3, 7);
    addRace(QStringLiteral("2605151000"), QStringLiteral("2026-05-15"), 2, 4);
}

void StatisticsWindowTest::cleanup()
{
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
    TF_ProvozniStatistiky w(m_archive->database());
    w.show();
    auto *chartButton = w.findChild<QPushButton *>(QStringLiteral("b_graf"));
    QVERIFY(!chartButton->isVisible());
    w.findChild<QRadioButton *>(QStringLiteral("R_typ_1"))->click();
    QVERIFY(chartButton->isVisible());
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cb_mesic"))->currentText(), QStringLiteral("Květen"));
    QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("ed_rok"))->value(), 2026);
    // Printing waits for the report engine: both buttons say so and stay disabled.
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("b_tisk"))->isEnabled());
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("b_nahled"))->toolTip().isEmpty());

    QSignalSpy computed(&w, &TF_ProvozniStatistiky::computed);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("b_spocitat")), Qt::LeftButton);
    QVERIFY(computed.wait(5000));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("MemoryData_tisk"));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("13")); // laps 0..7 and 0..4
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(2, 4)->text(), QStringLiteral("2"));
    QCOMPARE(w.report().parameters(QDate(), 2026, 5).mid(2, 2), QStringList({ "2", "34" }));
}

void StatisticsWindowTest::dayWithoutRacesSaysSo()
{
    TF_ProvozniStatistiky w(m_archive->database());
    w.show();
    w.compute(); // today, the 20th: no race
    QCOMPARE(m_prompt->texts(), QStringList({ "Ve zvoleném dnu nejsou žádné záznamy" }));
    QVERIFY(!w.computing());
}

void StatisticsWindowTest::chartSavesSvgPngAndPdf()
{
    StatisticsRun::Request request;
    request.type = StatisticType::MonthlyOperating;
    request.year = 2026;
    request.month = 5;
    StatisticsReport report;
    QString message;
    QVERIFY(StatisticsRun::runAll(m_archive->database(), request, &report, &message));
    TFstamesgr chart(report, 2026, 5);
    chart.show();
    QCOMPARE(chart.windowTitle(), QStringLiteral("Provozní statistika Květen 2026"));
    QVERIFY(chart.chart()->title().contains(QStringLiteral("Celkový počet závodů 2")));
    QCOMPARE(chart.proposedName(), QStringLiteral("grm2605.svg"));
    for (auto arrangement : { TFstamesgr::Arrangement::Behind, TFstamesgr::Arrangement::Stacked,
             TFstamesgr::Arrangement::Percent, TFstamesgr::Arrangement::SideBySide }) {
        chart.setArrangement(arrangement);
        QVERIFY(!chart.chart()->series().isEmpty());
    }

    QTemporaryDir out;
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
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(!chart.saveTo(out.filePath(QStringLiteral("grm2605.wmf"))));
    QVERIFY(!chart.saveTo(QStringLiteral("/nonexistent-folder/grm.png")));
}

QTEST_MAIN(StatisticsWindowTest)
#include "tst_ui_statistics.moc"
