#pragma once

#include "WrittenBooks.h"
#include "accounts/AccountSaveRules.h"

#include "bankimport/BankStatementStore.h"
#include "bankimport/BankUpload.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/CashbookSaveHandler.h"
#include "cashbook/PopupCells.h"
#include "controls/DataFlexGridCore.h"
#include "documents/LoanPayments.h"
#include "documents/LoanWriter.h"
#include "invoices/InvoiceHeaderRules.h"
#include "invoices/InvoiceLineCredit.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/LedgerReports.h"
#include "invoices/ScheduledPayments.h"
#include "invoices/TemplatePayment.h"
#include "ledger/InvoiceFreight.h"
#include "ledger/TotalsCarry.h"
#include "medical/Banking.h"
#include "medical/BillPosting.h"
#include "medical/BillRules.h"
#include "medical/CashDrawerRules.h"
#include "medical/Timesheets.h"
#include "menu/CashbookReport.h"
#include "platform/Counters.h"
#include "platform/Recordset.h"

#include <QHash>
#include <QSet>

// How the user types a new period's openings on the opening balances screen: only the bank's;
// every balance-sheet account's closing figure (the proprietors' opening as the closing funds less
// what is typed for capital and drawings); or the bank and the other assets, the liabilities and
// the funds left blank; or nothing.
enum class Typing { OnlyTheBank, EveryClosing, TheAssets, Nothing };

// The two accounting models.
inline constexpr const char* kModels[] = {"Cash Accounting", "Accruals Accounting"};

// Books written by every writer that posts money, on top of the rows, invoices and payments of
// WrittenBooks: loans through the loan wizard's writer and their repayments through the schedule's
// posting, scheduled payments through the wizard's writer with their instalments posted by the
// schedule or paid through the template payment, the cash drawer's rows through the drawer grid's
// rules and the day's takings banked, patient bills posted to invoices, and bank statement lines
// classified on the worksheet and uploaded. The clock is the test's (now()).
class EveryWriterBooks : public WrittenBooks {
protected:
    void SetUp() override
    {
        WrittenBooks::SetUp();
        services.clock = [this] { return clock; };
    }

    // The year from 1 July 2024 in the model, with the lender, the supplier and the patient the
    // writers name.
    void openBooks(const QString& model)
    {
        // The file is thrown away: nothing needs to reach the disk before the test ends.
        Db::exec(db(), "PRAGMA synchronous = OFF");
        openYear(model);
        sheets.clear();
        for (const auto& [code, name] : {std::pair{"BANK01", "Big Bank"}, std::pair{"SUPP01", "Landlord"},
                                         std::pair{"SMITH", "Smith"}})
            Db::exec(db(), "INSERT OR IGNORE INTO BClients ([Number], [Name]) VALUES (?, ?)", {code, name});
    }

    // Marks a row and the rows beneath it presented by the bank on the day, as the reconciliation
    // screen ticks them.
    void present(qint64 number, const QDate& day)
    {
        if (day.isValid())
            Db::exec(db(), "UPDATE BTransactions SET Reconciled = 1, ReconciledDate = ? WHERE [Number] = ? OR ParentNumber = ?",
                     {vb::SqlDate(day), number, number});
    }
    int count(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values).toInt(); }

    // ---- Loans ----------------------------------------------------------------------------------

    LoanWriter::Request loanRequest(double principal, double ratePercent, int count, const QDate& first,
                                    double residual = 0)
    {
        LoanWriter::Request r;
        r.name = QStringLiteral("Loan %1").arg(++loans);
        r.lender = "BANK01";
        r.loanType = "Commercial Mortgage";
        r.paymentType = "Direct Debit";
        r.principal = QString::number(principal, 'f', 2);
        r.residual = QString::number(residual, 'f', 2);
        r.rate = QString::number(ratePercent);
        r.startDate = first.toString("dd/MM/yyyy");
        r.number = QString::number(count);
        r.frequency = "1";
        r.unit = 2; // months
        r.paymentTime = "arrears";
        return r;
    }
    // A loan drawn on its first repayment's day, presented then.
    LoanWriter::Created loan(double principal, double ratePercent, int count, const QDate& first, double residual = 0)
    {
        clock = QDateTime(first, QTime(9, 0));
        const LoanWriter::Created c
            = LoanWriter::Create(db(), loanRequest(principal, ratePercent, count, first, residual), env().UserName(), clock);
        present(c.receipt, first);
        return c;
    }
    // A repayment line posted on its day as the start-up posts it; presented on the day given.
    qint64 repay(qint64 line, const QDate& presented)
    {
        const QDate day = vb::DateFromSql(Db::scalar(db(), "SELECT [Date] FROM CLoanScheduleLines WHERE LineNumber = ?", {line}));
        clock = QDateTime(day, QTime(9, 0));
        const qint64 parent = LoanPayments::PayLoanScheduleLine(db(), line, env().UserName(), clock);
        present(parent, presented);
        return parent;
    }

    // ---- Scheduled payments and templates -------------------------------------------------------

    // count monthly instalments of amount (before GST) on the account from first, written on first.
    ScheduledPayments::Created schedule(const QString& amount, int count, const QDate& first, bool prepay,
                                        const QString& account = "4008")
    {
        ScheduledPayments::Schedule s;
        s.name = QStringLiteral("Schedule %1").arg(++schedules);
        s.supplier = "SUPP01";
        s.account = account;
        s.paymentType = "Cheque";
        s.startDate = first.toString("dd/MM/yyyy");
        s.number = QString::number(count);
        s.amount = amount;
        s.frequency = "1";
        s.unit = 2;
        s.prepay = prepay;
        clock = QDateTime(first, QTime(9, 0));
        return ScheduledPayments::Create(db(), s, first);
    }
    // An instalment posted on its day as the start-up posts it.
    qint64 instalment(qint64 line, const QDate& presented)
    {
        const QDate day = vb::DateFromSql(Db::scalar(db(), "SELECT [Date] FROM CInvoiceLines WHERE LineNumber = ?", {line}));
        clock = QDateTime(day, QTime(9, 0));
        const qint64 row = ScheduledPayments::PayInvoiceScheduleLine(db(), line, env().UserName(), clock);
        present(row, presented);
        return row;
    }
    // One line of a template paid through the template payment on the day: in full, or the
    // amount given.
    qint64 templatePay(const ScheduledPayments::Created& c, qint64 line, const QDate& day, const QDate& presented,
                       std::optional<double> amount = std::nullopt)
    {
        const QList<TemplatePayment::Line> lines = TemplatePayment::ReadLines(db(), InvoiceLedger::Ledger::Creditors, c.templateNumber);
        double due = 0;
        for (const TemplatePayment::Line& l : lines)
            if (l.LineNumber == line)
                due = amount.value_or(l.StillDue);
        TemplatePayment::Request r;
        r.ledger = InvoiceLedger::Ledger::Creditors;
        r.templateNumber = c.templateNumber;
        r.templateName = "Schedule";
        r.invoiceNumber = c.invoice;
        r.amountText = QString::number(due, 'f', 2);
        r.dateText = day.toString("dd/MM/yyyy");
        r.type = "EFT";
        r.details = "Landlord (Schedule template";
        r.account = TemplatePayment::ChangeOption(db(), InvoiceLedger::Ledger::Creditors, 0, lines).account;
        r.option = 0;
        r.tickedKeys = {QStringLiteral("%1:").arg(line)};
        clock = QDateTime(day, QTime(9, 0));
        const InvoicePayment::Result result = TemplatePayment::Post(db(), r, env().UserName(), clock);
        EXPECT_EQ(result.outcome, InvoicePayment::Outcome::Posted) << result.text.toStdString();
        present(result.parent, presented);
        return result.parent;
    }

    // ---- Part payments and line credits ---------------------------------------------------------

    // One line of an invoice paid in part (amount, to the bank) on the day; the payment's row.
    qint64 payPart(const QString& letter, qint64 invoiceNumber, qint64 line, double amount, const QDate& day,
                   const QDate& presented)
    {
        return payAmount(letter, invoiceNumber, amount, day, presented, 0, {QStringLiteral("%1:").arg(line)});
    }
    // The whole of what may still be credited on a line credited on the day, as the credit
    // dialog posts it; the refund row it writes (0 for none), presented the next day.
    qint64 creditLine(const QString& letter, qint64 line, const QDate& day)
    {
        const InvoiceLineRules::CreditOffer offer = InvoiceLineRules::CreditCheck(db(), InvoiceLedger::Parse(letter), line);
        EXPECT_TRUE(offer.ok) << offer.text.toStdString();
        clock = QDateTime(day, QTime(10, 0));
        // The lines written here are of one item each.
        EXPECT_EQ(InvoiceLineCredit::Post(db(), InvoiceLedger::Parse(letter), line, "1", QString::number(offer.MaxAmount, 'f', 2), clock),
                  InvoiceLineCredit::Outcome::Posted);
        const qint64 refund = Db::scalar(db(), "SELECT MAX([Number]) FROM BTransactions WHERE ReferenceCode = 'CINVREV' "
                                               "AND ReferenceNumber = ?", {line}).toLongLong();
        present(refund, day.addDays(1));
        return refund;
    }

    // ---- The cash drawer and its banking --------------------------------------------------------

    qint64 sheetOf(const QDate& day)
    {
        if (!sheets.contains(day))
            sheets.insert(day, Timesheets::CreateTimesheet(db(), day));
        return sheets.value(day);
    }
    // A drawer row of the day typed into the drawer grid and stored by its rules.
    qint64 drawer(const QDate& day, bool payment, const QString& type, double amount, const QString& account)
    {
        sheetOf(day);
        Recordset rs;
        const CashbookRecord::Statement s = CashDrawerRules::DayQuery(payment, day);
        rs.Open(db(), s.sql, s.values);
        rs.AddNew();
        const QMap<int, QVariant> defaults = CashDrawerRules::NewRowDefaults(day);
        const QList<ColumnDef> columns = CashDrawerRules::Columns();
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            rs.setValue(columns[it.key()].Field, it.value());
        rs.setValue("Details", "Desk");
        rs.setValue("PaymentType", type);
        rs.setValue("Account", account);
        rs.setValue("Amount", amount);
        const CashDrawerRules::RowCheck check = CashDrawerRules::CheckRow(db(), rs, payment);
        EXPECT_EQ(check.column, -1) << check.message.toStdString();
        if (check.column >= 0)
            return 0;
        clock = QDateTime(day, QTime(12, 0));
        CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), clock);
        return rs.Value("Number").toLongLong();
    }
    // The day's takings banked as the banking view hands them over: every listed line ticked (or
    // none), the cash to bank as typed; the bank row presented the next day.
    Banking::Result bank(const QDate& day, double openingCash, double pettyCash, double bankedCash, bool tick = true,
                         qint64 sheet = 0)
    {
        const Banking::Result result = bankUnpresented(day, openingCash, pettyCash, bankedCash, tick, sheet);
        if (result.ok && result.bankRow != 0)
            present(result.bankRow, day.addDays(1));
        return result;
    }
    // The same banking, its bank row not yet presented by the bank; from the sheet given, or the
    // day's first.
    Banking::Result bankUnpresented(const QDate& day, double openingCash, double pettyCash, double bankedCash, bool tick = true,
                                    qint64 sheet = 0)
    {
        Banking::Request r;
        r.day = day;
        r.sheet = sheet ? sheet : sheetOf(day);
        r.openingCash = openingCash;
        r.pettyCash = pettyCash;
        r.bankedCash = bankedCash;
        for (const Banking::Line& l : Banking::Consolidate(db(), day, openingCash, pettyCash).Lines)
            r.lines.append({l.Number, tick});
        clock = QDateTime(day, QTime(17, 30));
        return Banking::Bank(db(), r, env().UserName(), clock);
    }

    // ---- Patient bills --------------------------------------------------------------------------

    // A patient's invoice paid whole at the desk on the day, in cash or by cheque: the drawer's
    // until banked.
    qint64 payInCash(qint64 invoiceNumber, const QDate& day, const QString& type = QStringLiteral("Cash"))
    {
        paymentType = type;
        const qint64 parent = pay("D", invoiceNumber, day, QDate());
        paymentType = QStringLiteral("EFT");
        return parent;
    }

    // A bill of the day's sheet for the patient with one line of fee on the account, billed to the
    // patient's own account.
    qint64 bill(const QDate& day, double fee, const QString& account = "1004")
    {
        const qint64 number = Counters::Next(env().Connection(), "bill");
        Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, ?, 1, 0, 'SMITH')",
                 {number, sheetOf(day)});
        Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, BillCode, Fee, Total, Account) "
                       "VALUES (?, ?, '23', 'PP - Account', ?, ?, ?)",
                 {number, Counters::Next(env().Connection(), "BillLine"), fee, fee, account});
        return number;
    }
    // The bill posted for its day at the given moment (the next morning, say); its invoice.
    qint64 postBill(qint64 number, const QDate& day, const QDateTime& at)
    {
        clock = at;
        const BillPosting::Result r = BillPosting::Post(db(), number, 0, day);
        EXPECT_TRUE(r.Ok) << r.Error.toStdString();
        return r.InvoiceNumber;
    }

    // ---- Invoice freight ------------------------------------------------------------------------

    // The freight typed into the invoice's freight box and the box left: its tax worked out at the
    // "SalesTaxRate" setting, both stored as the header's save stores them (to the cent).
    void freight(const QString& letter, qint64 invoiceNumber, double amount)
    {
        const InvoiceHeaderRules::Freight f =
            InvoiceHeaderRules::FreightOnLeave(QString::number(amount, 'f', 2), env().GetSetting("SalesTaxRate"));
        Db::exec(db(), QStringLiteral("UPDATE %1 SET Freight = ?, FreightTax = ? WHERE [Number] = ?").arg(InvoiceStore::InvoiceTable(InvoiceLedger::Parse(letter))),
                 {Money::Cents(vb::ToNumber(f.freight)), Money::Cents(vb::ToNumber(f.tax)), invoiceNumber});
    }
    // An invoice of the ledger on date with lines of (account, amount without GST, GST rate) and
    // freight of the amount without GST.
    qint64 invoiceWithFreight(const QString& letter, const QDate& date, const QList<std::tuple<QString, double, double>>& lines,
                              double freightAmount)
    {
        const qint64 n = invoice(letter, date, lines);
        freight(letter, n, freightAmount);
        return n;
    }

    // ---- Bank statements ------------------------------------------------------------------------

    struct StatementLine {
        QDate date;
        bool payment;
        double amount;
        QString description;
        QString account;
    };
    // A worksheet of the lines, each classified to its account and ticked on the worksheet, then
    // uploaded; a line like a row of the cashbook is answered as a duplicate (skipped) when
    // skipDuplicates. Answers how many lines were asked about.
    int upload(const QList<StatementLine>& lines, bool skipDuplicates = true)
    {
        BankStatementStore store(db());
        const qint64 statement = store.AddStatement("statement.csv", clock);
        for (const StatementLine& l : lines) {
            BankStatementStore::Line line;
            line.StatementNumber = statement;
            line.Date = l.date;
            line.Payment = l.payment;
            line.PaymentType = "EFT";
            line.Description = l.description;
            line.Amount = l.amount;
            store.AddLine(line);
            Db::exec(db(), "UPDATE XBankStatementLines SET Account = ?, WillImport = 1 WHERE [Number] = ?",
                     {l.account, line.Number});
        }
        int asked = 0;
        BankUpload::Upload(db(), statement, env().UserName(), [&](const BankUpload::Line&, const QList<BankUpload::SimilarRow>&) {
            ++asked;
            return skipDuplicates;
        });
        return asked;
    }

    // ---- Invoice lines entered on the invoice screen, bills of every billing code ----------------

    // An invoice of the ledger on date with lines of (account, price) entered as the invoice
    // screen's grid enters them: a new line starts at the "SalesTaxRate" setting and takes the GST
    // rate of the account typed into it.
    qint64 enteredInvoice(const QString& letter, const QDate& date, const QList<std::pair<QString, double>>& lines)
    {
        const double starting = env().GetSetting("SalesTaxRate").toDouble();
        QList<std::tuple<QString, double, double>> rated;
        for (const auto& [account, price] : lines) {
            const InvoiceLineRules::Figures fresh{1, 0, starting, 0, 0, 0};
            const InvoiceLineRules::Figures f
                = InvoiceLineRules::AfterAccountChange(db(), QString(), account, fresh, starting).value_or(fresh);
            rated.append({account, price, f.Tax});
        }
        return invoice(letter, date, rated);
    }
    // A line of (account, price, GST rate typed) added to an invoice on the invoice screen's grid
    // and saved as the grid saves it; why it was refused (nothing stored), empty when stored.
    QString typedLine(const QString& letter, qint64 invoiceNumber, const QString& account, double price, double rate)
    {
        const InvoiceLedger::Ledger ledger = InvoiceLedger::Parse(letter);
        Recordset rs;
        rs.Open(db(), InvoiceStore::LinesSql(ledger), {invoiceNumber});
        InvoiceLineRules::LineSave save;
        save.NewLine();
        rs.AddNew();
        const InvoiceLineRules::Figures f = *InvoiceLineRules::Recalculate(InvoiceLineRules::RateCol, {1, price, rate, 0, 0, 0});
        rs.setValue("Date", Db::scalar(db(), QStringLiteral("SELECT [Date] FROM %1 WHERE [Number] = ?")
                                                 .arg(InvoiceStore::InvoiceTable(ledger)), {invoiceNumber}));
        rs.setValue("Description", "Goods");
        rs.setValue("Account", account);
        rs.setValue("Quantity", f.Quantity);
        rs.setValue("Price", f.Price);
        rs.setValue("Tax", f.Tax);
        rs.setValue("TaxAmount", f.TaxAmount);
        rs.setValue("TotalDue", f.TotalDue);
        rs.setValue("StillDue", f.StillDue);
        const QString refused = save.BeforeUpdate(db(), ledger, rs, invoiceNumber);
        if (!refused.isEmpty()) {
            rs.CancelUpdate();
            return refused;
        }
        rs.Update();
        save.AfterUpdate(db(), ledger, rs, env().UserName(), clock);
        return {};
    }
    // The account given another tax code on the chart of accounts, as its grid stores the row:
    // the save rules run (their questions answered by the default button), their writes made, then
    // the row written. Whether it was stored.
    bool recoded(const QString& account, const QString& code)
    {
        Recordset rs;
        rs.Open(db(), "SELECT * FROM BAccounts WHERE Account = ?", {account});
        if (rs.isEOF()) return false;
        rs.setValue("TaxCode", code);
        AccountSaveRules::Edited row;
        row.Account = rs.Value("Account").toString();
        row.ParentAccount = rs.Value("ParentAccount").toString();
        row.Description = rs.Value("Description");
        row.StartRange = rs.Value("StartRange");
        row.EndRange = rs.Value("EndRange");
        row.TaxCode = rs.Value("TaxCode");
        row.Fixed = rs.Value("Fixed").toBool();
        const AccountSaveRules::Outcome o = AccountSaveRules::Check(db(), row, rs.Value("Level").toInt(), std::nullopt);
        if (o.Response != 0) {
            rs.CancelUpdate();
            return false;
        }
        AccountSaveRules::Write(db(), o);
        rs.Update();
        return true;
    }
    // A bill of the day's sheet for the patient with a line of each billing code (fee 50: Medicare
    // 35, gap 15, veterans' 45), the fees GST-free (on 1002).
    qint64 codedBill(const QDate& day, const QStringList& codes)
    {
        // Medicare and veterans' affairs are billed as clients of their own.
        for (const auto& [setting, code, name] : {std::tuple{"MedicareClient", "MEDI", "Medicare"},
                                                  std::tuple{"RepatClient", "DVA", "Veterans' affairs"}}) {
            Db::exec(db(), "INSERT OR IGNORE INTO BClients ([Number], [Name]) VALUES (?, ?)", {code, name});
            env().SaveSetting(setting, code);
        }
        const qint64 number = Counters::Next(env().Connection(), "bill");
        Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, ?, 1, 0, 'SMITH')",
                 {number, sheetOf(day)});
        for (const QString& code : codes) {
            BillRules::Line l;
            l.Fee = 50, l.Medicare = 35, l.Gap = 15, l.Repat = 45;
            BillRules::SetBillLineTotal(l, code);
            Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, BillCode, Fee, Medicare, Gap, Repat, Total, "
                           "Account) VALUES (?, ?, '23', ?, 50, 35, 15, 45, ?, '1002')",
                     {number, Counters::Next(env().Connection(), "BillLine"), code, l.Total});
        }
        return number;
    }
    // What the bills and the invoice lines leave that no writer should: a bill naming an invoice
    // that does not exist, a debtor invoice of the Medicare or veterans' client without lines, and
    // an invoice line on an account without GST that charges GST. As text.
    QStringList billAndRateFaults()
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT [Number], InvoiceNumber FROM MBills WHERE COALESCE(InvoiceNumber, 0) <> 0 "
                                     "AND NOT EXISTS (SELECT 1 FROM DInvoices AS i WHERE i.[Number] = MBills.InvoiceNumber)");
        while (q.next())
            out << QStringLiteral("bill %1 keeps invoice %2, which does not exist").arg(q.value(0).toLongLong()).arg(q.value(1).toLongLong());
        const int empty = count("SELECT COUNT(*) FROM DInvoices AS i WHERE i.Client IN (SELECT Value FROM USettings WHERE "
                                "Name IN ('MedicareClient', 'RepatClient')) AND NOT EXISTS (SELECT 1 FROM DInvoiceLines AS l "
                                "WHERE l.InvoiceNumber = i.[Number])");
        if (empty != 0) out << QStringLiteral("%1 bulk-bill invoices without lines").arg(empty);
        for (const char* letter : {"D", "C"}) {
            QSqlQuery l = Db::exec(db(), QStringLiteral("SELECT l.LineNumber, l.Account, l.Tax FROM %1InvoiceLines AS l JOIN "
                                                        "BAccounts AS a ON a.Account = l.Account LEFT JOIN UTaxCodes AS c ON "
                                                        "c.Code = a.TaxCode WHERE COALESCE(c.Rate, 0) = 0 AND COALESCE(l.Tax, 0) <> 0")
                                             .arg(letter));
            while (l.next())
                out << QStringLiteral("%1 line %2 on %3 charges GST at %4").arg(letter).arg(l.value(0).toLongLong())
                           .arg(l.value(1).toString()).arg(l.value(2).toDouble());
        }
        return out;
    }

    // ---- Undoing in the cashbook ----------------------------------------------------------------

    // The month of the top row numbered number opened in a cashbook grid of the row's kind, as the
    // cashbook window opens it: act wires the grid's handlers, fills it and does its part, given the
    // row's kind and month; the grid then lets go of the rows. Answers what act answers.
    template <typename Act>
    bool inMonthGrid(qint64 number, Act act)
    {
        const bool payment = count("SELECT Payment <> 0 FROM BTransactions WHERE [Number] = ?", {number}) != 0;
        const QDate month = vb::DateFromSql(Db::scalar(db(), "SELECT SortDate FROM BTransactions WHERE [Number] = ?", {number}));
        const auto q = CashbookRecord::MonthQuery(payment, month);
        Recordset rs;
        rs.Open(db(), q.sql, q.values);
        DataFlexGridCore grid;
        grid.setRecordset(&rs);
        const QList<ColumnDef> columns = CashbookRowRules::Columns(payment);
        grid.setCols(int(columns.size()));
        for (int i = 0; i < columns.size(); ++i)
            grid.setColumns(i, columns[i]);
        const bool done = act(grid, payment, month);
        // The handlers act wired may name what it held: none of them runs as the grid lets go.
        grid.events() = {};
        grid.setRecordset(nullptr);
        return done;
    }

    // Deletes a top row as the cashbook window's Delete does: the row found in its month's grid and
    // removed through the save handler (the checks before, the lines, the asset sale and the audit
    // row after, in one transaction with the removal). True when it went; a refused removal leaves
    // everything.
    bool deleteInCashbook(qint64 number)
    {
        const QString user = env().UserName();
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) SELECT ?, 1 WHERE NOT EXISTS (SELECT 1 FROM UUsers "
                       "WHERE Username = ?)", {user, user});
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1 WHERE Username = ?", {user});
        return inMonthGrid(number, [&](DataFlexGridCore& grid, bool payment, const QDate&) {
            CashbookSaveHandler save;
            grid.events().BeforeDelete = [&](bool& cancel) { cancel = save.BeforeDelete(db(), payment, grid); };
            grid.events().AfterDelete = [&] { save.AfterDelete(db(), payment, user, &grid); };
            grid.Populate();
            return grid.Find(QStringLiteral("Number = %1").arg(number)) && save.RemoveRow(db(), [&] { grid.Delete(); })
                   && count("SELECT COUNT(*) FROM BTransactions WHERE [Number] = ?", {number}) == 0;
        });
    }

    // A top row ticked as presented by the bank on the day (unticked when tick is false) as the
    // cashbook's Rec cell ticks it: the row found in its month's grid, its Rec cell opened (false
    // when it does not open), the reconciliation popup's tick and date written into the row, and the
    // row stored through the row rules and the save handler, the tick passed down to its lines. store,
    // when given, stores the row in place of the grid's Commit (the user moving on, say) and answers
    // as Commit does.
    bool reconcileInCashbook(qint64 number, const QDate& day, bool tick = true,
                             const std::function<bool(DataFlexGridCore&)>& store = {})
    {
        return inMonthGrid(number, [&](DataFlexGridCore& grid, bool payment, const QDate& month) {
            CashbookRowRules::Context ctx;
            ctx.db = db();
            ctx.payment = payment;
            ctx.year = month.year();
            ctx.month = month.month();
            ctx.now = clock;
            CashbookSaveHandler save;
            grid.events().BeforeUpdate = [&](Recordset& row, int& response) { response = CashbookRowRules::CheckRow(ctx, row).response; };
            grid.events().StoreRow = [](Recordset& row, const std::function<void()>& store) { CashbookSave::StoreRow(0, row, store); };
            grid.events().AfterUpdate = [&](Recordset& row) { save.AfterUpdate(db(), payment, grid, row, env().UserName(), false); };
            grid.events().RowChange = [&] { save.RowChange(grid); };
            grid.Populate();
            const int rec = CashbookRowRules::Column(payment, "Reconciled");
            if (!grid.Find(QStringLiteral("Number = %1").arg(number))
                || !CashbookRowRules::CellOpens(ctx, rec + 1, grid.Recordset()->Value("ReferenceCode"), true))
                return false;
            const QVariant date = tick ? QVariant(vb::FormatDate(day, "dd/mm/yyyy")) : QVariant();
            for (const PopupCells::Cell& cell : PopupCells::ReconChange(!payment, tick, date))
                grid.setColumnValue(cell.Column, cell.Value);
            return store ? store(grid) : grid.Commit();
        });
    }

    // What undoing may never leave in the file, as text: an invoice line (or an invoice's freight)
    // owing more than its total less its credits (and the refund of a credit, which the line owes
    // again when the payment it gave back is reversed: the line is never given back more than was
    // paid on it), or an allocation of a reversal whose reversed payment is gone (the reversal then
    // gives back what nothing paid).
    QStringList undoFaults()
    {
        QStringList out;
        for (const char* letter : {"D", "C"}) {
            const InvoiceLedger::Ledger ledger = InvoiceLedger::Parse(QLatin1String(letter));
            // A line of less than nothing (a discount) owes in the other direction.
            const QString owing = QStringLiteral(
                "SELECT '%1' || CASE WHEN o.LineNumber < 0 THEN ' freight of invoice ' || -o.LineNumber ELSE ' line ' || "
                "o.LineNumber END, o.Owed, o.StillDue FROM (SELECT l.LineNumber, l.TotalDue + (SELECT TOTAL(c.TotalDue) FROM "
                "%1InvoiceLines AS c WHERE c.CreditedLineNumber = l.LineNumber AND c.Credit <> 0) - (SELECT TOTAL(p.Amount) "
                "FROM %1InvoicePayments AS p JOIN BTransactions AS t ON t.[Number] = p.TransactionNumber WHERE "
                "p.InvoiceLineNumber = l.LineNumber AND t.ReferenceCode LIKE '%INVREV') AS Owed, l.StillDue FROM "
                "%1InvoiceLines AS l WHERE COALESCE(l.Credit, 0) = 0 UNION ALL SELECT f.LineNumber, f.TotalDue, f.StillDue "
                "FROM (%2) AS f) AS o WHERE (CASE WHEN o.Owed < 0 THEN -1 ELSE 1 END) * (o.StillDue - o.Owed) >= 0.005 "
                "ORDER BY o.LineNumber").arg(QLatin1String(letter), InvoiceFreight::FreightLines(ledger));
            QSqlQuery q = Db::exec(db(), owing);
            int found = 0;
            while (q.next())
                if (++found <= 5)
                    out << QStringLiteral("%1 owes %2, more than its total less its credits and refunds %3")
                               .arg(q.value(0).toString())
                               .arg(q.value(2).toDouble(), 0, 'f', 2)
                               .arg(q.value(1).toDouble(), 0, 'f', 2);
            if (found > 5) out << QStringLiteral("%1 more %2 lines owe more than that").arg(found - 5).arg(QLatin1String(letter));
            QSqlQuery r = Db::exec(db(), QStringLiteral("SELECT p.InvoiceLineNumber, p.Amount, r.[Number], r.ReferenceNumber "
                                                        "FROM %1InvoicePayments AS p JOIN BTransactions AS r ON r.[Number] = "
                                                        "p.TransactionNumber WHERE r.ReferenceCode = 'REV' AND NOT EXISTS "
                                                        "(SELECT 1 FROM BTransactions AS t WHERE t.[Number] = r.ReferenceNumber) "
                                                        "ORDER BY p.TransactionNumber")
                                             .arg(QLatin1String(letter)));
            int kept = 0;
            while (r.next())
                if (++kept <= 5)
                    out << QStringLiteral("%1 line %2 keeps %3 of reversal %4, whose payment %5 is gone")
                               .arg(QLatin1String(letter))
                               .arg(r.value(0).toLongLong())
                               .arg(r.value(1).toDouble(), 0, 'f', 2)
                               .arg(r.value(2).toLongLong())
                               .arg(r.value(3).toLongLong());
            if (kept > 5) out << QStringLiteral("%1 more %2 allocations of reversals outlive their payments").arg(kept - 5).arg(QLatin1String(letter));
        }
        return out;
    }


    // ---- A new period and its openings ----------------------------------------------------------

    // The lines of a statement's sections by account code, as printed, to the cent.
    static QMap<QString, double> printedLines(const ReportModel& m, const QStringList& sections)
    {
        QMap<QString, double> out;
        for (const QString& name : sections)
            if (const Report::Section* s = m.section(name))
                for (const Report::Row& r : s->rows)
                    if (r.style == Report::Style::Detail) {
                        const QString code = r.cells.value(0).toString().trimmed().remove(QChar(0x00A0)).section(' ', 0, 0);
                        if (!code.isEmpty() && Money::Cents(r.cells.value(1).toDouble()) != 0)
                            out[code] = Money::Cents(out.value(code) + r.cells.value(1).toDouble());
                    }
        return out;
    }
    // The statements, the trial balance and the cashbook report (in full detail) of a range as
    // printed, line by line, as text (to compare a range's reports read at two moments).
    QString statementsOf(const BookFigures::Range& r)
    {
        const ReportParameters p = BookFigures::dates(r.from, r.to);
        ReportParameters cashbook = p;
        cashbook.set("Account", "");
        cashbook.set("Detail", 1);
        return text(printedLines(BalanceSheetReport().Build(p, db()), {"AssetDetail", "LiabilityDetail", "ProprietorDetail"}))
               + " | "
               + text(printedLines(ProfitLossReport().Build(p, db()), {"IncomeDetail", "CostDetail", "ExpenseDetail"}))
               + "\n  trial balance:\n" + rowsOf(BookReports::TrialBalanceSummary().Build(p, db()))
               + "\n  cashbook report:\n" + rowsOf(CashbookReport().Build(cashbook, db()));
    }
    // Every row of a report's sections, a line a row, its cells as printed (figures to the cent).
    static QString rowsOf(const ReportModel& m)
    {
        QStringList out;
        for (const Report::Section& s : m.sections)
            for (const Report::Row& row : s.rows) {
                QStringList cells;
                for (const QVariant& v : row.cells)
                    cells << (v.typeId() == QMetaType::Double ? QString::number(Money::Cents(v.toDouble()), 'f', 2) : v.toString());
                out << "    " + cells.join(" | ");
            }
        return out.join("\n");
    }
    static QString text(const QMap<QString, double>& lines)
    {
        QStringList out;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            out << QStringLiteral("%1 %2").arg(it.key()).arg(it.value(), 0, 'f', 2);
        return out.join(", ");
    }
    // Every account's opening in the general ledger of the range, debit positive, to the cent
    // (accounts that open at nil left out).
    QMap<QString, double> ledgerOpenings(const BookFigures::Range& r)
    {
        ReportParameters p = BookFigures::dates(r.from, r.to);
        p.set("Account", "");
        const ReportModel gl = BookReports::GeneralLedger().Build(p, db());
        QMap<QString, double> out;
        QString code;
        if (const Report::Section* s = gl.section("Detail"))
            for (const Report::Row& row : s->rows) {
                if (row.style == Report::Style::Caption)
                    code = row.cells.value(0).toString().section(' ', 0, 0);
                else if (row.cells.value(2).toString() == "Opening balance") {
                    const double v = Money::Cents(row.cells.value(3).toDouble() - row.cells.value(4).toDouble());
                    if (v != 0)
                        out.insert(code, v);
                }
            }
        return out;
    }

    // The menu's "Start a new accounting period" answered Yes, and the new period's openings typed
    // on the opening balances screen from the balance sheet of the old period's last day, printed
    // before. What does not hold
    // of the new period's opening: the general ledger opens every asset and liability at its
    // closing figure, and the funds at the closing funds.
    QStringList startNextPeriod(Typing typing)
    {
        QStringList out;
        // The closing balance sheet printed first, on the period's last day.
        const QDate lastDay = PeriodService::PeriodToFollow(db())->PeriodEnd;
        const ReportModel closing = BalanceSheetReport().Build(BookFigures::dates(lastDay, lastDay), db());
        prompt.answers = {MsgBox::Yes};
        if (PeriodService::StartNewPeriod(db(), clock.date()) != PeriodService::Outcome::Started)
            return {"the new period not started"};
        yearNumber = PeriodService::ReportActivePeriod(db())->Number;
        const QMap<QString, double> assets = printedLines(closing, {"AssetDetail"});
        const QMap<QString, double> liabilities = printedLines(closing, {"LiabilityDetail"});
        const double closingFunds = Money::Cents(BookFigures::field(closing, "ProprietorTotal"));
        for (auto it = assets.cbegin(); it != assets.cend(); ++it)
            if (typing == Typing::EveryClosing || typing == Typing::TheAssets || (typing == Typing::OnlyTheBank && it.key() == "5001"))
                opening(it.key(), it.value());
        if (typing == Typing::EveryClosing) {
            // A liability is typed as the opening balances screen asks: what is owed with a minus sign.
            for (auto it = liabilities.cbegin(); it != liabilities.cend(); ++it)
                opening(it.key(), -it.value());
            const QMap<QString, double> funds = printedLines(closing, {"ProprietorDetail"});
            double others = 0;
            for (const QString& code : {QStringLiteral("7002"), QStringLiteral("7003")})
                if (funds.contains(code)) {
                    opening(code, funds.value(code));
                    others += funds.value(code);
                }
            opening("7001", closingFunds - others);
        }
        QMap<QString, double> closingDebits = assets;
        for (auto it = liabilities.cbegin(); it != liabilities.cend(); ++it)
            closingDebits.insert(it.key(), -it.value());
        QMap<QString, double> openingDebits = ledgerOpenings(nextPeriodsFirstDay());
        double openingFunds = 0;
        for (auto it = openingDebits.begin(); it != openingDebits.end();)
            if (it.key().startsWith('7')) {
                openingFunds -= it.value();
                it = openingDebits.erase(it);
            } else {
                ++it;
            }
        if (openingDebits != closingDebits)
            out << QStringLiteral("the first day's openings are not the last day's closing:\n  opening %1\n  closing %2")
                       .arg(text(openingDebits), text(closingDebits));
        if (std::abs(Money::Cents(openingFunds) - closingFunds) >= 0.005)
            out << QStringLiteral("opening funds %1, closing funds %2").arg(openingFunds, 0, 'f', 2).arg(closingFunds, 0, 'f', 2);
        return out;
    }
    // The first day of the active period, as a range.
    BookFigures::Range nextPeriodsFirstDay()
    {
        const QDate first = PeriodService::ReportActivePeriod(db())->PeriodStart;
        return {"the new period's first day", first, first};
    }

    // ---- Three years of every writer ------------------------------------------------------------

    // Three years from 1 July 2024, each a period of its own, written by the program's writers in
    // the model, the third active (kThirdYear): sales and purchases; a van bought outright (an
    // asset of no role); a wages group whose PAYG withheld and superannuation are paid in the next
    // year; on one expense account and one income account several spread rows reaching past each
    // year end, each to a day of its own; a computer of an earlier year (its written-down value
    // typed into the funds) sold in the second year, an asset bought on the first day and one in
    // the second year (their written-down values carried); invoices paid in the year after theirs,
    // in part, or ahead of their date; invoices with freight in both ledgers, a freight paid in the
    // year after its invoice's, one ahead of its invoice's date and one unpaid over a year end; a
    // debtor's line credited after part payment (its payment refunded) and a creditor's line
    // credited unpaid, each in its own year and in the year after its line's; an instalment with
    // its GST prepaid across a year end; patients' bills paid in cash at the desk, the drawer's
    // takings and a payout banked in the year, takings and a bill left over each year end, a bill
    // paid in cash still in the drawer at the first year end, and a cheque or card slip taken into
    // the drawer and a payout from it still unbanked at each year end: at the first banked in the
    // next year, at the second never (the card slip left unticked at the banking, the payout written
    // on the last day's sheet after it).
    void writeThreeYears(const QString& model)
    {
        openBooks(model);
        // The computer of an earlier year, 1,000 ex GST at 20 % prime cost: 800 written down.
        opening("7002", 800);
        const qint64 computer = buyAsset(QDate(2023, 7, 1), "5504", 1100, 1000, "20", QDate(2023, 7, 2));

        // The first year.
        buyAsset(QDate(2024, 7, 1), "5503", 1100, 1000, "20", QDate(2024, 7, 2));
        row(QDate(2024, 7, 5), false, "1001.1", 11000, "Catering", QDate(2024, 7, 6));
        row(QDate(2024, 8, 1), true, "3000.1", 3300, "Flour", QDate(2024, 8, 5));
        row(QDate(2024, 11, 20), true, "5502", 5500, "Delivery van", QDate(2024, 11, 21));
        accrued(QDate(2024, 10, 1), "4009", 1200, QDate(2024, 10, 1), QDate(2025, 10, 1), "Shop insurance", QDate(2024, 10, 2));
        accrued(QDate(2025, 2, 10), "4009", 660, QDate(2025, 1, 15), QDate(2025, 8, 15), "Fire cover", QDate(2025, 2, 11));
        accrued(QDate(2025, 5, 20), "4009", 333.33, QDate(2025, 6, 1), QDate(2026, 6, 1), "Public liability", QDate(2025, 5, 21));
        accrued(QDate(2025, 6, 15), "4009", 1000, QDate(2025, 3, 1), QDate(2025, 5, 1), "Cover paid late", QDate(2025, 6, 16));
        accrued(QDate(2025, 3, 3), "1001.1", 1100, QDate(2025, 3, 1), QDate(2025, 9, 1), "Catering contract", QDate(2025, 3, 4),
                false);
        accrued(QDate(2025, 6, 2), "1001.1", 550, QDate(2025, 6, 1), QDate(2025, 12, 1), "Catering deposit", QDate(2025, 6, 3),
                false);
        const qint64 credited = invoice("D", QDate(2024, 9, 2), {{"1001.2", 100, 0.1}});
        payPart("D", credited, lineOf("D", credited, 0), 50, QDate(2024, 9, 20), QDate(2024, 9, 21));
        creditLine("D", lineOf("D", credited, 0), QDate(2024, 11, 15));
        const QDate october(2024, 10, 16), march(2025, 3, 4);
        payInCash(postBill(bill(october, 100), october, QDateTime(october.addDays(1), QTime(8, 30))), october);
        drawer(october, false, "Cash", 50, "1004");
        drawer(october, true, "Cash", 10, "4008");
        bank(march, 0, 0, Banking::Consolidate(db(), march, 0, 0).TotalCash);
        const qint64 delivered = invoiceWithFreight("D", QDate(2025, 3, 3), {{"1001.2", 150, 0.1}}, 20);
        payPart("D", delivered, lineOf("D", delivered, 0), 165, QDate(2025, 3, 20), QDate(2025, 3, 21));
        const qint64 carted = invoiceWithFreight("C", QDate(2025, 4, 2), {{"3000.2", 200, 0.1}}, 30);
        const qint64 shipped = invoiceWithFreight("D", QDate(2025, 7, 15), {{"1001.2", 80, 0.1}}, 15);
        pay("D", shipped, QDate(2025, 6, 25), QDate(2025, 6, 26));
        const qint64 sold = invoice("D", QDate(2025, 5, 1), {{"1001.2", 100, 0.1}, {"1001.2", 40, 0.1}});
        const qint64 half = invoice("D", QDate(2025, 5, 8), {{"1001.2", 200, 0.1}});
        payPart("D", half, lineOf("D", half, 0), 70, QDate(2025, 6, 10), QDate(2025, 6, 11));
        const qint64 ahead = invoice("C", QDate(2025, 8, 5), {{"3000.2", 300, 0.1}});
        pay("C", ahead, QDate(2025, 6, 20), QDate(2025, 6, 21));
        const ScheduledPayments::Created lease = schedule("100", 3, QDate(2025, 6, 15), true);
        instalment(lease.lines.first(), QDate(2025, 6, 16));
        wages(QDate(2025, 6, 13), 1600, 400, "Wages J Smith", QDate(2025, 6, 13));
        // Lines still owed at the year end, credited in the next year.
        const qint64 lapsed = invoice("D", QDate(2025, 6, 12), {{"1001.2", 60, 0.1}});
        payPart("D", lapsed, lineOf("D", lapsed, 0), 22, QDate(2025, 6, 20), QDate(2025, 6, 21));
        const qint64 faulty = invoice("C", QDate(2025, 6, 18), {{"3000.2", 40, 0.1}});
        // A bill paid in cash at the desk, in the drawer until the first banking of the next year.
        const QDate june(2025, 6, 27);
        payInCash(postBill(bill(june, 8), june, QDateTime(june, QTime(16, 0))), june);
        const QDate lastDay(2025, 6, 30);
        const qint64 billed = postBill(bill(lastDay, 60), lastDay, QDateTime(lastDay, QTime(17, 0)));
        drawer(lastDay, false, "Cash", 120, "1004");
        drawer(lastDay, false, "Cheque", 75, "1004");
        drawer(lastDay, true, "Cash", 12.5, "4008");
        EXPECT_EQ(startNextPeriod(Typing::OnlyTheBank), QStringList());

        // The second year.
        bank(QDate(2025, 7, 2), 0, 0, Banking::Consolidate(db(), QDate(2025, 7, 2), 0, 0).TotalCash);
        creditLine("D", lineOf("D", lapsed, 0), QDate(2025, 7, 14));
        creditLine("C", lineOf("C", faulty, 0), QDate(2025, 8, 18));
        pay("D", sold, QDate(2025, 7, 10), QDate(2025, 7, 10));
        instalment(lease.lines[1], QDate(2025, 7, 16));
        row(QDate(2025, 7, 21), true, "6203", 400, "PAYG remitted", QDate(2025, 7, 22));
        row(QDate(2025, 7, 28), true, "6003", 230, "Super J Smith", QDate(2025, 7, 29));
        pay("D", delivered, QDate(2025, 7, 25), QDate(2025, 7, 26));
        payInCash(billed, QDate(2025, 8, 4));
        bank(QDate(2025, 8, 5), 0, 0, Banking::Consolidate(db(), QDate(2025, 8, 5), 0, 0).TotalCash);
        pay("C", carted, QDate(2025, 8, 12), QDate(2025, 8, 13));
        const qint64 returned = invoice("C", QDate(2025, 9, 1), {{"3000.2", 90, 0.1}});
        creditLine("C", lineOf("C", returned, 0), QDate(2025, 9, 20));
        row(QDate(2025, 9, 9), false, "1001.1", 2200, "Catering", QDate(2025, 9, 10));
        accrued(QDate(2025, 9, 1), "4009", 1500, QDate(2025, 9, 1), QDate(2026, 9, 1), "Shop insurance", QDate(2025, 9, 2));
        accrued(QDate(2026, 4, 1), "4009", 480, QDate(2026, 4, 1), QDate(2026, 10, 1), "Fire cover", QDate(2026, 4, 2));
        accrued(QDate(2026, 5, 5), "1001.1", 990, QDate(2026, 5, 1), QDate(2026, 11, 1), "Catering contract", QDate(2026, 5, 6),
                false);
        buyAsset(QDate(2025, 10, 1), "5501", 770, 700, "15", QDate(2025, 10, 2));
        sellAsset(computer, QDate(2025, 11, 3), 660, QDate(2025, 11, 4));
        const qint64 hauled = invoiceWithFreight("C", QDate(2026, 5, 4), {{"3000.2", 120, 0.1}}, 25);
        const qint64 late = invoice("D", QDate(2026, 6, 1), {{"1001.2", 500, 0.1}});
        drawer(QDate(2026, 6, 30), false, "Cash", 45, "1004");
        drawer(QDate(2026, 6, 30), false, "Credit Card Manual", 33, "1004");
        EXPECT_EQ(startNextPeriod(Typing::Nothing), QStringList());

        // The third year, active.
        bank(QDate(2026, 7, 1), 0, 0, 45, false);
        drawer(QDate(2026, 6, 30), true, "Cash", 15, "4008");
        pay("D", late, QDate(2026, 7, 20), QDate(2026, 7, 21));
        pay("C", hauled, QDate(2026, 7, 22), QDate(2026, 7, 23));
        row(QDate(2026, 8, 3), true, "3000.1", 440, "Flour", QDate(2026, 8, 4));
        EXPECT_EQ(PeriodService::ReportActivePeriod(db())->PeriodStart, kThirdYear.from);
    }
    static inline const BookFigures::Range kThirdYear{"the third year", QDate(2026, 7, 1), QDate(2027, 6, 30)};

    // Every figure of every closing the file keeps that a process would take, by closing and
    // figure: "2025-07-01 accruals: closing 5005", say.
    static QMap<QString, double> storedFigures(QSqlDatabase on)
    {
        QMap<QString, double> out;
        for (const TotalsCarry::StoredClosing& c : TotalsCarry::StoredClosings(on)) {
            const QString closing = c.periodStart + ' ' + c.model + ": ";
            out.insert(closing + "follows a period", c.followsPeriod ? 1 : 0);
            for (auto it = c.closing.cbegin(); it != c.closing.cend(); ++it)
                out.insert(closing + "closing " + QString::fromUtf8(it.key()), it.value());
            for (auto it = c.writtenDown.cbegin(); it != c.writtenDown.cend(); ++it)
                out.insert(closing + "written down " + QString::fromUtf8(it.key()), it.value());
        }
        return out;
    }

    QDateTime clock = QDateTime(QDate(2024, 7, 1), QTime(9, 0));
    QHash<QDate, qint64> sheets;
    int loans = 0, schedules = 0;
};
