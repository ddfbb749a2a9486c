#pragma once

#include "controls/ColumnDef.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The record search without its window: the record types, their result columns and fields,
// and the statement for a typed text. Every keyword, number and date goes into the statement
// as a bound value.
class SearchQuery {
public:
    enum Type { Unknown, Payment, Receipt, DebtorInvoice, CreditorInvoice, PurchaseOrder, Appointment };

    struct Statement {
        QString sql;          // empty: nothing to run
        QVariantList values;  // bound in order
    };

    // The type of a name, compared in lower case ("debtor invoice"); Unknown for others.
    static Type TypeOf(const QString& name);
    static QString TypeName(Type type);     // "debtor invoice"
    // First letter of every word in capitals, the rest in lower case ("Debtor Invoice").
    static QString ProperCase(const QString& text);

    // Result columns and searchable fields of a type (empty for Unknown).
    static QList<ColumnDef> Columns(Type type);
    static QStringList Fields(Type type);
    // The column carrying the key that Display needs ("Number"; "LineNumber" for appointments).
    static QString KeyField(Type type);

    // The statement that finds the rows of type whose field (compared in lower case) matches
    // text. today is the day the overdue days count to. An empty text gives no statement.
    static Statement Build(Type type, const QString& field, const QString& text, const QDate& today);

    // The overdue days the results show for an invoice or order: 0 when the balance is 0; for a
    // term "N-I" the days from (date + N) to today; for "N-M" from (last day of the date's
    // month + N) to today; Null for any other term. A Null balance counts as not paid.
    static QVariant OverdueDays(const QDate& date, const QString& term, const QVariant& balance, const QDate& today);

    // How the results show a value of a column (dates day first, money with the dollar sign,
    // overdue days as "N days" and blank when not positive).
    static QString Display(const ColumnDef& column, const QVariant& value);

    // Escapes the LIKE wildcards of a keyword ("\" is the escape character).
    static QString EscapeLike(const QString& keyword);

    // The number searched for a typed text: its value when it reads as an amount ("$1,200.50"),
    // otherwise its leading number (0 when none).
    static double NumberOf(const QString& text);
};
