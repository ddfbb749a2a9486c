/*
 * Reads a template's lines, reuses the invoice payment's proposal and allocation code for them,
 * and posts the payment through a cashbook posting. Post checks the date and amount before
 * anything is written. It then runs its inner posting once inside a Transaction, or, for a
 * creditor cheque, hands it to ChequeNumbers::Write, which may run it again with another number.
 * The parent row is written first, and every child row names it as parent. The lines are read
 * again inside the posting rather than taken from the dialog, and any AppError becomes a Failed
 * result in place of the partial one.
 */
#include "invoices/TemplatePayment.h"

#include "base/AppError.h"
#include "cashbook/CashbookPosting.h"
#include "invoices/InvoiceStore.h"
#include "platform/InvoiceLedger.h"
#include "invoices/PaymentText.h"
#include "invoices/ScheduledPayments.h"
#include "platform/AppEnvironment.h"
#include "platform/ChequeNumbers.h"
#include "platform/Db.h"
#include "platform/ReferenceCodes.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace TemplatePayment {

namespace {

using namespace PaymentText;

// What the dialog's selected-lines list shows beside a line's date.
QString entryText(const Line& l)
{
    // A line without a reference shows only its client; client "C01" with reference "42" shows
    // "C01 - 42".
    return l.ReferenceNumber.isEmpty() ? l.TemplateClient : l.TemplateClient + QStringLiteral(" - ") + l.ReferenceNumber;
}

} // namespace

QList<Line> ReadLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber)
{
    QList<Line> lines;
    // Ordered by date, then line number, so the list matches the grid's order, which the payment
    // follows when it pays the whole template.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT LineNumber, InvoiceNumber, [Date], Account, StillDue, TemplateClient, "
                                          "ReferenceNumber FROM %1 WHERE TemplateNumber = ? ORDER BY [Date], LineNumber")
                               .arg(InvoiceStore::LineTable(ledger)),
                           {templateNumber});
    while (q.next()) {
        Line l;
        l.LineNumber = q.value(0).toLongLong();
        l.InvoiceNumber = q.value(1).toLongLong();
        l.Date = q.value(2);
        l.Account = q.value(3).toString();
        // A null StillDue reads as 0, so such a line is still listed but has nothing to take.
        l.StillDue = vb::Nz(q.value(4), 0).toDouble();
        l.TemplateClient = q.value(5).toString();
        l.ReferenceNumber = q.value(6).toString();
        lines << l;
    }
    return lines;
}

InvoicePayment::Proposal ChangeOption(QSqlDatabase db, InvoiceLedger::Ledger ledger, int index, const QList<Line>& lines)
{
    // A template has no freight: the invoice's proposal serves with the lines alone.
    QList<InvoicePayment::Line> invoiceLines;
    for (const Line& l : lines)
        invoiceLines << InvoicePayment::Line{l.LineNumber, l.Date, entryText(l), l.Account, l.StillDue};
    return InvoicePayment::ChangeOption(db, ledger, index, invoiceLines, QDate(), 0);
}

QString DetailsText(const Request& r)
{
    // Empty details return an empty string before the type or number is looked at.
    if (r.details.isEmpty()) return {};
    const bool debtor = r.ledger == InvoiceLedger::Ledger::Debtors;
    QStringList how;
    // Only a debtor template adds the type and number; for a creditor how stays empty, and the
    // details are only closed or returned as given.
    if (debtor) {
        if (!r.type.isEmpty()) how << r.type;
        if (!r.number.isEmpty()) how << r.number;
    }
    const QString paid = how.join(QLatin1Char(' '));
    // Debtor, details "C01 (Rent template", type "Cheque", number "100" gives "C01 (Rent template,
    // Cheque 100)"; with no type or number it gives "C01 (Rent template)".
    if (r.details.contains(QLatin1Char('('))) // "<client> (<template> template": closed here
        return r.details + (paid.isEmpty() ? QString() : QStringLiteral(", ") + paid) + QLatin1Char(')');
    // Details "Rent template" with the same type and number gives "Rent template (Cheque 100)".
    return paid.isEmpty() ? r.details : r.details + QStringLiteral(" (") + paid + QLatin1Char(')');
}

QString LineDetails(const Line& l)
{
    // Client "C01" with reference "42" gives "C01 (ref. 42)".
    return l.ReferenceNumber.isEmpty() ? l.TemplateClient
                                       : l.TemplateClient + QStringLiteral(" (ref. ") + l.ReferenceNumber + QLatin1Char(')');
}

InvoicePayment::Result Post(QSqlDatabase db, const Request& r, const QString& user, const QDateTime& now)
{
    using InvoicePayment::Outcome;
    InvoicePayment::Result res;
    try {
        // The date is checked first, so an invalid one fails with error 13 before the amount is
        // parsed.
        const QDate date = vb::ParseDate(r.dateText);
        if (!date.isValid()) throw AppError(QString::fromLatin1(InvalidDateText), 13);
        bool ok = false;
        const double amount = InvoicePayment::ParseAmount(r.amountText, &ok);
        if (!ok) throw AppError(QStringLiteral("Type mismatch"), 13);
        // A zero amount returns before any transaction opens, with res as default-constructed.
        if (amount == 0) return res;
        const InvoiceLedger::Ledger ledger = InvoiceLedger::Of(r.ledger);
        const bool creditor = ledger == InvoiceLedger::Ledger::Creditors;
        const QString details = DetailsText(r);
        const QVariant type = textOrNull(r.type);
        QVariant number;
        // Every audit row of this payment names the template in its area.
        const QString area = QStringLiteral("transactions (posted from template %1)").arg(r.templateName);

        // Compared without case, so "Cheque" and "CHEQUE" both number the children one after
        // another.
        const bool cheque = r.type.compare(QLatin1String("cheque"), Qt::CaseInsensitive) == 0;
        QString text;
        qint64 posted = 0;
        // The posting with the payment's number: run again with the number the user chose when a
        // new cheque payment's number was taken meanwhile.
        auto post = [&](const QString& paymentNumber) {
            // Set again on every run of post, so a retry with another number carries it to the
            // parent and the children.
            number = textOrNull(paymentNumber);
            CashbookPosting posting(db, user, now);
            auto write = [&](qint64 parent, const QVariant& reference, const QVariant& description, const QString& account,
                             double value, const QVariant& code, const QVariant& codeNumber) {
                CashbookRow row = InvoicePayment::PaymentRow(parent, date, type, reference, description, creditor, account,
                                                             value, code, codeNumber);
                // Only the parent (parent 0) is marked as having children.
                row.HasChildren = parent == 0;
                // An instalment's line carries its share of the GST prepaid with the schedule, as
                // the instalment's own posting carries the rest.
                if (creditor && code.toString() == QLatin1String(ReferenceCode::CreditorPaidLine))
                    row.ExtraTax = ScheduledPayments::PrepaidTaxOfPayment(db, codeNumber.toLongLong(), value);
                AuditWriter::Entry audit;
                audit.action = QString::fromLatin1(AuditWriter::Added);
                audit.account = account;
                audit.amount = value;
                audit.area = area;
                audit.recordKind = 0;
                return posting.Add(row, audit);
            };

            // The parent takes the whole amount on the dialog's account, coded as the ledger's
            // payment and referencing the grid's current template invoice; its id in posted is the
            // children's parent and the result's parent.
            posted = write(0, number, textOrNull(details), r.account, amount, ReferenceCode::PaymentOf(ledger), r.invoiceNumber);

            // Starts at the parent's number; each cheque child takes the number NextChequeNumber
            // gives after the previous child's.
            QString running = paymentNumber;
            const InvoicePayment::ChildWriter child = [&](const QString& account, double paid,
                                                          const QVariant& description, const QVariant& code,
                                                          const QVariant& reference) -> qint64 {
                // For any other type, every child carries the parent's number.
                QVariant childNumber = number;
                if (cheque) {
                    running = InvoicePayment::NextChequeNumber(running);
                    childNumber = running;
                }
                return write(posted, childNumber, description, account, paid, code, reference);
            };

            // The lines to pay, read again here: in the grid's order, or in the order of the ticked entries.
            QList<InvoicePayment::PayLine> all;
            for (const Line& l : ReadLines(db, ledger, r.templateNumber))
                all << InvoicePayment::PayLine{l.LineNumber, l.InvoiceNumber, l.Account, l.StillDue,
                                               textOrNull(LineDetails(l))};
            // PayLines returns what is left of the amount after the lines took their share; the
            // message names a line that the allocation could not find.
            const double remaining = InvoicePayment::PayLines(db, ledger, all, r.option, r.tickedKeys, amount, child,
                                                              QStringLiteral("The template line %1 was not found."));
            // No money is lost: what the lines did not take goes to the dialog's account, unallocated.
            text = InvoicePayment::PostExcess(remaining, r.account, textOrNull(details), child, &res.excess);
            posting.Commit();
        };
        if (creditor && cheque) {
            // ChequeNumbers::Write runs post and returns the number used, which may differ from
            // the one typed.
            res.number = ChequeNumbers::Write(db, r.number, 0, post);
        } else {
            // An exception from post leaves before tx.commit() is reached.
            Transaction tx(db);
            post(r.number);
            tx.commit();
            res.number = r.number;
        }
        res.outcome = Outcome::Posted;
        res.text = text;
        res.title = QStringLiteral("Information");
        res.parent = posted;
    } catch (const AppError& e) {
        // Reset, so no number, excess or parent from a partly run posting reaches the caller.
        res = InvoicePayment::Result();
        res.outcome = Outcome::Failed;
        res.text = e.description();
        // A bad date or amount gives the title "Error #13".
        res.title = QStringLiteral("Error #%1").arg(e.number());
    }
    return res;
}

} // namespace TemplatePayment
