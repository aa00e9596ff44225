#include "ramp/serialopenerror.h"
#include "ramp/serialportadapter.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A serial device that is there but cannot be opened: the operator is told why and what to do.
class SerialOpenErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void operatorText();
    void deviceWithoutRights();
    void deviceWithRightsOpens();

private:
    struct OpenResult {
        FtStatus status = FtStatus::OtherError;
        QString problem;
    };
    // Opens the device with the real adapter; as root in a child that runs as nobody, since root
    // may open any device whatever its mode says.
    static OpenResult openWithoutRoot(const QString &device);
};

void SerialOpenErrorTest::classify_data()
{
    QTest::addColumn<int>("portError");
    QTest::addColumn<int>("accessError");
    QTest::addColumn<int>("cause");

    const int none = int(SerialOpenError::Cause::None);
    const int notFound = int(SerialOpenError::Cause::NotFound);
    const int noPermission = int(SerialOpenError::Cause::NoPermission);
    const int busy = int(SerialOpenError::Cause::Busy);
    const int other = int(SerialOpenError::Cause::Other);
    QTest::newRow("opened") << int(QSerialPort::NoError) << 0 << none;
    QTest::newRow("no rights") << int(QSerialPort::PermissionError) << EACCES << noPermission;
    QTest::newRow("no rights, EPERM") << int(QSerialPort::PermissionError) << EPERM << noPermission;
    // The port also says PermissionError for a lock file another program holds.
    QTest::newRow("rights, but held by another") << int(QSerialPort::PermissionError) << 0 << busy;
    QTest::newRow("no such device") << int(QSerialPort::DeviceNotFoundError) << ENOENT << notFound;
    QTest::newRow("gone between the open and the check") << int(QSerialPort::PermissionError) << ENOENT << notFound;
    QTest::newRow("other failure") << int(QSerialPort::OpenError) << 0 << other;
    QTest::newRow("other failure, no rights either") << int(QSerialPort::OpenError) << EACCES << noPermission;
}

void SerialOpenErrorTest::classify()
{
    QFETCH(int, portError);
    QFETCH(int, accessError);
    QFETCH(int, cause);
    QCOMPARE(int(SerialOpenError::classify(QSerialPort::SerialPortError(portError), accessError)), cause);
}

void SerialOpenErrorTest::operatorText()
{
    const QString rights = SerialOpenError::operatorText(SerialOpenError::Cause::NoPermission,
        QStringLiteral("/dev/lapora-ftdi"), QStringLiteral("jan"), QStringLiteral("dialout"));
    QCOMPARE(rights,
        QStringLiteral("Sériový port /dev/lapora-ftdi je připojen, ale uživatel jan nemá právo ho otevřít. Přidejte "
                       "uživatele do skupiny dialout (příkaz: sudo usermod -aG dialout jan), pak se odhlaste a znovu "
                       "přihlaste; do té doby členství ve skupině neplatí."));
    // Another group owns the device on some systems; without a known user the shell variable stands in.
    const QString uucp = SerialOpenError::operatorText(
        SerialOpenError::Cause::NoPermission, QStringLiteral("/dev/ttyUSB0"), QString(), QStringLiteral("uucp"));
    QVERIFY2(uucp.contains(QStringLiteral("sudo usermod -aG uucp $USER")), qPrintable(uucp));
    QVERIFY(SerialOpenError::operatorText(
        SerialOpenError::Cause::Busy, QStringLiteral("/dev/ttyUSB0"), QString(), QString())
                .contains(QStringLiteral("používá jiný program")));
    for (const SerialOpenError::Cause said :
        { SerialOpenError::Cause::None, SerialOpenError::Cause::NotFound, SerialOpenError::Cause::Other })
        QVERIFY(SerialOpenError::operatorText(
            said, QStringLiteral("/dev/x"), QStringLiteral("jan"), QStringLiteral("dialout"))
                    .isEmpty());
}

SerialOpenErrorTest::OpenResult SerialOpenErrorTest::openWithoutRoot(const QString &device)
{
    OpenResult result;
    if (::geteuid() != 0) {
        SerialPortAdapter adapter;
        result.status = adapter.open(device);
        result.problem = adapter.lastOpenProblem();
        return result;
    }
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        int code = -1;
        QByteArray text;
        if (::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0) {
            SerialPortAdapter adapter;
            code = int(adapter.open(device));
            text = adapter.lastOpenProblem().toUtf8();
        }
        const QByteArray message = QByteArray::number(code) + '\n' + text;
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], message.constData(), size_t(message.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray message;
    char buffer[1024];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const qsizetype lineEnd = message.indexOf('\n');
    if (lineEnd > 0) {
        result.status = FtStatus(message.left(lineEnd).toInt());
        result.problem = QString::fromUtf8(message.mid(lineEnd + 1));
    }
    return result;
}

// A real device file that this user may not open: a pseudo-terminal without rights for anyone but
// root (and with no rights at all when the test is not root). The link's status code stays "not
// opened"; the problem says which group to join and how.
void SerialOpenErrorTest::deviceWithoutRights()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    QVERIFY(::chmod(QFile::encodeName(device).constData(), ::geteuid() == 0 ? 0600 : 0) == 0);

    const OpenResult result = openWithoutRoot(device);
    ::close(master);
    QCOMPARE(result.status, FtStatus::DeviceNotOpened);
    QVERIFY2(result.problem.startsWith(QStringLiteral("Sériový port ") + device + QStringLiteral(" je připojen")),
        qPrintable(result.problem));
    QVERIFY2(result.problem.contains(QStringLiteral("sudo usermod -aG dialout ")), qPrintable(result.problem));
    QVERIFY(result.problem.contains(QStringLiteral("odhlaste a znovu přihlaste")));
}

// The same device with the rights: it opens, and no problem is told.
void SerialOpenErrorTest::deviceWithRightsOpens()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    QVERIFY(::chmod(QFile::encodeName(device).constData(), 0666) == 0);

    const OpenResult result = openWithoutRoot(device);
    ::close(master);
    QCOMPARE(result.status, FtStatus::Ok);
    QCOMPARE(result.problem, QString());
}

QTEST_GUILESS_MAIN(SerialOpenErrorTest)
#include "tst_serialopenerror.moc"
