/*
 * Tests HtmlMonitors and PageFile against a temporary folder. init builds a fresh RaceFixture,
 * default MonitorSettings and an HtmlMonitors that writes its pages into that folder. cleanup
 * destroys them in reverse order. The tests change fields of m_settings after construction and
 * expect the next pagePath or refresh to follow them. A page is checked both by its bytes and by
 * the inode from POSIX stat, which tells a skipped write from a new file.
 */
#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/pagefile.h"
#include "race/pitlog.h"
#include "support/racefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lapora;
using Output = RaceOutputs::Output;

// The monitors as an output of the race engine: which refreshes write which page, where, and
// what a failed write does.
class HtmlMonitorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pageFileReplacesWhole();
    void refreshWritesOnlyActivePages_data();
    void refreshWritesOnlyActivePages();
    void pageNameTrimmed();
    void webDataBuiltWhenAsked();
    void failedWriteReportedOnce();
    void unchangedPageNotWrittenAgain_data();
    void unchangedPageNotWrittenAgain();

private:
    QString read(const QString &path) const;

    // Made anew by init, so each test starts with an empty folder and the file counts below are
    // exact.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RaceFixture> m_race;
    // Reset to defaults in init. HtmlMonitors is built from it, and tests then edit its fields.
    MonitorSettings m_settings;
    PitLog m_pits;
    std::unique_ptr<HtmlMonitors> m_monitors;
};

void HtmlMonitorsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A folder that could not be created fails the test before anything is written.
    QVERIFY(m_dir->isValid());
    m_race = std::make_unique<RaceFixture>();
    m_race->standardHardware();
    m_settings = MonitorSettings();
    m_monitors = std::make_unique<HtmlMonitors>(
        m_settings, *m_race->engine, m_pits, m_race->settings, m_race->hardware, m_race->track, m_dir->path());
}

void HtmlMonitorsTest::cleanup()
{
    // The monitors go first, since they were built from the race fixture's engine and data.
    m_monitors.reset();
    m_race.reset();
    m_dir.reset();
}

QString HtmlMonitorsTest::read(const QString &path) const
{
    QFile f(path);
    // A missing or unreadable file reads as an empty string, which the comparisons then catch.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void HtmlMonitorsTest::pageFileReplacesWhole()
{
    const QString path = m_dir->filePath(QStringLiteral("page.html"));
    QVERIFY(PageFile::replace(path, "first"));
    // Opened on the first content before it is replaced, so readAll later shows what an earlier
    // reader still gets.
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(PageFile::replace(path, "second, longer"));
    QCOMPARE(read(path), QStringLiteral("second, longer"));
    // A browser that opened the page before reads the old one whole.
    QCOMPARE(reader.readAll(), QByteArray("first"));
    QVERIFY(PageFile::replace(path, "third"));
    QCOMPARE(read(path), QStringLiteral("third"));
    // Readable by the browsers of other users, as a page written by any editor.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ReadOwner),
        QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ReadOwner);
    // No temporary file stays beside the page.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "page.html" });
    // A folder under the page's name stays, and the page is refused with a reason.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.html")));
    QString refused;
    // The optional third argument receives the reason for a refusal.
    QVERIFY(!PageFile::replace(m_dir->filePath(QStringLiteral("folder.html")), "x", &refused));
    QVERIFY(!refused.isEmpty());
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("folder.html"))).isDir());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "page.html" });
    // A folder that does not exist: refused with a reason, nothing written.
    QString error;
    // The parent folder "missing" does not exist, and replace does not create it.
    QVERIFY(!PageFile::replace(m_dir->filePath(QStringLiteral("missing/page.html")), "x", &error));
    QVERIFY(!error.isEmpty());
}

void HtmlMonitorsTest::refreshWritesOnlyActivePages_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("written");
    // Each row turns on only the monitor in active and refreshes output. A page is expected only
    // when both name the same HTML monitor, and never for a window monitor.
    QTest::newRow("1 on, refresh 1") << 1 << int(Output::HtmlMonitor1) << true;
    QTest::newRow("1 on, refresh 3") << 1 << int(Output::HtmlMonitor3) << false;
    QTest::newRow("3 on, refresh 3") << 3 << int(Output::HtmlMonitor3) << true;
    QTest::newRow("6 on, refresh 6") << 6 << int(Output::HtmlMonitor6) << true;
    QTest::newRow("6 on, window monitor 2") << 6 << int(Output::WindowMonitor2) << false;
}

void HtmlMonitorsTest::refreshWritesOnlyActivePages()
{
    QFETCH(int, active);
    QFETCH(int, output);
    QFETCH(bool, written);
    // isOn must match written in every row, so a refresh writes exactly when its monitor is on.
    m_monitors->setActive(active, true);
    const Output o = Output(output);
    QCOMPARE(m_monitors->isOn(o), written);
    QSignalSpy spy(m_monitors.get(), &HtmlMonitors::pageWritten);
    m_monitors->refresh(o, true);
    QCOMPARE(spy.count(), written ? 1 : 0);
    // Exactly one file, the page itself, with nothing else left in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), written ? 1 : 0);
    if (written)
        QVERIFY(QFile::exists(m_monitors->pagePath(active)));
}

void HtmlMonitorsTest::pageNameTrimmed()
{
    // Leading and trailing spaces go, the inner space stays, and .html is added.
    m_settings.html6.ed_html_file6 = QStringLiteral("  pit board ");
    QCOMPARE(m_monitors->pagePath(6), QDir(m_dir->path()).filePath(QStringLiteral("pit board.html")));
    m_settings.html1.ed_html_file1.clear();
    // An empty name is not refused: the page path becomes a bare ".html" in the folder.
    QCOMPARE(m_monitors->pagePath(1), QDir(m_dir->path()).filePath(QStringLiteral(".html")));
}

void HtmlMonitorsTest::webDataBuiltWhenAsked()
{
    // Asked through the WebDataSource interface that HtmlMonitors provides. The lines must equal
    // monitor 3's page in WebData mode.
    const WebDataSource &source = *m_monitors;
    const QStringList lines = source.webDataLines();
    QVERIFY(lines.contains(QStringLiteral("<meta http-equiv=\"Expires\" content=\"0\">")));
    QCOMPARE(lines, HtmlPages::monitor3(m_settings.html3, m_monitors->sources(), HtmlPages::Mode::WebData));
    // A changed setting shows in the next page asked for: nothing is kept between two asks.
    const QStringList before = lines;
    // Any field the page shows would do. This one must change the next lines asked for.
    m_settings.html3.S_Html_Obnoveni3 = 7;
    QVERIFY(source.webDataLines() != before);
    // Web data writes no file, whether the monitor is on or not.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 0);
}

void HtmlMonitorsTest::failedWriteReportedOnce()
{
    // The subfolder does not exist, so every write of monitor 1 fails.
    m_settings.html1.ed_html_file1 = QStringLiteral("missing/monitor1");
    m_monitors->setActive(1, true);
    QSignalSpy failed(m_monitors.get(), &HtmlMonitors::writeFailed);
    for (int i = 0; i < 3; ++i)
        m_monitors->refresh(Output::HtmlMonitor1, true);
    // Three failing refreshes must give only one writeFailed. The signal's second argument is the
    // message, which names the monitor by number.
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.first().at(1).toString().contains(QStringLiteral("monitoru č.1")));
    QVERIFY(!m_monitors->lastError().isEmpty());
    // Once the page can be written again, a later failure is reported again.
    m_settings.html1.ed_html_file1 = QStringLiteral("monitor1");
    // A good write clears lastError, so the next failure is signalled again.
    m_monitors->refresh(Output::HtmlMonitor1, true);
    QVERIFY(m_monitors->lastError().isEmpty());
    m_settings.html1.ed_html_file1 = QStringLiteral("missing/monitor1");
    m_monitors->refresh(Output::HtmlMonitor1, true);
    QCOMPARE(failed.count(), 2);
}

namespace {

// Gives the file's inode number, or 0 when stat fails. A replaced page gets a new inode, while
// writing into the file keeps the old one.
quint64 inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

} // namespace

void HtmlMonitorsTest::unchangedPageNotWrittenAgain_data()
{
    QTest::addColumn<int>("monitor");
    QTest::addColumn<QString>("between"); // what happens between the two refreshes
    QTest::addColumn<bool>("written");
    // The same four cases for monitors 1, 3 and 6. Only a setting change alters the page's
    // content; the others touch only the file.
    for (int m : { 1, 3, 6 }) {
        QTest::addRow("%d: nothing", m) << m << "nothing" << false;
        QTest::addRow("%d: a setting the page shows", m) << m << "setting" << true;
        QTest::addRow("%d: file removed", m) << m << "removed" << true;
        QTest::addRow("%d: file replaced by another", m) << m << "replaced" << true;
    }
    QTest::newRow("1: file written over in place") << 1 << "overwritten" << true;
    QTest::newRow("3: file name changed") << 3 << "renamed" << true;
}

void HtmlMonitorsTest::unchangedPageNotWrittenAgain()
{
    QFETCH(int, monitor);
    QFETCH(QString, between);
    QFETCH(bool, written);
    // Maps the monitor number of the row to its refresh output.
    const Output output = monitor == 1 ? Output::HtmlMonitor1
        : monitor == 3                 ? Output::HtmlMonitor3
                                       : Output::HtmlMonitor6;
    m_monitors->setActive(monitor, true);
    m_monitors->refresh(output, true);
    const QString path = m_monitors->pagePath(monitor);
    const QByteArray first = read(path).toUtf8();
    // page() holds the bytes last built, which must equal the file just written.
    QCOMPARE(m_monitors->page(monitor), first);
    // The first write's inode, used to tell a skipped write from a file written anew.
    const quint64 inode = inodeOf(path);
    QVERIFY(inode != 0);

    if (between == QLatin1String("setting")) {
        // All three backgrounds change, so one branch serves whichever monitor the row tests.
        m_settings.html1.col_html_bck1 = 0x123456;
        m_settings.html3.col_html_bck3 = 0x123456;
        m_settings.html6.col_html_bck6 = 0x123456;
    } else if (between == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
    } else if (between == QLatin1String("replaced")) {
        // Another content under a new inode, written the same way the monitors write.
        QVERIFY(PageFile::replace(path, "<html>someone else's page</html>"));
    } else if (between == QLatin1String("overwritten")) {
        // The same size, written into the same file: only its time tells.
        QTest::qWait(20);
        // ReadWrite without truncation writes into the same inode, as checked after the close.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray other = first;
        // Changing one byte keeps the size equal to the first page's.
        other[0] = ' ';
        QCOMPARE(f.write(other), other.size());
        f.close();
        QCOMPARE(inodeOf(path), inode);
    } else if (between == QLatin1String("renamed")) {
        // Only monitor 3's row uses this. pagePath then names a file that does not exist yet.
        m_settings.html3.ed_html_file3 = QStringLiteral("board");
    }
    QSignalSpy spy(m_monitors.get(), &HtmlMonitors::pageWritten);
    m_monitors->refresh(output, true);
    QCOMPARE(spy.count(), written ? 1 : 0);
    const QString now = m_monitors->pagePath(monitor);
    // Whatever happened in between, the file at the current path must match the page the monitors
    // hold.
    QCOMPARE(read(now).toUtf8(), m_monitors->page(monitor));
    if (!written)
        QCOMPARE(inodeOf(now), inode); // a write gives the page a new file
    // Only the setting case changes the page. Removal, replacement, overwriting and renaming must
    // force a write of the same bytes.
    if (between == QLatin1String("setting"))
        QVERIFY(m_monitors->page(monitor) != first);
    else
        QCOMPARE(m_monitors->page(monitor), first);
}

QTEST_GUILESS_MAIN(HtmlMonitorsTest)
#include "tst_htmlmonitors.moc"
