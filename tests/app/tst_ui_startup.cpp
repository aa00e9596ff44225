#include "common/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real executable on an empty data root, as an installer or a service would start it.
class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDataRootAndSecondInstance();

private:
    static QStringList arguments(const QString &root)
    {
        return {QStringLiteral("--data-dir"), root, QStringLiteral("--unattended"), QStringLiteral("-platform"),
                QStringLiteral("offscreen")};
    }
};

void StartupTest::emptyDataRootAndSecondInstance()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/lapora data");
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
    QVERIFY(first.waitForStarted());

    // Wait for the start-up to write its files.
    const QString trackIni = root + QStringLiteral("/ini/lapora_trate.ini");
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(trackIni) && waited.elapsed() < 30000)
        QTest::qWait(100);
    QTest::qWait(500);
    QCOMPARE(first.state(), QProcess::Running);

    for (const char *folder : {"data2", "ini", "pts", "cfg", "html", "temp", "RunBackup"})
        QVERIFY2(QFileInfo(root + u'/' + QLatin1String(folder)).isDir(), folder);
    IniFile program(root + QStringLiteral("/ini/lapora.ini"));
    QVERIFY(program.load());
    QCOMPARE(program.readInt("Global", "TX_interval", 0), 50);
    QCOMPARE(program.readInt("TCP", "ed_tcp_port", 0), 85);
    IniFile tracks(trackIni);
    QVERIFY(tracks.load());
    QCOMPARE(tracks.readInt(QStringLiteral("Výchozí"), "kola", 0), 2000);

    // A second program on the same data root says so and ends.
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(second.readAll()).contains(QStringLiteral("Program Lapora je již jednou spuštěn !")),
             "the second instance did not say why it ended");
    QCOMPARE(first.state(), QProcess::Running);

    // A program that was killed leaves no lock behind that would keep the next one out.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    third.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
    QVERIFY(third.waitForStarted());
    QVERIFY(!third.waitForFinished(3000));
    QCOMPARE(third.state(), QProcess::Running);
    third.terminate();
    if (!third.waitForFinished(5000)) {
        third.kill();
        third.waitForFinished(5000);
    }
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_ui_startup.moc"
