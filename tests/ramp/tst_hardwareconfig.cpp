/*
 * Tests the loading and saving of the hardware settings file, and the rules for switching ramp and
 * relay roles. A missing file yields defaults, and a saved file has fixed sections and key order.
 * An old file loads with normalised values, and each key is read and written under its own name.
 * Two local helpers turn the flags of the first four ramps into a four-item text list and back, so
 * a ramp role case fits on one line. The relay role rows share one static config, so each row
 * starts from the result of the row before.
 */
#include "common/inifile.h"
#include "ramp/hardwareconfig.h"
#include "ramp/hardwareroles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Col = HardwareRoles::RampColumn;

namespace {

// Ramp flags as one text per ramp: A active, S start, D data, I PIT in, O PIT out, '-' nothing.
QStringList describe(const HardwareConfig &c)
{
    QStringList out;
    for (const TRampaHW &r : c.Rampa) {
        QString s;
        if (r.Aktivni)
            s += u'A';
        if (r.ProStart)
            s += u'S';
        if (r.ProData)
            s += u'D';
        if (r.ProPITin)
            s += u'I';
        if (r.ProPITout)
            s += u'O';
        // A ramp with no flag is shown as "-" so that every ramp keeps its own position in the
        // list and comparisons line up ramp by ramp.
        out.append(s.isEmpty() ? QStringLiteral("-") : s);
    }
    return out;
}

// Builds a default config and sets only the five flags of the first four ramps. Each flag is set
// by whether its letter occurs anywhere in that ramp's text, so the letter order does not matter.
// d needs at least four items.
HardwareConfig fromDescription(const QStringList &d)
{
    HardwareConfig c;
    for (int i = 0; i < 4; ++i) {
        c.Rampa[i].Aktivni = d[i].contains(u'A');
        c.Rampa[i].ProStart = d[i].contains(u'S');
        c.Rampa[i].ProData = d[i].contains(u'D');
        c.Rampa[i].ProPITin = d[i].contains(u'I');
        c.Rampa[i].ProPITout = d[i].contains(u'O');
    }
    return c;
}

} // namespace

class HardwareConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void roundTripAndKeyOrder();
    void loadNormalises();
    void eachKeyLoadsAndSavesUnderItsName_data();
    void eachKeyLoadsAndSavesUnderItsName();
    void rampRoles_data();
    void rampRoles();
    void relayRoles_data();
    void relayRoles();
};

void HardwareConfigTest::defaults()
{
    QTemporaryDir dir;
    // The temporary directory is empty, so the file never exists. The load must still give a full
    // default config rather than an empty or failed one.
    const HardwareConfig c = loadHardwareConfig(dir.filePath("missing.ini"));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(c.Rampa[i].PoradoveCislo, i + 1);
        QCOMPARE(c.Rampa[i].Adresa, i + 1);
        QCOMPARE(c.Rampa[i].Popis, QStringLiteral("Rampa %1").arg(i + 1));
        QVERIFY(c.Rampa[i].Definovano);
        QVERIFY(!c.Rampa[i].Aktivni && !c.Rampa[i].hasAnyRole());
    }
    QCOMPARE(c.Rele.Adresa, 5);
    QCOMPARE(c.Rele.Popis, QStringLiteral("Rele 1"));
    QVERIFY(!c.Rele.Aktivni);
    QCOMPARE(c.InfoPanel.Adresa, 8);
    QCOMPARE(c.InfoPanel.Popis, QStringLiteral("Info panel 1"));
    QVERIFY(!c.Ch_RAutoSync);
}

// Checks the written file as text, not only the reload. The sections come in a fixed order: the
// four ramps, then Global, Rele1 and InfoPanel1. Every device section starts with the same five
// common keys, followed by its own flags.
void HardwareConfigTest::roundTripAndKeyOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hw.ini");
    HardwareConfig c;
    c.Rampa[1].Aktivni = true;
    c.Rampa[1].ProData = true;
    c.Rampa[1].Adresa = 7;
    // A non-ASCII description shows that the text survives the save and the load unchanged.
    c.Rampa[1].Popis = QStringLiteral("Cílová rampa");
    c.Rampa[3].ProPITout = true;
    c.Rele.Aktivni = true;
    c.Rele.ProMajak = true;
    c.Rele.DalkovePokyny = true;
    c.InfoPanel.Hodiny = true;
    c.Ch_RAutoSync = true;
    QVERIFY(saveHardwareConfig(c, path));

    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), (QStringList { "Rampa1", "Rampa2", "Rampa3", "Rampa4", "Global", "Rele1", "InfoPanel1" }));
    QCOMPARE(ini.keys("Rampa2"),
        (QStringList { "PoradoveCislo", "Definovano", "Aktivni", "Adresa", "Popis", "ProData", "ProStart", "ProPITin",
            "ProPITout" }));
    QCOMPARE(ini.keys("Rele1"),
        (QStringList { "PoradoveCislo", "Definovano", "Aktivni", "Adresa", "Popis", "ProSemafor", "ProMajak",
            "ProFunkce3", "ProFunkce4", "DalkovePokyny" }));
    QCOMPARE(ini.keys("InfoPanel1"),
        (QStringList { "PoradoveCislo", "Definovano", "Aktivni", "Adresa", "Popis", "DoKonceM", "DoKonceH",
            "PosledniKolo", "Hodiny" }));
    // Booleans are written as "1", not as "true".
    QCOMPARE(ini.readString("Rampa2", "ProData"), QStringLiteral("1"));

    const HardwareConfig back = loadHardwareConfig(path);
    // Ramp 4 has ProPITout without Aktivni and comes back as "O". Save and load store each flag as
    // it is and do not apply the role rules.
    QCOMPARE(describe(back), (QStringList { "-", "AD", "-", "O" }));
    QCOMPARE(back.Rampa[1].Adresa, 7);
    QCOMPARE(back.Rampa[1].Popis, QStringLiteral("Cílová rampa"));
    // ProSemafor was never set, so a true value here would mean that another key was read under
    // its name.
    QVERIFY(back.Rele.Aktivni && back.Rele.ProMajak && back.Rele.DalkovePokyny && !back.Rele.ProSemafor);
    QVERIFY(back.InfoPanel.Hodiny);
    QVERIFY(back.Ch_RAutoSync);
}

// Checks four rules on a file that was not written by this code. Section and key names match
// regardless of case. The description is decoded from the 8-bit text and cut to 20 characters.
// ProFunkce3 and ProFunkce4 are always false after loading. InfoPanel Aktivni is ignored, and
// every device is Definovano even when its section lacks the key.
void HardwareConfigTest::loadNormalises()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hw.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written by an older installation: Windows-1250, lower-case keys, unused flags set.
    f.write("[rampa1]\r\naktivni=1\r\npopis=Rampa \xe8\xed\x73lo jedna a moc dlouh\xfd popis\r\n"
            "[Rele1]\r\nProFunkce3=1\r\nProFunkce4=5\r\n[InfoPanel1]\r\nAktivni=1\r\n");
    f.close();
    const HardwareConfig c = loadHardwareConfig(path);
    QVERIFY(c.Rampa[0].Aktivni);
    // The expected text is exactly 20 characters, trailing space included, so the cut keeps the
    // first 20 decoded characters.
    QCOMPARE(c.Rampa[0].Popis, QStringLiteral("Rampa číslo jedna a "));
    // ProFunkce4=5 is not a 0/1 value. Both flags are off whatever the file says.
    QVERIFY(!c.Rele.ProFunkce3 && !c.Rele.ProFunkce4);
    QVERIFY(!c.InfoPanel.Aktivni);
    QVERIFY(c.Rele.Definovano && c.InfoPanel.Definovano);
}

void HardwareConfigTest::eachKeyLoadsAndSavesUnderItsName_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // never the default, so a key read under another name shows
    QTest::addColumn<QString>("saved"); // what a save of the loaded settings writes under the same key

    // Tags rows as "section/key" so that a failing row names the key it tested.
    const auto row = [](const QString &section, const char *key, const QString &stored, const QString &saved) {
        QTest::addRow("%s/%s", qPrintable(section), key) << section << QString::fromLatin1(key) << stored << saved;
    };
    for (int n = 1; n <= 4; ++n) {
        const QString s = QStringLiteral("Rampa%1").arg(n);
        row(s, "PoradoveCislo", "9", "9");
        row(s, "Definovano", "0", "1"); // every device is defined after loading
        row(s, "Aktivni", "1", "1");
        // Ramp n uses address 10 + n, so each ramp section holds a different value. A ramp read
        // from the wrong section then fails too.
        row(s, "Adresa", QString::number(10 + n), QString::number(10 + n));
        row(s, "Popis", "Cílová rampa", "Cílová rampa");
        row(s, "ProData", "1", "1");
        row(s, "ProStart", "1", "1");
        row(s, "ProPITin", "1", "1");
        row(s, "ProPITout", "1", "1");
    }
    row("Global", "Ch_RAutoSync", "1", "1");
    row("Rele1", "PoradoveCislo", "3", "3");
    row("Rele1", "Definovano", "0", "1");
    row("Rele1", "Aktivni", "1", "1");
    row("Rele1", "Adresa", "9", "9");
    row("Rele1", "Popis", "Relé u boxů", "Relé u boxů");
    row("Rele1", "ProSemafor", "1", "1");
    row("Rele1", "ProMajak", "1", "1");
    row("Rele1", "ProFunkce3", "1", "0"); // kept in the file, never used
    row("Rele1", "ProFunkce4", "1", "0");
    row("Rele1", "DalkovePokyny", "1", "1");
    row("InfoPanel1", "PoradoveCislo", "2", "2");
    row("InfoPanel1", "Definovano", "0", "1");
    row("InfoPanel1", "Aktivni", "1", "0"); // written only
    row("InfoPanel1", "Adresa", "12", "12");
    row("InfoPanel1", "Popis", "Tabule", "Tabule");
    row("InfoPanel1", "DoKonceM", "1", "1");
    row("InfoPanel1", "DoKonceH", "1", "1");
    row("InfoPanel1", "PosledniKolo", "1", "1");
    row("InfoPanel1", "Hodiny", "1", "1");
}

// Writes one key into an otherwise empty file, loads it and saves the result to a second file,
// then reads that key back. All other keys come from the defaults, so only this key's load and
// save paths decide the outcome.
void HardwareConfigTest::eachKeyLoadsAndSavesUnderItsName()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    IniFile in(dir.filePath("hw.ini"));
    in.writeString(section, key, stored);
    QVERIFY(in.save());

    const QString out = dir.filePath("saved.ini");
    QVERIFY(saveHardwareConfig(loadHardwareConfig(in.path()), out));
    IniFile written(out);
    QVERIFY(written.load());
    // The "(missing)" fallback makes a key that the save did not write fail as a mismatch, instead
    // of passing as an empty value.
    QCOMPARE(written.readString(section, key, QStringLiteral("(missing)")), saved);
}

// The rows state the role rules. Turning Aktivni off clears every role, and turning a role on also
// activates the ramp. Start may be on several ramps. Data, PIT in and PIT out each move to the
// chosen ramp. On one ramp, Data excludes both PIT roles and PIT in excludes PIT out.
void HardwareConfigTest::rampRoles_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("ramp");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("after");

    const auto row = [](const char *name, QStringList before, int ramp, Col col, QStringList after) {
        QTest::newRow(name) << before << ramp << int(col) << after;
    };
    // Ramp indexes in the rows count from 0, while the row names count ramps from 1.
    row("activate sets only Aktivni", { "-", "-", "-", "-" }, 0, Col::Aktivni, { "A", "-", "-", "-" });
    row("deactivate clears roles", { "ASDI", "-", "-", "-" }, 0, Col::Aktivni, { "-", "-", "-", "-" });
    row("start toggles freely", { "AS", "-", "-", "-" }, 1, Col::ProStart, { "AS", "AS", "-", "-" });
    row("start off keeps active", { "AS", "-", "-", "-" }, 0, Col::ProStart, { "A", "-", "-", "-" });
    row("data moves to ramp 2", { "AD", "-", "-", "-" }, 1, Col::ProData, { "A", "AD", "-", "-" });
    row("data off leaves none", { "AD", "A", "-", "-" }, 0, Col::ProData, { "A", "A", "-", "-" });
    // Ramp 1 loses its own PIT in, but ramp 2 keeps PIT out: Data only clears PIT roles on the
    // ramp that takes it.
    row("data drops own PIT roles", { "AI", "AO", "-", "-" }, 0, Col::ProData, { "AD", "AO", "-", "-" });
    row("PIT in drops data", { "AD", "-", "-", "-" }, 0, Col::ProPITin, { "AI", "-", "-", "-" });
    // PIT in moves away from ramp 3 and also pushes out ramp 1's own PIT out, so two rules apply
    // in one toggle.
    row("PIT in drops own PIT out", { "AO", "-", "AI", "-" }, 0, Col::ProPITin, { "AI", "-", "A", "-" });
    // Ramp 4 was inactive ("-") and ends as "AO": toggling a role on it activates it.
    row("PIT out moves", { "-", "AO", "-", "-" }, 3, Col::ProPITout, { "-", "A", "-", "AO" });
    row("PIT out drops data and PIT in", { "-", "-", "ADI", "-" }, 2, Col::ProPITout, { "-", "-", "AO", "-" });
}

void HardwareConfigTest::rampRoles()
{
    QFETCH(QStringList, before);
    QFETCH(int, ramp);
    QFETCH(int, column);
    QFETCH(QStringList, after);
    HardwareConfig c = fromDescription(before);
    HardwareRoles::toggleRamp(c, ramp, Col(column));
    QCOMPARE(describe(c), after);
}

// The rows run in order against one shared config. "beacon activates" starts from the board
// deactivated by the row before, so it shows that a role toggle on an inactive relay turns it on.
void HardwareConfigTest::relayRoles_data()
{
    using R = HardwareRoles::RelayColumn;
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("semafor");
    QTest::addColumn<bool>("majak");
    QTest::addColumn<bool>("remote");
    // Starting from an inactive board with no roles, then from the result of the row before.
    QTest::newRow("activate") << int(R::Aktivni) << true << false << false << false;
    QTest::newRow("semaphore") << int(R::ProSemafor) << true << true << false << false;
    QTest::newRow("deactivate clears") << int(R::Aktivni) << false << false << false << false;
    QTest::newRow("beacon activates") << int(R::ProMajak) << true << false << true << false;
}

void HardwareConfigTest::relayRoles()
{
    QFETCH(int, column);
    QFETCH(bool, active);
    QFETCH(bool, semafor);
    QFETCH(bool, majak);
    QFETCH(bool, remote);
    // The static config persists across data rows and is reset only by the "activate" row. That
    // row must stay first, and a later row run alone starts from a default config instead of the
    // previous row's result.
    static HardwareConfig c; // rows build on each other
    if (QByteArray(QTest::currentDataTag()) == "activate")
        c = HardwareConfig();
    HardwareRoles::toggleRelay(c, HardwareRoles::RelayColumn(column));
    QCOMPARE(c.Rele.Aktivni, active);
    QCOMPARE(c.Rele.ProSemafor, semafor);
    QCOMPARE(c.Rele.ProMajak, majak);
    QCOMPARE(c.Rele.DalkovePokyny, remote);
}

QTEST_GUILESS_MAIN(HardwareConfigTest)
#include "tst_hardwareconfig.moc"
