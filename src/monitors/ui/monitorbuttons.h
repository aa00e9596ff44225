#pragma once

#include <QGroupBox>

#include <array>

class QPushButton;
class QToolButton;

// The group "Externi Monitory" of the main window: one button per spectator monitor 1..6 that
// turns it on or off (green while active, red while inactive, disabled while the monitor is not
// used) and beside it the monitor's properties button, enabled while the monitor is active.
class MonitorButtons : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int kMonitors = 6;

    explicit MonitorButtons(QWidget *parent = nullptr);

    void setUsed(int monitor, bool used);
    void setActive(int monitor, bool active);
    bool isActiveShown(int monitor) const;

    QPushButton *button(int monitor) const;
    QToolButton *propertiesButton(int monitor) const;

Q_SIGNALS:
    void toggleRequested(int monitor);
    // The properties button was pressed; the menu belongs at `globalPos`.
    void propertiesRequested(int monitor, const QPoint &globalPos);

private:
    void paint(int monitor);

    std::array<QPushButton *, kMonitors> m_buttons {};
    std::array<QToolButton *, kMonitors> m_properties {};
    std::array<bool, kMonitors> m_active {};
};
