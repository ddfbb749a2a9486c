#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>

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
    "A banking of the cash drawer's takings cannot be reversed. Delete its \"Bank\" row instead: "
    "the takings go back to the drawer unbanked, to be banked again.";

// Reverses the row numbered number and the rest of its wages group, all in one transaction
// (a savepoint of the caller's, if any): the rows are written or none is. payment is the side on
// view (the audit area); user names the audit rows. Answers the numbers of the rows written, in the order written; none when the row
// does not exist. A "BANK" row, the rows beneath one and a row marked banked are refused
// (AppError, BankRowNotReversed; nothing written). Raises DbError.
QList<qint64> Reverse(QSqlDatabase db, qint64 number, bool payment, const QString& user, const QDateTime& now);

} // namespace Reversal
