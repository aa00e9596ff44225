#pragma once

#include <QFlags>
#include <QString>

// Every message box, question and input box of the program goes through this interface, with
// its exact Czech text, caption, icon and buttons. The windows install a message-box
// implementation; tests install scripted answers; --unattended takes each prompt's default
// button, so the program runs with nobody at the screen. Every prompt is logged with its caption
// and text, and its answer.
class Prompt
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Button { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
    Q_DECLARE_FLAGS(Buttons, Button)
    enum class Kind { Message, Question, Input };

    struct Request {
        Kind kind = Kind::Message;
        QString text;
        QString caption;
        Icon icon = Icon::None;
        Buttons buttons = Button::Ok;
        Button defaultButton = Button::Ok;
        QString inputDefault; // Kind::Input only
    };

    struct Answer {
        Button button = Button::Ok;
        QString text; // Kind::Input: the entered text
    };

    virtual ~Prompt() = default;

    // The implementation in use (not owned). Without one installed, prompts are answered by
    // the unattended implementation.
    static Prompt &instance();
    static void install(Prompt *prompt);

    // A message box with an OK button.
    static void message(const QString &text, const QString &caption, Icon icon = Icon::Warning);
    // A question; returns the button pressed.
    static Button question(const QString &text, const QString &caption, Icon icon = Icon::Question,
        Buttons buttons = Buttons(Button::Yes) | Button::No, Button defaultButton = Button::Yes);
    // An input box; returns false when cancelled.
    static bool input(const QString &caption, const QString &label, QString &value);
    static void beep();

    virtual Answer ask(const Request &request) = 0;
    virtual void ring() { }

private:
    // Asks the installed implementation; every prompt and its answer go to the log
    // (category lapora.prompt), whichever implementation answers.
    static Answer show(const Request &request);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Prompt::Buttons)

// Takes each prompt's default button (input boxes: their default text); the log shows what was
// asked and answered.
class UnattendedPrompt : public Prompt
{
public:
    Answer ask(const Request &request) override;
};
