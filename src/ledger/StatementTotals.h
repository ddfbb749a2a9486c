#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The account totals the financial statements stand on: one account totals run for a report's
// dates (the year running from the active period's start), read back as the chart's accounts in
// chart order with their own figures. The profit and loss statement and the balance sheet make
// one run between them: the balance sheet asked with "Precalculated" reuses the run the profit
// and loss has just made for the same user, dates and data file.
namespace StatementTotals {

struct Account {
    QString code;
    QString parent;
    QString description;
    QString reportRole;  // "I", "C", "E", "B", "A", "L", "P", "N"
    QString specialRole;
    double amount = 0;   // the account's own period figure (RealAmount)
    double ytd = 0;      // its own year-to-date figure (RealYTD)
    double balance = 0;  // its rolled-up period figure (Amount)
    double balanceYtd = 0; // its rolled-up year-to-date figure (YTD)
    double typed = 0;    // what is typed for it in the period the run reads, whatever its date
                         // (an asset's or liability's carried opening is not typed)
};

struct Totals {
    QDate yearStart;
    QDate from;
    QDate to;
    // chart order: by StartRange, then code; last, when any row's account is missing, a
    // liability line with the empty code (kMissingAccount) labelled MissingAccountLabel()
    QList<Account> accounts;
};

// The options of the statements' run: asset and liability accounts total everything up to the end
// date, the rest of the engine's derivations as they are.
int RunOptions();

// The year start of a report's dates: the start of the latest period that starts on or before
// the start date, whichever period is active (a report of a past date reads the same after a new
// period is started); the start date itself when no period starts that early.
QDate YearStart(QSqlDatabase db, const QDate& from);

// Runs the totals for the user and reads them. With reuse, the run the last call made for the same
// user, dates and connection is read again instead (a run in between by anyone else's call keeps
// to its own user's rows, so the rows are still the ones of that run).
Totals Calculate(QSqlDatabase db, const QString& user, const QDate& from, const QDate& to, bool reuse);

// How many runs Calculate made since the program started (tests and benchmarks check the reuse).
int RunCount();

// The text that stands for a missing account on the statements, trial balance and ledger.
QString MissingAccountLabel();

// The label of an account on a statement: the code and the description ("4002 Advertising"); a
// range account ("1000 - 1999") shows its description alone.
QString Label(const QString& code, const QString& description);

} // namespace StatementTotals
