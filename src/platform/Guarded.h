#pragma once

#include <QString>
#include <exception>
#include <functional>

// The one way a screen or a command runs a step that may fail without letting the failure escape
// into the event loop: the step runs, and a failure (any AppError, or another exception) is
// handed to the user in a message instead. Screens pass their window title; the menu its own.
namespace Guarded {

// What went wrong: the error's number (0 when it has none), its description and where it arose
// ("Database" for the data file, the report component's source, "Quorvel" otherwise).
struct Failure {
    int number = 0;
    QString description;
    QString source;
};
Failure FailureOf(const std::exception& e);

// Runs body; a failure goes to report. True when body succeeded.
bool Run(const std::function<void()>& body, const std::function<void(const Failure&)>& report);

// Runs body; a failure is shown in a message titled title: the description, after what and a
// blank line when what is given, with the icon given (critical by default). True when body
// succeeded.
bool Run(const QString& title, const std::function<void()>& body, const QString& what = QString(), int icon = 16);

} // namespace Guarded
