#pragma once

#include "common/prompt.h"

#include <QList>

// Answers prompts from a queue prepared by the test and records every prompt shown. With the
// queue empty, a prompt takes its default button.
class ScriptedPrompt : public Prompt
{
public:
    ScriptedPrompt() { Prompt::install(this); }
    ~ScriptedPrompt() override { Prompt::install(nullptr); }

    void answer(Button button, const QString &text = QString()) { m_answers.append(Answer { button, text }); }
    Answer ask(const Request &request) override;
    void ring() override { ++beeps; }

    // Texts of the prompts shown so far, and their captions.
    QStringList texts() const;
    QStringList captions() const;
    void clear() { asked.clear(); }

    QList<Request> asked;
    int beeps = 0;

private:
    QList<Answer> m_answers;
};
