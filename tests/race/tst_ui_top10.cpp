/*
 * Exercises the record window and the TOP 10 page on a temporary data root, with a manual clock
 * fixed at 14:00 on 20 May 2024. init() builds the chain in order: data paths, clock, prompt,
 * settings, a program ini naming track Hala, its track ini, the track manager, the race archive
 * with its TOP 10 table, the store and the services. Later pieces take earlier ones by reference,
 * and cleanup() resets them in reverse and uninstalls the clock. Tests write track keys with
 * writeTrack(), read them back from the file with trackKey(), fill the store with seed() and open
 * the page through makePage().
 */
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "settings/programsettings.h"
#include "settings/programsettingsstore.h"
#include "settings/trackmanager.h"
#include "settings/trackrecordeditor.h"
#include "settings/ui/settingswindow.h"
#include "settings/ui/tfrekord.h"
#include "store/racearchive.h"
#include "store/top10services.h"
#include "store/top10store.h"
#include "store/ui/tfeditjmenotop10.h"
#include "store/ui/top10page.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace lapora;

namespace {

// The one track configured in init(), and the ini section the helpers write and read.
const QString kTrack = QStringLiteral("Hala");

} // namespace

// The record window and the TOP 10 page on a data root of their own, with scripted prompts.
class Top10WindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recordWindowShowsTheStoredRecord_data();
    void recordWindowShowsTheStoredRecord();
    void enterCompletesTheTimeAndMovesOn();
    void recordBelowTheLimitIsRefused();
    void savingKeepsOrClearsTheRaceNumber_data();
    void savingKeepsOrClearsTheRaceNumber();
    void f12SavesWithTheHolderPrinted();
    void resetAsksAndCloses_data();
    void resetAsksAndCloses();
    void settingsWindowHooks();

    void previewWithoutEntries();
    void gridPaintsEntriesBelowTheLimit();
    void deleteRank4Of7();
    void deletingTheLastEntryOfATrack();
    void commandsNeedExactlyOneRow_data();
    void commandsNeedExactlyOneRow();
    void editNameKeepsTheRaceSlots();
    void editNameRefusesAComma();
    void printTable();
    void autoOptionLoadsAndShowsDetails();
    void limitChangeUnticksThePreview();

private:
    void writeTrack(const QMap<QString, QString> &keys);
    QString trackKey(const QString &key, const QString &def = QStringLiteral("<none>")) const;
    void seed(const QString &track, int count, Ms firstTime);
    // Finds a control by object name. A missing control is logged by name and null is returned.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }
    std::unique_ptr<Top10Page> makePage();
    // Counts the edited signals the page sent through makePage()'s connection;
    // autoOptionLoadsAndShowsDetails resets it and checks it.
    int m_settingsEdits = 0;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<ProgramSettings> m_settings;
    std::unique_ptr<TrackManager> m_tracks;
    std::unique_ptr<RaceArchive> m_archive;
    std::unique_ptr<Top10Store> m_store;
    std::unique_ptr<Top10Services> m_services;
};

void Top10WindowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Paths must point at the temporary root before any ini or archive path is asked for, so each
    // test starts from empty files.
    Paths::init(m_dir->path());
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2024, 5, 20)) + hms(14, 0, 0));
    // Installed before anything reads Clock::now(), such as the dates seed() computes.
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_settings = std::make_unique<ProgramSettings>();
    IniFile program(Paths::programIni());
    // The program ini names Hala as the chosen track, which the page then shows as current.
    program.writeString(QStringLiteral("TF_Seting"), QStringLiteral("CB_trate_text"), kTrack);
    QVERIFY(program.save());
    // Written while m_tracks is still null, so writeTrack() skips its reload here.
    writeTrack({ { "nazev", kTrack } });
    m_tracks = std::make_unique<TrackManager>();
    m_tracks->loadAtStartup();
    m_archive = std::make_unique<RaceArchive>(Paths::data2());
    QVERIFY(m_archive->open());
    // The TOP 10 table must exist before the store reads or writes entries.
    QVERIFY(m_archive->createTop10Table());
    m_store = std::make_unique<Top10Store>(m_archive->database());
    m_services = std::make_unique<Top10Services>(*m_store);
}

void Top10WindowsTest::cleanup()
{
    // Reset in reverse order of creation, so the services go before the store and archive they
    // were built from. The clock is uninstalled last.
    m_services.reset();
    m_store.reset();
    m_archive.reset();
    m_tracks.reset();
    m_prompt.reset();
    Clock::install(nullptr);
}

void Top10WindowsTest::writeTrack(const QMap<QString, QString> &keys)
{
    IniFile ini(Paths::trackIni());
    ini.load();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        ini.writeString(kTrack, it.key(), it.value());
    QVERIFY(ini.save());
    // Reloads the current track so the manager sees the new keys. This is skipped while init() has
    // not yet built the manager.
    if (m_tracks)
        m_tracks->reloadCurrent();
}

QString Top10WindowsTest::trackKey(const QString &key, const QString &def) const
{
    IniFile ini(Paths::trackIni());
    ini.load();
    return ini.readString(kTrack, key, def);
}

void Top10WindowsTest::seed(const QString &track, int count, Ms firstTime)
{
    Top10 slots;
    // Entry n is n days old, with kart and Posloupnost n and a time of firstTime plus n × 100 ms.
    // So seed(kTrack, 4, 19.800 s) stores 19.900 to 20.200.
    for (int n = 1; n <= count; ++n) {
        Top10Slot &s = slots.slot(n);
        s.Trat = track;
        s.Datum = dateOnly(Clock::now()) - n * kMsPerDay;
        s.Aktivni = QStringLiteral("Ano");
        s.Poradi = n;
        s.Posloupnost = n;
        s.Kara = n;
        s.Cas = firstTime + n * 100;
        s.Jmeno = QStringLiteral("Jezdec %1").arg(n);
    }
    QVERIFY(m_store->saveTop10(track, slots));
}

std::unique_ptr<Top10Page> Top10WindowsTest::makePage()
{
    auto page = std::make_unique<Top10Page>(*m_settings, *m_tracks, *m_store, *m_services);
    // The settings window's part: it applies the edited copy.
    QObject::connect(page.get(), &Top10Page::edited, page.get(), [this](const ProgramSettings &changed) {
        ++m_settingsEdits;
        *m_settings = changed;
    });
    // Shown so that visibility checks on its child widgets mean something.
    page->show();
    return page;
}

void Top10WindowsTest::recordWindowShowsTheStoredRecord_data()
{
    QTest::addColumn<QString>("rekord");
    QTest::addColumn<QString>("jmeno");
    QTest::addColumn<QString>("printFlag");
    QTest::addColumn<QString>("shownTime");
    QTest::addColumn<bool>("resetEnabled");
    QTest::addColumn<bool>("hintEnabled");
    QTest::addColumn<bool>("printChecked");

    // The older form 41.12 is shown in mask form. A holder name enables the hint, and flag 1 ticks
    // the print box.
    QTest::newRow("older form 41.12") << "41.12"
                                      << "Jan"
                                      << "1"
                                      << "00:41.120" << true << true << true;
    QTest::newRow("full form, no holder") << "01:02.345"
                                          << ""
                                          << "0"
                                          << "01:02.345" << true << false << false;
    // No record leaves the mask blank and disables reset. An empty flag column writes no flag at
    // all.
    QTest::newRow("no record, no flag") << "není"
                                        << ""
                                        << ""
                                        << "  :  .   " << false << false << false;
}

void Top10WindowsTest::recordWindowShowsTheStoredRecord()
{
    QFETCH(QString, rekord);
    QFETCH(QString, jmeno);
    QFETCH(QString, printFlag);
    QFETCH(QString, shownTime);
    QFETCH(bool, resetEnabled);
    QFETCH(bool, hintEnabled);
    QFETCH(bool, printChecked);

    writeTrack({ { "rekord", rekord }, { "jmeno", jmeno } });
    // The print flag lives in the program ini, not the track ini.
    if (!printFlag.isEmpty())
        QVERIFY(TrackRecordEditor::writeNameFlag(Paths::programIni(), printFlag == QStringLiteral("1")));
    TFrekord w(*m_tracks, Paths::programIni());
    w.show();
    QCOMPARE(child<QLabel>(&w, "heading")->text(), QStringLiteral("Trať: Hala"));
    QCOMPARE(child<QLineEdit>(&w, "ed_rekord")->displayText(), shownTime);
    QCOMPARE(child<QLineEdit>(&w, "ed_jmeno")->text(), jmeno);
    QCOMPARE(child<QPushButton>(&w, "b_vymazat")->isEnabled(), resetEnabled);
    QCOMPARE(child<QLabel>(&w, "hint")->isEnabled(), hintEnabled);
    QCOMPARE(child<QCheckBox>(&w, "ch_jmeno")->isChecked(), printChecked);
    // The time field takes the focus when the window opens.
    QCOMPARE(w.focusWidget(), child<QLineEdit>(&w, "ed_rekord"));
    // The manager also reads the older form, as 41.120 s.
    if (rekord == QStringLiteral("41.12"))
        QCOMPARE(m_tracks->current().recordTime, hms(0, 0, 41, 120));
}

void Top10WindowsTest::enterCompletesTheTimeAndMovesOn()
{
    TFrekord w(*m_tracks, Paths::programIni());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *time = child<QLineEdit>(&w, "ed_rekord");
    time->setFocus();
    // Typing 1 at the start fills only the minutes field. Return then completes it to one minute
    // and moves to the name field.
    time->setCursorPosition(0);
    QTest::keyClicks(time, QStringLiteral("1"));
    QTest::keyClick(time, Qt::Key_Return);
    QCOMPARE(time->displayText(), QStringLiteral("01:00.000"));
    QCOMPARE(w.focusWidget(), child<QLineEdit>(&w, "ed_jmeno"));
    // Shift+Return goes back from the name to the time.
    QTest::keyClick(child<QLineEdit>(&w, "ed_jmeno"), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w.focusWidget(), time);
    QVERIFY(w.isVisible()); // Enter never saves
}

void Top10WindowsTest::recordBelowTheLimitIsRefused()
{
    // A 20 s limit for new records, and 19.999 s is 1 ms under it.
    writeTrack({ { "rekord", "00:41.000" }, { "rekordLim_sekundy", "20" } });
    TFrekord w(*m_tracks, Paths::programIni());
    w.show();
    child<QLineEdit>(&w, "ed_rekord")->setText(QStringLiteral("00:19.999"));
    child<QPushButton>(&w, "b_ulozit")->click();
    // The refusal names the limit in mask form, with a carriage return between its two lines.
    QCOMPARE(m_prompt->texts(),
        QStringList { "Vkládaný rekord je menší než nastavená spodní mez pro nový rekord u této tratě: (00:20.000)\r"
                      "Požadovaný nový rekord není možné uložit" });
    QCOMPARE(m_prompt->captions(), QStringList { "Neplatná hodnota" });
    QVERIFY(w.isVisible());
    // Nothing is written and the window stays open.
    QCOMPARE(trackKey(QStringLiteral("rekord")), QStringLiteral("00:41.000"));

    // Exactly the limit can be entered by hand.
    child<QLineEdit>(&w, "ed_rekord")->setText(QStringLiteral("00:20.000"));
    child<QPushButton>(&w, "b_ulozit")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(trackKey(QStringLiteral("rekord")), QStringLiteral("00:20.000"));
}

void Top10WindowsTest::savingKeepsOrClearsTheRaceNumber_data()
{
    QTest::addColumn<QString>("typedTime");
    QTest::addColumn<QString>("storedTime");
    QTest::addColumn<QString>("storedNumber");
    QTest::addColumn<QString>("numberLabel");
    // Re-saving the same time in the full form keeps the race number in the file and in the label.
    QTest::newRow("only the name edited") << "00:41.120"
                                          << "00:41.120"
                                          << "2405201402"
                                          << "2405201402";
    // A changed time typed with trailing blanks is stored completed and clears the race number,
    // and the label then reads -.
    QTest::newRow("time edited") << "00:40.5  "
                                 << "00:40.500"
                                 << ""
                                 << "-";
}

void Top10WindowsTest::savingKeepsOrClearsTheRaceNumber()
{
    QFETCH(QString, typedTime);
    QFETCH(QString, storedTime);
    QFETCH(QString, storedNumber);
    QFETCH(QString, numberLabel);

    writeTrack({ { "rekord", "41.12" }, { "cislo", "2405201402" }, { "jmeno", "Jan" } });
    QSignalSpy changed(m_tracks.get(), &TrackManager::currentTrackChanged);
    TFrekord w(*m_tracks, Paths::programIni());
    w.show();
    child<QLineEdit>(&w, "ed_rekord")->setText(typedTime);
    // The name is stored trimmed, and the apostrophe passes.
    child<QLineEdit>(&w, "ed_jmeno")->setText(QStringLiteral("  Petr O'Hara "));
    child<QCheckBox>(&w, "ch_jmeno")->setChecked(true);
    child<QPushButton>(&w, "b_ulozit")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(trackKey(QStringLiteral("rekord")), storedTime);
    QCOMPARE(trackKey(QStringLiteral("cislo")), storedNumber);
    QCOMPARE(trackKey(QStringLiteral("jmeno")), QStringLiteral("Petr O'Hara"));
    QVERIFY(TrackRecordEditor::readNameFlag(Paths::programIni()));
    const TrackSettings &t = m_tracks->current();
    QCOMPARE(t.recordText, storedTime);
    QCOMPARE(t.recordRaceNumber, numberLabel);
    QCOMPARE(t.recordHolder, QStringLiteral("Petr O'Hara"));
    QVERIFY(t.recordPresent);
    // Saving makes the manager announce the current track as changed.
    QVERIFY(changed.count() > 0);
}

void Top10WindowsTest::f12SavesWithTheHolderPrinted()
{
    writeTrack({ { "rekord", "00:41.000" }, { "jmeno", "Jan" } });
    QVERIFY(TrackRecordEditor::writeNameFlag(Paths::programIni(), false));
    {
        // Scoped so this window is gone before the second one is built.
        TFrekord w(*m_tracks, Paths::programIni());
        w.show();
        // F12 saves and sets the print flag, which was off before.
        QTest::keyClick(&w, Qt::Key_F12);
        QVERIFY(!w.isVisible());
        QVERIFY(TrackRecordEditor::readNameFlag(Paths::programIni()));
    }
    // Without a holder the hint is off and F12 does nothing.
    writeTrack({ { "jmeno", "" } });
    QVERIFY(TrackRecordEditor::writeNameFlag(Paths::programIni(), false));
    TFrekord w(*m_tracks, Paths::programIni());
    w.show();
    // With an empty holder, F12 leaves the window open and the flag off.
    QTest::keyClick(&w, Qt::Key_F12);
    QVERIFY(w.isVisible());
    QVERIFY(!TrackRecordEditor::readNameFlag(Paths::programIni()));
}

void Top10WindowsTest::resetAsksAndCloses_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void Top10WindowsTest::resetAsksAndCloses()
{
    QFETCH(bool, yes);
    writeTrack({ { "rekord", "00:41.000" }, { "cislo", "2405201402" }, { "jmeno", "Jan" } });
    TFrekord w(*m_tracks, Paths::programIni());
    QSignalSpy reset(&w, &TFrekord::recordReset);
    w.show();
    // The answer is queued before the click that asks the question.
    m_prompt->answer(yes ? Prompt::Button::Yes : Prompt::Button::No);
    child<QPushButton>(&w, "b_vymazat")->click();
    QCOMPARE(m_prompt->texts(), QStringList { "Opravdu chcete vynulovat rekord tratě Hala ?" });
    QCOMPARE(m_prompt->captions(), QStringList { "Pozor" });
    // The window closes on either answer. Only Yes emits recordReset and clears the keys.
    QVERIFY(!w.isVisible());
    QCOMPARE(reset.count(), yes ? 1 : 0);
    const TrackSettings &t = m_tracks->current();
    if (yes) {
        // All three keys are gone from the file, not just emptied, and the manager falls back to
        // the no-record text and a - race number.
        for (const QString &key : { QStringLiteral("rekord"), QStringLiteral("cislo"), QStringLiteral("jmeno") })
            QCOMPARE(trackKey(key), QStringLiteral("<none>"));
        QCOMPARE(t.recordTime, kMissingTime);
        QVERIFY(!t.recordPresent);
        QCOMPARE(t.recordText, QStringLiteral("není"));
        QCOMPARE(t.recordRaceNumber, QStringLiteral("-"));
        QCOMPARE(t.recordHolder, QString());
    } else {
        QCOMPARE(trackKey(QStringLiteral("rekord")), QStringLiteral("00:41.000"));
        QCOMPARE(t.recordTime, hms(0, 0, 41));
    }
}

void Top10WindowsTest::settingsWindowHooks()
{
    ProgramSettingsStore programSettings(Paths::programIni());
    programSettings.load();
    SettingsWindow window(programSettings, *m_tracks);
    // Built with new. setTop10Page places it in the window's widget tree, as the next check
    // confirms, so it is destroyed with the window.
    auto *page = new Top10Page(*m_settings, *m_tracks, *m_store, *m_services);
    window.setTop10Page(page);
    QCOMPARE(page->window(), &window);

    // "Úprava rekordu" opens the record window with its heading; Esc closes it unsaved.
    writeTrack({ { "rekord", "00:41.000" } });
    QString caption;
    QString heading;
    // editRecord() runs the record window modally, so this queued call runs inside its event loop.
    // It reads the window, changes the time and presses Escape.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TFrekord *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        heading = child<QLabel>(dialog, "heading")->text();
        child<QLineEdit>(dialog, "ed_rekord")->setText(QStringLiteral("00:30.000"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window.editRecord();
    QCOMPARE(caption, QStringLiteral("Nastavení rekordu"));
    QCOMPARE(heading, QStringLiteral("Trať: Hala"));
    // Escape discarded the typed 30 s.
    QCOMPARE(trackKey(QStringLiteral("rekord")), QStringLiteral("00:41.000"));
}

void Top10WindowsTest::previewWithoutEntries()
{
    auto page = makePage();
    auto *show = child<QCheckBox>(page.get(), "ch_showtop10");
    // Ticking the preview with an empty store prompts, then unticks itself and hides the table.
    show->setChecked(true);
    QCOMPARE(m_prompt->texts(),
        QStringList { "TOP 10 tabulka nejlepších časů je momentálně prázdná a neobsahuje žádné data k zobrazení." });
    QCOMPARE(m_prompt->captions(), QStringList { "Žádné záznamy k zobrazení." });
    QVERIFY(!show->isChecked());
    QVERIFY(!child<QGroupBox>(page.get(), "tableGroup")->isVisible());
}

void Top10WindowsTest::gridPaintsEntriesBelowTheLimit()
{
    // Entries on a second track give the combo two items, and Hala is current because the program
    // ini names it.
    seed(QStringLiteral("Jiná"), 2, hms(0, 0, 20));
    seed(kTrack, 4, hms(0, 0, 19, 800)); // 19.900, 20.000, 20.100, 20.200
    writeTrack({ { "rekordLim_sekundy", "20" } });
    auto page = makePage();
    child<QCheckBox>(page.get(), "ch_showtop10")->setChecked(true);
    QVERIFY(child<QGroupBox>(page.get(), "tableGroup")->isVisible());
    auto *track = child<QComboBox>(page.get(), "cb_trat");
    QCOMPARE(track->count(), 2);
    QCOMPARE(track->currentText(), kTrack);
    QCOMPARE(child<QLabel>(page.get(), "limit")->text(), QStringLiteral("0:20.000"));

    auto *grid = child<QTableWidget>(page.get(), "grid");
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Jezdec 1"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("0:19.900"));
    QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("19.05.2024"));
    QCOMPARE(grid->item(0, 6)->text(), QStringLiteral("1"));
    // Red marks an entry under the 20 s limit. 20.000 s equals the limit and is not red.
    QCOMPARE(grid->item(0, 0)->foreground().color(), QColor(Qt::red));
    QVERIFY(grid->item(1, 0)->foreground().color() != QColor(Qt::red)); // exactly the limit
    // Print needs only entries, while delete and edit need a selected row.
    QVERIFY(child<QPushButton>(page.get(), "b_print")->isEnabled());
    QVERIFY(!child<QPushButton>(page.get(), "b_delete")->isEnabled());
    grid->selectRow(2);
    QVERIFY(child<QPushButton>(page.get(), "b_delete")->isEnabled());
    QVERIFY(child<QPushButton>(page.get(), "b_edit")->isEnabled());

    // Another track: its own limit (defaults: 0:10), buttons off until a row is chosen.
    track->setCurrentText(QStringLiteral("Jiná"));
    QCOMPARE(child<QLabel>(page.get(), "limit")->text(), QStringLiteral("0:10.000"));
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(!child<QPushButton>(page.get(), "b_delete")->isEnabled());
    // Jiná's entries are 20.1 and 20.2 s, above its 10 s limit, so neither is red.
    QVERIFY(grid->item(0, 0)->foreground().color() != QColor(Qt::red));
}

void Top10WindowsTest::deleteRank4Of7()
{
    seed(kTrack, 7, hms(0, 0, 30));
    auto page = makePage();
    child<QCheckBox>(page.get(), "ch_showtop10")->setChecked(true);
    auto *grid = child<QTableWidget>(page.get(), "grid");
    // Row 3 is rank 4: kart 4, 30.400 s, four days before the clock, 16.05.2024.
    grid->selectRow(3);
    m_prompt->answer(Prompt::Button::Yes);
    child<QPushButton>(page.get(), "b_delete")->click();
    QCOMPARE(m_prompt->asked.size(), 1);
    const Prompt::Request &ask = m_prompt->asked.first();
    // The lines of the question are joined with carriage returns.
    QCOMPARE(ask.text,
        QStringLiteral("Opravdu chcete smazat následující záznam z TOP 10 tabulky ?\rPořadí:   4\rJméno:   Jezdec "
                       "4\rKára:   4\rČas:   0:30.400\rDatum vzniku:   16.05.2024\r\rPo výmazu se automaticky "
                       "přepočítá pořadí zbývajících časů."));
    QCOMPARE(ask.caption, QStringLiteral("Výstraha!"));
    QCOMPARE(ask.icon, Prompt::Icon::Warning);
    // No is the default button, so an unanswered question deletes nothing, as the last step shows.
    QCOMPARE(ask.defaultButton, Prompt::Button::No);

    QCOMPARE(grid->rowCount(), 6);
    const QStringList names { "Jezdec 1", "Jezdec 2", "Jezdec 3", "Jezdec 5", "Jezdec 6", "Jezdec 7" };
    for (int row = 0; row < 6; ++row) {
        // The remaining entries are renumbered 1 to 6 without gaps.
        QCOMPARE(grid->item(row, 0)->text(), QString::number(row + 1));
        QCOMPARE(grid->item(row, 1)->text(), names.at(row));
    }
    QCOMPARE(grid->item(3, 4)->text(), QStringLiteral("15.05.2024")); // Jezdec 5 keeps its date

    // "No" (the default) deletes nothing.
    grid->selectRow(0);
    child<QPushButton>(page.get(), "b_delete")->click();
    QCOMPARE(grid->rowCount(), 6);
}

void Top10WindowsTest::deletingTheLastEntryOfATrack()
{
    // Hala has one entry. Deleting it removes Hala from the track list and moves the page to Jiná.
    seed(kTrack, 1, hms(0, 0, 30));
    seed(QStringLiteral("Jiná"), 2, hms(0, 0, 30));
    auto page = makePage();
    auto *show = child<QCheckBox>(page.get(), "ch_showtop10");
    show->setChecked(true);
    auto *grid = child<QTableWidget>(page.get(), "grid");
    grid->selectRow(0);
    m_prompt->answer(Prompt::Button::Yes);
    child<QPushButton>(page.get(), "b_delete")->click();
    auto *track = child<QComboBox>(page.get(), "cb_trat");
    QCOMPARE(track->count(), 1);
    QCOMPARE(track->currentText(), QStringLiteral("Jiná"));
    QCOMPARE(grid->rowCount(), 2);

    for (int i = 0; i < 2; ++i) {
        grid->selectRow(0);
        // Each deletion needs its own Yes.
        m_prompt->answer(Prompt::Button::Yes);
        child<QPushButton>(page.get(), "b_delete")->click();
    }
    // With the store empty, the preview unticks and the table is hidden, as when opening with no
    // entries.
    QVERIFY(!show->isChecked());
    QVERIFY(!child<QGroupBox>(page.get(), "tableGroup")->isVisible());
}

void Top10WindowsTest::commandsNeedExactlyOneRow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("edit") << "b_edit"
                          << "Označte prosím v tabulce pouze jeden řádek, který chcete editovat.!";
    QTest::newRow("delete") << "b_delete"
                            << "Označte prosím v tabulce pouze jeden řádek, který chcete smazat.!";
}

void Top10WindowsTest::commandsNeedExactlyOneRow()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    seed(kTrack, 3, hms(0, 0, 30));
    auto page = makePage();
    child<QCheckBox>(page.get(), "ch_showtop10")->setChecked(true);
    auto *grid = child<QTableWidget>(page.get(), "grid");
    // With three rows selected at once, the command must refuse before asking for a name or
    // deleting anything.
    grid->selectAll();
    bool asked = false;
    // The asker records whether it was called.
    page->setNameAsker([&](const Top10Slot &, QString &) { return asked = true; });
    page->findChild<QPushButton *>(button)->click();
    QCOMPARE(m_prompt->texts(), QStringList { text });
    QCOMPARE(m_prompt->captions(), QStringList { "Neplatný výběr!" });
    QVERIFY(!asked);
    QCOMPARE(grid->rowCount(), 3);
}

void Top10WindowsTest::editNameKeepsTheRaceSlots()
{
    seed(kTrack, 3, hms(0, 0, 30));
    m_services->loadTop10(kTrack); // a race is running on this track
    auto page = makePage();
    child<QCheckBox>(page.get(), "ch_showtop10")->setChecked(true);
    auto *grid = child<QTableWidget>(page.get(), "grid");
    grid->selectRow(1);
    QString shown;
    QString offered;
    // Replaces the name dialog: it records the entry text and the offered name, then returns a new
    // name.
    page->setNameAsker([&](const Top10Slot &entry, QString &name) {
        shown = TFEditJmenoTOP10::entryText(entry);
        offered = name;
        name = QStringLiteral("Karel D'Artagnan");
        return true;
    });
    child<QPushButton>(page.get(), "b_edit")->click();
    // Rank 2 is kart 2 at 30.200 s.
    QCOMPARE(shown, QStringLiteral("Pořadí:2    Kára:2    Čas:0:30.200"));
    QCOMPARE(offered, QStringLiteral("Jezdec 2"));
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Karel D'Artagnan"));
    // The services' own copy of rank 2 changes too, not only the grid.
    QCOMPARE(m_services->entries().slot(2).Jmeno, QStringLiteral("Karel D'Artagnan"));

    // A cancelled dialog changes nothing.
    grid->selectRow(0);
    // Returning false discards the name the asker wrote.
    page->setNameAsker([](const Top10Slot &, QString &name) {
        name = QStringLiteral("x");
        return false;
    });
    child<QPushButton>(page.get(), "b_edit")->click();
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Jezdec 1"));
}

void Top10WindowsTest::editNameRefusesAComma()
{
    seed(kTrack, 3, hms(0, 0, 30));
    auto page = makePage();
    child<QCheckBox>(page.get(), "ch_showtop10")->setChecked(true);
    auto *grid = child<QTableWidget>(page.get(), "grid");
    grid->selectRow(1);

    // The dialog stays open on OK with a comma in the name and takes the corrected name.
    bool stayedOpen = false;
    page->setNameAsker([&](const Top10Slot &entry, QString &name) {
        // Runs the real name dialog. OK with a comma must leave it open and prompt, and the
        // corrected name then closes it.
        TFEditJmenoTOP10 dialog(entry, page.get());
        dialog.show();
        auto *edit = child<QLineEdit>(&dialog, "ed_jmeno");
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        edit->setText(QStringLiteral("Novák, Jan"));
        ok->click();
        stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        edit->setText(QStringLiteral("Novák Jan"));
        ok->click();
        if (dialog.result() != QDialog::Accepted)
            return false;
        name = dialog.name();
        return true;
    });
    child<QPushButton>(page.get(), "b_edit")->click();
    QVERIFY(stayedOpen);
    QCOMPARE(m_prompt->captions(), QStringList { "Neplatné jméno jezdce" });
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Novák Jan"));

    // A name with a comma from any other asker is refused by the page: nothing is written.
    m_prompt->clear();
    grid->selectRow(2);
    page->setNameAsker([](const Top10Slot &, QString &name) {
        name = QStringLiteral("Dvořák, Petr");
        return true;
    });
    child<QPushButton>(page.get(), "b_edit")->click();
    // The prompt log was cleared before this edit, so only its refusal is compared.
    QCOMPARE(m_prompt->captions(), QStringList { "Neplatné jméno jezdce" });
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("Jezdec 3"));
    // Store row index 2 is rank 3, still with its seeded name.
    QCOMPARE(m_store->rows(kTrack).at(2).Jmeno, QStringLiteral("Jezdec 3"));
}

void Top10WindowsTest::printTable()
{
    seed(kTrack, 2, hms(0, 0, 30));
    auto page = makePage();
    QString opened;
    // Captures the path instead of opening the file.
    page->setFileOpener([&](const QString &path) { opened = path; });
    child<QCheckBox>(page.get(), "ch_showtop10")->setChecked(true);
    child<QPushButton>(page.get(), "b_print")->click();
    QCOMPARE(opened, Paths::temp() + QStringLiteral("top10tabulka.txt"));
    QFile file(opened);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("Top 10 Tabulka pro trať: Hala"));
    QVERIFY(lines.at(6).startsWith(QStringLiteral("     1             Jezdec 1   1   0:30.100 19.05.2024")));
    QVERIFY(lines.at(6).endsWith(QStringLiteral("Ano")));
    QCOMPARE(lines.size(), 10); // six heading lines, two rows, the closing rule, the final newline
}

void Top10WindowsTest::autoOptionLoadsAndShowsDetails()
{
    seed(kTrack, 2, hms(0, 0, 30));
    // The option starts off, so the details are hidden and nothing has been loaded.
    m_settings->ch_top10_auto = false;
    auto page = makePage();
    auto *details = page->findChild<QWidget *>(QStringLiteral("autoDetails"));
    QVERIFY(!details->isVisible());
    QVERIFY(!m_services->loadedSinceStart());
    m_settingsEdits = 0;
    // Ticking sends one edited copy, which makePage's connection applies, and loads Hala's entries
    // into the services.
    child<QCheckBox>(page.get(), "ch_top10_auto")->setChecked(true);
    QVERIFY(m_settings->ch_top10_auto);
    QVERIFY(details->isVisible());
    QCOMPARE(m_services->loadedTrack(), kTrack);
    QCOMPARE(m_services->entries().slot(2).Jmeno, QStringLiteral("Jezdec 2"));
    QCOMPARE(m_settingsEdits, 1);

    m_settings->ch_top10_auto = false;
    {
        // The page itself never writes the live settings: only the window's apply does.
        Top10Page alone(*m_settings, *m_tracks, *m_store, *m_services);
        child<QCheckBox>(&alone, "ch_top10_auto")->setChecked(true);
        QVERIFY(!m_settings->ch_top10_auto);
    }
}

void Top10WindowsTest::limitChangeUnticksThePreview()
{
    seed(kTrack, 2, hms(0, 0, 30));
    auto page = makePage();
    auto *show = child<QCheckBox>(page.get(), "ch_showtop10");
    show->setChecked(true);
    // Hiding and showing again with nothing changed keeps the preview ticked.
    page->hide();
    page->show();
    QVERIFY(show->isChecked()); // nothing changed
    page->hide();
    // The limit changes through the manager's current track while the page is hidden, and showing
    // the page again unticks the preview.
    m_tracks->current().rekordLim_sekundy = 35; // edited on the page "Tratě"
    page->show();
    QVERIFY(!show->isChecked());
}

QTEST_MAIN(Top10WindowsTest)
#include "tst_ui_top10.moc"
