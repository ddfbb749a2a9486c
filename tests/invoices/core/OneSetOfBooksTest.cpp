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

namespace {

struct Range {
    const char* name;
    QDate from;
    QDate to;
};
const Range kRanges[] = {{"year", QDate(2024, 7, 1), QDate(2025, 6, 30)},
                         {"first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)},
                         {"second quarter", QDate(2024, 10, 1), QDate(2024, 12, 31)},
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

const QStringList kAdjustmentKinds = {"Depreciation and asset sales", "Accruals and prepayments", "Unpaid invoice lines",
                                      "PAYG withheld and superannuation owed", "Period adjustments"};

// The adjustment lines of a trial balance or general ledger, by account code (the first word of
// its caption; the missing account's line by the empty code) and text, debit positive; each
// account's lines are checked to add up to the totals they show.
QHash<QString, QHash<QString, double>> adjustmentLines(const ReportModel& m, bool ledger, QStringList* faults)
{
    QHash<QString, QHash<QString, double>> out;
    const Report::Section* s = m.section("Detail");
    if (!s)
        return out;
    const int textColumn = 2, captionColumn = ledger ? 0 : 1;
    QString code;
    double debits = 0, credits = 0;
    for (const Report::Row& r : s->rows) {
        const QString text = r.cells.value(textColumn).toString();
        if (r.style == Report::Style::Caption) {
            const QString label = r.cells.value(captionColumn).toString();
            code = label == StatementTotals::MissingAccountLabel() ? QString() : label.section(' ', 0, 0);
            debits = credits = 0;
        } else if (r.style == Report::Style::Detail && text != "Movements" && !(ledger && text == "Opening balance")) {
            debits += r.cells.value(3).toDouble();
            credits += r.cells.value(4).toDouble();
            if (kAdjustmentKinds.contains(text)) {
                if (out[code].contains(text))
                    *faults << QStringLiteral("two \"%1\" lines on %2").arg(text, code);
                out[code][text] += r.cells.value(3).toDouble() - r.cells.value(4).toDouble();
            }
        } else if ((ledger && text == "Movements") || (!ledger && text == "Total")) {
            // The ledger's lines after the opening add up to its movements, the trial balance's
            // lines with the opening to its total.
            if (std::abs(Money::Cents(debits) - Money::Cents(r.cells.value(3).toDouble())) >= 0.005
                || std::abs(Money::Cents(credits) - Money::Cents(r.cells.value(4).toDouble())) >= 0.005)
                *faults << QStringLiteral("lines of %1 do not add up to %2").arg(code, text);
        }
    }
    return out;
}

} // namespace

// The statements, the trial balance, the general ledger, the cashbook and the activity statements
// of books written through the program's own writers agree, in both models and for the year, its
// first two quarters, a later quarter and October to the year end.
class OneSetOfBooksTest : public WrittenBooks {
protected:
    // Every invariant that does not hold on the books, as text naming it and its figures; with
    // taxForms, also the activity statements' (e).
    QStringList check(const Range& r, bool taxForms = true)
    {
        QStringList faults;
        auto expect = [&](const QString& what, double a, double b) {
            if (std::abs(Money::Cents(a) - Money::Cents(b)) >= 0.005)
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
        // What the owners put in or took out in the year is no profit.
        const double owners = Db::scalar(db(),
                                         "SELECT TOTAL(t.Amount * t.AmountMultiplier) FROM BTransactions AS t JOIN BAccounts "
                                         "AS a ON a.Account = t.Account WHERE a.ReportRole = 'P' AND t.HasChildren = 0 "
                                         "AND t.[Date] >= '2024-07-01' AND t.[Date] <= ?",
                                         {vb::SqlDate(r.to)})
                                  .toDouble();
        expect("b. net profit to date = change in funds", fieldYtd(pl, "NetTotals"), funds - openingFunds - owners);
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
                // The line of a missing account is keyed by its empty code.
                const QString label = row.cells.value(0).toString();
                trial.insert(label == StatementTotals::MissingAccountLabel() ? QString() : label.section(' ', 0, 0),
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
        // d. The adjustment lines: one per kind and account, adding up with the postings to the
        // totals shown, the same in the trial balance and the general ledger.
        {
            const auto trialLines = adjustmentLines(BookReports::TrialBalance().Build(p, db()), false, &faults);
            ReportParameters all = p;
            all.set("Account", "");
            const auto ledgerLines = adjustmentLines(BookReports::GeneralLedger().Build(all, db()), true, &faults);
            if (trialLines != ledgerLines)
                faults << QStringLiteral("d. adjustment lines of the trial balance <> general ledger (%1)").arg(r.name);
            lastAdjustments = trialLines;
        }
        // f. The wages report's gross is the wages on the profit and loss statement; the PAYG
        // withheld in the year and not yet remitted by the end date is the PAYG liability.
        {
            ReportBuilderRegistry reports;
            CashbookReports::Register(reports);
            ReportParameters w = p;
            w.set("Account", "");
            w.set("Detail", 0);
            const ReportModel wages = reports.find("Wages")->Build(w, db());
            double gross = 0;
            if (!wages.sections.isEmpty() && !wages.sections[0].rows.isEmpty())
                gross = wages.sections[0].rows.last().cells.value(2).toDouble();
            expect("f. wages report gross = P&L wages", gross, printed(pl, "ExpenseDetail", "4020").value_or(0));
            // What was withheld, less what reversals of wages groups took back.
            const double withheld = Db::scalar(db(),
                                               "SELECT TOTAL(t.Amount) FROM BTransactions AS t WHERE (t.ReferenceCode = "
                                               "'PAYG' OR (t.ReferenceCode = 'REV' AND t.ReferenceNumber IN (SELECT "
                                               "p.[Number] FROM BTransactions AS p WHERE p.ReferenceCode = 'PAYG'))) "
                                               "AND t.[Date] >= '2024-07-01' AND t.[Date] <= ?",
                                               {vb::SqlDate(r.to)})
                                        .toDouble();
            const double remitted = Db::scalar(db(),
                                               "SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE "
                                               "Account = '6203' AND HasChildren = 0 AND [Date] >= '2024-07-01' AND [Date] <= ?",
                                               {vb::SqlDate(r.to)})
                                        .toDouble();
            expect("f. PAYG withheld not remitted = PAYG liability", withheld + remitted,
                   printed(bs, "LiabilityDetail", "6201").value_or(0));
        }
        // g. The depreciation schedule's charge is the depreciation on the profit and loss
        // statement, and its written-down values at the end date are the balance sheet's asset lines.
        {
            const ReportModel schedule = LedgerSheets::DepreciationSheet().Build(p, db());
            double charged = 0;
            QHash<QString, double> written;
            QString account;
            if (const Report::Section* s = schedule.section("Detail"))
                for (const Report::Row& row : s->rows) {
                    if (row.style == Report::Style::Caption)
                        account = row.cells.value(0).toString().section(' ', 0, 0);
                    else if (row.style == Report::Style::Detail)
                        written[account] += row.cells.value(7).toDouble();
                    else if (row.style == Report::Style::Total)
                        charged = row.cells.value(6).toDouble();
                }
            expect("g. depreciation schedule = P&L depreciation", charged,
                   printed(pl, "ExpenseDetail", "4006").value_or(0));
            for (auto it = written.cbegin(); it != written.cend(); ++it)
                expect("g. written-down value of " + it.key(), it.value(),
                       printed(bs, "AssetDetail", it.key()).value_or(0));
        }
        // e. The activity statements.
        if (taxForms)
            faults << checkTaxForms(r, bs);
        // g. Each bar of the expense chart is its line on the profit and loss statement.
        ReportParameters chart;
        chart.set("startdate", r.from.toString("dd/MM/yyyy"));
        chart.set("enddate", r.to.toString("dd/MM/yyyy"));
        chart.set("role", "'C','E'");
        QHash<QString, double> lines;
        for (const StatementTotals::Account& a : StatementTotals::Calculate(db(), env().UserName(), r.from, r.to, false).accounts)
            if (a.reportRole == "C" || a.reportRole == "E")
                lines.insert(a.description, -a.amount);
        for (const auto& bar : LedgerCharts::ProfitLossValues(chart, db()))
            expect("g. chart bar of " + bar.first, bar.second, lines.value(bar.first));
        return faults;
    }

    // e. 1A and 1B are the GST the statements collected and paid in the range: what the balance
    // sheet's GST lines moved by over it, under "Cash Accounting" taken to the rows the bank
    // presented in the range, as the BAS counts them. G1 is the range's sales with their GST. The
    // instalment statement's totals are of its own boxes as printed.
    QStringList checkTaxForms(const Range& r, const ReportModel& sheetAtEnd)
    {
        QStringList faults;
        auto expect = [&](const QString& what, double a, double b) {
            if (std::abs(Money::Cents(a) - Money::Cents(b)) >= 0.005)
                faults << QStringLiteral("%1 (%2): %3 <> %4").arg(what, r.name).arg(a, 0, 'f', 2).arg(b, 0, 'f', 2);
        };
        const bool cash = env().GetSetting("AccountingModel") == "Cash Accounting";
        // The GST collected and paid on a balance sheet (a liability, and a claim against it).
        struct Gst {
            double collected, paid;
        };
        auto gstOn = [](const ReportModel& sheet) {
            auto line = [&](const char* code) { return printed(sheet, "LiabilityDetail", code).value_or(0); };
            return Gst{line("6101") + line("6103"), -(line("6102") + line("6104"))};
        };
        const Gst end = gstOn(sheetAtEnd);
        const Gst before = r.from == QDate(2024, 7, 1)
                               ? Gst{0, 0}
                               : gstOn(BalanceSheetReport().Build(dates(QDate(2024, 7, 1), r.from.addDays(-1)), db()));
        // The GST of the cashbook's rows on receipt (R) or payment (P) accounts in the range, by
        // their date or, presented, by the day the bank presented them.
        auto rowsGst = [&](const char* side, bool presented) {
            const QString when = presented ? "t.Reconciled <> 0 AND t.ReconciledDate" : "t.[Date]";
            return Db::scalar(db(),
                              QStringLiteral("SELECT TOTAL(t.Amount * t.AmountMultiplier * c.Rate / (1 + c.Rate)) FROM "
                                             "BTransactions AS t JOIN BAccounts AS a ON a.Account = t.Account JOIN "
                                             "UTaxCodes AS c ON c.Code = a.TaxCode WHERE t.HasChildren = 0 AND "
                                             "a.DataEntryRole = ? AND %1 >= ? AND %1 <= ?")
                                  .arg(when),
                              {side, vb::SqlDate(r.from), vb::SqlDate(r.to)})
                .toDouble();
        };
        double collected = end.collected - before.collected;
        double paid = end.paid - before.paid;
        if (cash) {
            collected += rowsGst("R", true) - rowsGst("R", false);
            paid -= rowsGst("P", true) - rowsGst("P", false);
        }
        const ReportParameters p = dates(r.from, r.to);
        TaxFormReports::FormReport("BAS").Build(p, db());
        const QHash<QString, double> boxes = TaxFormReports::StoredFigures(db(), env().UserName());
        expect("e. 1A = GST collected", boxes.value("1A"), collected);
        expect("e. 1B = GST paid", boxes.value("1B"), paid);
        // Sales: the rows on income accounts and the proceeds of assets sold, counted as the BAS
        // counts them; under accruals the invoices' lines in place of their payments.
        const QString invoicePayment = "%1.ReferenceCode IN ('DINV', 'CINV', 'DINVLINE', 'CINVLINE')";
        double sales = Db::scalar(db(),
                                  QStringLiteral("SELECT TOTAL(t.Amount * t.AmountMultiplier) FROM BTransactions AS t "
                                                 "JOIN BAccounts AS a ON a.Account = t.Account WHERE t.HasChildren = 0 "
                                                 "AND a.TaxCode <> 'NT' AND (a.ReportRole = 'I' OR a.SpecialRole = "
                                                 "'SaleOfAsset') AND %1 >= ? AND %1 <= ? AND %2")
                                      .arg(cash ? "t.Reconciled <> 0 AND t.ReconciledDate" : "t.[Date]",
                                           cash ? QStringLiteral("1")
                                                : QStringLiteral("COALESCE(NOT (%1), 1) AND NOT (COALESCE(t.ReferenceCode, '') = 'REV' "
                                                                 "AND t.ReferenceNumber IN (SELECT x.[Number] FROM "
                                                                 "BTransactions AS x WHERE %2))")
                                                      .arg(invoicePayment.arg("t"), invoicePayment.arg("x"))),
                                  {vb::SqlDate(r.from), vb::SqlDate(r.to)})
                           .toDouble();
        if (!cash)
            sales += Db::scalar(db(), "SELECT TOTAL(TotalDue) FROM DInvoiceLines WHERE [Date] >= ? AND [Date] <= ?",
                                {vb::SqlDate(r.from), vb::SqlDate(r.to)})
                         .toDouble();
        expect("e. G1 = sales with GST", boxes.value("G1"), sales);
        // The instalment statement as printed.
        const ReportModel ias = TaxFormReports::FormReport("IAS").Build(p, db());
        auto box = [&](const char* code) {
            return ias.field(QString(code) + "_data")->value.toString().remove(',').toDouble();
        };
        expect("e. IAS 8A = 4 + 5A + 6A + 7", box("8A"), box("4") + box("5A") + box("6A") + box("7"));
        expect("e. IAS 8B = 5B + 6B", box("8B"), box("5B") + box("6B"));
        return faults;
    }

    // The adjustment lines of the last range checked, by account and kind.
    QHash<QString, QHash<QString, double>> lastAdjustments;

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
        std::string expected = "4006 Depreciation and asset sales 300.82; 4009 Accruals and prepayments -275.73; "
                               "4020 PAYG withheld and superannuation owed 400.00; "
                               "5001 PAYG withheld and superannuation owed 230.00; 5005 Accruals and prepayments 275.73; "
                               "5503 Depreciation and asset sales -100.82; 5504 Depreciation and asset sales -200.00; "
                               "6003 PAYG withheld and superannuation owed -230.00; "
                               "6203 PAYG withheld and superannuation owed -400.00";
        if (std::string(model) == "Accruals Accounting")
            expected = "1001.2 Unpaid invoice lines -250.00; 3000.2 Unpaid invoice lines 200.00; "
                       "4006 Depreciation and asset sales 300.82; 4009 Accruals and prepayments -275.73; "
                       "4020 PAYG withheld and superannuation owed 400.00; "
                       "5001 PAYG withheld and superannuation owed 230.00; 5004 Unpaid invoice lines 275.00; "
                       "5005 Accruals and prepayments 275.73; 5503 Depreciation and asset sales -100.82; "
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

namespace {

// Every row of a model's sections, held or read from their streams, as text: style, level, cells.
QStringList rowsOf(const ReportModel& m)
{
    QStringList out;
    Report::Row r;
    for (const Report::Section& s : m.sections)
        for (Report::RowReader read = s.read(); read(r);) {
            QStringList cells;
            for (const QVariant& v : r.cells)
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            out << QStringLiteral("%1/%2: %3").arg(int(r.style)).arg(r.level).arg(cells.join(" | "));
        }
    return out;
}

} // namespace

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
                if (std::string(r.name) == "year")
                    ASSERT_TRUE(isLong);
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
        EXPECT_DOUBLE_EQ(figure(profit, "ExpenseDetail", "4009"), 815.18);
        const ReportModel sheet = bs();
        EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), cashbook());
        EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5001"), 8800);
        EXPECT_DOUBLE_EQ(figure(sheet, "AssetDetail", "5005"), 275.73);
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
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoicePayments WHERE InvoiceNumber = ?", {undone}).toInt(), 0);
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
    const QStringList payments = {"3000.1", "4002", "4004", "4012", "4014", "4018", "4016", "7003"};
    const QStringList receipts = {"1001.1", "1002", "1004", "2002", "7002"};
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        openYear(model);
        QRandomGenerator rng(20240701);
        const QDate start(2024, 7, 1);
        auto day = [&](const QDate& after = QDate(2024, 7, 1)) {
            const qint64 span = after.daysTo(QDate(2025, 6, 30));
            return after.addDays(span <= 0 ? 0 : rng.bounded(int(span) + 1));
        };
        auto money = [&](int most) { return double(rng.bounded(100, most * 100)) / 100.0; };
        auto presented = [&](const QDate& d) { return rng.bounded(5) == 0 ? QDate() : d.addDays(rng.bounded(4)); };
        auto pick = [&](const QString& sql) {
            QList<qint64> found;
            QSqlQuery q = Db::exec(db(), sql);
            while (q.next())
                found << q.value(0).toLongLong();
            return found.isEmpty() ? 0 : found.at(rng.bounded(int(found.size())));
        };
        auto dateOf = [&](const QString& table, qint64 number, const QString& key = "Number") {
            return vb::DateFromSql(
                Db::scalar(db(), QStringLiteral("SELECT [Date] FROM %1 WHERE [%2] = ?").arg(table, key), {number}));
        };
        int linesRemoved = 0;
        for (int op = 0; op < 300; ++op) {
            const int kind = rng.bounded(12);
            if (kind == 0) {
                const bool payment = rng.bounded(2) == 0;
                const QString account = payment ? payments.at(rng.bounded(int(payments.size())))
                                                : receipts.at(rng.bounded(int(receipts.size())));
                const QDate d = day();
                row(d, payment, account, money(2000), "Row", presented(d));
            } else if (kind == 1) {
                const QDate d = day();
                split(d, true, "4003", {{"4003.1", money(300)}, {"4003.2", money(300)}}, "Split", presented(d));
            } else if (kind == 2) {
                const QDate d = day();
                wages(d, money(2000), double(rng.bounded(0, 400)), "Wages", presented(d));
            } else if (kind == 3) {
                const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 "
                                      "AND t.ReferenceCode IS NULL AND t.Depreciation = 0 AND t.Accrued = 0 AND NOT EXISTS "
                                      "(SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = 'REV' "
                                      "AND r.ReferenceNumber = t.[Number])");
                if (n != 0) {
                    const QDate d = day(dateOf("BTransactions", n));
                    reverse(n, Db::scalar(db(), "SELECT Payment FROM BTransactions WHERE [Number] = ?", {n}).toInt() != 0,
                            d, presented(d));
                }
            } else if (kind == 4) {
                const QString letter = rng.bounded(2) == 0 ? "D" : "C";
                const QString account = letter == "D" ? "1001.2" : "3000.2";
                QList<std::tuple<QString, double, double>> lines;
                for (int i = 0, n = 1 + rng.bounded(3); i < n; ++i)
                    lines.append({account, rng.bounded(10, 5000) / 10.0, rng.bounded(3) == 0 ? 0.0 : 0.1});
                invoice(letter, day(), lines);
            } else if (kind == 5) {
                const QString letter = rng.bounded(2) == 0 ? "D" : "C";
                const qint64 n = pick(QStringLiteral("SELECT DISTINCT InvoiceNumber FROM %1InvoiceLines WHERE StillDue > 0")
                                          .arg(letter));
                if (n != 0) {
                    const QDate d = day(dateOf(letter + "Invoices", n));
                    const bool oneLine = rng.bounded(2) == 0;
                    qint64 line = 0;
                    for (const auto& l : InvoicePayment::ReadLines(db(), letter, n))
                        if (l.StillDue > 0 && line == 0)
                            line = l.LineNumber;
                    pay(letter, n, d, presented(d), oneLine ? QList<qint64>{line} : QList<qint64>{});
                }
            } else if (kind == 6) {
                const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 "
                                      "AND t.ReferenceCode IN ('DINV', 'CINV') AND NOT EXISTS (SELECT 1 FROM BTransactions "
                                      "AS r WHERE r.ReferenceCode = 'REV' AND r.ReferenceNumber = t.[Number])");
                if (n != 0) {
                    // Reversed the day it was made (see the closing note on later reversals).
                    const QDate d = dateOf("BTransactions", n);
                    reverse(n, Db::scalar(db(), "SELECT Payment FROM BTransactions WHERE [Number] = ?", {n}).toInt() != 0,
                            d, presented(d));
                }
            } else if (kind == 7) {
                const QDate d = day();
                const QDate first = d.addDays(rng.bounded(-60, 60));
                accrued(d, rng.bounded(2) == 0 ? "4009" : "4016", money(3000), first,
                        first.addDays(30 + rng.bounded(400)), "Accrued", presented(d));
            } else if (kind == 8) {
                const QDate d = day();
                const double cost = double(rng.bounded(200, 5000));
                buyAsset(d, "5501", cost * 1.1, cost, QString::number(rng.bounded(5, 40)),
                         presented(d));
            } else if (kind == 9) {
                const qint64 n = pick("SELECT d.[Number] FROM BDepreciation AS d WHERE d.SellDate IS NULL AND EXISTS "
                                      "(SELECT 1 FROM BTransactions AS p WHERE p.DepreciationNumber = d.[Number] "
                                      "AND p.Depreciation <> 0 AND p.Payment <> 0)");
                if (n != 0) {
                    const QDate d = day(dateOf("BDepreciation", n).addDays(1));
                    // Proceeds whose GST is whole cents (see the closing note on several sales).
                    sellAsset(n, d, rng.bounded(1, 2700) * 1.1, presented(d));
                }
            } else if (kind == 10) {
                // One line of an invoice payment removed inside its split, as the cashbook's
                // removal does it: its payment goes back to its invoice line, and the parent is
                // adjusted to its remaining lines when the split is left.
                const qint64 n = pick("SELECT l.[Number] FROM BTransactions AS l JOIN BTransactions AS t "
                                      "ON t.[Number] = l.ParentNumber WHERE l.ReferenceCode IN ('DINVLINE', 'CINVLINE') "
                                      "AND t.ParentNumber = 0 AND NOT EXISTS (SELECT 1 FROM BTransactions AS r "
                                      "WHERE r.ReferenceCode = 'REV' AND r.ReferenceNumber = t.[Number]) "
                                      "AND (SELECT COUNT(*) FROM BTransactions AS s WHERE s.ParentNumber = t.[Number]) > 1");
                if (n != 0) {
                    const qint64 parent = Db::scalar(db(), "SELECT ParentNumber FROM BTransactions WHERE [Number] = ?", {n}).toLongLong();
                    const QString letter = Db::scalar(db(), "SELECT substr(ReferenceCode, 1, 1) FROM BTransactions WHERE [Number] = ?", {n}).toString();
                    const QString paid = QStringLiteral("SELECT TOTAL(Amount) FROM %1InvoicePayments WHERE TransactionNumber = ?").arg(letter);
                    const QString due = QStringLiteral("SELECT TOTAL(StillDue) FROM %1InvoiceLines").arg(letter);
                    const double given = Db::scalar(db(), paid, {n}).toDouble();
                    const double dueBefore = Db::scalar(db(), due).toDouble();
                    {
                        Transaction tx(db());
                        CashbookRecord::DeleteRelated(db(), n);
                        Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {n});
                        Db::exec(db(), "UPDATE BTransactions SET Amount = (SELECT TOTAL(Amount) FROM BTransactions "
                                       "WHERE ParentNumber = ?) WHERE [Number] = ?", {parent, parent});
                        tx.commit();
                    }
                    EXPECT_DOUBLE_EQ(Db::scalar(db(), paid, {n}).toDouble(), 0) << "line " << n;
                    EXPECT_NEAR(Db::scalar(db(), due).toDouble() - dueBefore, given, 0.005) << "line " << n;
                    ++linesRemoved;
                }
            } else {
                const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 "
                                      "AND t.Depreciation = 0 AND COALESCE(t.ReferenceCode, '') <> 'REV' AND NOT EXISTS "
                                      "(SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = 'REV' "
                                      "AND r.ReferenceNumber = t.[Number])");
                if (n != 0) {
                    // What the cashbook's removal does: the row's lines with the payments they
                    // made, then the row.
                    CashbookRecord::DeleteRelated(db(), n);
                    Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {n});
                }
            }
        }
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
