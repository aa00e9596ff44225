#include "display/headergridmodel.h"
#include "display/lapchartmodel.h"
#include "race/racedata.h"
#include "race/racestate.h"

#include <QBrush>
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
};

namespace {
void drive(RaceData &d, int kart, int laps)
{
    d.setLap(0, kart, 2000 + kart);
    for (int l = 1; l <= laps; ++l)
        d.setLap(l, kart, 40000 + l);
    d.PassCount[kart] = laps + 1;
}
} // namespace

void LapChartModelTest::allLaps()
{
    RaceData d;
    RaceState r;
    r.AutostartKart = 3;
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
    QCOMPARE(m.cellText(2, 1), QString());
    QCOMPARE(m.cellText(2, 0), QStringLiteral("2"));
    QCOMPARE(m.cellText(2, 2), QStringLiteral("00:40.002"));
    QCOMPARE(m.data(m.index(1, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

void LapChartModelTest::lastTenWithLeaderAtLap14_data()
{
    QTest::addColumn<int>("laps");
    QTest::addColumn<int>("firstShown");
    QTest::addColumn<int>("lastShown");
    QTest::newRow("leader, 14 laps") << 14 << 5 << 14;
    QTest::newRow("12 laps: 3..12") << 12 << 3 << 12;
    QTest::newRow("10 laps: 1..10") << 10 << 1 << 10;
    QTest::newRow("6 laps: 1..6") << 6 << 1 << 6;
}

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
    QCOMPARE(m.cellText(1, 0), QString());
    QStringList cells;
    for (int row = 1; row <= 10; ++row)
        cells.append(m.cellText(row, 2));
    QCOMPARE(cells.first(),
        QString::number(firstShown) + QStringLiteral("K 00:40.")
            + QString::number(firstShown).rightJustified(3, QLatin1Char('0')));
    QCOMPARE(cells.at(lastShown - firstShown),
        QString::number(lastShown) + QStringLiteral("K 00:40.")
            + QString::number(lastShown).rightJustified(3, QLatin1Char('0')));
    for (int i = lastShown - firstShown + 1; i < 10; ++i)
        QCOMPARE(cells.at(i), QString());
    QCOMPARE(m.data(m.index(1, 2), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(m.kartColumnWidth(), 52 + 20);
}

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
    m.setNameLength(8);
    m.rebuild();
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Číslo káry:"));
    QCOMPARE(m.cellText(HeaderGridModel::Names, 0), QStringLiteral("Jezdci:"));
    QCOMPARE(m.cellText(HeaderGridModel::Names, 1), QStringLiteral("Ondřej V"));
    QCOMPARE(m.cellText(HeaderGridModel::Names, 2), QString());
    QCOMPARE(m.cellText(HeaderGridModel::Accu, 1), QStringLiteral("70%"));
    QCOMPARE(m.cellText(HeaderGridModel::Laps, 1), QStringLiteral("3"));
    QCOMPARE(m.cellText(HeaderGridModel::Laps, 3), QStringLiteral("0"));
    QCOMPARE(HeaderGridModel::accuColor(QStringLiteral("70")), QColor(0x00, 0x80, 0x00));
    QCOMPARE(HeaderGridModel::accuColor(QStringLiteral("31")), QColor(0x80, 0x80, 0x00));
    QCOMPARE(HeaderGridModel::accuColor(QStringLiteral("30")), QColor(Qt::red));
}

QTEST_GUILESS_MAIN(LapChartModelTest)
#include "tst_lapchartmodel.moc"
