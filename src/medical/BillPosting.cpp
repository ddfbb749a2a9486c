#include "medical/BillPosting.h"

#include "cashbook/InvoicePosting.h"
#include "medical/BillRules.h"
#include "medical/BillStore.h"
#include "platform/AppEnvironment.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Money.h"
#include "platform/Vb.h"

#include <QDateTime>

namespace BillPosting {

namespace {

// The debtors' table of a kind: the bills are posted to the debtors' invoices.
QString debtors(InvoiceLedger::Table table) { return InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, table); }

QString setting(QSqlDatabase db, Payer payer)
{
    return AppEnvironment::GetSetting(db, payer == Payer::Medicare ? QStringLiteral("MedicareClient")
                                                                    : QStringLiteral("RepatClient"))
        .trimmed();
}

QList<BillRules::Line> linesOf(QSqlDatabase db, qint64 bill)
{
    QList<BillRules::Line> lines;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT LineNumber, ItemCode, Description, BillCode, Fee, Medicare, Gap, Repat, "
                                          "Total, Account FROM MBillLines WHERE BillNumber = ? ORDER BY LineNumber"),
                           {bill});
    while (q.next()) {
        BillRules::Line l;
        l.BillNumber = bill;
        l.LineNumber = q.value(0).toLongLong();
        l.ItemCode = q.value(1).toString();
        l.Description = q.value(2).toString();
        l.BillCode = q.value(3).toString();
        l.Fee = q.value(4).toDouble();
        l.Medicare = q.value(5).toDouble();
        l.Gap = q.value(6).toDouble();
        l.Repat = q.value(7).toDouble();
        l.Total = q.value(8).toDouble();
        l.Account = q.value(9).toString();
        lines << l;
    }
    return lines;
}

// The day's bulk-bill invoices are those of the Medicare and the veterans' clients. A bill line's
// lines on them are found by their reference, which DInvoiceLines_ReferenceNumber indexes, among
// any invoice of the two payers whatever its date: a day invoice whose date was changed keeps its
// lines.
const QString DayLinesOf = QStringLiteral(
    "ReferenceNumber = ? AND InvoiceNumber IN (SELECT [Number] FROM %1 WHERE Client IN (?, ?) AND Client <> '')")
                               .arg(debtors(InvoiceLedger::Table::Invoices));

QVariantList dayLineValues(QSqlDatabase db, qint64 line)
{
    return {QString::number(line), setting(db, Payer::Medicare), setting(db, Payer::Repat)};
}

// A line of a day's bulk-bill invoice posted from bill line `line` has a payment allocated.
bool dayLinePaid(QSqlDatabase db, qint64 line)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT 1 FROM %1 WHERE InvoiceLineNumber IN (SELECT LineNumber FROM %2 WHERE ")
                              .arg(debtors(InvoiceLedger::Table::Payments), debtors(InvoiceLedger::Table::Lines))
                          + DayLinesOf + QStringLiteral(") LIMIT 1"),
                      dayLineValues(db, line))
        .isValid();
}

// Removes the lines of the day's bulk-bill invoices posted from the bill's lines.
void removeDayLines(InvoicePosting& posting, QSqlDatabase db, qint64 bill)
{
    for (const BillRules::Line& l : linesOf(db, bill)) posting.RemoveLines(DayLinesOf, dayLineValues(db, l.LineNumber));
}

// A line of the bill's invoice, dated (and sorted by) the day the bill is posted for. The fee is
// what is owed, GST included: the line carries the GST its account's tax code gives, as the
// statements and the activity statement count it, and its price is the fee without it.
void addLine(QSqlDatabase db, InvoicePosting& posting, qint64 invoice, const QString& description, const BillRules::Line& l,
             double amount, const QDate& day)
{
    const double money = Money::Cents(amount);
    const double rate = InvoicePosting::AccountTaxRate(db, l.Account);
    InvoiceLineRow line;
    line.Date = day;
    line.Description = description;
    line.Account = l.Account;
    line.TotalDue = line.StillDue = money;
    line.Tax = rate;
    line.TaxAmount = 1 + rate == 0 ? 0.0 : Money::Cents(money - money / (1 + rate));
    line.Price = Money::Cents(money - line.TaxAmount);
    line.ReferenceNumber = QString::number(l.LineNumber);
    posting.AddLine(invoice, line);
}

} // namespace

qint64 DayInvoice(QSqlDatabase db, Payer payer, const QDate& day)
{
    const QString client = setting(db, payer);
    if (client.isEmpty()) return 0;
    const QVariant found = Db::scalar(db,
                                      QStringLiteral("SELECT [Number] FROM %1 WHERE Client = ? AND [Date] = ? "
                                                     "ORDER BY [Number] LIMIT 1")
                                          .arg(debtors(InvoiceLedger::Table::Invoices)),
                                      {client, vb::SqlDate(day)});
    if (found.isValid()) return found.toLongLong();
    InvoicePosting posting(db, InvoicePosting::Ledger::Debtors, QString());
    const qint64 number = posting.AddInvoice({.Date = day, .Client = client});
    posting.Commit();
    return number;
}

qint64 StoredInvoice(QSqlDatabase db, qint64 bill)
{
    // A posting sets the number and Posted together, so the number tells both (as the bill
    // panel reads it).
    const QVariant stored = Db::scalar(db, QStringLiteral("SELECT COALESCE(InvoiceNumber, 0) FROM MBills WHERE [Number] = ?"), {bill});
    return stored.isValid() ? stored.toLongLong() : -1;
}

QString PostedMeanwhileText(qint64 invoice)
{
    return QStringLiteral("Another user has posted this bill to invoice %1 in the meantime.").arg(invoice);
}

bool IsPosted(QSqlDatabase db, qint64 bill)
{
    return Db::scalar(db, QStringLiteral("SELECT 1 FROM MBills WHERE [Number] = ? AND Posted <> 0"), {bill}).isValid();
}

QString RepostRefusal(QSqlDatabase db, qint64 bill, qint64 invoiceNumber, const QDate&)
{
    if (invoiceNumber != 0) {
        const bool paid =
            Db::scalar(db,
                       QStringLiteral("SELECT 1 FROM %1 WHERE InvoiceNumber = ? LIMIT 1").arg(debtors(InvoiceLedger::Table::Payments)),
                       {invoiceNumber})
                .isValid() ||
            Db::scalar(db,
                       QStringLiteral("SELECT 1 FROM %1 AS l WHERE l.InvoiceNumber = ? AND (l.Credit <> 0 OR "
                                      "EXISTS (SELECT 1 FROM %1 AS c WHERE c.CreditedLineNumber = l.LineNumber)) "
                                      "LIMIT 1")
                           .arg(debtors(InvoiceLedger::Table::Lines)),
                       {invoiceNumber})
                .isValid();
        if (paid) return QString::fromLatin1(PaidRefusal);
    }
    return DayLinesPaid(db, bill) ? QString::fromLatin1(PaidRefusal) : QString();
}

Result Post(QSqlDatabase db, qint64 bill, qint64 invoiceNumber, const QDate& day)
{
    Result r;
    try {
        Transaction tx(db);
        // What the caller saw may be out of date: another user may have posted the bill since.
        const qint64 stored = StoredInvoice(db, bill);
        if (stored < 0) throw AppError(QString::fromLatin1(BillGone));
        if (stored != invoiceNumber) {
            r.PostedMeanwhile = true;
            r.InvoiceNumber = stored;
            r.Error = PostedMeanwhileText(stored);
            return r;
        }
        const QString refusal = RepostRefusal(db, bill, invoiceNumber, day);
        if (!refusal.isEmpty()) {
            r.Error = refusal;
            return r;
        }
        const QList<BillRules::Line> lines = linesOf(db, bill);
        if (lines.isEmpty()) throw AppError(QStringLiteral("This bill has no lines."));
        // The day's bulk-bill invoices are made by the first line that goes to them.
        qint64 medicare = 0;
        qint64 repat = 0;
        const auto dayInvoice = [&](qint64& number, Payer payer) {
            if (number == 0) number = DayInvoice(db, payer, day);
            if (number == 0)
                throw AppError(QString::fromLatin1(payer == Payer::Medicare ? NoMedicareClient : NoRepatClient));
            return number;
        };

        InvoicePosting posting(db, InvoicePosting::Ledger::Debtors, QString());
        // The patient's invoice of an earlier posting is re-created under its number; a bill that
        // had none (everything went to the day's invoices) takes a new one if it needs one now.
        qint64 invoice = invoiceNumber;
        if (invoice != 0) posting.RemoveInvoice(invoice);
        else invoice = posting.NextInvoiceNumber();
        const QString client = Db::scalar(db, QStringLiteral("SELECT Client FROM MBills WHERE [Number] = ?"), {bill}).toString();
        posting.AddInvoice({.Number = invoice, .Date = day, .Client = client});
        const QVariant name = Db::scalar(db,
                                         QStringLiteral("SELECT c.Name FROM BClients AS c INNER JOIN MBills AS b "
                                                        "ON b.Client = c.[Number] WHERE b.[Number] = ?"),
                                         {bill});
        const QString patient = name.isValid() ? name.toString() : QString::fromLatin1(UnknownPatient);

        removeDayLines(posting, db, bill);

        Outcome outcome = Outcome::None;
        QList<BillRules::Line> unbilled;
        for (const BillRules::Line& l : lines) {
            const BillRules::Route route = BillRules::RouteOf(l);
            if (!route.Posted && !BillStore::ListedCode(db, l.BillCode)) unbilled << l;
            const QString item = QStringLiteral("Item ") + l.ItemCode;
            const QString bulk = item + QStringLiteral(" (") + patient + QLatin1Char(')');
            if (route.ToMedicare) {
                addLine(db, posting, dayInvoice(medicare, Payer::Medicare), bulk, l, route.MedicareAmount, day);
                if (outcome == Outcome::None) outcome = Outcome::Medicare;
            }
            if (route.ToRepat) {
                addLine(db, posting, dayInvoice(repat, Payer::Repat), bulk, l, route.RepatAmount, day);
                if (outcome == Outcome::None) outcome = Outcome::Repat;
            }
            if (route.ToPatient) {
                addLine(db, posting, invoice, item, l, route.PatientAmount, day);
                outcome = Outcome::Patient;
            }
        }
        // A bill without a patient part has no invoice of its own: it stands posted with no number,
        // and its lines are found on the day's invoices by their reference.
        if (outcome != Outcome::Patient) {
            posting.RemoveInvoice(invoice);
            invoice = 0;
        }
        Db::exec(db, QStringLiteral("UPDATE MBills SET InvoiceNumber = ?, Posted = 1 WHERE [Number] = ?"), {invoice, bill});
        posting.Commit();
        tx.commit();
        r.Ok = true;
        r.Posted = outcome;
        r.InvoiceNumber = invoice;
        r.Unbilled = unbilled;
    } catch (const AppError& e) {
        r.Error = QString::fromLatin1(ErrorText) + QStringLiteral("\n\n[") + e.description() + QLatin1Char(']');
    }
    return r;
}

QString UnbilledText(const QList<BillRules::Line>& lines)
{
    if (lines.isEmpty()) return QString();
    QString text = QString::fromLatin1(UnbilledHead) + QLatin1Char('\n');
    for (const BillRules::Line& l : lines)
        text += QStringLiteral("Item %1, billing code \"%2\"\n").arg(l.ItemCode, l.BillCode);
    return text + QString::fromLatin1(UnbilledAdvice);
}

qint64 InvoiceToShow(QSqlDatabase db, qint64 bill, qint64 invoiceNumber)
{
    if (invoiceNumber != 0) return invoiceNumber;
    for (const BillRules::Line& l : linesOf(db, bill)) {
        const QVariant found = Db::scalar(db,
                                          QStringLiteral("SELECT InvoiceNumber FROM %1 WHERE ").arg(debtors(InvoiceLedger::Table::Lines))
                                              + DayLinesOf
                                              + QStringLiteral(" ORDER BY LineNumber LIMIT 1"),
                                          dayLineValues(db, l.LineNumber));
        if (found.isValid()) return found.toLongLong();
    }
    return 0;
}

bool DeleteBillLine(QSqlDatabase db, qint64 line)
{
    Transaction tx(db);
    if (dayLinePaid(db, line)) return false;
    InvoicePosting posting(db, InvoicePosting::Ledger::Debtors, QString());
    posting.RemoveLines(DayLinesOf, dayLineValues(db, line));
    posting.Commit();
    Db::exec(db, QStringLiteral("DELETE FROM MBillLines WHERE LineNumber = ?"), {line});
    tx.commit();
    return true;
}

bool DayLinesPaid(QSqlDatabase db, qint64 bill)
{
    for (const BillRules::Line& l : linesOf(db, bill))
        if (dayLinePaid(db, l.LineNumber)) return true;
    return false;
}

void RemoveDayLines(QSqlDatabase db, qint64 bill)
{
    InvoicePosting posting(db, InvoicePosting::Ledger::Debtors, QString());
    removeDayLines(posting, db, bill);
    posting.Commit();
}

} // namespace BillPosting
