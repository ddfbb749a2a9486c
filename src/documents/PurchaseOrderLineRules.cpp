/*
 * Holds the purchase order grid's line rules. These are the defaults of a new line, the
 * recalculation of a line's figures using the invoice line rules, and the numbering and field
 * checks run on the edit buffer before a row is written.
 */
#include "documents/PurchaseOrderLineRules.h"

#include "documents/PurchaseOrderStore.h"
#include "platform/Counters.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QDate>

namespace PurchaseOrderLineRules {

NewLine NewLineValues(const QVariant& orderDate, const QString& salesTaxRate)
{
    NewLine l;
    l.Date = orderDate;
    l.Tax = salesTaxRate;
    return l;
}

std::optional<Figures> Recalculate(int column, const Figures& line)
{
    // The same arithmetic as an invoice line's, the outstanding part left out.
    static_assert(int(QtyCol) == int(InvoiceLineRules::QtyCol) && int(TotalCol) == int(InvoiceLineRules::TotalCol));
    Figures in = line;
    // The invoice rules are given StillDue equal to TotalDue, as for a wholly unpaid line, and the
    // result's StillDue is then set back to 0.
    in.StillDue = in.TotalDue;
    std::optional<Figures> out = InvoiceLineRules::Recalculate(column, in);
    if (out) out->StillDue = 0;
    return out;
}

namespace {

// Null and an empty string both count as blank; a text of spaces alone does not.
bool isBlank(const QVariant& v) { return vb::IsNull(v) || v.toString().isEmpty(); }

bool isDate(const QVariant& v)
{
    if (vb::IsNull(v)) return false;
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) return true;
    // A date value, a date in SQL form or a typed date text are all accepted.
    return vb::DateFromSql(v).isValid() || vb::IsDate(v.toString());
}

} // namespace

QString BeforeUpdate(InvoiceLedger::Ledger ledger, Recordset& row, qint64 orderNumber, QString* failingField)
{
    QString message;
    QString first;
    const QString crlf = QStringLiteral("\r\n");
    auto fail = [&](const QString& field, const QString& text) {
        message += text + crlf;
        if (first.isEmpty()) first = field;
    };
    // Fields are matched without regard to case, and they are checked in the row's own field
    // order, so the failing field reported follows that order.
    for (const QString& name : row.FieldNames()) {
        if (name.compare(QLatin1String("LineNumber"), Qt::CaseInsensitive) == 0) {
            // Only a Null or 0 LineNumber counts as never saved; only then is the counter drawn
            // and the order's number set.
            if (vb::Nz(row.Value(name), 0).toLongLong() == 0) {
                row.setValue(name, Counters::Next(row.Connection(), PurchaseOrderStore::LineCounter(ledger)));
                row.setValue(QStringLiteral("PurchaseOrderNumber"), orderNumber);
            }
        } else if (name.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0 ||
                   name.compare(QLatin1String("Account"), Qt::CaseInsensitive) == 0) {
            if (isBlank(row.Value(name))) fail(name, name + QStringLiteral(" cannot be empty."));
        } else if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) {
            if (!isDate(row.Value(name))) fail(name, QStringLiteral("The date you have entered is invalid."));
        }
    }
    if (failingField) *failingField = first;
    return message;
}

} // namespace PurchaseOrderLineRules
