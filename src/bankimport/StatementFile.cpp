#include "bankimport/StatementFile.h"

#include "platform/Vb.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace StatementFile {

namespace {

bool isControl(QChar c)
{
    const ushort u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F;
}

} // namespace

QString Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16); // reads the byte-order mark and drops it
        return utf16(bytes);
    }
    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8(body);
        if (!utf8.hasError()) return text;
    }
    // Some line is not UTF-8: each line is read as UTF-8 when it is, else in the Western code
    // page. A line end byte is never part of a UTF-8 sequence, so cutting there splits none.
    QString text;
    text.reserve(body.size());
    qsizetype from = 0;
    while (from < body.size()) {
        qsizetype end = from;
        while (end < body.size() && body[end] != '\n' && body[end] != '\r') ++end;
        if (end < body.size()) ++end;
        const QByteArrayView line = body.sliced(from, end - from);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = utf8(line);
        text += utf8.hasError() ? vb::FromCp1252(line) : decoded;
        from = end;
    }
    return text;
}

QList<Record> SplitRecords(const QString& text, const StartsRecord& startsRecord)
{
    QList<Record> records;
    const qsizetype n = text.size();
    qsizetype start = 0;  // where the record being read starts
    int startLine = 1;    // and its line
    int line = 1;         // the line of position i
    bool quoted = false;  // inside a quoted field
    bool fieldStart = true; // nothing but blanks read of the field yet
    qsizetype i = 0;
    const auto lineEnd = [&](qsizetype at) { return text[at] == u'\r' && at + 1 < n && text[at + 1] == u'\n' ? 2 : 1; };
    while (i < n) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') ++i;
                else quoted = false;
            } else if (c == u'\r' || c == u'\n') {
                const qsizetype next = i + lineEnd(i);
                ++line;
                if (startsRecord) {
                    qsizetype end = next;
                    while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
                    if (startsRecord(text.mid(next, end - next))) {
                        // The quote is left open where a record of its own begins: the broken
                        // record ends here and the next one is read afresh.
                        records << Record{startLine, text.mid(start, i - start), line};
                        start = i = next;
                        startLine = line;
                        quoted = false;
                        fieldStart = true;
                        continue;
                    }
                }
                i = next - 1;
            }
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            records << Record{startLine, text.mid(start, i - start)};
            i += lineEnd(i);
            start = i;
            startLine = ++line;
            fieldStart = true;
            continue;
        }
        if (c == u',') fieldStart = true;
        else if (c == u'"' && fieldStart) quoted = true;
        else if (c != u' ' && c != u'\t') fieldStart = false;
        ++i;
    }
    if (quoted) {
        // The quote never closed: it quotes nothing, and the rest is taken line by line.
        int number = startLine;
        qsizetype from = start;
        for (qsizetype j = start; j <= n; ++j) {
            if (j < n && text[j] != u'\r' && text[j] != u'\n') continue;
            if (j < n || from < n) records << Record{number++, text.mid(from, j - from)};
            if (j < n) j += lineEnd(j) - 1;
            from = j + 1;
        }
    } else if (start < n) {
        records << Record{startLine, text.mid(start)};
    }
    return records;
}

Contents Read(const QString& path, const StartsRecord& startsRecord)
{
    Contents c;
    QFile file(path);
    const QFileInfo info(path);
    if (info.exists() && info.size() > MaxSize) {
        c.problem = Problem::TooLarge;
        return c;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        c.problem = Problem::Unreadable;
        c.reason = file.errorString();
        return c;
    }
    const QByteArray bytes = file.read(MaxSize + 1);
    if (file.error() != QFileDevice::NoError) {
        c.problem = Problem::Unreadable;
        c.reason = file.errorString();
        return c;
    }
    if (bytes.size() > MaxSize) {
        c.problem = Problem::TooLarge;
        return c;
    }
    if (bytes.isEmpty()) {
        c.problem = Problem::Empty;
        return c;
    }
    const QString text = Decode(bytes);
    for (QChar ch : text)
        if (isControl(ch)) {
            c.problem = Problem::NotText;
            return c;
        }
    c.records = SplitRecords(text, startsRecord);
    bool blank = true;
    for (const Record& record : std::as_const(c.records))
        if (!record.text.trimmed().isEmpty()) blank = false;
    if (blank) {
        c.problem = Problem::Empty;
        c.records.clear();
    }
    return c;
}

QStringList SplitFields(const QString& record)
{
    QStringList fields;
    QString field;
    bool quoted = false;    // inside the quotes of a quoted field
    bool wasQuoted = false; // the field started with a quote
    bool fieldStart = true;
    const qsizetype n = record.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = record[i];
        if (quoted) {
            if (c != u'"') field += c;
            else if (i + 1 < n && record[i + 1] == u'"') field += record[++i];
            else quoted = false;
            continue;
        }
        if (c == u',') {
            fields << field;
            field.clear();
            fieldStart = true;
            wasQuoted = false;
            continue;
        }
        if (fieldStart && (c == u' ' || c == u'\t')) continue;
        if (fieldStart && c == u'"') {
            quoted = wasQuoted = true;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        // Blanks between a closing quote and the comma belong to no field.
        if (wasQuoted && (c == u' ' || c == u'\t')) continue;
        field += c;
    }
    fields << field;
    return fields;
}

QDate FieldDate(const QString& field)
{
    QString t = field.trimmed();
    if (t.size() >= 2 && t.startsWith('"') && t.endsWith('"')) t = t.mid(1, t.size() - 2);
    return vb::ParseDate(t);
}

bool LooksLikeDate(const QString& field)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*\"?\\s*\\d+([/.\\-])\\d+\\1\\d+\\s*\"?\\s*$"));
    return shape.match(field).hasMatch();
}

double Amount(const QString& text)
{
    if (vb::IsNumeric(text)) return vb::ToNumber(text);
    return vb::Val(text);
}

} // namespace StatementFile
