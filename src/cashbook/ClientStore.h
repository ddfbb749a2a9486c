#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The writes of the client list (BClients), the one place every subsystem adds, changes and
// removes clients through, and the number a new client is given. The column names are the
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

} // namespace ClientStore
