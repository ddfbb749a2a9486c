#include "cashbook/TaxEntries.h"

#include "cashbook/CashbookRowRules.h"
#include "platform/AppEnvironment.h"

namespace TaxEntries {

const QList<Entry>& MenuEntries()
{
    static const QList<Entry> entries = {
        {10, QStringLiteral("BAS payment"), QStringLiteral("ATO")},
        {20, QStringLiteral("IAS payment"), QStringLiteral("ATO")},
        {30, QString(), QString()},
        {40, QStringLiteral("GST instalment"), QStringLiteral("GST")},
        {45, QStringLiteral("Withholding Tax instalment"), QStringLiteral("WithholdingTax")},
        {50, QStringLiteral("PAYG wages && salaries instalment"), QStringLiteral("PAYGTax")},
        {60, QStringLiteral("PAYG fringe benefits tax instalment"), QStringLiteral("PAYGFringeBenefitsTax")},
        {70, QStringLiteral("PAYG company tax instalment"), QStringLiteral("CompanyTax")},
        {80, QStringLiteral("Deferred company tax instalment"), QStringLiteral("DeferredTax")},
    };
    return entries;
}

namespace {
// The caption up to and including the blank before the last occurrence of word, followed by tail;
// false when word does not occur.
bool Rewrite(QString& caption, const QString& word, const QString& tail)
{
    const int p = caption.lastIndexOf(word);
    if (p < 0) return false;
    caption = caption.left(p + 1) + tail;
    return true;
}
} // namespace

QString TaxMenuCaptions(const QString& caption, bool payments)
{
    QString c = caption;
    if (!Rewrite(c, QStringLiteral(" payment"), payments ? QStringLiteral("payment") : QStringLiteral("refund ")))
        Rewrite(c, QStringLiteral(" instalment"), payments ? QStringLiteral("instalment") : QStringLiteral("refund"));
    if (!Rewrite(c, QStringLiteral(" refund "), payments ? QStringLiteral("payment") : QStringLiteral("refund ")))
        Rewrite(c, QStringLiteral(" refund"), payments ? QStringLiteral("instalment") : QStringLiteral("refund"));
    return c;
}

QMap<int, QVariant> Cells(QSqlDatabase db, bool payments, const QString& tag)
{
    using namespace CashbookRowRules;
    if (payments)
        return {{PayCol::Details, QStringLiteral("ATO")}, {PayCol::Account, AppEnvironment::GetSystemAccount(db, tag)}};
    return {{RecCol::Details, QStringLiteral("Bank (ATO)")},
            {RecCol::Account, AppEnvironment::GetSystemAccount(db, tag + QStringLiteral("Refund"))}};
}

} // namespace TaxEntries
