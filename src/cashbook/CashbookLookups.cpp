/*
 * Maps a column of the payments or receipts grid to its lookup behaviour by resolving the column
 * index to its field name through Columns and then matching on that name. DropDownFor and
 * CompletionSource resolve the column the same way, so an index outside the grid gives an empty
 * field, no drop-down and no completion. The remaining functions read the database (a side's
 * accounts, an account's tax rate) or pick plain values for the grid and its dialogs.
 */
#include "cashbook/CashbookLookups.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/InvoicePosting.h"
#include "platform/Db.h"
#include "platform/Vb.h"

namespace CashbookLookups {

using namespace CashbookRowRules;

DropDown DropDownFor(bool payment, int column)
{
    // The bound depends on the side because the two grids have different column counts; an
    // out-of-range index leaves the field empty, which none of the names below match, so the
    // default DropDown is returned.
    const QString field = column >= 0 && column < (payment ? int(PayCol::Count) : int(RecCol::Count))
                              ? Columns(payment).at(column).Field
                              : QString();
    auto is = [&field](const char* name) { return field == QLatin1String(name); };
    if (is("Date")) return {Opens::Picker, 1, {}, false};
    // The payment guard means a receipt's PaymentType or Details column falls through to no
    // drop-down.
    if (payment && is("PaymentType")) return {Opens::Picker, 3, {}, false};
    if (payment && is("Details")) return {Opens::Picker, 4, {}, false};
    if (is("Account")) return {Opens::Picker, 2, payment ? QStringLiteral("P") : QStringLiteral("R"), true};
    if (is("Reconciled")) return {Opens::Recon, 0, {}, true};
    if (is("Accrued")) return {Opens::Accrue, 0, {}, true};
    // The same Depreciation column opens Depreciate on the payment grid and DepSell on the receipt
    // grid.
    if (is("Depreciation")) return {payment ? Opens::Depreciate : Opens::DepSell, 0, {}, true};
    return {};
}

bool OpensDialog(bool payment, int column)
{
    const Opens opens = DropDownFor(payment, column).opens;
    // The date, account, payment-type and details pickers do not count, nor does a column without
    // a drop-down.
    return opens != Opens::Nothing && opens != Opens::Picker;
}

QString CompletionSource(bool payment, int column, const QString& text, const QDate& today)
{
    const QString field = column >= 0 && column < (payment ? int(PayCol::Count) : int(RecCol::Count))
                              ? Columns(payment).at(column).Field
                              : QString();
    if (field == QLatin1String("Date")) return DateCompletion(text, today);
    if (payment && field == QLatin1String("PaymentType")) return QStringLiteral("SELECT PaymentType FROM BPaymentTypes;");
    // Unlike the drop-down, Details completes on both sides; DetailsSource picks the rows of that
    // side.
    if (field == QLatin1String("Details")) return DetailsSource(payment);
    if (field == QLatin1String("Account")) return QStringLiteral("SELECT Account FROM BAccounts;");
    return {};
}

QString DateCompletion(const QString& text, const QDate& today)
{
    // Text that does not end in a slash gets nothing even when it holds slashes: "15/11" gives
    // empty, and "1/2/3/" fails the counts below.
    if (!text.endsWith(QLatin1Char('/'))) return {};
    const int slashes = int(text.count(QLatin1Char('/')));
    if (slashes == 1) return text + vb::FormatDate(today, QStringLiteral("mm/yyyy"));
    if (slashes == 2) return text + vb::FormatDate(today, QStringLiteral("yyyy"));
    return {};
}

QString DetailsSource(bool payment)
{
    // Payment is tested as a number: any nonzero value is a payment row, zero a receipt.
    return QStringLiteral("SELECT DISTINCT Details FROM BTransactions WHERE (Details IS NOT NULL) AND (Payment %1 0) "
                          "ORDER BY Details;")
        .arg(payment ? QStringLiteral("<>") : QStringLiteral("="));
}

QSet<QString> SideAccounts(QSqlDatabase db, bool payment)
{
    QSet<QString> side;
    // The side's letter is the one bound value, and 'A' accounts belong to both sides; names are
    // lower-cased so IsSideAccount matches without regard to case.
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT Account FROM BAccounts WHERE DataEntryRole IN (?, 'A')"),
                           {payment ? QStringLiteral("P") : QStringLiteral("R")});
    while (q.next()) side.insert(q.value(0).toString().toLower());
    return side;
}

bool IsSideAccount(const QSet<QString>& side, const QString& account) { return side.contains(account.toLower()); }

Marks RowMarks(bool payment, bool hasChildren, const QString& code, const QString& account, const QSet<QString>& side)
{
    Marks m;
    if (hasChildren) m.margin = QStringLiteral("+");
    auto is = [&code](const char* c) { return code.compare(QLatin1String(c), Qt::CaseInsensitive) == 0; };
    // Codes are compared ignoring case, and a reversal colour wins over the wages colour.
    if (is(CashbookRecord::Reversal)) m.colour = ReversalColour;
    else if (payment && (is(CashbookRecord::Withholding) || is(CashbookRecord::Superannuation))) m.colour = WagesLineColour;
    // This test runs last, so an account outside the side overrides every colour above, a REV row
    // included.
    if (!IsSideAccount(side, account)) m.colour = OtherSideColour;
    return m;
}

QVariant ReconProposedDate(bool reconciled, const QVariant& reconciledDate, const QVariant& date)
{
    return reconciled ? reconciledDate : date;
}

QString DepreciationAmount(QSqlDatabase db, const QString& account, const QVariant& amount)
{
    const double factor = InvoicePosting::AccountTaxRate(db, account) + 1.0;
    // Example: a rate of 0.1 and an amount of 110 give 110 / 1.1 = "100.00"; a Null amount gives
    // "0.00".
    return vb::FormatNumber(vb::Nz(amount, 0).toDouble() / factor, QStringLiteral("0.00"));
}

} // namespace CashbookLookups
