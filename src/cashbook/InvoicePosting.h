#pragma once

#include "cashbook/AuditWriter.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Savepoint.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

// An invoice header (DInvoices or CInvoices) as a posting writes it.
struct InvoiceHeaderRow {
    qint64 Number = 0;       // 0: the posting numbers it from the ledger's invoice counter
    QDate Date{};
    QDateTime Time{};        // valid: stored in place of Date, with its time (midnight written out too)
    QString Client{};
    QString ReferenceNumber{}; // the supplier's number of a creditor invoice; a null text is not stored
    qint64 TemplateNumber = 0; // not 0: the client's invoice of that template, which holds its lines
};

// An invoice line (DInvoiceLines or CInvoiceLines) as a posting writes it.
struct InvoiceLineRow {
    qint64 LineNumber = 0;   // 0: the posting numbers it from the ledger's line counter
    QDate Date{};
    QDate SortDate{};          // invalid: the line's Date
    qint64 SortedWith = 0;     // not 0: in place of SortDate, that line's SortDate as it is stored (its time kept)
    bool Unsorted = false;     // no SortDate stored: the line sorts by its number, ahead of dated lines
    QString Description{};
    QString Account{};
    double Price = 0;
    double TotalDue = 0;
    double StillDue = 0;
    std::optional<double> Tax{}; // the tax rate; left empty, neither the rate nor TaxAmount is stored
    double TaxAmount = 0;
    QString ReferenceNumber{}; // a null text is not stored
    // Stored only when given (otherwise the table's defaults stand):
    std::optional<double> Quantity{};
    bool Payed = false;
    bool Credit = false;           // a credit line ...
    qint64 CreditedLineNumber = 0; // ... of this line
    std::optional<double> ExtraTax{};
    qint64 TemplateNumber = 0; // not 0: a line of that template ...
    QString TemplateClient{};  // ... for this client (a null text is not stored)
};

// The one way to write invoice headers and lines outside the invoice screens. Like the cashbook
// posting it works on the given connection in a transaction of its own, or in a savepoint of the
// caller's, so a failure undoes only its own rows, audit rows and numbers. Headers and lines are
// numbered from the ledger's counters (Counters::Next). Nothing is kept unless Commit() succeeded.
class InvoicePosting {
public:
    using Ledger = InvoiceLedger::Ledger;
    InvoicePosting(QSqlDatabase db, Ledger ledger, const QString& user,
                   const QDateTime& now = QDateTime::currentDateTime());
    InvoicePosting(const InvoicePosting&) = delete;
    InvoicePosting& operator=(const InvoicePosting&) = delete;

    // The GST rate the account's tax code gives (a fraction; 0 for an account without a known code).
    // Raises DbError.
    static double AccountTaxRate(QSqlDatabase db, const QString& account);

    // The next number of the ledger's invoice counter, taken inside the posting.
    qint64 NextInvoiceNumber();
    // Writes the header (numbered when its Number is 0), then its audit row if given (record 0
    // standing for the invoice); answers its number. Raises DbError.
    qint64 AddInvoice(const InvoiceHeaderRow& header, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Writes a line of the invoice (numbered when its LineNumber is 0), then its audit row if given
    // (record 0 standing for the line); answers its number. Raises DbError.
    qint64 AddLine(qint64 invoice, const InvoiceLineRow& line, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Takes amount off what the line still owes (nothing owed counting as 0), to the cent, then writes the audit
    // row if given (record 0 standing for the line); answers what the line owes now. Raises DbError.
    double ReduceStillDue(qint64 line, double amount, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Allocates amount of the cashbook row transaction to a line of the invoice (the freight's
    // line number, InvoiceFreight::LineNumber, for its freight) and takes it off what the line
    // still owes, to the cent; a negative amount (a refund of the line) adds to what it owes.
    // Raises DbError.
    void Allocate(qint64 line, qint64 invoice, qint64 transaction, double amount);
    // Gives back what the cashbook rows paid, as they are removed: each line they paid owes again
    // what they allocated to it, to the cent, and their allocations go. Raises DbError.
    void GiveBack(const QList<qint64>& transactions);
    // Gives back what the reversed row paid: each line it paid owes again what it allocated to it,
    // to the cent, and the reversing row is allocated minus that on the same lines, so the payment
    // counts on its own date and its reversal on the reversal's (what a line owed at a date
    // before the reversal stays as it was). Raises DbError.
    void GiveBackReversed(qint64 reversed, qint64 reversing);
    // Removes the invoice's lines and then the invoice, then writes the audit row if given.
    void RemoveInvoice(qint64 invoice, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Removes the lines of the ledger that meet the condition, then writes the audit row if given.
    // The condition is the caller's own SQL text with a ? for each of the values, which are bound
    // (never pasted). Raises DbError.
    void RemoveLines(const QString& condition, const QVariantList& values,
                     const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Gives every line of the template the description. Raises DbError.
    void RenameTemplateLines(qint64 templateNumber, const QString& description);
    // Removes the template's lines and the clients' invoices that hold them, then writes the audit
    // row if given. Raises DbError.
    void RemoveTemplateInvoices(qint64 templateNumber, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Keeps the writes (raises DbError when the database refuses them).
    void Commit();

private:
    QString table(InvoiceLedger::Table which) const;
    void audit(const std::optional<AuditWriter::Entry>& entry, qint64 record);

    QSqlDatabase m_db;
    Ledger m_ledger;
    QString m_user;
    QDateTime m_now;
    Transaction m_tx;                 // declared before the savepoint: undone after it
    std::optional<Savepoint> m_inner; // when the caller's transaction is already open
};
