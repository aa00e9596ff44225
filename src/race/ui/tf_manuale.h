#pragma once

#include "race/lapeditor.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class RaceEngine;

// "Ruční vložení času": the modal dialog that corrects a lap time of the running race or adds a
// missed lap. It shows the kart's figures, refuses an incomplete or zero entry, hands a
// confirmed entry to the lap editor and closes itself 20 s before the planned end at the
// latest; the race runs on underneath while it is open.
class TF_ManualE : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { EditLap, AddLap };

    // lap: the lap to correct (edit mode only).
    TF_ManualE(
        LapEditor &editor, const RaceEngine &engine, Mode mode, int kart, int lap = 0, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    QString entryText() const;
    void setEntryText(const QString &text);
    QLineEdit *entry() const { return m_entry; }
    QString heading() const;
    // The figure shown after a caption ("Počet odjetých kol:", "Průměrný čas:", ...).
    QString figure(const QString &caption) const;
    QString remainingText() const;
    QString autoCloseText() const;
    QPushButton *confirmButton() const { return m_confirm; }

    int autoCloseTicks() const { return m_ticks; }
    bool autoCloseRunning() const { return m_timer.isActive(); }
    // What the confirmed entry did (Ignored until an entry was confirmed).
    bool applied() const { return m_applied; }
    LapEditor::Result editResult() const { return m_result; }

    // Half-seconds left before the dialog closes by itself: twice the whole seconds between now
    // and 20 s before the planned end (their magnitude when that moment has passed already).
    static int autoCloseTicksFor(lapora::DateTimeMs plannedEnd, lapora::DateTimeMs now);

    // T_auto_close (500 ms).
    void onAutoCloseTick();
    // "Návrhni čas": the kart's average lap, or 1:00.000 without one.
    void proposeTime();
    // Enter in the entry: the fields padded; the focus moves on (backwards: Shift+Enter).
    void normaliseEntry(bool backwards = false);
    // The confirm button.
    void confirm();
    // "&Storno".
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void connectWidgets();
    void refreshFigures();

    LapEditor &m_editor;
    const RaceEngine &m_engine;
    Mode m_mode;
    int m_kart;
    int m_lap;
    int m_ticks = 0;
    bool m_applied = false;
    LapEditor::Result m_result = LapEditor::Result::Ignored;
    QTimer m_timer;

    QLabel *m_heading = nullptr;
    QLineEdit *m_entry = nullptr;
    QPushButton *m_propose = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QLabel *> m_figureCaptions;
    QList<QLabel *> m_figures;
    QLabel *m_remaining = nullptr;
    QLabel *m_autoClose = nullptr;
};
