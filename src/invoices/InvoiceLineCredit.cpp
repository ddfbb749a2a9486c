#include "invoices/InvoiceLineCredit.h"

#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceStore.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/InvoicePosting.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <QSqlQuery>
#include <cmath>

namespace InvoiceLineCredit {

namespace {

constexpr double Cent = 0.01 - 1e-9;

double number(const QString& text) { return vb::IsNumeric(text) ? vb::ToNumber(text) : vb::Val(text); }

void showFailure(const AppError& e)
{
    prompt().msgBox(nullptr, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical), Db::FailureTitle(e, QStringLiteral("Error")));
}

} // namespace

Line ReadLine(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT LineNumber, InvoiceNumber, Description, Account, Price, Tax, TotalDue, "
                                          "StillDue, SortDate FROM %1 WHERE LineNumber = ?")
                               .arg(InvoiceStore::LineTable(ledger)),
                           {lineNumber});
    if (!q.next()) throw AppError(QStringLiteral("The invoice line %1 was not found.").arg(lineNumber));
    Line l;
    l.LineNumber = q.value(0).toLongLong();
    l.InvoiceNumber = q.value(1).toLongLong();
    l.Description = q.value(2).toString();
    l.Account = q.value(3).toString();
    l.Price = q.value(4).toDouble();
    l.Tax = q.value(5).isNull() ? 0.0 : q.value(5).toDouble();
    l.TotalDue = q.value(6).toDouble();
    l.StillDue = q.value(7).toDouble();
    l.SortDate = q.value(8);
    return l;
}

QString InfoText(const Line& line)
{
    if (line.StillDue >= line.TotalDue)
        return QStringLiteral("This line item has not been paid, no credit note will be created.");
    if (line.StillDue > 0)
        return QStringLiteral("This line item has been paid partially, a credit note will only be created for the "
                              "reversed quantity which exceeds the unpaid amount.");
    return QStringLiteral("This line item has been paid in full, a credit note will be created for the reversed amount.");
}

Proposal Propose(const Line& line, const QString& quantityText, double maxQuantity)
{
    Proposal p;
    if (quantityText.isEmpty()) return p;
    const double quantity = std::min(number(quantityText), maxQuantity);
    p.changed = true;
    p.quantity = QString::number(quantity, 'g', 15);
    p.amount = vb::FormatNumber(quantity * line.Price * (1 + line.Tax), QStringLiteral("Currency"));
    return p;
}

Check CheckEntry(const QString& amountText, const QString& quantityText, double maxAmount)
{
    const double amount = number(amountText);
    if (amount - maxAmount >= Cent)
        return {false,
                QStringLiteral("The maximum amount that can be credited for this line item is ")
                    + vb::FormatNumber(maxAmount, QStringLiteral("Currency")) + QLatin1Char('.'),
                true};
    if (!(number(quantityText) > 0)) return {false, QStringLiteral("The quantity must be positive."), false};
    if (!(amount > 0)) return {false, QStringLiteral("The amount must be positive."), true};
    return {};
}

Outcome Post(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber, const QString& quantityText,
             const QString& amountText, const QDateTime& now)
{
    try {
        const double Q = number(quantityText);
        const double A = number(amountText);
        if (!(Q > 0) || !(A > 0)) throw AppError(QStringLiteral("The quantity and the amount must be positive."));

        // The question needs only the line's price and tax, which a payment does not change.
        const Line shown = ReadLine(db, ledger, lineNumber);
        if (std::fabs(A - Q * shown.Price * (1 + shown.Tax)) >= Cent) {
            const int answer = prompt().msgBox(nullptr,
                QStringLiteral("You are trying to credit an amount which comprises a fraction of the price of a single "
                               "item. Are you sure you want to generate this credit note ?."),
                int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Confirmation"));
            if (answer != MsgBox::Yes) return Outcome::NotConfirmed;
        }

        // Everything written below is decided on what the file holds once no one else can write:
        // another user may have paid or credited the line since the dialog opened.
        Transaction tx(db);
        const Line line = ReadLine(db, ledger, lineNumber);
        const InvoiceLineRules::CreditOffer offer = InvoiceLineRules::CreditCheck(db, ledger, lineNumber);
        if (!offer.ok || A - offer.MaxAmount >= Cent) {
            tx.rollback();
            prompt().msgBox(nullptr, offer.ok ? StillCreditableText(offer.MaxAmount) : offer.text,
                            int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QString::fromLatin1(RefusedTitle));
            return Outcome::Refused;
        }

        const double net = A / (line.Tax + 1);
        const double unitPrice = net / Q;
        const double unitTax = (A - net) / Q;
        // The credit line sorts beside the line it credits; it writes no audit row, as the
        // cashbook row below does not: the posting needs no user.
        InvoicePosting lines(db, ledger, QString(), now);
        InvoiceLineRow credit;
        credit.Date = now.date();
        credit.SortedWith = line.LineNumber;
        credit.Description = line.Description;
        credit.Account = line.Account;
        credit.Quantity = -Q;
        credit.Price = unitPrice;
        credit.Tax = line.Tax;
        credit.TaxAmount = unitTax;
        credit.Payed = true;
        credit.TotalDue = -A;
        credit.StillDue = 0;
        credit.Credit = true;
        credit.CreditedLineNumber = line.LineNumber;
        lines.AddLine(line.InvoiceNumber, credit);

        const double stillDue = Money::Cents(lines.ReduceStillDue(line.LineNumber, A));
        if (stillDue < 0) {
            // The part of the credit already paid goes back to the client: a refund of the line,
            // out of the bank to a customer and into it from a supplier, on the line's own
            // account, so that the line's income or expense and its GST are undone under either
            // model. It is recorded against the line as a payment of less than nothing, which
            // keeps what was paid on the line (and when) beside what it still owes.
            const bool debtor = ledger == InvoiceLedger::Ledger::Debtors;
            CashbookPosting posting(db, QString(), now);
            CashbookRow row;
            row.Date = now.date();
            row.SortDate = now.date().startOfDay();
            row.PaymentType = QStringLiteral("Other");
            row.Account = line.Account;
            row.Details = QStringLiteral("Credit for inv. %1").arg(line.InvoiceNumber);
            row.Amount = -stillDue;
            row.AmountMultiplier = debtor ? -1 : 1;
            row.Payment = debtor;
            row.ReferenceCode = QString::fromLatin1(CashbookRecord::InvoiceCredit);
            row.ReferenceNumber = line.LineNumber;
            row.Timestamp = now;
            const qint64 refund = posting.Add(row);
            lines.Allocate(line.LineNumber, line.InvoiceNumber, refund, stillDue);
            posting.Commit();
        }
        lines.Commit();
        tx.commit();
        return Outcome::Posted;
    } catch (const AppError& e) {
        showFailure(e);
        return Outcome::Failed;
    }
}

QString StillCreditableText(double maxAmount)
{
    return QStringLiteral("Another user has credited this line item meanwhile: only %1 of it can still be credited. "
                          "Nothing has been posted.")
        .arg(vb::FormatNumber(maxAmount, QStringLiteral("Currency")));
}

} // namespace InvoiceLineCredit
