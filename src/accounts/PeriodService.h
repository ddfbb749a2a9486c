#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <optional>

// The accounting periods (UPeriods) and their opening balances (BOpeningBalances): the end of a
// period, the creation of a new one, the main menu's "Start a new accounting period" and the
// readers of the active period.
namespace PeriodService {

struct Period {
    qint64 Number = 0;
    QDate PeriodStart;
    QDate PeriodEnd;
};

// The last day of a period starting on start: one calendar year on (29 February going to
// 28 February), less a day. 1 July 2024 gives 30 June 2025; 29 February 2024 gives
// 27 February 2025.
QDate PeriodEnd(const QDate& start);

// Creates the active period from start to end (PeriodEnd(start) when end is not given), in the
// caller's transaction or a transaction of its own: the number is drawn from the counter
// "Period" first, every period is deactivated, every account gets a zero opening row dated start
// (an account that already has a row for the number keeps it), and the period row comes last.
// Returns the new period's number. db is the environment's connection: the counter is drawn
// there, inside the same transaction. Raises DbError (nothing is then written when the
// transaction is its own).
qint64 CreatePeriod(QSqlDatabase db, const QDate& start, const QDate& end = QDate());

// The active period as the cashbook reads it (the latest PeriodStart among the active rows),
// as the reports read it (the highest Number), and as a new period follows it (the lowest Number).
// No active period is an ordinary answer: std::nullopt.
std::optional<Period> CashbookActivePeriod(QSqlDatabase db);
std::optional<Period> ReportActivePeriod(QSqlDatabase db);
std::optional<Period> PeriodToFollow(QSqlDatabase db);

enum class Outcome {
    Declined, // the user answered No: nothing changed
    Started,  // the new period is active
    Failed    // nothing changed; the failure was shown
};

// The main menu's command: asks "Are you sure you want to close the current accounting period
// and begin a new one ?.." and on Yes, in one transaction, creates the period that follows the
// active one (the day after its end), or one starting today when none is active. A failure rolls
// everything back and is shown with its description, the critical icon and the title
// "Error " and its number.
Outcome StartNewPeriod(QSqlDatabase db, const QDate& today = QDate::currentDate());

inline constexpr char StartQuestion[] =
    "Are you sure you want to close the current accounting period and begin a new one ?..";
inline constexpr char StartTitle[] = "Confirmation";

} // namespace PeriodService
