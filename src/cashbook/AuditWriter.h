#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The audit trail (UAudit): the one place that appends an audit row, for every writer of it
// (the cashbook grids and the reversal, the invoice screens and payment postings, the test-record
// generator). Audit rows are only ever appended; every row is written, whatever the audit
// settings of the application settings screen hold.
namespace AuditWriter {

inline constexpr char Added[] = "added";
inline constexpr char Modified[] = "modified";
inline constexpr char Deleted[] = "deleted";
inline constexpr char Reversed[] = "reversed";

struct Entry {
    QString action;          // Added, Modified, Deleted or Reversed
    QVariant account;        // the changed record's account; Null for an invoice itself
    double amount = 0;       // the change of the record's amount this action made
    QString area;            // the kind of record and where it changed, e.g. "transactions (payments)"
    qint64 record = 0;       // the changed record's number
    std::optional<double> newTotal; // the account's total after the change; see Write
    int recordKind = 0;      // 1 for invoices and invoice lines, 0 for cashbook rows
};

// The area of a cashbook grid: "transactions (payments)" or "transactions (receipts)".
QString CashbookArea(bool payment);

// Accounts' totals as audit rows record them (GetAccountTotal to the day given), each read once
// and kept while nothing written moves them: the caller clears them when it writes what does.
class KeptTotals {
public:
    // Gives the entry its account's total, unless it has one or names no account.
    void Fill(QSqlDatabase db, const QDate& day, Entry& entry);
    // Moves the account's kept total by what a row written since adds to it (nothing when its
    // total is not kept): for a writer whose rows all count in the totals it keeps.
    void Move(const QString& account, double amount);
    void Clear() { m_totals.clear(); }

private:
    QHash<QString, double> m_totals;
};

// Appends the entry's row, numbered from the counter "audit", stamped with now as
// "yyyy-MM-dd HH:mm:ss" and the given user (the one logged in), PreviousTotal 0. NewTotal is the
// given one, or else the account's cashbook total from 1 January 1900 to now's day
// (GetAccountTotal); 0 for an entry without an account. Runs in the caller's transaction, or in
// one of its own, on the given connection, where the counter is drawn and the total read. Raises
// DbError.
void Write(QSqlDatabase db, const Entry& entry, const QString& user,
           const QDateTime& now = QDateTime::currentDateTime());

// Appends the entries' rows in their order as Write appends each, their numbers a block of the
// counter "audit", up to ten rows to a statement: for a loop that writes many records (an upload,
// the rows a posting removed). An entry without its NewTotal gets its account's total as Write reads
// it, read once per account for the whole call: the records the entries audit are all written
// before it. Runs in the caller's transaction, or in one of its own.
void WriteAll(QSqlDatabase db, const QList<Entry>& entries, const QString& user,
              const QDateTime& now = QDateTime::currentDateTime());

} // namespace AuditWriter
