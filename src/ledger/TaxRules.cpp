/*
 * Validates the rows and settings of the tax tables, converts typed rates to stored ones, and
 * renames tax codes or guards their deletion against the accounts and tax form rules that use
 * them. The row checks collect their failures in a RowCheck, whose message grows line by line and
 * whose focus column keeps the leftmost failure. Rate texts go through vb's numeric test and
 * number formatting.
 */
#include "ledger/TaxRules.h"

#include "ledger/TaxFormRules.h"

#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace TaxRules {

void RowCheck::fail(const QString& text, int column)
{
    message += text + QStringLiteral("\r\n");
    // qMin keeps the leftmost column: failures at 1 and then 2 leave focusColumn at 1, and the
    // start value 99 stands for no failure.
    focusColumn = qMin(focusColumn, column);
}

bool IsRate(const QVariant& rate)
{
    if (vb::IsNull(rate)) return false;
    switch (rate.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        // Any other type, a string included, counts as a rate when its text is numeric.
        return vb::IsNumeric(rate.toString());
    }
}

static bool isEmpty(const QVariant& v) { return vb::IsNull(v) || v.toString().isEmpty(); }

QString DuplicateCodeMessage(const QString& code)
{
    return QStringLiteral("The tax code '%1' is already in use. Please enter another code.").arg(code);
}

RowCheck CheckTaxCode(const QVariant& code, const QVariant& description, const QVariant& rate, bool codeTaken)
{
    return CheckTaxCode(QSqlDatabase(), code, description, rate, codeTaken);
}

RowCheck CheckTaxCode(QSqlDatabase db, const QVariant& code, const QVariant& description, const QVariant& rate,
                      bool codeTaken)
{
    RowCheck check;
    // Without a valid database, as the overload above passes, the length check is skipped; it is
    // also skipped for an empty code.
    const QString tooLong = isEmpty(code) || !db.isValid()
                                ? QString()
                                : Db::lengthProblem(db, QStringLiteral("UTaxCodes"), QStringLiteral("Code"), code.toString(),
                                                    QStringLiteral("Tax code"));
    // The code checks are alternatives, so at most one code message appears, while description and
    // rate are always checked as well.
    if (isEmpty(code))
        check.fail(QStringLiteral("Tax code cannot be empty."), 0);
    else if (!tooLong.isEmpty())
        check.fail(tooLong, 0);
    else if (codeTaken)
        check.fail(DuplicateCodeMessage(code.toString()), 0);
    if (isEmpty(description)) check.fail(QStringLiteral("Description cannot be empty."), 1);
    if (!IsRate(rate)) check.fail(QStringLiteral("The rate must be a numeric value."), 2);
    return check;
}

bool CodeTaken(QSqlDatabase db, const QString& code, const QVariant& originalCode)
{
    // The row's own code, even with its case changed, does not count as taken.
    if (!vb::IsNull(originalCode) && originalCode.toString().compare(code, Qt::CaseInsensitive) == 0) return false;
    return Db::scalar(db, "SELECT COUNT(*) FROM UTaxCodes WHERE Code = ?", {code}).toInt() > 0;
}

void RenameCode(QSqlDatabase db, const QString& oldCode, const QString& newCode)
{
    if (oldCode.isEmpty() || oldCode.compare(newCode, Qt::CaseInsensitive) == 0) return;
    Transaction t(db);
    Db::exec(db, "UPDATE BAccounts SET TaxCode = ? WHERE TaxCode = ?", {newCode, oldCode});
    QList<QPair<qint64, QString>> renamed;
    QSqlQuery q = Db::exec(db, "SELECT rowid, SelectTaxCode FROM BTaxFormRules WHERE SelectTaxCode IS NOT NULL");
    while (q.next()) {
        // Every item equal to oldCode, ignoring case, is replaced. Only rules that changed are
        // rewritten, in ListText's quoted form without blanks.
        QStringList codes = TaxFormRules::ListItems(q.value(1).toString());
        bool named = false;
        for (QString& c : codes)
            if (c.compare(oldCode, Qt::CaseInsensitive) == 0) {
                c = newCode;
                named = true;
            }
        if (named) renamed.append({q.value(0).toLongLong(), TaxFormRules::ListText(codes)});
    }
    // The SELECT is finished before the updates, so BTaxFormRules is not written under its open
    // cursor.
    q.finish();
    for (const auto& [rowid, list] : renamed)
        Db::exec(db, "UPDATE BTaxFormRules SET SelectTaxCode = ? WHERE rowid = ?", {list, rowid});
    t.commit();
}

QString DeleteCodeProblem(QSqlDatabase db, const QString& code)
{
    if (code.isEmpty()) return QString();
    const int users = Db::scalar(db, "SELECT COUNT(*) FROM BAccounts WHERE TaxCode = ?", {code}).toInt();
    if (users == 0) return QString();
    // The count picks the words: 1 gives "1 account ... still uses it", and 3 gives "3 accounts
    // ... still use it".
    return QStringLiteral("The tax code '%1' cannot be deleted: %2 %3 of the chart of accounts still %4 it.")
        .arg(code)
        .arg(users)
        .arg(users == 1 ? QStringLiteral("account") : QStringLiteral("accounts"))
        .arg(users == 1 ? QStringLiteral("uses") : QStringLiteral("use"));
}

RowCheck CheckTaxRate(const QVariant& rate)
{
    RowCheck check;
    if (!IsRate(rate)) check.fail(QStringLiteral("The rate must be a numeric value."), 2);
    return check;
}

double CompanyRateFromText(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    // One trailing percent sign is dropped after trimming: " 30.00% " gives "30.00" and so 0.3,
    // while non-numeric text gives 0.
    if (t.endsWith(QLatin1Char('%'))) t.chop(1);
    const bool numeric = vb::IsNumeric(t);
    if (ok) *ok = numeric;
    return numeric ? vb::ToNumber(t) / 100.0 : 0.0;
}

QString CompanyRateText(const QString& stored)
{
    // A blank or non-numeric setting is returned as it stands.
    if (stored.trimmed().isEmpty() || !vb::IsNumeric(stored)) return stored;
    return vb::FormatNumber(vb::ToNumber(stored), QStringLiteral("0.00%"));
}

// Fifteen significant digits write 0.03 as "0.03", without the trailing binary digits that a
// seventeen-digit form would show.
QString StoredNumber(double value) { return QString::number(value, 'g', 15); }

} // namespace TaxRules
