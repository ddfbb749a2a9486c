#pragma once

#include "base/AppError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

struct sqlite3;

// The data access layer: every statement is prepared and its values bound, every failure is
// raised as a DbError carrying the database's number and description.

class DbError : public AppError {
public:
    DbError(int number, const QString& description) : AppError(description, number) {}
};

// The data file held by another user's save for longer than the busy timeout. Every failure the
// database reports as busy is raised as this, with the program's own text.
class BusyError : public DbError {
public:
    BusyError();
    static constexpr char Text[] = "The data file is busy: another user is saving. Please try again in a moment.";
    static constexpr char Title[] = "Busy";
};

namespace Db {

// The database's own numbers of the failures the program tells apart (primary result codes).
namespace Error {
inline constexpr int Busy = 5;          // another connection holds what was asked for
inline constexpr int Locked = 6;
inline constexpr int ReadOnly = 8;      // the file cannot be written
inline constexpr int CannotOpen = 14;   // the file, or its log beside it, cannot be opened
inline constexpr int NotADatabase = 26;
// The primary code of a number that may carry extended bits.
inline int primary(int number) { return number & 0xFF; }
} // namespace Error

// Opens (or creates) an SQLite file under the given connection name with the program's
// settings: a busy timeout, a page cache large enough for a big cashbook's indexes and the SQL
// functions the program registers. Nothing is written to the file. Raises DbError when the file
// cannot be opened.
QSqlDatabase open(const QString& connectionName, const QString& path, bool readOnly = false);

// The SQLite handle of an open connection; null when the connection is not open.
sqlite3* handleOf(const QSqlDatabase& db);

// Switches a data file to the write-ahead log, so readers and one writer work side by side.
void enableWal(QSqlDatabase db);

// Registers the program's SQL functions on an open connection: val(text), the leading-number
// conversion of the data file's stored queries, casefold(text), TextFold::Fold, and
// casefold_contains(text, word), TextFold::Contains.
void registerFunctions(QSqlDatabase& db);

// Runs one statement with its values bound in order ("?" placeholders) and returns the active
// query (rows ready to read). Raises DbError.
QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {});

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& values = {});

// Runs a script of statements separated by ";" at the end of a line ("--" comments allowed).
void runScript(QSqlDatabase db, const QString& script);

// True when the connection has an open transaction.
bool inTransaction(QSqlDatabase db);

// The length declared for a text column in the data file's definition ("TEXT(50)"), 0 when it
// declares none. Read once per file and table.
int declaredLength(QSqlDatabase db, const QString& table, const QString& column);
// Why the text cannot be stored in the column (longer than its declared length, naming the
// field), or "" when it can. checkLength raises DbError with that text. Every writer of a text
// the user typed checks it so, as the recordset does.
QString lengthProblem(QSqlDatabase db, const QString& table, const QString& column, const QString& text,
                      const QString& field = QString());
void checkLength(QSqlDatabase db, const QString& table, const QString& column, const QString& text,
                 const QString& field = QString());
inline constexpr int TooLong = 3163;
QString tooLongText(const QString& field, int length);

// The title a failure is shown under: "Busy" for a busy data file, otherwise the one given.
QString FailureTitle(const std::exception& e, const QString& usual);

// Makes the database of `into` a copy of the database of `from`, page by page, in one
// transaction of `into` (nothing changes when it fails). Raises DbError.
void copyDatabase(QSqlDatabase from, QSqlDatabase into);

// True when a table (or view) of that name exists.
bool tableExists(QSqlDatabase db, const QString& name);

// A name the program puts into SQL text itself (a table or column chosen by the program)
// must be a plain identifier; anything else raises DbError.
QString identifier(const QString& name);

// For text placed between single (double) quotes in SQL: quotes doubled. Applying it to a text
// already quoted this way changes nothing. Only for a filter text that cannot take parameters
// (a recordset's Filter or FindFirst); statements bind their values.
QString SqlQuote(const QString& text);
QString SqlQuoteDouble(const QString& text);

} // namespace Db

// How long a connection waits for another user's save. Every connection the program opens
// (Db::open) waits as the services say (Services::waits): it looks again and again for the file
// until it is free or the time is up. While a NoWait lives, its connection does not wait: a statement
// that finds the file locked fails at once with BusyError, for work that is better left than waited
// for (a read-ahead, storing what a connection keeps). On every way out, an exception included, the
// connection waits again as it did when it was opened; nested, only the outermost puts the wait back.
// This is the one place that changes a connection's wait: nothing else sets SQLite's busy timeout
// or busy handler on a connection the program goes on using, since either one removes the other.
class NoWait {
public:
    explicit NoWait(QSqlDatabase db);
    ~NoWait();
    NoWait(const NoWait&) = delete;
    NoWait& operator=(const NoWait&) = delete;

private:
    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
};

// While it lives, the connection's commits do not wait for the disk: under the write-ahead log,
// synchronous NORMAL, so other connections see a commit at once and a power cut can take back only
// the latest commits, never damage the file. The connection's own setting comes back when it ends.
// Opened inside a transaction, or without the write-ahead log, it changes nothing.
class RelaxedSync {
public:
    explicit RelaxedSync(QSqlDatabase db);
    ~RelaxedSync();
    RelaxedSync(const RelaxedSync&) = delete;
    RelaxedSync& operator=(const RelaxedSync&) = delete;

    // Brings the connection's own setting back now and waits for the disk to hold what was
    // committed meanwhile (a checkpoint of the log, which syncs it first). Outside a transaction.
    void durable();

private:
    void restore();
    QSqlDatabase m_db;
    int m_level = 0; // the connection's own setting, when it was relaxed
};

// Runs a group of writes as one: the transaction rolls back unless commit() succeeded.
// A guard opened while the connection is already inside a transaction joins it and leaves the
// decision to the outer guard.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();   // raises DbError when the commit fails (the transaction is then rolled back)
    void rollback();
    bool isOuter() const { return m_outer; }

private:
    QSqlDatabase m_db;
    bool m_outer = false;
    bool m_done = false;
};
