#pragma once

#include "journal/racerecompute.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class RaceArchive;

// "Přepočítat z deníku": a stored race computed again from the passing journal with another
// minimum lap time or number of laps. The differences against the stored race are shown before
// anything is stored; "Uložit jako novou revizi" stores the recomputed race and keeps the
// stored one as its earlier revision.
class RecomputeDialog : public QDialog
{
    Q_OBJECT
public:
    RecomputeDialog(
        RaceArchive &archive, const QString &journalFolder, const QString &raceId, QWidget *parent = nullptr);

    // Controls, for tests.
    QCheckBox *minimumLapOn() const { return m_minimumOn; }
    QSpinBox *minimumLapSeconds() const { return m_minimumSeconds; }
    QSpinBox *laps() const { return m_laps; }
    QPushButton *recomputeButton() const { return m_recompute; }
    QPushButton *storeButton() const { return m_store; }
    QPlainTextEdit *differences() const { return m_differences; }
    QLabel *summary() const { return m_summary; }
    QLabel *settingsAtStart() const { return m_settingsAtStart; }

    // "Přepočítat": replays the race with the settings of the controls.
    void recompute();
    // "Uložit jako novou revizi": true when the recomputed race was stored.
    bool storeRevision();
    bool stored() const { return m_stored; }

Q_SIGNALS:
    // The recomputed race replaced the stored one.
    void raceStored(const QString &raceId);

private:
    RaceArchive &m_archive;
    QString m_journalFolder;
    QString m_raceId;
    RaceRecompute::Plan m_plan;
    bool m_stored = false;
    QLabel *m_settingsAtStart = nullptr;
    QCheckBox *m_minimumOn = nullptr;
    QSpinBox *m_minimumSeconds = nullptr;
    QSpinBox *m_laps = nullptr;
    QPushButton *m_recompute = nullptr;
    QPushButton *m_store = nullptr;
    QPlainTextEdit *m_differences = nullptr;
    QLabel *m_summary = nullptr;
};
