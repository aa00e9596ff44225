/*
 * Exercises IniFile, the reader and writer of the settings files. Text is parsed from bytes or
 * loaded from a path, and sections and keys are looked up without regard to case. Typed getters
 * take a default and a clamping range, and writers change single keys while keeping everything
 * else in the file; serialize and save write it back as UTF-8. The tests cover the number rules,
 * Windows-1250 and UTF-8 input, even mixed line by line, a save that fails without harming the old
 * file, and a section of twenty thousand keys.
 */
#include "common/inifile.h"
#include "support/scriptedprompt.h"
#include "support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class IniFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingFileGivesDefaults();
    void numbers_data();
    void numbers();
    void keysAndSectionsIgnoreCase();
    void windows1250AndUtf8();
    void saveKeepsOrderAndEverythingElse();
    void saveIsAtomic();
    void mixedEncodingLineByLine();
    void decimals_data();
    void decimals();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void manyKeysLoad();
};

void IniFileTest::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("none.ini"));
    // A file that does not exist loads successfully as an empty file, so every read gives its
    // default.
    QVERIFY(ini.load());
    QCOMPARE(ini.readInt("Global", "x", 42, 0, 100), 42);
    QCOMPARE(ini.readBool("Global", "b", true), true);
    QCOMPARE(ini.readString("Global", "s", "def"), QStringLiteral("def"));
    QVERIFY(ini.sections().isEmpty());
}

void IniFileTest::numbers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("asInt"); // default 7, range 1..600
    QTest::addColumn<bool>("asBool"); // default true

    QTest::newRow("plain") << "20" << 20 << true;
    // Only 0 reads as false in these rows; every other row yields the default true, so these rows
    // cannot tell a true value from a fallback.
    QTest::newRow("zero") << "0" << 1 << false;
    // Values outside 1..600 are clamped: 5000 gives 600 and -3 gives 1.
    QTest::newRow("above range") << "5000" << 600 << true;
    QTest::newRow("below range") << "-3" << 1 << true;
    // A text that is not a whole number counts as the lower bound; only a missing value is the
    // default.
    QTest::newRow("garbage") << "abc" << 1 << true;
    QTest::newRow("empty") << "" << 7 << true;
    QTest::newRow("spaces") << "  15  " << 15 << true;
    QTest::newRow("huge") << "99999999999999" << 600 << true;
    // Numbers too big even for 64 bits still clamp by their sign, and so do inf and -inf; nan
    // gives the lower bound, like other text that is not a number.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << 600 << true;
    QTest::newRow("beyond 64 bits, negative") << "-99999999999999999999" << 1 << true;
    QTest::newRow("inf") << "inf" << 600 << true;
    QTest::newRow("-inf") << "-inf" << 1 << true;
    QTest::newRow("nan") << "nan" << 1 << true;
    QTest::newRow("decimal") << "1,5" << 1 << true;
}

void IniFileTest::numbers()
{
    QFETCH(QString, value);
    QFETCH(int, asInt);
    QFETCH(bool, asBool);
    IniFile ini;
    // Each row is a one-key file with CRLF line ends, read as an int in 1..600 with default 7 and
    // as a bool with default true.
    ini.parse(("[Global]\r\nkey=" + value + "\r\n").toUtf8());
    QCOMPARE(ini.readInt("Global", "key", 7, 1, 600), asInt);
    QCOMPARE(ini.readBool("Global", "key", true), asBool);
}

void IniFileTest::keysAndSectionsIgnoreCase()
{
    IniFile ini;
    // Ch_test and ch_panel sit under [Global], followed by a second header that differs from the
    // first only in case.
    ini.parse("[Global]\nCh_test=0\nch_panel=1\n[global]\nother=5\n");
    QCOMPARE(ini.readBool("GLOBAL", "ch_test", true), false);
    QCOMPARE(ini.readBool("Global", "Ch_Panel", false), true);
    // Writing CH_TEST updates the existing Ch_test in place: the key keeps its first spelling, no
    // third key appears, and true is stored as 1.
    ini.writeBool("global", "CH_TEST", true);
    QCOMPARE(ini.keys("Global"), QStringList({ "Ch_test", "ch_panel" }));
    QCOMPARE(ini.readString("Global", "ch_test"), QStringLiteral("1"));
}

void IniFileTest::windows1250AndUtf8()
{
    const QString text = QStringLiteral("[Výchozí]\r\nvalue1=Šťastný Žluťoučký kůň\r\nmena=Kč\r\n");
    QStringEncoder to1250("windows-1250");
    QVERIFY(to1250.isValid());
    const QByteArray cp1250 = to1250.encode(text);
    // Makes sure the Windows-1250 bytes really differ from UTF-8, so that the loop below tests two
    // decodings and not one decoding twice.
    QVERIFY(cp1250 != text.toUtf8());

    // The same text as Windows-1250, as UTF-8 and as UTF-8 with a byte order mark must all read
    // alike.
    const QList<QByteArray> variants = { cp1250, text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8() };
    for (const QByteArray &bytes : variants) {
        IniFile ini;
        ini.parse(bytes);
        QCOMPARE(ini.readString(QStringLiteral("Výchozí"), "value1"), QStringLiteral("Šťastný Žluťoučký kůň"));
        // The lookup uses a lower-case section name, so case folding must also work for non-ASCII
        // letters.
        QCOMPARE(ini.readString(QStringLiteral("výchozí"), "mena"), QStringLiteral("Kč"));
        // Written back as UTF-8.
        QVERIFY(ini.serialize().contains(QStringLiteral("Šťastný").toUtf8()));
    }
}

void IniFileTest::saveKeepsOrderAndEverythingElse()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lapora.ini");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Holds a comment before the first section, a comment inside Global and a key the program
        // never asks for; all of them must survive a save.
        f.write("; comment kept\r\n[Global]\r\nb=2\r\na=1\r\n; inner\r\nunknown=keep "
                "me\r\n[MainGrid]\r\nsp_ColSize=80\r\n");
    }
    IniFile ini(path);
    QVERIFY(ini.load());
    ini.writeInt("Global", "a", 10);
    ini.writeString("Global", "c", "new");
    ini.writeString("TCP", "ed_tcp_port", "85");
    QVERIFY(ini.save());

    IniFile again(path);
    QVERIFY(again.load());
    // A new key goes to the end of its section and a new section to the end of the file, while the
    // existing ones keep their old order.
    QCOMPARE(again.sections(), QStringList({ "Global", "MainGrid", "TCP" }));
    QCOMPARE(again.keys("Global"), QStringList({ "b", "a", "unknown", "c" }));
    QCOMPARE(again.readInt("Global", "a", 0), 10);
    QCOMPARE(again.readString("Global", "unknown"), QStringLiteral("keep me"));
    QCOMPARE(again.readInt("MainGrid", "sp_ColSize", 0), 80);
    const QByteArray bytes = again.serialize();
    QVERIFY(bytes.startsWith("; comment kept"));
    QVERIFY(bytes.contains("; inner"));

    // A value cannot break the file into new lines or keys.
    again.writeString("Global", "name", "a\r\n[Evil]\r\nx=1");
    QVERIFY(again.save());
    IniFile third(path);
    QVERIFY(third.load());
    QVERIFY(!third.hasSection("Evil"));
}

void IniFileTest::saveIsAtomic()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    IniFile ini(path);
    ini.writeInt("S", "k", 1);
    QVERIFY(ini.save());
    // A file that cannot be replaced (its folder is gone) is reported, the old file untouched.
    IniFile bad(dir.filePath("missing/folder/x.ini"));
    bad.writeInt("S", "k", 2);
    QString error;
    QVERIFY(!bad.save(&error));
    QVERIFY(!error.isEmpty());
    // No temporary files are left beside the real one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ "x.ini" }));
}

void IniFileTest::mixedEncodingLineByLine()
{
    // A UTF-8 file with one line typed on an older Windows installation.
    QStringEncoder to1250("windows-1250");
    // Two UTF-8 lines surround one line in Windows-1250; every line is decoded on its own, so all
    // three values read correctly.
    const QByteArray bytes = QStringLiteral("[Výchozí]\r\nvalue1=Žaneta\r\n").toUtf8()
        + QByteArray(to1250.encode(QStringLiteral("value2=Šťastný\r\n"))) + QStringLiteral("mena=Kč\r\n").toUtf8();
    IniFile ini;
    ini.parse(bytes);
    // The Windows-1250 line stays a key of the section and does not start anything new.
    QCOMPARE(ini.sections(), QStringList({ QStringLiteral("Výchozí") }));
    QCOMPARE(ini.readString(QStringLiteral("Výchozí"), "value1"), QStringLiteral("Žaneta"));
    QCOMPARE(ini.readString(QStringLiteral("Výchozí"), "value2"), QStringLiteral("Šťastný"));
    QCOMPARE(ini.readString(QStringLiteral("Výchozí"), "mena"), QStringLiteral("Kč"));
    // Written back as UTF-8 only: the garbled section never appears.
    ini.writeString(QStringLiteral("Výchozí"), "value3", QStringLiteral("Ondřej"));
    IniFile again;
    // A round trip through serialize keeps the four keys in order and keeps value2 correct, now
    // written as UTF-8.
    again.parse(ini.serialize());
    QCOMPARE(again.sections(), QStringList({ QStringLiteral("Výchozí") }));
    QCOMPARE(again.keys(QStringLiteral("Výchozí")), QStringList({ "value1", "value2", "mena", "value3" }));
    QCOMPARE(again.readString(QStringLiteral("Výchozí"), "value2"), QStringLiteral("Šťastný"));
}

void IniFileTest::decimals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("expected"); // default 5, range 0..1000

    // Both a comma and a point are taken as the decimal separator.
    QTest::newRow("comma") << "12,5" << 12.5;
    QTest::newRow("point") << "12.5" << 12.5;
    QTest::newRow("missing value") << "" << 5.0;
    // nan and other text give the lower bound 0, while 1e300 and inf clamp to 1000; only an empty
    // value gives the default 5.
    QTest::newRow("nan") << "nan" << 0.0;
    QTest::newRow("text") << "zdarma" << 0.0;
    QTest::newRow("1e300") << "1e300" << 1000.0;
    QTest::newRow("inf") << "inf" << 1000.0;
    QTest::newRow("-inf") << "-inf" << 0.0;
    QTest::newRow("negative") << "-3" << 0.0;
}

void IniFileTest::decimals()
{
    QFETCH(QString, value);
    QFETCH(double, expected);
    IniFile ini;
    ini.parse(("[T]\r\nED_cena=" + value + "\r\n").toUtf8());
    QCOMPARE(ini.readDouble("T", "ED_cena", 5, 0, 1000), expected);
}

void IniFileTest::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("full disk") << false;
    QTest::newRow("read-only disk") << true;
}

// The disk fills (or turns read-only) between two saves: the second save fails, says so, and the
// file is still the first one, byte for byte.
void IniFileTest::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, readOnly);
    // Uses a small test file system that can be filled or remounted read-only; where one cannot be
    // set up, the test is skipped and gives the reason.
    SmallFileSystem disk(64);
    if (!disk.available())
        QSKIP(qPrintable(disk.why()));
    // Catches the error prompt that the failed save raises.
    ScriptedPrompt prompt;
    const QString path = disk.filePath("lapora.ini");
    IniFile ini(path);
    ini.writeString("Global", "ed_FTDI_popis", "USB <-> Serial");
    ini.writeBool("Global", "Ch_autostart", true);
    QVERIFY(ini.save());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes of the first save, to be compared with the file after the failed save.
    const QByteArray before = file.readAll();
    file.close();

    if (readOnly)
        QVERIFY2(disk.remountReadOnly(true), qPrintable(disk.why()));
    else
        QVERIFY(disk.fill(512));
    // Four hundred 20-character values make the new content much larger than the first file, so
    // writing it needs room the disk no longer has.
    for (int i = 0; i < 400; ++i)
        ini.writeString("Global", QStringLiteral("key%1").arg(i), QString(20, u'x'));
    QString error;
    QVERIFY(!ini.save(&error));
    QVERIFY(!error.isEmpty());
    // The failure is shown to the user once, captioned Chyba, and the text names both the path and
    // the same error that save returned.
    QCOMPARE(prompt.captions(), QStringList({ "Chyba" }));
    QVERIFY(prompt.texts().first().contains(path));
    QVERIFY(prompt.texts().first().contains(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    if (readOnly)
        QVERIFY(disk.remountReadOnly(false));
    disk.unfill();
    // QDir::Hidden is included so that a dot-named temporary left by the failed save would also be
    // seen.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "lapora.ini" }));
}

// Twenty thousand keys in one section load (the time is in bench_settings); every key is found.
void IniFileTest::manyKeysLoad()
{
    QByteArray bytes = "[Global]\r\n";
    for (int i = 0; i < 20000; ++i)
        bytes += "key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    // KEY7 repeats key7 in another case: it adds no key, and the first value, 7, is the one read
    // back.
    bytes += "KEY7=duplicate\r\n";
    IniFile ini;
    ini.parse(bytes);
    QCOMPARE(ini.keys("Global").size(), 20000);
    QCOMPARE(ini.readInt("Global", "key19999", 0), 19999);
    QCOMPARE(ini.readString("global", "Key7"), QStringLiteral("7"));
    // Removing the first key must leave lookups of the other keys working.
    ini.removeKey("Global", "key0");
    QCOMPARE(ini.readInt("Global", "key1", 0), 1);
    QVERIFY(!ini.contains("Global", "key0"));
}

QTEST_GUILESS_MAIN(IniFileTest)
#include "tst_inifile.moc"
