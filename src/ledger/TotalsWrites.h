#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class TotalsRun;
struct sqlite3;

// What a connection's own writes may have changed of the figures kept for it (TotalsCarry): the
// closings of the periods before and the sums kept for the runs after them. Every row the
// connection inserts, changes or deletes in a table of the books is seen as it is written, its
// old and new values (SQLite's pre-update hook), and told by the dates a kept figure counts it on:
//   - a cashbook row by its date, accrual dates, banking and reconciliation dates; an invoice line
//     by its date; an invoice's freight by the invoice's date; an opening by its period's start;
//     a payment by the dates of its row and its line;
//   - with the rows a figure reads beside it: a row's parent (a drawer row's banking), the rows
//     that name a row (its lines, its reversal), the payments of a row or a line and the line a
//     credit takes off, looked up when the writes are told;
//   - a medical bill coming, going or moved to another invoice by the days of that invoice's
//     payments and of the rows above them (the drawer takes them while the bill stands), looked
//     up when told; whether any timesheet or bill is in is read again at every look;
//   - a cashbook row of an asset (its cost and proceeds count whatever their date), an accrued row
//     (the cash timing of every range it reaches groups it with its account's accrued rows), or a
//     row of the chart, the tax codes, the posting rules, the periods or the depreciation
//     schedules: anything;
//   - a change of columns no figure reads (a Details text, a description, a timestamp): nothing.
// Tables no figure reads (the runs' scratch tables, the audit, the clients, the settings, whose
// accounting model the figures are kept by) are not watched. What cannot be told is anything.
namespace TotalsWrites {

// A payment the writes added, took away or moved: the earliest day of its row, and its line's
// earliest and latest day ("" earliest, "\xff" latest, for a day that is not a plain date).
struct Paid {
    QByteArray paidFrom;
    QByteArray lineFrom, lineTo;
};

struct Changed {
    bool all = false;      // anything kept may have changed
    bool dated = false;    // rows from a day on changed: the closings of the periods starting after it
    QByteArray from;       // that day (yyyy-MM-dd; "" when it is before every day)
    std::vector<Paid> paid; // for the kept sums over the payments
    bool any() const { return all || dated || !paid.empty(); }
};

// Starts watching the writes of the run's connection, once per handle. False when it was not
// watched until now: what it wrote before is not known.
bool Watch(TotalsRun& run);

// What the connection wrote since the last look may have changed, the rows beside them looked up
// through the run's statements; the next look starts afresh. Anything when the connection was not
// watched, or its tables were changed in shape.
Changed Look(TotalsRun& run);

// The writes since the last look were the run's own, which change nothing kept: forgotten.
void Forget(TotalsRun& run);

// While it lives, the connection's writes are not watched: a run's own (its scratch rows, the
// proprietors' opening), which change nothing kept, written without the hook's cost (and with
// SQLite's quick emptying of a table, which a hook turns off). The watch is as it was after it.
class Unwatched {
public:
    explicit Unwatched(TotalsRun& run);
    ~Unwatched();
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;

private:
    sqlite3* m_handle = nullptr;
    void* m_watch = nullptr;
};

// Whether a change of the column is told (the table is watched and some figure may read the
// column): for the check that every column the figures read is.
bool Tells(const QString& table, const QString& column);

} // namespace TotalsWrites
