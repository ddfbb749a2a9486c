#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class IProgress;
class ILog;

// The import of the practice software's patient file ("Patients.in", "Patients.out"): fixed-width
// lines, one patient each, added to or updated in the clients and their patient details.
namespace modMD {

// The numbers of the failures the import reports ("Error 0x…", "Warning 0x…").
namespace Failure {
inline constexpr int FileNotFound = 53;
inline constexpr int FileAccess = 75;
inline constexpr int NotAPatientFile = 321;
inline constexpr int EmptyPatientCode = 1001;
inline constexpr int ControlCharacter = 1002;
inline constexpr int LineTooLong = 1003;
inline constexpr int EmptyName = 1004;
inline constexpr int BadDateOfBirth = 1005;
} // namespace Failure

// The 21 field widths of a line, 383 characters in all.
const QList<int>& Widths();

// Every blank-separated word with its first letter in upper case and the rest in lower case.
QString ProperCase(const QString& text);

// "Error 0x35: text" / "Warning 0x35: text": the number in upper-case hexadecimal, a negative
// number as its eight-digit two's complement.
QString FailureLine(const QString& kind, int number, const QString& description);

// Adds or updates the client and patient rows of one line's 21 trimmed fields (fields[0] may be
// replaced by a new code). Raises DbError when the data file refuses a value.
void ImportMDPatientRecord(QSqlDatabase db, QStringList& fields, const QString& defaultTerm);

// Imports the file at path into the data file of db: one transaction, a savepoint per record.
// Reports progress and every outcome line; raises nothing.
void ImportMDPatients(QSqlDatabase db, const QString& path, IProgress* progress, ILog* log);

} // namespace modMD
