#include "WrittenBooks.h"

#include "accounts/BookReports.h"
#include "cashbook/CashbookReports.h"
#include "ledger/FinancialStatements.h"
#include "ledger/StatementTotals.h"

#include <QRandomGenerator>
#include <cmath>

namespace {

double cents(double v) { return std::round(v * 100.0) / 100.0; }

struct Range {
    const char* name;
    QDate from;
    QDate to;
};
const Range kRanges[] = {{"year", QDate(2024, 7, 1), QDate(2025, 6, 30)},
                         {"first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)},
                         {"later quarter", QDate(2025, 1, 1), QDate(2025, 3, 31)},
                         {"October to the year end", QDate(2024, 10, 1), QDate(2025, 6, 30)}};
const char* const kModels[] = {"Cash Accounting", "Accruals Accounting"};

ReportParameters dates(const QDate& from, const QDate& to)
{
    ReportParameters p;
    p.set("StartDate", from.toString("dd/MM/yyyy"));
    p.set("EndDate", to.toString("dd/MM/yyyy"));
    p.set("ShowYTD", true);
    p.set("Detail", 9);
    return p;
}

double field(const ReportModel& m, const QString& id)
{
    const Report::Field* f = m.field(id);
    if (!f)
        return 0;
    return f->value.typeId() == QMetaType::QVariantList ? f->value.toList().value(0).toDouble() : f->value.toDouble();
}
double fieldYtd(const ReportModel& m, const QString& id)
{
    const Report::Field* f = m.field(id);
    return f && f->value.typeId() == QMetaType::QVariantList ? f->value.toList().value(1).toDouble() : 0;
}

// The amount printed on a statement's line whose label starts with the code.
std::optional<double> printed(const ReportModel& m, const QString& section, const QString& code)
{
    if (const Report::Section* s = m.section(section))
        for (const Report::Row& r : s->rows)
            if (r.style == Report::Style::Detail
                && r.cells.value(0).toString().trimmed().remove(QChar(0x00A0)).startsWith(code + " "))
                return r.cells.value(1).toDouble();
    return std::nullopt;
}

} // namespace

// The statements, the trial balance, the general ledger and the cashbook of books written through
// the program's own writers agree, in both models and for the year, its first quarter, a later
// quarter and October to the year end.
class OneSetOfBooksTest : public WrittenBooks {
protected:
    // Every invariant that does not hold on the books, as text naming it and its figures.
    QStringList check(const Range& r)
    {
        QStringList faults;
        auto expect = [&](const QString& what, double a, double b) {
            if (std::abs(cents(a) - cents(b)) >= 0.005)
                faults << QStringLiteral("%1 (%2): %3 <> %4").arg(what, r.name).arg(a, 0, 'f', 2).arg(b, 0, 'f', 2);
        };
        const ReportParameters p = dates(r.from, r.to);
        const ReportModel pl = ProfitLossReport().Build(p, db());
        const ReportModel bs = BalanceSheetReport().Build(p, db());
        // a. The balance sheet balances as printed.
        const double funds = field(bs, "ProprietorTotal");
        expect("a. assets - liabilities = funds", field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), funds);
        // b. The year's profit to the end date is the change in the funds since the openings.
        const double openingFunds = Db::scalar(db(),
                                               "SELECT TOTAL(b.OpeningAmount) FROM BOpeningBalances AS b JOIN BAccounts "
                                               "AS a ON a.Account = b.Account WHERE a.ReportRole = 'P' AND b.[Period] = 1")
                                        .toDouble();
        expect("b. net profit to date = change in funds", fieldYtd(pl, "NetTotals"), funds - openingFunds);
        // c. The bank on the balance sheet is the cashbook's.
        expect("c. cash at bank = cashbook", printed(bs, "AssetDetail", "5001").value_or(0),
               CashbookReports::Reconcile(db(), r.from, r.to).cashbook);
        // d. The trial balance balances and shows each account as the statements do.
        const ReportModel tb = BookReports::TrialBalanceSummary().Build(p, db());
        QHash<QString, double> trial;
        double debits = 0, credits = 0;
        if (const Report::Section* s = tb.section("Detail"))
            for (const Report::Row& row : s->rows) {
                if (row.style == Report::Style::GrandTotal) {
                    debits = row.cells.value(1).toDouble();
                    credits = row.cells.value(2).toDouble();
                    continue;
                }
                trial.insert(row.cells.value(0).toString().section(' ', 0, 0),
                             row.cells.value(1).toDouble() - row.cells.value(2).toDouble());
            }
        expect("d. trial balance debits = credits", debits, credits);
        const StatementTotals::Totals totals
            = StatementTotals::Calculate(db(), env().UserName(), StatementTotals::YearStart(db(), r.from), r.to, false);
        for (const StatementTotals::Account& a : totals.accounts) {
            if (a.code.contains(" - ") || a.specialRole.compare("RetainedEarnings", Qt::CaseInsensitive) == 0
                || a.reportRole == "N")
                continue;
            const bool sheet = a.reportRole == "A" || a.reportRole == "L";
            const double figure = sheet ? a.amount : -a.ytd;
            expect("d. trial balance of " + a.code, trial.value(a.code), figure);
        }
        return faults;
    }

    QStringList checkAll()
    {
        QStringList faults;
        for (const Range& r : kRanges)
            faults << check(r);
        return faults;
    }
};

TEST_F(OneSetOfBooksTest, TheStatementsTheTrialBalanceAndTheCashbookAgreeInBothModels)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        writeYear(model);
        const QStringList faults = checkAll();
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        // Start again on a fresh file for the other model.
        env().CloseConnection();
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        env().CreateDatabase(dir.path(), "Test", false);
    }
}
