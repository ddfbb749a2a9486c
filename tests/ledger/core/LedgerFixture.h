#pragma once

#include "DataFileFixture.h"
#include "StatementsSent.h"

#include "ledger/AccountTotals.h"
#include "platform/Db.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

#include <functional>

// A data file with a small chart of accounts of its own: income 1000 with the leaf 1001, expense
// 4000 with the leaf 4001, the bank, trade debtor and creditor, the four GST accounts, the
// proprietors' opening balance and retained earnings; tax codes from the new file (GST 0.1,
// NT and FRE 0); no posting rules, no periods. Helpers write cashbook rows and read a run's rows.
class LedgerFixture : public DataFileFixture {
public:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        for (const char* table : {"BAccounts", "BAccountRules", "UPeriods", "BOpeningBalances"})
            Db::exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        account("1000", "0", 0, "I", "GST");
        account("1001", "1000", 1, "I", "GST");
        account("4000", "0", 0, "E", "GST");
        account("4001", "4000", 1, "E", "GST");
        account("5001", "0", 0, "A", "NT", "CashAtBank");
        account("5004", "0", 0, "A", "NT", "TradeDebtor");
        account("6001", "0", 0, "L", "NT", "TradeCreditor");
        account("6101", "0", 0, "L", "NT", "TaxCollected");
        account("6102", "0", 0, "L", "NT", "TaxPaid");
        account("6103", "0", 0, "L", "NT", "ProvisionForGSTCollected");
        account("6104", "0", 0, "L", "NT", "ProvisionForGSTPaid");
        account("7001", "0", 0, "P", "NT", "ProprietorsOpeningBalance");
        account("7004", "0", 0, "P", "NT", "RetainedEarnings");
        model("Cash Accounting");
    }

    // Takes off the closings the file keeps for the next process, so that a connection's next
    // report works them out from the rows alone, as the reference a test compares with.
    static void forgetStoredClosings(QSqlDatabase on) { Db::exec(on, "DELETE FROM ZCarriedClosings"); }

    // The statements sent on the connection while work runs (StatementsSent).
    static QStringList statementsSent(QSqlDatabase on, const std::function<void()>& work, bool withValues = false)
    {
        return StatementsSent(on, work, withValues);
    }
    // How many closings of the periods before the statements set out to work out: each begins by
    // finding the period before.
    static int closingsWorkedOut(const QStringList& sent)
    {
        return int(sent.filter("SELECT substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart <").size());
    }

    void account(const QString& code, const QString& parent, int level, const QVariant& reportRole,
        const QString& taxCode, const QVariant& specialRole = QVariant())
    {
        Db::exec(db(),
            "INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], ReportRole, TaxCode, SpecialRole) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {code, parent, QStringLiteral("Account ") + code, level, reportRole, taxCode, specialRole});
    }
    void rule(const QString& account, const QString& debit, const QString& credit, const QVariant& taxAction,
        const QVariant& debitMultiplier = 1, const QVariant& creditMultiplier = 1)
    {
        Db::exec(db(),
            "INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount, TaxAction, DebitMultiplier, "
            "CreditMultiplier) VALUES (?, ?, ?, ?, ?, ?)",
            {account, debit, credit, taxAction, debitMultiplier, creditMultiplier});
    }
    void model(const QString& name) { env().SaveSetting("AccountingModel", name); }

    // A cashbook row (top level, not split) with further columns as name/value pairs.
    qint64 row(const QString& date, const QString& account, double amount, int multiplier = 1,
        const QList<QPair<QString, QVariant>>& more = {})
    {
        const qint64 number = ++m_number;
        QStringList columns = {"[Number]", "[Date]", "SortDate", "Account", "Amount", "AmountMultiplier"};
        QVariantList values = {number, date, date, account, amount, multiplier};
        for (const auto& [name, value] : more) {
            columns << name;
            values << value;
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << "?";
        Db::exec(db(),
            QStringLiteral("INSERT INTO BTransactions (%1) VALUES (%2)").arg(columns.join(", "), marks.join(", ")),
            values);
        return number;
    }
    qint64 accrual(const QString& account, const QString& from, const QString& to, double daily, int multiplier = 1)
    {
        return row(from, account, 0, multiplier,
            {{"Accrued", 1}, {"AccruedFrom", from}, {"AccruedTo", to}, {"AccruedDaily", daily}});
    }
    // An invoice line of ledger "D" or "C".
    qint64 line(const QString& ledger, const QString& date, const QString& account, double totalDue, double stillDue,
        double tax)
    {
        const qint64 number = ++m_line;
        Db::exec(db(),
            QStringLiteral("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Account, "
                           "TotalDue, StillDue, Tax) VALUES (?, 1, ?, ?, ?, ?, ?, ?)")
                .arg(ledger),
            {number, date, date, account, totalDue, stillDue, tax});
        return number;
    }

    // An asset bought on date into account, with its purchase row; sold when sellDate is given,
    // with a receipt of the proceeds.
    void asset(qint64 number, const QString& account, const QString& date, double cost, int method, double rate,
        const QVariant& sellDate = QVariant(), double proceeds = 0)
    {
        Db::exec(db(),
            "INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount, SellDate) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {number, date, method, rate, cost, sellDate});
        row(date, account, cost, -1, {{"Payment", 1}, {"Depreciation", 1}, {"DepreciationNumber", number}});
        if (sellDate.isValid())
            row(sellDate.toString(), "5001", proceeds, 1, {{"Depreciation", 1}, {"DepreciationNumber", number}});
    }
    // Three years, each a period of its own (1 July 2022 to 30 June 2025, the last active), the
    // first with the bank and the proprietors' funds typed: income into the bank and expenses paid
    // from it every month, equipment (5101, an asset of no role: it counts every row to the end),
    // accruals running from one year into the next, a line of the first year paid in the second, a
    // line of the third paid ahead in the second, lines still due, and the prepayments and income
    // received in advance they hold.
    void threeYearsOfBooks()
    {
        const char* periods[][3] = {{"2022-07-01", "2023-06-30", "0"}, {"2023-07-01", "2024-06-30", "0"},
                                    {"2024-07-01", "2025-06-30", "1"}};
        for (int k = 0; k < 3; ++k)
            Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (?, ?, ?, ?)",
                {k + 1, periods[k][0], periods[k][1], QString(periods[k][2]).toInt()});
        Db::exec(db(), "INSERT INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) VALUES ('5001', 1, "
                       "'2022-07-01', 1000), ('7001', 1, '2022-07-01', 1000)");
        account("5101", "0", 0, "A", "NT");
        account("5201", "0", 0, "A", "NT", "Prepayments");
        account("6201", "0", 0, "L", "NT", "IncomeInAdvance");
        rule("1001", "1001", "5001", "D");
        rule("4001", "5001", "4001", "C");
        for (int month = 0; month < 36; ++month) {
            const QString day = QDate(2022, 7, 20).addMonths(month).toString(Qt::ISODate);
            row(day, "1001", 200.35 + month);
            row(day, "4001", 70.1 + month, -1, {{"Payment", 1}});
            row(day, "5101", 12.5 + month, -1, {{"Payment", 1}});
        }
        accrual("4001", "2023-05-01", "2023-09-30", 1.25, -1);
        accrual("1001", "2024-03-01", "2024-08-31", 3.5);
        accrual("4001", "2024-10-01", "2025-03-31", 1.1, -1);
        Db::exec(db(), "UPDATE BTransactions SET Payment = 1 WHERE Accrued <> 0 AND Account = '4001'");
        line("D", "2023-11-05", "1001", 330, 110, 0.1);
        line("C", "2024-02-05", "4001", 66, 66, 0.1);
        line("C", "2024-11-05", "4001", 77, 77, 0.1);
        paidLine("2023-03-10", "2023-08-20", 150);
        paidLine("2024-08-15", "2024-05-10", 220);
    }
    // A debtor's line on 1001 dated lineDate, paid whole by a row of paidOn.
    void paidLine(const QString& lineDate, const QString& paidOn, double amount)
    {
        const qint64 l = line("D", lineDate, "1001", amount, 0, 0.1);
        Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                       "VALUES (?, ?, 1, ?)",
            {l, row(paidOn, "1001", amount), amount});
    }

    void totals(const QString& from, const QString& to, int options, const QString& yearStart = QString(),
        const QString& user = QStringLiteral("Tester"))
    {
        CalculateAccountTotals(db(), user, QDate::fromString(yearStart.isEmpty() ? from : yearStart, Qt::ISODate),
            QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate), options);
    }

    // The account's first row of the user's results: column → value.
    double value(const QString& account, const QString& column, const QString& user = QStringLiteral("Tester"))
    {
        const QVariant v = Db::scalar(db(),
            QStringLiteral("SELECT %1 FROM ZAccountTotals WHERE Username = ? AND Account = ? "
                           "ORDER BY rowid LIMIT 1")
                .arg(Db::identifier(column)),
            {user, account});
        EXPECT_TRUE(v.isValid()) << "no row of " << account.toStdString();
        return v.toDouble();
    }
    int rowsOf(const QString& account, const QString& user = QStringLiteral("Tester"))
    {
        return Db::scalar(
            db(), "SELECT COUNT(*) FROM ZAccountTotals WHERE Username = ? AND Account = ?", {user, account})
            .toInt();
    }
    // Every result row of the user, in a form two runs can be compared by.
    QStringList dump(const QString& table, const QString& user = QStringLiteral("Tester"))
    {
        QStringList rows;
        QSqlQuery q = Db::exec(db(),
            QStringLiteral("SELECT * FROM %1 WHERE Username = ? ORDER BY rowid").arg(Db::identifier(table)), {user});
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            rows << cells.join('|');
        }
        return rows;
    }

    // Every result row of the user, its account and figures, in the order the run wrote them: for
    // two users' runs to be compared by.
    QStringList figures(const QString& user)
    {
        QStringList rows;
        QSqlQuery q = Db::exec(db(),
            "SELECT Account, Amount, YTD, AccrualsAmount, AccrualsYTD, Credit, Debit, RealAmount, RealYTD FROM ZAccountTotals "
            "WHERE Username = ? ORDER BY Account, rowid",
            {user});
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 9; ++i) cells << q.value(i).toString();
            rows << cells.join('|');
        }
        return rows;
    }

    static constexpr const char* kColumns[]
        = {"Amount", "YTD", "AccrualsAmount", "AccrualsYTD", "Credit", "Debit", "RealAmount", "RealYTD"};

private:
    qint64 m_number = 0;
    qint64 m_line = 0;
};
