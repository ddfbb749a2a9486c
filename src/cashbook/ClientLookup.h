#pragma once

#include <QSqlDatabase>
#include <QString>

// The client behind a payee typed in the cashbook: the first client whose name holds the payee,
// or a new client under that name (through ClientStore).
namespace ClientLookup {

// The code of the first client (in the table's order) whose Name contains the payee, compared
// without regard to case (the payee is matched literally: quotes, "%" and "_" included); when
// none does, a client is added with ClientStore::NewClientNumber of the payee as Number and the payee as
// Name. An empty payee gives an empty code and adds nothing. Raises DbError.
QString FindOrAdd(QSqlDatabase db, const QString& payee);

// The code of the first client (in the order they were added) whose name contains text, without
// regard to letter case; empty when none does. The text is matched literally ("%" and "_" too).
QString FirstNameContaining(QSqlDatabase db, const QString& text);

// The code of the first client (in the order they were added) named name, without regard to
// letter case; empty when none is.
QString FirstNamed(QSqlDatabase db, const QString& name);

} // namespace ClientLookup
