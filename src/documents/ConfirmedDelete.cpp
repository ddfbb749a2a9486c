/*
 * Runs a deletion in a fixed order: the delete-right check, then a Yes/No question with No as the
 * default, then the caller's removal callback. An AppError from any of these steps is shown in a
 * critical box under the caller's title. It comes back as Failed and does not propagate.
 */
#include "documents/ConfirmedDelete.h"

#include "base/AppError.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/UserRights.h"

namespace ConfirmedDelete {

Outcome Run(QSqlDatabase db, const QString& question, const QString& title, const std::function<void()>& remove)
{
    try {
        if (!UserRights::CheckMayDelete(db)) return Outcome::NotAllowed;
        const int answer = prompt().msgBox(nullptr, question, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                                           QStringLiteral("Confirmation"));
        // Any answer but Yes returns here, so remove is never called.
        if (answer != MsgBox::Yes) return Outcome::NotConfirmed;
        remove();
        return Outcome::Deleted;
    } catch (const AppError& e) {
        prompt().msgBox(nullptr, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical), title);
        return Outcome::Failed;
    }
}

} // namespace ConfirmedDelete
