/*
 * Exercises TrackManager against three INI files in a fresh temporary folder: the track file with
 * one section per track, okna.ini holding the track list, and lapora.ini remembering the current
 * track. Each test seeds those files through writeTracks, TrackList::save and
 * TrackList::setCurrentName, then builds a manager with makeManager, which always runs
 * loadAtStartup, so seeding must come first. Most tests follow the edit session: beginEdit fills
 * the buffer edited() returns, chooseTrack, newTrack, addTrack or deleteTrack change it, and
 * commitEdit makes it current. Checks cover the manager's state, the files' keys or bytes, and
 * every question recorded by the ScriptedPrompt.
 */
#include "common/inifile.h"
#include "settings/trackmanager.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lapora;

// One slot per behaviour; by the Qt Test convention each slot ending in _data feeds its table rows
// to the slot of the same name without the suffix.
class TrackManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstStart();
    void startupRestoresCurrentTrack();
    void chooseTrack();
    void quickSwitchEmptyTakesFirst();
    void lapDisplayModeIsSavedAtOnce();
    void newTrackCopiesCurrent();
    void newTrackRefused_data();
    void newTrackRefused();
    void addTrack_data();
    void addTrack();
    void deleteTrack();
    void deleteRefusedOrDeclined();
    void deleteKeepsSectionSharedByCase();
    void clearDriverNames();
    void editSession();
    void commitRefusedWhileARaceRuns();
    void commitThatCannotSaveKeepsTheCurrentTrack();
    void openingWithEmptyListAddsCurrent();
    void records();
    void lapsCheck_data();
    void lapsCheck();
    void durationCheck_data();
    void durationCheck();
    void duplicateDriverNames();
    void priorityHelp();

private:
    std::unique_ptr<TrackManager> makeManager();
    QString trackIni() const { return m_dir->filePath(QStringLiteral("lapora_trate.ini")); }
    QString windowsIni() const { return m_dir->filePath(QStringLiteral("okna.ini")); }
    QString programIni() const { return m_dir->filePath(QStringLiteral("lapora.ini")); }
    void writeTracks(const QByteArray &bytes);

    // Recreated in init for every test, so each test starts without any of the three files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Tests script answers through answer() and read asked, texts() and captions() here, even
    // though the manager is never handed this object.
    std::unique_ptr<ScriptedPrompt> m_prompt;
};

void TrackManagerTest::init()
{
    // A new folder per test rather than one per class, so files one test writes never reach the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompt.reset(); // uninstalls the previous test's prompt before the next one installs itself
    m_prompt = std::make_unique<ScriptedPrompt>();
}

// The manager has already run loadAtStartup when returned, so it reflects the files as they stand
// at this call; a second call reads them afresh.
std::unique_ptr<TrackManager> TrackManagerTest::makeManager()
{
    auto manager = std::make_unique<TrackManager>(trackIni(), windowsIni(), programIni());
    manager->loadAtStartup();
    return manager;
}

void TrackManagerTest::writeTracks(const QByteArray &bytes)
{
    // WriteOnly truncates earlier content; a failed QVERIFY here records the failure but returns
    // only from this helper.
    QFile f(trackIni());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TrackManagerTest::firstStart()
{
    // With no files at all the manager starts on Výchozí with default values, an empty list, 99
    // empty driver slots and no question asked.
    auto m = makeManager();
    QCOMPARE(m->currentName(), QStringLiteral("Výchozí"));
    QCOMPARE(m->trackList(), QStringList());
    TrackSettings defaults;
    QVERIFY(m->current() == defaults);
    QCOMPARE(m->driverNamesForRace().size(), 99);
    QVERIFY(m_prompt->asked.isEmpty());
}

void TrackManagerTest::startupRestoresCurrentTrack()
{
    // value3 fills the third driver slot, index 2, checked below through driverNamesForRace.
    writeTracks("[Zadní]\nkola=12\nvalue3=Eva\n");
    TrackList::save(windowsIni(), { "Výchozí", "Zadní" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Zadní"));
    auto m = makeManager();
    QCOMPARE(m->trackList(), QStringList({ "Výchozí", "Zadní" }));
    QCOMPARE(m->currentName(), QStringLiteral("Zadní"));
    QCOMPARE(m->current().kola, 12);
    QCOMPARE(m->driverNamesForRace().at(2), QStringLiteral("Eva"));

    // An emptied current-track key falls back to the default track.
    IniFile ini(programIni());
    QVERIFY(ini.load());
    // The test relies on CB_trate_text in section TF_Seting being the key setCurrentName wrote, so
    // emptying it clears the remembered name.
    ini.writeString(QStringLiteral("TF_Seting"), QStringLiteral("CB_trate_text"), QString());
    QVERIFY(ini.save());
    // A fresh manager, since the fallback is decided while loading.
    QCOMPARE(makeManager()->currentName(), QStringLiteral("Výchozí"));
}

void TrackManagerTest::chooseTrack()
{
    // hodiny=1 with zero minutes and seconds is expected back as a duration of hms(1, 0, 0).
    writeTracks("[Zadní]\nkola=12\nhodiny=1\nminuty=0\nsekundy=0\n");
    auto m = makeManager();
    const TrackSettings before = m->current();
    QSignalSpy currentChanged(m.get(), &TrackManager::currentTrackChanged);
    QSignalSpy edited(m.get(), &TrackManager::editedTrackChanged);
    // The kola edit lives only in the buffer; chooseTrack below replaces the whole buffer from the
    // section, so 99 becomes 12.
    m->beginEdit();
    m->edited().kola = 99; // unsaved edit of the track shown

    m->chooseTrack(QStringLiteral("Zadní"));
    QCOMPARE(m->edited().kola, 12);
    QCOMPARE(m->edited().duration(), hms(1, 0, 0));
    QCOMPARE(m->editedName(), QStringLiteral("Zadní"));
    QVERIFY(m->trackChanged());
    // Only the buffer changed: the current track and the remembered name wait for the commit.
    QVERIFY(m->current() == before);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Výchozí"));

    // A typed name without a section shows the defaults, unlisted.
    m->chooseTrack(QStringLiteral("Zad"));
    // Expected buffer: default values with only nazev set to the typed text.
    TrackSettings defaults;
    defaults.nazev = QStringLiteral("Zad");
    QVERIFY(m->edited() == defaults);
    // Counts editedTrackChanged so far, so the empty choice below can be shown to emit none.
    const int editedSignals = int(edited.size());

    // An empty text changes nothing but the flag.
    m->chooseTrack(QString());
    QCOMPARE(m->editedName(), QStringLiteral("Zad"));
    QCOMPARE(edited.size(), editedSignals);

    // The list also gains Výchozí, since beginEdit on an empty list adds the current track before
    // the typed name is appended.
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QVERIFY(m->current() == defaults);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Zad"));
    QCOMPARE(m->trackList(), QStringList({ "Výchozí", "Zad" }));
    QVERIFY(!currentChanged.isEmpty());
}

void TrackManagerTest::quickSwitchEmptyTakesFirst()
{
    // Both file and list order are B then A while A is current, so taking the first entry is a
    // visible switch.
    writeTracks("[B]\nkola=2\n[A]\nkola=1\n");
    TrackList::save(windowsIni(), { "B", "A" });
    TrackList::setCurrentName(programIni(), QStringLiteral("A"));
    auto m = makeManager();
    // Unlike chooseTrack, quickSwitch makes the track current at once, saves its name and brings
    // the buffer in line with it.
    m->quickSwitch(QString());
    QCOMPARE(m->currentName(), QStringLiteral("B"));
    QCOMPARE(m->current().kola, 2);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("B"));
    QVERIFY(m->edited() == m->current());
}

void TrackManagerTest::lapDisplayModeIsSavedAtOnce()
{
    writeTracks("[Hala]\nkola=30\n");
    TrackList::save(windowsIni(), { "Hala" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Hala"));
    auto m = makeManager();
    // 0 reports no write, as the loaded track already holds it without the key; 1 differs and goes
    // to the track file at once, with no commit.
    QVERIFY(!m->setLapDisplayMode(0));
    QVERIFY(m->setLapDisplayMode(1));
    IniFile ini(trackIni());
    QVERIFY(ini.load());
    QCOMPARE(ini.readInt(QStringLiteral("Hala"), QStringLiteral("ra_OnScreen_show_values"), -1), 1);
    // A second manager reads the mode from the file, proving it was saved.
    QCOMPARE(makeManager()->current().ra_OnScreen_show_values, 1);
    // Setting the mode already held writes nothing and returns false.
    QVERIFY(!m->setLapDisplayMode(1));
}

void TrackManagerTest::newTrackCopiesCurrent()
{
    // Each field gets a non-default value so the checks below can sort them into copied and reset;
    // ED_cena uses a decimal comma and 150,5 comes back as 150.5.
    writeTracks("[Hala]\nkola=30\nmetry=420\nminuty=7\nrekord=00:41.123\ncislo=8\njmeno=Eva\npoznamka=Mokro\n"
                "ch_defince_priorita=1\nCh_report_kamoflage=1\nch_run_backup=1\nch_kola_limit_ignore=1\nvalue1=Eva\n"
                "value50=Petr\nED_cena=150,5\nmena=EUR\n");
    TrackList::save(windowsIni(), { "Výchozí", "Hala" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Hala"));
    auto m = makeManager();
    m->beginEdit();
    m->edited().kola = 31; // an edit not yet saved is copied as well

    // Spaces around the typed name are trimmed, giving Hala 2.
    m_prompt->answer(Prompt::Button::Ok, QStringLiteral("  Hala 2  "));
    m->newTrack();

    // The single question is the input dialog: its text names the source track and its input
    // starts empty.
    QCOMPARE(m_prompt->asked.size(), 1);
    const Prompt::Request &r = m_prompt->asked.first();
    QCOMPARE(r.kind, Prompt::Kind::Input);
    QCOMPARE(r.caption, QStringLiteral("Vložte název nové tratě"));
    QCOMPARE(r.text, QStringLiteral("Do nové budou zkopírovány údaje \rz tratě: Hala"));
    QCOMPARE(r.inputDefault, QString());

    // The new name is appended and saved to okna.ini at once, and the buffer shows it, while the
    // current track stays Hala.
    QCOMPARE(m->trackList(), QStringList({ "Výchozí", "Hala", "Hala 2" }));
    QCOMPARE(TrackList::load(windowsIni()), m->trackList());
    QCOMPARE(m->editedName(), QStringLiteral("Hala 2"));
    // The new track becomes current at the commit.
    QCOMPARE(m->currentName(), QStringLiteral("Hala"));
    QCOMPARE(m->current().kola, 30);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Hala"));
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QCOMPARE(m->currentName(), QStringLiteral("Hala 2"));
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Hala 2"));
    const TrackSettings &t = m->current();
    // 31, not 30: the copy takes the unsaved buffer, not the saved section.
    QCOMPARE(t.kola, 31);
    QCOMPARE(t.metry, 420);
    QCOMPARE(t.minuty, 7);
    QCOMPARE(t.ED_cena, 150.5);
    QCOMPARE(t.mena, QStringLiteral("EUR"));
    QCOMPARE(t.ch_kola_limit_ignore, true);
    // The priority, report and backup flags, the note, the driver names and the record are not
    // copied; the record text becomes není with race number -.
    QCOMPARE(t.ch_defince_priorita, false);
    QCOMPARE(t.Ch_report_kamoflage, false);
    QCOMPARE(t.ch_run_backup, false);
    QCOMPARE(t.poznamka, QString());
    QCOMPARE(m->driverNamesForRace(), QStringList(99, QString()));
    QCOMPARE(t.recordPresent, false);
    QCOMPARE(t.recordText, QStringLiteral("není"));
    QCOMPARE(t.recordRaceNumber, QStringLiteral("-"));
    QCOMPARE(t.recordHolder, QString());

    // The source track keeps its own values in the file.
    TrackSettings source;
    // TrackFile reads the section directly, without the manager.
    TrackFile(trackIni()).load(QStringLiteral("Hala"), source);
    QCOMPARE(source.kola, 30);
    QCOMPARE(source.names[0], QStringLiteral("Eva"));
    QVERIFY(source.recordPresent);
}

void TrackManagerTest::newTrackRefused_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");

    // Cancel and a blank name end silently; a name equal to a listed one after trimming adds a
    // warning captioned Pozor.
    QTest::newRow("cancelled") << int(Prompt::Button::Cancel) << "Nová" << QStringList();
    QTest::newRow("empty") << int(Prompt::Button::Ok) << "   " << QStringList();
    QTest::newRow("existing") << int(Prompt::Button::Ok) << " Hala "
                              << QStringList { "Trať Hala už v seznamu existuje" };
}

void TrackManagerTest::newTrackRefused()
{
    QFETCH(int, button);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    writeTracks("[Hala]\nkola=30\nvalue1=Eva\n");
    TrackList::save(windowsIni(), { "Hala" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Hala"));
    auto m = makeManager();
    // Snapshot of the track file, to prove a refused newTrack writes nothing.
    const QByteArray before = [&] {
        QFile f(trackIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    m_prompt->answer(Prompt::Button(button), typed);
    m->newTrack();
    // The input question always comes first; mid(1) leaves only the messages after it.
    QCOMPARE(m_prompt->texts().mid(1), messages);
    if (!messages.isEmpty())
        QCOMPARE(m_prompt->asked.last().caption, QStringLiteral("Pozor"));
    // List, buffer and file are untouched in every row.
    QCOMPARE(m->trackList(), QStringList { QStringLiteral("Hala") });
    QCOMPARE(m->editedName(), QStringLiteral("Hala"));
    QCOMPARE(m->edited().names[0], QStringLiteral("Eva"));
    QFile f(trackIni());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TrackManagerTest::addTrack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    // Blank input and a listed name are refused with their own message and caption; matching is
    // case-sensitive, so hala is added beside Hala, and spaces are trimmed.
    QTest::newRow("empty") << "  " << QStringList { "Hala" } << "Není co přídávat"
                           << "Neplatný vstup";
    QTest::newRow("existing") << "Hala" << QStringList { "Hala" } << "Trať Hala už v seznamu existuje"
                              << "Pozor";
    QTest::newRow("other case accepted") << "hala" << QStringList({ "Hala", "hala" }) << ""
                                         << "";
    QTest::newRow("trimmed") << " Venku " << QStringList({ "Hala", "Venku" }) << ""
                             << "";
}

void TrackManagerTest::addTrack()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, list);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    TrackList::save(windowsIni(), { "Hala" });
    auto m = makeManager();
    // Only the buffer holds 44; current keeps the default 2000 laps whatever addTrack does.
    m->edited().kola = 44;
    m->addTrack(typed);
    QCOMPARE(m->current().kola, 2000);
    // An empty expected message means the add succeeded: no question, the buffer saved under the
    // trimmed name, and the buffer now showing that name.
    if (message.isEmpty()) {
        QVERIFY(m_prompt->asked.isEmpty());
        TrackSettings saved;
        TrackFile(trackIni()).load(typed, saved);
        QCOMPARE(saved.kola, 44);
        QCOMPARE(m->editedName(), typed.trimmed());
    } else {
        QCOMPARE(m_prompt->texts(), QStringList { message });
        QCOMPARE(m_prompt->captions(), QStringList { caption });
        // A refused add creates no track file.
        QVERIFY(!QFile::exists(trackIni()));
    }
    QCOMPARE(m->trackList(), list);
    QCOMPARE(TrackList::load(windowsIni()), list);
}

void TrackManagerTest::deleteTrack()
{
    // Section order and list order differ; the track shown after the delete follows the list, so
    // it is Hala.
    writeTracks("[Výchozí]\nkola=5\n[Hala]\nkola=6\n[Venku]\nkola=7\n");
    TrackList::save(windowsIni(), { "Hala", "Výchozí", "Venku" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Venku"));
    auto m = makeManager();
    m_prompt->answer(Prompt::Button::Yes);
    m->deleteTrack();

    // A warning question offering Yes and No, with No as the default button.
    QCOMPARE(m_prompt->asked.size(), 1);
    const Prompt::Request &r = m_prompt->asked.first();
    QCOMPARE(r.text, QStringLiteral("Opravdu chcete smazat nastavenou trať Venku?"));
    QCOMPARE(r.caption, QStringLiteral("Pozor"));
    QCOMPARE(r.icon, Prompt::Icon::Warning);
    QCOMPARE(r.buttons, Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No);
    QCOMPARE(r.defaultButton, Prompt::Button::No);

    // The first track of the list is shown, not necessarily the default one; the file and the
    // list change at once.
    QCOMPARE(m->editedName(), QStringLiteral("Hala"));
    QCOMPARE(m->edited().kola, 6);
    QCOMPARE(TrackList::load(windowsIni()), QStringList({ "Hala", "Výchozí" }));
    IniFile ini(trackIni());
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList({ "Výchozí", "Hala" }));
    // The current track follows at the commit.
    QCOMPARE(m->currentName(), QStringLiteral("Venku"));
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QCOMPARE(m->currentName(), QStringLiteral("Hala"));
    QCOMPARE(m->current().kola, 6);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Hala"));
}

void TrackManagerTest::deleteRefusedOrDeclined()
{
    writeTracks("[Výchozí]\nkola=5\n[Hala]\nkola=6\n");
    TrackList::save(windowsIni(), { "Výchozí", "Hala" });
    auto m = makeManager();
    // Right after loading the buffer shows Výchozí, which is refused with an error box before any
    // question.
    m->deleteTrack();
    QCOMPARE(m_prompt->texts(), QStringList { QStringLiteral("Výchozí trať nelze smazat") });
    QCOMPARE(m_prompt->captions(), QStringList { QStringLiteral("chyba") });

    m->chooseTrack(QStringLiteral("Hala"));
    m_prompt->clear();
    m->deleteTrack(); // the default answer is No
    QCOMPARE(m_prompt->asked.size(), 1);
    QCOMPARE(m->trackList(), QStringList({ "Výchozí", "Hala" }));
    QCOMPARE(m->editedName(), QStringLiteral("Hala"));
    IniFile ini(trackIni());
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), QStringList({ "Výchozí", "Hala" }));
}

void TrackManagerTest::deleteKeepsSectionSharedByCase()
{
    // One section serves two list entries differing only in case; deleting HALA drops that entry
    // but Hala still reads kola=6, so the section survives.
    writeTracks("[Hala]\nkola=6\n");
    TrackList::save(windowsIni(), { "Hala", "HALA" });
    TrackList::setCurrentName(programIni(), QStringLiteral("HALA"));
    auto m = makeManager();
    m_prompt->answer(Prompt::Button::Yes);
    m->deleteTrack();
    QCOMPARE(m->trackList(), QStringList { QStringLiteral("Hala") });
    QCOMPARE(m->edited().kola, 6);
}

void TrackManagerTest::clearDriverNames()
{
    // value1 and value99 fill names[0] and names[98].
    writeTracks("[Hala]\nvalue1=Eva\nvalue99=Petr\n");
    TrackList::save(windowsIni(), { "Hala" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Hala"));
    auto m = makeManager();
    // No keeps every name.
    m_prompt->answer(Prompt::Button::No);
    m->clearDriverNames();
    QCOMPARE(m->edited().names[98], QStringLiteral("Petr"));
    QCOMPARE(m_prompt->texts(),
        QStringList { "Opravdu chcete smazat všechny nastavené jezdce pro trať: Hala? Jedná se o nevratnou operaci!" });
    QCOMPARE(m_prompt->captions(), QStringList { "Smazat všechny jezdce ?" });

    m_prompt->answer(Prompt::Button::Yes);
    m->clearDriverNames();
    // Yes empties every slot, but only in the buffer.
    QCOMPARE(m->edited().names, TrackSettings().names);
    // A race still gets the names, and the file keeps them, until the commit.
    QCOMPARE(m->driverNamesForRace().first(), QStringLiteral("Eva"));
    QCOMPARE(TrackFile(trackIni()).driverNames(QStringLiteral("Hala")).first(), QStringLiteral("Eva"));
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QCOMPARE(m->driverNamesForRace(), QStringList(99, QString()));
    QCOMPARE(TrackFile(trackIni()).driverNames(QStringLiteral("Hala")).first(), QString());
}

void TrackManagerTest::editSession()
{
    writeTracks("[Hala]\nkola=6\n[Venku]\nkola=9\n");
    TrackList::save(windowsIni(), { "Hala", "Venku" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Hala"));
    auto m = makeManager();
    // What a race holds: the current track itself.
    const TrackSettings &raceView = m->current();
    const TrackSettings atStart = raceView;
    // Snapshot of the track file, to prove a cancelled session writes nothing.
    const QByteArray fileAtStart = [&] {
        QFile f(trackIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Storno: edits of the values and another track chosen never reach the current track.
    m->beginEdit();
    QVERIFY(!m->trackChanged());
    m->edited().kola = 7;
    QVERIFY(raceView == atStart);
    m->chooseTrack(QStringLiteral("Venku"));
    m->edited().kola = 10;
    QVERIFY(m->trackChanged());
    QVERIFY(raceView == atStart);
    m->cancelEdit();
    QVERIFY(raceView == atStart);
    QVERIFY(m->edited() == atStart);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Hala"));
    QFile f(trackIni());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), fileAtStart);

    // A new session starts from the current track, not from the dropped buffer.
    m->beginEdit();
    QCOMPARE(m->edited().kola, 6);

    // OK/Apply: a typed, unlisted name is listed, its values saved and made current.
    QVERIFY(!m->trackChanged());
    // The leading space is trimmed, so the list gains Nová.
    m->chooseTrack(QStringLiteral(" Nová"));
    m->edited().kola = 3;
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QCOMPARE(m->trackList(), QStringList({ "Hala", "Venku", "Nová" }));
    QCOMPARE(TrackList::load(windowsIni()), m->trackList());
    // raceView is a reference to current(), so it sees the commit without being fetched again.
    QCOMPARE(raceView.nazev, QStringLiteral("Nová"));
    QCOMPARE(raceView.kola, 3);
    TrackSettings saved;
    TrackFile(trackIni()).load(QStringLiteral("Nová"), saved);
    QCOMPARE(saved.kola, 3);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Nová"));
    // A second commit with nothing new leaves three entries: the name is not listed twice.
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QCOMPARE(m->trackList().size(), 3);
}

void TrackManagerTest::commitRefusedWhileARaceRuns()
{
    writeTracks("[Hala]\nkola=6\n[Venku]\nkola=9\n");
    TrackList::save(windowsIni(), { "Hala", "Venku" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Hala"));
    auto m = makeManager();
    const TrackSettings &raceView = m->current();
    m->beginEdit();
    m->chooseTrack(QStringLiteral("Venku"));
    m->edited().kola = 11;

    // While a race runs, commitEdit returns RaceRunning and leaves current, the remembered name
    // and the Venku section unchanged.
    m->setRaceRunning(true);
    QCOMPARE(m->commitEdit(), TrackManager::Commit::RaceRunning);
    QCOMPARE(raceView.nazev, QStringLiteral("Hala"));
    QCOMPARE(raceView.kola, 6);
    QCOMPARE(TrackList::currentName(programIni()), QStringLiteral("Hala"));
    TrackSettings stored;
    TrackFile(trackIni()).load(QStringLiteral("Venku"), stored);
    QCOMPARE(stored.kola, 9);

    // After the race the same buffer can be committed.
    m->setRaceRunning(false);
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QCOMPARE(raceView.nazev, QStringLiteral("Venku"));
    QCOMPARE(raceView.kola, 11);
}

void TrackManagerTest::commitThatCannotSaveKeepsTheCurrentTrack()
{
    // The track file's path is a folder: no save can succeed.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("lapora_trate.ini")));
    auto m = makeManager();
    const TrackSettings atStart = m->current();
    m->beginEdit();
    m->edited().kola = 12;
    QString error;
    // On SaveFailed the optional error text is filled in.
    QCOMPARE(m->commitEdit(&error), TrackManager::Commit::SaveFailed);
    QVERIFY(!error.isEmpty());
    QVERIFY(m->current() == atStart);
    // The page keeps the edit for another try.
    QCOMPARE(m->edited().kola, 12);
}

void TrackManagerTest::openingWithEmptyListAddsCurrent()
{
    auto m = makeManager();
    // current() is writable; this value is what beginEdit saves below.
    m->current().kola = 15;
    // With an empty list beginEdit lists and saves the current track as Výchozí, with no question
    // and no track change flagged.
    m->beginEdit();
    QCOMPARE(m->trackList(), QStringList { QStringLiteral("Výchozí") });
    TrackSettings saved;
    TrackFile(trackIni()).load(QStringLiteral("Výchozí"), saved);
    QCOMPARE(saved.kola, 15);
    QVERIFY(!m->trackChanged());
    QVERIFY(m_prompt->asked.isEmpty());
}

void TrackManagerTest::records()
{
    // rekord=41.12 is read as 41 s 120 ms, hundredths scaled to milliseconds; Venku has no record
    // and gives kMissingTime.
    writeTracks("[Hala]\nrekord=41.12\ncislo=3\njmeno=Eva\n[Venku]\n");
    TrackList::save(windowsIni(), { "Hala", "Venku" });
    TrackList::setCurrentName(programIni(), QStringLiteral("Hala"));
    auto m = makeManager();
    QString number, holder;
    QCOMPARE(m->readRecord(QStringLiteral("Hala"), &number, &holder), hms(0, 0, 41, 120));
    QCOMPARE(number, QStringLiteral("3"));
    QCOMPARE(holder, QStringLiteral("Eva"));
    QCOMPARE(m->readRecord(QStringLiteral("Venku")), kMissingTime);

    QSignalSpy changed(m.get(), &TrackManager::currentTrackChanged);
    // A record for the current track updates current at once, its text formatted as mm:ss.zzz, and
    // emits currentTrackChanged once.
    QVERIFY(m->writeRecord(QStringLiteral("Hala"), QStringLiteral("12"), hms(0, 0, 39, 7)));
    QCOMPARE(m->current().recordTime, hms(0, 0, 39, 7));
    QCOMPARE(m->current().recordText, QStringLiteral("00:39.007"));
    QCOMPARE(m->current().recordRaceNumber, QStringLiteral("12"));
    QCOMPARE(changed.size(), 1);
    // The buffer showing the same track shows the new record; its other edits stay.
    m->beginEdit();
    m->edited().kola = 44;
    // With a buffer showing the same track, only its record fields are replaced and the kola edit
    // stays.
    QVERIFY(m->writeRecord(QStringLiteral("Hala"), QStringLiteral("14"), hms(0, 0, 38, 0)));
    QCOMPARE(m->edited().recordText, QStringLiteral("00:38.000"));
    QCOMPARE(m->edited().recordRaceNumber, QStringLiteral("14"));
    QCOMPARE(m->edited().kola, 44);
    QCOMPARE(m->current().kola, 2000);
    m->cancelEdit();

    // A record for another track changes only that section; current keeps Hala's 38.000.
    QVERIFY(m->writeRecord(QStringLiteral("Venku"), QStringLiteral("13"), hms(0, 1, 0, 0)));
    QCOMPARE(m->current().recordTime, hms(0, 0, 38, 0));
    QCOMPARE(m->readRecord(QStringLiteral("Venku")), hms(0, 1, 0, 0));
    // A commit of the track page does not touch the record.
    m->beginEdit();
    QCOMPARE(m->commitEdit(), TrackManager::Commit::Done);
    QCOMPARE(m->readRecord(QStringLiteral("Hala")), hms(0, 0, 38, 0));
}

void TrackManagerTest::lapsCheck_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("message");
    QTest::newRow("inside") << 25 << 25 << false;
    QTest::newRow("lowest") << 1 << 1 << false;
    QTest::newRow("highest") << 2000 << 2000 << false;
    // Values outside 1 to 2000 are moved to the nearer end with a message; the ends themselves
    // pass.
    QTest::newRow("zero") << 0 << 1 << true;
    QTest::newRow("above") << 2500 << 2000 << true;
}

void TrackManagerTest::lapsCheck()
{
    QFETCH(int, typed);
    QFETCH(int, kept);
    QFETCH(bool, message);
    int laps = typed;
    // checkLaps corrects laps in place and returns true only when it had to correct and warn.
    QCOMPARE(TrackManager::checkLaps(laps), message);
    QCOMPARE(laps, kept);
    QCOMPARE(m_prompt->texts(), message ? QStringList { "Hodnota musí být v rozsahu 1-2000" } : QStringList());
    if (message)
        QCOMPARE(m_prompt->captions(), QStringList { "Neplatná hodnota" });
}

void TrackManagerTest::durationCheck_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("changed");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<bool>("message");

    QTest::newRow("non-zero stays") << 0 << 0 << 1 << int(TrackManager::DurationField::Seconds) << qint64(hms(0, 0, 1))
                                    << false;
    // An all-zero duration is replaced by one unit of the field just edited: 10 s for seconds, 1
    // min for minutes, 1 h for hours.
    QTest::newRow("seconds to zero gives 0:00:10")
        << 0 << 0 << 0 << int(TrackManager::DurationField::Seconds) << qint64(hms(0, 0, 10)) << true;
    QTest::newRow("minutes to zero gives 0:01:00")
        << 0 << 0 << 0 << int(TrackManager::DurationField::Minutes) << qint64(hms(0, 1, 0)) << true;
    QTest::newRow("hours to zero gives 1:00:00")
        << 0 << 0 << 0 << int(TrackManager::DurationField::Hours) << qint64(hms(1, 0, 0)) << true;
}

void TrackManagerTest::durationCheck()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, changed);
    QFETCH(qint64, result);
    QFETCH(bool, message);
    // checkDuration corrects the three fields in place, so hms over them gives the result.
    QCOMPARE(TrackManager::checkDuration(hours, minutes, seconds, TrackManager::DurationField(changed)), message);
    QCOMPARE(hms(hours, minutes, seconds), result);
    QCOMPARE(m_prompt->texts(), message ? QStringList { "Nelze zadat 00:00:00 interval!!" } : QStringList());
    if (message)
        QCOMPARE(m_prompt->captions(), QStringList { "POZOR" });
}

void TrackManagerTest::duplicateDriverNames()
{
    auto m = makeManager();
    TrackSettings &t = m->edited();
    t.names[0] = QStringLiteral("Eva");
    // names is zero-based while checkDriverName takes the one-based slot, so slot 1 checks
    // names[0].
    QVERIFY(!m->checkDriverName(1));
    t.names[4] = QStringLiteral("Eva ");
    QVERIFY(!m->checkDriverName(5)); // equal only after trimming: not the same name
    t.names[5] = QStringLiteral("eva");
    // A name in other letter case is not a duplicate.
    QVERIFY(!m->checkDriverName(6));
    t.names[9] = QString();
    t.names[10] = QString();
    QVERIFY(!m->checkDriverName(10)); // two empty names are fine
    QVERIFY(!m->checkDriverName(11));
    t.names[10] = QStringLiteral("   ");
    t.names[11] = QStringLiteral("   ");
    // Two names of spaces are not duplicates either.
    QVERIFY(!m->checkDriverName(12));
    QVERIFY(m_prompt->asked.isEmpty());

    t.names[98] = QStringLiteral("Eva");
    // Slot 99 repeats slot 1 exactly: the later slot is emptied, the earlier keeps its name, and a
    // warning is shown.
    QVERIFY(m->checkDriverName(99));
    QCOMPARE(t.names[98], QString());
    QCOMPARE(t.names[0], QStringLiteral("Eva"));
    QCOMPARE(m_prompt->texts(), QStringList { "Nelze zadat dvě stejné jména!" });
    QCOMPARE(m_prompt->captions(), QStringList { "Duplicitní záznam" });
}

void TrackManagerTest::priorityHelp()
{
    // A static call needing no manager; the prompt still records it.
    TrackManager::showPriorityHelp();
    QCOMPARE(m_prompt->captions(), QStringList { "Informace" });
    QVERIFY(m_prompt->texts().first().startsWith("Zatržením tohoto papametru nastavíte"));
    QVERIFY(m_prompt->texts().first().endsWith("například pro stálé zákazníky atd."));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication only, so no widgets are available to these tests.
QTEST_GUILESS_MAIN(TrackManagerTest)
#include "tst_trackmanager.moc"
