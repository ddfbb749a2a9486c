#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// Cheques (BCheques) and cheque batches (BChequeBatches): the one place their rows are read and
// written. A cheque is keyed by its number and keeps the HTML body its report prints; a batch
// collects cheques saved for printing later and is closed once printed. Every value is bound and
// stored as typed; an overwrite and a batch's removal each run in one transaction.
namespace ChequeStore {

inline constexpr char OverwriteText[] =
    "A cheque with this cheque number has already been created. Do you wish to overwrite the old cheque with the new data ?..";
inline constexpr char OverwriteTitle[] = "Overwrite";
inline constexpr char UnavailableText[] =
    "Cheques can only be printed for cheque payment transactions. Make sure you have selected 'Cheque' for your payment type and entered a cheque number.";
inline constexpr char UnavailableTitle[] = "Function unavailable";
inline constexpr char BatchNameText[] = "Enter a descriptive name for this batch :";
inline constexpr char BatchNameTitle[] = "Cheque Batch";
inline constexpr char RemoveBatchText[] =
    "Are you sure you want to permanently delete this batch and all of its associated cheques ?..";
inline constexpr char RemoveBatchTitle[] = "Confirmation";

// The texts of the cheque window's boxes.
struct Fields {
    QString Number;
    QString Date;   // dd/mm/yyyy
    QString Payee;
    QString Amount; // currency text
    QString Body;   // HTML
};

// A stored cheque as the window shows it: the amount as currency text, the date as dd/mm/yyyy.
std::optional<Fields> Find(QSqlDatabase db, qint64 number);

// The fields a new cheque window shows for a payment: the stored cheque of that number when
// there is one, else the payment's own (number, payee, amount text, today, the given body).
Fields ForPayment(QSqlDatabase db, qint64 number, const QString& payee, const QString& amountText,
                  const QString& body, const QDate& today);

// The body of a new cheque: the short form over the four texts, each escaped for HTML.
QString ShortBody(const QString& number, const QString& payee, const QString& date, const QString& amount);

// A client's details for the client form of the body.
struct Client {
    QString Name, Address, Suburb, State, Postcode, Phone, Fax, Email;
};
std::optional<Client> FindClient(QSqlDatabase db, const QString& code);
QString ClientBody(const QString& number, const Client& client, const QString& date, const QString& amount);

// What is wrong with the texts for saving (empty when nothing): a number that is not a whole
// number above 0, a date that is not a date, an amount that is not a number.
QString Check(const Fields& fields);

enum class Outcome { Saved, Declined, Refused };
// Stores the cheque in batch (0: printed at once). A number already stored asks the overwrite
// question first (No: Declined, nothing changes); texts that do not pass Check are refused with
// their message (title "Cheque"). The old cheque is replaced in one transaction, so it stays
// when the new one cannot be written. Raises DbError.
Outcome SaveCheque(QSqlDatabase db, const Fields& fields, qint64 batch);

// The number of a cheque payment, or nothing (after the "Function unavailable" message) when
// the row is not a cheque payment with a whole number above 0 on the payments side.
std::optional<qint64> PaymentChequeNumber(bool paymentsOnShow, const QString& paymentType, const QVariant& paymentNumber);

// The open (unprinted) batches, newest first, with the captions of the cheque window's list:
// "Batch 7 (25/12/2003, Latest)" for the first, "Batch 6 (20/12/2003)" for the others.
struct OpenBatch {
    qint64 Number = 0;
    QString Caption;
};
QList<OpenBatch> OpenBatches(QSqlDatabase db);

// A batch named by the user (the input box, proposing "Batch " and its number), dated now with
// the time of day. The number is drawn first; an empty or cancelled name inserts nothing and
// gives 0.
qint64 NewNamedBatch(QSqlDatabase db, const QDateTime& now);
// An unnamed batch dated today (the batch window's Add new). Returns its number.
qint64 NewBatch(QSqlDatabase db, const QDate& today);
// Deletes the batch and its cheques in one transaction.
void RemoveBatch(QSqlDatabase db, qint64 number);
// Closes the batch: Printed and DatePrinted now.
void MarkPrinted(QSqlDatabase db, qint64 number, const QDateTime& now);

} // namespace ChequeStore
