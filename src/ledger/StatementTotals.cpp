#include "ledger/StatementTotals.h"

#include "ledger/AccountTotals.h"
#include "ledger/TotalsOptions.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace StatementTotals {

namespace {

struct LastRun {
    QString connection;
    QString user;
    QDate from;
    QDate to;
};
LastRun g_last;
int g_runs = 0;

// The latest period starting on or before the day, whichever period is active (a start stored
// with a time of day counts by its day): its number and start, none when no period starts so early.
struct Period {
    QVariant number;
    QDate start;
};
Period periodOf(QSqlDatabase db, const QDate& day)
{
    QSqlQuery q = Db::exec(db,
        "SELECT [Number], PeriodStart FROM UPeriods WHERE PeriodStart < ? ORDER BY PeriodStart DESC, [Number] DESC LIMIT 1",
        {vb::SqlDate(day.addDays(1))});
    return q.next() ? Period{q.value(0), vb::DateFromSql(q.value(1))} : Period{};
}

Totals read(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& from, const QDate& to)
{
    Totals t{yearStart, from, to, {}};
    // An account with a second row (the sale and depreciation roles) counts every row. What is
    // typed for it is what the run added from the period it read, every opening of which counts
    // from the period's start whatever its date.
    QSqlQuery q = Db::exec(db,
        "SELECT a.Account, a.ParentAccount, a.Description, a.ReportRole, a.SpecialRole, "
        "COALESCE(SUM(z.RealAmount), 0), COALESCE(SUM(z.RealYTD), 0), COALESCE(SUM(z.Amount), 0), "
        "COALESCE(SUM(z.YTD), 0), "
        "(SELECT TOTAL(o.OpeningAmount) FROM BOpeningBalances AS o WHERE o.Account = a.Account "
        "AND o.[Period] = ?) "
        "FROM BAccounts AS a LEFT JOIN ZAccountTotals AS z ON z.Account = a.Account AND z.Username = ? "
        "GROUP BY a.Account ORDER BY a.StartRange, a.Account",
        {periodOf(db, from).number, user});
    while (q.next()) {
        Account a;
        a.code = q.value(0).toString();
        a.parent = q.value(1).toString();
        a.description = q.value(2).toString();
        a.reportRole = q.value(3).toString().toUpper();
        a.specialRole = q.value(4).toString();
        a.amount = q.value(5).toDouble();
        a.ytd = q.value(6).toDouble();
        a.balance = q.value(7).toDouble();
        a.balanceYtd = q.value(8).toDouble();
        a.typed = q.value(9).toDouble();
        t.accounts << a;
    }
    q.finish();
    // The rows of a missing account: one liability line, after the chart's accounts.
    QSqlQuery m = Db::exec(db,
        "SELECT TOTAL(RealAmount), TOTAL(RealYTD), TOTAL(Amount), TOTAL(YTD) FROM ZAccountTotals "
        "WHERE Username = ? AND Account = ?",
        {user, QString::fromLatin1(kMissingAccount)});
    if (m.next() && (m.value(0).toDouble() != 0 || m.value(1).toDouble() != 0)) {
        Account a;
        a.code = QString::fromLatin1(kMissingAccount);
        a.description = MissingAccountLabel();
        a.reportRole = QStringLiteral("L");
        a.amount = m.value(0).toDouble();
        a.ytd = m.value(1).toDouble();
        a.balance = m.value(2).toDouble();
        a.balanceYtd = m.value(3).toDouble();
        t.accounts << a;
    }
    return t;
}

} // namespace

// Under "Cash Accounting" an unpaid invoice line is no income yet (the engine counts the lines under
// accruals whatever this bit says).
int RunOptions() { return TotalsOptions::CumulativeBalances | TotalsOptions::SkipOutstandingInvoices; }

QDate YearStart(QSqlDatabase db, const QDate& from)
{
    const QDate start = periodOf(db, from).start;
    return start.isValid() && start <= from ? start : from;
}

Totals Calculate(QSqlDatabase db, const QString& user, const QDate& from, const QDate& to, bool reuse)
{
    const QDate yearStart = YearStart(db, from);
    const bool same = g_last.connection == db.connectionName() && g_last.user.compare(user, Qt::CaseInsensitive) == 0
                      && g_last.from == from && g_last.to == to && !g_last.user.isEmpty();
    if (!(reuse && same)) {
        CalculateAccountTotals(db, user, yearStart, from, to, RunOptions());
        ++g_runs;
        g_last = {db.connectionName(), user, from, to};
    }
    return read(db, user, yearStart, from, to);
}

int RunCount() { return g_runs; }

QString MissingAccountLabel() { return QStringLiteral("(account missing)"); }

QString Label(const QString& code, const QString& description)
{
    if (code.contains(QLatin1String(" - ")) && !description.isEmpty())
        return description;
    return description.isEmpty() ? code : code + QLatin1Char(' ') + description;
}

} // namespace StatementTotals
