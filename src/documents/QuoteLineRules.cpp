#include "documents/QuoteLineRules.h"

#include "documents/QuoteStore.h"
#include "invoices/InvoiceLineRules.h"
#include "platform/Counters.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

namespace QuoteLineRules {

double LineTotal(double quantity, double price, double tax) { return price * quantity * (1 + tax); }

double Margin(double quantity, double price, double tax, double cost) { return quantity * ((tax + 1) * price) - cost; }

std::optional<Figures> Recalculate(int column, const Figures& line, double oldPrice, std::optional<double> cost)
{
    Figures f = line;
    switch (column) {
    case QtyCol:
    case PriceCol:
    case RateCol:
        f.Total = LineTotal(f.Quantity, f.Price, f.Tax);
        f.TaxAmount = f.Price * f.Tax;
        if (cost) f.Margin = Margin(f.Quantity, f.Price, f.Tax, *cost);
        return f;
    case TotalCol:
        if (!InvoiceLineRules::TotalAccepted(f.Quantity, f.Tax)) return std::nullopt;
        f.Price = f.Total / f.Quantity / (1 + f.Tax);
        f.TaxAmount = f.Tax * f.Price;
        f.Margin = line.Margin + f.Quantity * (f.Price - oldPrice) * (1 + f.Tax);
        return f;
    default:
        return std::nullopt;
    }
}

QString BeforeUpdate(InvoiceLedger::Ledger ledger, Recordset& row, qint64 quoteNumber)
{
    QString message;
    if (vb::Nz(row.Value(QStringLiteral("LineNumber")), 0).toLongLong() == 0) {
        const qint64 number = Counters::Next(row.Connection(), QuoteStore::LineCounter(ledger));
        row.setValue(QStringLiteral("LineNumber"), number);
        row.setValue(QStringLiteral("QuoteNumber"), quoteNumber);
    }
    if (vb::Nz(row.Value(QStringLiteral("Description")), QString()).toString().isEmpty())
        message += QString::fromLatin1(DescriptionEmptyText) + QStringLiteral("\r\n");
    return message;
}

} // namespace QuoteLineRules
