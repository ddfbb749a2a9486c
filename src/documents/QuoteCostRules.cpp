/*
 * Works out a quotation cost line's figures after one grid column changes, and numbers and checks
 * a cost line before the grid writes it. Recalculate works on a copy of the figures and changes
 * only the fields that the edited column drives. BeforeUpdate writes into the row's edit buffer
 * and returns the failed checks' messages.
 */
#include "documents/QuoteCostRules.h"

#include "documents/QuoteLineRules.h"
#include "documents/QuoteStore.h"
#include "invoices/InvoiceLineRules.h"
#include "platform/Counters.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

namespace QuoteCostRules {

std::optional<Figures> Recalculate(int column, const Figures& line)
{
    Figures f = line;
    switch (column) {
    case QtyCol:
    case CostCol:
    case RateCol:
        // For example, Qty 2, Price 10 and Tax 0.1 give a TaxAmount of 1 and a Total of 22.
        f.TaxAmount = f.Price * f.Tax;
        f.Total = QuoteLineRules::LineTotal(f.Quantity, f.Price, f.Tax);
        return f;
    case TotalCol:
        // When TotalAccepted refuses the quantity and rate, nullopt is returned so the caller
        // keeps the line as it was.
        if (!InvoiceLineRules::TotalAccepted(f.Quantity, f.Tax)) return std::nullopt;
        // Working back from Total 22 with Qty 2 and Tax 0.1 gives 22 / 2 / 1.1 = 10 as the unit
        // cost.
        f.Price = f.Total / f.Quantity / (1 + f.Tax);
        f.TaxAmount = f.Price * f.Tax;
        return f;
    default:
        return std::nullopt;
    }
}

QString BeforeUpdate(InvoiceLedger::Ledger ledger, Recordset& row, qint64 lineNumber, qint64 quoteNumber)
{
    // A null or zero CostLineNumber marks a row that has never been written. Only such a row takes
    // a counter number and is tied to its quote line and quotation, so a stored row keeps its
    // links.
    if (vb::Nz(row.Value(QStringLiteral("CostLineNumber")), 0).toLongLong() == 0) {
        row.setValue(QStringLiteral("CostLineNumber"), Counters::Next(row.Connection(), QuoteStore::CostLineCounter(ledger)));
        row.setValue(QStringLiteral("QuoteLineNumber"), lineNumber);
        row.setValue(QStringLiteral("QuoteNumber"), quoteNumber);
    }
    QString message;
    const auto empty = [&row](const char* field) {
        return vb::Nz(row.Value(QString::fromLatin1(field)), QString()).toString().isEmpty();
    };
    // Supplier is checked before Description, so the messages come out in column order.
    if (empty("Supplier")) message += QString::fromLatin1(SupplierEmptyText) + QStringLiteral("\r\n");
    if (empty("Description")) message += QString::fromLatin1(QuoteLineRules::DescriptionEmptyText) + QStringLiteral("\r\n");
    return message;
}

} // namespace QuoteCostRules
