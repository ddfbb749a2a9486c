#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// How the data-entry grid turns typed text into field values and field values into cell text.
// Field type codes are those of the recordset (FieldType in platform/Recordset.h): 3 whole
// number, 5 double, 6 currency, 7 date, 11 boolean; anything else is taken as text.
namespace GridCellValue {

// The typed text of a cell as a value of the field's type:
//   3  the leading number of the text (as Val reads it), as a double; a number beyond the 32
//      bits of a whole-number field cannot be converted;
//   5  "" counts as "0"; with a "%" in the text or in the format a typed number is a fraction
//      ("15%" and, under a "0%" format, "15" give 0.15); a text that is no number gives 0;
//   6  "" counts as "0"; the amount, rounded to four decimals;
//   7  the day-first date, or Null when the text is no date;
//  11  false for blank text, a number's truth for numeric text, false for exactly "No",
//      "False" or "Off", true for every other text;
//  other  the text itself (Null as the empty text).
// A text that cannot be converted at all (a currency text that is no amount, a "%" value whose
// number part is no number) gives Null and *ok false; every other case sets *ok true.
QVariant ConvertCellValue(const QVariant& value, int fieldType, const QString& format, bool* ok = nullptr);

// The format of a rate shown as a percentage: two decimals at least, and the decimals it has beyond
// them up to four, so a rate keeps the decimals typed ("7.50%", "7.125%").
inline constexpr char RateFormat[] = "0.00##%";

// The largest amount a currency field holds, either way; a larger one (or one that is no finite
// number, "1e308") cannot be converted.
inline constexpr double CurrencyLimit = 922337203685477.5807;

// Why a typed text that ConvertCellValue refused is no value of the column: an amount beyond
// CurrencyLimit in a currency column says so, anything else is not a valid value.
QString RefusalText(const QString& typed, int fieldType, const QString& caption);
// Whether a text a currency field refused is an amount beyond CurrencyLimit (rather than no amount).
bool BeyondCurrencyLimit(const QString& typed);
// A text as a message quotes it: its first 40 characters and "..." when it is longer.
QString Shown(const QString& text);

// The plain text of a value: Null as "", booleans "True"/"False", numbers without trailing
// zeros, dates day first (dd/mm/yyyy).
QString ValueText(const QVariant& value);

// A value through a display pattern: date patterns for dates (and for texts of dates), number
// patterns for numbers and numeric texts, "Yes/No", "True/False" and "On/Off" for truth
// values; anything the pattern does not fit keeps its plain text. The empty pattern gives the
// plain text; Null gives "".
QString FormatValue(const QVariant& value, const QString& format);

// The text a bound cell shows for a field value: "Yes"/"No" in a check box column (Null is
// "No"), the value through the column's format otherwise, Null as "". The field type lets the
// stored forms of dates ("yyyy-MM-dd") and truth values (0/1) be read as such.
QString CellText(const QVariant& value, int fieldType, int style, const QString& format);

// A stored field value in the form the grid compares and formats: dates as QDate (QDateTime
// when a time is stored), truth values as bool; other values unchanged.
QVariant FieldValue(const QVariant& stored, int fieldType);

// Whether two converted cell values are the same (two Nulls are the same).
bool SameValue(const QVariant& a, const QVariant& b);

// Type-ahead of the list editor: the first item that begins with the typed text (case ignored,
// TextFold), or -1 when none does.
int MatchListItem(const QStringList& items, const QString& typed);

} // namespace GridCellValue
