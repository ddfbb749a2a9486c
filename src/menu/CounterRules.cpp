/*
 * Maps each counter, by its lower-cased name, to the table and column that hold its numbers, and
 * builds the starting-numbers rules on that map. NumberedColumn reads the map. HighestUsed turns
 * an entry into a MAX query over that column, adding deleted cashbook rows for the cashbook's
 * counter. NextNumberProblem compares a proposed number with that maximum, and Normalised turns an
 * emptied grid value into 1.
 */
#include "menu/CounterRules.h"

#include "platform/CounterNames.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Vb.h"

#include <QHash>

namespace CounterRules {

namespace {

// Where a counter's numbers live; the column is a Latin-1 literal, turned into a QString only when
// NumberedColumn hands it out.
struct Numbered {
    QString table;
    const char* column;
};

// The counters whose numbers a table's column holds, by the counter's name in lower case.
const QHash<QString, Numbered>& numberedColumns()
{
    using InvoiceLedger::Ledger;
    using InvoiceLedger::Table;
    // The debtors' and creditors' table names come from InvoiceLedger::TableName for each ledger,
    // so the map holds whatever names it gives.
    const auto debtors = [](Table table) { return InvoiceLedger::TableName(Ledger::Debtors, table); };
    const auto creditors = [](Table table) { return InvoiceLedger::TableName(Ledger::Creditors, table); };
    // Built once, on the first call; keys are lower-cased so that lookups, which lower-case the
    // counter too, ignore case.
    static const QHash<QString, Numbered> map{
        {CounterName::Transaction.toLower(), {"BTransactions", "Number"}},
        {CounterName::Audit.toLower(), {"UAudit", "AuditNumber"}},
        {CounterName::Period.toLower(), {"UPeriods", "Number"}},
        {CounterName::DebtorInvoice.toLower(), {debtors(Table::Invoices), "Number"}},
        {CounterName::CreditorInvoice.toLower(), {creditors(Table::Invoices), "Number"}},
        {CounterName::DebtorInvoiceLine.toLower(), {debtors(Table::Lines), "LineNumber"}},
        {CounterName::CreditorInvoiceLine.toLower(), {creditors(Table::Lines), "LineNumber"}},
        {CounterName::DebtorTemplate.toLower(), {debtors(Table::Templates), "Number"}},
        {CounterName::CreditorTemplate.toLower(), {creditors(Table::Templates), "Number"}},
        {CounterName::CreditorSchedule.toLower(), {creditors(Table::Schedules), "Number"}},
        {CounterName::PurchaseOrder.toLower(), {creditors(Table::PurchaseOrders), "Number"}},
        {CounterName::PurchaseOrderLine.toLower(), {creditors(Table::PurchaseOrderLines), "LineNumber"}},
        {CounterName::Quote.toLower(), {debtors(Table::Quotes), "Number"}},
        {CounterName::QuoteLine.toLower(), {debtors(Table::QuoteLines), "LineNumber"}},
        {CounterName::QuoteCostLine.toLower(), {debtors(Table::QuoteCostLines), "CostLineNumber"}},
        {CounterName::LoanSchedule.toLower(), {"CLoanSchedules", "Number"}},
        {CounterName::LoanScheduleLine.toLower(), {"CLoanScheduleLines", "LineNumber"}},
        {CounterName::Budget.toLower(), {"BBudget", "Number"}},
        {CounterName::ChequeBatch.toLower(), {"BChequeBatches", "Number"}},
        {CounterName::Depreciation.toLower(), {"BDepreciation", "Number"}},
        {CounterName::BankStatement.toLower(), {"XBankStatements", "Number"}},
        {CounterName::BankStatementLine.toLower(), {"XBankStatementLines", "Number"}},
        {CounterName::Timesheet.toLower(), {"MTimesheets", "Number"}},
        {CounterName::TimesheetLine.toLower(), {"MTimesheetLines", "LineNumber"}},
        {CounterName::Practitioner.toLower(), {"MOperators", "Number"}},
        {CounterName::ProcedureNote.toLower(), {"MProcedures", "Number"}},
        {CounterName::Bill.toLower(), {"MBills", "Number"}},
    };
    return map;
}

} // namespace

QString ListSql() { return QStringLiteral("SELECT * FROM UNumbers WHERE Configurable <> 0"); }

bool NumberedColumn(const QString& counter, QString* table, QString* column)
{
    const auto it = numberedColumns().constFind(counter.toLower());
    if (it == numberedColumns().constEnd()) return false;
    // Either output pointer may be null to skip that value; the return still tells whether the
    // counter is known.
    if (table) *table = it->table;
    if (column) *column = QString::fromLatin1(it->column);
    return true;
}

qint64 HighestUsed(QSqlDatabase db, const QString& counter)
{
    QString table, column;
    // An unknown counter, or a table absent from this data file, counts as nothing used, so any
    // next number of 1 or more passes.
    if (!NumberedColumn(counter, &table, &column) || !Db::tableExists(db, table)) return 0;
    // MAX over an empty table gives NULL, which toLongLong reads as 0.
    qint64 highest = Db::scalar(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(Db::identifier(column), Db::identifier(table)))
                         .toLongLong();
    // Deleted cashbook rows keep their numbers too.
    if (table == QStringLiteral("BTransactions") && Db::tableExists(db, QStringLiteral("BDeletedTransactions")))
        highest = qMax(highest, Db::scalar(db, QStringLiteral("SELECT MAX(Number) FROM BDeletedTransactions")).toLongLong());
    return highest;
}

QVariant Normalised(const QVariant& nextNumber)
{
    // The grid reads an emptied number cell as 0; no counter starts below 1.
    if (vb::IsNull(nextNumber) || nextNumber.toString().trimmed().isEmpty() || vb::Val(nextNumber.toString()) < 1)
        return 1;
    return nextNumber;
}

QString NextNumberProblem(QSqlDatabase db, const QString& counter, qint64 nextNumber)
{
    const qint64 highest = HighestUsed(db, counter);
    // Strictly greater: with 120 the highest used, 121 passes and 120 is refused with the second
    // message.
    if (nextNumber > highest) return QString();
    // Reached only when nextNumber is 0 or less, since anything above a highest of 0 returned
    // early.
    if (highest == 0) return QStringLiteral("The next number must be 1 or more.");
    return QStringLiteral("The next number must be greater than %1, the highest number already used.").arg(highest);
}

QString DeleteRefusedMessage()
{
    return QStringLiteral("Counters cannot be deleted: every new record takes its number from one.");
}

} // namespace CounterRules
