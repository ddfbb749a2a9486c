#pragma once

#include "medical/PractitionerColumns.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The procedure and notes of one appointment: a slot of a day sheet in one practitioner's column,
// at most one MProcedures row per (sheet, slot, practitioner).
namespace ProcedureNotes {

struct Note {
    qint64 Number = 0;
    QString Procedure;
    QString Notes;
};

// The row of the appointment, made (numbered from the counter "procedure") when it is missing.
// Nothing without a sheet, a slot or a practitioner (the time column). Raises DbError.
std::optional<Note> Open(QSqlDatabase db, qint64 sheet, qint64 lineNumber, const PractitionerColumns::Column* column);

// Stores what was typed into the row. Raises DbError.
void Save(QSqlDatabase db, const Note& note);

// Every stored procedure once, trimmed, in alphabetical order (case ignored).
QStringList KnownProcedures(QSqlDatabase db);

} // namespace ProcedureNotes
