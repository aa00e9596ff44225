#include "common/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <csignal>

// The real program on the simulated track over a pseudo-terminal, killed again and again while
// a backed-up race runs. Every pass that reached the backup before a kill must be in the race
// that is finally stored, none twice, and the race must keep its start and planned end.
// LAPORA_CRASH_KILLS sets the number of kills (default 3; the long run uses 20 or more).
class CrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void killsDuringTheRaceLoseNothing();
    void killAfterThePlannedEndRestoresNothing();
    void killsInsideABatchLoseNoLap_data();
    void killsInsideABatchLoseNoLap();

private:
    struct BackupState {
        QString raceId;
        QString start;
        QString plannedEnd;
        QString closed;
        // kart -> lap index -> lap time text, counted passes only
        QMap<int, QMap<int, QString>> laps;
        int rows = 0;
        QString error;
    };

    void writeSettings(int raceSeconds, int txIntervalMs = 50);
    void startSimulator(const QStringList &arguments = {});
    void startLapora();
    void killLapora();
    BackupState readBackup();
    QMap<int, QMap<int, QString>> readStoredRace(const QString &raceId, QString *start, QString *end);
    bool waitFor(const std::function<bool()> &condition, int ms);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString m_link;
    std::unique_ptr<QProcess> m_sim;
    std::unique_ptr<QProcess> m_lapora;
};

void CrashTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_root = m_dir->path() + QStringLiteral("/root");
    m_link = m_dir->path() + QStringLiteral("/track");
    QDir().mkpath(m_root + QStringLiteral("/ini"));
}

void CrashTest::cleanup()
{
    if (m_lapora) {
        m_lapora->kill();
        m_lapora->waitForFinished(5000);
        m_lapora.reset();
    }
    if (m_sim) {
        m_sim->kill();
        m_sim->waitForFinished(5000);
        m_sim.reset();
    }
    m_dir.reset();
}

void CrashTest::writeSettings(int raceSeconds, int txIntervalMs)
{
    IniFile program(m_root + QStringLiteral("/ini/lapora.ini"));
    program.writeString("Global", "ed_FTDI_popis", m_link);
    program.writeInt("Global", "TX_interval", txIntervalMs);
    program.writeBool("Global", "Ch_autostart", true);
    program.writeInt("Global", "ed_autostart_minuty", 0);
    program.writeInt("Global", "ed_autostart_sekundy", 30);
    program.writeBool("Global", "Ch_test", false);
    program.writeBool("Global", "ch_tisk_vysl", false);
    program.writeString("TF_Seting", "CB_trate_text", QStringLiteral("Výchozí"));
    QVERIFY(program.save());

    IniFile track(m_root + QStringLiteral("/ini/lapora_trate.ini"));
    const QString name = QStringLiteral("Výchozí");
    track.writeInt(name, "kola", 2000);
    track.writeInt(name, "hodiny", 0);
    track.writeInt(name, "minuty", raceSeconds / 60);
    track.writeInt(name, "sekundy", raceSeconds % 60);
    track.writeInt(name, "Ed_Prodleva", 2);
    track.writeBool(name, "ch_run_backup", true);
    QVERIFY(track.save());

    IniFile windows(m_root + QStringLiteral("/ini/okna.ini"));
    windows.writeInt("TF_Seting", "CB_trate.Items.Count", 1);
    windows.writeString("TF_Seting", "CB_trate.Items.Item0", name);
    QVERIFY(windows.save());

    IniFile hw(m_root + QStringLiteral("/ini/hw.ini"));
    hw.writeBool("Rampa1", "Aktivni", true);
    hw.writeInt("Rampa1", "Adresa", 1);
    hw.writeBool("Rampa1", "ProData", true);
    hw.writeBool("Rampa1", "ProStart", true);
    for (const char *ramp : { "Rampa2", "Rampa3", "Rampa4" })
        hw.writeBool(ramp, "Aktivni", false);
    hw.writeBool("Rele1", "Aktivni", false);
    QVERIFY(hw.save());
}

void CrashTest::startSimulator(const QStringList &arguments)
{
    m_sim = std::make_unique<QProcess>();
    const QStringList standard { QStringLiteral("--karts"), QStringLiteral("6"), QStringLiteral("--lap-ms"),
        QStringLiteral("2500"), QStringLiteral("--spread-ms"), QStringLiteral("300") };
    m_sim->start(QStringLiteral(LAPORA_RAMPSIM),
        (arguments.isEmpty() ? standard : arguments)
            + QStringList { QStringLiteral("--ramps"), QStringLiteral("1"), QStringLiteral("--no-relay"),
                QStringLiteral("--link"), m_link });
    QVERIFY(m_sim->waitForStarted());
    QVERIFY(waitFor([this] { return QFileInfo::exists(m_link); }, 10000));
}

void CrashTest::startLapora()
{
    m_lapora = std::make_unique<QProcess>();
    m_lapora->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_lapora->start(QStringLiteral(LAPORA_EXECUTABLE),
        { QStringLiteral("--data-dir"), m_root, QStringLiteral("--unattended"), QStringLiteral("-platform"),
            QStringLiteral("offscreen") });
    QVERIFY(m_lapora->waitForStarted());
}

void CrashTest::killLapora()
{
    ::kill(pid_t(m_lapora->processId()), SIGKILL);
    QVERIFY(m_lapora->waitForFinished(10000));
    m_lapora.reset();
}

bool CrashTest::waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QTest::qWait(100);
    }
    return condition();
}

CrashTest::BackupState CrashTest::readBackup()
{
    BackupState state;
    const QString path = m_root + QStringLiteral("/RunBackup/runbackup.sqlite");
    if (!QFileInfo::exists(path))
        return state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash-backup"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            state.error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Cislo, Start, Planovanykonec, Uzavreno FROM aktivni")) && q.next()) {
                state.raceId = q.value(0).toString();
                state.start = q.value(1).toString();
                state.plannedEnd = q.value(2).toString();
                state.closed = q.value(3).toString();
                if (q.next())
                    state.error = QStringLiteral("more than one race in the index");
            }
            if (!state.raceId.isEmpty()) {
                QSqlQuery rows(db);
                rows.exec(
                    QStringLiteral("SELECT Kara, Kolo, Ignorovano, Cas, PosledniCas FROM \"R%1\" ORDER BY Pocitadlo")
                        .arg(state.raceId));
                QMap<int, QString> lastTime;
                while (rows.next()) {
                    ++state.rows;
                    const int kart = rows.value(0).toInt();
                    const QString passTime = rows.value(4).toString();
                    // Pass times of a kart only grow: a pass handled twice would repeat one.
                    if (lastTime.contains(kart) && passTime <= lastTime.value(kart))
                        state.error
                            = QStringLiteral("kart %1 pass %2 after %3").arg(kart).arg(passTime, lastTime.value(kart));
                    lastTime[kart] = passTime;
                    if (rows.value(2).toString() != QStringLiteral("Ano")) {
                        const int lap = rows.value(1).toInt();
                        if (state.laps[kart].contains(lap))
                            state.error = QStringLiteral("kart %1 lap %2 twice").arg(kart).arg(lap);
                        state.laps[kart][lap] = rows.value(3).toString();
                    }
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crash-backup"));
    return state;
}

QMap<int, QMap<int, QString>> CrashTest::readStoredRace(const QString &raceId, QString *start, QString *end)
{
    QMap<int, QMap<int, QString>> laps;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash-archive"));
        db.setDatabaseName(m_root + QStringLiteral("/data2/lapora.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            const QString table = QStringLiteral("data") + raceId.left(4);
            QSqlQuery q(db);
            QString columns = QStringLiteral("Start, Konec");
            for (int k = 1; k <= 99; ++k)
                columns += QStringLiteral(", F%1ptime").arg(k);
            q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE Cislo = ? ORDER BY Pocitadlo").arg(columns, table));
            q.addBindValue(raceId);
            int lap = 0;
            if (q.exec()) {
                while (q.next()) {
                    *start = q.value(0).toString();
                    *end = q.value(1).toString();
                    for (int k = 1; k <= 99; ++k) {
                        const QString v = q.value(1 + k).toString();
                        if (!v.isEmpty() && v != QStringLiteral("00:00:00.000"))
                            laps[k][lap] = v;
                    }
                    ++lap;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crash-archive"));
    return laps;
}

void CrashTest::killsDuringTheRaceLoseNothing()
{
    const int kills = qMax(1, qEnvironmentVariableIntValue("LAPORA_CRASH_KILLS") ?: 3);
    const int raceSeconds = 15 + kills * 4;
    writeSettings(raceSeconds);
    startSimulator();
    startLapora();

    // The first pass starts the race; its backup appears.
    QVERIFY(waitFor([this] { return readBackup().rows > 0; }, 20000));
    const BackupState first = readBackup();
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));

    auto *random = QRandomGenerator::global();
    int previousRows = 0;
    for (int i = 0; i < kills; ++i) {
        QTest::qWait(800 + int(random->bounded(2200)));
        killLapora();
        const BackupState before = readBackup();
        QVERIFY2(before.error.isEmpty(), qPrintable(before.error));
        QCOMPARE(before.raceId, first.raceId);
        QCOMPARE(before.start, first.start);
        QCOMPARE(before.plannedEnd, first.plannedEnd);
        QCOMPARE(before.closed, QStringLiteral("Ne"));
        QVERIFY(before.rows >= previousRows);
        previousRows = before.rows;
        startLapora();
    }

    // The last program runs the race to its planned end, through the cool-down, and stores it;
    // the backup is closed a moment after the stored rows are committed.
    QString start, end;
    QMap<int, QMap<int, QString>> stored;
    QVERIFY2(waitFor(
                 [&] {
                     stored = readStoredRace(first.raceId, &start, &end);
                     return !stored.isEmpty() && readBackup().closed == QStringLiteral("Ano");
                 },
                 (raceSeconds + 60) * 1000),
        "the race was not stored and its backup closed");
    const BackupState last = readBackup();
    QVERIFY2(last.error.isEmpty(), qPrintable(last.error));
    QCOMPARE(last.raceId, first.raceId);
    QCOMPARE(last.closed, QStringLiteral("Ano"));

    // Every lap in the backup is in the stored race, with the same time, and nothing else is.
    QVERIFY(last.rows > kills);
    QCOMPARE(stored.keys(), last.laps.keys());
    for (auto it = last.laps.cbegin(); it != last.laps.cend(); ++it) {
        QMap<int, QString> backedUp = it.value();
        backedUp.remove(0); // a zero lap of 0 (the kart that started the race) is not stored as a time
        QMap<int, QString> inRace = stored.value(it.key());
        inRace.remove(0);
        QCOMPARE(inRace, backedUp);
    }
    // The stored race kept the start of the first program and ended at its planned end.
    QCOMPARE(start, first.start.mid(11));
    QVERIFY2(end >= first.plannedEnd.mid(11, 8), qPrintable(end + " < " + first.plannedEnd));
}

void CrashTest::killAfterThePlannedEndRestoresNothing()
{
    writeSettings(8);
    startSimulator();
    startLapora();
    QVERIFY(waitFor([this] { return readBackup().rows > 0; }, 20000));
    QTest::qWait(1500);
    killLapora();
    const BackupState before = readBackup();
    // No more passes: the track is quiet while the planned end goes by.
    m_sim->kill();
    m_sim->waitForFinished(5000);
    m_sim.reset();
    // The killed simulator leaves its link behind, pointing at a pseudo-terminal number that
    // another process (a test running beside this one) may be given next: the program would
    // then poll that track and start a race of its own.
    QFile::remove(m_link);
    QTest::qWait(9000);

    startLapora();
    QTest::qWait(4000);
    QCOMPARE(m_lapora->state(), QProcess::Running);
    const BackupState after = readBackup();
    QCOMPARE(after.raceId, before.raceId);
    QCOMPARE(after.closed, QStringLiteral("Ne"));
    QCOMPARE(after.rows, before.rows);
    QString start, end;
    QVERIFY(readStoredRace(before.raceId, &start, &end).isEmpty());
}

void CrashTest::killsInsideABatchLoseNoLap_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("delay");
    // The batch has not even left the ramp: none of its passes is in the backup.
    QTest::newRow("before the first pass is committed") << QStringLiteral("batch") << QStringLiteral("0");
    // The program is receiving the batch, handling its passes or committing them.
    QTest::newRow("while the batch is handled") << QStringLiteral("batch") << QStringLiteral("5-14");
    // The batch is committed and acknowledged; the next batch is on its way.
    QTest::newRow("after the commit, at the next read") << QStringLiteral("ack") << QStringLiteral("0");
}

void CrashTest::killsInsideABatchLoseNoLap()
{
    // Forty karts in a tight pack: most reads of the ramp bring a batch of ten passes or more, and
    // the simulator kills the program at the chosen moment of such a batch (read at register
    // 31000, so that a restart reading at 32000 would let the ramp drop it). Every lap every
    // kart drove must be stored exactly as the ramp stamped it: a lost pass merges two laps
    // into one, a pass handled twice adds a lap of nothing.
    QFETCH(QString, when);
    QFETCH(QString, delay);
    const int kills = qMax(2, qEnvironmentVariableIntValue("LAPORA_CRASH_KILLS") / 4);
    const int raceSeconds = 24 + kills * 6;
    writeSettings(raceSeconds, 100);
    const QString passLog = m_dir->path() + QStringLiteral("/passes.txt");
    const QString pidFile = m_dir->path() + QStringLiteral("/kill.pid");
    startSimulator({ QStringLiteral("--karts"), QStringLiteral("40"), QStringLiteral("--lap-ms"),
        QStringLiteral("6000"), QStringLiteral("--spread-ms"), QStringLiteral("30"), QStringLiteral("--slow-laps"),
        QStringLiteral("0"), QStringLiteral("--start-gap-ms"), QStringLiteral("0"), QStringLiteral("--pass-log"),
        passLog, QStringLiteral("--kill-pid-file"), pidFile, QStringLiteral("--kill-when"), when,
        QStringLiteral("--kill-delay-ms"), delay,
        // The laps are compared with the ramp's own stamps: its clock runs on the PC's
        // time from the start, since a lap across the setting of an unset clock is
        // only as exact as the time of the reply that showed it.
        QStringLiteral("--clocks-set") });
    startLapora();
    QVERIFY(waitFor([this] { return readBackup().rows > 0; }, 20000));
    const BackupState first = readBackup();
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));

    for (int i = 0; i < kills; ++i) {
        QTest::qWait(2500); // restored and polling again
        QVERIFY(m_lapora->state() == QProcess::Running);
        QFile armed(pidFile);
        QVERIFY(armed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        armed.write(QByteArray::number(m_lapora->processId()));
        armed.close();
        QVERIFY2(m_lapora->waitForFinished(30000), "the simulator did not kill the program");
        QCOMPARE(m_lapora->exitStatus(), QProcess::CrashExit);
        m_lapora.reset();
        const BackupState between = readBackup();
        QVERIFY2(between.error.isEmpty(), qPrintable(between.error));
        QCOMPARE(between.raceId, first.raceId);
        QCOMPARE(between.closed, QStringLiteral("Ne"));
        startLapora();
    }

    QString start, end;
    QMap<int, QMap<int, QString>> stored;
    QVERIFY2(waitFor(
                 [&] {
                     stored = readStoredRace(first.raceId, &start, &end);
                     return !stored.isEmpty() && readBackup().closed == QStringLiteral("Ano");
                 },
                 (raceSeconds + 60) * 1000),
        "the race was not stored and its backup closed");

    // What the ramp stamped, kart by kart, and the lap times between consecutive passes.
    QFile log(passLog);
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<int, QList<qint64>> stamps;
    while (!log.atEnd()) {
        const QList<QByteArray> f = log.readLine().trimmed().split(' ');
        if (f.size() == 3)
            stamps[f[1].toInt()].append(f[2].toLongLong());
    }
    QCOMPARE(stamps.size(), 40);
    QCOMPARE(stored.size(), 40);
    int laps = 0;
    int fewest = INT_MAX, most = 0;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        QList<qint64> storedLaps;
        for (auto lap = it.value().cbegin(); lap != it.value().cend(); ++lap) {
            if (lap.key() == 0)
                continue; // the zero lap runs from the start, not from a pass
            storedLaps.append(QTime::fromString(lap.value(), QStringLiteral("hh:mm:ss.zzz")).msecsSinceStartOfDay());
        }
        QVERIFY2(storedLaps.size() >= 2,
            qPrintable(QStringLiteral("kart %1: %2 laps").arg(it.key()).arg(storedLaps.size())));
        QCOMPARE(it.value().lastKey(), storedLaps.size()); // lap numbers without a gap
        const QList<qint64> &s = stamps.value(it.key());
        QList<qint64> driven;
        for (int i = 1; i < s.size(); ++i)
            driven.append(s[i] - s[i - 1]);
        // The stored laps are consecutive laps the kart drove, none left out, none added.
        bool found = false;
        for (int from = 0; !found && from + storedLaps.size() <= driven.size(); ++from)
            found = driven.mid(from, storedLaps.size()) == storedLaps;
        QVERIFY2(found, qPrintable(QStringLiteral("kart %1: stored laps are not the laps it drove").arg(it.key())));
        laps += int(storedLaps.size());
        fewest = qMin(fewest, int(storedLaps.size()));
        most = qMax(most, int(storedLaps.size()));
    }
    // Every kart drove about as many laps as the others: none lost a stretch at the end.
    QVERIFY2(most - fewest <= 1, qPrintable(QStringLiteral("laps per kart from %1 to %2").arg(fewest).arg(most)));
    qInfo("%d kills %s: %d laps of 40 karts stored exactly", kills,
        qPrintable(QString::fromLatin1(QTest::currentDataTag())), laps);
}

QTEST_GUILESS_MAIN(CrashTest)
#include "tst_ui_crash.moc"
