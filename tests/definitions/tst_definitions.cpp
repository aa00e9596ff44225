/*
 * Tests driver definitions, which are names stored per race number, kart and day in the archive's
 * definice table through DefinitionStore. It also tests DriverDefinitions, which offers the coming
 * race numbers and edits, swaps, copies, pastes and fills names into a running race.
 * DefinitionsFixture ties both to a RaceFixture engine and a temporary archive. The prompt's
 * answer is set before a call, and the asked texts, captions and default buttons are checked
 * afterwards. Pure helpers for the plural word, clipboard parsing and kart-box keys are tested
 * alone with data tables.
 */
#include "common/clock.h"
#include "definitions/definitionstexts.h"
#include "definitions/definitionstore.h"
#include "definitions/driverdefinitions.h"
#include "definitions/nameclipboard.h"
#include "store/racearchive.h"
#include "support/racefixture.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;
using Button = Prompt::Button;

// A race engine with recording collaborators, an archive database with the definitions table in
// a folder of its own, and the definitions window's logic on top.
struct DefinitionsFixture {
    RaceFixture race;
    QTemporaryDir dir;
    // dir is declared before archive, and members are built in declaration order, so the folder
    // exists when the archive is built. Each fixture gets a database of its own that is deleted
    // with dir.
    RaceArchive archive { dir.path() + QStringLiteral("/data2") };
    // Built in the constructor only once the archive is open and the table exists.
    std::unique_ptr<DefinitionStore> store;
    NameClipboard clipboard;
    // Declared last, so it is destroyed before the store, engine, services, track and clipboard it
    // was given.
    std::unique_ptr<DriverDefinitions> defs;

    DefinitionsFixture()
    {
        QString error;
        // Any failure stops the whole run, since every test here needs the table.
        if (!archive.open(&error) || !archive.createDefinitionsTable(&error))
            qFatal("definitions fixture: %s", qPrintable(error));
        store = std::make_unique<DefinitionStore>(archive.database());
        defs = std::make_unique<DriverDefinitions>(*store, *race.engine, race.services, race.track, clipboard);
    }

    // The day comes from the fixture's race clock, not from the real system date.
    DateTimeMs today() const { return dateOnly(race.clock.now()); }
    DateTimeMs yesterday() const { return today() - kMsPerDay; }

    // A day of 0 stands for today.
    void define(int raceNumber, int kart, const QString &name, DateTimeMs day = 0)
    {
        if (!store->setDefinition(raceNumber, kart, name, day ? day : today()))
            qFatal("define failed");
    }
    // "kart=name" of each definition of the race, in kart order.
    QStringList defined(int raceNumber)
    {
        QList<DefinitionRow> rows;
        if (!store->loadRows(raceNumber, today(), &rows))
            qFatal("rows failed");
        QStringList out;
        for (const DefinitionRow &row : rows)
            out.append(QString::number(row.kart) + u'=' + row.name);
        return out;
    }
    // Counts every row of every race and day.
    int rowCount() { return archive.database().scalar(QStringLiteral("SELECT COUNT(*) FROM definice")).toInt(); }

    // A race with one kart driving two laps, ended and stored.
    void runRace()
    {
        race.engine->startButton();
        race.addLap(1, 0, 5000);
        race.addLap(1, 1, 30000);
        race.engine->stopButton();
        // Stopping starts a cool-down, so up to 120 cool-down ticks are given until RaceRunning
        // clears, and the test run stops if it never does.
        for (int i = 0; i < 120 && race.engine->state().RaceRunning; ++i)
            race.tickCoolDown(1);
        if (race.engine->state().RaceRunning)
            qFatal("race did not end");
    }
    QStringList names() const
    {
        QStringList out;
        // Karts run from 1 to kMaxKart, so names().at(0) is kart 1.
        for (int k = 1; k <= RaceData::kMaxKart; ++k)
            out.append(race.engine->data().DriverName[k]);
        return out;
    }
};

class DefinitionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameCountWord_data();
    void nameCountWord();
    void clipboardEntries_data();
    void clipboardEntries();
    void kartBoxKey_data();
    void kartBoxKey();

    void storeKeepsOneRowPerKartAndNamesAsTyped();
    void storeWorksOnTheGivenDayOnly();
    void swap_data();
    void swap();
    void swapFailureMovesNothing();

    void comingRaces_data();
    void comingRaces();
    void selectionFollowsRaceNumber_data();
    void selectionFollowsRaceNumber();
    void nameEntry_data();
    void nameEntry();
    void swapCommand();
    void deleteWholeRace();
    void loadFromTrack();
    void fillRunningRace_data();
    void fillRunningRace();
    void fillRunningRaceRefusedWithoutRace();
    void copyAndPaste_data();
    void copyAndPaste();
    void pasteEmptyClipboard();
};

// 1 gives the singular and 2 to 4 the few form. 0 and 5 upward give the many form, and 22 shows
// that the whole number decides, not its last digit.
void DefinitionsTest::nameCountWord_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("word");
    QTest::newRow("0") << 0 << "jmen";
    QTest::newRow("1") << 1 << "jméno";
    QTest::newRow("2") << 2 << "jména";
    QTest::newRow("4") << 4 << "jména";
    QTest::newRow("5") << 5 << "jmen";
    QTest::newRow("22") << 22 << "jmen";
    QTest::newRow("99") << 99 << "jmen";
}

void DefinitionsTest::nameCountWord()
{
    QFETCH(int, n);
    QFETCH(QString, word);
    QCOMPARE(DefinitionsTexts::nameCountWord(n), word);
}

void DefinitionsTest::clipboardEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("kart1");
    QTest::addColumn<QString>("kart2");
    QTest::addColumn<QString>("kart99");

    // One comma after "Eva", 97 empty entries and one after "Zdeněk": 1 + 97 + 1 = 99 commas,
    // putting "Zdeněk" at kart 99.
    const QString full = QStringLiteral("Eva,") + QString(97, u',') + QStringLiteral("Zdeněk,");
    QTest::newRow("a stored race's text of 99 commas") << full << 2 << "Eva"
                                                       << ""
                                                       << "Zdeněk";
    QTest::newRow("fewer commas fill as many karts") << "Eva,Petr," << 2 << "Eva"
                                                     << "Petr"
                                                     << "";
    // An entry counts only when a comma ends it, so the trailing "Petr" is dropped.
    QTest::newRow("text after the last comma is not used") << "Eva,Petr" << 1 << "Eva"
                                                           << ""
                                                           << "";
    QTest::newRow("no comma at all") << "Eva" << 0 << ""
                                     << ""
                                     << "";
    QTest::newRow("entries beyond 99 are ignored") << full + QStringLiteral("Navíc,") << 2 << "Eva"
                                                   << ""
                                                   << "Zdeněk";
    QTest::newRow("odd characters stay") << "O'Neil \"Bob\" 100%," << 1 << "O'Neil \"Bob\" 100%"
                                         << ""
                                         << "";
}

void DefinitionsTest::clipboardEntries()
{
    QFETCH(QString, text);
    QFETCH(int, filled);
    QFETCH(QString, kart1);
    QFETCH(QString, kart2);
    QFETCH(QString, kart99);
    const QStringList entries = NameClipboard::entries(text);
    // Every row gives exactly 99 entries, with empty ones where no name was given.
    QCOMPARE(entries.size(), 99);
    QCOMPARE(int(std::count_if(entries.begin(), entries.end(), [](const QString &e) { return !e.isEmpty(); })), filled);
    QCOMPARE(entries.at(0), kart1);
    QCOMPARE(entries.at(1), kart2);
    QCOMPARE(entries.at(98), kart99);
}

// Digits and backspace are accepted, other keys are swallowed, and Enter acts only when the box
// holds a non-blank number. In a box holding "0" or "00", every key shown clears it.
void DefinitionsTest::kartBoxKey_data()
{
    using Kind = DriverDefinitions::KeyKind;
    using Action = DriverDefinitions::KeyAction;
    QTest::addColumn<QString>("before");
    QTest::addColumn<Kind>("key");
    QTest::addColumn<Action>("action");
    QTest::newRow("digit") << "" << Kind::Digit << Action::Accept;
    QTest::newRow("second digit") << "1" << Kind::Digit << Action::Accept;
    QTest::newRow("backspace") << "12" << Kind::Backspace << Action::Accept;
    QTest::newRow("letter") << "1" << Kind::Other << Action::Swallow;
    QTest::newRow("enter with a number") << "12" << Kind::Enter << Action::Enter;
    QTest::newRow("enter in an empty box") << "" << Kind::Enter << Action::Swallow;
    QTest::newRow("enter in a blank box") << " " << Kind::Enter << Action::Swallow;
    QTest::newRow("digit after 0") << "0" << Kind::Digit << Action::Clear;
    QTest::newRow("enter after 0") << "0" << Kind::Enter << Action::Clear;
    QTest::newRow("enter after 00") << "00" << Kind::Enter << Action::Clear;
    QTest::newRow("backspace after 00") << "00" << Kind::Backspace << Action::Clear;
}

void DefinitionsTest::kartBoxKey()
{
    QFETCH(QString, before);
    QFETCH(DriverDefinitions::KeyKind, key);
    QFETCH(DriverDefinitions::KeyAction, action);
    QCOMPARE(DriverDefinitions::kartBoxKey(before, key), action);
}

void DefinitionsTest::storeKeepsOneRowPerKartAndNamesAsTyped()
{
    DefinitionsFixture f;
    // Quotes, a percent sign and a semicolon must come back unchanged through store and query.
    const QString odd = QStringLiteral("O'Neil \"Bob\" 100%; DROP");
    f.define(2, 7, QStringLiteral("Eva"));
    // Defining kart 7 again replaces its name, so there are two rows in all, not three.
    f.define(2, 7, odd);
    f.define(2, 3, QStringLiteral("Petr"));
    QCOMPARE(f.rowCount(), 2);
    QCOMPARE(f.defined(2), QStringList({ "3=Petr", "7=" + odd }));
    QCOMPARE(f.store->definedName(2, 7, f.today()), odd);
    QCOMPARE(f.store->countDefinitions(2, f.today()), 2);

    // The values every definition carries.
    QSqlQuery q(f.archive.database().database());
    // The default values of a new row: address 0, empty country and note, "Ano" in the active
    // column and "Ne" in the used column. The date column holds the fixture day as year-month-day
    // text.
    QVERIFY(q.exec(QStringLiteral("SELECT Datum, Adresa, Country, Aktivni, Pouzita, Poznamka FROM definice "
                                  "WHERE Kara = 7")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2026-05-14"));
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toString(), QString());
    QCOMPARE(q.value(3).toString(), QStringLiteral("Ano"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("Ne"));
    QCOMPARE(q.value(5).toString(), QString());

    // A found definition has a row id above 0, and a missing one gives 0.
    const qint64 row = f.store->findDefinition(2, 3, f.today());
    QVERIFY(row > 0);
    QVERIFY(f.store->deleteDefinitionRow(row));
    QCOMPARE(f.store->findDefinition(2, 3, f.today()), qint64(0));
    QVERIFY(f.store->deleteDefinition(2, 7, f.today()));
    QCOMPARE(f.rowCount(), 0);
}

void DefinitionsTest::storeWorksOnTheGivenDayOnly()
{
    DefinitionsFixture f;
    // Yesterday's rows share race 2 but must not show up today.
    f.define(2, 1, QStringLiteral("Včera"), f.yesterday());
    f.define(2, 5, QStringLiteral("Včera5"), f.yesterday());
    f.define(2, 1, QStringLiteral("Dnes"));
    f.define(2, 99, QStringLiteral("Poslední"));
    // A row of a kart the program does not know (written by hand) is skipped.
    QVERIFY(f.archive.database().exec(
        QStringLiteral("INSERT INTO definice (Datum, Posloupnost, Kara, Jmeno) VALUES ('2026-05-14', 2, 0, 'Nula')")));

    QStringList names;
    QVERIFY(f.store->loadDefinedNames(2, f.today(), &names));
    // The list has 99 entries indexed by kart minus one. Kart 5 is defined only yesterday, so
    // entry 4 is empty.
    QCOMPARE(names.size(), 99);
    QCOMPARE(names.at(0), QStringLiteral("Dnes"));
    QCOMPARE(names.at(4), QString());
    QCOMPARE(names.at(98), QStringLiteral("Poslední"));
    QCOMPARE(f.store->definedName(2, 5, f.today()), QString());
    QCOMPARE(f.store->countDefinitions(2, f.yesterday()), 2);

    // Only today's rows of race 2 are deleted, and yesterday's two stay.
    QVERIFY(f.store->deleteRaceDefinitions(2, f.today()));
    QCOMPARE(f.store->countDefinitions(2, f.today()), 0);
    QCOMPARE(f.store->countDefinitions(2, f.yesterday()), 2);
    QVERIFY(f.store->loadDefinedNames(2, f.today(), &names));
    QCOMPARE(names, QStringList(99));
}

void DefinitionsTest::swap_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("both defined") << QStringList({ "1=Eva", "4=Jan" }) << QStringList({ "2=Petr" });
    QTest::newRow("next race empty: the names move") << QStringList({ "1=Eva", "4=Jan" }) << QStringList();
    QTest::newRow("this race empty") << QStringList() << QStringList({ "2=Petr" });
}

void DefinitionsTest::swap()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    DefinitionsFixture f;
    auto fill = [&](int race, const QStringList &entries) {
        for (const QString &e : entries)
            f.define(race, e.section(u'=', 0, 0).toInt(), e.section(u'=', 1));
    };
    fill(3, first);
    fill(4, second);
    // A row of race 4 from yesterday must stay where it is, since the swap works on one day only.
    f.define(4, 9, QStringLiteral("Včera"), f.yesterday());
    QVERIFY(f.store->swapDefinitions(3, 4, f.today()));
    QCOMPARE(f.defined(3), second);
    QCOMPARE(f.defined(4), first);
    QCOMPARE(f.store->countDefinitions(4, f.yesterday()), 1);
    // The swap renumbers rows in steps through kParkingRace, and no row may be left under that
    // number.
    QCOMPARE(f.store->countDefinitions(DefinitionStore::kParkingRace, f.today()), 0);
}

void DefinitionsTest::swapFailureMovesNothing()
{
    DefinitionsFixture f;
    f.define(3, 1, QStringLiteral("Eva"));
    f.define(4, 2, QStringLiteral("Petr"));
    // The database refuses the second step (race 3 taking number 4).
    QVERIFY(f.archive.database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON definice WHEN "
                                                     "NEW.Posloupnost = 4 BEGIN SELECT RAISE(ABORT, 'disk'); END")));
    QString error;
    QVERIFY(!f.store->swapDefinitions(3, 4, f.today(), &error));
    QVERIFY(error.contains(QStringLiteral("disk")));
    QCOMPARE(f.defined(3), QStringList({ "1=Eva" }));
    QCOMPARE(f.defined(4), QStringList({ "2=Petr" }));
    QCOMPARE(f.store->countDefinitions(DefinitionStore::kParkingRace, f.today()), 0);
}

void DefinitionsTest::comingRaces_data()
{
    // storedToday is the count of races the services report stored today. The first offered race
    // is that count plus one, and one more while a race runs: 3 stored and one running gives 5.
    QTest::addColumn<int>("storedToday");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("status");
    QTest::newRow("first race of the day") << 0 << false << 1 << "Neběží žádný závod.       Přístí závod číslo: 1";
    QTest::newRow("after three races") << 3 << false << 4 << "Neběží žádný závod.       Přístí závod číslo: 4";
    QTest::newRow("during race 4") << 3 << true << 5 << "Beží závod číslo: 4       Přístí závod číslo: 5";
}

void DefinitionsTest::comingRaces()
{
    QFETCH(int, storedToday);
    QFETCH(bool, running);
    QFETCH(int, first);
    QFETCH(QString, status);
    DefinitionsFixture f;
    f.race.services.storedPerDay[dayNumber(f.today())] = storedToday;
    if (running)
        f.race.engine->startButton();
    f.defs->windowShown();
    // Five consecutive race numbers are offered.
    const std::array<int, 5> expected { first, first + 1, first + 2, first + 3, first + 4 };
    QCOMPARE(f.defs->comingRaces(), expected);
    QCOMPARE(f.defs->definitionRace(), first);
    QCOMPARE(f.defs->selectedIndex(), 0);
    QCOMPARE(f.defs->definitionKart(), 1);
    QCOMPARE(f.defs->statusText(), status);
    QCOMPARE(f.defs->statusRunning(), running);
}

// The selection follows the race number, not the list position. When the offered numbers shift up
// by one, the index drops by one. If the chosen race is no longer offered, index 0 is selected.
void DefinitionsTest::selectionFollowsRaceNumber_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("afterStart");
    QTest::addColumn<int>("afterEnd");
    // Races 1..5 offered; race 1 starts (2..6 offered), then ends and is stored (still 2..6).
    QTest::newRow("race 3 stays selected") << 2 << 1 << 1;
    QTest::newRow("race 5 stays selected") << 4 << 3 << 3;
    QTest::newRow("race 1 is no longer offered") << 0 << 0 << 0;
}

void DefinitionsTest::selectionFollowsRaceNumber()
{
    QFETCH(int, index);
    QFETCH(int, afterStart);
    QFETCH(int, afterEnd);
    DefinitionsFixture f;
    f.defs->windowShown();
    f.defs->selectRace(index);
    const int chosen = f.defs->definitionRace();

    f.race.engine->startButton();
    QCOMPARE(f.defs->comingRaces()[0], 1); // nothing changes before the watch timer runs
    f.defs->onWatchTimer();
    QCOMPARE(f.defs->comingRaces()[0], 2);
    QCOMPARE(f.defs->selectedIndex(), afterStart);
    // With index 0, race 1 is no longer offered, so the definition race becomes race 2. Otherwise
    // the chosen race is kept.
    QCOMPARE(f.defs->definitionRace(), afterStart == 0 && index == 0 ? 2 : chosen);

    f.race.addLap(1, 0, 5000);
    f.race.addLap(1, 1, 30000);
    f.race.engine->stopButton();
    for (int i = 0; i < 120 && f.race.engine->state().RaceRunning; ++i)
        f.race.tickCoolDown(1);
    QVERIFY(!f.race.engine->state().RaceRunning);
    f.defs->onWatchTimer();
    // Race 1 was counted as running and is now counted as stored, so the first offered number is
    // still 2 and the index does not move.
    QCOMPARE(f.defs->comingRaces()[0], 2);
    QCOMPARE(f.defs->selectedIndex(), afterEnd);
}

// Before each row, race 1 holds kart 7's name.
void DefinitionsTest::nameEntry_data()
{
    QTest::addColumn<QString>("kartText"); // typed into the kart box first; empty: no kart chosen
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("prompts");

    QTest::newRow("before any kart: kart 1") << ""
                                             << "Eva" << true << QStringList({ "1=Eva", "7=Jan" }) << 0;
    QTest::newRow("kart 12") << "12"
                             << "Petr" << true << QStringList({ "7=Jan", "12=Petr" }) << 0;
    QTest::newRow("kart 7 renamed") << "7"
                                    << "Honza" << true << QStringList({ "7=Honza" }) << 0;
    QTest::newRow("name stored as typed") << "3"
                                          << "  Iva " << true << QStringList({ "3=  Iva ", "7=Jan" }) << 0;
    // A blank or empty name deletes the kart's definition, while a non-blank name is stored with
    // its spaces.
    QTest::newRow("blank deletes") << "7"
                                   << "   " << true << QStringList() << 0;
    QTest::newRow("empty deletes") << "7"
                                   << "" << true << QStringList() << 0;
    // A name with a comma is refused with one prompt and nothing is stored.
    QTest::newRow("comma refused") << "5"
                                   << "Novák, Jan" << false << QStringList({ "7=Jan" }) << 1;
}

void DefinitionsTest::nameEntry()
{
    QFETCH(QString, kartText);
    QFETCH(QString, name);
    QFETCH(bool, stored);
    QFETCH(QStringList, after);
    QFETCH(int, prompts);
    DefinitionsFixture f;
    f.define(1, 7, QStringLiteral("Jan"));
    f.defs->windowShown();
    QString shown;
    if (!kartText.isEmpty()) {
        // chooseKart passes the kart's current name back through shown, and only kart 7 has one.
        QVERIFY(f.defs->chooseKart(kartText.toInt(), &shown));
        QCOMPARE(shown, kartText == QLatin1String("7") ? QStringLiteral("Jan") : QString());
    }
    QCOMPARE(f.defs->storeName(name), stored);
    QCOMPARE(f.defined(1), after);
    QCOMPARE(f.race.prompt.asked.size(), prompts);
    if (prompts)
        QCOMPARE(f.race.prompt.captions().first(), QStringLiteral("Neplatné jméno jezdce"));
    // The window's rows are refreshed to match the store.
    QCOMPARE(f.defs->rows().size(), after.size());
}

void DefinitionsTest::swapCommand()
{
    DefinitionsFixture f;
    f.define(1, 2, QStringLiteral("Eva"));
    f.define(5, 2, QStringLiteral("Pátý"));
    f.defs->windowShown();
    QVERIFY(f.defs->swapEnabled());

    // Answering No leaves race 1 as it was.
    f.race.prompt.answer(Button::No);
    f.defs->swapWithNext();
    QCOMPARE(f.defined(1), QStringList({ "2=Eva" }));

    f.race.prompt.answer(Button::Yes);
    f.defs->swapWithNext();
    QCOMPARE(f.race.prompt.texts().last(), QStringLiteral("Záměna definic byla dokončena."));
    // The question names both race numbers and goes on past a carriage return.
    QVERIFY(f.race.prompt.texts().at(1).startsWith(
        QStringLiteral("Tato fuknce zamění navzájem všechna jména a definované káry ve zvoleném závodě číslo :1 s "
                       "dalším závodem v pořadí, tedy číslem: 2\r")));
    // After the swap race 1 is empty, so swap and copy are switched off for it.
    QCOMPARE(f.defined(1), QStringList());
    QCOMPARE(f.defined(2), QStringList({ "2=Eva" }));
    QVERIFY(f.defs->rows().isEmpty());
    QVERIFY(!f.defs->swapEnabled());
    QVERIFY(!f.defs->copyEnabled());

    // The fifth race offered has rows but no swap.
    f.defs->selectRace(4);
    QCOMPARE(f.defs->rows().size(), 1);
    QVERIFY(f.defs->deleteRaceEnabled());
    QVERIFY(!f.defs->swapEnabled());
}

void DefinitionsTest::deleteWholeRace()
{
    DefinitionsFixture f;
    f.define(1, 2, QStringLiteral("Eva"));
    f.define(1, 3, QStringLiteral("Jan"));
    f.define(2, 3, QStringLiteral("Druhý"));
    f.defs->windowShown();
    // Kart 3 is chosen first, to show that the kart resets to 1 after the delete.
    f.defs->setKart(3);
    f.race.prompt.answer(Button::No);
    QVERIFY(!f.defs->deleteWholeRace());
    QCOMPARE(f.defined(1).size(), 2);
    // The delete question defaults to No.
    QCOMPARE(f.race.prompt.asked.first().defaultButton, Button::No);
    QCOMPARE(f.race.prompt.texts().first(),
        QStringLiteral("Opravdu chcete smazat všechny nastavené jména pro budoucí závod číslo: 1 ?"));
    f.race.prompt.answer(Button::Yes);
    QVERIFY(f.defs->deleteWholeRace());
    QCOMPARE(f.defined(1), QStringList());
    QCOMPARE(f.defined(2), QStringList({ "3=Druhý" }));
    QCOMPARE(f.defs->definitionKart(), 1);
}

void DefinitionsTest::loadFromTrack()
{
    DefinitionsFixture f;
    // Index 0 of the track's names is kart 1, so these are karts 1, 3 and 99.
    f.race.track.names[0] = QStringLiteral("Eva");
    f.race.track.names[2] = QStringLiteral("Jan");
    f.race.track.names[98] = QStringLiteral("Zdeněk");
    f.define(1, 2, QStringLiteral("Starý"));
    f.define(2, 2, QStringLiteral("Jiný závod"));
    f.defs->windowShown();

    f.race.prompt.answer(Button::No);
    QVERIFY(!f.defs->loadFromTrack());
    QCOMPARE(f.defined(1), QStringList({ "2=Starý" }));

    f.race.prompt.answer(Button::Yes);
    // With Yes, race 1's rows are replaced wholesale, so the old kart 2 goes. Race 2 is left
    // untouched.
    QVERIFY(f.defs->loadFromTrack());
    QCOMPARE(f.defined(1), QStringList({ "1=Eva", "3=Jan", "99=Zdeněk" }));
    QCOMPARE(f.defined(2), QStringList({ "2=Jiný závod" }));
    QCOMPARE(f.race.prompt.texts().last(), QStringLiteral("Bylo načteno: 3 jména"));
    // The second prompt names the fixture track, "Okruh".
    QCOMPARE(f.race.prompt.texts().at(1),
        QStringLiteral("Tato fuknce smaže všechny nastavené jména pro příští závod číslo: 1 a nahradí je jmény, které "
                       "jsou definovány na aktuálně zvolené traťi: Okruh\rChcete pokračovat ?"));
}

// Yes fills only karts that have no name in the running race, No writes every defined name over
// the running ones, and Cancel changes nothing. The backup count shows whether the running names
// were changed.
void DefinitionsTest::fillRunningRace_data()
{
    QTest::addColumn<Button>("answer");
    QTest::addColumn<QString>("kart1");
    QTest::addColumn<QString>("kart2");
    QTest::addColumn<QString>("kart3");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("backups");
    // Running race: kart 1 "Běží1", kart 3 "Běží3". Definitions: 1 "Def1", 2 "Def2".
    QTest::newRow("Yes: only the missing") << Button::Yes << "Běží1"
                                           << "Def2"
                                           << "Běží3"
                                           << "Bylo doplněno: 1 jméno" << 1;
    QTest::newRow("No: every defined kart") << Button::No << "Def1"
                                            << "Def2"
                                            << "Běží3"
                                            << "Bylo doplněno, nebo nahrazeno: 2 jména" << 1;
    QTest::newRow("Cancel: nothing") << Button::Cancel << "Běží1"
                                     << ""
                                     << "Běží3"
                                     << "" << 0;
}

void DefinitionsTest::fillRunningRace()
{
    QFETCH(Button, answer);
    QFETCH(QString, kart1);
    QFETCH(QString, kart2);
    QFETCH(QString, kart3);
    QFETCH(QString, message);
    QFETCH(int, backups);
    DefinitionsFixture f;
    // With this set, each change to the running names is expected to call backupDriverNames once.
    f.race.track.ch_run_backup = true;
    f.race.engine->startButton();
    QStringList running(99);
    running[0] = QStringLiteral("Běží1");
    running[2] = QStringLiteral("Běží3");
    QVERIFY(f.race.engine->setDriverNames(running));
    // Cleared so that only the backups made by fillRunningRace are counted.
    f.race.services.calls.clear();

    f.define(3, 1, QStringLiteral("Def1"));
    f.define(3, 2, QStringLiteral("Def2"));
    f.defs->windowShown();
    // With race 1 running, races 2 to 6 are offered, so index 1 is race 3.
    f.defs->selectRace(1);
    QCOMPARE(f.defs->definitionRace(), 3);
    QSignalSpy rebuilt(f.defs.get(), &DriverDefinitions::runningRaceNamesChanged);

    f.race.prompt.answer(answer);
    f.defs->fillRunningRace();
    const QList<Prompt::Request> asked = f.race.prompt.asked;
    // The fill question defaults to Yes, unlike paste, which defaults to No.
    QCOMPARE(asked.first().defaultButton, Button::Yes);
    QVERIFY(asked.first().text.startsWith(
        QStringLiteral("Tato fuknce doplní, nebo zcela nahradí jména závodníků v právě běžícím závodě číslo: 1 a "
                       "vloží do něj jména definované v aktuální zvolené definice pro závod číslo: 3 Chcete jména "
                       "doplnit ?\r")));
    QCOMPARE(f.names().at(0), kart1);
    QCOMPARE(f.names().at(1), kart2);
    QCOMPARE(f.names().at(2), kart3);
    QCOMPARE(f.race.services.calls.count(QStringLiteral("backupDriverNames")), backups);
    // One runningRaceNamesChanged signal comes with each backup.
    QCOMPARE(rebuilt.size(), backups);
    if (message.isEmpty())
        QCOMPARE(asked.size(), 1);
    else
        QCOMPARE(asked.last().text, message);
}

// Without a running race, a single message is shown and the engine's names stay empty.
void DefinitionsTest::fillRunningRaceRefusedWithoutRace()
{
    DefinitionsFixture f;
    f.define(1, 1, QStringLiteral("Def1"));
    f.defs->windowShown();
    f.defs->fillRunningRace();
    QCOMPARE(f.race.prompt.texts(), QStringList({ "Tuto funkci nelze použít pokud neběží žádný závod!" }));
    QCOMPARE(f.names().at(0), QString());
}

void DefinitionsTest::copyAndPaste_data()
{
    QTest::addColumn<Button>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("message");
    // Race 1 holds 1 Eva, 2 Jan, 3 Iva and is copied; race 2 holds 2 "Druhý", 5 "Pět".
    QTest::newRow("Yes: only karts without a definition")
        << Button::Yes << QStringList({ "1=Eva", "2=Druhý", "3=Iva", "5=Pět" })
        << "Bylo doplněno: 2 jména z celkového počtu 3 jména, které obsahovala schránka.";
    QTest::newRow("No: every kart of the clipboard")
        << Button::No << QStringList({ "1=Eva", "2=Jan", "3=Iva", "5=Pět" })
        << "Bylo doplněno, nebo nahrazeno: 3 jména.";
    QTest::newRow("Cancel") << Button::Cancel << QStringList({ "2=Druhý", "5=Pět" }) << "";
}

void DefinitionsTest::copyAndPaste()
{
    QFETCH(Button, answer);
    QFETCH(QStringList, after);
    QFETCH(QString, message);
    DefinitionsFixture f;
    f.define(1, 1, QStringLiteral("Eva"));
    f.define(1, 2, QStringLiteral("Jan"));
    f.define(1, 3, QStringLiteral("Iva"));
    // Yesterday's kart 4 must not be copied.
    f.define(1, 4, QStringLiteral("Včera"), f.yesterday());
    f.define(2, 2, QStringLiteral("Druhý"));
    f.define(2, 5, QStringLiteral("Pět"));
    f.defs->windowShown();
    // Paste stays off until the clipboard holds names.
    QVERIFY(!f.defs->pasteEnabled());
    f.defs->copyToClipboard();
    QCOMPARE(f.race.prompt.texts().last(), QStringLiteral("Do schránky bylo zkopírováno celkem: 3 jména."));
    // One entry per kart, each ended by a comma: three names plus 96 empty entries make 99 commas.
    QCOMPARE(f.clipboard.text(), QStringLiteral("Eva,Jan,Iva,") + QString(96, u','));
    QVERIFY(f.defs->pasteEnabled());

    // Index 1 is race 2, which already holds karts 2 and 5.
    f.defs->selectRace(1);
    f.race.prompt.clear();
    f.race.prompt.answer(answer);
    f.defs->pasteFromClipboard();
    QCOMPARE(f.race.prompt.asked.first().defaultButton, Button::No);
    QCOMPARE(f.defined(2), after);
    QCOMPARE(f.defs->rows().size(), after.size());
    if (!message.isEmpty())
        QCOMPARE(f.race.prompt.texts().last(), message);
    else
        QCOMPARE(f.race.prompt.asked.size(), 1);
    // Pasting leaves the clipboard text as it was.
    QCOMPARE(f.clipboard.text(), QStringLiteral("Eva,Jan,Iva,") + QString(96, u','));
}

// An empty clipboard gives one refusal message with its caption and no question.
void DefinitionsTest::pasteEmptyClipboard()
{
    DefinitionsFixture f;
    f.defs->windowShown();
    f.defs->pasteFromClipboard();
    QCOMPARE(f.race.prompt.texts(), QStringList({ "Ve schránce nejsou momentálně žádná jména, není co vkládat" }));
    QCOMPARE(f.race.prompt.captions(), QStringList({ "Funkci nelze použít" }));

    // The race history's copy of a stored race (fewer commas than 99: only those karts).
    f.clipboard.setText(QStringLiteral("A,B,C"));
    QVERIFY(f.defs->pasteEnabled());
    f.race.prompt.answer(Button::No);
    f.defs->pasteFromClipboard();
    QCOMPARE(f.defined(1), QStringList({ "1=A", "2=B" }));
}

QTEST_GUILESS_MAIN(DefinitionsTest)
#include "tst_definitions.moc"
