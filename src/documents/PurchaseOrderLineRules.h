#pragma once

#include "invoices/InvoiceLineRules.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class Recordset;

// The rules of the purchase order screen's line grid without the grid: the values of a new line,
// the arithmetic that keeps a line's quantity, price, GST rate, GST amount and total together,
// and the numbering and checks of a line before it is written.
namespace PurchaseOrderLineRules {

// The grid's columns, in the order shown.
enum Column { DateCol = 0, DescriptionCol = 1, AccountCol = 2, QtyCol = 3, PriceCol = 4, RateCol = 5, TaxAmountCol = 6,
              TotalCol = 7 };

// A line's figures, as an invoice line's (Tax the GST rate as a fraction of one, TaxAmount the
// GST of one unit, TotalDue the whole line with its GST); a purchase order line has nothing
// outstanding, so StillDue is not used.
using Figures = InvoiceLineRules::Figures;

// A new line: the order's date, one unit at no price, the rate of the "SalesTaxRate" setting
// (its text, which the rate column turns into the fraction), no GST and no total.
struct NewLine {
    QVariant Date;
    double Quantity = 1;
    double Price = 0;
    QString Tax;
    double TaxAmount = 0;
    double TotalDue = 0;
};
NewLine NewLineValues(const QVariant& orderDate, const QString& salesTaxRate);

// The line after a change of the column (its new value already in the figures): a change of Qty,
// Price or GST Rate gives total = (rate + 1) x (quantity x price) and the GST of one unit; a
// typed Total works the price back from it. Nothing is rounded. Other columns: nothing
// (nullopt); so is a Total that cannot be worked back (InvoiceLineRules::TotalAccepted), which
// the screen refuses before it is taken.
std::optional<Figures> Recalculate(int column, const Figures& line);

// Before the grid writes the row (the row's edit buffer): a line never saved takes its
// LineNumber from the ledger's line counter and the order's number, before any check, so a
// refused new line leaves a gap in the counter. Then the checks in the row's field order; the
// messages, each followed by CR LF, or empty when the row may be written. failingField gets the
// field of the first failed check.
QString BeforeUpdate(InvoiceLedger::Ledger ledger, Recordset& row, qint64 orderNumber, QString* failingField = nullptr);

} // namespace PurchaseOrderLineRules
