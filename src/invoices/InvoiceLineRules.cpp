/*
 * Applies the rules behind editing invoice lines in the grid. Recalculate and AfterAccountChange
 * derive a line's tax and amounts from the edited cell while keeping what has been paid.
 * RateRefusal checks a GST rate against the account's tax code. CreditCheck, BillOf and
 * PostedBillOfLine look up credits and bills. LineSave carries state across a row's save and
 * delete events: NewLine or RowEntered sets the StillDue baseline, and BeforeUpdate validates and
 * opens a transaction. AfterUpdate audits the change and commits. BeforeDelete vets and records a
 * deletion, which AfterDelete audits and unposts.
 */
#include "invoices/InvoiceLineRules.h"

#include "cashbook/AuditWriter.h"
#include "cashbook/InvoicePosting.h"
#include "invoices/InvoiceStore.h"
#include "platform/InvoiceLedger.h"
#include "platform/AppEnvironment.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include "base/AppError.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace InvoiceLineRules {

std::optional<Figures> Recalculate(int column, const Figures& line)
{
    Figures f = line;
    switch (column) {
    case QtyCol:
    case PriceCol:
    case RateCol: {
        // The amount already paid stays fixed. Suppose a line stands at 11 due with 5 still owing,
        // so 6 has been paid. Changing it to quantity 2 at price 10 and rate 0.1 gives a total of
        // 22, and StillDue becomes 16.
        const double paid = line.TotalDue - line.StillDue;
        const double total = f.Quantity * f.Price * (1 + f.Tax);
        // TaxAmount is the tax of one unit, not of the whole line.
        f.TaxAmount = f.Price * f.Tax;
        f.TotalDue = total;
        f.StillDue = total - paid;
        return f;
    }
    case TotalCol: {
        // This rejects a zero quantity or a rate of -1, either of which would divide by zero
        // below.
        if (!TotalAccepted(f.Quantity, f.Tax)) return std::nullopt;
        const double oldPrice = line.Price;
        // The price is worked back from the total: 22 over quantity 2 at rate 0.1 gives 10.
        f.Price = f.TotalDue / f.Quantity / (1 + f.Tax);
        f.TaxAmount = f.Price * f.Tax;
        // StillDue moves by exactly the change in the total, so the paid part is unchanged.
        f.StillDue = line.StillDue + (1 + f.Tax) * f.Quantity * (f.Price - oldPrice);
        return f;
    }
    default: return std::nullopt;
    }
}

std::optional<double> AccountRate(QSqlDatabase db, const QString& account)
{
    // A blank account, or one missing from BAccounts, has no rate, and callers then keep their
    // own.
    if (account.trimmed().isEmpty()) return std::nullopt;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT 1 FROM BAccounts WHERE Account = ?"), {account});
    if (!q.next()) return std::nullopt;
    return InvoicePosting::AccountTaxRate(db, account);
}

QString RateRefusal(QSqlDatabase db, const QString& account, double rate)
{
    // A blank or unknown account is never refused.
    if (account.trimmed().isEmpty()) return {};
    // The statements, the activity statement and the GST report take an account's GST from its
    // tax code: a line charges GST at its code's rate, none where the code carries none.
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT a.TaxCode, c.Rate FROM BAccounts AS a LEFT JOIN UTaxCodes AS c "
                                              "ON c.Code = a.TaxCode WHERE a.Account = ?"),
                           {account});
    if (!q.next()) return {};
    // A Null rate, from no tax code or a code missing in UTaxCodes, counts as 0.
    const double carried = vb::Nz(q.value(1), 0).toDouble();
    if (std::fabs(rate - carried) <= 1e-9) return {};
    const QString code = q.value(0).toString().trimmed();
    const auto percent = [](double r) { return QString::number(r * 100, 'g', 6) + QLatin1Char('%'); };
    const auto carries = [&](double r) {
        return std::fabs(r) <= 1e-9 ? QStringLiteral("carries no GST") : QStringLiteral("carries GST at ") + percent(r);
    };
    // Take an account whose code carries 0.1 and a line rate of 0. The message says the code
    // carries GST at 10% and cannot charge 0%. It then suggests an account whose code carries no
    // GST, or a GST Rate of 10%.
    return QStringLiteral("Account %1 has the tax code %2, which %3, so a line on it cannot charge GST at %4. "
                          "Choose an account whose tax code %5, or set the GST Rate to %6.")
        .arg(account.trimmed(), code.isEmpty() ? QStringLiteral("(none)") : code, carries(carried), percent(rate),
             carries(rate), percent(carried));
}

std::optional<Figures> AfterAccountChange(QSqlDatabase db, const QString& oldAccount, const QString& newAccount,
                                          const Figures& line, double startingRate)
{
    const std::optional<double> rate = AccountRate(db, newAccount);
    // An unknown new account leaves the line as it is.
    if (!rate) return std::nullopt;
    // The line follows its account while its rate is the one its account (or a new line) gave.
    const double given = AccountRate(db, oldAccount).value_or(startingRate);
    // A rate the user has overridden is kept. For example, with a given rate of 0.1, a line still
    // at 0.1 follows a new account at 0 and is recalculated, while a line at 0.05 is untouched.
    if (std::fabs(line.Tax - given) > 1e-9 || std::fabs(line.Tax - *rate) <= 1e-9) return std::nullopt;
    Figures f = line;
    f.Tax = *rate;
    return Recalculate(RateCol, f);
}

bool TotalAccepted(double quantity, double tax) { return quantity != 0 && 1 + tax != 0; }

QString AuditArea(InvoiceLedger::Ledger ledger)
{
    // Any ledger other than Creditors is audited as "debtor invoice lines".
    return (ledger == InvoiceLedger::Ledger::Creditors ? QStringLiteral("creditor") : QStringLiteral("debtor")) +
           QStringLiteral(" invoice lines");
}

CreditOffer CreditCheck(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber)
{
    const QString table = InvoiceStore::LineTable(ledger);
    // The aggregate always yields one row, and its sums are Null when nothing credits the line.
    QSqlQuery sums = Db::exec(db,
                              QStringLiteral("SELECT COUNT(LineNumber), SUM(TotalDue), SUM(Quantity) FROM %1 "
                                             "WHERE Credit <> 0 AND CreditedLineNumber = ?")
                                  .arg(table),
                              {lineNumber});
    sums.next();
    const double credited = vb::Nz(sums.value(1), 0).toDouble();
    const double creditedQuantity = vb::Nz(sums.value(2), 0).toDouble();
    QSqlQuery line = Db::exec(db, QStringLiteral("SELECT Quantity, TotalDue, Credit FROM %1 WHERE LineNumber = ?").arg(table),
                              {lineNumber});
    if (!line.next()) throw AppError(QStringLiteral("The invoice line %1 was not found.").arg(lineNumber));
    const double total = vb::Nz(line.value(1), 0).toDouble();
    CreditOffer offer;
    // Credit lines hold negative amounts, hence abs(). A line whose credits reach its total can
    // take no more.
    if (std::abs(credited) >= total) {
        offer.text = QString::fromLatin1(FullyReversedText);
        return offer;
    }
    if (vb::Nz(line.value(2), 0).toInt() != 0) {
        offer.text = QString::fromLatin1(ReversalLineText);
        return offer;
    }
    offer.ok = true;
    // MaxQuantity never drops below 1. For example, quantity 5 with 2 already credited allows 3. A
    // total of 22 with credits of -11 allows 11 more.
    offer.MaxQuantity = std::max(vb::Nz(line.value(0), 0).toDouble() - std::abs(creditedQuantity), 1.0);
    offer.MaxAmount = total - std::abs(credited);
    return offer;
}

std::optional<Bill> BillOf(QSqlDatabase db, qint64 invoiceNumber)
{
    // When an invoice has several bills, the one with the lowest number is used.
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT SheetNumber, SheetLineNumber, BoundColumn FROM MBills "
                                              "WHERE InvoiceNumber = ? ORDER BY [Number] LIMIT 1"),
                           {invoiceNumber});
    if (!q.next()) return std::nullopt;
    return Bill{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt()};
}

std::optional<BillOfLine> PostedBillOfLine(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 lineNumber)
{
    // Creditor lines never come from bills.
    if (ledger == InvoiceLedger::Ledger::Creditors) return std::nullopt;
    // The bill's lines reach invoices with their own line number as the reference. The bill line is
    // found by its key (the reference read as a number), then held to the reference's text.
    QSqlQuery q = Db::exec(
        db,
        QStringLiteral("SELECT b.[Number], COALESCE(c.[Name], b.Client), t.[Date] FROM %1 AS l "
                       "INNER JOIN MBillLines AS bl ON bl.LineNumber = CAST(l.ReferenceNumber AS INTEGER) "
                       "AND l.ReferenceNumber = CAST(bl.LineNumber AS TEXT) "
                       "INNER JOIN MBills AS b ON b.[Number] = bl.BillNumber "
                       "LEFT JOIN BClients AS c ON c.[Number] = b.Client "
                       "LEFT JOIN MTimesheets AS t ON t.[Number] = b.SheetNumber "
                       "WHERE l.LineNumber = ? AND b.Posted <> 0 AND (b.InvoiceNumber = l.InvoiceNumber OR l.InvoiceNumber IN "
                       "(SELECT [Number] FROM %2 WHERE Client <> '' AND Client IN (?, ?))) "
                       "ORDER BY b.[Number] LIMIT 1")
            .arg(InvoiceStore::LineTable(ledger), InvoiceStore::InvoiceTable(ledger)),
        {lineNumber, AppEnvironment::GetSetting(db, QStringLiteral("MedicareClient")).trimmed(),
         AppEnvironment::GetSetting(db, QStringLiteral("RepatClient")).trimmed()});
    if (!q.next()) return std::nullopt;
    // The patient is the client's name, or the bill's Client text when there is no client row.
    return BillOfLine{q.value(0).toLongLong(), q.value(1).toString(), vb::DateFromSql(q.value(2))};
}

QString DeleteBillLineQuestion(const BillOfLine& bill)
{
    // The day is left out when the bill has no timesheet date.
    const QString day = bill.Day.isValid() ? QStringLiteral(" of ") + vb::FormatDate(bill.Day, QStringLiteral("dd/mm/yyyy")) : QString();
    return QStringLiteral("This line was posted from bill %1 of %2%3. Deleting it shows the bill as not posted, so that it can "
                          "be posted again. Delete the line ?..")
        .arg(bill.Number)
        .arg(bill.Patient, day);
}

namespace {

bool isBlank(const QVariant& v) { return vb::IsNull(v) || v.toString().isEmpty(); }

// Whether the row's GST rate is the user's to answer for: a new line, or a stored one whose rate
// or account is being changed. A stored line's own rate is left as it was printed.
bool rateEntered(const Recordset& row)
{
    // A new row is always checked. A stored row is checked only when its Tax differs from the
    // original by more than 1e-9, or its trimmed Account differs. A field missing from the row
    // skips that test.
    if (row.Mode() == EditMode::Add) return true;
    const int tax = row.FieldIndex(QStringLiteral("Tax"));
    const int account = row.FieldIndex(QStringLiteral("Account"));
    return (tax >= 0 && std::fabs(vb::Nz(row.Value(tax), 0).toDouble() - vb::Nz(row.OriginalValue(tax), 0).toDouble()) > 1e-9) ||
           (account >= 0 && row.Value(account).toString().trimmed() != row.OriginalValue(account).toString().trimmed());
}

QDate dateOf(const QVariant& v)
{
    // Dates arrive as QDate, QDateTime or text. Text is read first as an ISO date from its first
    // 10 characters, then by vb::ParseDate.
    if (vb::IsNull(v)) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString text = v.toString();
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    return iso.isValid() ? iso : vb::ParseDate(text);
}

void writeAudit(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& action, const QString& account, double amount,
                qint64 record, const QString& user, const QDateTime& now)
{
    AuditWriter::Entry e;
    e.action = action;
    e.account = account;
    e.amount = amount;
    e.area = AuditArea(ledger);
    e.record = record;
    e.recordKind = 1;
    AuditWriter::Write(db, e, user, now);
}

} // namespace

LineSave::LineSave() = default;
LineSave::~LineSave() = default;

void LineSave::NewLine()
{
    // A new line starts from a baseline StillDue of 0, so its first save audits its whole
    // StillDue.
    Abandon();
    IsNewLine = true;
    LineStillDue = 0;
}

void LineSave::RowEntered(const QVariant& stillDue, bool onNewRow)
{
    // Entering a stored row records its StillDue as the baseline. A new row keeps what NewLine
    // set.
    if (!onNewRow) IsNewLine = false;
    if (onNewRow) return;
    LineStillDue = vb::Nz(stillDue, 0).toDouble();
}

QString LineSave::BeforeUpdate(QSqlDatabase db, InvoiceLedger::Ledger ledger, Recordset& row, qint64 invoiceNumber)
{
    Abandon();
    FailingField.clear();
    QString message;
    const QString crlf = QStringLiteral("\r\n");
    for (const QString& name : row.FieldNames()) {
        if (name.compare(QLatin1String("LineNumber"), Qt::CaseInsensitive) == 0) {
            // A LineNumber that is Null or 0 takes the next counter value and the current invoice
            // number, and an existing number is kept.
            if (vb::Nz(row.Value(name), 0).toLongLong() == 0) {
                row.setValue(name, Counters::Next(db, InvoiceStore::LineCounter(ledger)));
                row.setValue(QStringLiteral("InvoiceNumber"), invoiceNumber);
            }
        } else if (name.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0 ||
                   name.compare(QLatin1String("Account"), Qt::CaseInsensitive) == 0) {
            if (isBlank(row.Value(name))) {
                message += name + QStringLiteral(" cannot be empty.") + crlf;
                // Messages pile up one per line, and FailingField names the first failing field in
                // field order.
                if (FailingField.isEmpty()) FailingField = name;
            }
        } else if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) {
            const QDate d = dateOf(row.Value(name));
            if (!d.isValid()) {
                message += QStringLiteral("The date you have entered is invalid.") + crlf;
                if (FailingField.isEmpty()) FailingField = name;
            } else row.setValue(QStringLiteral("SortDate"), d);
        } else if (name.compare(QLatin1String("Tax"), Qt::CaseInsensitive) == 0 && rateEntered(row)) {
            const QString refusal = RateRefusal(db, row.Value(QStringLiteral("Account")).toString(),
                                                vb::Nz(row.Value(name), 0).toDouble());
            if (!refusal.isEmpty()) {
                message += refusal + crlf;
                // The user chooses an account whose code carries the rate (or types the code's).
                if (FailingField.isEmpty()) FailingField = QStringLiteral("Account");
            }
        }
    }
    // The transaction opens only when every check passes, and AfterUpdate commits it. An empty
    // message means the row is accepted.
    if (message.isEmpty()) m_pending = std::make_unique<Transaction>(db);
    return message;
}

bool LineSave::AfterUpdate(QSqlDatabase db, InvoiceLedger::Ledger ledger, Recordset& row, const QString& user, const QDateTime& now)
{
    bool audited = false;
    try {
        const QVariant stillDue = row.Value(QStringLiteral("StillDue"));
        // An audit is written only when StillDue is not Null and moved from the baseline. A
        // baseline of 10 saved as 15 audits +5, as Added for a new line or Modified otherwise.
        if (!vb::IsNull(stillDue) && stillDue.toDouble() != LineStillDue) {
            LineAuditAction = IsNewLine ? QString::fromLatin1(AuditWriter::Added) : QString::fromLatin1(AuditWriter::Modified);
            writeAudit(db, ledger, LineAuditAction, row.Value(QStringLiteral("Account")).toString(),
                       stillDue.toDouble() - LineStillDue, row.Value(QStringLiteral("LineNumber")).toLongLong(), user, now);
            audited = true;
        }
        if (m_pending) m_pending->commit();
    } catch (...) {
        m_pending.reset();
        IsNewLine = false;
        throw;
    }
    m_pending.reset();
    // The baseline advances after an audit, so the next save audits only what changed since.
    if (audited) LineStillDue = row.Value(QStringLiteral("StillDue")).toDouble();
    IsNewLine = false;
    return audited;
}

void LineSave::Abandon() { m_pending.reset(); }

bool LineSave::BeforeDelete(QSqlDatabase db, InvoiceLedger::Ledger ledger, Recordset& row, bool startedRow,
                            const QString& title)
{
    // A row begun but never saved is deleted without checks and clears all recorded state.
    // Returning true cancels the delete.
    if (startedRow) {
        IsNewLine = false;
        DeletedLineNumber = 0;
        LineStillDue = 0;
        return false;
    }
    if (!UserRights::CheckMayDelete(db)) return true;
    const qint64 number = row.Value(QStringLiteral("LineNumber")).toLongLong();
    const QVariant paid = Db::scalar(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE InvoiceLineNumber = ?").arg(InvoiceStore::PaymentTable(ledger)), {number});
    // A line with any payment row cannot be deleted.
    if (paid.isValid()) {
        prompt().msgBox(nullptr, QString::fromLatin1(HasPaymentsText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        title);
        return true;
    }
    DeletedLineBill = 0;
    if (const std::optional<BillOfLine> bill = PostedBillOfLine(db, ledger, number)) {
        // No is the default answer. Yes records the bill so that AfterDelete marks it as not
        // posted.
        if (prompt().msgBox(nullptr, DeleteBillLineQuestion(*bill),
                            int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2), QStringLiteral("Confirmation"))
            != MsgBox::Yes)
            return true;
        DeletedLineBill = bill->Number;
    }
    DeletedLineNumber = number;
    DeletedLineAccount = row.Value(QStringLiteral("Account")).toString();
    // The account and StillDue recorded here give AfterDelete its audit.
    LineStillDue = vb::Nz(row.Value(QStringLiteral("StillDue")), 0).toDouble();
    return false;
}

bool LineSave::AfterDelete(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& user, const QDateTime& now)
{
    const double was = LineStillDue;
    LineStillDue = 0;
    // The bill is marked not posted even when no audit follows.
    if (DeletedLineBill != 0) {
        Db::exec(db, QStringLiteral("UPDATE MBills SET Posted = 0 WHERE [Number] = ?"), {DeletedLineBill});
        DeletedLineBill = 0;
    }
    // Nothing is audited when the deleted line owed 0 or no line was recorded. Otherwise the audit
    // amount is minus what it owed.
    if (was == 0 || DeletedLineNumber == 0) return false;
    LineAuditAction = QString::fromLatin1(AuditWriter::Deleted);
    writeAudit(db, ledger, LineAuditAction, DeletedLineAccount, -was, DeletedLineNumber, user, now);
    return true;
}

} // namespace InvoiceLineRules
