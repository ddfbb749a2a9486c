#pragma once

#include "platform/InvoiceLedger.h"

#include "invoices/InvoiceLineRules.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

// The rules of the template screen's line grid without the grid: the values of a new line, the
// arithmetic of its amounts (the invoice lines' own, which keeps the part already paid), and the
// checks of a line before it is written, which give a new line its number and file every line
// under its client's template invoice, making that invoice when the client has none yet.
namespace TemplateLineRules {

// The grid's ten columns.
enum Column { DateCol = 0, RefCol = 1, ClientCol = 2, AccountCol = 3, QtyCol = 4, PriceCol = 5, RateCol = 6,
              TaxAmountCol = 7, TotalCol = 8, StillDueCol = 9, ColumnCount = 10 };

// The cells of a new line, by column: now (with its time), no reference, the template's default
// client and account, quantity 1, price 0, the sales tax rate and no amounts.
QVariantList NewLine(const QString& defaultClient, const QString& defaultAccount, const QVariant& salesTaxRate,
                     const QDateTime& now);

// The line after an edit of a column of this grid (its new value already in the figures): Qty,
// Price and GST Rate work out the total keeping what was paid; a typed Total works the price back
// (refused where it cannot: see InvoiceLineRules::TotalAccepted). Other columns: nullopt.
std::optional<InvoiceLineRules::Figures> Recalculate(int column, const InvoiceLineRules::Figures& line);

// True when a client of that code exists.
bool ClientExists(QSqlDatabase db, const QString& code);

// A line about to be written, as the check reads and completes it.
struct Line {
    qint64 LineNumber = 0;
    qint64 InvoiceNumber = 0;
    qint64 TemplateNumber = 0;
    QString Description;
    QVariant Date;
    QString TemplateClient;
    QString Account;
    double Tax = 0; // the GST rate, a fraction of one
};

// The checks of a line before it is written, in the line table's column order, each message
// followed by CR LF; empty when the line may be written. A new line (no LineNumber) takes its
// number from the ledger's line counter, the template's number and name. With a client, the
// line's InvoiceNumber is the client's template invoice, made (dated now) when the template has
// none for that client. "You must select a client." stands once. A GST rate the account does not
// carry is refused as on an invoice's line (InvoiceLineRules::RateRefusal).
QString Check(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber, const QString& templateName, Line& line,
              const QDateTime& now);

// The client's template invoice of the template: found, or made when make is true (0 otherwise).
qint64 TemplateInvoice(QSqlDatabase db, InvoiceLedger::Ledger ledger, qint64 templateNumber, const QString& client, bool make,
                       const QDateTime& now);

inline constexpr char SelectClientText[] = "You must select a client.";
inline constexpr char InvalidDateText[] = "The date you have entered is invalid.";
inline constexpr char UnknownClientText[] =
    "The name you have entered does not appear in the database. Do you wish to add it ?..";

} // namespace TemplateLineRules
