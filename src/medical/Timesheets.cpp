/*
 * Builds the day sheets of the appointment book. SheetFor finds a day's sheet through SheetOn or,
 * failing that, calls CreateTimesheet. CreateTimesheet writes one line for each time from
 * SlotTimes and a header whose drawer figures come from OpeningFor. OpeningFor carries forward the
 * latest earlier sheet's figures and adds that sheet's day from QDaybook. Sheet and line numbers
 * come from counters, not from the tables. DeleteTimesheet reruns DeleteRefusal inside its own
 * transaction before removing anything.
 */
#include "medical/Timesheets.h"

#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/ReferenceCodes.h"
#include "platform/Vb.h"

#include <QTime>

namespace Timesheets {

namespace {
// 420 up to 1080 in steps of 15 gives (1080 − 420) / 15 = 44 slots. The last slot starts at minute
// 1065, which is 17:45.
constexpr int FirstMinute = 7 * 60;
constexpr int EndMinute = 18 * 60;
constexpr int StepMinutes = 15;

// A NULL value counts as 0. This covers an empty stored figure and a SUM over no rows.
double number(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
} // namespace

QStringList SlotTimes()
{
    QStringList times;
    for (int m = FirstMinute; m < EndMinute; m += StepMinutes)
        times << QTime(m / 60, m % 60).toString(QStringLiteral("HH:mm"));
    return times;
}

OpeningFigures OpeningFor(QSqlDatabase db, const QDate& day)
{
    // Only sheets dated strictly before day count, so a sheet already made for day itself is
    // ignored. Among several sheets on that earlier date, the lowest number is used.
    QSqlQuery previous = Db::exec(db,
                                  QStringLiteral("SELECT [Date], OpeningCash, OpeningCheque, OpeningCredit FROM MTimesheets "
                                                 "WHERE [Date] < ? ORDER BY [Date] DESC, [Number] LIMIT 1"),
                                  {vb::SqlDate(day)});
    // With no earlier sheet, all three figures are the struct's zeros.
    if (!previous.next()) return {};
    QDate previousDay = vb::DateFromSql(previous.value(0));
    // An unreadable stored date falls back to today's date for the takings query.
    if (!previousDay.isValid()) previousDay = QDate::currentDate();
    OpeningFigures f{number(previous.value(1)), number(previous.value(2)), number(previous.value(3))};
    // Releases this result before the next query runs on the same connection.
    previous.finish();

    // The takings are those of the earlier sheet's date, not of the day before day. For a sheet on
    // the 10th whose last earlier sheet is the 7th, the 7th's cash and cheques are added. Credit
    // is carried unchanged.
    QSqlQuery takings = Db::exec(db,
                                 QStringLiteral("SELECT SUM(SumOfCash), SUM(SumOfCheque) FROM QDaybook WHERE [Date] = ?"),
                                 {vb::SqlDate(previousDay)});
    // SUM over no matching rows still returns one row of NULLs, which add 0.
    if (takings.next()) {
        f.Cash += number(takings.value(0));
        f.Cheque += number(takings.value(1));
    }
    return f;
}

qint64 CreateTimesheet(QSqlDatabase db, const QDate& day)
{
    Transaction tx(db);
    // The sheet number is drawn first because every line row refers to it.
    const qint64 sheet = Counters::Next(db, CounterName::Timesheet);
    // Each of the 44 slot rows takes its own number from the timesheet-line counter.
    for (const QString& time : SlotTimes())
        Db::exec(db, QStringLiteral("INSERT INTO MTimesheetLines (LineNumber, SheetNumber, [Time]) VALUES (?, ?, ?)"),
                 {Counters::Next(db, CounterName::TimesheetLine), sheet, time});
    const OpeningFigures f = OpeningFor(db, day);
    Db::exec(db,
             QStringLiteral("INSERT INTO MTimesheets ([Number], [Date], OpeningCash, OpeningCheque, OpeningCredit) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {sheet, vb::SqlDate(day), f.Cash, f.Cheque, f.Credit});
    tx.commit();
    return sheet;
}

qint64 SheetOn(QSqlDatabase db, const QDate& day)
{
    // No row gives 0, which SheetFor reads as "no sheet yet".
    return Db::scalar(db, QStringLiteral("SELECT [Number] FROM MTimesheets WHERE [Date] = ? ORDER BY [Number] LIMIT 1"),
                      {vb::SqlDate(day)})
        .toLongLong();
}

qint64 SheetFor(QSqlDatabase db, const QDate& day)
{
    // Fast path: an existing sheet is returned without a transaction.
    if (const qint64 sheet = SheetOn(db, day)) return sheet;
    Transaction tx(db);
    // Checked again inside the transaction. CreateTimesheet then opens its own transaction inside
    // this one.
    qint64 sheet = SheetOn(db, day);
    if (!sheet) sheet = CreateTimesheet(db, day);
    tx.commit();
    return sheet;
}

QString DeleteRefusal(QSqlDatabase db, qint64 sheet)
{
    // Each check asks only whether one matching row exists.
    const bool bills = Db::scalar(db, QStringLiteral("SELECT 1 FROM MBills WHERE SheetNumber = ? LIMIT 1"), {sheet}).isValid();
    // A procedure row counts only when Procedure or Notes holds text after trimming. Rows that
    // Open created but nobody filled in do not block deletion.
    const bool notes = Db::scalar(db,
                                  QStringLiteral("SELECT 1 FROM MProcedures WHERE SheetNumber = ? AND "
                                                 "(COALESCE(TRIM([Procedure]), '') <> '' OR COALESCE(TRIM(Notes), '') <> '') LIMIT 1"),
                                  {sheet})
                           .isValid();
    // Bills or notes are reported ahead of a banking.
    if (bills || notes) return QString::fromLatin1(HoldsBillsMessage);
    // The takings of the sheet's day were banked: a sheet made again for the day would get a
    // second bank row.
    const bool banked = Db::scalar(db,
                                   QStringLiteral("SELECT 1 FROM MTimesheets AS s INNER JOIN BTransactions AS t "
                                                  "ON t.ReferenceNumber = s.[Number] AND t.ReferenceCode = %1 "
                                                  "WHERE s.[Number] = ? "
                                                  "UNION ALL SELECT 1 FROM MTimesheets AS s INNER JOIN BTransactions AS t "
                                                  "ON t.[Date] >= date(s.[Date]) AND t.[Date] < date(s.[Date], '+1 day') "
                                                  "WHERE s.[Number] = ? AND t.ReferenceCode = %1 LIMIT 1")
                                       .arg(ReferenceCode::Sql({ReferenceCode::CashDrawBanking})),
                                   {sheet, sheet})
                            .isValid();
    // A sheet counts as banked when either half of the UNION finds a CashDrawBanking transaction.
    // The first half matches one referencing this sheet's number; the second matches one dated
    // from the start of the sheet's day up to, not including, the next day.
    return banked ? QString::fromLatin1(BankedMessage) : QString();
}

DeleteOutcome DeleteTimesheet(QSqlDatabase db, qint64 sheet)
{
    Transaction tx(db);
    // The refusal is checked again inside the transaction, and a refusal returns before anything
    // is deleted or committed.
    if (!DeleteRefusal(db, sheet).isEmpty()) return DeleteOutcome::Refused;
    // Only empty procedure rows can remain at this point, because DeleteRefusal has just passed.
    Db::exec(db, QStringLiteral("DELETE FROM MProcedures WHERE SheetNumber = ?"), {sheet});
    Db::exec(db, QStringLiteral("DELETE FROM MTimesheetLines WHERE SheetNumber = ?"), {sheet});
    // The header row goes last, after the rows that refer to it.
    Db::exec(db, QStringLiteral("DELETE FROM MTimesheets WHERE [Number] = ?"), {sheet});
    tx.commit();
    return DeleteOutcome::Deleted;
}

} // namespace Timesheets
