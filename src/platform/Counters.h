#pragma once

#include <QSqlDatabase>
#include <QString>

// The numbering of records (UNumbers): the one way every part of the program takes a number.
namespace Counters {

// A new number of the named counter (case ignored), taken on the given connection, so the number
// joins the transaction of the posting that uses it. A counter without a row starts at 1.
// Raises DbError.
qint64 Next(QSqlDatabase db, const QString& counter);

} // namespace Counters
