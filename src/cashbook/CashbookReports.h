#pragma once

#include "platform/ReportBuilder.h"

// The lists made from the cashbook and its audit trail.
//
// "Audit" (StartDate, EndDate, Account, User): the audit rows of the dates, optionally of some
// accounts (codes separated by ";") and of one user, oldest first; a change made on the payments
// side stands as a debit of its account, one on the receipts side as a credit.
// "BankStatement" (StartDate, EndDate): the bank reconciliation statement. The rows the bank
// presented in the period by the day it presented them, with the bank's balance moving from the
// presented balance at the start (the bank's opening of the accounting period, less what rows of
// earlier periods the bank had not presented by its start moved it by, and what the bank presented
// since); then the reconciliation: the cashbook's bank balance at the end date (the cash drawer's
// rows counted from their banking's day), plus the payments and less the receipts not yet
// presented (of the period and of earlier ones), gives the balance the bank's statement shows,
// which equals the presented rows' closing balance.
// "PaymentSummary" (Type: "Cheque", "Credit Card", "B-Pay"): every payment of that type with its
// reference, payee, amount and the day the bank presented it.
// "Wages" (StartDate, EndDate, Account, Detail, Withholding): each wages payment of the accounts
// (codes ending in ";"; none: the "Wages" account, with Withholding the "WagesWithholding" one)
// with the amount withheld from it, gross and net, a total per account and a grand total.
namespace CashbookReports {

// The figures of the bank reconciliation, for tests and the statement's closing lines.
struct Reconciliation {
    double presentedClosing = 0; // the presented rows' balance at the end date
    double cashbook = 0;         // the cashbook's bank balance at the end date
    double unpresentedPayments = 0;
    double unpresentedReceipts = 0;
};
Reconciliation Reconcile(QSqlDatabase db, const QDate& from, const QDate& to);

// The condition that a cashbook row aliased alias moved the bank in a range (four bound values:
// its first day and the day after its last, twice): a top-level row dated in it, except the cash
// drawer's rows (ledger/DrawerRows.h), which move the bank on their banking's day (a payout banked
// stays a top-level row; the takings reach the bank as lines of the day's "Bank" row).
QString InBankSql(const QString& alias);

// The model of "BankStatement" as registered here: the reconciliation statement of StartDate to
// EndDate (other parameters are not read), without the template's part for a bank import's
// worksheet, which the bank import's own "BankStatement" fills and keeps.
ReportModel BankReconciliation(const ReportParameters& parameters, QSqlDatabase db);
inline constexpr char WorksheetPart[] = "WorksheetPart";

void Register(ReportBuilderRegistry& registry);

// The statement that reads the rows of "Audit", "PaymentSummary" or "Wages" and the values of the
// parameters as given, in its order (for a check of how the data file answers it); empty for any
// other report.
QPair<QString, QVariantList> ListStatement(const QString& report, const ReportParameters& parameters);

// The cashbook lists' grand totals in the total's size: their many columns of figures leave no
// room for the larger type beside each other.
void TotalsInTotalSize(ReportModel& model);

} // namespace CashbookReports
