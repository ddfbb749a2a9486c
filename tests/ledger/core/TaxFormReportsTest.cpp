#include "DataFileFixture.h"

#include "ledger/TaxFormReports.h"
#include "ledger/TaxFormRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

namespace {

// The new data file's chart and tax form rules, cash model, and a quarter of reconciled rows:
// sales of $1,100.00 and $550.00 on 1001.1, purchases of $440.00 on 4007, and an unreconciled
// purchase of $33.00 that no box counts.
class TaxFormReportsTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().SaveSetting("AccountingModel", "Cash Accounting");
        TaxFormRules::UpdateTaxformAccountLists(db());
    }
    void row(qint64 number, const QString& date, const QString& account, double amount, bool payment, bool reconciled = true)
    {
        Db::exec(db(),
                 "INSERT INTO BTransactions ([Number], [Date], SortDate, Details, Account, Amount, AmountMultiplier, Payment, "
                 "Reconciled, ReconciledDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {number, date, date, QStringLiteral("Row %1").arg(number), account, amount, payment ? -1 : 1,
                  payment ? 1 : 0, reconciled ? 1 : 0, reconciled ? QVariant(date) : QVariant()});
    }
    void quarter()
    {
        row(1, "2025-01-15", "1001.1", 1100, false);
        row(2, "2025-02-15", "1001.1", 550, false);
        row(3, "2025-03-01", "4007", 440, true);
        row(4, "2025-03-02", "4007", 33, true, false);
        row(5, "2025-04-01", "1001.1", 999, false); // after the quarter
    }
    ReportParameters period()
    {
        ReportParameters p;
        p.set("StartDate", "01/01/2025");
        p.set("EndDate", "31/03/2025");
        return p;
    }
    static QString text(const ReportModel& m, const QString& id)
    {
        const Report::Field* f = m.field(id);
        return f ? f->value.toString() : QStringLiteral("<none>");
    }
};

TEST_F(TaxFormReportsTest, TheBasFormShowsEveryBoxFromTheCalculation)
{
    quarter();
    const ReportModel m = TaxFormReports::FormReport("BAS").Build(period(), db());
    const QHash<QString, double> figures = TaxFormReports::StoredFigures(db(), env().UserName());
    EXPECT_DOUBLE_EQ(figures.value("G1"), 1650.0);
    const struct {
        const char* box;
        const char* shown;
        const char* words;
    } cases[] = {
        {"G1", "1,650.00", "Total sales"},
        {"G2", "0.00", "Export sales"},
        {"G11", "440.00", "Non-capital purchases"},
        {"1A", "150.00", "GST on sales"},
        {"1B", "40.00", "GST on purchases"},
        {"8A", "150.00", "Total amount you owe the ATO"},
        {"9", "110.00", "Payment or refund"},
        {"G22", "0.00", "Estimated net GST for the year"}, // a box of the form that no rule describes
    };
    for (const auto& c : cases) {
        const QString box = QString::fromLatin1(c.box);
        EXPECT_EQ(text(m, box + "_data"), c.shown) << c.box;
        EXPECT_EQ(text(m, box + "_desc"), c.words) << c.box;
        EXPECT_EQ(text(m, box + "_code"), box) << c.box;
    }
    EXPECT_EQ(text(m, "Prepaid_desc"), "Prepaid GST");
    // 8A is more than 1B: the amount at 9 is payable, so the refund answer is left out.
    EXPECT_EQ(m.removed, QStringList{"refund"});
    EXPECT_EQ(m.title, "Business Activity Statement");
}

TEST_F(TaxFormReportsTest, TheIasFormAndARefund)
{
    row(1, "2025-01-15", "1001.1", 110, false);
    row(2, "2025-03-01", "4007", 440, true);
    const ReportModel ias = TaxFormReports::FormReport("IAS").Build(period(), db());
    EXPECT_EQ(ias.title, "Instalment Activity Statement");
    EXPECT_EQ(text(ias, "T1_data"), "100.00"); // G1 - 1A
    // The instalment statement's totals are of its own boxes (4, 5A, 6A and 7; 5B and 6B), none
    // of which this quarter has: not the BAS's GST.
    EXPECT_EQ(text(ias, "8B_data"), "0.00");
    EXPECT_EQ(text(ias, "8A_data"), "0.00");
    EXPECT_EQ(text(ias, "G1_data"), "<none>"); // not a box of this form
    EXPECT_EQ(ias.removed, QStringList{"payment"});
    const ReportModel bas = TaxFormReports::FormReport("BAS").Build(period(), db());
    EXPECT_EQ(text(bas, "9_data"), "30.00");
    EXPECT_EQ(bas.removed, QStringList{"payment"});
}

TEST_F(TaxFormReportsTest, TheCalculationsReportListsEachBoxAsTheWorkbookDoes)
{
    quarter();
    const ReportModel m = TaxFormReports::CalculationsReport().Build(period(), db());
    ASSERT_EQ(m.sections.size(), 1);
    const Report::Section& s = m.sections[0];
    QStringList labels;
    for (const Report::Row& r : s.rows)
        labels << r.cells[0].toString();
    // G1: its heading, the account's lines and total, the box total; the computed boxes; the
    // unreconciled section at the end.
    const int g1 = int(labels.indexOf("Total sales (G1)"));
    ASSERT_GE(g1, 0) << labels.join(" | ").toStdString();
    EXPECT_EQ(s.rows[g1].style, Report::Style::Caption);
    EXPECT_EQ(labels.mid(g1 + 1, 4), (QStringList{"1001.1 - Sales - goods", "1001.1 - Sales - goods",
                                                  "Total for 1001.1 - Sales - goods", "Total for Total sales (G1)"}));
    EXPECT_EQ(s.rows[g1 + 1].cells[1].toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(s.rows[g1 + 1].cells[2].toString(), "Row 1");
    EXPECT_EQ(s.rows[g1 + 4].style, Report::Style::Subtotal);
    // The box total is the sum of its lines and equals the form's G1.
    EXPECT_DOUBLE_EQ(s.rows[g1 + 1].cells[3].toDouble() + s.rows[g1 + 2].cells[3].toDouble(), s.rows[g1 + 4].cells[3].toDouble());
    EXPECT_DOUBLE_EQ(s.rows[g1 + 4].cells[3].toDouble(), TaxFormReports::StoredFigures(db(), env().UserName()).value("G1"));
    const int oneA = int(labels.indexOf("1A (GST on sales) = G9"));
    ASSERT_GE(oneA, 0);
    EXPECT_DOUBLE_EQ(s.rows[oneA].cells[3].toDouble(), 150.0);
    EXPECT_EQ(labels.last(), "Total for unreconciled transactions");
    EXPECT_DOUBLE_EQ(s.rows.last().cells[3].toDouble(), 33.0);
}

} // namespace
