#pragma once

#include "common/timevalue.h"
#include "definitions/definitionstore.h"

#include <QObject>

#include <array>

class NameClipboard;
class RaceEngine;
class RaceServices;
struct TrackSettings;

// What the driver definitions window does, without its widgets: the five coming races of the
// day, the race and kart being edited, the definitions of that race, and every command of the
// window with its questions and messages (through the prompt interface). The window shows this
// state after each changed() and forwards its events here.
//
// Everything works on today's date (the clock's day at the moment of the command): definitions
// of earlier days are never shown, used or copied.
class DriverDefinitions : public QObject
{
    Q_OBJECT

public:
    static constexpr int kComingRaces = 5;

    DriverDefinitions(DefinitionStore &store, RaceEngine &engine, RaceServices &services, const TrackSettings &track,
        NameClipboard &clipboard, QObject *parent = nullptr);

    // State the window shows.
    const std::array<int, kComingRaces> &comingRaces() const { return m_comingRaces; }
    int selectedIndex() const { return m_selectedIndex; }
    int definitionRace() const { return m_definitionRace; }
    int definitionKart() const { return m_definitionKart; }
    const QList<DefinitionRow> &rows() const { return m_rows; }
    // PanelHlaska: the running race and the next race number; green while a race runs, navy
    // otherwise.
    QString statusText() const;
    bool statusRunning() const;
    bool priorityWarningVisible() const;
    bool deleteRaceEnabled() const { return !m_rows.isEmpty(); }
    bool copyEnabled() const { return !m_rows.isEmpty(); }
    bool swapEnabled() const { return !m_rows.isEmpty() && m_selectedIndex < kComingRaces - 1; }
    bool pasteEnabled() const { return m_pasteEnabled; }

    // The window is shown: the coming races are computed afresh, the first one is selected and
    // kart 1 is the kart being edited.
    void windowShown();
    // A coming race chosen in the selector (0-based index).
    void selectRace(int index);
    // THlidac, every second for the whole run: follows race starts and ends (the selection keeps
    // its race number while that number is still offered) and the track's priority flag.
    void onWatchTimer();
    // A race started or ended: the next watch tick recomputes the coming races.
    void markRacesChanged() { m_racesChanged = true; }

    // The kart being edited becomes `kart` (the quick buttons, a grid row).
    void setKart(int kart);
    // setKart, then the kart's defined name for the shown race into *name (empty when none).
    // False on a database error, which has been shown.
    bool chooseKart(int kart, QString *name);

    // How the kart box takes a key.
    enum class KeyKind { Digit, Backspace, Enter, Other };
    enum class KeyAction {
        Accept, // the key goes into the box
        Swallow, // the key is dropped
        Clear, // the key is dropped and the box emptied (a kart number never starts with 0)
        Enter, // the number is complete: look the kart up
    };
    static KeyAction kartBoxKey(const QString &textBefore, KeyKind key);

    // Enter in the name box or "Uložit": a non-blank name is stored as typed for the kart being
    // edited, a blank one deletes its definition. A name with a comma is refused with a message.
    // False when nothing was stored (the boxes keep their text).
    bool storeName(const QString &text);
    // "Smazat označený záznam": deletes one row of the grid.
    bool deleteRow(qint64 counter);
    // "Smazat celou definici pro zvolený závod": after the question; true when deleted (the
    // window then shows kart 1).
    bool deleteWholeRace();
    // "Načíst jména z definice trati.": after the question; true when done.
    bool loadFromTrack();
    // "Doplnit jména do běžícího závodu".
    void fillRunningRace();
    // "Kopírovat jména do schránky".
    void copyToClipboard();
    // "Vložit jména ze schránky".
    void pasteFromClipboard();
    // "Zaměnit s následujícím záv.".
    void swapWithNext();

    // Re-reads the definitions of the shown race.
    void refreshRows();

Q_SIGNALS:
    // The state above changed: the window redraws it.
    void changed();
    // The definitions of the shown race were read again (after changed()).
    void rowsChanged();
    // The running race's driver names were changed: the main grid is rebuilt.
    void runningRaceNamesChanged();

private:
    lapora::DateTimeMs today() const;
    void computeComingRaces();
    void showError(const QString &error) const;

    DefinitionStore &m_store;
    RaceEngine &m_engine;
    RaceServices &m_services;
    const TrackSettings &m_track;
    NameClipboard &m_clipboard;

    std::array<int, kComingRaces> m_comingRaces {};
    int m_selectedIndex = 0;
    int m_definitionRace = 0;
    int m_definitionKart = 1;
    QList<DefinitionRow> m_rows;
    bool m_pasteEnabled = false;
    bool m_racesChanged = false;
    bool m_priorityShown = false;
};
