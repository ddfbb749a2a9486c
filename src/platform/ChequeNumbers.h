#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The numbers of cheque payments. Two users proposing the next cheque at once get the same
// number; the posting of a top-level cheque payment looks again, inside its transaction, for
// another top-level cheque payment with that number (the lines of one payment share or extend
// its number and do not count). On a clash the posting rolls back and the user is asked.
namespace ChequeNumbers {

// True when a top-level cheque payment other than except holds number (compared as text,
// spaces around it ignored). An empty number is never used.
bool Used(QSqlDatabase db, const QString& number, qint64 except = 0);

// The next cheque number: one past the largest printed cheque or whole cheque payment number.
qint64 Next(QSqlDatabase db);

// "Cheque number 1234 is already used by another payment. Use 1240 instead?"
QString ClashText(const QString& number, qint64 next);

// Asks the user about a clash (Yes/No, Yes the default), outside any transaction: the number to
// post with, the then next cheque number on Yes; keep is set on No (the number is kept).
QString Ask(QSqlDatabase db, const QString& number, bool* keep);

// Writes a top-level cheque payment numbered number (its row except, 0 for none yet) in one
// transaction: write runs there with the number once it is found free inside the transaction,
// or the user chose to keep it. On a clash the transaction rolls back and the user is asked
// (Ask); write then runs with the number answered. Returns that number; write's errors go through.
QString Write(QSqlDatabase db, const QString& number, qint64 except, const std::function<void(const QString&)>& write);

} // namespace ChequeNumbers
