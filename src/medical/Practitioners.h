#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The practitioners of the practice (MOperators, at most eight): each owns a column of the
// appointment book (BoundColumn, the lowest one no practitioner uses) and an income account of
// its own under the account of the role "TopLevelMedicalIncome", with the role
// "Operator_" & Number. Adding, renaming and deleting each run in one transaction (joining the
// caller's); a failure writes nothing.
namespace Practitioners {

inline constexpr int MaximumCount = 8;
inline constexpr char Title[] = "Practitioners";
inline constexpr char LimitMessage[] = "Maximum limit on the number of practitioners is 8.";
inline constexpr char NoIncomeAccountMessage[] =
    "No account of the chart holds the role TopLevelMedicalIncome, so the new practitioner's income account "
    "cannot be made. Give the practice's income account that role in the chart of accounts first.";
inline constexpr char HasRecordsMessage[] =
    "This practitioner has billing records and cannot be deleted. Untick the practitioner to mark him/her as "
    "inactive instead.";
QString DeleteQuestion(const QString& name);

struct Entry {
    qint64 Number = 0;
    QString Name;
    int BoundColumn = 0;
    bool Active = true;
    QString Key() const { return QStringLiteral("%1:%2").arg(Number).arg(BoundColumn); }
};

// Every practitioner, active or not, by name. Raises DbError.
QList<Entry> List(QSqlDatabase db);

// The role of a practitioner's income account.
QString Role(qint64 number);

enum class AddOutcome { Added, LimitReached, NoIncomeAccount };
struct Added {
    AddOutcome Outcome = AddOutcome::Added;
    Entry Practitioner; // when Added
    QString Account;    // the new income account's code
};

// Adds a practitioner "New" with the lowest free BoundColumn and its income account: a child of
// the "TopLevelMedicalIncome" account, coded by the chart's proposal for a sub-account, a copy of
// the parent but for its code, range, description "New", role, level and children. The parent
// then has children. With eight practitioners already, or without the parent account, nothing is
// written. Raises DbError.
Added Add(QSqlDatabase db);

// Renames the practitioner and its income account's description. An empty name changes nothing
// (false). Raises DbError.
bool Rename(QSqlDatabase db, qint64 number, const QString& name);

// Marks the practitioner active (its column shows in the appointment book) or not. Raises DbError.
void SetActive(QSqlDatabase db, qint64 number, bool active);

// Why the practitioner may not be deleted (bills in its column, procedure notes with text, or
// records that use its income account); empty when nothing stands in the way. Raises DbError.
QString DeleteRefusal(QSqlDatabase db, qint64 number);

// Deletes the practitioner: its column's names on every sheet, its empty procedure rows, its row
// and its income account, after checking DeleteRefusal again inside the transaction (false and
// nothing written when it refuses). Raises DbError.
bool Delete(QSqlDatabase db, qint64 number);

} // namespace Practitioners
