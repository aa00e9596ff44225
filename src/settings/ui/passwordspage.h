#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SectionLock;

// The page "Hesla": protection of program sections on or off, the sections, the password and
// the lock button ("Zamknout" while unlocked, "Odemknout" while locked), which the main window's
// lock commands and F3 press too. Lock and unlock act at once; the password is written to the
// file as soon as it is set; the sections and the switch are written by "&OK" and "Použít".
class PasswordsPage : public QWidget
{
    Q_OBJECT

public:
    using Asker = std::function<std::optional<QString>()>;

    PasswordsPage(SectionLock &lock, const QString &lockFile, QWidget *parent = nullptr);

    void refresh();
    void setRaceRunning(bool running);
    // The lock button: unlocks (asking for the password) or locks the ticked sections.
    void pressLockButton();
    // "Nastavit heslo"; returns true when a password was set.
    bool setNewPassword();
    // Replace the password dialogs (tests): each returns the text typed, or nothing when cancelled.
    void setAskers(Asker unlockPassword, Asker newPassword);

Q_SIGNALS:
    // Protection, the ticked sections or the lock changed: the main window's commands follow.
    void lockChanged();

private:
    void createWidgets();
    void connectWidgets();
    void protectionToggled(bool on);
    void sectionToggled(QListWidgetItem *item);
    void setAll(bool on);
    void savePassword();

    SectionLock &m_lock;
    QString m_lockFile;
    bool m_raceRunning = false;
    bool m_updating = false;
    Asker m_askUnlock;
    Asker m_askNew;

    QCheckBox *m_protection = nullptr;
    QGroupBox *m_group = nullptr;
    QListWidget *m_sections = nullptr;
    QPushButton *m_all = nullptr;
    QPushButton *m_none = nullptr;
    QPushButton *m_password = nullptr;
    QPushButton *m_lockButton = nullptr;
};
