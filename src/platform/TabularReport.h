#pragma once

#include "platform/ReportBuilder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

// A list-style report described as a table rather than written as a function: a statement with
// named parameters (":StartDate") taken from the report's parameters, the columns to show with
// their kinds, an optional group key with a subtotal under each group, an optional running
// balance that starts from an opening line, and a grand total.
class TabularReport : public ReportBuilder {
public:
    // How a report parameter is bound: as text, as a date ("dd/mm/yyyy" or a date -> ISO text),
    // as the day after a date (for "< end + 1 day" periods), as a number, or as the value it is
    // (a Null stays Null).
    enum class Bind { Text, Date, DayAfter, Number, Value };

    struct Column {
        QString caption;
        Report::Kind kind = Report::Kind::Text;
        QString field;       // the statement's result column
        bool totalled = false; // summed into the subtotals and the grand total
    };

    struct Spec {
        QString target = QStringLiteral("Detail");
        QString sql;
        QHash<QString, Bind> binds; // parameters not listed are bound as text
        QList<Column> columns;
        int labelColumn = 0;        // where "Total", subtotal and opening labels stand

        QString levelField;         // rows above level 0 are lines under a row: shown, not summed

        // A list whose order no index gives, read a part at a time: partitionSql (same parameters)
        // gives the parts in the list's order, one value each, and sql runs once per part with that
        // value bound as ":Partition" (as it is: Null stays Null), so only one part is ever sorted
        // in memory. Empty: sql runs once.
        QString partitionSql;

        QString groupField;         // a new group starts where this value changes
        QString subtotalLabel = QStringLiteral("Total %1"); // %1: the group's value

        // The running balance: shown in balanceColumn, moved by movementField on every level-0 row,
        // starting from the first column of openingSql (same parameters) on an opening line.
        int balanceColumn = -1;
        QString movementField;
        QString openingSql;
        QString openingLabel = QStringLiteral("Opening balance");

        bool grandTotal = true;
        QString totalLabel = QStringLiteral("Total");
        Report::Style totalStyle = Report::Style::GrandTotal;
    };

    explicit TabularReport(Spec spec) : m_spec(std::make_shared<const Spec>(std::move(spec))) {}
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
    // A list of more than Report::LongList rows stays on its statement, read as the pages are laid
    // out (the rows it read to know that are handed on, so the statement runs once for the first
    // reader); a shorter one is the model of Build.
    ReportModel Stream(const ReportParameters& parameters, QSqlDatabase db) const override;

    // The statement with its ":Name" parameters replaced by "?" and their values in order.
    static QPair<QString, QVariantList> BindNamed(const QString& sql, const ReportParameters& parameters,
                                                  const QHash<QString, Bind>& binds);

private:
    class Reader;
    ReportModel model() const;

    std::shared_ptr<const Spec> m_spec;
};
