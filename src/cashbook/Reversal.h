#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Reversing a cashbook row: a further row with the opposite amount, coded "REV" and pointing to
// the reversed row by its number, dated the day of the reversal but listed beside the reversed
// row (its SortDate), with an audit row "reversed" for each. A row of a wages group takes the
// rest of its group with it. A row with sub-detail lines is reversed as a split: a "REV" parent
// with, under it, one "REV" line for every line without lines of its own at any depth, so that
// every account's total is back where it was. A reversed invoice payment gives its allocations
// back: the lines it paid are due again; its allocation rows are kept and the reversing row is
// allocated minus them, so the payment counts on its own date and the reversal on its own. A
// reversed loan repayment is due again. The reversal of a row still in the cash drawer (not
// banked yet) is a drawer row itself, so the pair stays in the drawer, netting nil, until a
// banking takes both.
namespace Reversal {

// The refusal to reverse a banking of the cash drawer's takings or one of its lines.
inline constexpr char BankRowNotReversed[] =
    "A banking of the cash drawer's takings cannot be reversed. Delete its \"Bank\" row instead (untick its Rec cell "
    "first if the bank has presented it): the takings go back to the drawer unbanked, to be banked again.";

// A row is reversed once: a row that a "REV" row already names is refused, with the reversal
// that stands (its amount and its date) in the text.
inline constexpr char AlreadyReversed[] =
    "This row has already been reversed: its reversal of %1 dated %2 stands. A row is reversed only once; "
    "to undo the reversal, reverse or delete the reversal itself.";
// Deleting a reversed row alone would leave its reversal undoing what is no longer there (what
// the row paid owed twice, the bank moved back for nothing): it is refused until the reversal goes.
inline constexpr char ReversedRowNotDeleted[] =
    "This row cannot be deleted while its reversal of %1 dated %2 stands. Delete the reversal first: that "
    "puts back what the reversal undid, and this row can then be deleted.";

// The "REV" row that names the row numbered number or, withLines, one of the rows beneath it at
// any depth (other than a row beneath it itself); number 0 when none does.
struct Standing {
    qint64 number = 0;
    QDate date;
    double amount = 0;
};
Standing StandingReversal(QSqlDatabase db, qint64 number, bool withLines);
// The text a refusal gives for a reversal that stands (text: AlreadyReversed or
// ReversedRowNotDeleted).
QString Refusal(const char* text, const Standing& reversal);
// Why the row numbered number, with the rows beneath it, may not be deleted (ReversedRowNotDeleted
// naming its reversal); empty when it may.
QString DeleteRefusal(QSqlDatabase db, qint64 number);

// Reverses the row numbered number and the rest of its wages group, all in one transaction
// (a savepoint of the caller's, if any): the rows are written or none is. payment is the side on
// view (the audit area); user names the audit rows. Answers the numbers of the rows written, in the order written; none when the row
// does not exist. A "BANK" row, the rows beneath one and a row marked banked are refused
// (AppError, BankRowNotReversed; nothing written), as is a row, or a row of its wages group, that
// a reversal already names (AppError, AlreadyReversed), looked at inside the transaction. Raises
// DbError.
QList<qint64> Reverse(QSqlDatabase db, qint64 number, bool payment, const QString& user, const QDateTime& now);

} // namespace Reversal
