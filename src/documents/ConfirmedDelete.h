#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// The removal of a record the user asked for: the delete right, the question (Yes and No, No the
// default, title "Confirmation"), then the removal, which runs its own transaction. A failure is
// shown with title and, the removal having rolled back, removes nothing.
namespace ConfirmedDelete {

enum class Outcome { Deleted, NotAllowed, NotConfirmed, Failed };

Outcome Run(QSqlDatabase db, const QString& question, const QString& title, const std::function<void()>& remove);

} // namespace ConfirmedDelete
