#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The look-ups of the appointment grid: the clients a typed name may mean, the check that a
// name is a client's, and the bill of an appointment (a slot and a practitioner's column).
// Typed text is always bound, and words are matched literally (a "%" or "_" is no wildcard).
namespace AppointmentRules {

// The completion of a typed name: the client names, suppliers excluded (for AutoComplete).
inline constexpr char CompletionSource[] = "SELECT DISTINCT [Name] FROM BClients";
inline constexpr char CompletionWhere[] = "COALESCE(Supplier, 0) = 0";
// Every client name, suppliers included (the picker's list behind a cell's button).
inline constexpr char NamesList[] = "select distinct [Name] from BClients order by [Name];";

struct Patient {
    QString Name;
    QString Address;
    QString Suburb;
    // "Name (Address, Suburb)", as the matching list shows a client.
    QString ListText() const;
};

// The clients matching every word of typed (split at blanks): each word begins the contact's
// first or last name, the client's name or a later word of it. Suppliers included, by name.
// Empty when nothing was typed. Raises DbError.
QList<Patient> MatchingPatients(QSqlDatabase db, const QString& typed);

// The name of a list entry made by ListText.
QString NameOfListText(const QString& text);

// True when a client has exactly that name (case ignored). Raises DbError.
bool IsClientName(QSqlDatabase db, const QString& name);

// The bill of the appointment at a slot (its LineNumber) with the practitioner of that
// BoundColumn; 0 when it has none. Raises DbError.
qint64 BillOf(QSqlDatabase db, qint64 lineNumber, int boundColumn);

// Deletes the bills of the appointment with their lines and the day's bulk-bill invoice lines
// posted from them, in one transaction (joining the caller's). The patient's invoice stays as it
// is. Refused (false, nothing written) when one of those bulk-bill lines has a payment
// allocated (BillDeletable). Raises DbError.
bool DeleteBill(QSqlDatabase db, qint64 lineNumber, int boundColumn);
bool BillDeletable(QSqlDatabase db, qint64 lineNumber, int boundColumn);

inline constexpr char NotAClientTitle[] = "Question";
inline constexpr char NotAClientQuestion[] =
    "The name you have entered does not appear in the database. Do you wish to add it ?..";
inline constexpr char BilledTitle[] = "Confirm delete";
QString BilledQuestion();

} // namespace AppointmentRules
