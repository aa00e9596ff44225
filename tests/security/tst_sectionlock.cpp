#include "common/inifile.h"
#include "security/sectionlock.h"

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
    void passwordWrittenByHandIsReplacedByItsHash();
    void wrongPasswordsWaitLongerAndLonger();
    void lockNeedsSectionsAndPassword();
    void protectionOffDeletesTheFile();

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SectionLockTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(SectionLock::fileName());
}

void SectionLockTest::newPasswordChecks_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("result");
    using R = SectionLock::NewPassword;
    QTest::newRow("both empty") << ""
                                << "" << int(R::Cancelled);
    QTest::newRow("different") << "abcd"
                               << "abce" << int(R::Mismatch);
    QTest::newRow("second empty") << "abcd"
                                  << "" << int(R::Mismatch);
    QTest::newRow("three characters") << "abc"
                                      << "abc" << int(R::TooShort);
    QTest::newRow("three after trimming") << " abc  "
                                          << "abc" << int(R::TooShort);
    QTest::newRow("blanks only") << "    "
                                 << "    " << int(R::TooShort);
    QTest::newRow("four") << "abcd"
                          << "abcd" << int(R::Accepted);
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
    QVERIFY(!lock.setPassword(QStringLiteral(" abc ")));
    QVERIFY(!lock.hasPassword());
    QVERIFY(lock.setPassword(QStringLiteral(" Tajné heslo ")));
    QVERIFY(lock.save(m_path));

    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains("Tajn"));
    QVERIFY(!bytes.contains(QStringLiteral("Tajné heslo").toUtf8()));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    const QStringList pass = ini.readString("QK", "pass").split('$');
    QCOMPARE(pass.size(), 4);
    QCOMPARE(pass[0], QStringLiteral("pbkdf2-sha256"));
    QVERIFY(pass[1].toInt() >= 100000);
    QCOMPARE(QByteArray::fromBase64(pass[2].toLatin1()).size(), 16);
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
    QVERIFY(otherIni.readString("QK", "pass") != ini.readString("QK", "pass"));

    // Read back at the next start: locked, and the trimmed password opens it.
    SectionLock restarted;
    restarted.load(m_path);
    QVERIFY(restarted.protectionOn());
    QVERIFY(restarted.locked());
    QCOMPARE(int(restarted.unlock(QStringLiteral("tajné heslo"), 0)), int(SectionLock::Unlock::Wrong));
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

    const QByteArray hash = SectionLock::hashText("heslo", "0123456789abcdef", 1000).toLatin1();
    QTest::newRow("no file") << QByteArray() << false << false << "00000" << false;
    QTest::newRow("empty password") << QByteArray("[QK]\r\npass=\r\n0=1\r\n") << false << false << "00000" << false;
    QTest::newRow("blank password") << QByteArray("[QK]\npass=   \n1=1\n") << false << false << "00000" << false;
    QTest::newRow("sections 1 and 4") << QByteArray("[QK]\r\n0=0\r\n1=1\r\n2=0\r\n3=0\r\n4=1\r\npass=" + hash + "\r\n")
                                      << true << true << "01001" << true;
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
    QCOMPARE(QFileInfo::exists(m_path), fileKept);
    for (int i = 0; i < SectionLock::kSections; ++i)
        QCOMPARE(lock.sectionLocked(i), locked && sections[i] == '1');
}

void SectionLockTest::passwordWrittenByHandIsReplacedByItsHash()
{
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[QK]\npass=brana7\n3=1\n");
    f.close();
    SectionLock lock;
    lock.load(m_path);
    QVERIFY(lock.locked());
    QVERIFY(lock.sectionLocked(SectionLock::PreviousRace));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    QVERIFY(!stored.contains("brana7"));
    QVERIFY(stored.contains("pbkdf2-sha256$"));
    QCOMPARE(int(lock.unlock(QStringLiteral("brana7"), 0)), int(SectionLock::Unlock::Unlocked));
}

void SectionLockTest::wrongPasswordsWaitLongerAndLonger()
{
    SectionLock lock;
    lock.setProtection(true);
    QVERIFY(lock.setPassword(QStringLiteral("spravne")));
    QVERIFY(lock.lock());
    using U = SectionLock::Unlock;
    qint64 now = 50000;
    const qint64 expectedWaits[] = { 1000, 2000, 4000, 8000, 16000, 30000, 30000 };
    for (qint64 wait : expectedWaits) {
        QCOMPARE(int(lock.unlock(QStringLiteral("spatne"), now)), int(U::Wrong));
        QCOMPARE(lock.retryInMs(now), wait);
        // Even the right password is refused unchecked before the wait is over.
        QCOMPARE(int(lock.unlock(QStringLiteral("spravne"), now + wait - 1)), int(U::TooSoon));
        QVERIFY(lock.locked());
        now += wait;
    }
    QCOMPARE(lock.failedAttempts(), 7);
    QCOMPARE(int(lock.unlock(QStringLiteral("spravne"), now)), int(U::Unlocked));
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
    lock.setAllSections(false);
    QVERIFY(!lock.lock());
    QVERIFY(!lock.locked());
    lock.setSection(SectionLock::Statistics, true);
    QVERIFY(lock.lock());
    QVERIFY(lock.sectionLocked(SectionLock::Statistics));
    QVERIFY(!lock.sectionLocked(SectionLock::Settings));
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
    QVERIFY(lock.save(m_path));
    QVERIFY(!QFileInfo::exists(m_path));
    SectionLock restarted;
    restarted.load(m_path);
    QVERIFY(!restarted.protectionOn());
}

QTEST_GUILESS_MAIN(SectionLockTest)
#include "tst_sectionlock.moc"
