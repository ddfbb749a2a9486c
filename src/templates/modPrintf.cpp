/*
 * Formats text in the library's printf style. Printf counts the conversions, checks that enough
 * values were given, then copies the literal text and hands each conversion to FormatArgument.
 * FormatArgument reads the flag, width and precision and turns them into a pattern of "@", "0" or
 * "#." characters for FormatPattern, which either fills the value's text into "@" positions or
 * rounds the number through roundDecimal. The whole result, substituted values included, then goes
 * through UnescapeString.
 */
#include "modPrintf.h"

#include "ResourceError.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace modPrintf {

namespace {

// Positions, lengths and counts are 16-bit signed integers.
constexpr int MaxPosition = 32767;

[[noreturn]] void raiseOverflow()
{
    throw ResourceError(ResourceError::Overflow, QStringLiteral("Overflow"));
}

[[noreturn]] void raiseInvalidArgument()
{
    throw ResourceError(ResourceError::InvalidArgument, QStringLiteral("Invalid procedure call or argument"));
}

// Zero means the character is not a conversion letter, so Printf keeps scanning past flags, width
// and precision until it finds one.
int conversionType(QChar c)
{
    switch (c.unicode()) {
    case 's': case 'S':
        return TypeText;
    case 'd': case 'i': case 'u':
        return TypeWhole;
    case 'f': case 'e': case 'E': case 'g': case 'G':
        return TypeReal;
    default:
        return 0;
    }
}

// The leading digits of text as a number (none: 0).
int leadingNumber(const QString& text)
{
    // Example: "12.3" gives 12; "40000" raises Overflow once the running value passes 32767.
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        if (value > MaxPosition)
            raiseOverflow();
    }
    return value;
}

// A value the digit patterns can format, or nothing for text that is not a number.
bool numericValue(const QVariant& value, double& number)
{
    // Text counts as a number only when it parses after trimming and is finite; dates and times
    // never do, so a digit pattern prints them as text.
    switch (value.typeId()) {
    case QMetaType::Bool:
        number = value.toBool() ? -1.0 : 0.0;   // the run time's True is -1
        return true;
    case QMetaType::QString: {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number);
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return false;
    default: {
        bool ok = false;
        number = value.toDouble(&ok);
        return ok && std::isfinite(number);
    }
    }
}

// |number| rounded half away from zero to the given decimals, worked out on its decimal digits
// (15 significant, as the run time keeps them) so that 2.675 gives 2.68. Returns the whole
// part and the decimals separately.
void roundDecimal(double number, int decimals, QString& whole, QString& fraction)
{
    const double a = std::fabs(number);
    whole = QStringLiteral("0");
    fraction = QString(decimals, QLatin1Char('0'));
    if (a == 0.0)
        return;
    // Example: 2.675 with 2 decimals gives digits "267500000000000" and exponent 0, so keep is 3;
    // the digit at index 3 is "5", so "267" rounds up to "268" and splits into whole "2" and
    // fraction "68".
    const QString e = QString::number(a, 'e', 14);            // d.dddddddddddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(1) + e.mid(2, ePos - 2);           // 15 significant digits
    const int exponent = e.mid(ePos + 1).toInt();
    const int intDigits = exponent + 1;                        // digits before the point
    const int keep = intDigits + decimals;                     // digits kept
    // Here the first significant digit lies at least two places past the last kept decimal, so the
    // result is zero: 0.0004 with 2 decimals gives keep -1.
    if (keep < 0)
        return;
    if (keep >= digits.size()) {
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    } else {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            // A carry out of every digit adds a leading 1: 0.005 with 2 decimals has keep 0,
            // rounds the empty string up to "1", and ends as whole "0" and fraction "01".
            if (i >= 0)
                digits[i] = QChar(digits.at(i).unicode() + 1);
            else
                digits.prepend(QLatin1Char('1'));
        }
    }
    // digits now holds the rounded value times 10^decimals, without leading zeros before the point
    // beyond what the carry made.
    const int wholeCount = digits.size() - decimals;
    if (wholeCount > 0) {
        whole = digits.left(wholeCount);
        fraction = digits.mid(wholeCount);
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-wholeCount, QLatin1Char('0')) + digits;
    }
    while (whole.size() > 1 && whole.at(0) == QLatin1Char('0'))
        whole.remove(0, 1);
}

bool allZero(const QString& whole, const QString& fraction)
{
    for (QChar c : whole + fraction)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// The "@" pattern: the value's text fills the "@" positions from the right; empty positions
// become blanks; characters beyond the positions stand in front; other characters are literal.
QString formatCharacters(const QString& text, const QString& pattern)
{
    QString result;
    // Example: "abc" with "@@@@@" gives "  abc"; with "@@" it gives "abc", the "a" that does not
    // fit standing in front.
    int next = text.size() - 1;
    for (int i = pattern.size() - 1; i >= 0; --i) {
        const QChar p = pattern.at(i);
        if (p == QLatin1Char('@')) {
            result.prepend(next >= 0 ? text.at(next) : QLatin1Char(' '));
            --next;
        } else {
            result.prepend(p);
        }
    }
    if (next >= 0)
        result.prepend(text.left(next + 1));
    return result;
}

} // namespace

QString ValueText(const QVariant& value)
{
    // Invalid and null values print as nothing, whatever the pattern or width.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Up to 15 significant digits with the exponent marker upper-cased: 1e20 prints as
        // "1E+20".
        QString text = QString::number(value.toDouble(), 'g', 15);
        const int e = text.indexOf(QLatin1Char('e'));
        if (e >= 0)
            text[e] = QLatin1Char('E');
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString FormatPattern(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (pattern.isEmpty())
        return ValueText(value);
    // Any "@" makes the whole pattern a character pattern, even for a number, so the value's plain
    // text is aligned.
    if (pattern.contains(QLatin1Char('@')))
        return formatCharacters(ValueText(value), pattern);

    double number = 0;
    if (!numericValue(value, number))
        return ValueText(value);   // a digit pattern leaves text that is not a number alone

    QString whole;
    QString fraction;
    if (pattern.startsWith(QLatin1String("#."))) {
        const int decimals = pattern.size() - 2;
        roundDecimal(number, decimals, whole, fraction);
        // A value that rounds to zero loses its sign: -0.001 with "#.00" prints ".00", and 0.5
        // with "#.0" prints ".5".
        const bool negative = number < 0 && !allZero(whole, fraction);
        if (whole == QLatin1String("0"))
            whole.clear();   // "#" prints no zero before the point
        return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + fraction;
    }
    // All "0": a whole number with leading zeros.
    roundDecimal(number, 0, whole, fraction);
    const bool negative = number < 0 && !allZero(whole, fraction);
    // Example: 42 with "00000" gives "00042"; a number with more digits than the pattern is
    // printed in full.
    if (whole.size() < pattern.size())
        whole.prepend(QString(pattern.size() - whole.size(), QLatin1Char('0')));
    return (negative ? QStringLiteral("-") : QString()) + whole;
}

QString FormatArgument(QString& conversion, int type, const QVariant& value)
{
    if (conversion.size() < 2)
        return QString();

    QChar pad = QLatin1Char('@');
    bool left = false;
    const QChar flag = conversion.at(1);
    // Only "-" (left alignment) and "0" (zero padding) change the output; "+", " " and "#" are
    // consumed and otherwise ignored.
    if (flag == QLatin1Char('-') || flag == QLatin1Char('0') || flag == QLatin1Char('+')
        || flag == QLatin1Char(' ') || flag == QLatin1Char('#')) {
        if (flag == QLatin1Char('-'))
            left = true;
        else if (flag == QLatin1Char('0'))
            pad = QLatin1Char('0');
        conversion.remove(0, 2);
    } else {
        conversion.remove(0, 1);
    }

    // Drops the conversion letter, or both letters of "ld", leaving width and precision: "%-8s"
    // becomes "8".
    conversion.chop(type == TypeLong ? 2 : 1);
    int width = leadingNumber(conversion);

    QString pattern;
    const int point = conversion.indexOf(QLatin1Char('.'));
    // With a precision the width is not used, so "%8.2f" formats like "%.2f": 2.675 gives pattern
    // "#.00" and "2.68", and "%.3s" with "abcdef" gives "abc".
    if (point >= 0) {
        const int precision = leadingNumber(conversion.mid(point + 1));
        switch (type) {
        case TypeWhole:
        case TypeLong:
            pattern = QString(precision, QLatin1Char('0'));
            break;
        case TypeReal:
            pattern = QStringLiteral("#.") + QString(precision, QLatin1Char('0'));
            break;
        default:
            // A precision on text keeps at most that many characters.
            return ValueText(value).left(precision);
        }
    } else if (left) {
        const int length = ValueText(value).size();
        width = std::max(width, length);
        pattern = QString(length, pad) + QString(width - length, QLatin1Char(' '));
    } else {
        // Without a width the pattern is empty and the plain ValueText is printed; "%5d" with 42
        // gives "   42", "%05d" gives "00042".
        pattern = QString(width, pad);
    }
    return FormatPattern(value, pattern);
}

QString UnescapeString(QString& s)
{
    int pos = s.indexOf(QLatin1Char('\\'));
    while (pos >= 0) {
        if (pos + 1 > MaxPosition)
            raiseOverflow();
        if (pos + 1 >= s.size())
            raiseInvalidArgument();   // a single backslash at the end
        const QChar c = s.at(pos + 1);
        QString replacement;
        switch (c.unicode()) {
        case 'n':
            replacement = QStringLiteral("\r\n");
            break;
        case 'r':
            replacement = QStringLiteral("\r");
            break;
        case 't':
            replacement = QStringLiteral("\t");
            break;
        default:
            replacement = c;   // "\\" gives one backslash; any other character is kept
            break;
        }
        s.replace(pos, 2, replacement);
        // The search resumes after the replacement, so two backslashes give one that is not read
        // again as an escape; "\n" becomes a carriage return and line feed.
        pos = s.indexOf(QLatin1Char('\\'), pos + replacement.size());
    }
    return s;
}

QString Printf(const QString& fmt, const QVariantList& args)
{
    if (fmt.size() > MaxPosition || args.size() > MaxPosition)
        raiseOverflow();

    // Count the conversions: "%%" is a literal pair, every other "%" is a conversion.
    int expected = 0;
    int pos = fmt.indexOf(QLatin1Char('%'));
    while (pos >= 0) {
        // Only "%%" is skipped as a pair and every other "%" counts; surplus values are allowed,
        // too few raise ParameterMismatch.
        if (pos + 1 < fmt.size() && fmt.at(pos + 1) == QLatin1Char('%')) {
            pos = fmt.indexOf(QLatin1Char('%'), pos + 2);
        } else {
            ++expected;
            pos = fmt.indexOf(QLatin1Char('%'), pos + 1);
        }
    }
    if (args.size() < expected) {
        throw ResourceError(ResourceError::ParameterMismatch,
                            QStringLiteral("Mismatch of parameters for string '%1'. Expected %2 but received %3.")
                                .arg(fmt).arg(expected).arg(args.size()));
    }

    QString result;
    int last = 0;
    int argIndex = 0;
    pos = fmt.indexOf(QLatin1Char('%'));
    while (pos >= 0) {
        int end = pos + 1;
        int type = 0;
        // Scans from the "%" to its conversion letter; reaching the end without one raises
        // InvalidPattern, and an "l" must be followed by "d".
        for (;;) {
            if (end >= fmt.size())
                throw ResourceError(ResourceError::InvalidPattern, QStringLiteral("Invalid format in '%1'").arg(fmt));
            const QChar c = fmt.at(end);
            if (c == QLatin1Char('%')) {
                type = TypePercent;
                break;
            }
            if (c == QLatin1Char('l')) {
                if (end + 1 < fmt.size() && fmt.at(end + 1) == QLatin1Char('d')) {
                    type = TypeLong;
                    ++end;
                    break;
                }
                throw ResourceError(ResourceError::InvalidPattern,
                                    QStringLiteral("Unrecognized pattern %1 in %2").arg(fmt.mid(end - 1, 3), fmt));
            }
            type = conversionType(c);
            if (type != 0)
                break;
            ++end;
        }
        if (type == TypePercent) {
            // For "%%" one "%" is kept, and last moves past the second below.
            result += fmt.mid(last, pos - last + 1);   // up to and including the first "%"
        } else {
            result += fmt.mid(last, pos - last);
            if (argIndex >= args.size()) {
                throw ResourceError(ResourceError::ParameterMismatch,
                                    QStringLiteral("Mismatch of parameters for string '%1'. Expected %2 but received %3.")
                                        .arg(fmt).arg(argIndex + 1).arg(args.size()));
            }
            QString conversion = fmt.mid(pos, end - pos + 1);
            result += FormatArgument(conversion, type, args.at(argIndex));
            ++argIndex;
        }
        last = end + 1;
        pos = fmt.indexOf(QLatin1Char('%'), last);
    }
    result += fmt.mid(last);
    // Escapes are read after substitution, so backslashes inside substituted values are
    // interpreted too, and a single backslash ending the result raises InvalidArgument.
    return UnescapeString(result);
}

} // namespace modPrintf
