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

} // namespace

Prompt &Prompt::instance()
{
    static UnattendedPrompt fallback;
    return g_prompt ? *g_prompt : fallback;
}

void Prompt::install(Prompt *prompt)
{
    g_prompt = prompt;
}

void Prompt::message(const QString &text, const QString &caption, Icon icon)
{
    Request r;
    r.kind = Kind::Message;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    instance().ask(r);
}

Prompt::Button Prompt::question(const QString &text, const QString &caption, Icon icon, Buttons buttons,
                                Button defaultButton)
{
    Request r;
    r.kind = Kind::Question;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return instance().ask(r).button;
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
    const Answer a = instance().ask(r);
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
    qCInfo(lcPrompt).noquote() << kindName(request.kind) << "[" << request.caption << "]" << request.text
                               << "-> default";
    Answer a;
    a.button = request.defaultButton;
    a.text = request.inputDefault;
    return a;
}
