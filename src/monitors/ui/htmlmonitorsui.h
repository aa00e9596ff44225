#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class HtmlMonitorWindow;
class HtmlMonitors;
class MonitorButtons;
class QMenu;
class QWidget;
struct MonitorFont;
struct MonitorSettings;

// Turns HTML monitors 1, 3 and 6 on and off as the operator asks: the built-in windows, the
// external browsers, the buttons of the main window and their menus, the fonts chosen from
// those menus (stored at once) and the start-up activation.
class HtmlMonitorsUi : public QObject
{
    Q_OBJECT

public:
    // Starts a program with its arguments, detached; false when it could not be started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    HtmlMonitorsUi(HtmlMonitors &monitors, MonitorSettings &settings, MonitorButtons &buttons,
        const QString &monitorIniPath, QWidget *dialogParent = nullptr, QObject *parent = nullptr);
    ~HtmlMonitorsUi() override;

    // Turn monitor m (1, 3 or 6) on: its page is written and shown in its window or an external
    // browser. Only a monitor in use can be turned on.
    void turnOn(int monitor);
    void turnOff(int monitor);
    void toggle(int monitor);
    // The buttons of the monitors in use are enabled; an active monitor no longer in use is
    // turned off.
    void applyUsedMonitors();
    // At start: with ext_mon_startup every monitor in use is turned on, 1 before 3 before 6; then
    // the buttons of the monitors in use are enabled.
    void startAtProgramStart();

    // The external browser chosen for the monitor, started on its page file. Returns false (and
    // says so) when it could not be started; an empty choice starts nothing.
    bool startExternalBrowser(int monitor);
    // The program and its arguments for a choice of a monitor's browser list (0 Firefox, 1 the
    // entry that named the Windows browser: the system's default browser, 2 Chromium or Chrome);
    // empty for a choice that starts nothing.
    static QStringList browserCommand(int choice, const QString &pagePath);

    // The monitor's built-in window; nullptr until it was first opened.
    HtmlMonitorWindow *window(int monitor) const;
    // The open built-in windows come to the front (after the main window is first shown).
    void raiseWindows();
    bool usesExternalBrowser(int monitor) const;
    // The menu the monitor's properties button opens (the window's own menu without an external
    // browser).
    QMenu *propertiesMenu(int monitor);

    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // The window-state file the built-in windows keep their places in (ini/okna.ini).
    void setWindowsIni(const QString &path);
    // "Nastavení monitoru" and "Tisk" work once the program provides them.
    void setSettingsHandler(std::function<void(int monitor)> handler);
    void setPrintHandler(std::function<void()> handler) { m_print = std::move(handler); }

    // The font dialog of the menus; replaceable so that tests need no dialog.
    using FontChooser = std::function<bool(MonitorFont &font, QWidget *parent)>;
    void setFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }
    // "Font Hlaviček" (head) / "Font údajů": the chosen font is in effect and in the file at once.
    void chooseFont(int monitor, bool head);

private:
    static int index(int monitor);
    bool used(int monitor) const;
    HtmlMonitorWindow *ensureWindow(int monitor);
    void onPageWritten(int monitor);
    QMenu *externalMenu(int monitor);
    MonitorFont &font(int monitor, bool head) const;

    HtmlMonitors &m_monitors;
    MonitorSettings &m_settings;
    MonitorButtons &m_buttons;
    QString m_iniPath;
    QString m_windowsIni;
    QWidget *m_dialogParent;
    std::array<std::unique_ptr<HtmlMonitorWindow>, 3> m_windows;
    std::array<QMenu *, 3> m_externalMenus {};
    Launcher m_launcher;
    FontChooser m_fontChooser;
    std::function<void(int)> m_settingsHandler;
    std::function<void()> m_print;
};
