#include "menu/CashbookExport.h"

#include "BuildInfo.h"
#include "cashbook/CashbookRecord.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/TempFiles.h"
#include "platform/Vb.h"
#include "startup/IProgress.h"
#include "platform/Money.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <cmath>


namespace {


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
    return vb::FormatDate(vb::DateFromSql(value), QStringLiteral("dd/mm/yyyy"));
}

void reportFailure(const QString& message)
{
    prompt().msgBox(message, int(MsgBox::OKOnly) | MsgBox::Exclamation, QStringLiteral("Export"));
}

// Calls the feedback's yield at most every 50 ms.
class Pacer {
public:
    explicit Pacer(const ExportFeedback& feedback)
        : m_feedback(feedback)
    {
        m_timer.start();
    }
    void progress(double fraction, bool force = false)
    {
        if (!force && m_timer.elapsed() < 50) return;
        if (m_feedback.progress) m_feedback.progress->setProgress(fraction);
        if (m_feedback.yield) m_feedback.yield();
        m_timer.restart();
    }
    void label(const QString& text)
    {
        if (m_feedback.progress) m_feedback.progress->setLabel(text);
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
    return QStringLiteral("Quorvel %1.%2.%3")
        .arg(BuildInfo::VersionMajor)
        .arg(BuildInfo::VersionMinor)
        .arg(BuildInfo::VersionRevision);
}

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

void WriteCashbookCSV(bool BankRec, const QDate& first, const QDate& last, const QString& path)
{
    if (!first.isValid() || !last.isValid()) throw ExportError(QStringLiteral("The period's dates are not valid."));
    // "< the day after" keeps the last day whole, should a date carry a time of day.
    QSqlQuery q = Db::exec(env().Connection(), CashbookCsvSql(BankRec), {vb::SqlDate(first), vb::SqlDate(last.addDays(1))});

    const QString sep = QStringLiteral(", ");
    QString out;
    out.reserve(1 << 16);
    out += CashbookCsvTitle() + QStringLiteral("\r\n");
    out += QStringLiteral("Date, Payment Type, Reference Number, Description, Amount, Account\r\n");
    while (q.next()) {
        const double amount = q.value(3).toDouble() * q.value(4).toDouble();
        out += CsvField(csvDate(q.value(6)));
        out += sep;
        out += CsvField(SpreadsheetText(vb::Text(q.value(0))));
        out += sep;
        out += CsvField(u'#' + vb::Text(q.value(1)));
        out += sep;
        out += CsvField(SpreadsheetText(vb::Text(q.value(2))));
        out += sep;
        out += QString::number(toCents(amount), 'f', 2);
        out += sep;
        out += CsvField(SpreadsheetText(vb::Text(q.value(5))));
        out += QStringLiteral("\r\n");
    }

    QString error;
    if (!TempFiles::WriteFile(path, vb::ToCp1252(out), &error))
        throw ExportError(QStringLiteral("The file %1 cannot be written: %2").arg(path, error));
}

QString ExportCashbookCSV(bool BankRec, ReportEngine* engine)
{
    ReportEngine& reports = engine ? *engine : reportEngine();
    long flags = ReportEngine::StartDateFlag | ReportEngine::EndDateFlag;
    std::shared_ptr<ReportOptions> options;
    if (reports.ShowOptions(flags, options, {QStringLiteral("-1:Export"), QStringLiteral("-2:Export Options")}) == 0)
        return {};
    const QDate first = options ? vb::ParseDate(options->StartDate) : QDate();
    const QDate last = options ? vb::ParseDate(options->EndDate) : QDate();
    if (!first.isValid() || !last.isValid()) {
        reportFailure(QStringLiteral("The period's dates are not valid."));
        return {};
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = prompt().saveFile(QStringLiteral("Save file"), QStringLiteral("Comma separated values|*.csv"),
                                           QString(), folder);
    if (path.isEmpty()) return {};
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
    QList<SheetPiece> pieces;
    if (!first.isValid() || !last.isValid() || first > last) return pieces;
    if (!split) {
        pieces.append({vb::FormatDate(first, QStringLiteral("dd-mm-yyyy")) + QStringLiteral(" to ")
                           + vb::FormatDate(last, QStringLiteral("dd-mm-yyyy")),
                       first, last});
        return pieces;
    }
    QDate previousEnd = first.addDays(-1);
    while (previousEnd < last) {
        const QDate start = previousEnd.addDays(1);
        const QDate monthEnd = QDate(start.year(), start.month(), 1).addMonths(1).addDays(-1);
        const QDate end = std::min(monthEnd, last);
        pieces.append({vb::FormatDate(start, QStringLiteral("mmmm yyyy")), start, end});
        previousEnd = end;
    }
    return pieces;
}

void WriteCashbookWorkbook(SheetWriter& book, const WorkbookExportSettings& settings, const ExportFeedback& feedback)
{
    if (!settings.StartDate.isValid() || !settings.EndDate.isValid())
        throw ExportError(QStringLiteral("The period's dates are not valid."));
    if (settings.StartDate > settings.EndDate)
        throw ExportError(QStringLiteral("The period starts after it ends."));
    const QList<SheetPiece> pieces = WorkbookPieces(settings.StartDate, settings.EndDate, settings.Split);
    // Sheets keep the order they are added in: the latest month becomes the first tab.
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        if (settings.Style == CashbookSheetStyle::SortedByDate)
            WriteCashbookSheet(book, it->name, it->first, it->last, feedback);
        else
            WriteCashbookSheetByAccount(book, it->name, it->first, it->last, feedback);
    }
    book.Close();
}

bool WriteWorkbookFile(const QString& path, const WorkbookExportSettings& settings, const ExportFeedback& feedback)
{
    if (feedback.progress) feedback.progress->setLabel(QStringLiteral("Exporting"));
    try {
        const std::unique_ptr<SheetWriter> book = NewSheetWriter(path);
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
    byParent[row.ParentNumber].append(int(rows.size()));
    rows.append(row);
}

SheetTotals::SheetTotals(int column)
    : m_column(column)
    , m_exact(QStringLiteral("=0"))
{
}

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

void SheetTotals::other(int) { m_broken = true; }

QString SheetTotals::formula() const
{
    if (m_exactLength <= SheetWriter::MaxFormulaLength) return m_exact;
    // A spreadsheet function takes at most 255 arguments: several SUMs added up.
    QString sum = QStringLiteral("=");
    for (int i = 0; i < m_ranges.size(); ++i) {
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

constexpr int ColA = 1, ColB = 2, ColC = 3, ColD = 4, ColE = 5, ColF = 6, ColG = 7, ColH = 8, ColI = 9;
const QString kDateFormat = QStringLiteral("dd-mm-yyyy");
const QString kMoneyFormat = QStringLiteral("[$$-C09]#,##0.00;-[$$-C09]#,##0.00");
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

quint32 signColour(double value) { return value > 0 ? kBlue : kRed; }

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
    if (!r.Reconciled) return {};
    return QStringLiteral("Presented on ") + vb::FormatDate(r.ReconciledDate, QStringLiteral("dd/mm/yyyy"));
}

QString accountKey(const QVariant& account)
{
    return vb::IsNull(account) ? QStringLiteral("\x01") : account.toString().toCaseFolded();
}

// The rows of a piece in cashbook order: every row dated first to last.
QList<CashbookSheetRow> readPiece(const QDate& first, const QDate& last)
{
    QSqlQuery q = Db::exec(env().Connection(),
                           QStringLiteral("SELECT [Number], ParentNumber, [Date], Account, AccountName, Details, PaymentType,"
                                          " PaymentNumber, Payment, NegativeAmount, PositiveAmount, Balance, Reconciled,"
                                          " ReconciledDate FROM QCashbook WHERE [Date] >= ? AND [Date] < ?")
                               + CashbookRecord::MonthOrder, // the cashbook's own row order
                           {vb::SqlDate(first), vb::SqlDate(last.addDays(1))});
    QList<CashbookSheetRow> rows;
    while (q.next()) {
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
        rows.append(std::move(r));
    }
    return rows;
}

// Title, business name (sorted sheets) and the headings of row 4.
void prepareSheet(SheetWriter& sheet, const QString& name, bool byDate, Pacer& pacer)
{
    sheet.AddSheet(name);
    pacer.label(QStringLiteral("Exporting ") + name);

    const CellStyle title = font(11, true);
    sheet.WriteText(1, ColA, QStringLiteral("Cashbook (") + name + u')', title);
    if (byDate) writeText(sheet, 2, ColA, env().GetSetting(QStringLiteral("BusinessName")), title);
    sheet.SetRow(1, 20, title);
    sheet.SetRow(2, 20, title);

    const CellStyle heading = font(8, true);
    CellStyle right = heading;
    right.align = CellStyle::Right;
    const QStringList headings = byDate
        ? QStringList{"Date", "Account", "Payee", "Ref.Number", "Payment", "Receipt", "Running\nBalance"}
        : QStringList{"Account", "Date", "Payee", "Ref.Number", "Payment", "Receipt", QString()};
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
        const double balance = toCents(running);
        sheet.WriteNumber(row, ColG, balance, money(base, signColour(balance)));
        sheet.SetColumnWidth(ColG, 15);
    }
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
    payments.write(sheet, row, money(base, signColour(toCents(payments.value()))));
    receipts.write(sheet, row, money(base, signColour(toCents(receipts.value()))));
    if (finalBalance) {
        const double balance = toCents(*finalBalance);
        sheet.WriteNumber(row, ColG, balance, money(base, signColour(balance)));
    } else {
        const double balance = toCents(payments.value() + receipts.value());
        sheet.WriteFormula(row, ColG,
                           u'=' + SheetWriter::CellAddress(row, ColE, true) + u'+'
                               + SheetWriter::CellAddress(row, ColF, true),
                           balance, money(base, signColour(balance)));
    }
    for (int col : {ColE, ColF, ColG}) sheet.SetColumnWidth(col, 15);
    sheet.SetRow(row, 16, base);
}

int writeSplitRows(SheetWriter& sheet, qint64 number, int& row, const SplitCandidates& candidates,
                   SheetTotals* payments, SheetTotals* receipts, QSet<qint64>& path)
{
    auto it = candidates.byParent.constFind(number);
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
        writeSplitRows(sheet, r.Number, row, candidates, payments, receipts, path);
    }
    path.remove(number);
    return count;
}

} // namespace

void SheetTotals::write(SheetWriter& sheet, int row, const CellStyle& style) const
{
    const QString text = formula();
    if (text.isEmpty()) sheet.WriteNumber(row, m_column, toCents(m_value), style);
    else sheet.WriteFormula(row, m_column, text, toCents(m_value), style);
}

int WriteSplitRows(SheetWriter& sheet, qint64 number, int& row, const SplitCandidates& candidates,
                   SheetTotals* payments, SheetTotals* receipts)
{
    QSet<qint64> path;
    return writeSplitRows(sheet, number, row, candidates, payments, receipts, path);
}

void WriteCashbookSheet(SheetWriter& book, const QString& sheetName, const QDate& first, const QDate& last,
                        const ExportFeedback& feedback)
{
    Pacer pacer(feedback);
    prepareSheet(book, sheetName, true, pacer);

    SplitCandidates candidates;
    QList<int> top;
    for (const CashbookSheetRow& r : readPiece(first, last)) {
        if (r.ParentNumber == 0) top.append(int(candidates.rows.size()));
        candidates.add(r);
    }
    if (top.isEmpty()) return;

    SheetTotals payments(ColE), receipts(ColF);
    double running = 0;
    int row = 6;
    for (int i = 0; i < top.size(); ++i) {
        const CashbookSheetRow& r = candidates.rows[top[i]];
        running += r.Balance;
        writeTopRow(book, r, row, true, running, payments, receipts);
        ++row;
        if (WriteSplitRows(book, r.Number, row, candidates, &payments, &receipts) > 0) ++row;
        pacer.progress(double(i + 1) / top.size());
    }
    pacer.progress(1, true);
    writeTotalsLine(book, row + 2, payments, receipts, &running);
}

void WriteCashbookSheetByAccount(SheetWriter& book, const QString& sheetName, const QDate& first, const QDate& last,
                                 const ExportFeedback& feedback)
{
    Pacer pacer(feedback);
    prepareSheet(book, sheetName, false, pacer);

    // The accounts of the piece's top-level rows, by code.
    QList<QPair<QVariant, QString>> accounts;
    {
        QSet<QString> seen;
        QSqlQuery q = Db::exec(env().Connection(),
                               QStringLiteral("SELECT DISTINCT Account, AccountName FROM QCashbook WHERE ParentNumber = 0"
                                              " AND [Date] >= ? AND [Date] < ? ORDER BY Account"),
                               {vb::SqlDate(first), vb::SqlDate(last.addDays(1))});
        while (q.next()) {
            const QVariant account = q.value(0).isNull() ? QVariant() : q.value(0);
            if (seen.contains(accountKey(account))) continue;
            seen.insert(accountKey(account));
            accounts.append({account, vb::Text(q.value(1))});
        }
    }
    // Every row of the piece by account: the account's rows are the candidates of its split lines.
    QHash<QString, SplitCandidates> byAccount;
    for (const CashbookSheetRow& r : readPiece(first, last)) byAccount[accountKey(r.Account)].add(r);

    SheetTotals payments(ColE), receipts(ColF);
    const CellStyle label = font(8, true);
    int counter = 5;
    for (int i = 0; i < accounts.size(); ++i) {
        const auto& [account, accountName] = accounts[i];
        const SplitCandidates& candidates = byAccount[accountKey(account)];

        book.WriteText(counter + 1, ColA, u'(' + vb::Text(account) + QStringLiteral(") ") + accountName, label);
        counter += 3;

        double total = 0;
        for (const CashbookSheetRow& r : candidates.rows) {
            if (r.ParentNumber != 0) continue;
            total += r.Balance;
            writeTopRow(book, r, counter, false, 0, payments, receipts);
            ++counter;
            if (WriteSplitRows(book, r.Number, counter, candidates, &payments, &receipts) > 0) ++counter;
        }

        const int totalRow = counter + 1;
        book.WriteText(totalRow, ColA, QStringLiteral("Total for ") + accountName, label);
        const double value = toCents(total);
        const int col = value < 0 ? ColE : ColF;
        book.WriteNumber(totalRow, col, value, money(label, signColour(value)));
        book.SetColumnWidth(col, 15);
        (col == ColE ? payments : receipts).other(totalRow);
        counter += 2;
        pacer.progress(double(i + 1) / accounts.size());
    }
    pacer.progress(1, true);
    writeTotalsLine(book, counter + 2, payments, receipts, nullptr);
}
