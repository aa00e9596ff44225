/*
 * Runs the lock page over a shared SectionLock: the controls edit protection, the ticked sections
 * and the password, and each change ends in lockChanged(). The password dialogs are reached only
 * through two Asker functions; the constructor sets them to open the real dialogs, and setAskers
 * can replace them. Each returns the text typed, or nothing on cancel. refresh() copies the lock's
 * state into the widgets with m_updating raised, so the resulting toggles are not taken as edits.
 * pressLockButton holds the unlock and lock paths, including the wait after a wrong password.
 */
#include "settings/ui/passwordspage.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "security/sectionlock.h"
#include "settings/ui/passworddialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

// Unlock, lock, wrong-password and lock-file write events are logged under this category.
Q_LOGGING_CATEGORY(lcLock, "lapora.lock")

PasswordsPage::PasswordsPage(SectionLock &lock, const QString &lockFile, QWidget *parent)
    : QWidget(parent)
    , m_lock(lock)
    , m_lockFile(lockFile)
{
    // The dialogs belong to the window the operator sees: the settings window, or the main
    // window when the lock is pressed from its menu or by F3.
    auto owner = [this]() -> QWidget * {
        // If the settings window is shown, the page itself is the parent; otherwise the active
        // window is used, and failing that the page's parent widget, which may be null.
        if (window()->isVisible())
            return this;
        return QApplication::activeWindow() ? QApplication::activeWindow() : parentWidget();
    };
    // Both askers run a modal dialog and yield nothing unless it was accepted, so Cancel and Esc
    // look the same to their callers.
    m_askUnlock = [owner]() -> std::optional<QString> {
        UnlockDialog dialog(owner());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.input();
    };
    m_askNew = [owner]() -> std::optional<QString> {
        NewPasswordDialog dialog(owner());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.password();
    };
    createWidgets();
    connectWidgets();
    refresh();
}

void PasswordsPage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    m_protection = new QCheckBox(QStringLiteral("Zapnout zabezpečení programových sekcí"));
    m_protection->setObjectName(QStringLiteral("cb_heslo"));
    m_protection->setToolTip(QStringLiteral("Aktivace používání zabezpečených sekcí programu"));
    layout->addWidget(m_protection);

    m_group = new QGroupBox(QStringLiteral("Zabezpečené sekce programu"));
    m_group->setObjectName(QStringLiteral("sectionGroup"));
    auto *groupLayout = new QHBoxLayout(m_group);
    m_sections = new QListWidget;
    m_sections->setObjectName(QStringLiteral("sections"));
    // Items are added in section order, so an item's row is its section index, which
    // sectionToggled relies on.
    for (int i = 0; i < SectionLock::kSections; ++i) {
        auto *item = new QListWidgetItem(SectionLock::sectionCaption(i), m_sections);
        // Items are checkable but not selectable, so the check state is the only thing the
        // operator changes.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_sections->setMinimumWidth(300);
    // This leaves room for one row more than there are sections, plus 8 px; with 18 px rows and 6
    // sections the list is at most 18 * 7 + 8 = 134 px high.
    m_sections->setMaximumHeight(m_sections->sizeHintForRow(0) * (SectionLock::kSections + 1) + 8);
    groupLayout->addWidget(m_sections, 1, Qt::AlignTop);
    auto *buttons = new QVBoxLayout;
    m_all = new QPushButton(QStringLiteral("Vybrat vše"));
    m_all->setToolTip(QStringLiteral("Vybere všechny sekce"));
    m_none = new QPushButton(QStringLiteral("Zrušit vše"));
    m_none->setToolTip(QStringLiteral("Zruší všechny sekce"));
    m_password = new QPushButton(QStringLiteral("Nastavit heslo"));
    m_lockButton = new QPushButton(QStringLiteral("Zamknout"));
    m_lockButton->setObjectName(QStringLiteral("lockButton"));
    m_lockButton->setToolTip(QStringLiteral("Zamkne, nebo odemkne nastavené sekce"));
    for (QPushButton *b : { m_all, m_none, m_password, m_lockButton }) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    groupLayout->addLayout(buttons);
    layout->addWidget(m_group);
    layout->addStretch();
}

void PasswordsPage::connectWidgets()
{
    connect(m_protection, &QCheckBox::toggled, this, &PasswordsPage::protectionToggled);
    connect(m_sections, &QListWidget::itemChanged, this, &PasswordsPage::sectionToggled);
    connect(m_all, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(m_none, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(m_password, &QPushButton::clicked, this, &PasswordsPage::setNewPassword);
    connect(m_lockButton, &QPushButton::clicked, this, &PasswordsPage::pressLockButton);
}

void PasswordsPage::setAskers(Asker unlockPassword, Asker newPassword)
{
    m_askUnlock = std::move(unlockPassword);
    m_askNew = std::move(newPassword);
}

void PasswordsPage::refresh()
{
    // setChecked and setCheckState below fire toggled and itemChanged, and m_updating makes those
    // handlers return at once.
    m_updating = true;
    const bool on = m_lock.protectionOn();
    const bool locked = m_lock.locked();
    m_protection->setChecked(on);
    m_group->setVisible(on);
    for (int i = 0; i < SectionLock::kSections; ++i)
        m_sections->item(i)->setCheckState(m_lock.section(i) ? Qt::Checked : Qt::Unchecked);
    // While locked, every editing control is disabled; the lock button stays usable so it can
    // unlock, and only a running race disables it.
    m_protection->setEnabled(!locked);
    m_sections->setEnabled(!locked);
    m_all->setEnabled(!locked);
    m_none->setEnabled(!locked);
    m_password->setEnabled(!locked);
    m_lockButton->setText(locked ? QStringLiteral("Odemknout") : QStringLiteral("Zamknout"));
    m_lockButton->setEnabled(!m_raceRunning);
    m_updating = false;
}

void PasswordsPage::setRaceRunning(bool running)
{
    // Only the lock button changes here; the other controls keep their state until the next
    // refresh.
    m_raceRunning = running;
    m_lockButton->setEnabled(!running);
}

void PasswordsPage::protectionToggled(bool on)
{
    if (m_updating)
        return;
    m_lock.setProtection(on);
    refresh();
    Q_EMIT lockChanged();
}

void PasswordsPage::sectionToggled(QListWidgetItem *item)
{
    if (m_updating)
        return;
    const bool on = item->checkState() == Qt::Checked;
    // The section is set before the password prompt and stays set if the prompt is cancelled;
    // ticking a section asks for a password, unticking never does.
    m_lock.setSection(m_sections->row(item), on);
    if (on && !m_lock.hasPassword())
        setNewPassword();
    Q_EMIT lockChanged();
}

void PasswordsPage::setAll(bool on)
{
    // Unlike a single tick, this changes every item, so the list is redrawn through refresh, whose
    // m_updating keeps itemChanged from being handled.
    m_lock.setAllSections(on);
    refresh();
    if (on && !m_lock.hasPassword())
        setNewPassword();
    Q_EMIT lockChanged();
}

bool PasswordsPage::setNewPassword()
{
    // With no asker installed this behaves like a cancelled dialog, and SectionLock::setPassword
    // can also refuse the text; in both cases nothing is saved.
    const std::optional<QString> entered = m_askNew ? m_askNew() : std::nullopt;
    if (!entered || !m_lock.setPassword(*entered))
        return false;
    savePassword();
    return true;
}

void PasswordsPage::savePassword()
{
    // The password is kept at once, whatever button closes the window.
    QString error;
    // A failed write is only logged; the password stays set in the lock and the caller still gets
    // true.
    if (!m_lock.save(m_lockFile, &error))
        qCWarning(lcLock) << "lock file not written:" << error;
}

void PasswordsPage::pressLockButton()
{
    // Does nothing, with no message, while a race runs or protection is off.
    if (m_raceRunning || !m_lock.protectionOn())
        return;
    if (m_lock.locked()) {
        if (m_lock.hasPassword()) {
            // The wait is checked before asking, so no dialog opens during the lockout.
            // Milliseconds are rounded up to whole seconds, so 1500 ms shows 2 s and 1 ms shows 1
            // s.
            const qint64 wait = m_lock.retryInMs(Clock::monotonicMs());
            if (wait > 0) {
                Prompt::message(
                    QStringLiteral("Po chybném hesle lze další pokus provést za %1 s.").arg((wait + 999) / 1000),
                    QStringLiteral("Neplatné heslo"), Prompt::Icon::Warning);
                return;
            }
        }
        // Without a stored password, unlock is tried with an empty text and no dialog; a cancelled
        // dialog ends here with nothing changed.
        const std::optional<QString> input
            = m_lock.hasPassword() ? (m_askUnlock ? m_askUnlock() : std::nullopt) : std::optional<QString>(QString());
        if (!input)
            return;
        switch (m_lock.unlock(*input, Clock::monotonicMs())) {
        case SectionLock::Unlock::Unlocked:
            qCInfo(lcLock) << "sections unlocked";
            break;
        // A wrong password returns before refresh, so the page is not redrawn and lockChanged is
        // not emitted.
        case SectionLock::Unlock::Wrong:
            qCWarning(lcLock) << "wrong lock password, attempt" << m_lock.failedAttempts();
            Prompt::message(
                QStringLiteral("Zadané heslo je chybné!!"), QStringLiteral("Neplatné heslo"), Prompt::Icon::Warning);
            return;
        case SectionLock::Unlock::TooSoon:
            // TooSoon recomputes the remaining wait from the lock at this moment, rounded up the
            // same way.
            Prompt::message(QStringLiteral("Po chybném hesle lze další pokus provést za %1 s.")
                                .arg((m_lock.retryInMs(Clock::monotonicMs()) + 999) / 1000),
                QStringLiteral("Neplatné heslo"), Prompt::Icon::Warning);
            return;
        }
    } else {
        // Locking needs at least one ticked section and a password; if no password is set the
        // operator is asked now, and cancelling leaves the sections unlocked.
        if (!m_lock.anySection()) {
            Prompt::message(QStringLiteral("Není nastavena žádná sekce pro zamknutí!"),
                QStringLiteral("Žádné sekce pro zamknutí"), Prompt::Icon::Warning);
            return;
        }
        if (!m_lock.hasPassword() && !setNewPassword())
            return;
        m_lock.lock();
        qCInfo(lcLock) << "sections locked";
    }
    // Both successful paths end here, so the button text and the enabled controls follow the new
    // state before the main window is told.
    refresh();
    Q_EMIT lockChanged();
}
