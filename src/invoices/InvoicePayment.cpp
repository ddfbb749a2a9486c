/*
 * Posts a payment or receipt against an invoice into the cashbook. It either writes a new parent
 * transaction or takes over an existing unallocated one, then writes child rows that pay the
 * invoice's lines and its freight in turn, and posts anything left over unallocated to the
 * parent's account. PayLines does the allocating in whole cents, and PostExcess books the
 * remainder. Post repeats PostOnce while a new creditor cheque number clashes, asking for another
 * number only after the attempt has rolled back. Errors become a Failed Result with its text and
 * title, which Show displays.
 */
#include "invoices/InvoicePayment.h"

#include "base/AppError.h"
#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/InvoicePosting.h"
#include "invoices/InvoiceStore.h"
#include "invoices/PaymentText.h"
#include "ledger/InvoiceFreight.h"
#include "platform/InvoiceLedger.h"
#include "platform/AppEnvironment.h"
#include "platform/ChequeNumbers.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/ReferenceCodes.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlQuery>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <optional>

namespace InvoicePayment {

namespace {

using namespace PaymentText;

// The payment's new parent row could not be written (a locked file, a full disk).
class ParentNotWritten : public AppError {
public:
    // Error number 0; Failure recognises this error by its type and gives it Title rather than a
    // title derived from the number.
    ParentNotWritten() : AppError(QStringLiteral("Error creating a transaction record."), 0) {}
    static constexpr char Title[] = "Critical Error";
};

} // namespace

QList<Line> ReadLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 invoiceNumber)
{
    QList<Line> lines;
    // Sorted by SortDate then LineNumber, the grid's order; when every line is paid, PayLines pays
    // them in this order.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT LineNumber, [Date], Description, Account, StillDue FROM %1 "
                                          "WHERE InvoiceNumber = ? ORDER BY SortDate, LineNumber")
                               .arg(InvoiceStore::LineTable(ledger)),
                           {invoiceNumber});
    while (q.next()) {
        Line l;
        l.LineNumber = q.value(0).toLongLong();
        l.Date = q.value(1);
        l.Description = q.value(2).toString();
        l.Account = q.value(3).toString();
        // A null StillDue reads as 0, so such a line takes nothing in PayLines.
        l.StillDue = vb::Nz(q.value(4), 0).toDouble();
        lines << l;
    }
    return lines;
}

double FreightDue(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 invoiceNumber)
{
    // SQLite's TOTAL gives 0.0 rather than null when no freight row matches, so an invoice without
    // freight reads as 0.
    return Db::scalar(db, QStringLiteral("SELECT TOTAL(f.StillDue) FROM (%1) AS f WHERE f.InvoiceNumber = ?")
                              .arg(InvoiceFreight::FreightLines(ledger)),
                      {invoiceNumber})
        .toDouble();
}

namespace {

constexpr char kFreightText[] = "Freight and delivery";

// The freight's line of the invoice for the payment walk, when any of it is due.
std::optional<PayLine> freightLine(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 invoiceNumber)
{
    const double due = FreightDue(db, ledger, invoiceNumber);
    // Only a due of exactly 0 is skipped; a negative freight balance still becomes a line.
    if (due == 0) return std::nullopt;
    const QString account = AppEnvironment::GetSystemAccount(db, InvoiceFreight::Role(ledger));
    // Without a configured freight account there is nowhere to post the freight, so it is left out
    // of the walk.
    if (account.isEmpty()) return std::nullopt;
    // The line number comes from InvoiceFreight::LineNumber, which lets PayLines find it again
    // through IsFreight when "Freight" is ticked.
    return PayLine{InvoiceFreight::LineNumber(invoiceNumber), invoiceNumber, account, due, QString::fromLatin1(kFreightText)};
}

} // namespace

// Index 1 (pay all) totals every line's StillDue plus the freight; the account is the one all
// lines share, or a single space when they differ. For example, lines on A for 10 and 5 give A and
// 15, while A for 10 and B for 5 give " ". Index 0 lists only lines still owing, plus freight, and
// leaves the amount at 0.
Proposal ChangeOption(QSqlDatabase db, InvoiceLedger::Ledger ledger, int index, const QList<Line>& lines, const QDate& invoiceDate,
                      double freightDue)
{
    Proposal p;
    double total = 0;
    const QString dateFormat = QStringLiteral("dd/mm/yyyy");
    if (index == 1) {
        for (const Line& l : lines) {
            total += l.StillDue;
            if (p.account.isEmpty()) p.account = l.Account;
            else if (l.Account != p.account) p.account = QStringLiteral(" ");
        }
        total += freightDue;
    } else if (index == 0) {
        for (const Line& l : lines) {
            if (l.StillDue <= 0) continue;
            p.entries << Entry{QString::number(l.LineNumber) + QLatin1Char(':'),
                               vb::FormatDate(vb::DateFromSql(l.Date), dateFormat), l.Description, currency(l.StillDue)};
        }
        if (freightDue > 0)
            p.entries << Entry{QStringLiteral("Freight"), vb::FormatDate(invoiceDate, dateFormat),
                               QString::fromLatin1(kFreightText), currency(freightDue)};
    }
    // Trimming catches both the space of mixed accounts and an empty account from having no lines,
    // and both fall back to the ledger's default payment or receipt account.
    if (p.account.trimmed().isEmpty()) {
        p.account = AppEnvironment::GetSystemAccount(db, ledger == InvoiceLedger::Ledger::Creditors ? SystemRole::DefaultPayment
                                                                                         : SystemRole::DefaultReceipt);
    }
    p.amount = currency(total);
    return p;
}

QString DetailsText(const Request& r)
{
    // Empty details give empty text even when a type or number was entered.
    if (r.details.isEmpty()) return {};
    QString text = r.details;
    // For debtors the type and the number follow a comma, each only when given, and a closing
    // parenthesis ends the text.
    if (r.ledger == InvoiceLedger::Ledger::Debtors) {
        text += QStringLiteral(", ");
        if (!r.type.isEmpty()) text += r.type;
        if (!r.number.isEmpty()) text += QLatin1Char(' ') + r.number;
        text += QLatin1Char(')');
    }
    return text;
}

double ParseAmount(const QString& text, bool* ok)
{
    // ok may be null. A non-numeric text gives 0, and a numeric one is rounded to cents.
    const bool numeric = vb::IsNumeric(text);
    if (ok) *ok = numeric;
    return numeric ? Money::Cents(vb::ToNumber(text)) : 0;
}

CashbookRow PaymentRow(qint64 parent, const QDate& date, const QVariant& type, const QVariant& number,
                       const QVariant& details, bool creditor, const QString& account, double amount,
                       const QVariant& code, const QVariant& reference)
{
    CashbookRow row;
    row.ParentNumber = parent;
    row.Date = date;
    row.SortDate = date.startOfDay();
    row.PaymentType = type.toString();
    row.PaymentNumber = number.toString();
    row.Details = details.toString();
    // A creditor payment is stored as a Payment with multiplier -1; a debtor receipt uses
    // multiplier 1.
    row.AmountMultiplier = creditor ? -1 : 1;
    row.Payment = creditor;
    row.Account = account;
    row.Amount = amount;
    row.ReferenceCode = code.toString();
    row.ReferenceNumber = reference.toLongLong();
    return row;
}

QString NextChequeNumber(const QString& current)
{
    // vb::Val reads the leading number, and 0.01 is added, printed with up to 15 significant
    // digits: "500" becomes "500.01", then "500.02".
    const double next = vb::Val(current) + 0.01;
    return QString::number(next, 'g', 15);
}

namespace {

Result Failure(const AppError& e)
{
    Result res;
    res.outcome = Outcome::Failed;
    res.text = e.description();
    res.title = dynamic_cast<const ParentNotWritten*>(&e) ? QString::fromLatin1(ParentNotWritten::Title)
                                                          : Db::FailureTitle(e, QStringLiteral("Error #%1").arg(e.number()));
    return res;
}

// One attempt at the posting; *clash set (nothing written) when a new cheque payment's number is
// another payment's.
Result PostOnce(QSqlDatabase db, const Request& r, qint64 assigned, const QString& user, const QDateTime& now, bool* clash)
{
    Result res;
    try {
        bool ok = false;
        const double amount = ParseAmount(r.amountText, &ok);
        // A non-numeric amount or an unreadable date fails as error 13 before anything is written.
        if (!ok) throw AppError(QStringLiteral("Type mismatch"), 13);
        // A zero amount returns the default Result without opening a transaction.
        if (amount == 0) return res;
        const QDate date = vb::ParseDate(r.dateText);
        if (!date.isValid()) throw AppError(QStringLiteral("Type mismatch"), 13);
        const InvoiceLedger::Ledger ledger = InvoiceLedger::Of(r.ledger);
        const bool creditor = ledger == InvoiceLedger::Ledger::Creditors;
        const QString details = DetailsText(r);

        // The transaction and the posting are not committed on an early return or a throw, so
        // nothing is written in either case.
        Transaction tx(db);
        CashbookPosting posting(db, user, now);
        qint64 parent = 0;
        QVariant type;
        QVariant number;
        if (assigned != 0) {
            // An assigned parent must still be top level, childless, without a reference code and
            // of the same direction as the ledger. If another payment took it in the meantime, the
            // posting fails.
            const bool free = Db::scalar(db,
                                         QStringLiteral("SELECT 1 FROM BTransactions WHERE [Number] = ? AND COALESCE(ParentNumber, 0) = 0 "
                                                        "AND COALESCE(HasChildren, 0) = 0 AND ReferenceCode IS NULL "
                                                        "AND (COALESCE(Payment, 0) <> 0) = ?"),
                                         {assigned, creditor ? 1 : 0})
                                  .isValid();
            if (!free) throw AppError(QString::fromLatin1(AssignedGoneText));
            // Once taken over, the row becomes this invoice's payment, and its stored type and
            // number, not the request's, go to the children.
            posting.Amend(assigned, {.HasChildren = true, .ReferenceCode = ReferenceCode::PaymentOf(ledger),
                                     .ReferenceNumber = r.invoiceNumber});
            QSqlQuery row =
                Db::exec(db, QStringLiteral("SELECT PaymentType, PaymentNumber FROM BTransactions WHERE [Number] = ?"), {assigned});
            row.next();
            type = textOrNull(row.value(0).toString());
            number = textOrNull(row.value(1).toString());
            parent = assigned;
        } else {
            type = textOrNull(r.type);
            number = textOrNull(r.number);
            // The clash check covers only a new creditor cheque, and only when the user did not
            // choose to keep the number.
            if (creditor && !r.keepChequeNumber && type.toString().compare(QLatin1String("Cheque"), Qt::CaseInsensitive) == 0 &&
                ChequeNumbers::Used(db, r.number)) {
                *clash = true;
                return res; // the posting and the transaction roll back

            }
            CashbookRow row = PaymentRow(0, date, type, number, textOrNull(details), creditor, r.account, amount,
                                         ReferenceCode::PaymentOf(ledger), r.invoiceNumber);
            row.HasChildren = true;
            row.ChequeBank = r.chequeBank;
            row.ChequeName = r.chequeName;
            row.ChequeBSB = r.chequeBSB;
            row.ChequeAccount = r.chequeAccount;
            try {
                parent = posting.Add(row);
            } catch (const BusyError&) {
                throw;
            } catch (const DbError& e) {
                if (e.number() == Db::TooLong) throw; // the user's text: its own message
                // Any other write failure is reported as ParentNotWritten with its own title.
                throw ParentNotWritten();
            }
            AuditWriter::Entry audit;
            audit.action = QString::fromLatin1(AuditWriter::Added);
            audit.account = r.account;
            audit.amount = amount;
            audit.area = QStringLiteral("transactions (posted from inv. %1)").arg(r.invoiceText);
            audit.record = parent;
            audit.recordKind = 0;
            posting.Audit(audit);
        }

        // This is compared in lower case, as the clash check above is case-insensitive, so
        // "CHEQUE" counts as a cheque too.
        const bool cheque = type.toString().toLower() == QLatin1String("cheque");
        QString running = number.toString();
        // running is captured by reference, so each cheque child takes the number after the
        // previous child's: a parent "500" gives children "500.01", "500.02" and so on.
        const ChildWriter child = [&](const QString& account, double paid, const QVariant& description, const QVariant& code,
                                      const QVariant& reference) -> qint64 {
            QVariant childNumber = number;
            if (cheque) {
                running = NextChequeNumber(running);
                childNumber = running;
            }
            return posting.Add(PaymentRow(parent, date, type, childNumber, description, creditor, account, paid, code,
                                          reference));
        };

        // The lines to pay, in the grid's order or in the order of the ticked entries.
        QList<PayLine> all;
        for (const Line& l : ReadLines(db, ledger, r.invoiceNumber))
            all << PayLine{l.LineNumber, r.invoiceNumber, l.Account, l.StillDue, l.Description};
        // The freight after the lines, by what is due of it now.
        if (const std::optional<PayLine> freight = freightLine(db, ledger, r.invoiceNumber)) all << *freight;
        // Returns what the amount did not use; this is negative when the last line was only partly
        // paid.
        const double remaining = PayLines(db, ledger, all, r.option, r.tickedKeys, amount, child,
                                          QStringLiteral("The invoice line %1 was not found."));
        // No money is lost: what the lines did not take goes to the parent's account, unallocated.
        const QString text = PostExcess(remaining, r.account, textOrNull(details), child, &res.excess);
        // The posting is committed before the transaction that holds it.
        posting.Commit();
        tx.commit();
        res.outcome = Outcome::Posted;
        res.text = text;
        res.title = QStringLiteral("Information");
        res.parent = parent;
        res.number = number.toString();
    } catch (const AppError& e) {
        res = Failure(e);
    }
    return res;
}

} // namespace

Result Post(QSqlDatabase db, const Request& r, qint64 assigned, const QString& user, const QDateTime& now)
{
    Request request = r;
    // Each pass starts afresh from the request with the number the user gave. An error while
    // asking ends the loop as a failure.
    for (;;) {
        bool clash = false;
        const Result res = PostOnce(db, request, assigned, user, now, &clash);
        if (!clash) return res;
        // The posting has rolled back: nothing holds the data file while the user answers.
        try {
            request.number = ChequeNumbers::Ask(db, request.number, &request.keepChequeNumber);
        } catch (const AppError& e) {
            return Failure(e);
        }
    }
}

Cheque ChequeFields(QSqlDatabase db, const QString& number, const QString& details, const QString& amountText,
                    const QDate& today)
{
    const QString money = QStringLiteral("$#,##0.00");
    const QString day = QStringLiteral("dd/mm/yyyy");
    bool whole = false;
    // Only a whole number is looked up; a stored cheque's fields come back as printed on it.
    const qint64 n = number.trimmed().toLongLong(&whole);
    if (whole) {
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Number], Payee, Amount, [Date], Body FROM BCheques WHERE [Number] = ?"), {n});
        if (q.next())
            return {q.value(0).toString(), q.value(1).toString(), vb::FormatNumber(vb::Nz(q.value(2), 0).toDouble(), money),
                    vb::FormatDate(vb::DateFromSql(q.value(3)), day), q.value(4).toString()};
    }
    bool ok = false;
    const double amount = ParseAmount(amountText, &ok);
    // Otherwise the request's own values are shown with today's date and an empty body; an
    // unreadable amount shows as 0.
    return {number, details, vb::FormatNumber(amount, money), vb::FormatDate(today, day), QString()};
}

double PayLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QList<PayLine>& all, int option,
                const QStringList& tickedKeys, double amount, const ChildWriter& child, const QString& missingText)
{
    QList<PayLine> lines;
    // A non-zero option pays every line in order. Option 0 pays only the ticked keys, in the order
    // they were ticked.
    if (option != 0) {
        lines = all;
    } else {
        for (const QString& key : tickedKeys) {
            if (key == QLatin1String("Freight")) {
                auto freight = std::find_if(all.begin(), all.end(), [](const PayLine& l) { return InvoiceFreight::IsFreight(l.LineNumber); });
                if (freight != all.end()) lines << *freight; // none: nothing of it is due any more
                continue;
            }
            const qint64 wanted = lineOfKey(key);
            // A key that lineOfKey reads as 0 is skipped. A ticked line that is no longer on the
            // invoice stops the whole posting with missingText.
            if (wanted == 0) continue;
            auto it = std::find_if(all.begin(), all.end(), [&](const PayLine& l) { return l.LineNumber == wanted; });
            if (it == all.end()) throw AppError(missingText.arg(wanted));
            lines << *it;
        }
    }
    // Every allocation is whole cents: what remains is worked out in cents, so the binary
    // fractions of a subtraction never leave a sliver for the next line (0.00999999999999091).
    double remaining = Money::Cents(amount);
    InvoicePosting allocations(db, ledger, QString());
    for (const PayLine& l : std::as_const(lines)) {
        const double due = Money::Cents(l.StillDue);
        // The line's due comes off first, and the line takes all of it unless that overdraws the
        // amount. For 15 against dues of 10 and 8: 10 is paid, then remaining is -3, so 8 - 3 = 5
        // is paid and the walk stops.
        remaining = Money::Cents(remaining - due);
        double paid = due;
        if (remaining < 0) paid = Money::Cents(due + remaining);
        // The allocation takes what it pays off what the line owes, to the cent.
        if (paid != 0) {
            const qint64 n = child(l.Account, paid, l.Details, ReferenceCode::PaidLineOf(ledger), l.LineNumber);
            allocations.Allocate(l.LineNumber, l.InvoiceNumber, n, paid);
        }
        if (remaining <= 0) break;
    }
    // Committed even when no line took anything.
    allocations.Commit();
    return remaining;
}

QString PostExcess(double remaining, const QString& account, const QVariant& details, const ChildWriter& child,
                   double* excess)
{
    QString text = QString::fromLatin1(PostedText);
    *excess = 0;
    // Under one cent, including the negative remainder of a partly paid line, there is no excess
    // and no row is written.
    if (Money::Cents(remaining) < 0.01) return text;
    // With no reference code or number the child is not tied to any line, so the excess stays
    // unallocated on the parent's account.
    child(account, remaining, details, QVariant(), QVariant());
    *excess = Money::Cents(remaining);
    return text + QStringLiteral("\r\n\r\nThere was an excess of %1 while processing this payment. It has been posted to "
                                 "account %2 as an unallocated amount.")
                      .arg(currency(*excess), account);
}

void Show(const Result& result)
{
    switch (result.outcome) {
    // Nothing shows no message, for example after a zero amount.
    case Outcome::Nothing: return;
    case Outcome::Posted:
        prompt().msgBox(nullptr, result.text, int(MsgBox::OKOnly) | int(MsgBox::Information), result.title);
        return;
    case Outcome::Failed:
        prompt().msgBox(nullptr, result.text, int(MsgBox::OKOnly) | int(MsgBox::Critical), result.title);
        return;
    }
}

} // namespace InvoicePayment
