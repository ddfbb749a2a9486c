#pragma once

#include "cashbook/CashbookRecord.h"
#include "controls/ColumnDef.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

class Recordset;

// The cash drawer of the appointment book: the money taken at the front desk or paid out of the
// drawer without a patient invoice. Each entry is an ordinary cashbook row (BTransactions) marked
// CashDraw, dated the calendar's day, a receipt or a payment from its first write on.
namespace CashDrawerRules {

// The drawer grid's columns: Description, Type, Account, Amount and the hidden Date and CashDraw.
namespace Col {
enum { Details = 0, PaymentType = 1, Account = 2, Amount = 3, Date = 4, CashDraw = 5, Count = 6 };
}
QList<ColumnDef> Columns();

// The drawer rows of one kind written on day (banked or not; reversals aside), by SortDate.
CashbookRecord::Statement DayQuery(bool payments, const QDate& day);

// The cells of a started row: no description, amount 0, the day, CashDraw.
QMap<int, QVariant> NewRowDefaults(const QDate& day);

// The sign of a drawer row, as the cashbook signs its rows: -1 for a payment, 1 for a receipt,
// whatever the account.
inline int AmountMultiplier(bool payment) { return payment ? -1 : 1; }

// The check and completion of a row before it is stored; rs stands on the row with its edited
// values. A row without a number is new: it takes the next "Transaction" number, ParentNumber 0
// and the kind on show (Payment). Every write sets AmountMultiplier from the row's kind and
// SortDate from Date. A row a banking took (banked) keeps its amount and payment type as stored
// (BankedChangeRefusal): the day's "Bank" row is the sum of the lines it banked. The failures are
// collected in the order banked change, description, account, payment type, date, one a line;
// column is the leftmost failing column (-1 when the row may be stored).
struct RowCheck {
    QString message;
    int column = -1;
};
RowCheck CheckRow(QSqlDatabase db, Recordset& rs, bool paymentsShown);

inline constexpr char NoDescription[] = "Please enter a description for this transaction.";
inline constexpr char NoAccount[] = "Account cannot be empty.";
inline constexpr char NoPaymentType[] = "Payment type cannot be empty.";
inline constexpr char InvalidDate[] = "The date you have entered is invalid.";
inline constexpr char BankedChangeRefusal[] =
    "This transaction has been banked: its amount and payment type cannot be changed. To change them, take it out of the "
    "banking first: untick it under \"Consolidate\" and bank again (a cheque or card), or delete the day's \"Bank\" row in "
    "the cashbook (the takings go back to the drawer unbanked). If the bank has presented the banking, untick the \"Bank\" "
    "row's Rec cell in the cashbook first.";

// Stores a checked row through store (the grid's write) with its audit row, in one transaction:
// "added" for a new row, "modified" when its amount changed. A row a banking took since it was
// checked, its amount or payment type changed, is refused (DbError Recordset::RowChangedError,
// BankedChangeRefusal). Raises DbError (nothing is written).
void StoreRow(QSqlDatabase db, Recordset& rs, const std::function<void()>& store, const QString& user, const QDateTime& now);

// Deletes a drawer row with its audit row, in one transaction, after checking inside it that the
// row is still an unbanked drawer row. Raises DbError.
enum class DeleteOutcome { Deleted, Banked, Gone };
DeleteOutcome Delete(QSqlDatabase db, qint64 number, const QString& user, const QDateTime& now);
inline constexpr char BankedRefusal[] = "This transaction has been banked and cannot be deleted.";

} // namespace CashDrawerRules
