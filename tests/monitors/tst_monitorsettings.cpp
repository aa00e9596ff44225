/*
 * Tests loading and saving the monitor settings INI file with loadMonitorSettings and
 * saveMonitorSettings, and a single font with saveMonitorFont and loadMonitorFont. Every test
 * works on one file in a temporary directory. init deletes that file before each test, so a test
 * either starts with no file or writes its own bytes with writeFile first. The cases cover the
 * defaults for a missing file and how loaded values are clamped. They also check which section and
 * key each value comes from. A save-and-load round trip must keep foreign sections and keys and
 * give the same bytes on a second save, and a stored colour value must split into red, green and
 * blue.
 */
#include "common/inifile.h"
#include "monitors/monitorsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class MonitorSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingFileGivesDefaults();
    void valuesAsLoaded_data();
    void valuesAsLoaded();
    void roundTripKeepsOtherSections();
    void fileNamesSavedTrimmed();
    void fontKeys();
    void colorComponents_data();
    void colorComponents();

private:
    void writeFile(const QByteArray &bytes);

    // One directory serves the whole test object; only the file inside it is removed between
    // tests.
    QTemporaryDir m_dir;
    QString m_path;
};

void MonitorSettingsTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("lapora_mon.ini"));
    // Removing the file left by the previous test makes a missing file the starting point.
    QFile::remove(m_path);
}

void MonitorSettingsTest::writeFile(const QByteArray &bytes)
{
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void MonitorSettingsTest::missingFileGivesDefaults()
{
    const MonitorSettings s = loadMonitorSettings(m_path);
    // A missing file must load exactly as the default-constructed settings.
    QVERIFY(s == MonitorSettings());
    // A few defaults that differ between the pages.
    QCOMPARE(s.html1.col_html_ramcolor1, 128);
    QCOMPARE(s.html1.s_html_stin1, 5);
    QCOMPARE(s.html3.s_html_stin3, 0);
    QCOMPARE(s.html6.cb_html_prohlizec6, 1);
    QCOMPARE(s.html6.ch_html_useexternal6, true);
    QCOMPARE(s.html6.Head.size, 48);
    QCOMPARE(s.html3.ZapatiHead.color, 65535);
    QCOMPARE(s.html6.ed_html_name_firstcol6, QStringLiteral("Číslo káry"));
    // By default, none of the six monitors is marked as used.
    for (int m = 1; m <= 6; ++m)
        QVERIFY(!s.global.used(m));
}

void MonitorSettingsTest::valuesAsLoaded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");

    // s_html_udaju3 is held between 5 and 30: 50 gives 30 and 1 gives 5.
    QTest::newRow("rows above range") << QByteArray("[HTMLMonitor3]\ns_html_udaju3=50\n") << "udaju3" << 30;
    QTest::newRow("rows below range") << QByteArray("[HTMLMonitor3]\ns_html_udaju3=1\n") << "udaju3" << 5;
    // Text that is not a number ends up as the same 5.
    QTest::newRow("rows not a number") << QByteArray("[HTMLMonitor3]\ns_html_udaju3=abc\n") << "udaju3" << 5;
    QTest::newRow("refresh clamped") << QByteArray("[HTMLMonitor1]\nS_Html_Obnoveni1=0\n") << "obnoveni1" << 1;
    QTest::newRow("pit show time") << QByteArray("[HTMLMonitor6]\ned_html_after_PITOut_time6=500\n") << "pitshow6"
                                   << 120;
    // Any non-zero number counts as true for a monitor's used flag.
    QTest::newRow("bool any non-zero") << QByteArray("[Global]\nCh_ext_mon3=7\n") << "used3" << 1;
    // Section and key names match whatever their case.
    QTest::newRow("key case ignored") << QByteArray("[htmlmonitor1]\nCOL_HTML_BCK1=255\n") << "bck1" << 255;
    // This negative colour value comes back unchanged rather than clamped.
    QTest::newRow("system colour kept") << QByteArray("[HTMLMonitor1]\ncol_html_bck1=-16777201\n") << "bck1"
                                        << -16777201;
    QTest::newRow("name length") << QByteArray("[HTMLMonitor1]\ned_html1_jezdecdelka=3\n") << "jezdec1" << 5;
    QTest::newRow("gap between races") << QByteArray("[TFmonitor5]\ns_prodleva5=5\n") << "prodleva5" << 10;
    // The same key in another section is ignored; monitor 5's background is read only from
    // TFmonitor5.
    QTest::newRow("monitor 5 background from its own section")
        << QByteArray("[TFmonitor2]\ncol_bck5=255\n[TFmonitor5]\ncol_bck5=65280\n") << "bck5" << 65280;
    // S_TOP_time_size5 is read on its own; the number size key beside it does not feed it.
    QTest::newRow("clock size apart from race time size")
        << QByteArray("[TFmonitor5]\nS_TOP_number_size5=12\nS_TOP_time_size5=28\n") << "timesize5" << 28;
    QTest::newRow("monitor 4 rows") << QByteArray("[TFmonitor4]\nS_udaju4=1\n") << "udaju4" << 2;
    QTest::newRow("monitor 2 width") << QByteArray("[TFmonitor2]\nS_sloupec2_Ztrata=900\n") << "ztrata2" << 500;
    // A font's properties are stored under the font's name with a suffix, here font_reklama5 plus
    // _Size.
    QTest::newRow("advert font size") << QByteArray("[TFmonitor5]\nfont_reklama5_Size=40\n") << "reklama5" << 40;
}

void MonitorSettingsTest::valuesAsLoaded()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, field);
    QFETCH(int, expected);
    writeFile(file);
    const MonitorSettings s = loadMonitorSettings(m_path);
    // Maps each field name used in the rows to its loaded value, so one test body serves every
    // row.
    const QHash<QString, int> values {
        { QStringLiteral("udaju3"), s.html3.s_html_udaju3 },
        { QStringLiteral("obnoveni1"), s.html1.S_Html_Obnoveni1 },
        { QStringLiteral("pitshow6"), s.html6.ed_html_after_PITOut_time6 },
        { QStringLiteral("used3"), s.global.used(3) ? 1 : 0 },
        { QStringLiteral("bck1"), s.html1.col_html_bck1 },
        { QStringLiteral("jezdec1"), s.html1.ed_html1_jezdecdelka },
        { QStringLiteral("prodleva5"), s.mon5.s_prodleva5 },
        { QStringLiteral("bck5"), s.mon5.col_bck5 },
        { QStringLiteral("timesize5"), s.mon5.S_TOP_time_size5 },
        { QStringLiteral("udaju4"), s.mon4.S_udaju4 },
        { QStringLiteral("ztrata2"), s.mon2.S_sloupec2_Ztrata },
        { QStringLiteral("reklama5"), s.mon5.font_reklama5.size },
    };
    // The -12345 default makes a row with a misspelt field name fail, instead of matching by
    // chance.
    QCOMPARE(values.value(field, -12345), expected);
}

void MonitorSettingsTest::roundTripKeepsOtherSections()
{
    // A foreign section, and a foreign key inside Global, which saving must leave in place.
    writeFile("[Jine]\nklic=8388608\n[Global]\nOther=x\n");
    MonitorSettings s;
    s.global.ext_mon_startup = true;
    s.global.setUsed(1, true);
    s.global.setUsed(6, true);
    s.html1.R_html_typ_sort1 = 0;
    s.html1.col_html_inside1 = 12345;
    s.html3.Ch_html_PIT3 = true;
    s.html3.s_html_zap_pocet_udaju3 = 5;
    s.html3.ZapatiValues.name = QStringLiteral("Verdana");
    s.html3.ZapatiValues.style = MonitorFont::Bold | MonitorFont::Italic;
    s.html6.ed_html_name_thirdcol_duplex6 = QStringLiteral("Doba v boxu");
    s.html6.ch_column_PIT6 = false;
    s.mon2.col_bck2 = MonitorColor::kNavy;
    s.mon2.S_sloupec2_PIT = 77;
    s.mon4.R_zpusob4 = 0;
    s.mon4.col_end4 = 255;
    s.mon5.R_timelogic5 = 1;
    s.mon5.S_TOP_time_size5 = 29;
    s.mon5.font_reklama5.name = QStringLiteral("DejaVu Sans");
    // Every field changed above must come back equal after a save and a load.
    QVERIFY(saveMonitorSettings(s, m_path));
    QVERIFY(loadMonitorSettings(m_path) == s);

    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.readString(QStringLiteral("Jine"), QStringLiteral("klic")), QStringLiteral("8388608"));
    // kNavy is written as the decimal text 8388608.
    QCOMPARE(ini.readString(QStringLiteral("TFmonitor2"), QStringLiteral("col_bck2")), QStringLiteral("8388608"));
    QCOMPARE(ini.readString(QStringLiteral("TFmonitor5"), QStringLiteral("font_reklama5_Name")),
        QStringLiteral("DejaVu Sans"));
    QCOMPARE(ini.readString(QStringLiteral("Global"), QStringLiteral("Other")), QStringLiteral("x"));
    // setUsed(6, true) is stored as 1 under Ch_ext_mon6.
    QCOMPARE(ini.readString(QStringLiteral("Global"), QStringLiteral("Ch_ext_mon6")), QStringLiteral("1"));
    // Saving again without a change leaves the same bytes.
    const QByteArray first = ini.serialize();
    // A second save of unchanged settings must give the same serialized bytes, so repeated saves
    // neither reorder nor grow the file.
    QVERIFY(saveMonitorSettings(s, m_path));
    IniFile again(m_path);
    QVERIFY(again.load());
    QCOMPARE(again.serialize(), first);
}

void MonitorSettingsTest::fileNamesSavedTrimmed()
{
    MonitorSettings s;
    s.html3.ed_html_file3 = QStringLiteral("  vysledky ");
    QVERIFY(saveMonitorSettings(s, m_path));
    // Spaces around the file name are dropped on save, so the load gives the bare name.
    QCOMPARE(loadMonitorSettings(m_path).html3.ed_html_file3, QStringLiteral("vysledky"));
}

void MonitorSettingsTest::fontKeys()
{
    // A missing key keeps that property of the design font.
    writeFile("[HTMLMonitor6]\nValues_Name=Verdana\nValues_Size=60\n");
    // Name and size come from the file, while colour and style stay as in the design font: white
    // and bold.
    MonitorFont values = loadMonitorSettings(m_path).html6.Values;
    QCOMPARE(values.name, QStringLiteral("Verdana"));
    QCOMPARE(values.size, 60);
    QCOMPARE(values.color, MonitorColor::kWhite);
    QCOMPARE(values.style, int(MonitorFont::Bold));

    // A font stored on its own reaches the file at once and the rest of the file stays.
    MonitorFont head = HtmlMonitor1Settings::headDesign();
    head.size = 33;
    head.color = 0x00FF00;
    head.style = MonitorFont::Italic;
    // Writes only the Head keys into HTMLMonitor1; the HTMLMonitor6 keys written earlier must
    // still be there afterwards.
    QVERIFY(saveMonitorFont(m_path, QStringLiteral("Head"), head, QStringLiteral("HTMLMonitor1")));
    const MonitorSettings s = loadMonitorSettings(m_path);
    QVERIFY(s.html1.Head == head);
    QCOMPARE(s.html6.Values.name, QStringLiteral("Verdana"));
    // Because the font is stored, the empty fallback font passed here is not what comes back.
    QVERIFY(loadMonitorFont(m_path, QStringLiteral("Head"), MonitorFont(), QStringLiteral("HTMLMonitor1")) == head);
}

void MonitorSettingsTest::colorComponents_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::newRow("red") << 255 << 255 << 0 << 0;
    QTest::newRow("lime") << 65280 << 0 << 255 << 0;
    // Red sits in the low byte, green in the next and blue in the one above: 15780518 is 0xF0CAA6,
    // giving red 0xA6 = 166, green 0xCA = 202 and blue 0xF0 = 240.
    QTest::newRow("sky blue") << 15780518 << 166 << 202 << 240;
    // Values with the top bit set are not split into bytes; each gives the fixed components listed
    // in its row.
    QTest::newRow("clBtnFace") << int(0x8000000F) << 240 << 240 << 240;
    QTest::newRow("clHighlight") << int(0x8000000D) << 0 << 120 << 215;
}

void MonitorSettingsTest::colorComponents()
{
    QFETCH(int, value);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QCOMPARE(MonitorColor::red(value), r);
    QCOMPARE(MonitorColor::green(value), g);
    QCOMPARE(MonitorColor::blue(value), b);
}

QTEST_GUILESS_MAIN(MonitorSettingsTest)
#include "tst_monitorsettings.moc"
