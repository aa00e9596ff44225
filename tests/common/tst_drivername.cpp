/*
 * Checks how driver names are cut, cleaned and packed. cutToLength trims a text to at most a given
 * number of UTF-16 units, without splitting a surrogate pair or leaving a letter without its
 * combining mark, and the ini key reader and writer must cut field texts the same way.
 * DriverName::forStoring turns commas into single blanks and drops lone surrogate halves.
 * namesText packs 99 names into one comma-ended text, which namesFromText and isNamesText read
 * back. acceptTyped refuses a typed name that holds a comma and tells the user through one warning
 * prompt.
 */
#include "common/drivername.h"
#include "common/fieldtext.h"
#include "common/inifile.h"
#include "common/inikeyreader.h"
#include "common/inikeywriter.h"
#include "support/scriptedprompt.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lapora;

namespace {

// Each constant is described by its UTF-16 shape, because the cutting and cleaning under test
// count QString units, not visible characters.
const QString kFlag = QString::fromUtf8("🏁"); // a surrogate pair
const QString kCzFlag = QString::fromUtf8("🇨🇿"); // two surrogate pairs, one character
const QString kAcute = QString(QChar(0x0301)); // combining acute accent
// kHigh and kLow are lone surrogates, which forStoring must drop; kHigh also stands for a name cut
// between the two halves of a pair.
const QString kHigh = QString(QChar(0xD83C)); // the first half of kFlag alone
const QString kLow = QString(QChar(0xDFC1)); // the second half alone

} // namespace

class DriverNameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutToLength_data();
    void cutToLength();
    void iniKeysCutByWholeCharacters();
    void forStoring_data();
    void forStoring();
    void namesTextHasOneSeparatorPerKart();
    void typedNames_data();
    void typedNames();
};

void DriverNameTest::cutToLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    // Nineteen UTF-16 units, so one more unit reaches the limit of 20 that most rows use.
    const QString nineteen = QStringLiteral("Kateřina Nováková 1");
    QTest::newRow("short") << "Novák" << 20 << "Novák";
    QTest::newRow("exactly the limit") << QString(nineteen + u'2') << 20 << QString(nineteen + u'2');
    QTest::newRow("plain cut") << QString(nineteen + QStringLiteral("234")) << 20 << QString(nineteen + u'2');
    QTest::newRow("pair fits") << QString(nineteen.left(18) + kFlag) << 20 << QString(nineteen.left(18) + kFlag);
    // 19 units plus a two-unit pair is 21, so the pair would straddle the limit; it goes whole,
    // leaving 19 units rather than 20 with half a pair.
    QTest::newRow("pair across the limit") << QString(nineteen + kFlag) << 20 << nineteen;
    QTest::newRow("pair after the limit") << QString(nineteen + u'2' + kFlag) << 20 << QString(nineteen + u'2');
    // The e would fit as unit 20, but its combining accent would be unit 21, so the e goes
    // together with its accent and 19 units are left.
    QTest::newRow("accent across the limit") << QString(nineteen + u'e' + kAcute + u'x') << 20 << nineteen;
    QTest::newRow("accent fits") << QString(nineteen.left(18) + u'e' + kAcute + u'x') << 20
                                 << QString(nineteen.left(18) + u'e' + kAcute);
    // 17 units plus the four-unit flag is 21, so the whole flag is dropped, not only its second
    // pair.
    QTest::newRow("flag of two pairs across the limit")
        << QString(nineteen.left(17) + kCzFlag) << 20 << nineteen.left(17);
    // The first character has four units and the limit is 3, so nothing is left.
    QTest::newRow("first character too long") << kCzFlag << 3 << QString();
    QTest::newRow("zero") << "Novák" << 0 << QString();
}

void DriverNameTest::cutToLength()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    // Besides the exact result, every row must stay within the limit and must be a prefix of the
    // input.
    const QString cut = lapora::cutToLength(text, maxLength);
    QCOMPARE(cut, expected);
    QVERIFY(cut.size() <= maxLength);
    QVERIFY(text.startsWith(cut));
}

void DriverNameTest::iniKeysCutByWholeCharacters()
{
    // Field-length texts of the settings files (hw.ini descriptions, track notes and names) are
    // cut on write and on read by whole characters.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hw.ini"));
    // A limit of 15 ends inside the trailing pair.
    const QString description = QStringLiteral("Rampa u boxů 1") + kFlag; // 14 + 2 units
    IniFile written(path);
    // Rampa1 is cut on write with a limit of 15; Rampa2 is written whole, so that the reader's own
    // cut can be checked on its own.
    IniKeyWriter { written }.text(QStringLiteral("Rampa1"), "Popis", description, 15);
    written.writeString(QStringLiteral("Rampa2"), QStringLiteral("Popis"), description);
    QVERIFY(written.save());

    IniFile read(path);
    QVERIFY(read.load());
    QCOMPARE(read.readString(QStringLiteral("Rampa1"), QStringLiteral("Popis")), QStringLiteral("Rampa u boxů 1"));
    QString value;
    // Reading the 16-unit value with a limit of 15 drops the pair whole; with 16 it comes back
    // unchanged.
    IniKeyReader { read }.text(QStringLiteral("Rampa2"), "Popis", value, 15);
    QCOMPARE(value, QStringLiteral("Rampa u boxů 1"));
    IniKeyReader { read }.text(QStringLiteral("Rampa2"), "Popis", value, 16);
    QCOMPARE(value, description);
}

void DriverNameTest::forStoring_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "Novák Jan"
                           << "Novák Jan";
    QTest::newRow("apostrophe and quotes") << "O'Neill \"Rychlík\""
                                           << "O'Neill \"Rychlík\"";
    // A comma with a blank beside it becomes one blank, never two.
    QTest::newRow("comma and blank") << "Novák, Jan"
                                     << "Novák Jan";
    QTest::newRow("comma alone") << "Novák,Jan"
                                 << "Novák Jan";
    QTest::newRow("blanks around") << "Novák  ,  Jan"
                                   << "Novák Jan";
    // A run of commas between words gives one blank, and a trailing comma leaves no blank behind.
    QTest::newRow("two commas") << "A,B,,C"
                                << "A B C";
    QTest::newRow("trailing comma") << "Novák,"
                                    << "Novák";
    QTest::newRow("only a comma") << ","
                                  << "";
    QTest::newRow("emoji kept") << QString(QStringLiteral("Eva ") + kFlag) << QString(QStringLiteral("Eva ") + kFlag);
    QTest::newRow("accent kept") << QString(QStringLiteral("Rene") + kAcute)
                                 << QString(QStringLiteral("Rene") + kAcute);
    // A lone surrogate half is removed wherever it stands and the rest stays as it was, including
    // the trailing blank.
    QTest::newRow("first half of a pair") << QString(QStringLiteral("Eva ") + kHigh) << "Eva ";
    QTest::newRow("second half of a pair") << QString(kLow + QStringLiteral("Eva")) << "Eva";
    QTest::newRow("half and comma") << QString(QStringLiteral("Eva") + kHigh + QStringLiteral(", Jan")) << "Eva Jan";
}

void DriverNameTest::forStoring()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString stored = DriverName::forStoring(name);
    QCOMPARE(stored, expected);
    // Every stored form must pass isAcceptable, must never be longer than the input, and must stay
    // the same when cleaned again.
    QVERIFY(DriverName::isAcceptable(stored));
    QVERIFY(stored.size() <= name.size());
    QCOMPARE(DriverName::forStoring(stored), stored);
}

void DriverNameTest::namesTextHasOneSeparatorPerKart()
{
    // 99 slots with only a few filled, the last one among them, so the packed text must keep every
    // empty entry in its place.
    QStringList names(99);
    names[0] = QStringLiteral("Eva");
    names[2] = QStringLiteral("Novák, Jan");
    names[3] = QStringLiteral("Kateřina Nováková 1") + kHigh; // a name cut inside a character
    names[5] = QStringLiteral("Dvořák");
    names[98] = QStringLiteral("Poslední");
    const QString text = DriverName::namesText(names);
    QVERIFY(DriverName::isNamesText(text));
    // Each of the 99 entries ends with a comma, so the count is exactly 99 whatever the names
    // held; the comma inside the third name has already become a blank.
    QCOMPARE(text.count(u','), 99);
    QVERIFY(text.startsWith(QStringLiteral("Eva,,Novák Jan,Kateřina Nováková 1,,Dvořák,")));
    QVERIFY(text.endsWith(QStringLiteral(",Poslední,")));

    // Reading back gives the stored form of each name, not the name as given: the comma and the
    // lone half are gone.
    const QStringList back = DriverName::namesFromText(text);
    QCOMPARE(back.size(), 99);
    for (int k = 0; k < 99; ++k)
        QCOMPARE(back.at(k), DriverName::forStoring(names.at(k)));

    // Fewer names give empty entries, more are ignored; a text of another shape is told apart.
    QCOMPARE(DriverName::namesText({ QStringLiteral("Eva") }), QStringLiteral("Eva") + QString(99, u','));
    // 120 names still pack to 99 entries.
    QCOMPARE(DriverName::namesText(QStringList(120, QStringLiteral("x"))).count(u','), 99);
    // A text with 100 commas is refused as a names text, and so is one with 98.
    QVERIFY(!DriverName::isNamesText(QStringLiteral("Novák, Jan,") + QString(98, u',')));
    QVERIFY(!DriverName::isNamesText(QString(98, u',')));
    // An empty text reads as 99 empty names.
    QCOMPARE(DriverName::namesFromText(QString()), QStringList(99));
}

void DriverNameTest::typedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("acceptable");

    QTest::newRow("plain") << "Novák Jan" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("semicolon") << "Novák; Jan" << true;
    QTest::newRow("comma") << "Novák, Jan" << false;
    QTest::newRow("comma at the end") << "Novák," << false;
}

void DriverNameTest::typedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, acceptable);
    // Created before the calls below, so that it records the prompts they raise.
    ScriptedPrompt prompt;
    QCOMPARE(DriverName::isAcceptable(name), acceptable);
    // acceptTyped must give the same verdict as isAcceptable.
    QCOMPARE(DriverName::acceptTyped(name), acceptable);
    if (acceptable) {
        QVERIFY(prompt.asked.isEmpty());
        return;
    }
    // A refusal raises exactly one warning message, and its caption and opening text are checked;
    // an accepted name raises none.
    QCOMPARE(prompt.asked.size(), 1);
    QCOMPARE(prompt.asked.first().kind, Prompt::Kind::Message);
    QCOMPARE(prompt.asked.first().icon, Prompt::Icon::Warning);
    QCOMPARE(prompt.captions(), QStringList { QStringLiteral("Neplatné jméno jezdce") });
    QVERIFY(prompt.texts().first().startsWith(QStringLiteral("Jméno jezdce nesmí obsahovat čárku")));
}

QTEST_GUILESS_MAIN(DriverNameTest)
#include "tst_drivername.moc"
