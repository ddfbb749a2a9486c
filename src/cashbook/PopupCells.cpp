/*
 * Maps each popup's outcome to column positions and values, with the first position depending on
 * the kind of grid on view.
 */
#include "cashbook/PopupCells.h"

#include "platform/Vb.h"

#include <QDate>

namespace PopupCells {

QList<Cell> ReconChange(bool showReceipts, bool reconciled, const QVariant& reconciledDate)
{
    // Receipts start two columns earlier than payments; the date always takes the next column.
    const int first = showReceipts ? 4 : 6;
    return {{first, reconciled}, {first + 1, vb::Nz(reconciledDate, QString())}};
}

QList<Cell> AccrueConfirmed(bool showReceipts, bool accrued, const QString& fromText, const QString& toText,
    double amountDaily)
{
    const int first = showReceipts ? 6 : 8;
    if (!accrued) return {{first, false}, {first + 1, QVariant()}, {first + 2, QVariant()}, {first + 3, 0.0}};
    return {{first, true}, {first + 1, vb::ParseDate(fromText)}, {first + 2, vb::ParseDate(toText)},
        {first + 3, amountDaily}};
}

} // namespace PopupCells
