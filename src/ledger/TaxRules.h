#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The rules of the tax tables: the tax codes (UTaxCodes), the sole trader tax brackets
// (UTaxRates) and the company tax rate setting. Rates are stored as fractions of one and typed
// and shown as percentages ("0.00%").
namespace TaxRules {

// What a row validation found: the messages (each followed by CR LF) and the leftmost failing
// column (99 when none failed).
struct RowCheck {
    QString message;
    int focusColumn = 99;
    bool ok() const { return message.isEmpty(); }
    void fail(const QString& text, int column);
};

// A rate cell holds a number (a Null, empty or non-numeric text does not).
bool IsRate(const QVariant& rate);

// The checks of a tax code row in the table's column order: the code (empty, or already used by
// another row when codeTaken), the description, the rate.
RowCheck CheckTaxCode(const QVariant& code, const QVariant& description, const QVariant& rate, bool codeTaken);
// The same checks with the data file's rule for every writer: a code longer than the length
// declared for UTaxCodes.Code is refused with the message naming the field ("Tax code").
RowCheck CheckTaxCode(QSqlDatabase db, const QVariant& code, const QVariant& description, const QVariant& rate,
                      bool codeTaken);
// True when another row than the one whose stored code is originalCode already has code (the
// comparison ignores case, as the table's key does). originalCode is Null for a new row.
bool CodeTaken(QSqlDatabase db, const QString& code, const QVariant& originalCode);
// The refusal to delete a code that accounts still carry, or "" when it may go.
QString DeleteCodeProblem(QSqlDatabase db, const QString& code);
// A tax code renamed from oldCode to newCode: the accounts that use it and the tax form rules
// whose code lists name it take the new code, in one transaction (joining the caller's). Codes
// compare without regard to case; nothing happens when they are the same. Raises DbError.
void RenameCode(QSqlDatabase db, const QString& oldCode, const QString& newCode);
inline constexpr char DeleteTitle[] = "Delete";
QString DuplicateCodeMessage(const QString& code);

// The check of a tax bracket row: only its rate.
RowCheck CheckTaxRate(const QVariant& rate);

// The company tax rate typed as a percentage ("30", "30%", " 30.00% "): the fraction to store,
// or *ok false when the text is no number.
double CompanyRateFromText(const QString& text, bool* ok);
// The stored setting shown as a percentage ("0.3" shows "30.00%"); "" when nothing is stored.
QString CompanyRateText(const QString& stored);
// A fraction in the stored text form ("0.03").
QString StoredNumber(double value);

inline constexpr char CompanyRateSetting[] = "CompanyTaxRate";
inline constexpr char SalesRateSetting[] = "SalesTaxRate";

} // namespace TaxRules
