/*
 * Implements the value rules of vb: parsing a leading number and a whole-text number, half-to-even
 * rounding, day-first date parsing, the fixed-width stored date forms and reading them back,
 * pattern-driven date and number display, and the Western code page in both directions. The pieces
 * lean on one another. CLng, FitsLong and the number display all round through RoundHalfEven.
 * IsDate and DateFromSql fall back on ParseDate. FormatNumber splits a pattern into sections and
 * formats each through formatSection. Month and day names come from two English tables, and both
 * code page directions share one table of high bytes.
 */
#include "Vb.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>

namespace vb {

namespace {

// Only space, tab, line feed and carriage return count as blanks; other Unicode spaces do not.
bool isBlank(QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The English names are indexed from 0, and their first three letters serve as the abbreviation
// for MonthName, monthFromName and the mmm pattern.
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
// Indexed by QDate::dayOfWeek() minus one, so Monday comes first.
const char* const kDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

} // namespace

double Val(const QString& text)
{
    int i = 0;
    const int n = text.size();
    // Only the leading blanks are skipped here; the digit loop below skips blanks on its own, so "
    // 1 2 3" reads as 123.
    auto skip = [&] { while (i < n && isBlank(text[i])) ++i; };
    skip();
    // "&H" and "&O" need a character after the ampersand. "&H1F" reads 1 then F and gives 1*16+15
    // = 31. Any other letter falls through to the decimal reading, where the "&" ends the number
    // and gives 0.
    if (i + 1 < n && text[i] == '&') {
        QChar kind = text[i + 1].toUpper();
        int base = kind == 'H' ? 16 : (kind == 'O' ? 8 : 0);
        if (base) {
            i += 2;
            qint64 v = 0;
            bool any = false;
            for (; i < n; ++i) {
                bool ok = false;
                // Each character is converted alone in the chosen base, so the first character
                // that is not a digit of that base ends the number; "&O78" gives 7.
                int d = QString(text[i]).toInt(&ok, base);
                if (!ok) break;
                v = v * base + d;
                any = true;
            }
            return any ? double(v) : 0.0;
        }
    }
    QString num;
    // A sign is taken only directly after the leading blanks.
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        num += text[i];
        ++i;
    }
    bool dot = false, digits = false;
    for (; i < n; ++i) {
        QChar c = text[i];
        if (isBlank(c)) continue;
        // Only ASCII digits are taken; digits of other scripts end the number.
        if (c.isDigit() && c.unicode() < 128) { num += c; digits = true; }
        else if (c == '.' && !dot) { num += c; dot = true; }
        else break;
    }
    // The exponent letter may be E or D, and it is kept only when digits follow it. So "12e" reads
    // 12, while "1.5D3" becomes "1.5e3", which is 1500.
    if (digits && i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        int j = i + 1;
        QString exp = "e";
        if (j < n && (text[j] == '-' || text[j] == '+')) exp += text[j++];
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) { exp += text[j++]; expDigits = true; }
        if (expDigits) num += exp;
    }
    // A sign or a lone point without any digit gives 0.
    if (!digits) return 0.0;
    bool ok = false;
    double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

// Accepts the whole trimmed text or nothing; out may be null when only the test is wanted.
static bool parseNumeric(const QString& input, double* out)
{
    QString t = input.trimmed();
    if (t.isEmpty()) return false;
    bool negative = false;
    // Parentheses around the amount mark it negative, so "(12.50)" gives -12.5. A sign inside the
    // parentheses is refused further down.
    if (t.startsWith('(') && t.endsWith(')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)\\s*\\$?\\s*([+-]?)((\\d{1,3}(,\\d{3})+|\\d*)(\\.\\d*)?)([eE][+-]?\\d+)?$"));
    auto m = re.match(t);
    if (!m.hasMatch()) return false;
    QString mantissa = m.captured(3);
    // The commas only group digits, so they are dropped. Both parts of group 3 may be empty, which
    // leaves "" or "." to be refused next.
    mantissa.remove(',');
    if (mantissa.isEmpty() || mantissa == ".") return false;
    // A sign may stand before or after the "$", but not in both places: "-$-5" is refused.
    if (!m.captured(1).isEmpty() && !m.captured(2).isEmpty()) return false;
    if (negative && (!m.captured(1).isEmpty() || !m.captured(2).isEmpty())) return false;
    bool ok = false;
    double v = (mantissa + m.captured(7)).toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false; // "1e309" is no number a field can hold
    // Only one of the three negative markers can be present, because the checks above refused
    // every combination.
    if (m.captured(1) == "-" || m.captured(2) == "-" || negative) v = -v;
    if (out) *out = v;
    return true;
}

bool IsNumeric(const QString& text) { return parseNumeric(text, nullptr); }

// Gives 0 both for "0" and for text that is not numeric; IsNumeric tells the two apart.
double ToNumber(const QString& text)
{
    double v = 0;
    return parseNumeric(text, &v) ? v : 0.0;
}

double RoundHalfEven(double value, int decimals)
{
    // The rounding mode is set to nearest (ties to even) for nearbyint and restored before
    // returning, so the caller's floating-point environment is left as it was.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // Undo the representation error of the scaling (2.675 * 100 = 267.49999...) before deciding.
    double nearestCent = std::nearbyint(scaled * 1e6) / 1e6;
    // For example, 2.675 at 2 decimals scales to 267.49999..., snaps to 267.5 at the sixth place,
    // and ties to even give 268, so the result is 2.68. For 0.125, 12.5 ties down to 12, giving
    // 0.12.
    double r = std::nearbyint(nearestCent) / scale;
    std::fesetround(saved);
    return r;
}

// 2.5 gives 2 and 3.5 gives 4; FitsLong tells whether the result stays within 32 bits.
qint64 CLng(double value) { return qint64(RoundHalfEven(value, 0)); }

bool FitsLong(double value)
{
    const double whole = RoundHalfEven(value, 0);
    // Infinity and NaN fail the isfinite test. 2147483647.4 rounds to 2147483647 and fits.
    // 2147483647.5 ties to the even 2147483648 and does not fit.
    return std::isfinite(whole) && whole >= -2147483648.0 && whole <= 2147483647.0;
}

static int fullYear(int y, int digits)
{
    // Only one- and two-digit years are widened: 29 becomes 2029 and 30 becomes 1930.
    if (digits <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Matches a full English name, its first three letters, or "Sept", with case ignored. It returns 0
// for anything else, which ParseDate takes as no date.
static int monthFromName(const QString& name)
{
    for (int m = 0; m < 12; ++m) {
        QString full = QString::fromLatin1(kMonths[m]);
        if (name.compare(full, Qt::CaseInsensitive) == 0 || name.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    if (name.compare("Sept", Qt::CaseInsensitive) == 0) return 9;
    return 0;
}

// Tries four shapes in turn: ISO, day-month-year, day-month, then day with a month name. The first
// pattern that matches decides, so 31/2/2024 gives an invalid date rather than a try at another
// shape.
QDate ParseDate(const QString& input)
{
    QString t = input.trimmed();
    if (t.isEmpty()) return {};
    // An ISO date may carry a time, which is matched and then discarded.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    if (auto m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The day comes first, so "3/4/25" is 3 April 2025. The two separators need not be the same,
    // so "3.4-25" also matches.
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{2}|\\d{4})$"));
    if (auto m = dmy.match(t); m.hasMatch()) {
        QString ys = m.captured(3);
        return QDate(fullYear(ys.toInt(), ys.size()), m.captured(2).toInt(), m.captured(1).toInt());
    }
    // Without a year, the current year is used.
    static const QRegularExpression dm(QStringLiteral("^(\\d{1,2})[/.\\-](\\d{1,2})$"));
    if (auto m = dm.match(t); m.hasMatch())
        return QDate(QDate::currentDate().year(), m.captured(2).toInt(), m.captured(1).toInt());
    // Accepts "12 Mar 2024", "12-Mar-24" and "12 March, 2024"; the month word may end with a
    // point.
    static const QRegularExpression named(QStringLiteral("^(\\d{1,2})[ \\-/]+([A-Za-z]+)\\.?[ \\-/,]+(\\d{2}|\\d{4})$"));
    if (auto m = named.match(t); m.hasMatch()) {
        int month = monthFromName(m.captured(2));
        if (!month) return {};
        QString ys = m.captured(3);
        return QDate(fullYear(ys.toInt(), ys.size()), month, m.captured(1).toInt());
    }
    return {};
}

bool IsDate(const QString& text) { return ParseDate(text).isValid(); }

namespace {

// "yyyy-MM-dd" of a date of a four-digit year written digit by digit (the data file's date form
// is written and read for every row a loop posts or lists); other years through QDate's format.
void putDigits(QChar* out, int value, int width)
{
    // Writes width digits from right to left, so a short value is zero-padded: 7 at width 2 gives
    // "07". Every caller here passes a value that fits its width.
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = QChar(u'0' + value % 10);
}

// Only these years fit the four places putDate writes; any other year goes through
// QDate::toString.
bool fourDigitYear(const QDate& date) { return date.year() >= 1000 && date.year() <= 9999; }

void putDate(QChar* out, const QDate& date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    putDigits(out, y, 4);
    out[4] = u'-';
    putDigits(out + 5, m, 2);
    out[7] = u'-';
    putDigits(out + 8, d, 2);
}

// Returns -1 for any non-digit in the range. No bound is tested here, so callers first make sure s
// is long enough.
int digitsAt(const QString& s, int from, int width)
{
    int value = 0;
    for (int i = from; i < from + width; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QString SqlDate(const QDate& date)
{
    if (!date.isValid()) return {};
    if (!fourDigitYear(date)) return date.toString(QStringLiteral("yyyy-MM-dd"));
    // Qt::Uninitialized leaves the buffer unset, and putDate then writes all ten characters.
    QString text(10, Qt::Uninitialized);
    putDate(text.data(), date);
    return text;
}

QString SqlDateTime(const QDateTime& dt)
{
    if (!dt.isValid()) return {};
    const QDate date = dt.date();
    if (!fourDigitYear(date)) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime time = dt.time();
    // All 19 places are written: 0 to 9 hold the date and 10 the space, then come two-digit hour,
    // minute and second with colons at 13 and 16. Milliseconds are dropped.
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    putDate(out, date);
    out[10] = u' ';
    putDigits(out + 11, time.hour(), 2);
    out[13] = u':';
    putDigits(out + 14, time.minute(), 2);
    out[16] = u':';
    putDigits(out + 17, time.second(), 2);
    return text;
}

QDate DateFromSql(const QVariant& value)
{
    // Null gives an invalid date. Date and date-time variants are taken directly; anything else is
    // read from its text.
    if (IsNull(value)) return {};
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    QString s = value.toString().trimmed();
    // The stored form "yyyy-MM-dd" read digit by digit; anything else as before.
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        const int y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
        if (y >= 0 && m >= 0 && d >= 0) {
            const QDate date(y, m, d);
            // A date QDate rejects, such as 2024-02-30, falls through to the readings below.
            if (date.isValid()) return date;
        }
    }
    // The pattern reads only the first ten characters, so trailing text such as a time is ignored.
    // Any other shape goes to ParseDate and is read day first.
    if (s.size() >= 10) {
        QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) return d;
    }
    return ParseDate(s);
}

QString MonthName(int month, bool abbreviate)
{
    // 0 or 13 gives an empty string. The abbreviation is the first three letters, so 9 gives
    // "Sep".
    if (month < 1 || month > 12) return {};
    QString name = QString::fromLatin1(kMonths[month - 1]);
    return abbreviate ? name.left(3) : name;
}

QString FormatDate(const QDate& value, const QString& pattern)
{
    // A date is shown as its midnight, so the time letters show zeros.
    return FormatDate(QDateTime(value, QTime(0, 0)), pattern);
}

QString FormatDate(const QDateTime& value, const QString& pattern)
{
    if (!value.isValid()) return {};
    const QDate d = value.date();
    const QTime tm = value.time();
    QString out;
    // afterHour records whether the last field written was an hour, which is how an "m" right
    // after "h" becomes a minute.
    bool afterHour = false;
    const int n = pattern.size();
    // Walks the pattern once. Quoted text and backslash-escaped characters are copied, and each
    // run of one pattern letter, case ignored, is replaced by its field.
    for (int i = 0; i < n;) {
        QChar c = pattern[i];
        if (c == '"') {
            // An unclosed quote copies the rest of the pattern literally.
            int j = pattern.indexOf('"', i + 1);
            if (j < 0) j = n;
            out += pattern.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (c == '\\' && i + 1 < n) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        QChar lc = c.toLower();
        // Case is ignored, so "H" and "h" both give the 24-hour hour and "M" is read like "m".
        if (QStringLiteral("dmynhs").contains(lc)) {
            int run = 1;
            while (i + run < n && pattern[i + run].toLower() == lc) ++run;
            auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, '0'); };
            // "d" gives 5, "dd" 05, "ddd" Fri, and "dddd" or longer Friday.
            if (lc == 'd') {
                if (run == 1) out += QString::number(d.day());
                else if (run == 2) out += pad(d.day(), 2);
                else if (run == 3) out += QString::fromLatin1(kDays[d.dayOfWeek() - 1]).left(3);
                else out += QString::fromLatin1(kDays[d.dayOfWeek() - 1]);
                afterHour = false;
            } else if (lc == 'm') {
                // "m" right after an hour, or right before seconds, is the minute.
                int k = i + run;
                while (k < n && !pattern[k].isLetter()) ++k;
                // Only non-letters are skipped when looking ahead. In "h:mm" the hour flag makes
                // mm the minute, and in "mm:ss" the following s does. "mmm" or longer is always
                // the month, and in "dd/mm/yyyy" the y keeps mm a month.
                bool beforeSecond = k < n && pattern[k].toLower() == 's';
                if ((afterHour || beforeSecond) && run <= 2) {
                    out += run == 1 ? QString::number(tm.minute()) : pad(tm.minute(), 2);
                } else if (run == 1) out += QString::number(d.month());
                else if (run == 2) out += pad(d.month(), 2);
                else if (run == 3) out += MonthName(d.month(), true);
                else out += MonthName(d.month());
                afterHour = false;
            } else if (lc == 'y') {
                // "y" and "yy" both show the year modulo 100 in two places, so 2005 gives "05";
                // "yyy" or longer pads to four places.
                if (run <= 2) out += pad(d.year() % 100, 2);
                else out += pad(d.year(), 4);
                afterHour = false;
            } else if (lc == 'h') {
                // The hour is always on the 24-hour clock; letters such as "a" or "p" fall to the
                // copying below.
                out += run == 1 ? QString::number(tm.hour()) : pad(tm.hour(), 2);
                afterHour = true;
            } else if (lc == 'n') {
                out += run == 1 ? QString::number(tm.minute()) : pad(tm.minute(), 2);
                afterHour = false;
            } else if (lc == 's') {
                out += run == 1 ? QString::number(tm.second()) : pad(tm.second(), 2);
                afterHour = false;
            }
            i += run;
            continue;
        }
        // Every other character, letters included, is copied.
        out += c;
        ++i;
    }
    return out;
}

namespace {

// Works back from the last digit, putting a comma before each third digit except at the very
// front: "1234567" gives "1,234,567" and "123" stays "123".
QString groupThousands(const QString& digits)
{
    QString out;
    int count = 0;
    for (int i = digits.size() - 1; i >= 0; --i) {
        out.prepend(digits[i]);
        if (++count % 3 == 0 && i > 0) out.prepend(',');
    }
    return out;
}

// One section of a number pattern applied to a non-negative value.
QString formatSection(double value, const QString& section)
{
    // Split the section into literal text before, the digit placeholder block, and text after.
    int first = -1, last = -1;
    // The placeholder block runs from the first 0 or # to the last 0, #, comma or point after it,
    // skipping quoted text. A point directly before a placeholder may also open the block, so
    // ".00" is one.
    bool inQuote = false;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (c == '"') { inQuote = !inQuote; continue; }
        if (inQuote) continue;
        if (c == '0' || c == '#' || ((c == ',' || c == '.') && first >= 0)) {
            if (first < 0) first = i;
            last = i;
        } else if (c == '.' && first < 0 && i + 1 < section.size() && (section[i + 1] == '0' || section[i + 1] == '#')) {
            first = i;
            last = i;
        }
    }
    // Removes quote marks and backslashes, keeping the characters they protect.
    auto literal = [](const QString& s) {
        QString out;
        bool q = false;
        for (int i = 0; i < s.size(); ++i) {
            QChar c = s[i];
            if (c == '"') { q = !q; continue; }
            if (!q && c == '\\' && i + 1 < s.size()) { out += s[++i]; continue; }
            out += c;
        }
        return out;
    };
    // A % outside quotes multiplies the value by 100 before rounding, while the % itself stays in
    // the literal text. So "0.0%" on 0.123 gives "12.3%".
    bool percent = false;
    {
        bool q = false;
        for (QChar c : section) {
            if (c == '"') q = !q;
            else if (!q && c == '%') percent = true;
        }
    }
    if (percent) value *= 100.0;
    // A section without placeholders shows only its literal text, whatever the value.
    if (first < 0) return literal(section);
    QString block = section.mid(first, last - first + 1);
    int dot = block.indexOf('.');
    QString intPart = dot >= 0 ? block.left(dot) : block;
    QString fracPart = dot >= 0 ? block.mid(dot + 1) : QString();
    fracPart.remove(',');
    bool thousands = intPart.contains(',');
    intPart.remove(',');
    // Each 0 is a digit that is always shown, while # only allows one more. Fractions round to the
    // full count, then trailing zeros are dropped down to the count of 0s. So 2.5 gives "2.5" with
    // "#.##" and "2.50" with "0.00".
    int minInt = intPart.count('0');
    int minFrac = fracPart.count('0');
    int maxFrac = fracPart.size();
    double rounded = RoundHalfEven(value, maxFrac);
    QString text = QString::number(rounded, 'f', maxFrac);
    QString ip = text, fp;
    if (int p = text.indexOf('.'); p >= 0) {
        ip = text.left(p);
        fp = text.mid(p + 1);
    }
    while (fp.size() > minFrac && fp.endsWith('0')) fp.chop(1);
    // With no 0 in the integer part, a zero integer is left out: "#.00" on 0.5 gives ".50".
    if (ip == "0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend('0');
    if (thousands) ip = groupThousands(ip);
    QString number = ip;
    if (!fp.isEmpty()) number += '.' + fp;
    // Literal text before and after the block is kept, so "$#,##0.00" on 1234.5 gives "$1,234.50".
    return literal(section.left(first)) + number + literal(section.mid(last + 1));
}

} // namespace

QString FormatNumber(double value, const QString& patternIn)
{
    QString pattern = patternIn;
    // Each named format stands for a fixed pattern; the names compare with case ignored.
    if (pattern.compare("Currency", Qt::CaseInsensitive) == 0) pattern = "$#,##0.00;-$#,##0.00";
    else if (pattern.compare("Percent", Qt::CaseInsensitive) == 0) pattern = "0.00%";
    else if (pattern.compare("Fixed", Qt::CaseInsensitive) == 0) pattern = "0.00";
    else if (pattern.compare("Standard", Qt::CaseInsensitive) == 0) pattern = "#,##0.00";
    // An empty pattern or "General Number" gives up to 15 significant digits in the 'g' form, so
    // 1e20 shows as "1e+20".
    if (pattern.isEmpty() || pattern.compare("General Number", Qt::CaseInsensitive) == 0)
        return QString::number(value, 'g', 15);

    // Semicolons inside quotes do not split sections. The quote marks stay in each section for
    // formatSection to handle.
    QStringList sections;
    {
        QString cur;
        bool q = false;
        for (QChar c : pattern) {
            if (c == '"') q = !q;
            if (c == ';' && !q) { sections << cur; cur.clear(); }
            else cur += c;
        }
        sections << cur;
    }
    // The zero section applies to a value that shows as zero in the first section.
    if (sections.size() >= 3) {
        // A section without digit placeholders ("R;R; ") shows no figure to test: the value decides.
        bool placeholders = false, quoted = false;
        for (QChar c : sections[0]) {
            if (c == '"') quoted = !quoted;
            else if (!quoted && (c == '0' || c == '#')) placeholders = true;
        }
        // For example, with the pattern 0;-0;"zero", the value 0.3 rounds to 0 in the first
        // section, so the zero section shows zero.
        bool allZero = value == 0;
        if (placeholders) {
            allZero = true;
            for (QChar c : formatSection(std::fabs(value), sections[0]))
                if (c.isDigit() && c != '0') allZero = false;
        }
        if (allZero) return formatSection(0.0, sections[2]);
    }
    // A non-empty second section gets the magnitude and supplies its own sign or parentheses.
    // Without one, the first section is used and a minus added unless every digit shown is 0, so
    // -0.4 with "0" gives "0", not "-0".
    if (value < 0) {
        if (sections.size() >= 2 && !sections[1].isEmpty()) return formatSection(-value, sections[1]);
        QString s = formatSection(-value, sections[0]);
        bool allZero = true;
        for (QChar c : s)
            if (c.isDigit() && c != '0') allZero = false;
        return allZero ? s : "-" + s;
    }
    return formatSection(value, sections[0]);
}

// An invalid QVariant and a null one both count as Null.
bool IsNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

QVariant Nz(const QVariant& value, const QVariant& valueIfNull) { return IsNull(value) ? valueIfNull : value; }

QString Text(const QVariant& value) { return IsNull(value) ? QString() : value.toString(); }

namespace {
// The characters of the Western code page's bytes 0x80 to 0x9F (0: a byte it leaves undefined,
// read as the control character of the same number).
constexpr ushort Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

// ASCII characters and 0xA0 to 0xFF map to the byte of the same number. Any other character is
// looked up in the table, skipping zero entries, and becomes "?" when it is not found.
QByteArray ToCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        ushort u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (Cp1252High[i] && Cp1252High[i] == u) b = char(0x80 + i);
        out.append(b);
    }
    return out;
}

QString FromCp1252(QByteArrayView bytes)
{
    // There is one character per byte, so the buffer is sized once and every place filled. A byte
    // from 0x80 to 0x9F takes its table entry, or its own number where the entry is 0; every other
    // byte takes its own number.
    QString s(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const ushort high = (b >= 0x80 && b < 0xA0) ? Cp1252High[b - 0x80] : 0;
        s[i] = QChar(high ? high : ushort(b));
    }
    return s;
}

} // namespace vb
