#include "ReportRows.h"
#include "WrittenBooks.h"

#include "accounts/BookReports.h"
#include "accounts/PostingExplainer.h"
#include "cashbook/CashbookReports.h"
#include "ledger/FinancialStatements.h"
#include "invoices/LedgerReports.h"
#include "ledger/LedgerCharts.h"
#include "ledger/LedgerSheets.h"
#include "ledger/StatementTotals.h"
#include "ledger/TaxFormReports.h"
#include "platform/Money.h"

#include <QRandomGenerator>
#include <cmath>

using namespace BookFigures;

namespace {

const Range kRanges[] = {{"year", QDate(2024, 7, 1), QDate(2025, 6, 30)},
                         {"first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)},
                         {"second quarter", QDate(2024, 10, 1), QDate(2024, 12, 31)},
                         {"later quarter", QDate(2025, 1, 1), QDate(2025, 3, 31)},
                         {"October to the year end", QDate(2024, 10, 1), QDate(2025, 6, 30)}};
const char* const kModels[] = {"Cash Accounting", "Accruals Accounting"};

} // namespace

// The statements, the trial balance, the general ledger, the cashbook and the activity statements
// of books written through the program's own writers agree, in both models and for the year, its
// first two quarters, a later quarter and October to the year end.
class OneSetOfBooksTest : public WrittenBooks {
protected:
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
        // The year's adjustments, each under its kind.
        check(kRanges[0], false);
        QStringList shown;
        for (auto a = lastAdjustments.cbegin(); a != lastAdjustments.cend(); ++a)
            for (auto k = a.value().cbegin(); k != a.value().cend(); ++k)
                shown << QStringLiteral("%1 %2 %3").arg(a.key(), k.key()).arg(k.value(), 0, 'f', 2);
        shown.sort();
        const std::string all = shown.join("; ").toStdString();
        // Depreciation and the asset sold; the premium's unexpired share; PAYG netted into wages and
        // held until remitted, superannuation owed rather than paid from the bank; under accruals
        // the unpaid invoice lines with their GST. Nothing is left without a kind.
        std::string expected = "4006 Depreciation and asset sales 300.82; 4009 Accruals and prepayments -272.73; "
                               "4020 PAYG withheld and superannuation owed 400.00; "
                               "5001 PAYG withheld and superannuation owed 230.00; 5005 Accruals and prepayments 272.73; "
                               "5503 Depreciation and asset sales -100.82; 5504 Depreciation and asset sales -200.00; "
                               "6003 PAYG withheld and superannuation owed -230.00; "
                               "6203 PAYG withheld and superannuation owed -400.00";
        if (std::string(model) == "Accruals Accounting")
            expected = "1001.2 Unpaid invoice lines -250.00; 3000.2 Unpaid invoice lines 200.00; "
                       "4006 Depreciation and asset sales 300.82; 4009 Accruals and prepayments -272.73; "
                       "4020 PAYG withheld and superannuation owed 400.00; "
                       "5001 PAYG withheld and superannuation owed 230.00; 5004 Unpaid invoice lines 275.00; "
                       "5005 Accruals and prepayments 272.73; 5503 Depreciation and asset sales -100.82; "
                       "5504 Depreciation and asset sales -200.00; 6001 Unpaid invoice lines -220.00; "
                       "6003 PAYG withheld and superannuation owed -230.00; 6103 Unpaid invoice lines -25.00; "
                       "6104 Unpaid invoice lines 20.00; 6203 PAYG withheld and superannuation owed -400.00";
        EXPECT_EQ(all, expected);
        freshFile(); // the other model on a file of its own
    }
}

// Rows whose account another program removed from the chart, emptied or left Null move the bank
// as the cashbook does, and stand as one "(account missing)" liability on the balance sheet, the
// trial balance and the general ledger; every invariant still holds.
TEST_F(OneSetOfBooksTest, RowsOfAMissingAccountMoveTheBankAndStandInSuspense)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        writeYear(model);
        const QDate day(2024, 8, 20);
        const qint64 nulled = row(day, false, "1001.1", 550, "Sale, account lost", day.addDays(1));
        const qint64 emptied = row(day, true, "4002", 220, "Advertising, account lost", day.addDays(1));
        row(QDate(2025, 2, 3), true, "4016", 330, "Subscription", QDate(2025, 2, 4));
        const qint64 parent = split(QDate(2024, 11, 3), true, "4015", {{"4015", 100}, {"4019", 44}}, "Repairs and travel",
                                    QDate(2024, 11, 4));
        // As another program would leave them.
        Db::exec(db(), "UPDATE BTransactions SET Account = NULL WHERE [Number] = ?", {nulled});
        Db::exec(db(), "UPDATE BTransactions SET Account = '' WHERE [Number] = ?", {emptied});
        Db::exec(db(), "DELETE FROM BAccountRules WHERE Account = '4016'");
        Db::exec(db(), "DELETE FROM BAccounts WHERE Account = '4016'");
        Db::exec(db(), "UPDATE BTransactions SET Account = 'X99' WHERE ParentNumber = ? AND Account = '4019'", {parent});

        const QStringList faults = checkAll();
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();

        // The suspense line: received 550, paid 220, 330 and 44 (the later ones by their dates).
        const struct {
            QDate to;
            double suspense;
        } ends[] = {{QDate(2024, 9, 30), 330}, {QDate(2024, 12, 31), 286}, {QDate(2025, 6, 30), -44}};
        for (const auto& e : ends) {
            const ReportParameters p = dates(QDate(2024, 7, 1), e.to);
            const ReportModel bs = BalanceSheetReport().Build(p, db());
            double line = 0;
            if (const Report::Section* s = bs.section("LiabilityDetail"))
                for (const Report::Row& r : s->rows)
                    if (r.cells.value(0).toString().trimmed() == StatementTotals::MissingAccountLabel())
                        line = r.cells.value(1).toDouble();
            EXPECT_DOUBLE_EQ(Money::Cents(line), e.suspense) << e.to.toString().toStdString();
            // The general ledger closes the line where the trial balance shows it.
            const ReportModel gl = BookReports::GeneralLedger().Build(p, db());
            const Report::Section* s = gl.section("Detail");
            ASSERT_NE(s, nullptr);
            bool inLine = false;
            std::optional<double> closing;
            for (const Report::Row& r : s->rows) {
                if (r.style == Report::Style::Caption)
                    inLine = r.cells.value(0).toString() == StatementTotals::MissingAccountLabel();
                else if (inLine && r.cells.value(2).toString() == "Closing balance")
                    closing = r.cells.value(3).toDouble() - r.cells.value(4).toDouble();
            }
            ASSERT_TRUE(closing.has_value()) << e.to.toString().toStdString();
            EXPECT_DOUBLE_EQ(Money::Cents(*closing), -e.suspense) << e.to.toString().toStdString();
        }
        freshFile();
    }
}

// The trial balance and the general ledger read as their pages take them (Stream), their postings
// kept by account in blocks and in a temporary file, show row for row what the held reports show,
// on a year long enough that every account fills several blocks, and read alike a second time.
TEST_F(OneSetOfBooksTest, TheTrialBalanceAndTheLedgerStreamedShowTheHeldRows)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        writeYear(model);
        const QStringList receipts = {"1001.1", "1002"};
        const QStringList payments = {"4002", "4004", "4012"};
        for (int i = 0; i < 300; ++i) {
            const QDate d = QDate(2024, 7, 1).addDays(i * 365 / 300);
            const bool payment = i % 5 >= 2;
            const QString account = payment ? payments.at(i % 3) : receipts.at(i % 2);
            row(d, payment, account, 10 + i % 97 + 0.45,
                QStringLiteral("Row %1 of a long year, its details long enough to fill its account's blocks of postings "
                               "in a few rows, as a business writing a whole sentence into every row of its cashbook")
                    .arg(i),
                d.addDays(2));
        }
        const qint64 lost = row(QDate(2024, 9, 2), false, "1001.1", 77, "Sale, account lost", QDate(2024, 9, 3));
        Db::exec(db(), "UPDATE BTransactions SET Account = NULL WHERE [Number] = ?", {lost});

        for (const Range& r : {kRanges[0], kRanges[4]}) {
            ReportParameters all = dates(r.from, r.to);
            all.set("Account", "");
            ReportParameters some = all;
            some.set("Account", "5001;4002;1001.1;");
            const struct {
                const char* name;
                std::shared_ptr<ReportBuilder> builder;
                ReportParameters parameters;
            } reports[] = {{"trial balance", std::make_shared<BookReports::TrialBalance>(), all},
                           {"general ledger", std::make_shared<BookReports::GeneralLedger>(), all},
                           {"general ledger of three accounts", std::make_shared<BookReports::GeneralLedger>(), some}};
            for (const auto& report : reports) {
                SCOPED_TRACE(std::string(report.name) + ", " + r.name);
                const QStringList held = rowsOf(report.builder->Build(report.parameters, db()));
                const ReportModel streamed = report.builder->Stream(report.parameters, db());
                ASSERT_EQ(streamed.sections.size(), 1);
                // A long list stays on its postings, none of its rows held (the year's lists are
                // long); a short one is held as Build holds it.
                const bool isLong = held.size() > Report::LongList;
                if (std::string(r.name) == "year") {
                    ASSERT_TRUE(isLong);
                }
                EXPECT_EQ(bool(streamed.sections[0].stream), isLong);
                EXPECT_EQ(streamed.sections[0].rows.isEmpty(), isLong);
                const QStringList first = rowsOf(streamed);
                ASSERT_EQ(first.size(), held.size());
                for (qsizetype i = 0; i < held.size(); ++i)
                    ASSERT_EQ(first[i].toStdString(), held[i].toStdString()) << "row " << i;
                EXPECT_EQ(rowsOf(streamed), held); // read again from the first
            }
        }
        freshFile();
    }
}

namespace {

// A statement line's figure by code: the first figure, or the year to date (column 2).
double figure(const ReportModel& m, const QString& section, const QString& code, int column = 1)
{
    if (const Report::Section* s = m.section(section))
        for (const Report::Row& r : s->rows)
            if (r.style == Report::Style::Detail
                && r.cells.value(0).toString().trimmed().remove(QChar(0x00A0)).startsWith(code + " "))
                return r.cells.value(column).toDouble();
    return 0;
}

} // namespace

class StatementCasesTest : public WrittenBooks {
protected:
    ReportModel pl(const QDate& from = QDate(2024, 7, 1), const QDate& to = QDate(2025, 6, 30))
    {
        return ProfitLossReport().Build(dates(from, to), db());
    }
    ReportModel bs(const QDate& from = QDate(2024, 7, 1), const QDate& to = QDate(2025, 6, 30))
    {
        return BalanceSheetReport().Build(dates(from, to), db());
    }
    double cashbook(const QDate& to = QDate(2025, 6, 30))
    {
        return CashbookReports::Reconcile(db(), QDate(2024, 7, 1), to).cashbook;
    }
};

TEST_F(StatementCasesTest, AnAssetOfAnEarlierYearIsNotBoughtAgain)
{
    openYear("Cash Accounting");
    opening("7002", 800);
    buyAsset(QDate(2023, 7, 1), "5504", 1100, 1000, "20", QDate(2023, 7, 2));
    const ReportModel sheet = bs();
    EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), 10000);
    EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5504"), 600);
    EXPECT_DOUBLE_EQ(figure(sheet, "LiabilityDetail", "6102"), 0);
    const ReportModel profit = pl();
    EXPECT_DOUBLE_EQ(figure(profit, "ExpenseDetail", "4006"), 200);
    EXPECT_DOUBLE_EQ(figure(profit, "ExpenseDetail", "4006", 2), 200);
    EXPECT_DOUBLE_EQ(field(sheet, "ProprietorTotal"), 10600);
}

TEST_F(StatementCasesTest, AnAssetSoldWithGstGainsOnItsProceedsWithoutGst)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        openYear(model);
        const qint64 asset = buyAsset(QDate(2024, 7, 1), "5503", 1100, 1000, "20", QDate(2024, 7, 2));
        const qint64 sale = sellAsset(asset, QDate(2025, 1, 1), 1100, QDate(2025, 1, 2));
        // The sale's own postings: bank 1,100 and depreciation 100.82 against the cost 1,000, the
        // gain 100.82 and the GST 100.
        double debits = 0, credits = 0;
        auto amount = [](QString cell) {
            cell.remove('$').remove(',');
            return cell.trimmed().isEmpty() ? 0.0 : cell.trimmed().toDouble();
        };
        for (const PostingExplainer::Posting& p :
             PostingExplainer::ListPostings(db(), sale, QString(), QDateTime(QDate(2025, 6, 30), QTime(23, 0)))) {
            debits += amount(p.Debit);
            credits += amount(p.Credit);
        }
        EXPECT_DOUBLE_EQ(Money::Cents(debits), 1200.82);
        EXPECT_DOUBLE_EQ(Money::Cents(credits), 1200.82);
        const ReportModel profit = pl();
        EXPECT_DOUBLE_EQ(figure(profit, "ExpenseDetail", "4006"), 100.82);
        EXPECT_DOUBLE_EQ(figure(profit, "IncomeDetail", "2004"), 100.82);
        EXPECT_DOUBLE_EQ(figure(profit, "IncomeDetail", "2004", 2), 100.82);
        EXPECT_DOUBLE_EQ(field(profit, "NetTotals"), 0);
        const ReportModel sheet = bs();
        EXPECT_DOUBLE_EQ(field(sheet, "ProprietorTotal"), 10000);
        EXPECT_DOUBLE_EQ(field(sheet, "AssetTotal") - field(sheet, "LiabilityTotal"), 10000);
        EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), cashbook());
        freshFile();
    }
}

TEST_F(StatementCasesTest, AnAccruedPremiumLeavesTheBankWhenPaidAndTheRestIsPrepaid)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        openYear(model);
        accrued(QDate(2024, 10, 1), "4009", 1200, QDate(2024, 10, 1), QDate(2025, 9, 30), "Insurance",
                QDate(2024, 10, 2));
        const ReportModel profit = pl();
        EXPECT_DOUBLE_EQ(figure(profit, "ExpenseDetail", "4009"), 818.18);
        const ReportModel sheet = bs();
        EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), cashbook());
        EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), 8800);
        EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5005"), 272.73);
        // GST paid stands against the liabilities: the whole premium's.
        EXPECT_DOUBLE_EQ(figure(sheet, "LiabilityDetail", "6102"), -109.09);
        EXPECT_DOUBLE_EQ(field(sheet, "AssetTotal") - field(sheet, "LiabilityTotal"), field(sheet, "ProprietorTotal"));
        // The activity statements take the GST whole in the quarter the premium was paid (and
        // presented), none of it in the quarters its days run on into.
        for (const auto& [from, to, gst] : {std::tuple{QDate(2024, 10, 1), QDate(2024, 12, 31), 109.09},
                                            std::tuple{QDate(2025, 1, 1), QDate(2025, 3, 31), 0.0},
                                            std::tuple{QDate(2024, 7, 1), QDate(2025, 6, 30), 109.09}}) {
            SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
            TaxFormReports::FormReport("BAS").Build(dates(from, to), db());
            const QHash<QString, double> boxes = TaxFormReports::StoredFigures(db(), env().UserName());
            EXPECT_DOUBLE_EQ(Money::Cents(boxes.value("1B")), gst);
            EXPECT_DOUBLE_EQ(boxes.value("G11"), gst == 0 ? 0 : 1200);
        }
        freshFile();
    }
}

TEST_F(StatementCasesTest, AReversedInvoicePaymentMakesTheInvoiceDueAgain)
{
    openYear("Accruals Accounting");
    invoice("D", QDate(2024, 9, 2), {{"1001.2", 100, 0.1}});
    const qint64 half = invoice("D", QDate(2024, 9, 3), {{"1001.2", 50, 0.1}, {"1001.2", 50, 0.1}});
    pay("D", half, QDate(2024, 9, 20), QDate(2024, 9, 21), {lineOf("D", half, 0)});
    const qint64 undone = invoice("D", QDate(2024, 9, 4), {{"1001.2", 100, 0.1}});
    const qint64 payment = pay("D", undone, QDate(2024, 9, 25), QDate(2024, 9, 26));
    reverse(payment, false, QDate(2024, 9, 27), QDate(2024, 9, 28));

    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT StillDue FROM DInvoiceLines WHERE InvoiceNumber = ?", {undone}).toDouble(), 110);
    // The payment keeps its allocation and the reversal takes it back with one of its own.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoicePayments WHERE InvoiceNumber = ?", {undone}).toInt(), 2);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT TOTAL(Amount) FROM DInvoicePayments WHERE InvoiceNumber = ?", {undone}).toDouble(), 0);
    EXPECT_DOUBLE_EQ(field(pl(), "IncomeTotals"), 300);
    const ReportModel sheet = bs();
    EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5004"), 275);
    EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), 10055);
    EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), cashbook());
    // The BAS and the GST report count the three invoices' GST, the reversed payment's nowhere.
    const ReportParameters quarter = dates(QDate(2024, 7, 1), QDate(2024, 9, 30));
    TaxFormReports::FormReport("BAS").Build(quarter, db());
    EXPECT_DOUBLE_EQ(Money::Cents(TaxFormReports::StoredFigures(db(), env().UserName()).value("1A")), 30);
    const ReportModel gst = LedgerReports::TaxReport().Build(quarter, db());
    ASSERT_FALSE(gst.sections.isEmpty());
    EXPECT_DOUBLE_EQ(gst.sections[0].rows.last().cells[4].toDouble(), 30);
}

TEST_F(StatementCasesTest, AnUnpaidInvoiceCountsOnlyUnderAccruals)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        const bool accruals = QString(model).startsWith("Accruals");
        openYear(model);
        row(QDate(2024, 8, 1), false, "1001.1", 1100, "Sale", QDate(2024, 8, 2));
        const double income = field(pl(), "IncomeTotals");
        const double debtors = figure(bs(), "AssetDetail", "5004");
        invoice("D", QDate(2024, 9, 2), {{"1001.2", 200, 0.1}});
        EXPECT_DOUBLE_EQ(field(pl(), "IncomeTotals") - income, accruals ? 200 : 0);
        EXPECT_DOUBLE_EQ(figure(bs(), "AssetDetail", "5004") - debtors, accruals ? 220 : 0);
        freshFile();
    }
}

// Three hundred operations through the same writers from a fixed seed: rows, splits, wages groups,
// reversals, invoices, their payments and the reversal of a payment, accruals, assets bought and
// sold, removals of top rows and of single lines of invoice payments. The statements, the trial
// balance, the cashbook, the wages report and the depreciation schedule agree at three end dates
// in both models, and an unpaid invoice counts only under accruals.
TEST_F(OneSetOfBooksTest, ThreeHundredOperationsKeepTheBooksInAgreement)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        openYear(model);
        rng.seed(20240701);
        linesRemoved = 0;
        const QDate start(2024, 7, 1);
        for (int op = 0; op < 300; ++op)
            cashbookOperation(rng.bounded(kCashbookOperations));
        EXPECT_GT(linesRemoved, 0);
        QStringList faults;
        for (const Range& r : {Range{"to September", start, QDate(2024, 9, 30)},
                               Range{"October to February", QDate(2024, 10, 1), QDate(2025, 2, 28)},
                               Range{"year", start, QDate(2025, 6, 30)}})
            faults << check(r, false);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();

        // h. An unpaid invoice: income and debtors move only under accruals.
        const ReportParameters year = dates(start, QDate(2025, 6, 30));
        const double income = field(ProfitLossReport().Build(year, db()), "IncomeTotals");
        const double debtors
            = printed(BalanceSheetReport().Build(year, db()), "AssetDetail", "5004").value_or(0);
        invoice("D", QDate(2025, 6, 1), {{"1001.2", 300, 0.1}});
        const bool accruals = QString(model).startsWith("Accruals");
        EXPECT_NEAR(field(ProfitLossReport().Build(year, db()), "IncomeTotals") - income, accruals ? 300 : 0, 0.005);
        EXPECT_NEAR(printed(BalanceSheetReport().Build(year, db()), "AssetDetail", "5004").value_or(0) - debtors,
                    accruals ? 330 : 0, 0.005);

        freshFile();
    }
}

TEST_F(StatementCasesTest, CapitalAndDrawingsMoveTheBankAndTheFunds)
{
    openYear("Cash Accounting");
    row(QDate(2024, 8, 1), false, "7002", 1000, "Capital", QDate(2024, 8, 1));
    row(QDate(2024, 9, 1), true, "7003", 400, "Drawings", QDate(2024, 9, 1));
    const ReportModel sheet = bs();
    EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), cashbook());
    EXPECT_DOUBLE_EQ(field(sheet, "ProprietorTotal"), 10600);
    EXPECT_DOUBLE_EQ(field(sheet, "AssetTotal") - field(sheet, "LiabilityTotal"), 10600);
}

// Many invoices paid and reconciled in one quarter: the GST report's GST is the BAS's to the cent.
TEST_F(StatementCasesTest, TheGstReportEqualsTheBasOnFourHundredInvoicesEach)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        openYear(model);
        QRandomGenerator rng(7);
        Transaction tx(db());
        for (int i = 0; i < 400; ++i)
            for (const char* letter : {"D", "C"}) {
                const QDate d(2024, 7, 1 + rng.bounded(28));
                const qint64 n = invoice(letter, d, {{QString(letter) == "D" ? "1001.2" : "3000.2",
                                                      rng.bounded(100, 99999) / 100.0, 0.1}});
                pay(letter, n, d.addDays(rng.bounded(30)), d.addDays(31));
            }
        tx.commit();
        const ReportParameters quarter = dates(QDate(2024, 7, 1), QDate(2024, 9, 30));
        TaxFormReports::FormReport("BAS").Build(quarter, db());
        const QHash<QString, double> boxes = TaxFormReports::StoredFigures(db(), env().UserName());
        const ReportModel gst = LedgerReports::TaxReport().Build(quarter, db());
        ASSERT_EQ(gst.sections.size(), 2);
        EXPECT_NEAR(gst.sections[0].rows.last().cells[4].toDouble(), boxes.value("1A"), 0.005);
        EXPECT_NEAR(gst.sections[1].rows.last().cells[4].toDouble(), boxes.value("1B"), 0.005);
        freshFile();
    }
}
