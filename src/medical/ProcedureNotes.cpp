/*
 * Finds or creates the MProcedures row holding the procedure and notes typed for one slot of a day
 * sheet in one practitioner's column, writes edits back to it, and lists the procedures already
 * used. Open looks for the row first without a transaction and again inside one before inserting,
 * so that two users opening the same slot end up with one row. Save updates by the note's Number,
 * so the Note it receives is expected to come from Open.
 */
#include "medical/ProcedureNotes.h"

#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"


namespace ProcedureNotes {

std::optional<Note> Open(QSqlDatabase db, qint64 sheet, qint64 lineNumber, const PractitionerColumns::Column* column)
{
    // Zero or negative sheet or line numbers, or a null column, return nothing without touching
    // the database.
    if (sheet <= 0 || lineNumber <= 0 || !column) return std::nullopt;
    auto find = [&]() -> std::optional<Note> {
        // ORDER BY [Number] LIMIT 1 makes the lowest-numbered row win if more than one matches.
        QSqlQuery q = Db::exec(db,
                               QStringLiteral("SELECT [Number], [Procedure], Notes FROM MProcedures WHERE SheetNumber = ? "
                                              "AND SheetLineNumber = ? AND Operator = ? ORDER BY [Number] LIMIT 1"),
                               {sheet, lineNumber, column->Number});
        if (!q.next()) return std::nullopt;
        return Note{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    };
    // An existing row is returned without opening a transaction.
    if (auto note = find()) return note;
    Transaction transaction(db);
    // Looked up again inside the transaction: another user may have opened it meanwhile.
    if (auto note = find()) return note;
    // The number comes from the procedure-note counter, not from the table itself.
    const qint64 number = Counters::Next(db, CounterName::ProcedureNote);
    Db::exec(db, QStringLiteral("INSERT INTO MProcedures ([Number], SheetNumber, SheetLineNumber, Operator) VALUES (?, ?, ?, ?)"),
             {number, sheet, lineNumber, column->Number});
    transaction.commit();
    // Procedure and Notes were not set by the INSERT, so the new note starts with both empty.
    return Note{number, QString(), QString()};
}

void Save(QSqlDatabase db, const Note& note)
{
    // A Number with no matching row updates nothing and raises nothing.
    Db::exec(db, QStringLiteral("UPDATE MProcedures SET [Procedure] = ?, Notes = ? WHERE [Number] = ?"),
             {note.Procedure, note.Notes, note.Number});
}

QStringList KnownProcedures(QSqlDatabase db)
{
    // Values are trimmed, so " Filling" and "Filling" come out once, and blank ones are dropped.
    // DISTINCT compares case, so "filling" and "Filling" both appear, next to each other because
    // of NOCASE ordering.
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT DISTINCT TRIM([Procedure]) AS P FROM MProcedures "
                                              "WHERE [Procedure] IS NOT NULL AND TRIM([Procedure]) <> '' ORDER BY P COLLATE NOCASE"));
    QStringList list;
    while (q.next()) list << q.value(0).toString();
    return list;
}

} // namespace ProcedureNotes
