#pragma once

#include "platform/InvoiceLedger.h"

#include <QSqlDatabase>
#include <QString>

// Gives an account a new code across the data file: every row that names the account by its
// old code (posting rules as account and as targets, sub-accounts' parent, budget lines, deleted
// cashbook rows, opening balances, cashbook rows, invoice and purchase order lines, invoice
// templates, loan schedules, quotation cost lines and audit rows), the tax form account lists
// and the account's own row. Codes held elsewhere (other accounts' CategoryAccount, the bank
// import's maps, the tax form rules' account selections) keep the old code.
namespace AccountRenumberer {

// One place that names an account: a table and its column.
struct Place {
    QString table;
    const char* column;
};
// The places renumbered, in the order they are written.
inline const Place Places[] = {
    {"BAccountRules", "Account"},      {"BAccountRules", "DebitAccount"}, {"BAccountRules", "CreditAccount"},
    {"BAccounts", "ParentAccount"},    {"BBudgetDetails", "Account"},     {"BDeletedTransactions", "Account"},
    {"BOpeningBalances", "Account"},   {"BTransactions", "Account"},
    {InvoiceLedger::TableName(InvoiceLedger::Ledger::Creditors, InvoiceLedger::Table::Lines), "Account"},
    {InvoiceLedger::TableName(InvoiceLedger::Ledger::Creditors, InvoiceLedger::Table::Templates), "DefaultAccount"},
    {"CLoanSchedules", "Account"},
    {InvoiceLedger::TableName(InvoiceLedger::Ledger::Creditors, InvoiceLedger::Table::PurchaseOrderLines), "Account"},
    {InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::Lines), "Account"},
    {InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::Templates), "DefaultAccount"},
    {InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::QuoteCostLines), "Account"},
    {"UAudit", "Account"},
};

// Renumbers from oldCode to newCode: the places above, then every tax form account list holding
// the quoted old code, then the account's own row. All in one transaction (joining the
// caller's). The new code must not be another account's (the caller refuses that first): an
// existing code raises DbError before anything is written. Raises DbError; nothing is then
// changed when the transaction is its own.
void Renumber(QSqlDatabase db, const QString& oldCode, const QString& newCode);

} // namespace AccountRenumberer
