/*
 * Records every request in asked, then answers from the queued answers in order; once the queue is
 * empty, it returns the request's default button and default input.
 */
#include "support/scriptedprompt.h"

#include <QStringList>

Prompt::Answer ScriptedPrompt::ask(const Request &request)
{
    asked.append(request);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return Answer { request.defaultButton, request.inputDefault };
}

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const Request &r : asked)
        out.append(r.text);
    return out;
}

QStringList ScriptedPrompt::captions() const
{
    QStringList out;
    for (const Request &r : asked)
        out.append(r.caption);
    return out;
}
