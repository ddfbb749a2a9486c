#pragma once

#include "platform/InvoiceLedger.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The freight and delivery charged on an invoice (the header's Freight and FreightTax) is owed
// and paid like one more line of the invoice. It is taken by the ledger's freight account (the
// account of the system role DebtorFreight or CreditorFreight); its payments are allocations
// keyed by the freight's own line number, minus the invoice's number, which no line carries. What
// is still due of it is kept nowhere: it is the freight with its tax less those allocations, so a
// removed or reversed payment gives it back by taking its allocations away.
namespace InvoiceFreight {

// The system role of the account that takes the ledger's freight.
QString Role(InvoiceLedger::Ledger ledger);
// The line number under which the freight of an invoice is paid.
inline qint64 LineNumber(qint64 invoiceNumber) { return -invoiceNumber; }
inline bool IsFreight(qint64 lineNumber) { return lineNumber < 0; }

// The ledger's lines with the freight of each ordinary invoice as one more line, as a subquery
// with the columns LineNumber, InvoiceNumber, [Date], Account, TotalDue, Tax, StillDue, ExtraTax
// and Credit: the freight's line is dated on its invoice, on the freight account, its total the
// freight with its tax and its rate the tax over the freight. No freight account, no such lines.
QString Lines(InvoiceLedger::Ledger ledger);
// The freight's lines alone, in the same columns.
QString FreightLines(InvoiceLedger::Ledger ledger);
// The ledger's lines as two sources, each to be read by a statement of its own whose results are
// added: the ledger's line table itself, so that its indexes serve the statement as they would
// with no freight, then the freight's lines (FreightLines, as a subquery). The two under one
// union are read through neither's index.
QStringList LineSources(InvoiceLedger::Ledger ledger);

} // namespace InvoiceFreight
