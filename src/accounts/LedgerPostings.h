#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The books as debits and credits: every cashbook row of a range explained by the posting of one
// transaction (PostingExplainer), which balances per transaction, and each account's figure as
// the statements show it. The trial balances and the general ledger are made from these: the
// postings, and the period's adjustments (depreciation, accruals, unpaid invoice lines, payroll)
// that take each account from its postings to the statements' figure; never from the totals
// engine's Debit and Credit columns (which do not balance).
namespace LedgerPostings {

struct Posting {
    qint64 transaction = 0; // the cashbook row
    QDate date;
    QString account;        // the account's code
    QString details;
    double debit = 0;
    double credit = 0;
};

// The postings of the rows dated from..to (both counted in full), split parents through their
// lines, in date and row order. A row that moves money the other way from its account's rule (a
// refund, a reversal) posts the other way round: its debits become credits.
QList<Posting> Collect(QSqlDatabase db, const QDate& from, const QDate& to);
// The same postings handed to `each` one at a time, in the same order, as the rows are read: none
// of them is held.
void Collect(QSqlDatabase db, const QDate& from, const QDate& to, const std::function<void(const Posting&)>& each);

// Each account's balance at the start of a day, debit positive: its opening amount in the latest
// period starting on or before the day (an asset's as a debit, every other account's as a credit),
// with the postings from that period's start to the day before.
QHash<QString, double> OpeningBalances(QSqlDatabase db, const QDate& day);

// Each account's figure at the end of day as the statements show it, debit positive, from one
// totals run of the year from yearStart to day (a day before yearStart gives the openings): an
// asset or liability its balance, an income, expense or proprietor's account its year to date.
// The retained earnings account has what is typed for it (the retained earnings brought forward):
// the profit and loss accounts stand for the year's profit it also holds on the balance sheet.
// The accounts the statements fold into others (report role "N") have none: their figures are in
// the accounts they fold into.
QHash<QString, double> StatementBalances(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& day);

struct AccountInfo {
    QString code;
    QString description;
    QString reportRole;
};
// The chart's accounts in chart order (StartRange, then code).
QList<AccountInfo> Chart(QSqlDatabase db);

// The accounts a report's "Account" parameter names: codes separated by ";" (a trailing ";"
// allowed); empty for none, which means every account.
QStringList AccountList(const QString& text);

} // namespace LedgerPostings
