/*
 * Provides the two password dialogs used by the lock page. NewPasswordDialog filters the key
 * presses of its two masked fields, so Enter walks from the first field to the second and then to
 * confirm(). confirm() asks SectionLock::checkNewPassword to classify the pair, then rejects,
 * warns and clears both fields, or stores the trimmed password and accepts. UnlockDialog is a
 * single masked field with OK as the default button, and input() hands back its text as typed.
 */
#include "settings/ui/passworddialogs.h"

#include "common/prompt.h"
#include "security/sectionlock.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewPasswordDialog::NewPasswordDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_heslo"));
    setWindowTitle(QStringLiteral("Nastavení hesla"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_first = new QLineEdit;
    m_first->setObjectName(QStringLiteral("newPassword"));
    m_second = new QLineEdit;
    m_second->setObjectName(QStringLiteral("newPasswordAgain"));
    // Both fields get the same masking, width and event filter, so eventFilter sees Enter in
    // either one.
    for (QLineEdit *e : { m_first, m_second }) {
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(220);
        e->installEventFilter(this);
    }
    form->addRow(QStringLiteral("Nové heslo:"), m_first);
    form->addRow(QStringLiteral("Nové heslo znovu:"), m_second);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // Enter is handled by the fields; no button is the default.
    for (QAbstractButton *b : buttons->buttons())
        if (auto *p = qobject_cast<QPushButton *>(b))
            p->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPasswordDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool NewPasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and keypad Enter are treated alike. Shift+Enter goes back to the first field from
        // either field; otherwise the first field passes focus on and the second confirms.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                m_first->setFocus();
            else if (watched == m_first)
                m_second->setFocus();
            else
                confirm();
            // Consuming the key keeps Enter from reaching the dialog's own handling; every other
            // key passes through unchanged.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NewPasswordDialog::confirm()
{
    // SectionLock alone decides the outcome; the dialog only reacts to it.
    switch (SectionLock::checkNewPassword(m_first->text(), m_second->text())) {
    case SectionLock::NewPassword::Cancelled:
        reject();
        return;
    case SectionLock::NewPassword::Mismatch:
        Prompt::message(QStringLiteral("Zadané hesla si neodpovídají!!\rOpakujete prosím zadání"),
            QStringLiteral("Hesla nesouhlasí"), Prompt::Icon::Warning);
        break;
    case SectionLock::NewPassword::TooShort:
        Prompt::message(QStringLiteral("Heslo musí obsahovat nejméně 4 znaky!!\rOpakujete prosím zadání"),
            QStringLiteral("Krátké heslo"), Prompt::Icon::Warning);
        break;
    case SectionLock::NewPassword::Accepted:
        // The stored password is the trimmed first entry, and both fields are cleared before
        // accepting so no typed text stays in the widgets.
        m_password = m_first->text().trimmed();
        m_first->clear();
        m_second->clear();
        accept();
        return;
    }
    // Reached only after a refusal message: both entries are wiped and the operator starts again
    // in the first field.
    m_first->clear();
    m_second->clear();
    m_first->setFocus();
}

UnlockDialog::UnlockDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("unlockDialog"));
    setWindowTitle(QStringLiteral("Odemknutí programových sekcí"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Vložte zabezpečovací heslo a stiskněte Enter")));
    m_input = new QLineEdit;
    m_input->setObjectName(QStringLiteral("unlockPassword"));
    m_input->setEchoMode(QLineEdit::Password);
    m_input->setMinimumWidth(260);
    layout->addWidget(m_input);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    // As the default button, OK is pressed by Enter in the field and accepts the dialog; the text
    // is checked by the caller, not here.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString UnlockDialog::input() const
{
    // Returned as typed and untrimmed; it counts only after exec() returned Accepted, which the
    // page's asker checks.
    return m_input->text();
}
