#pragma once

#include "settings/trackrecordeditor.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The record window TFrekord: the current track's record time and holder, whether reports print
// the holder, and the record reset. Enter completes the time and moves on; F12 (while the hint is
// on, i.e. a holder is known) ticks the print box and saves; Esc closes without saving.
class TFrekord : public QDialog
{
    Q_OBJECT

public:
    TFrekord(TrackManager &tracks, const QString &programIni, QWidget *parent = nullptr);

    // "Uložit a zavřít": closes unless the time is below the limit.
    void saveAndClose();
    // "Vymazání aktuálního rekordu": asks, resets on Yes, and closes either way.
    void resetRecord();

Q_SIGNALS:
    // The record was reset: the main window disables its two print commands.
    void recordReset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createWidgets();
    void connectWidgets();
    void showRecord();
    void moveOn(QWidget *from, bool back);

    TrackRecordEditor m_editor;
    QLabel *m_heading = nullptr;
    QLineEdit *m_time = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_printName = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reset = nullptr;
};
