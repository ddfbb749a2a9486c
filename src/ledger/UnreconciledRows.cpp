/*
 * Counts a period's unreconciled cashbook rows under cash accounting and asks the user whether to
 * go on before a tax form is made. InPeriod counts and sums the rows, Question words the message,
 * and AskToGoOn asks only when the count is not zero. BeforeTaxForm wraps AskToGoOn as a report's
 * proceed check that reads its dates from the options dialog.
 */
#include "ledger/UnreconciledRows.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace UnreconciledRows {

Found InPeriod(QSqlDatabase db, const QDate& from, const QDate& to)
{
    Found found;
    // An invalid or reversed period, or any accounting model other than "Cash Accounting", leaves
    // the count at zero, so AskToGoOn goes on without asking.
    if (!from.isValid() || !to.isValid() || from > to
        || AppEnvironment::GetSetting(db, QStringLiteral("AccountingModel")) != QLatin1String("Cash Accounting"))
        return found;
    // Only top-level rows count (ParentNumber null or 0). The upper bound is the day after to and
    // is exclusive, so every row dated on to is still taken.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Amount), 0) FROM BTransactions "
                                          "WHERE COALESCE(ParentNumber, 0) = 0 AND COALESCE(Reconciled, 0) = 0 "
                                          "AND [Date] >= ? AND [Date] < ?"),
                           {vb::SqlDate(from), vb::SqlDate(to.addDays(1))});
    if (q.next()) {
        found.count = q.value(0).toInt();
        found.total = q.value(1).toDouble();
    }
    return found;
}

QString Question(const Found& found)
{
    // Singular and plural forms: a count of 1 gives "1 cashbook row … is … it is", and a count of
    // 3 gives "3 cashbook rows … are … they are".
    const QString rows = found.count == 1 ? QStringLiteral("1 cashbook row") : QStringLiteral("%1 cashbook rows").arg(found.count);
    return QStringLiteral("%1 of this period, %2 in all, %3 not reconciled. Under cash accounting the form counts "
                          "reconciled rows only, so %4 left out.\r\n\r\nDo you want to go on?")
        .arg(rows, vb::FormatNumber(found.total, QStringLiteral("$#,##0.00")),
             found.count == 1 ? QStringLiteral("is") : QStringLiteral("are"),
             found.count == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
}

bool AskToGoOn(QSqlDatabase db, const QDate& from, const QDate& to)
{
    const Found found = InPeriod(db, from, to);
    // With nothing unreconciled there is no prompt, and the run goes on.
    if (found.count == 0)
        return true;
    return prompt().msgBox(nullptr, Question(found), int(MsgBox::YesNo) | int(MsgBox::Question), QString::fromLatin1(Title))
           == int(MsgBox::Yes);
}

bool AskToGoOn(QSqlDatabase db, const ReportOptions& options)
{
    return AskToGoOn(db, vb::ParseDate(options.StartDate), vb::ParseDate(options.EndDate));
}

ReportRun::Proceed BeforeTaxForm(QSqlDatabase db)
{
    // db is captured by value, so the check keeps its own handle after this returns.
    return [db](const ReportOptions& options) { return AskToGoOn(db, options); };
}

} // namespace UnreconciledRows
