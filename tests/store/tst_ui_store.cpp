/*
 * Drives the backup overview window (TF_ZalohyP) and the database page as real widgets on
 * temporary databases. It checks their labels, grid and buttons, which it finds by object name or
 * by visible text. File opening and PIT printing go through callbacks that the tests replace with
 * recorders, and ScriptedPrompt records the warnings. Screenshots are saved only when
 * LAPORA_SCREENSHOTS is set.
 */
#include "storefixture.h"

#include "common/inifile.h"
#include "store/ensuretables.h"
#include "store/ui/databasepage.h"
#include "store/ui/tf_zalohyp.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace lapora;

namespace {

// Collects the text of every label that would be visible if w were shown.
QStringList labelTexts(QWidget *w)
{
    QStringList texts;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisibleTo(w))
            texts.append(l->text());
    return texts;
}

// Matches the exact text, mnemonic "&" included, and returns null when there is no match.
QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class StoreWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupOverview();
    void overviewWithLifetimeZero();
    void databasePage();
};

// Three backups are set up: one from 2006 that the window must delete with a 90-day lifetime, and
// two races from today. The ini file does not exist yet.
void StoreWindowsTest::backupOverview()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    const QString ini = f.dir.path() + QStringLiteral("/lapora.ini");
    const DateTimeMs start = f.clock.now();
    // An old backup that the window deletes, and two races of today.
    for (const auto &[id, at] : { std::pair { QStringLiteral("0612010900"), StoreFixture::at(2006, 12, 1, 9, 0) },
             std::pair { QStringLiteral("0703151230"), start },
             std::pair { QStringLiteral("0703151000"), start - hms(2, 30, 0) } }) {
        BackupIndexRow row;
        row.raceId = id;
        row.raceNumber = 1;
        row.raceDate = dateOnly(at);
        row.startTime = at;
        row.plannedEnd = at + hms(0, 10, 0);
        QVERIFY(f.backup->initRunBackup(row));
    }
    const auto pass = [&](int kart, int lap, bool ignored, Ms lapTime, DateTimeMs at) {
        PassBackupRow p;
        p.raceId = QStringLiteral("0703151230");
        p.kart = kart;
        p.lapIndex = lap;
        p.ignored = ignored;
        p.lapTime = lapTime;
        p.passTime = at;
        p.accu = QStringLiteral("90");
        p.autostartKart = 12;
        return p;
    };
    // Kart 12 starts the race. Kart 3 passes at 4.5 s and again at 13.5 s, and that second lap is
    // marked ignored.
    for (const PassBackupRow &p :
        { pass(12, 0, false, 0, start), pass(3, 0, false, 4500, start + 4500), pass(3, 1, true, 9000, start + 13500) })
        QVERIFY(f.backup->backupPass(p.raceId, p));

    TF_ZalohyP window(*f.backup, *f.archive, ini, f.dir.path() + QStringLiteral("/temp"));
    QStringList opened;
    // The opener and the PIT printer only record their argument, so nothing is opened or printed.
    window.setOpener([&](const QString &path) { opened.append(path); });
    QStringList printed;
    window.setPitPrinter([&](const QString &id) { printed.append(id); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Seznam záloh závodů."));
    QVERIFY(labelTexts(&window).contains(QStringLiteral("Zálohy starší 90 dnů se automaticky mažou.")));
    QVERIFY(!f.backup->tableFileExists(QStringLiteral("R0612010900")));
    IniFile file(ini);
    QVERIFY(file.load());
    // The default of -1 would show if the window had not written the lifetime of 90 into the new
    // ini file.
    QCOMPARE(file.readInt(QStringLiteral("Global"), QStringLiteral("BackupTimeLife"), -1), 90);

    auto *grid = window.findChild<QTableWidget *>(QStringLiteral("grid"));
    // Only today's two races are listed, sorted by start time, so 10:00 comes before 12:30.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("0703151000")); // by start time
    // A time of day with colons, as everywhere else in the program.
    QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("12:30:00"));
    QCOMPARE(grid->item(1, 6)->text(), QStringLiteral("Ne"));

    grid->selectRow(1);
    QCOMPARE(window.selectedRace(), QStringLiteral("0703151230"));
    QStringList labels = labelTexts(&window);
    QVERIFY(labels.contains(QStringLiteral("12"))); // started by kart 12
    QVERIFY(button(&window, QStringLiteral("Zobrazit data"))->isEnabled());
    // The PIT print button is disabled because this race has no PIT data, as the label says.
    QVERIFY(!button(&window, QStringLiteral("&Náhled a tisk PIT STOP dat ze zálohy pro zvolený závod"))->isEnabled());
    QVERIFY(labels.contains(QStringLiteral("NE (chybí data v DB PIT)")));

    window.showData();
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().endsWith(QStringLiteral("/temp/zalohy_0703151230.txt")));
    QFile text(opened.first());
    QVERIFY(text.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(text.readAll()).contains(QStringLiteral("Kolo  Kára   3          12")));

    const QString csvPath = f.dir.path() + QStringLiteral("/export.csv");
    QVERIFY(window.exportCsv(csvPath));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(csv.readAll()).contains(QStringLiteral("0;00:04.500;00:00.000;")));

    // A key in the grid clears the details.
    QTest::keyClick(grid, Qt::Key_Shift);
    QVERIFY(!button(&window, QStringLiteral("Zobrazit data"))->isEnabled());

    // First no row and then both rows are selected. Each case must give its own warning and never
    // reach the printer.
    grid->clearSelection();
    window.printPit();
    grid->selectAll();
    window.printPit();
    QCOMPARE(prompt.texts(),
        QStringList({ "Není vybrán žádný závod pro tisk !", "Můžete označit maximálně jeden závod pro tisk!" }));
    QCOMPARE(prompt.captions(), QStringList({ "Pozor", "Pozor" }));
    QVERIFY(printed.isEmpty());

    // Another day shows its own races.
    window.showDate(QDate(2007, 3, 14));
    QCOMPARE(grid->rowCount(), 0);
    // Runs only when the variable is set, and then saves a picture of today's list with the second
    // row selected.
    if (qEnvironmentVariableIsSet("LAPORA_SCREENSHOTS")) {
        window.showDate(QDate(2007, 3, 15));
        grid->selectRow(1);
        window.grab().save(qEnvironmentVariable("LAPORA_SCREENSHOTS") + QStringLiteral("/tf_zalohyp.png"));
    }
}

// A backup from the day before is added, and the ini file sets the lifetime to 0.
void StoreWindowsTest::overviewWithLifetimeZero()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    BackupIndexRow row;
    row.raceId = QStringLiteral("0703140900");
    row.raceDate = StoreFixture::at(2007, 3, 14);
    QVERIFY(f.backup->initRunBackup(row));
    const QString ini = f.dir.path() + QStringLiteral("/lapora.ini");
    IniFile file(ini);
    file.writeInt(QStringLiteral("Global"), QStringLiteral("BackupTimeLife"), 0);
    QVERIFY(file.save());
    TF_ZalohyP window(*f.backup, *f.archive, ini, f.dir.path());
    window.show();
    // With the lifetime at 0, no label may start with the warning text.
    QVERIFY(!labelTexts(&window).contains(QStringLiteral("Upozornění: ")));
    // The window does not delete when the lifetime is 0.
    QVERIFY(f.backup->tableFileExists(QStringLiteral("R0703140900")));
}

// One saved race in data0703 gives the page a month table with known contents to list.
void StoreWindowsTest::databasePage()
{
    StoreFixture f(StoreFixture::at(2007, 3, 15, 9, 0));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    RaceData data;
    StoreFixture::drive(data, 1, 5);
    SaveRaceExtras extras;
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), StoreFixture::race(f.clock.now()), data, {}, extras));
    DatabasePage page(*f.archive);
    page.show();
    auto *list = page.findChild<QListWidget *>(QStringLiteral("tables"));
    // The list must hold 6 tables, with data0703 at index 2.
    QCOMPARE(list->count(), 6);
    QCOMPARE(list->item(2)->text(), QStringLiteral("data0703"));
    list->setCurrentRow(2);
    QStringList labels = labelTexts(&page);
    // Selecting the month table shows its month, its race count of 1 and the total for the whole
    // database.
    QVERIFY(labels.contains(QStringLiteral("Březen 2007")));
    QVERIFY(labels.contains(QStringLiteral("1")));
    QVERIFY(std::any_of(labels.begin(), labels.end(),
        [](const QString &t) { return t.startsWith(QStringLiteral("Databáze dohromady: ")); }));
    list->setCurrentRow(0); // PITdata0703: only the total
    labels = labelTexts(&page);
    QVERIFY(!labels.contains(QStringLiteral("Březen 2007")));
    if (qEnvironmentVariableIsSet("LAPORA_SCREENSHOTS")) {
        list->setCurrentRow(2);
        page.resize(640, 360);
        page.grab().save(qEnvironmentVariable("LAPORA_SCREENSHOTS") + QStringLiteral("/databasepage.png"));
    }
}

// QTEST_MAIN creates the application object that these widget tests need.
QTEST_MAIN(StoreWindowsTest)
#include "tst_ui_store.moc"
