/*
 * Imports two bank statements as worksheets on set days, uploads three classified lines of the
 * first into the cashbook, then builds the worksheet report with one worksheet, with the other,
 * and with none. The fixture's clock, moved by setDay, stamps each import and the upload, so each
 * step sets its day first. The report's first section is the reconciliation. The second section
 * lists the chosen worksheet's lines under payments and receipts and marks the uploaded ones.
 */
#include "DataFileFixture.h"
#include "TestPaths.h"

#include "bankimport/BankUpload.h"
#include "bankimport/StatementImport.h"
#include "bankimport/WorksheetReport.h"
#include "cashbook/CashbookReports.h"
#include "platform/Db.h"

namespace {

class WorksheetReportTest : public DataFileFixture {
protected:
    void setDay(const QDate& day)
    {
        // Every call to the clock answers 9:30 on the day. The heading's "imported 20 January
        // 2025" comes from the first import's day.
        services.clock = [day] { return QDateTime(day, QTime(9, 30)); };
    }
    qint64 import(const char* bank, const QDate& day)
    {
        setDay(day);
        ImportCallbacks quiet;
        // Any new type the import asks about is created under the word it found, so no question
        // waits for an answer.
        quiet.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
        const ImportResult r = ImportBankStatement(db(), bank, sourceDir() + "/tests/bankimport/statements/" + bank + ".csv",
                                                   false, quiet);
        EXPECT_TRUE(r.ok());
        // The stored statement's number keys the worksheet in parameters().
        return r.Statement;
    }
    ReportParameters parameters(qint64 statement)
    {
        ReportParameters p;
        p.set("StartDate", QDateTime(QDate(2025, 1, 20), QTime(9, 30)));
        p.set("EndDate", QDate(2025, 3, 4));
        // A zero statement leaves ImportStatement unset, which the report treats as having no
        // worksheet.
        if (statement) p.set("ImportStatement", statement);
        return p;
    }
    static QStringList column(const Report::Section& s, int c)
    {
        QStringList out;
        // value(c) gives an empty variant for a row with fewer cells, so that row shows as "" in
        // the list.
        for (const Report::Row& r : s.rows) out << r.cells.value(c).toString();
        return out;
    }
};

TEST_F(WorksheetReportTest, TheStatementIsFollowedByThatWorksheetsLinesAlone)
{
    const qint64 first = import("cba", QDate(2025, 1, 20));
    const qint64 second = import("stg", QDate(2025, 1, 25));
    // Three lines of the first worksheet go into the cashbook through the upload.
    Db::exec(db(), "UPDATE XBankStatementLines SET WillImport = 1, Account = '6-1000' WHERE StatementNumber = ? "
                   "AND Description IN ('EFTPOS WOOLWORTHS 1234 BRISBANE', 'BPAY 123456 TELSTRA', "
                   "'Direct Credit 301500 SMITH, J PAYROLL')",
             {first});
    // The upload is dated 4 March, the report's end date, so the uploaded rows fall inside the
    // range.
    setDay(QDate(2025, 3, 4));
    ASSERT_EQ(BankUpload::Upload(db(), first, env().UserName(), {}).Uploaded, 3);

    const ReportModel m = WorksheetReport::Build(parameters(first), db());
    EXPECT_EQ(m.title, "Bank Reconciliation Statement");
    ASSERT_EQ(m.sections.size(), 2);
    // The reconciliation: the uploaded rows were presented on their own dates.
    const Report::Section& statement = m.sections[0];
    EXPECT_EQ(statement.target, "Detail");
    const QStringList labels = column(statement, 2);
    const int presented = int(labels.indexOf("Presented balance"));
    ASSERT_GT(presented, 0);
    // The 2500 receipt less the two uploaded payments: 2500 - 45.50 - 89.95 = 2364.55.
    EXPECT_NEAR(statement.rows[presented].cells[5].toDouble(), 2500 - 45.50 - 89.95, 0.005);
    EXPECT_EQ(labels.last(), "Bank statement balance");

    const Report::Section& lines = m.sections[1];
    EXPECT_EQ(lines.target, WorksheetReport::Section);
    EXPECT_EQ(column(lines, 3), QStringList({"Payments", "EFTPOS WOOLWORTHS 1234 BRISBANE", "Cheque 000123", "BPAY 123456 TELSTRA",
                                             "Visa Purchase O'BRIEN'S CAFE", "Total payments", "Receipts",
                                             "Direct Credit 301500 SMITH, J PAYROLL", "Total receipts"}));
    // Only the three lines marked WillImport show Uploaded. Heading and total rows stay blank.
    EXPECT_EQ(column(lines, 6), QStringList({"", "Uploaded", "", "Uploaded", "", "", "", "Uploaded", ""}));
    EXPECT_EQ(column(lines, 2)[2], "000123");
    EXPECT_EQ(lines.rows[1].cells[0].toDate(), QDate(2025, 2, 3));
    EXPECT_EQ(lines.rows[1].cells[4].toString(), "6-1000");
    // The payments total counts every payment line, uploaded or not: 45.50 + 1234.56 + 89.95 +
    // 12.00 = 1382.01.
    EXPECT_NEAR(lines.rows[5].cells[5].toDouble(), 45.50 + 1234.56 + 89.95 + 12.00, 0.005);
    EXPECT_EQ(lines.rows[5].style, Report::Style::Subtotal);
    EXPECT_NEAR(lines.rows[8].cells[5].toDouble(), 2500, 0.005);
    ASSERT_NE(m.field(WorksheetReport::Heading), nullptr);
    EXPECT_EQ(m.field(WorksheetReport::Heading)->value.toString(), "Worksheet cba.csv, imported 20 January 2025");
    EXPECT_FALSE(m.removed.contains(WorksheetReport::Part));

    // The other worksheet lists its own lines.
    const ReportModel other = WorksheetReport::Build(parameters(second), db());
    ASSERT_EQ(other.sections.size(), 2);
    // The second worksheet lists its own cheque line and none of the first worksheet's lines.
    EXPECT_TRUE(column(other.sections[1], 3).contains("CHEQUE 000123"));
    EXPECT_FALSE(column(other.sections[1], 3).contains("Cheque 000123"));
    EXPECT_EQ(column(other.sections[1], 6).count("Uploaded"), 0);

    // Without a worksheet (the cashbook's and the menu's prints): the reconciliation alone.
    const ReportModel alone = WorksheetReport::Build(parameters(0), db());
    const ReportModel cashbook = CashbookReports::BankReconciliation(parameters(0), db());
    ASSERT_EQ(alone.sections.size(), 1);
    // With no worksheet, the rows and labels match the cashbook's own reconciliation print.
    EXPECT_EQ(alone.sections[0].rows.size(), cashbook.sections[0].rows.size());
    EXPECT_EQ(column(alone.sections[0], 2), column(cashbook.sections[0], 2));
    EXPECT_TRUE(alone.removed.contains(WorksheetReport::Part));
    // A statement number that names no worksheet also drops the worksheet part.
    EXPECT_TRUE(WorksheetReport::Build(parameters(999), db()).removed.contains(WorksheetReport::Part));
}

} // namespace
