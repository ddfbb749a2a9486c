/*
 * Imports patients from a fixed-width text file into client records. detectEncoding picks UTF-16
 * from a byte-order mark, otherwise UTF-8 when the whole file validates, otherwise Windows-1252.
 * LineReader then streams decoded lines with a length cap. Each line is checked, split by Widths,
 * trimmed and passed to ImportMDPatientRecord, which adds or updates the BClients row and the
 * BClientDetails_Patient row. The whole file runs in one transaction, with each record under its
 * own savepoint. Problems with a line are logged as warnings and the line is skipped; problems
 * with the file are logged as errors, and nothing is thrown to the caller.
 */
#include "medical/modMD.h"

#include "cashbook/ClientStore.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Savepoint.h"
#include "platform/Vb.h"
#include "platform/ILog.h"
#include "platform/IProgress.h"
#include "platform/modCommon.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <memory>

namespace modMD {

namespace {

// Matches the 65536 quoted in the too-long warning.
constexpr qsizetype MaxLine = 64 * 1024;
constexpr qsizetype Chunk = 64 * 1024;
// Index of the one-character status field. "A" forces a new client.
constexpr int StatusField = 19;

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// A streaming check that bytes are well-formed UTF-8.
class Utf8Check {
public:
    // State carries over between calls, so a sequence split across two chunks is still checked.
    // Overlong forms are rejected when the value is below the minimum for its length, as are
    // values above 0x10FFFF and surrogates. For example, C0 80 decodes to 0, which is below 0x80,
    // so it fails.
    bool add(const QByteArray& bytes)
    {
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (m_left > 0) {
                if ((b & 0xC0) != 0x80) return false;
                m_code = (m_code << 6) | (b & 0x3F);
                // E2 82 AC builds 0x2, then 0x82, then 0x20AC. That is at least 0x800 and outside
                // the surrogates, so it passes.
                if (--m_left == 0 && (m_code < m_min || m_code > 0x10FFFF || (m_code >= 0xD800 && m_code < 0xE000)))
                    return false;
                continue;
            }
            // A lead byte of 80–BF or F8–FF with nothing pending falls to the final else and
            // fails.
            if (b < 0x80) continue;
            if ((b & 0xE0) == 0xC0) { m_left = 1; m_code = b & 0x1F; m_min = 0x80; }
            else if ((b & 0xF0) == 0xE0) { m_left = 2; m_code = b & 0x0F; m_min = 0x800; }
            else if ((b & 0xF8) == 0xF0) { m_left = 3; m_code = b & 0x07; m_min = 0x10000; }
            else return false;
        }
        return true;
    }
    // False when the file ends in the middle of a multi-byte sequence.
    bool complete() const { return m_left == 0; }

private:
    int m_left = 0;
    quint32 m_code = 0;
    quint32 m_min = 0;
};

struct ImportError {
    int number;
    QString description;
};

// Decides the file's text encoding; raises ImportError for a file that is not text.
Encoding detectEncoding(QFile& file, qsizetype* bomLength)
{
    // peek leaves the read position where it was.
    const QByteArray head = file.peek(4096);
    *bomLength = 0;
    // The UTF-16 marks are tested before the NUL check because UTF-16 text is full of zero bytes.
    if (head.startsWith("\xFF\xFE")) { *bomLength = 2; return Encoding::Utf16LE; }
    if (head.startsWith("\xFE\xFF")) { *bomLength = 2; return Encoding::Utf16BE; }
    // A zero byte in the first 4096 bytes without a UTF-16 mark rejects the file.
    if (head.contains('\0'))
        throw ImportError{Failure::NotAPatientFile, QStringLiteral("%1 is not a patient file.").arg(file.fileName())};
    if (head.startsWith("\xEF\xBB\xBF")) { *bomLength = 3; return Encoding::Utf8; }
    // Without a mark the file is UTF-8 only when all of it reads as UTF-8.
    Utf8Check check;
    bool utf8 = true;
    while (utf8 && !file.atEnd()) utf8 = check.add(file.read(Chunk));
    utf8 = utf8 && check.complete();
    // Rewinds; the caller then seeks past any mark.
    file.seek(0);
    return utf8 ? Encoding::Utf8 : Encoding::Windows1252;
}

// Reads the file as lines ending at CR, LF or CR LF; a line longer than MaxLine is not kept, only
// marked.
class LineReader {
public:
    LineReader(QFile& file, Encoding encoding) : m_file(file), m_encoding(encoding)
    {
        // Windows-1252 leaves m_decoder null, and fill then uses vb::FromCp1252. A QStringDecoder
        // keeps partial characters between chunks.
        if (encoding == Encoding::Utf8) m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf8);
        if (encoding == Encoding::Utf16LE) m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16LE);
        if (encoding == Encoding::Utf16BE) m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16BE);
    }

    // The next line; false at the end of the file.
    bool next(QString* line, bool* tooLong)
    {
        *tooLong = false;
        line->clear();
        for (;;) {
            if (m_pos >= m_buffer.size()) {
                if (!fill()) {
                    // At the end of the data, false is returned only when nothing was gathered.
                    // For input ending in "abc" with no line break, "abc" is returned first and
                    // false comes on the next call.
                    if (line->isEmpty() && !*tooLong && !m_pending) return false;
                    m_pending = false;
                    return true;
                }
            }
            // The LF of a CR LF pair is skipped only once the next character is known, even if it
            // starts the next chunk, so the pair ends a single line.
            if (m_skipLf) {
                m_skipLf = false;
                if (m_buffer[m_pos] == u'\n') { ++m_pos; continue; }
            }
            m_pending = true;
            qsizetype cr = m_pos;
            while (cr < m_buffer.size() && m_buffer[cr] != u'\r' && m_buffer[cr] != u'\n') ++cr;
            const bool ended = cr < m_buffer.size();
            const qsizetype end = cr;
            if (!*tooLong) {
                // Once a line would pass MaxLine, its text is dropped, but its remaining
                // characters are still consumed up to the line break, and only tooLong reports it.
                if (line->size() + (end - m_pos) > MaxLine) {
                    *tooLong = true;
                    line->clear();
                } else {
                    line->append(QStringView(m_buffer).mid(m_pos, end - m_pos));
                }
            }
            // No line break in this buffer: the piece is kept and the next chunk is read.
            if (!ended) { m_pos = m_buffer.size(); continue; }
            m_pos = cr + 1;
            m_skipLf = m_buffer[cr] == u'\r';
            m_pending = false;
            return true;
        }
    }

    // Counts bytes read ahead into the buffer, not bytes consumed as lines.
    qint64 bytesRead() const { return m_file.pos(); }

private:
    bool fill()
    {
        if (m_file.atEnd()) return false;
        const QByteArray bytes = m_file.read(Chunk);
        if (bytes.isEmpty()) return false;
        m_buffer = m_decoder ? m_decoder->decode(bytes) : vb::FromCp1252(bytes);
        m_pos = 0;
        return true;
    }

    QFile& m_file;
    Encoding m_encoding;
    std::unique_ptr<QStringDecoder> m_decoder;
    QString m_buffer;
    qsizetype m_pos = 0;
    bool m_skipLf = false;
    bool m_pending = false;
};

// Tab is allowed; other C0 controls and DEL are rejected. CR and LF never reach here because the
// reader splits on them.
bool hasControlCharacter(const QString& line)
{
    for (QChar c : line)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F) return true;
    return false;
}

// A date of birth read day first; invalid when it is no such date.
QDate dateOfBirth(const QString& text)
{
    // "25/12/1980" gives 25 December 1980. Month-first input such as "12/25/1980" is invalid.
    for (const char* format : {"d/M/yyyy", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return {};
}

} // namespace

const QList<int>& Widths()
{
    // 21 widths making 383 characters. The code reads field 0 as the patient code, 1 as the
    // salutation, 2 as the surname, 3 as the given names, 4–7 as address, suburb, postcode and
    // birth date, 12 and 13 as the phones, and 19 as the status.
    static const QList<int> widths{9, 5, 30, 30, 40, 25, 4, 10, 12, 1, 14, 14, 14, 14, 1, 1, 14, 10, 9, 1, 125};
    return widths;
}

QString ProperCase(const QString& text)
{
    // Lowercases everything, then capitalises the first character after each space. Only spaces
    // start words, so "O'BRIEN-SMITH" becomes "O'brien-smith".
    QString s = text.toLower();
    bool start = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u' ') { start = true; continue; }
        if (start) s[i] = s[i].toUpper();
        start = false;
    }
    return s;
}

QString FailureLine(const QString& kind, int number, const QString& description)
{
    // The number is printed as unsigned uppercase hex: 255 gives "0xFF" and -1 gives "0xFFFFFFFF".
    return QStringLiteral("%1 0x%2: %3").arg(kind, QString::number(quint32(number), 16).toUpper(), description);
}

void ImportMDPatientRecord(QSqlDatabase db, QStringList& f, const QString& defaultTerm)
{
    while (f.size() < Widths().size()) f << QString();
    // Looked up before any insert, so it reflects the data as it was.
    const bool found = Db::scalar(db, QStringLiteral("SELECT 1 FROM BClients WHERE [Number] = ?"), {f[0]}).isValid();
    auto addClient = [&] {
        ClientStore::Add(db, {{QStringLiteral("Number"), f[0]}, {QStringLiteral("Term"), defaultTerm}});
    };
    auto addPatient = [&] { Db::exec(db, QStringLiteral("INSERT INTO BClientDetails_Patient ([Client]) VALUES (?)"), {f[0]}); };
    // Status "A" always makes a new client. A code already in use is replaced by one from
    // NewClientNumber, and f[0] is overwritten so the updates below and the caller's warning use
    // the new code.
    if (f[StatusField] == QLatin1String("A")) {
        if (found) f[0] = ClientStore::NewClientNumber(db, f[2] + QLatin1Char(' ') + f[3]);
        addClient();
        addPatient();
    } else if (!found) {
        addClient();
        addPatient();
    } else if (!Db::scalar(db, QStringLiteral("SELECT 1 FROM BClientDetails_Patient WHERE [Client] = ?"), {f[0]}).isValid()) {
        addPatient();
    }
    // Name puts the given names before the surname. Postcode and phone numbers are stored as
    // typed.
    ClientStore::Update(db, f[0],
                        {{QStringLiteral("Name"), ProperCase(f[3] + QLatin1Char(' ') + f[2])},
                         {QStringLiteral("ContactSalutation"), ProperCase(f[1])},
                         {QStringLiteral("ContactLast"), ProperCase(f[2])},
                         {QStringLiteral("ContactFirst"), ProperCase(f[3])},
                         {QStringLiteral("Address"), ProperCase(f[4])},
                         {QStringLiteral("Suburb"), ProperCase(f[5])},
                         {QStringLiteral("Postcode"), f[6]},
                         {QStringLiteral("Phone"), f[12]},
                         {QStringLiteral("Mobile"), f[13]}});
    // A date that does not parse leaves any stored date of birth as it was. A valid one is stored
    // as yyyy-MM-dd.
    const QDate born = dateOfBirth(f[7]);
    if (born.isValid())
        Db::exec(db, QStringLiteral("UPDATE BClientDetails_Patient SET DateOfBirth = ? WHERE [Client] = ?"),
                 {born.toString(Qt::ISODate), f[0]});
    // These fields are always written, so an empty field clears the stored value.
    Db::exec(db,
             QStringLiteral("UPDATE BClientDetails_Patient SET MCNumber = ?, MCIndex = ?, PensionNumber = ?, PensionCode = ?, "
                            "DVANumber = ?, Sex = ?, SafetyNetNumber = ?, RecordNumber = ?, LinkTo = ? WHERE [Client] = ?"),
             {f[8], f[9], f[10], f[14], f[11], f[15], f[16], f[17], f[18], f[0]});
}

void ImportMDPatients(QSqlDatabase db, const QString& path, IProgress* progress, ILog* log)
{
    // Without a log, the outcome is not reported anywhere.
    auto say = [&](const QString& line) {
        if (log) log->Log(line);
    };
    try {
        QFileInfo info(path);
        // Checked before opening so that a missing file and an unreadable file get different
        // failure numbers.
        if (!info.exists() || !info.isFile())
            throw ImportError{Failure::FileNotFound, QStringLiteral("The file %1 was not found.").arg(path)};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ImportError{Failure::FileAccess, QStringLiteral("The file %1 could not be read.").arg(path)};
        qsizetype bom = 0;
        const Encoding encoding = detectEncoding(file, &bom);
        file.seek(bom);
        // At least 1, so an empty file does not divide by zero.
        const double length = double(qMax<qint64>(1, file.size()));
        if (progress) progress->setLabel(QStringLiteral("Importing patient data ..."));
        const QString defaultTerm = AppEnvironment::GetSetting(db, QStringLiteral("DefaultTerm"));

        // Nothing is committed until every line has been tried. Each record has its own savepoint
        // inside this transaction.
        Transaction transaction(db);
        LineReader reader(file, encoding);
        int read = 0;
        int imported = 0;
        QString line;
        bool tooLong = false;
        int lineNumber = 0;
        for (;;) {
            // Capped at 1.0. Because bytesRead includes read-ahead, progress can run up to one
            // chunk ahead.
            if (progress) progress->setProgress(qMin(1.0, (reader.bytesRead() + 1) / length));
            if (!reader.next(&line, &tooLong)) break;
            // lineNumber counts every line, blanks included, so warnings point at the file's own
            // lines.
            ++lineNumber;
            // Blank lines are skipped silently and are not counted in read. A too-long line is
            // counted.
            if (!tooLong && line.trimmed().isEmpty()) continue;
            ++read;
            auto warn = [&](int number, const QString& text) {
                say(FailureLine(QStringLiteral("Warning"), number, QStringLiteral("line %1: %2").arg(lineNumber).arg(text)));
            };
            if (tooLong) { warn(Failure::LineTooLong, QStringLiteral("the line is longer than 65536 characters.")); continue; }
            if (hasControlCharacter(line)) { warn(Failure::ControlCharacter, QStringLiteral("the line holds a control character.")); continue; }
            QStringList fields = modCommon::SplitFixedWidth(line, Widths());
            for (QString& field : fields) field = field.trimmed();
            // A line without a patient code is skipped with a warning.
            if (fields[0].isEmpty()) { warn(Failure::EmptyPatientCode, QStringLiteral("the patient code is empty.")); continue; }
            // A line with neither a surname nor given names is skipped; one of the two is enough.
            if (fields[2].isEmpty() && fields[3].isEmpty()) {
                warn(Failure::EmptyName, QStringLiteral("patient %1 has neither a surname nor given names; the line was not "
                                                        "imported.").arg(fields[0]));
                continue;
            }
            try {
                Savepoint record(db);
                const QString born = fields[7];
                ImportMDPatientRecord(db, fields, defaultTerm);
                // An AppError thrown before release skips it and goes to the catch below, which
                // logs it and moves on to the next line.
                record.release();
                ++imported;
                // The warning comes only after a successful import, so a bad date never stops a
                // patient from being added. fields[0] may already be the replacement code.
                if (!born.isEmpty() && !dateOfBirth(born).isValid())
                    warn(Failure::BadDateOfBirth, QStringLiteral("the date of birth \"%1\" of patient %2 is not a date; the "
                                                                 "patient was imported without it.").arg(born, fields[0]));
            } catch (const AppError& e) {
                warn(e.number(), e.description());
            }
        }
        if (progress) progress->setProgress(1.0);
        transaction.commit();
        // With 10 non-blank lines and 2 skipped, this reads "8/10". Patients imported without
        // their date still count as imported.
        say(QStringLiteral("Successfully imported %1/%2 patient records").arg(imported).arg(read));
    } catch (const ImportError& e) {
        // File-level failures from the checks above and from detectEncoding end up here. Any other
        // exception is logged with number 0.
        say(FailureLine(QStringLiteral("Error"), e.number, e.description));
    } catch (const AppError& e) {
        say(FailureLine(QStringLiteral("Error"), e.number(), e.description()));
    } catch (const std::exception& e) {
        say(FailureLine(QStringLiteral("Error"), 0, QString::fromUtf8(e.what())));
    }
}

} // namespace modMD
