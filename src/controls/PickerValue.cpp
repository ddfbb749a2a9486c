/*
 * Turns a picker Action into its list statement, shown column, list kind and drawn size, and
 * reduces a stored entry to the value a caller reads. Reduce cuts at the same separator that
 * Statement's joined columns insert for Actions 7 to 9, so the two must change together. frmPicker
 * uses Reduce to answer Value and to find a stored code among the listed entries.
 */
#include "controls/PickerValue.h"

#include <cmath>

namespace PickerValue {

QVariant Reduce(int action, const QVariant& stored)
{
    // Invalid and Null come back as they are, so an unchosen value stays Null rather than becoming
    // empty text.
    if (!stored.isValid() || stored.isNull()) return stored;
    switch (action) {
    case DataEntryRoles:
    case ReportRoles:
        return stored.toString().left(1);
    case TaxCodes:
    case Clients:
    case Prices: {
        const QString text = stored.toString();
        // Cuts at the first separator only: "GST - Goods - Services" gives at = 3 and returns
        // "GST".
        const int at = text.indexOf(QLatin1String(CodeSeparator));
        if (at < 0) return text;
        return text.left(at).trimmed();
    }
    default:
        return stored;
    }
}

QString Statement(int action)
{
    // Code and description are joined with the separator that Reduce cuts at; a missing
    // description still lists the code.
    switch (action) {
    case PaymentTypes:
        return QStringLiteral("SELECT PaymentType FROM BPaymentTypes ORDER BY PaymentType");
    case PaymentDetails:
        return QStringLiteral("SELECT DISTINCT Details FROM BTransactions "
                              "WHERE (Details IS NOT NULL) AND (Payment <> 0) ORDER BY Details");
    case DataEntryRoles:
        return QStringLiteral("SELECT DISTINCT Role, Position FROM BAccountDataEntryRoles ORDER BY Position");
    case ReportRoles:
        return QStringLiteral("SELECT DISTINCT Role, Position FROM BAccountReportRoles ORDER BY Position");
    case TaxCodes:
        return QStringLiteral("SELECT Code || ' - ' || IFNULL(Description, '') AS LongDesc FROM UTaxCodes ORDER BY Code");
    case Clients:
        return QStringLiteral("SELECT Number || ' - ' || IFNULL(Name, '') AS LongName FROM BClients ORDER BY Name");
    case Prices:
        return QStringLiteral("SELECT IFNULL(ItemCode, '') || ' - ' || IFNULL(Description, '') AS LongName "
                              "FROM MPrices ORDER BY ItemCode");
    default:
        return QString();
    }
}

QString ShownColumn(int action)
{
    switch (action) {
    case PaymentTypes: return QStringLiteral("PaymentType");
    case PaymentDetails: return QStringLiteral("Details");
    case DataEntryRoles:
    case ReportRoles: return QStringLiteral("Role");
    case TaxCodes: return QStringLiteral("LongDesc");
    case Clients:
    case Prices: return QStringLiteral("LongName");
    default: return QString();
    }
}

// Relies on Actions 3 to 9 being consecutive in the enum; a new Action numbered between them would
// count as an option list.
bool UsesOptionList(int action) { return action >= PaymentTypes && action <= Prices; }
bool UsesCustomList(int action) { return action == CustomList || action == CustomQuery; }

// "a;;b" gives three entries, the middle one empty; an empty text gives one empty entry.
QStringList SplitCustomList(const QString& text) { return text.split(QLatin1Char(';'), Qt::KeepEmptyParts); }

int WidthTwips(int action, double fontSize)
{
    switch (action) {
    case Date: return 0;
    // Rounded to the nearest twip: at 8.25 points, 500 x 8.25 = 4125 twips.
    case Accounts: return int(std::lround(500 * fontSize));
    case PaymentTypes: return int(std::lround(400 * fontSize));
    default: return int(std::lround(600 * fontSize));
    }
}

int HeightTwips(int action, double fontSize)
{
    // At 8.25 points every list but the calendar is 300 x 8.25 = 2475 twips high.
    return action == Date ? 0 : int(std::lround(300 * fontSize));
}

} // namespace PickerValue
