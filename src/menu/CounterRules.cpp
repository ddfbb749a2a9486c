#include "menu/CounterRules.h"

#include "platform/Db.h"
#include "platform/Vb.h"

#include <QHash>

namespace CounterRules {

namespace {

struct Numbered {
    const char* table;
    const char* column;
};

const QHash<QString, Numbered>& numberedColumns()
{
    static const QHash<QString, Numbered> map{
        {"transaction", {"BTransactions", "Number"}},
        {"audit", {"UAudit", "AuditNumber"}},
        {"period", {"UPeriods", "Number"}},
        {"dinvoice", {"DInvoices", "Number"}},
        {"cinvoice", {"CInvoices", "Number"}},
        {"dinvoiceline", {"DInvoiceLines", "LineNumber"}},
        {"cinvoiceline", {"CInvoiceLines", "LineNumber"}},
        {"dinvoicetemplate", {"DInvoiceTemplates", "Number"}},
        {"cinvoicetemplate", {"CInvoiceTemplates", "Number"}},
        {"cinvoiceschedule", {"CInvoiceSchedules", "Number"}},
        {"cpurchaseorder", {"CPurchaseOrders", "Number"}},
        {"cpurchaseorderline", {"CPurchaseOrderLines", "LineNumber"}},
        {"dquote", {"DQuotes", "Number"}},
        {"dquoteline", {"DQuoteLines", "LineNumber"}},
        {"dquotecostline", {"DQuoteCostLines", "CostLineNumber"}},
        {"cloanschedule", {"CLoanSchedules", "Number"}},
        {"cloanscheduleline", {"CLoanScheduleLines", "LineNumber"}},
        {"budget", {"BBudget", "Number"}},
        {"chequebatch", {"BChequeBatches", "Number"}},
        {"depreciation", {"BDepreciation", "Number"}},
        {"xbankstatement", {"XBankStatements", "Number"}},
        {"xbankstatementline", {"XBankStatementLines", "Number"}},
        {"timesheet", {"MTimesheets", "Number"}},
        {"timesheetline", {"MTimesheetLines", "LineNumber"}},
        {"operator", {"MOperators", "Number"}},
        {"procedure", {"MProcedures", "Number"}},
        {"bill", {"MBills", "Number"}},
    };
    return map;
}

} // namespace

QString ListSql() { return QStringLiteral("SELECT * FROM UNumbers WHERE Configurable <> 0"); }

bool NumberedColumn(const QString& counter, QString* table, QString* column)
{
    const auto it = numberedColumns().constFind(counter.toLower());
    if (it == numberedColumns().constEnd()) return false;
    if (table) *table = QString::fromLatin1(it->table);
    if (column) *column = QString::fromLatin1(it->column);
    return true;
}

qint64 HighestUsed(QSqlDatabase db, const QString& counter)
{
    QString table, column;
    if (!NumberedColumn(counter, &table, &column) || !Db::tableExists(db, table)) return 0;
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
    if (nextNumber > highest) return QString();
    if (highest == 0) return QStringLiteral("The next number must be 1 or more.");
    return QStringLiteral("The next number must be greater than %1, the highest number already used.").arg(highest);
}

QString DeleteRefusedMessage()
{
    return QStringLiteral("Counters cannot be deleted: every new record takes its number from one.");
}

} // namespace CounterRules
