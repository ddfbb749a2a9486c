#include "cashbook/CashbookRecord.h"

#include "cashbook/InvoicePosting.h"
#include "cashbook/Reversal.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSqlQuery>
#include <QStringList>

namespace CashbookRecord {

const QString MonthOrder = QStringLiteral(
    " ORDER BY SortDate, CASE WHEN COALESCE(ReferenceNumber, 0) = 0 THEN [Number] ELSE ReferenceNumber END,"
    " COALESCE(ReferenceCode, ''), [Number]");

namespace {

// The rows beneath the row numbered by the first bound value, at any depth ("sub"), and those of
// them that paid an invoice line of one ledger, by the code bound second ("paid"). UNION rather
// than UNION ALL ends the walk should parent numbers ever run in a circle.
// The deleted row (the first bound value) and every row beneath it at any depth.
const QString kSubtree = QStringLiteral(
    "WITH RECURSIVE doomed(n) AS (SELECT ? "
    "UNION SELECT t.[Number] FROM BTransactions AS t JOIN doomed ON t.ParentNumber = doomed.n) ");

QVariant stored(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return vb::SqlDate(value.toDate());
    case QMetaType::QDateTime: return vb::SqlDateTime(value.toDateTime());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: return value;
    }
}

} // namespace

QString SubtreeWalk() { return kSubtree; }

bool IsReadOnlyCode(const QString& code)
{
    return code.compare(QLatin1String(Reversal), Qt::CaseInsensitive) == 0 || IsBankingCode(code)
           || code.contains(QLatin1String(ReferenceCode::InvoiceCreditMark), Qt::CaseInsensitive);
}

bool IsBankingCode(const QString& code) { return code.compare(QLatin1String(CashDrawBanking), Qt::CaseInsensitive) == 0; }

Statement MonthCondition(const QDate& dayInMonth)
{
    const QDate first(dayInMonth.year(), dayInMonth.month(), 1);
    return {QStringLiteral("SortDate >= ? AND SortDate < ?"), {vb::SqlDate(first), vb::SqlDate(first.addMonths(1))}};
}

QString AccountLabel(const QString& row, const QString& account)
{
    return QStringLiteral("LTRIM(COALESCE(%1.Account, '') || CASE WHEN %2.Account IS NULL THEN ' %3' "
                          "ELSE COALESCE(' ' || %2.Description, '') END)")
        .arg(row, account, QLatin1String(AccountMissing));
}

Statement MonthQuery(bool payment, const QDate& dayInMonth)
{
    const Statement month = MonthCondition(dayInMonth);
    return {QStringLiteral("SELECT * FROM BTransactions WHERE ParentNumber = 0 AND Payment = ? AND ") + month.sql
                + MonthOrder,
            QVariantList{payment ? 1 : 0} + month.values};
}

Statement AccountFilterQuery(bool payment, const QString& account, const QDate& dayInMonth)
{
    if (account.isEmpty()) return MonthQuery(payment, dayInMonth);
    const Statement month = MonthCondition(dayInMonth);
    return {QStringLiteral("SELECT * FROM BTransactions WHERE HasChildren = 0 AND Account = ? AND Payment = ? AND ")
                + month.sql + MonthOrder,
            QVariantList{account, payment ? 1 : 0} + month.values};
}

QList<Statement> CompletionStatements()
{
    return {
        {QStringLiteral("UPDATE BTransactions SET ParentNumber = 0 WHERE ParentNumber IS NULL"), {}},
        {QStringLiteral("UPDATE BTransactions SET Payment = 0 WHERE ParentNumber = 0 AND Payment IS NULL"), {}},
        {QStringLiteral("UPDATE BTransactions SET [Date] = date(SortDate) WHERE [Date] IS NULL AND date(SortDate) IS NOT NULL"), {}},
        // "+" keeps the date's index out: "[Date] IS NOT NULL" is a range over every dated row.
        {QStringLiteral("UPDATE BTransactions SET SortDate = [Date] WHERE ParentNumber = 0 AND Payment IN (0, 1) "
                        "AND SortDate IS NULL AND +[Date] IS NOT NULL"),
         {}},
    };
}

void CompleteRows(QSqlDatabase db)
{
    Transaction t(db);
    for (const Statement& s : CompletionStatements()) Db::exec(db, s.sql, s.values);
    t.commit();
}

void Insert(QSqlDatabase db, const QVariantMap& fields)
{
    // The statement of a set of column names is worked out once, as they come for every row of a
    // posting loop: the columns (names compare without case, as the data file's do), where each
    // takes its value and the declared length of each text column.
    struct Shape {
        QString sql;
        QList<int> from;     // per column: the position of its value among the fields, -1 none
        QList<int> lengths;  // per column: its declared length, 0 for none
        QStringList names;   // per column: its name as given
        int number = -1, sortDate = -1, date = -1, reference = -1; // positions among the columns
    };
    thread_local QHash<QString, Shape> shapes;
    const QStringList keys = fields.keys();
    const QString key = db.databaseName() + QLatin1Char('\n') + keys.join(QLatin1Char('\n'));
    auto found = shapes.constFind(key);
    if (found == shapes.constEnd()) {
        QMap<QString, QPair<QString, int>> row; // by lower-case name: the name given, its field
        for (int i = 0; i < keys.size(); ++i) row.insert(keys[i].toLower(), {Db::identifier(keys[i]), i});
        if (!row.contains(QStringLiteral("sortdate"))) row.insert(QStringLiteral("sortdate"), {QStringLiteral("SortDate"), -1});
        if (!row.contains(QStringLiteral("referencenumber")))
            row.insert(QStringLiteral("referencenumber"), {QStringLiteral("ReferenceNumber"), -1});
        Shape shape;
        QStringList columns, marks;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            const int column = int(shape.from.size());
            if (it.key() == QLatin1String("number")) shape.number = column;
            else if (it.key() == QLatin1String("sortdate")) shape.sortDate = column;
            else if (it.key() == QLatin1String("date")) shape.date = column;
            else if (it.key() == QLatin1String("referencenumber")) shape.reference = column;
            shape.from << it->second;
            shape.names << it->first;
            shape.lengths << Db::declaredLength(db, QStringLiteral("BTransactions"), it->first);
            columns << QLatin1Char('[') + it->first + QLatin1Char(']');
            marks << QStringLiteral("?");
        }
        shape.sql = QStringLiteral("INSERT INTO BTransactions (%1) VALUES (%2)")
                        .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        found = shapes.insert(key, shape);
    }
    const Shape& shape = *found;

    const QVariantList given = fields.values();
    QVariantList values;
    values.reserve(shape.from.size());
    for (int column = 0; column < shape.from.size(); ++column)
        values << (shape.from[column] < 0 ? QVariant() : stored(given[shape.from[column]]));
    if (shape.number < 0 || vb::IsNull(values[shape.number]))
        throw DbError(-1, QStringLiteral("A cashbook row needs its number."));
    // A missing or Null SortDate is the Date; a missing or Null ReferenceNumber is 0.
    if (vb::IsNull(values[shape.sortDate])) values[shape.sortDate] = shape.date < 0 ? QVariant() : values[shape.date];
    if (vb::IsNull(values[shape.reference])) values[shape.reference] = 0;
    for (int column = 0; column < values.size(); ++column) {
        const QVariant& value = values[column];
        if (shape.lengths[column] > 0 && value.typeId() == QMetaType::QString
            && value.toString().size() > shape.lengths[column])
            throw DbError(Db::TooLong, Db::tooLongText(shape.names[column], shape.lengths[column]));
    }
    Db::exec(db, shape.sql, values);
}

void DeleteRelated(QSqlDatabase db, qint64 Number)
{
    if (Number == 0) return;
    Transaction tx(db);
    if (const QString refusal = Reversal::DeleteRefusal(db, Number); !refusal.isEmpty()) throw AppError(refusal);
    ReturnBankedTakings(db, Number);
    // Every payment record that names one of the rows is given back, whatever the row's code.
    for (const InvoicePosting::Ledger ledger : {InvoicePosting::Ledger::Debtors, InvoicePosting::Ledger::Creditors}) {
        QList<qint64> paying;
        QSqlQuery q = Db::exec(db,
                               kSubtree + QStringLiteral("SELECT DISTINCT TransactionNumber FROM %1 WHERE TransactionNumber IN "
                                                         "(SELECT n FROM doomed)")
                                              .arg(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments)),
                               {Number});
        while (q.next()) paying << q.value(0).toLongLong();
        q.finish();
        if (paying.isEmpty()) continue;
        InvoicePosting allocations(db, ledger, QString());
        allocations.GiveBack(paying);
        allocations.Commit();
    }
    GiveBackLoanLines(db, Number, false);
    Db::exec(db, kSubtree + QStringLiteral("DELETE FROM BTransactions WHERE [Number] IN (SELECT n FROM doomed) AND [Number] <> ?"),
             {Number, Number});
    tx.commit();
}

bool IsBankingLine(QSqlDatabase db, qint64 Number)
{
    // The row's parents up to the top; UNION ends the walk should parent numbers run in a circle.
    return Db::scalar(db,
                      QStringLiteral("WITH RECURSIVE above(n) AS (SELECT ParentNumber FROM BTransactions WHERE [Number] = ? "
                                     "UNION SELECT t.ParentNumber FROM BTransactions AS t JOIN above ON t.[Number] = above.n "
                                     "WHERE above.n <> 0) "
                                     "SELECT COUNT(*) FROM BTransactions WHERE [Number] IN (SELECT n FROM above) AND ReferenceCode = %1")
                          .arg(ReferenceCode::Sql({CashDrawBanking})),
                      {Number})
               .toInt()
        > 0;
}

bool IsTickedBanking(QSqlDatabase db, qint64 Number)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM BTransactions WHERE [Number] = ? AND ReferenceCode = %1 "
                                     "AND COALESCE(Reconciled, 0) <> 0")
                          .arg(ReferenceCode::Sql({CashDrawBanking})),
                      {Number})
               .toInt()
        > 0;
}

void ReturnBankedTakings(QSqlDatabase db, qint64 Number)
{
    // Only a banking marks rows banked, and it gives every row it moves under its bank row the
    // banking's day (its lines and its retained-cash rows alike).
    const QVariant day = Db::scalar(db, QStringLiteral("SELECT date(BankedDate) FROM BTransactions WHERE ParentNumber = ? "
                                                       "AND BankedDate IS NOT NULL AND [Number] <> ? LIMIT 1"),
                                    {Number, Number});
    if (vb::IsNull(day) || !day.isValid()) return;
    // The takings the bank row took go back to the drawer unbanked, as a later banking leaves a line
    // it no longer ticks; the retained-cash rows stay beneath it and go with it.
    Db::exec(db, QStringLiteral("UPDATE BTransactions SET ParentNumber = 0, BankedDate = NULL, BankedCashDraw = 0 "
                                "WHERE ParentNumber = ? AND BankedCashDraw <> 0 AND [Number] <> ?"),
             {Number, Number});
    // Its payouts are lines of it as its takings are; an earlier version marked them banked on its
    // day and left them top-level rows, which are unbanked too.
    Db::exec(db, QStringLiteral("UPDATE BTransactions SET BankedDate = NULL, BankedCashDraw = 0 WHERE BankedDate IS NOT NULL "
                                "AND date(BankedDate) = ? AND ParentNumber = 0 AND CashDraw <> 0 AND Payment <> 0 "
                                "AND BankedCashDraw <> 0 AND [Number] <> ?"),
             {day, Number});
}

void GiveBackLoanLines(QSqlDatabase db, qint64 Number, bool includeRow)
{
    if (Number == 0) return;
    // The loan repayment lines among the rows (the row itself only when asked): each names the
    // schedule line it paid in its ReferenceNumber.
    const QString lines = QStringLiteral(
        "(SELECT b.[Number], b.ReferenceNumber, b.Amount FROM BTransactions AS b WHERE b.ReferenceCode = ? "
        "AND COALESCE(b.ParentNumber, 0) <> 0 AND b.[Number] IN (SELECT n FROM doomed WHERE n <> ? OR ?))");
    const QString code = QLatin1String(LoanRepayment);
    const int withRow = includeRow ? 1 : 0;
    Db::exec(db,
             kSubtree
                 + QStringLiteral("UPDATE CLoanScheduleLines SET StillDue = MIN(COALESCE(Total, 0), COALESCE(StillDue, 0) + "
                                  "(SELECT TOTAL(g.Amount) FROM %1 AS g WHERE g.ReferenceNumber = CLoanScheduleLines.LineNumber)) "
                                  "WHERE LineNumber IN (SELECT g.ReferenceNumber FROM %1 AS g)")
                       .arg(lines),
             {Number, code, Number, withRow, code, Number, withRow});
}

} // namespace CashbookRecord
