/*
 * Tests the cashbook's spreadsheet export: how a period is cut into named sheets, where rows,
 * split lines, account groups and totals land on a sheet, how total formulas are kept within the
 * writer's formula length, and how the written workbook file behaves on success and failure. Most
 * tests insert rows through the fixture's add, write into a RecordingSheetWriter held as book, and
 * read cells back by address on sheetName. Others write a real .xlsx through XlsxSheetWriter and
 * check it with a Python script, a spreadsheet program or the file's mode bits. prompt supplies
 * the save dialog's answers through texts and records questions and messages, which the export
 * tests check.
 */
#include "CashbookExportFixture.h"

#include "menu/CashbookExport.h"
#include "RecordingSheetWriter.h"
#include "SpreadsheetReader.h"
#include "platform/Prompt.h"
#include "platform/SheetWriter.h"
#include "platform/TempFiles.h"
#include "platform/XlsxSheetWriter.h"

#include <sys/stat.h>

namespace {

// Colours as 0xRRGGBB: payments and negative balances show in Red, receipts and positive balances
// in Blue, and a zero total also shows Red.
constexpr quint32 Red = 0xFF0000;
constexpr quint32 Blue = 0x0000C0;
// The number format expected on every money cell, compared as the exact string the writer records.
const QString Money = "[$$-C09]#,##0.00;-[$$-C09]#,##0.00";

// Each test gets a fresh RecordingSheetWriter and the sheet name "July 2003", which the grouped
// tests replace before writing.
class CashbookWorkbookExportTest : public CashbookExportFixture {
protected:
    // A missing cell fails the current check but still returns the static default cell, so a
    // chained .value or .style can run without following a null pointer.
    const RecordingSheetWriter::Cell& at(const QString& address)
    {
        static const RecordingSheetWriter::Cell none;
        const auto* c = book.cell(sheetName, address);
        EXPECT_TRUE(c) << "no cell " << address.toStdString();
        return c ? *c : none;
    }
    // True only when nothing at all was written to the address; a cell holding an empty value
    // still counts as written.
    bool empty(const QString& address) { return book.cell(sheetName, address) == nullptr; }
    // Neighbouring keys of the same row collapse into one entry, so a row with several cells is
    // listed once and the tests can compare whole row lists.
    QList<int> rowsWritten()
    {
        QList<int> rows;
        for (auto it = book.sheet(sheetName)->cells.keyBegin(); it != book.sheet(sheetName)->cells.keyEnd(); ++it)
            if (rows.isEmpty() || rows.last() != it->first) rows << it->first;
        return rows;
    }

    // Records every sheet, cell, row height and column width so the tests can read the layout
    // back.
    RecordingSheetWriter book;
    QString sheetName = "July 2003";
};

// Split periods are cut at calendar month ends and named "Month yyyy"; an unsplit period is one
// sheet named by its dd-MM-yyyy bounds; a period that ends before it starts gives no pieces.
TEST_F(CashbookWorkbookExportTest, PiecesAndTheirNames)
{
    struct Case {
        QDate first, last;
        bool split;
        QStringList names;
        QList<QPair<QDate, QDate>> days;
    };
    const QList<Case> cases{
        {{2003, 6, 15}, {2003, 8, 10}, true, {"June 2003", "July 2003", "August 2003"},
         {{{2003, 6, 15}, {2003, 6, 30}}, {{2003, 7, 1}, {2003, 7, 31}}, {{2003, 8, 1}, {2003, 8, 10}}}},
        {{2003, 7, 1}, {2003, 12, 31}, false, {"01-07-2003 to 31-12-2003"}, {{{2003, 7, 1}, {2003, 12, 31}}}},
        {{2003, 7, 5}, {2003, 7, 9}, true, {"July 2003"}, {{{2003, 7, 5}, {2003, 7, 9}}}},
        {{2004, 2, 29}, {2004, 2, 29}, true, {"February 2004"}, {{{2004, 2, 29}, {2004, 2, 29}}}},
        {{2003, 12, 20}, {2004, 1, 5}, true, {"December 2003", "January 2004"},
         {{{2003, 12, 20}, {2003, 12, 31}}, {{2004, 1, 1}, {2004, 1, 5}}}},
        {{2003, 8, 1}, {2003, 7, 1}, true, {}, {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        QList<QPair<QDate, QDate>> days;
        // Each piece's name and its first and last day are collected so every case compares whole
        // lists, including the leap day and the year change.
        for (const SheetPiece& p : WorkbookPieces(c.first, c.last, c.split)) {
            names << p.name;
            days << qMakePair(p.first, p.last);
        }
        EXPECT_EQ(names, c.names) << c.first.toString().toStdString();
        EXPECT_EQ(days, c.days) << c.first.toString().toStdString();
    }
    // The proposed name is the base name, then the date as "15 Jul 2003" in brackets, then .xlsx.
    EXPECT_EQ(ProposedWorkbookName("Cashbook", QDate(2003, 7, 15)), "Cashbook (15 Jul 2003).xlsx");

    // The workbook is asked for in the user's Documents folder, as a report's PDF is; a name typed
    // without an extension is a workbook's.
    prompt.texts = {QStringLiteral("/tmp/books")};
    // The typed "/tmp/books" has no extension, so .xlsx is appended; the proposed name is offered
    // as the dialog's extra text.
    EXPECT_EQ(AskWorkbookPath("Cashbook", QDate(2003, 7, 15)), "/tmp/books.xlsx");
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].extra, "Cashbook (15 Jul 2003).xlsx");
    EXPECT_EQ(prompt.questions[0].folder, UserDocumentsFolder());
}

// Split sheets are added latest month first, so August precedes June; the writer must be closed
// once the workbook is done.
TEST_F(CashbookWorkbookExportTest, MonthlySheetsRunFromTheLatestMonth)
{
    WriteCashbookWorkbook(book, {QDate(2003, 6, 15), QDate(2003, 8, 10), CashbookSheetStyle::SortedByDate, true});
    EXPECT_EQ(book.sheetNames(), (QStringList{"August 2003", "July 2003", "June 2003"}));
    EXPECT_TRUE(book.closed);

    RecordingSheetWriter whole;
    // Without splitting, the grouped style still yields one sheet named by the whole period.
    WriteCashbookWorkbook(whole, {QDate(2003, 7, 1), QDate(2003, 12, 31), CashbookSheetStyle::GroupedByAccount, false});
    EXPECT_EQ(whole.sheetNames(), (QStringList{"01-07-2003 to 31-12-2003"}));
}

// A reversed period and one with no start date both throw ExportError before any sheet is added.
TEST_F(CashbookWorkbookExportTest, PeriodThatIsNotValidIsRefused)
{
    for (const auto& [first, last] : QList<QPair<QDate, QDate>>{{QDate(2003, 8, 1), QDate(2003, 7, 1)},
                                                                  {QDate(), QDate(2003, 7, 1)}}) {
        RecordingSheetWriter b;
        EXPECT_THROW(WriteCashbookWorkbook(b, {first, last, CashbookSheetStyle::SortedByDate, true}), ExportError);
        // No sheet may be started before the refusal, so the writer is left untouched.
        EXPECT_TRUE(b.sheets.isEmpty());
    }
}

// Traces one payment and one receipt through the date-sorted layout: title and business name
// above, headings on row 4, rows from row 6, then the totals line.
TEST_F(CashbookWorkbookExportTest, SortedSheetLayout)
{
    env().SaveSetting("BusinessName", "Acme Trading");
    // Fields in order: number, date, payment, amount, account, details, payment type and payment
    // number; the empty number still makes D6 read "Cash #".
    add({1, "2003-07-03", true, 12.5, "4001", "Company A", "Cash", ""});
    // A receipt with no payment type or number leaves D7 empty, and its reconciled date fills
    // column I.
    add({2, "2003-07-04", false, 100, "1001", "Customer", QVariant(), QVariant(), 0, "2003-07-10"});

    WriteCashbookSheet(book, sheetName, QDate(2003, 7, 1), QDate(2003, 7, 31));

    EXPECT_EQ(at("A1").value.toString(), "Cashbook (July 2003)");
    EXPECT_TRUE(at("A1").style.bold);
    EXPECT_EQ(at("A1").style.fontSize, 11);
    EXPECT_EQ(at("A2").value.toString(), "Acme Trading");
    QStringList headings;
    for (QString col : {"A", "B", "C", "D", "E", "F", "G"}) headings << at(col + "4").value.toString();
    EXPECT_EQ(headings, (QStringList{"Date", "Account", "Payee", "Ref.Number", "Payment", "Receipt", "Running\nBalance"}));
    EXPECT_EQ(at("E4").style.align, CellStyle::Right);
    EXPECT_EQ(book.sheet(sheetName)->rows[4].height, 30);

    // Row 6: the payment.
    EXPECT_EQ(at("A6").value.toDate(), QDate(2003, 7, 3));
    EXPECT_EQ(at("A6").style.numberFormat, "dd-mm-yyyy");
    EXPECT_EQ(at("B6").value.toString(), "4001");
    EXPECT_EQ(at("C6").value.toString(), "Company A");
    EXPECT_EQ(at("D6").value.toString(), "Cash #");
    EXPECT_EQ(at("E6").value.toDouble(), -12.5);
    EXPECT_EQ(at("E6").style.colour, Red);
    EXPECT_EQ(at("E6").style.numberFormat, Money);
    EXPECT_TRUE(empty("F6"));
    // The running balance starts at zero, so after the payment it is -12.5 and after the receipt
    // -12.5 + 100 = 87.5.
    EXPECT_EQ(at("G6").value.toDouble(), -12.5);
    EXPECT_EQ(at("G6").style.colour, Red);
    EXPECT_TRUE(empty("I6"));
    EXPECT_EQ(book.sheet(sheetName)->rows[6].height, 14);
    // Row 7: the receipt, no payment number, reconciled.
    EXPECT_TRUE(empty("D7"));
    EXPECT_TRUE(empty("E7"));
    EXPECT_EQ(at("F7").value.toDouble(), 100);
    EXPECT_EQ(at("F7").style.colour, Blue);
    EXPECT_EQ(at("G7").value.toDouble(), 87.5);
    EXPECT_EQ(at("G7").style.colour, Blue);
    EXPECT_EQ(at("I7").value.toString(), "Presented on 10/07/2003");

    // Totals two rows below the next free row (8).
    EXPECT_EQ(at("A10").value.toString(), "Balance For This Period");
    // A column total is 0 plus each counted row's cell as an absolute address, with its value also
    // stored: here only E6.
    EXPECT_EQ(at("E10").formula, "=0+$E$6");
    EXPECT_EQ(at("E10").value.toDouble(), -12.5);
    EXPECT_EQ(at("E10").style.colour, Red);
    EXPECT_EQ(at("F10").formula, "=0+$F$7");
    EXPECT_EQ(at("F10").style.colour, Blue);
    // The closing balance is written as a plain number, not a formula.
    EXPECT_EQ(at("G10").kind, RecordingSheetWriter::Cell::Number);
    EXPECT_EQ(at("G10").value.toDouble(), 87.5);
    EXPECT_TRUE(at("G10").style.bold);
    // Column 9 is 20 wide after a top-level row; the split test below shows it wider when the last
    // line written is a split line.
    EXPECT_EQ(book.sheet(sheetName)->widths[9], 20);
    EXPECT_EQ(book.sheet(sheetName)->widths[8], 2);
}

// With a single row at 6, the next free row is 7 and the totals go two rows below, at 9; row 2 is
// skipped because no business name is set.
TEST_F(CashbookWorkbookExportTest, OneRowPutsTheTotalsInRowNine)
{
    add({1, "2003-07-03", true, 12.5});
    WriteCashbookSheet(book, sheetName, QDate(2003, 7, 1), QDate(2003, 7, 31));
    EXPECT_EQ(rowsWritten(), (QList<int>{1, 4, 6, 9})); // A2 empty: no business name set
    EXPECT_EQ(at("E9").formula, "=0+$E$6");
    // A column with no counted rows totals "=0", and that zero is shown red.
    EXPECT_EQ(at("F9").formula, "=0");
    EXPECT_EQ(at("F9").style.colour, Red); // zero shows red
}

// A row dated the day before the period is left out, and with no rows there is no totals line
// either.
TEST_F(CashbookWorkbookExportTest, EmptySortedSheetHoldsTitleAndHeadingsOnly)
{
    add({1, "2003-06-30", true, 12.5});
    WriteCashbookSheet(book, sheetName, QDate(2003, 7, 1), QDate(2003, 7, 31));
    EXPECT_EQ(rowsWritten(), (QList<int>{1, 4})); // A2 empty: no business name set
}

// Row 4 splits row 2, which splits row 1, so lines are written depth-first beneath their parent:
// split one, its own split, then split two.
TEST_F(CashbookWorkbookExportTest, SplitLinesFollowTheirRowInItalicsOutsideTheTotals)
{
    add({1, "2003-07-03", true, 30, "4001", "Parent", "Cheque", "12"});
    add({2, "2003-07-03", true, 20, "4002", "Split one", QVariant(), QVariant(), 1});
    add({3, "2003-07-03", true, 10, "4003", "Split two", QVariant(), QVariant(), 1});
    add({4, "2003-07-03", true, 4, "4004", "Split of split", QVariant(), QVariant(), 2});
    add({5, "2003-07-05", false, 50, "1001", "Receipt"});

    WriteCashbookSheet(book, sheetName, QDate(2003, 7, 1), QDate(2003, 7, 31));

    EXPECT_EQ(at("C6").value.toString(), "Parent");
    EXPECT_EQ(at("E6").value.toDouble(), -30);
    // Split one, its own split line directly below, then split two.
    EXPECT_EQ(at("C7").value.toString(), "Split one");
    EXPECT_EQ(at("C8").value.toString(), "Split of split");
    EXPECT_EQ(at("C9").value.toString(), "Split two");
    // Split lines are italic, leave the date empty, carry their amount in the automatic colour and
    // have no running balance.
    for (QString a : {"C7", "E7", "C8", "C9", "E9"}) EXPECT_TRUE(at(a).style.italic) << a.toStdString();
    EXPECT_TRUE(empty("A7"));
    EXPECT_EQ(at("E7").value.toDouble(), -20);
    EXPECT_EQ(at("E7").style.colour, CellStyle::Automatic);
    EXPECT_TRUE(empty("G7"));
    // One empty row, then the receipt.
    EXPECT_EQ(rowsWritten().mid(2), (QList<int>{6, 7, 8, 9, 11, 14}));
    EXPECT_EQ(at("C11").value.toString(), "Receipt");
    EXPECT_EQ(at("G11").value.toDouble(), 20);
    // Only the parent's E6 is counted; split lines never enter the totals, so the receipt's
    // balance is -30 + 50 = 20.
    EXPECT_EQ(at("E14").formula, "=0+$E$6");
    EXPECT_EQ(at("E14").value.toDouble(), -30);
    EXPECT_EQ(at("F14").formula, "=0+$F$11");
    EXPECT_EQ(book.sheet(sheetName)->widths[9], 20); // the last line written is a top-level row
    EXPECT_EQ(book.sheet(sheetName)->widths[1], 15);
}

// Rows 7 and 8 name each other as parent, forming a cycle that the writer must leave after
// visiting each row once.
TEST_F(CashbookWorkbookExportTest, SplitLoopsDoNotRunForEver)
{
    SplitCandidates c;
    auto splitRow = [](qint64 number, qint64 parent, const char* details) {
        CashbookSheetRow r;
        r.Number = number;
        r.ParentNumber = parent;
        r.Date = QDate(2003, 7, 1);
        r.Account = "4001";
        r.Details = details;
        return r;
    };
    c.add(splitRow(7, 8, "seven"));
    c.add(splitRow(8, 7, "eight"));
    book.AddSheet(sheetName);
    int row = 6;
    // Writing starts at row 6 from row 7's children; afterwards row holds the next free row.
    EXPECT_EQ(WriteSplitRows(book, 7, row, c), 1);
    EXPECT_EQ(row, 8); // eight, then seven below it, and no further
}

// The grouped layout heads column A with Account and B with Date and has no balance heading in G;
// with no rows, the totals sit on row 7.
TEST_F(CashbookWorkbookExportTest, GroupedSheetWithoutRowsHasTotalsInRowSeven)
{
    sheetName = "01-07-2003 to 31-07-2003";
    WriteCashbookSheetByAccount(book, sheetName, QDate(2003, 7, 1), QDate(2003, 7, 31));
    EXPECT_EQ(rowsWritten(), (QList<int>{1, 4, 7}));
    EXPECT_EQ(at("A4").value.toString(), "Account");
    EXPECT_EQ(at("B4").value.toString(), "Date");
    EXPECT_TRUE(empty("G4"));
    EXPECT_EQ(at("E7").formula, "=0");
    EXPECT_EQ(at("F7").formula, "=0");
    // The grouped balance is the sum of the two column totals on the same line, so all three cells
    // are zero and red.
    EXPECT_EQ(at("G7").formula, "=$E$7+$F$7");
    for (QString a : {"E7", "F7", "G7"}) EXPECT_EQ(at(a).style.colour, Red) << a.toStdString();
}

TEST_F(CashbookWorkbookExportTest, GroupedSheetLayout)
{
    // The doubled quote is SQL escaping: the stored code is 40'01, which must reach labels
    // unchanged.
    Db::exec(db(), "INSERT INTO BAccounts (Account, Description) VALUES ('40''01', 'Quoted code')");
    add({1, "2003-07-03", true, 12.5, "1001", "Refund"});
    add({2, "2003-07-04", false, 12.5, "1001", "Sale"});
    add({3, "2003-07-05", true, 30, "40'01", "Parent"});
    add({4, "2003-07-05", true, 20, "40'01", "Same account split", QVariant(), QVariant(), 3});
    // This split is of account 1001 but its parent is under 40'01, and it is not listed among
    // 1001's rows.
    add({5, "2003-07-05", true, 10, "1001", "Other account split", QVariant(), QVariant(), 3});

    WriteCashbookSheetByAccount(book, sheetName, QDate(2003, 7, 1), QDate(2003, 7, 31));

    // Account 1001: label row 6, rows 8 and 9, total row 11 (zero: receipt column, red).
    EXPECT_EQ(at("A6").value.toString(), "(1001) Sales");
    EXPECT_TRUE(at("A6").style.bold);
    EXPECT_TRUE(empty("A8"));
    EXPECT_EQ(at("B8").value.toDate(), QDate(2003, 7, 3));
    EXPECT_EQ(at("E8").value.toDouble(), -12.5);
    EXPECT_EQ(at("F9").value.toDouble(), 12.5);
    EXPECT_TRUE(empty("G8"));
    EXPECT_EQ(at("A11").value.toString(), "Total for Sales");
    // Account 1001 nets to -12.5 + 12.5 = 0, and that zero total goes in the receipt column, in
    // red.
    EXPECT_EQ(at("F11").value.toDouble(), 0);
    EXPECT_EQ(at("F11").style.colour, Red);
    EXPECT_TRUE(empty("E11"));
    // Account 40'01: label row 13, parent row 15, its same-account split row 16, empty row 17,
    // total row 19 in the payment column.
    EXPECT_EQ(at("A13").value.toString(), "(40'01) Quoted code");
    EXPECT_EQ(at("C15").value.toString(), "Parent");
    EXPECT_EQ(at("C16").value.toString(), "Same account split");
    EXPECT_TRUE(empty("C17"));
    EXPECT_EQ(at("A19").value.toString(), "Total for Quoted code");
    // The parent's -30 alone makes the account's total; its split line adds nothing to it.
    EXPECT_EQ(at("E19").value.toDouble(), -30);
    EXPECT_EQ(at("E19").style.colour, Red);
    // Totals: counter 20, two rows below.
    EXPECT_EQ(at("A22").value.toString(), "Balance For This Period");
    // The grand totals count only top-level rows: E is -12.5 + -30 = -42.5, F is 12.5, so G is
    // -30.
    EXPECT_EQ(at("E22").formula, "=0+$E$8+$E$15");
    EXPECT_EQ(at("E22").value.toDouble(), -42.5);
    EXPECT_EQ(at("F22").formula, "=0+$F$9");
    EXPECT_EQ(at("G22").formula, "=$E$22+$F$22");
    EXPECT_EQ(at("G22").value.toDouble(), -30);
    EXPECT_EQ(book.sheet(sheetName)->lastRow(), 22);
    EXPECT_EQ(book.sheet(sheetName)->widths[9], 30); // the last line written is a split line
}

// SheetTotals(5) builds the total for column E; add counts a row's value, other marks a row that
// is written but not counted and so breaks a run.
TEST_F(CashbookWorkbookExportTest, LongTotalsBecomeSumsOverRanges)
{
    // Few terms: the plain form.
    SheetTotals small(5);
    small.add(6, -1);
    small.add(9, -2);
    EXPECT_EQ(small.formula(), "=0+$E$6+$E$9");

    // Past the length limit: ranges broken by cells that do not count.
    SheetTotals many(5);
    double sum = 0;
    for (int row = 6; row <= 2005; ++row) {
        if (row == 100) {
            many.other(row);
            continue;
        }
        many.add(row, row);
        sum += row;
    }
    EXPECT_EQ(many.formula(), "=SUM($E$6:$E$99,$E$101:$E$2005)");
    EXPECT_EQ(many.value(), sum);

    // Very many ranges: SUMs of at most 255 arguments, still within the limit, or the value.
    SheetTotals ranges(5);
    for (int row = 6; row < 6 + 2 * 600; row += 2) {
        ranges.add(row, 1);
        ranges.other(row + 1);
    }
    const QString f = ranges.formula();
    EXPECT_TRUE(f.isEmpty() || f.size() <= SheetWriter::MaxFormulaLength);
    SheetTotals huge(5);
    for (int row = 6; row < 6 + 2 * 3000; row += 2) {
        huge.add(row, 1);
        huge.other(row + 1);
    }
    // Three thousand separate runs cannot fit, so formula() is empty and write() puts the plain
    // value, 3000, in E1.
    EXPECT_EQ(huge.formula(), "");
    book.AddSheet(sheetName);
    huge.write(book, 1, CellStyle());
    EXPECT_EQ(at("E1").kind, RecordingSheetWriter::Cell::Number);
    EXPECT_EQ(at("E1").value.toDouble(), 3000);
}

TEST_F(CashbookWorkbookExportTest, ManyRowsKeepTheTotalsWithinTheLimit)
{
    // The three thousand inserts share one transaction, committed before the sheet is read.
    Transaction t(db());
    // Every third row is a receipt, so 2000 payments and 1000 receipts, each 1.25.
    for (int i = 1; i <= 3000; ++i) add({i, "2003-07-03", i % 3 != 0, 1.25, "4001", "Row"});
    // Split of row 1: row 1 sits at sheet row 6, the split at 7 and the empty row at 8, so rows 2
    // to 3000 fill rows 9 to 3007 and the totals land at 3010.
    add({5000, "2003-07-03", true, 99, "4001", "Split", "Cash", "", 1}); // breaks the payment column's run
    t.commit();

    WriteCashbookSheet(book, sheetName, QDate(2003, 7, 1), QDate(2003, 7, 31));

    const QString totals = QString::number(book.sheet(sheetName)->lastRow());
    EXPECT_EQ(totals, "3010");
    // E6 stands alone and rows 9 to 3006 form one range; row 3006 holds the last payment, row
    // 2999.
    EXPECT_EQ(at("E" + totals).formula, "=SUM($E$6,$E$9:$E$3006)");
    EXPECT_DOUBLE_EQ(at("E" + totals).value.toDouble(), -2000 * 1.25);
    EXPECT_LE(at("F" + totals).formula.size(), SheetWriter::MaxFormulaLength);
    EXPECT_DOUBLE_EQ(at("F" + totals).value.toDouble(), 1000 * 1.25);
}

TEST_F(CashbookWorkbookExportTest, WorkbookFileOpensWithItsSheetsAndFigures)
{
    add({1, "2003-06-20", true, 12.5, "4001", "Company A", "Cash", ""});
    add({2, "2003-07-04", false, 100, "1001", "Customer & Co <b>"});
    add({3, "2003-08-02", true, 7.25, "4002", "August"});
    const QString file = path("Cashbook (15 Jul 2003).xlsx");
    prompt.texts = {file};

    // The export asks for the path once, writes three monthly sheets and returns the chosen path;
    // no message is shown on success.
    EXPECT_EQ(ExportCashbookXL("Cashbook", {QDate(2003, 6, 15), QDate(2003, 8, 10), CashbookSheetStyle::SortedByDate, true},
                               {}, QDate(2003, 7, 15)),
              file);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].extra, "Cashbook (15 Jul 2003).xlsx");
    EXPECT_EQ(prompt.questions[0].text, "Excel spreadsheets|*.xlsx");
    EXPECT_TRUE(prompt.messages.isEmpty());

    // The script checks the zip and every XML part parse, prints the sheet names, the E to G cells
    // of each sheet outside row 4, and whether escaped text, colours, font and formats appear.
    const QString script = R"PY(
import sys, zipfile, re
import xml.dom.minidom
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for name in z.namelist():
    if name.endswith('.xml') or name.endswith('.rels'):
        xml.dom.minidom.parseString(z.read(name))
wb = z.read('xl/workbook.xml').decode()
print(re.findall(r'<sheet name="([^"]+)"', wb))
# Texts stand in the shared strings, or in the sheets themselves when written row by row.
names = z.namelist()
strings = ''.join(z.read(n).decode() for n in names if n == 'xl/sharedStrings.xml' or n.startswith('xl/worksheets/'))
for n in (1, 2, 3):
    x = z.read('xl/worksheets/sheet%d.xml' % n).decode()
    cells = re.findall(r'<c r="([A-Z]+[0-9]+)"[^>]*?(?:/>|>(.*?)</c>)', x)
    print(n, [(r, v) for r, v in cells if r[0] in 'EFG' and r[1:] != '4'])
styles = z.read('xl/styles.xml').decode()
print('Customer &amp; Co &lt;b&gt;' in strings, 'Cashbook (July 2003)' in strings,
      'rgb="FFFF0000"' in styles, 'rgb="FF0000C0"' in styles, 'Verdana' in styles,
      '[$$-C09]#,##0.00;-[$$-C09]#,##0.00' in styles, 'dd-mm-yyyy' in styles)
)PY";
    int code = -1;
    // The output is stdout followed by stderr, so a Python error is shown in the failing
    // assertion's message.
    const QString out = python(script, {file}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList l = out.split('\n');
    ASSERT_EQ(l.size(), 5) << out.toStdString();
    // Sheets are stored latest first, so sheet1 is August and sheet3 holds June's payment.
    EXPECT_EQ(l[0], "['August 2003', 'July 2003', 'June 2003']");
    EXPECT_EQ(l[1], "1 [('E6', '<v>-7.25</v>'), ('G6', '<v>-7.25</v>'), ('E9', '<f>0+$E$6</f><v>-7.25</v>'), "
                    "('F9', '<f>0</f><v>0</v>'), ('G9', '<v>-7.25</v>')]");
    EXPECT_EQ(l[2], "2 [('F6', '<v>100</v>'), ('G6', '<v>100</v>'), ('E9', '<f>0</f><v>0</v>'), "
                    "('F9', '<f>0+$F$6</f><v>100</v>'), ('G9', '<v>100</v>')]");
    EXPECT_EQ(l[3], "3 [('E6', '<v>-12.5</v>'), ('G6', '<v>-12.5</v>'), ('E9', '<f>0+$E$6</f><v>-12.5</v>'), "
                    "('F9', '<f>0</f><v>0</v>'), ('G9', '<v>-12.5</v>')]");
    EXPECT_EQ(l[4], "True True True True True True True"); // red, blue, font, formats
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);
}

// Texts that look like formulas are string cells: a spreadsheet shows them as they were typed
// and calculates nothing; amounts are numbers.
TEST_F(CashbookWorkbookExportTest, TextThatLooksLikeAFormulaStaysText)
{
    // Text in details, payment type and account starts with =, +, - or @, which a spreadsheet
    // would otherwise read as a formula.
    add({1, "2003-07-01", true, 12.5, "4001", "=1+1", "+61 2"});
    add({2, "2003-07-02", true, 3, "-x", "@SUM(A1)", "Cash"});
    const QString file = path("formulas.xlsx");
    prompt.texts = {file};
    ASSERT_EQ(ExportCashbookXL("Cashbook", {QDate(2003, 7, 1), QDate(2003, 7, 31), CashbookSheetStyle::SortedByDate, true},
                               {}, QDate(2003, 7, 15)),
              file);

    const auto shown = asASpreadsheetShowsIt(file);
    // Without a spreadsheet program the test is skipped, unless the run demands one, in which case
    // it fails.
    if (!shown) {
        ASSERT_FALSE(spreadsheetRequired()) << "LibreOffice is not installed";
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    const QString all = shown->join('\n');
    for (const char* text : {"=1+1", "+61 2", "-x", "@SUM(A1)"})
        EXPECT_TRUE(shown->join(',').split(',').contains(text)) << text << " in\n" << all.toStdString();
    // "2" would appear only if =1+1 had been calculated.
    EXPECT_FALSE(shown->join(',').split(',').contains("2")) << "=1+1 was calculated:\n" << all.toStdString();
    EXPECT_TRUE(shown->join(',').split(',').contains("-12.5")) << all.toStdString();
}

TEST_F(CashbookWorkbookExportTest, FailuresAreReportedAndLeaveTheOldFile)
{
    // A file with known contents, to show a failed write leaves it as it was.
    const QString file = path("book.xlsx");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // A period that starts after it ends.
    EXPECT_FALSE(WriteWorkbookFile(file, {QDate(2003, 8, 1), QDate(2003, 7, 1), CashbookSheetStyle::SortedByDate, true}));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Export");
    EXPECT_EQ(readAll(file), "old");
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);

    // A folder that does not exist.
    EXPECT_FALSE(WriteWorkbookFile(path("missing/book.xlsx"),
                                   {QDate(2003, 7, 1), QDate(2003, 7, 31), CashbookSheetStyle::SortedByDate, false}));
    EXPECT_EQ(prompt.messages.size(), 2);

    // Cancelled save dialog: nothing asked further, nothing written.
    prompt.texts = {QVariant()};
    EXPECT_EQ(ExportCashbookXL("Cashbook", {QDate(2003, 7, 1), QDate(2003, 7, 31)}), "");
    EXPECT_EQ(prompt.messages.size(), 2);

    // A name typed without an extension becomes a .xlsx workbook.
    prompt.texts = {path("plain")};
    EXPECT_EQ(ExportCashbookXL("Cashbook", {QDate(2003, 7, 1), QDate(2003, 7, 31)}), path("plain.xlsx"));
    EXPECT_TRUE(QFile::exists(path("plain.xlsx")));
}

TEST(SheetWriterTest, AddressesAndColours)
{
    // Rows and columns count from 1; column 27 is AA and column 702 is ZZ; the flag makes the
    // address absolute.
    EXPECT_EQ(SheetWriter::CellAddress(6, 5, true), "$E$6");
    EXPECT_EQ(SheetWriter::CellAddress(1, 27), "AA1");
    EXPECT_EQ(SheetWriter::CellAddress(3, 702), "ZZ3");
    // VbRgb then FromVbColour gives back the colour as 0xRRGGBB for each channel order tested.
    EXPECT_EQ(SheetWriter::FromVbColour(SheetWriter::VbRgb(255, 0, 0)), 0xFF0000u);
    EXPECT_EQ(SheetWriter::FromVbColour(SheetWriter::VbRgb(0, 0, 192)), 0x0000C0u);
    EXPECT_EQ(SheetWriter::FromVbColour(SheetWriter::VbRgb(0x12, 0x34, 0x56)), 0x123456u);
}

} // namespace

// A sheet longer than the writer's last row is refused before anything is written, with the
// writer's own failure for the first cell past it; a sheet that just fits is written whole.
TEST_F(CashbookWorkbookExportTest, ASheetTooLongIsRefusedBeforeItsFirstRow)
{
    // Lowers the writer's row limit so a sheet can overflow with a handful of rows.
    struct ShortSheets : RecordingSheetWriter {
        int limit = 0;
        int maxRows() const override { return limit; }
    };
    // July: three top-level rows, one of them with two split lines and the empty row after them:
    // rows 6 to 11, the totals line at 14.
    add({1, "2003-07-03", true, 12.5, "1001", "One"});
    add({2, "2003-07-04", true, 30, "1001", "Parent"});
    add({3, "2003-07-04", true, 20, "1001", "Split a", QVariant(), QVariant(), 2});
    add({4, "2003-07-04", true, 10, "1001", "Split b", QVariant(), QVariant(), 2});
    add({5, "2003-07-05", false, 7, "1001", "Three"});
    // June: one row, a short sheet.
    add({6, "2003-06-05", false, 7, "1001", "June"});

    // Grouped by account, July takes its label at 6, its rows from 8 to 13, its total at 15 and the
    // totals line at 18.
    struct Case {
        CashbookSheetStyle style;
        int limit;
        bool refused;
    };
    // Each style is tried one row short of its totals line and exactly at it.
    for (const Case& c : {Case{CashbookSheetStyle::SortedByDate, 13, true}, Case{CashbookSheetStyle::SortedByDate, 14, false},
                          Case{CashbookSheetStyle::GroupedByAccount, 17, true},
                          Case{CashbookSheetStyle::GroupedByAccount, 18, false}}) {
        ShortSheets sheets;
        sheets.limit = c.limit;
        try {
            // The months are written latest first: July, the long one, comes first.
            WriteCashbookWorkbook(sheets, {QDate(2003, 6, 1), QDate(2003, 7, 31), c.style, true});
            EXPECT_FALSE(c.refused) << c.limit;
            // A sheet that just fits ends on its totals line, exactly at the limit.
            EXPECT_EQ(sheets.sheet("July 2003")->lastRow(), c.limit);
            EXPECT_EQ(sheets.sheetNames(), QStringList({"July 2003", "June 2003"}));
        } catch (const SheetError& e) {
            EXPECT_TRUE(c.refused) << c.limit;
            // The refusal names the first row past the limit in column A, as the writer's own
            // out-of-range error does.
            EXPECT_EQ(e.description(), CellOutOfRange(c.limit + 1, 1).description());
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Cell A%1: ").arg(c.limit + 1)));
            // July is checked and refused before any sheet, including the short June, is added.
            EXPECT_TRUE(sheets.sheets.isEmpty()) << "a sheet was started";
        }
    }
}

// A workbook written top to bottom takes its rows in order and refuses to go back up.
TEST_F(CashbookWorkbookExportTest, AWorkbookWrittenTopToBottomRefusesAnEarlierRow)
{
    // In top-to-bottom mode rows must come in ascending order within a sheet.
    XlsxSheetWriter book(path("order.xlsx"), SheetRows::TopToBottom);
    book.AddSheet("One");
    book.WriteText(1, 1, "a", CellStyle());
    book.SetRow(1, 20, CellStyle());
    book.WriteNumber(3, 2, 1.5, CellStyle());
    // Another column of the current row is still accepted after a later column.
    book.WriteNumber(3, 1, 2.5, CellStyle()); // the same row, another column
    book.SetColumnWidth(1, 12);               // widths apply to the whole sheet
    // Row 2 comes after row 3 was written, so it throws SheetError.
    EXPECT_THROW(book.WriteText(2, 1, "late", CellStyle()), SheetError);
    book.AddSheet("Two"); // a new sheet starts at its top again
    book.WriteText(1, 1, "b", CellStyle());
    book.Close();
    EXPECT_TRUE(QFile::exists(path("order.xlsx")));
}

// The workbook is open to the users the CSV export's file is open to: those the umask leaves it to.
TEST_F(CashbookWorkbookExportTest, TheWorkbookTakesTheRightsOfTheCsvExport)
{
    // Keeps only the permission bits of the file's mode.
    const auto modeOf = [](const QString& file) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        return unsigned(st.st_mode & 0777);
    };
    // For umask 022 both files should be 0666 & ~022 = 0644.
    for (const mode_t mask : {mode_t(077), mode_t(027), mode_t(022)}) {
        SCOPED_TRACE(mask);
        QFile::remove(path("rights.csv"));
        QFile::remove(path("rights.xlsx"));
        const mode_t old = ::umask(mask);
        const bool csv = TempFiles::WriteFile(path("rights.csv"), "a\r\n");
        {
            // The inner scope ends the workbook writer before its file's mode is read.
            XlsxSheetWriter workbook(path("rights.xlsx"));
            workbook.AddSheet("One");
            workbook.WriteText(1, 1, "a", CellStyle());
            workbook.Close();
        }
        ::umask(old);
        ASSERT_TRUE(csv);
        EXPECT_EQ(modeOf(path("rights.csv")), 0666u & ~unsigned(mask));
        EXPECT_EQ(modeOf(path("rights.xlsx")), modeOf(path("rights.csv")));
    }
}
