#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The value rules the program's screens and books rely on: the leading-number conversion of
// texts, numeric tests, day-first dates, the display patterns and banker's rounding.
namespace vb {

// The leading number of a text: blanks are skipped, an optional sign, digits with one decimal
// point and an optional exponent; "&H" and "&O" prefixes read hexadecimal and octal. Anything
// else ends the number. The empty text and a text without a leading number give 0.
double Val(const QString& text);

// True when the whole text (blanks around it allowed) reads as a number: optional sign,
// currency sign "$", thousands separators ",", one decimal point, optional exponent,
// parentheses for a negative amount.
bool IsNumeric(const QString& text);
// The number IsNumeric accepted (0 when it did not).
double ToNumber(const QString& text);

// Half to even ("banker's") rounding to a number of decimals.
double RoundHalfEven(double value, int decimals = 0);
// Whole-number conversion with halves to the even neighbour.
qint64 CLng(double value);
// True when value, rounded as CLng rounds, is a whole number a Long (32 bits) holds.
bool FitsLong(double value);

// Dates typed by the user: day first. Accepts d/m/yyyy, d/m/yy, d-m-yyyy, d.m.yyyy, yyyy-mm-dd,
// "d mmm yyyy" and "d mmmm yyyy" (English month names). Two-digit years: 00-29 are 2000s,
// 30-99 are 1900s. An invalid date gives an invalid QDate.
QDate ParseDate(const QString& text);
bool IsDate(const QString& text);

// The stored forms of the data file.
QString SqlDate(const QDate& date);              // yyyy-MM-dd
QString SqlDateTime(const QDateTime& dateTime);  // yyyy-MM-dd HH:mm:ss
QDate DateFromSql(const QVariant& value);        // accepts a date, a date-time or their text

// Date display patterns with the letters d, dd, ddd, dddd, m/mm/mmm/mmmm (month, or minute after
// h/hh), n/nn (minute), h/hh/H/HH (hour), s/ss (second), y/yy/yyyy; other characters are copied.
// Month and day names are English whatever the locale.
QString FormatDate(const QDateTime& value, const QString& pattern);
QString FormatDate(const QDate& value, const QString& pattern);

// Number display: "0", "0.00", "#,##0.00", "$#,##0.00", "0%", "0.00%", "Currency", "Percent",
// "Fixed", "Standard" and patterns of up to three sections separated by ";" (positive;
// negative; zero). Text inside double quotes and other characters are copied.
QString FormatNumber(double value, const QString& pattern);

// Null (an invalid or null QVariant) becomes the given default.
QVariant Nz(const QVariant& value, const QVariant& valueIfNull = QString());
bool IsNull(const QVariant& value);
// A field's value as text: empty for Null.
QString Text(const QVariant& value);

// English month names, 1 to 12.
QString MonthName(int month, bool abbreviate = false);

// Bytes of a text in the Western single-byte code page (one byte per character; a character
// the code page cannot hold becomes "?").
QByteArray ToCp1252(const QString& text);
// The text of bytes in that code page.
QString FromCp1252(QByteArrayView bytes);

} // namespace vb
