#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <memory>

class HtmlMonitorsUi;
class MonitorButtons;
class QMenu;
class QWidget;
class WindowMonitorWindow;
class WindowMonitors;
struct MonitorFont;
struct MonitorSettings;

// Turns window monitors 2, 4 and 5 on and off as the operator asks (their buttons on the main
// window, their windows and menus), and runs what concerns all six monitors: which are in use
// (applyUsedMonitors) and the start-up activation in the order 1 to 6.
class WindowMonitorsUi : public QObject
{
    Q_OBJECT

public:
    WindowMonitorsUi(WindowMonitors &monitors, MonitorSettings &settings, MonitorButtons &buttons,
        HtmlMonitorsUi &htmlMonitors, const QString &windowsIni, QWidget *dialogParent = nullptr,
        QObject *parent = nullptr);
    ~WindowMonitorsUi() override;

    void turnOn(int monitor);
    void turnOff(int monitor);
    void toggle(int monitor);

    // All six monitors: the buttons of those in use are enabled, an active monitor no longer in
    // use is turned off.
    void applyUsedMonitors();
    // At start: with ext_mon_startup every monitor in use is turned on, 1 to 6 in order; then the
    // buttons of the monitors in use are enabled.
    void startAtProgramStart();

    // The monitor's window; created on first use.
    WindowMonitorWindow *window(int monitor);
    WindowMonitorWindow *existingWindow(int monitor) const;
    QMenu *propertiesMenu(int monitor);
    // The open windows come to the front (after the main window is first shown).
    void raiseWindows();

    // "Nastavení monitoru" and "Tisk" work once the program provides them.
    void setSettingsHandler(std::function<void(int monitor)> handler);
    void setPrintHandler(std::function<void()> handler);

    // The font dialog; replaceable so that tests need no dialog. The size is in pixels.
    using FontChooser = std::function<bool(MonitorFont &font, QWidget *parent)>;
    void setFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }
    // "Font" of monitor 2 or 4: the list takes the chosen font at once and keeps it.
    void chooseListFont(int monitor);
    // The reset of monitor 2 or 4: stored placement and font forgotten, the reset's font in use.
    void resetWindow(int monitor, const MonitorFont &font);
    // Settings that show at once: colours, sizes and widths of monitors 2, 4 and 5.
    void applyLook(int monitor);

private:
    static int index(int monitor);

    WindowMonitors &m_monitors;
    MonitorSettings &m_settings;
    MonitorButtons &m_buttons;
    HtmlMonitorsUi &m_html;
    QString m_windowsIni;
    QWidget *m_dialogParent;
    std::array<std::unique_ptr<WindowMonitorWindow>, 3> m_windows;
    FontChooser m_fontChooser;
    std::function<void(int)> m_settingsHandler;
    std::function<void()> m_print;
};
