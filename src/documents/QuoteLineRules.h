#pragma once

#include "platform/InvoiceLedger.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class Recordset;

// The rules of the quotation screen's line grid without the grid: the arithmetic that keeps a
// line's quantity, price, GST rate, GST amount, total and profit margin together, and the
// numbering and check of a line before it is written. Nothing is rounded.
namespace QuoteLineRules {

// The grid's columns.
enum Column { CategoryCol = 0, DescriptionCol = 1, QtyCol = 2, PriceCol = 3, RateCol = 4, TaxAmountCol = 5,
              TotalCol = 6, MarginCol = 7 };

// One line's figures; Tax is the GST rate as a fraction of one, TaxAmount the GST of one unit,
// Total includes the quantity and GST, Margin is in dollars.
struct Figures {
    double Quantity = 0;
    double Price = 0;
    double Tax = 0;
    double TaxAmount = 0;
    double Total = 0;
    double Margin = 0;
};

// Quantity x Price x (1 + Tax).
double LineTotal(double quantity, double price, double tax);
// The line's total less the cost of its cost lines.
double Margin(double quantity, double price, double tax, double cost);

// The line after a change of the column (its new value already in the figures; oldPrice the
// price before the change). Qty, Price or GST Rate: the total and the GST amount, and, when cost
// is given (a line already numbered), the margin from it; without a cost the margin stays. A
// typed Total: the price worked back (Total / Qty / (1 + Tax)), its GST amount, and the margin
// raised by Qty x (new price - old price) x (1 + Tax) without reading the cost lines; a total
// that cannot give a price (InvoiceLineRules::TotalAccepted) gives nullopt, and so does any other
// column.
std::optional<Figures> Recalculate(int column, const Figures& line, double oldPrice, std::optional<double> cost);

// Before the grid writes the row (the row's edit buffer): a missing LineNumber is taken from the
// environment's line counter with the quotation's number (before the description is looked at, so a refused new
// line keeps it); a new line's margin is worked out from its cost lines (its whole total when it
// has none). The message of the failed checks, each followed by CR LF; empty when the row may
// be written.
QString BeforeUpdate(InvoiceLedger::Ledger ledger, Recordset& row, qint64 quoteNumber);
inline constexpr char DescriptionEmptyText[] = "Description cannot be empty.";

} // namespace QuoteLineRules
