#pragma once

#include "base/AppError.h"

#include <QString>

// The two ledgers of invoices by the letter their tables, counters and codes start with: "D" the
// debtors', "C" the creditors'. A letter from a caller is read here alone (case and surrounding
// blanks aside); any other text names no ledger and is refused, never taken for either.
namespace InvoiceLedger {

inline QString Letter(const QString& text)
{
    const QString l = text.trimmed().left(1).toUpper();
    if (l != QLatin1String("D") && l != QLatin1String("C"))
        throw AppError(QStringLiteral("\"%1\" is not a ledger letter.").arg(text));
    return l;
}

inline bool IsCreditors(const QString& text) { return Letter(text) == QLatin1String("C"); }

} // namespace InvoiceLedger
