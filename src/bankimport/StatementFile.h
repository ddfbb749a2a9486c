#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Reading a bank statement file and taking its lines apart: the file is read whole and checked
// before anything is stored (readable, not too large, not empty, text rather than binary), its
// text decoded (UTF-16 with a byte-order mark; otherwise UTF-8 with or without a mark, where each
// line that is not valid UTF-8 is read in the Western code page) and cut into records at CR LF,
// LF or CR alike, except inside a quoted field. Fields follow the usual comma-separated rules: a
// field that starts with a double quote runs to the closing quote, holding commas, line breaks
// and doubled quotes, which stand for one.
namespace StatementFile {

// Larger files are not bank statements.
inline constexpr qint64 MaxSize = 50LL * 1024 * 1024;

enum class Problem { None, Unreadable, TooLarge, Empty, NotText };

// One record of a file: a line, or several when a quoted field holds line breaks.
struct Record {
    int line = 0; // the number of the file's line it starts on, from 1
    QString text; // as read, without its final line end
    // When a quoted field of the record ran on across a line break into a line that starts a
    // record of its own: that line's number (the record ends before it); else 0.
    int runsInto = 0;
};

// Whether a line of the file starts a record of its own (a dated line of the statement).
using StartsRecord = std::function<bool(const QString& line)>;

struct Contents {
    Problem problem = Problem::None;
    QString reason;        // why the file could not be read (Unreadable)
    QList<Record> records; // the records as read
};

// The file's records, cut by SplitRecords with startsRecord.
Contents Read(const QString& path, const StartsRecord& startsRecord = {});

// The text of the bytes of a file.
QString Decode(const QByteArray& bytes);
// The records of a text: CR LF, LF and CR each end one outside a quoted field; a final line end
// adds no empty record. A quote still open at the end of the text quotes nothing: from its
// record on, every line is a record. A quoted field that runs on across a line break into a line
// that startsRecord takes for a record of its own ends its record there (marked runsInto), and
// that line starts the next record.
QList<Record> SplitRecords(const QString& text, const StartsRecord& startsRecord = {});
// A record cut into its fields, without their enclosing quotes and with doubled quotes undone.
// A quote inside a field that does not start with one is an ordinary character.
QStringList SplitFields(const QString& record);
// The date a statement field holds (day first; surrounding double quotes allowed), or an
// invalid date.
QDate FieldDate(const QString& field);
// True when the field is written as a date (three groups of digits between "/", "-" or "."),
// whether or not it is a date of the calendar.
bool LooksLikeDate(const QString& field);
// An amount as captured: a number in the regional format (currency sign and thousands separators
// allowed), else its leading number (0 when there is none).
double Amount(const QString& text);

} // namespace StatementFile
