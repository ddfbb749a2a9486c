#include "EveryWriterBooks.h"

#include "base/AppError.h"
#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookSaveHandler.h"
#include "cashbook/SplitRules.h"
#include "controls/DataFlexGridCore.h"
#include "documents/LoanStore.h"
#include "ledger/AccountTotals.h"
#include "ledger/TaxFormRules.h"
#include "medical/Timesheets.h"
#include "platform/AppEnvironment.h"
#include "medical/AppointmentReports.h"
#include "platform/OwnConnection.h"
#include "platform/ReportBuilder.h"

#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

using namespace BookFigures;

namespace {

const Range kYear = {"the year", QDate(2024, 7, 1), QDate(2025, 6, 30)};
const Range kFirstQuarter = {"the first quarter", QDate(2024, 7, 1), QDate(2024, 9, 30)};
const Range kJanuaryToMarch = {"January to March", QDate(2025, 1, 1), QDate(2025, 3, 31)};
const Range kOctoberToJune = {"October to June", QDate(2024, 10, 1), QDate(2025, 6, 30)};
const Range kRanges[] = {kYear, kFirstQuarter, kJanuaryToMarch, kOctoberToJune};
// Ranges ending while takings wait in the drawer.
const Range kSecondQuarter = {"the second quarter", QDate(2024, 10, 1), QDate(2024, 12, 31)};
const Range kToSeventhOfMarch = {"July to 7 March", QDate(2024, 7, 1), QDate(2025, 3, 7)};

bool wholeCents(double v)
{
    return std::abs(v * 100 - std::round(v * 100)) < 1e-6;
}

} // namespace

// Books of one or two postings of each writer that posts money, from a year opening with bank and
// funds of 10,000: every identity of the books holds in both models over the year, its first
// quarter, January to March and October to June, and each case shows its own figures.
class EveryWriterCasesTest : public EveryWriterBooks {
protected:
    ReportModel sheet(const Range& r) { return BalanceSheetReport().Build(dates(r.from, r.to), db()); }
    ReportModel profit(const Range& r) { return ProfitLossReport().Build(dates(r.from, r.to), db()); }
    double asset(const Range& r, const QString& code) { return printed(sheet(r), "AssetDetail", code).value_or(0); }
    double liability(const Range& r, const QString& code) { return printed(sheet(r), "LiabilityDetail", code).value_or(0); }
    double income(const Range& r, const QString& code) { return printed(profit(r), "IncomeDetail", code).value_or(0); }
    double expense(const Range& r, const QString& code) { return printed(profit(r), "ExpenseDetail", code).value_or(0); }
    double cashbook(const Range& r) { return CashbookReports::Reconcile(db(), r.from, r.to).cashbook; }
    // GST paid as the balance sheet shows it (a claim against the liabilities).
    double gstPaid(const Range& r)
    {
        const ReportModel bs = sheet(r);
        return -(printed(bs, "LiabilityDetail", "6102").value_or(0) + printed(bs, "LiabilityDetail", "6104").value_or(0));
    }
    double box(const Range& r, const QString& name)
    {
        TaxFormReports::FormReport("BAS").Build(dates(r.from, r.to), db());
        return TaxFormReports::StoredFigures(db(), env().UserName()).value(name);
    }
    // The GST report's total GST of the debtor ("DebtorDetail") or creditor invoices.
    double gstReport(const Range& r, const char* section)
    {
        const ReportModel m = LedgerReports::TaxReport().Build(dates(r.from, r.to), db());
        const Report::Section* s = m.section(section);
        return s && !s->rows.isEmpty() ? s->rows.last().cells.value(4).toDouble() : 0;
    }
    // An account's line on the trial balance: debit positive.
    double trial(const Range& r, const QString& code)
    {
        const ReportModel tb = BookReports::TrialBalanceSummary().Build(dates(r.from, r.to), db());
        if (const Report::Section* s = tb.section("Detail"))
            for (const Report::Row& row : s->rows)
                if (row.style != Report::Style::GrandTotal && row.cells.value(0).toString().section(' ', 0, 0) == code)
                    return row.cells.value(1).toDouble() - row.cells.value(2).toDouble();
        return 0;
    }
    // An account's closing balance in the general ledger: debit positive.
    double ledgerClosing(const Range& r, const QString& code)
    {
        ReportParameters p = dates(r.from, r.to);
        p.set("Account", "");
        const ReportModel gl = BookReports::GeneralLedger().Build(p, db());
        bool in = false;
        if (const Report::Section* s = gl.section("Detail"))
            for (const Report::Row& row : s->rows) {
                if (row.style == Report::Style::Caption)
                    in = row.cells.value(0).toString().section(' ', 0, 0) == code;
                else if (in && row.cells.value(2).toString() == "Closing balance")
                    return row.cells.value(3).toDouble() - row.cells.value(4).toDouble();
            }
        return 0;
    }
    // The amounts of a table's columns that are not whole cents, as text.
    QStringList fractions(const QString& table, const QStringList& columns)
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), QStringLiteral("SELECT %1 FROM %2").arg(columns.join(", "), table));
        while (q.next())
            for (int i = 0; i < columns.size(); ++i)
                if (!wholeCents(q.value(i).toDouble()))
                    out << QStringLiteral("%1.%2 %3").arg(table, columns[i]).arg(q.value(i).toDouble(), 0, 'f', 10);
        return out;
    }

    // An opening typed on the opening balances screen and dated another day in its Date column, as
    // files of earlier versions hold it (the screen now refuses any day but the period's start).
    void openingDated(const QString& code, double amount, const QDate& day)
    {
        opening(code, amount);
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningDate = ? WHERE Account = ? AND [Period] = ?",
                 {vb::SqlDate(day), code, yearNumber});
    }

    // The proprietors' opening of the period, as the last report's run stored it.
    double proprietorsOpening()
    {
        return Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = '7001' AND [Period] = ?",
                          {yearNumber})
            .toDouble();
    }
    // A bill paid 100 in cash at the desk and drawer takings of 50 on 16 October, a payout of 10
    // that day, takings of 20 on 4 March and everything banked that day with 20 of opening cash,
    // 30 kept back in the drawer; the bank row's number.
    qint64 drawerTakingsBanked()
    {
        const QDate october(2024, 10, 16), march(2025, 3, 4);
        bankedBill = postBill(bill(october, 100), october, QDateTime(october.addDays(1), QTime(8, 30)));
        payInCash(bankedBill, october);
        drawer(october, false, "Cash", 50, "1004");
        drawer(october, true, "Cash", 10, "4008");
        drawer(march, false, "Cash", 20, "1004");
        const Banking::Result r = bank(march, 20, 0, Banking::Consolidate(db(), march, 20, 0).TotalCash - 30);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.bankRow;
    }
    qint64 bankedBill = 0; // the bill's invoice

    // Takings of 55 in cash and a cheque of 25 (fees, with GST) on 12 November, all banked that day,
    // and the banking ticked by its Rec cell as the bank presented it on the 13th; its bank row.
    qint64 tickedBanking()
    {
        const QDate day(2024, 11, 12);
        drawer(day, false, "Cash", 55, "1004");
        chequeTaken = drawer(day, false, "Cheque", 25, "1004");
        const Banking::Result r = bankUnpresented(day, 0, 0, Banking::Consolidate(db(), day, 0, 0).TotalCash);
        EXPECT_TRUE(r.ok && r.amount == 80) << r.error.toStdString();
        EXPECT_TRUE(reconcileInCashbook(r.bankRow, day.addDays(1)));
        return r.bankRow;
    }
    qint64 chequeTaken = 0; // the cheque of the ticked banking

    // Two sheets of 19 November, the second made as the appointment book's "Add new" makes it, and
    // the first's drawer: a receipt of 50 and a payout of 30 in cash; with a cheque, one of 25 too.
    // The second sheet's number.
    qint64 twoSheetsOfADay(bool cheque)
    {
        const QDate day = kTwoSheetsDay;
        drawer(day, false, "Cash", 50, "1004");
        drawer(day, true, "Cash", 30, "4008");
        if (cheque) chequeTaken = drawer(day, false, "Cheque", 25, "1004");
        return Timesheets::CreateTimesheet(db(), day);
    }
    static inline const QDate kTwoSheetsDay{2024, 11, 19};
    // The day banked from a sheet as the banking view hands it over: the cash it proposes, each
    // listed line ticked as listed (tick: every line ticked).
    Banking::Result bankFrom(qint64 sheet, std::optional<bool> tick = std::nullopt)
    {
        const QDate day = kTwoSheetsDay;
        const Banking::View v = Banking::Consolidate(db(), day, 0, 0);
        Banking::Request r;
        r.day = day;
        r.sheet = sheet;
        r.bankedCash = v.BankedCash;
        for (const Banking::Line& l : v.Lines) r.lines.append({l.Number, tick.value_or(l.Banked)});
        clock = QDateTime(day, QTime(17, 30));
        return Banking::Bank(db(), r, env().UserName(), clock);
    }
    // What an earlier build left after banking the day from its second sheet, once the first had
    // banked it: a bank row of the second sheet taking every line of the first's, which keeps
    // its amount with nothing under it.
    void earlierBuildsSecondBankRow(qint64 sheet)
    {
        const QDate day = kTwoSheetsDay;
        const qint64 first = Db::scalar(db(), "SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'BANK'").toLongLong();
        CashbookPosting posting(db(), QString(), QDateTime(day, QTime(17, 45)));
        CashbookRow bankRow;
        bankRow.Date = day;
        bankRow.Details = "Bank";
        bankRow.Account = AppEnvironment::GetSystemAccount(db(), "TopLevelIncome");
        bankRow.ReferenceCode = "BANK";
        bankRow.ReferenceNumber = sheet;
        const qint64 second = posting.Add(bankRow);
        QSqlQuery lines = Db::exec(db(), "SELECT [Number] FROM BTransactions WHERE ParentNumber = ?", {first});
        QList<qint64> moved;
        while (lines.next()) moved << lines.value(0).toLongLong();
        lines.finish();
        for (const qint64 n : moved) posting.Amend(n, {.ParentNumber = second});
        const double amount = Db::scalar(db(), "SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE ParentNumber = ?",
                                         {second}).toDouble();
        posting.Amend(second, {.Amount = amount, .HasChildren = true});
        posting.Commit();
    }
    // The day's bank rows, each as its amount and the signed sum of the lines under it.
    QStringList dayBankRows()
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT b.Amount, (SELECT TOTAL(c.Amount * c.AmountMultiplier) FROM BTransactions AS c "
                                     "WHERE c.ParentNumber = b.[Number]) FROM BTransactions AS b WHERE b.ReferenceCode = 'BANK' "
                                     "AND date(b.[Date]) = ? ORDER BY b.[Number]",
                               {vb::SqlDate(kTwoSheetsDay)});
        while (q.next())
            out << QStringLiteral("%1 of %2").arg(q.value(0).toDouble(), 0, 'f', 2).arg(q.value(1).toDouble(), 0, 'f', 2);
        return out;
    }
    // The day's takings counted once: one bank row carrying them, the cashbook's month of receipts
    // listing it once, the bank summary slip of the day, and the cashbook report's closing balance
    // the bank's on the balance sheet and the trial balance.
    void bankedOnce(double takings)
    {
        const QDate day = kTwoSheetsDay;
        const QString one = QStringLiteral("%1 of %1").arg(takings, 0, 'f', 2);
        want("one bank row carrying the day (" + dayBankRows().join(", ") + ")", dayBankRows() == QStringList{one});
        const CashbookRecord::Statement month = CashbookRecord::MonthQuery(false, day);
        QSqlQuery q = Db::exec(db(), month.sql, month.values);
        double listed = 0;
        int banks = 0;
        while (q.next())
            if (q.value("Details").toString() == "Bank") {
                ++banks;
                listed += q.value("Amount").toDouble();
            }
        want("the cashbook lists the day's Bank row once", banks == 1);
        want("the cashbook's Bank row", listed, takings);
        ReportBuilderRegistry reports;
        AppointmentReports::Register(reports);
        ReportParameters slipDay;
        slipDay.set("Date", vb::FormatDate(day, "dd/mm/yyyy"));
        const ReportModel slip = reports.find("BankSummary")->Build(slipDay, db());
        const Report::Section* s = slip.section("Detail");
        want("the slip's total", s && !s->rows.isEmpty() ? s->rows.last().cells.value(5).toDouble() : -1, takings);
        for (const Range& r : {kSecondQuarter, kYear}) {
            const QString in = QStringLiteral(" (%1)").arg(r.name);
            ReportParameters p = dates(r.from, r.to);
            p.set("Account", "");
            p.set("Detail", 1);
            const ReportModel m = CashbookReport().Build(p, db());
            const double closing = m.sections.isEmpty() || m.sections[0].rows.isEmpty()
                                       ? -1
                                       : m.sections[0].rows.last().cells.value(5).toDouble();
            want("cashbook report's closing" + in, closing, 10000 + takings);
            want("bank" + in, asset(r, "5001"), 10000 + takings);
            want("trial balance's bank" + in, trial(r, "5001"), 10000 + takings);
        }
    }
    // Every row of the cashbook as the banking leaves it (not the audit trail).
    QString cashbookRows()
    {
        QString out;
        QSqlQuery q = Db::exec(db(), "SELECT [Number], ParentNumber, Amount, HasChildren, BankedCashDraw, BankedDate, "
                                     "ReferenceNumber FROM BTransactions ORDER BY [Number]");
        while (q.next())
            for (int i = 0; i < 7; ++i) out += q.value(i).toString() + QLatin1Char(i == 6 ? '\n' : '|');
        return out;
    }
    // How many of the rows of the banking (its bank row and every row beneath it) are ticked, or
    // unticked.
    int ticked(qint64 bank, bool reconciled)
    {
        return count("WITH RECURSIVE under(n) AS (SELECT ? UNION SELECT t.[Number] FROM BTransactions AS t JOIN under "
                     "ON t.ParentNumber = under.n) SELECT COUNT(*) FROM BTransactions WHERE [Number] IN under AND "
                     "(COALESCE(Reconciled, 0) <> 0) = ?", {bank, reconciled ? 1 : 0});
    }
    // The bank reconciliation, the bank and the drawer, and the activity statement's sales of the
    // second quarter and the year: presented is the presented balance, unpresented the receipts the
    // bank has not presented, salesTicked the takings the cash model counts (the ticked ones).
    void reconciledAs(const QString& when, double presented, double unpresented, double bank, double held,
                      double salesTicked)
    {
        for (const Range& r : {kSecondQuarter, kYear}) {
            faults << check(r);
            const QString in = QStringLiteral(" (%1, %2)").arg(r.name, when);
            const CashbookReports::Reconciliation rec = CashbookReports::Reconcile(db(), r.from, r.to);
            want("presented balance" + in, rec.presentedClosing, presented);
            want("receipts unpresented" + in, rec.unpresentedReceipts, unpresented);
            want("cashbook balance" + in, rec.cashbook, bank);
            want("bank" + in, asset(r, "5001"), bank);
            want("cash drawer" + in, asset(r, "5003"), held);
            if (presented != 10000) {
                // The printed statement lists the banking and closes on the bank's balance.
                want("statement's presented balance" + in, reconciliation(r, "Presented balance"), presented);
                want("statement's bank balance" + in, reconciliation(r, "Bank statement balance"), presented);
            }
            want("BAS G1" + in, box(r, "G1"), accruals ? 80 : salesTicked);
        }
    }

    // A figure of the bank reconciliation statement of the range by its label ("Presented balance",
    // "Cashbook balance", "Less unpresented receipts", "Bank statement balance"), or a presented
    // row's receipt by its details.
    double reconciliation(const Range& r, const QString& label)
    {
        const ReportModel m = CashbookReports::BankReconciliation(dates(r.from, r.to), db());
        if (!m.isEmpty())
            for (const Report::Row& row : m.sections.first().rows)
                if (row.cells.value(2).toString() == label)
                    return row.cells.value(label == "Bank" ? 4 : 5).toDouble();
        return 0;
    }

    // Why reversing the row numbered number was refused; empty when it was reversed.
    QString reversalRefusal(qint64 number, bool payment)
    {
        try {
            Reversal::Reverse(db(), number, payment, env().UserName(), clock);
        } catch (const AppError& e) {
            return e.description();
        }
        return {};
    }
    // The row numbered number deleted from the lines of parent (0: the month's receipts) as the
    // cashbook's grid deletes it, its handlers wired as the cashbook window wires them; false when
    // the row stays, with the message shown.
    bool deleteInCashbook(qint64 parent, qint64 number, QString& shown)
    {
        const QDate day = vb::DateFromSql(Db::scalar(db(), "SELECT SortDate FROM BTransactions WHERE [Number] = ?", {number}));
        const CashbookRecord::Statement q = parent ? SplitRules::LinesQuery(parent) : CashbookRecord::MonthQuery(false, day);
        Recordset rs;
        rs.Open(db(), q.sql, q.values);
        DataFlexGridCore grid;
        grid.setRecordset(&rs);
        const QList<ColumnDef> columns = CashbookRowRules::Columns(false);
        grid.setCols(columns.size());
        for (int i = 0; i < columns.size(); ++i) grid.setColumns(i, columns[i]);
        if (count("SELECT COUNT(*) FROM UUsers WHERE Username = ?", {env().UserName()}) == 0)
            Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES (?, 1)", {env().UserName()});
        CashbookSaveHandler handler;
        grid.events().BeforeDelete = [&](bool& cancel) { cancel = handler.BeforeDelete(db(), false, grid); };
        grid.events().AfterDelete = [&] { handler.AfterDelete(db(), false, env().UserName(), &grid); };
        grid.Populate();
        const int messages = prompt.messages.size();
        const bool found = grid.Find(QStringLiteral("Number = %1").arg(number));
        if (found) handler.RemoveRow(db(), [&] { grid.Delete(); });
        grid.setRecordset(nullptr);
        shown = prompt.messages.size() > messages ? prompt.messages.last().text : QString();
        return found && count("SELECT COUNT(*) FROM BTransactions WHERE [Number] = ?", {number}) == 0;
    }

    bool accruals = false;
    QStringList faults;
    void want(const QString& what, double actual, double expected)
    {
        if (std::abs(Money::Cents(actual) - Money::Cents(expected)) >= 0.005)
            faults << QStringLiteral("%1: %2, expected %3").arg(what).arg(actual, 0, 'f', 2).arg(expected, 0, 'f', 2);
    }
    void want(const QString& what, bool holds)
    {
        if (!holds)
            faults << what;
    }
    // The GST collected and paid over the range, alike on the balance sheet, the activity
    // statement and the GST report.
    void wantGstAlike(const Range& r, double collected, double paid)
    {
        const QString in = QStringLiteral(" (%1)").arg(r.name);
        want("GST collected" + in, liability(r, "6101"), collected);
        want("BAS 1A" + in, box(r, "1A"), collected);
        want("GST report of the debtors" + in, gstReport(r, "DebtorDetail"), collected);
        want("GST paid" + in, gstPaid(r), paid);
        want("BAS 1B" + in, box(r, "1B"), paid);
        want("GST report of the creditors" + in, gstReport(r, "CreditorDetail"), paid);
    }
};

TEST_F(EveryWriterCasesTest, EachWriterKeepsOneSetOfBooksInBothModelsOverFourRanges)
{
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> figures;
    };
    const QDate august(2024, 8, 20);
    qint64 lineNumber = 0, invoiceNumber = 0, parentNumber = 0;
    double repayment = 0;
    // A sale of 1,100 on 15 May with 1,000 of income tax on account (paid on 10 May, or typed at
    // the year start): the tax is the year's, below the profit and loss statement's lines. It
    // moves the books once: the year's profit of 1,000 less the tax leaves nothing to the retained
    // earnings, and the provision for income tax stays at nil.
    const auto taxSale = [&] { row(QDate(2025, 5, 15), false, "1001.1", 1100, "Sale", QDate(2025, 5, 15)); };
    const auto incomeTax = [&](const QString& account, double bank) {
        for (const Range& r : {kYear, kOctoberToJune}) {
            const QString in = QStringLiteral(" (%1)").arg(r.name);
            const ReportModel bs = sheet(r), pl = profit(r);
            want("bank" + in, asset(r, "5001"), bank);
            want("GST collected" + in, liability(r, "6101"), 100);
            want("provision for income tax" + in, liability(r, "6301"), 0);
            want("funds" + in, field(bs, "ProprietorTotal"), bank - 100);
            want("net assets" + in, field(bs, "NetAssets"), bank - 100);
            want("retained earnings: the profit less the tax" + in, printed(bs, "ProprietorDetail", "7004").value_or(0), 0);
            want("net profit before the tax" + in, field(pl, "NetTotals"), 1000);
            for (const char* section : {"IncomeDetail", "CostDetail", "ExpenseDetail", "InterestDetail"})
                want(QStringLiteral("the tax not printed in %1%2").arg(section, in), !printed(pl, section, account));
            want("the tax on the trial balance" + in, trial(r, account), 1000);
            want("provision on the trial balance" + in, trial(r, "6301"), 0);
            want("the tax closing in the general ledger" + in, ledgerClosing(r, account), 1000);
            want("provision closing in the general ledger" + in, ledgerClosing(r, "6301"), 0);
        }
    };
    // A day an earlier build banked from both its sheets, banked again from one of them.
    const auto earlierBuildsDayBankedAgain = [&](bool fromFirst) {
        return [&, fromFirst] {
            const qint64 second = twoSheetsOfADay(false);
            want("banked from the first sheet", bankFrom(sheetOf(kTwoSheetsDay)).ok);
            earlierBuildsSecondBankRow(second);
            want("the earlier build's two bank rows", dayBankRows() == QStringList{"20.00 of 0.00", "20.00 of 20.00"});
            want("the earlier build's cashbook counts the takings twice", cashbook(kYear), 10040);
            const Banking::Result again = bankFrom(fromFirst ? sheetOf(kTwoSheetsDay) : second);
            want("banked again", again.ok && again.amount == 20);
        };
    };
    const Case cases[] = {
        {"1. a loan drawn and one repayment",
         [&] {
             const LoanWriter::Created c = loan(12000, 6, 12, QDate(2024, 8, 1));
             repay(c.lines.first(), QDate(2024, 8, 1));
         },
         [&] {
             // Drawn 12,000; repaid 1,032.80 of which 60 interest and 972.80 principal.
             for (const Range& r : {kYear, kFirstQuarter, kJanuaryToMarch}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("loan owed on the balance sheet" + in, liability(r, "6501"), 11027.20);
                 want("loan on the trial balance" + in, trial(r, "6501"), -11027.20);
                 want("loan closing in the general ledger" + in, ledgerClosing(r, "6501"), -11027.20);
                 want("bank" + in, asset(r, "5001"), 20967.20);
             }
             want("interest (the year)", printed(profit(kYear), "InterestDetail", "4010").value_or(0), 60);
             // The wizard refuses a residual above the principal and a negative rate, and keeps a
             // rate of 0 and a residual equal to the principal.
             const int stored = count("SELECT COUNT(*) FROM CLoanSchedules");
             const QDate first(2024, 9, 1);
             want("residual above the principal refused by the check",
                  !LoanWriter::Check(loanRequest(10000, 12, 12, first, 20000)).isEmpty());
             for (const auto& [what, principal, count, rate] :
                  {std::tuple{"a negative rate", "10000", "12", "-1"}, std::tuple{"a rate that is no number", "10000", "12", "nan"},
                   std::tuple{"an endless rate", "10000", "12", "inf"}, std::tuple{"a principal of 0", "0", "12", "6"},
                   std::tuple{"a negative principal", "-10000", "12", "6"}, std::tuple{"an endless principal", "inf", "12", "6"},
                   std::tuple{"a count of 0", "10000", "0", "6"}}) {
                 LoanWriter::Request r = loanRequest(10000, 6, 12, first);
                 r.principal = principal;
                 r.number = count;
                 r.rate = rate;
                 want(QStringLiteral("%1 refused by the check").arg(what), !LoanWriter::Check(r).isEmpty());
             }
             bool refused = false;
             try {
                 LoanWriter::Create(db(), loanRequest(10000, 12, 12, first, 20000), env().UserName(), clock);
             } catch (const AppError&) {
                 refused = true;
             }
             want("residual above the principal refused when written", refused);
             want("nothing stored for the refused loan", count("SELECT COUNT(*) FROM CLoanSchedules") == stored);
             want("a rate of 0 accepted", LoanWriter::Check(loanRequest(10000, 0, 12, first)).isEmpty());
             want("a residual equal to the principal accepted",
                  LoanWriter::Check(loanRequest(10000, 12, 12, first, 10000)).isEmpty());
         }},
        {"2. a banking day with payouts only",
         [&] {
             drawer(august, true, "Cash", 3.19, "4008");
             bank(august, 0, 0, 0);
             // And a day with nothing in the drawer.
             bank(august.addDays(1), 0, 0, 0);
         },
         [&] {
             want("no bank row", count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK'") == 0);
             // The drawer paid out more than it held: nothing went to the bank, and the payout stays
             // in the drawer for a banking whose cash covers it.
             want("bank (the year)", asset(kYear, "5001"), 10000);
             want("cash drawer (the year)", asset(kYear, "5003"), -3.19);
             drawer(august.addDays(2), false, "Cash", 20, "1004");
             bank(august.addDays(2), 0, 0, Banking::Consolidate(db(), august.addDays(2), 0, 0).TotalCash);
             want("banked with the next takings", count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK' "
                                                        "AND Amount = 16.81") == 1);
             want("bank (the year), banked", asset(kYear, "5001"), 10016.81);
             want("cash drawer (the year), banked", asset(kYear, "5003"), 0);
         }},
        {"2. a banking undone by a later banking of the day",
         [&] {
             drawer(august, false, "Cheque", 40, "1004");
             // Not yet presented by the bank (a presented banking is banked again once unticked).
             bankUnpresented(august, 0, 0, 0);
             bank(august, 0, 0, 0, false);
         },
         [&] {
             want("no bank row", count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK'") == 0);
             // The cheque left unticked is still in the drawer.
             want("bank (the year)", asset(kYear, "5001"), 10000);
             want("cash drawer (the year)", asset(kYear, "5003"), 40);
         }},
        {"2. cash kept back in the drawer",
         [&] {
             drawer(august, false, "Cash", 150, "1004");
             bank(august, 20, 10, 130);
         },
         [&] {
             for (const Range& r : {kYear, kFirstQuarter}) {
                 want(QStringLiteral("bank (%1)").arg(r.name), asset(r, "5001"), 10130);
                 want(QStringLiteral("cash drawer (%1)").arg(r.name), asset(r, "5003"), 20);
             }
         }},
        {"2. the float banked with the takings",
         [&] {
             drawer(august, false, "Cash", 150, "1004");
             bank(august, 20, 10, 180);
         },
         [&] {
             want("bank (the year)", asset(kYear, "5001"), 10180);
             want("cash drawer (the year)", asset(kYear, "5003"), -30);
         }},
        {"3. a scheduled payment with its GST prepaid",
         [&] {
             const ScheduledPayments::Created c = schedule("100", 3, QDate(2024, 7, 1), true);
             instalment(c.lines.first(), QDate(2024, 7, 2));
         },
         [&] {
             // 130 paid: 100 and the GST of all three instalments.
             for (const Range& r : {kYear, kFirstQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("expense" + in, expense(r, "4008"), accruals ? 300 : 100);
                 want("GST paid" + in, gstPaid(r), 30);
                 want("BAS 1B" + in, box(r, "1B"), 30);
                 want("GST report" + in, gstReport(r, "CreditorDetail"), 30);
             }
         }},
        {"a payment spread over three quarters",
         [&] { accrued(QDate(2024, 8, 1), "4004", 1104, QDate(2024, 8, 15), QDate(2025, 2, 15), "Fees", QDate(2024, 8, 2)); },
         [&] {
             // 1,104 without GST over the 184 days from 15 August, 6 a day: 47 of them in the first
             // quarter, 92 in the second and 45 in the third, whose shares add up to the whole.
             const Range third = {"the third quarter", QDate(2025, 1, 1), QDate(2025, 3, 31)};
             want("fees (the first quarter)", expense(kFirstQuarter, "4004"), 282);
             want("fees (the second quarter)", expense(kSecondQuarter, "4004"), 552);
             want("fees (the third quarter)", expense(third, "4004"), 270);
             want("fees (the year)", expense(kYear, "4004"), 1104);
             want("prepayments (the first quarter)", asset(kFirstQuarter, "5005"), 822);
             want("prepayments (the second quarter)", asset(kSecondQuarter, "5005"), 270);
             want("prepayments (the year)", asset(kYear, "5005"), 0);
             want("prepayments (January to March)", asset(kJanuaryToMarch, "5005"), 0);
             faults << check(kSecondQuarter) << check(third);
         }},
        {"4. an invoice paid before its date",
         [&] {
             invoiceNumber = invoice("D", QDate(2024, 10, 1), {{"1001.2", 100, 0.1}});
             pay("D", invoiceNumber, QDate(2024, 9, 15), QDate(2024, 9, 16));
         },
         [&] {
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10110);
             want("bank (the year)", asset(kYear, "5001"), 10110);
             want("income (the year)", income(kYear, "1001.2"), 100);
         }},
        {"4. a patient bill posted the next morning and paid on its day",
         [&] {
             const QDate monday(2024, 9, 30);
             const qint64 b = bill(monday, 60);
             invoiceNumber = postBill(b, monday, QDateTime(monday.addDays(1), QTime(8, 30)));
             pay("D", invoiceNumber, monday, monday);
         },
         [&] {
             want("invoice line dated the bill's day",
                  count("SELECT COUNT(*) FROM DInvoiceLines WHERE InvoiceNumber = ? AND date([Date]) <> '2024-09-30'",
                        {invoiceNumber})
                      == 0);
             // 60 with its GST.
             want("fees (the first quarter)", income(kFirstQuarter, "1004"), 54.55);
             want("fees (October to June)", income(kOctoberToJune, "1004"), 0);
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10060);
         }},
        {"5. a supplier's refund",
         [&] { row(august, false, "4008", 110, "Refund", august.addDays(1)); },
         [&] {
             want("bank (the year)", asset(kYear, "5001"), 10110);
             want("expense (the year)", expense(kYear, "4008"), -100);
             want("GST paid (the year)", gstPaid(kYear), -10);
         }},
        {"5. a bank upload with a credit on an expense and a debit on income",
         [&] {
             upload({{august, false, 110, "SUPPLIER REFUND", "4008"}, {august.addDays(1), true, 55, "CUSTOMER REFUND", "1001.1"}});
         },
         [&] {
             want("two rows uploaded", count("SELECT COUNT(*) FROM BTransactions") == 2);
             want("bank (the year)", asset(kYear, "5001"), 10055);
             want("expense (the year)", expense(kYear, "4008"), -100);
             want("income (the year)", income(kYear, "1001.1"), -50);
         }},
        {"6. a GST-free sale reversed in the next quarter beside a taxable sale",
         [&] {
             const qint64 sale = row(august, false, "1002", 100, "GST-free sale", august.addDays(1));
             reverse(sale, false, QDate(2024, 10, 15), QDate(2024, 10, 16));
             row(QDate(2024, 10, 20), false, "1001.1", 1100, "Sale", QDate(2024, 10, 21));
         },
         [&] {
             want("G3 (October to June)", box(kOctoberToJune, "G3"), -100);
             want("1A (October to June)", box(kOctoberToJune, "1A"), 100);
             want("G3 (the year)", box(kYear, "G3"), 0);
         }},
        {"7. GST collected and paid alike",
         [&] {
             row(august, false, "1001.1", 1100, "Sale", august.addDays(1));
             row(august, true, "4008", 1100, "Purchase", august.addDays(1));
         },
         [&] {
             const ReportModel bs = sheet(kYear);
             want("GST collected printed", printed(bs, "LiabilityDetail", "6101").has_value());
             want("GST paid printed", printed(bs, "LiabilityDetail", "6102").has_value());
             want("GST collected (the year)", liability(kYear, "6101"), 100);
             want("GST paid (the year)", gstPaid(kYear), 100);
         }},
        {"8. amounts of whole cents",
         [&] {
             const ScheduledPayments::Created c = schedule("123.45", 3, QDate(2024, 7, 1), false);
             instalment(c.lines.first(), QDate(2024, 7, 2));
             const LoanWriter::Created l = loan(12000, 6, 12, QDate(2024, 8, 1));
             const qint64 parent = repay(l.lines.first(), QDate());
             // The rate changed on the loan screen from the fourth repayment.
             LoanStore::RateChangeRequest change;
             change.loan = l.loan;
             change.newRate = "7.3";
             change.effectiveDate = "01/11/2024";
             change.loanType = "Commercial Mortgage";
             change.paymentTime = "arrears";
             change.residual = "$0.00";
             change.unit = "m";
             want("the rate changed", LoanStore::ChangeRate(db(), change));
             repayment = Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE [Number] = ?", {parent}).toDouble();
             lineNumber = upload({{QDate(2024, 8, 1), true, Money::Cents(repayment), "LOAN REPAYMENT", "6501"}});
             // Two cash sales whose GST the activity statement works out from each account's total.
             row(august, false, "1001.1", 10.05, "Sale", august);
             row(august, false, "1001.2", 10.05, "Sale", august);
         },
         [&] {
             want("instalment posted", Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE Details LIKE 'Sched.%' "
                                                        "AND Account = '4008'").toDouble(),
                  135.80);
             const QStringList odd = fractions("CInvoiceLines", {"Price", "TaxAmount", "TotalDue", "StillDue"})
                                     + fractions("CLoanScheduleLines", {"Principal", "Interest", "Total", "StillDue", "Balance"})
                                     + fractions("BTransactions", {"Amount"});
             want("amounts not whole cents: " + odd.join(", "), odd.isEmpty());
             want("the repayment's bank line asked about as a duplicate", lineNumber == 1);
             want("the repayment in the cashbook once",
                  count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 0 AND Account = '6501' AND Payment <> 0")
                      == 1);
         }},
        {"9. the GST report of scheduled and template payments",
         [&] {
             const ScheduledPayments::Created c = schedule("100", 3, QDate(2024, 7, 1), false);
             instalment(c.lines[0], QDate(2024, 7, 2));
             templatePay(c, c.lines[1], QDate(2024, 8, 1), QDate(2024, 8, 2));
         },
         [&] {
             for (const Range& r : {kYear, kFirstQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("BAS 1B" + in, box(r, "1B"), accruals ? 30 : 20);
                 want("GST report" + in, gstReport(r, "CreditorDetail"), accruals ? 30 : 20);
             }
         }},
        {"10. takings banked on a later day, with a payout of the drawer",
         [&] {
             const QDate october(2024, 10, 16), march(2025, 3, 4);
             invoiceNumber = postBill(bill(october, 100), october, QDateTime(october.addDays(1), QTime(8, 30)));
             payInCash(invoiceNumber, october);
             drawer(october, false, "Cash", 50, "1004");
             drawer(october, true, "Cash", 10, "4008");
             drawer(march, false, "Cash", 20, "1004");
             bank(march, 0, 0, Banking::Consolidate(db(), march, 0, 0).TotalCash);
         },
         [&] {
             want("one bank row of 160", count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK' "
                                               "AND Amount = 160 AND [Date] = '2025-03-04'") == 1);
             faults << check(kSecondQuarter);
             // Until the banking the takings, less the payout, are in the drawer: the bank moves by
             // the deposit on the banking's day, in the statements and the cashbook alike.
             for (const Range& r : {kFirstQuarter, kSecondQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 const double held = r.to < QDate(2024, 10, 16) ? 0 : 140;
                 want("bank" + in, asset(r, "5001"), 10000);
                 want("cashbook" + in, cashbook(r), 10000);
                 want("cash drawer" + in, asset(r, "5003"), held);
             }
             for (const Range& r : {kYear, kJanuaryToMarch}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 10160);
                 want("cash drawer" + in, asset(r, "5003"), 0);
             }
             want("fees (the year)", income(kYear, "1004"), 154.55);
         }},
        {"10. the takings of the year's last day banked in the next year",
         [&] {
             const QDate june(2025, 6, 30);
             invoiceNumber = postBill(bill(june, 40), june, QDateTime(june, QTime(17, 0)));
             payInCash(invoiceNumber, june);
             drawer(june, false, "Cheque", 30, "1004");
             bank(june.addDays(1), 0, 0, Banking::Consolidate(db(), june.addDays(1), 0, 0).TotalCash);
         },
         [&] {
             want("banked on 1 July", count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK' "
                                            "AND Amount = 70 AND [Date] = '2025-07-01'") == 1);
             for (const Range& r : {kYear, kOctoberToJune}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 10000);
                 want("cash drawer" + in, asset(r, "5003"), 70);
             }
         }},
        {"10. the takings of the day before the books open banked on their first day",
         [&] {
             const QDate july(2024, 7, 1);
             drawer(july.addDays(-1), false, "Cash", 30, "1004");
             bank(july, 0, 0, 30);
         },
         [&] {
             // The takings are last year's: the drawer opens the year holding them (nothing typed),
             // as the proprietors' funds do, and the bank has them from the banking.
             want("bank (the year)", asset(kYear, "5001"), 10030);
             want("cash drawer (the year)", asset(kYear, "5003"), 0);
             want("proprietors' opening (the year)", proprietorsOpening(), 10030);
             want("fees (the year)", income(kYear, "1004"), 0);
         }},
        {"10. a banking dated before some of the takings it takes",
         [&] {
             const QDate march(2025, 3, 4);
             drawer(march.addDays(6), false, "Cash", 60, "1004");
             drawer(march, false, "Cash", 40, "1004");
             bank(march, 0, 0, 100);
         },
         [&] {
             faults << check(kToSeventhOfMarch);
             // From the banking the bank holds the later takings, which the drawer has not yet had.
             want("bank (July to 7 March)", asset(kToSeventhOfMarch, "5001"), 10100);
             want("cashbook (July to 7 March)", cashbook(kToSeventhOfMarch), 10100);
             want("cash drawer (July to 7 March)", asset(kToSeventhOfMarch, "5003"), -60);
             want("fees (July to 7 March)", income(kToSeventhOfMarch, "1004"), 36.36);
             want("bank (the year)", asset(kYear, "5001"), 10100);
             want("cash drawer (the year)", asset(kYear, "5003"), 0);
         }},
        {"11. the bank slip of a day that keeps its opening cash in the drawer",
         [&] {
             drawer(august, false, "Cash", 174.90, "1004");
             drawer(august, true, "Cheque", 30, "4008");
             // The opening cash of 200 stays in the drawer: "Cash banked" lowered by it.
             bank(august, 200, 0, 174.90);
         },
         [&] {
             ReportBuilderRegistry reports;
             AppointmentReports::Register(reports);
             ReportParameters p;
             p.set("Date", august.toString("dd/MM/yyyy"));
             const ReportModel slip = reports.find("BankSummary")->Build(p, db());
             const Report::Section* s = slip.section("Detail");
             want("the slip has a cheque, the cash and the total", s && s->rows.size() == 3);
             if (!s || s->rows.size() != 3)
                 return;
             const double bankRow = Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE ReferenceCode = 'BANK'").toDouble();
             want("bank row", bankRow, 144.90);
             want("slip: the cheque paid out", s->rows[0].cells.value(5).toDouble(), -30);
             want("slip: cash", s->rows[1].cells.value(5).toDouble(), 174.90);
             want("slip: total = the bank row", s->rows[2].cells.value(5).toDouble(), bankRow);
             // The opening cash was in the drawer and stays there.
             want("cash drawer (the year)", asset(kYear, "5003"), 0);
         }},
        {"12. patient bills on a GST-coded fee account",
         [&] {
             postBill(bill(august, 110), august, QDateTime(august.addDays(1), QTime(8, 30)));
             const QDate next = august.addDays(1);
             invoiceNumber = postBill(bill(next, 55), next, QDateTime(next.addDays(1), QTime(8, 30)));
             pay("D", invoiceNumber, next, next);
         },
         [&] {
             want("each bill line carries its account's GST",
                  count("SELECT COUNT(*) FROM DInvoiceLines WHERE Tax = 0.1 AND round(Price + TaxAmount, 2) = TotalDue "
                        "AND ((TotalDue = 110 AND TaxAmount = 10) OR (TotalDue = 55 AND TaxAmount = 5))")
                      == 2);
             for (const Range& r : {kYear, kFirstQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 const double gst = accruals ? 15 : 5;
                 want("GST report" + in, gstReport(r, "DebtorDetail"), gst);
                 want("BAS 1A" + in, box(r, "1A"), gst);
                 want("fees" + in, income(r, "1004"), accruals ? 150 : 50);
             }
         }},
        {"10. an invoice's freight, part paid, beside a receipt uploaded",
         [&] {
             // Lines of 4,180 and freight of 110 with GST of 11; 2,000 paid on the whole invoice.
             invoiceNumber = invoiceWithFreight("D", QDate(2024, 8, 15), {{"1001.2", 3800, 0.1}}, 110);
             payAmount("D", invoiceNumber, 2000, august, august.addDays(1), 1);
             upload({{QDate(2024, 9, 2), false, 550, "CASH SALE", "1001.1"}});
         },
         [&] {
             want("freight stored with its GST to the cent",
                  count("SELECT COUNT(*) FROM DInvoices WHERE Freight = 110 AND FreightTax = 11") == 1);
             want("nothing paid on the freight", InvoicePayment::FreightDue(db(), InvoiceLedger::Ledger::Debtors, invoiceNumber) == 121);
             for (const Range& r : {kFirstQuarter, kYear}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("trade debtors" + in, asset(r, "5004"), accruals ? 2301 : 0);
                 want("freight charged" + in, income(r, "1005"), accruals ? 110 : 0);
                 want("BAS G1" + in, box(r, "G1"), accruals ? 4851 : 2550);
                 want("BAS 1A" + in, box(r, "1A"), accruals ? 441 : 231.82);
                 want("GST report" + in, gstReport(r, "DebtorDetail"), accruals ? 391 : 181.82);
             }
         }},
        {"10. a creditor invoice's freight paid with the whole invoice",
         [&] {
             invoiceNumber = invoiceWithFreight("C", QDate(2024, 8, 15), {{"3000.1", 200, 0.1}}, 50);
             parentNumber = pay("C", invoiceNumber, august, august.addDays(1));
         },
         [&] {
             want("the payment of 275 left no excess",
                  count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = ? AND ReferenceCode IS NULL", {parentNumber}) == 0);
             want("nothing due of the freight", InvoicePayment::FreightDue(db(), InvoiceLedger::Ledger::Creditors, invoiceNumber) == 0);
             for (const Range& r : {kFirstQuarter, kYear}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 9725);
                 want("freight inwards" + in, printed(profit(r), "CostDetail", "3000.2").value_or(0), 50);
                 want("purchases" + in, printed(profit(r), "CostDetail", "3000.1").value_or(0), 200);
                 want("GST paid" + in, gstPaid(r), 25);
                 want("BAS 1B" + in, box(r, "1B"), 25);
                 want("GST report" + in, gstReport(r, "CreditorDetail"), 25);
                 want("trade creditors" + in, liability(r, "6001"), 0);
             }
         }},
        {"10. a debtor's freight paid by its entry before the invoice's date, the lines later",
         [&] {
             invoiceNumber = invoiceWithFreight("D", QDate(2024, 10, 1), {{"1001.2", 100, 0.1}}, 20);
             payAmount("D", invoiceNumber, 22, QDate(2024, 9, 20), QDate(2024, 9, 21), 0, {"Freight"});
             pay("D", invoiceNumber, QDate(2024, 11, 5), QDate(2024, 11, 6));
         },
         [&] {
             want("no excess", count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber <> 0 AND ReferenceCode IS NULL") == 0);
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10022);
             want("freight charged (the first quarter)", income(kFirstQuarter, "1005"), accruals ? 0 : 20);
             want("received in advance (the first quarter)", liability(kFirstQuarter, "6002"), accruals ? 22 : 0);
             want("BAS 1A (the first quarter)", box(kFirstQuarter, "1A"), accruals ? 0 : 2);
             want("BAS 1A (October to June)", box(kOctoberToJune, "1A"), accruals ? 12 : 10);
             want("bank (the year)", asset(kYear, "5001"), 10132);
             want("freight charged (the year)", income(kYear, "1005"), 20);
             want("sales (the year)", income(kYear, "1001.2"), 100);
             want("trade debtors (the year)", asset(kYear, "5004"), 0);
             want("GST report (the year)", gstReport(kYear, "DebtorDetail"), 12);
         }},
        {"10. an instalment part paid through the template payment, then posted",
         [&] {
             const ScheduledPayments::Created c = schedule("100", 3, QDate(2024, 7, 1), false);
             lineNumber = c.lines.first();
             templatePay(c, lineNumber, QDate(2024, 7, 1), QDate(2024, 7, 2), 100);
             instalment(lineNumber, QDate(2024, 7, 2));
         },
         [&] {
             // 100 paid through the template, the 10 left by the instalment.
             want("instalment posted for what was still owed",
                  Db::scalar(db(), "SELECT TOTAL(Amount) FROM BTransactions WHERE Details LIKE 'Sched.%'").toDouble(), 10);
             want("allocated on the line",
                  Db::scalar(db(), "SELECT TOTAL(Amount) FROM CInvoicePayments WHERE InvoiceLineNumber = ?", {lineNumber})
                      .toDouble(),
                  110);
             bool offered = false;
             for (const ScheduledPayments::DueLine& d : ScheduledPayments::DueLines(db(), QDate(2025, 6, 30)))
                 offered = offered || d.LineNumber == lineNumber;
             want("the paid line no longer offered", !offered);
             for (const Range& r : {kYear, kFirstQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 9890);
                 want("cashbook" + in, cashbook(r), 9890);
                 want("expense" + in, expense(r, "4008"), accruals ? 300 : 100);
                 want("GST paid" + in, gstPaid(r), accruals ? 30 : 10);
             }
         }},
        {"10. an instalment part paid, posted, and its posting removed",
         [&] {
             const ScheduledPayments::Created c = schedule("100", 3, QDate(2024, 7, 1), false);
             lineNumber = c.lines.first();
             templatePay(c, lineNumber, QDate(2024, 7, 1), QDate(2024, 7, 2), 100);
             const qint64 posted = instalment(lineNumber, QDate(2024, 7, 2));
             // Removed as the cashbook removes a row: what it allocated goes back to the line.
             CashbookRecord::DeleteRelated(db(), posted);
             Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {posted});
         },
         [&] {
             // The line owes the 10 the removed posting had paid, beside the 100 still allocated.
             want("still due", Db::scalar(db(), "SELECT StillDue FROM CInvoiceLines WHERE LineNumber = ?", {lineNumber}).toDouble(),
                  10);
             want("allocated on the line",
                  Db::scalar(db(), "SELECT TOTAL(Amount) FROM CInvoicePayments WHERE InvoiceLineNumber = ?", {lineNumber})
                      .toDouble(),
                  100);
             double offered = 0;
             for (const ScheduledPayments::DueLine& d : ScheduledPayments::DueLines(db(), QDate(2025, 6, 30)))
                 if (d.LineNumber == lineNumber)
                     offered = d.StillDue;
             want("offered again for what it owes", offered, 10);
             want("bank (the year)", asset(kYear, "5001"), 9900);
         }},
        {"10. a prepaid instalment part paid in one quarter and posted in the next",
         [&] {
             const ScheduledPayments::Created c = schedule("100", 3, QDate(2024, 10, 1), true);
             lineNumber = c.lines.first();
             templatePay(c, lineNumber, QDate(2024, 9, 20), QDate(2024, 9, 21), 100);
             instalment(lineNumber, QDate(2024, 10, 2));
         },
         [&] {
             // 130 due on the first instalment (its GST and the next two's): 100 paid in September,
             // the 30 left posted in October.
             want("instalment posted for what was still owed",
                  Db::scalar(db(), "SELECT TOTAL(Amount) FROM BTransactions WHERE Details LIKE 'Sched.%'").toDouble(), 30);
             want("the prepaid GST counted once",
                  Db::scalar(db(), "SELECT TOTAL(ExtraTax) FROM BTransactions").toDouble(),
                  Db::scalar(db(), "SELECT ExtraTax FROM CInvoiceLines WHERE LineNumber = ?", {lineNumber}).toDouble());
             for (const Range& r : kRanges) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 // The report counts a payment's share of the GST prepaid, to the cent at its total.
                 const double report = gstReport(r, "CreditorDetail"), basPaid = box(r, "1B");
                 want(QStringLiteral("BAS 1B %1 = GST report %2%3").arg(basPaid, 0, 'f', 2).arg(report, 0, 'f', 2).arg(in),
                      std::abs(basPaid - report) < 0.015);
             }
             want("BAS 1B (the year)", box(kYear, "1B"), 30);
             want("cashbook (the year)", cashbook(kYear), 9870);
         }},
        {"11. a debtor's line credited after part payment",
         [&] {
             invoiceNumber = invoice("D", QDate(2024, 8, 1), {{"1001.2", 100, 0.1}});
             lineNumber = lineOf("D", invoiceNumber, 0);
             payPart("D", invoiceNumber, lineNumber, 50, QDate(2024, 8, 15), QDate(2024, 8, 16));
             repayment = double(creditLine("D", lineNumber, QDate(2024, 11, 15)));
         },
         [&] {
             QSqlQuery q = Db::exec(db(), "SELECT Amount, Payment, AmountMultiplier FROM BTransactions WHERE [Number] = ?",
                                    {qint64(repayment)});
             want("a refund row", q.next());
             want("refund", q.value(0).toDouble(), 50);
             want("the refund a payment out of the bank", q.value(1).toInt() != 0 && q.value(2).toInt() == -1);
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10050);
             want("income (the first quarter)", income(kFirstQuarter, "1001.2"), accruals ? 100 : 45.45);
             want("debtors (the first quarter)", asset(kFirstQuarter, "5004"), accruals ? 60 : 0);
             want("income (October to June)", income(kOctoberToJune, "1001.2"), accruals ? -100 : -45.45);
             want("bank (the year)", asset(kYear, "5001"), 10000);
             want("income (the year)", income(kYear, "1001.2"), 0);
             want("debtors (the year)", asset(kYear, "5004"), 0);
             want("GST collected (the year)", liability(kYear, "6101"), 0);
             want("BAS 1A (the year)", box(kYear, "1A"), 0);
             want("BAS 1A (October to June)", box(kOctoberToJune, "1A"), accruals ? -10 : -4.55);
             want("GST report (the year)", gstReport(kYear, "DebtorDetail"), 0);
         }},
        {"11. a creditor's line credited after part payment",
         [&] {
             invoiceNumber = invoice("C", QDate(2024, 8, 1), {{"3000.2", 100, 0.1}});
             lineNumber = lineOf("C", invoiceNumber, 0);
             payPart("C", invoiceNumber, lineNumber, 50, QDate(2024, 8, 15), QDate(2024, 8, 16));
             repayment = double(creditLine("C", lineNumber, QDate(2024, 11, 15)));
         },
         [&] {
             QSqlQuery q = Db::exec(db(), "SELECT Amount, Payment, AmountMultiplier FROM BTransactions WHERE [Number] = ?",
                                    {qint64(repayment)});
             want("a refund row", q.next());
             want("refund", q.value(0).toDouble(), 50);
             want("the refund a receipt into the bank", q.value(1).toInt() == 0 && q.value(2).toInt() == 1);
             const auto cost = [&](const Range& r) { return printed(profit(r), "CostDetail", "3000.2").value_or(0); };
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 9950);
             want("cost (the first quarter)", cost(kFirstQuarter), accruals ? 100 : 45.45);
             want("creditors (the first quarter)", liability(kFirstQuarter, "6001"), accruals ? 60 : 0);
             want("bank (the year)", asset(kYear, "5001"), 10000);
             want("cashbook (the year)", cashbook(kYear), 10000);
             want("cost (the year)", cost(kYear), 0);
             want("creditors (the year)", liability(kYear, "6001"), 0);
             want("GST paid (the year)", gstPaid(kYear), 0);
             want("BAS 1B (the year)", box(kYear, "1B"), 0);
             want("GST report (the year)", gstReport(kYear, "CreditorDetail"), 0);
         }},
        {"a debtor's payment reversed in a later quarter",
         [&] {
             invoiceNumber = invoice("D", QDate(2024, 8, 1), {{"1001.2", 100, 0.1}});
             parentNumber = pay("D", invoiceNumber, QDate(2024, 8, 15), QDate(2024, 8, 16));
             reverse(parentNumber, false, QDate(2024, 12, 1), QDate(2024, 12, 2));
         },
         [&] {
             // Paid in the first quarter, due again from 1 December.
             faults << check(kSecondQuarter);
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10110);
             want("cashbook (the first quarter)", cashbook(kFirstQuarter), 10110);
             want("debtors (the first quarter)", asset(kFirstQuarter, "5004"), 0);
             want("bank (the second quarter)", asset(kSecondQuarter, "5001"), 10000);
             want("debtors (the second quarter)", asset(kSecondQuarter, "5004"), accruals ? 110 : 0);
             want("bank (the year)", asset(kYear, "5001"), 10000);
             want("debtors (the year)", asset(kYear, "5004"), accruals ? 110 : 0);
             want("income (the year)", income(kYear, "1001.2"), accruals ? 100 : 0);
             want("still due", Db::scalar(db(), "SELECT StillDue FROM DInvoiceLines WHERE InvoiceNumber = ?",
                                          {invoiceNumber}).toDouble(), 110);
             // The GST report counts the payment in its quarter and its reversal in the reversal's,
             // as the BAS does.
             for (const Range& r : {kFirstQuarter, kSecondQuarter, kYear}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 const double expected = accruals ? (r.from == kSecondQuarter.from ? 0 : 10)
                                                  : (r.from == kYear.from && r.to == kYear.to ? 0
                                                     : r.from == kFirstQuarter.from ? 10 : -10);
                 want("GST report" + in, gstReport(r, "DebtorDetail"), expected);
                 want("BAS 1A" + in, box(r, "1A"), expected);
             }
         }},
        {"a creditor's payment reversed in a later quarter",
         [&] {
             invoiceNumber = invoice("C", QDate(2024, 8, 1), {{"3000.2", 100, 0.1}});
             parentNumber = pay("C", invoiceNumber, QDate(2024, 8, 15), QDate(2024, 8, 16));
             reverse(parentNumber, true, QDate(2024, 12, 1), QDate(2024, 12, 2));
         },
         [&] {
             faults << check(kSecondQuarter);
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 9890);
             want("cashbook (the first quarter)", cashbook(kFirstQuarter), 9890);
             want("creditors (the first quarter)", liability(kFirstQuarter, "6001"), 0);
             want("bank (the year)", asset(kYear, "5001"), 10000);
             want("creditors (the year)", liability(kYear, "6001"), accruals ? 110 : 0);
             for (const Range& r : {kFirstQuarter, kSecondQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 const double expected = r.from == kFirstQuarter.from ? 10 : accruals ? 0 : -10;
                 want("GST report" + in, gstReport(r, "CreditorDetail"), expected);
                 want("BAS 1B" + in, box(r, "1B"), expected);
             }
         }},
        {"a debtor's line paid, credited, then its payment reversed",
         [&] {
             invoiceNumber = invoice("D", QDate(2024, 8, 1), {{"1001.2", 100, 0.1}});
             lineNumber = lineOf("D", invoiceNumber, 0);
             parentNumber = pay("D", invoiceNumber, QDate(2024, 8, 15), QDate(2024, 8, 16));
             creditLine("D", lineNumber, QDate(2024, 11, 1));
             reverse(parentNumber, false, QDate(2024, 12, 1), QDate(2024, 12, 2));
         },
         [&] {
             // Paid 110, refunded 110 with the credit, and the payment then undone: the customer
             // owes the 110 the reversal took back.
             faults << check(kSecondQuarter);
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10110);
             want("debtors (the first quarter)", asset(kFirstQuarter, "5004"), 0);
             want("bank (the year)", asset(kYear, "5001"), 9890);
             want("cashbook (the year)", cashbook(kYear), 9890);
             want("debtors (the year)", asset(kYear, "5004"), accruals ? 110 : 0);
         }},
        {"a part payment deleted and another reversed, to the cent",
         [&] {
             invoiceNumber = invoice("D", QDate(2024, 8, 1), {{"1002", 0.3, 0}});
             lineNumber = lineOf("D", invoiceNumber, 0);
             const qint64 first = payPart("D", invoiceNumber, lineNumber, 0.2, QDate(2024, 8, 15), QDate(2024, 8, 16));
             parentNumber = payPart("D", invoiceNumber, lineNumber, 0.05, QDate(2024, 8, 20), QDate(2024, 8, 21));
             reverse(parentNumber, false, QDate(2024, 12, 1), QDate(2024, 12, 2));
             // Removed as the cashbook removes a row: its lines with what they paid, then the row.
             CashbookRecord::DeleteRelated(db(), first);
             Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {first});
         },
         [&] {
             want("still due the whole line, to the cent",
                  Db::scalar(db(), "SELECT StillDue FROM DInvoiceLines WHERE LineNumber = ?", {lineNumber}).toDouble()
                      == 0.3);
             want("still due in whole cents", fractions("DInvoiceLines", {"StillDue"}).isEmpty());
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10000.05);
             want("bank (the year)", asset(kYear, "5001"), 10000);
             want("debtors (the first quarter)", asset(kFirstQuarter, "5004"), accruals ? 0.25 : 0);
         }},
        {"a prepaid instalment posted, reversed and posted again",
         [&] {
             const ScheduledPayments::Created c = schedule("100", 3, QDate(2024, 10, 1), true);
             lineNumber = c.lines.first();
             templatePay(c, lineNumber, QDate(2024, 9, 20), QDate(2024, 9, 21), 50);
             const qint64 posted = instalment(lineNumber, QDate(2024, 10, 2));
             reverse(posted, true, QDate(2024, 11, 5), QDate(2024, 11, 6));
             instalment(lineNumber, QDate(2024, 11, 6));
         },
         [&] {
             faults << check(kSecondQuarter);
             const double prepaid
                 = Db::scalar(db(), "SELECT ExtraTax FROM CInvoiceLines WHERE LineNumber = ?", {lineNumber}).toDouble();
             want("the prepaid GST carried once", Db::scalar(db(), "SELECT TOTAL(ExtraTax) FROM BTransactions").toDouble(),
                  prepaid);
             want("the reversal undoes the posting's prepaid GST",
                  Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions AS r JOIN BTransactions AS o ON o.[Number] = "
                                   "r.ReferenceNumber WHERE r.ReferenceCode = 'REV' AND r.ExtraTax = -o.ExtraTax "
                                   "AND o.ExtraTax <> 0").toInt() == 1);
             want("BAS 1B (the year)", box(kYear, "1B"), 30);
             want("GST report (the year)", gstReport(kYear, "CreditorDetail"), 30);
             want("cashbook (the year)", cashbook(kYear), 9870);
         }},
        {"12. a bank row deleted in the cashbook gives its takings back to the drawer",
         [&] { parentNumber = drawerTakingsBanked(); },
         [&] {
             // Unticked by its Rec cell (the bank presented it), then deleted as the cashbook's grid
             // deletes it: the row, then what hangs on it.
             want("the Rec cell unticks the Bank row", reconcileInCashbook(parentNumber, QDate(), false));
             Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {parentNumber});
             CashbookRecord::DeleteRelated(db(), parentNumber);
             want("no bank row", count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK'") == 0);
             want("no retained-cash rows", count("SELECT COUNT(*) FROM BTransactions WHERE Account = '5003'") == 0);
             want("the takings and the payout back in the drawer unbanked",
                  count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 0 AND BankedDate IS NULL "
                        "AND BankedCashDraw = 0 AND PaymentType = 'Cash' AND (CashDraw <> 0 OR ReferenceCode = 'DINV')") == 4);
             want("the bill still paid", Db::scalar(db(), "SELECT TOTAL(StillDue) FROM DInvoiceLines WHERE InvoiceNumber = ?",
                                                    {bankedBill}).toDouble() == 0);
             for (const Range& r : kRanges)
                 faults << check(r);
             for (const Range& r : {kYear, kJanuaryToMarch}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 10000);
                 want("cashbook" + in, cashbook(r), 10000);
                 want("cash drawer" + in, asset(r, "5003"), 160);
             }
             want("fees (the year)", income(kYear, "1004"), 154.55);
             want("debtors (the year)", asset(kYear, "5004"), 0);
             // Banked again on a later day, all of it.
             bank(QDate(2025, 3, 5), 0, 0, Banking::Consolidate(db(), QDate(2025, 3, 5), 0, 0).TotalCash);
             faults << check(kYear);
             want("bank banked again (the year)", asset(kYear, "5001"), 10160);
             want("cash drawer banked again (the year)", asset(kYear, "5003"), 0);
             want("cash drawer banked again (January to March)", asset(kJanuaryToMarch, "5003"), 0);
         }},
        {"12. a bank row reversed in the cashbook is refused",
         [&] { parentNumber = drawerTakingsBanked(); },
         [&] {
             const int rows = count("SELECT COUNT(*) FROM BTransactions");
             const qint64 line = Db::scalar(db(), "SELECT MIN([Number]) FROM BTransactions WHERE ParentNumber = ?",
                                            {parentNumber}).toLongLong();
             for (const qint64 n : {parentNumber, line}) {
                 QString refused;
                 try {
                     Reversal::Reverse(db(), n, false, env().UserName(), clock);
                 } catch (const AppError& e) {
                     refused = e.description();
                 }
                 want(QStringLiteral("reversing row %1 refused with the way to undo a banking").arg(n),
                      refused == QLatin1String(Reversal::BankRowNotReversed));
             }
             want("nothing written", count("SELECT COUNT(*) FROM BTransactions") == rows);
             // 150 banked of the 180 in the drawer (20 of opening cash with the takings less the
             // payout), 30 kept back: the drawer holds them less the opening cash it had before
             // any of its rows (no opening typed here).
             want("bank (the year)", asset(kYear, "5001"), 10150);
             want("cash drawer (the year)", asset(kYear, "5003"), 10);
             want("fees (the year)", income(kYear, "1004"), 154.55);
         }},
        {"12. takings not banked at the end dates, then banked",
         [&] {
             const QDate march(2025, 3, 31);
             drawer(march, false, "Cash", 200, "1004");
             drawer(march, false, "Cash", 125, "1004");
             drawer(march, false, "Cheque", 120, "1004");
         },
         [&] {
             // The takings are in the drawer from their day until a banking takes them, and a report
             // of a past date reads the same after that banking.
             const auto figures = [&](const char* when, double bankAtYearEnd, double heldAtYearEnd) {
                 const QString after = QString::fromLatin1(when);
                 want("bank (January to March)" + after, asset(kJanuaryToMarch, "5001"), 10000);
                 want("cashbook (January to March)" + after, cashbook(kJanuaryToMarch), 10000);
                 want("cash drawer (January to March)" + after, asset(kJanuaryToMarch, "5003"), 445);
                 want("bank (the year)" + after, asset(kYear, "5001"), bankAtYearEnd);
                 want("cashbook (the year)" + after, cashbook(kYear), bankAtYearEnd);
                 want("cash drawer (the year)" + after, asset(kYear, "5003"), heldAtYearEnd);
             };
             figures("", 10000, 445);
             bank(QDate(2025, 4, 1), 0, 0, 325);
             for (const Range& r : kRanges)
                 faults << check(r);
             figures(", banked on 1 April", 10445, 0);
         }},
        {"12. takings banked across the year end into a second period",
         [&] {
             const QDate june(2025, 6, 30);
             invoiceNumber = postBill(bill(june, 50), june, QDateTime(june, QTime(17, 0)));
             payInCash(invoiceNumber, june);
             drawer(june, false, "Cash", 100, "1004");
             drawer(june, true, "Cash", 20, "4008");
             bank(june.addDays(2), 0, 0, Banking::Consolidate(db(), june.addDays(2), 0, 0).TotalCash);
         },
         [&] {
             want("cash drawer (the year)", asset(kYear, "5003"), 130);
             const double bankAtYearEnd = asset(kYear, "5001");
             want("bank (the year)", bankAtYearEnd, 10000);
             // The user starts the next period and types the bank's opening; the drawer's is left
             // blank, then typed as the takings it held.
             const qint64 first = yearNumber;
             yearNumber = PeriodService::CreatePeriod(db(), QDate(2025, 7, 1), QDate(2026, 6, 30));
             OpeningBalanceSync::Sync(db(), yearNumber, QDate(2025, 7, 1));
             opening("5001", bankAtYearEnd);
             const Range firstDay = {"1 July 2025", QDate(2025, 7, 1), QDate(2025, 7, 1)};
             const Range july = {"July 2025", QDate(2025, 7, 1), QDate(2025, 7, 31)};
             const Range nextYear = {"the next year", QDate(2025, 7, 1), QDate(2026, 6, 30)};
             for (const double typed : {0.0, 130.0}) {
                 opening("5003", typed);
                 const QString in = typed ? QStringLiteral(", the drawer's opening typed") : QString();
                 for (const Range& r : {firstDay, july, nextYear})
                     faults << check(r);
                 want("cash drawer (1 July 2025)" + in, asset(firstDay, "5003"), 130);
                 want("bank (1 July 2025)" + in, asset(firstDay, "5001"), 10000);
                 want("cash drawer (July 2025)" + in, asset(july, "5003"), 0);
                 want("bank (July 2025)" + in, asset(july, "5001"), 10130);
                 want("cashbook (July 2025)" + in, cashbook(july), 10130);
                 // The funds the year closed with: the bank's 10,000 and the drawer's 130, less the
                 // GST of 11.82 still owed on the takings and the payout.
                 want("proprietors' opening" + in, proprietorsOpening(), 10118.18);
                 want("fees (July 2025)" + in, income(july, "1004"), 0);
             }
             yearNumber = first;
         }},
        {"6. invoice lines entered on accounts without GST beside taxed lines, paid",
         [&] {
             pay("D", enteredInvoice("D", QDate(2024, 8, 1), {{"1002", 800}, {"1001.2", 100}}), QDate(2024, 8, 15),
                 QDate(2024, 8, 16));
             pay("C", enteredInvoice("C", QDate(2024, 8, 1), {{"4004", 200}, {"4008", 100}}), QDate(2024, 8, 15),
                 QDate(2024, 8, 16));
         },
         [&] {
             // 800 of GST-free sales and 100 + 10 GST; 200 of input-taxed fees and 100 + 10 GST.
             want("the GST-free line as entered",
                  Db::scalar(db(), "SELECT Tax || ' ' || TaxAmount || ' ' || TotalDue FROM DInvoiceLines WHERE Account = '1002'")
                      .toString() == "0.0 0.0 800.0");
             want("no GST charged where the account has none", billAndRateFaults().isEmpty());
             for (const Range& r : {kYear, kFirstQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 10600);
                 want("GST-free sales" + in, income(r, "1002"), 800);
                 want("fees without GST" + in, expense(r, "4004"), 200);
                 want("BAS 1A" + in, box(r, "1A"), 10);
                 want("GST report of the debtors" + in, gstReport(r, "DebtorDetail"), 10);
                 want("BAS 1B" + in, box(r, "1B"), 10);
                 want("GST report of the creditors" + in, gstReport(r, "CreditorDetail"), 10);
             }
         }},
        {"a GST rate typed on a line other than its account's",
         [&] {
             // Refused on GST-free sales and on input-taxed bank fees, and at 5 % or 0 % on an
             // account whose code carries 10 %, each naming the account, its code and the code's
             // rate; the user then takes an account whose code carries the rate, or types the
             // code's rate.
             const QDate day(2024, 8, 1);
             for (const auto& [letter, without, with] : {std::tuple{"D", "1002", "1001.2"}, std::tuple{"C", "4004", "4008"}}) {
                 invoiceNumber = invoice(letter, day, {});
                 for (const auto& [account, rate, carries] : {std::tuple{without, 0.1, "carries no GST"},
                                                              std::tuple{with, 0.05, "carries GST at 10%"},
                                                              std::tuple{with, 0.0, "carries GST at 10%"}}) {
                     const QString code = Db::scalar(db(), "SELECT TaxCode FROM BAccounts WHERE Account = ?", {account}).toString();
                     const QString refused = typedLine(letter, invoiceNumber, account, 100, rate);
                     want(QStringLiteral("%1 at %2 refused naming it, %3 and its rate: %4").arg(account).arg(rate).arg(code, refused),
                          refused.contains(QStringLiteral("Account %1 has the tax code %2, which %3").arg(account, code, carries)));
                 }
                 want(QStringLiteral("%1 at 0 % taken").arg(without), typedLine(letter, invoiceNumber, without, 50, 0).isEmpty());
                 want(QStringLiteral("%1 at 10 % taken").arg(with), typedLine(letter, invoiceNumber, with, 100, 0.1).isEmpty());
                 pay(letter, invoiceNumber, QDate(2024, 8, 15), QDate(2024, 8, 16));
             }
         },
         [&] {
             want("no GST charged where the account has none: " + billAndRateFaults().join("; "), billAndRateFaults().isEmpty());
             for (const Range& r : {kYear, kFirstQuarter}) {
                 wantGstAlike(r, 10, 10);
                 want(QStringLiteral("BAS G3 (%1)").arg(r.name), box(r, "G3"), 50);
             }
         }},
        {"a line stored without GST, its account given a code with GST afterwards",
         [&] {
             // GST-free sales and input-taxed fees of 110, paid, then both accounts coded GST on
             // the chart and the activity statement's account lists brought up to date: the
             // statements and the activity statement count 10 of GST in each from the code, and so
             // does the GST report, while the invoices read as stored.
             for (const auto& [letter, account] : {std::pair{"D", "1002"}, std::pair{"C", "4004"}}) {
                 invoiceNumber = invoice(letter, QDate(2024, 8, 1), {});
                 want(QStringLiteral("%1 at 0 % taken").arg(account), typedLine(letter, invoiceNumber, account, 110, 0).isEmpty());
                 pay(letter, invoiceNumber, QDate(2024, 8, 15), QDate(2024, 8, 16));
                 want(QStringLiteral("%1 coded GST").arg(account), recoded(account, "GST"));
             }
             TaxFormRules::UpdateTaxformAccountLists(db());
         },
         [&] {
             for (const char* table : {"DInvoiceLines", "CInvoiceLines"})
                 want(QStringLiteral("%1 as stored").arg(table),
                      Db::scalar(db(), QStringLiteral("SELECT Tax || ' ' || TaxAmount || ' ' || TotalDue FROM %1").arg(table))
                              .toString() == "0.0 0.0 110.0");
             for (const Range& r : {kYear, kFirstQuarter}) wantGstAlike(r, 10, 10);
         }},
        {"7. box 9 from 8A and 1B as printed",
         [&] {
             // 7,301.00 with GST collects 663.7272... (663.73), 1,987.07 pays 180.6427... (180.64).
             row(QDate(2024, 8, 5), false, "1001.2", 7301, "Takings", QDate(2024, 8, 5));
             row(QDate(2024, 8, 6), true, "4008", 1987.07, "Supplies", QDate(2024, 8, 6));
         },
         [&] {
             for (const Range& r : {kYear, kFirstQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("BAS 1A" + in, box(r, "1A"), 663.73);
                 want("BAS 1B" + in, box(r, "1B"), 180.64);
                 want("BAS 9 = 663.73 - 180.64" + in, box(r, "9"), 483.09);
             }
         }},
        {"8. bills of every billing code posted on one day, the Medicare invoice paid later",
         [&] {
             for (const QStringList& codes : {QStringList{"BB - Medicare"}, QStringList{"BB - Repat"}, QStringList{"pp - cash"},
                                              QStringList{"pp - gap", "Other"}, QStringList{"Other"}})
                 postBill(codedBill(august, codes), august, QDateTime(august.addDays(1), QTime(8, 30)));
             const qint64 medicare = Db::scalar(db(), "SELECT [Number] FROM DInvoices WHERE Client = 'MEDI'").toLongLong();
             pay("D", medicare, QDate(2024, 9, 10), QDate(2024, 9, 10));
         },
         [&] {
             // Medicare 35 + 35, veterans' 45, the patient 50 + 15.
             want("no bill names a missing invoice, no bulk-bill invoice is empty", billAndRateFaults().isEmpty());
             want("invoices: two of the patient's and one of each payer", count("SELECT COUNT(*) FROM DInvoices"), 4);
             want("bills without a patient part keep no number",
                  count("SELECT COUNT(*) FROM MBills WHERE Posted <> 0 AND InvoiceNumber = 0"), 3);
             for (const Range& r : {kYear, kFirstQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 10070);
                 want("fees" + in, income(r, "1002"), accruals ? 180 : 70);
                 want("debtors" + in, asset(r, "5004"), accruals ? 110 : 0);
             }
         }},
        {"13. a banking's lines are deleted only with its bank row",
         [&] { parentNumber = drawerTakingsBanked(); },
         [&] {
             // Every line beneath the bank row (the takings, the bill's payment and its own line, the
             // payout, the retained cash) is refused by the cashbook's delete, and nothing moves.
             QList<QPair<qint64, qint64>> beneath; // (its parent, the line)
             QSqlQuery q = Db::exec(db(), "WITH RECURSIVE s(p, n) AS (SELECT ParentNumber, [Number] FROM BTransactions "
                                          "WHERE ParentNumber = ? UNION SELECT t.ParentNumber, t.[Number] FROM BTransactions AS t "
                                          "JOIN s ON t.ParentNumber = s.n) SELECT p, n FROM s", {parentNumber});
             while (q.next()) beneath << qMakePair(q.value(0).toLongLong(), q.value(1).toLongLong());
             q.finish();
             want("seven rows beneath the bank row", beneath.size() == 7);
             const int rows = count("SELECT COUNT(*) FROM BTransactions");
             for (const auto& [parent, line] : beneath) {
                 QString shown;
                 want(QStringLiteral("line %1 kept").arg(line), !deleteInCashbook(parent, line, shown));
                 want(QStringLiteral("line %1 refused with the way to undo a banking").arg(line),
                      shown == QLatin1String(CashbookRecord::BankingLineNotDeleted));
             }
             want("nothing deleted", count("SELECT COUNT(*) FROM BTransactions") == rows);
             want("bank row still 150", Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE [Number] = ?",
                                                   {parentNumber}).toDouble() == 150);
             want("bank (the year)", asset(kYear, "5001"), 10150);
             want("cash drawer (the year)", asset(kYear, "5003"), 10);
             // The payout banked in March is October's expense still, 10 with its GST.
             want("the payout's expense (the second quarter)", expense(kSecondQuarter, "4008"), 9.09);
             want("the payout's expense (January to March)", expense(kJanuaryToMarch, "4008"), 0);
             // The bank row itself goes once unticked (the bank presented it), its takings and payout
             // back in the drawer.
             QString shown;
             want("the Rec cell unticks the Bank row", reconcileInCashbook(parentNumber, QDate(), false));
             want("the bank row deleted", deleteInCashbook(0, parentNumber, shown) && shown.isEmpty());
             for (const Range& r : kRanges)
                 faults << check(r);
             want("bank (the year) after", asset(kYear, "5001"), 10000);
             want("cash drawer (the year) after", asset(kYear, "5003"), 160);
         }},
        {"13. a patient's cash payment reversed before its banking stays in the drawer",
         [&] {
             const QDate october(2024, 10, 16), march(2025, 3, 20);
             invoiceNumber = postBill(bill(october, 100), october, QDateTime(october.addDays(1), QTime(8, 30)));
             parentNumber = payInCash(invoiceNumber, october);
             reverse(parentNumber, false, QDate(2025, 3, 12), QDate());
             drawer(march, false, "Cash", 50, "1004");
             const Banking::View v = Banking::Consolidate(db(), march, 0, 0);
             want("total cash: the payment, its reversal and the takings", v.TotalCash, 50);
             bank(march, 0, 0, v.TotalCash);
         },
         [&] {
             // In the drawer 100 from 16 October to 12 March, nil from then until the 50 of 20 March,
             // which that day's banking takes with the pair.
             const Range toFifteenth = {"July to 15 March", QDate(2024, 7, 1), QDate(2025, 3, 15)};
             for (const auto& [r, bank, held] : {std::tuple{kToSeventhOfMarch, 10000.0, 100.0}, std::tuple{toFifteenth, 10000.0, 0.0},
                                                 std::tuple{kJanuaryToMarch, 10050.0, 0.0}, std::tuple{kYear, 10050.0, 0.0}}) {
                 faults << check(r);
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), bank);
                 want("cashbook" + in, cashbook(r), bank);
                 want("cash drawer" + in, asset(r, "5003"), held);
             }
             want("one bank row of 50", count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK' AND Amount = 50") == 1);
             want("the bill owed again (the year)", asset(kYear, "5004"), accruals ? 100 : 0);
             // The banked reversal is a line of the banking: not reversed again.
             want("the banked payment's reversal refused", reversalRefusal(parentNumber, false) == Reversal::BankRowNotReversed);
         }},
        {"13. a banking's payout is a line of its bank row, as the slip shows",
         [&] {
             const QDate first(2024, 12, 1), second(2024, 12, 2);
             drawer(first, false, "Cash", 80, "1004");
             lineNumber = drawer(first, true, "Cash", 15, "4008");
             drawer(first, false, "Cheque", 70.30, "1004");
             drawer(second, false, "Cash", 80, "1004");
             // The float of 200 and 145 of cash banked, the cheque ticked.
             const Banking::View v = Banking::Consolidate(db(), second, 200, 0);
             want("total cash", v.TotalCash, 345);
             want("the cheque listed", v.Lines.size() == 1 && Money::Cents(v.Lines.first().Signed) == 70.30);
             const Banking::Result r = bank(second, 200, 0, 145);
             want("the banking's amount", r.amount, 215.30);
             parentNumber = r.bankRow;
         },
         [&] {
             ReportBuilderRegistry reports;
             AppointmentReports::Register(reports);
             ReportParameters p;
             p.set("Date", "02/12/2024");
             const ReportModel slip = reports.find("BankSummary")->Build(p, db());
             const Report::Section* s = slip.section("Detail");
             want("the slip has the cheque, the cash and the total", s && s->rows.size() == 3);
             if (s && s->rows.size() == 3) {
                 want("slip: cheque", s->rows[0].cells.value(5).toDouble(), 70.30);
                 want("slip: cash", s->rows[1].cells.value(5).toDouble(), 145);
                 want("slip: total", s->rows[2].cells.value(5).toDouble(), 215.30);
             }
             want("bank row", Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE [Number] = ?", {parentNumber}).toDouble(),
                  215.30);
             want("the payout a line of the bank row",
                  Db::scalar(db(), "SELECT ParentNumber FROM BTransactions WHERE [Number] = ?", {lineNumber}).toLongLong()
                      == parentNumber);
             // The bank moves by what went to it; the float stays in the drawer.
             for (const Range& r : {kSecondQuarter, kYear}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 faults << check(r);
                 want("bank" + in, asset(r, "5001"), 10215.30);
                 want("cashbook" + in, cashbook(r), 10215.30);
                 want("cash drawer" + in, asset(r, "5003"), 0);
             }
             want("the banked payout not reversed", reversalRefusal(lineNumber, true) == Reversal::BankRowNotReversed);
             // Deleting the bank row (unticked first: the bank presented it) gives the payout back to
             // the drawer with the takings.
             QString shown;
             want("the Rec cell unticks the Bank row", reconcileInCashbook(parentNumber, QDate(), false));
             want("the bank row deleted", deleteInCashbook(0, parentNumber, shown));
             want("the payout back in the drawer unbanked",
                  count("SELECT COUNT(*) FROM BTransactions WHERE [Number] = ? AND ParentNumber = 0 AND BankedDate IS NULL "
                        "AND BankedCashDraw = 0", {lineNumber}) == 1);
             faults << check(kYear);
             want("bank (the year) after", asset(kYear, "5001"), 10000);
             want("cash drawer (the year) after", asset(kYear, "5003"), 215.30);
         }},
        {"14. a banking ticked by its Rec cell counts in the cash model's activity statement and the bank reconciliation",
         [&] {
             // A patient's bill of 80 (GST-free) paid in cash at the desk, drawer takings of 25
             // (GST-free) and 55 (with GST), all banked that day; the bank row not yet presented.
             const QDate day(2024, 11, 12);
             bankedBill = postBill(bill(day, 80, "1002"), day, QDateTime(day, QTime(17, 0)));
             payInCash(bankedBill, day);
             drawer(day, false, "Cash", 25, "1002");
             drawer(day, false, "Cash", 55, "1004");
             const Banking::Result r = bankUnpresented(day, 0, 0, Banking::Consolidate(db(), day, 0, 0).TotalCash);
             want("banked", r.ok && r.amount == 160);
             parentNumber = r.bankRow;
         },
         [&] {
             const auto figures = [&](const QString& when, bool ticked) {
                 // The cash model counts what the bank presented; accruals count the takings' days.
                 const bool counted = accruals || ticked;
                 for (const Range& r : {kSecondQuarter, kYear}) {
                     const QString in = QStringLiteral(" (%1%2)").arg(r.name, when);
                     want("BAS G1" + in, box(r, "G1"), counted ? 160 : 0);
                     want("BAS G3" + in, box(r, "G3"), counted ? 105 : 0);
                     want("BAS 1A" + in, box(r, "1A"), counted ? 5 : 0);
                     // The statements count the takings whether or not the bank presented them.
                     want("fees and sales" + in, income(r, "1002") + income(r, "1004"), 155);
                     // The bank reconciliation: the banking unpresented until ticked, then presented.
                     want("bank" + in, asset(r, "5001"), 10160);
                     const CashbookReports::Reconciliation rec = CashbookReports::Reconcile(db(), r.from, r.to);
                     want("cashbook balance" + in, rec.cashbook, 10160);
                     want("receipts unpresented" + in, rec.unpresentedReceipts, ticked ? 0 : 160);
                     want("presented balance" + in, rec.presentedClosing, ticked ? 10160 : 10000);
                     want("presented = cashbook + payments - receipts unpresented" + in, rec.presentedClosing,
                          rec.cashbook + rec.unpresentedPayments - rec.unpresentedReceipts);
                     if (ticked) {
                         // The statement lists it and closes on the bank's balance.
                         want("the banking on the statement" + in, reconciliation(r, "Bank"), 160);
                         want("statement's presented balance" + in, reconciliation(r, "Presented balance"), 10160);
                         want("statement's bank balance" + in, reconciliation(r, "Bank statement balance"), 10160);
                     }
                 }
             };
             figures("", false);
             // Ticked on the day the bank presented it, by its Rec cell: the tick reaches every row
             // beneath it, and the banking's amount stays the takings'.
             want("the Rec cell ticks the Bank row", reconcileInCashbook(parentNumber, QDate(2024, 11, 13)));
             want("every row of the banking ticked on the day",
                  count("WITH RECURSIVE under(n) AS (SELECT ? UNION SELECT t.[Number] FROM BTransactions AS t JOIN under "
                        "ON t.ParentNumber = under.n) SELECT COUNT(*) FROM BTransactions WHERE [Number] IN under AND "
                        "(Reconciled = 0 OR date(ReconciledDate) <> '2024-11-13')", {parentNumber}) == 0);
             want("the bank row's amount", Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE [Number] = ?",
                                                      {parentNumber}).toDouble(), 160);
             for (const Range& r : {kSecondQuarter, kYear, kOctoberToJune})
                 faults << check(r);
             figures(", ticked", true);
         }},
        {"14. a ticked banking's Bank row is deleted only once it is unticked",
         [&] { parentNumber = tickedBanking(); },
         [&] {
             reconciledAs("ticked", 10080, 0, 10080, 0, 80);
             // Deleted in the cashbook while ticked: refused with what to do first, and nothing moves.
             const int rows = count("SELECT COUNT(*) FROM BTransactions");
             QString shown;
             want("the ticked bank row kept", !deleteInCashbook(0, parentNumber, shown));
             want("refused with the way to undo it", shown == QLatin1String(CashbookRecord::TickedBankingNotDeleted));
             want("nothing deleted", count("SELECT COUNT(*) FROM BTransactions") == rows);
             want("the banking still ticked", ticked(parentNumber, false) == 0 && ticked(parentNumber, true) == 3);
             reconciledAs("refused", 10080, 0, 10080, 0, 80);
             // Unticked by its Rec cell: the untick reaches its lines, then the bank row goes.
             want("the Rec cell unticks the Bank row", reconcileInCashbook(parentNumber, QDate(), false));
             want("the banking unticked", ticked(parentNumber, true) == 0 && ticked(parentNumber, false) == 3);
             reconciledAs("unticked", 10000, 80, 10080, 0, 0);
             want("the bank row deleted", deleteInCashbook(0, parentNumber, shown) && shown.isEmpty());
             want("the takings back in the drawer, unbanked and unticked",
                  count("SELECT COUNT(*) FROM BTransactions WHERE CashDraw <> 0 AND ParentNumber = 0 AND BankedCashDraw = 0 "
                        "AND BankedDate IS NULL AND COALESCE(Reconciled, 0) = 0") == 2);
             reconciledAs("deleted", 10000, 0, 10000, 80, 0);
         }},
        {"14. a ticked banking is banked again only once its Bank row is unticked",
         [&] { parentNumber = tickedBanking(); },
         [&] {
             const QDate day(2024, 11, 12);
             // The cheque unticked under Consolidate and the day banked again while ticked: refused
             // with what to do first, and nothing is written.
             const int rows = count("SELECT COUNT(*) FROM BTransactions"), audits = count("SELECT COUNT(*) FROM UAudit");
             const Banking::Result refused = bankUnpresented(day, 0, 0, 55, false);
             want("the banking refused", !refused.ok && refused.error == QLatin1String(Banking::TickedBankingNotBanked));
             want("nothing written", count("SELECT COUNT(*) FROM BTransactions") == rows
                                         && count("SELECT COUNT(*) FROM UAudit") == audits);
             want("the cheque still banked", Db::scalar(db(), "SELECT ParentNumber FROM BTransactions WHERE [Number] = ?",
                                                        {chequeTaken}).toLongLong() == parentNumber);
             want("the banking still ticked", ticked(parentNumber, false) == 0 && ticked(parentNumber, true) == 3);
             reconciledAs("refused", 10080, 0, 10080, 0, 80);
             // Unticked by its Rec cell, banked again without the cheque, and ticked again as the bank
             // presented the new deposit: the cheque waits in the drawer, unticked.
             want("the Rec cell unticks the Bank row", reconcileInCashbook(parentNumber, QDate(), false));
             const Banking::Result again = bankUnpresented(day, 0, 0, 55, false);
             want("banked again", again.ok && again.bankRow == parentNumber);
             want("the bank row's amount", again.amount, 55);
             want("the cheque back in the drawer, unticked",
                  count("SELECT COUNT(*) FROM BTransactions WHERE [Number] = ? AND ParentNumber = 0 AND BankedCashDraw = 0 "
                        "AND COALESCE(Reconciled, 0) = 0", {chequeTaken}) == 1);
             reconciledAs("banked again", 10000, 55, 10055, 25, 0);
             want("the Rec cell ticks the Bank row", reconcileInCashbook(parentNumber, day.addDays(1)));
             want("the new banking ticked", ticked(parentNumber, false) == 0 && ticked(parentNumber, true) == 2);
             reconciledAs("ticked again", 10055, 0, 10055, 25, 55);
         }},
        {"a day's takings banked from its second sheet, then from its first",
         [&] {
             const qint64 second = twoSheetsOfADay(false);
             const Banking::Result fromSecond = bankFrom(second);
             want("banked from the second sheet", fromSecond.ok && fromSecond.amount == 20);
             const QString banked = cashbookRows();
             const Banking::Result fromFirst = bankFrom(sheetOf(kTwoSheetsDay));
             want("banked from the first sheet under the same bank row", fromFirst.ok && fromFirst.bankRow == fromSecond.bankRow);
             want("the first sheet's banking changes nothing", cashbookRows() == banked);
         },
         [&] { bankedOnce(20); }},
        {"a day banked from its first sheet, then from its second with a cheque ticked",
         [&] {
             const qint64 second = twoSheetsOfADay(true);
             const Banking::Result cash = bankFrom(sheetOf(kTwoSheetsDay), false);
             want("the cash banked from the first sheet", cash.ok && cash.amount == 20);
             const Banking::Result cheque = bankFrom(second, true);
             want("the cheque ticked on the second sheet, under the same bank row",
                  cheque.ok && cheque.bankRow == cash.bankRow && cheque.amount == 45);
         },
         [&] {
             bankedOnce(45);
             want("the cheque a line of the day's bank row",
                  count("SELECT COUNT(*) FROM BTransactions AS c JOIN BTransactions AS b ON b.[Number] = c.ParentNumber "
                        "WHERE c.[Number] = ? AND b.ReferenceCode = 'BANK'", {chequeTaken}) == 1);
         }},
        {"a day's banking ticked as presented is not banked again from its second sheet",
         [&] {
             const qint64 second = twoSheetsOfADay(false);
             const Banking::Result first = bankFrom(sheetOf(kTwoSheetsDay));
             want("banked and ticked", first.ok && reconcileInCashbook(first.bankRow, kTwoSheetsDay.addDays(1)));
             const QString ticked = cashbookRows();
             const int audits = count("SELECT COUNT(*) FROM UAudit");
             const Banking::Result refused = bankFrom(second);
             want("the second sheet's banking refused", !refused.ok && refused.error == QLatin1String(Banking::TickedBankingNotBanked));
             want("nothing written", cashbookRows() == ticked && count("SELECT COUNT(*) FROM UAudit") == audits);
         },
         [&] {
             bankedOnce(20);
             for (const Range& r : {kSecondQuarter, kYear})
                 want("presented" + QStringLiteral(" (%1)").arg(r.name), CashbookReports::Reconcile(db(), r.from, r.to).presentedClosing,
                      10020);
         }},
        {"a day an earlier build banked under a bank row of each sheet, banked again from its first sheet",
         earlierBuildsDayBankedAgain(true), [&] { bankedOnce(20); }},
        {"a day an earlier build banked under a bank row of each sheet, banked again from its second sheet",
         earlierBuildsDayBankedAgain(false), [&] { bankedOnce(20); }},
        {"a reversed payment deleted: refused while its reversal stands, then after it",
         [&] {
             invoiceNumber = invoice("D", QDate(2024, 8, 1), {{"1001.2", 100, 0.1}});
             parentNumber = pay("D", invoiceNumber, QDate(2024, 8, 15), QDate(2024, 8, 16));
             reverse(parentNumber, false, QDate(2024, 11, 15), QDate(2024, 11, 16));
         },
         [&] {
             // Removed as the cashbook removes a row, in one transaction: the row, then what hangs
             // on it; the refusal, if any.
             const auto remove = [&](qint64 n) {
                 try {
                     Transaction t(db());
                     Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {n});
                     CashbookRecord::DeleteRelated(db(), n);
                     t.commit();
                     return QString();
                 } catch (const AppError& e) {
                     return e.description();
                 }
             };
             const auto figures = [&](const QString& after, double due, double bank) {
                 want(after + ": still due", Db::scalar(db(), "SELECT StillDue FROM DInvoiceLines WHERE InvoiceNumber = ?",
                                                      {invoiceNumber}).toDouble(), due);
                 want(after + ": bank (the year)", asset(kYear, "5001"), bank);
                 want(after + ": cashbook (the year)", cashbook(kYear), bank);
                 want(after + ": debtors (the year)", asset(kYear, "5004"), accruals ? due : 0);
                 want(after + ": income (the year)", income(kYear, "1001.2"), accruals || due == 0 ? 100 : 0);
             };
             const int rows = count("SELECT COUNT(*) FROM BTransactions");
             const qint64 reversal = Db::scalar(db(), "SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'REV' "
                                                      "AND ReferenceNumber = ?", {parentNumber}).toLongLong();
             const QString refused = remove(parentNumber);
             want("the payment's deletion refused, naming its reversal: " + refused,
                  refused == "This row cannot be deleted while its reversal of -$110.00 dated 15/11/2024 stands. Delete "
                             "the reversal first: that puts back what the reversal undid, and this row can then be deleted.");
             want("nothing deleted", count("SELECT COUNT(*) FROM BTransactions") == rows);
             figures("the payment refused", 110, 10000);
             want("bank (the first quarter)", asset(kFirstQuarter, "5001"), 10110);
             want("the reversal deleted", remove(reversal).isEmpty());
             figures("the reversal deleted", 0, 10110);
             want("the payment deleted", remove(parentNumber).isEmpty());
             figures("the payment deleted", 110, 10000);
             for (const Range& r : kRanges)
                 faults << check(r);
         }},
        {"retained earnings brought forward and a year-to-date income typed at the year start",
         [&] {
             opening("7004", 2000);
             opening("1001.1", 1000);
             row(QDate(2024, 8, 5), false, "1001.1", 1100, "Sale", QDate(2024, 8, 6));
         },
         [&] {
             // The funds hold what is typed for them: the proprietors' opening is the bank less
             // the retained earnings brought forward and the income typed.
             const ReportModel bs = sheet(kYear);
             want("funds (the year)", field(bs, "ProprietorTotal"), 11000);
             want("proprietors' opening", proprietorsOpening(), 7000);
             want("retained earnings: brought forward and the year's profit (the year)",
                  printed(bs, "ProprietorDetail", "7004").value_or(0), 4000);
             want("sales with the typed year to date (the year)", income(kYear, "1001.1"), 2000);
             for (const Range& r : {kYear, kJanuaryToMarch}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("retained earnings on the trial balance" + in, trial(r, "7004"), -2000);
                 want("retained earnings closing in the general ledger" + in, ledgerClosing(r, "7004"), -2000);
                 want("sales on the trial balance" + in, trial(r, "1001.1"), -2000);
             }
         }},
        {"openings dated after the period's start: the bank, petty cash, a loan and a year-to-date income",
         [&] {
             openingDated("5001", 10000, QDate(2024, 8, 15));
             openingDated("5002", 2000, QDate(2024, 8, 1));
             openingDated("6501", -5000, QDate(2024, 9, 15));
             openingDated("1001.1", 1000, QDate(2024, 8, 15));
             row(QDate(2024, 8, 5), false, "1001.1", 550, "Sale", QDate(2024, 8, 6));
         },
         [&] {
             // Each counts from 1 July, in every range: from the first day, from August, the year.
             const Range firstDay = {"1 July", QDate(2024, 7, 1), QDate(2024, 7, 1)};
             const Range fromAugust = {"August to June", QDate(2024, 8, 1), QDate(2025, 6, 30)};
             for (const Range& r : {firstDay, fromAugust})
                 faults << check(r);
             for (const Range& r : {firstDay, kFirstQuarter, fromAugust, kYear}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), r.to == firstDay.to ? 10000 : 10550);
                 want("petty cash" + in, asset(r, "5002"), 2000);
                 want("loan" + in, liability(r, "6501"), 5000);
                 want("sales on the trial balance" + in, trial(r, "1001.1"), r.to == firstDay.to ? -1000 : -1500);
             }
             // The proprietors' opening: the bank and petty cash less the loan and the income typed.
             want("proprietors' opening", proprietorsOpening(), 6000);
             want("funds (1 July)", field(sheet(firstDay), "ProprietorTotal"), 7000);
             want("funds (the year)", field(sheet(kYear), "ProprietorTotal"), 7500);
             // The income typed is the year's before its rows: in the first quarter, not after it.
             want("sales (the first quarter)", income(kFirstQuarter, "1001.1"), 1500);
             want("sales (August to June)", income(fromAugust, "1001.1"), 500);
             want("sales (January to March)", income(kJanuaryToMarch, "1001.1"), 0);
         }},
        {"a company tax instalment paid",
         [&] {
             row(QDate(2025, 5, 10), true, "4901", 1000, "PAYG company tax instalment", QDate(2025, 5, 10));
             taxSale();
         },
         [&] { incomeTax("4901", 10100); }},
        {"a deferred company tax instalment paid, alike",
         [&] {
             row(QDate(2025, 5, 10), true, "4902", 1000, "Deferred company tax instalment", QDate(2025, 5, 10));
             taxSale();
         },
         [&] { incomeTax("4902", 10100); }},
        {"company tax instalments typed at the year start",
         [&] {
             opening("4901", -1000);
             taxSale();
         },
         [&] {
             // The proprietors' opening is the bank less the tax typed (a year-to-date figure).
             want("proprietors' opening", proprietorsOpening(), 11000);
             incomeTax("4901", 11100);
         }},
    };
    for (const Case& c : cases)
        for (const char* model : kModels) {
            SCOPED_TRACE(std::string(c.name) + ", " + model);
            freshFile();
            openBooks(model);
            accruals = QString(model).startsWith("Accruals");
            // 1A and 1B may be a cent per GST-carrying account from the statements' GST: the
            // activity statement works out each account's GST from its total (see case 8).
            gstRoundingAllowed = true;
            faults.clear();
            c.write();
            for (const Range& r : kRanges)
                faults << check(r);
            c.figures();
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
}

namespace {

const std::pair<Typing, const char*> kTypings[] = {{Typing::OnlyTheBank, "only the bank typed"},
                                                   {Typing::EveryClosing, "every closing typed"},
                                                   {Typing::TheAssets, "the assets typed"}};

const Range kLastQuarter = {"April to June", QDate(2025, 4, 1), QDate(2025, 6, 30)};
const Range kNextQuarter = {"July to September 2025", QDate(2025, 7, 1), QDate(2025, 9, 30)};
const Range kNextYear = {"the next year", QDate(2025, 7, 1), QDate(2026, 6, 30)};

} // namespace

// Books of one writer's postings in a year and the next: the year is closed by the menu's "Start a
// new accounting period" (answered Yes) and the new period's openings typed on the opening
// balances screen in each of three ways, then the next year's postings written. In both models
// and whatever was typed, every identity holds over the first year and the next, the new period
// opens on the first year's closing figures account by account, every report of the first year
// reads the same after the next year's rows, and each case shows its own figures.
TEST_F(EveryWriterCasesTest, TheNextPeriodOpensOnTheClosingFiguresWhateverIsTyped)
{
    struct Case {
        const char* name;
        std::function<void()> firstYear;
        std::function<void()> nextYear;
        std::function<void()> figures;
        bool spreadIntoTheFirstYear = false; // a row of the next year counts in the first
    };
    qint64 invoiceNumber = 0, chequeNumber = 0;
    ScheduledPayments::Created scheduled;
    LoanWriter::Created lent;
    const auto lineBalance = [&](int index) {
        return Db::scalar(db(), "SELECT Balance FROM CLoanScheduleLines WHERE LineNumber = ?", {lent.lines.value(index)}).toDouble();
    };
    // Income received on the day for the days from first up to, not including, end.
    const auto receivedInAdvance = [&](const QDate& d, double amount, const QDate& first, const QDate& end) {
        row(d, false, "1001.1", amount, "Catering deposit", d,
            {{"Accrued", 1}, {"AccruedFrom", first}, {"AccruedTo", end},
             {"AccruedDaily", AccrualCalc::AmountDaily(amount, AccrualCalc::PeriodDays(first, end))}});
    };
    const Case cases[] = {
        {"a debtor invoice of May paid in July",
         [&] { invoiceNumber = invoice("D", QDate(2025, 5, 1), {{"1001.2", 100, 0.1}}); },
         [&] { pay("D", invoiceNumber, QDate(2025, 7, 10), QDate(2025, 7, 10)); },
         [&] {
             want("debtors (the first year)", asset(kYear, "5004"), accruals ? 110 : 0);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 10110);
             want("debtors (the next quarter)", asset(kNextQuarter, "5004"), 0);
             want("sales (the next quarter)", income(kNextQuarter, "1001.2"), accruals ? 0 : 100);
             want("BAS 1A (the next quarter)", box(kNextQuarter, "1A"), accruals ? 0 : 10);
             want("funds (the next quarter)", field(sheet(kNextQuarter), "ProprietorTotal"), 10100);
         }},
        {"a creditor invoice of May paid in July",
         [&] { invoiceNumber = invoice("C", QDate(2025, 5, 2), {{"3000.2", 200, 0.1}}); },
         [&] { pay("C", invoiceNumber, QDate(2025, 7, 11), QDate(2025, 7, 11)); },
         [&] {
             want("creditors (the first year)", liability(kYear, "6001"), accruals ? 220 : 0);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 9780);
             want("creditors (the next quarter)", liability(kNextQuarter, "6001"), 0);
             want("BAS 1B (the next quarter)", box(kNextQuarter, "1B"), accruals ? 0 : 20);
             want("funds (the next quarter)", field(sheet(kNextQuarter), "ProprietorTotal"), 9800);
         }},
        {"an instalment of July part paid in June through the template payment, posted in July",
         [&] {
             scheduled = schedule("100", 3, QDate(2025, 7, 15), false);
             templatePay(scheduled, scheduled.lines.first(), QDate(2025, 6, 20), QDate(2025, 6, 21), 50);
         },
         [&] { instalment(scheduled.lines.first(), QDate(2025, 7, 15)); },
         [&] {
             // 50 paid in June (held for the July line under accruals), 60 in July.
             want("bank (the first year)", asset(kYear, "5001"), 9950);
             want("prepayments (the first year)", asset(kYear, "5005"), accruals ? 50 : 0);
             for (const Range& r : {kNextQuarter, kNextYear}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("bank" + in, asset(r, "5001"), 9890);
                 want("cashbook" + in, cashbook(r), 9890);
                 want("prepayments" + in, asset(r, "5005"), 0);
                 want("creditors" + in, liability(r, "6001"), accruals ? 220 : 0);
                 want("expense" + in, expense(r, "4008"), accruals ? 300 : 54.55);
             }
         }},
        {"a cheque of June presented in July and a deposit of June never presented",
         [&] {
             chequeNumber = row(QDate(2025, 6, 28), true, "4014", 1100, "Rent for July", QDate(),
                                {{"PaymentType", "Cheque"}, {"PaymentNumber", "103"}});
             row(QDate(2025, 6, 29), false, "1001.2", 2200, "Catering deposit", QDate());
         },
         [&] { want("the Rec cell ticks the cheque", reconcileInCashbook(chequeNumber, QDate(2025, 7, 3))); },
         [&] {
             // The bank's balance was 10,000 on 1 July, the cashbook's 11,100: the statement of the
             // next quarter starts from the bank's, lists the cheque, and closes where the cashbook's
             // balance less the deposit still outstanding does.
             for (const Range& r : {kNextQuarter, kNextYear}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 const CashbookReports::Reconciliation rec = CashbookReports::Reconcile(db(), r.from, r.to);
                 want("cashbook balance" + in, rec.cashbook, 11100);
                 want("payments unpresented" + in, rec.unpresentedPayments, 0);
                 want("receipts unpresented" + in, rec.unpresentedReceipts, 2200);
                 want("presented balance" + in, rec.presentedClosing, 8900);
                 want("statement's balance brought forward" + in, reconciliation(r, "Brought forward"), 10000);
                 want("statement's presented balance" + in, reconciliation(r, "Presented balance"), 8900);
                 want("statement's bank balance" + in, reconciliation(r, "Bank statement balance"), 8900);
             }
             // On the year's last day both were outstanding.
             const CashbookReports::Reconciliation june = CashbookReports::Reconcile(db(), kLastQuarter.from, kLastQuarter.to);
             want("payments unpresented (the last quarter)", june.unpresentedPayments, 1100);
             want("presented balance (the last quarter)", june.presentedClosing, 10000);
         }},
        {"GST collected in May paid to the tax office in July",
         [&] { row(QDate(2025, 5, 15), false, "1001.1", 110, "Sale", QDate(2025, 5, 15)); },
         [&] { row(QDate(2025, 7, 28), true, "6107", 10, "Activity statement", QDate(2025, 7, 28)); },
         [&] {
             want("GST collected (the first year)", liability(kYear, "6101"), 10);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 10100);
             want("funds (the next quarter)", field(sheet(kNextQuarter), "ProprietorTotal"), 10100);
             want("BAS 1A (the next quarter)", box(kNextQuarter, "1A"), 0);
         }},
        {"a loan of January repaid monthly across the year end",
         [&] {
             lent = loan(12000, 6, 12, QDate(2025, 1, 1));
             for (int i = 0; i < 6; ++i)
                 repay(lent.lines[i], dateOf("CLoanScheduleLines", lent.lines[i], "LineNumber"));
         },
         [&] {
             for (int i = 6; i < 9; ++i)
                 repay(lent.lines[i], dateOf("CLoanScheduleLines", lent.lines[i], "LineNumber"));
         },
         [&] {
             // 12,000 at 6 % over twelve months: 1,032.80 a month, 6,089.76 owed after six
             // repayments, 3,067.65 after nine.
             want("loan (the first year)", liability(kYear, "6501"), 6089.76);
             want("loan by the schedule (the first year)", lineBalance(5), 6089.76);
             want("loan (the next quarter)", liability(kNextQuarter, "6501"), 3067.65);
             want("loan by the schedule (the next quarter)", lineBalance(8), 3067.65);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 12000 + 10000 - 9 * 1032.80);
         }},
        {"an asset of January carried at its written-down value",
         [&] { buyAsset(QDate(2025, 1, 1), "5501", 1100, 1000, "20", QDate(2025, 1, 2)); },
         [] {},
         [&] {
             // 1,000 at 20 % prime cost: 181 days to 30 June (99.18), 92 to 30 September (50.41).
             want("written-down value (the first year)", asset(kYear, "5501"), 900.82);
             want("written-down value (1 July 2025)", asset({"1 July 2025", QDate(2025, 7, 1), QDate(2025, 7, 1)}, "5501"),
                  900.27);
             want("written-down value (the next quarter)", asset(kNextQuarter, "5501"), 850.41);
             want("depreciation (the next quarter)", expense(kNextQuarter, "4006"), 50.41);
         }},
        {"a premium of October spread to the end of September",
         [&] { accrued(QDate(2024, 10, 1), "4009", 1200, QDate(2024, 10, 1), QDate(2025, 9, 30), "Insurance", QDate(2024, 10, 2)); },
         [] {},
         [&] {
             // 1,090.91 without GST over 364 days: 273 of them in the first year, 91 in the next.
             want("insurance (the first year)", expense(kYear, "4009"), 818.18);
             want("prepayments (the first year)", asset(kYear, "5005"), 272.73);
             want("insurance (the next quarter)", expense(kNextQuarter, "4009"), 272.73);
             want("prepayments (the next quarter)", asset(kNextQuarter, "5005"), 0);
             want("prepayments (the next year)", asset(kNextYear, "5005"), 0);
         }},
        {"a payment of July spread over May to July",
         [] {},
         [&] { accrued(QDate(2025, 7, 15), "4009", 330, QDate(2025, 5, 1), QDate(2025, 8, 1), "Rent", QDate(2025, 7, 15)); },
         [&] {
             // 330 over 92 days: 61 of them in the first year (218.80 with GST), 31 in the next
             // (111.20).
             want("rent (the first year)", expense(kYear, "4009"), 198.91);
             want("rent (the next quarter)", expense(kNextQuarter, "4009"), 101.09);
             want("prepayments (the next quarter)", asset(kNextQuarter, "5005"), 0);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 9670);
         },
         true},
        {"takings of June banked in July",
         [&] { drawer(QDate(2025, 6, 25), false, "Cash", 100, "1004"); },
         [&] { bank(QDate(2025, 7, 2), 0, 0, 100); },
         [&] {
             want("cash drawer (the first year)", asset(kYear, "5003"), 100);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 10100);
             want("cashbook (the next quarter)", cashbook(kNextQuarter), 10100);
             want("cash drawer (the next quarter)", asset(kNextQuarter, "5003"), 0);
             // The cashbook report lists the takings on the day the banking took them to the bank,
             // and its total line adds up: the opening, less the payments, plus the receipts.
             for (const Range& r : {kYear, kNextQuarter}) {
                 ReportParameters p = dates(r.from, r.to);
                 p.set("Account", "");
                 p.set("Detail", 1);
                 const ReportModel m = CashbookReport().Build(p, db());
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 if (m.sections.isEmpty() || m.sections[0].rows.size() < 2) {
                     want("cashbook report rows" + in, r.from == kYear.from);
                     continue;
                 }
                 const QList<Report::Row>& rows = m.sections[0].rows;
                 const auto cell = [&](int row, int col) { return rows[row].cells.value(col).toDouble(); };
                 const int last = int(rows.size()) - 1;
                 want("cashbook report's total adds up" + in, cell(last, 5), cell(0, 5) - cell(last, 3) + cell(last, 4));
                 want("cashbook report's closing" + in, cell(last, 5), cashbook(r));
                 want("cashbook report's receipts" + in, cell(last, 4), r.from == kYear.from ? 0 : 100);
             }
         }},
        {"PAYG withheld from June's wages paid in July",
         [&] { wages(QDate(2025, 6, 20), 1600, 400, "Wages", QDate(2025, 6, 20)); },
         [&] { row(QDate(2025, 7, 21), true, "6203", 400, "PAYG remitted", QDate(2025, 7, 21)); },
         [&] {
             want("PAYG withheld (the first year)", liability(kYear, "6201"), 400);
             want("PAYG withheld (the next quarter)", liability(kNextQuarter, "6201"), 0);
         }},
        {"super of April to June paid on 28 July",
         [&] {
             for (const QDate& d : {QDate(2025, 4, 15), QDate(2025, 5, 15), QDate(2025, 6, 15)})
                 wages(d, 1000, 0, "Wages", d);
         },
         [&] { row(QDate(2025, 7, 28), true, "6003", 345, "Superannuation", QDate(2025, 7, 28)); },
         [&] {
             // 11.5 % of 1,000 a month.
             want("super owed (the first year)", liability(kYear, "6003"), 345);
             want("super owed (the next quarter)", liability(kNextQuarter, "6003"), 0);
         }},
        {"income received in June for July to September",
         [&] { receivedInAdvance(QDate(2025, 6, 20), 330, QDate(2025, 7, 1), QDate(2025, 10, 1)); },
         [] {},
         [&] {
             want("income (the first year)", income(kYear, "1001.1"), 0);
             want("received in advance (the first year)", liability(kYear, "6002"), 300);
             want("income (the next quarter)", income(kNextQuarter, "1001.1"), 300);
             want("received in advance (the next quarter)", liability(kNextQuarter, "6002"), 0);
         }},
        {"capital contributed and drawings in the first year",
         [&] {
             row(QDate(2024, 8, 1), false, "7002", 5000, "Capital", QDate(2024, 8, 1));
             row(QDate(2025, 3, 1), true, "7003", 1000, "Drawings", QDate(2025, 3, 1));
         },
         [] {},
         [&] {
             const Range firstDay = {"1 July 2025", QDate(2025, 7, 1), QDate(2025, 7, 1)};
             want("funds (the first year)", field(sheet(kYear), "ProprietorTotal"), 14000);
             want("funds (1 July 2025)", field(sheet(firstDay), "ProprietorTotal"), 14000);
             want("bank (1 July 2025)", asset(firstDay, "5001"), 14000);
         }},
        {"the activity statement of the next quarter",
         [&] {
             wages(QDate(2025, 6, 20), 1600, 400, "Wages", QDate(2025, 6, 20));
             buyAsset(QDate(2025, 1, 1), "5501", 1100, 1000, "20", QDate(2025, 1, 2));
         },
         [&] {
             wages(QDate(2025, 8, 20), 800, 200, "Wages", QDate(2025, 8, 20));
             buyAsset(QDate(2025, 8, 5), "5502", 2200, 2000, "20", QDate(2025, 8, 5));
         },
         [&] {
             // The boxes count the quarter's own rows: no opening of PAYG withheld or the assets.
             want("W2 (April to June)", box(kLastQuarter, "W2"), 400);
             want("W2 (the next quarter)", box(kNextQuarter, "W2"), 200);
             want("G10 (the next quarter)", box(kNextQuarter, "G10"), 2200);
             want("W1 (the next quarter)", box(kNextQuarter, "W1"), 1000);
         }},
        {"three periods, the third started with nothing typed",
         [&] { invoiceNumber = invoice("D", QDate(2025, 5, 1), {{"1001.2", 100, 0.1}}); },
         [&] {
             pay("D", invoiceNumber, QDate(2025, 7, 10), QDate(2025, 7, 10));
             row(QDate(2026, 3, 1), false, "1001.2", 220, "Sale", QDate(2026, 3, 1));
             faults << startNextPeriod(Typing::Nothing);
             const Range firstDay = nextPeriodsFirstDay();
             row(QDate(2026, 8, 3), true, "4008", 55, "Supplies", QDate(2026, 8, 3));
             for (const Range& r : {firstDay, Range{"July to September 2026", QDate(2026, 7, 1), QDate(2026, 9, 30)}})
                 faults << check(r);
         },
         [&] {
             const Range third = {"July to September 2026", QDate(2026, 7, 1), QDate(2026, 9, 30)};
             want("bank (the third period)", asset(third, "5001"), 10275);
             want("cashbook (the third period)", cashbook(third), 10275);
             want("funds (the third period)", field(sheet(third), "ProprietorTotal"), 10250);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 10110);
         }},
        {"a period started in January on the opening balances screen",
         [&] {
             row(QDate(2024, 9, 2), false, "1001.1", 1100, "Sale", QDate(2024, 9, 2));
             invoiceNumber = invoice("D", QDate(2024, 12, 1), {{"1001.2", 100, 0.1}});
             // The screen's new period starts on the day it is made, with the accounts' rows of it.
             yearNumber = PeriodService::CreatePeriod(db(), QDate(2025, 1, 1));
             OpeningBalanceSync::Sync(db(), yearNumber, QDate(2025, 1, 1));
             pay("D", invoiceNumber, QDate(2025, 2, 3), QDate(2025, 2, 3));
         },
         [] {},
         [&] {
             const Range firstDay = {"1 January 2025", QDate(2025, 1, 1), QDate(2025, 1, 1)};
             const Range december = {"December 2024", QDate(2024, 12, 1), QDate(2024, 12, 31)};
             const Range quarter = {"January to March", QDate(2025, 1, 1), QDate(2025, 3, 31)};
             for (const Range& r : {firstDay, december, quarter})
                 faults << check(r);
             want("the January period opens on December's closing lines",
                  printedLines(sheet(firstDay), {"AssetDetail", "LiabilityDetail"})
                      == printedLines(sheet(december), {"AssetDetail", "LiabilityDetail"}));
             want("funds (1 January 2025)", field(sheet(firstDay), "ProprietorTotal"), accruals ? 11100 : 11000);
             want("bank (January to March)", asset(quarter, "5001"), 11210);
             want("cashbook (January to March)", cashbook(quarter), 11210);
             want("debtors (January to March)", asset(quarter, "5004"), 0);
         }},
        {"the retained earnings brought forward typed in the next period",
         [&] {
             row(QDate(2025, 5, 6), false, "1001.1", 1100, "Sale", QDate(2025, 5, 6));
             row(QDate(2025, 5, 7), true, "4012", 330, "Supplies", QDate(2025, 5, 7));
         },
         [&] {
             opening("7004", 700);
             row(QDate(2025, 8, 4), false, "1001.1", 220, "Sale", QDate(2025, 8, 4));
         },
         [&] {
             // The year's profit of 700 brought forward: the proprietors' opening is what is left
             // of the closing funds.
             const Range firstDay = nextPeriodsFirstDay();
             want("funds (1 July 2025)", field(sheet(firstDay), "ProprietorTotal"), 10700);
             want("proprietors' opening", proprietorsOpening(), 10000);
             want("retained earnings (1 July 2025)", printed(sheet(firstDay), "ProprietorDetail", "7004").value_or(0), 700);
             want("retained earnings (the next quarter)", printed(sheet(kNextQuarter), "ProprietorDetail", "7004").value_or(0), 900);
             for (const Range& r : {firstDay, kNextQuarter}) {
                 const QString in = QStringLiteral(" (%1)").arg(r.name);
                 want("retained earnings on the trial balance" + in, trial(r, "7004"), -700);
                 want("retained earnings closing in the general ledger" + in, ledgerClosing(r, "7004"), -700);
             }
         }},
        {"year-to-date income and expenses typed in the next period, and a sale in August",
         [] {},
         [&] {
             opening("1001.1", 1000);
             opening("4012", -300);
             row(QDate(2025, 8, 5), false, "1001.1", 550, "Sale", QDate(2025, 8, 6));
         },
         [&] {
             // Figures of the year before the books' own: they count in the next year's profit,
             // and the proprietors' opening is less by it.
             const Range firstDay = nextPeriodsFirstDay();
             want("funds (1 July 2025)", field(sheet(firstDay), "ProprietorTotal"), 10000);
             want("proprietors' opening", proprietorsOpening(), 9300);
             want("retained earnings (1 July 2025)", printed(sheet(firstDay), "ProprietorDetail", "7004").value_or(0), 700);
             want("sales (the next quarter)", income(kNextQuarter, "1001.1"), 1500);
             want("supplies (the next quarter)", expense(kNextQuarter, "4012"), 300);
             want("sales on the trial balance (the next quarter)", trial(kNextQuarter, "1001.1"), -1500);
             want("supplies on the trial balance (the next quarter)", trial(kNextQuarter, "4012"), 300);
             // They count in the quarter that starts the year and in no later one: the quarters
             // add up to the year, and each later quarter's year to date holds them.
             const Range quarters[] = {kNextQuarter, {"October to December 2025", QDate(2025, 10, 1), QDate(2025, 12, 31)},
                                       {"January to March 2026", QDate(2026, 1, 1), QDate(2026, 3, 31)},
                                       {"April to June 2026", QDate(2026, 4, 1), QDate(2026, 6, 30)}};
             double sales = 0, supplies = 0, net = 0;
             for (const Range& q : quarters) {
                 faults << check(q);
                 const ReportModel pl = profit(q);
                 const QString in = QStringLiteral(" (%1)").arg(q.name);
                 sales += printed(pl, "IncomeDetail", "1001.1").value_or(0);
                 supplies += printed(pl, "ExpenseDetail", "4012").value_or(0);
                 net += field(pl, "NetTotals");
                 want("net profit to date" + in, fieldYtd(pl, "NetTotals"), 1200);
             }
             const ReportModel year = profit(kNextYear);
             want("the quarters' sales = the year's", sales, printed(year, "IncomeDetail", "1001.1").value_or(0));
             want("the quarters' supplies = the year's", supplies, printed(year, "ExpenseDetail", "4012").value_or(0));
             want("the quarters' net profit = the year's", net, field(year, "NetTotals"));
             want("net profit (the next year)", field(year, "NetTotals"), 1200);
             want("sales (October to December 2025)", income(quarters[1], "1001.1"), 0);
         }},
        {"openings of the next period dated after its start: the bank above what the books carry, a loan and an income",
         [&] { row(QDate(2025, 5, 6), false, "1001.1", 550, "Sale", QDate(2025, 5, 6)); },
         [&] {
             openingDated("5001", 11550, QDate(2025, 8, 15));
             openingDated("6501", -2000, QDate(2025, 9, 1));
             openingDated("1001.1", 300, QDate(2025, 8, 15));
             row(QDate(2025, 8, 4), false, "1001.1", 220, "Sale", QDate(2025, 8, 4));
         },
         [&] {
             // Each counts from 1 July 2025: the bank and the cashbook alike, the funds balancing.
             const Range firstDay = nextPeriodsFirstDay();
             const Range fromAugust = {"August to September 2025", QDate(2025, 8, 1), QDate(2025, 9, 30)};
             faults << check(fromAugust);
             want("bank (1 July 2025)", asset(firstDay, "5001"), 11550);
             want("cashbook (1 July 2025)", cashbook(firstDay), 11550);
             want("loan (1 July 2025)", liability(firstDay, "6501"), 2000);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 11770);
             want("cashbook (August to September 2025)", cashbook(fromAugust), 11770);
             want("sales (the next quarter)", income(kNextQuarter, "1001.1"), 500);
             want("sales (August to September 2025)", income(fromAugust, "1001.1"), 200);
         }},
        {"a company tax instalment paid in each year",
         [&] {
             row(QDate(2025, 5, 10), true, "4901", 1000, "PAYG company tax instalment", QDate(2025, 5, 10));
             row(QDate(2025, 5, 15), false, "1001.1", 1100, "Sale", QDate(2025, 5, 15));
         },
         [&] { row(QDate(2025, 8, 10), true, "4901", 500, "PAYG company tax instalment", QDate(2025, 8, 10)); },
         [&] {
             // Each year's tax comes off its own profit; nothing is carried on the provision.
             want("funds (1 July 2025)", field(sheet(nextPeriodsFirstDay()), "ProprietorTotal"), 10000);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 9600);
             want("funds (the next quarter)", field(sheet(kNextQuarter), "ProprietorTotal"), 9500);
             want("provision for income tax (the next quarter)", liability(kNextQuarter, "6301"), 0);
             want("the tax on the trial balance (the next quarter)", trial(kNextQuarter, "4901"), 500);
             want("provision on the trial balance (the next quarter)", trial(kNextQuarter, "6301"), 0);
         }},
        {"a range from one period into the next, the bank typed above what the books carry",
         [&] { row(QDate(2025, 5, 6), false, "1001.1", 550, "Sale", QDate(2025, 5, 6)); },
         [&] {
             opening("5001", 10600);
             row(QDate(2025, 8, 5), true, "4012", 110, "Supplies", QDate(2025, 8, 5));
         },
         [&] {
             // A range is read through the openings of the period its start falls in: from the
             // next period's start, the bank typed; from the first period's, the books' own.
             const Range across = {"July 2024 to September 2025", QDate(2024, 7, 1), QDate(2025, 9, 30)};
             faults << check(across);
             want("bank (the next quarter)", asset(kNextQuarter, "5001"), 10490);
             want("bank (July 2024 to September 2025)", asset(across, "5001"), 10440);
             want("cashbook (July 2024 to September 2025)", cashbook(across), 10440);
         }},
    };
    for (const Case& c : cases)
        for (const char* model : kModels)
            for (const auto& [typing, typed] : kTypings) {
                SCOPED_TRACE(std::string(c.name) + ", " + model + ", " + typed);
                freshFile();
                openBooks(model);
                accruals = QString(model).startsWith("Accruals");
                gstRoundingAllowed = true;
                faults.clear();
                c.firstYear();
                const Range lastYear = {"the first year", QDate(2024, 7, 1), QDate(2025, 6, 30)};
                const QString yearStatements = statementsOf(lastYear);
                faults << startNextPeriod(typing);
                c.nextYear();
                for (const Range& r : {lastYear, kLastQuarter, nextPeriodsFirstDay(), kNextQuarter, kNextYear})
                    faults << check(r);
                if (!c.spreadIntoTheFirstYear && statementsOf(lastYear) != yearStatements)
                    faults << QStringLiteral("the first year's statements read otherwise after the next year's rows:\n  %1\n  %2")
                                  .arg(yearStatements, statementsOf(lastYear));
                c.figures();
                EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            }
}

// A row spread over its days, paid and received, in both models: the shares of its days split by
// years, by quarters and day by day add up to its amount without GST to the cent; nothing stays in
// prepayments or income received in advance once the spread ends; the GST of the whole row stands
// from its date to the cent; and the balance sheet of a day reads the same from any start. Two
// rows on one account alike: its part without GST and its GST are each the sum of its rows' own.
TEST_F(EveryWriterCasesTest, ASpreadRowsSharesAddUpToItsAmountGstAndNetToTheCent)
{
    struct Spread {
        double amount;
        int days;
        QDate first;
    };
    using Case = std::vector<Spread>; // the rows of one account
    const QDate may(2025, 5, 1);
    const Case cases[] = {{{1234.56, 365, may}}, {{1000.03, 365, may}}, {{777.77, 365, may}}, {{999.99, 365, may}},
                          {{1606.00, 365, may}}, {{1234.56, 92, may}},  {{1000.03, 92, may}}, {{777.77, 92, may}},
                          {{999.99, 92, may}},   {{1606.00, 92, may}},  {{100.01, 3, QDate(2025, 6, 29)}},
                          // Each row's part without GST rounded on its own: 76,854.04 and GST of
                          // 7,685.41; the two amounts together would give 76,854.05 and 7,685.40.
                          {{0.73, 473, QDate(2025, 3, 1)}, {84538.72, 147, may}}};
    const QDate yearEnd(2025, 6, 30);
    const Range firstYear = {"the first year", QDate(2024, 7, 1), yearEnd};
    const Range years[] = {firstYear, kNextYear};
    const Range quarters[] = {kJanuaryToMarch, kLastQuarter, kNextQuarter,
                              {"October to December 2025", QDate(2025, 10, 1), QDate(2025, 12, 31)},
                              {"January to March 2026", QDate(2026, 1, 1), QDate(2026, 3, 31)},
                              {"April to June 2026", QDate(2026, 4, 1), QDate(2026, 6, 30)}};
    const QDate december(2025, 12, 31);
    const Range decemberFromJanuary = {"1 January to 31 December 2025", QDate(2025, 1, 1), december};
    const Range decemberFromJuly = {"1 July to 31 December 2025", QDate(2025, 7, 1), december};
    for (const Case& c : cases)
        for (const bool payment : {true, false})
            for (const char* model : kModels) {
                QStringList spreads;
                for (const Spread& row : c)
                    spreads << QStringLiteral("%1 over %2 days").arg(row.amount, 0, 'f', 2).arg(row.days);
                const QString what = QStringLiteral("%1, %2, %3").arg(spreads.join(" and "), payment ? "paid" : "received", model);
                SCOPED_TRACE(what.toStdString());
                freshFile();
                openBooks(model);
                accruals = QString(model).startsWith("Accruals");
                gstRoundingAllowed = true;
                faults.clear();
                const QString account = payment ? "4009" : "1001.2";
                const QString deferred = payment ? "5005" : "6002";
                QDate first = c.front().first, end = first;
                double net = 0, gst = 0;
                for (const Spread& row : c) {
                    first = std::min(first, row.first);
                    end = std::max(end, row.first.addDays(row.days));
                    accrued(row.first, account, row.amount, row.first, row.first.addDays(row.days), "Spread", row.first,
                            payment);
                    net += Money::Cents(row.amount / 1.1);
                    gst += Money::Cents(row.amount - Money::Cents(row.amount / 1.1));
                }
                faults << startNextPeriod(Typing::Nothing);
                // The account's part of a range, and what is held back at its end.
                const auto share = [&](const Range& r) { return payment ? expense(r, account) : income(r, account); };
                const auto held = [&](const Range& r) { return payment ? asset(r, deferred) : liability(r, deferred); };
                const auto gstOf = [&](const Range& r) {
                    return payment ? gstPaid(r) : printed(sheet(r), "LiabilityDetail", "6101").value_or(0);
                };

                for (const auto& [split, ranges] : {std::pair{"by years", std::vector<Range>(std::begin(years), std::end(years))},
                                                    std::pair{"by quarters", std::vector<Range>(std::begin(quarters), std::end(quarters))}}) {
                    double sum = 0;
                    for (const Range& r : ranges) {
                        sum += share(r);
                        faults << check(r);
                    }
                    want(QStringLiteral("the shares %1").arg(split), sum, net);
                }
                // Day by day, as runs of consecutive days give them (the days before the spread in
                // one run of their own), in the first year and the next.
                double daily = 0;
                for (const auto& [yearStart, last] : {std::pair{firstYear.from, yearEnd}, std::pair{kNextYear.from, end}}) {
                    QList<QDate> ends;
                    const int before = yearStart < first ? 1 : 0; // the run of the days before the spread
                    if (before) ends << first.addDays(-1);
                    for (QDate d = std::max(yearStart, first); d <= last && d <= kNextYear.to; d = d.addDays(1)) ends << d;
                    CalculateMonthlyAccountTotals(db(), env().UserName(), yearStart, ends, 0);
                    QSqlQuery q = Db::exec(db(), "SELECT Amount FROM temp.TotalsMonths WHERE Account = ? AND Month >= ?",
                                           {account, before});
                    while (q.next()) {
                        want(QStringLiteral("a day's share in whole cents"), wholeCents(q.value(0).toDouble()));
                        daily += q.value(0).toDouble();
                    }
                }
                want("the shares day by day", std::abs(daily), net);
                want("held back at the end of the spread", held(kNextYear), 0);
                want("the GST of the row, in its year", gstOf(firstYear), gst);
                want("the GST of the row, in the next year", gstOf(kNextYear), gst);
                // What is held back on the last day of December: each row's part without GST less
                // its running total to the cent up to that day, from any start.
                double heldInDecember = 0;
                for (const Spread& row : c) {
                    const double spent = std::min<double>(row.first.daysTo(december) + 1, row.days) / row.days;
                    heldInDecember += Money::Cents(row.amount / 1.1) - Money::Cents(row.amount * spent / 1.1);
                }
                want("held back on 31 December from 1 January", held(decemberFromJanuary), heldInDecember);
                want("held back on 31 December from 1 July", held(decemberFromJuly), heldInDecember);
                EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            }
}

namespace {

// Another user taking the data file the moment this connection has committed a write (a second
// computer's save starting between two writes of this one), holding it while the object lives.
class TakenAfterEachCommit {
public:
    explicit TakenAfterEachCommit(QSqlDatabase db) : m_db(db), m_other(db.databaseName(), false)
    {
        sqlite3_wal_hook(Db::handleOf(m_db), &TakenAfterEachCommit::committed, this);
    }
    ~TakenAfterEachCommit()
    {
        sqlite3_wal_autocheckpoint(Db::handleOf(m_db), 1000); // the connection's own hook back
        if (Db::inTransaction(m_other.db())) Db::exec(m_other.db(), "ROLLBACK");
    }
    TakenAfterEachCommit(const TakenAfterEachCommit&) = delete;
    TakenAfterEachCommit& operator=(const TakenAfterEachCommit&) = delete;

private:
    static int committed(void* self, sqlite3*, const char*, int)
    {
        auto* taker = static_cast<TakenAfterEachCommit*>(self);
        if (!Db::inTransaction(taker->m_other.db()))
            sqlite3_exec(Db::handleOf(taker->m_other.db()), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }
    QSqlDatabase m_db;
    OwnConnection m_other;
};

} // namespace

// A row's tick reaches its lines in the row's own save. A split receipt and a banking's "Bank" row
// are ticked in their month's grid of the cashbook as the Rec cell's popup ticks them, and stored
// as the user moves on to another receipt. The lines' write refused, or another user holding the
// data file, refuses the tick with the message: the row and its lines stay unticked, and the cash
// model's activity statement counts none of their sales. Once nothing stands in the way, the next
// move stores the row and its lines ticked. Another user taking the file the moment a write is
// committed finds the row and its lines ticked together, nothing said.
TEST_F(EveryWriterCasesTest, ARowsTickReachesItsLinesInItsOwnSaveOrNotAtAll)
{
    const QDate day(2024, 11, 12), presented(2024, 11, 13);
    struct Written {
        const char* name;
        std::function<qint64()> write;
        int rows;     // the row and the rows beneath it
        double sales; // what the activity statement counts once they are ticked
    };
    const Written kinds[] = {
        {"a split receipt",
         [&] { return split(day, false, "1001", {{"1001.1", 110}, {"1001.2", 55}}, "Catering", QDate()); }, 3, 165},
        {"a banking's Bank row",
         [&] {
             drawer(day, false, "Cash", 55, "1004");
             drawer(day, false, "Cheque", 25, "1004");
             return bankUnpresented(day, 0, 0, 55).bankRow;
         },
         3, 80}};
    // What stands in the way, put there on the program's connection; the step that takes it away.
    struct InTheWay {
        const char* name;
        std::function<std::function<void()>()> put;
        QString refusal; // what the save is refused with; empty: it goes through
    };
    const InTheWay ways[] = {
        {"the lines' write refused",
         [&] {
             Db::exec(db(), "CREATE TEMP TRIGGER LinesKept BEFORE UPDATE OF Reconciled ON BTransactions "
                            "WHEN NEW.ParentNumber <> 0 BEGIN SELECT RAISE(ABORT, 'The lines cannot be ticked.'); END");
             return std::function<void()>([this] { Db::exec(db(), "DROP TRIGGER temp.LinesKept"); });
         },
         "The lines cannot be ticked."},
        {"another user holding the data file",
         [&] {
             auto holder = std::make_shared<OwnConnection>(db().databaseName(), false);
             Db::exec(holder->db(), "BEGIN IMMEDIATE");
             return std::function<void()>([holder] { Db::exec(holder->db(), "ROLLBACK"); });
         },
         QString::fromLatin1(BusyError::Text)},
        {"another user taking the data file as each write is committed",
         [&] {
             auto taker = std::make_shared<TakenAfterEachCommit>(db());
             return std::function<void()>([taker]() mutable { taker.reset(); });
         },
         QString()}};
    for (const Written& kind : kinds)
        for (const InTheWay& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            freshFile();
            openBooks(kModels[0]);
            accruals = false;
            faults.clear();
            prompt.messages.clear();
            const qint64 number = kind.write();
            const qint64 next = row(QDate(2024, 11, 20), false, "1002", 10, "Interest", QDate());
            std::optional<NoWait> noWait(std::in_place, db());
            const bool stored = reconcileInCashbook(number, presented, true, [&](DataFlexGridCore& grid) {
                std::function<void()> takeAway = way.put();
                grid.Find(QStringLiteral("Number = %1").arg(next)); // the user moves on
                if (way.refusal.isEmpty()) {
                    want("nothing said", prompt.messages.isEmpty());
                    want("the row and its lines ticked together", ticked(number, true) == kind.rows);
                    takeAway();
                    return true;
                }
                want("the tick refused with the message",
                     prompt.messages.size() == 1 && prompt.messages.last().text == way.refusal);
                want("the row and its lines left unticked", ticked(number, false) == kind.rows);
                takeAway();
                want("the activity statement's sales, refused", box(kSecondQuarter, "G1"), 0);
                // With nothing in the way, the next move stores the row as the user left it.
                grid.Find(QStringLiteral("Number = %1").arg(next));
                want("nothing more said", prompt.messages.size() == 1);
                want("the row and its lines ticked", ticked(number, true) == kind.rows);
                return true;
            });
            noWait.reset();
            want("the Rec cell opened and the row stored", stored);
            want("the activity statement's sales, ticked", box(kSecondQuarter, "G1"), kind.sales);
            faults << check(kSecondQuarter);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
}
