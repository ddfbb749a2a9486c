#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The rules of the starting numbers screen: which counters it lists, the next number a counter
// may be given (never one already used by the records it numbers) and that counters stay.
namespace CounterRules {

// The configurable counters, in the data file's order.
QString ListSql();

// The table and column numbered by a counter (names compare without case); false when the
// counter numbers no single known table.
bool NumberedColumn(const QString& counter, QString* table, QString* column);

// The highest number the counter's records already carry (0 when there are none or the table
// is not known).
qint64 HighestUsed(QSqlDatabase db, const QString& counter);

// An emptied next number (Null, empty, or the 0 an emptied number cell reads as) becomes 1;
// anything else is kept.
QVariant Normalised(const QVariant& nextNumber);

// The reason a next number is refused, or "" when it may be stored.
QString NextNumberProblem(QSqlDatabase db, const QString& counter, qint64 nextNumber);

QString DeleteRefusedMessage();
inline constexpr char DeleteTitle[] = "Delete";

} // namespace CounterRules
