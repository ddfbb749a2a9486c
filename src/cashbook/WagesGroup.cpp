/*
 * Builds and later finds the three rows of a wages group in the cashbook's payments. ParentKind
 * classifies a split's parent account by the system account it lies under. Lines turns the parent
 * row into a wage line, a withholding line and a superannuation line, each a map from payments
 * column to value. DeleteCompanions and ReversalCompanions find the rest of the group through the
 * ReferenceCode and ReferenceNumber pair that the two companions carry, which points at the wage
 * line's Number. The functions share no state.
 */
#include "cashbook/WagesGroup.h"

#include "accounts/AccountTree.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/CashbookSaveHandler.h"
#include "platform/AppEnvironment.h"
#include "platform/Money.h"
#include "platform/ReferenceCodes.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <cmath>

namespace WagesGroup {

namespace {
// Codes are compared without regard to letter case, so a stored code matches the constant in any
// case.
bool Is(const QString& code, const char* what) { return code.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; }
} // namespace

Kind ParentKind(QSqlDatabase db, const QString& parentAccount)
{
    // An empty account is classified without any query.
    if (parentAccount.isEmpty()) return Kind::None;
    // Both system accounts are looked up again on each call; the wages subtree is tried first.
    if (AccountTree::IsWithin(db, AppEnvironment::GetSystemAccount(db, SystemRole::Wages), parentAccount))
        return Kind::Wages;
    if (AccountTree::IsWithin(db, AppEnvironment::GetSystemAccount(db, SystemRole::WagesWithholding), parentAccount))
        return Kind::Withholding;
    return Kind::None;
}

QList<Line> Lines(Kind kind, const QVariantMap& parent, const QString& superLevyRate, QSqlDatabase db)
{
    using namespace CashbookRowRules;
    // None gives an empty list, so the caller writes no lines.
    if (kind == Kind::None) return {};
    const bool wages = kind == Kind::Wages;
    const QVariant date = parent.value(QStringLiteral("Date"));
    // A null Amount reads as 0, so the wage and super amounts are both 0.
    const double amount = vb::Nz(parent.value(QStringLiteral("Amount")), 0).toDouble();
    const QString rate = superLevyRate.trimmed();
    // The rate is trimmed before the numeric test, so " 0.1 " counts. For example, amount 1000 and
    // rate "0.095" pass 95 to Money::Cents. A rate of "abc" gives 0 without calling ToNumber.
    const double super = rate.isEmpty() || !vb::IsNumeric(rate) ? 0.0 : Money::Cents(amount * vb::ToNumber(rate));

    // The wage line repeats the parent's cells, and a null PaymentNumber becomes an empty string.
    // It has no ReferenceCode and an offset of 0, so it sorts first of the three.
    Line wage;
    wage.cells = {{PayCol::Date, date},
                  {PayCol::PaymentType, parent.value(QStringLiteral("PaymentType"))},
                  {PayCol::PaymentNumber, vb::Nz(parent.value(QStringLiteral("PaymentNumber"))).toString()},
                  {PayCol::Details, parent.value(QStringLiteral("Details"))},
                  {PayCol::Account, parent.value(QStringLiteral("Account"))},
                  {PayCol::Amount, amount}};
    Line withholding;
    // The offsets of 1 and 2 seconds keep the three lines in this order by SortDate, even though
    // all three share one Date.
    withholding.secondsAfter = 1;
    // The withholding line starts at 0. Its payment type and provision account follow the kind:
    // the PAYG provision for wages, the withholding provision otherwise.
    withholding.cells = {{PayCol::Date, date},
                         {PayCol::PaymentType, wages ? QStringLiteral("PAYG") : QStringLiteral("Withholding Tax")},
                         {PayCol::PaymentNumber, QString()},
                         {PayCol::Details, QStringLiteral("ATO")},
                         {PayCol::Account, AppEnvironment::GetSystemAccount(db, wages ? SystemRole::ProvisionForPAYG
                                                                                      : SystemRole::ProvisionForWithholding)},
                         {PayCol::Amount, 0.0},
                         {PayCol::ReferenceCode, QString::fromLatin1(CashbookRecord::Withholding)}};
    Line superannuation;
    superannuation.secondsAfter = 2;
    superannuation.cells = {{PayCol::Date, date},
                            {PayCol::PaymentType, QStringLiteral("Other")},
                            {PayCol::PaymentNumber, QString()},
                            {PayCol::Details, QStringLiteral("Superannuation")},
                            {PayCol::Account, AppEnvironment::GetSystemAccount(db, SystemRole::SuperLevy)},
                            {PayCol::Amount, super},
                            {PayCol::ReferenceCode, QString::fromLatin1(CashbookRecord::Superannuation)}};
    return {wage, withholding, superannuation};
}

QStringList DeleteCompanions(const QString& code, qint64 number, qint64 referenceNumber)
{
    // Each criterion keeps a %1 that arg later fills with the wage line's number.
    const QString payg = QStringLiteral("ReferenceCode = ") + ReferenceCode::Sql({CashbookRecord::Withholding}) + QStringLiteral(" AND ReferenceNumber = %1");
    const QString super = QStringLiteral("ReferenceCode = ") + ReferenceCode::Sql({CashbookRecord::Superannuation}) + QStringLiteral(" AND ReferenceNumber = %1");
    // A companion's referenceNumber is its wage line. For example, a PAYG line pointing to 57
    // gives "Number = 57" and both companion criteria for 57, which also match the deleted line
    // itself.
    if (Is(code, CashbookRecord::Withholding) || Is(code, CashbookRecord::Superannuation)) {
        const qint64 w = referenceNumber;
        return {QStringLiteral("Number = %1").arg(w), payg.arg(w), super.arg(w)};
    }
    // A reversal row takes no companions with it.
    if (Is(code, CashbookRecord::Reversal)) return {};
    // Any other code is treated as a wage line, whose companions point to its own number.
    return {payg.arg(number), super.arg(number)};
}

CashbookRecord::Statement ReversalCompanions(const QString& code, qint64 number, qint64 referenceNumber)
{
    const bool payg = Is(code, CashbookRecord::Withholding);
    const bool super = Is(code, CashbookRecord::Superannuation);
    if (payg || super) {
        // Only the other companion's code is searched, and UNION ALL appends the wage line after
        // it. The three parameters bind in order: that code, the wage number, and the wage number
        // again.
        const QString other = QString::fromLatin1(payg ? CashbookRecord::Superannuation : CashbookRecord::Withholding);
        return {QStringLiteral("SELECT * FROM BTransactions WHERE ReferenceCode = ? AND ReferenceNumber = ? "
                               "UNION ALL SELECT * FROM BTransactions WHERE [Number] = ?"),
                {other, referenceNumber, referenceNumber}};
    }
    // The row is taken as the wage line here. Both companions pointing to its number are returned,
    // ordered by code and then by number.
    return {QStringLiteral("SELECT * FROM BTransactions WHERE ReferenceCode IN (")
                + ReferenceCode::Sql({CashbookRecord::Withholding, CashbookRecord::Superannuation})
                + QStringLiteral(") AND ReferenceNumber = ? ORDER BY ReferenceCode, [Number]"),
            {number}};
}

} // namespace WagesGroup
