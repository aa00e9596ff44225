#pragma once

#include <QGroupBox>

class QComboBox;
class QLabel;
struct TrackSettings;

// "Rychlé přepínání tratí": the quick track switch and the current track's laps, duration,
// cool-down, record and price. A click on the record, or "Editovat rekord" of the track box's
// pop-up menu, asks for the record window.
class TrackPanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit TrackPanel(QWidget *parent = nullptr);

    // Fills the track box without reporting a choice.
    void showTrackList(const QStringList &tracks, const QString &current);
    void showTrack(const TrackSettings &track);
    // A new record set during the race.
    void showRecord(const QString &text);
    // The track box is locked while a race runs.
    void setLocked(bool locked);

Q_SIGNALS:
    // The operator chose a track in the box.
    void trackChosen(const QString &name);
    // "Nastavit trať" of the box's pop-up menu.
    void settingsRequested();
    // A click on the record or "Editovat rekord" of the pop-up menu.
    void recordClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *addValue(int row, int column, const QString &caption, const char *name);

    bool m_filling = false;
    QComboBox *m_trackBox = nullptr;
    QLabel *m_lapsLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLabel *m_coolDownLabel = nullptr;
    QLabel *m_recordLabel = nullptr;
    QLabel *m_priceLabel = nullptr;
};
