#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// Reading a bank statement file and taking its lines apart: the file is read whole and checked
// before anything is stored (readable, not too large, not empty, text rather than binary), its
// text decoded (UTF-8 with or without a byte-order mark, UTF-16 with one, else the Western code
// page) and cut into lines at CR LF, LF or CR alike.
namespace StatementFile {

// Larger files are not bank statements.
inline constexpr qint64 MaxSize = 50LL * 1024 * 1024;

enum class Problem { None, Unreadable, TooLarge, Empty, NotText };

struct Contents {
    Problem problem = Problem::None;
    QString reason;    // why the file could not be read (Unreadable)
    QStringList lines; // the lines as read, without their line ends
};

Contents Read(const QString& path);

// The text of the bytes of a file.
QString Decode(const QByteArray& bytes);
// The lines of a text: CR LF, LF and CR each end a line; a final line end adds no empty line.
QStringList SplitLines(const QString& text);
// A line cut at each comma outside double quotes; the fields keep their quotes.
QStringList SplitFields(const QString& line);
// The date a statement field holds (day first; surrounding double quotes allowed), or an
// invalid date.
QDate FieldDate(const QString& field);
// An amount as captured: a number in the regional format (currency sign and thousands separators
// allowed), else its leading number (0 when there is none).
double Amount(const QString& text);

} // namespace StatementFile
