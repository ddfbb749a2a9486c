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
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16); // reads the byte-order mark and drops it
        return utf16(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder western("windows-1252");
    if (western.isValid()) return western(bytes);
    return QString::fromLatin1(bytes);
}

QStringList SplitLines(const QString& text)
{
    static const QRegularExpression ends(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(ends);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

Contents Read(const QString& path)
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
    c.lines = SplitLines(text);
    bool blank = true;
    for (const QString& line : std::as_const(c.lines))
        if (!line.trimmed().isEmpty()) blank = false;
    if (blank) {
        c.problem = Problem::Empty;
        c.lines.clear();
    }
    return c;
}

QStringList SplitFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (QChar c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            fields << field;
            field.clear();
            continue;
        }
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

double Amount(const QString& text)
{
    if (vb::IsNumeric(text)) return vb::ToNumber(text);
    return vb::Val(text);
}

} // namespace StatementFile
