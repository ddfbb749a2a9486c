#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// What one transaction does to the books: the debits and credits that a cashbook row or an
// invoice line posts under its account's posting rule and the chart's system accounts, one row
// per account, as the debit and credit view lists them. Reads only; an asset sale has the
// asset's depreciation schedule rebuilt on the way.
namespace PostingExplainer {

// One posting: the account's label ("B/S (1000) Bank"), the amounts as "$#,##0.00" with one
// blank for an empty cell, and the basis, "cash" or "accrual".
struct Posting {
    QString Account;
    QString Debit;
    QString Credit;
    QString Transaction;
    bool operator==(const Posting&) const = default;
};

// The depreciation of an asset up to a day (CalculateAssetDepreciation's form), so a test can
// give its own figure.
using AssetDepreciation = std::function<double(QSqlDatabase db, qint64 Number, const QString& Account,
    const QVariant& PurchaseDate, double StartingAmount, int Method, double Rate, const QDate& FromDate,
    const QDate& ToDate)>;

// The postings of one transaction, in this order: the asset's cost and accumulated depreciation
// (an asset sale only), the transaction account's own row, the rule's debit target, its credit
// target, the trade debtor or creditor (invoice lines), the GST provision (invoice lines with tax
// still due) and the GST row.
//
// transactionType: empty for a cashbook row (number = BTransactions.Number), "DINV" or "CINV"
// for a debtor or creditor invoice line (number = LineNumber); any other type gives no rows.
// A cashbook row with lines posts nothing of its own: its lines without lines of their own (at any
// depth) are explained each, and their rows added up per account and basis, in the order they
// first come.
// No row for the number, or no posting rule for its account (or a rule naming an account the
// chart lacks): no rows. A row whose system account no account holds is left out. An invoice
// line is never explained as an asset sale. now is the moment a sale's depreciation runs up to
// (or its sale date, when earlier); depreciation defaults to CalculateAssetDepreciation.
// Raises DbError.
QList<Posting> ListPostings(QSqlDatabase db, qint64 number, const QString& transactionType, const QDateTime& now,
    const AssetDepreciation& depreciation = {});

// The postings of many cashbook rows without lines of their own (a range's rows, as the trial
// balance and the general ledger take them), the rows given as read by the caller and the chart's
// posting rules and system accounts read once for all of them; each row's postings are those
// ListPostings gives it. now as for ListPostings.
class CashbookExplainer {
public:
    CashbookExplainer(QSqlDatabase db, const QDateTime& now);
    ~CashbookExplainer();
    CashbookExplainer(const CashbookExplainer&) = delete;
    CashbookExplainer& operator=(const CashbookExplainer&) = delete;

    // The row number, its account's code and name, its amount and its tax rate (a fraction of one).
    QList<Posting> Explain(qint64 number, const QString& account, const QString& accountName, double balance,
        double rate);

    // The same postings as figures: each account by its code, each amount as Explain's text gives
    // it (to the cent, half to even; an empty cell 0), without making or reading the texts.
    struct Amount {
        QString account;
        double debit = 0;
        double credit = 0;
    };
    QList<Amount> ExplainAmounts(qint64 number, const QString& account, const QString& accountName, double balance,
        double rate);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

} // namespace PostingExplainer
