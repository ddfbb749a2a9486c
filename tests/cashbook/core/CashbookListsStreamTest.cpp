#include "WrittenRows.h"

#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookReports.h"

namespace {

// The audit trail, the payment summary and the wages report past a few hundred rows: kept on
// their statements for the pages, they read the rows of the model held whole, line for line, with
// the same subtotals and grand total, and again when read a second time.
class CashbookListsStreamTest : public WrittenRows {
protected:
    void SetUp() override
    {
        WrittenRows::SetUp();
        CashbookReports::Register(registry);
        openYear("Cash Accounting");
        Transaction t(db());
        // Cheques on two accounts, every third one not yet presented.
        for (int i = 0; i < Report::LongList + 60; ++i) {
            const QDate day = QDate(2024, 7, 1).addDays(i % 300);
            row(day, true, i % 2 ? "4012" : "4014", 10 + i + 0.35, QString("Cheque %1").arg(i),
                i % 3 ? day.addDays(2) : QDate(), {{"PaymentType", "Cheque"}, {"PaymentNumber", QString::number(500 + i)}});
            AuditWriter::Write(db(), {AuditWriter::Added, i % 2 ? "4012" : "4014", 10 + i + 0.35, AuditWriter::CashbookArea(i % 5 != 0), i,
                                      std::optional<double>(i * 3.5), 0},
                               i % 4 ? env().UserName() : QString("Clerk"), QDateTime(day, QTime(9, i % 60)));
        }
        // Wages groups, a few of them reversed.
        for (int i = 0; i < 180; ++i) {
            const QDate day = QDate(2024, 7, 4).addDays(i * 2);
            const qint64 group = wages(day, 900 + i, 100 + i % 40, QString("Wages %1").arg(i), day);
            if (i % 37 == 0)
                reverse(group, true, day.addDays(1), day.addDays(1));
        }
        t.commit();
    }
    ReportBuilderRegistry registry;
};

std::string describe(const Report::Row& row)
{
    QStringList cells;
    for (const QVariant& v : row.cells)
        cells << v.toString();
    return QString("[%1] %2").arg(int(row.style)).arg(cells.join(" | ")).toStdString();
}

TEST_F(CashbookListsStreamTest, TheStreamedListReadsTheRowsOfTheListHeldWhole)
{
    struct Case {
        const char* report;
        QVariantMap parameters;
        int subtotals;      // groups closed by a subtotal
        int totalledColumn; // a column summed into the subtotals and the grand total
    };
    const QList<Case> cases{
        {"Audit", {{"StartDate", "01/07/2024"}, {"EndDate", "30/06/2025"}, {"Account", ""}, {"User", ""}}, 0, 5},
        {"PaymentSummary", {{"Type", "Cheque"}}, 0, 4},
        // The wages account and the office supplies: two groups.
        {"Wages", {{"StartDate", "01/07/2024"}, {"EndDate", "30/06/2025"}, {"Account", "4020;4012;"}, {"Detail", 0}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ReportParameters p;
        for (auto it = c.parameters.begin(); it != c.parameters.end(); ++it)
            p.set(it.key(), it.value());
        const auto builder = registry.find(c.report);
        const ReportModel whole = builder->Build(p, db());
        const ReportModel streamed = builder->Stream(p, db());
        ASSERT_EQ(whole.sections.size(), 1);
        ASSERT_EQ(streamed.sections.size(), 1);
        const QList<Report::Row>& rows = whole.sections[0].rows;
        ASSERT_GT(rows.size(), Report::LongList);
        const Report::Section& section = streamed.sections[0];
        ASSERT_TRUE(section.stream);
        EXPECT_TRUE(section.rows.isEmpty());
        EXPECT_FALSE(streamed.isEmpty());
        EXPECT_EQ(streamed.title, whole.title);
        EXPECT_EQ(streamed.removed, whole.removed);
        ASSERT_EQ(streamed.fields.size(), whole.fields.size());
        for (qsizetype i = 0; i < whole.fields.size(); ++i)
            EXPECT_EQ(streamed.fields[i].value, whole.fields[i].value) << whole.fields[i].id.toStdString();

        for (int pass = 0; pass < 2; ++pass) {
            const Report::RowReader read = section.read();
            int n = 0;
            for (Report::Row row; read(row); ++n) {
                ASSERT_LT(n, rows.size()) << "pass " << pass;
                EXPECT_EQ(describe(row), describe(rows[n])) << "pass " << pass << " row " << n;
                EXPECT_EQ(row.cells, rows[n].cells) << "pass " << pass << " row " << n;
                EXPECT_EQ(row.level, rows[n].level);
            }
            EXPECT_EQ(n, rows.size()) << "pass " << pass;
        }

        // The list held whole: its subtotals each add up their group, the grand total (in the
        // total's size) its rows.
        int subtotals = 0;
        double group = 0, all = 0;
        for (const Report::Row& row : rows.first(rows.size() - 1)) {
            if (row.style == Report::Style::Subtotal) {
                ++subtotals;
                EXPECT_NEAR(row.cells[c.totalledColumn].toDouble(), group, 0.005) << describe(row);
                group = 0;
            } else {
                ASSERT_EQ(row.style, Report::Style::Detail) << describe(row);
                group += row.cells[c.totalledColumn].toDouble();
                all += row.cells[c.totalledColumn].toDouble();
            }
        }
        EXPECT_EQ(subtotals, c.subtotals);
        EXPECT_EQ(rows.last().style, Report::Style::Total);
        EXPECT_NEAR(rows.last().cells[c.totalledColumn].toDouble(), all, 0.005);
        EXPECT_NE(all, 0);
    }
}

} // namespace
