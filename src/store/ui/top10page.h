#pragma once

#include "common/timevalue.h"
#include "race/top10.h"

#include <QWidget>

#include <functional>

struct ProgramSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Top10Services;
class Top10Store;
class TrackManager;

// The page "TOP 10 Tabulka" of the settings window: the TOP 10 options (automatic merging and the
// protective period) and a look at the table of any track, with name editing, deletion of an
// entry and a text print-out. Entries below the track's current record limit are shown red:
// the next merge removes them.
class Top10Page : public QWidget
{
    Q_OBJECT

public:
    Top10Page(const ProgramSettings &settings, TrackManager &tracks, Top10Store &store, Top10Services &services,
        QWidget *parent = nullptr);

    // Shows the program settings as they are now.
    void refresh();
    // Unticks "Ukázat aktuální obsah tabulky" (the current track's record limit or minimum lap
    // changed: what the grid shows red may no longer be right).
    void untickPreview();

    // Seams for tests: how the name of an entry is asked for (false: cancelled) and how the
    // printed table is opened. By default the name dialog and the system's text viewer.
    void setNameAsker(std::function<bool(const Top10Slot &, QString &)> asker) { m_askName = std::move(asker); }
    void setFileOpener(std::function<void(const QString &)> opener) { m_openFile = std::move(opener); }

    // The commands of the page.
    void editName();
    void deleteEntry();
    void printTable();

Q_SIGNALS:
    // A program setting was changed (in effect at once).
    // The two TOP 10 program settings changed: a copy of the settings with the change, which the
    // settings window applies at once (the page never writes the live settings).
    void edited(const ProgramSettings &changed);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createWidgets();
    void connectWidgets();
    void autoToggled(bool on);
    void showToggled(bool on);
    void fillTracks();
    void trackChosen();
    void reloadGrid();
    void updateButtons();
    QList<int> selectedRows() const;
    QString chosenTrack() const;
    lapora::Ms chosenLimit() const;
    // The current track's values that decide what the grid shows red.
    QString limitsOfCurrentTrack() const;

    const ProgramSettings &m_settings;
    TrackManager &m_tracks;
    Top10Store &m_store;
    Top10Services &m_services;
    QList<Top10Slot> m_rows;
    QString m_limitsWhenShown;
    bool m_updating = false;
    std::function<bool(const Top10Slot &, QString &)> m_askName;
    std::function<void(const QString &)> m_openFile;

    QCheckBox *m_auto = nullptr;
    QWidget *m_autoDetails = nullptr;
    QSpinBox *m_days = nullptr;
    QCheckBox *m_show = nullptr;
    QGroupBox *m_tableGroup = nullptr;
    QComboBox *m_track = nullptr;
    QLabel *m_limit = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
};
