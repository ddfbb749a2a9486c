#include "platform/Counters.h"

#include "platform/Db.h"

namespace Counters {

qint64 Next(QSqlDatabase db, const QString& counter)
{
    QVariant v = Db::scalar(db, "UPDATE UNumbers SET NextNumber = COALESCE(NextNumber, 1) + 1 "
                                "WHERE Counter = ? COLLATE NOCASE RETURNING NextNumber - 1",
                            {counter});
    if (v.isValid()) return v.toLongLong();
    // A counter without a row starts at 1.
    Db::exec(db, "INSERT INTO UNumbers (Counter, Description, NextNumber, Configurable) VALUES (?, ?, 2, 0)",
             {counter, counter});
    return 1;
}

} // namespace Counters
