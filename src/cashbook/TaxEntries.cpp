/*
 * Lists the tax entries of the tax menu, each with a number, a caption and a system role. Switches
 * a caption between its payment and refund wording. Gives the cells a chosen entry fills in the
 * payment or receipt grid.
 */
#include "cashbook/TaxEntries.h"

#include "cashbook/CashbookRowRules.h"
#include "platform/AppEnvironment.h"
#include "platform/SystemRoles.h"

namespace TaxEntries {

const QList<Entry>& MenuEntries()
{
    // Built once on first use. The doubled ampersand shows as a single "&" in a Qt menu caption.
    static const QList<Entry> entries = {
        {10, QStringLiteral("BAS payment"), SystemRole::ATO},
        {20, QStringLiteral("IAS payment"), SystemRole::ATO},
        {30, QString(), QString()},
        {40, QStringLiteral("GST instalment"), SystemRole::GST},
        {45, QStringLiteral("Withholding Tax instalment"), SystemRole::WithholdingTax},
        {50, QStringLiteral("PAYG wages && salaries instalment"), SystemRole::PAYGTax},
        {60, QStringLiteral("PAYG fringe benefits tax instalment"), SystemRole::PAYGFringeBenefitsTax},
        {70, QStringLiteral("PAYG company tax instalment"), SystemRole::CompanyTax},
        {80, QStringLiteral("Deferred company tax instalment"), SystemRole::DeferredTax},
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
    // Keeps the blank before word: "BAS payment" with " payment" and tail "refund " becomes "BAS
    // refund ".
    caption = caption.left(p + 1) + tail;
    return true;
}
} // namespace

QString TaxMenuCaptions(const QString& caption, bool payments)
{
    QString c = caption;
    // The refund wording keeps a trailing blank only when it came from "payment", so the words go
    // back correctly: "BAS refund " returns to "BAS payment", while "GST refund" returns to "GST
    // instalment".
    if (!Rewrite(c, QStringLiteral(" payment"), payments ? QStringLiteral("payment") : QStringLiteral("refund ")))
        Rewrite(c, QStringLiteral(" instalment"), payments ? QStringLiteral("instalment") : QStringLiteral("refund"));
    if (!Rewrite(c, QStringLiteral(" refund "), payments ? QStringLiteral("payment") : QStringLiteral("refund ")))
        Rewrite(c, QStringLiteral(" refund"), payments ? QStringLiteral("instalment") : QStringLiteral("refund"));
    return c;
}

QMap<int, QVariant> Cells(QSqlDatabase db, bool payments, const QString& tag)
{
    using namespace CashbookRowRules;
    // The keys are grid column indices. A receipt takes the account of the tag's refund role
    // rather than the tag's own account.
    if (payments)
        return {{PayCol::Details, QStringLiteral("ATO")}, {PayCol::Account, AppEnvironment::GetSystemAccount(db, tag)}};
    return {{RecCol::Details, QStringLiteral("Bank (ATO)")},
            {RecCol::Account, AppEnvironment::GetSystemAccount(db, SystemRole::RefundOf(tag))}};
}

} // namespace TaxEntries
