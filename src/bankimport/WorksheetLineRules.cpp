/*
 * Holds the editing rules shared by the payments grid and the receipts grid of a worksheet. It
 * decides whether a line may be edited and how it is coloured, and checks a date cell as it is
 * left and a whole line before the grid stores it. It also maps a column to the picker behind its
 * drop-down button, maps a picker action back to the column it fills, and gives the type-ahead
 * source of a column. Every function takes the grid kind as a bool, and Column picks the payments
 * or the receipts position, so one rule serves both grids.
 */
#include "bankimport/WorksheetLineRules.h"

#include "cashbook/CashbookLookups.h"
#include "cashbook/CashbookRowRules.h"
#include "controls/GridHelper.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QStringList>

namespace WorksheetLineRules {

namespace {

// Nz turns Null into an empty string first, so Null and an empty text both count as empty here.
bool IsEmpty(const QVariant& value) { return vb::Nz(value, QString()).toString().isEmpty(); }

// The grids place the same field at different positions (Account is 5 in payments and 3 in
// receipts), so each rule that names such a field picks its position through this.
int Column(bool payment, int paymentColumn, int receiptColumn) { return payment ? paymentColumn : receiptColumn; }

} // namespace

// Only a value that converts to true locks the line; Null, false and 0 all leave it editable.
bool MayEdit(const QVariant& imported) { return vb::IsNull(imported) || !imported.toBool(); }

// 0 stands for no colour of its own; the grid's Current handler replaces the background only with
// a non-zero colour.
quint32 LineColour(const QVariant& imported) { return MayEdit(imported) ? 0 : ImportedColour; }

int CheckDateCell(QVariant& newValue)
{
    // A true answer lets the grid take newValue as TypedDate left it; otherwise the message is
    // shown before answering 1.
    if (CashbookRowRules::TypedDate(newValue)) return 0;
    prompt().msgBox(nullptr, QString::fromLatin1(CashbookRowRules::InvalidDateText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                    QString::fromLatin1(CashbookRowRules::DateTitle));
    return 1;
}

LineCheck CheckLine(bool payment, Recordset& rs, bool willImportOnEntry)
{
    LineCheck out;
    // 99 is above every column position of both grids, so the first failure always lowers it; it
    // is left at 99 only when nothing failed, and then it is not used.
    int first = 99;
    QString message;
    // Each failure adds its text on its own line and keeps the leftmost column; with Payee (4) and
    // Account (5) both empty, both texts are asked together and the cursor goes to 4.
    const auto fail = [&](const QString& text, int column) {
        message += text + QStringLiteral("\r\n");
        first = qMin(first, column);
    };
    // Field names are matched without regard to case, so "DESCRIPTION" and "description" both
    // count.
    const auto is = [](const QString& name, const char* field) { return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0; };
    const QStringList fields = rs.FieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        const QString& name = fields[i];
        const QVariant value = rs.Value(i);
        if (is(name, "Description")) {
            // Payee and description are the same field; only the text differs between the grids.
            if (IsEmpty(value))
                fail(payment ? QStringLiteral("Payee cannot be empty.") : QStringLiteral("Please enter a description for this transaction."),
                     Column(payment, PayCol::Description, RecCol::Description));
        } else if (payment && is(name, "PaymentType")) {
            // The receipts grid has no payment type or reference, so those two fields are tested
            // only for payments.
            if (IsEmpty(value)) fail(QStringLiteral("Payment type cannot be empty."), PayCol::PaymentType);
        } else if (payment && is(name, "PaymentNumber")) {
            // The reference is required only when the payment type reads "cheque" in any case; the
            // type is read from the recordset by name, so its edited value counts whatever the
            // field order.
            if (IsEmpty(value) && vb::Nz(rs.Value(QStringLiteral("PaymentType")), QString()).toString().toLower() == QLatin1String("cheque"))
                fail(QStringLiteral("You must specify a cheque number."), PayCol::PaymentNumber);
        } else if (is(name, "Account")) {
            // The text names the field as the recordset spells it.
            if (IsEmpty(value)) fail(name + QStringLiteral(" cannot be empty."), Column(payment, PayCol::Account, RecCol::Account));
        } else if (is(name, "Date")) {
            // Null or unreadable dates fail; Date sits at position 1 in both grids, so
            // PayCol::Date serves receipts as well.
            if (!vb::DateFromSql(value).isValid()) fail(QStringLiteral("The date you have entered is invalid."), PayCol::Date);
        }
    }
    // Any failure returns here before the tick below, so a refused line is never marked for the
    // upload.
    if (!message.isEmpty()) {
        out.message = message;
        out.column = first;
        out.response = GridHelper::AskRetryValidation(message);
        return out;
    }
    // An edited line is meant for the upload, unless the user took the tick off it.
    if (!willImportOnEntry) rs.setValue(QStringLiteral("WillImport"), true);
    return out;
}

DropDown DropDownFor(bool payment, int column)
{
    // The date picker serves both grids, Date being at the same position in each.
    if (column == PayCol::Date) return {1, {}, false};
    // The receipts grid's details column has no picker, so payment types and payees open only for
    // payments.
    if (payment && column == PayCol::PaymentType) return {3, {}, false};
    if (payment && column == PayCol::Description) return {4, {}, false};
    // The account picker gets "P" or "R" as ExtraData after the grid it serves.
    if (column == Column(payment, PayCol::Account, RecCol::Account))
        return {2, payment ? QStringLiteral("P") : QStringLiteral("R"), true};
    // Any other column answers action 0, which Grid_DropDown takes as nothing to open.
    return {};
}

int PickColumn(bool payment, int action)
{
    // This is the reverse of DropDownFor: action 2 fills column 5 in payments and column 3 in
    // receipts, while actions 3 and 4 fill nothing in receipts, so such a pick is dropped there.
    switch (action) {
    case 1: return PayCol::Date;
    case 2: return Column(payment, PayCol::Account, RecCol::Account);
    case 3: return payment ? int(PayCol::PaymentType) : -1;
    case 4: return payment ? int(PayCol::Description) : -1;
    default: return -1;
    }
}

QString CompletionSource(bool payment, int column, const QString& text, const QDate& today)
{
    // A date cell completes the typed text against today's date.
    if (column == PayCol::Date) return CashbookLookups::DateCompletion(text, today);
    if (payment && column == PayCol::PaymentType) return QStringLiteral("SELECT PaymentType FROM BPaymentTypes;");
    // The description completes in both grids, from the source CashbookLookups gives for the kind
    // of line.
    if (column == Column(payment, PayCol::Description, RecCol::Description)) return CashbookLookups::DetailsSource(payment);
    if (column == Column(payment, PayCol::Account, RecCol::Account)) return QStringLiteral("SELECT Account FROM BAccounts;");
    return {};
}

} // namespace WorksheetLineRules
