#pragma once

#include <QString>

// Where a long operation sends the lines it wants the user to read (the patient import's
// summary, for one). The main menu implements it.
class ILog {
public:
    virtual ~ILog() = default;
    virtual void Log(const QString& text) = 0;
};
