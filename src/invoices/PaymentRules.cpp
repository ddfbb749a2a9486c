/*
 * Holds the payment dialog's option choice in m_chosen and supplies static rules that the dialog
 * calls as its boxes change. These rules cover the running amount as lines are ticked, the amount
 * box when it is left, the number label and proposed number for a payment type, and the Confirm
 * checks. LastCheque reads the cheque details last recorded for a payee from BTransactions. Apart
 * from choose and clear, nothing here keeps state between calls.
 */
#include "invoices/PaymentRules.h"

#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Vb.h"

#include <QSqlQuery>

bool PaymentRules::choose(int option)
{
    // Any non-zero option counts as 1, so choose(5) and choose(1) pick the same option.
    const int wanted = option != 0 ? 1 : 0;
    // A repeated choice returns false, so the dialog does not lay itself out again.
    if (m_chosen == wanted) return false;
    m_chosen = wanted;
    return true;
}

QString PaymentRules::Tick(const QString& amountText, const QString& stillDueText, bool ticked)
{
    const double amount = vb::ToNumber(amountText);
    const double due = vb::ToNumber(stillDueText);
    // E.g. amount "$10.00" and still due "$4.50": ticked gives 14.5 and unticked 5.5, each
    // formatted as Currency.
    return vb::FormatNumber(ticked ? amount + due : amount - due, QStringLiteral("Currency"));
}

QString PaymentRules::LeaveAmount(const QString& amountText)
{
    const QString text = amountText.isEmpty() ? QStringLiteral("0") : amountText;
    // Text that is not numeric comes back unchanged, so the user still sees what was typed.
    if (!vb::IsNumeric(text)) return text;
    return vb::FormatNumber(vb::ToNumber(text), QStringLiteral("Currency"));
}

bool PaymentRules::IsChequeType(const QString& type) { return type == QLatin1String("Cheque"); }

QString PaymentRules::NumberLabel(const QString& type)
{
    return IsChequeType(type) ? QStringLiteral("Cheque number") : QStringLiteral("Payment reference number");
}

QString PaymentRules::PaymentNumberFor(std::optional<InvoiceLedger::Ledger> ledger, const QString& type, qint64 (*nextCheque)())
{
    // An empty ledger compares unequal to Creditors and gives an empty number, as does a null
    // nextCheque.
    if (ledger == InvoiceLedger::Ledger::Creditors && type.toLower() == QLatin1String("cheque") && nextCheque)
        return QString::number(nextCheque());
    return QString();
}

PaymentRules::Check PaymentRules::Confirm(const QString& type, const QString& dateText, const QString& amountText)
{
    // Only the first failing check is reported; the default-constructed Check means every check
    // held.
    if (type.isEmpty())
        return {false, QStringLiteral("You must select a payment type."), QStringLiteral("Error")};
    if (!vb::IsDate(dateText))
        return {false, QStringLiteral("The date you have entered is invalid. Please check the value and try again."),
                QStringLiteral("Date")};
    if (!vb::IsNumeric(amountText))
        return {false, QStringLiteral("The amount you have entered is not a valid amount."), QStringLiteral("Error")};
    return {};
}

PaymentRules::Cheque PaymentRules::LastCheque(QSqlDatabase db, const QString& chequeName)
{
    Cheque out;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT ChequeAccount, ChequeBank, ChequeBSB FROM BTransactions "
                                          "WHERE ChequeName = ? ORDER BY [Timestamp] DESC LIMIT 1"),
                           {chequeName});
    // When the name has no cashbook row, found stays false and the three fields stay empty.
    if (!q.next()) return out;
    out.found = true;
    out.account = q.value(0).toString();
    out.bank = q.value(1).toString();
    out.bsb = q.value(2).toString();
    return out;
}
