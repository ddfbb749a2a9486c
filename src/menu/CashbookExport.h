#pragma once

#include "platform/SheetWriter.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class IProgress;
class ReportEngine;

// The cashbook exports of the main menu: the cashbook and the bank reconciliation as
// comma-separated text, and the cashbook as a workbook of one sheet for the period or one sheet
// per calendar month, sorted by date or grouped by account.

// A failed export: the message says what could not be done.
class ExportError : public AppError {
public:
    explicit ExportError(const QString& description) : AppError(description) {}
};

// Where a long export reports how far it has got, and lets the screens repaint.
struct ExportFeedback {
    IProgress* progress = nullptr;
    std::function<void()> yield; // called after progress moves (at most every few milliseconds)
};

// ---- Comma-separated values -----------------------------------------------------------------

// "Quorvel M.m.R": the first line of the file.
QString CashbookCsvTitle();
// A field as written: unchanged, or between double quotes (inner quotes doubled) when it holds a
// comma, a double quote or a line break.
QString CsvField(const QString& value);

// The statement of WriteCashbookCSV: the rows' fields and the date it lists them by, for the
// two bound days first and the day after last.
QString CashbookCsvSql(bool BankRec);
// Writes the top-level cashbook rows dated first to last (both included), or with BankRec the
// reconciled top-level rows by their reconciled date, to path (replaced as a whole: written under
// a temporary name and moved into place), in UTF-8 with a byte-order mark. Raises DbError or
// ExportError.
void WriteCashbookCSV(bool BankRec, const QDate& first, const QDate& last, const QString& path);

// The menu command: asks for the period in the report options dialog and for the file in the
// save dialog, then writes it. Returns the path written; "" when the user cancelled or the export
// failed (a failure is reported in a message). engine: nullptr uses the program's.
QString ExportCashbookCSV(bool BankRec, ReportEngine* engine = nullptr);

// ---- Workbook ---------------------------------------------------------------------------------

enum class CashbookSheetStyle { SortedByDate = 0, GroupedByAccount = 1 };

struct WorkbookExportSettings {
    QDate StartDate;
    QDate EndDate;
    CashbookSheetStyle Style = CashbookSheetStyle::SortedByDate;
    bool Split = false;
};

// One sheet of the workbook: its name and the days it covers.
struct SheetPiece {
    QString name;
    QDate first;
    QDate last;
};

// The pieces of a period, earliest first: one per calendar month ("July 2003") with split, else
// one for the whole period ("01-07-2003 to 31-12-2003"). Empty when first lies after last.
QList<SheetPiece> WorkbookPieces(const QDate& first, const QDate& last, bool split);

// Writes every piece's sheet into book, the latest piece first so that the tabs run from the
// latest month back to the earliest, and closes the book. Raises ExportError for dates that are
// not valid or out of order, DbError and SheetError.
void WriteCashbookWorkbook(SheetWriter& book, const WorkbookExportSettings& settings,
                           const ExportFeedback& feedback = {});

// Writes the workbook file at path (replacing it as a whole). Returns false after reporting a
// failure in a message.
bool WriteWorkbookFile(const QString& path, const WorkbookExportSettings& settings,
                       const ExportFeedback& feedback = {});

// The workbook export after the settings dialog: asks for the file (proposing
// ProposedWorkbookName(Name, today)), writes the .xlsx file and returns its path; "" when the
// user cancelled the save dialog or the export failed (a failure is reported in a message).
QString ExportCashbookXL(const QString& Name, const WorkbookExportSettings& settings,
                         const ExportFeedback& feedback = {}, const QDate& today = QDate::currentDate());

// ---- Sheet layouts ---------------------------------------------------------------------------

// One cashbook row as the sheets show it.
struct CashbookSheetRow {
    qint64 Number = 0;
    qint64 ParentNumber = 0;
    QDate Date;
    QVariant Account;      // Null when the row has no account
    QString AccountName;
    QString Details;
    QVariant PaymentType;  // Null when not given
    QVariant PaymentNumber;
    bool Payment = false;
    double NegativeAmount = 0;
    double PositiveAmount = 0;
    double Balance = 0;
    bool Reconciled = false;
    QDate ReconciledDate;
};

// The lines that may be listed under a row: candidate rows by the number of the row they split,
// each list in cashbook order.
struct SplitCandidates {
    QList<CashbookSheetRow> rows;
    QHash<qint64, QList<int>> byParent; // indexes into rows

    void add(const CashbookSheetRow& row);
};

// The payment and receipt totals formulas of one sheet: "=0+$E$6+$E$9" while that is short
// enough for a spreadsheet program; a longer one becomes a SUM over the column's ranges of total
// rows with the same value, and as a last resort the value itself.
class SheetTotals {
public:
    explicit SheetTotals(int column);
    void add(int row, double value);  // a cell that counts in the total
    void other(int row);              // a cell of the column that does not count
    double value() const { return m_value; }
    // Writes the total into cell (row, column of the totals).
    void write(SheetWriter& sheet, int row, const CellStyle& style) const;
    QString formula() const; // the formula text; empty when even the SUM form is too long

private:
    int m_column;
    double m_value = 0;
    int m_terms = 0;
    qsizetype m_exactLength = 2; // "=0"
    QString m_exact;             // kept while short enough
    QList<QPair<int, int>> m_ranges;
    bool m_broken = true;        // the next term starts a new range
};

// Sorted by date: the top-level rows dated first to last in cashbook order with a running
// balance, the split lines of each below it, and the totals line.
void WriteCashbookSheet(SheetWriter& book, const QString& sheetName, const QDate& first, const QDate& last,
                        const ExportFeedback& feedback = {});
// Grouped by account: for each account its label, its rows and its total; then the totals line.
void WriteCashbookSheetByAccount(SheetWriter& book, const QString& sheetName, const QDate& first,
                                 const QDate& last, const ExportFeedback& feedback = {});
// Writes the split lines of row number from row on (italic, amounts without colour, outside the
// totals), each followed by its own split lines; row moves past them. Returns how many lines
// stood directly under number. totals (when given) learn which cells hold other amounts.
int WriteSplitRows(SheetWriter& sheet, qint64 number, int& row, const SplitCandidates& candidates,
                   SheetTotals* payments = nullptr, SheetTotals* receipts = nullptr);
