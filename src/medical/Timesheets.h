#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The day sheets of the appointment book: one MTimesheets row a day with the opening figures of
// the cash drawer, and its 44 time slots in MTimesheetLines, one every quarter hour from 07:00 to
// 17:45 (stored as "HH:mm"). Creating and deleting a sheet each run in one transaction: a failure
// leaves the data file as it was.
namespace Timesheets {

// The slot times of a new sheet, "07:00" ... "17:45": the quarter hours from 7:00 up to, not
// including, 18:00, counted in whole minutes.
QStringList SlotTimes();

// The cash drawer's opening figures of a new sheet.
struct OpeningFigures {
    double Cash = 0;
    double Cheque = 0;
    double Credit = 0;
};

// The figures of a sheet for day: those of the latest sheet dated before it, plus that day's
// movement of the drawer (QDaybook; a day without one adds nothing): the cash is the float carried,
// the petty cash introduced less what a banking of the day that still stands took of the float
// (takings not banked stay out: the banking gathers them from their own days); the cheques are
// those taken less those banked; the credit figure is carried unchanged. Zeros when no sheet is
// dated before day. Raises DbError.
OpeningFigures OpeningFor(QSqlDatabase db, const QDate& day);

// Creates a sheet for day with its slots and opening figures, in one transaction (joining the
// caller's), and returns its number. It does not look for a sheet of that day first. Raises
// DbError; nothing is then written when the transaction is its own.
qint64 CreateTimesheet(QSqlDatabase db, const QDate& day);

// The number of the first sheet dated day (0 when there is none). Raises DbError.
qint64 SheetOn(QSqlDatabase db, const QDate& day);

// The sheet of day: the first one dated day, else one made for it (CreateTimesheet). The day is
// looked at again inside the transaction that makes the sheet, so two users going to a new day at
// the same time make one sheet between them. Raises DbError.
qint64 SheetFor(QSqlDatabase db, const QDate& day);

// Why the sheet may not be deleted (it holds a patient bill or a procedure note with text, or
// its day's takings were banked);
// empty when nothing stands in the way. Raises DbError.
QString DeleteRefusal(QSqlDatabase db, qint64 sheet);

enum class DeleteOutcome { Deleted, Refused };

// Deletes the sheet, its slots and its empty procedure rows in one transaction (joining the
// caller's), after checking DeleteRefusal again inside it; Refused writes nothing. Raises
// DbError.
DeleteOutcome DeleteTimesheet(QSqlDatabase db, qint64 sheet);

inline constexpr char DeleteQuestion[] = "Are you sure you want to permanently delete this timesheet ?..";
inline constexpr char DeleteTitle[] = "Confirmation";
inline constexpr char HoldsBillsMessage[] =
    "This timesheet holds patient bills or procedure notes and cannot be deleted.";
inline constexpr char BankedMessage[] = "The takings of this timesheet's day have been banked, so it cannot be deleted.";

} // namespace Timesheets
