#include "common/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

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

    void writeSettings(int raceSeconds);
    void startSimulator();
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

void CrashTest::writeSettings(int raceSeconds)
{
    IniFile program(m_root + QStringLiteral("/ini/lapora.ini"));
    program.writeString("Global", "ed_FTDI_popis", m_link);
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
    for (const char *ramp : {"Rampa2", "Rampa3", "Rampa4"})
        hw.writeBool(ramp, "Aktivni", false);
    hw.writeBool("Rele1", "Aktivni", false);
    QVERIFY(hw.save());
}

void CrashTest::startSimulator()
{
    m_sim = std::make_unique<QProcess>();
    m_sim->start(QStringLiteral(LAPORA_RAMPSIM),
                 {QStringLiteral("--karts"), QStringLiteral("6"), QStringLiteral("--lap-ms"), QStringLiteral("2500"),
                  QStringLiteral("--spread-ms"), QStringLiteral("300"), QStringLiteral("--ramps"), QStringLiteral("1"),
                  QStringLiteral("--no-relay"), QStringLiteral("--link"), m_link});
    QVERIFY(m_sim->waitForStarted());
    QVERIFY(waitFor([this] { return QFileInfo::exists(m_link); }, 10000));
}

void CrashTest::startLapora()
{
    m_lapora = std::make_unique<QProcess>();
    m_lapora->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_lapora->start(QStringLiteral(LAPORA_EXECUTABLE),
                    {QStringLiteral("--data-dir"), m_root, QStringLiteral("--unattended"), QStringLiteral("-platform"),
                     QStringLiteral("offscreen")});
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
                rows.exec(QStringLiteral("SELECT Kara, Kolo, Ignorovano, Cas, PosledniCas FROM \"R%1\" ORDER BY Pocitadlo")
                              .arg(state.raceId));
                QMap<int, QString> lastTime;
                while (rows.next()) {
                    ++state.rows;
                    const int kart = rows.value(0).toInt();
                    const QString passTime = rows.value(4).toString();
                    // Pass times of a kart only grow: a pass handled twice would repeat one.
                    if (lastTime.contains(kart) && passTime <= lastTime.value(kart))
                        state.error = QStringLiteral("kart %1 pass %2 after %3").arg(kart).arg(passTime, lastTime.value(kart));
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

QTEST_GUILESS_MAIN(CrashTest)
#include "tst_ui_crash.moc"
