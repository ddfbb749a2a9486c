#pragma once

#include <QSqlDatabase>
#include <QString>

// The chart of accounts screen's rules besides saving: the range proposed for a new
// sub-account, and deleting an account.
namespace ChartRules {

// The number proposed as start and end of a new sub-account of a parent with the range S to E:
// x = S + k x step (step 1 for a range, 0.1 for a single number), for the first k = 1, 2, ... at
// which no account of the chart starts (compared at one decimal).
// Raises DbError.
double ProposeRange(QSqlDatabase db, double S, double E);

// Why the account may not be deleted: it has sub-accounts, other records use its code, or
// another account's posting rule names it; empty when nothing stands in the way. Raises DbError.
QString DeleteRefusal(QSqlDatabase db, const QString& code);

// Deletes the account with its posting rule and its opening balances, in one transaction
// (joining the caller's). Raises DbError; nothing is then deleted when the transaction is its
// own.
void DeleteAccount(QSqlDatabase db, const QString& code);

// The delete command for the current account: the user's right to delete, the fixed account's
// refusal, DeleteRefusal, then "Are you sure you want to delete the account <code> <description>
// ?.." (No by default). True when the account was deleted. Failures are shown (critical) and
// give false.
bool ConfirmAndDelete(QSqlDatabase db, const QString& code, const QString& description, bool fixed);

inline constexpr char DeleteTitle[] = "Delete";
inline constexpr char FixedAccountMessage[] = "This is a fixed account and cannot be deleted.";
QString DeleteQuestion(const QString& code, const QString& description);

} // namespace ChartRules
