#pragma once

#include "settings/tracksettings.h"

#include <QWidget>

#include <functional>

class TrackManager;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

// The page "Tratě" of the settings window: the track box, the values of the track being edited
// and the commands of the page. It edits TrackManager's edit buffer, never the current track that
// a race reads; OK/Použít of the window commit the buffer. The rules and messages live in
// TrackManager; this page only shows the buffer and hands the operator's edits to it.
class TrackPage : public QWidget
{
    Q_OBJECT

public:
    explicit TrackPage(TrackManager &tracks, QWidget *parent = nullptr);

    // Shows the buffer (list, name, values, labels, visibility of the optional fields).
    void refresh();
    // "Úprava rekordu": the record window of the current track, modal. The record is written to
    // the file at once; the page shows it when the buffer holds the same track.
    void openRecordEdit();

Q_SIGNALS:
    // The record window reset the current track's record.
    void recordReset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *createTrackGroup();
    QGroupBox *createRaceGroup();
    QGroupBox *createDurationGroup();
    QWidget *createVirtualDuration();
    QGroupBox *createCoolDownGroup();
    QGroupBox *createMinimumLapGroup();
    QGroupBox *createRecordGroup();
    QGroupBox *createPriceGroup();
    QGroupBox *createOptionsGroup();
    QGroupBox *createDriversGroup();

    QSpinBox *intField(const char *key, int min, int max, int TrackSettings::*member);
    QCheckBox *boolField(const char *key, const QString &caption, bool TrackSettings::*member);
    QSpinBox *durationField(const char *key, int max, int TrackSettings::*member, bool virtualDuration);
    void durationEdited(int TrackSettings::*member, bool virtualDuration);
    void setDuration(int hours, int minutes, int seconds);
    void lapsEdited();
    void trackBoxEdited(const QString &text);
    void driverNameEdited(QTableWidgetItem *item);
    void refreshTrackBox();
    void refreshLabels();

    TrackManager &m_tracks;
    bool m_updating = false;
    QList<std::function<void()>> m_refreshers;

    QComboBox *m_trackBox = nullptr;
    QSpinBox *m_laps = nullptr;
    QLabel *m_distance = nullptr;
    QLabel *m_duration = nullptr;
    QWidget *m_virtualFields = nullptr;
    QLabel *m_virtualDuration = nullptr;
    QLabel *m_coolDown = nullptr;
    QWidget *m_minimumLapFields = nullptr;
    QLabel *m_record = nullptr;
    QLabel *m_recordNumber = nullptr;
    QLabel *m_recordHolder = nullptr;
    QLabel *m_recordLimit = nullptr;
    QDoubleSpinBox *m_price = nullptr;
    QComboBox *m_currency = nullptr;
    QLineEdit *m_note = nullptr;
    QRadioButton *m_showAll = nullptr;
    QRadioButton *m_showLastTen = nullptr;
    QTableWidget *m_drivers = nullptr;
};
