#pragma once

#include <QString>

// The names of the counters (UNumbers) that Counters::Next takes numbers from. A ledger's own
// counters ("DInvoice", "CQuoteLine", ...) are made from its letter by the store of its records
// (InvoiceStore, QuoteStore, PurchaseOrderStore).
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
inline const QString CreditorTemplate = QStringLiteral("CInvoiceTemplate");
inline const QString CreditorSchedule = QStringLiteral("CInvoiceSchedule");
inline const QString LoanSchedule = QStringLiteral("CLoanSchedule");
inline const QString LoanScheduleLine = QStringLiteral("CLoanScheduleLine");
inline const QString Timesheet = QStringLiteral("Timesheet");
inline const QString TimesheetLine = QStringLiteral("TimesheetLine");
inline const QString Practitioner = QStringLiteral("Operator");
inline const QString ProcedureNote = QStringLiteral("procedure");
inline const QString Bill = QStringLiteral("bill");
inline const QString BillLine = QStringLiteral("BillLine");

} // namespace CounterName
