#pragma once

#include "common/prompt.h"

#include <QString>

// Why a command below the windows was refused or failed, as a value: the window that gave the
// command shows it (through the prompt interface) once the command has returned.
struct UserMessage {
    QString text;
    QString caption;
    Prompt::Icon icon = Prompt::Icon::Warning;

    bool isEmpty() const { return text.isEmpty(); }
    // Shows it as a message box; windows only, after the core call has returned.
    void show() const
    {
        if (!isEmpty())
            Prompt::message(text, caption, icon);
    }
};
