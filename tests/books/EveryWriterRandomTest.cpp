#include "EveryWriterBooks.h"

#include "base/AppError.h"
#include "ledger/TotalsReadAhead.h"

#include <QCoreApplication>

using namespace BookFigures;

namespace {

const QDate kStart(2024, 7, 1), kEnd(2025, 6, 30);

} // namespace

// Books written by every writer that posts money, drawn at random from a fixed seed on top of the
// cashbook's and the invoices' own operations.
class EveryWriterRandomTest : public EveryWriterBooks {
protected:
    static constexpr int kWriterOperations = 12;
    // The loan repayments or instalments of schedules that fall due in the year.
    qint64 dueLine(const char* type)
    {
        QList<qint64> found;
        for (const ScheduledPayments::DueLine& l : ScheduledPayments::DueLines(db(), kEnd))
            if (l.Type == QLatin1String(type))
                found << l.LineNumber;
        return found.isEmpty() ? 0 : found.at(rng.bounded(int(found.size())));
    }
    // A loan repayment not removed nor reversed.
    qint64 repayment()
    {
        return pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 AND t.ReferenceCode = 'LOANPMT' "
                    "AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = 'REV' "
                    "AND r.ReferenceNumber = t.[Number])");
    }

    // One operation of the writers beyond the cashbook's and the invoices': a loan taken, a
    // repayment posted, removed or reversed, a banking day of the cash drawer (payouts only, cash
    // kept back, the float banked), a scheduled payment with or without its GST prepaid, an
    // instalment posted or paid through the template payment, a bank statement uploaded (credits
    // on expense accounts and debits on income accounts among its lines), a patient bill posted the
    // next morning and paid on its day or later, and an invoice paid before its date.
    void writerOperation(int kind)
    {
        if (kind == 0) {
            const double rate = rng.bounded(3) == 0 ? 0 : rng.bounded(1, 1500) / 100.0;
            loan(double(rng.bounded(10, 300)) * 100 + money(100), rate, 2 + rng.bounded(24), day());
        } else if (kind == 1 || kind == 2) {
            if (const qint64 line = dueLine(ScheduledPayments::LoanType)) {
                const QDate d = dateOf("CLoanScheduleLines", line, "LineNumber");
                repay(line, presentedDay(d));
            }
        } else if (kind == 3) {
            // Removed as the cashbook removes a row: its lines, then the row.
            if (const qint64 n = repayment()) {
                CashbookRecord::DeleteRelated(db(), n);
                Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {n});
            }
        } else if (kind == 4) {
            if (const qint64 n = repayment()) {
                const QDate d = day(dateOf("BTransactions", n));
                reverse(n, true, d, presentedDay(d));
            }
        } else if (kind == 5) {
            // A day of the drawer: takings in cash and by cheque, payouts in cash; banked whole, with
            // some cash kept back, or not at all; now and then from a second sheet of the day.
            const QDate d = day();
            const double opening = rng.bounded(2) == 0 ? 0 : money(100);
            const double petty = rng.bounded(2) == 0 ? 0 : 10;
            for (int i = 0, n = rng.bounded(4); i < n; ++i)
                drawer(d, false, rng.bounded(3) == 0 ? "Cheque" : "Cash", money(300), "1004");
            for (int i = 0, n = rng.bounded(3); i < n; ++i)
                drawer(d, true, "Cash", money(40), rng.bounded(2) == 0 ? "4008" : "4002");
            const double total = Banking::Consolidate(db(), d, opening, petty).TotalCash;
            const int how = rng.bounded(3);
            const double kept = how == 1 ? std::min(std::max(total, 0.0), money(60)) : 0;
            const qint64 sheet = rng.bounded(4) == 0 ? Timesheets::CreateTimesheet(db(), d) : 0;
            bank(d, opening, petty, how == 2 ? 0 : Money::Cents(std::max(total, 0.0) - kept), true, sheet);
        } else if (kind == 6) {
            schedule(QString::number(money(600), 'f', 2), 1 + rng.bounded(6), day(), rng.bounded(2) == 0);
        } else if (kind == 7) {
            if (const qint64 line = dueLine(ScheduledPayments::SchedType)) {
                const QDate d = dateOf("CInvoiceLines", line, "LineNumber");
                instalment(line, presentedDay(d));
            }
        } else if (kind == 8) {
            // Paid through the template payment, on the instalment's day or up to a month before.
            if (const qint64 line = dueLine(ScheduledPayments::SchedType)) {
                const QDate due = dateOf("CInvoiceLines", line, "LineNumber");
                const QDate d = std::max(kStart, due.addDays(-rng.bounded(31)));
                const qint64 invoiceNumber
                    = Db::scalar(db(), "SELECT InvoiceNumber FROM CInvoiceLines WHERE LineNumber = ?", {line}).toLongLong();
                ScheduledPayments::Created c;
                c.invoice = invoiceNumber;
                c.templateNumber
                    = Db::scalar(db(), "SELECT TemplateNumber FROM CInvoices WHERE [Number] = ?", {invoiceNumber}).toLongLong();
                templatePay(c, line, d, presentedDay(d));
            }
        } else if (kind == 9) {
            // A statement of one to four lines: refunds from suppliers and to customers among
            // ordinary takings and costs.
            const QList<std::pair<bool, QString>> kinds
                = {{false, "4008"}, {false, "4002"}, {true, "1001.1"}, {true, "1002"}, {true, "4012"}, {false, "1001.1"}};
            QList<StatementLine> lines;
            const QDate d = day();
            for (int i = 0, n = 1 + rng.bounded(4); i < n; ++i) {
                const auto& [payment, account] = kinds.at(rng.bounded(int(kinds.size())));
                lines.append({d.addDays(i), payment, money(800), QStringLiteral("LINE %1").arg(i), account});
            }
            upload(lines, rng.bounded(2) == 0);
        } else if (kind == 10) {
            // Posted the next morning; paid on its day, or left for a later payment.
            const QDate d = day();
            const qint64 invoiceNumber = postBill(bill(d, money(250)), d, QDateTime(d.addDays(1), QTime(8, 30)));
            if (rng.bounded(2) == 0)
                pay("D", invoiceNumber, d, presentedDay(d));
        } else {
            // An invoice paid before its date.
            const QString letter = rng.bounded(2) == 0 ? "D" : "C";
            const QDate d = day(kStart.addDays(40));
            const qint64 n = invoice(letter, d, {{letter == "D" ? "1001.2" : "3000.2", rng.bounded(10, 5000) / 10.0,
                                                  rng.bounded(3) == 0 ? 0.0 : 0.1}});
            const QDate paid = d.addDays(-1 - rng.bounded(40));
            pay(letter, n, paid, presentedDay(paid));
        }
    }

    // ---- Takings banked on later days -----------------------------------------------------------

    static constexpr int kLaterBankingOperations = 80;
    // A day's takings left in the drawer (cash and cheques taken, cash paid out, a patient bill on
    // a GST-coded fee account paid at the desk), or a banking on a later day that takes every day
    // still in the drawer: dated in the year (before some of the takings it takes, as it may be)
    // or in the days after the year end; part of the cash kept back at times.
    void laterBankingOperation()
    {
        const int kind = rng.bounded(7);
        if (kind >= 5) {
            bankRowRemoved(kind == 5);
            return;
        }
        if (kind < 3)
            takingsOf(day());
        else
            bankingOn(kind == 3 ? day() : kEnd.addDays(1 + rng.bounded(5)));
    }
    // A day's takings left in the drawer: cash and cheques taken, cash paid out at times, a patient
    // bill on a GST-coded fee account paid at the desk at times.
    void takingsOf(const QDate& d)
    {
        for (int i = 0, n = rng.bounded(3); i < n; ++i)
            drawer(d, false, rng.bounded(3) == 0 ? "Cheque" : "Cash", money(300), "1004");
        if (rng.bounded(3) == 0)
            drawer(d, true, "Cash", money(40), "4008");
        if (rng.bounded(2) == 0) {
            const QString fees = rng.bounded(2) == 0 ? "1004" : "1001.1";
            const qint64 n = postBill(bill(d, money(250), fees), d, QDateTime(d.addDays(1), QTime(8, 30)));
            payInCash(n, d, rng.bounded(3) == 0 ? "Cheque" : "Cash");
        }
    }
    // A banking on the day of every day still in the drawer, part of the cash kept back at times.
    void bankingOn(const QDate& d)
    {
        const double opening = rng.bounded(2) == 0 ? 0 : money(100);
        const double total = std::max(Banking::Consolidate(db(), d, opening, 0).TotalCash, 0.0);
        const double kept = rng.bounded(3) == 0 ? std::min(total, money(60)) : 0;
        bank(d, opening, 0, Money::Cents(total - kept));
    }
    // A banking's row removed in the cashbook: deleted as its grid deletes it (the row, then what
    // hangs on it), which gives its takings back to the drawer unbanked; or reversed, which is
    // refused and writes nothing.
    void bankRowRemoved(bool deleted)
    {
        const qint64 n = pick("SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'BANK'");
        if (n == 0)
            return;
        if (deleted) {
            Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {n});
            CashbookRecord::DeleteRelated(db(), n);
            ++bankRowsDeleted;
            return;
        }
        const int rows = count("SELECT COUNT(*) FROM BTransactions");
        EXPECT_THROW(Reversal::Reverse(db(), n, false, env().UserName(), clock), AppError);
        EXPECT_EQ(count("SELECT COUNT(*) FROM BTransactions"), rows);
        ++bankRowsReversed;
    }
    int bankRowsDeleted = 0, bankRowsReversed = 0;

    // Takings on each of the ranges' end dates: cash and a cheque, the cash banked the next day with
    // the cheque left unticked, or nothing banked; they wait in the drawer over the end date.
    void takingsAtTheEndDates(const QList<QDate>& ends)
    {
        for (const QDate& end : ends) {
            drawer(end, false, "Cash", money(300), "1004");
            drawer(end, false, "Cheque", money(300), "1004");
            if (rng.bounded(2) == 0) {
                const QDate next = end.addDays(1);
                const double cash = std::max(Banking::Consolidate(db(), next, 0, 0).TotalCash, 0.0);
                bank(next, 0, 0, cash, false);
            }
        }
    }

    // The lines of the patient bills' invoices that do not carry the GST their account's tax code
    // gives (the rate, and a price and GST that add up to the fee), as text. The credit lines
    // written against them are left out.
    QStringList billLinesWithoutTheirGst()
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT l.LineNumber, l.Account, l.Tax, l.Price, l.TaxAmount, l.TotalDue "
                                     "FROM DInvoiceLines AS l JOIN MBills AS m ON m.InvoiceNumber = l.InvoiceNumber "
                                     "JOIN BAccounts AS a ON a.Account = l.Account LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
                                     "WHERE COALESCE(l.Credit, 0) = 0 AND (abs(COALESCE(l.Tax, 0) - COALESCE(c.Rate, 0)) > 1e-9 "
                                     "OR abs(l.Price + l.TaxAmount - l.TotalDue) >= 0.005)");
        while (q.next())
            out << QStringLiteral("bill line %1 on %2: rate %3, price %4 + GST %5 for %6")
                       .arg(q.value(0).toLongLong())
                       .arg(q.value(1).toString())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble(), 0, 'f', 2)
                       .arg(q.value(4).toDouble(), 0, 'f', 2)
                       .arg(q.value(5).toDouble(), 0, 'f', 2);
        return out;
    }
    // ---- Invoice lines on accounts without GST, bills of every billing code ----------------------

    static constexpr int kRateAndBillOperations = 40;
    // An invoice of either ledger with lines entered on accounts with and without GST, paid whole
    // on a later day or left unpaid; or a patient bill of one or two lines of any billing code (one
    // the posting does not post among them), posted for its day with its patient invoice paid at
    // times, and at times a day's bulk-bill invoice paid by its payer.
    void rateAndBillOperation()
    {
        const QDate d = day();
        if (rng.bounded(2) == 0) {
            const QString letter = rng.bounded(2) == 0 ? "D" : "C";
            const QStringList accounts = letter == "D" ? QStringList{"1002", "1003", "1001.2"} : QStringList{"4004", "4010", "4008"};
            QList<std::pair<QString, double>> lines;
            for (int i = 0, n = 1 + rng.bounded(3); i < n; ++i)
                lines.append({accounts.at(rng.bounded(int(accounts.size()))), rng.bounded(10, 5000) / 10.0});
            const qint64 n = enteredInvoice(letter, d, lines);
            if (rng.bounded(3) != 0) {
                const QDate paid = day(d);
                pay(letter, n, paid, presentedDay(paid));
            }
            return;
        }
        const QStringList codes = {"BB - Medicare", "BB - Repat", "PP - Account", "pp - cash", "pp - gap", "Other"};
        QStringList billed;
        for (int i = 0, n = 1 + rng.bounded(2); i < n; ++i)
            billed << codes.at(rng.bounded(int(codes.size())));
        const qint64 invoiceNumber = postBill(codedBill(d, billed), d, QDateTime(d.addDays(1), QTime(8, 30)));
        if (invoiceNumber != 0 && rng.bounded(2) == 0)
            pay("D", invoiceNumber, d, presentedDay(d));
        if (rng.bounded(4) == 0) {
            const qint64 owing = pick("SELECT i.[Number] FROM DInvoices AS i WHERE i.Client IN ('MEDI', 'DVA') AND "
                                      "(SELECT TOTAL(l.StillDue) FROM DInvoiceLines AS l WHERE l.InvoiceNumber = i.[Number]) >= 0.01");
            if (owing != 0) {
                const QDate paid = day(dateOf("DInvoices", owing));
                pay("D", owing, paid, presentedDay(paid));
            }
        }
    }

    // ---- Invoice freight ------------------------------------------------------------------------

    static constexpr int kFreightOperations = 1;
    // An invoice of either ledger with freight (and none, one or two lines), left unpaid or paid
    // from a month before its date to two months after it: whole, its lines alone, its freight's
    // entry alone, or in part on the whole invoice.
    void freightOperation()
    {
        const QString letter = rng.bounded(2) == 0 ? "D" : "C";
        const QDate d = day(kStart.addDays(40));
        QList<std::tuple<QString, double, double>> lines;
        for (int i = 0, n = rng.bounded(3); i < n; ++i)
            lines.append({letter == "D" ? "1001.2" : "3000.1", rng.bounded(10, 5000) / 10.0, rng.bounded(3) == 0 ? 0.0 : 0.1});
        const qint64 n = invoiceWithFreight(letter, d, lines, money(300));
        const QDate paid = std::min(kEnd, d.addDays(rng.bounded(-30, 60)));
        double due = InvoicePayment::FreightDue(db(), InvoiceLedger::Parse(letter), n);
        QList<qint64> numbers;
        for (const InvoicePayment::Line& l : InvoicePayment::ReadLines(db(), InvoiceLedger::Parse(letter), n)) {
            due += l.StillDue;
            numbers << l.LineNumber;
        }
        switch (rng.bounded(5)) {
        case 0: break;
        case 1: pay(letter, n, paid, presentedDay(paid)); break;
        case 2:
            if (!numbers.isEmpty()) pay(letter, n, paid, presentedDay(paid), numbers);
            break;
        case 3:
            payAmount(letter, n, InvoicePayment::FreightDue(db(), InvoiceLedger::Parse(letter), n), paid, presentedDay(paid), 0, {"Freight"});
            break;
        default: payAmount(letter, n, Money::Cents(due * rng.bounded(10, 90) / 100.0), paid, presentedDay(paid), 1); break;
        }
    }

    // ---- Part payments and credits ---------------------------------------------------------------

    static constexpr int kPartOperations = 2;
    // One operation of part payments: an instalment paid in part through the template payment on
    // its day or up to a month before, then (one time in two) posted at once, otherwise left for a
    // later posting; or an invoice line of either ledger paid in part and, on a later day, credited
    // whole (the part paid refunded).
    void partOperation(int kind)
    {
        if (kind == 0) {
            QList<qint64> found;
            for (const ScheduledPayments::DueLine& l : ScheduledPayments::DueLines(db(), kEnd))
                if (l.Type == QLatin1String(ScheduledPayments::SchedType) && l.StillDue >= 0.02)
                    found << l.LineNumber;
            if (found.isEmpty())
                return;
            const qint64 line = found.at(rng.bounded(int(found.size())));
            const QDate due = dateOf("CInvoiceLines", line, "LineNumber");
            const QDate d = std::max(kStart, due.addDays(-rng.bounded(31)));
            const double stillDue = Db::scalar(db(), "SELECT StillDue FROM CInvoiceLines WHERE LineNumber = ?", {line}).toDouble();
            ScheduledPayments::Created c;
            c.invoice = Db::scalar(db(), "SELECT InvoiceNumber FROM CInvoiceLines WHERE LineNumber = ?", {line}).toLongLong();
            c.templateNumber = Db::scalar(db(), "SELECT TemplateNumber FROM CInvoices WHERE [Number] = ?", {c.invoice}).toLongLong();
            templatePay(c, line, d, presentedDay(d), rng.bounded(1, int(std::lround(stillDue * 100))) / 100.0);
            if (rng.bounded(2) == 0)
                instalment(line, presentedDay(due));
            ++partsPaid;
        } else {
            const QString letter = rng.bounded(2) == 0 ? "D" : "C";
            // A line of an ordinary invoice with something still due, never credited.
            const qint64 line = pick(QStringLiteral("SELECT l.LineNumber FROM %1InvoiceLines AS l WHERE l.StillDue >= 0.02 "
                                                    "AND l.TotalDue > 0 AND COALESCE(l.Credit, 0) = 0 AND COALESCE("
                                                    "l.TemplateNumber, 0) = 0 AND NOT EXISTS (SELECT 1 FROM %1InvoiceLines "
                                                    "AS c WHERE c.CreditedLineNumber = l.LineNumber)")
                                        .arg(letter));
            if (line == 0)
                return;
            const qint64 invoiceNumber
                = Db::scalar(db(), QStringLiteral("SELECT InvoiceNumber FROM %1InvoiceLines WHERE LineNumber = ?").arg(letter),
                             {line})
                      .toLongLong();
            const double stillDue
                = Db::scalar(db(), QStringLiteral("SELECT StillDue FROM %1InvoiceLines WHERE LineNumber = ?").arg(letter), {line})
                      .toDouble();
            const QDate paid = day(dateOf(letter + "Invoices", invoiceNumber));
            payPart(letter, invoiceNumber, line, rng.bounded(1, int(std::lround(stillDue * 100))) / 100.0, paid,
                    presentedDay(paid));
            creditLine(letter, line, day(paid));
            ++linesCredited;
        }
    }
    int partsPaid = 0, linesCredited = 0;

    // ---- Payments undone on later days -----------------------------------------------------------

    static constexpr int kUndoOperations = 60;
    // A payment undone on a later day than it was made: an invoice or template payment (not one
    // the drawer holds) reversed, or removed as the cashbook removes a row; an instalment's
    // posting (its GST prepaid with it or not) reversed, and at times posted again at once; or a
    // reversed payment's reversal deleted in the cashbook, or the reversed payment itself (refused
    // while its reversal stands).
    void undoOperation()
    {
        const QString notUndone = "NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = 'REV' "
                                  "AND r.ReferenceNumber = t.[Number])";
        const int kind = rng.bounded(4);
        if (kind == 3) {
            // The top reversing row of a payment, or the payment it reversed.
            const qint64 r = pick("SELECT r.[Number] FROM BTransactions AS r JOIN BTransactions AS t ON t.[Number] = "
                                  "r.ReferenceNumber WHERE r.ReferenceCode = 'REV' AND r.ParentNumber = 0 AND "
                                  "t.ParentNumber = 0 AND t.ReferenceCode IN ('DINV', 'CINV') AND COALESCE(t.PaymentType, '') "
                                  "NOT IN ('Cash', 'Cheque', 'Credit Card Manual')");
            if (r == 0)
                return;
            const qint64 n = rng.bounded(2) == 0
                ? r
                : Db::scalar(db(), "SELECT ReferenceNumber FROM BTransactions WHERE [Number] = ?", {r}).toLongLong();
            if (deleteInCashbook(n))
                ++reversalsRemoved;
            return;
        }
        if (kind < 2) {
            const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 AND t.ReferenceCode "
                                  "IN ('DINV', 'CINV') AND COALESCE(t.PaymentType, '') NOT IN ('Cash', 'Cheque', "
                                  "'Credit Card Manual') AND " + notUndone);
            if (n == 0)
                return;
            if (kind == 0) {
                const QDate d = day(dateOf("BTransactions", n).addDays(1));
                reverse(n, Db::scalar(db(), "SELECT Payment FROM BTransactions WHERE [Number] = ?", {n}).toInt() != 0, d,
                        presentedDay(d));
                ++paymentsReversed;
            } else {
                CashbookRecord::DeleteRelated(db(), n);
                Db::exec(db(), "DELETE FROM BTransactions WHERE [Number] = ?", {n});
                ++paymentsRemoved;
            }
            return;
        }
        const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 AND t.ReferenceCode IS NULL "
                              "AND t.Details LIKE 'Sched.%' AND EXISTS (SELECT 1 FROM CInvoicePayments AS p WHERE "
                              "p.TransactionNumber = t.[Number]) AND " + notUndone);
        if (n == 0)
            return;
        const QDate d = day(dateOf("BTransactions", n).addDays(1));
        const qint64 line
            = Db::scalar(db(), "SELECT InvoiceLineNumber FROM CInvoicePayments WHERE TransactionNumber = ?", {n}).toLongLong();
        prepaidReversed += Db::scalar(db(), "SELECT COALESCE(ExtraTax, 0) <> 0 FROM BTransactions WHERE [Number] = ?", {n}).toInt();
        reverse(n, true, d, presentedDay(d));
        ++instalmentsReversed;
        if (rng.bounded(2) == 0)
            instalment(line, presentedDay(d));
    }
    int paymentsReversed = 0, paymentsRemoved = 0, instalmentsReversed = 0, prepaidReversed = 0, reversalsRemoved = 0;

    // ---- Checks of the data file alone ------------------------------------------------------------

    // What the data file says without any report: every cashbook row's multiplier is its
    // direction's (-1 for a payment, +1 for a receipt), and its trial balance balances. Debits are
    // the openings of the asset accounts, the money into the bank (top rows received) and the
    // lines debited (rows without children paid); credits the openings of the liabilities and the
    // funds, the money out of the bank (top rows paid) and the lines credited (rows without
    // children received). A wages group's superannuation line (and its reversal) is outside its
    // parent: its expense is met by the liability it raises, on both sides at once, and is left
    // out.
    QStringList fileChecks()
    {
        QStringList faults;
        QSqlQuery wrong = Db::exec(db(), "SELECT [Number], ReferenceCode, Payment, AmountMultiplier FROM BTransactions "
                                         "WHERE (Payment <> 0 AND AmountMultiplier <> -1) OR (Payment = 0 AND "
                                         "AmountMultiplier <> 1) ORDER BY [Number] LIMIT 10");
        while (wrong.next())
            faults << QStringLiteral("row %1 (%2): payment %3 with multiplier %4")
                          .arg(wrong.value(0).toLongLong())
                          .arg(wrong.value(1).toString())
                          .arg(wrong.value(2).toInt())
                          .arg(wrong.value(3).toInt());
        const QString super = "(COALESCE(t.ReferenceCode, '') IN ('PAYG', 'SUPER') OR (COALESCE(t.ReferenceCode, '') = 'REV' "
                              "AND EXISTS (SELECT 1 FROM BTransactions AS s WHERE s.[Number] = t.ReferenceNumber AND "
                              "s.ReferenceCode IN ('PAYG', 'SUPER'))))";
        const auto sum = [&](const QString& rows, bool payment) {
            return Db::scalar(db(), QStringLiteral("SELECT TOTAL(t.Amount) FROM BTransactions AS t WHERE %1 AND "
                                                   "(t.Payment <> 0) = ? AND NOT %2")
                                        .arg(rows, super),
                              {payment ? 1 : 0})
                .toDouble();
        };
        const auto openings = [&](const QString& roles) {
            return Db::scalar(db(), QStringLiteral("SELECT TOTAL(b.OpeningAmount) FROM BOpeningBalances AS b JOIN BAccounts "
                                                   "AS a ON a.Account = b.Account WHERE b.[Period] = ? AND a.ReportRole IN (%1)")
                                        .arg(roles),
                              {yearNumber})
                .toDouble();
        };
        // Each invoice line owes its total less its allocations (a credited line's refund among them,
        // as a payment of less than nothing) and its credits: a posting that paid a line twice and
        // was then removed (giving back all it allocated) leaves a line owing more than that.
        for (const char* letter : {"D", "C"}) {
            QSqlQuery q = Db::exec(db(), QStringLiteral("SELECT l.LineNumber, l.TotalDue, l.StillDue, l.TotalDue - (SELECT "
                                                        "TOTAL(p.Amount) FROM %1InvoicePayments AS p WHERE p.InvoiceLineNumber = "
                                                        "l.LineNumber) + (SELECT TOTAL(c.TotalDue) FROM %1InvoiceLines AS c "
                                                        "WHERE c.CreditedLineNumber = l.LineNumber AND c.Credit <> 0) FROM "
                                                        "%1InvoiceLines AS l WHERE COALESCE(l.Credit, 0) = 0")
                                             .arg(letter));
            int shown = 0;
            while (q.next())
                if (std::abs(q.value(2).toDouble() - q.value(3).toDouble()) >= 0.005 && ++shown <= 5)
                    faults << QStringLiteral("%1 line %2 of %3: still due %4, by its allocations and credits %5")
                                  .arg(letter)
                                  .arg(q.value(0).toLongLong())
                                  .arg(q.value(1).toDouble(), 0, 'f', 2)
                                  .arg(q.value(2).toDouble(), 0, 'f', 2)
                                  .arg(q.value(3).toDouble(), 0, 'f', 2);
        }
        const QString top = "COALESCE(t.ParentNumber, 0) = 0", line = "COALESCE(t.HasChildren, 0) = 0";
        const double debits = openings("'A'") + sum(top, false) + sum(line, true);
        const double credits = openings("'L', 'P'") + sum(top, true) + sum(line, false);
        if (std::abs(Money::Cents(debits) - Money::Cents(credits)) >= 0.005)
            faults << QStringLiteral("the file's trial balance: debits %1 <> credits %2").arg(debits, 0, 'f', 2).arg(credits, 0, 'f', 2);
        faults << undoFaults();
        return faults;
    }

    // ---- Reports after a login's read-ahead -------------------------------------------------------

    void TearDown() override
    {
        TotalsReadAhead::Stop();
        TotalsReadAhead::SetSmallestParts(false);
        TotalsReadAhead::SetTurnBudget(30);
        EveryWriterBooks::TearDown();
    }
    // The balance sheet, the profit and loss statement and the trial balance of each range, each
    // row as printed, read on a connection of its own: with forget, after the closings the file
    // keeps are emptied (worked out again from the rows); with readAhead, after a login's read-ahead
    // of the active year, its parts as small as parts get, has worked out the closings the year
    // needs from its parts (the first report keeps them in the file).
    QStringList reportsOn(const QString& name, const QList<Range>& ranges, bool forget, bool readAhead)
    {
        QStringList out;
        {
            QSqlDatabase on = Db::open(name, env().ConnectionString());
            if (forget) Db::exec(on, "DELETE FROM ZCarriedClosings");
            if (readAhead) {
                const auto period = PeriodService::ReportActivePeriod(on);
                TotalsReadAhead::SetSmallestParts(true);
                TotalsReadAhead::SetTurnBudget(600000); // no part cut off, however busy the machine
                TotalsReadAhead::Start(on, env().UserName(), period->PeriodStart, period->PeriodEnd);
                for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 1000000; ++turns) QCoreApplication::processEvents();
                EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
                TotalsReadAhead::SetSmallestParts(false);
                TotalsReadAhead::SetTurnBudget(30);
            }
            for (const Range& r : ranges) {
                const ReportParameters p = dates(r.from, r.to);
                for (const auto& [report, model] : {std::pair{"balance sheet", BalanceSheetReport().Build(p, on)},
                                                    std::pair{"profit and loss", ProfitLossReport().Build(p, on)},
                                                    std::pair{"trial balance", BookReports::TrialBalance().Build(p, on)}})
                    for (const QString& line : rowsOf(model).split('\n'))
                        out << QStringLiteral("%1, %2: %3").arg(r.name, report, line.trimmed());
            }
            on.close();
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }
    // The reports of the ranges read in a new connection after a login's read-ahead with the
    // smallest parts, and in another opened after it (taking the closings the first kept in the
    // file), each figure by figure against the same reports once the file's kept closings are
    // emptied: what differs, as text.
    QStringList readAheadFaults(const QList<Range>& ranges)
    {
        const QStringList ahead = reportsOn("AfterReadAhead", ranges, true, true);
        const QStringList kept = reportsOn("TakingTheKept", ranges, false, false);
        const QStringList fromRows = reportsOn("FromTheRows", ranges, true, false);
        QStringList faults;
        for (const auto& [what, lines] : {std::pair{"after a login's read-ahead", ahead}, std::pair{"with the closings it kept", kept}})
            if (lines != fromRows) {
                QStringList only, missing;
                for (const QString& line : lines)
                    if (!fromRows.contains(line)) only << "    " + line;
                for (const QString& line : fromRows)
                    if (!lines.contains(line)) missing << "    " + line;
                faults << QStringLiteral("the reports %1 are not those from the rows alone:\n  read so:\n%2\n  from the rows:\n%3")
                              .arg(what, only.join('\n'), missing.join('\n'));
            }
        return faults;
    }
};

// A thousand and more operations of every writer from a fixed seed: every identity of the books
// holds at four end dates in both models, 1A and 1B are the GST the statements moved in each
// range, and an unpaid invoice counts only under accruals.
TEST_F(EveryWriterRandomTest, AThousandOperationsOfEveryWriterKeepOneSetOfBooks)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        openBooks(model);
        rng.seed(20250630);
        linesRemoved = 0;
        partsPaid = linesCredited = 0;
        const int operations = kCashbookOperations + kWriterOperations + kFreightOperations + kPartOperations;
        QHash<int, int> done;
        for (int op = 0; op < 1200; ++op) {
            const int kind = rng.bounded(operations);
            if (kind < kCashbookOperations)
                cashbookOperation(kind);
            else if (kind < kCashbookOperations + kWriterOperations)
                writerOperation(kind - kCashbookOperations);
            else {
                const int extra = kind - kCashbookOperations - kWriterOperations;
                if (extra < kFreightOperations)
                    freightOperation();
                else
                    partOperation(extra - kFreightOperations);
            }
            ++done[kind];
        }
        // Takings left in the drawer and banked on later days, also after the year end; the
        // bills among them on GST-coded fee accounts.
        bankRowsDeleted = bankRowsReversed = 0;
        for (int op = 0; op < kLaterBankingOperations; ++op)
            laterBankingOperation();
        // Payments reversed or removed, and instalments' postings reversed, on later days.
        paymentsReversed = paymentsRemoved = instalmentsReversed = prepaidReversed = reversalsRemoved = 0;
        for (int op = 0; op < kUndoOperations; ++op)
            undoOperation();
        EXPECT_GT(paymentsReversed, 0);
        EXPECT_GT(paymentsRemoved, 0);
        EXPECT_GT(instalmentsReversed, 0);
        EXPECT_GT(prepaidReversed, 0);
        takingsAtTheEndDates({QDate(2024, 9, 30), QDate(2024, 12, 31), QDate(2025, 3, 31), kEnd});
        EXPECT_GT(bankRowsDeleted, 0);
        EXPECT_GT(bankRowsReversed, 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 0 AND BankedCashDraw = 0 "
                        "AND CashDraw <> 0 AND [Date] <= '2025-06-30'"),
                  0);
        EXPECT_GT(reversalsRemoved, 0);
        // Invoice lines on accounts without GST, and bills of every billing code.
        for (int op = 0; op < kRateAndBillOperations; ++op)
            rateAndBillOperation();
        EXPECT_GT(count("SELECT COUNT(*) FROM MBills WHERE Posted <> 0 AND COALESCE(InvoiceNumber, 0) = 0"), 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM DInvoiceLines WHERE Account = '1002'"), 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions AS c JOIN BTransactions AS b ON b.[Number] = c.ParentNumber "
                        "WHERE b.ReferenceCode = 'BANK' AND c.[Date] < b.[Date]"),
                  0);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK' AND [Date] > '2025-06-30'"), 0);
        EXPECT_EQ(done.size(), operations);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'LOANPMT' AND ParentNumber = 0"), 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK'"), 0);
        EXPECT_GT(count("SELECT (SELECT COUNT(*) FROM DInvoicePayments WHERE InvoiceLineNumber < 0) * "
                        "(SELECT COUNT(*) FROM CInvoicePayments WHERE InvoiceLineNumber < 0)"),
                  0);
        EXPECT_GT(count("SELECT COUNT(*) FROM CInvoicePayments AS p JOIN CInvoiceLines AS l ON l.LineNumber = "
                        "p.InvoiceLineNumber WHERE COALESCE(l.TemplateNumber, 0) <> 0"),
                  0);

        // The activity statement may put 1A and 1B a cent per GST-carrying account away from the
        // statements' GST: it works out each account's GST from the account's total (a total divided
        // by 11), the statements from each row.
        gstRoundingAllowed = true;
        QStringList faults;
        const QList<Range> ranges = {Range{"the first quarter", kStart, QDate(2024, 9, 30)},
                                     Range{"the second quarter", QDate(2024, 10, 1), QDate(2024, 12, 31)},
                                     Range{"January to March", QDate(2025, 1, 1), QDate(2025, 3, 31)},
                                     Range{"October to June", QDate(2024, 10, 1), kEnd}, Range{"the year", kStart, kEnd}};
        for (const Range& r : ranges)
            faults << check(r);
        faults << readAheadFaults(ranges);
        faults << billLinesWithoutTheirGst();
        faults << billAndRateFaults();
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        EXPECT_GT(partsPaid, 0);
        EXPECT_GT(linesCredited, 0);
        const QStringList inFile = fileChecks();
        EXPECT_TRUE(inFile.isEmpty()) << inFile.join("\n").toStdString();

        // h. An unpaid invoice: income and debtors move only under accruals.
        const ReportParameters year = dates(kStart, kEnd);
        const double income = field(ProfitLossReport().Build(year, db()), "IncomeTotals");
        const double debtors = printed(BalanceSheetReport().Build(year, db()), "AssetDetail", "5004").value_or(0);
        invoice("D", QDate(2025, 6, 1), {{"1001.2", 300, 0.1}});
        const bool accruals = QString(model).startsWith("Accruals");
        EXPECT_NEAR(field(ProfitLossReport().Build(year, db()), "IncomeTotals") - income, accruals ? 300 : 0, 0.005);
        EXPECT_NEAR(printed(BalanceSheetReport().Build(year, db()), "AssetDetail", "5004").value_or(0) - debtors,
                    accruals ? 330 : 0, 0.005);
    }
}

// The cash drawer's days around a year end from a fixed seed, in both models: takings, payouts and
// bills paid at the desk, banked on later days (into the next year, or before some of the takings
// they take), bank rows deleted or (refused) reversed in the cashbook. Every identity holds at the
// year's end dates; then the next period is started with the bank's opening typed as the year
// closed it, and every identity holds in the new year, while the drawer still holds what the
// year left unbanked and when it is banked.
TEST_F(EveryWriterRandomTest, TheDrawersTakingsAcrossAYearEndKeepOneSetOfBooksInTheNextPeriod)
{
    const QDate nextStart = kEnd.addDays(1);
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        openBooks(model);
        rng.seed(20250701);
        bankRowsDeleted = bankRowsReversed = 0;
        // Days from three weeks before the year end to three weeks after it.
        const auto around = [&] { return kEnd.addDays(rng.bounded(-21, 22)); };
        for (int op = 0; op < 120; ++op) {
            const int kind = rng.bounded(10);
            if (kind < 5)
                takingsOf(around());
            else if (kind < 8) {
                // Never on the next year's first day, whose drawer is compared below.
                const QDate d = around();
                bankingOn(d == nextStart ? d.addDays(1) : d);
            } else
                bankRowRemoved(kind == 8);
        }
        // And takings of the year's last day, left in the drawer.
        drawer(kEnd, false, "Cash", money(300), "1004");
        drawer(kEnd, false, "Cheque", money(300), "1004");
        EXPECT_GT(bankRowsDeleted, 0);
        EXPECT_GT(bankRowsReversed, 0);
        // Takings of the year banked in the next, and left unbanked over the year end.
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions AS c JOIN BTransactions AS b ON b.[Number] = c.ParentNumber "
                        "WHERE b.ReferenceCode = 'BANK' AND c.[Date] <= '2025-06-30' AND b.[Date] > '2025-06-30'"),
                  0);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions WHERE ParentNumber = 0 AND BankedCashDraw = 0 "
                        "AND CashDraw <> 0 AND [Date] <= '2025-06-30'"),
                  0);

        gstRoundingAllowed = true;
        QStringList faults;
        const QList<Range> year = {Range{"April to June", QDate(2025, 4, 1), kEnd}, Range{"the year", kStart, kEnd}};
        for (const Range& r : year)
            faults << check(r);
        const double bankAtYearEnd
            = printed(BalanceSheetReport().Build(dates(kStart, kEnd), db()), "AssetDetail", "5001").value_or(0);
        const double drawerAtYearEnd
            = printed(BalanceSheetReport().Build(dates(kStart, kEnd), db()), "AssetDetail", "5003").value_or(0);

        yearNumber = PeriodService::CreatePeriod(db(), nextStart, kEnd.addYears(1));
        OpeningBalanceSync::Sync(db(), yearNumber, nextStart);
        opening("5001", bankAtYearEnd);
        const Range firstDay{"the next year's first day", nextStart, nextStart};
        const QList<Range> nextYear = {firstDay, Range{"the next year's first week", nextStart, nextStart.addDays(6)},
                                       Range{"the next year's first month", nextStart, nextStart.addMonths(1).addDays(-1)},
                                       Range{"the next year", nextStart, kEnd.addYears(1)}};
        for (const Range& r : nextYear)
            faults << check(r);
        faults << readAheadFaults(year + nextYear);
        // The drawer opens the next year with what it held at the year end, the takings of the
        // year's last day and the cash kept back among them (no opening typed for it).
        const double drawerOnTheFirstDay
            = printed(BalanceSheetReport().Build(dates(nextStart, nextStart), db()), "AssetDetail", "5003").value_or(0);
        const double takenOnTheFirstDay = Db::scalar(db(), "SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions "
                                                           "WHERE [Date] = ? AND (CashDraw <> 0 OR ReferenceCode = 'DINV') "
                                                           "AND PaymentType IN ('Cash', 'Cheque')",
                                                  {vb::SqlDate(nextStart)})
                                              .toDouble();
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions WHERE Account = '5003' AND [Date] <= '2025-06-30'"), 0);
        if (std::abs(drawerOnTheFirstDay - drawerAtYearEnd - takenOnTheFirstDay) >= 0.005)
            faults << QStringLiteral("the drawer on the next year's first day: %1, at the year end %2 and taken that day %3")
                          .arg(drawerOnTheFirstDay, 0, 'f', 2)
                          .arg(drawerAtYearEnd, 0, 'f', 2)
                          .arg(takenOnTheFirstDay, 0, 'f', 2);
        faults << undoFaults();
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
}

// Two periods of every writer from fixed seeds, in both models: the first year's operations,
// the menu's new period with its openings typed in a way drawn per file, then the next year's
// operations, among them payments, credits and reversals of the first year's invoices, the first
// year's loans repaid, assets depreciated, bought and sold, payments spread across the year end,
// instalments and the drawer's takings banked. Every identity holds at the end dates of both
// periods; the new period opens every account at the first year's closing figure; every report
// of the first year reads the same after the next year's rows.
TEST_F(EveryWriterRandomTest, TwoPeriodsOfEveryWriterKeepOneSetOfBooks)
{
    const QDate nextStart(2025, 7, 1), nextEnd(2026, 6, 30);
    const QList<Range> firstYear = {Range{"the first quarter", kStart, QDate(2024, 9, 30)},
                                    Range{"October to June", QDate(2024, 10, 1), kEnd}, Range{"the year", kStart, kEnd}};
    const QList<Range> nextYear = {Range{"the next year's first day", nextStart, nextStart},
                                   Range{"the next year's first quarter", nextStart, QDate(2025, 9, 30)},
                                   Range{"January to June 2026", QDate(2026, 1, 1), nextEnd},
                                   Range{"the next year", nextStart, nextEnd}};
    QSet<int> typed;
    for (int file = 0; file < 6; ++file) {
        const char* model = kModels[file % 2];
        SCOPED_TRACE(QStringLiteral("%1, file %2").arg(model).arg(file).toStdString());
        freshFile();
        openBooks(model);
        rng.seed(20260630 + file);
        operationsFrom = kStart, operationsTo = kEnd, earliestOperation = QDate();
        // The first year: the cashbook's, the invoices' and the other writers' operations, and
        // takings left in the drawer over the year end.
        for (int op = 0; op < 250; ++op) {
            const int kind = rng.bounded(kCashbookOperations + kWriterOperations);
            if (kind < kCashbookOperations)
                cashbookOperation(kind);
            else
                writerOperation(kind - kCashbookOperations);
        }
        takingsAtTheEndDates({kEnd});
        gstRoundingAllowed = true;
        QStringList faults;
        QHash<QString, QString> statements;
        for (const Range& r : firstYear)
            statements.insert(r.name, statementsOf(r));

        const Typing typings[] = {Typing::OnlyTheBank, Typing::EveryClosing, Typing::TheAssets};
        const Typing typing = typings[rng.bounded(3)];
        typed.insert(int(typing));
        SCOPED_TRACE(QStringLiteral("typing %1").arg(int(typing)).toStdString());
        faults << startNextPeriod(typing);

        // The next year: nothing written is dated in the first.
        operationsFrom = earliestOperation = nextStart, operationsTo = nextEnd;
        const auto dueIn = [&](const char* type) {
            QList<qint64> found;
            for (const ScheduledPayments::DueLine& l : ScheduledPayments::DueLines(db(), nextEnd))
                if (l.Type == QLatin1String(type)
                    && dateOf(type == QLatin1String(ScheduledPayments::LoanType) ? "CLoanScheduleLines" : "CInvoiceLines",
                              l.LineNumber, "LineNumber") >= nextStart)
                    found << l.LineNumber;
            return found.isEmpty() ? 0 : found.at(rng.bounded(int(found.size())));
        };
        QHash<QString, int> done;
        for (int op = 0; op < 250; ++op) {
            const int kind = rng.bounded(14);
            if (kind <= 5 || kind == 8 || kind == 9) {
                // Rows, splits, wages, reversals, invoices and their payments (the first year's
                // among them), assets bought and sold.
                cashbookOperation(kind);
                ++done[kind == 5 ? "invoice paid" : kind == 3 ? "row reversed" : "cashbook"];
            } else if (kind == 6) {
                // A payment spread from the year's first day or later, across the next year end at times.
                const QDate d = day();
                const QDate first = std::max(nextStart, d.addDays(rng.bounded(-60, 60)));
                accrued(d, rng.bounded(2) == 0 ? "4009" : "4016", money(3000), first, first.addDays(30 + rng.bounded(400)),
                        "Accrued", presentedDay(d));
                ++done["spread"];
            } else if (kind == 7) {
                // A payment of an invoice reversed on a later day.
                const qint64 n = pick("SELECT t.[Number] FROM BTransactions AS t WHERE t.ParentNumber = 0 AND t.ReferenceCode "
                                      "IN ('DINV', 'CINV') AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE "
                                      "r.ReferenceCode = 'REV' AND r.ReferenceNumber = t.[Number])");
                if (n != 0) {
                    const QDate d = day(dateOf("BTransactions", n).addDays(1));
                    reverse(n, Db::scalar(db(), "SELECT Payment FROM BTransactions WHERE [Number] = ?", {n}).toInt() != 0, d,
                            presentedDay(d));
                    ++done["payment reversed"];
                }
            } else if (kind == 10) {
                // A line of the first year's invoices or the next's paid in part, then credited.
                partOperation(1);
                ++done["line credited"];
            } else if (kind == 11) {
                if (const qint64 line = dueIn(ScheduledPayments::LoanType)) {
                    repay(line, presentedDay(dateOf("CLoanScheduleLines", line, "LineNumber")));
                    ++done["loan repaid"];
                }
            } else if (kind == 12) {
                if (const qint64 line = dueIn(ScheduledPayments::SchedType)) {
                    instalment(line, presentedDay(dateOf("CInvoiceLines", line, "LineNumber")));
                    ++done["instalment"];
                }
            } else {
                // The drawer's takings, banked on a later day at times (the first year's left over
                // among them); a new loan or schedule.
                const int what = rng.bounded(4);
                if (what == 0)
                    takingsOf(day());
                else if (what == 1)
                    bankingOn(day());
                else
                    writerOperation(what == 2 ? 0 : 6);
                ++done["drawer, loan or schedule"];
            }
        }
        for (const char* what : {"invoice paid", "row reversed", "spread", "payment reversed", "line credited", "loan repaid",
                                 "instalment"})
            EXPECT_GT(done.value(what), 0) << what;
        // The first year's invoices paid, its loans repaid and its takings banked in the next.
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions AS t JOIN DInvoicePayments AS p ON p.TransactionNumber = t.[Number] "
                        "JOIN DInvoiceLines AS l ON l.LineNumber = p.InvoiceLineNumber WHERE t.[Date] >= '2025-07-01' "
                        "AND l.[Date] < '2025-07-01'"),
                  0);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions AS c JOIN BTransactions AS b ON b.[Number] = c.ParentNumber "
                        "WHERE b.ReferenceCode = 'BANK' AND c.[Date] <= '2025-06-30' AND b.[Date] > '2025-06-30'"),
                  0);
        EXPECT_GT(count("SELECT COUNT(*) FROM BTransactions WHERE Accrued <> 0 AND AccruedFrom < '2025-07-01' "
                        "AND AccruedTo > '2025-07-01'"),
                  0);

        for (const Range& r : firstYear + nextYear)
            faults << check(r);
        for (const Range& r : firstYear)
            if (statementsOf(r) != statements.value(r.name))
                faults << QStringLiteral("%1 reads otherwise after the next year's rows:\n  %2\n  %3")
                              .arg(r.name, statements.value(r.name), statementsOf(r));
        faults << billAndRateFaults();
        faults << readAheadFaults(firstYear + nextYear);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    EXPECT_GE(typed.size(), 2);
}
