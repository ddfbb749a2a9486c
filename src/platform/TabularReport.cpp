/*
 * Turns a Spec into report rows. BindNamed rewrites each statement's ":Name" parameters to "?" and
 * converts their values through boundValue. Reader runs the opening and partition statements, then
 * the main statement once or once per part, and queues its rows together with the opening line,
 * the subtotals and the grand total. Build drains a Reader into the model's one section. Stream
 * keeps only the first rows and hands the Reader on, so a long list is read as the pages are laid
 * out.
 */
#include "platform/TabularReport.h"

#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Vb.h"

#include <QSqlRecord>
#include <cmath>
#include <utility>

namespace {

// Converts one parameter for its binding. Text turns an invalid value into an empty string, and
// Value passes it on untouched. A date is taken as a QDate, else through vb::ParseDate on its
// text, else through vb::DateFromSql. DayAfter then adds a day, so "< :End" still keeps the rows
// of the end date itself.
QVariant boundValue(const QVariant& value, TabularReport::Bind bind)
{
    if (bind == TabularReport::Bind::Text)
        return value.isValid() ? value.toString() : QString();
    if (bind == TabularReport::Bind::Number)
        return value.toDouble();
    if (bind == TabularReport::Bind::Value)
        return value;
    QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : vb::ParseDate(value.toString());
    if (!d.isValid())
        d = vb::DateFromSql(value);
    if (!d.isValid())
        return QVariant(); // no date: the comparison finds nothing
    return vb::SqlDate(bind == TabularReport::Bind::DayAfter ? d.addDays(1) : d);
}

} // namespace

// Text inside '...', "..." or [...] is copied as it is, so a colon there is no parameter. Each
// ":Name" becomes "?" and appends its value, once per occurrence. With End bound DayAfter, "d >=
// :Start AND d < :End" gives "d >= ? AND d < ?" and the values Start, then the day after End.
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
            // Names match the binds without regard to case, so ":startdate" finds a "StartDate"
            // entry; a name with no entry binds as text.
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

// The rows of the report in order, read from its statement one at a time: the opening line before
// the first row, a subtotal where a group ends, the grand total after the last row.
class TabularReport::Reader {
public:
    Reader(std::shared_ptr<const Spec> spec, const ReportParameters& parameters, QSqlDatabase db)
        : m_spec(std::move(spec)), s(*m_spec), n(int(s.columns.size())), totals(n, 0.0), groupSums(n, 0.0),
          m_parameters(parameters), m_db(db)
    {
        hasBalance = s.balanceColumn >= 0 && s.balanceColumn < n;
        if (hasBalance && !s.openingSql.isEmpty()) {
            const auto opening = BindNamed(s.openingSql, parameters, s.binds);
            balance = Db::scalar(db, opening.first, opening.second).toDouble();
        }
        if (!s.partitionSql.isEmpty()) {
            const auto parts = BindNamed(s.partitionSql, parameters, s.binds);
            QSqlQuery p = Db::exec(db, parts.first, parts.second);
            while (p.next())
                m_partitions << p.value(0);
            if (m_partitions.isEmpty()) {
                done = true; // no part: no rows
                return;
            }
        }
        // Column positions come from the first part's result only, so every part must return the
        // same columns; a field the result lacks gives -1, and its column stays empty.
        startStatement();
        const QSqlRecord record = q.record();
        for (const Column& c : s.columns)
            fieldIndex << (c.field.isEmpty() ? -1 : record.indexOf(c.field));
        levelIndex = s.levelField.isEmpty() ? -1 : record.indexOf(s.levelField);
        groupIndex = s.groupField.isEmpty() ? -1 : record.indexOf(s.groupField);
        movementIndex = s.movementField.isEmpty() ? -1 : record.indexOf(s.movementField);
    }

    // One statement row can queue several lines, and the end queues the closing ones, so readRow
    // runs until something is queued or the rows are done.
    bool next(Report::Row& out)
    {
        while (pending.isEmpty() && !done)
            readRow();
        if (pending.isEmpty())
            return false;
        out = pending.takeFirst();
        return true;
    }

private:
    Report::Row labelRow(const QString& label, Report::Style style, const QList<double>& sums, bool withSums) const
    {
        Report::Row row;
        row.style = style;
        row.cells.resize(n);
        row.cells[s.labelColumn] = label;
        if (withSums)
            for (int c = 0; c < n; ++c)
                if (s.columns[c].totalled)
                    row.cells[c] = Money::Cents(sums[c]);
        return row;
    }

    // Queues the finished group's subtotal, with the group's value in subtotalLabel's %1, and
    // restarts groupSums; before the first group it does nothing.
    void closeGroup()
    {
        if (!inGroup)
            return;
        pending << labelRow(s.subtotalLabel.arg(group.toString()), Report::Style::Subtotal, groupSums, true);
        groupSums.fill(0.0);
        inGroup = false;
    }

    // Runs the statement, for the next part when the list is read in parts.
    void startStatement()
    {
        auto statement = BindNamed(s.sql, partitioned(), bindsWithPartition());
        q = Db::exec(m_db, statement.first, statement.second);
        q.setForwardOnly(true);
    }
    ReportParameters partitioned() const
    {
        ReportParameters p = m_parameters;
        if (!m_partitions.isEmpty())
            p.set(QStringLiteral("Partition"), m_partitions[m_part]);
        return p;
    }
    QHash<QString, Bind> bindsWithPartition() const
    {
        QHash<QString, Bind> binds = s.binds;
        binds.insert(QStringLiteral("Partition"), Bind::Value);
        return binds;
    }
    // The statement's next row, going on to the next part at the end of one.
    bool nextStatementRow()
    {
        // A part with no rows is passed over, and the next part is started. Without parts, m_part
        // + 1 is 1 against a size of 0, so the statement's first end is the end of the list.
        while (!q.next()) {
            q.finish();
            if (m_part + 1 >= m_partitions.size())
                return false;
            ++m_part;
            startStatement();
        }
        return true;
    }

    // Queues the next statement row with the lines it brings (an opening, a subtotal), or the
    // closing lines after the last.
    void readRow()
    {
        // An empty result queues nothing, not even the opening or the total. Otherwise the last
        // group's subtotal is queued, then the grand total carrying the closing balance.
        if (!nextStatementRow()) {
            done = true;
            q.finish();
            if (!any)
                return; // empty: the no-data page
            closeGroup();
            if (s.grandTotal) {
                Report::Row total = labelRow(s.totalLabel, s.totalStyle, totals, true);
                if (hasBalance)
                    total.cells[s.balanceColumn] = Money::Cents(balance);
                pending << total;
            }
            return;
        }
        if (!any && hasBalance && !s.openingSql.isEmpty()) {
            Report::Row opening = labelRow(s.openingLabel, Report::Style::Caption, totals, false);
            opening.cells[s.balanceColumn] = Money::Cents(balance);
            pending << opening;
        }
        any = true;
        // Without a level field every row is level 0. Only level-0 rows start groups, add to the
        // sums and move the balance; lines under a row stay in that row's group.
        const int level = levelIndex >= 0 ? q.value(levelIndex).toInt() : 0;
        if (groupIndex >= 0 && level == 0) {
            const QVariant key = q.value(groupIndex);
            // Keys A, A, B queue row, row, "Total A", row: the subtotal goes ahead of the row that
            // changed the key.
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
        // An opening of 100 with movements of 20 and -5 shows 120 and then 115, and the total line
        // shows 115. Without a movement field, each row shows the opening balance.
        if (hasBalance && level == 0) {
            if (movementIndex >= 0)
                balance += q.value(movementIndex).toDouble();
            row.cells[s.balanceColumn] = Money::Cents(balance);
        }
        pending << std::move(row);
    }

    // Declared before s, so the Spec that s refers to is held first and lives as long as the
    // Reader.
    std::shared_ptr<const Spec> m_spec;
    const Spec& s;
    const int n;
    QSqlQuery q;
    QList<int> fieldIndex;
    int levelIndex = -1, groupIndex = -1, movementIndex = -1;
    bool hasBalance = false;
    double balance = 0;
    QList<double> totals, groupSums;
    QVariant group;
    bool inGroup = false;
    bool any = false;
    bool done = false;
    QList<Report::Row> pending;
    ReportParameters m_parameters;
    QSqlDatabase m_db;
    QVariantList m_partitions;
    qsizetype m_part = 0;
};

// One section named by target, with the columns' captions and kinds and no rows yet.
ReportModel TabularReport::model() const
{
    ReportModel model;
    QList<Report::Column> columns;
    for (const Column& c : m_spec->columns)
        columns << Report::Column{c.caption, c.kind};
    model.addSection(m_spec->target, columns);
    return model;
}

ReportModel TabularReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model = this->model();
    Reader reader(m_spec, parameters, db);
    Report::Row row;
    while (reader.next(row))
        model.sections.first().rows << std::move(row);
    return model;
}

ReportModel TabularReport::Stream(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model = this->model();
    Report::Section& section = model.sections.first();
    auto reader = std::make_shared<Reader>(m_spec, parameters, db);
    Report::Row row;
    // Reads until the list holds LongList + 1 rows, which proves it long; a reader that ends first
    // leaves a short list, returned whole.
    while (section.rows.size() <= Report::LongList)
        if (!reader->next(row))
            return model; // a short list: held whole
        else
            section.rows << std::move(row);

    // The first reader goes on from the rows already read; any later one runs the statement again.
    struct First {
        QList<Report::Row> rows;
        std::shared_ptr<Reader> reader;
    };
    auto first = std::make_shared<First>(First{std::move(section.rows), std::move(reader)});
    section.rows.clear();
    // The spec, the parameters and the connection are captured by value, so the stream outlives
    // this report and its caller. Each call returns a fresh row reader.
    section.stream = [first, spec = m_spec, parameters, db]() -> Report::RowReader {
        // Moving first->reader out leaves it null, so only the first call gets the buffered rows
        // and the open statement. Later calls build a new Reader, which runs the statements again.
        std::shared_ptr<Reader> reader = std::move(first->reader);
        QList<Report::Row> rows;
        if (reader)
            rows = std::exchange(first->rows, {});
        else
            reader = std::make_shared<Reader>(spec, parameters, db);
        return [reader, rows = std::move(rows), at = qsizetype(0)](Report::Row& row) mutable {
            if (at < rows.size()) {
                row = rows[at++];
                return true;
            }
            return reader->next(row);
        };
    };
    return model;
}
