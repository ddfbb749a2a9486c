#include "ledger/TotalsReadAhead.h"

#include "ledger/AccountTotals.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <sqlite3.h>

namespace {

// The parts of a turn: each takes a few tens of milliseconds at most on a large file (a million
// cashbook rows), so that the menu answers a click or a key without a wait the user notices.
constexpr int kCashbookDays = 7;  // the ordinary rows of a week
constexpr int kInvoiceMonths = 1; // the unpaid invoice lines of a month
// A part that takes longer (the first, which reads the upper pages of every account's rows, on a
// slow minute any) is cut off at the turn's budget and taken again at the next turn: the pages it
// read stay in the connection's cache, so it goes further each time. After kCutOffs turns cut
// off in a row it is read whole, so that a part slow for want of processor time ends too.
qint64 turnMs = 35;
constexpr int kCutOffs = 3;

struct ReadAhead {
    QString connection, user;
    QDate first, last;
    int options = 0;
    QDate next;           // the first day of the cashbook still to read
    bool accruals = true; // the year's accrued rows, in a turn of their own
    QDate nextLines;      // the first day of the invoice lines still to read
    int cutOffs = 0;      // the turns in a row that the part at hand was cut off
};

// While it lives, a statement of the connection still at work past the turn's budget is
// interrupted (it fails as at any error, and leaves no transaction open); spent() tells such a
// failure from another. Nothing is limited when it is not to limit.
class TurnBudget {
public:
    TurnBudget(sqlite3* handle, bool limit) : m_handle(limit ? handle : nullptr)
    {
        m_timer.start();
        if (m_handle) sqlite3_progress_handler(m_handle, 1000, &TurnBudget::over, this);
    }
    ~TurnBudget()
    {
        if (m_handle) sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    TurnBudget(const TurnBudget&) = delete;
    TurnBudget& operator=(const TurnBudget&) = delete;
    bool spent() const { return m_spent; }

private:
    static int over(void* budget)
    {
        auto* b = static_cast<TurnBudget*>(budget);
        b->m_spent = b->m_spent || b->m_timer.elapsed() >= turnMs;
        return b->m_spent ? 1 : 0;
    }
    sqlite3* m_handle;
    QElapsedTimer m_timer;
    bool m_spent = false;
};

// The read-ahead under way; a turn of one that was replaced or stopped does nothing.
std::shared_ptr<ReadAhead> current;

void later(const std::weak_ptr<ReadAhead>& ahead);

void turn(const std::weak_ptr<ReadAhead>& ahead)
{
    const std::shared_ptr<ReadAhead> a = ahead.lock();
    if (!a || a != current) return;
    const QSqlDatabase db = QSqlDatabase::database(a->connection, false);
    if (!db.isValid() || !db.isOpen() || Db::inTransaction(db)) {
        current.reset();
        return;
    }
    if (a->next > a->last && !a->accruals && a->nextLines > a->last) {
        // The year's last day: what a run of it reads, the turns before read already. A run cut
        // off is rolled back as any is, and taken again.
        bool cutOff = false;
        {
            const TurnBudget budget(Db::handleOf(db), a->cutOffs < kCutOffs);
            cutOff = !TryAccountTotals(db, a->user, a->last, a->options) && budget.spent();
        }
        if (!cutOff) {
            current.reset();
            return;
        }
        ++a->cutOffs;
        later(ahead);
        return;
    }
    try {
        const TurnBudget budget(Db::handleOf(db), a->cutOffs < kCutOffs);
        try {
            if (a->next <= a->last) {
                const QDate end = std::min(a->next.addDays(kCashbookDays - 1), a->last);
                ReadAheadAccountTotals(db, a->user, a->next, end, a->options, ReadAheadPart::OrdinaryRows);
                a->next = end.addDays(1);
            } else if (a->accruals) {
                ReadAheadAccountTotals(db, a->user, a->first, a->last, a->options, ReadAheadPart::AccruedRows);
                a->accruals = false;
            } else {
                const QDate end = std::min(a->nextLines.addMonths(kInvoiceMonths).addDays(-1), a->last);
                ReadAheadAccountTotals(db, a->user, a->nextLines, end, a->options, ReadAheadPart::UnpaidInvoiceLines);
                a->nextLines = end.addDays(1);
            }
            a->cutOffs = 0;
        } catch (const AppError&) {
            if (!budget.spent()) throw;
            ++a->cutOffs; // the same part at the next turn
        }
    } catch (const AppError&) {
        current.reset();
        return;
    }
    later(ahead);
}

void later(const std::weak_ptr<ReadAhead>& ahead)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [ahead] { turn(ahead); });
}

} // namespace

namespace TotalsReadAhead {

void Start(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& toDate, int options)
{
    current.reset();
    if (!QCoreApplication::instance() || !db.isValid() || !yearStart.isValid() || !toDate.isValid() || toDate < yearStart)
        return;
    current = std::make_shared<ReadAhead>(
        ReadAhead{db.connectionName(), user, yearStart, toDate, options, yearStart, true, yearStart, 0});
    later(current);
}

int TurnsLeft()
{
    if (!current) return 0;
    const ReadAhead& a = *current;
    int turns = int(a.accruals) + 1; // and the last day's run
    if (a.next <= a.last) turns += int((a.next.daysTo(a.last) + kCashbookDays) / kCashbookDays);
    for (QDate d = a.nextLines; d <= a.last; d = d.addMonths(kInvoiceMonths)) ++turns;
    return turns;
}

void Stop() { current.reset(); }

void SetTurnBudget(qint64 ms) { turnMs = ms; }

} // namespace TotalsReadAhead
