/*
 * Keeps a quotation line's total, GST amount and profit margin in step with its quantity, price
 * and GST rate. It also numbers and checks a line before the grid writes it. Recalculate works on
 * a copy and recomputes only what the edited column affects. BeforeUpdate numbers new rows and
 * fills the margin of an added row from QuoteStore::LineCost. It then returns the failed checks.
 */
#include "documents/QuoteLineRules.h"

#include "documents/QuoteStore.h"
#include "invoices/InvoiceLineRules.h"
#include "platform/Counters.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

namespace QuoteLineRules {

double LineTotal(double quantity, double price, double tax) { return price * quantity * (1 + tax); }

// For example, Qty 2, Price 10, Tax 0.1 and cost 15 give 22 - 15 = 7.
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
        // A line without a number has no cost lines to read, so its margin is left alone here and
        // filled in by BeforeUpdate.
        if (cost) f.Margin = Margin(f.Quantity, f.Price, f.Tax, *cost);
        return f;
    case TotalCol:
        if (!InvoiceLineRules::TotalAccepted(f.Quantity, f.Tax)) return std::nullopt;
        f.Price = f.Total / f.Quantity / (1 + f.Tax);
        f.TaxAmount = f.Tax * f.Price;
        // The cost is unchanged, so the margin moves by exactly the change in the line total.
        // Going from price 10 to 12 with Qty 2 and Tax 0.1 raises it by 2 x 2 x 1.1 = 4.4.
        f.Margin = line.Margin + f.Quantity * (f.Price - oldPrice) * (1 + f.Tax);
        return f;
    default:
        return std::nullopt;
    }
}

QString BeforeUpdate(InvoiceLedger::Ledger ledger, Recordset& row, qint64 quoteNumber)
{
    QString message;
    qint64 number = vb::Nz(row.Value(QStringLiteral("LineNumber")), 0).toLongLong();
    if (number == 0) {
        // The number is taken before the description check, so a new line that is refused still
        // keeps it.
        number = Counters::Next(row.Connection(), QuoteStore::LineCounter(ledger));
        row.setValue(QStringLiteral("LineNumber"), number);
        row.setValue(QStringLiteral("QuoteNumber"), quoteNumber);
    }
    // A new line had no number to find cost lines by while it was typed, and its margin waited:
    // it is worked out now (a stored line's margin is kept up to date as it changes, and by its
    // cost sheet).
    if (row.Mode() == EditMode::Add) {
        // Missing quantity, price or tax count as 0.
        const auto figure = [&row](const char* field) { return vb::Nz(row.Value(QLatin1String(field)), 0).toDouble(); };
        // LineCost sums the totals of the line's cost lines, which is 0 when there are none. In
        // that case the margin is the line's whole total.
        row.setValue(QStringLiteral("Margin"), Margin(figure("Quantity"), figure("Price"), figure("Tax"),
                                                      QuoteStore::LineCost(row.Connection(), ledger, number)));
    }
    if (vb::Nz(row.Value(QStringLiteral("Description")), QString()).toString().isEmpty())
        message += QString::fromLatin1(DescriptionEmptyText) + QStringLiteral("\r\n");
    return message;
}

} // namespace QuoteLineRules
