#include "cashbook/SimilarRows.h"

#include "cashbook/CashbookRecord.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace SimilarRows {

namespace {

// The invoice a row paid: its reference number when it is a payment of an invoice.
qint64 invoiceOf(const QVariant& code, const QVariant& number)
{
    const QString c = code.toString().toUpper();
    return c == QLatin1String(CashbookRecord::DebtorPayment) || c == QLatin1String(CashbookRecord::CreditorPayment) ? number.toLongLong() : 0;
}

// One row of a statement selecting Number, Date, Details, Amount, Account, ReferenceCode,
// ReferenceNumber and the days apart, in that order.
Row rowOf(const QSqlQuery& q)
{
    Row r;
    r.Number = q.value(0).toLongLong();
    r.Date = vb::DateFromSql(q.value(1));
    r.Details = q.value(2).toString();
    r.Amount = q.value(3).toDouble();
    r.Account = q.value(4).toString();
    r.Invoice = invoiceOf(q.value(5), q.value(6));
    r.Days = int(q.value(7).toDouble());
    return r;
}

} // namespace

QList<Row> ForPayment(QSqlDatabase db, bool payments, double amount, const QDate& date, double dateRange,
                      double amountRange)
{
    const QString days = QStringLiteral("CAST(ROUND(ABS(julianday(date([Date])) - julianday(?))) AS INTEGER)");
    const QString sql =
        QStringLiteral("SELECT [Number], [Date], Details, Amount, Account, ReferenceCode, ReferenceNumber, %1 AS SortOrder "
                       "FROM BTransactions WHERE COALESCE(HasChildren, 0) = 0 AND COALESCE(ParentNumber, 0) = 0 "
                       "AND ReferenceCode IS NULL AND ABS(Amount - ?) <= ? AND %1 < ? "
                       "AND (COALESCE(Payment, 0) <> 0) = ? AND Amount = ? ORDER BY SortOrder, [Number]")
            .arg(days);
    const QString day = vb::SqlDate(date);
    QSqlQuery q = Db::exec(db, sql, {day, amount, amountRange, day, dateRange + 1, payments ? 1 : 0, amount});
    QList<Row> rows;
    while (q.next()) {
        const Row r = rowOf(q);
        if (r.Amount > 0) rows << r;
    }
    return rows;
}

QString LineSql()
{
    // The range the amount index serves (widened by half a cent), with the exact amount test beside
    // it; the kind is tested on the index's entries, the days on the few rows found. "+" keeps the
    // planner from walking every row of the days through the date index instead.
    return QStringLiteral("SELECT [Number], [Date], [Details], [Amount], [Account], [ReferenceCode], [ReferenceNumber], "
                          "abs(julianday(date([Date])) - julianday(?)) AS SortOrder FROM BTransactions "
                          "WHERE [Payment] = ? AND [Amount] BETWEEN ? AND ? AND abs([Amount] - ?) <= ? "
                          "AND +[Date] >= ? AND +[Date] < ? ORDER BY SortOrder, [Number]");
}

QList<Row> ForLine(QSqlDatabase db, bool payment, double amount, const QDate& date, double amountRange, int days)
{
    const double low = amount - amountRange - 0.005;
    const double high = amount + amountRange + 0.005;
    QSqlQuery q = Db::exec(db, LineSql(),
                           {vb::SqlDate(date), payment ? 1 : 0, low, high, amount, amountRange,
                            vb::SqlDate(date.addDays(-days)), vb::SqlDate(date.addDays(days + 1))});
    QList<Row> rows;
    while (q.next()) rows << rowOf(q);
    return rows;
}

} // namespace SimilarRows
