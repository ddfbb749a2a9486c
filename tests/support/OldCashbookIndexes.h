#pragma once

#include "platform/Db.h"

#include <QStringList>

// The indexes of BTransactions before layout revision 102 (the nine of the first layout and
// revision 101's two), for building a file of that layout in tests and benchmarks.
inline QStringList OldCashbookIndexes()
{
    return {"BTransactions_Date ([Date])",
            "BTransactions_SortDate ([SortDate])",
            "BTransactions_ParentNumber ([ParentNumber])",
            "BTransactions_Account ([Account])",
            "BTransactions_ReconciledDate ([ReconciledDate])",
            "BTransactions_Reference ([ReferenceCode], [ReferenceNumber])",
            "BTransactions_DepreciationNumber ([DepreciationNumber])",
            "BTransactions_BankedDate ([BankedDate])",
            "BTransactions_Details ([Details])",
            "BTransactions_Month ([ParentNumber], [Payment], [SortDate])",
            "BTransactions_AccountMonth ([HasChildren], [Account], [SortDate])"};
}

// Replaces the indexes of BTransactions with the old ones.
inline void UseOldCashbookIndexes(QSqlDatabase db)
{
    QStringList names;
    {
        QSqlQuery q = Db::exec(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BTransactions' "
                                   "AND sql IS NOT NULL");
        while (q.next()) names << q.value(0).toString();
    }
    for (const QString& n : names) Db::exec(db, "DROP INDEX " + Db::identifier(n));
    for (const QString& index : OldCashbookIndexes())
        Db::exec(db, QStringLiteral("CREATE INDEX %1 ON BTransactions %2")
                         .arg(Db::identifier(index.section(u' ', 0, 0)), index.section(u' ', 1)));
}
