#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The books as debits and credits: every cashbook row of a range explained by the posting of one
// transaction (PostingExplainer), which balances per transaction, and the accounts' opening
// balances. The trial balances and the general ledger are made from these, never from the totals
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

// Each account's balance at the start of a day, debit positive: its opening amount in the latest
// period starting on or before the day (an asset's as a debit, every other account's as a credit),
// with the postings from that period's start to the day before.
QHash<QString, double> OpeningBalances(QSqlDatabase db, const QDate& day);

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
