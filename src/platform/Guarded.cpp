/*
 * Runs a step and turns whatever it throws into a Failure: a number, a description and the title
 * to show it under. FailureOf tries the exception types in order and the first match decides; the
 * title-taking Run shows the failure in a message box.
 */
#include "platform/Guarded.h"

#include "base/AppError.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"

namespace Guarded {

Failure FailureOf(const std::exception& e)
{
    if (const auto* report = dynamic_cast<const ReportError*>(&e))
        return {report->number(), report->description(), report->source()};
    // A busy data file gets the title "Busy" through Db::FailureTitle, any other database failure
    // "Database".
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return {db->number(), db->description(), Db::FailureTitle(e, QStringLiteral("Database"))};
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return {app->number(), app->description(), QStringLiteral("Quorvel")};
    // Any other exception gets number 0 and its what() text read as UTF-8.
    return {0, QString::fromUtf8(e.what()), QStringLiteral("Quorvel")};
}

bool Run(const std::function<void()>& body, const std::function<void(const Failure&)>& report)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        report(FailureOf(e));
    }
    return false;
}

bool Run(const QString& title, const std::function<void()>& body, const QString& what, int icon)
{
    return Run(body, [&](const Failure& failure) {
        // A busy data file is no fault of the step: it is said as it is, under its own title.
        if (failure.source == QLatin1String(BusyError::Title)) {
            prompt().msgBox(nullptr, failure.description, int(MsgBox::Exclamation), failure.source);
            return;
        }
        // A non-empty what comes first, then a blank line, then the failure's own description.
        const QString text = what.isEmpty() ? failure.description : what + QStringLiteral("\r\n\r\n") + failure.description;
        prompt().msgBox(nullptr, text, icon, title);
    });
}

} // namespace Guarded
