#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

#include <functional>

class TotalsRun;

// What a period opens with where nothing is typed for it: every asset and liability account at
// what it held at the end of the day before the period's start, as a run of the period before
// works it out (that run's own amounts, its own openings included). The first period opens at
// what is typed, or, for a balance the run works out itself (written-down values, the cash
// drawer), at what it works out. Nothing of this is written into the file.
//
// The closing figures of a period are worked out once and kept for the connection until the
// books change (this connection's writes into the books' tables, or another connection's):
// later runs of the period after it take them as they stand.
namespace TotalsCarry {

// Settles what the run's period opens with (TotalsRun::carry and its neighbours), at the start of
// a run that takes the carried openings: every run but those of the tax forms and the budgets,
// which count their range's own rows.
void Take(TotalsRun& run);

// The run has ended with its rows written: what was worked out stays good until the books change.
void Settled(TotalsRun& run);

// The first row of sums a statement of the run gives with these values (columns of them), read
// once and kept with the carried figures until the books change: for a statement that reads
// much of the file and gives the same figures to every run after it. Within a run that has
// taken its openings (Take).
QList<double> KeptSums(TotalsRun& run, const QString& sql, const QVariantList& values, int columns);

// The carried figures of the periods before a year's own, worked out a part at a time (the
// read-ahead of a login, a part a turn), from the earliest period whose closing is not kept on:
// each closing's ordinary cashbook rows a week a part, its accrued rows in one, under the accruals
// model its unpaid invoice lines a month a part (TotalsCollect::Gathered), then the closing itself
// from what was gathered (Derive), which is kept as a run's closing is. What was gathered is set
// aside, and gathered again, when the books change before it is derived.
class Parts {
public:
    Parts(const QString& user, const QDate& yearStart);
    ~Parts();
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    // Reads the next part on db's connection, outside a transaction (it writes only the
    // connection's work tables). False when no part is left: a closing waits for Derive, or none
    // is left to work out (Done). Raises DbError.
    bool Gather(QSqlDatabase db);
    // Works out the closing gathered and keeps it, inside a transaction that is the caller's
    // alone and is never committed. Raises DbError.
    void Derive(QSqlDatabase db);
    // No closing is left to work out: the year's own are kept.
    bool Done() const;
    // The latest Gather or Derive read a part, planned a closing or worked one out.
    bool Worked() const;
    // The parts left of the closing at hand and its derivation (0 until one is planned).
    int PartsLeft() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

// What an account opens the latest period starting on or before day with (0 when none starts
// that early): the amount typed for it there, or what it carried in from the period before. A
// typed amount, or a closing already kept, is read without waiting for another user's save; only
// a closing to be worked out takes the write lock.
double Opening(QSqlDatabase db, const QString& user, const QString& account, const QDate& day);

// Sets what runs once Opening's work-out has committed, before it answers (nothing by default: a
// test lands another user's commit there); returns what it replaces.
std::function<void()> SetAfterOpeningCommitted(std::function<void()> hook);

} // namespace TotalsCarry
