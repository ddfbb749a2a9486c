#pragma once

#include <QDate>
#include <QList>
#include <QMap>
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
// drawer), at what it works out. Nothing of this is written into the books.
//
// The closing figures of a period are worked out once and kept for the connection until the
// books change in a way that can change them (this connection's writes of rows dated before the
// period after it starts, or of what every period reads, TotalsWrites; or any commit of another
// connection's): later runs of the period after it take them as they stand. A run also keeps them
// in the file (ZCarriedClosings) for the next process, which takes them only while the books'
// stamp (UBooksStamp, moved by the file's triggers at every write to a table a closing reads,
// whoever writes it), the schema and the layout of the figures are the ones they were stored
// under.
namespace TotalsCarry {

// Settles what the run's period opens with (TotalsRun::carry and its neighbours), at the start of
// a run that takes the carried openings: every run but those of the tax forms and the budgets,
// which count their range's own rows.
void Take(TotalsRun& run);

// The run has ended with its rows written: what was worked out stays good until the books change.
void Settled(TotalsRun& run);

// As the file closes: stores the closings the connection keeps that the file does not hold under
// its stamp, when no other connection has committed since the connection last looked (the
// connection's own saves since, looked at first, set aside what they may change), in a write
// transaction of its own whose statement reads the stamp as it stores. A save dated in the current
// period and then quitting leaves the closings good for the next process. It never waits for
// another user's write lock and never raises: the closings are then left as they are. Leaves the
// connection's busy wait off.
void StoreKept(QSqlDatabase db);

// What a kept sum reads of the invoice payments: those whose cashbook row is dated before
// paidBefore, on lines dated from lineFrom on and before lineBefore (empty: no such bound). Only a
// write that adds, takes away or moves such a payment (its row, its line or the payment itself)
// sets the sum aside.
struct PaymentsRead {
    QString paidBefore, lineFrom, lineBefore;
};

// The first row of sums a statement of the run gives with these values (columns of them), read
// once and kept with the carried figures until the payments it reads change (reach): for a
// statement that reads much of the file and gives the same figures to every run after it. Within
// a run that has taken its openings (Take).
QList<double> KeptSums(TotalsRun& run, const QString& sql, const QVariantList& values, int columns, const PaymentsRead& reach);

// What a run of a year keeps, worked out a part at a time (the read-ahead of a login, a part a
// turn): first the carried figures of the periods before the year's own, from the earliest period
// whose closing is not kept on: each closing's ordinary and accrued rows some accounts of the
// chart a part, step 9b's accrued rows those reaching some days a part, under the accruals model
// its unpaid invoice lines some days a part (TotalsCollect::Gathered) and the sums its run keeps
// over the payments (KeptSums) some payments or lines a part; then the closing itself from what
// was gathered (Derive), which is kept as a run's closing is. Then, under the accruals model, the
// year's own sums over the payments. Each kind of part grows or shrinks by how long it takes
// (TotalsReadAhead::PartSize). What is gathered is kept with the connection's figures: a run that
// needs a closing or a sum before the read-ahead has finished it takes what is gathered and reads
// the rest itself, a closing whose derivation does not fit a turn is left gathered to it, and
// what the connection's writes can change is set aside with the figures they can change, and
// gathered again.
class Parts {
public:
    Parts(const QString& user, const QDate& yearStart, const QDate& toDate);
    ~Parts();
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    // Reads the next part on db's connection, outside a transaction (it writes only the
    // connection's work tables), aiming at a part that takes a part of budgetMs. False when no
    // part is left: a closing waits for Derive, or nothing is left to gather (Done). Raises
    // DbError.
    bool Gather(QSqlDatabase db, qint64 budgetMs);
    // The part the latest Gather read was cut off: the next of its kind is smaller. False when it
    // was as small as a part gets.
    bool CutOff();
    // Works out the closing gathered and keeps it, inside a transaction that is the caller's
    // alone and is never committed. Raises DbError.
    void Derive(QSqlDatabase db);
    // The closing gathered is not worked out here (its derivation did not fit a turn, or could not
    // take the write lock): it is left, gathered, to the user's first run, and the parts of the
    // closings after it are gathered on.
    void LeaveDerivation();
    // Nothing is left to gather: the year's closings and sums are kept.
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

// The layout of the figures the file keeps for a closing (ZCarriedClosings.Layout), raised
// whenever what a closing holds or how it is worked out changes: a closing stored under another is
// never taken.
int StoredLayout();

// A closing the file keeps for the next process (ZCarriedClosings) that a process would take now
// (stored under the books' stamp, the schema and the layout as they are): the start of the period
// it opens, the accounting model (as the file names it), whether a period stands before it, and
// every figure it holds, by account key: what each account held at the end of the day before
// (the period before's own amounts) and the written-down values of that day.
struct StoredClosing {
    QString periodStart, model;
    bool followsPeriod = false;
    QMap<QByteArray, double> closing, writtenDown;
};

// The closings the file keeps that a process would take now, by period start and model. Raises
// DbError.
QList<StoredClosing> StoredClosings(QSqlDatabase db);

// Sets what runs once Opening's work-out has committed, before it answers (nothing by default: a
// test lands another user's commit there); returns what it replaces.
std::function<void()> SetAfterOpeningCommitted(std::function<void()> hook);

} // namespace TotalsCarry
