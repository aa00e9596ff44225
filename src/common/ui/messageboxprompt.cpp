/*
 * Turns Prompt requests into modal Qt dialogs parented to the active window. ask sends Input
 * requests to a QInputDialog and every other kind to a QMessageBox whose buttons come from the
 * kButtons table, in table order. Both paths return an Answer that names a button even when the
 * dialog was closed without a click.
 */
#include "common/ui/messageboxprompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// CRLF is replaced before lone CR, else "a\r\nb" would become "a\n\nb" with an empty line between.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::Icon boxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::None:
        return QMessageBox::NoIcon;
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Error:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the listed enumerators.
    return QMessageBox::NoIcon;
}

// One row of the button table: the Prompt button, the Qt role that decides its placement and
// reject behaviour, and its label.
struct ButtonText {
    Prompt::Button button;
    QMessageBox::ButtonRole role;
    const char *text;
};

// In the order the buttons stand in the box.
const ButtonText kButtons[] = {
    { Prompt::Button::Yes, QMessageBox::YesRole, "Ano" },
    { Prompt::Button::No, QMessageBox::NoRole, "Ne" },
    { Prompt::Button::Ok, QMessageBox::AcceptRole, "OK" },
    { Prompt::Button::Cancel, QMessageBox::RejectRole, "Storno" },
};

} // namespace

Prompt::Answer MessageBoxPrompt::ask(const Request &request)
{
    if (request.kind == Kind::Input)
        return showInput(request);
    return showMessage(request);
}

Prompt::Answer MessageBoxPrompt::showMessage(const Request &request)
{
    QMessageBox box(boxIcon(request.icon), request.caption, displayText(request.text), QMessageBox::NoButton,
        QApplication::activeWindow());
    // A plain message ignores request.buttons and offers OK alone.
    const Buttons buttons = request.kind == Kind::Message ? Buttons(Button::Ok) : request.buttons;
    QList<QPair<QAbstractButton *, Button>> added;
    for (const ButtonText &b : kButtons) {
        if (!buttons.testFlag(b.button))
            continue;
        QPushButton *button = box.addButton(QString::fromUtf8(b.text), b.role);
        added.append({ button, b.button });
        if (b.button == request.defaultButton)
            box.setDefaultButton(button);
        // Esc answers No or Storno when the box offers one, else the only button.
        if (b.button == Button::No || b.button == Button::Cancel || buttons == Buttons(b.button))
            box.setEscapeButton(button);
    }
    box.exec();
    Answer answer;
    // A message box closed any way still answers Ok; other kinds start at None and take the
    // clicked button if one matches.
    answer.button = request.kind == Kind::Message ? Button::Ok : Button::None;
    for (const auto &pair : added)
        if (box.clickedButton() == pair.first)
            answer.button = pair.second;
    // With nothing clicked the answer falls back to Cancel, then No, then the default. For
    // example, Yes|No closed without a click answers No.
    if (answer.button == Button::None)
        answer.button = buttons.testFlag(Button::Cancel) ? Button::Cancel
            : buttons.testFlag(Button::No)               ? Button::No
                                                         : request.defaultButton;
    return answer;
}

Prompt::Answer MessageBoxPrompt::showInput(const Request &request)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(displayText(request.text));
    dialog.setTextValue(request.inputDefault);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Storno"));
    Answer answer;
    // On rejection the caller gets inputDefault back unchanged rather than the edited text.
    if (dialog.exec() == QDialog::Accepted) {
        answer.button = Button::Ok;
        answer.text = dialog.textValue();
    } else {
        answer.button = Button::Cancel;
        answer.text = request.inputDefault;
    }
    return answer;
}

void MessageBoxPrompt::ring()
{
    QApplication::beep();
}
