/*
 * Builds the SQL that shows each invoice's freight as one more invoice line. Role picks the
 * freight account's system role for the ledger. FreightLines gives one line per non-template
 * invoice that has freight or freight tax. That line is numbered minus the invoice number, and its
 * still-due amount is worked out from the allocations under that number. Lines joins these freight
 * lines onto the ledger's line table under one union, while LineSources returns the two sources
 * apart.
 */
#include "ledger/InvoiceFreight.h"

#include "platform/InvoiceLedger.h"
#include "platform/SystemRoles.h"

namespace InvoiceFreight {

QString Role(InvoiceLedger::Ledger ledger)
{
    // Any ledger other than Creditors gets the debtor role.
    return ledger == InvoiceLedger::Ledger::Creditors ? SystemRole::CreditorFreight : SystemRole::DebtorFreight;
}

// The freight account is the first with the role in account order; with none, the cross join gives
// no rows. Tax is a rate: freight 100 with tax 10 gives 0.1. With no allocations TOTAL gives 0, so
// StillDue equals TotalDue.
QString FreightLines(InvoiceLedger::Ledger ledger)
{
    // The total and what is still due are money: to the cent.
    return QStringLiteral(
               "SELECT -i.[Number] AS LineNumber, i.[Number] AS InvoiceNumber, i.[Date] AS [Date], f.Account AS Account, "
               "round(COALESCE(i.Freight, 0) + COALESCE(i.FreightTax, 0), 2) AS TotalDue, "
               "CASE WHEN COALESCE(i.Freight, 0) <> 0 THEN COALESCE(i.FreightTax, 0) / i.Freight ELSE 0 END AS Tax, "
               "round(COALESCE(i.Freight, 0) + COALESCE(i.FreightTax, 0) - (SELECT TOTAL(p.Amount) FROM %1 "
               "AS p WHERE p.InvoiceLineNumber = -i.[Number]), 2) AS StillDue, 0 AS ExtraTax, 0 AS Credit "
               "FROM (SELECT a.Account FROM BAccounts AS a WHERE a.SpecialRole = '%2' ORDER BY a.Account LIMIT 1) AS f "
               "CROSS JOIN %3 AS i WHERE COALESCE(i.TemplateNumber, 0) = 0 "
               "AND (COALESCE(i.Freight, 0) <> 0 OR COALESCE(i.FreightTax, 0) <> 0)")
        .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments), Role(ledger),
             InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices));
}

QString Lines(InvoiceLedger::Ledger ledger)
{
    // The column list is named in FreightLines' order, since UNION ALL matches columns by
    // position.
    return QStringLiteral("(SELECT LineNumber, InvoiceNumber, [Date], Account, TotalDue, Tax, StillDue, ExtraTax, Credit FROM "
                          "%1 UNION ALL %2)")
        .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines), FreightLines(ledger));
}

QStringList LineSources(InvoiceLedger::Ledger ledger)
{
    // The parentheses let the freight query stand as a FROM source.
    return {InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines), QStringLiteral("(%1)").arg(FreightLines(ledger))};
}

} // namespace InvoiceFreight
