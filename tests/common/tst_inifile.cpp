#include "common/inifile.h"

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
};

void IniFileTest::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("none.ini"));
    QVERIFY(ini.load());
    QCOMPARE(ini.readInt("Global", "x", 42, 0, 100), 42);
    QCOMPARE(ini.readBool("Global", "b", true), true);
    QCOMPARE(ini.readString("Global", "s", "def"), QStringLiteral("def"));
    QVERIFY(ini.sections().isEmpty());
}

void IniFileTest::numbers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("asInt");   // default 7, range 1..600
    QTest::addColumn<bool>("asBool"); // default true

    QTest::newRow("plain") << "20" << 20 << true;
    QTest::newRow("zero") << "0" << 1 << false;
    QTest::newRow("above range") << "5000" << 600 << true;
    QTest::newRow("below range") << "-3" << 1 << true;
    QTest::newRow("garbage") << "abc" << 7 << true;
    QTest::newRow("empty") << "" << 7 << true;
    QTest::newRow("spaces") << "  15  " << 15 << true;
    QTest::newRow("huge") << "99999999999999" << 600 << true;
    QTest::newRow("decimal") << "1,5" << 7 << true;
}

void IniFileTest::numbers()
{
    QFETCH(QString, value);
    QFETCH(int, asInt);
    QFETCH(bool, asBool);
    IniFile ini;
    ini.parse(("[Global]\r\nkey=" + value + "\r\n").toUtf8());
    QCOMPARE(ini.readInt("Global", "key", 7, 1, 600), asInt);
    QCOMPARE(ini.readBool("Global", "key", true), asBool);
}

void IniFileTest::keysAndSectionsIgnoreCase()
{
    IniFile ini;
    ini.parse("[Global]\nCh_test=0\nch_panel=1\n[global]\nother=5\n");
    QCOMPARE(ini.readBool("GLOBAL", "ch_test", true), false);
    QCOMPARE(ini.readBool("Global", "Ch_Panel", false), true);
    ini.writeBool("global", "CH_TEST", true);
    QCOMPARE(ini.keys("Global"), QStringList({"Ch_test", "ch_panel"}));
    QCOMPARE(ini.readString("Global", "ch_test"), QStringLiteral("1"));
}

void IniFileTest::windows1250AndUtf8()
{
    const QString text = QStringLiteral("[Výchozí]\r\nvalue1=Šťastný Žluťoučký kůň\r\nmena=Kč\r\n");
    QStringEncoder to1250("windows-1250");
    QVERIFY(to1250.isValid());
    const QByteArray cp1250 = to1250.encode(text);
    QVERIFY(cp1250 != text.toUtf8());

    const QList<QByteArray> variants = {cp1250, text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8()};
    for (const QByteArray &bytes : variants) {
        IniFile ini;
        ini.parse(bytes);
        QCOMPARE(ini.readString(QStringLiteral("Výchozí"), "value1"), QStringLiteral("Šťastný Žluťoučký kůň"));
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
        f.write("; comment kept\r\n[Global]\r\nb=2\r\na=1\r\n; inner\r\nunknown=keep me\r\n[MainGrid]\r\nsp_ColSize=80\r\n");
    }
    IniFile ini(path);
    QVERIFY(ini.load());
    ini.writeInt("Global", "a", 10);
    ini.writeString("Global", "c", "new");
    ini.writeString("TCP", "ed_tcp_port", "85");
    QVERIFY(ini.save());

    IniFile again(path);
    QVERIFY(again.load());
    QCOMPARE(again.sections(), QStringList({"Global", "MainGrid", "TCP"}));
    QCOMPARE(again.keys("Global"), QStringList({"b", "a", "unknown", "c"}));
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"x.ini"}));
}

QTEST_GUILESS_MAIN(IniFileTest)
#include "tst_inifile.moc"
