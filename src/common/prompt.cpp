/*
 * Routes every box the program shows to the operator through one replaceable Prompt: message(),
 * question() and input() each fill a Request and pass it to show(), which logs it, asks the
 * installed prompt (or an unattended fallback when none is installed), and logs the answer. beep()
 * goes to the same prompt.
 */
#include "common/prompt.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrompt, "lapora.prompt")

namespace {

Prompt *g_prompt = nullptr;

const char *kindName(Prompt::Kind kind)
{
    switch (kind) {
    case Prompt::Kind::Message:
        return "message";
    case Prompt::Kind::Question:
        return "question";
    case Prompt::Kind::Input:
        return "input";
    }
    return "?";
}

const char *buttonName(Prompt::Button button)
{
    switch (button) {
    case Prompt::Button::None:
        return "none";
    case Prompt::Button::Ok:
        return "OK";
    case Prompt::Button::Cancel:
        return "Cancel";
    case Prompt::Button::Yes:
        return "Yes";
    case Prompt::Button::No:
        return "No";
    }
    return "?";
}

} // namespace

Prompt &Prompt::instance()
{
    // The fallback lives for the whole run and answers every request with the request's own
    // defaults.
    static UnattendedPrompt fallback;
    return g_prompt ? *g_prompt : fallback;
}

void Prompt::install(Prompt *prompt)
{
    // Passing nullptr brings back the fallback; the pointer is only stored, never deleted here.
    g_prompt = prompt;
}

Prompt::Answer Prompt::show(const Request &request)
{
    // Written before the box appears, so that the log has it even when nobody ever answers.
    qCInfo(lcPrompt).noquote() << kindName(request.kind) << "[" << request.caption << "]" << request.text;
    const Answer answer = instance().ask(request);
    // A message logs no answer; an input logs the typed text only when it was confirmed with OK,
    // and otherwise the button.
    if (request.kind == Kind::Question)
        qCInfo(lcPrompt).noquote() << "answer [" << request.caption << "]" << buttonName(answer.button);
    else if (request.kind == Kind::Input && answer.button == Button::Ok)
        qCInfo(lcPrompt).noquote() << "answer [" << request.caption << "]" << answer.text;
    else if (request.kind == Kind::Input)
        qCInfo(lcPrompt).noquote() << "answer [" << request.caption << "]" << buttonName(answer.button);
    return answer;
}

void Prompt::message(const QString &text, const QString &caption, Icon icon)
{
    Request r;
    r.kind = Kind::Message;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    show(r);
}

Prompt::Button Prompt::question(
    const QString &text, const QString &caption, Icon icon, Buttons buttons, Button defaultButton)
{
    Request r;
    r.kind = Kind::Question;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return show(r).button;
}

bool Prompt::input(const QString &caption, const QString &label, QString &value)
{
    Request r;
    r.kind = Kind::Input;
    r.text = label;
    r.caption = caption;
    r.buttons = Buttons(Button::Ok) | Button::Cancel;
    r.defaultButton = Button::Ok;
    r.inputDefault = value;
    const Answer a = show(r);
    // Any button but OK, None included, leaves value as it was.
    if (a.button != Button::Ok)
        return false;
    value = a.text;
    return true;
}

void Prompt::beep()
{
    instance().ring();
}

Prompt::Answer UnattendedPrompt::ask(const Request &request)
{
    // The request is already in the log (Prompt::show).
    Answer a;
    // With nobody to answer, a question gets its defaultButton and an input its starting text, so
    // an unattended input() returns true with the value unchanged, since input() sets Ok as the
    // default.
    a.button = request.defaultButton;
    a.text = request.inputDefault;
    return a;
}
