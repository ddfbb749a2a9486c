/*
 * Builds a test fixture over a data file: SetUp clears the chart, rules and cashbook tables and
 * writes a fixed chart in which each account has a report role, a tax code, a cash flag and an
 * optional special role. Tests then add rules, cashbook rows, invoice lines or a sold asset
 * through the helpers. They then call postings, which runs PostingExplainer::ListPostings at a
 * fixed moment and flattens each posting into one pipe-joined string, so a whole result compares
 * as a list.
 */
#pragma once

#include "DataFileFixture.h"

#include "accounts/PostingExplainer.h"
#include "platform/Db.h"

#include <QStringList>

// A chart with the system accounts the debit and credit view looks up ("GST paid" coded below
// "GST collected"), tax codes of a new file (GST 0.1), no posting rules; helpers write rules,
// cashbook rows, invoice lines and a sold asset, and print postings as "label|debit|credit|basis".
class PostingsFixture : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The base SetUp runs first to provide the file. These deletes then clear whatever chart,
        // rules and rows it holds, so every test starts from exactly the accounts written below.
        for (const char* table : {"BAccounts", "BAccountRules", "BTransactions"})
            Db::exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        account("1100", "Bank", "A", "NT", false, "CashAtBank");
        account("1200", "Trade debtors", "A", "NT", false, "TradeDebtor");
        account("1500", "Equipment", "A", "CAP", false);
        account("2100", "GST paid", "L", "NT", false, "TaxPaid");
        account("2200", "GST collected", "L", "NT", false, "TaxCollected");
        account("2300", "GST provision collected", "L", "NT", false, "ProvisionForGSTCollected");
        account("2400", "GST provision paid", "L", "NT", false, "ProvisionForGSTPaid");
        account("2500", "Trade creditors", "L", "NT", false, "TradeCreditor");
        account("3100", "Sales", "I", "GST", true);
        account("3500", "Sale of assets", "I", "GST", false, "SaleOfAsset");
        account("3600", "Profit on sale", "I", "NT", false, "ProfitOnSale");
        account("3900", "Fees", "I", "NT", false);
        account("4100", "Stationery", "E", "GST", false);
        account("4200", "Transfers", "E", "NT", false);
        account("5100", "Loan U", "L", "NT", true);
        account("5200", "Loan V", "L", "NT", false);
        account("6100", "Loss on sale", "E", "NT", false, "LossOnSale");
    }

    void account(const QString& code, const QString& description, const QString& reportRole, const QString& taxCode,
        bool cashItem, const QVariant& role = QVariant())
    {
        // Every account is written at the top level, with parent '0' and level 0, so no test here
        // depends on the chart's hierarchy.
        Db::exec(db(),
            "INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], ReportRole, TaxCode, CashItem, "
            "SpecialRole) VALUES (?, '0', ?, 0, ?, ?, ?, ?)",
            {code, description, reportRole, taxCode, cashItem ? 1 : 0, role});
    }
    void rule(const QString& account, const QString& debit, const QString& credit, const QVariant& taxAction,
        double debitMultiplier = 1, double creditMultiplier = 1)
    {
        // INSERT OR REPLACE overwrites a row that collides on a unique key, which lets a test call
        // rule again to change an account's rule mid-test.
        Db::exec(db(),
            "INSERT OR REPLACE INTO BAccountRules (Account, DebitAccount, CreditAccount, TaxAction, DebitMultiplier, "
            "CreditMultiplier) VALUES (?, ?, ?, ?, ?, ?)",
            {account, debit, credit, taxAction, debitMultiplier, creditMultiplier});
    }
    void row(qint64 number, const QString& account, double amount, bool payment, qint64 asset = 0)
    {
        // A payment is stored with multiplier -1 and Payment 1, and a receipt with +1 and 0. A
        // nonzero asset number sets the Depreciation flag and links the row to that BDepreciation
        // record.
        Db::exec(db(),
            "INSERT INTO BTransactions ([Number], [Date], SortDate, Account, Amount, AmountMultiplier, Payment, "
            "Depreciation, DepreciationNumber) VALUES (?, '2025-03-01', '2025-03-01', ?, ?, ?, ?, ?, ?)",
            {number, account, amount, payment ? -1 : 1, payment ? 1 : 0, asset ? 1 : 0, asset});
    }
    void line(const QString& ledger, qint64 number, const QString& account, double totalDue, double stillDue)
    {
        // The ledger prefix picks the table, so "D" gives DInvoiceLines and "C" gives
        // CInvoiceLines. Each line belongs to invoice 1 and carries a tax rate of 0.1.
        Db::exec(db(),
            QStringLiteral("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, Account, TotalDue, StillDue, Tax) "
                           "VALUES (?, 1, ?, ?, ?, 0.1)")
                .arg(ledger),
            {number, account, totalDue, stillDue});
    }
    // Asset 7 bought on 1 July 2023 for $5,000.00 into 1500 (row 70), sold on 30 June 2025 for
    // proceeds into the sale account 3500 (row 71).
    void soldAsset(double proceeds)
    {
        // The asset uses method 1 at rate 10 on a starting amount of 5000. Both the purchase row
        // 70 and the sale row 71 point at asset 7.
        Db::exec(db(),
            "INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount, SellDate) "
            "VALUES (7, '2023-07-01', 1, 10, 5000, '2025-06-30')");
        row(70, "1500", 5000, true, 7);
        row(71, "3500", proceeds, false, 7);
    }
    void setRole(const QString& account, const QVariant& role)
    {
        Db::exec(db(), "UPDATE BAccounts SET SpecialRole = ? WHERE Account = ?", {role, account});
    }

    static QStringList text(const QList<PostingExplainer::Posting>& postings)
    {
        QStringList out;
        // The fields are the account label, then the debit and credit cells, then Transaction,
        // which holds the basis such as accrual or cash.
        for (const auto& p : postings) out << p.Account + '|' + p.Debit + '|' + p.Credit + '|' + p.Transaction;
        return out;
    }
    QStringList postings(qint64 number, const QString& type = QString(),
        const PostingExplainer::AssetDepreciation& depreciation = {})
    {
        // A fixed moment instead of the clock keeps any result that depends on the current time
        // the same on every run.
        return text(PostingExplainer::ListPostings(
            db(), number, type, QDateTime(QDate(2026, 12, 12), QTime(18, 0)), depreciation));
    }
};
