#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Recordset;

// The writes of the client list (BClients), the one place every subsystem adds, changes and
// removes clients through, the number a new client is given, and the look-ups of the client box. The column names are the
// program's own (checked as plain names); every value is bound. Raises DbError.
namespace ClientStore {

// A client number not yet used: the name without blanks, its first six characters in capitals,
// followed by 1, 2, 3 ... while that code is taken. Writes nothing.
QString NewClientNumber(QSqlDatabase db, const QString& name);

// Adds a client of the given columns ("Number" among them); a number already taken raises DbError.
void Add(QSqlDatabase db, const QVariantMap& columns);
// Sets the given columns of the client; false when there is no such client.
bool Update(QSqlDatabase db, const QString& number, const QVariantMap& columns);
// Removes the client; false when there is no such client.
bool Remove(QSqlDatabase db, const QString& number);

// The code of the first client (in the table's order) of that name, the name compared without
// regard to case; empty when no client has it.
QString FirstNamed(QSqlDatabase db, const QString& name);
// The name of the client of that code; invalid when there is no such client.
QVariant NameOf(QSqlDatabase db, const QString& number);
// The message of a client code no client has any more, where it was read a moment before.
QString NotFoundMessage(const QString& number);
// A record about to be written names the client code where it stored `stored` (as the window read
// it): a code taken on the window since (the code of a name typed or chosen) must still be a
// client's, as another user may have changed the client's code or deleted the client meanwhile.
// True when it is; no code and the stored one are written as they are.
bool StillNamed(QSqlDatabase db, const QString& code, const QString& stored);
// StillNamed, run inside the transaction that writes the record: DbError (NotFoundMessage) when
// no client has the code.
void CheckStillNamed(QSqlDatabase db, const QString& code, const QString& stored);
// StillNamed and CheckStillNamed for the row a grid is about to write (in the transaction of the
// row's connection): the code in the row's field, the stored one what the row was read with (none
// for a new row).
bool StillNamed(const Recordset& row, const QString& field);
void CheckStillNamed(const Recordset& row, const QString& field);

// Which clients a list of client names offers.
enum class Listed {
    All,     // every client
    Lenders, // the lenders; every client while no client is marked as one
};
// The names of the clients listed, sorted.
QStringList Names(QSqlDatabase db, Listed listed = Listed::All);

} // namespace ClientStore
