#pragma once

#include <QWidget>

#include <functional>

struct ProgramSettings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The page "Globální " of the settings window. It reads the program settings in effect; every
// edit of a control hands a copy with that key changed to edited(), which the window applies at
// once. The file follows when the window saves.
class GlobalPage : public QWidget
{
    Q_OBJECT

public:
    explicit GlobalPage(const ProgramSettings &settings, QWidget *parent = nullptr);

    // Shows the values of the settings.
    void refresh();

Q_SIGNALS:
    // A program setting was changed by the operator: the settings in effect with that change.
    void edited(const ProgramSettings &changed);

private:
    QGroupBox *createApplicationGroup();
    QGroupBox *createStopWithoutPrintGroup();
    QGroupBox *createDriversGroup();
    QGroupBox *createPitGroup();
    QGroupBox *createAutostartGroup();
    QCheckBox *addCheck(const char *key, const QString &caption, bool ProgramSettings::*member);
    QSpinBox *addSpin(const char *key, int min, int max, int ProgramSettings::*member);
    void autostartPauseEdited();
    void refreshAutostart();

    const ProgramSettings &m_settings;
    bool m_updating = false;
    QList<std::function<void()>> m_refreshers;

    QRadioButton *m_primaryScreen = nullptr;
    QRadioButton *m_wholeDesktop = nullptr;
    QCheckBox *m_autostart = nullptr;
    QSpinBox *m_autostartMinutes = nullptr;
    QSpinBox *m_autostartSeconds = nullptr;
    QSpinBox *m_pitIgnore = nullptr;
    QSpinBox *m_pitMinimum = nullptr;
    QLabel *m_autostartPause = nullptr;
    QWidget *m_autostartFields = nullptr;
    QPushButton *m_autostartWarning = nullptr;
};
