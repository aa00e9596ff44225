#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>

class QScreen;
class QWidget;

// Where the program's dialogs and tool windows open. Installed once on the application, it
// places every window other than the main window just before it is first shown: where the
// operator last left it, when that place is still on a screen, else centred on the main
// window's screen. Windows that stay open beside the console (not modal: the service panels,
// the backup overview) are placed below the main window's clocks so that they never hide them.
// Message boxes and the system's own pickers are always centred; the windows of the program
// remember their place by name (their object name, the class of the window) in the window-state
// file, written when the program closes.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    // stateFile: the window-state INI file (ini/okna.ini); empty keeps places for this run only.
    WindowPlacement(QWidget *mainWindow, const QString &stateFile, QObject *parent = nullptr);
    ~WindowPlacement() override;

    // The part of the main window that tool windows keep clear of (the clocks).
    void setKeepClear(QWidget *widget);

    // Places a window as on its first show; a window shown before keeps where it is.
    void place(QWidget *window);
    // Remembers where a window is (every hide does it).
    void remember(QWidget *window);
    // Writes the remembered places of the windows (only when one changed). Remembers the
    // windows still open first.
    bool save();

    // Pure geometry, for the rules above. frame: the window's place and size (frame included).
    // A place counts as on a screen when its title bar (the top 40 pixels, at most 120 wide)
    // lies within the available area of one of the screens.
    static bool isOnScreen(const QRect &frame, const QList<QRect> &screenAreas);
    // Centred in area; keepClear (empty for none) pushes the window below it when it lies in
    // the top part of the area. The result never starts left of or above the area.
    static QRect centred(const QSize &size, const QRect &area, const QRect &keepClear = QRect());
    // The part of area below keepClear (all of area when keepClear is empty or elsewhere).
    static QRect room(const QRect &area, const QRect &keepClear);

    // The name a window's place is kept under; empty for a window whose place is not kept.
    static QString stateKey(const QWidget *window);
    // A window that places itself and keeps its own place (the monitor windows): left alone.
    static void setPlacesItself(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handles(const QWidget *widget) const;
    QScreen *mainScreen() const;
    bool restore(QWidget *window);
    void loadState();

    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_keepClear;
    QString m_stateFile;
    QHash<QString, QRect> m_places; // by state key
    QSet<QString> m_changed; // the keys whose place changed since the last save
};
