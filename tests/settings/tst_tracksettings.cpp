#include "common/inifile.h"
#include "settings/tracksettings.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;

class TrackSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingFileAndSectionGiveDefaults();
    void valuesAsLoaded_data();
    void valuesAsLoaded();
    void zeroDurationKeepsPreviousValues();
    void windows1250Section();
    void recordText_data();
    void recordText();
    void recordOfTheSection();
    void saveAndLoadRoundTrip();
    void eachKeyLoadsAndSavesUnderItsName_data();
    void eachKeyLoadsAndSavesUnderItsName();
    void saveLeavesRecordAndOtherSections();
    void saveRefusesEmptyName();
    void removeAndWriteRecord();
    void texts_data();
    void texts();
    void trackList();

private:
    void writeFile(const QByteArray &bytes);

    QTemporaryDir m_dir;
    QString m_path;
};

void TrackSettingsTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("lapora_trate.ini"));
    QFile::remove(m_path);
}

void TrackSettingsTest::writeFile(const QByteArray &bytes)
{
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TrackSettingsTest::missingFileAndSectionGiveDefaults()
{
    TrackSettings loaded;
    loaded.kola = 7;
    loaded.names[3] = QStringLiteral("Pepa");
    TrackFile(m_path).load(QStringLiteral("  Okruh  "), loaded);
    TrackSettings expected;
    expected.nazev = QStringLiteral("Okruh");
    QVERIFY(loaded == expected);
    QCOMPARE(loaded.recordTime, kMissingTime);
    QCOMPARE(loaded.recordText, QStringLiteral("není"));
    QCOMPARE(loaded.recordRaceNumber, QStringLiteral("-"));

    writeFile("[Jiná]\nkola=5\n");
    TrackFile(m_path).load(QStringLiteral("Okruh"), loaded);
    QVERIFY(loaded == expected);
    QCOMPARE(TrackTexts::recordLimit(loaded), QStringLiteral("00:10.000"));
    QCOMPARE(TrackTexts::duration(loaded), QStringLiteral("00:10:00"));
}

void TrackSettingsTest::valuesAsLoaded_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("laps above") << QByteArray("kola=5000") << "kola" << QVariant(2000);
    QTest::newRow("laps zero") << QByteArray("kola=0") << "kola" << QVariant(1);
    QTest::newRow("laps garbage: the lower bound") << QByteArray("kola=dvacet") << "kola" << QVariant(1);
    QTest::newRow("laps overflow: the upper bound")
        << QByteArray("kola=99999999999999999999") << "kola" << QVariant(2000);
    QTest::newRow("hours above") << QByteArray("hodiny=30") << "hodiny" << QVariant(23);
    QTest::newRow("minutes above") << QByteArray("minuty=75") << "minuty" << QVariant(59);
    QTest::newRow("record limit minutes above")
        << QByteArray("rekordLim_minuty=150") << "rekordLim_minuty" << QVariant(99);
    QTest::newRow("minimum lap zero") << QByteArray("ed_spodni_limit_kola=0") << "ed_spodni_limit_kola" << QVariant(1);
    QTest::newRow("minimum lap above") << QByteArray("ed_spodni_limit_kola=60") << "ed_spodni_limit_kola"
                                       << QVariant(59);
    QTest::newRow("cool-down above") << QByteArray("Ed_Prodleva=99") << "Ed_Prodleva" << QVariant(59);
    QTest::newRow("show values above") << QByteArray("ra_OnScreen_show_values=3") << "ra_OnScreen_show_values"
                                       << QVariant(1);
    QTest::newRow("bool non-zero") << QByteArray("ch_run_backup=2") << "ch_run_backup" << QVariant(true);
    QTest::newRow("bool garbage") << QByteArray("ch_run_backup=ano") << "ch_run_backup" << QVariant(false);
    QTest::newRow("EUR") << QByteArray("mena=EUR") << "mena" << QVariant(QStringLiteral("EUR"));
    QTest::newRow("eur lower case") << QByteArray("mena=eur") << "mena" << QVariant(QStringLiteral("Kč"));
    QTest::newRow("other currency") << QByteArray("mena=USD") << "mena" << QVariant(QStringLiteral("Kč"));
    QTest::newRow("price comma") << QByteArray("ED_cena=1234,5") << "ED_cena" << QVariant(1234.5);
    QTest::newRow("price point") << QByteArray("ED_cena=250.75") << "ED_cena" << QVariant(250.75);
    QTest::newRow("price garbage") << QByteArray("ED_cena=zdarma") << "ED_cena" << QVariant(0.0);
    QTest::newRow("note cut to 30") << QByteArray("poznamka=0123456789012345678901234567890123") << "poznamka"
                                    << QVariant(QStringLiteral("012345678901234567890123456789"));
    QTest::newRow("name cut to 20") << QByteArray("value7=Jaroslav Novák z Hradce Králové") << "value7"
                                    << QVariant(QStringLiteral("Jaroslav Novák z Hra"));
    QTest::newRow("metres garbage: the lower bound") << QByteArray("metry=dvěstě") << "metry" << QVariant(0);
    QTest::newRow("price nan") << QByteArray("ED_cena=nan") << "ED_cena" << QVariant(0.0);
    QTest::newRow("price 1e300") << QByteArray("ED_cena=1e300") << "ED_cena" << QVariant(1e9);
    QTest::newRow("price rounded to hundredths") << QByteArray("ED_cena=10,005") << "ED_cena" << QVariant(10.01);
}

namespace {

QVariant fieldValue(const TrackSettings &t, const QString &field)
{
    if (field == "kola")
        return t.kola;
    if (field == "hodiny")
        return t.hodiny;
    if (field == "minuty")
        return t.minuty;
    if (field == "rekordLim_minuty")
        return t.rekordLim_minuty;
    if (field == "ed_spodni_limit_kola")
        return t.ed_spodni_limit_kola;
    if (field == "Ed_Prodleva")
        return t.Ed_Prodleva;
    if (field == "ra_OnScreen_show_values")
        return t.ra_OnScreen_show_values;
    if (field == "ch_run_backup")
        return t.ch_run_backup;
    if (field == "mena")
        return t.mena;
    if (field == "ED_cena")
        return t.ED_cena;
    if (field == "poznamka")
        return t.poznamka;
    if (field == "value7")
        return t.names[6];
    if (field == "metry")
        return t.metry;
    return QVariant();
}

} // namespace

void TrackSettingsTest::valuesAsLoaded()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    writeFile("[Okruh]\r\n" + keys + "\r\n");
    TrackSettings t;
    TrackFile(m_path).load(QStringLiteral("Okruh"), t);
    QCOMPARE(fieldValue(t, field), expected);
}

void TrackSettingsTest::zeroDurationKeepsPreviousValues()
{
    writeFile("[Nula]\nhodiny=0\nminuty=0\nsekundy=0\nhodiny_kamoflage=0\nminuty_kamoflage=0\nsekundy_kamoflage=0\n"
              "[Krátká]\nhodiny=0\nminuty=0\nsekundy=45\n");
    TrackSettings t;
    t.hodiny = 1;
    t.minuty = 2;
    t.sekundy = 3;
    t.hodiny_kamoflage = 0;
    t.minuty_kamoflage = 7;
    t.sekundy_kamoflage = 0;
    TrackFile(m_path).load(QStringLiteral("Nula"), t);
    QCOMPARE(t.duration(), hms(1, 2, 3));
    QCOMPARE(t.virtualDuration(), hms(0, 7, 0));

    // A non-zero stored duration replaces all three fields; the absent virtual keys are defaults.
    TrackFile(m_path).load(QStringLiteral("Krátká"), t);
    QCOMPARE(t.duration(), hms(0, 0, 45));
    QCOMPARE(t.virtualDuration(), hms(0, 10, 0));
}

void TrackSettingsTest::windows1250Section()
{
    QStringEncoder cp1250("windows-1250");
    const QByteArray bytes = cp1250.encode(QStringLiteral("[Žďár – hala]\r\nkola=15\r\npoznamka=Úterý zavřeno\r\n"
                                                          "value1=Šťastný\r\nvalue2=Čeněk Řehoř\r\nmena=EUR\r\n"));
    writeFile(bytes);
    TrackSettings t;
    TrackFile(m_path).load(QStringLiteral("Žďár – hala"), t);
    QCOMPARE(t.kola, 15);
    QCOMPARE(t.poznamka, QStringLiteral("Úterý zavřeno"));
    QCOMPARE(t.names[0], QStringLiteral("Šťastný"));
    QCOMPARE(t.names[1], QStringLiteral("Čeněk Řehoř"));
    QCOMPARE(t.mena, QStringLiteral("EUR"));
    QCOMPARE(TrackFile(m_path).driverNames(QStringLiteral("Žďár – hala")).mid(0, 3),
        QStringList({ "Šťastný", "Čeněk Řehoř", "" }));
}

void TrackSettingsTest::recordText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("shown");

    QTest::newRow("full form") << "00:41.123" << true << qint64(hms(0, 0, 41, 123)) << "00:41.123";
    QTest::newRow("over a minute") << "01:02.005" << true << qint64(hms(0, 1, 2, 5)) << "01:02.005";
    QTest::newRow("older form") << "41.12" << true << qint64(hms(0, 0, 41, 120)) << "00:41.120";
    QTest::newRow("older form one decimal") << "41.5" << true << qint64(hms(0, 0, 41, 500)) << "00:41.500";
    QTest::newRow("older form one-digit seconds") << "9.05" << true << qint64(hms(0, 0, 9, 50)) << "00:09.050";
    QTest::newRow("older form comma") << "41,12" << true << qint64(hms(0, 0, 41, 120)) << "00:41.120";
    QTest::newRow("none") << "není" << false << qint64(kMissingTime) << "není";
    QTest::newRow("empty") << "" << false << qint64(kMissingTime) << "není";
    QTest::newRow("garbage is no record") << "rychlý" << false << qint64(kMissingTime) << "není";
    QTest::newRow("six characters not older form") << "41.123" << false << qint64(kMissingTime) << "není";
}

void TrackSettingsTest::recordText()
{
    QFETCH(QString, stored);
    QFETCH(bool, present);
    QFETCH(qint64, time);
    QFETCH(QString, shown);
    const TrackRecord r = parseRecordText(stored);
    QCOMPARE(r.present, present);
    QCOMPARE(r.time, time);
    QCOMPARE(r.displayText, shown);
}

void TrackSettingsTest::recordOfTheSection()
{
    writeFile("[Okruh]\nrekord=41.12\ncislo=17\njmeno=Pepa Rychlý\n[Bez čísla]\nrekord=00:39.500\n");
    TrackSettings t;
    TrackFile(m_path).load(QStringLiteral("Okruh"), t);
    QVERIFY(t.recordPresent);
    QCOMPARE(t.recordTime, hms(0, 0, 41, 120));
    QCOMPARE(t.recordText, QStringLiteral("00:41.120"));
    QCOMPARE(t.recordRaceNumber, QStringLiteral("17"));
    QCOMPARE(t.recordHolder, QStringLiteral("Pepa Rychlý"));

    TrackFile(m_path).load(QStringLiteral("Bez čísla"), t);
    QCOMPARE(t.recordRaceNumber, QStringLiteral("-"));
    QCOMPARE(t.recordHolder, QString());
    QString number, holder;
    QCOMPARE(TrackFile(m_path).readRecord(QStringLiteral("Okruh"), &number, &holder).time, hms(0, 0, 41, 120));
    QCOMPARE(number, QStringLiteral("17"));
    QCOMPARE(holder, QStringLiteral("Pepa Rychlý"));
}

void TrackSettingsTest::saveAndLoadRoundTrip()
{
    TrackSettings t;
    t.nazev = QStringLiteral(" Hala Brno ");
    t.kola = 25;
    t.metry = 380;
    t.hodiny = 1;
    t.minuty = 0;
    t.sekundy = 5;
    t.hodiny_kamoflage = 0;
    t.minuty_kamoflage = 8;
    t.sekundy_kamoflage = 30;
    t.rekordLim_minuty = 1;
    t.rekordLim_sekundy = 0;
    t.Ch_report_kamoflage = true;
    t.ch_defince_priorita = true;
    t.ch_run_backup = true;
    t.ra_OnScreen_show_values = 1;
    t.poznamka = QStringLiteral("Jen pro dospělé");
    t.mena = QStringLiteral("EUR");
    t.ED_cena = 1234.5;
    t.Ed_Prodleva = 30;
    t.Ed_Prodleva_min = 1;
    t.ch_kola_limit_ignore = true;
    t.ed_spodni_limit_kola = 20;
    t.names[0] = QStringLiteral("Ámos");
    t.names[98] = QStringLiteral("O'Brien = 1");
    QVERIFY(TrackFile(m_path).save(t));

    TrackSettings back;
    TrackFile(m_path).load(QStringLiteral("Hala Brno"), back);
    t.nazev = QStringLiteral("Hala Brno");
    QVERIFY(back == t);

    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList { QStringLiteral("Hala Brno") });
    const QStringList keys = ini.keys(QStringLiteral("Hala Brno"));
    QCOMPARE(keys.mid(0, 4), QStringList({ "nazev", "kola", "metry", "hodiny" }));
    QCOMPARE(keys.size(), 22 + 99);
    QCOMPARE(keys.at(22), QStringLiteral("value1"));
    QCOMPARE(keys.last(), QStringLiteral("value99"));
    QCOMPARE(ini.readString(QStringLiteral("Hala Brno"), QStringLiteral("ED_cena")), QStringLiteral("1234,5"));
    QCOMPARE(ini.readString(QStringLiteral("Hala Brno"), QStringLiteral("value2"), QStringLiteral("x")), QString());
}

void TrackSettingsTest::eachKeyLoadsAndSavesUnderItsName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // never the default, so a key read under another name shows
    QTest::addColumn<QString>("saved"); // what a save of the loaded track writes under the same key

    const QString missing = QStringLiteral("(missing)");
    const auto row = [](const QString &key, const QString &stored, const QString &saved) {
        QTest::newRow(qPrintable(key)) << key << stored << saved;
    };
    row("nazev", "Jiná trať", "Okruh"); // never read: the section's name is the track's name
    row("kola", "25", "25");
    row("metry", "380", "380");
    row("hodiny", "2", "2");
    row("minuty", "5", "5");
    row("sekundy", "30", "30");
    row("hodiny_kamoflage", "1", "1");
    row("minuty_kamoflage", "3", "3");
    row("sekundy_kamoflage", "7", "7");
    row("rekordLim_minuty", "1", "1");
    row("rekordLim_sekundy", "20", "20");
    row("Ch_report_kamoflage", "1", "1");
    row("ch_defince_priorita", "1", "1");
    row("ch_run_backup", "1", "1");
    row("ra_OnScreen_show_values", "1", "1");
    row("poznamka", "Mokrá trať", "Mokrá trať");
    row("mena", "EUR", "EUR");
    row("ED_cena", "250.75", "250,75");
    row("Ed_Prodleva", "30", "30");
    row("Ed_Prodleva_min", "2", "2");
    row("ch_kola_limit_ignore", "1", "1");
    row("ed_spodni_limit_kola", "20", "20");
    for (int k = 1; k <= TrackSettings::kKarts; ++k)
        row(QStringLiteral("value%1").arg(k), QStringLiteral("Jezdec %1").arg(k), QStringLiteral("Jezdec %1").arg(k));
    // Only the record rules write the record keys.
    row("rekord", "00:41.123", missing);
    row("cislo", "17", missing);
    row("jmeno", "Eva", missing);
}

void TrackSettingsTest::eachKeyLoadsAndSavesUnderItsName()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, saved);
    IniFile in(m_path);
    in.writeString(QStringLiteral("Okruh"), key, stored);
    QVERIFY(in.save());
    TrackSettings t;
    TrackFile(m_path).load(QStringLiteral("Okruh"), t);

    const QString out = m_dir.filePath(QStringLiteral("saved.ini"));
    QFile::remove(out);
    QVERIFY(TrackFile(out).save(t));
    IniFile written(out);
    QVERIFY(written.load());
    QCOMPARE(written.readString(QStringLiteral("Okruh"), key, QStringLiteral("(missing)")), saved);
}

void TrackSettingsTest::saveLeavesRecordAndOtherSections()
{
    writeFile("[Okruh]\nkola=10\nrekord=00:41.123\ncislo=5\njmeno=Eva\nvlastni=x\n[Druhá]\nkola=3\n");
    TrackSettings t;
    TrackFile(m_path).load(QStringLiteral("Okruh"), t);
    t.kola = 12;
    t.recordText = QStringLiteral("00:01.000"); // never written by a save
    QVERIFY(TrackFile(m_path).save(t));

    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.readString(QStringLiteral("Okruh"), QStringLiteral("rekord")), QStringLiteral("00:41.123"));
    QCOMPARE(ini.readString(QStringLiteral("Okruh"), QStringLiteral("cislo")), QStringLiteral("5"));
    QCOMPARE(ini.readString(QStringLiteral("Okruh"), QStringLiteral("jmeno")), QStringLiteral("Eva"));
    QCOMPARE(ini.readString(QStringLiteral("Okruh"), QStringLiteral("vlastni")), QStringLiteral("x"));
    QCOMPARE(ini.readInt(QStringLiteral("Okruh"), QStringLiteral("kola"), 0), 12);
    QCOMPARE(ini.readInt(QStringLiteral("Druhá"), QStringLiteral("kola"), 0), 3);

    // A new track saved from a track with a record has no record keys.
    t.nazev = QStringLiteral("Nová");
    QVERIFY(TrackFile(m_path).save(t));
    QVERIFY(ini.load());
    QVERIFY(!ini.contains(QStringLiteral("Nová"), QStringLiteral("rekord")));
    QVERIFY(!ini.contains(QStringLiteral("Nová"), QStringLiteral("cislo")));
}

void TrackSettingsTest::saveRefusesEmptyName()
{
    TrackSettings t;
    t.nazev = QStringLiteral("   ");
    QString error;
    QVERIFY(!TrackFile(m_path).save(t, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(m_path));
}

void TrackSettingsTest::removeAndWriteRecord()
{
    writeFile("[A]\nkola=1\n[B]\nkola=2\n");
    TrackFile file(m_path);
    QVERIFY(file.writeRecord(QStringLiteral("B"), QStringLiteral("23"), hms(0, 1, 5, 7)));
    QString number;
    const TrackRecord r = file.readRecord(QStringLiteral("B"), &number);
    QVERIFY(r.present);
    QCOMPARE(r.time, hms(0, 1, 5, 7));
    QCOMPARE(r.displayText, QStringLiteral("01:05.007"));
    QCOMPARE(number, QStringLiteral("23"));

    QVERIFY(file.removeTrack(QStringLiteral(" A ")));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList { QStringLiteral("B") });
}

void TrackSettingsTest::texts_data()
{
    QTest::addColumn<int>("laps");
    QTest::addColumn<int>("metres");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("priceText");
    QTest::addColumn<QString>("hint");

    QTest::newRow("defaults") << 2000 << 200 << 0.0 << ""
                              << ""
                              << "400 Km "
                              << "0,00"
                              << "";
    QTest::newRow("fraction") << 10 << 385 << 1234.5 << "Mokro"
                              << ""
                              << "3,85 Km "
                              << "1 234,50"
                              << "Poznámka: Mokro";
    QTest::newRow("holder only") << 1 << 250 << 99.99 << ""
                                 << "Eva"
                                 << "0,25 Km "
                                 << "99,99"
                                 << "Držitelem rekordu je: Eva";
    QTest::newRow("note and holder") << 3 << 1 << 5.0 << "Hala"
                                     << "Eva"
                                     << "0,003 Km "
                                     << "5,00"
                                     << "Poznámka: Hala / Držitelem rekordu je: Eva";
}

void TrackSettingsTest::texts()
{
    QFETCH(int, laps);
    QFETCH(int, metres);
    QFETCH(double, price);
    QFETCH(QString, note);
    QFETCH(QString, holder);
    TrackSettings t;
    t.kola = laps;
    t.metry = metres;
    t.ED_cena = price;
    t.poznamka = note;
    t.recordHolder = holder;
    t.Ed_Prodleva_min = 2;
    t.Ed_Prodleva = 5;
    QTEST(TrackTexts::distance(t), "distance");
    QTEST(TrackTexts::price(t).replace(QChar(0x00A0), QLatin1Char(' ')), "priceText");
    QTEST(TrackTexts::trackBoxHint(t), "hint");
    QCOMPARE(TrackTexts::coolDown(t), QStringLiteral("02:05"));
}

void TrackSettingsTest::trackList()
{
    const QString windows = m_dir.filePath(QStringLiteral("okna.ini"));
    const QString program = m_dir.filePath(QStringLiteral("lapora.ini"));
    QFile::remove(windows);
    QFile::remove(program);
    QCOMPARE(TrackList::load(windows), QStringList());
    QCOMPARE(TrackList::currentName(program), QStringLiteral("Výchozí"));

    QVERIFY(TrackList::save(windows, { "Výchozí", "Zadní okruh", "zadní okruh" }));
    QVERIFY(TrackList::save(windows, { "Zadní okruh", "Výchozí" }));
    QCOMPARE(TrackList::load(windows), QStringList({ "Zadní okruh", "Výchozí" }));
    IniFile ini(windows);
    QVERIFY(ini.load());
    QCOMPARE(ini.keys(QStringLiteral("TF_Seting")).size(), 3); // a count and two items, nothing left over

    QVERIFY(TrackList::setCurrentName(program, QStringLiteral(" Zadní okruh ")));
    QCOMPARE(TrackList::currentName(program), QStringLiteral("Zadní okruh"));

    QVERIFY(TrackList::contains({ "Okruh" }, QString()));
    QVERIFY(TrackList::contains({ "Okruh" }, QStringLiteral("Okruh")));
    QVERIFY(!TrackList::contains({ "Okruh" }, QStringLiteral("okruh")));
}

QTEST_GUILESS_MAIN(TrackSettingsTest)
#include "tst_tracksettings.moc"
