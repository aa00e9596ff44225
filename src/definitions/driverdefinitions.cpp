/*
 * Drives the driver definitions window. It keeps the five coming race numbers, which one is
 * selected, the kart being edited and the rows of the selected race, and turns each window command
 * into DefinitionStore calls with Prompt questions and messages. After each change, refreshRows
 * reloads the rows for today and emits changed and rowsChanged so the window redraws. Race starts
 * and ends from RaceEngine only set a flag; the shared SecondTick then recomputes the races in
 * onWatchTimer, keeping the selected number while it is still offered. Names reach the running
 * race through RaceEngine::setDriverNames and move between races as NameClipboard text.
 */
#include "definitions/driverdefinitions.h"

#include "common/clock.h"
#include "common/drivername.h"
#include "common/prompt.h"
#include "common/secondtick.h"
#include "definitions/definitionstexts.h"
#include "definitions/nameclipboard.h"
#include "race/raceengine.h"
#include "race/raceservices.h"
#include "settings/tracksettings.h"
#include "store/storedatabase.h"

using namespace lapora;
using DefinitionsTexts::confirmCaption;
using DefinitionsTexts::doneCaption;
using DefinitionsTexts::nameCount;

namespace {

// Separates the sentences of the longer prompt texts.
const QChar kCr = u'\r';

} // namespace

DriverDefinitions::DriverDefinitions(DefinitionStore &store, RaceEngine &engine, RaceServices &services,
    const TrackSettings &track, NameClipboard &clipboard, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_engine(engine)
    , m_services(services)
    , m_track(track)
    , m_clipboard(clipboard)
{
    // Only a flag is set here; the recompute waits for the next tick, so a start and an end within
    // one second cause a single reload.
    connect(&engine, &RaceEngine::raceStarted, this, &DriverDefinitions::markRacesChanged);
    connect(&engine, &RaceEngine::raceEnded, this, &DriverDefinitions::markRacesChanged);
    // Paste becomes enabled on the first clipboard change and is never turned off in this class.
    // pasteFromClipboard still checks for an empty clipboard itself.
    connect(&clipboard, &NameClipboard::changed, this, [this] {
        m_pasteEnabled = true;
        Q_EMIT changed();
    });
    // Once a second the coming races and the priority warning follow what changed meanwhile.
    connect(&SecondTick::shared(), &SecondTick::tick, this, &DriverDefinitions::onWatchTimer);
    // Computed in the constructor so m_comingRaces[0] is valid before windowShown. The rows are
    // not loaded until then.
    computeComingRaces();
    m_definitionRace = m_comingRaces[0];
    // Starting from the current flag means the first tick emits nothing unless the flag has
    // changed since.
    m_priorityShown = m_track.ch_defince_priorita;
}

DateTimeMs DriverDefinitions::today() const
{
    // Read afresh on each call. Commands that write several rows read it once into `day`, so all
    // their rows carry the same date.
    return dateOnly(Clock::now());
}

void DriverDefinitions::showError(const QString &error) const
{
    Prompt::message(error, QStringLiteral("Chyba"), Prompt::Icon::Error);
}

void DriverDefinitions::computeComingRaces()
{
    // The running race already holds the next free number, but is stored only at its end.
    int base = m_services.nextRaceNumber(today());
    if (m_engine.state().RaceRunning)
        ++base;
    // Example: next free number 12 with a race running gives base 13, so the coming races are 13
    // to 17.
    for (int i = 0; i < kComingRaces; ++i)
        m_comingRaces[i] = base + i;
}

QString DriverDefinitions::statusText() const
{
    const QString next = QString::number(m_comingRaces[0]);
    if (statusRunning())
        return QStringLiteral("Beží závod číslo: ") + QString::number(m_engine.state().RaceNumber)
            + QStringLiteral("       Přístí závod číslo: ") + next;
    return QStringLiteral("Neběží žádný závod.       Přístí závod číslo: ") + next;
}

bool DriverDefinitions::statusRunning() const
{
    return m_engine.state().RaceRunning;
}

bool DriverDefinitions::priorityWarningVisible() const
{
    return m_track.ch_defince_priorita;
}

void DriverDefinitions::refreshRows()
{
    // A failed read keeps the rows shown and the buttons as they were.
    QList<DefinitionRow> rows;
    if (m_store.loadRows(m_definitionRace, today(), &rows))
        m_rows = rows;
    // Emitted even after a failed read, so the window redraws the rows it kept.
    Q_EMIT changed();
    Q_EMIT rowsChanged();
}

void DriverDefinitions::windowShown()
{
    computeComingRaces();
    m_selectedIndex = 0;
    m_definitionKart = 1;
    m_definitionRace = m_comingRaces[0];
    refreshRows();
}

void DriverDefinitions::selectRace(int index)
{
    // An index outside 0..4 is ignored; the selection and rows stay as they were.
    if (index < 0 || index >= kComingRaces)
        return;
    m_selectedIndex = index;
    m_definitionRace = m_comingRaces[index];
    refreshRows();
}

void DriverDefinitions::onWatchTimer()
{
    // Runs only when a race started or ended since the last tick.
    if (m_racesChanged) {
        m_racesChanged = false;
        // The race number is remembered, not its index. For example, 14 is selected at index 1 of
        // 13..17; after a start the list becomes 14..18 and 14 is found at index 0. If the number
        // has dropped out, index 0 is taken.
        const int remembered = m_comingRaces[m_selectedIndex];
        computeComingRaces();
        m_selectedIndex = 0;
        for (int i = 0; i < kComingRaces; ++i)
            if (m_comingRaces[i] == remembered)
                m_selectedIndex = i;
        m_definitionRace = m_comingRaces[m_selectedIndex];
        // Updated here as well: refreshRows emits changed anyway, and the flag check below then
        // stays quiet.
        m_priorityShown = m_track.ch_defince_priorita;
        refreshRows();
    }
    // The priority warning follows the current track's flag.
    if (m_priorityShown != m_track.ch_defince_priorita) {
        m_priorityShown = m_track.ch_defince_priorita;
        Q_EMIT changed();
    }
}

void DriverDefinitions::setKart(int kart)
{
    m_definitionKart = kart;
    Q_EMIT changed();
}

bool DriverDefinitions::chooseKart(int kart, QString *name)
{
    setKart(kart);
    bool ok = false;
    QString error;
    *name = m_store.definedName(m_definitionRace, kart, today(), &ok, &error);
    // On failure the kart stays set, *name is empty and the error is shown.
    if (!ok)
        showError(error);
    return ok;
}

DriverDefinitions::KeyAction DriverDefinitions::kartBoxKey(const QString &textBefore, KeyKind key)
{
    // Checked before the key kind, so even a digit typed after "0" clears the box: "0" then "5"
    // leaves it empty, not "05".
    if (textBefore == QLatin1String("0") || textBefore == QLatin1String("00"))
        return KeyAction::Clear;
    switch (key) {
    case KeyKind::Digit:
    case KeyKind::Backspace:
        return KeyAction::Accept;
    case KeyKind::Enter:
        // Enter on an empty or blank box is dropped, so no lookup runs without a number.
        return textBefore.trimmed().isEmpty() ? KeyAction::Swallow : KeyAction::Enter;
    case KeyKind::Other:
        break;
    }
    return KeyAction::Swallow;
}

bool DriverDefinitions::storeName(const QString &text)
{
    // A refused name touches no database row.
    if (!DriverName::acceptTyped(text))
        return false;
    QString error;
    // The text is trimmed only for this test. "  " deletes the kart's definition, while " Novák "
    // is stored with its spaces.
    const bool ok = text.trimmed().isEmpty()
        ? m_store.deleteDefinition(m_definitionRace, m_definitionKart, today(), &error)
        : m_store.setDefinition(m_definitionRace, m_definitionKart, text, today(), &error);
    if (!ok) {
        showError(error);
        return false;
    }
    refreshRows();
    return true;
}

bool DriverDefinitions::deleteRow(qint64 counter)
{
    QString error;
    // The row is deleted by its Pocitadlo, so only that one row goes even when a kart has several.
    if (!m_store.deleteDefinitionRow(counter, &error)) {
        showError(error);
        return false;
    }
    refreshRows();
    return true;
}

bool DriverDefinitions::deleteWholeRace()
{
    const auto answer
        = Prompt::question(QStringLiteral("Opravdu chcete smazat všechny nastavené jména pro budoucí závod číslo: ")
                + QString::number(m_definitionRace) + QStringLiteral(" ?"),
            QStringLiteral("Potrvďte mazání celé definice"), Prompt::Icon::Warning,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
    if (answer != Prompt::Button::Yes)
        return false;
    QString error;
    // A delete error is only shown: kart 1 is still selected, the rows are re-read and true is
    // returned.
    if (!m_store.deleteRaceDefinitions(m_definitionRace, today(), &error))
        showError(error);
    m_definitionKart = 1;
    refreshRows();
    return true;
}

bool DriverDefinitions::loadFromTrack()
{
    const auto answer
        = Prompt::question(QStringLiteral("Tato fuknce smaže všechny nastavené jména pro příští závod číslo: ")
                + QString::number(m_definitionRace)
                + QStringLiteral(" a nahradí je jmény, které jsou definovány na aktuálně zvolené traťi: ")
                + m_track.nazev + kCr + QStringLiteral("Chcete pokračovat ?"),
            confirmCaption(), Prompt::Icon::Question, Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No,
            Prompt::Button::No);
    if (answer != Prompt::Button::Yes)
        return false;
    const DateTimeMs day = today();
    QString error;
    // The old names and the track's names are exchanged in one step: a failure keeps the old ones.
    StoreDatabase &db = m_store.database();
    int count = 0;
    // Short-circuits: without a transaction nothing is deleted, and ok false skips the whole loop.
    bool ok = db.transaction(&error) && m_store.deleteRaceDefinitions(m_definitionRace, day, &error);
    for (int kart = 1; ok && kart <= TrackSettings::kKarts; ++kart) {
        // Karts whose stored form comes out empty get no row and are not counted.
        const QString name = DriverName::forStoring(m_track.names[kart - 1]);
        if (name.isEmpty())
            continue;
        ok = m_store.setDefinition(m_definitionRace, kart, name, day, &error);
        // The count also rises for a failed write, but a failure leads to the rollback path, which
        // never shows the count.
        ++count;
    }
    // The commit runs only when every write succeeded. A failed commit also goes to the rollback.
    ok = ok && db.commit(&error);
    if (!ok) {
        db.rollback();
        showError(error);
        // Re-read after the rollback, so the grid shows the names that were kept.
        refreshRows();
        return false;
    }
    refreshRows();
    Prompt::message(QStringLiteral("Bylo načteno: ") + nameCount(count), doneCaption(), Prompt::Icon::Information);
    return true;
}

void DriverDefinitions::fillRunningRace()
{
    const RaceState &race = std::as_const(m_engine).state();
    if (!race.RaceRunning) {
        Prompt::message(QStringLiteral("Tuto funkci nelze použít pokud neběží žádný závod!"),
            QStringLiteral("Funkci nelze momentálně použít"), Prompt::Icon::Warning);
        return;
    }
    const auto answer = Prompt::question(
        QStringLiteral("Tato fuknce doplní, nebo zcela nahradí jména závodníků v právě běžícím závodě číslo: ")
            + QString::number(race.RaceNumber)
            + QStringLiteral(" a vloží do něj jména definované v aktuální zvolené definice pro závod číslo: ")
            + QString::number(m_definitionRace) + QStringLiteral(" Chcete jména doplnit ?") + kCr
            + QStringLiteral("Zvolte ANO, pokud si přejete jen doplnit jména pro káry, které v běžícím závodě nejsou "
                             "vyplněna, ale v definici ano.")
            + kCr
            + QStringLiteral("Pokud zvolíte Ne, budou doplněna a přepsána všechna jména v běžícím závodě, která mají "
                             "definované jméno v definici.")
            + kCr + QStringLiteral("Zvolte Storno, pokud si přejete akci přerušit."),
        confirmCaption(), Prompt::Icon::Warning,
        Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No | Prompt::Button::Cancel, Prompt::Button::Yes);
    // Anything other than Yes or No, Cancel included, ends here before any name is touched.
    if (answer != Prompt::Button::Yes && answer != Prompt::Button::No)
        return;
    const bool onlyMissing = answer == Prompt::Button::Yes;
    QStringList names;
    // names[k-1] holds kart k. The engine's DriverName is read from index 1, so its index 0 is not
    // read here.
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart)
        names.append(m_engine.data().DriverName[kart]);
    int count = 0;
    for (const DefinitionRow &row : std::as_const(m_rows)) {
        if (row.kart < 1 || row.kart > RaceData::kMaxKart)
            continue;
        QString &current = names[row.kart - 1];
        // Yes fills only empty names: a running "Novák" stays even if the definition says
        // "Dvořák". No replaces every name that differs; equal names are neither changed nor
        // counted.
        if (onlyMissing ? current.isEmpty() : current != row.name) {
            current = row.name;
            ++count;
        }
    }
    // The engine keeps the names in the running race's backup when it has one.
    const bool backedUp = m_engine.setDriverNames(names);
    Q_EMIT runningRaceNamesChanged();
    // The names have been set even when the backup failed. The error message comes first, then the
    // count.
    if (!backedUp)
        Prompt::message(
            QStringLiteral("POZOR selhalo vložení jezdců do zálohy."), QStringLiteral("Chyba"), Prompt::Icon::Error);
    Prompt::message(
        (onlyMissing ? QStringLiteral("Bylo doplněno: ") : QStringLiteral("Bylo doplněno, nebo nahrazeno: "))
            + nameCount(count),
        doneCaption(), Prompt::Icon::Information);
}

void DriverDefinitions::copyToClipboard()
{
    // Each row fills slot kart-1 and karts without a row stay empty. Rows come in Pocitadlo order
    // within a kart, so a later row overwrites an earlier one.
    QStringList names(RaceData::kMaxKart);
    for (const DefinitionRow &row : std::as_const(m_rows))
        if (row.kart >= 1 && row.kart <= RaceData::kMaxKart)
            names[row.kart - 1] = row.name;
    m_clipboard.setNames(names);
    // The message counts rows, so duplicate karts and karts out of range are counted too.
    Prompt::message(QStringLiteral("Do schránky bylo zkopírováno celkem: ") + nameCount(int(m_rows.size())) + u'.',
        doneCaption(), Prompt::Icon::Information);
}

void DriverDefinitions::pasteFromClipboard()
{
    if (m_clipboard.isEmpty()) {
        Prompt::message(QStringLiteral("Ve schránce nejsou momentálně žádná jména, není co vkládat"),
            QStringLiteral("Funkci nelze použít"), Prompt::Icon::Warning);
        return;
    }
    const auto answer = Prompt::question(
        QStringLiteral("Tato fuknce doplní, nebo zcela nahradí jména závodníků v aktuálně vybrané definici pro závod "
                       "číslo: ")
            + QString::number(m_definitionRace) + QStringLiteral(" a vloží do ní jména uložená ve schránce.") + kCr
            + QStringLiteral("Zvolte ANO, pokud si přejete jen doplnit jména pro káry, které momentálně nejsou v "
                             "definici vyplněna, ale ve schránce pro danou káru existují.")
            + kCr
            + QStringLiteral("Pokud zvolíte Ne, budou doplněna a přepsána všechna jména v aktuální definici údaji ze "
                             "schránky.")
            + kCr + QStringLiteral("Zvolte Storno, pokud si přejete akci přerušit."),
        confirmCaption(), Prompt::Icon::Warning,
        Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No | Prompt::Button::Cancel, Prompt::Button::No);
    if (answer != Prompt::Button::Yes && answer != Prompt::Button::No)
        return;
    const bool onlyMissing = answer == Prompt::Button::Yes;
    // Slot kart-1 of the split clipboard text holds kart's name.
    const QStringList entries = NameClipboard::entries(m_clipboard.text());
    const DateTimeMs day = today();
    int total = 0;
    int count = 0;
    QString error;
    bool ok = true;
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        const QString name = DriverName::forStoring(entries.at(kart - 1));
        if (name.isEmpty())
            continue;
        // total counts every non-empty clipboard name, even after a failure, for the message.
        ++total;
        // After a failure the loop only goes on counting; nothing more is written.
        if (!ok)
            continue;
        if (onlyMissing) {
            // With Yes, a kart that already has a definition is skipped. A lookup error (-1) turns
            // ok false.
            const qint64 found = m_store.findDefinition(m_definitionRace, kart, day, &error);
            if (found != 0) {
                ok = found > 0;
                continue;
            }
        }
        ok = m_store.setDefinition(m_definitionRace, kart, name, day, &error);
        if (ok)
            ++count;
    }
    // There is no transaction here, so karts written before a failure stay written; the re-read
    // shows them before the error appears.
    refreshRows();
    if (!ok) {
        showError(error);
        return;
    }
    // Example: 10 names on the clipboard and 6 karts already defined gives "Bylo doplněno: 4 jména
    // z celkového počtu 10 jmen".
    if (onlyMissing)
        Prompt::message(QStringLiteral("Bylo doplněno: ") + nameCount(count) + QStringLiteral(" z celkového počtu ")
                + nameCount(total) + QStringLiteral(", které obsahovala schránka."),
            doneCaption(), Prompt::Icon::Information);
    else
        Prompt::message(QStringLiteral("Bylo doplněno, nebo nahrazeno: ") + nameCount(count) + u'.', doneCaption(),
            Prompt::Icon::Information);
}

void DriverDefinitions::swapWithNext()
{
    // The swap is always with the number after the shown race. swapEnabled keeps the last selector
    // entry out, so `next` is still one of the coming races.
    const int next = m_definitionRace + 1;
    const auto answer = Prompt::question(
        QStringLiteral("Tato fuknce zamění navzájem všechna jména a definované káry ve zvoleném závodě číslo :")
            + QString::number(m_definitionRace) + QStringLiteral(" s dalším závodem v pořadí, tedy číslem: ")
            + QString::number(next) + kCr + QStringLiteral("Chcete pokračovat ?"),
        confirmCaption(), Prompt::Icon::Question, Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No,
        Prompt::Button::No);
    if (answer != Prompt::Button::Yes)
        return;
    QString error;
    if (!m_store.swapDefinitions(m_definitionRace, next, today(), &error)) {
        showError(error);
        return;
    }
    // The shown race now holds the rows that were under `next`.
    refreshRows();
    Prompt::message(QStringLiteral("Záměna definic byla dokončena."), doneCaption(), Prompt::Icon::Information);
}
