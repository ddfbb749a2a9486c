/*
 * Stores and maintains budgets: a header row in BBudget and one row per account in BBudgetDetails.
 * CreateBudget writes the header and top-level rows, and CreateSubRows, RemoveRows and
 * FillSubDetails manage the rows under a line. RecalculateBudget runs the account totals for the
 * twelve budget months into temp.TotalsMonths. WriteActuals then copies those figures into the
 * detail rows, and HeaderSums totals the leaf rows back onto the header, so these three steps must
 * run in that order inside one transaction. ReadHeader and CashFlow turn the stored header into
 * running figures, and the remaining helpers build dates, captions and prompt texts.
 */
#include "ledger/Budget.h"

#include "ledger/AccountTotals.h"
#include "ledger/RawStatement.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/SystemRoles.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <cmath>
#include <vector>

namespace Budget {

namespace {
// Accounts whose figures come from depreciation and asset sales never get a budget row.
QString roleExclusion()
{
    // The IS NULL test is needed because NOT IN against a Null SpecialRole gives Null, which would
    // drop every account that has no special role.
    return QStringLiteral("(SpecialRole IS NULL OR SpecialRole NOT IN (")
           + SystemRole::Sql({SystemRole::Depreciation, SystemRole::ProfitOnSale, SystemRole::LossOnSale}) + QStringLiteral("))");
}

// Builds a month column name, e.g. column("Forecast", 3) gives "Forecast_3".
QString column(const char* name, int k) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(k); }

QString money(double v) { return vb::FormatNumber(v, QStringLiteral("Currency")); }

// The budget's rows take each month's actual from the totals run's months (temp.TotalsMonths)
// and its variance from the forecast (a Null forecast counting 0); a month the run gave the
// row's account no figure keeps its own. The months are read once and each row is written once.
void WriteActuals(QSqlDatabase db, qint64 number)
{
    // Works on the raw handle so one prepared statement can be stepped or re-executed for every
    // row.
    sqlite3* handle = RawStatement::handleOf(db);
    struct Month {
        bool found = false;
        double amount = 0; // Null as NaN
    };
    // Each account maps to its twelve months, so a row's lookup is one hash find however many
    // months the run produced.
    QHash<QByteArray, std::array<Month, Months>> figures; // by the account as NOCASE compares it
    {
        RawStatement read(handle, "SELECT Month, Account, Amount FROM temp.TotalsMonths");
        while (read.step()) {
            const qint64 k = read.integer(0);
            // Rows whose month lies outside 0..11 or whose account is Null are skipped, so they
            // never reach the array index below.
            if (k < 0 || k >= Months || read.isNull(1)) continue;
            Month& m = figures[TotalsSql::key(read.text(1))][size_t(k)];
            m.found = true;
            m.amount = read.real(2);
        }
    }
    // The month pointer refers into figures, which is not changed after its read block, so it
    // stays valid through the write loop.
    struct Row {
        qint64 rid;
        double forecast[Months];
        const std::array<Month, Months>* months;
    };
    std::vector<Row> rows;
    {
        QStringList forecasts;
        for (int k = 0; k < Months; ++k) forecasts << column("Forecast", k);
        RawStatement read(handle, QStringLiteral("SELECT rowid, Account, %1 FROM BBudgetDetails WHERE [Number] = ?")
                                      .arg(forecasts.join(QStringLiteral(", ")))
                                      .toUtf8()
                                      .constData());
        read.bind(1, number);
        while (read.step()) {
            const auto found = figures.constFind(TotalsSql::key(read.text(1)));
            // A row whose account the run gave no figures is left out entirely, so all its actuals
            // and variances keep their stored values.
            if (found == figures.constEnd()) continue;
            Row row{read.integer(0), {}, &found.value()};
            // A forecast as SQL's arithmetic takes it: Null as 0, any other value as a number.
            for (int k = 0; k < Months; ++k) row.forecast[k] = read.isNull(2 + k) ? 0.0 : read.real(2 + k);
            rows.push_back(row);
        }
    }
    QStringList sets;
    // Month k uses parameters 3k+1 (found flag), 3k+2 (actual) and 3k+3 (variance), e.g. month 0
    // uses ?1..?3 and month 11 uses ?34..?36. A flag of 0 writes each column back to itself.
    for (int k = 0; k < Months; ++k)
        sets << QStringLiteral("%1 = CASE WHEN ?%3 THEN ?%4 ELSE %1 END, %2 = CASE WHEN ?%3 THEN ?%5 ELSE %2 END")
                    .arg(column("Actual", k), column("Variance", k))
                    .arg(3 * k + 1)
                    .arg(3 * k + 2)
                    .arg(3 * k + 3);
    // The rowid comes last, as ?37 when Months is 12.
    RawStatement write(handle, QStringLiteral("UPDATE BBudgetDetails SET %1 WHERE rowid = ?%2")
                                   .arg(sets.join(QStringLiteral(", ")))
                                   .arg(3 * Months + 1)
                                   .toUtf8()
                                   .constData());
    // All 37 parameters are rebound for every row, so no value carries over from the previous row.
    for (const Row& row : rows) {
        for (int k = 0; k < Months; ++k) {
            const Month& m = (*row.months)[size_t(k)];
            write.bind(3 * k + 1, qint64(m.found ? 1 : 0));
            write.bind(3 * k + 2, m.amount);
            write.bind(3 * k + 3, m.amount - row.forecast[k]);
        }
        write.bind(3 * Months + 1, row.rid);
        write.execute();
    }
}
} // namespace

// Walks forward month by month, e.g. a start of 31 Jan 2025 gives month 0 as 31 Jan to 27 Feb
// (addMonths clamps to 28 Feb) and month 1 as 28 Feb to 27 Mar.
Period MonthPeriod(const QDate& start, int k)
{
    Period p;
    QDate from = start;
    for (int i = 0;; ++i) {
        p.from = from;
        p.to = from.addMonths(1).addDays(-1);
        if (i == k) return p;
        from = p.to.addDays(1);
    }
}

// e.g. a start of 29 Feb 2024 gives addYears(1) = 28 Feb 2025 (clamped), so the budget ends on 27
// Feb 2025.
QDate EndDate(const QDate& start) { return start.addYears(1).addDays(-1); }

QString MonthName(const QDate& start, int k, bool abbreviate)
{
    // Wraps past December, e.g. a November start with k = 3 gives (10 + 3) % 12 + 1 = 2, February.
    const int m = ((start.month() - 1 + k) % 12) + 1;
    return vb::MonthName(m, abbreviate);
}

int Multiplier(const QVariant& reportRole)
{
    // The comparison ignores case, and a Null role gives an empty string and so +1.
    const QString role = reportRole.toString().toUpper();
    return role == QLatin1String("E") || role == QLatin1String("C") ? -1 : 1;
}

// e.g. typed 100 on an expense line (multiplier -1) is stored as -100, while typed -50 stays -50.
double StoredForecast(double typed, int multiplier) { return typed > 0 ? typed * multiplier : typed; }

QString Description(const QString& name, const QDate& start)
{
    const QString f = QStringLiteral("dd/mm/yyyy");
    return QStringLiteral("Budget '%1' from %2 to %3")
        .arg(name, vb::FormatDate(start, f), vb::FormatDate(EndDate(start), f));
}

QString NavigatorCaption(int position, int count)
{
    // A count of zero or less gives " no budgets"; the leading space is part of both captions.
    if (count <= 0) return QStringLiteral(" no budgets");
    return QStringLiteral(" budget %1 of %2").arg(position).arg(count);
}

// e.g. col 5 gives 1, col 4 gives round(0.67) = 1, col 0 gives -1 clamped to 0, and col 38 gives
// 12 clamped to 11.
int FillSourceMonth(int col) { return qBound(0, int(std::lround((col - 2) / 3.0)), Months - 1); }

NewBudget ReadNewBudget(const QString& name, const QString& startText, const QString& balanceText)
{
    NewBudget b;
    b.name = name;
    b.start = vb::ParseDate(startText.trimmed());
    const QString balance = balanceText.trimmed();
    // The date is checked before the cash, so only the first problem is reported, and
    // openingBalance stays 0 whenever problem is set. The message quotes the text as typed,
    // untrimmed.
    if (!b.start.isValid())
        b.problem = QStringLiteral("The start date \"%1\" is not a date. Please enter it as dd/mm/yyyy.").arg(startText);
    else if (!balance.isEmpty() && !vb::IsNumeric(balance))
        b.problem = QStringLiteral("The opening cash at bank \"%1\" is not an amount. Please enter a figure such as 1,500.00.")
                        .arg(balanceText);
    else
        b.openingBalance = balance.isEmpty() ? 0.0 : vb::ToNumber(balance);
    return b;
}

QStringList NewBudgetDefaults(const QDate& today)
{
    return {vb::FormatDate(today, QStringLiteral("mmm-yyyy")),
            vb::FormatDate(QDate(today.year(), today.month(), 1), QStringLiteral("dd/mm/yyyy")),
            QStringLiteral("0.00")};
}

qint64 CreateBudget(QSqlDatabase db, const NewBudget& budget)
{
    // The name checks run before the transaction opens, so a refused name takes no counter number.
    if (budget.name.trimmed().isEmpty()) throw AppError(QString::fromLatin1(NoNameText));
    Db::checkLength(db, QStringLiteral("BBudget"), QStringLiteral("BudgetName"), budget.name, QStringLiteral("budget name"));
    Transaction tx(db);
    // The number is taken inside the transaction, so the counter and both inserts stand or fall
    // together.
    const qint64 number = Counters::Next(db, CounterName::Budget);
    Db::exec(db, "INSERT INTO BBudget ([Number], BudgetName, [Date], OpeningBalance) VALUES (?, ?, ?, ?)",
             {number, budget.name, vb::SqlDate(budget.start), budget.openingBalance});
    // Only top-level accounts get rows here; sub-account rows come later through CreateSubRows.
    Db::exec(db,
             QStringLiteral("INSERT INTO BBudgetDetails ([Number], Account) SELECT ?, Account FROM BAccounts "
                            "WHERE [Level] = 0 AND ReportRole IN ('I', 'E', 'C', 'B') AND %1")
                 .arg(roleExclusion()),
             {number});
    tx.commit();
    return number;
}

void RecalculateBudget(QSqlDatabase db, const QString& userName, qint64 number, const QDate& start)
{
    Transaction tx(db);
    QList<QDate> ends;
    // The end dates of the twelve months from MonthPeriod, so the totals run cuts the months
    // exactly as the sheet does.
    for (int k = 0; k < Months; ++k) ends << MonthPeriod(start, k).to;
    // The twelve months in one totals run; an account may hold two totals rows (the sale roles),
    // and the month's figures keep its first one.
    CalculateMonthlyAccountTotals(db, userName, start, ends,
                                  TotalsOptions::KeepTaxInclusive | TotalsOptions::SkipDerivations);
    // This must follow the totals run, because it reads temp.TotalsMonths, and precede HeaderSums,
    // whose totals include the actuals and variances it writes.
    WriteActuals(db, number);
    const QList<double> sums = HeaderSums(db, number);
    QStringList sets;
    // The SET list follows the same Forecast, Actual, Variance order as HeaderSums' 36 values,
    // with the budget number bound last for the WHERE.
    for (const char* name : {"Forecast", "Actual", "Variance"})
        for (int k = 0; k < Months; ++k) sets << column(name, k) + QStringLiteral(" = ?");
    QVariantList values;
    for (double s : sums) values << s;
    values << number;
    Db::exec(db, QStringLiteral("UPDATE BBudget SET %1 WHERE [Number] = ?").arg(sets.join(QStringLiteral(", "))), values);
    tx.commit();
}

QList<double> HeaderSums(QSqlDatabase db, qint64 number)
{
    // A row counts when none of its account's sub-accounts has a row: the sub-accounts are seeked
    // by their parent and each looked up among the budget's rows, not every row of the budget
    // scanned for each row.
    QStringList sums;
    for (const char* name : {"Forecast", "Actual", "Variance"})
        for (int k = 0; k < Months; ++k) sums << QStringLiteral("COALESCE(SUM(d.%1), 0)").arg(column(name, k));
    // Only the deepest rows are totalled, e.g. when 4000 has rows for 4010 and 4020 only those two
    // count, so 4000's consolidated figure is not added twice.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT %1 FROM BBudgetDetails AS d INNER JOIN BAccounts AS a ON a.Account = d.Account "
                                          "WHERE d.[Number] = ? AND a.CashItem <> 0 AND a.Visible <> 0 AND NOT EXISTS "
                                          "(SELECT 1 FROM BAccounts AS ca CROSS JOIN BBudgetDetails AS c ON c.[Number] = ? "
                                          "AND ca.Account = c.Account WHERE ca.ParentAccount = d.Account)")
                               .arg(sums.join(QStringLiteral(", "))),
                           {number, number});
    QList<double> result;
    // If no row comes back, all 36 sums are returned as 0.
    const bool row = q.next();
    for (int i = 0; i < 3 * Months; ++i) result << (row ? q.value(i).toDouble() : 0.0);
    return result;
}

Header ReadHeader(QSqlDatabase db, qint64 number)
{
    Header h;
    QSqlQuery q = Db::exec(db, "SELECT * FROM BBudget WHERE [Number] = ?", {number});
    // An unknown budget number returns an all-zero Header.
    if (!q.next()) return h;
    const QSqlRecord r = q.record();
    h.openingBalance = q.value(r.indexOf("OpeningBalance")).toDouble();
    for (int k = 0; k < Months; ++k) {
        h.forecast[k] = q.value(r.indexOf(column("Forecast", k))).toDouble();
        h.actual[k] = q.value(r.indexOf(column("Actual", k))).toDouble();
        h.variance[k] = q.value(r.indexOf(column("Variance", k))).toDouble();
    }
    return h;
}

Flow CashFlow(const Header& header, int k)
{
    Flow f;
    f.actual = header.openingBalance;
    // Running totals, e.g. an opening balance of 1000 and actuals 200, -50 and 30 give actual 1180
    // at k = 2. A k above 11 stops at month 11.
    for (int i = 0; i <= k && i < Months; ++i) {
        f.forecast += header.forecast[i];
        f.actual += header.actual[i];
        f.variance += header.variance[i];
    }
    return f;
}

bool DeleteBudget(QSqlDatabase db, qint64 number)
{
    if (!UserRights::CheckMayDelete(db)) return false;
    // DefaultButton2 makes No the default answer, so pressing Enter deletes nothing.
    const int answer = prompt().msgBox(nullptr, QString::fromLatin1(DeleteQuestion),
                                       int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                                       QStringLiteral("Confirmation"));
    if (answer != MsgBox::Yes) return false;
    Transaction tx(db);
    // The detail rows go before the header, both inside the one transaction.
    Db::exec(db, "DELETE FROM BBudgetDetails WHERE [Number] = ?", {number});
    Db::exec(db, "DELETE FROM BBudget WHERE [Number] = ?", {number});
    tx.commit();
    return true;
}

static QString levelSql(const QString& condition)
{
    // The SQL Multiplier column gives the same -1/+1 as Multiplier() for upper-case roles, so the
    // sheet can sign each row without calling it.
    return QStringLiteral("SELECT BBudgetDetails.*, BAccounts.Description, BAccounts.HasChildren, "
                          "CASE WHEN BAccounts.ReportRole IN ('E', 'C') THEN -1 ELSE 1 END AS Multiplier "
                          "FROM BBudgetDetails INNER JOIN BAccounts ON BAccounts.Account = BBudgetDetails.Account "
                          "WHERE BBudgetDetails.[Number] = ? AND %1 AND BAccounts.CashItem <> 0 AND BAccounts.Visible <> 0 "
                          "ORDER BY BAccounts.StartRange")
        .arg(condition);
}

QString TopLevelSql() { return levelSql(QStringLiteral("BAccounts.[Level] = 0")); }
// Takes two bindings: the budget number first, then the parent account.
QString SubLevelSql() { return levelSql(QStringLiteral("BAccounts.ParentAccount = ?")); }

int CreateSubRows(QSqlDatabase db, qint64 number, const QString& parent)
{
    // The NOT IN guard makes a repeat call add nothing and return 0.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("INSERT INTO BBudgetDetails ([Number], Account) SELECT ?, Account FROM BAccounts "
                                          "WHERE ParentAccount = ? AND %1 AND Account NOT IN "
                                          "(SELECT Account FROM BBudgetDetails WHERE [Number] = ?)")
                               .arg(roleExclusion()),
                           {number, parent, number});
    return q.numRowsAffected();
}

bool HasShownSubDetails(QSqlDatabase db, qint64 number, const QString& account)
{
    // Looks at direct children only, and only at shown ones (CashItem and Visible), unlike
    // CreateSubRows.
    return Db::scalar(db,
                      "SELECT COUNT(*) FROM BBudgetDetails AS d INNER JOIN BAccounts AS a ON a.Account = d.Account "
                      "WHERE d.[Number] = ? AND a.ParentAccount = ? AND a.CashItem <> 0 AND a.Visible <> 0",
                      {number, account})
               .toInt()
        > 0;
}

void RemoveRows(QSqlDatabase db, qint64 number, const QStringList& accounts)
{
    Transaction tx(db);
    // Each account is one delete; an account without a row deletes nothing.
    for (const QString& account : accounts)
        Db::exec(db, "DELETE FROM BBudgetDetails WHERE [Number] = ? AND Account = ?", {number, account});
    tx.commit();
}

void FillSubDetails(QSqlDatabase db, qint64 number, const QString& account, int from, const QList<int>& to)
{
    QStringList sets;
    // Targets outside 0..11 or equal to from are dropped, e.g. from 0 and to {0, 1, 2} give
    // "Forecast_1 = Forecast_0, Forecast_2 = Forecast_0".
    for (int j : to)
        if (j >= 0 && j < Months && j != from) sets << QStringLiteral("%1 = %2").arg(column("Forecast", j), column("Forecast", from));
    if (sets.isEmpty() || from < 0 || from >= Months) return;
    // The recursive CTE collects descendants at every depth, and its UNION drops accounts already
    // collected. The account's own row is not in below and keeps its figures.
    Db::exec(db,
             QStringLiteral("WITH RECURSIVE below(Account) AS (SELECT Account FROM BAccounts WHERE ParentAccount = ? "
                            "UNION SELECT a.Account FROM BAccounts AS a INNER JOIN below ON a.ParentAccount = below.Account) "
                            "UPDATE BBudgetDetails SET %1 WHERE [Number] = ? AND Account IN (SELECT Account FROM below)")
                 .arg(sets.join(QStringLiteral(", "))),
             {account, number});
}

QString DiscrepancyQuestion(const QList<Discrepancy>& months)
{
    // Two or more months switch the text to plural ("totals", "do", ", respectively"); one month
    // uses "does".
    const bool several = months.size() > 1;
    const QString s = several ? QStringLiteral("s") : QString();
    QStringList names, totals, lines, differences;
    for (const Discrepancy& d : months) {
        names << d.month;
        totals << money(d.total);
        lines << money(d.line);
        differences << money(d.total - d.line);
    }
    const QString sep = QStringLiteral(", ");
    QString t;
    t += QStringLiteral("The total") + s;
    t += QStringLiteral(" of the sub-detail forecast figures you have entered for the month") + s;
    t += QStringLiteral(" of ") + names.join(sep);
    t += QStringLiteral(" (") + totals.join(sep) + (several ? QStringLiteral(", respectively") : QString());
    t += QStringLiteral(") do") + (several ? QString() : QStringLiteral("es"));
    t += QStringLiteral(" not match the consolidated total") + s;
    t += QStringLiteral(" entered on the previous screen (") + lines.join(sep) + QStringLiteral(").");
    t += QStringLiteral("\r\n\r\n");
    t += QStringLiteral("Click OK to adjust the consolidated figure") + s;
    t += QStringLiteral(" by ") + differences.join(sep) + (several ? QStringLiteral(", respectively, ") : QString());
    t += QStringLiteral(" to match the sub-details amount") + s;
    t += QStringLiteral(", or click Cancel to continue editing the sub-details.");
    return t;
}

} // namespace Budget
