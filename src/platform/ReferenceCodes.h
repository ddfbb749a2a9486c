#pragma once

#include "platform/InvoiceLedger.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <initializer_list>

// The reference codes of cashbook rows (BTransactions.ReferenceCode) and what they mark;
// ReferenceNumber says which record the code points to. Every part of the program that writes or
// reads a code names it here, the statements of the totals run below the cashbook included.
namespace ReferenceCode {

inline constexpr char DebtorPayment[] = "DINV";        // parent of a debtor invoice payment (invoice number)
inline constexpr char CreditorPayment[] = "CINV";      // parent of a creditor invoice payment (invoice number)
inline constexpr char DebtorPaidLine[] = "DINVLINE";   // one paid debtor invoice line (line number)
inline constexpr char CreditorPaidLine[] = "CINVLINE"; // one paid creditor invoice line (line number)
inline constexpr char InvoiceCredit[] = "CINVREV";     // credit given on an invoice line (line number)
inline constexpr char Reversal[] = "REV";              // reversal of a cashbook row (its number)
inline constexpr char Withholding[] = "PAYG";          // withholding line of a wages line (its number)
inline constexpr char Superannuation[] = "SUPER";      // superannuation line of a wages line (its number)
inline constexpr char LoanDrawdown[] = "LOAN";         // loan drawdown (loan number)
inline constexpr char LoanRepayment[] = "LOANPMT";     // loan repayment and its two lines (loan number)
inline constexpr char CashDrawBanking[] = "BANK";      // a day's banked cash-drawer receipts (sheet number)

// What every ledger's credit code holds: a row whose code holds it is read-only.
inline constexpr char InvoiceCreditMark[] = "INVREV";

// A ledger's invoice payment codes: its parent and its paid lines.
inline QString PaymentOf(InvoiceLedger::Ledger ledger)
{
    return QLatin1String(ledger == InvoiceLedger::Ledger::Creditors ? CreditorPayment : DebtorPayment);
}
inline QString PaidLineOf(InvoiceLedger::Ledger ledger)
{
    return QLatin1String(ledger == InvoiceLedger::Ledger::Creditors ? CreditorPaidLine : DebtorPaidLine);
}

// Codes as SQL text literals ("'DINV'", "'DINV', 'CINV'") for a statement's text, where the
// statement must hold the codes themselves: a partial index whose condition names a code is used
// only for a statement whose text names it too. Only these constants go in, never typed text.
inline QString Sql(std::initializer_list<const char*> codes)
{
    QStringList quoted;
    for (const char* code : codes) quoted << QLatin1Char('\'') + QLatin1String(code) + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// The codes of an invoice payment's rows (its parent and its paid lines, in both ledgers), as
// SQL text literals.
inline QString InvoicePaymentSql() { return Sql({DebtorPayment, CreditorPayment, DebtorPaidLine, CreditorPaidLine}); }

} // namespace ReferenceCode
