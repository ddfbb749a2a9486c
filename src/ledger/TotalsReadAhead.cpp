#include "ledger/TotalsReadAhead.h"

#include "ledger/AccountTotals.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace {

struct ReadAhead {
    QString connection, user;
    QDate first, next, last; // next: the first day of the cashbook still to read
    int options = 0;
    int lastTurns = 2;       // the unpaid invoice lines, then the run of the last day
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
    try {
        if (a->next <= a->last) {
            const QDate end = std::min(a->next.addMonths(1).addDays(-1), a->last);
            ReadAheadAccountTotals(db, a->user, a->next, end, a->options, false);
            a->next = end.addDays(1);
        } else if (a->lastTurns == 2) {
            ReadAheadAccountTotals(db, a->user, a->first, a->last, a->options, true);
            a->lastTurns = 1;
        } else {
            current.reset();
            // The year's last day: what a run of it reads, the turns before read already.
            TryAccountTotals(db, a->user, a->last, a->options);
            return;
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
    current = std::make_shared<ReadAhead>(ReadAhead{db.connectionName(), user, yearStart, yearStart, toDate, options});
    later(current);
}

int TurnsLeft()
{
    if (!current) return 0;
    int turns = current->lastTurns;
    for (QDate d = current->next; d <= current->last; d = d.addMonths(1)) ++turns;
    return turns;
}

void Stop() { current.reset(); }

} // namespace TotalsReadAhead
