#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Recordset;

// The client records (BClients) as the client form keeps them: the invoicing term shown in two
// boxes and written back as "NN-L", the name and code filled in when a box is left, the targets
// of the two "Go" buttons, the save when the form closes, the addition of a client by an owner,
// and the delete with the patient row of the medical practitioners' edition. Every step that
// touches patient rows takes the edition as a flag.
namespace ClientRules {

// The columns of BClients the form edits, in the order of its boxes.
extern const QStringList EditedFields;
// The columns of BClientDetails_Patient the form edits.
extern const QStringList PatientFields;

// The term shown: the number value of the term (30 when it is Null), as a plain number.
QString TermDaysShown(const QVariant& term);
// The letter of the "days from" entry to select: the last character of the term in capitals
// ("I" when Null); empty for an empty term.
QString TermLetterShown(const QVariant& term);
// The days box after it was left: its number value, 99 above 99 and 0 below 0.
QString ClampTermDays(const QString& daysText);
// The term written when a term box is left: the days formatted "00", "-", and the letter; a
// letter other than "I" or "M" (none selected) writes "I".
QString TermText(const QString& daysText, const QString& letter);

// What leaving a box fills in: an empty name takes the contact's first and last name when both
// are given; then an empty code takes ClientStore::NewClientNumber of the name.
struct Filled {
    QString name;
    QString code;
};
Filled FillOnLeave(QSqlDatabase db, const QString& name, const QString& code, const QString& first,
                   const QString& last);

// The target of the e-mail "Go": "mailto:" in front unless the text begins with it in any case.
QString MailTarget(const QString& email);
// The target of the web "Go": an address without a scheme gets "http://" in front; an address
// with a scheme other than http or https gives an empty text (nothing may be opened).
QString WebTarget(const QString& web);

// The message of a client code that another client has.
QString CodeInUseMessage(const QString& code);
// The message of a stored client's business name emptied.
inline constexpr char NameNeededMessage[] = "A client's business name cannot be emptied.";

// Writes the edits (field name -> value; an empty text is stored as Null) and LastModified = now
// into the recordset's current row, or into its new row when AddNew is pending, and saves it.
// A stored client's new code is carried to every row that names the client (ChangeCode), in the
// same transaction as the row's other edits. A code another client has raises AppError with
// CodeInUseMessage; an empty name over a stored one, NameNeededMessage; any other refusal raises
// the data file's error. Nothing is saved then, and a pending new row stays pending.
void Save(Recordset& clients, const QVariantMap& edits, const QDateTime& now);

// One column that names a client by its code, and the records it belongs to in words.
struct Place {
    QString table;
    const char* column;
    const char* words;
};
// Every column that names a client (the patient row aside, which is the client's own). The
// business settings in PayerSettings name clients too.
extern const QList<Place> Places;
// The business settings (USettings) that name a client by its code: the clients the medical
// edition's bulk-bill invoices are made out to. The bill posting reads them trimmed and finds the
// client's invoices without regard to case, so a setting names a client when its trimmed value
// compares equal to the code as the client codes compare.
extern const QStringList PayerSettings;
// The records of PayerSettings in words.
inline constexpr char PayerSettingsWords[] = "the business settings";

// Gives the client oldCode the code newCode across the data file: every row of Places that names
// it, every setting of PayerSettings that names it (written as the new code), its patient row
// (moved, never copied: a patient row of no client under the new code is the leftover of another
// and goes), and the client's own row. One transaction, joining the caller's; inside it the client
// must still have oldCode (AppError otherwise: another user changed or deleted it) and no other
// client newCode (AppError with CodeInUseMessage). Codes compare without regard to case, as the
// table's key does; a change of case alone is written too. Raises DbError.
void ChangeCode(QSqlDatabase db, const QString& oldCode, const QString& newCode);

// Adds a client with its name and code (and the lender flag) and saves it at once; the recordset
// then stands on it. Raises as Save does.
void Add(Recordset& clients, const QString& name, const QString& code, bool lender, const QDateTime& now);

// Medical edition: the patient row of the client, added with only Client set when there is none.
// Returns true when a row was added. Does nothing outside the edition or for an empty code.
bool EnsurePatientRow(QSqlDatabase db, const QString& code, bool medical);
// The patient fields of the client (empty when there is no row or outside the edition).
QVariantMap PatientDetails(QSqlDatabase db, const QString& code, bool medical);
// Writes the patient fields of the client. Does nothing outside the edition.
void SavePatientDetails(QSqlDatabase db, const QString& code, const QVariantMap& fields, bool medical);

// The code of the first client (in the table's order) whose name contains the text, ignoring
// case; empty when there is none.
QString FirstNameContaining(QSqlDatabase db, const QString& text);

// The records that refer to the client, in words ("invoices", "purchase orders" ..., then
// PayerSettingsWords), each once; empty when none does. The places of one kind of record (the
// kinds of both ledgers) are asked together, each kind once.
QStringList ReferencedBy(QSqlDatabase db, const QString& code);

// The delete of the form's "&Delete": the delete right, the records that refer to the client and
// the business settings that name it (a refusal says which records, and which payer client the
// settings name it as: "... because the business settings name it as the Medicare client."), the
// question, then the client and (medical edition) its patient row in one transaction, inside which
// both are asked again (another user may have used the client meanwhile).
enum class DeleteOutcome { Deleted, NotAllowed, InUse, NotConfirmed, Failed };
DeleteOutcome Delete(QSqlDatabase db, const QString& code, bool medical, const QString& title);

inline constexpr char DeleteQuestion[] = "Are you sure you want to permanently delete this client ?..";

} // namespace ClientRules
