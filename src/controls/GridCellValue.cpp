/*
 * Converts typed cell text into field values, and stored field values into the text a cell shows,
 * for the data-entry grid. Typed text goes through ConvertCellValue, which first turns any value
 * that is not a string into text through ValueText. Stored values go through FieldValue, which
 * reads dates and truth values into their proper types, and then through CellText or FormatValue
 * for display. isDatePattern sorts display patterns by the letters found outside quotes and
 * escapes. No state is kept between calls; the static name list and the exponent expression are
 * read-only.
 */
#include "controls/GridCellValue.h"

#include "platform/Recordset.h"
#include "platform/TextFold.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace GridCellValue {

namespace {

// Every integer and floating type counts, so the comparing and formatting code treats an int 5 and
// a double 5.0 alike.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDateType(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QTime;
}

// Letters of the pattern outside quotes and escapes.
QString patternLetters(const QString& format)
{
    // Example: the pattern "Due" dd\x gives " dd": the quoted word is dropped, and the backslash
    // drops itself and the x after it.
    QString out;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

bool isNamedNumberFormat(const QString& f)
{
    // Matched case-insensitively, so "currency" is a named number format too.
    static const QStringList names = {"Currency", "Percent", "Fixed", "Standard", "General Number"};
    for (const QString& n : names)
        if (f.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isDatePattern(const QString& format)
{
    // Named formats are checked before their letters because "Currency" contains y and "General
    // Number" contains m and n, which would otherwise mark them as date patterns.
    if (isNamedNumberFormat(format)) return false;
    const QString letters = patternLetters(format);
    // A 0 or # placeholder makes it a number pattern even when date letters also appear.
    if (letters.contains('0') || letters.contains('#')) return false;
    for (QChar c : letters) {
        const QChar l = c.toLower();
        // n is the minutes letter, as in the "hh:nn:ss" pattern ValueText uses.
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's') return true;
    }
    return false;
}

// "Yes/No", "True/False", "On/Off": the word for a truth value, or an empty text.
QString truthWord(bool value, const QString& format)
{
    // The format is matched case-insensitively, but the returned word is fixed.
    if (format.compare("Yes/No", Qt::CaseInsensitive) == 0) return value ? "Yes" : "No";
    if (format.compare("True/False", Qt::CaseInsensitive) == 0) return value ? "True" : "False";
    if (format.compare("On/Off", Qt::CaseInsensitive) == 0) return value ? "On" : "Off";
    return {};
}

QDateTime asDateTime(const QVariant& v)
{
    // A value of any other type gives an invalid QDateTime; both callers first check it with
    // isDateType.
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    return {};
}

QString numberText(double d)
{
    // A positive or negative zero compares equal here and gives a plain "0".
    if (d == 0) return QStringLiteral("0");
    return QString::number(d, 'g', 15);
}

} // namespace

QVariant ConvertCellValue(const QVariant& value, int fieldType, const QString& format, bool* ok)
{
    // *ok is cleared only on the refusal paths of whole-number, double and currency fields; a date
    // that does not parse gives Null with *ok still true.
    if (ok) *ok = true;
    if (fieldType == FieldType::Boolean && value.typeId() == QMetaType::Bool) return value;
    // Other values are first turned into text, so a double 0.5 becomes "0.5" and a QDate becomes
    // "dd/mm/yyyy", and is then read as if it had been typed.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : ValueText(value);
    switch (fieldType) {
    case FieldType::Long: {
        // A whole-number field holds 32 bits: a number it cannot hold is no value of it.
        const double number = vb::Val(text);
        if (!vb::FitsLong(number)) {
            if (ok) *ok = false;
            return {};
        }
        return number;
    }
    case FieldType::Double: {
        const QString t = text.isEmpty() ? QStringLiteral("0") : text;
        // Example: "15%" leaves the number "15" and gives 0.15; under a "0%" format a typed "15"
        // also gives 0.15; with neither, "15" stays 15.
        const bool percent = t.contains('%');
        const QString number = percent ? t.left(t.indexOf('%')) : t;
        // Text that is no number is refused, as in a money column; an empty cell stores 0.
        if (!vb::IsNumeric(number)) {
            if (ok) *ok = false;
            return {};
        }
        return percent || format.contains('%') ? vb::ToNumber(number) / 100.0 : vb::ToNumber(number);
    }
    case FieldType::Currency: {
        const QString t = text.isEmpty() ? QStringLiteral("0") : text;
        // A text that is not numeric and an amount larger in size than CurrencyLimit are both
        // refused; anything within the limit goes to Money::Four.
        if (!vb::IsNumeric(t) || std::abs(vb::ToNumber(t)) > CurrencyLimit) {
            if (ok) *ok = false;
            return {};
        }
        return Money::Four(vb::ToNumber(t));
    }
    case FieldType::Date: {
        // Date, date-time and time values pass through unchanged; only text is parsed.
        if (isDateType(value)) return value;
        const QDate d = vb::ParseDate(text);
        if (d.isValid()) return d;
        return {};
    }
    case FieldType::Boolean: {
        const QString t = text.trimmed();
        // Blank text and numeric text such as "0.0" are false; the words No, False and Off are
        // matched case-sensitively, so "no" gives true.
        if (t.isEmpty()) return false;
        if (vb::IsNumeric(t)) return vb::ToNumber(t) != 0;
        if (t == "No" || t == "False" || t == "Off") return false;
        return true;
    }
    default:
        return text;
    }
}

QString Shown(const QString& text) { return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text; }

bool BeyondCurrencyLimit(const QString& typed)
{
    const QString t = typed.trimmed();
    // A number written with an exponent too large for a double ("1e309") reads as no number.
    static const QRegularExpression exponent(QStringLiteral("^[-+]?\\$?\\d*\\.?\\d+[eE][+]?\\d+$"));
    // A currency text that was already refused and still reads as numeric must have been refused
    // for its size, so any numeric text counts here.
    return vb::IsNumeric(t) || exponent.match(t).hasMatch();
}

QString RefusalText(const QString& typed, int fieldType, const QString& caption)
{
    if (fieldType == FieldType::Currency && BeyondCurrencyLimit(typed))
        return QStringLiteral("\"%1\" is larger than the amounts the column \"%2\" can hold.").arg(Shown(typed), caption);
    return QStringLiteral("\"%1\" is not a valid value for the column \"%2\".").arg(Shown(typed), caption);
}

QString ValueText(const QVariant& value)
{
    if (vb::IsNull(value)) return {};
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) return numberText(value.toDouble());
    if (value.typeId() == QMetaType::QDate) return vb::FormatDate(value.toDate(), QStringLiteral("dd/mm/yyyy"));
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows as a date alone, so it reads the same as a QDate
        // of that day.
        if (dt.time() == QTime(0, 0)) return vb::FormatDate(dt.date(), QStringLiteral("dd/mm/yyyy"));
        return vb::FormatDate(dt, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    if (value.typeId() == QMetaType::QTime) return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    return value.toString();
}

QString FormatValue(const QVariant& value, const QString& format)
{
    if (vb::IsNull(value)) return {};
    if (format.isEmpty()) return ValueText(value);
    if (value.typeId() == QMetaType::Bool) {
        const QString word = truthWord(value.toBool(), format);
        if (!word.isEmpty()) return word;
        // Under a number pattern, true is formatted as the number -1 and false as 0; under a date
        // pattern the plain "True" or "False" is kept.
        if (!isDatePattern(format)) return vb::FormatNumber(value.toBool() ? -1.0 : 0.0, format);
        return ValueText(value);
    }
    if (isDatePattern(format)) {
        if (isDateType(value)) return vb::FormatDate(asDateTime(value), format);
        // Stored text is tried as "yyyy-MM-dd HH:mm:ss", then as a five-character "HH:mm" time,
        // then through vb::DateFromSql; text that matches none keeps its plain form.
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString();
            const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid()) return vb::FormatDate(dt, format);
            const QTime t = QTime::fromString(s, QStringLiteral("HH:mm"));
            if (t.isValid() && s.size() == 5) return vb::FormatDate(QDateTime(QDate(1899, 12, 30), t), format);
            const QDate d = vb::DateFromSql(s);
            if (d.isValid()) return vb::FormatDate(d, format);
        }
        return ValueText(value);
    }
    if (isNumberType(value)) {
        // Any non-zero number is true for the truth words, so 2 under "Yes/No" gives "Yes"; other
        // patterns go to FormatNumber.
        const QString word = truthWord(value.toDouble() != 0, format);
        if (!word.isEmpty()) return word;
        return vb::FormatNumber(value.toDouble(), format);
    }
    if (value.typeId() == QMetaType::QString && vb::IsNumeric(value.toString()))
        return vb::FormatNumber(vb::ToNumber(value.toString()), format);
    return ValueText(value);
}

QVariant FieldValue(const QVariant& stored, int fieldType)
{
    // Null comes back as it came, so callers can still test it.
    if (vb::IsNull(stored)) return stored;
    // Stored date text is read in the same order as in FormatValue; text that matches no form
    // comes back unchanged.
    if (fieldType == FieldType::Date && stored.typeId() == QMetaType::QString) {
        const QString s = stored.toString();
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid()) return dt;
        const QTime t = QTime::fromString(s, QStringLiteral("HH:mm"));
        if (t.isValid() && s.size() == 5) return t;
        const QDate d = vb::DateFromSql(s);
        if (d.isValid()) return d;
        return stored;
    }
    if (fieldType == FieldType::Boolean && stored.typeId() != QMetaType::Bool) {
        // Numbers count as true when non-zero; texts follow ConvertCellValue's boolean rules, so
        // "Off" gives false and "x" gives true.
        if (isNumberType(stored)) return stored.toDouble() != 0;
        return ConvertCellValue(stored, FieldType::Boolean, QString());
    }
    return stored;
}

QString CellText(const QVariant& value, int fieldType, int style, const QString& format)
{
    // Style 4 is the check box style of GridEditor::isCheckBoxStyle; it ignores fieldType and
    // format and never leaves the cell empty.
    if (style == 4) {
        if (vb::IsNull(value)) return QStringLiteral("No");
        const QVariant b = FieldValue(value, FieldType::Boolean);
        return b.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    if (vb::IsNull(value)) return {};
    const QVariant v = FieldValue(value, fieldType);
    return format.isEmpty() ? ValueText(v) : FormatValue(v, format);
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    const bool na = vb::IsNull(a), nb = vb::IsNull(b);
    // A Null against a value differs; two Nulls are the same.
    if (na || nb) return na && nb;
    if (isNumberType(a) && isNumberType(b)) return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool) return a.toBool() == b.toBool();
    // Through asDateTime, a QDate equals a QDateTime at midnight of that day.
    if (isDateType(a) && isDateType(b)) return asDateTime(a) == asDateTime(b);
    // Past these groups, values of different types differ, so the string "5" and the int 5 are not
    // the same.
    if (a.typeId() != b.typeId()) return false;
    return a == b;
}

int MatchListItem(const QStringList& items, const QString& typed)
{
    // Empty text matches nothing rather than the first item; otherwise the first match in list
    // order wins.
    if (typed.isEmpty()) return -1;
    for (int i = 0; i < items.size(); ++i)
        if (TextFold::StartsWith(items[i], typed)) return i;
    return -1;
}

} // namespace GridCellValue
