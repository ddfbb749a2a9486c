#pragma once

#include "platform/InvoiceLedger.h"

#include <QString>

// The names of the counters (UNumbers) that Counters::Next takes numbers from, each spelt here
// alone. A ledger's own counters are chosen from its pair by the typed ledger (OfLedger); the
// stores of its records (InvoiceStore, QuoteStore, PurchaseOrderStore) name them through it.
namespace CounterName {

inline const QString Transaction = QStringLiteral("Transaction");
inline const QString Audit = QStringLiteral("audit");
inline const QString Period = QStringLiteral("Period");
inline const QString Budget = QStringLiteral("Budget");
inline const QString Depreciation = QStringLiteral("Depreciation");
inline const QString ChequeBatch = QStringLiteral("ChequeBatch");
inline const QString BankStatement = QStringLiteral("xbankstatement");
inline const QString BankStatementLine = QStringLiteral("xbankstatementline");
inline const QString CreditorInvoice = QStringLiteral("CInvoice");
inline const QString CreditorInvoiceLine = QStringLiteral("CInvoiceLine");
inline const QString DebtorInvoice = QStringLiteral("DInvoice");
inline const QString DebtorInvoiceLine = QStringLiteral("DInvoiceLine");
inline const QString DebtorTemplate = QStringLiteral("DInvoiceTemplate");
inline const QString CreditorTemplate = QStringLiteral("CInvoiceTemplate");
inline const QString CreditorSchedule = QStringLiteral("CInvoiceSchedule");
inline const QString PurchaseOrder = QStringLiteral("CPurchaseOrder");
inline const QString PurchaseOrderLine = QStringLiteral("CPurchaseOrderLine");
inline const QString Quote = QStringLiteral("DQuote");
inline const QString QuoteLine = QStringLiteral("DQuoteLine");
inline const QString QuoteCostLine = QStringLiteral("DQuoteCostLine");
inline const QString LoanSchedule = QStringLiteral("CLoanSchedule");
inline const QString LoanScheduleLine = QStringLiteral("CLoanScheduleLine");
inline const QString Timesheet = QStringLiteral("Timesheet");
inline const QString TimesheetLine = QStringLiteral("TimesheetLine");
inline const QString Practitioner = QStringLiteral("Operator");
inline const QString ProcedureNote = QStringLiteral("procedure");
inline const QString Bill = QStringLiteral("bill");
inline const QString BillLine = QStringLiteral("BillLine");

// The counter of the ledger's pair: the debtors' or the creditors'.
inline const QString& OfLedger(InvoiceLedger::Ledger ledger, const QString& debtors, const QString& creditors)
{
    return ledger == InvoiceLedger::Ledger::Creditors ? creditors : debtors;
}

} // namespace CounterName
