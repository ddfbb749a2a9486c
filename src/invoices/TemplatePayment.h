#pragma once

#include "invoices/InvoicePayment.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The payment of an ordinary invoice template's lines, without the windows: what the payment
// dialog proposes for either option, and the posting: a parent cashbook row for the whole amount,
// one child row and one allocation per line paid (the allocation naming its child), the lines'
// lower StillDue, and a child on the dialog's account for any excess, each row with its audit
// row, all in one transaction. The same code serves debtor ("D") and creditor ("C") templates.
namespace TemplatePayment {

// One line of the template as the payment reads it, in the grid's order (Date, LineNumber).
struct Line {
    qint64 LineNumber = 0;
    qint64 InvoiceNumber = 0;
    QVariant Date;
    QString Account;
    double StillDue = 0;
    QString TemplateClient;
    QString ReferenceNumber;
};
QList<Line> ReadLines(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber);

// Option 1 (the whole template): the sum of what is still due, on the lines' shared account.
// Option 0 (selected lines): an entry per line with something due, keyed "<LineNumber>:", the
// amount 0. Mixed accounts, none, and option 0 propose the ledger's default payment (creditors)
// or receipt (debtors) account.
InvoicePayment::Proposal ChangeOption(QSqlDatabase db, InvoiceLedger::Ledger ledger, int index, const QList<Line>& lines);

// The payment as the dialog hands it over.
struct Request {
    std::optional<InvoiceLedger::Ledger> ledger; // none: the posting is refused
    qint64 templateNumber = 0;
    QString templateName;     // for the audit rows
    qint64 invoiceNumber = 0; // the template invoice of the grid's current line: the parent's reference
    QString amountText;       // "$1,234.50"
    QString dateText;         // "dd/mm/yyyy"
    QString type;
    QString number;
    QString details;          // "<client name> (<template> template", or "<template> template" without a client
    QString account;          // the parent's account
    int option = 1;           // 1 the whole template, 0 the ticked entries
    QStringList tickedKeys;   // option 0: the keys of the ticked entries, in list order
};

// The parent's details: an open parenthesis after the client's name is closed, for a debtor
// template after ", " and the type and number given; details without one get, for a debtor
// template, the type and number in parentheses. Empty stays empty.
QString DetailsText(const Request& r);
// A child's details: the line's client and, when the line has one, " (ref. <reference>)".
QString LineDetails(const Line& l);

// Posts the payment in one transaction on db. The date is checked first; an amount of 0 writes
// nothing (Nothing). The lines are read again inside the transaction. Any failure rolls
// everything back (Failed, titled "Error #n").
InvoicePayment::Result Post(QSqlDatabase db, const Request& r, const QString& user, const QDateTime& now);

inline constexpr char InvalidDateText[] = "The date you have entered is invalid.";

} // namespace TemplatePayment
