/*
 * Tests the cashbook report from the data file through the preview window to the PDF file. SetUp
 * registers a CashbookReport builder under "Cashbook", stores the business name and colour
 * printing, creates the 2024–25 period and puts an opening balance of 5000 on account 5001. Each
 * test then inserts transactions with addRow and opens the report with show, which passes the
 * parameters to the engine's document and returns the last report window. The tests inspect that
 * window's preview, painter and saved PDF, whose text PdfTools reads back page by page where the
 * layout matters. TearDown deletes the window before the fixture's own teardown.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "PdfTools.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "accounts/PeriodService.h"
#include "menu/CashbookReport.h"
#include "platform/Db.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/frmReport.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {


// The cashbook report from the data file to the preview and the PDF file, through the builder
// the menu registers, the renderer and the page painter.
class CashbookReportTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // show opens the report under this name through QtReportEngine::OpenReport, so this
        // builder produces every report in these tests.
        services.reportBuilders.add("Cashbook", std::make_shared<CashbookReport>());
        env().SaveSetting("BusinessName", "Harbour Street Bakery");
        env().SaveLocalSetting("PrintColour", "1");
        PeriodService::CreatePeriod(db(), QDate(2024, 7, 1), QDate(2025, 6, 30));
        // This is the opening balance the first test expects as "$5,000.00", and the base of its
        // closing balance.
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = 5000 WHERE Account = '5001'");
    }
    void TearDown() override
    {
        // The report window is held by no test variable, so it is deleted here after each test.
        if (frmReport* w = QtReportEngine::instance().lastReportWindow())
            delete w;
        DataFileFixture::TearDown();
    }

    // A payment is stored with AmountMultiplier -1 and Payment 1, and a receipt with 1 and 0.
    // parent is the Number of a split row's parent, and 0 marks a top-level row. split sets
    // HasChildren, so addRow(4, ..., 3) makes row 4 a child of row 3.
    void addRow(int number, const QString& date, const QString& details, const QString& account, double amount,
                bool payment, int parent = 0, bool split = false)
    {
        Db::exec(db(),
                 "INSERT INTO BTransactions ([Number], ParentNumber, [Date], Details, Account, Amount, "
                 "AmountMultiplier, Payment, HasChildren) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {number, parent, date, details, account, amount, payment ? -1 : 1, payment ? 1 : 0, split ? 1 : 0});
    }

    // Dates are given as dd/MM/yyyy, and an empty Account leaves the report unfiltered by account.
    // Detail defaults to 0, while the first test passes 1 and expects the split children printed.
    // The returned window can be null, so every caller asserts on it first.
    frmReport* show(const QString& start, const QString& end, int detail = 0)
    {
        auto doc = QtReportEngine::instance().OpenReport("Cashbook");
        doc->SetParameter("StartDate", start);
        doc->SetParameter("EndDate", end);
        doc->SetParameter("Account", QString());
        doc->SetParameter("Detail", detail);
        doc->ShowDocument();
        return QtReportEngine::instance().lastReportWindow();
    }

    // A cashbook of that many receipts on several pages, each row whole on one page, once.
    void printsEveryRowOnce(int rows);
};

TEST_F(CashbookReportTest, PreviewAndPdfShowTheRowsOfThePeriod)
{
    addRow(1, "2024-07-02", "Northside Flour Mills", "3000.1", 412.50, true);
    // The markup in the details must print literally, which is why "<b>Rialto</b>" is expected
    // verbatim in the PDF text.
    addRow(2, "2024-07-15", "<b>Rialto</b>", "1001", 1980.00, false);
    // This split parent's 230.15 equals its children's 200.00 + 30.15.
    addRow(3, "2024-08-01", "City Power & Gas", "4007", 230.15, true, 0, true);
    addRow(4, "2024-08-01", "Power usage", "4007", 200.00, true, 3);
    addRow(5, "2024-08-01", "Gas usage", "4007", 30.15, true, 3);
    // This row lies one day before the period and the next lies one day after it. Both must be
    // left out (checked below).
    addRow(6, "2024-06-30", "Before the period", "4007", 11.11, true);
    addRow(7, "2024-10-01", "After the period", "4007", 22.22, true);

    // The period is one quarter at detail 1, and seven rows fit on a single page.
    frmReport* window = show("01/07/2024", "30/09/2024", 1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Cashbook Report");
    EXPECT_EQ(window->preview()->pageCount(), 1);
    window->resize(900, 700);
    window->preview()->fitToWidth();
    // The screenshot is only saved for inspection, and nothing asserts on it.
    window->grab().save(QDir(reportOutputDir()).filePath("cashbook_preview.png"));

    const QString pdf = QDir(reportOutputDir()).filePath("cashbook.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    const QString text = PdfTools::text(pdf);
    // The closing balance $6,337.35 is 5000 + 1980 − 412.50 − 230.15, so the children of row 3 are
    // not counted again.
    for (const char* expected : {"Cashbook Report", "Harbour Street Bakery", "01/07/2024", "30/09/2024", "Opening balance",
                                 "$5,000.00", "Northside Flour Mills", "$412.50", "<b>Rialto</b>", "$1,980.00",
                                 "City Power & Gas", "Power usage", "$6,337.35", "page 1 of 1"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Before the period"));
    EXPECT_FALSE(text.contains("After the period"));
    PdfTools::firstPagePng(pdf, QDir(reportOutputDir()).filePath("cashbook-page1"));

    // A file that cannot be written is reported as such.
    EXPECT_FALSE(window->SaveAsPdf("/nonexistent-folder/x.pdf"));
}

TEST_F(CashbookReportTest, AnEmptyPeriodShowsTheNoDataPage)
{
    // January 2023 falls before the only period SetUp creates and holds no rows.
    frmReport* window = show("01/01/2023", "31/01/2023");
    ASSERT_NE(window, nullptr);
    // The painter's report model marks the empty case with its noData flag.
    EXPECT_TRUE(window->painter().report().noData);
    EXPECT_EQ(window->windowTitle(), "Cashbook Report");
    const QString pdf = QDir(reportOutputDir()).filePath("nodata.pdf");
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    EXPECT_TRUE(PdfTools::text(pdf).contains("Report Contains No Data"));
    PdfTools::firstPagePng(pdf, QDir(reportOutputDir()).filePath("nodata-page1"));

    // The commands have their keys, and Esc closes the window.
    auto keys = [window](const char* name) { return window->findChild<QAction*>(name)->shortcuts(); };
    EXPECT_TRUE(keys("cmdPrint").contains(QKeySequence("Alt+P")));
    EXPECT_TRUE(keys("cmdSavePdf").contains(QKeySequence("Alt+D")));
    EXPECT_TRUE(keys("cmdClose").contains(QKeySequence("Alt+C")));
    // A tool bar underlines no letter: each command's tip shows its Alt key.
    for (QAction* a : window->findChildren<QAction*>()) {
        for (const QKeySequence& k : a->shortcuts()) {
            // Only Alt chords are checked, judged by the first key of the sequence. Other
            // shortcuts are skipped.
            if (!(k[0].keyboardModifiers() & Qt::AltModifier)) continue;
            EXPECT_TRUE(a->toolTip().contains(k.toString(QKeySequence::NativeText)))
                << a->objectName().toStdString() << ": " << a->toolTip().toStdString();
        }
    }
    window->activateWindow();
    // The key clicks below go to the active window, so the test waits until it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kPatienceMs));

    // Save as PDF asks for the file from the user's Documents folder (cancelled here).
    UserInput::keyClick(window, Qt::Key_D, Qt::AltModifier);
    // The save dialog is recorded in prompt.questions: extra holds the proposed file name and
    // folder the starting folder.
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].extra, "Cashbook.pdf");
    EXPECT_EQ(prompt.questions[0].folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    // Esc hides the window, and TearDown still deletes it.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// The test calls for at least three pages, so the row height and page layout decide the page
// breaks.
TEST_F(CashbookReportTest, ALongCashbookPrintsOnSeveralPagesWithoutSplittingARow) { printsEveryRowOnce(150); }

// Longer still, the list is read from the data file as its pages are laid out: the same pages.
TEST_F(CashbookReportTest, ACashbookTooLongToHoldPrintsEveryRowOnce) { printsEveryRowOnce(Report::LongList + 50); }

// Row i is dated 1 July 2024 plus i days, on account 1001, with a receipt of 10 + i. Row 7, for
// example, prints 08/07/2024, "Row 007 of the test" and $17.00. The three-digit zero padding is
// what the row pattern below matches.
void CashbookReportTest::printsEveryRowOnce(int rows)
{
    for (int i = 1; i <= rows; ++i)
        addRow(i, QDate(2024, 7, 1).addDays(i).toString("yyyy-MM-dd"), QString("Row %1 of the test").arg(i, 3, 10, QChar('0')),
               "1001", 10 + i, false);
    // A row a day: a list longer than the year runs on into the next.
    frmReport* window = show("01/07/2024", rows < 365 ? "30/06/2025" : "31/12/2025");
    ASSERT_NE(window, nullptr);
    // A stream is set only when the list is longer than Report::LongList.
    EXPECT_EQ(bool(window->painter().report().apart.stream), rows > Report::LongList);
    const QString pdf = QDir(reportOutputDir()).filePath(rows > Report::LongList ? "cashbook-streamed.pdf" : "cashbook-long.pdf");
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    const int pages = PdfTools::pages(pdf);
    ASSERT_GE(pages, 3);
    // The painter's own page count must match the pages in the PDF.
    EXPECT_EQ(window->painter().pageCount(), pages);

    // Index 0 is unused. A 0 entry means the row has not been seen on any page yet.
    QList<int> pageOfRow(rows + 1, 0);
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfTools::text(pdf, page);
        EXPECT_TRUE(text.contains(QString("page %1 of %2").arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains("printed ")) << page;
        // The heading row stands on every page.
        static const QRegularExpression heading("Date\\s+Account\\s+Details\\s+Payments\\s+Receipts\\s+Balance");
        EXPECT_TRUE(text.contains(heading)) << page;
        for (const QString& line : text.split('\n')) {
            static const QRegularExpression row("Row (\\d{3}) of the test");
            const auto m = row.match(line);
            if (!m.hasMatch())
                continue;
            const int i = m.captured(1).toInt();
            // A row found on a second page, or twice on one page, fails here.
            EXPECT_EQ(pageOfRow[i], 0) << "row " << i << " printed twice";
            pageOfRow[i] = page;
            // The whole row on one line of one page: its date, its account and its receipt.
            EXPECT_TRUE(line.contains(QDate(2024, 7, 1).addDays(i).toString("dd/MM/yyyy"))) << line.toStdString();
            EXPECT_TRUE(line.contains("1001 Sales")) << line.toStdString();
            // Row 42, for example, must show $52.00 on its line.
            EXPECT_TRUE(line.contains(QString("$%1.00").arg(10 + i))) << line.toStdString();
        }
    }
    for (int i = 1; i <= rows; ++i)
        EXPECT_GT(pageOfRow[i], 0) << "row " << i << " missing";
    // Ascending page numbers mean the rows run in order across the pages.
    EXPECT_TRUE(std::is_sorted(pageOfRow.begin() + 1, pageOfRow.end()));
    // The total appears on the last page.
    EXPECT_TRUE(PdfTools::text(pdf, pages).contains("Total"));
}

} // namespace
