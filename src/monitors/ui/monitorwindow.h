#pragma once

#include "monitors/monitorsettings.h"

#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;

// What the windows of all monitors share: the monitor's number, the parts of the pop-up menu
// that every monitor has, the title bar switch, moving a window that has no title bar, where the
// window opens and keeping that place in the window-state storage, and turning the monitor off
// from its window (Esc and the close box ask or tell the controller; a close by the program
// just closes).
class MonitorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNormalWidth = 640;
    static constexpr int kNormalHeight = 480;

    int monitor() const { return m_monitor; }
    QMenu *menu() const { return m_menu; }
    QAction *alwaysOnTopAction() const { return m_alwaysOnTop; }
    QAction *moveAction() const { return m_moveAction; }

    // "Normál": normal state with a client area of 640 × 480.
    virtual void showNormalSize();
    // "Pruh Zobrazení": hides or shows the title bar; the client area keeps its place and size.
    void setTitleBarShown(bool shown);
    bool titleBarShown() const { return m_titleBar; }
    // Closes the window because its monitor is turned off (the close box instead asks to turn
    // the monitor off).
    void closeByProgram();
    // "Nastavení monitoru" works only when the program provides the settings window.
    void setSettingsAvailable(bool available);

    // The window-state file (ini/okna.ini) the window keeps its place in; empty keeps nothing.
    void setStateFile(const QString &path) { m_stateFile = path; }
    const QString &stateFile() const { return m_stateFile; }
    // The console: the monitors open on another screen than its one when there is one.
    void setConsole(QWidget *console) { m_console = console; }
    // Opens the window: title bar shown or not, where it was left when that is still on a
    // screen (else brought inside one), else cascaded with the other monitors; maximised when
    // asked or when it was left maximised.
    void openPlaced(bool titleBar, bool maximized);
    // The place, screen and state into the window-state storage.
    void storeState();

    // "Přesunout": the window follows the pointer until a click (Enter keeps the place too, Esc
    // puts it back; the arrow keys move it by 10 pixels).
    void startMove();
    bool isMoving() const { return m_moving; }

Q_SIGNALS:
    void closeRequested(int monitor);
    void settingsRequested(int monitor);
    void titleBarChanged(int monitor, bool shown);

protected:
    MonitorWindow(int monitor, QWidget *parent);

    // The menu is built in this order, with a window's own entries between the parts: the
    // heading; the window states, "Přesunout" and "Vždy nahoře"; "Pruh Zobrazení" and
    // "Nastavení monitoru"; "Zavři monitor".
    void addMenuHeading();
    void addWindowStateEntries();
    void addTitleBarAndSettingsEntries();
    void addCloseEntry();
    // Opening: the title bar shown or not, without the signal.
    void applyTitleBar(bool shown);
    // Dragging this part of the window with the left button moves the window while it has no
    // title bar to drag it by.
    void enableBodyDrag(QWidget *part);
    // What a window keeps beside its place: the key and font of its list (monitors 2 and 4).
    virtual QString stateFontKey() const { return {}; }
    virtual std::optional<MonitorFont> stateListFont() const { return std::nullopt; }

    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void askToClose();
    QMargins expectedFrame() const;
    void endMove(bool keep);

    int m_monitor;
    bool m_titleBar = true;
    bool m_closingByProgram = false;
    QMenu *m_menu = nullptr;
    QAction *m_alwaysOnTop = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_moveAction = nullptr;
    QString m_stateFile;
    QPointer<QWidget> m_console;
    // Moving by "Přesunout" or by dragging the body.
    bool m_moving = false;
    QPoint m_moveOrigin; // where the window was when the move began
    QPoint m_grabOffset; // the pointer's place relative to the window's top left corner
    bool m_dragging = false;
};
