/*
 * Splits the business address into the delivery boxes by taking the last two words of the suburb
 * line off as state and postcode.
 */
#include "documents/PurchaseOrderDelivery.h"

#include "platform/Vb.h"

QStringList BusinessDeliveryAddress(const QString& businessAddress, const QString& businessName)
{
    const QString br = QStringLiteral("<br>");
    const int split = businessAddress.indexOf(br);
    const QString street = split < 0 ? businessAddress : businessAddress.left(split);
    QString rest = split < 0 ? QString() : businessAddress.mid(split + br.size());
    QString state, postcode;
    int blank = rest.lastIndexOf(QLatin1Char(' '));
    if (blank >= 0) {
        const QString word = rest.mid(blank + 1);
        (vb::IsNumeric(word) ? postcode : state) = word;
        rest.truncate(blank);
    }
    blank = rest.lastIndexOf(QLatin1Char(' '));
    if (blank >= 0) {
        const QString word = rest.mid(blank + 1);
        (state.isEmpty() ? state : postcode) = word;
        rest.truncate(blank);
    }
    return {street, rest, state, postcode, businessName};
}
