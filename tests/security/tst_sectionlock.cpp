/*
 * Tests SectionLock, which guards a fixed number of numbered sections behind one password and
 * keeps its state in an INI file under the QK group. A fresh temporary directory is made before
 * each test, and m_path points at the lock's file name inside it. Tests either write the file by
 * hand and call load, or set protection, password and sections and call save, then read the result
 * back with IniFile or a new SectionLock. Times are passed to unlock and retryInMs in
 * milliseconds, so the back-off is tested without waiting, and ScriptedPrompt records any message
 * the lock shows.
 */
#include "common/inifile.h"
#include "security/sectionlock.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class SectionLockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newPasswordChecks_data();
    void newPasswordChecks();
    void passwordIsStoredAsSaltedHash();
    void stateAtStart_data();
    void stateAtStart();
    void passwordWrittenByHandIsReplacedByItsHash_data();
    void passwordWrittenByHandIsReplacedByItsHash();
    void storedHashIsReadOnlyWhenWhole_data();
    void storedHashIsReadOnlyWhenWhole();
    void wrongPasswordsWaitLongerAndLonger();
    void lockNeedsSectionsAndPassword();
    void protectionOffDeletesTheFile();

private:
    QString m_path;
    // Held by pointer so init can replace it before each test; the old directory is removed with
    // its contents when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SectionLockTest::init()
{
    // init runs before every test function, so no test sees another test's file.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(SectionLock::fileName());
}

void SectionLockTest::newPasswordChecks_data()
{
    // Two entries of a new password and the expected NewPassword result, stored as int so the enum
    // can be compared.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("result");
    using R = SectionLock::NewPassword;
    // Two empty entries mean the operator gave up, not a mismatch or a short password.
    QTest::newRow("both empty") << ""
                                << "" << int(R::Cancelled);
    QTest::newRow("different") << "abcd"
                               << "abce" << int(R::Mismatch);
    // Mismatch is checked before length: a valid first entry with an empty second is a mismatch.
    QTest::newRow("second empty") << "abcd"
                                  << "" << int(R::Mismatch);
    QTest::newRow("three characters") << "abc"
                                      << "abc" << int(R::TooShort);
    // Both entries are trimmed before comparison and the length check: " abc  " equals "abc" but
    // has only 3 characters.
    QTest::newRow("three after trimming") << " abc  "
                                          << "abc" << int(R::TooShort);
    // Blanks trim to nothing and count as too short rather than cancelled.
    QTest::newRow("blanks only") << "    "
                                 << "    " << int(R::TooShort);
    QTest::newRow("four") << "abcd"
                          << "abcd" << int(R::Accepted);
    // Four characters is the shortest accepted length; inner spaces and non-ASCII letters count.
    QTest::newRow("equal after trimming") << " Kára 1 "
                                          << "Kára 1" << int(R::Accepted);
}

void SectionLockTest::newPasswordChecks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, result);
    QCOMPARE(int(SectionLock::checkNewPassword(first, second)), result);
}

void SectionLockTest::passwordIsStoredAsSaltedHash()
{
    SectionLock lock;
    lock.setProtection(true);
    // Too short after trimming: setPassword returns false and leaves no password set.
    QVERIFY(!lock.setPassword(QStringLiteral(" abc ")));
    QVERIFY(!lock.hasPassword());
    QVERIFY(lock.setPassword(QStringLiteral(" Tajné heslo ")));
    QVERIFY(lock.save(m_path));

    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Neither part of the password nor the whole of it appears in the file's bytes.
    QVERIFY(!bytes.contains("Tajn"));
    QVERIFY(!bytes.contains(QStringLiteral("Tajné heslo").toUtf8()));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    // The stored value has four $-separated fields: scheme, iteration count, base64 salt and
    // derived key.
    const QStringList pass = ini.readString("QK", "pass").split('$');
    QCOMPARE(pass.size(), 4);
    QCOMPARE(pass[0], QStringLiteral("pbkdf2-sha256"));
    // A password set here uses at least 100000 iterations, although load accepts counts down to
    // 1000.
    QVERIFY(pass[1].toInt() >= 100000);
    QCOMPARE(QByteArray::fromBase64(pass[2].toLatin1()).size(), 16);
    // Each section flag defaults to 1 and is written under its index.
    for (int i = 0; i < SectionLock::kSections; ++i)
        QCOMPARE(ini.readString("QK", QString::number(i)), QStringLiteral("1"));

    // The same password set elsewhere gets another salt, so another hash.
    SectionLock other;
    other.setProtection(true);
    other.setPassword(QStringLiteral("Tajné heslo"));
    const QString otherFile = m_dir->filePath("other.ini");
    QVERIFY(other.save(otherFile));
    IniFile otherIni(otherFile);
    otherIni.load();
    // Different salts give different stored strings for the same password.
    QVERIFY(otherIni.readString("QK", "pass") != ini.readString("QK", "pass"));

    // Read back at the next start: locked, and the trimmed password opens it.
    SectionLock restarted;
    restarted.load(m_path);
    QVERIFY(restarted.protectionOn());
    QVERIFY(restarted.locked());
    // Case matters, so the lower-case variant is wrong. This failure at time 0 starts a 1000 ms
    // wait.
    QCOMPARE(int(restarted.unlock(QStringLiteral("tajné heslo"), 0)), int(SectionLock::Unlock::Wrong));
    // Surrounding blanks and tabs are trimmed, and at 100000 ms the wait is long past.
    QCOMPARE(int(restarted.unlock(QStringLiteral("  Tajné heslo\t"), 100000)), int(SectionLock::Unlock::Unlocked));
    QVERIFY(!restarted.locked());
}

void SectionLockTest::stateAtStart_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("sections");
    QTest::addColumn<bool>("fileKept");

    // A hash at 1000 iterations, the lowest count load accepts, keeps these rows quick.
    const QByteArray hash = SectionLock::hashText("heslo", "0123456789abcdef", 1000).toLatin1();
    // Without a file, or with an empty or blank password, protection is off, every flag reads 0
    // and no file remains.
    QTest::newRow("no file") << QByteArray() << false << false << "00000" << false;
    QTest::newRow("empty password") << QByteArray("[QK]\r\npass=\r\n0=1\r\n") << false << false << "00000" << false;
    QTest::newRow("blank password") << QByteArray("[QK]\npass=   \n1=1\n") << false << false << "00000" << false;
    QTest::newRow("sections 1 and 4") << QByteArray("[QK]\r\n0=0\r\n1=1\r\n2=0\r\n3=0\r\n4=1\r\npass=" + hash + "\r\n")
                                      << true << true << "01001" << true;
    // Flags that are missing or not 0/1 read as 0: only 0=1 counts, giving "10000".
    QTest::newRow("missing and unreadable flags")
        << QByteArray("[QK]\npass=" + hash + "\n0=1\n2=ano\n3=2\n") << true << true << "10000" << true;
}

void SectionLockTest::stateAtStart()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    QFETCH(bool, locked);
    QFETCH(QString, sections);
    QFETCH(bool, fileKept);
    // An empty byte array means no file is written.
    if (!file.isEmpty()) {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    SectionLock lock;
    lock.load(m_path);
    QCOMPARE(lock.protectionOn(), on);
    QCOMPARE(lock.locked(), locked);
    QString flags;
    for (int i = 0; i < SectionLock::kSections; ++i)
        flags += lock.section(i) ? '1' : '0';
    QCOMPARE(flags, sections);
    // load deletes a file whose password is empty or blank and keeps one that holds a hash.
    QCOMPARE(QFileInfo::exists(m_path), fileKept);
    for (int i = 0; i < SectionLock::kSections; ++i)
        QCOMPARE(lock.sectionLocked(i), locked && sections[i] == '1');
}

void SectionLockTest::passwordWrittenByHandIsReplacedByItsHash_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("letters and a digit") << "brana7";
    // A single $ must not be taken for the $-separated hash format.
    QTest::newRow("one dollar sign") << "cena$5";
    QTest::newRow("Czech letters") << "Kára-1";
}

// A password in clear (an older installation kept it so) is the password, and is replaced by its hash.
void SectionLockTest::passwordWrittenByHandIsReplacedByItsHash()
{
    QFETCH(QString, password);
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[QK]\npass=" + password.toUtf8() + "\n3=1\n");
    f.close();
    ScriptedPrompt prompt;
    SectionLock lock;
    lock.load(m_path);
    // The clear password is taken as set, so the lock starts locked and not damaged, and no
    // message is shown.
    QVERIFY(lock.locked());
    QVERIFY(!lock.damaged());
    QVERIFY(prompt.asked.isEmpty());
    // Flag 3 is the only one set, and the test expects it to be PreviousRace.
    QVERIFY(lock.sectionLocked(SectionLock::PreviousRace));
    // f was closed after writing; reopening it reads what load rewrote.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    QVERIFY(!stored.contains(password.toUtf8()));
    QVERIFY(stored.contains("pbkdf2-sha256$"));
    // The clear text still opens the lock after it has been hashed.
    QCOMPARE(int(lock.unlock(password, 0)), int(SectionLock::Unlock::Unlocked));
}

namespace {
// The row tag doubles as a marker: storedHashIsReadOnlyWhenWhole checks setting a new password
// only on this row.
const QByteArray kReplacedRow = "key cut short"; // the row that also sets a new password
} // namespace

void SectionLockTest::storedHashIsReadOnlyWhenWhole_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("tryPassword"); // a count of a million takes seconds to check

    // A 16-byte salt and 1000 iterations give a known-good hash that derives quickly.
    const QByteArray salt("0123456789abcdef");
    const QString good = SectionLock::hashText(QStringLiteral("heslo"), salt, 1000);
    const QStringList f = good.split(u'$');
    const QString key = f[3];
    // Each helper swaps one of the four fields and keeps the others intact.
    auto withCount = [&](const QString &count) { return QStringList { f[0], count, f[2], f[3] }.join(u'$'); };
    auto withKey = [&](const QString &k) { return QStringList { f[0], f[1], f[2], k }.join(u'$'); };
    auto withSalt = [&](const QString &s) { return QStringList { f[0], f[1], s, f[3] }.join(u'$'); };

    QTest::newRow("whole, 1000 iterations") << good << true << true;
    // Well formed at the bound (its key is not that of "heslo": deriving it would take seconds).
    QTest::newRow("whole, a million iterations") << withCount(QStringLiteral("1000000")) << true << false;
    // Dropping four base64 characters shortens the key.
    QTest::newRow(kReplacedRow.constData()) << withKey(key.left(key.size() - 4)) << false << true;
    QTest::newRow("key one character changed to a non-base64 one") << withKey(u'*' + key.mid(1)) << false << true;
    QTest::newRow("key of 33 bytes") << withKey(QString::fromLatin1(QByteArray(33, 'k').toBase64())) << false << true;
    QTest::newRow("key missing") << QStringList { f[0], f[1], f[2] }.join(u'$') << false << true;
    QTest::newRow("a fifth field") << good + QStringLiteral("$x") << false << true;
    QTest::newRow("salt of 8 bytes") << withSalt(QString::fromLatin1(QByteArray(8, 's').toBase64())) << false << true;
    QTest::newRow("salt empty") << withSalt(QString()) << false << true;
    // Only pbkdf2-sha256 is accepted as the scheme.
    QTest::newRow("prefix changed") << QStringLiteral("pbkdf2-sha1") + good.mid(f[0].size()) << false << true;
    QTest::newRow("prefix cut, the rest whole") << good.mid(7) << false << true;
    QTest::newRow("only the prefix") << QStringLiteral("pbkdf2-sha256") << false << true;
    QTest::newRow("count tampered to 12 000 000") << withCount(QStringLiteral("12000000")) << false << true;
    // Counts outside 1000 to 1000000, or that are not plain decimal integers, are refused,
    // including values that overflow int.
    QTest::newRow("count just above the bound") << withCount(QStringLiteral("1000001")) << false << true;
    QTest::newRow("count 999") << withCount(QStringLiteral("999")) << false << true;
    QTest::newRow("count 0") << withCount(QStringLiteral("0")) << false << true;
    QTest::newRow("count negative") << withCount(QStringLiteral("-1000")) << false << true;
    QTest::newRow("count not a number") << withCount(QStringLiteral("1e4")) << false << true;
    QTest::newRow("count beyond int") << withCount(QStringLiteral("99999999999")) << false << true;
}

// A stored hash that is not whole is never taken for a password in clear: protection stays on,
// no password opens it (neither the real one nor the damaged text), the file is left as it was,
// and the operator is told once how to reset it. A whole hash opens with its password.
void SectionLockTest::storedHashIsReadOnlyWhenWhole()
{
    QFETCH(QString, stored);
    QFETCH(bool, whole);
    QFETCH(bool, tryPassword);
    // Flags 0 and 2 to 4 are set and 1 is clear, so the test expects Settings locked and
    // Statistics not.
    const QByteArray file = "[QK]\n0=1\n1=0\n2=1\n3=1\n4=1\npass=" + stored.toLatin1() + "\n";
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    ScriptedPrompt prompt;
    SectionLock lock;
    lock.load(m_path);
    QVERIFY(lock.protectionOn());
    QVERIFY(lock.locked());
    // damaged is set exactly when the stored hash is not whole, yet protection stays on and the
    // lock stays locked.
    QCOMPARE(lock.damaged(), !whole);
    QVERIFY(lock.sectionLocked(SectionLock::Settings));
    QVERIFY(!lock.sectionLocked(SectionLock::Statistics));
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // load leaves the file untouched in both cases; the bytes are identical to those written.
        QCOMPARE(f.readAll(), file);
    }
    if (whole) {
        QVERIFY(prompt.asked.isEmpty());
    } else {
        QCOMPARE(prompt.asked.size(), 1);
        // The single message is damagedMessage for this path, which names the file and contains
        // the expected instruction text.
        QCOMPARE(prompt.asked.first().text, SectionLock::damagedMessage(m_path));
        QVERIFY(prompt.asked.first().text.contains(m_path));
        QVERIFY(prompt.asked.first().text.contains(QStringLiteral("smazáním")));
    }
    // Only the million-iteration row skips unlocking, because deriving its key takes seconds.
    if (!tryPassword)
        return;
    using U = SectionLock::Unlock;
    // The real password opens only a whole hash.
    QCOMPARE(int(lock.unlock(QStringLiteral("heslo"), 0)), int(whole ? U::Unlocked : U::Wrong));
    if (!whole) {
        // At 100000 ms the 1000 ms wait from the first try is over, so the damaged text itself is
        // answered Wrong, not TooSoon.
        QCOMPARE(int(lock.unlock(stored, 100000)), int(U::Wrong));
        QVERIFY(lock.sectionLocked(SectionLock::Settings));
        if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != kReplacedRow)
            return; // a new password takes a full derivation: tried on one row
        // A new password set by the operator replaces the damaged one.
        QVERIFY(lock.setPassword(QStringLiteral("nove heslo")));
        // setPassword replaces the damaged hash and clears the damaged flag.
        QVERIFY(!lock.damaged());
        // At 200000 ms the wait from both failures is over.
        QCOMPARE(int(lock.unlock(QStringLiteral("nove heslo"), 200000)), int(U::Unlocked));
    }
}

void SectionLockTest::wrongPasswordsWaitLongerAndLonger()
{
    SectionLock lock;
    lock.setProtection(true);
    QVERIFY(lock.setPassword(QStringLiteral("spravne")));
    QVERIFY(lock.lock());
    using U = SectionLock::Unlock;
    // Times start at 50000 ms, and each loop moves now forward by exactly the wait so that the
    // next wrong try is allowed.
    qint64 now = 50000;
    // Waits double from 1000 ms after each failure and are capped at 30000 ms, so 16000 × 2 =
    // 32000 becomes 30000.
    const qint64 expectedWaits[] = { 1000, 2000, 4000, 8000, 16000, 30000, 30000 };
    for (qint64 wait : expectedWaits) {
        QCOMPARE(int(lock.unlock(QStringLiteral("spatne"), now)), int(U::Wrong));
        QCOMPARE(lock.retryInMs(now), wait);
        // Even the right password is refused unchecked before the wait is over.
        QCOMPARE(int(lock.unlock(QStringLiteral("spravne"), now + wait - 1)), int(U::TooSoon));
        // A TooSoon answer leaves the lock locked and is not counted, so after seven loops
        // failedAttempts is 7, not 14.
        QVERIFY(lock.locked());
        now += wait;
    }
    QCOMPARE(lock.failedAttempts(), 7);
    QCOMPARE(int(lock.unlock(QStringLiteral("spravne"), now)), int(U::Unlocked));
    // Success resets the failure count.
    QCOMPARE(lock.failedAttempts(), 0);
    QVERIFY(lock.lock());
    QCOMPARE(int(lock.unlock(QStringLiteral("spatne"), now)), int(U::Wrong));
    QCOMPARE(lock.retryInMs(now), 1000); // the count starts again after a success
}

void SectionLockTest::lockNeedsSectionsAndPassword()
{
    SectionLock lock;
    QVERIFY(!lock.lock()); // protection off
    lock.setProtection(true);
    QVERIFY(!lock.lock()); // no password
    QVERIFY(lock.setPassword(QStringLiteral("heslo")));
    // With no section flagged, lock() refuses even with protection on and a password set.
    lock.setAllSections(false);
    QVERIFY(!lock.lock());
    QVERIFY(!lock.locked());
    lock.setSection(SectionLock::Statistics, true);
    QVERIFY(lock.lock());
    QVERIFY(lock.sectionLocked(SectionLock::Statistics));
    QVERIFY(!lock.sectionLocked(SectionLock::Settings));
    // Turning protection off unlocks at once and clears every section's locked state.
    lock.setProtection(false);
    QVERIFY(!lock.locked());
    QVERIFY(!lock.sectionLocked(SectionLock::Statistics));
}

void SectionLockTest::protectionOffDeletesTheFile()
{
    SectionLock lock;
    lock.setProtection(true);
    lock.setPassword(QStringLiteral("heslo"));
    QVERIFY(lock.save(m_path));
    QVERIFY(QFileInfo::exists(m_path));
    lock.setProtection(false);
    // Saving with protection off removes the file instead of writing it, so a restart reads
    // protection as off.
    QVERIFY(lock.save(m_path));
    QVERIFY(!QFileInfo::exists(m_path));
    SectionLock restarted;
    restarted.load(m_path);
    QVERIFY(!restarted.protectionOn());
}

// These tests need no GUI application object.
QTEST_GUILESS_MAIN(SectionLockTest)
#include "tst_sectionlock.moc"
