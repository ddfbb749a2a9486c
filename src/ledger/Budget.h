#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Budgets: a header row in BBudget (number, name, start date, opening cash at bank and the
// month totals of the last recalculation) and one row per account in BBudgetDetails with the
// forecast, actual and variance of each of the twelve budget months. Forecasts are stored
// signed: income positive, expenses and costs negative. Rows of sub-accounts belong to the
// sheet's sub-detail levels.
namespace Budget {

inline constexpr int Months = 12;

// Budget month k (0..11): month 0 starts on the start date, each month ends the day before the
// same day one calendar month later (clamped to a shorter month's end) and the next starts the
// day after. Start days 29 to 31 make the later months drift; that is how budgets have always
// been cut.
struct Period {
    QDate from;
    QDate to; // inclusive
};
Period MonthPeriod(const QDate& start, int k);
// The budget's whole period ends the day before the start date's anniversary.
QDate EndDate(const QDate& start);
// The calendar month's name of budget month k: full ("March") or abbreviated ("Mar").
QString MonthName(const QDate& start, int k, bool abbreviate = false);

// -1 for expense and cost accounts ('E', 'C'), +1 for every other.
int Multiplier(const QVariant& reportRole);
// A typed forecast as stored: a positive figure takes the line's multiplier, zero and negative
// figures stay as typed.
double StoredForecast(double typed, int multiplier);

// "Budget 'Dec-2026' from 01/12/2026 to 30/11/2027".
QString Description(const QString& name, const QDate& start);
// The navigator's caption: " budget 2 of 3", or " no budgets".
QString NavigatorCaption(int position, int count);
// The month a fill copies from, for the sheet's current column: round((col - 2) / 3), kept
// within the twelve months (the description columns and the last variance column would
// otherwise name month -1 or 12).
int FillSourceMonth(int col);

// What the new-budget dialog holds, read and checked.
struct NewBudget {
    QString name;
    QDate start;
    double openingBalance = 0;
    QString problem; // why the dialog's texts cannot be taken, "" when they can
};
// The dialog's texts: the name as typed, the start date day first and the opening cash as an
// amount in the local money form ("$1,500.00" is 1500).
NewBudget ReadNewBudget(const QString& name, const QString& startText, const QString& balanceText);
// The dialog's starting texts for today: name "Dec-2026", start "01/12/2026", cash "0.00".
QStringList NewBudgetDefaults(const QDate& today);

// Writes a new budget (header from the "Budget" counter and a row per qualifying top-level
// account) in one transaction and returns its number. An empty name, or one longer than its
// column, is refused with AppError; a failure raises DbError; nothing is written then.
qint64 CreateBudget(QSqlDatabase db, const NewBudget& budget);
inline constexpr char NoNameText[] = "Please give the budget a name.";

// Recalculates the actual figures of every row of the budget, the twelve months through one run of
// the account totals (tax-inclusive, no derivations), the variances and the header's 36 month
// totals, in one transaction. Raises DbError; nothing is written then.
void RecalculateBudget(QSqlDatabase db, const QString& userName, qint64 number, const QDate& start);

// The 36 month totals over the budget's visible cash-item leaves, as stored by the recalculation:
// forecasts 0..11, actuals 0..11, variances 0..11.
QList<double> HeaderSums(QSqlDatabase db, qint64 number);

// The header's figures and the cash flow of a month.
struct Header {
    double openingBalance = 0;
    double forecast[Months] = {};
    double actual[Months] = {};
    double variance[Months] = {};
};
Header ReadHeader(QSqlDatabase db, qint64 number);
struct Flow {
    double forecast = 0;
    double actual = 0;
    double variance = 0;
};
// Forecast and variance from zero, actual from the opening balance, each summed to month k.
Flow CashFlow(const Header& header, int k);

// Asks the confirmation and deletes the budget's rows and header in one transaction. False when
// the user may not delete or said no. Raises DbError.
bool DeleteBudget(QSqlDatabase db, qint64 number);
inline constexpr char DeleteQuestion[]
    = "Are you sure you want to permanently delete this budget and all of its associated data ?..";

// ---- The sheet's rows ------------------------------------------------------------------------
// The top level's rows of a budget (bind the number), and a sub-detail level's (bind the number
// and the parent account): BBudgetDetails with the account's Description, HasChildren and the
// Multiplier, shown accounts only (cash items, visible), by StartRange.
QString TopLevelSql();
QString SubLevelSql();
// Adds a row for each sub-account of parent (besides the depreciation and sale roles) that the
// budget has none for yet; returns how many were added.
int CreateSubRows(QSqlDatabase db, qint64 number, const QString& parent);
// True when the budget holds a shown row of an account directly under account.
bool HasShownSubDetails(QSqlDatabase db, qint64 number, const QString& account);
// Deletes the budget's rows of those accounts in one transaction.
void RemoveRows(QSqlDatabase db, qint64 number, const QStringList& accounts);
// Every row of the budget below account, at any depth, copies its own forecast of month `from`
// into each of the months `to` (one statement).
void FillSubDetails(QSqlDatabase db, qint64 number, const QString& account, int from, const QList<int>& to);

// A month where the sub-detail total differs from the line's forecast.
struct Discrepancy {
    QString month; // full month name
    double total = 0;
    double line = 0;
};
// The question put when a sub-detail level is closed with months that differ from its line.
QString DiscrepancyQuestion(const QList<Discrepancy>& months);
inline constexpr char DiscrepancyTitle[] = "Discrepancy";

inline constexpr char SubDetailsMessage[]
    = "This line has sub-details. Any modifications to the forecast figure must be performed at the sub-detail level.";
inline constexpr char SubDetailsTitle[] = "Operation cancelled";

} // namespace Budget
