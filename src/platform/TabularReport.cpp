#include "platform/TabularReport.h"

#include "platform/Db.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlRecord>
#include <cmath>

namespace {

QVariant boundValue(const QVariant& value, TabularReport::Bind bind)
{
    if (bind == TabularReport::Bind::Text)
        return value.isValid() ? value.toString() : QString();
    if (bind == TabularReport::Bind::Number)
        return value.toDouble();
    QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : vb::ParseDate(value.toString());
    if (!d.isValid())
        d = vb::DateFromSql(value);
    if (!d.isValid())
        return QVariant(); // no date: the comparison finds nothing
    return vb::SqlDate(bind == TabularReport::Bind::DayAfter ? d.addDays(1) : d);
}

} // namespace

QPair<QString, QVariantList> TabularReport::BindNamed(const QString& sql, const ReportParameters& parameters,
                                                      const QHash<QString, Bind>& binds)
{
    QString out;
    QVariantList values;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            Bind bind = Bind::Text;
            for (auto it = binds.cbegin(); it != binds.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    bind = it.value();
            values << boundValue(parameters.value(name), bind);
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return {out, values};
}

ReportModel TabularReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    const Spec& s = m_spec;
    ReportModel model;
    QList<Report::Column> columns;
    for (const Column& c : s.columns)
        columns << Report::Column{c.caption, c.kind};
    Report::Section& section = model.addSection(s.target, columns);
    const int n = int(s.columns.size());

    auto labelRow = [&](const QString& label, Report::Style style, const QList<double>& sums, bool withSums) {
        Report::Row row;
        row.style = style;
        row.cells.resize(n);
        row.cells[s.labelColumn] = label;
        if (withSums)
            for (int c = 0; c < n; ++c)
                if (s.columns[c].totalled)
                    row.cells[c] = Money::Cents(sums[c]);
        return row;
    };

    double balance = 0;
    const bool hasBalance = s.balanceColumn >= 0 && s.balanceColumn < n;
    if (hasBalance && !s.openingSql.isEmpty()) {
        const auto opening = BindNamed(s.openingSql, parameters, s.binds);
        balance = Db::scalar(db, opening.first, opening.second).toDouble();
    }

    const auto statement = BindNamed(s.sql, parameters, s.binds);
    QSqlQuery q = Db::exec(db, statement.first, statement.second);
    q.setForwardOnly(true);
    const QSqlRecord record = q.record();
    QList<int> fieldIndex;
    for (const Column& c : s.columns)
        fieldIndex << (c.field.isEmpty() ? -1 : record.indexOf(c.field));
    const int levelIndex = s.levelField.isEmpty() ? -1 : record.indexOf(s.levelField);
    const int groupIndex = s.groupField.isEmpty() ? -1 : record.indexOf(s.groupField);
    const int movementIndex = s.movementField.isEmpty() ? -1 : record.indexOf(s.movementField);

    QList<double> totals(n, 0.0), groupSums(n, 0.0);
    QVariant group;
    bool inGroup = false;
    bool any = false;
    auto closeGroup = [&] {
        if (!inGroup)
            return;
        section.rows << labelRow(s.subtotalLabel.arg(group.toString()), Report::Style::Subtotal, groupSums, true);
        groupSums.fill(0.0);
        inGroup = false;
    };

    while (q.next()) {
        if (!any && hasBalance && !s.openingSql.isEmpty()) {
            Report::Row opening = labelRow(s.openingLabel, Report::Style::Caption, totals, false);
            opening.cells[s.balanceColumn] = Money::Cents(balance);
            section.rows << opening;
        }
        any = true;
        const int level = levelIndex >= 0 ? q.value(levelIndex).toInt() : 0;
        if (groupIndex >= 0 && level == 0) {
            const QVariant key = q.value(groupIndex);
            if (!inGroup || key != group) {
                closeGroup();
                group = key;
                inGroup = true;
            }
        }
        Report::Row row;
        row.level = level;
        row.cells.resize(n);
        for (int c = 0; c < n; ++c) {
            if (fieldIndex[c] < 0)
                continue;
            const QVariant v = q.value(fieldIndex[c]);
            row.cells[c] = v;
            if (level == 0 && s.columns[c].totalled && !v.isNull()) {
                totals[c] += v.toDouble();
                groupSums[c] += v.toDouble();
            }
        }
        if (hasBalance && level == 0) {
            if (movementIndex >= 0)
                balance += q.value(movementIndex).toDouble();
            row.cells[s.balanceColumn] = Money::Cents(balance);
        }
        section.rows << std::move(row);
    }
    if (!any)
        return model; // empty: the no-data page
    closeGroup();
    if (s.grandTotal) {
        Report::Row total = labelRow(s.totalLabel, Report::Style::GrandTotal, totals, true);
        if (hasBalance)
            total.cells[s.balanceColumn] = Money::Cents(balance);
        section.rows << total;
    }
    return model;
}
