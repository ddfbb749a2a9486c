#pragma once

#include "documents/ConfirmedDelete.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class Recordset;

// The loans of the creditor ledger (CLoanSchedules and CLoanScheduleLines) as the loan schedule
// screen reads and changes them, beside the loan wizard's writer: the lines in due order, a change
// of interest rate from a date on (worked out first without the data file), the edit of a line's
// amounts, a new line, the removal of a line or of a whole loan with its cashbook rows, a new name
// and a new creditor invoice template. Every value is bound; every change of more than one row
// runs in one transaction.
namespace LoanStore {

// One line as stored; amounts are kept unrounded.
struct StoredLine {
    qint64 lineNumber = 0;
    QDate date;
    double principal = 0;
    double interest = 0;
    double total = 0;
    double stillDue = 0;
    double balance = 0;
    bool residual = false;
    bool posted() const { return stillDue < 0.01; }
};

// The terms a rate change works with, as they stand in the loan details panel.
struct RateTerms {
    double annualRate = 0; // a fraction of one
    int frequency = 1;
    QString unit;          // "d", "w", "m", "q" or "yyyy"
    bool interestOnly = false;
    bool inAdvance = false;
    double residual = 0;
};

// The new-rate box's text as a fraction of one: one trailing "%" dropped, then a number of 0 or
// more with a point as the decimal mark ("7.25" and "7.25%" give 0.0725; "7,5" is refused).
double NewRate(const QString& text, bool* ok);

// The lines a rate change rewrites, as they become. lines are the loan's lines in due order
// ([Date], then LineNumber). The walk starts at the first regular line dated on or after effective
// that is still due: the balance B before it is its Balance plus its Principal, and a repayment is
// worked out over the lines still due from there to leave the residual owing (an interest-only
// loan repays B x r each time). A posted line met later keeps its figures and its Principal comes
// off B. A line part posted keeps the part posted: StillDue = new Total - (old Total - old
// StillDue), never below 0. Every figure is whole cents; the last line still due takes what the
// rounding left over, so the balance ends on the residual. The residual line and lines before the
// start are never touched.
// Empty when no regular line on or after effective is still due.
QList<StoredLine> RateChanged(const QList<StoredLine>& lines, const QDate& effective, const RateTerms& terms);

// A line after its Principal and Interest were typed, each to the cent: Total their sum, Balance
// moved by the change of Principal; a line with nothing yet (Total and StillDue 0) becomes due for its new Total.
StoredLine AmountsEdited(const StoredLine& line, double principal, double interest);

// The loans in the order they were added, and one loan's lines ([Date], LineNumber; Number bound).
QString ListSql();
QString LinesSql();
QList<StoredLine> Lines(QSqlDatabase db, qint64 loan);

// ---- Rate change ---------------------------------------------------------------------------------

inline constexpr char InvalidDate[] = "The date you have entered is invalid.";
inline constexpr char InvalidRate[] = "The interest rate you have entered is invalid.";
inline constexpr char NoUnit[] = "This loan has no payment frequency unit.";

// The loan details panel as it stands when "&OK" is pressed with "Change &rate" ticked.
struct RateChangeRequest {
    qint64 loan = 0;
    QString newRate;       // "7.25", "7.25%"
    QString effectiveDate; // "dd/mm/yyyy"
    QString loanType;
    QString paymentTime;   // "arrears" or "in advance"
    QString residual;      // "$2,000.00"
    QString unit;          // the loan's FrequencyUnit
    int frequency = 1;
};
// Checks the date, the unit and the rate (AppError with InvalidDate, NoUnit or InvalidRate; nothing
// written), then in one transaction stores the new Rate on that loan alone and rewrites the lines
// RateChanged returns. Returns false, writing nothing (not even the rate), when no line changes.
bool ChangeRate(QSqlDatabase db, const RateChangeRequest& r);
// What ChangeRate would refuse in the values typed (InvalidDate, NoUnit or InvalidRate); empty
// when they may be used.
QString RateChangeRefusal(const RateChangeRequest& r);

// ---- The loan details panel ---------------------------------------------------------------------

// How a field of the loan row shows in its box and how a typed text is stored: Text as it is,
// Whole a count ("12"), Money "$10,000.00", Rate a fraction of one shown as "7.50%" (typed with
// or without the sign). Amounts and rates are stored as typed, unrounded.
enum class FieldKind { Text, Whole, Money, Rate };
QString Shown(const QVariant& stored, FieldKind kind);
// The value to store for a typed text (Null for an empty one); ok false for a text that is no
// value of that kind (a count that is no whole number of 0 or more, a negative amount or rate).
QVariant Typed(const QString& text, FieldKind kind, bool* ok);
// Why Typed refused a text typed into the field with that caption: an amount beyond what a money
// cell of the grid holds is refused with the grid's message; anything else is an invalid value.
QString Refusal(const QString& text, FieldKind kind, const QString& caption);

// ---- Lines ---------------------------------------------------------------------------------------

// The grid's five columns (Date, Principal, Interest, Total, Balance) by index.
enum LineColumn { DateCol = 0, PrincipalCol = 1, InterestCol = 2, TotalCol = 3, BalanceCol = 4 };
// The colour of a posted line (StillDue 0) in the grid.
inline constexpr quint32 PaidColour = 0x00D5F0FFu;
// A line about to be saved from the grid, its new values in row's edit buffer: a line not yet
// numbered takes its number from "CLoanScheduleLine" and the loan's number (also when it is then
// refused); a line with nothing due yet becomes due for its Total. The validation text (empty when
// the line may be saved): InvalidDate and a line break when the date is no date.
QString BeforeLineSaved(Recordset& row, qint64 loan);
// The question of "&Pay..." for a line of that date.
QString PayQuestion(const QDate& date);

// A line added in the grid: dated now, amounts 0, its number from "CLoanScheduleLine". Returns it.
qint64 AddLine(QSqlDatabase db, qint64 loan, const QDateTime& now);
// Stores a line's amounts (Principal, Interest, Total, StillDue, Balance).
void SaveAmounts(QSqlDatabase db, const StoredLine& line);
inline constexpr char PostedLineText[] =
    "This repayment has been transferred to the transaction area and cannot be deleted.";
// Removes a line; a posted one is refused (AppError PostedLineText), checked in the transaction.
void DeleteLine(QSqlDatabase db, qint64 lineNumber);

// ---- The loan ------------------------------------------------------------------------------------

// A new Description for the loan; an empty name changes nothing (returns false).
bool Rename(QSqlDatabase db, qint64 loan, const QString& name);

inline constexpr char DeleteQuestion[] =
    "Delete a loan schedule will also delete any transactions which are related to it, including interest and "
    "principal repayments.\r\n\r\nAre you sure you want to permanently delete this loan schedule ?..";
inline constexpr char DeleteTitle[] = "Confirmation";
// Removes the loan with, in one transaction, its "LOAN" receipt, the "LOANPMT" top rows naming it,
// their lines (by ParentNumber), its repayment lines and its row: another loan's rows stay even
// when their numbers meet this loan's. Each cashbook row removed writes its audit row, naming the
// user. Raises DbError; nothing is then removed.
void RemoveLoan(QSqlDatabase db, qint64 loan, const QString& user = QString(),
                const QDateTime& now = QDateTime::currentDateTime());
// RemoveLoan's statements in their order, each with the loan's number as its one value: the two
// reads of the cashbook rows it removes (the repayments' top rows, the drawdown), then the
// deletions of the schedule's lines and its row.
QStringList RemovalStatements();
// "Delete current template": the delete right, the question (No the default), then RemoveLoan;
// a failure is shown with title and removes nothing.
using DeleteOutcome = ConfirmedDelete::Outcome;
DeleteOutcome DeleteLoan(QSqlDatabase db, qint64 loan, const QString& title, const QString& user = QString());

// "Create new template": an empty creditor invoice template of that name, numbered from
// "CInvoiceTemplate". Returns its number (0 for an empty name, nothing written).
qint64 AddInvoiceTemplate(QSqlDatabase db, const QString& name);

// Prints the loan: "Loan" with "number", shown. Raises ReportError or DbError.
void PrintLoan(qint64 loan);

} // namespace LoanStore
