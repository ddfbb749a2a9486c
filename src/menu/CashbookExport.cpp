/*
 * Exports the cashbook over a period either as a comma-separated file of top-level rows or as a
 * workbook with one or more sheets. The CSV path runs ExportCashbookCSV (options, dates, file
 * name) into WriteCashbookCSV, which queries once, builds the whole text in memory and writes it
 * in one call. The workbook path cuts the period into pieces, one per sheet, and builds a
 * SheetPlan for each. Every plan's length is checked against the writer's row limit before any
 * sheet is written. Each sheet is then written row by row, reading full rows in blocks through
 * SheetRowReader while SheetTotals gathers the payment and receipt totals. Failures travel as
 * ExportError, SheetError or DbError and become message boxes in the entry points.
 */
#include "menu/CashbookExport.h"

#include "BuildInfo.h"
#include "cashbook/CashbookRecord.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/StatementCache.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/TempFiles.h"
#include "platform/Vb.h"
#include "platform/IProgress.h"
#include "platform/Money.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <functional>


namespace {


// Every amount written by this file passes through here, so a CSV field or a cell never shows
// "-0.00".
double toCents(double value)
{
    const double cents = Money::Cents(value);
    return cents == 0 ? 0.0 : cents; // no negative zero
}

// A stored date as "dd/mm/yyyy".
QString csvDate(const QVariant& value)
{
    const QString stored = value.toString();
    // The stored form "yyyy-MM-dd" (a time of day may follow) is rearranged without parsing.
    if (stored.size() >= 10 && stored[4] == u'-' && stored[7] == u'-')
        return stored.mid(8, 2) + u'/' + stored.mid(5, 2) + u'/' + stored.left(4);
    // Any other stored form is parsed and reformatted, giving the same day/month/year layout as
    // the fast path.
    return vb::FormatDate(vb::DateFromSql(value), QStringLiteral("dd/mm/yyyy"));
}

void reportFailure(const QString& message)
{
    // An OK-only exclamation box titled "Export" with no parent window; it blocks until dismissed.
    prompt().msgBox(nullptr, message, int(MsgBox::OKOnly) | MsgBox::Exclamation, QStringLiteral("Export"));
}

// Calls the feedback's yield at most every 50 ms.
class Pacer {
public:
    // Keeps a reference to the feedback, so the feedback must outlive the pacer. The timer starts
    // here, so the first unforced call within 50 ms is skipped.
    explicit Pacer(const ExportFeedback& feedback)
        : m_feedback(feedback)
    {
        m_timer.start();
    }
    void progress(double fraction, bool force = false)
    {
        // Unforced calls inside the 50 ms window do nothing at all: neither the bar nor yield is
        // touched.
        if (!force && m_timer.elapsed() < 50) return;
        // Either feedback member may be empty, and each is checked on its own.
        if (m_feedback.progress) m_feedback.progress->setProgress(fraction);
        if (m_feedback.yield) m_feedback.yield();
        m_timer.restart();
    }
    void label(const QString& text)
    {
        if (m_feedback.progress) m_feedback.progress->setLabel(text);
        // Forcing a zero progress makes a new label show at once with the bar reset, whatever the
        // timer says.
        progress(0, true);
    }

private:
    const ExportFeedback& m_feedback;
    QElapsedTimer m_timer;
};

} // namespace

// ---- Comma-separated values -----------------------------------------------------------------

QString CashbookCsvTitle()
{
    // The CSV file's first line, built from the build's version numbers.
    return QStringLiteral("Quorvel %1.%2.%3")
        .arg(BuildInfo::VersionMajor)
        .arg(BuildInfo::VersionMinor)
        .arg(BuildInfo::VersionRevision);
}

// A field is quoted only when it holds a comma, a double quote, CR or LF; inner quotes are
// doubled, so a"b,c becomes "a""b,c".
QString CsvField(const QString& value)
{
    bool quote = false;
    for (QChar c : value)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote) return value;
    QString doubled = value;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Binds two parameters, the inclusive first day and the exclusive day after the last. Columns 0 to
// 6 are read by position in WriteCashbookCSV, so their order must not change. With BankRec the
// reconciled date is both the filter and the reported date, and only reconciled rows are taken.
// Ordering by the date, then by Number, keeps rows of one day in a fixed order.
QString CashbookCsvSql(bool BankRec)
{
    const QString column = BankRec ? QStringLiteral("[ReconciledDate]") : QStringLiteral("[Date]");
    // Most rows are top rows: saying so lets the reconciled date's index find the rows rather
    // than the top rows' index reading them all.
    return QStringLiteral("SELECT PaymentType, PaymentNumber, Details, Amount, AmountMultiplier, Account, ")
        + column + QStringLiteral(" AS ReportDate FROM BTransactions WHERE likely(ParentNumber = 0) AND ")
        + (BankRec ? QStringLiteral("Reconciled <> 0 AND ") : QString()) + column + QStringLiteral(" >= ? AND ")
        + column + QStringLiteral(" < ? ORDER BY ") + column + QStringLiteral(" ASC, [Number] ASC");
}

// Throws ExportError for invalid dates or a failed write; a failing query throws before anything
// is written, since the text is only written once it is complete.
void WriteCashbookCSV(bool BankRec, const QDate& first, const QDate& last, const QString& path)
{
    if (!first.isValid() || !last.isValid()) throw ExportError(QStringLiteral("The period's dates are not valid."));
    // "< the day after" keeps the last day whole, should a date carry a time of day.
    QSqlQuery q = Db::exec(env().Connection(), CashbookCsvSql(BankRec), {vb::SqlDate(first), vb::SqlDate(last.addDays(1))});

    // Fields are joined by a comma and a space, and each line ends in CRLF.
    const QString sep = QStringLiteral(", ");
    QString out;
    out.reserve(1 << 16);
    out += CashbookCsvTitle() + QStringLiteral("\r\n");
    out += QStringLiteral("Date, Payment Type, Reference Number, Description, Amount, Account\r\n");
    while (q.next()) {
        // The signed amount is the stored amount times its multiplier.
        const double amount = q.value(3).toDouble() * q.value(4).toDouble();
        out += CsvField(csvDate(q.value(6)));
        out += sep;
        out += CsvField(SpreadsheetText(vb::Text(q.value(0))));
        out += sep;
        // The reference column always starts with "#", followed by the payment number's text.
        out += CsvField(u'#' + vb::Text(q.value(1)));
        out += sep;
        out += CsvField(SpreadsheetText(vb::Text(q.value(2))));
        out += sep;
        // Amounts are never quoted: fixed two decimals, no thousands separator.
        out += QString::number(toCents(amount), 'f', 2);
        out += sep;
        out += CsvField(SpreadsheetText(vb::Text(q.value(5))));
        out += QStringLiteral("\r\n");
    }

    // UTF-8 behind a byte-order mark, which spreadsheet programs read as the file's encoding: a name
    // outside the western code page keeps every letter.
    QString error;
    // The whole file is written in one call; on failure the path and the reason go into the
    // ExportError.
    if (!TempFiles::WriteFile(path, QByteArrayLiteral("\xEF\xBB\xBF") + out.toUtf8(), &error))
        throw ExportError(QStringLiteral("The file %1 cannot be written: %2").arg(path, error));
}

// Returns the written path, or an empty string when the user cancels or the export fails. With no
// engine given, the global report engine shows the options.
QString ExportCashbookCSV(bool BankRec, ReportEngine* engine)
{
    ReportEngine& reports = engine ? *engine : reportEngine();
    long flags = ReportEngine::StartDateFlag | ReportEngine::EndDateFlag;
    std::shared_ptr<ReportOptions> options;
    // A zero result from the options dialog is taken as a cancel.
    if (reports.ShowOptions(flags, options, {QStringLiteral("-1:Export"), QStringLiteral("-2:Export Options")}) == 0)
        return {};
    // Without options both dates stay invalid, which is reported below rather than exported.
    const QDate first = options ? vb::ParseDate(options->StartDate) : QDate();
    const QDate last = options ? vb::ParseDate(options->EndDate) : QDate();
    if (!first.isValid() || !last.isValid()) {
        reportFailure(QStringLiteral("The period's dates are not valid."));
        return {};
    }
    const QString path = prompt().saveFile(nullptr, QStringLiteral("Save file"), QStringLiteral("Comma separated values|*.csv"),
                                           QString(), UserDocumentsFolder());
    // An empty path means the save dialog was cancelled; nothing is reported.
    if (path.isEmpty()) return {};
    // Only ExportError and DbError are turned into messages; any other exception reaches the
    // caller.
    try {
        WriteCashbookCSV(BankRec, first, last, path);
    } catch (const ExportError& e) {
        reportFailure(e.description());
        return {};
    } catch (const DbError& e) {
        reportFailure(QStringLiteral("The cashbook could not be read: %1").arg(e.description()));
        return {};
    }
    return path;
}

// ---- Workbook ---------------------------------------------------------------------------------

QList<SheetPiece> WorkbookPieces(const QDate& first, const QDate& last, bool split)
{
    // Returns no pieces for invalid dates or a period that starts after it ends. Unsplit, the
    // single piece is named "dd-mm-yyyy to dd-mm-yyyy".
    QList<SheetPiece> pieces;
    if (!first.isValid() || !last.isValid() || first > last) return pieces;
    if (!split) {
        pieces.append({vb::FormatDate(first, QStringLiteral("dd-mm-yyyy")) + QStringLiteral(" to ")
                           + vb::FormatDate(last, QStringLiteral("dd-mm-yyyy")),
                       first, last});
        return pieces;
    }
    // Split into calendar months clipped to the period: a period from the 15th of one month to the
    // 10th two months later gives three pieces, from the 15th to that month's end, the whole
    // middle month, and the 1st to the 10th.
    QDate previousEnd = first.addDays(-1);
    while (previousEnd < last) {
        const QDate start = previousEnd.addDays(1);
        // The first of the month plus one month minus one day, which gives the right last day for
        // 28- to 31-day months.
        const QDate monthEnd = QDate(start.year(), start.month(), 1).addMonths(1).addDays(-1);
        const QDate end = std::min(monthEnd, last);
        pieces.append({vb::FormatDate(start, QStringLiteral("mmmm yyyy")), start, end});
        previousEnd = end;
    }
    return pieces;
}

bool WriteWorkbookFile(const QString& path, const WorkbookExportSettings& settings, const ExportFeedback& feedback)
{
    if (feedback.progress) feedback.progress->setLabel(QStringLiteral("Exporting"));
    try {
        // The writer is destroyed when the try block ends, even when an error is thrown.
        // WriteCashbookWorkbook closes it on success.
        const std::unique_ptr<SheetWriter> book = NewSheetWriter(path, SheetRows::TopToBottom);
        WriteCashbookWorkbook(*book, settings, feedback);
    } catch (const ExportError& e) {
        reportFailure(e.description());
        return false;
    } catch (const SheetError& e) {
        reportFailure(e.description());
        return false;
    } catch (const DbError& e) {
        reportFailure(QStringLiteral("The cashbook could not be read: %1").arg(e.description()));
        return false;
    }
    return true;
}

// Returns the written path, or an empty string when no path was chosen or the write failed;
// failures were already reported by WriteWorkbookFile.
QString ExportCashbookXL(const QString& Name, const WorkbookExportSettings& settings, const ExportFeedback& feedback,
                         const QDate& today)
{
    const QString path = AskWorkbookPath(Name, today);
    if (path.isEmpty()) return {};
    return WriteWorkbookFile(path, settings, feedback) ? path : QString();
}

// ---- Sheet layouts ---------------------------------------------------------------------------

void SplitCandidates::add(const CashbookSheetRow& row)
{
    // The index is taken before the append, so it is the new row's position in rows; byParent
    // keeps each parent's rows in the order they were added.
    byParent[row.ParentNumber].append(int(rows.size()));
    rows.append(row);
}

// The exact formula starts as "=0", so it is valid even when no term is ever added.
SheetTotals::SheetTotals(int column)
    : m_column(column)
    , m_exact(QStringLiteral("=0"))
{
}

// Keeps two forms of the total side by side. One is a term-by-term sum that grows only while it
// fits the writer's limit; the length keeps counting past the limit, so once exceeded it is given
// up for good. The other is a list of row ranges. A new range starts after other(); otherwise the
// last range is extended. add(6), add(7), other(8), add(9) gives ranges 6–7 and 9–9.
void SheetTotals::add(int row, double value)
{
    m_value += value;
    ++m_terms;
    const QString term = u'+' + SheetWriter::CellAddress(row, m_column, true);
    m_exactLength += term.size();
    if (m_exactLength <= SheetWriter::MaxFormulaLength) m_exact += term;
    if (m_broken || m_ranges.isEmpty()) m_ranges.append({row, row});
    else m_ranges.last().second = row;
    m_broken = false;
}

// Marks a row in this column that must not be summed, such as a split line or an account total, so
// the next add starts a new range.
void SheetTotals::other(int) { m_broken = true; }

// Falls back to summing ranges when the term-by-term formula is too long. An empty result means
// even that is too long, and write then stores the plain number.
QString SheetTotals::formula() const
{
    if (m_exactLength <= SheetWriter::MaxFormulaLength) return m_exact;
    // A spreadsheet function takes at most 255 arguments: several SUMs added up.
    QString sum = QStringLiteral("=");
    for (int i = 0; i < m_ranges.size(); ++i) {
        // Every 255th range opens a new SUM: 300 ranges give "=SUM(first 255)+SUM(last 45)".
        if (i % 255 == 0) sum += (i == 0 ? QStringLiteral("SUM(") : QStringLiteral(")+SUM("));
        else sum += u',';
        const auto& [top, bottom] = m_ranges[i];
        sum += SheetWriter::CellAddress(top, m_column, true);
        if (bottom != top) sum += u':' + SheetWriter::CellAddress(bottom, m_column, true);
    }
    sum += u')';
    return sum.size() <= SheetWriter::MaxFormulaLength ? sum : QString();
}

namespace {

// Column numbers, 1-based from A.
constexpr int ColA = 1, ColB = 2, ColC = 3, ColD = 4, ColE = 5, ColF = 6, ColG = 7, ColH = 8, ColI = 9;
const QString kDateFormat = QStringLiteral("dd-mm-yyyy");
// The currency format of every amount cell, with negatives shown with a leading minus.
const QString kMoneyFormat = QStringLiteral("[$$-C09]#,##0.00;-[$$-C09]#,##0.00");
// Colours are given in VB RGB order and converted to the writer's order at compile time; red marks
// payments and negatives, blue marks receipts and positives.
constexpr quint32 kRed = SheetWriter::FromVbColour(SheetWriter::VbRgb(255, 0, 0));
constexpr quint32 kBlue = SheetWriter::FromVbColour(SheetWriter::VbRgb(0, 0, 192));

CellStyle font(double size, bool bold = false, bool italic = false)
{
    CellStyle s;
    s.fontSize = size;
    s.bold = bold;
    s.italic = italic;
    return s;
}

CellStyle dateStyle(CellStyle s)
{
    s.align = CellStyle::Left;
    s.numberFormat = kDateFormat;
    return s;
}

CellStyle money(CellStyle s, quint32 colour)
{
    s.align = CellStyle::Right;
    s.numberFormat = kMoneyFormat;
    s.colour = colour;
    return s;
}

// Zero counts as red, like a negative.
quint32 signColour(double value) { return value > 0 ? kBlue : kRed; }

// Empty texts leave the cell unwritten rather than writing an empty string.
void writeText(SheetWriter& sheet, int row, int col, const QString& value, const CellStyle& style)
{
    if (!value.isEmpty()) sheet.WriteText(row, col, value, style);
}

// "Cash #123"; the type alone when the row has no number.
QString reference(const CashbookSheetRow& r)
{
    QString ref = vb::Text(r.PaymentType);
    if (!vb::IsNull(r.PaymentNumber)) ref += QStringLiteral(" #") + r.PaymentNumber.toString();
    return ref;
}

QString presentedOn(const CashbookSheetRow& r)
{
    // Unreconciled rows get an empty string, which writeText leaves out.
    if (!r.Reconciled) return {};
    return QStringLiteral("Presented on ") + vb::FormatDate(r.ReconciledDate, QStringLiteral("dd/mm/yyyy"));
}

QString accountKey(const QVariant& account)
{
    // Case-folded, so account codes that differ only in case share one key; a null account gets a
    // fixed key of its own, apart from the empty code.
    return vb::IsNull(account) ? QStringLiteral("\x01") : account.toString().toCaseFolded();
}

// sheetRow reads these columns by position 0 to 13, so the order must match. The trailing space
// lets a WHERE clause be appended.
const QString kSheetColumns = QStringLiteral(
    "SELECT [Number], ParentNumber, [Date], Account, AccountName, Details, PaymentType, PaymentNumber, Payment,"
    " NegativeAmount, PositiveAmount, Balance, Reconciled, ReconciledDate FROM QCashbook ");

// Null Account, PaymentType and PaymentNumber become invalid QVariants, so vb::IsNull and vb::Text
// treat them as absent. Payment and Reconciled are true for any nonzero value.
CashbookSheetRow sheetRow(const QSqlQuery& q)
{
    CashbookSheetRow r;
    r.Number = q.value(0).toLongLong();
    r.ParentNumber = q.value(1).toLongLong();
    r.Date = vb::DateFromSql(q.value(2));
    r.Account = q.value(3).isNull() ? QVariant() : q.value(3);
    r.AccountName = vb::Text(q.value(4));
    r.Details = vb::Text(q.value(5));
    r.PaymentType = q.value(6).isNull() ? QVariant() : q.value(6);
    r.PaymentNumber = q.value(7).isNull() ? QVariant() : q.value(7);
    r.Payment = q.value(8).toLongLong() != 0;
    r.NegativeAmount = q.value(9).toDouble();
    r.PositiveAmount = q.value(10).toDouble();
    r.Balance = q.value(11).toDouble();
    r.Reconciled = q.value(12).toLongLong() != 0;
    r.ReconciledDate = vb::DateFromSql(q.value(13));
    return r;
}

// The shape of one sheet's rows: each row's number, parent and account in cashbook order, without
// texts or amounts. A sheet is planned from it, so its length is known before its first row is
// written, and each row is read only when it is written: a sheet of a million rows never holds
// them all.
class PieceShape {
public:
    PieceShape(const QDate& first, const QDate& last)
    {
        // Reads every row of the period at any depth, with no parent filter, so split lines are
        // part of the shape.
        QSqlQuery q = Db::exec(env().Connection(),
                               QStringLiteral("SELECT [Number], ParentNumber, Account FROM BTransactions"
                                              " WHERE [Date] >= ? AND [Date] < ?")
                                   + CashbookRecord::MonthOrder, // the cashbook's own row order
                               {vb::SqlDate(first), vb::SqlDate(last.addDays(1))});
        // Account keys are numbered from 0 in the order they first appear.
        QHash<QString, int> ids;
        while (q.next()) {
            const int index = int(m_numbers.size());
            m_numbers.append(q.value(0).toLongLong());
            m_parents.append(q.value(1).toLongLong());
            const QString key = accountKey(q.value(2).isNull() ? QVariant() : q.value(2));
            auto id = ids.constFind(key);
            if (id == ids.constEnd()) id = ids.insert(key, int(ids.size()));
            m_accounts.append(id.value());
            // Top-level rows are listed here too, under parent 0. walk never looks them up,
            // because it stops on 0.
            m_children.append({m_parents.last(), index});
        }
        m_ids = ids;
        // Sorting by (parent, index) groups each parent's rows together and keeps them in cashbook
        // order, since indexes rise in that order; walk's lower_bound depends on this sort.
        std::sort(m_children.begin(), m_children.end());
    }

    int size() const { return int(m_numbers.size()); }
    qint64 number(int index) const { return m_numbers[index]; }
    qint64 parent(int index) const { return m_parents[index]; }
    int account(int index) const { return m_accounts[index]; }
    // The account's key among the rows' accounts (-1 when no row names it).
    int accountId(const QVariant& account) const { return m_ids.value(accountKey(account), -1); }

    // The rows listed under the row numbered number, at any depth, as WriteSplitRows lists them:
    // its lines in cashbook order, each followed by its own. With an account, only the rows of
    // that account are candidates.
    QList<int> splitRows(qint64 number, int account = -1) const
    {
        QList<int> out;
        QSet<qint64> path;
        walk(number, account, out, path);
        return out;
    }

private:
    void walk(qint64 number, int account, QList<int>& out, QSet<qint64>& path) const
    {
        // Number 0 marks top-level rows and is never walked; the path set stops a row that is its
        // own ancestor from recursing for ever.
        if (number == 0 || path.contains(number)) return;
        // Indexes are never negative, so (number, 0) finds the first entry for that parent.
        auto it = std::lower_bound(m_children.cbegin(), m_children.cend(), qMakePair(number, 0));
        if (it == m_children.cend() || it->first != number) return;
        path.insert(number);
        for (; it != m_children.cend() && it->first == number; ++it) {
            // A line of another account is skipped together with everything below it, since the
            // walk does not descend into it.
            if (account >= 0 && m_accounts[it->second] != account) continue;
            out.append(it->second);
            walk(m_numbers[it->second], account, out, path);
        }
        // Removed on the way out, so only the current chain of ancestors counts as a cycle.
        path.remove(number);
    }

    QList<qint64> m_numbers;
    QList<qint64> m_parents;
    QList<int> m_accounts;
    QList<QPair<qint64, int>> m_children; // (parent number, row index), by parent then cashbook order
    QHash<QString, int> m_ids;
};

// Reads the rows of a sheet by number, a block of rows at a time, just before they are written.
class SheetRowReader {
public:
    // m_db is declared before m_cache, and members start in declaration order, so the cache is
    // built on an open connection.
    explicit SheetRowReader(const PieceShape& shape)
        : m_shape(shape)
        , m_db(env().Connection())
        , m_cache(m_db)
    {
    }
    // A row and the rows listed under it (indexes of the shape), as the candidates of its split
    // lines. The rows of the next few hundred top-level rows of tops are read together.
    SplitCandidates rows(const QList<int>& tops, qsizetype at, const std::function<QList<int>(int)>& below)
    {
        // Tops are asked for in rising order of at. When the top is not in the current block, the
        // block is dropped and the next one is read from here. The size test runs before each top
        // is added, so a block can pass kBlock numbers when a top has many lines; read splits it
        // into statements.
        if (!m_rows.contains(m_shape.number(tops[at]))) {
            m_rows.clear();
            m_below.clear();
            QList<qint64> numbers;
            for (qsizetype i = at; i < tops.size() && numbers.size() < kBlock; ++i) {
                QList<int> lines = below(tops[i]);
                // The walk lists rows depth first; sorting the indexes restores cashbook order,
                // and writeSplitRows rebuilds the nesting through byParent.
                std::sort(lines.begin(), lines.end()); // candidates keep cashbook order
                numbers.append(m_shape.number(tops[i]));
                for (int index : lines) numbers.append(m_shape.number(index));
                m_below.insert(tops[i], lines);
            }
            read(numbers);
        }
        SplitCandidates out;
        // The top row always goes in first, and callers take it from rows.first().
        out.add(row(m_shape.number(tops[at])));
        // row throws DbError when a number was not read back, for example a row deleted after the
        // shape was read.
        for (int index : m_below.value(tops[at])) out.add(row(m_shape.number(index)));
        return out;
    }

private:
    static constexpr qsizetype kBlock = 256;

    // The same fixed-size statement is used for every chunk, padded by repeating the last number;
    // IN ignores the copies, and rows are stored by number, so none is doubled. 300 numbers take
    // two statements, the second holding 44 real numbers and 212 copies. An empty list runs no
    // statement.
    void read(const QList<qint64>& numbers)
    {
        // One statement of kBlock numbers, the last repeated to fill it.
        const QString sql = kSheetColumns + QStringLiteral("WHERE [Number] IN (")
            + QStringList(kBlock, QStringLiteral("?")).join(u',') + u')';
        for (qsizetype from = 0; from < numbers.size(); from += kBlock) {
            QVariantList values;
            for (qsizetype i = 0; i < kBlock; ++i)
                values << numbers[std::min(from + i, numbers.size() - 1)];
            QSqlQuery q = Db::exec(m_db, sql, values);
            while (q.next()) {
                CashbookSheetRow r = sheetRow(q);
                m_rows.insert(r.Number, std::move(r));
            }
        }
    }
    // Reported by the export entry points as a cashbook that could not be read.
    const CashbookSheetRow& row(qint64 number) const
    {
        auto it = m_rows.constFind(number);
        if (it == m_rows.constEnd()) throw DbError(-1, QStringLiteral("Cashbook row %1 is no longer there.").arg(number));
        return it.value();
    }

    const PieceShape& m_shape;
    QSqlDatabase m_db;
    Db::StatementCache m_cache;
    QHash<qint64, CashbookSheetRow> m_rows; // the block read last, by number
    QHash<int, QList<int>> m_below;         // its top-level rows' lines, in cashbook order
};

// Title, business name (sorted sheets) and the headings of row 4.
void prepareSheet(SheetWriter& sheet, const QString& name, bool byDate, Pacer& pacer)
{
    sheet.AddSheet(name);
    // The label call also forces the bar to zero and yields, so each new sheet shows at once.
    pacer.label(QStringLiteral("Exporting ") + name);

    // Row by row, top to bottom: a long sheet is written out as it goes.
    const CellStyle title = font(11, true);
    sheet.WriteText(1, ColA, QStringLiteral("Cashbook (") + name + u')', title);
    sheet.SetRow(1, 20, title);
    // The business name appears only on sorted sheets, but row 2 gets the same height either way.
    if (byDate) writeText(sheet, 2, ColA, env().GetSetting(QStringLiteral("BusinessName")), title);
    sheet.SetRow(2, 20, title);

    const CellStyle heading = font(8, true);
    CellStyle right = heading;
    right.align = CellStyle::Right;
    // Grouped sheets leave G without a heading; data starts on row 6 after blank rows 3 and 5.
    const QStringList headings = byDate
        ? QStringList{"Date", "Account", "Payee", "Ref.Number", "Payment", "Receipt", "Running\nBalance"}
        : QStringList{"Account", "Date", "Payee", "Ref.Number", "Payment", "Receipt", QString()};
    // Amount headings in E to G are right aligned, and G wraps so the two-line heading shows in
    // full.
    for (int col = ColA; col <= ColG; ++col) {
        CellStyle s = col >= ColE ? right : heading;
        s.wrap = col == ColG;
        writeText(sheet, 4, col, headings[col - 1], s);
    }
    sheet.SetRow(4, 30, heading);
}

// One top-level row at row; the running balance only on sorted sheets.
void writeTopRow(SheetWriter& sheet, const CashbookSheetRow& r, int row, bool byDate, double running,
                 SheetTotals& payments, SheetTotals& receipts)
{
    const CellStyle base = font(8);
    // Sorted sheets put the date in A and the account code in B; grouped sheets show the account
    // in each group's heading, so the date moves to B.
    const int dateCol = byDate ? ColA : ColB;
    if (r.Date.isValid()) sheet.WriteDate(row, dateCol, r.Date, dateStyle(base));
    sheet.SetColumnWidth(dateCol, 15);
    if (byDate) {
        writeText(sheet, row, ColB, vb::Text(r.Account), base);
        sheet.SetColumnWidth(ColB, 15);
    }
    writeText(sheet, row, ColC, r.Details, base);
    sheet.SetColumnWidth(ColC, 15);
    writeText(sheet, row, ColD, reference(r), base);
    sheet.SetColumnWidth(ColD, 15);
    // A payment goes to E in red and counts toward the payment total; any other row goes to F in
    // blue and counts toward receipts.
    if (r.Payment) {
        const double amount = toCents(r.NegativeAmount);
        sheet.WriteNumber(row, ColE, amount, money(base, kRed));
        sheet.SetColumnWidth(ColE, 15);
        payments.add(row, amount);
    } else {
        const double amount = toCents(r.PositiveAmount);
        sheet.WriteNumber(row, ColF, amount, money(base, kBlue));
        sheet.SetColumnWidth(ColF, 15);
        receipts.add(row, amount);
    }
    if (byDate) {
        // The running balance is coloured by its sign after rounding, so a tiny remainder that
        // rounds to zero shows red.
        const double balance = toCents(running);
        sheet.WriteNumber(row, ColG, balance, money(base, signColour(balance)));
        sheet.SetColumnWidth(ColG, 15);
    }
    // H stays a narrow empty gap before the "Presented on" column.
    sheet.SetColumnWidth(ColH, 2);
    writeText(sheet, row, ColI, presentedOn(r), base);
    sheet.SetColumnWidth(ColI, 20);
    sheet.SetRow(row, 14, base);
}

// The totals line: "Balance For This Period" with the payment and receipt totals, and the
// balance in G (a number on sorted sheets, the sum of E and F on grouped ones).
void writeTotalsLine(SheetWriter& sheet, int row, const SheetTotals& payments, const SheetTotals& receipts,
                     const double* finalBalance)
{
    const CellStyle base = font(10, true);
    sheet.WriteText(row, ColA, QStringLiteral("Balance For This Period"), base);
    // Each total is coloured by the sign of its rounded value.
    payments.write(sheet, row, money(base, signColour(toCents(payments.value()))));
    receipts.write(sheet, row, money(base, signColour(toCents(receipts.value()))));
    if (finalBalance) {
        const double balance = toCents(*finalBalance);
        sheet.WriteNumber(row, ColG, balance, money(base, signColour(balance)));
    } else {
        // On grouped sheets G is the formula E+F with the rounded sum as its value: if E holds
        // -120.50 and F 300.00, G shows 179.50 in blue.
        const double balance = toCents(payments.value() + receipts.value());
        sheet.WriteFormula(row, ColG,
                           u'=' + SheetWriter::CellAddress(row, ColE, true) + u'+'
                               + SheetWriter::CellAddress(row, ColF, true),
                           balance, money(base, signColour(balance)));
    }
    for (int col : {ColE, ColF, ColG}) sheet.SetColumnWidth(col, 15);
    sheet.SetRow(row, 16, base);
}

// Writes each line listed under number, each one directly followed by its own nested lines,
// advancing row past every line written. Lines are italic, in automatic colour, and excluded from
// the totals through other(). Returns only the count of direct lines.
int writeSplitRows(SheetWriter& sheet, qint64 number, int& row, const SplitCandidates& candidates,
                   SheetTotals* payments, SheetTotals* receipts, QSet<qint64>& path)
{
    auto it = candidates.byParent.constFind(number);
    // Nothing is listed under number 0, the marker of top-level rows.
    if (it == candidates.byParent.constEnd() || number == 0) return 0;
    // A row that were its own ancestor would list itself for ever.
    if (path.contains(number)) return 0;
    path.insert(number);
    const CellStyle base = font(8, false, true);
    int count = 0;
    for (int index : it.value()) {
        const CashbookSheetRow& r = candidates.rows[index];
        sheet.SetColumnWidth(ColA, 15); // column A stays empty on split lines
        writeText(sheet, row, ColC, r.Details, base);
        sheet.SetColumnWidth(ColC, 15);
        writeText(sheet, row, ColD, reference(r), base);
        sheet.SetColumnWidth(ColD, 15);
        if (r.Payment) {
            sheet.WriteNumber(row, ColE, toCents(r.NegativeAmount), money(base, CellStyle::Automatic));
            sheet.SetColumnWidth(ColE, 15);
            if (payments) payments->other(row);
        } else {
            sheet.WriteNumber(row, ColF, toCents(r.PositiveAmount), money(base, CellStyle::Automatic));
            sheet.SetColumnWidth(ColF, 15);
            if (receipts) receipts->other(row);
        }
        writeText(sheet, row, ColI, presentedOn(r), base);
        sheet.SetColumnWidth(ColI, 30);
        sheet.SetRow(row, 14, base);
        ++count;
        ++row;
        // Nested lines are not counted in the result.
        writeSplitRows(sheet, r.Number, row, candidates, payments, receipts, path);
    }
    path.remove(number);
    return count;
}

} // namespace

void SheetTotals::write(SheetWriter& sheet, int row, const CellStyle& style) const
{
    const QString text = formula();
    // A total too long for any formula is written as its plain rounded value.
    if (text.isEmpty()) sheet.WriteNumber(row, m_column, toCents(m_value), style);
    else sheet.WriteFormula(row, m_column, text, toCents(m_value), style);
}

// Each call starts with an empty ancestor set.
int WriteSplitRows(SheetWriter& sheet, qint64 number, int& row, const SplitCandidates& candidates,
                   SheetTotals* payments, SheetTotals* receipts)
{
    QSet<qint64> path;
    return writeSplitRows(sheet, number, row, candidates, payments, receipts, path);
}

namespace {

// One sheet, planned before its first row is written.
struct SheetPlan {
    // The shape is built in the initializer list, so every row of the piece has been read before
    // the body runs. Sorted sheets take the top-level rows in cashbook order.
    SheetPlan(const QString& sheetName, const QDate& firstDay, const QDate& lastDay, bool sortedByDate)
        : name(sheetName), first(firstDay), last(lastDay), byDate(sortedByDate), shape(firstDay, lastDay)
    {
        if (byDate) {
            for (int i = 0; i < shape.size(); ++i)
                if (shape.parent(i) == 0) tops.append(i);
            return;
        }
        // The accounts of the piece's top-level rows, by code.
        QSet<QString> seen;
        QSqlQuery q = Db::exec(env().Connection(),
                               QStringLiteral("SELECT DISTINCT Account, AccountName FROM QCashbook WHERE ParentNumber = 0"
                                              " AND [Date] >= ? AND [Date] < ? ORDER BY Account"),
                               {vb::SqlDate(first), vb::SqlDate(last.addDays(1))});
        while (q.next()) {
            const QVariant account = q.value(0).isNull() ? QVariant() : q.value(0);
            // Accounts arrive ordered by code; an account whose key was already seen, such as one
            // listed under two names or a code differing only in case, keeps its first entry.
            if (seen.contains(accountKey(account))) continue;
            seen.insert(accountKey(account));
            accounts.append({account, vb::Text(q.value(1))});
        }
        // Each account's top-level rows in cashbook order.
        QHash<int, QList<int>> byAccount;
        for (int i = 0; i < shape.size(); ++i)
            if (shape.parent(i) == 0) byAccount[shape.account(i)].append(i);
        // topsOf runs parallel to accounts; an account with no row in the shape gets id -1 and an
        // empty list.
        for (const auto& account : accounts) topsOf.append(byAccount.value(shape.accountId(account.first)));
    }

    // The rows listed under a top-level row (only its account's on grouped sheets).
    QList<int> below(int top, int account = -1) const { return shape.splitRows(shape.number(top), account); }

    // The last row the sheet takes: the layouts below, counted without writing.
    int lastRow() const
    {
        // A top row takes one row, plus its lines and one blank row after them when it has any: a
        // top with 3 lines takes 5 rows.
        const auto rowsOf = [this](int top, int account) {
            const qsizetype lines = below(top, account).size();
            return 1 + (lines > 0 ? int(lines) + 1 : 0);
        };
        if (byDate) {
            // An empty sorted sheet has only its headings, and writeSorted writes no totals line
            // for it.
            if (tops.isEmpty()) return 4;
            int row = 6;
            for (int top : tops) row += rowsOf(top, -1);
            return row + 2;
        }
        // This must follow writeGrouped's steps exactly: one account with two tops, the second
        // with 2 lines, gives 5+3, then +1 and +4, +2 for its total, and +2 for the totals line,
        // which is row 17.
        int counter = 5;
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            counter += 3;
            for (int top : topsOf[i]) counter += rowsOf(top, shape.account(top));
            counter += 2;
        }
        return counter + 2;
    }

    // Raises the writer's own failure for a cell past its last row before anything is written.
    void checkLength(const SheetWriter& book) const
    {
        // The limit is checked against the row count computed here, not against rows actually
        // written.
        if (lastRow() > book.maxRows()) throw CellOutOfRange(book.maxRows() + 1, ColA);
    }

    QString name;
    QDate first, last;
    bool byDate;
    PieceShape shape;
    QList<int> tops;                              // sorted sheets: the top-level rows
    QList<QPair<QVariant, QString>> accounts;     // grouped sheets: code and name
    QList<QList<int>> topsOf;                     // grouped sheets: each account's top-level rows
};

void writeSorted(SheetWriter& book, const SheetPlan& plan, const ExportFeedback& feedback)
{
    Pacer pacer(feedback);
    prepareSheet(book, plan.name, true, pacer);
    // No top rows: headings only, as lastRow counts it.
    if (plan.tops.isEmpty()) return;

    SheetRowReader reader(plan.shape);
    const auto below = [&plan](int top) { return plan.below(top); };
    SheetTotals payments(ColE), receipts(ColF);
    // The running balance starts from zero on each sheet and adds each top row's Balance, so it
    // does not carry over from an earlier month.
    double running = 0;
    int row = 6;
    for (qsizetype i = 0; i < plan.tops.size(); ++i) {
        const SplitCandidates candidates = reader.rows(plan.tops, i, below);
        const CashbookSheetRow& r = candidates.rows.first();
        running += r.Balance;
        writeTopRow(book, r, row, true, running, payments, receipts);
        ++row;
        // A blank row follows a block of split lines.
        if (WriteSplitRows(book, r.Number, row, candidates, &payments, &receipts) > 0) ++row;
        pacer.progress(double(i + 1) / plan.tops.size());
    }
    pacer.progress(1, true);
    // Two rows below the next free row, as lastRow counts it.
    writeTotalsLine(book, row + 2, payments, receipts, &running);
}

void writeGrouped(SheetWriter& book, const SheetPlan& plan, const ExportFeedback& feedback)
{
    Pacer pacer(feedback);
    prepareSheet(book, plan.name, false, pacer);

    SheetRowReader reader(plan.shape);
    // The account's own rows are the candidates of its split lines.
    const auto below = [&plan](int top) { return plan.below(top, plan.shape.account(top)); };
    SheetTotals payments(ColE), receipts(ColF);
    const CellStyle label = font(8, true);
    int counter = 5;
    for (qsizetype i = 0; i < plan.accounts.size(); ++i) {
        const auto& [account, accountName] = plan.accounts[i];

        // The heading "(code) name" sits one row below the counter, and the account's rows start
        // two rows below the heading.
        book.WriteText(counter + 1, ColA, u'(' + vb::Text(account) + QStringLiteral(") ") + accountName, label);
        counter += 3;

        double total = 0;
        const QList<int>& tops = plan.topsOf[i];
        for (qsizetype t = 0; t < tops.size(); ++t) {
            const SplitCandidates candidates = reader.rows(tops, t, below);
            const CashbookSheetRow& r = candidates.rows.first();
            total += r.Balance;
            writeTopRow(book, r, counter, false, 0, payments, receipts);
            ++counter;
            if (WriteSplitRows(book, r.Number, counter, candidates, &payments, &receipts) > 0) ++counter;
        }

        const int totalRow = counter + 1;
        book.WriteText(totalRow, ColA, QStringLiteral("Total for ") + accountName, label);
        const double value = toCents(total);
        // A negative account total goes to E and any other total to F, and is marked with other()
        // so the sheet totals do not count it twice.
        const int col = value < 0 ? ColE : ColF;
        book.WriteNumber(totalRow, col, value, money(label, signColour(value)));
        book.SetColumnWidth(col, 15);
        (col == ColE ? payments : receipts).other(totalRow);
        counter += 2;
        pacer.progress(double(i + 1) / plan.accounts.size());
    }
    pacer.progress(1, true);
    // With no final balance, G becomes the formula E+F. A sheet with no accounts still gets its
    // totals line, on row 7.
    writeTotalsLine(book, counter + 2, payments, receipts, nullptr);
}

void writePlan(SheetWriter& book, const SheetPlan& plan, const ExportFeedback& feedback)
{
    if (plan.byDate) writeSorted(book, plan, feedback);
    else writeGrouped(book, plan, feedback);
}

} // namespace

// Writes one date-sorted sheet; closing the writer is left to the caller.
void WriteCashbookSheet(SheetWriter& book, const QString& sheetName, const QDate& first, const QDate& last,
                        const ExportFeedback& feedback)
{
    const SheetPlan plan(sheetName, first, last, true);
    plan.checkLength(book);
    writePlan(book, plan, feedback);
}

// Writes one account-grouped sheet; closing the writer is left to the caller.
void WriteCashbookSheetByAccount(SheetWriter& book, const QString& sheetName, const QDate& first, const QDate& last,
                                 const ExportFeedback& feedback)
{
    const SheetPlan plan(sheetName, first, last, false);
    plan.checkLength(book);
    writePlan(book, plan, feedback);
}

void WriteCashbookWorkbook(SheetWriter& book, const WorkbookExportSettings& settings, const ExportFeedback& feedback)
{
    // Unlike WorkbookPieces, which returns nothing for bad dates, the workbook path rejects them
    // with a message.
    if (!settings.StartDate.isValid() || !settings.EndDate.isValid())
        throw ExportError(QStringLiteral("The period's dates are not valid."));
    if (settings.StartDate > settings.EndDate)
        throw ExportError(QStringLiteral("The period starts after it ends."));
    const QList<SheetPiece> pieces = WorkbookPieces(settings.StartDate, settings.EndDate, settings.Split);
    // Every sheet is planned, and its length checked, before the first row is written.
    std::vector<std::unique_ptr<SheetPlan>> plans;
    // Sheets keep the order they are added in: the latest month becomes the first tab.
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        // Each plan holds its piece's whole shape, so all pieces' shapes are in memory together
        // before writing starts. Boxing each plan keeps it at one address while the vector grows.
        plans.push_back(std::make_unique<SheetPlan>(it->name, it->first, it->last,
                                                    settings.Style == CashbookSheetStyle::SortedByDate));
        // An oversize piece throws before any sheet is written, and the writer is then left
        // unclosed.
        plans.back()->checkLength(book);
    }
    for (const auto& plan : plans) writePlan(book, *plan, feedback);
    // Closed only after every sheet has been written.
    book.Close();
}
