#pragma once

#include "cashbook/CashbookRecord.h"

#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// A wages payment's lines: under a payment booked to the wages account (or the account for
// payments without an ABN, or one beneath either), a wage line that repeats the payment is
// followed by its withholding line ("PAYG", payee "ATO") and its superannuation line ("SUPER"),
// both pointing to the wage line by its number. Adding, deleting and reversing treat the three
// as one.
namespace WagesGroup {

// What the parent row of a split makes its lines: a wages split, a withholding split or neither.
// The wages test comes first: a parent within both counts as wages.
enum class Kind { None, Wages, Withholding };
Kind ParentKind(QSqlDatabase db, const QString& parentAccount);

// The three lines' cells by payments column, in the order they are written. Values are taken
// from the parent row (its Date, PaymentType, PaymentNumber, Details, Account and Amount). The
// superannuation amount is the parent's amount times the rate; a rate that is empty or does not
// read as a number gives 0. The withholding and superannuation lines' ReferenceNumber is left to
// the caller (the wage line's number once it is stored).
struct Line {
    QMap<int, QVariant> cells;
    int secondsAfter = 0; // SortDate: the time of entry plus this
};
QList<Line> Lines(Kind kind, const QVariantMap& parent, const QString& superLevyRate, QSqlDatabase db);

// The rows that go with a deleted line of a wages split, as grid criteria in the order they are
// deleted after the line itself: for a "PAYG" or "SUPER" line its wage line, then the wage
// line's "PAYG" and "SUPER" lines; for a "REV" line nothing; for any other line its "PAYG" and
// "SUPER" lines.
QStringList DeleteCompanions(const QString& code, qint64 number, qint64 referenceNumber);

// The rest of a reversed row's group: the rows coded "PAYG" or "SUPER" that point to the wage
// line, and, for a "PAYG" or "SUPER" row, the wage line itself; the row's own code is not looked
// for. Ordered as the statement returns them: the companions first, then the wage line.
CashbookRecord::Statement ReversalCompanions(const QString& code, qint64 number, qint64 referenceNumber);

} // namespace WagesGroup
