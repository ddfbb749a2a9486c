/*
 * Turns a screen's criteria text into an SQL condition with "?" placeholders and a list of bound
 * values, in three stages. tokenize splits the text into tokens ending with an End token. Parser
 * descends through OR, AND, NOT, parentheses and predicates, building the SQL from left to right.
 * Each literal is appended to m_values as its "?" is written, so the i-th placeholder always
 * matches the i-th value. Field names are checked against the recordset's fields and quoted by
 * QuoteName, and dates and LIKE patterns pass through JetDateToSql and LikePattern. Every refusal
 * throws DbError carrying the whole criteria text.
 */
#include "RecordsetCriteria.h"

#include "Db.h"
#include "TextFold.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace {

// The one error number for any refused criteria text, including a bad LIKE pattern.
constexpr int kBadCriteria = 3001;

[[noreturn]] void fail(const QString& why, const QString& criteria)
{
    throw DbError(kBadCriteria, QStringLiteral("The criteria \"%1\" cannot be used: %2.").arg(criteria, why));
}

struct Token {
    enum Kind { End, Word, Field, String, Date, Number, Op, LParen, RParen, Comma };
    Kind kind = End;
    QString text;
};

// The list always ends with an End token, which peek and take clamp to, so the parser can look
// ahead without bounds checks.
QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The same quote doubled stands for one, so 'O''Brien' gives O'Brien; the other kind of
        // quote inside is kept as it is.
        if (c == '\'' || c == '"') {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s[i++];
            }
            if (!closed) fail(QStringLiteral("a text is not closed"), s);
            out.append(Token{Token::String, text});
            continue;
        }
        // The text between the #s is kept trimmed and only checked later, when operand passes it
        // to JetDateToSql.
        if (c == '#') {
            const int end = s.indexOf('#', i + 1);
            if (end < 0) fail(QStringLiteral("a date is not closed"), s);
            out.append(Token{Token::Date, s.mid(i + 1, end - i - 1).trimmed()});
            i = end + 1;
            continue;
        }
        // Everything up to the ] is the name, spaces included; fieldRef trims it before matching.
        if (c == '[') {
            const int end = s.indexOf(']', i + 1);
            if (end < 0) fail(QStringLiteral("a field name is not closed"), s);
            out.append(Token{Token::Field, s.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        // The \G anchor makes the match start exactly at i and take forms like 12, 12.5, .5, 12.
        // and 1e3. A sign is never part of the token: - and + come as Op tokens, and operand joins
        // them to the number. Letters right after the number ("12abc", "1e") are refused.
        if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
            static const QRegularExpression number(QStringLiteral("\\G(\\d*\\.?\\d+|\\d+\\.)([eE][+-]?\\d+)?"));
            const QRegularExpressionMatch m = number.match(s, i);
            out.append(Token{Token::Number, m.captured(0)});
            i += m.capturedLength(0);
            if (i < n && (s[i].isLetter() || s[i] == '_')) fail(QStringLiteral("a number is followed by letters"), s);
            continue;
        }
        if (c.isLetter() || c == '_') {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_')) ++j;
            out.append(Token{Token::Word, s.mid(i, j - i)});
            i = j;
            continue;
        }
        if (c == '(') { out.append(Token{Token::LParen, "("}); ++i; continue; }
        if (c == ')') { out.append(Token{Token::RParen, ")"}); ++i; continue; }
        if (c == ',') { out.append(Token{Token::Comma, ","}); ++i; continue; }
        // Two-character operators are tried first so that "<=" is not read as "<" followed by "=".
        const QString two = s.mid(i, 2);
        if (two == "<>" || two == "!=" || two == "<=" || two == ">=") {
            out.append(Token{Token::Op, two});
            i += 2;
            continue;
        }
        if (c == '=' || c == '<' || c == '>' || c == '-' || c == '+') {
            out.append(Token{Token::Op, QString(c)});
            ++i;
            continue;
        }
        fail(QStringLiteral("the character '%1' is not understood").arg(c), s);
    }
    out.append(Token{Token::End, {}});
    return out;
}

// These words can never be bare field names; operand handles TRUE, FALSE and NULL itself and
// refuses the rest.
bool isKeyword(const QString& w)
{
    static const QStringList words = {"AND", "OR", "NOT", "LIKE", "IS", "NULL", "IN", "BETWEEN", "TRUE", "FALSE"};
    return words.contains(w, Qt::CaseInsensitive);
}

class Parser {
public:
    Parser(const QString& criteria, const QStringList& fields)
        : m_criteria(criteria), m_fields(fields), m_tokens(tokenize(criteria))
    {
    }

    // Rejects empty text, and text with tokens left over after a full expression, such as "A = 1
    // B".
    RecordsetCriteria::Condition run()
    {
        if (peek().kind == Token::End) fail(QStringLiteral("it is empty"), m_criteria);
        QString sql = orExpr();
        if (peek().kind != Token::End) fail(QStringLiteral("'%1' is not expected").arg(peek().text), m_criteria);
        return {sql, m_values};
    }

private:
    struct Operand {
        QString sql;
        bool isNull = false;
    };

    // Looking past the end reads the End token; take clamps the same way while m_pos keeps
    // counting.
    const Token& peek(int ahead = 0) const { return m_tokens[qMin(m_pos + ahead, int(m_tokens.size()) - 1)]; }
    Token take() { return m_tokens[qMin(m_pos++, int(m_tokens.size()) - 1)]; }
    bool isWord(const char* w, int ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.kind == Token::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char* w)
    {
        if (!isWord(w)) return false;
        ++m_pos;
        return true;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w)) fail(QStringLiteral("%1 is missing").arg(QLatin1String(w)), m_criteria);
    }

    // OR binds looser than AND, the same as in SQL, so the output needs no added parentheses: "A =
    // 1 OR B = 2 AND C = 3" keeps its meaning.
    QString orExpr()
    {
        QString sql = andExpr();
        while (acceptWord("OR")) sql = sql + " OR " + andExpr();
        return sql;
    }
    QString andExpr()
    {
        QString sql = notExpr();
        while (acceptWord("AND")) sql = sql + " AND " + notExpr();
        return sql;
    }
    QString notExpr()
    {
        // Recursive, so "NOT NOT x" works; a NOT placed between a field and LIKE, IN or BETWEEN is
        // taken by predicate instead.
        if (acceptWord("NOT")) return "NOT " + notExpr();
        return primary();
    }
    QString primary()
    {
        if (peek().kind == Token::LParen) {
            ++m_pos;
            QString inner = orExpr();
            if (take().kind != Token::RParen) fail(QStringLiteral("a closing parenthesis is missing"), m_criteria);
            return '(' + inner + ')';
        }
        return predicate();
    }

    // Returns the placeholder for a value just appended, which keeps placeholders and values in
    // step.
    QString bind(const QVariant& v)
    {
        m_values.append(v);
        return QStringLiteral("?");
    }

    // A Null operand comes back with empty SQL and isNull set, so the caller can turn the
    // comparison into IS NULL. A sign is accepted only directly before a number: "-5" binds -5,
    // while "- Field" is refused.
    Operand operand()
    {
        Token t = take();
        switch (t.kind) {
        case Token::Field:
            return {fieldRef(t.text)};
        case Token::String:
            return {bind(t.text)};
        case Token::Date: {
            // For example, #07/01/2003# binds the text "2003-07-01".
            const QString d = RecordsetCriteria::JetDateToSql(t.text);
            if (d.isEmpty()) fail(QStringLiteral("#%1# is no date").arg(t.text), m_criteria);
            return {bind(d)};
        }
        case Token::Number:
            return {bind(number(t.text, false))};
        case Token::Op:
            if ((t.text == "-" || t.text == "+") && peek().kind == Token::Number)
                return {bind(number(take().text, t.text == "-"))};
            break;
        case Token::Word:
            if (t.text.compare("TRUE", Qt::CaseInsensitive) == 0) return {bind(1)};
            if (t.text.compare("FALSE", Qt::CaseInsensitive) == 0) return {bind(0)};
            if (t.text.compare("NULL", Qt::CaseInsensitive) == 0) return {QString(), true};
            // Any other word that is not a keyword is a field name; a keyword such as AND here is
            // refused as not expected.
            if (!isKeyword(t.text)) return {fieldRef(t.text)};
            break;
        default:
            break;
        }
        fail(t.kind == Token::End ? QStringLiteral("a value is missing")
                                  : QStringLiteral("'%1' is not expected").arg(t.text),
             m_criteria);
    }

    // Text with no point or exponent binds as qint64 ("12" gives 12). A value too large for qint64
    // fails toLongLong and falls through to a double, as "12.5" does.
    QVariant number(const QString& text, bool negative)
    {
        bool ok = false;
        if (!text.contains('.') && !text.contains('e', Qt::CaseInsensitive)) {
            qint64 v = text.toLongLong(&ok);
            if (ok) return negative ? -v : v;
        }
        double d = text.toDouble(&ok);
        if (!ok) fail(QStringLiteral("%1 is no number").arg(text), m_criteria);
        return negative ? -d : d;
    }

    // Matches the name case-insensitively but returns the field's own spelling, quoted: "name"
    // against the field Name gives "Name" in double quotes.
    QString fieldRef(const QString& name)
    {
        const QString trimmed = name.trimmed();
        for (const QString& f : m_fields)
            if (f.compare(trimmed, Qt::CaseInsensitive) == 0) return RecordsetCriteria::QuoteName(f);
        fail(QStringLiteral("there is no field \"%1\"").arg(trimmed), m_criteria);
    }

    // Used where Null has no meaning: the field in a Null comparison, IN items and BETWEEN bounds.
    Operand valueOperand()
    {
        Operand o = operand();
        if (o.isNull) fail(QStringLiteral("Null cannot be used here"), m_criteria);
        return o;
    }

    QString predicate()
    {
        const Operand left = operand();
        if (acceptWord("IS")) {
            const bool negate = acceptWord("NOT");
            expectWord("NULL");
            if (left.isNull) fail(QStringLiteral("Null IS NULL compares no field"), m_criteria);
            return left.sql + (negate ? " IS NOT NULL" : " IS NULL");
        }
        // Null written first, as in "Null = Field", becomes "Field" IS NULL; "Null <> Field"
        // becomes IS NOT NULL.
        if (left.isNull) {
            // Null = Field, Null <> Field
            const Token op = take();
            const Operand right = valueOperand();
            if (op.kind == Token::Op && op.text == "=") return right.sql + " IS NULL";
            if (op.kind == Token::Op && (op.text == "<>" || op.text == "!=")) return right.sql + " IS NOT NULL";
            fail(QStringLiteral("Null can only be compared with = or <>"), m_criteria);
        }
        bool negate = false;
        // NOT is taken here only when LIKE, IN or BETWEEN is the next word, which takes a
        // two-token look-ahead.
        if (isWord("NOT") && (isWord("LIKE", 1) || isWord("IN", 1) || isWord("BETWEEN", 1))) {
            ++m_pos;
            negate = true;
        }
        const QString no = negate ? QStringLiteral("NOT ") : QString();
        // The field's SQL goes through TextFold::Sql and the pattern through TextFold::Fold, so
        // both sides are folded the same way. ESCAPE '\' matches the escape that LikePattern
        // writes. Only a quoted text is accepted as the pattern.
        if (acceptWord("LIKE")) {
            const Token t = take();
            if (t.kind != Token::String) fail(QStringLiteral("LIKE needs a text in quotes"), m_criteria);
            return TextFold::Sql(left.sql) + ' ' + no + "LIKE " + bind(RecordsetCriteria::LikePattern(TextFold::Fold(t.text)))
                   + " ESCAPE '\\'";
        }
        if (acceptWord("IN")) {
            if (take().kind != Token::LParen) fail(QStringLiteral("IN needs a list in parentheses"), m_criteria);
            QStringList items;
            // The list needs at least one item; the comma is consumed inside the loop condition.
            do {
                items << valueOperand().sql;
            } while (peek().kind == Token::Comma && (++m_pos, true));
            if (take().kind != Token::RParen) fail(QStringLiteral("a closing parenthesis is missing"), m_criteria);
            return left.sql + ' ' + no + "IN (" + items.join(", ") + ')';
        }
        if (acceptWord("BETWEEN")) {
            const QString low = valueOperand().sql;
            expectWord("AND");
            const QString high = valueOperand().sql;
            return left.sql + ' ' + no + "BETWEEN " + low + " AND " + high;
        }
        // The plain comparison; != is written out as <>.
        const Token op = take();
        static const QStringList ops = {"=", "<>", "!=", "<", ">", "<=", ">="};
        if (op.kind != Token::Op || !ops.contains(op.text))
            fail(op.kind == Token::End ? QStringLiteral("a comparison is missing")
                                       : QStringLiteral("'%1' is not a comparison").arg(op.text),
                 m_criteria);
        const Operand right = operand();
        // "Field = Null" gives IS NULL and "Field <> Null" gives IS NOT NULL; any other operator
        // with Null is refused.
        if (right.isNull) {
            if (op.text == "=") return left.sql + " IS NULL";
            if (op.text == "<>" || op.text == "!=") return left.sql + " IS NOT NULL";
            fail(QStringLiteral("Null can only be compared with = or <>"), m_criteria);
        }
        return left.sql + ' ' + (op.text == "!=" ? QStringLiteral("<>") : op.text) + ' ' + right.sql;
    }

    QString m_criteria;
    QStringList m_fields;
    QList<Token> m_tokens;
    int m_pos = 0;
    QVariantList m_values;
};

} // namespace

// Each call uses a fresh Parser, so no values carry over from one criteria text to the next.
RecordsetCriteria::Condition RecordsetCriteria::Translate(const QString& criteria, const QStringList& fieldNames)
{
    return Parser(criteria, fieldNames).run();
}

// A two-digit year below 30 falls in the 2000s and any other in the 1900s: 07/01/03 gives
// 2003-07-01, and 07/01/45 gives 1945-07-01.
QString RecordsetCriteria::JetDateToSql(const QString& text)
{
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(.+))?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]+(.+))?$"));
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?$"));

    const QString t = text.trimmed();
    // With AM or PM the hour must be 1 to 12: "12:30 AM" gives 00:30 and "1:05 PM" gives 13:05.
    // Without AM or PM the hour is taken as written, and an invalid QTime such as 25:00 returns
    // false.
    auto readTime = [](const QString& s, QTime* out) {
        const QRegularExpressionMatch m = clock.match(s.trimmed());
        if (!m.hasMatch()) return false;
        int h = m.captured(1).toInt();
        const int min = m.captured(2).toInt();
        const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        const QString ampm = m.captured(4).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12) return false;
            if (ampm == "AM" && h == 12) h = 0;
            if (ampm == "PM" && h != 12) h += 12;
        }
        *out = QTime(h, min, sec);
        return out->isValid();
    };

    QDate date;
    QString timeText;
    QRegularExpressionMatch m = us.match(t);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;
        date = QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
        timeText = m.captured(4);
    } else if ((m = iso.match(t)).hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        timeText = m.captured(4);
    } else {
        // A time with no date: seconds are written only when they are not zero, so "2:30 PM" gives
        // "14:30".
        QTime time;
        if (!readTime(t, &time)) return {};
        return time.toString(time.second() ? "HH:mm:ss" : "HH:mm");
    }
    // Impossible dates such as 02/30/2003 give an empty result.
    if (!date.isValid()) return {};
    if (timeText.isEmpty()) return date.toString("yyyy-MM-dd");
    QTime time;
    if (!readTime(timeText, &time)) return {};
    // Midnight collapses to the date-only form: "07/01/2003 00:00" gives "2003-07-01", the same as
    // #07/01/2003#.
    if (time == QTime(0, 0)) return date.toString("yyyy-MM-dd");
    return QDateTime(date, time).toString("yyyy-MM-dd HH:mm:ss");
}

// * or % becomes % and ? or _ becomes _, so a % or _ in the input acts as a wildcard. A bracket
// must hold exactly one character, which is then taken literally: "[*]" gives "*" and "[%]" gives
// "\%". "[ab]", "[]" and an unclosed "[" are refused.
QString RecordsetCriteria::LikePattern(const QString& pattern)
{
    QString out;
    auto literal = [&out](QChar c) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    };
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '*' || c == '%') {
            out += '%';
        } else if (c == '?' || c == '_') {
            out += '_';
        } else if (c == '[') {
            const int end = pattern.indexOf(']', i + 1);
            if (end != i + 2)
                throw DbError(kBadCriteria, QStringLiteral("The pattern \"%1\" cannot be used: only one character may stand in brackets.").arg(pattern));
            literal(pattern[i + 1]);
            i = end;
        } else {
            literal(c);
        }
    }
    return out;
}

// For example, a"b becomes "a""b".
QString RecordsetCriteria::QuoteName(const QString& name)
{
    QString q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}
