#include "Recordset.h"

#include "Db.h"
#include "Money.h"
#include "RecordsetCriteria.h"
#include "Vb.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <QSqlResult>
#include <QTime>
#include <QVector>
#include <sqlite3.h>

#include <algorithm>
#include <climits>

// How the rows are reached.
//
// A recordset over one table (SELECT list FROM table [WHERE] [ORDER BY] [LIMIT]) works on rowids:
// the source is run with the table's rowid put in front of its columns, and only the rowids are
// read, a page at a time, as the cursor moves on ("the keyset"). Field values are read for a
// block of rowids around the current row and kept. Writes go to the row by its rowid, so a
// changed text key updates its own row, and by the table's key as it was when the row's values
// were first read, or last read again on purpose (Resync, Requery, a write of its own): a rowid
// the file gave to another row after the one read was deleted (a table whose key is not its rowid
// hands the newest row's rowid on) is not that row. A table without a primary key is known by a
// unique constraint or index where it has one, else by every column, compared as read (IS, so an
// empty value matches an empty one; numbers bound as they were read, so they compare equal).
// Any other SELECT (joins, views, grouping) is read a page of whole rows at a time; such a
// recordset is read-only and its bookmarks are row numbers.
//
// Filter and Find wrap the source in a query whose condition is the translated criteria, so the
// criteria speak of the recordset's own field names; their literals are bound.

namespace {

constexpr int kFirstPage = 100;
constexpr int kLargestPage = 1 << 20;
constexpr int kOverlap = 16;   // rows read again before the next page, to stay aligned
constexpr int kBlock = 64;     // rows whose values are read together
constexpr int kFindChunk = 400;
constexpr int kCacheLimit = 20000;

// Error numbers of the recordset's own failures.
constexpr int kNoCurrentRow = 3021;
constexpr int kNotUpdatable = 3251;
constexpr int kNoSuchField = 3265;
constexpr int kTypeMismatch = 3421;
constexpr int kTooLong = Db::TooLong;
constexpr int kRowGone = Recordset::RowGoneError;
constexpr int kClosed = 3704;

[[noreturn]] void raise(const QSqlError& e, const QString& sql)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (text.trimmed().isEmpty()) text = sql;
    throw DbError(ok ? n : -1, text);
}

// ---- the source statement taken apart ----------------------------------------------------

struct SqlToken {
    enum Kind { Word, Name, Param, Punct, Literal };
    Kind kind;
    QString text;
    int start;
    int end;
    int depth;
};

QList<SqlToken> tokenizeSql(const QString& s)
{
    QList<SqlToken> out;
    int i = 0, depth = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const int e = s.indexOf("*/", i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        const int start = i;
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const QChar close = c == '[' ? QChar(']') : c;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    if (close != ']' && i + 1 < n && s[i + 1] == close) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            out.append({c == '\'' ? SqlToken::Literal : SqlToken::Name, s.mid(start, i - start), start, i, depth});
            continue;
        }
        if (c.isLetter() || c == '_') {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == '_' || s[i] == '$')) ++i;
            out.append({SqlToken::Word, s.mid(start, i - start), start, i, depth});
            continue;
        }
        if (c.isDigit()) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == '.')) ++i;
            out.append({SqlToken::Literal, s.mid(start, i - start), start, i, depth});
            continue;
        }
        ++i;
        if (c == '?') {
            while (i < n && s[i].isDigit()) ++i;
            out.append({SqlToken::Param, s.mid(start, i - start), start, i, depth});
            continue;
        }
        if (c == '(') {
            out.append({SqlToken::Punct, "(", start, i, depth});
            ++depth;
            continue;
        }
        if (c == ')') {
            depth = qMax(0, depth - 1);
            out.append({SqlToken::Punct, ")", start, i, depth});
            continue;
        }
        out.append({SqlToken::Punct, QString(c), start, i, depth});
    }
    return out;
}

bool isWord(const SqlToken& t, const char* w)
{
    return t.kind == SqlToken::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

QString unquote(const SqlToken& t)
{
    if (t.kind != SqlToken::Name) return t.text;
    QString inner = t.text.mid(1, t.text.size() - 2);
    if (t.text.startsWith('"')) inner.replace("\"\"", "\"");
    return inner;
}

// SELECT list FROM table [AS alias] [WHERE ...] [ORDER BY ...] [LIMIT ...]
struct SelectParts {
    bool simple = false;
    QString list;      // the select list as written
    QString from;      // the FROM clause as written
    QString rest;      // WHERE onwards
    QString table;     // the table's name
    QString qualifier; // what names the table in the statement (its alias or its name as written)
    int headParams = 0; // "?" in the select list and the FROM clause
};

SelectParts parseSelect(const QString& sql)
{
    SelectParts p;
    const QList<SqlToken> t = tokenizeSql(sql);
    if (t.isEmpty() || !isWord(t[0], "SELECT")) return p;
    int i = 1;
    if (i < t.size() && isWord(t[i], "DISTINCT")) return p;
    if (i < t.size() && isWord(t[i], "ALL")) ++i;
    int from = -1, clause = -1;
    for (int k = i; k < t.size(); ++k) {
        if (t[k].depth != 0) continue;
        for (const char* w : {"UNION", "INTERSECT", "EXCEPT", "GROUP", "HAVING", "WINDOW"})
            if (isWord(t[k], w)) return p;
        if (from < 0 && isWord(t[k], "FROM")) {
            from = k;
            continue;
        }
        if (from >= 0 && clause < 0)
            for (const char* w : {"WHERE", "ORDER", "LIMIT"})
                if (isWord(t[k], w)) clause = k;
    }
    if (from < 0 || from == i) return p;
    // An aggregate in the list makes one row of many.
    static const QStringList aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT"};
    for (int k = i; k + 1 < from; ++k)
        if (t[k].kind == SqlToken::Word && t[k + 1].text == "(" &&
            aggregates.contains(t[k].text, Qt::CaseInsensitive))
            return p;
    // The first table of the FROM clause is the one whose rows the recordset stands on; tables
    // joined to it may add columns (as the cashbook's account look-up does).
    const int fromEnd = clause < 0 ? t.size() : clause;
    auto isName = [](const SqlToken& tok) { return tok.kind == SqlToken::Word || tok.kind == SqlToken::Name; };
    auto isJoin = [](const SqlToken& tok) {
        for (const char* w : {"LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL", "JOIN"})
            if (isWord(tok, w)) return true;
        return tok.kind == SqlToken::Punct && tok.text == ",";
    };
    int k = from + 1;
    if (k >= fromEnd || !isName(t[k])) return p;
    const SqlToken& name = t[k++];
    QString qualifier = name.text;
    if (k < fromEnd && isWord(t[k], "AS")) {
        if (k + 1 >= fromEnd || !isName(t[k + 1])) return p;
        qualifier = t[k + 1].text;
        k += 2;
    } else if (k < fromEnd && isName(t[k]) && !isJoin(t[k])) {
        qualifier = t[k].text;
        ++k;
    }
    if (k < fromEnd && !isJoin(t[k])) return p;

    p.list = sql.mid(t[i].start, t[from].start - t[i].start).trimmed();
    const int fromTextEnd = clause < 0 ? sql.size() : t[clause].start;
    p.from = sql.mid(t[from + 1].start, fromTextEnd - t[from + 1].start).trimmed();
    p.rest = clause < 0 ? QString() : sql.mid(t[clause].start).trimmed();
    p.table = unquote(name);
    p.qualifier = qualifier;
    for (int k = i; k < fromEnd; ++k)
        if (t[k].kind == SqlToken::Param) {
            if (t[k].text.size() > 1) return SelectParts(); // numbered parameters: leave as it is
            ++p.headParams;
        }
    for (int k = fromEnd; k < t.size(); ++k)
        if (t[k].kind == SqlToken::Param && t[k].text.size() > 1) return SelectParts();
    p.simple = true;
    return p;
}

// ---- field types and values ----------------------------------------------------------------

struct FieldMeta {
    FieldInfo info;
    QString column; // the table's column it writes to
    bool typed = false;
};

void typeFromDeclaration(const QString& declared, FieldMeta& f)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_ ]+?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    const QRegularExpressionMatch m = re.match(declared);
    if (!m.hasMatch()) return;
    // The first word names the type ("MEMO TEXT" is a memo, "DOUBLE PRECISION" a double).
    const QString word = m.captured(1).simplified().section(' ', 0, 0).toUpper();
    const int size = m.captured(2).toInt();
    auto set = [&f](int type) {
        f.info.type = type;
        f.typed = true;
    };
    if (word == "LONG" || word == "INTEGER" || word == "INT" || word == "COUNTER" || word == "AUTOINCREMENT") set(FieldType::Long);
    else if (word == "DOUBLE" || word == "REAL" || word == "FLOAT" || word == "SINGLE") set(FieldType::Double);
    else if (word == "CURRENCY" || word == "MONEY") set(FieldType::Currency);
    else if (word == "DATETIME" || word == "DATE" || word == "TIME" || word == "TIMESTAMP") set(FieldType::Date);
    else if (word == "YESNO" || word == "BOOLEAN" || word == "BIT" || word == "LOGICAL") set(FieldType::Boolean);
    else if (word == "TEXT" || word == "VARCHAR" || word == "CHAR" || word == "NVARCHAR" || word == "NCHAR" || word == "STRING") {
        set(FieldType::Text);
        f.info.size = size;
    } else if (word == "MEMO" || word == "LONGTEXT" || word == "CLOB") set(FieldType::Memo);
}

int typeFromValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FieldType::Long;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::Text;
    }
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

const QRegularExpression& isoDate()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    return re;
}
const QRegularExpression& isoDateTime()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?$"));
    return re;
}
const QRegularExpression& timeOfDay()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    return re;
}

// A stored value in the form the program works with.
QVariant readValue(int type, const QVariant& raw)
{
    if (raw.isNull() || !raw.isValid()) return QVariant();
    switch (type) {
    case FieldType::Long:
        if (raw.typeId() == QMetaType::Double) {
            const double d = raw.toDouble();
            if (d == static_cast<double>(static_cast<qint64>(d))) return static_cast<qlonglong>(d);
            return d;
        }
        if (isNumber(raw)) return raw.toLongLong();
        return raw;
    case FieldType::Double:
    case FieldType::Currency:
        if (isNumber(raw)) return raw.toDouble();
        return raw;
    case FieldType::Date: {
        if (raw.typeId() != QMetaType::QString) return raw;
        const QString s = raw.toString().trimmed();
        QRegularExpressionMatch m = isoDate().match(s);
        if (m.hasMatch()) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            return d.isValid() ? QVariant(d) : raw;
        }
        m = isoDateTime().match(s);
        if (m.hasMatch()) {
            const QDateTime dt(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                               QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
            return dt.isValid() ? QVariant(dt) : raw;
        }
        m = timeOfDay().match(s);
        if (m.hasMatch()) {
            const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            return t.isValid() ? QVariant(t) : raw;
        }
        return raw;
    }
    case FieldType::Boolean:
        if (isNumber(raw)) return raw.toDouble() != 0;
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString().trimmed();
            if (s.compare("True", Qt::CaseInsensitive) == 0) return true;
            if (s.compare("False", Qt::CaseInsensitive) == 0) return false;
            if (vb::IsNumeric(s)) return vb::ToNumber(s) != 0;
        }
        return raw;
    case FieldType::Text:
    case FieldType::Memo:
        if (raw.typeId() == QMetaType::QString) return raw;
        if (raw.typeId() == QMetaType::Double) return QString::number(raw.toDouble(), 'g', 15);
        return raw.toString();
    default:
        return raw;
    }
}

[[noreturn]] void mismatch(const FieldInfo& f, const QVariant& v)
{
    throw DbError(kTypeMismatch, QStringLiteral("The value \"%1\" does not suit the field %2.").arg(v.toString(), f.name));
}

// A value the program gives, in the data file's form, ready to bind. Raises DbError when the
// field cannot take it.
QVariant storedValue(const FieldMeta& meta, const QVariant& v)
{
    const FieldInfo& f = meta.info;
    if (vb::IsNull(v)) return QVariant();
    const bool text = v.typeId() == QMetaType::QString;
    const QString s = text ? v.toString().trimmed() : QString();
    switch (f.type) {
    case FieldType::Long:
    case FieldType::Double:
    case FieldType::Currency: {
        double d = 0;
        if (v.typeId() == QMetaType::Bool) d = v.toBool() ? -1 : 0;
        else if (isNumber(v)) d = v.toDouble();
        else if (text && s.isEmpty()) return QVariant();
        else if (text && vb::IsNumeric(s)) d = vb::ToNumber(s);
        else mismatch(f, v);
        // No number field holds an infinity or a value that is no number.
        if (!std::isfinite(d)) mismatch(f, v);
        if (f.type == FieldType::Long) {
            // The fields of whole numbers hold 32 bits; a number beyond them is refused, never cut.
            if (!vb::FitsLong(d)) mismatch(f, v);
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
            return static_cast<qlonglong>(vb::CLng(d));
        }
        if (f.type == FieldType::Currency) return Money::Four(d);
        return d;
    }
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate) {
            if (!v.toDate().isValid()) mismatch(f, v);
            return vb::SqlDate(v.toDate());
        }
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid()) mismatch(f, v);
            if (dt.time() == QTime(0, 0)) return vb::SqlDate(dt.date());
            return vb::SqlDateTime(dt);
        }
        if (v.typeId() == QMetaType::QTime) {
            const QTime t = v.toTime();
            if (!t.isValid()) mismatch(f, v);
            return t.toString(t.second() ? "HH:mm:ss" : "HH:mm");
        }
        if (text) {
            if (s.isEmpty()) return QVariant();
            const QVariant known = readValue(FieldType::Date, s);
            if (known.typeId() != QMetaType::QString) return storedValue(meta, known);
            const QDate d = vb::ParseDate(s);
            if (d.isValid()) return vb::SqlDate(d);
        }
        mismatch(f, v);
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
        if (isNumber(v)) return v.toDouble() != 0 ? 1 : 0;
        if (text) {
            if (s.isEmpty()) return QVariant();
            for (const char* yes : {"True", "Yes", "On"})
                if (s.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) return 1;
            for (const char* no : {"False", "No", "Off"})
                if (s.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) return 0;
            if (vb::IsNumeric(s)) return vb::ToNumber(s) != 0 ? 1 : 0;
        }
        mismatch(f, v);
    case FieldType::Text:
    case FieldType::Memo: {
        QString out;
        if (text) out = v.toString();
        else if (v.typeId() == QMetaType::Bool) out = v.toBool() ? "True" : "False";
        else if (v.typeId() == QMetaType::Double) out = QString::number(v.toDouble(), 'g', 15);
        else if (v.typeId() == QMetaType::QDate) out = vb::FormatDate(v.toDate(), "dd/mm/yyyy");
        else out = v.toString();
        if (f.size > 0 && out.size() > f.size)
            throw DbError(kTooLong, Db::tooLongText(f.name, f.size));
        return out;
    }
    default:
        return v;
    }
}

// The columns that tell a row of the table from a row the file later gave the same rowid: its
// primary key; else the columns of a unique constraint or a unique index on plain columns; else
// every column (wholeRow), as a table without either may hold rows that differ in any of them.
QStringList rowIdentity(const QSqlDatabase& db, const QString& table, bool& wholeRow)
{
    wholeRow = false;
    QStringList columns;
    QSqlQuery pk = Db::exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
    while (pk.next()) columns << RecordsetCriteria::QuoteName(pk.value(0).toString());
    if (!columns.isEmpty()) return columns;

    QSqlQuery indexes = Db::exec(db, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" <> 0 "
                                                    "AND partial = 0 ORDER BY origin = 'u' DESC, name"),
                                 {table});
    while (indexes.next()) {
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {indexes.value(0)});
        QStringList index;
        bool plain = true;
        while (q.next()) {
            if (q.value(0).isNull()) plain = false; // an expression, not a column
            else index << RecordsetCriteria::QuoteName(q.value(0).toString());
        }
        if (plain && !index.isEmpty()) return index;
    }

    QSqlQuery all = Db::exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (all.next()) columns << RecordsetCriteria::QuoteName(all.value(0).toString());
    wholeRow = true;
    return columns;
}

sqlite3_stmt* statementOf(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) return *static_cast<sqlite3_stmt* const*>(h.constData());
    return nullptr;
}

} // namespace

// ---- the recordset's state -------------------------------------------------------------------

class RecordsetData {
public:
    enum class At { Before, Row, After, Deleted };

    QSqlDatabase db;
    QString sql;
    QVariantList values;
    CursorType cursor = CursorType::Keyset;
    bool open = false;

    bool rowidMode = false;
    bool updatable = false;
    QString table;
    QString qualifier;
    QString rowSource; // SELECT qualifier.rowid AS qv_rowid, list[, the key columns] FROM from
    QString source;    // rowSource with the rest of the statement, or the statement itself
    QVariantList headValues;
    QVector<FieldMeta> fields;
    // The table's key columns (an editable recordset's), read as qv_key1... after the fields;
    // every column of a table without a key (wholeRow).
    QStringList keyColumns;
    bool wholeRow = false;

    QString filter;
    RecordsetCriteria::Condition filterCondition;

    // The keyset: rowids (or row numbers) in order, as far as read.
    QVector<qint64> keys;
    QSet<qint64> known;
    // Per rowid, the table's key its row held when its values were read, and the reading (see
    // readings) it was taken in: a row whose key was taken before the last reading of every row
    // takes it again with its values.
    QHash<qint64, QPair<QVariant, int>> readKeys;
    int readings = 0; // Resync of every row so far
    bool complete = false;
    int dbOffset = 0;
    int nextPage = kFirstPage;
    QVector<QVector<QVariant>> plainRows;    // the rows themselves when there is no rowid
    QHash<qint64, QVector<QVariant>> cache;  // field values by rowid

    At at = At::After;
    int pos = -1;

    EditMode mode = EditMode::None;
    QVector<QVariant> original; // the row as read when the edit began
    QVector<QVariant> buffer;
    QVector<QVariant> pending; // the stored form of each changed field
    QVector<bool> changed;
    At atBeforeAdd = At::After;
    int posBeforeAdd = -1;

    void requireOpen() const
    {
        if (!open) throw DbError(kClosed, QStringLiteral("The recordset is not open."));
        if (!db.isOpen()) throw DbError(kClosed, QStringLiteral("The connection of the recordset has been closed."));
    }

    QVariantList bindList(const QVariantList& extra = {}) const
    {
        QVariantList all = values;
        all.append(filterCondition.values);
        all.append(extra);
        return all;
    }

    QString filtered() const
    {
        if (filter.isEmpty()) return source;
        return QStringLiteral("SELECT * FROM (%1) WHERE (%2)").arg(source, filterCondition.sql);
    }

    void resetKeyset()
    {
        keys.clear();
        known.clear();
        complete = false;
        dbOffset = 0;
        nextPage = kFirstPage;
        plainRows.clear();
        cache.clear();
    }

    // Reads the next page of the keyset, large enough for `wanted` more rows (INT_MAX: all).
    void fetchMore(int wanted)
    {
        if (complete) return;
        requireOpen();
        int limit = wanted == INT_MAX ? -1 : qMax(nextPage, wanted + kOverlap);
        nextPage = qMin(nextPage * 2, kLargestPage);
        if (rowidMode) {
            const int offset = qMax(0, dbOffset - kOverlap);
            QSqlQuery q = Db::exec(db, QStringLiteral("SELECT qv_rowid FROM (%1) LIMIT ? OFFSET ?").arg(filtered()),
                                   bindList({limit, offset}));
            int got = 0;
            while (q.next()) {
                ++got;
                const qint64 k = q.value(0).toLongLong();
                if (known.contains(k)) continue;
                keys.append(k);
                known.insert(k);
            }
            dbOffset = offset + got;
            if (limit < 0 || got < limit) complete = true;
        } else {
            QSqlQuery q = Db::exec(db, QStringLiteral("SELECT * FROM (%1) LIMIT ? OFFSET ?").arg(filtered()),
                                   bindList({limit, dbOffset}));
            int got = 0;
            const int n = fields.size();
            while (q.next()) {
                ++got;
                QVector<QVariant> row(n);
                for (int i = 0; i < n; ++i) row[i] = readValue(fields[i].info.type, q.value(i));
                plainRows.append(row);
                keys.append(keys.size() + 1);
            }
            dbOffset += got;
            if (limit < 0 || got < limit) complete = true;
        }
    }

    // True when position index exists (reading the keyset as far as needed).
    bool ensure(int index)
    {
        if (index < 0) return false;
        while (index >= keys.size() && !complete) fetchMore(index - keys.size() + 1);
        return index < keys.size();
    }

    void completeAll() { fetchMore(INT_MAX); }

    // Values of the rows with these rowids, read from the table.
    void loadValues(const QVector<qint64>& rowids)
    {
        if (rowids.isEmpty()) return;
        if (cache.size() + rowids.size() > kCacheLimit) cache.clear();
        QStringList marks;
        QVariantList binds = headValues;
        for (qint64 k : rowids) {
            marks << QStringLiteral("?");
            binds << k;
        }
        QSqlQuery q = Db::exec(db, QStringLiteral("%1 WHERE %2.rowid IN (%3)").arg(rowSource, qualifier, marks.join(',')),
                               binds);
        const int n = fields.size();
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) row[i] = readValue(fields[i].info.type, q.value(i + 1));
            const qint64 k = q.value(0).toLongLong();
            cache.insert(k, row);
            if (!keyColumns.isEmpty()) {
                auto found = readKeys.find(k);
                if (found == readKeys.end()) readKeys.insert(k, {keyOf(q, n + 1), readings});
                else if (found->second < readings) *found = {keyOf(q, n + 1), readings};
            }
        }
        // A row that has gone since it was listed reads as Null.
        for (qint64 k : rowids)
            if (!cache.contains(k)) cache.insert(k, QVector<QVariant>(n));
    }

    const QVector<QVariant>& rowAt(int index)
    {
        if (!rowidMode) return plainRows[index];
        const qint64 key = keys[index];
        auto it = cache.constFind(key);
        if (it != cache.constEnd()) return *it;
        QVector<qint64> block;
        const int first = qMax(0, index - kBlock / 8);
        const int last = qMin(int(keys.size()), first + kBlock);
        for (int i = first; i < last; ++i)
            if (!cache.contains(keys[i])) block.append(keys[i]);
        if (!block.contains(key)) block.append(key);
        loadValues(block);
        return cache[key];
    }

    // The key the query holds from its column first on: one column's value, or a list of them.
    QVariant keyOf(const QSqlQuery& q, int first) const
    {
        if (keyColumns.size() == 1) return q.value(first);
        QVariantList values;
        for (int i = 0; i < keyColumns.size(); ++i) values << q.value(first + i);
        return values;
    }

    // The key of the row of this rowid as stored now; invalid when there is no such row.
    QVariant storedKey(qint64 rowid) const
    {
        if (keyColumns.isEmpty()) return QVariant();
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                       .arg(keyColumns.join(", "), RecordsetCriteria::QuoteName(table)),
                               {rowid});
        return q.next() ? keyOf(q, 0) : QVariant();
    }

    // The condition that finds the row of this rowid while it holds the key it was read with,
    // and the values it binds.
    QString rowCondition(qint64 rowid, QVariantList& binds) const
    {
        QString condition = QStringLiteral("rowid = ?");
        binds << rowid;
        const QVariant key = readKeys.value(rowid).first;
        for (int i = 0; i < keyColumns.size(); ++i) {
            condition += QStringLiteral(" AND %1 IS ?").arg(keyColumns[i]);
            binds << (keyColumns.size() == 1 ? key : key.toList().value(i));
        }
        return condition;
    }

    // Reads the row's values again, and its key with them: what it shows from now on.
    void refreshRow(qint64 rowid)
    {
        cache.remove(rowid);
        readKeys.remove(rowid);
        loadValues({rowid});
    }

    // The current row leaves the keyset (deleted, or gone since it was read): the cursor stands on
    // its position, and moving on goes to the rows either side of it.
    void removeCurrent()
    {
        const qint64 rowid = keys[pos];
        keys.remove(pos);
        known.remove(rowid);
        readKeys.remove(rowid);
        cache.remove(rowid);
        dbOffset = qMax(0, dbOffset - 1);
        at = At::Deleted;
    }

    // The row's values as stored now; empty when the row is gone.
    QVector<QVariant> storedRow(qint64 rowid)
    {
        QVariantList binds = headValues;
        binds << rowid;
        QSqlQuery q = Db::exec(db, QStringLiteral("%1 WHERE %2.rowid = ?").arg(rowSource, qualifier), binds);
        if (!q.next()) return {};
        QVector<QVariant> row(fields.size());
        for (int i = 0; i < fields.size(); ++i) row[i] = readValue(fields[i].info.type, q.value(i + 1));
        return row;
    }

    QVariant currentValue(int i)
    {
        if (mode != EditMode::None) return buffer[i];
        if (at != At::Row) return QVariant();
        return rowAt(pos)[i];
    }

    // A computed column takes its type from its first value that is not Null.
    void settleTypes()
    {
        QVector<int> untyped;
        for (int i = 0; i < fields.size(); ++i)
            if (!fields[i].typed) untyped << i;
        if (untyped.isEmpty()) return;
        const int n = qMin(int(keys.size()), kBlock);
        for (int i : untyped) {
            int type = FieldType::Text;
            for (int r = 0; r < n; ++r) {
                const QVariant v = rowidMode ? cache.value(keys[r]).value(i) : plainRows[r][i];
                if (!v.isNull() && v.isValid()) {
                    type = typeFromValue(v);
                    break;
                }
            }
            fields[i].info.type = type;
            fields[i].typed = true;
        }
        auto convert = [&](QVector<QVariant>& row) {
            for (int i : untyped)
                if (i < row.size()) row[i] = readValue(fields[i].info.type, row[i]);
        };
        for (auto& row : plainRows) convert(row);
        for (auto it = cache.begin(); it != cache.end(); ++it) convert(*it);
    }
};

// ---- Recordset ---------------------------------------------------------------------------

Recordset::Recordset() : d(std::make_unique<RecordsetData>()) {}

Recordset::~Recordset() = default;

void Recordset::Open(QSqlDatabase db, const QString& sql, const QVariantList& values, CursorType cursor)
{
    Close();
    if (!db.isOpen()) throw DbError(kClosed, QStringLiteral("The connection is not open."));
    QString text = sql.trimmed();
    while (text.endsWith(';')) text.chop(1);

    auto data = std::make_unique<RecordsetData>();
    data->db = db;
    data->sql = text;
    data->values = values;
    data->cursor = cursor;

    const SelectParts parts = parseSelect(text);
    if (parts.simple &&
        Db::scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                   {parts.table}).toInt() > 0) {
        data->rowidMode = true;
        data->table = Db::scalar(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                                 {parts.table}).toString();
        data->qualifier = parts.qualifier;
        QString keys;
        if (cursor == CursorType::Keyset) {
            data->keyColumns = rowIdentity(db, data->table, data->wholeRow);
            for (int i = 0; i < data->keyColumns.size(); ++i)
                keys += QStringLiteral(", %1.%2 AS qv_key%3").arg(parts.qualifier, data->keyColumns[i]).arg(i + 1);
        }
        // The keyset is listed without the key: it is taken with the values of the rows read.
        const QString listSource = QStringLiteral("SELECT %1.rowid AS qv_rowid, %2 FROM %3").arg(parts.qualifier, parts.list, parts.from);
        data->rowSource = QStringLiteral("SELECT %1.rowid AS qv_rowid, %2%4 FROM %3").arg(parts.qualifier, parts.list, parts.from, keys);
        data->source = parts.rest.isEmpty() ? listSource : listSource + ' ' + parts.rest;
        data->headValues = values.mid(0, parts.headParams);
    } else {
        data->source = text;
    }

    // The fields, their declared types and the table columns they come from.
    {
        QSqlQuery q(db);
        if (!q.prepare(data->rowidMode ? data->rowSource : data->source)) raise(q.lastError(), text);
        sqlite3_stmt* stmt = statementOf(q);
        if (!stmt) throw DbError(-1, QStringLiteral("The recordset needs an SQLite connection."));
        const int first = data->rowidMode ? 1 : 0;
        const int count = sqlite3_column_count(stmt) - int(data->keyColumns.size());
        for (int i = first; i < count; ++i) {
            FieldMeta f;
            f.info.type = 0; // until the declaration or the first value tells
            f.info.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
            if (const char* decl = sqlite3_column_decltype(stmt, i)) typeFromDeclaration(QString::fromUtf8(decl), f);
            const char* table = sqlite3_column_table_name(stmt, i);
            const char* origin = sqlite3_column_origin_name(stmt, i);
            if (data->rowidMode && cursor == CursorType::Keyset && table && origin &&
                QString::fromUtf8(table).compare(data->table, Qt::CaseInsensitive) == 0) {
                f.column = QString::fromUtf8(origin);
                f.info.updatable = true;
            }
            data->fields.append(f);
        }
    }
    data->updatable = data->rowidMode && cursor == CursorType::Keyset;
    data->open = true;
    d = std::move(data);

    try {
        if (d->ensure(0)) {
            d->at = RecordsetData::At::Row;
            d->pos = 0;
            if (d->rowidMode) d->rowAt(0);
        } else {
            d->at = RecordsetData::At::After;
            d->pos = -1;
        }
        d->settleTypes();
    } catch (...) {
        Close();
        throw;
    }
}

void Recordset::Close()
{
    d = std::make_unique<RecordsetData>();
}

bool Recordset::IsOpen() const { return d->open; }
QString Recordset::Source() const { return d->sql; }
QSqlDatabase Recordset::Connection() const { return d->db; }
CursorType Recordset::Cursor() const { return d->cursor; }
bool Recordset::IsUpdatable() const { return d->open && d->updatable; }

// ---- position ------------------------------------------------------------------------------

namespace {
// Moving on saves a pending edit, as the data access layer the screens were written for does.
void settle(Recordset& rs)
{
    if (rs.Mode() != EditMode::None) rs.Update();
}
} // namespace

bool Recordset::isBOF() const
{
    if (!d->open) return true;
    if (d->at == RecordsetData::At::Before) return true;
    return d->at == RecordsetData::At::After && !d->ensure(0);
}

bool Recordset::isEOF() const
{
    if (!d->open) return true;
    if (d->at == RecordsetData::At::After) return true;
    return d->at == RecordsetData::At::Before && !d->ensure(0);
}

void Recordset::MoveFirst()
{
    d->requireOpen();
    settle(*this);
    if (d->ensure(0)) {
        d->at = RecordsetData::At::Row;
        d->pos = 0;
    } else {
        d->at = RecordsetData::At::After;
        d->pos = -1;
    }
}

void Recordset::MoveLast()
{
    d->requireOpen();
    settle(*this);
    d->completeAll();
    if (d->keys.isEmpty()) {
        d->at = RecordsetData::At::After;
        d->pos = -1;
    } else {
        d->at = RecordsetData::At::Row;
        d->pos = d->keys.size() - 1;
    }
}

void Recordset::MoveNext() { Move(1); }

void Recordset::MovePrevious() { Move(-1); }

void Recordset::Move(int rows)
{
    d->requireOpen();
    settle(*this);
    if (rows == 0) return;
    using At = RecordsetData::At;
    long long target = 0;
    switch (d->at) {
    case At::Before:
        if (rows < 0) return;
        target = rows - 1;
        break;
    case At::Row:
        target = static_cast<long long>(d->pos) + rows;
        break;
    case At::Deleted:
        // The row after the deleted one now stands at its position.
        target = static_cast<long long>(d->pos) + (rows > 0 ? rows - 1 : rows);
        break;
    case At::After:
        if (rows > 0) return;
        d->completeAll();
        target = static_cast<long long>(d->keys.size()) + rows;
        break;
    }
    if (target < 0) {
        d->at = At::Before;
        d->pos = -1;
    } else if (target > INT_MAX || !d->ensure(static_cast<int>(target))) {
        d->at = At::After;
        d->pos = -1;
    } else {
        d->at = At::Row;
        d->pos = static_cast<int>(target);
    }
}

int Recordset::RecordCount()
{
    // Reading the rest of the keyset (rowids only) is exact and cheaper than counting the sorted
    // source again: the database would sort whole rows for a COUNT over an ordered subquery.
    d->requireOpen();
    d->completeAll();
    return d->keys.size();
}

int Recordset::AbsolutePosition() const
{
    return d->at == RecordsetData::At::Row ? d->pos + 1 : 0;
}

void Recordset::setAbsolutePosition(int position)
{
    d->requireOpen();
    settle(*this);
    if (position < 1 || !d->ensure(position - 1))
        throw DbError(kNoCurrentRow, QStringLiteral("There is no row at position %1.").arg(position));
    d->at = RecordsetData::At::Row;
    d->pos = position - 1;
}

QVariant Recordset::Bookmark() const
{
    if (d->at != RecordsetData::At::Row) return QVariant();
    return QVariant::fromValue<qlonglong>(d->keys[d->pos]);
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    d->requireOpen();
    settle(*this);
    bool ok = false;
    const qint64 key = bookmark.toLongLong(&ok);
    int index = ok ? d->keys.indexOf(key) : -1;
    while (ok && index < 0 && !d->complete) {
        const int from = d->keys.size();
        d->fetchMore(d->nextPage);
        index = d->keys.indexOf(key, from);
    }
    if (index < 0) throw DbError(kNoCurrentRow, QStringLiteral("The row of the bookmark is no longer in the recordset."));
    d->at = RecordsetData::At::Row;
    d->pos = index;
}

// ---- find, filter, clone, requery ------------------------------------------------------------

bool Recordset::Find(const QString& criteria, int skipRecords, bool forward)
{
    d->requireOpen();
    settle(*this);
    const RecordsetCriteria::Condition c = RecordsetCriteria::Translate(criteria, FieldNames());
    using At = RecordsetData::At;

    long long start = 0;
    switch (d->at) {
    case At::Row: start = static_cast<long long>(d->pos) + (forward ? skipRecords : -skipRecords); break;
    case At::Deleted: start = forward ? static_cast<long long>(d->pos) + skipRecords : static_cast<long long>(d->pos) - 1 - skipRecords; break;
    case At::Before: start = forward ? skipRecords : -1; break;
    case At::After:
        if (forward) start = LLONG_MAX;
        else {
            d->completeAll();
            start = static_cast<long long>(d->keys.size()) - 1 - skipRecords;
        }
        break;
    }

    int found = -1;
    if (start >= 0 && start <= INT_MAX) {
        if (d->rowidMode) {
            // The rows of each chunk of the keyset that meet the criteria, read by rowid.
            const QString sql = QStringLiteral("SELECT qv_rowid FROM (%1 WHERE %2.rowid IN (%3)) WHERE (%4)");
            int i = static_cast<int>(start);
            while (found < 0) {
                int lo = 0, hi = 0;
                if (forward) {
                    if (!d->ensure(i)) break;
                    d->ensure(i + kFindChunk - 1);
                    lo = i;
                    hi = qMin(int(d->keys.size()), i + kFindChunk);
                } else {
                    if (i < 0) break;
                    if (!d->ensure(i)) break;
                    lo = qMax(0, i - kFindChunk + 1);
                    hi = i + 1;
                }
                QStringList marks;
                QVariantList binds = d->headValues;
                for (int k = lo; k < hi; ++k) {
                    marks << QStringLiteral("?");
                    binds << d->keys[k];
                }
                binds.append(c.values);
                QSqlQuery q = Db::exec(d->db, sql.arg(d->rowSource, d->qualifier, marks.join(','), c.sql), binds);
                QSet<qint64> hits;
                while (q.next()) hits.insert(q.value(0).toLongLong());
                if (forward) {
                    for (int k = lo; k < hi && found < 0; ++k)
                        if (hits.contains(d->keys[k])) found = k;
                    i = hi;
                } else {
                    for (int k = hi - 1; k >= lo && found < 0; --k)
                        if (hits.contains(d->keys[k])) found = k;
                    i = lo - 1;
                }
            }
        } else {
            const QString sql = QStringLiteral("SELECT qv_pos FROM (SELECT row_number() OVER () AS qv_pos, * FROM (%1)) "
                                               "WHERE (%2) AND qv_pos %3 ? ORDER BY qv_pos %4 LIMIT 1")
                                    .arg(d->filtered(), c.sql, forward ? ">=" : "<=", forward ? "ASC" : "DESC");
            QVariantList binds = d->bindList();
            binds.append(c.values);
            binds.append(start + 1);
            const QVariant v = Db::scalar(d->db, sql, binds);
            if (v.isValid() && !v.isNull() && d->ensure(v.toInt() - 1)) found = v.toInt() - 1;
        }
    }

    if (found >= 0) {
        d->at = At::Row;
        d->pos = found;
        return true;
    }
    d->at = forward ? At::After : At::Before;
    d->pos = -1;
    return false;
}

QVariant Recordset::FirstMatch(const QString& criteria)
{
    d->requireOpen();
    const RecordsetCriteria::Condition c = RecordsetCriteria::Translate(criteria, FieldNames());
    QVariantList binds = d->bindList();
    binds.append(c.values);
    if (!d->rowidMode) {
        // Bookmarks are row numbers: the number of the first matching row.
        const QVariant v = Db::scalar(d->db, QStringLiteral("SELECT qv_pos FROM (SELECT row_number() OVER () AS qv_pos, * FROM (%1)) "
                                                            "WHERE (%2) ORDER BY qv_pos LIMIT 1")
                                                 .arg(d->filtered(), c.sql),
                                      binds);
        if (!v.isValid() || v.isNull()) return QVariant();
        return QVariant::fromValue<qlonglong>(v.toLongLong());
    }
    QSqlQuery q = Db::exec(d->db, QStringLiteral("SELECT qv_rowid FROM (%1) WHERE (%2)").arg(d->filtered(), c.sql), binds);
    QVector<qint64> matches;
    QSet<qint64> matching;
    while (q.next()) {
        const qint64 k = q.value(0).toLongLong();
        if (!matching.contains(k)) matches.append(k);
        matching.insert(k);
    }
    if (matches.isEmpty()) return QVariant();
    // The rows are read in order: every row read comes before every row not read yet, so the first
    // match among the rows read is the first of all; the rows are read on only while none is.
    auto placed = [&] { return std::any_of(matches.cbegin(), matches.cend(), [&](qint64 k) { return d->known.contains(k); }); };
    while (!placed() && !d->complete) d->fetchMore(d->nextPage);
    for (qint64 k : std::as_const(d->keys))
        if (matching.contains(k)) return QVariant::fromValue<qlonglong>(k);
    // Added since the rows were read.
    return QVariant::fromValue<qlonglong>(matches.first());
}

void Recordset::setFilter(const QString& criteria)
{
    d->requireOpen();
    settle(*this);
    if (criteria.trimmed().isEmpty()) {
        d->filter.clear();
        d->filterCondition = {};
    } else {
        d->filterCondition = RecordsetCriteria::Translate(criteria, FieldNames());
        d->filter = criteria;
    }
    d->resetKeyset();
    MoveFirst();
}

QString Recordset::Filter() const { return d->filter; }

std::unique_ptr<Recordset> Recordset::Clone() const
{
    d->requireOpen();
    auto copy = std::make_unique<Recordset>();
    copy->Open(d->db, d->sql, d->values, d->cursor);
    if (!d->filter.isEmpty()) copy->setFilter(d->filter);
    return copy;
}

void Recordset::Requery()
{
    d->requireOpen();
    settle(*this);
    using At = RecordsetData::At;
    const bool hadRow = d->at == At::Row;
    const qint64 key = hadRow ? d->keys[d->pos] : 0;
    const int oldPos = d->pos;
    const int wasRead = d->keys.size();
    const bool wasComplete = d->complete;
    ++d->readings; // every row's key is taken again with its values
    d->resetKeyset();
    // As far as the rows had been read, in one statement: finding the row stood on by reading page
    // after page would read the rows before it again for each page.
    if (wasComplete) d->completeAll();
    else if (wasRead > 0) d->fetchMore(wasRead);
    if (hadRow && d->rowidMode) {
        try {
            setBookmark(key);
            return;
        } catch (const DbError&) {
        }
    } else if (hadRow && d->ensure(oldPos)) {
        d->at = At::Row;
        d->pos = oldPos;
        return;
    }
    MoveFirst();
}

// ---- fields ------------------------------------------------------------------------------

int Recordset::FieldCount() const { return d->fields.size(); }

FieldInfo Recordset::Field(int index) const
{
    if (index < 0 || index >= d->fields.size())
        throw DbError(kNoSuchField, QStringLiteral("There is no field number %1.").arg(index));
    return d->fields[index].info;
}

int Recordset::FieldIndex(const QString& name) const
{
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].info.name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList Recordset::FieldNames() const
{
    QStringList names;
    for (const FieldMeta& f : d->fields) names << f.info.name;
    return names;
}

namespace {
int checkedIndex(const Recordset& rs, const QString& name)
{
    const int i = rs.FieldIndex(name);
    if (i < 0) throw DbError(kNoSuchField, QStringLiteral("The recordset has no field \"%1\".").arg(name));
    return i;
}
} // namespace

QVariant Recordset::Value(int index) const
{
    Field(index);
    return d->currentValue(index);
}

QVariant Recordset::Value(const QString& name) const { return Value(checkedIndex(*this, name)); }

QVariant Recordset::OriginalValue(int index) const
{
    Field(index);
    if (d->at != RecordsetData::At::Row || d->mode == EditMode::Add) return QVariant();
    return d->rowAt(d->pos)[index];
}

void Recordset::setValue(int index, const QVariant& value)
{
    d->requireOpen();
    Field(index);
    const FieldMeta& f = d->fields[index];
    if (!d->updatable) throw DbError(kNotUpdatable, QStringLiteral("The recordset cannot be updated."));
    if (!f.info.updatable)
        throw DbError(kNotUpdatable, QStringLiteral("The field %1 cannot be updated.").arg(f.info.name));
    const QVariant stored = storedValue(f, value); // raises before anything changes
    if (d->mode == EditMode::None) {
        if (d->at != RecordsetData::At::Row)
            throw DbError(kNoCurrentRow, QStringLiteral("There is no current row to change."));
        d->buffer = d->rowAt(d->pos);
        d->original = d->buffer;
        d->pending = QVector<QVariant>(d->fields.size());
        d->changed = QVector<bool>(d->fields.size(), false);
        d->mode = EditMode::InProgress;
    }
    d->pending[index] = stored;
    d->buffer[index] = readValue(f.info.type, stored);
    d->changed[index] = true;
}

void Recordset::setValue(const QString& name, const QVariant& value) { setValue(checkedIndex(*this, name), value); }

// ---- editing -------------------------------------------------------------------------------

EditMode Recordset::Mode() const { return d->mode; }

void Recordset::AddNew()
{
    d->requireOpen();
    if (!d->updatable) throw DbError(kNotUpdatable, QStringLiteral("The recordset cannot be updated."));
    settle(*this);
    d->atBeforeAdd = d->at;
    d->posBeforeAdd = d->pos;
    d->buffer = QVector<QVariant>(d->fields.size());
    d->pending = QVector<QVariant>(d->fields.size());
    d->changed = QVector<bool>(d->fields.size(), false);
    d->mode = EditMode::Add;
}

void Recordset::Update()
{
    if (d->mode == EditMode::None) return;
    d->requireOpen();
    QStringList columns;
    QVariantList binds;
    for (int i = 0; i < d->fields.size(); ++i) {
        if (!d->changed[i]) continue;
        columns << RecordsetCriteria::QuoteName(d->fields[i].column);
        binds << d->pending[i];
    }
    const QString table = RecordsetCriteria::QuoteName(d->table);
    if (d->mode == EditMode::Add) {
        // The new row goes to the end of the keyset, which is read to its end first.
        d->completeAll();
        QString sql;
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(", "), marks.join(", "));
        }
        QSqlQuery q = Db::exec(d->db, sql, binds);
        const qint64 rowid = q.lastInsertId().toLongLong();
        d->keys.append(rowid);
        d->known.insert(rowid);
        d->mode = EditMode::None;
        d->at = RecordsetData::At::Row;
        d->pos = d->keys.size() - 1;
        d->refreshRow(rowid);
        return;
    }
    if (d->at != RecordsetData::At::Row) {
        d->mode = EditMode::None;
        return;
    }
    const qint64 rowid = d->keys[d->pos];
    if (!columns.isEmpty()) {
        Transaction tx(d->db);
        // Only what was read is written over: a field another user has changed since is not, nor
        // a row another user wrote in place of the one read.
        const QVector<QVariant> now = d->storedRow(rowid);
        const bool sameKey = now.isEmpty() || d->keyColumns.isEmpty() || d->storedKey(rowid) == d->readKeys.value(rowid).first;
        if (now.isEmpty() || (!sameKey && !d->wholeRow))
            throw DbError(kRowGone, QString::fromLatin1(RowGoneText));
        bool changedMeanwhile = !sameKey; // a row without a key is only known by all its values
        for (int i = 0; i < d->fields.size(); ++i)
            if (d->changed[i] && now[i] != d->original[i]) changedMeanwhile = true;
        if (changedMeanwhile) {
            // The row shows what is stored, and a save from there writes over that.
            if (d->wholeRow) d->refreshRow(rowid);
            else d->cache.insert(rowid, now);
            throw DbError(RowChangedError, QString::fromLatin1(RowChangedText));
        }
        QStringList sets;
        for (const QString& c : columns) sets << c + " = ?";
        const QString row = d->rowCondition(rowid, binds);
        QSqlQuery q = Db::exec(d->db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(", "), row), binds);
        if (q.numRowsAffected() == 0)
            throw DbError(kRowGone, QString::fromLatin1(RowGoneText));
        q.finish();
        tx.commit();
    }
    d->mode = EditMode::None;
    d->refreshRow(rowid);
}

void Recordset::Resync(bool allRows)
{
    d->requireOpen();
    if (!d->rowidMode) return;
    if (allRows) {
        d->cache.clear();
        ++d->readings;
    } else if (d->at == RecordsetData::At::Row) d->refreshRow(d->keys[d->pos]);
}

void Recordset::CancelUpdate()
{
    if (d->mode == EditMode::Add) {
        d->at = d->atBeforeAdd;
        d->pos = d->posBeforeAdd;
    }
    d->mode = EditMode::None;
    d->buffer.clear();
    d->pending.clear();
    d->changed.clear();
}

void Recordset::Delete()
{
    d->requireOpen();
    if (!d->updatable) throw DbError(kNotUpdatable, QStringLiteral("The recordset cannot be updated."));
    if (d->mode == EditMode::Add) {
        CancelUpdate();
        return;
    }
    CancelUpdate();
    if (d->at != RecordsetData::At::Row) throw DbError(kNoCurrentRow, QStringLiteral("There is no current row to delete."));
    const qint64 rowid = d->keys[d->pos];
    // The row read goes, or nothing does: one statement finds it by its rowid and its key.
    d->rowAt(d->pos);
    QVariantList binds;
    const QString row = d->rowCondition(rowid, binds);
    QSqlQuery q = Db::exec(d->db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(RecordsetCriteria::QuoteName(d->table), row), binds);
    if (q.numRowsAffected() == 0) {
        q.finish();
        // A table known by every column cannot tell a row another user changed from one written in
        // place of the row read: either way the row then shows what is stored, and a Delete from
        // there deletes what the user sees.
        if (d->wholeRow && d->storedKey(rowid).isValid()) {
            d->refreshRow(rowid);
            throw DbError(RowChangedError, QStringLiteral("Another user has changed this row since it was shown here. "
                                                          "It was not deleted; the row now shows what is stored."));
        }
        throw DbError(kRowGone, QStringLiteral("The row cannot be deleted: it has been deleted since it was read."));
    }
    q.finish();
    d->removeCurrent();
}

bool Recordset::ReadStoredRow()
{
    d->requireOpen();
    using At = RecordsetData::At;
    if (!d->rowidMode || d->at != At::Row || d->mode != EditMode::None) return d->at == At::Row;
    const qint64 rowid = d->keys[d->pos];
    const auto read = d->readKeys.constFind(rowid);
    if (d->keyColumns.isEmpty() || read == d->readKeys.constEnd() || d->storedKey(rowid) == read->first) {
        d->refreshRow(rowid);
        return true;
    }
    // The row of the key read that another user wrote in place of this one, when the recordset's
    // source has it and no other position of the keyset stands for it already.
    QStringList match;
    QVariantList binds;
    for (int i = 0; i < d->keyColumns.size(); ++i) {
        match << QStringLiteral("%1 IS ?").arg(d->keyColumns[i]);
        binds << (d->keyColumns.size() == 1 ? read->first : read->first.toList().value(i));
    }
    QSqlQuery q = Db::exec(d->db, QStringLiteral("SELECT rowid FROM %1 WHERE %2")
                                      .arg(RecordsetCriteria::QuoteName(d->table), match.join(QStringLiteral(" AND "))),
                           binds);
    qint64 replacement = -1;
    while (replacement < 0 && q.next()) {
        const qint64 candidate = q.value(0).toLongLong();
        if (d->known.contains(candidate)) continue;
        const QVariant listed = Db::scalar(d->db, QStringLiteral("SELECT qv_rowid FROM (%1) WHERE qv_rowid = ?").arg(d->filtered()),
                                           d->bindList({candidate}));
        if (listed.isValid() && !listed.isNull()) replacement = candidate;
    }
    q.finish();
    if (replacement < 0) {
        d->removeCurrent();
        return false;
    }
    d->known.remove(rowid);
    d->readKeys.remove(rowid);
    d->cache.remove(rowid);
    d->keys[d->pos] = replacement;
    d->known.insert(replacement);
    d->refreshRow(replacement);
    return true;
}
