/*
 * Tests the cheque window against a test data file whose clock always reads 14/05/2026 10:15. It
 * covers opening the window from the cashbook command, printing and storing a cheque, filing it
 * into a batch, reformatting the amount, cancelling, the cheque and batch reports, and the payee
 * look-up. The fixture's helpers open a window into the guarded pointer `cheque`, read back what
 * BCheques holds for a number, and insert batch rows straight into the data file. A further helper
 * renders a report model to a PDF with a picture of its first page. Tests drive the window by its
 * buttons and menu actions and read the results from `prompt`, `services.reports` and the data
 * file.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "PdfTools.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/ChequeReports.h"
#include "cashbook/ChequeStore.h"
#include "cashbook/screens/frmCheque.h"
#include "cashbook/screens/frmTransactions.h"
#include "controls/widgets/DataFlexGrid.h"
#include "invoices/screens/frmClients.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/ReportRenderer.h"
#include "platform/Vb.h"
#include "platform/widgets/ReportPainter.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

namespace {
// The fixed "now" of every test: the window's Date field shows this day (14/05/2026), not the date
// of the payment it was opened from.
const QDateTime kChequeScreenNow(QDate(2026, 5, 14), QTime(10, 15));
}

class ChequeScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The clock is replaced before any window opens, so dates the screen fills in are the same
        // on every run.
        services.clock = [] { return kChequeScreenNow; };
        // The cheque window is looked up through this registry by the cashbook command test, and
        // the look-up test registers frmClients in it.
        services.windows = &windows;
    }
    void TearDown() override
    {
        // The guarded pointer is null once the window has deleted itself on close, so only a
        // window still open is deleted here.
        if (cheque) delete cheque.data();
        // `other` stays null unless a test called activateOther; deleting null does nothing.
        delete other;
        // Passing an empty exception list unloads the windows the registry opened, such as the
        // client form, before the data file goes.
        windows.unloadAllExcept({});
        DataFileFixture::TearDown();
    }
    // Uses the same fixed date and $80.00 amount that `open` passes to the window, so the body
    // agrees with the fields.
    QString body(const QString& number, const QString& payee)
    {
        return ChequeStore::ShortBody(number, payee, "14/05/2026", "$80.00");
    }
    void open(qint64 number, const QString& payee)
    {
        // The stored cheque for this number, if there is one, overrides the payee given here; the
        // print test relies on this.
        cheque = frmCheque::OpenCheque(number, payee, "$80.00", body(QString::number(number), payee));
        ASSERT_TRUE(cheque);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cheque.data(), kPatienceMs));
    }
    QVariantList stored(qint64 number)
    {
        // Returns {Batch, Payee}, or an empty list when no cheque has that number; a Batch of "0"
        // marks a cheque printed at once rather than filed.
        QSqlQuery q = Db::exec(db(), "SELECT Batch, Payee FROM BCheques WHERE Number = ?", {number});
        if (!q.next()) return {};
        return {q.value(0), q.value(1)};
    }
    void batch(qint64 number, const QString& name, const QString& date, bool printed = false)
    {
        Db::exec(db(), "INSERT INTO BChequeBatches (Number, Name, Date, Printed) VALUES (?, ?, ?, ?)",
                 {number, name, date, printed ? 1 : 0});
    }
    // Renders the named report with the business name token, prints it dated 14/05/2026 and
    // expects at least one page.
    QString pdfOf(const QString& name, const ReportModel& model)
    {
        const QString dir = QDir(testOutputDir()).filePath("reports");
        QDir().mkpath(dir);
        const QString pdf = QDir(dir).filePath(name + ".pdf");
        // The old PDF is removed first, so a print that fails cannot leave last run's file for the
        // text checks to pass on.
        QFile::remove(pdf);
        ReportRenderer::Options o;
        o.tokens = {{"BusinessName", "Harbour Street Bakery"}};
        EXPECT_GE(ReportPainter(ReportRenderer::Render(name, model, o), QDate(2026, 5, 14)).PrintToPdf(pdf), 1);
        // Saves the first page as a picture beside the PDF.
        PdfTools::firstPagePng(pdf, QDir(dir).filePath(name + "-page1"));
        return pdf;
    }

    WindowRegistry windows;
    QPointer<frmCheque> cheque;
    // The window activateOther creates to take activation from the screen under test; it is owned
    // and deleted by the fixture.
    QWidget* other = nullptr;
};

TEST_F(ChequeScreenTest, TheCashbookCommandOpensTheChequeOfACurrentChequePayment)
{
    Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    // A cheque payment numbered 100; its Details become the cheque's payee and its PaymentNumber
    // the cheque number.
    CashbookRecord::Insert(db(), {{"Number", 1}, {"Date", QDate(2026, 5, 3)}, {"Payment", true}, {"PaymentType", "CHEQUE"},
                                  {"PaymentNumber", "100"}, {"Details", "O'Brien & Co"}, {"Account", "4001"},
                                  {"Amount", 80.0}, {"AmountMultiplier", -1}});
    // A receipt, so the receipts side has a current row when the command is tried there.
    CashbookRecord::Insert(db(), {{"Number", 2}, {"Date", QDate(2026, 5, 4)}, {"Payment", false}, {"Details", "Takings"},
                                  {"Account", "3001"}, {"Amount", 50.0}, {"AmountMultiplier", 1}});
    frmTransactions form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kPatienceMs));
    ASSERT_TRUE(form.cmdCheque->isEnabled());
    EXPECT_EQ(UserInput::shownText(form.cmdCheque->text()), " Cheque");
    // The command acts on the grid's current record, and the payments side lists only the cheque
    // payment.
    form.DeepestGrid()->core().Recordset()->MoveFirst();
    form.cmdCheque->click();
    // Looks first in the registry, then falls back to any visible top-level cheque window.
    cheque = windows.find<frmCheque>("frmCheque");
    if (!cheque)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<frmCheque*>(w); c && c->isVisible()) cheque = c;
    ASSERT_TRUE(cheque);
    EXPECT_EQ(cheque->Number->text(), "100");
    EXPECT_EQ(cheque->Payee->text(), "O'Brien & Co");
    // The amount comes out in currency format, which is why 80 is compared through the same
    // formatter.
    EXPECT_EQ(cheque->Amount->text(), vb::FormatNumber(80, "Currency"));
    EXPECT_EQ(cheque->Date->text(), "14/05/2026");
    EXPECT_TRUE(cheque->Body->toPlainText().contains("Cheque number 100"));
    // The body is HTML, so the payee's "&" is stored escaped as "&amp;".
    EXPECT_TRUE(cheque->Body->toPlainText().contains("O'Brien &amp; Co"));
    EXPECT_TRUE(prompt.messages.isEmpty());
    cheque->cmdCancel->click();
    EXPECT_TRUE(closes(cheque.data()));

    // On the receipts side the command only says why not.
    form.optReceipts->setChecked(true);
    form.DeepestGrid()->core().Recordset()->MoveFirst();
    form.cmdCheque->click();
    // Exactly one message, and no cheque window.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Function unavailable");
}

TEST_F(ChequeScreenTest, PrintNowStoresTheChequeAndPrintsItAndAUsedNumberAsksFirst)
{
    open(100, "O'Brien");
    // The window keeps a fixed size and field layout.
    EXPECT_EQ(cheque->size(), QSize(682, 172));
    EXPECT_EQ(cheque->Payee->geometry(), QRect(260, 93, 401, 25));
    EXPECT_TRUE(cheque->grab().save(testOutputDir() + "/frmCheque.png"));
    cheque->cmdPrint->click();
    // A successful print stores the cheque and the window deletes itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cheque.isNull(); }, kPatienceMs));
    // "0" in Batch: printed now, not filed into a batch.
    EXPECT_EQ(stored(100), QVariantList({"0", "O'Brien"}));
    ASSERT_EQ(services.reports.reports.size(), 1);
    EXPECT_EQ(services.reports.reports[0]->name(), "Cheque");
    EXPECT_EQ(services.reports.reports[0]->parameter("Number").toString(), "100");

    // The stored cheque wins over what the caller gives; No to the overwrite prints nothing.
    open(100, "Someone else");
    EXPECT_EQ(cheque->Payee->text(), "O'Brien");
    cheque->Payee->setText("Changed");
    // The overwrite question is answered No; the window stays, the stored row keeps "O'Brien" and
    // no second report is printed.
    prompt.answers = {MsgBox::No};
    cheque->cmdPrint->click();
    EXPECT_TRUE(cheque && cheque->isVisible());
    EXPECT_EQ(prompt.messages.last().title, "Overwrite");
    EXPECT_EQ(stored(100), QVariantList({"0", "O'Brien"}));
    EXPECT_EQ(services.reports.reports.size(), 1);

    // A number that is not whole is refused and the window stays.
    cheque->Number->setText("10x");
    cheque->cmdPrint->click();
    EXPECT_TRUE(cheque && cheque->isVisible());
    EXPECT_EQ(prompt.messages.last().text, "The cheque number must be a whole number above 0.");
}

TEST_F(ChequeScreenTest, TheBatchPopupListsTheOpenBatchesAndANewBatchTakesTheCheque)
{
    open(200, "Rates office");
    cheque->FillBatchMenu();
    // With no open batches the menu holds one disabled placeholder entry.
    EXPECT_EQ(cheque->mnuBatch[0]->text(), "(no open batches)");
    EXPECT_FALSE(cheque->mnuBatch[0]->isEnabled());

    batch(5, "Batch 5", "2003-12-01");
    batch(6, "Batch 6", "2003-12-20");
    // A batch date with a time still shows as the day only.
    batch(7, "Batch 7", "2003-12-25 09:30:00");
    // A printed batch is not offered.
    batch(8, "Batch 8", "2003-12-31", true);
    cheque->FillBatchMenu();
    QStringList shown;
    for (QAction* a : cheque->mnuBatch)
        if (a->isVisible()) shown << a->text();
    // Newest first, and the newest is marked "Latest".
    EXPECT_EQ(shown, QStringList({"Batch 7 (25/12/2003, Latest)", "Batch 6 (20/12/2003)", "Batch 5 (01/12/2003)"}));

    // A cancelled name inserts nothing and the window stays.
    prompt.texts = {QVariant()};
    cheque->mnuBatchNew->trigger();
    EXPECT_TRUE(cheque && cheque->isVisible());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BChequeBatches").toInt(), 4);
    // "Batch 1" is the name the prompt offered.
    EXPECT_EQ(prompt.questions.last().extra, "Batch 1");

    // Choosing a listed batch stores the cheque there and closes the window.
    cheque->mnuBatch[1]->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cheque.isNull(); }, kPatienceMs));
    EXPECT_EQ(stored(200), QVariantList({"6", "Rates office"}));

    open(201, "Water board");
    prompt.texts = {QStringLiteral("Batch 2")};
    cheque->mnuBatchNew->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cheque.isNull(); }, kPatienceMs));
    // The new batch got number 2, and the cheque was stored in it.
    EXPECT_EQ(stored(201), QVariantList({"2", "Water board"}));
    EXPECT_EQ(Db::scalar(db(), "SELECT Name FROM BChequeBatches WHERE Number = 2").toString(), "Batch 2");
}

TEST_F(ChequeScreenTest, TheAmountIsReformattedAndEscapeOrAnotherWindowCancels)
{
    open(300, "Cleaner");
    showActive(cheque.data());
    cheque->Amount->setFocus();
    // The amount is emptied, then focus leaves the field.
    cheque->Amount->setText("");
    cheque->Payee->setFocus();
    // On leaving, an empty amount is rewritten as zero in currency format.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cheque->Amount->text() == vb::FormatNumber(0, "Currency"); }, kPatienceMs))
        << cheque->Amount->text().toStdString();
    QTest::keyClick(cheque->Payee, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cheque.isNull(); }, kPatienceMs));

    open(301, "Cleaner");
    showActive(cheque.data());
    // Activating another window cancels the cheque window as Escape does.
    activateOther(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cheque.isNull(); }, kPatienceMs));
    // Neither cancelled cheque was stored.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BCheques").toInt(), 0);
}

TEST_F(ChequeScreenTest, TheChequeAndBatchReportsPrintTheirFigures)
{
    batch(4, "May run", "2026-05-01 09:00:00");
    // The largest amount the form holds, with angle brackets in the payee, filed in batch 4.
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"501", "02/05/2026", "Northside <Flour> Mills", "$999,999.99",
                                             ChequeStore::ShortBody("501", "Northside <Flour> Mills", "02/05/2026", "999999.99")},
                                      4),
              ChequeStore::Outcome::Saved);
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"502", "01/05/2026", "O'Brien", "$12.50", ""}, 4), ChequeStore::Outcome::Saved);
    // Sets the batch's printed date to 09/05/2026, which the batch report prints.
    ChequeStore::MarkPrinted(db(), 4, QDateTime(QDate(2026, 5, 9), QTime(8, 0)));

    ReportParameters p;
    p.set("Number", "501");
    const QString pdf = pdfOf("Cheque", ChequeReports::Cheque(p, db()));
    const QString text = PdfTools::text(pdf).simplified();
    EXPECT_TRUE(text.contains("Northside <Flour> Mills")) << text.toStdString();
    EXPECT_TRUE(text.contains("Cheque number 501")) << text.toStdString();
    // The amount is printed in words as well as figures.
    EXPECT_TRUE(text.contains("Nine hundred and ninety-nine thousand")) << text.toStdString();
    // The largest amount fits its box on the cheque form.
    const QRectF amount = PdfTools::wordBox(pdf, "$999,999.99");
    ASSERT_FALSE(amount.isNull()) << text.toStdString();
    // The amount's word box must lie within the box at x 434, 80 wide, allowing one unit either
    // side.
    EXPECT_GE(amount.left(), 434 - 1);
    EXPECT_LE(amount.right(), 434 + 80 + 1);

    p.set("Number", "4");
    const QString list = PdfTools::text(pdfOf("ChequeBatch", ChequeReports::ChequeBatch(p, db()))).simplified();
    EXPECT_TRUE(list.contains("created 01/05/2026, printed 09/05/2026")) << list.toStdString();
    // 502, dated a day earlier, is listed before 501.
    const qsizetype first = list.indexOf("502"), second = list.indexOf("501");
    EXPECT_TRUE(first >= 0 && second > first) << list.toStdString();
    EXPECT_TRUE(list.contains("O'Brien")) << list.toStdString();
    EXPECT_TRUE(list.contains("$999,999.99")) << list.toStdString();
}

TEST_F(ChequeScreenTest, ThePayeeLookUpFillsThePayeeAndTheClientBody)
{
    // The look-up opens the client form through the registry, so it must be registered first.
    windows.registerScreen("frmClients", [] { return new frmClients; });
    Db::exec(db(), "INSERT INTO BClients (Number, Name, Address, Suburb, State, Postcode, Phone) "
                   "VALUES ('OBR', 'O''Brien Hardware', '1 Main St', 'Hobart', 'TAS', '7000', '03 6200 0000')");
    // "brien" is only part of a client name; the look-up fills in the whole one.
    open(400, "brien");
    const QString before = cheque->Body->toPlainText();
    // A double-click on the payee starts the look-up and hides the cheque window.
    QTest::mouseDClick(cheque->Payee, Qt::LeftButton);
    ASSERT_TRUE(cheque->Client);
    EXPECT_TRUE(cheque->InLookup());
    EXPECT_FALSE(cheque->isVisible());
    // Closes the client form by the same slot its own close uses, which returns its choice to the
    // cheque window.
    QMetaObject::invokeMethod(cheque->Client, "CloseClientForm");
    // Waits until the cheque window shows again, or is gone, so a lost window fails the next
    // assert rather than hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cheque || cheque->isVisible(); }, kPatienceMs));
    ASSERT_TRUE(cheque);
    EXPECT_FALSE(cheque->InLookup());
    EXPECT_TRUE(cheque->isVisible());
    EXPECT_EQ(cheque->Payee->text(), "O'Brien Hardware");
    EXPECT_NE(cheque->Body->toPlainText(), before);
    // The body now holds the client's address lines, joined by <br>.
    EXPECT_TRUE(cheque->Body->toPlainText().contains("O'Brien Hardware<br>1 Main St<br>Hobart TAS 7000"));
    EXPECT_TRUE(cheque->Body->toPlainText().contains("Cheque number 400"));
}
