#include "common/clock.h"
#include "common/notices.h"
#include "display/ui/noticesstrip.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace lapora;

// The band of the race path's notices on the console.
class NoticesStripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsCountNewestAndColourUntilAcknowledged();
};

void NoticesStripTest::showsCountNewestAndColourUntilAcknowledged()
{
    ManualClock clock(fromQDate(QDate(2026, 6, 20)) + hms(17, 5, 9));
    Clock::install(&clock);
    Notices notices;
    NoticesStrip strip;
    strip.setNotices(&notices);
    strip.resize(1200, 40);
    QVERIFY(strip.isHidden()); // nothing to tell

    notices.post(QStringLiteral("POZOR Došlo ke změně systémového času/data."), QStringLiteral("Lapora"));
    QVERIFY(!strip.isHidden());
    QCOMPARE(strip.headline(),
        QStringLiteral("Upozornění: 1 17:05:09  Lapora: POZOR Došlo ke změně systémového času/data."));
    // A warning alone: amber with black text.
    QCOMPARE(strip.palette().color(QPalette::Window), QColor(0xff, 0xbf, 0x00));
    QCOMPARE(strip.palette().color(QPalette::WindowText), QColor(Qt::black));

    // An error turns the band red; the newest is shown, its line breaks as spaces.
    clock.advance(61000);
    notices.post(QStringLiteral("Závod číslo 4 (2606201704) se nepodařilo uložit do databáze.\rDisk je plný"),
        QStringLiteral("Chyba"), Notices::Severity::Error);
    QCOMPARE(strip.headline(),
        QStringLiteral("Upozornění: 2 17:06:10  Chyba: Závod číslo 4 (2606201704) se nepodařilo uložit do databáze. "
                       "Disk je plný"));
    QCOMPARE(strip.palette().color(QPalette::Window), QColor(0xc0, 0x00, 0x00));
    QCOMPARE(strip.palette().color(QPalette::WindowText), QColor(Qt::white));

    // The list shows all of them, newest first, when asked for.
    auto *list = strip.findChild<QListWidget *>(QStringLiteral("NoticesList"));
    QVERIFY(list && list->isHidden());
    for (QPushButton *b : strip.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Všechna upozornění"))
            QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(!list->isHidden());
    QCOMPARE(strip.listedLines().size(), 2);
    QVERIFY(strip.listedLines().first().startsWith(QStringLiteral("17:06:10  Chyba: ")));
    QVERIFY(strip.listedLines().last().startsWith(QStringLiteral("17:05:09  Lapora: ")));

    // Acknowledged: the band goes, and comes back with the next notice, its list closed.
    QTest::mouseClick(strip.findChild<QPushButton *>(QStringLiteral("NoticesAcknowledge")), Qt::LeftButton);
    QVERIFY(notices.isEmpty());
    QVERIFY(strip.isHidden());
    notices.post(QStringLiteral("Záloha závodu selhala: disk je plný"), QStringLiteral("Záloha závodu"),
        Notices::Severity::Error);
    QVERIFY(!strip.isHidden());
    QVERIFY(list->isHidden());
    QCOMPARE(strip.listedLines().size(), 1);
    Clock::install(nullptr);
}

QTEST_MAIN(NoticesStripTest)
#include "tst_ui_noticesstrip.moc"
