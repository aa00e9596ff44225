#pragma once

#include <QWidget>

class QAction;
class QMenu;

// What the windows of all monitors share: the monitor's number, the parts of the pop-up menu
// that every monitor has, the title bar switch, and turning the monitor off from its window
// (Esc and the close box ask or tell the controller; a close by the program just closes).
class MonitorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNormalWidth = 640;
    static constexpr int kNormalHeight = 480;

    int monitor() const { return m_monitor; }
    QMenu *menu() const { return m_menu; }
    QAction *alwaysOnTopAction() const { return m_alwaysOnTop; }

    // "Normál": normal state with a client area of 640 × 480.
    virtual void showNormalSize() = 0;
    // "Pruh Zobrazení": hides or shows the title bar; the client area keeps its place and size.
    void setTitleBarShown(bool shown);
    bool titleBarShown() const { return m_titleBar; }
    // Closes the window because its monitor is turned off (the close box instead asks to turn
    // the monitor off).
    void closeByProgram();
    // "Nastavení monitoru" works only when the program provides the settings window.
    void setSettingsAvailable(bool available);

Q_SIGNALS:
    void closeRequested(int monitor);
    void settingsRequested(int monitor);
    void titleBarChanged(int monitor, bool shown);

protected:
    MonitorWindow(int monitor, QWidget *parent);

    // The menu is built in this order, with a window's own entries between the parts: the
    // heading; the window states and "Vždy nahoře"; "Pruh Zobrazení" and "Nastavení monitoru";
    // "Zavři monitor".
    void addMenuHeading();
    void addWindowStateEntries();
    void addTitleBarAndSettingsEntries();
    void addCloseEntry();
    // Opening: the title bar shown or not, without the signal.
    void applyTitleBar(bool shown);
    void closeEvent(QCloseEvent *event) override;

private:
    void askToClose();

    int m_monitor;
    bool m_titleBar = true;
    bool m_closingByProgram = false;
    QMenu *m_menu = nullptr;
    QAction *m_alwaysOnTop = nullptr;
    QAction *m_settings = nullptr;
};
