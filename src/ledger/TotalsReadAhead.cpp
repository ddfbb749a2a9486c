#include "ledger/TotalsReadAhead.h"

#include "ledger/AccountTotals.h"
#include "ledger/TotalsCarry.h"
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
constexpr qint64 kAccountsATurn = 64; // the accrued rows of that many accounts of the chart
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
    bool accruals = true; // the year's accrued rows, a part of the chart a turn
    QDate nextLines;      // the first day of the invoice lines still to read
    int cutOffs = 0;      // the turns in a row that the part at hand was cut off
    // The closing figures of the periods before, which the year's run carries in.
    std::shared_ptr<TotalsCarry::Parts> carry;
    qint64 nextAccount = -1, endAccount = 0; // the chart's rows (rowid) whose accruals are still to read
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
    if (a->next > a->last && !a->accruals && a->nextLines > a->last && a->carry && !a->carry->Done()) {
        // The closings of the periods before, a part a turn, each derived in a turn of its own
        // (rolled back as the last day's run is); a part cut off is taken again. A derivation
        // that cannot run now (the write lock held elsewhere) leaves the closings to the last
        // day's run, as does a failure.
        bool cutOff = false;
        try {
            const TurnBudget budget(Db::handleOf(db), a->cutOffs < kCutOffs);
            try {
                if (!a->carry->Gather(db) && !a->carry->Done() && !TryCarriedClosing(db, *a->carry)) {
                    cutOff = budget.spent();
                    if (!cutOff) a->carry.reset();
                }
            } catch (const AppError&) {
                if (!budget.spent()) throw;
                cutOff = true;
            }
        } catch (const AppError&) {
            a->carry.reset();
        }
        a->cutOffs = cutOff ? a->cutOffs + 1 : 0;
        // With nothing to carry, the last day's run takes this turn.
        if (!a->carry || !a->carry->Done() || a->carry->Worked()) {
            later(ahead);
            return;
        }
        a->carry.reset();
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
                if (a->nextAccount < 0) {
                    QSqlQuery chart = Db::exec(db, QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM BAccounts"));
                    if (chart.next()) {
                        a->nextAccount = chart.value(0).toLongLong();
                        a->endAccount = chart.value(1).toLongLong() + 1;
                    }
                    chart.finish();
                }
                const qint64 end = std::min(a->nextAccount + kAccountsATurn, a->endAccount);
                if (a->nextAccount < end)
                    ReadAheadAccountTotals(
                        db, a->user, a->first, a->last, a->options, ReadAheadPart::AccruedRows, a->nextAccount, end);
                a->nextAccount = end;
                a->accruals = end < a->endAccount;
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
    current = std::make_shared<ReadAhead>(ReadAhead{db.connectionName(), user, yearStart, toDate, options, yearStart, true,
        yearStart, 0, std::make_shared<TotalsCarry::Parts>(user, yearStart)});
    later(current);
}

int TurnsLeft()
{
    if (!current) return 0;
    const ReadAhead& a = *current;
    // The accrued rows a turn each part of the chart (one until the chart is known), and the last day's run.
    int turns = 1 + (a.carry ? a.carry->PartsLeft() : 0);
    if (a.accruals)
        turns += a.nextAccount < 0 ? 1 : int((a.endAccount - a.nextAccount + kAccountsATurn - 1) / kAccountsATurn);
    if (a.next <= a.last) turns += int((a.next.daysTo(a.last) + kCashbookDays) / kCashbookDays);
    for (QDate d = a.nextLines; d <= a.last; d = d.addMonths(kInvoiceMonths)) ++turns;
    return turns;
}

void Stop() { current.reset(); }

void SetTurnBudget(qint64 ms) { turnMs = ms; }

} // namespace TotalsReadAhead
