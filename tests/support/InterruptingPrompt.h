#pragma once

#include "platform/Prompt.h"

#include <functional>

// A scripted prompt that lets something happen while the user reads the next question: the step
// runs once, before the answer, at the moment a posting stands between its reads and its writes.
class InterruptingPrompt : public ScriptedPrompt {
public:
    std::function<void()> meanwhile;

    int msgBox(QWidget* owner, const QString& text, int flags = 0, const QString& title = QString()) override
    {
        if (meanwhile) {
            auto step = std::move(meanwhile);
            meanwhile = nullptr;
            step();
        }
        return ScriptedPrompt::msgBox(owner, text, flags, title);
    }
};
