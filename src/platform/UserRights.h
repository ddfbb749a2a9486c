#pragma once

#include <QSqlDatabase>
#include <QString>

// The permissions of the users of a data file (the yes/no columns of UUsers) and the check that
// the delete commands of the record screens make before they remove anything: a user without
// AllowDeletes is told so and nothing is deleted.
namespace UserRights {

// True when the user's row in UUsers holds the permission column (one of "AllowUsers",
// "AllowDeletes", "AllowMaintenance") set; false for an empty name, a user without a row and a
// Null flag. Raises DbError when the file cannot be read.
bool HasRight(QSqlDatabase db, const QString& userName, const QString& column);

// True when the user may delete records (AllowDeletes).
bool MayDelete(QSqlDatabase db, const QString& userName);

// The check of a delete command for the logged-in user: true when the delete may go on;
// otherwise the refusal is shown and false returned.
bool CheckMayDelete(QSqlDatabase db);

inline constexpr char AccessDeniedTitle[] = "Access denied";
inline constexpr char DeleteRefusedText[] = "You do not have permission to delete records.";

} // namespace UserRights
