#include "DataFileFixture.h"
#include "LedgerFixture.h"

#include "ledger/AccountAmount.h"
#include "ledger/AccountTotals.h"
#include "ledger/TotalsDerive.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsCarry.h"
#include "ledger/TotalsRun.h"
#include "platform/InvoiceLedger.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <functional>
#include <sqlite3.h>

// The indexes of the totals engine and of an account's amount, as a new data file's planner
// (without statistics, as the program leaves it) picks them for the shapes of their statements.
class TotalsIndexesTest : public DataFileFixture {
public:
    QString plan(const QString& sql)
    {
        QStringList lines;
        QVariantList values;
        for (qsizetype i = 0; i < sql.count('?'); ++i) values << QStringLiteral("2025-01-01");
        QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + sql, values);
        while (q.next()) lines << q.value(3).toString();
        return lines.join('\n');
    }
    // The statements work sends, each once, with their values.
    QStringList sentBy(const std::function<void()>& work)
    {
        QStringList sent = LedgerFixture::statementsSent(db(), work, true);
        sent.removeDuplicates();
        return sent;
    }
};

TEST_F(TotalsIndexesTest, EachAccountsRowsAreSeekedInACoveringIndex)
{
    // The run's work tables, which the invoice lines are joined to.
    TotalsRun(db(), "Tester", QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), 0).prepareWorkTables();
    struct Case {
        const char* what;
        const char* sql;
        const char* index;
    };
    const Case cases[] = {
        {"ordinary rows of the year, account by account",
            "SELECT t.Account, SUM(t.Amount * t.AmountMultiplier) FROM BTransactions AS t WHERE t.Accrued = 0 "
            "AND t.HasChildren = 0 AND t.[Date] >= ? AND t.[Date] < ? AND t.Account IN (SELECT a.Account FROM "
            "BAccounts AS a "
            "WHERE 1) GROUP BY t.Account",
            "COVERING INDEX BTransactions_AccountDate (Account=? AND HasChildren=? AND Accrued=? AND Date>? AND "
            "Date<?)"},
        {"ordinary rows under the accruals model",
            "SELECT t.Account, SUM(t.Amount * t.AmountMultiplier) FROM BTransactions AS t WHERE t.Accrued = 0 "
            "AND t.HasChildren = 0 AND (t.ReferenceCode IS NULL OR t.ReferenceCode NOT IN ('DINV', 'CINV', 'DINVLINE', "
            "'CINVLINE')) AND t.[Number] NOT IN (SELECT TransactionNumber FROM DInvoicePayments) AND t.[Date] >= ? "
            "AND t.[Date] < ? AND t.Account IN (SELECT a.Account FROM BAccounts AS a WHERE 1) GROUP BY t.Account",
            "COVERING INDEX BTransactions_AccountDate"},
        {"reconciled rows of a BAS period",
            "SELECT t.Account, SUM(t.Amount * t.AmountMultiplier) FROM BTransactions AS t WHERE t.Accrued = 0 "
            "AND t.HasChildren = 0 AND t.Reconciled <> 0 AND t.ReconciledDate >= ? AND t.ReconciledDate < ? "
            "AND t.Account IN (SELECT a.Account FROM BAccounts AS a WHERE 1) GROUP BY t.Account",
            "COVERING INDEX BTransactions_AccountDate (Account=? AND HasChildren=? AND Accrued=?)"},
        {"accrued rows overlapping the year",
            "SELECT t.Account, SUM(t.AccruedDaily * t.AmountMultiplier) FROM BTransactions AS t WHERE t.Accrued <> 0 "
            "AND t.HasChildren = 0 AND t.AccruedFrom < ? AND t.AccruedTo >= ? AND t.Account IN "
            "(SELECT a.Account FROM BAccounts AS a WHERE 1) GROUP BY t.Account",
            "COVERING INDEX BTransactions_Accruals (Account=? AND HasChildren=? AND AccruedTo>?)"},
        {"an account's amount, ordinary rows",
            "SELECT TOTAL(t.Amount) FROM BTransactions AS t WHERE t.Account = ? AND t.HasChildren = 0 AND t.Accrued = "
            "0 "
            "AND t.[Date] >= ? AND t.[Date] < ?",
            "COVERING INDEX BTransactions_AccountDate (Account=? AND HasChildren=? AND Accrued=? AND Date>? AND "
            "Date<?)"},
        {"an account's amount, accrued rows",
            "SELECT TOTAL(t.AccruedDaily) FROM BTransactions AS t WHERE t.Account = ? AND t.HasChildren = 0 "
            "AND t.Accrued <> 0 AND t.AccruedFrom < ? AND t.AccruedTo >= ?",
            "BTransactions_Accruals (Account=? AND HasChildren=? AND AccruedTo>?)"},
        {"the depreciable assets", "SELECT * FROM QDepreciation", "COVERING INDEX BTransactions_Assets (DepreciationNumber=?"},
        {"unpaid invoice lines of the year",
            "SELECT l.Account, SUM(l.StillDue), SUM(l.TotalDue), SUM(l.StillDue / (1 + l.Tax)) FROM CInvoiceLines AS l "
            "WHERE l.[Date] >= ? AND l.[Date] < ? AND l.Account IN (SELECT Account FROM BAccounts) GROUP BY l.Account",
            "COVERING INDEX CInvoiceLines_AccountDate (Account=? AND Date>? AND Date<?)"},
        {"unpaid creditor lines of the year with their prepaid GST",
            "SELECT l.Account, SUM(l.StillDue - l.StillDue / (1 + l.Tax) + CASE WHEN l.TotalDue <> 0 THEN "
            "COALESCE(l.ExtraTax, 0) * l.StillDue / l.TotalDue ELSE 0 END) FROM CInvoiceLines AS l "
            "WHERE l.[Date] >= ? AND l.[Date] < ? AND l.Account IN (SELECT Account FROM BAccounts) GROUP BY l.Account",
            "COVERING INDEX CInvoiceLines_AccountDate (Account=? AND Date>? AND Date<?)"},
        {"unpaid creditor lines of the year with what was paid after the end",
            "SELECT l.Account, SUM(l.StillDue) FROM (SELECT x.Account, x.[Date], x.TotalDue, x.Tax, x.ExtraTax, "
            "round(x.StillDue + COALESCE(d.Paid, 0.0), 2) AS StillDue FROM CInvoiceLines AS x LEFT JOIN "
            "temp.TotalsPaidAfter AS d ON d.LineNumber = x.LineNumber WHERE x.[Date] >= ? AND x.[Date] < ?) AS l "
            "WHERE l.Account IN (SELECT Account FROM BAccounts) GROUP BY l.Account",
            "COVERING INDEX CInvoiceLines_AccountDate (Account=? AND Date>? AND Date<?)"},
        {"presented payments with prepaid GST",
            "SELECT t.Account, TOTAL(t.ExtraTax) FROM BTransactions AS t WHERE t.ExtraTax <> 0 AND t.Payment <> 0 "
            "AND t.HasChildren = 0 AND t.Reconciled <> 0 AND +t.ReconciledDate >= ? AND +t.ReconciledDate < ? "
            "GROUP BY +t.Account",
            "BTransactions_ExtraTax"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(plan(c.sql).contains(c.index)) << c.what << "\n" << plan(c.sql).toStdString();
}

// The cash timing's accrued rows and superannuation lines are found through their own small
// indexes from the start of the year, under either model and with reconciled rows only: a book
// of ten years is never read for the rows of one. The ordinary and accrued rows of each account
// and the cash timing's accrued rows are read from their indexes alone whatever the run's filter
// holds: the reconciled rows, and under the accruals model the rows that invoice payments and
// their reversals leave out.
TEST_F(TotalsIndexesTest, TheCashTimingSeeksTheRowsOfItsYear)
{
    for (const char* model : {"Cash Accounting", "Accruals Accounting"})
        for (const int options : {0, int(TotalsOptions::ReconciledOnly)}) {
            env().SaveSetting("AccountingModel", model);
            TotalsRun run(db(), "Tester", QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2025, 6, 30), options);
            const QString filter = run.transactionFilter();
            const QString dc = run.reconciledOnly() ? QStringLiteral("t.ReconciledDate") : QStringLiteral("t.[Date]");
            const struct {
                QString sql;
                const char* index;
            } cases[] = {
                {TotalsDerive::DeferredAccrualsSql(filter), "SEARCH t USING COVERING INDEX BTransactions_AccruedUntil (<expr>>?)"},
                {TotalsDerive::SuperannuationSql(filter), "SEARCH t USING INDEX BTransactions_Super (Date>? AND Date<?)"},
                {QStringLiteral("SELECT t.Account, SUM(t.Amount * t.AmountMultiplier) FROM BTransactions AS t WHERE "
                                "t.Accrued = 0 AND %1 AND %2 >= ? AND %2 < ? AND t.Account IN (SELECT a.Account FROM "
                                "BAccounts AS a WHERE 1) GROUP BY t.Account")
                        .arg(filter, dc),
                    "SEARCH t USING COVERING INDEX BTransactions_AccountDate (Account=? AND HasChildren=? AND Accrued=?"},
                {QStringLiteral("SELECT t.Account, SUM(t.AccruedDaily * t.AmountMultiplier) FROM BTransactions AS t "
                                "WHERE t.Accrued <> 0 AND %1 AND t.AccruedFrom < ? AND t.AccruedTo >= ? AND t.Account "
                                "IN (SELECT a.Account FROM BAccounts AS a WHERE 1) GROUP BY t.Account")
                        .arg(filter),
                    "SEARCH t USING COVERING INDEX BTransactions_Accruals (Account=? AND HasChildren=? AND AccruedTo>?)"},
            };
            for (const auto& c : cases) {
                const QString p = plan(c.sql);
                EXPECT_TRUE(p.contains(c.index)) << model << " " << options << "\n" << p.toStdString();
                EXPECT_FALSE(p.contains("SCAN t")) << model << " " << options << "\n" << p.toStdString();
            }
        }
}

// Every statement that reads accrued rows, as the program sends it (traced from real runs: a
// year and a part of it, a run by months, an account's amount and total, under both models and
// with reconciled rows only), reads them from an index alone: each kind's plan as the planner of
// a new data file makes it, and no statement of accrued rows outside the kinds named here.
TEST_F(TotalsIndexesTest, EveryStatementOfAccruedRowsReadsThemFromAnIndexAlone)
{
    QStringList sent;
    sqlite3* h = Db::handleOf(db());
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, [](unsigned, void* context, void* statement, void*) -> int {
        // The text as prepared: positional parameters, or the driver's numbered ones (:0, :1 ...).
        static_cast<QStringList*>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
        return 0;
    }, &sent);
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        env().SaveSetting("AccountingModel", model);
        for (const int options : {0, int(TotalsOptions::ReconciledOnly)}) {
            for (const QDate& from : {QDate(2024, 7, 1), QDate(2025, 1, 1)})
                CalculateAccountTotals(db(), "Tester", QDate(2024, 7, 1), from, QDate(2025, 6, 30), options);
            CalculateMonthlyAccountTotals(db(), "Tester", QDate(2024, 7, 1), {QDate(2024, 7, 31), QDate(2024, 8, 31)}, options);
        }
    }
    GetAccountAmount(db(), "4001", QDate(2024, 7, 1), QDate(2025, 6, 30));
    GetAccountTotal(db(), "4001", QDate(2025, 6, 30));
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    sent.removeDuplicates();

    const struct {
        const char* what;
        QRegularExpression statement;
        const char* plan;
    } kinds[] = {
        {"a run's accrued rows of the year", QRegularExpression("^SELECT t\\.Account, t\\.AccruedTo >= (\\?|:0), "),
            "SEARCH t USING COVERING INDEX BTransactions_Accruals (Account=? AND HasChildren=? AND AccruedTo>?)"},
        {"the accrued rows of consecutive months", QRegularExpression("^SELECT t\\.Account, t\\.AccruedTo, CASE "),
            "SEARCH t USING COVERING INDEX BTransactions_Accruals (Account=? AND HasChildren=? AND AccruedTo>?)"},
        {"the deferred accruals of the cash timing", QRegularExpression("^SELECT t\\.Payment <> 0, "),
            "SEARCH t USING COVERING INDEX BTransactions_AccruedUntil (<expr>>?)"},
        {"an account's accrued rows", QRegularExpression("WHERE t\\.Account = (\\?|:\\d+) AND t\\.HasChildren = 0 AND t\\.Accrued <> 0"),
            "SEARCH t USING COVERING INDEX BTransactions_Accruals (Account=? AND HasChildren=? AND AccruedTo>?)"},
    };
    int seen[std::size(kinds)] = {};
    for (const QString& sql : sent) {
        if (!sql.contains("t.Accrued <> 0")) continue;
        const QString p = plan(sql);
        bool known = false;
        for (size_t k = 0; k < std::size(kinds); ++k) {
            if (!sql.contains(kinds[k].statement)) continue;
            known = true;
            ++seen[k];
            EXPECT_TRUE(p.contains(kinds[k].plan)) << kinds[k].what << "\n" << sql.toStdString() << "\n" << p.toStdString();
            EXPECT_FALSE(p.contains(QRegularExpression("SCAN t$|SCAN t |SEARCH t USING INDEX", QRegularExpression::MultilineOption)))
                << kinds[k].what << "\n" << sql.toStdString() << "\n" << p.toStdString();
        }
        EXPECT_TRUE(known) << "a statement of accrued rows of no kind here\n" << sql.toStdString() << "\n" << p.toStdString();
    }
    for (size_t k = 0; k < std::size(kinds); ++k) EXPECT_GT(seen[k], 0) << kinds[k].what << " never sent";
}

// The statements a totals run sends, as it sends them: each ledger's unpaid lines are summed
// account by account from the lines' covering index with no sort, and the year's lines are
// counted from an index, under both models, over the year and over a part of it. The freight of
// the invoices, which the same sums take, must not cost the lines their index.
TEST_F(TotalsIndexesTest, ARunReadsEachLedgersLinesThroughTheirIndexes)
{
    const QStringList sent = sentBy([&] {
        for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
            env().SaveSetting("AccountingModel", model);
            for (const QDate& from : {QDate(2024, 7, 1), QDate(2025, 1, 1)})
                CalculateAccountTotals(db(), "Tester", QDate(2024, 7, 1), from, QDate(2025, 6, 30), 0);
        }
    });

    int sums = 0, counts = 0, freightPaid = 0;
    for (const QString& sql : sent) {
        const bool sum = sql.contains("InvoiceLines") && sql.contains("l.StillDue") && sql.contains("GROUP BY l.Account");
        const bool count = sql.startsWith("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM BTransactions");
        // The payments of the year joined to the invoices' freight: each invoice found by its key, not
        // by a search of every invoice for every payment.
        if (sql.contains(QRegularExpression("InvoicePayments AS p CROSS JOIN BTransactions AS t .*Freight"))) {
            ++freightPaid;
            const QString p = plan(sql);
            EXPECT_TRUE(p.contains(QRegularExpression("SEARCH i USING INDEX sqlite_autoindex_[CD]Invoices_1 \\(Number=\\?\\)")))
                << sql.toStdString() << "\n" << p.toStdString();
        }
        if (!sum && !count) continue;
        const QString p = plan(sql);
        EXPECT_FALSE(p.contains("COMPOUND")) << sql.toStdString() << "\n" << p.toStdString();
        if (count) {
            ++counts;
            EXPECT_TRUE(p.contains(QRegularExpression("SEARCH x USING COVERING INDEX [CD]InvoiceLines_Date")))
                << sql.toStdString() << "\n" << p.toStdString();
        } else if (!sql.contains("Freight")) {
            // The ledger's own lines (the freight's are summed by a statement of their own).
            ++sums;
            EXPECT_TRUE(p.contains(
                QRegularExpression("COVERING INDEX [CD]InvoiceLines_AccountDate \\(Account=\\? AND Date>\\? AND Date<\\?\\)")))
                << sql.toStdString() << "\n" << p.toStdString();
            EXPECT_FALSE(p.contains("TEMP B-TREE")) << sql.toStdString() << "\n" << p.toStdString();
        }
    }
    // Both ledgers, both models, both ranges.
    EXPECT_GE(sums, 8);
    EXPECT_GE(counts, 2);
    EXPECT_GE(freightPaid, 2);
}

// The payments that settle an earlier period's invoice lines, as a run under the accruals model
// sums them: a short range's payments are found from its own rows by date, each row's payments
// through their row's number, never among every payment of the file; a long range's from the
// payments, each row seeked by its number, and the invoices' freight from the payments of
// freight alone.
TEST_F(TotalsIndexesTest, EarlierLinesPaymentsAreFoundFromTheFewerSide)
{
    using InvoiceLedger::Ledger;
    struct Case {
        Ledger ledger;
        bool freight, fromRows;
        const char* first;  // the table the statement starts from, and how
        const char* second; // the next one
    };
    const Case cases[] = {
        {Ledger::Debtors, false, true, "SEARCH t USING INDEX BTransactions_Date (Date>? AND Date<?)",
            "SEARCH p USING INDEX DInvoicePayments_TransactionNumber (TransactionNumber=?)"},
        {Ledger::Creditors, false, true, "SEARCH t USING INDEX BTransactions_Date (Date>? AND Date<?)",
            "SEARCH p USING INDEX CInvoicePayments_TransactionNumber (TransactionNumber=?)"},
        {Ledger::Debtors, true, true, "SEARCH t USING INDEX BTransactions_Date (Date>? AND Date<?)",
            "SEARCH p USING INDEX DInvoicePayments_TransactionNumber (TransactionNumber=?)"},
        {Ledger::Creditors, true, true, "SEARCH t USING INDEX BTransactions_Date (Date>? AND Date<?)",
            "SEARCH p USING INDEX CInvoicePayments_TransactionNumber (TransactionNumber=?)"},
        {Ledger::Debtors, false, false, "SCAN p", "SEARCH t USING INDEX sqlite_autoindex_BTransactions_1 (Number=?)"},
        {Ledger::Creditors, false, false, "SCAN p", "SEARCH t USING INDEX sqlite_autoindex_BTransactions_1 (Number=?)"},
        {Ledger::Debtors, true, false, "SEARCH p USING INDEX DInvoicePayments_InvoiceLineNumber (InvoiceLineNumber<?)",
            "SEARCH t USING INDEX sqlite_autoindex_BTransactions_1 (Number=?)"},
        {Ledger::Creditors, true, false, "SEARCH p USING INDEX CInvoicePayments_InvoiceLineNumber (InvoiceLineNumber<?)",
            "SEARCH t USING INDEX sqlite_autoindex_BTransactions_1 (Number=?)"},
    };
    for (const Case& c : cases) {
        const QString p = plan(TotalsDerive::EarlierLinesPaidSql(c.ledger, c.freight, c.fromRows));
        const QStringList steps = p.split('\n');
        const auto at = [&](const char* step) { return steps.indexOf(QRegularExpression("^" + QRegularExpression::escape(step))); };
        const std::string what = InvoiceLedger::Prefix(c.ledger).toStdString() + (c.freight ? " freight" : " lines")
            + (c.fromRows ? " from the rows" : " from the payments") + "\n" + p.toStdString();
        EXPECT_GE(at(c.first), 0) << what;
        EXPECT_GT(at(c.second), at(c.first)) << what;
        EXPECT_FALSE(p.contains("SCAN t")) << what;
        // Each line, or each freight's invoice, is seeked by its key.
        EXPECT_TRUE(p.contains(QRegularExpression(c.freight ? "SEARCH i USING INDEX sqlite_autoindex_[CD]Invoices_1 \\(Number=\\?\\)"
                                                            : "SEARCH x USING INDEX sqlite_autoindex_[CD]InvoiceLines_1 \\(LineNumber=\\?\\)")))
            << what;
    }
}

// The statements that work out a closing a part at a time (TotalsCarry::Parts), as a trace of the
// parts of two closings sends them under the accruals model: a part of the chart's ordinary and
// accrued rows (steps 2 and 3) seeks each account's rows through their own indexes, step 9b's
// accrued rows reaching some days those days of their index, and a part of a
// ledger's lines whose payments are held until the line's date through the lines' date index
// (here a file without lines: one part, to the last), and a part of the year's sums over every
// payment through the payments' own keys: none reads the cashbook or the lines whole.
TEST_F(TotalsIndexesTest, TheClosingsPartsSeekTheirRows)
{
    Db::exec(db(), "DELETE FROM UPeriods").finish();
    const char* periods[][3] = {{"2022-07-01", "2023-06-30", "0"}, {"2023-07-01", "2024-06-30", "0"},
                                {"2024-07-01", "2025-06-30", "1"}};
    for (int k = 0; k < 3; ++k)
        Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (?, ?, ?, ?)",
            {k + 1, periods[k][0], periods[k][1], QString(periods[k][2]).toInt()});
    env().SaveSetting("AccountingModel", "Accruals Accounting");
    TotalsCarry::Parts parts("Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
    const QStringList sent = sentBy([&] {
        for (int turns = 0; !parts.Done() && turns < 2000; ++turns) {
            if (!parts.Gather(db(), 35) && !parts.Done()) {
                EXPECT_TRUE(TryCarriedClosing(db(), parts));
            }
        }
    });
    EXPECT_TRUE(parts.Done());

    struct Case {
        const char* what;
        QRegularExpression statement;
        QRegularExpression index;
    };
    const Case cases[] = {
        {"accrued rows of a part of the chart", QRegularExpression("AccruedDaily.*a\\.rowid >= \\d+ AND a\\.rowid < \\d+\\)$"),
            QRegularExpression("SEARCH t USING (COVERING )?INDEX BTransactions_Accruals \\(Account=\\? AND HasChildren=\\?")},
        {"ordinary rows of a part of the chart", QRegularExpression("^SELECT t\\.Account, COALESCE.*a\\.rowid >= \\d+ AND a\\.rowid < \\d+\\) GROUP BY"),
            QRegularExpression("SEARCH t USING COVERING INDEX BTransactions_AccountDate \\(Account=\\? AND HasChildren=\\? AND Accrued=\\?")},
        {"deferred accrued rows reaching some days",
            QRegularExpression("^SELECT t\\.Payment <> 0.*COALESCE\\(t\\.\\[Date\\], ''\\)\\) >= '[0-9-]+' AND max"),
            QRegularExpression("SEARCH t USING (COVERING )?INDEX BTransactions_AccruedUntil \\(<expr>>\\?( AND <expr><\\?)?\\)")},
        {"payments held until a part of the lines' date", QRegularExpression("^SELECT TOTAL\\(p\\.Amount\\) FROM \\(SELECT LineNumber"),
            QRegularExpression("SEARCH [CD]InvoiceLines USING (COVERING )?INDEX [CD]InvoiceLines_Date \\(Date>\\?")},
        {"the year's payments of earlier lines, a part of the payments",
            QRegularExpression("p\\.rowid >= -?\\d+ AND p\\.rowid < -?\\d+\\) AS x$"),
            QRegularExpression("SEARCH p USING INTEGER PRIMARY KEY \\(rowid>\\? AND rowid<\\?\\)")},
    };
    for (const Case& c : cases) {
        const QStringList found = sent.filter(c.statement);
        EXPECT_FALSE(found.isEmpty()) << c.what;
        for (const QString& sql : found) {
            const QString p = plan(sql);
            EXPECT_TRUE(p.contains(c.index)) << c.what << "\n" << sql.toStdString() << "\n" << p.toStdString();
            EXPECT_FALSE(p.contains(QRegularExpression("SCAN (t|[CD]InvoiceLines)\\b"))) << c.what << "\n" << p.toStdString();
        }
    }
}
