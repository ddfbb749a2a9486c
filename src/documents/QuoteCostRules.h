#pragma once

#include "platform/InvoiceLedger.h"

#include <QString>
#include <optional>

class Recordset;

// The rules of a quotation line's cost sheet without the grid: the arithmetic of a cost line,
// the line's margin after a cost line changed, and the numbering and checks of a cost line before
// it is written. Nothing is rounded.
namespace QuoteCostRules {

// The cost grid's columns; the supplier's code travels in the hidden column 7.
enum Column { SupplierNameCol = 0, DescriptionCol = 1, QtyCol = 2, CostCol = 3, RateCol = 4, TaxAmountCol = 5,
              TotalCol = 6, SupplierCol = 7 };

// One cost line's figures: Price the cost of one unit before GST, TaxAmount the GST of one unit,
// Total Quantity x Price x (1 + Tax).
struct Figures {
    double Quantity = 0;
    double Price = 0;
    double Tax = 0;
    double TaxAmount = 0;
    double Total = 0;
};

// The cost line after a change of the column (its new value already in the figures). Qty, Cost or
// GST: the GST amount and the total. A typed Total: the cost worked back (Total / Qty / (1 + Tax))
// and its GST amount; a total that cannot give a cost (InvoiceLineRules::TotalAccepted) and any
// other column give nullopt.
std::optional<Figures> Recalculate(int column, const Figures& line);

// The sum of the cost sheet with the current row's new total: thisTotal plus the totals of the
// other rows (othersTotal).
inline double CostSum(double thisTotal, double othersTotal) { return thisTotal + othersTotal; }

// Before the grid writes the row: a missing CostLineNumber is taken from the environment's cost
// line counter, with the line's number and the quotation's number. The messages of the failed
// checks in the table's column order ("Supplier cannot be empty." before "Description cannot be
// empty."), each followed by CR LF; empty when the row may be written.
QString BeforeUpdate(InvoiceLedger::Ledger ledger, Recordset& row, qint64 lineNumber, qint64 quoteNumber);
inline constexpr char SupplierEmptyText[] = "Supplier cannot be empty.";

} // namespace QuoteCostRules
