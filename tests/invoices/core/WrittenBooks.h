#pragma once

#include "WrittenRows.h"

#include "accounts/BookReports.h"
#include "cashbook/CashbookReports.h"
#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceStore.h"
#include "ledger/FinancialStatements.h"
#include "ledger/InvoiceFreight.h"
#include "ledger/LedgerCharts.h"
#include "ledger/LedgerSheets.h"
#include "ledger/StatementTotals.h"
#include "ledger/TaxFormReports.h"
#include "platform/Counters.h"
#include "platform/Money.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <cmath>
#include <optional>

// The figures of the reports the books are judged by.
namespace BookFigures {

// A range of dates the reports are asked for.
struct Range {
    const char* name;
    QDate from;
    QDate to;
};

inline ReportParameters dates(const QDate& from, const QDate& to)
{
    ReportParameters p;
    p.set("StartDate", from.toString("dd/MM/yyyy"));
    p.set("EndDate", to.toString("dd/MM/yyyy"));
    p.set("ShowYTD", true);
    p.set("Detail", 9);
    return p;
}

inline double field(const ReportModel& m, const QString& id)
{
    const Report::Field* f = m.field(id);
    if (!f)
        return 0;
    return f->value.typeId() == QMetaType::QVariantList ? f->value.toList().value(0).toDouble() : f->value.toDouble();
}
inline double fieldYtd(const ReportModel& m, const QString& id)
{
    const Report::Field* f = m.field(id);
    return f && f->value.typeId() == QMetaType::QVariantList ? f->value.toList().value(1).toDouble() : 0;
}

// The amount printed on a statement's line whose label starts with the code.
inline std::optional<double> printed(const ReportModel& m, const QString& section, const QString& code)
{
    if (const Report::Section* s = m.section(section))
        for (const Report::Row& r : s->rows)
            if (r.style == Report::Style::Detail
                && r.cells.value(0).toString().trimmed().remove(QChar(0x00A0)).startsWith(code + " "))
                return r.cells.value(1).toDouble();
    return std::nullopt;
}

inline const QStringList kAdjustmentKinds = {"Depreciation and asset sales", "Accruals and prepayments", "Unpaid invoice lines",
                                      "PAYG withheld and superannuation owed", "Period adjustments"};

// The adjustment lines of a trial balance or general ledger, by account code (the first word of
// its caption; the missing account's line by the empty code) and text, debit positive; each
// account's lines are checked to add up to the totals they show.
inline QHash<QString, QHash<QString, double>> adjustmentLines(const ReportModel& m, bool ledger, QStringList* faults)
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

} // namespace BookFigures

// Books written the way the program writes them (see WrittenRows), with invoices through the
// invoice store with lines as the line grid stores them and their payments through the payment
// posting.
class WrittenBooks : public WrittenRows {
protected:
    // An invoice of the ledger with lines of (account, amount without GST, GST rate) on date.
    qint64 invoice(const QString& letter, const QDate& date, const QList<std::tuple<QString, double, double>>& lines)
    {
        const qint64 number = InvoiceStore::AddInvoice(db(), InvoiceLedger::Parse(letter), QString(), date, env().UserName(), now());
        Db::exec(db(), QStringLiteral("UPDATE %1 SET [Date] = ? WHERE [Number] = ?").arg(InvoiceStore::InvoiceTable(InvoiceLedger::Parse(letter))),
                 {vb::SqlDate(date), number});
        for (const auto& [account, price, rate] : lines) {
            const qint64 n = Counters::Next(env().Connection(), InvoiceStore::LineCounter(InvoiceLedger::Parse(letter)));
            const double total = std::round(price * (1 + rate) * 100.0) / 100.0;
            Db::exec(db(),
                     QStringLiteral("INSERT INTO %1 (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                                    "Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) VALUES (?, ?, ?, ?, ?, ?, 1, ?, "
                                    "?, ?, ?, ?)")
                         .arg(InvoiceStore::LineTable(InvoiceLedger::Parse(letter))),
                     {n, number, vb::SqlDate(date), vb::SqlDate(date), "Goods", account, price, rate, price * rate, total,
                      total});
        }
        return number;
    }
    // Pays the invoice (the whole of it with what is due of its freight, or the lines given) to the
    // bank; reconciled when presented is valid. Returns the parent row.
    qint64 pay(const QString& letter, qint64 number, const QDate& date, const QDate& presented,
               const QList<qint64>& onlyLines = {})
    {
        double amount = 0;
        QStringList keys;
        for (const auto& l : InvoicePayment::ReadLines(db(), InvoiceLedger::Parse(letter), number))
            if (onlyLines.isEmpty() || onlyLines.contains(l.LineNumber)) {
                amount += l.StillDue;
                keys << QStringLiteral("%1:").arg(l.LineNumber);
            }
        if (onlyLines.isEmpty())
            amount += InvoicePayment::FreightDue(db(), InvoiceLedger::Parse(letter), number);
        return payAmount(letter, number, amount, date, presented, onlyLines.isEmpty() ? 1 : 0, keys);
    }
    // A payment of amount through the payment posting: the whole invoice (option 1) or the
    // entries of the keys (option 0; "Freight" the freight's); reconciled when presented is valid.
    qint64 payAmount(const QString& letter, qint64 number, double amount, const QDate& date, const QDate& presented,
                     int option, const QStringList& keys = {})
    {
        InvoicePayment::Request r;
        r.ledger = InvoiceLedger::Parse(letter);
        r.invoiceNumber = number;
        r.invoiceText = QString::number(number);
        r.amountText = QString::number(amount, 'f', 2);
        r.dateText = date.toString("dd/MM/yyyy");
        r.type = paymentType;
        r.details = "Client";
        r.account = "5001";
        r.option = option;
        r.tickedKeys = keys;
        const auto result = InvoicePayment::Post(db(), r, 0, env().UserName(), now());
        EXPECT_EQ(result.outcome, InvoicePayment::Outcome::Posted) << result.text.toStdString();
        if (presented.isValid())
            Db::exec(db(), "UPDATE BTransactions SET Reconciled = 1, ReconciledDate = ? WHERE [Number] = ? OR ParentNumber = ?",
                     {vb::SqlDate(presented), result.parent, result.parent});
        return result.parent;
    }
    // How pay() pays: "EFT" unless a test pays otherwise (in cash at the desk, say).
    QString paymentType = QStringLiteral("EFT");
    qint64 lineOf(const QString& letter, qint64 invoice, int index)
    {
        return InvoicePayment::ReadLines(db(), InvoiceLedger::Parse(letter), invoice).value(index).LineNumber;
    }
    // The books of one year: sales and purchases with and without GST, a split, a wages group
    // with its PAYG remitted later, an insurance premium accrued over twelve months, an
    // unpresented cheque and deposit, debtor invoices unpaid, half paid and paid, a creditor
    // invoice half paid, an invoice payment reversed, an asset of an earlier year carried at its
    // written-down value, and an asset bought and sold in the year.
    void writeYear(const QString& model)
    {
        openYear(model);
        // The earlier year's computer, 1,000 ex GST at 20 % prime cost: 800 written down, carried
        // in the funds.
        opening("7002", 800);
        buyAsset(QDate(2023, 7, 1), "5504", 1100, 1000, "20", QDate(2023, 7, 2));

        const QDate q1(2024, 7, 5);
        row(q1, false, "1001.1", 11000, "Catering", q1.addDays(1));
        row(QDate(2024, 7, 20), false, "1002", 500, "GST-free sale", QDate(2024, 7, 21));
        row(QDate(2024, 8, 1), true, "3000.1", 3300, "Flour", QDate(2024, 8, 5));
        row(QDate(2024, 8, 31), true, "4004", 20, "Bank fees", QDate(2024, 8, 31));
        split(QDate(2024, 8, 10), true, "4003", {{"4003.1", 220}, {"4003.2", 110}}, "Fuel and service",
              QDate(2024, 8, 12));
        // A row returned: reversed in full.
        const qint64 supplies = row(QDate(2024, 9, 10), true, "4012", 165, "Paper", QDate(2024, 9, 11));
        reverse(supplies, true, QDate(2024, 9, 12), QDate(2024, 9, 13));

        wages(QDate(2024, 11, 15), 1600, 400, "Wages J Smith", QDate(2024, 11, 15));
        row(QDate(2025, 1, 21), true, "6203", 400, "PAYG remitted", QDate(2025, 1, 22));

        accrued(QDate(2024, 10, 1), "4009", 1200, QDate(2024, 10, 1), QDate(2025, 9, 30), "Shop insurance",
                QDate(2024, 10, 2));

        // Invoices of 110 each: unpaid, half paid, paid; a fourth paid then its payment reversed.
        const double gst = 0.1;
        invoice("D", QDate(2024, 9, 2), {{"1001.2", 100, gst}});
        const qint64 half = invoice("D", QDate(2024, 9, 3), {{"1001.2", 50, gst}, {"1001.2", 50, gst}});
        pay("D", half, QDate(2024, 9, 20), QDate(2024, 9, 21), {lineOf("D", half, 0)});
        const qint64 paid = invoice("D", QDate(2024, 9, 4), {{"1001.2", 100, gst}});
        pay("D", paid, QDate(2024, 9, 25), QDate(2024, 9, 26));
        const qint64 undone = invoice("D", QDate(2025, 2, 3), {{"1001.2", 100, gst}});
        const qint64 payment = pay("D", undone, QDate(2025, 2, 10), QDate(2025, 2, 11));
        reverse(payment, false, QDate(2025, 2, 14), QDate(2025, 2, 15));
        const qint64 bill = invoice("C", QDate(2024, 10, 7), {{"3000.2", 200, gst}, {"3000.2", 200, gst}});
        pay("C", bill, QDate(2024, 10, 30), QDate(2024, 10, 31), {lineOf("C", bill, 0)});

        // An asset of the year: bought with GST and sold with GST.
        const qint64 asset = buyAsset(QDate(2024, 7, 1), "5503", 1100, 1000, "20", QDate(2024, 7, 2));
        sellAsset(asset, QDate(2025, 1, 1), 1100, QDate(2025, 1, 2));

        // At the year end: a cheque and a deposit the bank has not presented.
        row(QDate(2025, 6, 28), true, "4014", 1100, "Rent for July", QDate(), {{"PaymentType", "Cheque"},
                                                                               {"PaymentNumber", "103"}});
        row(QDate(2025, 6, 29), false, "1001.2", 2200, "Catering deposit", QDate());
    }

    // Every invariant that does not hold on the books, as text naming it and its figures; with
    // taxForms, also the activity statements' (e).
    QStringList check(const BookFigures::Range& r, bool taxForms = true)
    {
        using namespace BookFigures;
        QStringList faults;
        auto expect = [&](const QString& what, double a, double b) {
            if (std::abs(Money::Cents(a) - Money::Cents(b)) >= 0.005)
                faults << QStringLiteral("%1 (%2): %3 <> %4").arg(what, r.name).arg(a, 0, 'f', 2).arg(b, 0, 'f', 2);
        };
        const ReportParameters p = dates(r.from, r.to);
        const ReportModel pl = ProfitLossReport().Build(p, db());
        const ReportModel bs = BalanceSheetReport().Build(p, db());
        // The year the reports count from: the active period's (a second period once one is started).
        const QString yearStart = vb::SqlDate(StatementTotals::YearStart(db(), r.from));
        // a. The balance sheet balances as printed.
        const double funds = field(bs, "ProprietorTotal");
        expect("a. assets - liabilities = funds", field(bs, "AssetTotal") - field(bs, "LiabilityTotal"), funds);
        // b. The year's profit to the end date is the change in the funds since the openings.
        // The openings are those of the period the range starts in (the latest to start on or
        // before its first day).
        const double openingFunds = Db::scalar(db(),
                                               "SELECT TOTAL(b.OpeningAmount) FROM BOpeningBalances AS b JOIN BAccounts "
                                               "AS a ON a.Account = b.Account WHERE a.ReportRole = 'P' AND b.[Period] = (SELECT [Number] "
                                               "FROM UPeriods WHERE date(PeriodStart) <= ? ORDER BY date(PeriodStart) DESC, "
                                               "[Number] DESC LIMIT 1)",
                                               {vb::SqlDate(r.from)})
                                        .toDouble();
        // What the owners put in or took out in the year is no profit.
        const double owners = Db::scalar(db(),
                                         "SELECT TOTAL(t.Amount * t.AmountMultiplier) FROM BTransactions AS t JOIN BAccounts "
                                         "AS a ON a.Account = t.Account WHERE a.ReportRole = 'P' AND t.HasChildren = 0 "
                                         "AND t.[Date] >= ? AND t.[Date] <= ?",
                                         {yearStart, vb::SqlDate(r.to)})
                                  .toDouble();
        // c. The bank on the balance sheet is the cashbook's.
        const CashbookReports::Reconciliation reconciled = CashbookReports::Reconcile(db(), r.from, r.to);
        expect("c. cash at bank = cashbook", printed(bs, "AssetDetail", "5001").value_or(0), reconciled.cashbook);
        // c. The bank reconciliation: what the bank presented by the end date is the cashbook's
        // balance with the payments it has not presented added and the receipts taken off, and the
        // printed statement's presented balance is the bank statement balance it closes on.
        expect("c. presented balance = cashbook + unpresented payments - unpresented receipts", reconciled.presentedClosing,
               reconciled.cashbook + reconciled.unpresentedPayments - reconciled.unpresentedReceipts);
        {
            const ReportModel statement = CashbookReports::BankReconciliation(p, db());
            std::optional<double> presented, bankBalance;
            if (!statement.isEmpty())
                for (const Report::Row& row : statement.sections.first().rows) {
                    const QString label = row.cells.value(2).toString();
                    if (label == "Presented balance")
                        presented = row.cells.value(5).toDouble();
                    else if (label == "Bank statement balance")
                        bankBalance = row.cells.value(5).toDouble();
                }
            if (presented || bankBalance)
                expect("c. statement's presented balance = its bank statement balance", presented.value_or(0),
                       bankBalance.value_or(0));
        }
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
        // b. (continued) The profit and loss statement's net profit is before the income tax,
        // which stands below its lines (report role B) and comes off the funds: as the trial
        // balance carries it, debit positive.
        double incomeTax = 0;
        for (const StatementTotals::Account& a : totals.accounts)
            if (a.reportRole == "B" && !a.code.contains(" - "))
                incomeTax += trial.value(a.code);
        expect("b. net profit to date less the income tax = change in funds", fieldYtd(pl, "NetTotals") - incomeTax,
               funds - openingFunds - owners);
        for (const StatementTotals::Account& a : totals.accounts) {
            if (a.code.contains(" - ") || a.specialRole.compare("RetainedEarnings", Qt::CaseInsensitive) == 0
                || a.reportRole == "N")
                continue;
            const bool sheet = a.reportRole == "A" || a.reportRole == "L";
            const double figure = sheet ? a.amount : -a.ytd;
            expect("d. trial balance of " + a.code, trial.value(a.code), figure);
        }
        // d. The retained earnings on the balance sheet are what the trial balance carries on
        // them (brought forward) with the year's profit its profit-and-loss lines add up to.
        for (const StatementTotals::Account& a : totals.accounts)
            if (a.specialRole.compare("RetainedEarnings", Qt::CaseInsensitive) == 0) {
                double retained = -trial.value(a.code);
                for (const StatementTotals::Account& l : totals.accounts)
                    if (QStringList{"I", "C", "E", "B"}.contains(l.reportRole))
                        retained -= trial.value(l.code);
                expect("d. retained earnings = trial balance's own line and profit-and-loss lines",
                       printed(bs, "ProprietorDetail", a.code).value_or(0), retained);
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
        // withheld and not yet remitted by the end date (in this period or an earlier one) is the
        // PAYG liability.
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
                                               "AND t.[Date] <= ?",
                                               {vb::SqlDate(r.to)})
                                        .toDouble();
            const double remitted = Db::scalar(db(),
                                               "SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE "
                                               "Account = '6203' AND HasChildren = 0 AND [Date] <= ?",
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
    QStringList checkTaxForms(const BookFigures::Range& r, const ReportModel& sheetAtEnd)
    {
        using namespace BookFigures;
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
        const QDate yearStart = StatementTotals::YearStart(db(), r.from);
        // At the start of a period, what it opens with (typed, or carried from the period before):
        // a run of the period to the day before it starts.
        auto opening = [&] {
            const StatementTotals::Totals t = StatementTotals::Calculate(db(), env().UserName(), yearStart,
                                                                         yearStart.addDays(-1), false);
            double own[4] = {0, 0, 0, 0};
            for (const StatementTotals::Account& a : t.accounts)
                for (int i = 0; i < 4; ++i)
                    if (a.code == QStringLiteral("610%1").arg(i + 1))
                        own[i] = a.amount;
            // The liabilities as the balance sheet prints them (turned round).
            return Gst{-(own[0] + own[2]), own[1] + own[3]};
        };
        const Gst before = r.from == yearStart
                               ? opening()
                               : gstOn(BalanceSheetReport().Build(dates(yearStart, r.from.addDays(-1)), db()));
        // The GST of the cashbook's rows on receipt (R) or payment (P) accounts in the range, by
        // their date or, presented, by the day the bank presented them; a payment's GST prepaid
        // (ExtraTax) with it.
        auto rowsGst = [&](const char* side, bool presented) {
            const QString when = presented ? "t.Reconciled <> 0 AND t.ReconciledDate" : "t.[Date]";
            return Db::scalar(db(),
                              QStringLiteral("SELECT TOTAL(t.Amount * t.AmountMultiplier * c.Rate / (1 + c.Rate) + CASE WHEN "
                                             "t.Payment <> 0 THEN t.AmountMultiplier * COALESCE(t.ExtraTax, 0) ELSE 0 END) FROM "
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
        // The activity statement works out the GST of each account from the account's total (a
        // total divided by 11), the statements from each row: with gstRoundingAllowed, each account
        // carrying GST in the range may put them a cent apart.
        const double allowed = gstRoundingAllowed ? 0.01 * gstAccounts(r) + 0.0001 : 0;
        auto within = [&](const QString& what, double a, double b) {
            if (std::abs(Money::Cents(a) - Money::Cents(b)) >= 0.005 + allowed)
                faults << QStringLiteral("%1 (%2): %3 <> %4").arg(what, r.name).arg(a, 0, 'f', 2).arg(b, 0, 'f', 2);
        };
        within("e. 1A = GST collected", boxes.value("1A"), collected);
        within("e. 1B = GST paid", boxes.value("1B"), paid);
        // Sales: the rows on income accounts and the proceeds of assets sold, counted as the BAS
        // counts them; under accruals the invoices' lines and freight in place of their payments (a
        // credited line's refund among them, and a reversal allocated to a line whose payment was
        // since removed).
        const QString invoicePayment = "%1.ReferenceCode IN ('DINV', 'CINV', 'DINVLINE', 'CINVLINE', 'CINVREV')";
        double sales = Db::scalar(db(),
                                  QStringLiteral("SELECT TOTAL(t.Amount * t.AmountMultiplier) FROM BTransactions AS t "
                                                 "JOIN BAccounts AS a ON a.Account = t.Account WHERE t.HasChildren = 0 "
                                                 "AND a.TaxCode <> 'NT' AND (a.ReportRole = 'I' OR a.SpecialRole = "
                                                 "'SaleOfAsset') AND %1 >= ? AND %1 <= ? AND %2")
                                      .arg(cash ? "t.Reconciled <> 0 AND t.ReconciledDate" : "t.[Date]",
                                           cash ? QStringLiteral("1")
                                                : QStringLiteral("COALESCE(NOT (%1), 1) AND NOT (COALESCE(t.ReferenceCode, '') = 'REV' "
                                                                 "AND t.ReferenceNumber IN (SELECT x.[Number] FROM "
                                                                 "BTransactions AS x WHERE %2)) AND t.[Number] NOT IN "
                                                                 "(SELECT TransactionNumber FROM DInvoicePayments UNION "
                                                                 "SELECT TransactionNumber FROM CInvoicePayments)")
                                                      .arg(invoicePayment.arg("t"), invoicePayment.arg("x"))),
                                  {vb::SqlDate(r.from), vb::SqlDate(r.to)})
                           .toDouble();
        if (!cash)
            sales += Db::scalar(db(), QStringLiteral("SELECT TOTAL(x.TotalDue) FROM %1 AS x WHERE x.[Date] >= ? AND x.[Date] <= ?")
                                          .arg(InvoiceFreight::Lines(InvoiceLedger::Ledger::Debtors)),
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

    // Whether 1A and 1B may differ from the statements' GST by a cent per account carrying GST.
    bool gstRoundingAllowed = false;
    // The accounts with a GST rate that rows or invoice lines of the range are on.
    int gstAccounts(const BookFigures::Range& r)
    {
        const QVariantList range = {vb::SqlDate(r.from), vb::SqlDate(r.to)};
        QString sql = QStringLiteral("SELECT COUNT(DISTINCT x.Account) FROM (SELECT Account FROM BTransactions "
                                     "WHERE HasChildren = 0 AND ([Date] BETWEEN ? AND ? OR ReconciledDate BETWEEN ? AND ?)");
        QVariantList values = range + range;
        for (const char* letter : {"D", "C"}) {
            sql += QStringLiteral(" UNION ALL SELECT x.Account FROM %1 AS x WHERE x.[Date] BETWEEN ? AND ?")
                       .arg(InvoiceFreight::Lines(InvoiceLedger::Parse(letter)));
            values += range;
        }
        sql += QStringLiteral(") AS x JOIN BAccounts AS a ON a.Account = x.Account JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
                              "WHERE c.Rate <> 0");
        return Db::scalar(db(), sql, values).toInt();
    }

    // The adjustment lines of the last range checked, by account and kind.
    QHash<QString, QHash<QString, double>> lastAdjustments;


    // ---- Operations drawn at random -------------------------------------------------------------

    QRandomGenerator rng;
    int linesRemoved = 0; // single lines of invoice payments removed
    // A day from after to the year end.
    QDate day(const QDate& after = QDate())
    {
        QDate from = after.isValid() ? after : operationsFrom;
        if (earliestOperation.isValid() && from < earliestOperation)
            from = earliestOperation;
        const qint64 span = from.daysTo(operationsTo);
        return from.addDays(span <= 0 ? 0 : rng.bounded(int(span) + 1));
    }
    // The year the operations fall in, and the first day before which none is written (none
    // when invalid: a day after an earlier date may fall before the year).
    QDate operationsFrom = QDate(2024, 7, 1), operationsTo = QDate(2025, 6, 30), earliestOperation;
    double money(int most) { return double(rng.bounded(100, most * 100)) / 100.0; }
    // The day the bank presents a row of d: one in five not yet.
    QDate presentedDay(const QDate& d) { return rng.bounded(5) == 0 ? QDate() : d.addDays(rng.bounded(4)); }
    // One of the numbers the statement selects; 0 for none.
    qint64 pick(const QString& sql)
    {
        QList<qint64> found;
        QSqlQuery q = Db::exec(db(), sql);
        while (q.next())
            found << q.value(0).toLongLong();
        return found.isEmpty() ? 0 : found.at(rng.bounded(int(found.size())));
    }
    QDate dateOf(const QString& table, qint64 number, const QString& key = "Number")
    {
        return vb::DateFromSql(Db::scalar(db(), QStringLiteral("SELECT [Date] FROM %1 WHERE [%2] = ?").arg(table, key), {number}));
    }

    static constexpr int kCashbookOperations = 12;
    // One operation of the cashbook and the invoices, by kind: a row, a split, a wages group, a
    // reversal, an invoice, its payment and the reversal of a payment, an accrual, an asset bought
    // and sold, a single line of an invoice payment removed, and a top row removed.
    void cashbookOperation(int kind)
    {
        const QStringList payments = {"3000.1", "4002", "4004", "4012", "4014", "4018", "4016", "7003"};
        const QStringList receipts = {"1001.1", "1002", "1004", "2002", "7002"};
        if (kind == 0) {
            const bool payment = rng.bounded(2) == 0;
            const QString account = payment ? payments.at(rng.bounded(int(payments.size())))
                                            : receipts.at(rng.bounded(int(receipts.size())));
            const QDate d = day();
            row(d, payment, account, money(2000), "Row", presentedDay(d));
        } else if (kind == 1) {
            const QDate d = day();
            split(d, true, "4003", {{"4003.1", money(300)}, {"4003.2", money(300)}}, "Split", presentedDay(d));
        } else if (kind == 2) {
            const QDate d = day();
            wages(d, money(2000), double(rng.bounded(0, 400)), "Wages", presentedDay(d));
        } else if (kind == 3) {
            const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 "
                                  "AND t.ReferenceCode IS NULL AND t.Depreciation = 0 AND t.Accrued = 0 AND NOT EXISTS "
                                  "(SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = 'REV' "
                                  "AND r.ReferenceNumber = t.[Number])");
            if (n != 0) {
                const QDate d = day(dateOf("BTransactions", n));
                reverse(n, Db::scalar(db(), "SELECT Payment FROM BTransactions WHERE [Number] = ?", {n}).toInt() != 0,
                        d, presentedDay(d));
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
            // Templates' lines are paid through the template payment.
            const qint64 n = pick(QStringLiteral("SELECT DISTINCT InvoiceNumber FROM %1InvoiceLines WHERE StillDue > 0 "
                                                 "AND COALESCE(TemplateNumber, 0) = 0")
                                      .arg(letter));
            if (n != 0) {
                const QDate d = day(dateOf(letter + "Invoices", n));
                const bool oneLine = rng.bounded(2) == 0;
                qint64 line = 0;
                for (const auto& l : InvoicePayment::ReadLines(db(), InvoiceLedger::Parse(letter), n))
                    if (l.StillDue > 0 && line == 0)
                        line = l.LineNumber;
                pay(letter, n, d, presentedDay(d), oneLine ? QList<qint64>{line} : QList<qint64>{});
            }
        } else if (kind == 6) {
            const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 "
                                  "AND t.ReferenceCode IN ('DINV', 'CINV') AND NOT EXISTS (SELECT 1 FROM BTransactions "
                                  "AS r WHERE r.ReferenceCode = 'REV' AND r.ReferenceNumber = t.[Number])");
            if (n != 0) {
                // Reversed the day it was made.
                const QDate d = dateOf("BTransactions", n);
                reverse(n, Db::scalar(db(), "SELECT Payment FROM BTransactions WHERE [Number] = ?", {n}).toInt() != 0,
                        d, presentedDay(d));
            }
        } else if (kind == 7) {
            const QDate d = day();
            const QDate first = d.addDays(rng.bounded(-60, 60));
            accrued(d, rng.bounded(2) == 0 ? "4009" : "4016", money(3000), first,
                    first.addDays(30 + rng.bounded(400)), "Accrued", presentedDay(d));
        } else if (kind == 8) {
            const QDate d = day();
            const double cost = double(rng.bounded(200, 5000));
            buyAsset(d, "5501", cost * 1.1, cost, QString::number(rng.bounded(5, 40)),
                     presentedDay(d));
        } else if (kind == 9) {
            const qint64 n = pick("SELECT d.[Number] FROM BDepreciation AS d WHERE d.SellDate IS NULL AND EXISTS "
                                  "(SELECT 1 FROM BTransactions AS p WHERE p.DepreciationNumber = d.[Number] "
                                  "AND p.Depreciation <> 0 AND p.Payment <> 0)");
            if (n != 0) {
                const QDate d = day(dateOf("BDepreciation", n).addDays(1));
                // Proceeds whose GST is whole cents.
                sellAsset(n, d, rng.bounded(1, 2700) * 1.1, presentedDay(d));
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
                const QString due = QStringLiteral("SELECT TOTAL(x.StillDue) FROM %1 AS x").arg(InvoiceFreight::Lines(InvoiceLedger::Parse(letter)));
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
};
