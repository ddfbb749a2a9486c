#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The criteria texts that Find and Filter take, as the screens write them, turned into an SQL
// condition over the recordset's own field names. Every literal becomes a bound value; only the
// names of the recordset's fields, quoted, and the translated operators reach the SQL text.
//
// Accepted:
//   Field = 'text'         text literal in single (or double) quotes, doubled quotes inside
//   Field <> 12.5          numbers, with an optional sign
//   [Date] >= #07/01/2003# date literals month first (#mm/dd/yyyy[ hh:mm[:ss]]#) or
//                          #yyyy-mm-dd[ hh:mm[:ss]]#, bound in the data file's form
//   Payment = True         True and False (bound as 1 and 0)
//   Name LIKE 'ab*'        wildcards * and ? or % and _; [x] takes x literally
//   Field IS [NOT] NULL, Field = Null, Field <> Null
//   Field [NOT] IN (1, 2), Field [NOT] BETWEEN a AND b
//   AND, OR, NOT, parentheses; comparison operators = <> != < > <= >=
// Field names may stand in brackets; a name that is not a field of the recordset, and anything
// else the grammar does not know, raises DbError.
class RecordsetCriteria {
public:
    struct Condition {
        QString sql;
        QVariantList values;
    };

    static Condition Translate(const QString& criteria, const QStringList& fieldNames);

    // A Jet date literal's text (without the #) in the data file's form: "yyyy-MM-dd",
    // "yyyy-MM-dd HH:mm:ss", or "HH:mm[:ss]" for a time alone. Empty when it is no date.
    static QString JetDateToSql(const QString& text);
    // A LIKE pattern in Jet or ADO form as an SQLite LIKE pattern with "\" as its escape.
    static QString LikePattern(const QString& pattern);
    // A field or table name as a quoted SQL identifier, quotes inside doubled.
    static QString QuoteName(const QString& name);
};
