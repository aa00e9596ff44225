#pragma once

#include "common/prompt.h"

class QWidget;

// Shows prompts as message boxes and input boxes with Czech buttons ("Ano", "Ne", "OK", "Storno").
// A carriage return in a text starts a new line, as in the texts of the original program.
class MessageBoxPrompt : public Prompt
{
public:
    Answer ask(const Request &request) override;
    void ring() override;

private:
    Answer showMessage(const Request &request);
    Answer showInput(const Request &request);
};
