/*
 * Checks, proposes and settles cheque numbers when a cheque payment is posted. Write runs the
 * caller's write inside a Transaction when Used finds the number free there, or when the user
 * chose to keep it. Otherwise Write rolls back, asks through Ask (which proposes Next) and loops
 * with the answer.
 */
#include "platform/ChequeNumbers.h"

#include "platform/Db.h"
#include "platform/Prompt.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace ChequeNumbers {

bool Used(QSqlDatabase db, const QString& number, qint64 except)
{
    const QString text = number.trimmed();
    // Blank or space-only text is never looked up, so it never counts as used.
    if (text.isEmpty()) return false;
    // The first two terms are the cheque index's own, so the look-up runs on it.
    return Db::scalar(db,
                      QStringLiteral("SELECT EXISTS (SELECT 1 FROM BTransactions WHERE [PaymentType] = 'Cheque' AND [Payment] <> 0 "
                                     "AND CAST([PaymentNumber] AS REAL) = CAST(? AS REAL) AND TRIM([PaymentNumber]) = ? "
                                     "AND COALESCE([ParentNumber], 0) = 0 AND [Number] <> ?)"),
                      {text, text, except})
        .toBool();
}

qint64 Next(QSqlDatabase db)
{
    qint64 largest = Db::scalar(db, "SELECT COALESCE(MAX([Number]), 0) FROM BCheques").toLongLong();
    // Cheque payments' references from the top of their index down to the first whole number
    // ("100A" or "12.5" are skipped).
    QSqlQuery q = Db::exec(db, "SELECT [PaymentNumber] FROM BTransactions WHERE [PaymentType] = 'Cheque' AND [Payment] <> 0 "
                               "ORDER BY CAST([PaymentNumber] AS REAL) DESC");
    static const QRegularExpression whole(QStringLiteral("^\\s*\\d{1,18}\\s*$"));
    while (q.next()) {
        const QString text = q.value(0).toString();
        // Rows come largest cast value first, so the first plain whole number of up to 18 digits
        // is the largest. For example, "100A" casts to 100 but is skipped, and a following "99"
        // counts.
        if (!whole.match(text).hasMatch()) continue;
        largest = qMax(largest, text.trimmed().toLongLong());
        break;
    }
    // With no cheques and no references, this gives 0 + 1 = 1.
    return largest + 1;
}

QString ClashText(const QString& number, qint64 next)
{
    return QStringLiteral("Cheque number %1 is already used by another payment. Use %2 instead?").arg(number.trimmed()).arg(next);
}

QString Ask(QSqlDatabase db, const QString& number, bool* keep)
{
    const qint64 next = Next(db);
    const int answer =
        prompt().msgBox(nullptr, ClashText(number, next), int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Cheque number"));
    const bool yes = answer == MsgBox::Yes;
    if (keep) *keep = !yes;
    return yes ? QString::number(next) : number;
}

QString Write(QSqlDatabase db, const QString& number, qint64 except, const std::function<void(const QString&)>& write)
{
    QString current = number;
    bool keep = false;
    for (;;) {
        {
            Transaction t(db);
            if (keep || !Used(db, current, except)) {
                write(current);
                t.commit();
                return current;
            }
        } // rolled back: nothing holds the data file while the user answers
        // The answer is either Next's proposal, checked again on the next pass because another
        // user may take it meanwhile, or the same number with keep set.
        current = Ask(db, current, &keep);
    }
}

} // namespace ChequeNumbers
