/*
 * Checks the loader and saver of grid looks against a lapora.ini in a temporary directory, once
 * for the lap chart and once for the PIT panel, with keysOf choosing the key set. saveGridLook
 * writes a look and loadGridLook reads it back. The tests check the key names and their order in
 * each section, the clamping of values out of range, and the defaults when the file or the section
 * is missing. They also check that saving one grid leaves the other sections of the file as they
 * were.
 */
#include "common/inifile.h"
#include "display/gridlook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets GridLook be a column of the data tables and be taken out with QFETCH.
Q_DECLARE_METATYPE(GridLook)

namespace {

// Any name other than "lapChart" gives the PIT panel keys, so a mistyped grid name in a data row
// tests the PIT panel.
const GridLookKeys &keysOf(const QString &grid)
{
    return grid == QLatin1String("lapChart") ? GridLookKeys::lapChart() : GridLookKeys::pitPanel();
}

} // namespace

// The look of the lap chart and of the PIT panel: one loader, two sections of lapora.ini.
class GridLookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedKeys_data();
    void savedKeys();
    void load_data();
    void load();
    void roundTrip_data();
    void roundTrip();
};

void GridLookTest::savedKeys_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("keys");
    // Both grids end with these five header font keys in this order, after their own keys.
    const QStringList font = { "Head_Name", "Head_CharSet", "Head_Color", "Head_Size", "Head_Style" };
    QTest::newRow("lap chart") << "lapChart"
                               << "MainGrid" << QStringList({ "col1_color", "sp_ColSize", "R_Grid_Alignment" }) + font;
    QTest::newRow("PIT panel") << "pitPanel"
                               << "PITMainGrid"
                               << QStringList(
                                      { "col1_color", "sp_panelsize", "sp_KaraSize", "sp_PITsize", "sp_Vjezdsize",
                                          "sp_Vyjezdsize", "sp_DobaVPITsize", "sp_Statussize", "sp_Dousudkolsize",
                                          "sp_Rampasize", "Ra_panelPITtimerounding", "ch_Vyjezdoff", "ch_dobavPIToff",
                                          "ch_statusoff", "ch_dosudkoloff", "ch_rampaoff", "R_Grid_Alignment" })
            + font;
}

void GridLookTest::savedKeys()
{
    // Each grid writes its own keys, in the order an older installation wrote them, into its
    // own section, and leaves every other section alone.
    QFETCH(QString, grid);
    QFETCH(QString, section);
    QFETCH(QStringList, keys);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lapora.ini"));
    // A key in another section is written first, so the test can check that saving keeps it and
    // keeps Global ahead of the grid's section.
    IniFile before(path);
    before.writeString(QStringLiteral("Global"), QStringLiteral("ed_FTDI_popis"), QStringLiteral("USB"));
    QVERIFY(before.save());

    // The values of a default look do not matter here; only the names and order of the written
    // keys are compared.
    QVERIFY(saveGridLook(GridLook(), keysOf(grid), path));
    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList({ QStringLiteral("Global"), section }));
    QCOMPARE(ini.keys(section), keys);
    QCOMPARE(ini.readString(QStringLiteral("Global"), QStringLiteral("ed_FTDI_popis")), QStringLiteral("USB"));
}

void GridLookTest::load_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<GridLook>("expected");

    // An empty file column means that no file is written at all, and the loader must then give
    // every default.
    QTest::newRow("lap chart, no file") << "lapChart" << QByteArray() << GridLook();
    GridLook older;
    older.col1_color = 255;
    older.sp_ColSize = 80;
    older.R_Grid_Alignment = 1;
    older.head.font.setFamily(QStringLiteral("Arial"));
    older.head.font.setPointSize(10);
    older.head.font.setBold(true);
    older.head.font.setItalic(true);
    older.head.color = QColor(0, 0, 255);
    // CRLF line endings are read. Head_Color=16711680 (0xFF0000) must become QColor(0, 0, 255), so
    // the low byte of the stored number is red. Head_Style=3 sets both bold and italic.
    QTest::newRow("lap chart of an older installation")
        << "lapChart"
        << QByteArray("[MainGrid]\r\ncol1_color=255\r\nsp_ColSize=80\r\nR_Grid_Alignment=1\r\nHead_Name=Arial\r\n"
                      "Head_CharSet=238\r\nHead_Color=16711680\r\nHead_Size=10\r\nHead_Style=3\r\n")
        << older;
    // The values are clamped into range: sp_ColSize 500 becomes 199, R_Grid_Alignment 9 becomes 2,
    // col1_color -5 becomes 0 and Head_Size 300 becomes 72.
    GridLook clamped;
    clamped.col1_color = 0;
    clamped.sp_ColSize = 199;
    clamped.R_Grid_Alignment = 2;
    clamped.head.font.setPointSize(72);
    QTest::newRow("lap chart out of range")
        << "lapChart" << QByteArray("[MainGrid]\nsp_ColSize=500\nR_Grid_Alignment=9\ncol1_color=-5\nHead_Size=300\n")
        << clamped;
    QTest::newRow("lap chart ignores the PIT section")
        << "lapChart" << QByteArray("[PITMainGrid]\ncol1_color=255\nsp_ColSize=80\nR_Grid_Alignment=2\n") << GridLook();

    // sp_panelsize 20 is raised to 300 and sp_Rampasize 250 is cut to 199.
    GridLook pit;
    pit.sp_panelsize = 300;
    pit.sp_Rampasize = 199;
    pit.ch_rampaoff = true;
    pit.Ra_panelPITtimerounding = 0;
    QTest::newRow("PIT panel switches, rounding and bounds")
        << "pitPanel"
        << QByteArray("[PITMainGrid]\nsp_panelsize=20\nsp_Rampasize=250\nch_rampaoff=1\nRa_panelPITtimerounding=0\n")
        << pit;
    QTest::newRow("PIT panel ignores the lap chart section")
        << "pitPanel" << QByteArray("[MainGrid]\ncol1_color=255\nsp_panelsize=800\nch_rampaoff=1\n") << GridLook();
}

void GridLookTest::load()
{
    QFETCH(QString, grid);
    QFETCH(QByteArray, file);
    QFETCH(GridLook, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lapora.ini"));
    // The QFile closes at the end of this block, so the bytes are on disk before loadGridLook
    // reads the path.
    if (!file.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    const GridLook loaded = loadGridLook(keysOf(grid), path);
    // Comparing single fields first gives a readable failure for the font or the colour;
    // operator== then covers every field.
    QCOMPARE(loaded.col1_color, expected.col1_color);
    QCOMPARE(loaded.head.font, expected.head.font);
    QCOMPARE(loaded.head.color, expected.head.color);
    QVERIFY(loaded == expected);
}

void GridLookTest::roundTrip_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<GridLook>("look");
    GridLook chart;
    // All three bytes differ, so a red and blue swap between saving and loading would fail the
    // comparison.
    chart.col1_color = 0x123456;
    chart.sp_ColSize = 120;
    chart.R_Grid_Alignment = 2;
    chart.head.font.setUnderline(true);
    chart.head.font.setStrikeOut(true);
    chart.head.color = Qt::darkGreen;
    QTest::newRow("lap chart") << "lapChart" << chart;
    GridLook pit;
    pit.col1_color = 0xABCDEF;
    pit.sp_panelsize = 999;
    pit.sp_DobaVPITsize = 11;
    pit.ch_Vyjezdoff = true;
    pit.ch_dosudkoloff = true;
    pit.Ra_panelPITtimerounding = 0;
    pit.R_Grid_Alignment = 1;
    pit.head.font.setPointSize(14);
    QTest::newRow("PIT panel") << "pitPanel" << pit;
}

void GridLookTest::roundTrip()
{
    QFETCH(QString, grid);
    QFETCH(GridLook, look);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lapora.ini"));
    QVERIFY(saveGridLook(look, keysOf(grid), path));
    QVERIFY(loadGridLook(keysOf(grid), path) == look);
    // The other grid's section stays as it was: its look still has every default.
    const GridLookKeys &other = grid == QLatin1String("lapChart") ? GridLookKeys::pitPanel() : GridLookKeys::lapChart();
    QVERIFY(loadGridLook(other, path) == GridLook());
}

QTEST_GUILESS_MAIN(GridLookTest)
#include "tst_gridlook.moc"
