#pragma once

#include "cashbook/AuditWriter.h"
#include "platform/Db.h"
#include "platform/Savepoint.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One cashbook row (BTransactions) as a posting writes it. Every field starts as the data file's
// default; a null text is stored as Null, an empty one as empty text, an invalid date as Null.
struct CashbookRow {
    qint64 Number = 0;        // 0: the posting numbers the row from the counter "Transaction"
    qint64 ParentNumber = 0;  // a child of a posted parent takes the parent's number
    QDate Date;
    QDateTime SortDate;       // invalid: the row's Date; a time of 00:00:00 is stored as the day
    QString PaymentType;
    QString PaymentNumber;
    QString Details;
    QString Account;
    double Amount = 0;
    int AmountMultiplier = 1;
    bool Payment = false;
    bool HasChildren = false;
    QString ReferenceCode;
    qint64 ReferenceNumber = 0;
    bool Reconciled = false;
    QDate ReconciledDate;
    bool Accrued = false;
    QDate AccruedFrom;
    QDate AccruedTo;
    double AccruedDaily = 0;
    bool Depreciation = false;
    qint64 DepreciationNumber = 0;
    double ExtraTax = 0;
    bool Automatic = false;
    QString ChequeBank;
    QString ChequeName;
    QString ChequeBSB;
    QString ChequeAccount;
    QDateTime Timestamp;
    bool CashDraw = false;
    bool BankedCashDraw = false;
    QDate BankedDate;
};

// What an amendment changes in a posted row: a field left empty keeps its value.
struct CashbookChange {
    std::optional<qint64> ParentNumber{};
    std::optional<double> Amount{};
    std::optional<int> AmountMultiplier{};
    std::optional<bool> Payment{};
    std::optional<bool> HasChildren{};
    std::optional<QString> ReferenceCode{};   // a null text stores Null
    std::optional<qint64> ReferenceNumber{};
    std::optional<QDate> BankedDate{};        // an invalid date stores Null
    std::optional<bool> BankedCashDraw{};
};

// The one way to post to the cashbook. A posting writes its rows and their audit rows on the
// given connection in one transaction: its own when the connection has none, otherwise a
// savepoint inside the caller's, so a failure undoes the posting's own work and the caller decides
// about the rest. Rows are numbered from the counter "Transaction" (Counters::Next) on that
// connection, in the order they are added. Nothing is kept unless Commit() succeeded.
// A caller that already keeps the posting in a savepoint of its own (and rolls back to it when the
// posting raises) passes Savepoints::Callers, and the posting opens no second one.
class CashbookPosting {
public:
    enum class Savepoints { Own, Callers };
    CashbookPosting(QSqlDatabase db, const QString& user, const QDateTime& now = QDateTime::currentDateTime(),
                    Savepoints savepoints = Savepoints::Own);
    CashbookPosting(const CashbookPosting&) = delete;
    CashbookPosting& operator=(const CashbookPosting&) = delete;

    // A row with the audit row to write after it, if any. An audit entry's record 0 stands for the
    // row's own number.
    struct Line {
        CashbookRow row;
        std::optional<AuditWriter::Entry> audit;
    };

    // Writes the row (numbered when its Number is 0) and then its audit row; answers its number.
    // Raises DbError (a text longer than its column allows included).
    qint64 Add(const CashbookRow& row, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Amends the posted row numbered `number` and writes its audit row: the given entry (record 0
    // standing for the row), or else "modified" with the row's account, the change of its Amount
    // and the area of its grid. Answers false, writing nothing, when no row has that number.
    bool Amend(qint64 number, const CashbookChange& change, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Removes the row numbered `number` and every row beneath it, at any depth, each with its audit
    // row ("deleted", the row's account, minus its Amount, the area of its grid; the given entry for
    // the row itself when there is one). Invoice payment records and loan lines are not touched.
    // Answers how many rows went (0 when there was no such row).
    int Remove(qint64 number, const std::optional<AuditWriter::Entry>& audit = std::nullopt);
    // Removes each of the rows with the rows beneath it, as Remove does, all before their audit
    // rows; answers how many rows went.
    int Remove(const QList<qint64>& numbers);
    // Removes, each with its audit row, the lines whose parent row is gone among the parent numbers
    // the cashbook's triggers noted (BParentChecks); answers how many went. Only one level goes
    // per call: a line of a line removed here stays until the next.
    int RemoveOrphanLines();
    // The statement RemoveOrphanLines deletes with (no values).
    static QString OrphanLinesRemoval();
    // Appends an audit row stamped with the posting's user and time.
    void Audit(const AuditWriter::Entry& entry);
    // Appends the entries' audit rows together (AuditWriter::WriteAll), once their records are all
    // written.
    void Audit(const QList<AuditWriter::Entry>& entries);
    // Keeps the writes (raises DbError when the database refuses them).
    void Commit();

    QSqlDatabase db() const { return m_db; }
    const QDateTime& now() const { return m_now; }

    // The one call: writes parent, then each child beneath it (ParentNumber set to the parent's
    // number), each followed by its audit row, and commits; answers the numbers written, the
    // parent's first. A failure anywhere writes nothing of it and raises.
    static QList<qint64> Post(QSqlDatabase db, const QString& user, const Line& parent, const QList<Line>& children = {},
                              const QDateTime& now = QDateTime::currentDateTime());

private:
    QSqlDatabase m_db;
    QString m_user;
    QDateTime m_now;
    Transaction m_tx;                 // declared before the savepoint: undone after it
    std::optional<Savepoint> m_inner; // when the caller's transaction is already open
    // Per account, its total as the audit rows report it, while the posting has written nothing
    // that moves an account's total since it was read (amendments of other fields leave it).
    AuditWriter::KeptTotals m_totals;
};
