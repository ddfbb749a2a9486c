#pragma once

#include "platform/Db.h"

#include <QSqlDatabase>

// A quarter of a bakery's cashbook (July to September 2024): top rows of the period, one split
// payment with two lines, and one row before and one after the period.
inline void InsertSampleQuarter(QSqlDatabase db)
{
    const char* rows[] = {
        "(1, 0, '2024-07-02', 'Cheque', 'Northside Flour Mills', '3000.1', 412.50, -1, 1, 0)",
        "(2, 0, '2024-07-15', NULL, 'Cafe Rialto catering', '1001', 1980.00, 1, 0, 0)",
        "(3, 0, '2024-08-01', 'EFT', 'City Power & Gas', '4007', 230.15, -1, 1, 1)",
        "(4, 3, '2024-08-01', 'EFT', 'Power usage', '4007', 200.00, -1, 1, 0)",
        "(5, 3, '2024-08-01', 'EFT', 'Gas usage', '4007', 30.15, -1, 1, 0)",
        "(6, 0, '2024-06-30', 'Cash', 'Before the period', '4007', 11.11, -1, 1, 0)",
        "(7, 0, '2024-10-01', 'Cash', 'After the period', '4007', 22.22, -1, 1, 0)",
    };
    for (const char* r : rows)
        Db::exec(db, QStringLiteral("INSERT INTO BTransactions ([Number], ParentNumber, [Date], PaymentType, Details, "
                                    "Account, Amount, AmountMultiplier, Payment, HasChildren) VALUES ")
                         + QLatin1String(r));
}
