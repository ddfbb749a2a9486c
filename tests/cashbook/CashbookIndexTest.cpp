#include "DataFileFixture.h"
#include "OldCashbookIndexes.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookReports.h"
#include "cashbook/CashbookRowRules.h"
#include "controls/SearchQuery.h"
#include "menu/CashbookExport.h"
#include "ledger/AccountAmount.h"
#include "platform/Db.h"
#include "startup/modFunctions.h"
#include "startup/modUpgrade.h"

#include <QRegularExpression>

// The cashbook's indexes on the upgraded layout: which indexes there are, and that each reader of
// a large cashbook finds its rows through one of them rather than by reading the table.
class CashbookIndexTest : public DataFileFixture {
protected:
    // Name and definition of every index of BTransactions, "IF NOT EXISTS" and spacing aside.
    QStringList indexes()
    {
        return definitions("type = 'index' AND tbl_name = 'BTransactions' AND sql IS NOT NULL");
    }
    // The definitions of the file's objects that meet the condition, by name, "IF NOT EXISTS",
    // spacing and a closing ";" aside.
    QStringList definitions(const QString& condition)
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT sql FROM sqlite_master WHERE " + condition + " ORDER BY name");
        while (q.next()) {
            QString sql = q.value(0).toString();
            sql.remove(QStringLiteral("IF NOT EXISTS "));
            sql.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
            sql.remove(QRegularExpression(QStringLiteral("\\s*;?\\s*$")));
            out << sql.trimmed();
        }
        return out;
    }
    void upgrade()
    {
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        ASSERT_GE(env().GetSetting("VersionRevision").toInt(), 102);
    }
    // The plan's lines, joined by "; ".
    QString plan(const QString& sql, const QVariantList& values)
    {
        QStringList lines;
        QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + sql, values);
        while (q.next()) lines << q.value(3).toString();
        return lines.join(QStringLiteral("; "));
    }
};

TEST_F(CashbookIndexTest, NewAndUpgradedFilesHoldTheSameFewIndexes)
{
    const QStringList created = indexes();
    EXPECT_EQ(created.size(), 18); // with the day book's two (banked and cheque days), the references, the unbanked drawer rows, the similar rows, the parents, and the totals' accrued, superannuation and prepaid GST rows
    upgrade();
    EXPECT_EQ(indexes(), created);

    // A file of the old layout.
    UseOldCashbookIndexes(db());
    env().SaveSetting("VersionRevision", "100");
    upgrade();
    EXPECT_EQ(indexes(), created);
}

// The accounts' month sums and the triggers that keep them: an upgraded file holds them as a new
// one does, with the months of the rows it already held left to be summed.
TEST_F(CashbookIndexTest, UpgradedFilesKeepTheMonthSumsAsNewOnesDo)
{
    const QString monthSums = "name = 'BAccountMonths' OR (type = 'trigger' AND name LIKE 'BTransactions_Month%')";
    const QStringList created = definitions(monthSums);
    ASSERT_EQ(created.size(), 4);
    CashbookRecord::Insert(db(), {{"Number", 1}, {"Date", QDate(2025, 1, 15)}, {"Account", "4001"}, {"Amount", 12.5}});
    CashbookRecord::Insert(db(), {{"Number", 2}, {"Date", QDate(2025, 2, 15)}, {"Account", "4001"}, {"Amount", 30.0}});
    for (const char* drop : {"DROP TRIGGER BTransactions_MonthAdded", "DROP TRIGGER BTransactions_MonthRemoved",
                             "DROP TRIGGER BTransactions_MonthChanged", "DROP TABLE BAccountMonths"})
        Db::exec(db(), drop);
    env().SaveSetting("VersionRevision", "100");
    upgrade();
    EXPECT_EQ(definitions(monthSums), created);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BAccountMonths WHERE Account = '4001' AND Amount IS NULL").toInt(), 2);
    EXPECT_DOUBLE_EQ(GetAccountTotal(db(), "4001", QDate(2025, 3, 1)), 42.5);
}

TEST_F(CashbookIndexTest, EveryReaderOfALargeCashbookUsesAnIndex)
{
    upgrade();
    const QDate day(2024, 3, 12);
    const QVariantList month{"2024-03-01", "2024-04-01"};
    const CashbookRecord::Statement monthView = CashbookRecord::MonthQuery(true, day);
    const CashbookRecord::Statement filter = CashbookRecord::AccountFilterQuery(true, "4001", day);
    const SearchQuery::Statement search = SearchQuery::Build(SearchQuery::Payment, "Payee", "plumbing north", day);
    const SearchQuery::Statement searchDate = SearchQuery::Build(SearchQuery::Receipt, "Date", "1/3/2020", day);
    const SearchQuery::Statement searchAmount = SearchQuery::Build(SearchQuery::Payment, "Amount", "1234.25", day);

    const struct {
        const char* reader;
        QString sql;
        QVariantList values;
        const char* expected; // a fragment of the plan
    } cases[] = {
        {"month view", monthView.sql, monthView.values,
         "SEARCH BTransactions USING INDEX BTransactions_Month (ParentNumber=? AND Payment=? AND SortDate>? AND SortDate<?)"},
        {"account filter", filter.sql, filter.values,
         "SEARCH BTransactions USING INDEX BTransactions_AccountSortDate (Account=? AND SortDate>? AND SortDate<?)"},
        {"the rows of one loan, removed with it", "SELECT [Number] FROM BTransactions WHERE ReferenceNumber = ? AND ReferenceCode = ?",
         {7, "LOANPMT"}, "USING INDEX BTransactions_Reference (ReferenceNumber=? AND ReferenceCode=?)"},
        {"a parent's lines (sub-detail levels, deleting a parent, the report's split lines)",
         "SELECT * FROM BTransactions WHERE ParentNumber = ?", {101}, "(ParentNumber=?)"},
        {"account amount and the audit row's new total",
         "SELECT TOTAL(Amount) FROM BTransactions WHERE Account = ? AND Accrued = 0 AND HasChildren = 0 "
         "AND [Date] >= ? AND [Date] < ?",
         {"4001", "1900-01-01", "2025-07-02"},
         "SEARCH BTransactions USING COVERING INDEX BTransactions_AccountDate (Account=? AND HasChildren=? AND Accrued=? AND Date>? AND Date<?)"},
        {"account amount, accrued rows",
         "SELECT AccruedFrom, AccruedTo, AccruedDaily FROM BTransactions WHERE Account = ? AND Accrued <> 0 "
         "AND HasChildren = 0 AND AccruedFrom < ? AND AccruedTo >= ?",
         {"4001", "2025-07-02", "1900-01-01"},
         "SEARCH BTransactions USING COVERING INDEX BTransactions_Accruals (Account=? AND HasChildren=? AND AccruedTo>?)"},
        {"account totals by date",
         "SELECT Account, TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE HasChildren = 0 AND Accrued = 0 "
         "AND [Date] >= ? AND [Date] < ? GROUP BY Account",
         month, "SEARCH BTransactions USING INDEX BTransactions_Date (Date>? AND Date<?)"},
        {"account totals by reconciled date",
         "SELECT Account, TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE HasChildren = 0 "
         "AND ReconciledDate >= ? AND ReconciledDate < ? GROUP BY Account",
         month, "SEARCH BTransactions USING INDEX BTransactions_ReconciledDate (ReconciledDate>? AND ReconciledDate<?)"},
        {"profit and loss chart",
         "SELECT a.Account, a.Description, SUM(t.Amount * t.AmountMultiplier) FROM BTransactions AS t "
         "INNER JOIN BAccounts AS a ON a.Account = t.Account WHERE t.HasChildren = 0 AND t.[Date] >= ? "
         "AND t.[Date] < ? AND a.ReportRole IN (?, ?) GROUP BY a.Account, a.Description",
         month + QVariantList{"I", "E"}, "SEARCH t USING INDEX BTransactions_Date (Date>? AND Date<?)"},
        {"record search, first page newest first", search.sql, search.values,
         "SEARCH BTransactions USING COVERING INDEX BTransactions_TopDate (ParentNumber=?)"},
        {"record search by date", searchDate.sql, searchDate.values,
         "SEARCH BTransactions USING COVERING INDEX BTransactions_TopDate (ParentNumber=? AND Date>? AND Date<?)"},
        {"record search by amount", searchAmount.sql, searchAmount.values,
         "SEARCH BTransactions USING INDEX BTransactions_Similar (Amount=?)"},
        {"cashbook export", CashbookCsvSql(false), month,
         "SEARCH BTransactions USING INDEX BTransactions_TopDate (ParentNumber=? AND Date>? AND Date<?)"},
        {"cashbook report",
         "SELECT t.[Number], t.[Date], t.Account, a.Description FROM BTransactions AS t LEFT JOIN BAccounts AS a "
         "ON a.Account = t.Account WHERE t.ParentNumber = 0 AND t.[Date] >= ? AND t.[Date] < ? ORDER BY t.[Date], t.[Number]",
         month, "SEARCH t USING INDEX BTransactions_TopDate (ParentNumber=? AND Date>? AND Date<?)"},
        {"bank reconciliation export", CashbookCsvSql(true), month,
         "SEARCH BTransactions USING INDEX BTransactions_ReconciledDate (ReconciledDate>? AND ReconciledDate<?)"},
        {"cashbook workbook", "SELECT * FROM QCashbook WHERE [Date] >= ? AND [Date] < ?" + CashbookRecord::MonthOrder,
         month, "SEARCH t USING INDEX BTransactions_Date (Date>? AND Date<?)"},
        {"depreciable assets", "SELECT * FROM QDepreciation", {},
         "USING COVERING INDEX BTransactions_Assets (DepreciationNumber=?)"},
    };
    for (const auto& c : cases) {
        const QString p = plan(c.sql, c.values);
        EXPECT_TRUE(p.contains(QLatin1String(c.expected))) << c.reader << ": " << p.toStdString();
        EXPECT_FALSE(p.contains(QRegularExpression(QStringLiteral("SCAN (BTransactions|t|p|s)\\b"))))
            << c.reader << ": " << p.toStdString();
    }
    // The completion of rows another program left incomplete, run at every login, reads no table.
    for (const CashbookRecord::Statement& c : CashbookRecord::CompletionStatements()) {
        const QString p = plan(c.sql, c.values);
        EXPECT_TRUE(p.contains(QLatin1String("USING INDEX")) || p.contains(QLatin1String("USING COVERING INDEX")))
            << c.sql.toStdString() << ": " << p.toStdString();
        EXPECT_FALSE(p.contains(QLatin1String("SCAN"))) << c.sql.toStdString() << ": " << p.toStdString();
        // Only the incomplete rows are sought: no bound like "Date>?", which reads every dated row.
        EXPECT_FALSE(p.contains(QLatin1Char('>')) || p.contains(QLatin1Char('<'))) << c.sql.toStdString() << ": " << p.toStdString();
    }
    // The orphan sweep of every login reads no table whole: the cashbook is asked only about the
    // parent numbers its triggers noted, each looked up by number.
    const QStringList sweep = QStringList{modFunctions::OrphanSweepCheck()} + modFunctions::OrphanSweepStatements();
    for (const QString& sql : sweep) {
        const QString p = plan(sql, {});
        EXPECT_FALSE(p.contains(QRegularExpression(
            QStringLiteral("SCAN (BTransactions|[CD]InvoiceLines|p|i)\\b(?! USING COVERING INDEX)"))))
            << sql.toStdString() << ": " << p.toStdString();
        EXPECT_FALSE(p.contains("TEMP B-TREE")) << sql.toStdString() << ": " << p.toStdString();
    }
    const QString walk = plan(modFunctions::OrphanSweepStatements().value(0), {});
    EXPECT_TRUE(walk.contains("SEARCH BTransactions USING COVERING INDEX BTransactions_Month (ParentNumber=?)")
                && walk.contains("SCAN c") && walk.contains("SEARCH p USING COVERING INDEX"))
        << walk.toStdString();
    // The search's first page comes in the index's order: no sort of every match first.
    EXPECT_FALSE(plan(search.sql, search.values).contains("TEMP B-TREE")) << plan(search.sql, search.values).toStdString();
}

TEST_F(CashbookIndexTest, TheCashbookWindowsLoadAndNewRowsReadTheDateIndex)
{
    upgrade();
    const CashbookRecord::Statement inMonth = CashbookRowRules::LatestDateInMonthQuery(true, 2024, 3);
    const CashbookRecord::Statement ofKind = CashbookRowRules::LatestDateOfKindQuery(false);
    const CashbookRecord::Statement reference = CashbookRowRules::NextReferenceQuery();
    const struct {
        const char* reader;
        QString sql;
        QVariantList values;
        const char* expected;
    } cases[] = {
        {"a new row's date: the month's latest of its kind", inMonth.sql, inMonth.values,
         "SEARCH BTransactions USING INDEX BTransactions_Date (Date>? AND Date<?)"},
        // Walked from the newest date down, stopping at the first row of the kind.
        {"the load: the latest date of a kind", ofKind.sql, ofKind.values, "USING INDEX BTransactions_Date"},
        {"a new payment's reference", reference.sql, reference.values, "USING INDEX BTransactions_Cheques"},
        {"the load: the newest year", "SELECT MAX([Date]) FROM BTransactions", {},
         "SEARCH BTransactions USING COVERING INDEX BTransactions_Date"},
        {"the load: the oldest year", "SELECT MIN([Date]) FROM BTransactions", {},
         "SEARCH BTransactions USING COVERING INDEX BTransactions_Date"},
    };
    for (const auto& c : cases) {
        const QString p = plan(c.sql, c.values);
        EXPECT_TRUE(p.contains(QLatin1String(c.expected))) << c.reader << ": " << p.toStdString();
        EXPECT_FALSE(p.contains("TEMP B-TREE")) << c.reader << ": " << p.toStdString();
    }
}

// The long lists are read in their own order from an index, so that their rows go to the pages
// as they come rather than being sorted whole first; the wages report reads one account at a time
// through the accounts' index and sorts only that account's rows by date. A file upgraded from before the audit trail's index has it too.
TEST_F(CashbookIndexTest, TheLongListsReadTheirRowsInTheirOrder)
{
    Db::exec(db(), "DROP INDEX UAudit_Time");
    env().SaveSetting("VersionRevision", "124");
    upgrade();
    ReportParameters p;
    p.set("StartDate", "01/07/2024");
    p.set("EndDate", "30/06/2025");
    p.set("Account", "4020;");
    p.set("User", "");
    p.set("Type", "Cheque");
    const struct {
        const char* report;
        const char* expected; // a fragment of the plan
        bool sorted;
    } cases[] = {
        {"Audit", "SEARCH u USING INDEX UAudit_Time (AuditTime>? AND AuditTime<?)", false},
        {"PaymentSummary", "SEARCH t USING INDEX BTransactions_TopDate (ParentNumber=?)", false},
        {"Wages", "SEARCH t USING INDEX BTransactions_AccountDate (Account=? AND HasChildren=?)", true},
    };
    for (const auto& c : cases) {
        const auto statement = CashbookReports::ListStatement(c.report, p);
        ASSERT_FALSE(statement.first.isEmpty()) << c.report;
        const QString found = plan(statement.first, statement.second);
        EXPECT_TRUE(found.contains(QLatin1String(c.expected))) << c.report << ": " << found.toStdString();
        EXPECT_EQ(found.contains("TEMP B-TREE"), c.sorted) << c.report << ": " << found.toStdString();
        EXPECT_FALSE(found.contains(QRegularExpression(QStringLiteral("SCAN (UAudit|BTransactions|u|t|p)\\b"))))
            << c.report << ": " << found.toStdString();
    }
}
