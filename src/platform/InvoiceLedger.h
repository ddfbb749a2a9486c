#pragma once

#include "base/AppError.h"

#include <QString>
#include <optional>

// The two ledgers of invoices, and the letter their tables, counters and codes start with: "D" the
// debtors', "C" the creditors'. A letter from a caller (a screen's `Table`) is read here alone, once,
// at the edge (case and surrounding blanks aside); any other text names no ledger and is refused,
// never taken for either. Below the edge a ledger is a `Ledger`, never a letter.
namespace InvoiceLedger {

enum class Ledger { Debtors, Creditors };

inline Ledger Parse(const QString& text)
{
    const QString l = text.trimmed().left(1).toUpper();
    if (l == QLatin1String("D")) return Ledger::Debtors;
    if (l == QLatin1String("C")) return Ledger::Creditors;
    throw AppError(QStringLiteral("\"%1\" is not a ledger letter.").arg(text));
}

// The letter the ledger's tables, counters and codes start with.
inline QString Prefix(Ledger ledger)
{
    return ledger == Ledger::Creditors ? QStringLiteral("C") : QStringLiteral("D");
}

// A ledger's tables, named here alone: the ledger's letter and the table's kind ("DInvoices",
// "CInvoiceLines"). Quotations are kept by the debtors alone, and purchase orders and the
// schedules of templates by the creditors alone; their stores refuse the other ledger before they
// name a table.
enum class Table {
    Invoices, Lines, Payments, Templates,
    Quotes, QuoteLines, QuoteCostLines, QuoteCategories,
    PurchaseOrders, PurchaseOrderLines, Schedules
};

inline QString TableName(Ledger ledger, Table table)
{
    static const char* const kinds[] = {"Invoices", "InvoiceLines", "InvoicePayments", "InvoiceTemplates",
                                        "Quotes", "QuoteLines", "QuoteCostLines", "QuoteCategories",
                                        "PurchaseOrders", "PurchaseOrderLines", "InvoiceSchedules"};
    return Prefix(ledger) + QLatin1String(kinds[int(table)]);
}

// The letter of the ledger a screen holds, for its Table property; empty while it holds none.
inline QString PrefixOrEmpty(const std::optional<Ledger>& ledger)
{
    return ledger ? Prefix(*ledger) : QString();
}

// The ledger a request names; a request that names none is refused.
inline Ledger Of(const std::optional<Ledger>& ledger)
{
    if (!ledger) throw AppError(QStringLiteral("No ledger was given."));
    return *ledger;
}

} // namespace InvoiceLedger
