/*
 * Reads and creates accounting periods. One private reader takes the first active row under a
 * given order. The cashbook, the reports and the new-period command each use their own order, so
 * they can pick different rows when more than one period is active. CreatePeriod draws the number,
 * deactivates every period, seeds zero openings and inserts the row, all in one Transaction.
 * StartNewPeriod asks first, then runs PeriodToFollow and CreatePeriod inside its own transaction
 * and shows any DbError.
 */
#include "accounts/PeriodService.h"

#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

namespace PeriodService {

namespace {

std::optional<Period> activePeriod(QSqlDatabase db, const QString& order)
{
    // The order is joined into the SQL as text, and only the three fixed orders below are passed
    // to it.
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Number], PeriodStart, PeriodEnd FROM UPeriods "
                                              "WHERE Active <> 0 ORDER BY ")
                                   + order + QStringLiteral(" LIMIT 1"));
    if (!q.next()) return std::nullopt;
    return Period{q.value(0).toLongLong(), vb::DateFromSql(q.value(1)), vb::DateFromSql(q.value(2))};
}

} // namespace

QDate PeriodEnd(const QDate& start)
{
    // QDate::addYears keeps 29 February only in a leap year and otherwise gives 28 February.
    return start.addYears(1).addDays(-1);
}

qint64 CreatePeriod(QSqlDatabase db, const QDate& start, const QDate& end)
{
    Transaction tx(db);
    const qint64 number = Counters::Next(db, CounterName::Period);
    // Deactivating every period before the insert leaves the new row as the only active one.
    Db::exec(db, QStringLiteral("UPDATE UPeriods SET Active = 0 WHERE Active <> 0"));
    Db::exec(db,
             QStringLiteral("INSERT OR IGNORE INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                            "SELECT Account, ?, ?, 0 FROM BAccounts"),
             {number, vb::SqlDate(start)});
    Db::exec(db, QStringLiteral("INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (?, ?, ?, 1)"),
             {number, vb::SqlDate(start), vb::SqlDate(end.isValid() ? end : PeriodEnd(start))});
    tx.commit();
    return number;
}

std::optional<Period> CashbookActivePeriod(QSqlDatabase db) { return activePeriod(db, QStringLiteral("PeriodStart DESC")); }

std::optional<Period> ReportActivePeriod(QSqlDatabase db) { return activePeriod(db, QStringLiteral("[Number] DESC")); }

std::optional<Period> PeriodToFollow(QSqlDatabase db) { return activePeriod(db, QStringLiteral("[Number] ASC")); }

Outcome StartNewPeriod(QSqlDatabase db, const QDate& today)
{
    const int answer = prompt().msgBox(nullptr, QString::fromLatin1(StartQuestion),
                                       int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                                       QString::fromLatin1(StartTitle));
    if (answer != MsgBox::Yes) return Outcome::Declined;
    try {
        Transaction tx(db);
        const std::optional<Period> active = PeriodToFollow(db);
        // For example, an active period ending 30 June 2025 gives a new start of 1 July 2025.
        // Having no active period, or an end that is no date, gives today.
        const QDate start = active && active->PeriodEnd.isValid() ? active->PeriodEnd.addDays(1) : today;
        CreatePeriod(db, start);
        tx.commit();
        return Outcome::Started;
    } catch (const DbError& error) {
        // Only a DbError is caught here: it is shown with its description and its number in the
        // title.
        prompt().msgBox(nullptr, error.description(), MsgBox::Critical, QStringLiteral("Error %1").arg(error.number()));
        return Outcome::Failed;
    }
}

} // namespace PeriodService
