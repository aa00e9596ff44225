#include "app/laporaapp.h"
#include "central/centralconninfo.h"
#include "central/centraluploader.h"
#include "central/ui/centralindicator.h"
#include "central/ui/centralpage.h"
#include "common/clock.h"
#include "common/drivername.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "display/ui/tf_hlavni.h"
#include "print/ui/printcenter.h"
#include "race/raceengine.h"
#include "settings/racepageaddress.h"
#include "settings/ui/settingswindow.h"
#include "sim/simulatedadapter.h"
#include "store/racearchive.h"
#include "store/storemodule.h"
#include "support/app/appfixture.h"
#include "support/pgcluster.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

// The page "Centrální archiv" and the status bar's indicator on the whole program offscreen:
// what the page writes and refuses, the connection test, the whole-archive command and its gauge,
// the indicator, and the program log that tells each failure once.
class CentralPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pageSitsAfterTheTcpPage();
    void editingWritesTheSection();
    void refusedConnectionIsNotWritten_data();
    void refusedConnectionIsNotWritten();
    void refusedSiteAddressIsNotWritten_data();
    void refusedSiteAddressIsNotWritten();
    void connectionTestFailsOnAClosedPort();
    void wholeArchiveAsksFirst();
    void gaugeFollowsTheQueue();
    void indicatorFollowsTheState_data();
    void indicatorFollowsTheState();
    void failuresAreLoggedOncePerCause();
    void connectionTestSucceedsOnTheCluster();
    void storedAndRenamedRacesReachTheArchive();

private:
    CentralPage &page() { return m_f.app->centralPage(); }
    CentralUploader &uploader() { return m_f.app->core().centralUploader(); }
    template <typename T> T *child(const char *name) const
    {
        return m_f.app->settingsWindow().findChild<T *>(QString::fromLatin1(name));
    }
    QByteArray programIni() const;
    // Types the text into a field and leaves it, as the operator does.
    void typeInto(const char *field, const QString &text);
    // A new database of the test cluster for one test; empty (and the test failed) without one.
    QString clusterDatabase();
    // Drives a race of karts 3 and 7 (two laps each) on the simulated ramp and stops it; its id.
    QString driveRace();

    AppFixture m_f;
    QString m_database;
};

void CentralPageTest::init()
{
    // The first pass starts a race; a stored race is not printed.
    m_f.prepare([](IniFile &program) {
        program.writeBool("Global", "Ch_autostart", true);
        program.writeBool("Global", "ch_tisk_vysl", false);
    });
    m_f.startApp();
    m_f.app->settingsWindow().prepareToShow(SettingsWindow::Page::Central);
    m_f.app->settingsWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_f.app->settingsWindow()));
}

void CentralPageTest::cleanup()
{
    // The uploader's thread ends with the program, before its database goes.
    m_f.stop();
    if (!m_database.isEmpty())
        TestPgCluster::dropDatabase(m_database);
    m_database.clear();
}

QString CentralPageTest::clusterDatabase()
{
    QString why;
    if (!TestPgCluster::available(&why)) {
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return QString();
    }
    m_database = TestPgCluster::createDatabase(&why);
    if (m_database.isEmpty())
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    return m_database;
}

QString CentralPageTest::driveRace()
{
    auto pass = [this](int kart) { m_f.sim->simulator().addPass(1, kart, Clock::now(), 8); };
    m_f.run(2000);
    pass(3);
    m_f.run(500);
    if (!m_f.app->engine().state().RaceRunning)
        return QString();
    const QString id = m_f.app->engine().state().RaceId;
    const lapora::DateTimeMs start = m_f.app->engine().state().StartTime;
    m_f.clock->set(start + 2000);
    pass(7);
    m_f.run(300);
    for (int lap = 1; lap <= 2; ++lap) {
        m_f.clock->set(start + lap * 40000 + 100);
        pass(3);
        m_f.run(300);
        m_f.clock->set(start + lap * 40000 + 3500);
        pass(7);
        m_f.run(300);
    }
    m_f.app->engine().stopButton();
    return id;
}

QByteArray CentralPageTest::programIni() const
{
    QFile f(Paths::programIni());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void CentralPageTest::typeInto(const char *field, const QString &text)
{
    auto *edit = child<QLineEdit>(field);
    QVERIFY(edit);
    edit->setFocus();
    edit->clear();
    // Typed as a paste: key clicks take ASCII only.
    edit->insert(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void CentralPageTest::pageSitsAfterTheTcpPage()
{
    auto *tabs = m_f.app->settingsWindow().findChild<QTabWidget *>();
    QVERIFY(tabs);
    QCOMPARE(m_f.app->settingsWindow().currentPage(), SettingsWindow::Page::Central);
    QCOMPARE(tabs->tabText(int(SettingsWindow::Page::Tcp) + 1), QStringLiteral("Centrální archiv"));
    QVERIFY(tabs->currentWidget()->isAncestorOf(&page()));
    // Off by default: nothing to send the whole archive to, and no indicator.
    QVERIFY(!child<QCheckBox>("ch_central")->isChecked());
    QVERIFY(!child<QPushButton>("centralSendAll")->isEnabled());
    QVERIFY(child<QPushButton>("centralTest")->isEnabled());
    QVERIFY(child<QProgressBar>("centralProgress")->isHidden());
    QVERIFY(m_f.app->centralIndicator().isHidden());
    QCOMPARE(m_f.app->centralIndicator().parentWidget(), m_f.app->mainWindow().statusBar());
}

void CentralPageTest::editingWritesTheSection()
{
    // Nobody listens on port 1: the uploader, once switched on, fails at once.
    const QString connection = QStringLiteral("host=127.0.0.1 port=1 dbname=lapora user=trat1 sslmode=disable");
    typeInto("ed_central_conninfo", QStringLiteral("  ") + connection + QStringLiteral(" "));
    typeInto("ed_track_code", QStringLiteral("BRNO1"));
    typeInto("ed_track_name", QStringLiteral("Motokáry Brno"));
    typeInto("ed_portal_url", QStringLiteral(" https://vysledky.example.cz/ "));
    // Each field is in effect and in the file as soon as it is complete, before any "&OK".
    CentralArchiveSettings expected;
    expected.ed_central_conninfo = connection;
    expected.ed_track_code = QStringLiteral("BRNO1");
    expected.ed_track_name = QStringLiteral("Motokáry Brno");
    expected.ed_portal_url = QStringLiteral("https://vysledky.example.cz/");
    QCOMPARE(m_f.app->settings().central, expected);
    QCOMPARE(ProgramSettingsStore::read(Paths::programIni()).central, expected);
    const QByteArray section = QByteArray("[CentralArchive]\r\nch_central=0\r\ned_central_conninfo=")
        + connection.toUtf8() + QByteArray("\r\ned_track_code=BRNO1\r\n");
    QVERIFY(programIni().contains(section));
    QVERIFY(!child<QPushButton>("centralSendAll")->isEnabled());

    child<QCheckBox>("ch_central")->click();
    expected.ch_central = true;
    QCOMPARE(m_f.app->settings().central, expected);
    QCOMPARE(ProgramSettingsStore::read(Paths::programIni()).central, expected);
    QVERIFY(child<QPushButton>("centralSendAll")->isEnabled());
    // The uploader follows: switched on, it leaves the state "vypnuto".
    QTRY_VERIFY_WITH_TIMEOUT(uploader().state().kind != CentralState::Kind::Off, 10000);

    child<QCheckBox>("ch_central")->click();
    QCOMPARE(ProgramSettingsStore::read(Paths::programIni()).central.ch_central, false);
    QTRY_COMPARE_WITH_TIMEOUT(uploader().state().kind, CentralState::Kind::Off, 10000);
    QTRY_COMPARE(page().stateText(), CentralState().text());
    // "&Storno" takes back nothing of the page: the section was written at each change.
    m_f.app->settingsWindow().reject();
    QCOMPARE(ProgramSettingsStore::read(Paths::programIni()).central.ed_track_code, QStringLiteral("BRNO1"));
}

void CentralPageTest::refusedSiteAddressIsNotWritten_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("no scheme") << QStringLiteral("vysledky.example.cz");
    QTest::newRow("other scheme") << QStringLiteral("ftp://vysledky.example.cz");
    QTest::newRow("a password") << QStringLiteral("https://admin:tajne123@vysledky.example.cz");
    QTest::newRow("a query") << QStringLiteral("https://vysledky.example.cz/?id=tajne123");
    QTest::newRow("no host") << QStringLiteral("https:///zavod");
}

void CentralPageTest::refusedSiteAddressIsNotWritten()
{
    QFETCH(QString, address);
    const QString good = QStringLiteral("http://192.168.1.20:8090");
    typeInto("ed_portal_url", good);
    QCOMPARE(m_f.app->settings().central.ed_portal_url, good);
    QVERIFY(child<QLabel>("centralPortalProblem")->isHidden());
    const QByteArray before = programIni();

    typeInto("ed_portal_url", address);
    // Refused with the reason in red: a print must not carry a code that leads nowhere.
    QVERIFY(child<QLabel>("centralPortalProblem")->isVisible());
    QCOMPARE(child<QLabel>("centralPortalProblem")->text(), RacePageAddress::problem(address));
    QVERIFY(!RacePageAddress::problem(address).isEmpty());
    QCOMPARE(m_f.app->settings().central.ed_portal_url, good);
    QCOMPARE(programIni(), before);
    QCOMPARE(child<QLineEdit>("ed_portal_url")->text(), address);

    // An empty address is allowed: no codes on the prints.
    typeInto("ed_portal_url", QString());
    QVERIFY(child<QLabel>("centralPortalProblem")->isHidden());
    QCOMPARE(m_f.app->settings().central.ed_portal_url, QString());
}

void CentralPageTest::refusedConnectionIsNotWritten_data()
{
    QTest::addColumn<QString>("connection");
    QTest::newRow("password keyword") << QStringLiteral("host=db.example.invalid user=trat1 password=tajne123");
    QTest::newRow("password in the URI") << QStringLiteral("postgresql://trat1:tajne123@db.example.invalid/lapora");
    QTest::newRow("unparsable") << QStringLiteral("host='db.example.invalid dbname=lapora tajne123");
}

void CentralPageTest::refusedConnectionIsNotWritten()
{
    QFETCH(QString, connection);
    const QString good = QStringLiteral("service=lapora");
    typeInto("ed_central_conninfo", good);
    QCOMPARE(m_f.app->settings().central.ed_central_conninfo, good);
    QVERIFY(child<QLabel>("centralConnectionProblem")->isHidden());
    const QByteArray before = programIni();

    typeInto("ed_central_conninfo", connection);
    // Refused with libpq's judgement, in red; neither in effect nor in the file.
    const QString problem = page().problemText();
    QVERIFY(!problem.isEmpty());
    QCOMPARE(problem, CentralConnInfo::problem(connection));
    QVERIFY(child<QLabel>("centralConnectionProblem")->isVisible());
    QVERIFY(child<QLabel>("centralConnectionProblem")->styleSheet().contains(QStringLiteral("#c00000")));
    QCOMPARE(m_f.app->settings().central.ed_central_conninfo, good);
    QCOMPARE(programIni(), before);
    QVERIFY(!programIni().contains("tajne123"));
    // The text stays in the field to be mended; "&OK" writes nothing of it either.
    QCOMPARE(child<QLineEdit>("ed_central_conninfo")->text(), connection);
    m_f.app->settingsWindow().ok();
    QVERIFY(!programIni().contains("tajne123"));
    m_f.app->settingsWindow().prepareToShow(SettingsWindow::Page::Central);
    m_f.app->settingsWindow().show();

    // A test of the refused text is not started either.
    QSignalSpy tested(&uploader(), &CentralUploader::connectionTested);
    page().testConnection();
    QVERIFY(!page().testRunning());
    QCOMPARE(page().testText(), problem);

    // Mended: the problem goes and the connection is written.
    typeInto("ed_central_conninfo", QStringLiteral("service=lapora2"));
    QVERIFY(child<QLabel>("centralConnectionProblem")->isHidden());
    QCOMPARE(
        ProgramSettingsStore::read(Paths::programIni()).central.ed_central_conninfo, QStringLiteral("service=lapora2"));
    QCOMPARE(tested.size(), 0);
}

void CentralPageTest::connectionTestFailsOnAClosedPort()
{
    // A port that was just free: nobody listens on it.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString connection
        = QStringLiteral("host=127.0.0.1 port=%1 dbname=lapora user=trat1 connect_timeout=5").arg(port);
    // The edited text is tested, written or not.
    auto *edit = child<QLineEdit>("ed_central_conninfo");
    edit->setText(connection);
    QSignalSpy tested(&uploader(), &CentralUploader::connectionTested);
    auto *button = child<QPushButton>("centralTest");
    button->click();
    QVERIFY(page().testRunning());
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, 30000);
    QCOMPARE(tested.first().at(0).toBool(), false);
    const QString reason = tested.first().at(1).toString();
    QVERIFY(!reason.isEmpty());
    QVERIFY(button->isEnabled());
    QCOMPARE(page().testText(), reason);
    QVERIFY(child<QLabel>("centralTestResult")->styleSheet().contains(QStringLiteral("#c00000")));
}

void CentralPageTest::wholeArchiveAsksFirst()
{
    typeInto("ed_central_conninfo", QStringLiteral("host=127.0.0.1 port=1 dbname=lapora user=trat1"));
    child<QCheckBox>("ch_central")->click();
    QSignalSpy queued(&uploader(), &CentralUploader::wholeArchiveQueued);

    // Refused: nothing is queued.
    m_f.prompt->clear();
    m_f.prompt->answer(Prompt::Button::No);
    child<QPushButton>("centralSendAll")->click();
    QCOMPARE(m_f.prompt->captions(), QStringList { QStringLiteral("Odeslat celý archiv") });
    QVERIFY(m_f.prompt->asked.first().text.startsWith(QStringLiteral("Opravdu chcete odeslat")));
    QCOMPARE(m_f.prompt->asked.first().defaultButton, Prompt::Button::No);
    QTest::qWait(200);
    QCOMPARE(queued.size(), 0);
    QVERIFY(child<QLabel>("centralQueued")->text().isEmpty());

    // Confirmed: the uploader says how many races of the archive it queued (none here).
    m_f.prompt->answer(Prompt::Button::Yes);
    child<QPushButton>("centralSendAll")->click();
    QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 1, 10000);
    QCOMPARE(child<QLabel>("centralQueued")->text(),
        QStringLiteral("Zařazeno k odeslání: ") + QString::number(queued.first().first().toInt()));
}

void CentralPageTest::gaugeFollowsTheQueue()
{
    auto *gauge = child<QProgressBar>("centralProgress");
    CentralState state;
    state.kind = CentralState::Kind::Sending;
    state.queued = 40;
    state.pending = 40;
    Q_EMIT uploader().stateChanged(state);
    QVERIFY(gauge->isVisible());
    QCOMPARE(gauge->maximum(), 40);
    QCOMPARE(gauge->value(), 0);
    QCOMPARE(page().stateText(), state.text());
    state.pending = 15;
    Q_EMIT uploader().stateChanged(state);
    QCOMPARE(gauge->value(), 25);
    // The whole archive arrived: the gauge goes.
    state.kind = CentralState::Kind::Sent;
    state.pending = 0;
    state.queued = 0;
    Q_EMIT uploader().stateChanged(state);
    QVERIFY(gauge->isHidden());
    QCOMPARE(page().stateText(), QStringLiteral("odesláno"));
}

void CentralPageTest::indicatorFollowsTheState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");

    using Kind = CentralState::Kind;
    QTest::newRow("sent") << int(Kind::Sent) << 0 << QString() << QStringLiteral("Archiv: odesláno")
                          << QStringLiteral("#007000");
    QTest::newRow("sending") << int(Kind::Sending) << 3 << QString() << QStringLiteral("Archiv: čeká 3")
                             << QStringLiteral("#606060");
    QTest::newRow("connecting") << int(Kind::Connecting) << 1 << QStringLiteral("timeout expired")
                                << QStringLiteral("Archiv: připojuje se") << QStringLiteral("#c06000");
    QTest::newRow("failed") << int(Kind::Failed) << 2 << QStringLiteral("FATAL: role \"trat1\" does not exist")
                            << QStringLiteral("Archiv: chyba") << QStringLiteral("#c00000");
}

void CentralPageTest::indicatorFollowsTheState()
{
    QFETCH(int, kind);
    QFETCH(int, pending);
    QFETCH(QString, reason);
    QFETCH(QString, text);
    QFETCH(QString, colour);

    CentralIndicator &indicator = m_f.app->centralIndicator();
    m_f.app->mainWindow().show();
    CentralState state;
    state.kind = CentralState::Kind(kind);
    state.pending = pending;
    state.reason = reason;
    Q_EMIT uploader().stateChanged(state);
    QVERIFY(indicator.isVisible());
    QCOMPARE(indicator.text(), text);
    QVERIFY(indicator.styleSheet().contains(colour));
    QVERIFY(indicator.toolTip().contains(state.text()));
    if (!reason.isEmpty())
        QVERIFY(indicator.toolTip().contains(reason));

    // Switched off: hidden.
    Q_EMIT uploader().stateChanged(CentralState());
    QVERIFY(indicator.isHidden());
}

namespace {
QStringList centralLines;
QtMessageHandler previousHandler = nullptr;
void collectCentral(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "lapora.central")
        centralLines.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void CentralPageTest::failuresAreLoggedOncePerCause()
{
    centralLines.clear();
    previousHandler = qInstallMessageHandler(collectCentral);
    auto emitState = [this](CentralState::Kind kind, const QString &reason) {
        CentralState state;
        state.kind = kind;
        state.reason = reason;
        state.pending = 1;
        Q_EMIT uploader().stateChanged(state);
    };
    using Kind = CentralState::Kind;
    const QString refused = QStringLiteral("connection refused");
    const QString timeout = QStringLiteral("timeout expired");
    // Every retry fails alike: one line; waiting between them says nothing.
    emitState(Kind::Failed, refused);
    emitState(Kind::Connecting, refused);
    emitState(Kind::Failed, refused);
    emitState(Kind::Failed, refused);
    // Another cause: one more line; back at the first cause: one again.
    emitState(Kind::Failed, timeout);
    emitState(Kind::Failed, timeout);
    emitState(Kind::Failed, refused);
    // It recovers: one line, and nothing while all is well.
    emitState(Kind::Sending, QString());
    emitState(Kind::Sent, QString());
    emitState(Kind::Sent, QString());
    // The same cause after a recovery is a new failure.
    emitState(Kind::Failed, refused);
    qInstallMessageHandler(previousHandler);

    QCOMPARE(centralLines.size(), 5);
    QCOMPARE(centralLines.at(0), QStringLiteral("central archive: cannot send: ") + refused);
    QCOMPARE(centralLines.at(1), QStringLiteral("central archive: cannot send: ") + timeout);
    QCOMPARE(centralLines.at(2), QStringLiteral("central archive: cannot send: ") + refused);
    QCOMPARE(centralLines.at(3), QStringLiteral("central archive: sent again after: ") + refused);
    QCOMPARE(centralLines.at(4), QStringLiteral("central archive: cannot send: ") + refused);
}

void CentralPageTest::connectionTestSucceedsOnTheCluster()
{
    const QString database = clusterDatabase();
    QVERIFY(!database.isEmpty());
    // The password comes from the cluster's password file, as on a track PC.
    child<QLineEdit>("ed_central_conninfo")->setText(TestPgCluster::conninfo(database));
    QSignalSpy tested(&uploader(), &CentralUploader::connectionTested);
    child<QPushButton>("centralTest")->click();
    QTRY_COMPARE_WITH_TIMEOUT(tested.size(), 1, 30000);
    QVERIFY2(tested.first().at(0).toBool(), qPrintable(tested.first().at(1).toString()));
    QVERIFY(page().testText().startsWith(QStringLiteral("Spojení funguje: PostgreSQL")));
    QVERIFY(child<QLabel>("centralTestResult")->styleSheet().contains(QStringLiteral("#007000")));
    QVERIFY(child<QPushButton>("centralTest")->isEnabled());
}

void CentralPageTest::storedAndRenamedRacesReachTheArchive()
{
    const QString database = clusterDatabase();
    QVERIFY(!database.isEmpty());
    typeInto("ed_central_conninfo", TestPgCluster::conninfo(database));
    typeInto("ed_track_code", QStringLiteral("BRNO1"));
    child<QCheckBox>("ch_central")->click();
    CentralIndicator &indicator = m_f.app->centralIndicator();
    QTRY_COMPARE_WITH_TIMEOUT(uploader().state().kind, CentralState::Kind::Sent, 30000);
    QTRY_COMPARE(indicator.text(), QStringLiteral("Archiv: odesláno"));
    QVERIFY(indicator.isVisible());

    // A stored race goes to the archive; the indicator and the page follow.
    const QString id = driveRace();
    QVERIFY(!id.isEmpty());
    QVERIFY(!m_f.app->engine().state().RaceRunning);
    const QString count = QStringLiteral("SELECT count(*) FROM lapora_races WHERE race_id = '%1'").arg(id);
    QTRY_COMPARE_WITH_TIMEOUT(TestPgCluster::scalar(database, count), QStringLiteral("1"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(uploader().state().kind, CentralState::Kind::Sent, 30000);
    QTRY_COMPARE(indicator.text(), QStringLiteral("Archiv: odesláno"));
    QCOMPARE(page().stateText(), QStringLiteral("odesláno"));

    // Drivers renamed in the race history: the race goes again with its new names.
    QStringList names(99);
    names[2] = QStringLiteral("Jan Novák");
    RaceArchive &archive = m_f.app->store().archive();
    QVERIFY(archive.updateStoredDriverNames(id, lapora::DriverName::namesText(names)));
    m_f.app->printCenter().noteStoredRaceChanged(id);
    const QString revision = QStringLiteral("SELECT revision FROM lapora_races WHERE race_id = '%1'").arg(id);
    QTRY_COMPARE_WITH_TIMEOUT(TestPgCluster::scalar(database, revision), QStringLiteral("2"), 30000);
    const QString name = QStringLiteral("SELECT driver_name FROM lapora_karts k JOIN lapora_races r USING (race_key) "
                                        "WHERE r.race_id = '%1' AND k.kart = 3")
                             .arg(id);
    QCOMPARE(TestPgCluster::scalar(database, name), QStringLiteral("Jan Novák"));
}

QTEST_MAIN(CentralPageTest)
#include "tst_ui_centralpage.moc"
