#pragma once

#include <QDialog>

class QLineEdit;

// "Nastavení hesla": the new password twice, both masked. Enter moves to the next field and in
// the last one confirms, Shift+Enter moves back, Esc closes. Both fields empty close the dialog
// as cancelled; two different entries or a password shorter than four characters are refused
// with a message, and both fields are cleared for another try.
class NewPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewPasswordDialog(QWidget *parent = nullptr);

    // The trimmed password once the dialog is accepted.
    QString password() const { return m_password; }
    // What Enter in the last field does.
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
    QString m_password;
};

// "Odemknutí programových sekcí": the lock password, masked; Enter confirms, Esc abandons.
class UnlockDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UnlockDialog(QWidget *parent = nullptr);
    QString input() const;

private:
    QLineEdit *m_input = nullptr;
};
