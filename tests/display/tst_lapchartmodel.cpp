/*
 * Tests the lap chart and header grid models that read a RaceData and a RaceState. Each test fills
 * the data, calls rebuild(), and reads the result through cellText, headerData and the item roles.
 * The drive helper gives a kart matching laps and pass count. The last test changes one thing and
 * rebuilds. Spies then show which reset, insert and dataChanged signals each model sent, and
 * QAbstractItemModelTester checks those signals for consistency. Both models must then read cell
 * for cell like models built afresh.
 */
#include "display/headergridmodel.h"
#include "display/lapchartmodel.h"
#include "race/racedata.h"
#include "race/racestate.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

using namespace lapora;

class LapChartModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allLaps();
    void lastTenWithLeaderAtLap14_data();
    void lastTenWithLeaderAtLap14();
    void headerRows();
    void passRedrawsOnlyWhatChanged_data();
    void passRedrawsOnlyWhatChanged();
};

namespace {
// Kart k gets a zero lap of 2000 + k ms and laps 1..laps of 40000 + l ms. For example, kart 2's
// lap 3 reads 00:40.003 and its zero lap reads 00:02.002.
void drive(RaceData &d, int kart, int laps)
{
    d.setLap(0, kart, 2000 + kart);
    for (int l = 1; l <= laps; ++l)
        d.setLap(l, kart, 40000 + l);
    // The count is one pass for the zero lap plus one per lap.
    d.PassCount[kart] = laps + 1;
}
} // namespace

// In all-laps mode column 0 is the lap number and each kart with passes adds a column, so karts 3
// and 10 give 3 columns. The rows run from lap 0 to the highest lap, here 2.
void LapChartModelTest::allLaps()
{
    RaceData d;
    RaceState r;
    r.AutostartKart = 3;
    // Kart 3 has passes but no zero lap set. Row 0 still shows 00:00.000 for it because it is the
    // AutostartKart.
    d.PassCount[3] = 2;
    d.setLap(1, 3, 41250);
    drive(d, 10, 2);
    LapChartModel m(d, r);
    m.rebuild();
    QCOMPARE(m.columnCount(), 3);
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("0"));
    QCOMPARE(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("10"));
    QCOMPARE(m.cellText(0, 1), QStringLiteral("00:00.000")); // the kart that started the race
    QCOMPARE(m.cellText(1, 1), QStringLiteral("00:41.250"));
    // Kart 3 has no lap 2, so its cell stays empty even though kart 10's lap 2 makes the row
    // exist.
    QCOMPARE(m.cellText(2, 1), QString());
    QCOMPARE(m.cellText(2, 0), QStringLiteral("2"));
    QCOMPARE(m.cellText(2, 2), QStringLiteral("00:40.002"));
    // In all-laps mode the time is black; in last-ten mode it is red.
    QCOMPARE(m.data(m.index(1, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

// Kart 1 always leads with 14 laps, and kart 2 drives `laps`. The window is the leader's last ten
// laps, 5..14, so kart 2 shows its laps from max(1, laps - 9) up to its last one.
void LapChartModelTest::lastTenWithLeaderAtLap14_data()
{
    QTest::addColumn<int>("laps");
    QTest::addColumn<int>("firstShown");
    QTest::addColumn<int>("lastShown");
    QTest::newRow("leader, 14 laps") << 14 << 5 << 14;
    QTest::newRow("12 laps: 3..12") << 12 << 3 << 12;
    QTest::newRow("10 laps: 1..10") << 10 << 1 << 10;
    // Kart 2 with 6 laps shows laps 1..6 in rows 1..6, and rows 7..10 stay empty.
    QTest::newRow("6 laps: 1..6") << 6 << 1 << 6;
}

// Last-ten mode always has 11 rows: the zero lap in row 0, then ten rows. Each cell is prefixed
// with its lap number and "K".
void LapChartModelTest::lastTenWithLeaderAtLap14()
{
    QFETCH(int, laps);
    QFETCH(int, firstShown);
    QFETCH(int, lastShown);
    RaceData d;
    RaceState r;
    drive(d, 1, 14);
    drive(d, 2, laps);
    LapChartModel m(d, r);
    m.setMode(LapChartModel::Mode::LastTen);
    m.rebuild();
    QCOMPARE(m.rowCount(), 11);
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Hodnoty"));
    QCOMPARE(m.cellText(0, 2), QStringLiteral("0K 00:02.002"));
    // Column 0 holds no lap numbers in this mode, because every cell carries its own.
    QCOMPARE(m.cellText(1, 0), QString());
    QStringList cells;
    for (int row = 1; row <= 10; ++row)
        cells.append(m.cellText(row, 2));
    // Lap n takes 40000 + n ms, so with 14 laps the first cell reads "5K 00:40.005".
    QCOMPARE(cells.first(),
        QString::number(firstShown) + QStringLiteral("K 00:40.")
            + QString::number(firstShown).rightJustified(3, QLatin1Char('0')));
    QCOMPARE(cells.at(lastShown - firstShown),
        QString::number(lastShown) + QStringLiteral("K 00:40.")
            + QString::number(lastShown).rightJustified(3, QLatin1Char('0')));
    // Rows after kart 2's last lap stay empty; with 12 laps that means index 10 onward, so none.
    for (int i = lastShown - firstShown + 1; i < 10; ++i)
        QCOMPARE(cells.at(i), QString());
    QCOMPARE(m.data(m.index(1, 2), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(m.kartColumnWidth(), 52 + 20);
}

// Column 0 holds the row captions. Each kart then takes a column in kart order, so karts 4, 5 and
// 6 are columns 1..3.
void LapChartModelTest::headerRows()
{
    RaceData d;
    RaceState r;
    drive(d, 4, 3);
    drive(d, 5, 1);
    drive(d, 6, 0);
    d.DriverName[4] = QStringLiteral("Ondřej Vlasák");
    d.DriverName[5] = QStringLiteral("5"); // the kart's own number shows as empty
    d.AccuText[4] = QStringLiteral("70");
    d.AccuText[5] = QStringLiteral("40");
    d.AccuText[6] = QStringLiteral("30");
    HeaderGridModel m(d, r);
    // With a name length of 8, "Ondřej Vlasák" is cut to "Ondřej V".
    m.setNameLength(8);
    m.rebuild();
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Číslo káry:"));
    QCOMPARE(m.cellText(HeaderGridModel::Names, 0), QStringLiteral("Jezdci:"));
    QCOMPARE(m.cellText(HeaderGridModel::Names, 1), QStringLiteral("Ondřej V"));
    QCOMPARE(m.cellText(HeaderGridModel::Names, 2), QString());
    QCOMPARE(m.cellText(HeaderGridModel::Accu, 1), QStringLiteral("70%"));
    QCOMPARE(m.cellText(HeaderGridModel::Laps, 1), QStringLiteral("3"));
    // A kart driven 0 laps still has a column and shows "0".
    QCOMPARE(m.cellText(HeaderGridModel::Laps, 3), QStringLiteral("0"));
    QCOMPARE(HeaderGridModel::accuColor(QStringLiteral("70")), QColor(0x00, 0x80, 0x00));
    // The charge colours change between 31 and 30: 31 is still the middle colour, 30 is red.
    QCOMPARE(HeaderGridModel::accuColor(QStringLiteral("31")), QColor(0x80, 0x80, 0x00));
    QCOMPARE(HeaderGridModel::accuColor(QStringLiteral("30")), QColor(Qt::red));
}

// Each change is run in both modes. Only a new kart resets the models. changedColumn lists the
// single chart column whose dataChanged is expected.
void LapChartModelTest::passRedrawsOnlyWhatChanged_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("rowsAdded");
    QTest::addColumn<int>("changedColumn"); // of the chart's rows both builds had; -1: none
    for (int mode : { 0, 1 }) {
        const char *m = mode == 0 ? "all laps" : "last ten";
        // All laps: the new row shows the leader's lap; the last ten: its column moves up a lap.
        QTest::addRow("%s: the leader's lap", m)
            << mode << "leader" << false << (mode == 0 ? 1 : 0) << (mode == 0 ? -1 : 1);
        // Kart 2's new lap 12 fits a row the leader already made, so no row is added and only
        // column 2 changes.
        QTest::addRow("%s: a lap behind the leader", m) << mode << "second" << false << 0 << 2;
        QTest::addRow("%s: a lap time corrected", m) << mode << "correction" << false << 0 << 2;
        // A new kart adds a column, so both models reset instead of sending finer signals.
        QTest::addRow("%s: a new kart", m) << mode << "kart" << true << 0 << -1;
        QTest::addRow("%s: nothing", m) << mode << "nothing" << false << 0 << -1;
        // Names and charges do not touch the chart; only the header sends signals for them.
        QTest::addRow("%s: a name and a charge", m) << mode << "names" << false << 0 << -1;
    }
}

// Before the change, kart 1 has 12 laps, kart 2 has 11 and kart 3 has 4, in columns 1..3.
void LapChartModelTest::passRedrawsOnlyWhatChanged()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(bool, reset);
    QFETCH(int, rowsAdded);
    QFETCH(int, changedColumn);
    RaceData d;
    RaceState r;
    drive(d, 1, 12);
    drive(d, 2, 11);
    drive(d, 3, 4);
    LapChartModel m(d, r);
    HeaderGridModel h(d, r);
    // The testers fail the test if either model's signals disagree with its row and column counts
    // at any point.
    QAbstractItemModelTester checkChart(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester checkHeader(&h, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setMode(LapChartModel::Mode(mode));
    m.rebuild();
    h.rebuild();
    const int rowsBefore = m.rowCount();

    if (change == QLatin1String("leader")) {
        // In all-laps mode lap 13 needs a new row. In last-ten mode the window moves up a lap, so
        // the whole of column 1 changes.
        d.setLap(13, 1, 39000);
    } else if (change == QLatin1String("second")) {
        d.setLap(12, 2, 39000);
    } else if (change == QLatin1String("correction")) {
        // This replaces kart 2's existing lap 11, so only column 2 changes.
        d.setLap(11, 2, 45678);
    } else if (change == QLatin1String("kart")) {
        drive(d, 7, 1);
    } else if (change == QLatin1String("names")) {
        d.DriverName[3] = QStringLiteral("Eva");
        d.AccuText[2] = QStringLiteral("20");
    }
    // The spies are made after the data change and before the second rebuild, so they record only
    // that rebuild's signals.
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy headerResets(&h, &QAbstractItemModel::modelReset);
    QSignalSpy headerChanged(&h, &QAbstractItemModel::dataChanged);
    m.rebuild();
    h.rebuild();
    QCOMPARE(resets.count(), reset ? 1 : 0);
    QCOMPARE(headerResets.count(), reset ? 1 : 0);
    if (!reset) {
        QCOMPARE(m.rowCount() - rowsBefore, rowsAdded);
        QCOMPARE(inserted.count(), rowsAdded > 0 ? 1 : 0);
        QList<int> columns;
        // Each dataChanged must span one column. The collected list must then hold exactly that
        // column once, or be empty.
        for (const QList<QVariant> &args : std::as_const(changed)) {
            const QModelIndex from = args.at(0).toModelIndex();
            const QModelIndex to = args.at(1).toModelIndex();
            QCOMPARE(from.column(), to.column());
            columns.append(from.column());
        }
        QCOMPARE(columns, changedColumn < 0 ? QList<int>() : QList<int> { changedColumn });
        // The header's laps row changes with a lap; names and charges in their own cells.
        QList<QPair<int, int>> cells;
        // Header changes are recorded by their top-left cell, in the order sent; for a name and a
        // charge that is the Names cell first, then the Accu cell.
        for (const QList<QVariant> &args : std::as_const(headerChanged))
            cells.append({ args.at(0).toModelIndex().row(), args.at(0).toModelIndex().column() });
        if (change == QLatin1String("names"))
            QCOMPARE(cells, (QList<QPair<int, int>> { { HeaderGridModel::Names, 3 }, { HeaderGridModel::Accu, 2 } }));
        else if (change == QLatin1String("leader"))
            QCOMPARE(cells, (QList<QPair<int, int>> { { HeaderGridModel::Laps, 1 } }));
        else if (change == QLatin1String("second"))
            QCOMPARE(cells, (QList<QPair<int, int>> { { HeaderGridModel::Laps, 2 } }));
        else
            QCOMPARE(cells, (QList<QPair<int, int>> {}));
    }
    // Whatever the views were told, the models read as ones built afresh.
    LapChartModel fresh(d, r);
    // Models built afresh from the same data are the reference for what the rebuilt models must
    // now read.
    fresh.setMode(LapChartModel::Mode(mode));
    fresh.rebuild();
    HeaderGridModel freshHeader(d, r);
    freshHeader.rebuild();
    QCOMPARE(m.rowCount(), fresh.rowCount());
    QCOMPARE(m.columnCount(), fresh.columnCount());
    for (int row = 0; row < fresh.rowCount(); ++row)
        for (int column = 0; column < fresh.columnCount(); ++column)
            QCOMPARE(m.cellText(row, column), fresh.cellText(row, column));
    // Only the header's first three rows are compared.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < freshHeader.columnCount(); ++column)
            QCOMPARE(h.cellText(row, column), freshHeader.cellText(row, column));
}

QTEST_GUILESS_MAIN(LapChartModelTest)
#include "tst_lapchartmodel.moc"
