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

// The time a turn reads before the part at hand is cut off. A part that takes longer (the first,
// which reads the upper pages of every account's rows; on a busy machine any) has its statement
// interrupted, and the next part of its kind is smaller (PartSize): the pages it read stay in the
// connection's cache, so a part the size of the smallest goes further each time. A turn is never
// read past its budget: what is cut off kCutOffs times in a row as small as it gets (a closing's
// derivation, the last day's run, which are not split) is left to the user's first run, which
// takes what was gathered.
qint64 turnMs = 30;
constexpr int kCutOffs = 3;
bool smallestParts = false; // SetSmallestParts

struct ReadAhead {
    QString connection, user;
    QDate first, last;
    int options = 0;
    // What the year's run keeps (the closings of the periods before, which it carries in, and its
    // sums over every payment), first: a run asked for before the rest is read pays for none of it.
    std::shared_ptr<TotalsCarry::Parts> carry;
    QDate next;           // the first day of the cashbook still to read
    bool accruals = true; // the year's accrued rows, a part of the chart a turn
    QDate nextLines;      // the first day of the invoice lines still to read
    qint64 nextAccount = -1, endAccount = 0; // the chart's rows (rowid) whose accruals are still to read
    // How large each kind of the year's parts is now: days of the cashbook, accounts of the chart,
    // days of the invoice lines.
    TotalsReadAhead::PartSize days{7, 1, 400}, accounts{64, 1, 1 << 20}, lineDays{31, 1, 400};
    TotalsReadAhead::PartSize* part = nullptr; // the kind of the part at hand
    int cutOffs = 0;          // the turns in a row whose part was cut off as small as it gets
};

// While it lives, a statement of the connection still at work past the turn's budget is
// interrupted (it fails as at any error, and leaves no transaction open); spent() tells such a
// failure from another.
class TurnBudget {
public:
    explicit TurnBudget(sqlite3* handle) : m_handle(handle)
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
    qint64 elapsed() const { return m_timer.elapsed(); }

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

// A part cut off at the turn's budget: the next of its kind is smaller. True when it could be no
// smaller kCutOffs times in a row: it is left to the user's first run.
bool cutOff(ReadAhead& a, bool smaller)
{
    a.cutOffs = smaller ? 0 : a.cutOffs + 1;
    return a.cutOffs >= kCutOffs;
}

void turn(const std::weak_ptr<ReadAhead>& ahead)
{
    const std::shared_ptr<ReadAhead> a = ahead.lock();
    if (!a || a != current) return;
    const QSqlDatabase db = QSqlDatabase::database(a->connection, false);
    if (!db.isValid() || !db.isOpen() || Db::inTransaction(db)) {
        current.reset();
        return;
    }
    if (a->carry && !a->carry->Done()) {
        // The closings of the periods before, a part a turn, each derived in a turn of its own
        // (rolled back as the last day's run is); then the year's sums. A closing whose derivation
        // cannot run now (the write lock held elsewhere, a failure) or does not fit a turn is left,
        // gathered, to the user's first run, and the next closing's parts are gathered on; a
        // failure of a part leaves what was gathered to it.
        bool spent = false, deriving = false;
        try {
            const TurnBudget budget(Db::handleOf(db));
            try {
                if (!a->carry->Gather(db, turnMs) && !a->carry->Done()) {
                    deriving = true;
                    if (!TryCarriedClosing(db, *a->carry)) {
                        spent = budget.spent();
                        // The write lock is another user's, or the derivation failed: the closing
                        // is left to the first run, the parts of the next gathered on.
                        if (!spent) a->carry->LeaveDerivation();
                    }
                }
            } catch (const AppError&) {
                if (!budget.spent()) throw;
                spent = true;
            }
        } catch (const AppError&) {
            a->carry.reset();
        }
        if (!spent) {
            a->cutOffs = 0;
        } else if (deriving) {
            // A derivation is not split: after a few turns cut off it is left to the first run.
            if (cutOff(*a, false) && a->carry) {
                a->carry->LeaveDerivation();
                a->cutOffs = 0;
            }
        } else if (cutOff(*a, a->carry && a->carry->CutOff())) {
            a->carry.reset();
        }
        // With nothing left to keep, the year's parts take this turn.
        if (!a->carry || !a->carry->Done() || a->carry->Worked()) {
            later(ahead);
            return;
        }
        a->carry.reset();
    }
    if (a->next > a->last && !a->accruals && a->nextLines > a->last) {
        // The year's last day: what a run of it reads, the turns before read already. A run cut
        // off is rolled back as any is, and taken again, a few times.
        bool spent = false;
        {
            const TurnBudget budget(Db::handleOf(db));
            spent = !TryAccountTotals(db, a->user, a->last, a->options) && budget.spent();
        }
        if (!spent || cutOff(*a, false)) {
            current.reset();
            return;
        }
        later(ahead);
        return;
    }
    try {
        const TurnBudget budget(Db::handleOf(db));
        try {
            if (a->next <= a->last) {
                a->part = &a->days;
                const QDate end = a->next.daysTo(a->last) < a->days.size() ? a->last : a->next.addDays(a->days.size() - 1);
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
                a->part = &a->accounts;
                const qint64 end = std::min(a->nextAccount + a->accounts.size(), a->endAccount);
                if (a->nextAccount < end)
                    ReadAheadAccountTotals(
                        db, a->user, a->first, a->last, a->options, ReadAheadPart::AccruedRows, a->nextAccount, end);
                a->nextAccount = end;
                a->accruals = end < a->endAccount;
            } else {
                a->part = &a->lineDays;
                const QDate end = a->nextLines.daysTo(a->last) < a->lineDays.size() ? a->last
                                                                                    : a->nextLines.addDays(a->lineDays.size() - 1);
                ReadAheadAccountTotals(db, a->user, a->nextLines, end, a->options, ReadAheadPart::UnpaidInvoiceLines);
                a->nextLines = end.addDays(1);
            }
            a->part->read(budget.elapsed(), turnMs);
            a->cutOffs = 0;
        } catch (const AppError&) {
            if (!budget.spent()) throw;
            // A smaller part of the same kind at the next turn; none when it could be no smaller.
            if (cutOff(*a, a->part->cutOff())) {
                current.reset();
                return;
            }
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
    current = std::make_shared<ReadAhead>();
    current->connection = db.connectionName();
    current->user = user;
    current->first = current->next = current->nextLines = yearStart;
    current->last = toDate;
    current->options = options;
    current->carry = std::make_shared<TotalsCarry::Parts>(user, yearStart, toDate);
    later(current);
}

int TurnsLeft()
{
    if (!current) return 0;
    const ReadAhead& a = *current;
    // The accrued rows a turn each part of the chart (one until the chart is known), and the last day's run.
    int turns = 1 + (a.carry ? a.carry->PartsLeft() : 0);
    if (a.accruals)
        turns += a.nextAccount < 0 ? 1 : int((a.endAccount - a.nextAccount + a.accounts.size() - 1) / a.accounts.size());
    if (a.next <= a.last) turns += int((a.next.daysTo(a.last) + a.days.size()) / a.days.size());
    if (a.nextLines <= a.last) turns += int((a.nextLines.daysTo(a.last) + a.lineDays.size()) / a.lineDays.size());
    return turns;
}

void Stop() { current.reset(); }

void SetTurnBudget(qint64 ms) { turnMs = ms; }

void SetSmallestParts(bool smallest) { smallestParts = smallest; }

bool SmallestParts() { return smallestParts; }

} // namespace TotalsReadAhead
