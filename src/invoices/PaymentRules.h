#pragma once

#include "platform/InvoiceLedger.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The payment dialog's rules, without its window: which of the two options is chosen and what
// PaymentOption then reads, the amount kept in step with the ticked lines, the payment number
// and label for a payment type, the checks of "Con&firm", and the cheque particulars last used
// for a payee.
class PaymentRules {
public:
    // The two options: 0 "... selected line(s) only", 1 "... whole invoice"; -1 none chosen.
    int chosen() const { return m_chosen; }
    // 1 unless "... selected line(s) only" is chosen, then 0.
    int PaymentOption() const { return m_chosen == 0 ? 0 : 1; }
    // Chooses an option (a non-zero value the whole invoice); true when it was not chosen before,
    // so the dialog lays itself out and raises ChangeOption.
    bool choose(int option);
    // Neither option chosen (the reset).
    void clear() { m_chosen = -1; }

    // The amount after a line was ticked (added) or unticked (taken off), in the currency format.
    static QString Tick(const QString& amountText, const QString& stillDueText, bool ticked);
    // The amount box after it was left: empty gives 0; shown in the currency format.
    static QString LeaveAmount(const QString& amountText);

    // The payment type "Cheque" (exactly) enables the cheque fields and relabels the number.
    static bool IsChequeType(const QString& type);
    static QString NumberLabel(const QString& type);
    // A creditor payment by cheque (type in any case) proposes the next cheque number; every
    // other choice empties the number. nextCheque is asked only when it is needed.
    static QString PaymentNumberFor(std::optional<InvoiceLedger::Ledger> ledger, const QString& type, qint64 (*nextCheque)());

    // The checks of "Con&firm", in order: a payment type, a day-first date, an amount. A refusal
    // gives its message and title; ok when all hold.
    struct Check {
        bool ok = true;
        QString text;
        QString title;
    };
    static Check Confirm(const QString& type, const QString& dateText, const QString& amountText);

    // The cheque particulars of the latest cashbook row (by Timestamp) of a cheque name; found is
    // false when there is none. A Null gives an empty text.
    struct Cheque {
        bool found = false;
        QString account;
        QString bank;
        QString bsb;
    };
    static Cheque LastCheque(QSqlDatabase db, const QString& chequeName);

private:
    int m_chosen = -1;
};
