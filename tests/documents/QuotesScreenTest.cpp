#include "Patience.h"
#include "ClientBoxLeaves.h"
#include "ClientCodeGone.h"
#include "ClientFormDrops.h"
#include "ClientListKeys.h"
#include "DateBoxLeaves.h"
#include "DataFileFixture.h"
#include "GridClicks.h"
#include "PdfTools.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowPolls.h"

#include "cktButton.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "documents/QuoteCostRules.h"
#include "documents/QuoteLineRules.h"
#include "documents/QuoteStore.h"
#include "documents/screens/RegisterDocuments.h"
#include "documents/screens/frmQuotes.h"
#include "invoices/screens/frmClients.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/screens/RegisterInvoices.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/frmReport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>

namespace QLR = QuoteLineRules;
namespace CR = QuoteCostRules;

// The quotation screen on a data file with two clients, as the menu opens it.
class QuotesScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        RegisterInvoices();
        RegisterDocuments();
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        services.clock = [] { return QDateTime(QDate(2026, 5, 4), QTime(9, 30, 0)); };
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Address, Suburb, State, Postcode) VALUES ('ACME1', "
                       "'Acme & Sons', '1 Long St', 'Parramatta', 'NSW', '2150')");
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('SUPP1', 'Pipe Supplies')");
    }
    void TearDown() override
    {
        polls.endWithTest();
        delete screen.data();
        DataFileFixture::TearDown();
    }
    frmQuotes* open()
    {
        screen = qobject_cast<frmQuotes*>(WindowRegistry::instance().create("frmQuotes"));
        EXPECT_NE(screen.data(), nullptr);
        screen->setProperty("Table", "D");
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen, kPatienceMs));
        if (!screen->isActiveWindow()) QApplication::setActiveWindow(screen);
        return screen;
    }
    qint64 quote(const QString& client = "ACME1")
    {
        const qint64 n = QuoteStore::AddQuote(db(), InvoiceLedger::Ledger::Debtors, QDate(2026, 5, 1));
        Db::exec(db(), "UPDATE DQuotes SET Client = ? WHERE [Number] = ?", {client, n});
        return n;
    }
    qint64 storedLine(qint64 q, const QString& category, const QString& description, double qty, double price)
    {
        const qint64 n = Counters::Next(env().Connection(), "DQuoteLine");
        Db::exec(db(), "INSERT INTO DQuoteLines (LineNumber, QuoteNumber, Category, Description, Quantity, Price, Tax, "
                       "TaxAmount, Total, Margin) VALUES (?, ?, ?, ?, ?, ?, 0.1, ?, ?, ?)",
                 {n, q, category, description, qty, price, price * 0.1, qty * price * 1.1, qty * price * 1.1});
        QuoteStore::RegisterCategory(db(), InvoiceLedger::Ledger::Debtors, q, category);
        return n;
    }
    void typeCell(DataFlexGrid* g, int col, const QString& text)
    {
        DataFlexGridCore& c = g->core();
        c.setCol(col);
        ASSERT_TRUE(c.BeginCellEdit()) << col;
        c.setText(text);
        c.CommitCell();
    }
    double value(DataFlexGrid* g, int col) { return g->ColumnValue(col).toDouble(); }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) { return Db::scalar(db(), sql, v); }
    void shot(QWidget* w, const QString& file) { ASSERT_TRUE(w->grab().save(testOutputDir() + "/" + file)); }
    QString validation(const QString& lines) { return lines + "\r\n\r\nPress 'Retry' to continue editing the record and enter "
                                                              "valid data for this column, or press 'Cancel' to undo all changes "
                                                              "made to the current record and revert to a stable state."; }
    // The user clicks the cell where the grid draws it, types text over what it holds and presses
    // the key.
    testing::AssertionResult typeOver(DataFlexGrid* g, int row, int col, const QString& text, Qt::Key k = Qt::Key_Return)
    {
        GridClicks::clickCell(g, row, col);
        if (testing::AssertionResult r = UserInput::key(Qt::Key_A, Qt::ControlModifier); !r) return r;
        if (testing::AssertionResult r = text.isEmpty() ? UserInput::key(Qt::Key_Backspace) : UserInput::type(text); !r) return r;
        return UserInput::key(k);
    }
    // A quotation of the client code (of that name) with a line of 1 x 200.00 + GST = 220.00 (its
    // number in line), shown with its cost sheet opened by its button; the user makes the sheet's
    // first line the client's, 1 x 150.00 + GST = 165.00, and leaves it by Show Total (clicked
    // again, the totals hidden): the line's margin is 55.00. The window takes the keys, nothing said.
    void costedLine(const QString& code, const QString& name, qint64* line)
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES (?, ?)", {code, name});
        *line = storedLine(quote(code), "", "Hot water unit", 1, 200);
        delete screen.data();
        frmQuotes* w = open();
        ASSERT_TRUE(UserInput::click(w->toggleCost));
        ASSERT_TRUE(w->dgCost->isVisible());
        ASSERT_TRUE(typeOver(w->dgCost, 0, CR::SupplierNameCol, name, Qt::Key_Tab));
        ASSERT_TRUE(typeOver(w->dgCost, 0, CR::CostCol, "150", Qt::Key_Tab));
        ASSERT_TRUE(UserInput::click(w->toggleTotal));
        costAndMargin(*line, code, 1, 55);
        ASSERT_TRUE(UserInput::click(w->toggleTotal));
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    }
    // The quotation line's one cost line, of supplier code and quantity qty at 165.00 each, as the
    // data file holds it and the sheet shows it; the line's margin, stored, shown on the line and in
    // the totals (shown by Show Total).
    void costAndMargin(qint64 line, const QString& code, int qty, double margin)
    {
        EXPECT_EQ(costLine(line), QStringLiteral("%1|%2|%3").arg(code).arg(qty).arg(qty * 165.0, 0, 'f', 2));
        EXPECT_EQ(shown(screen->dgCost, 0, CR::QtyCol), QString::number(qty));
        EXPECT_EQ(shown(screen->dgCost, 0, CR::TotalCol), dollars(qty * 165.0));
        EXPECT_NEAR(storedMargin(line), margin, 1e-9);
        EXPECT_EQ(shown(screen->dgLines, 0, QLR::MarginCol), dollars(margin));
        EXPECT_EQ(screen->totalMargin->text(), dollars(margin));
    }
    // An amount as the screen shows money: "$495.00", "-$275.00".
    static QString dollars(double v) { return QStringLiteral("%1$%2").arg(v < 0 ? "-" : "").arg(std::abs(v), 0, 'f', 2); }
    // The stored cost line of the quotation line: its supplier, quantity and total.
    QString costLine(qint64 line)
    {
        return scalar("SELECT Supplier || '|' || CAST(Quantity AS INTEGER) || '|' || printf('%.2f', Total) "
                      "FROM DQuoteCostLines WHERE QuoteLineNumber = ?", {line})
            .toString();
    }
    double storedMargin(qint64 line) { return scalar("SELECT Margin FROM DQuoteLines WHERE LineNumber = ?", {line}).toDouble(); }
    QString shown(DataFlexGrid* g, int row, int col) { return g->innerGrid()->model()->index(row, col).data().toString(); }

    QPointer<frmQuotes> screen;
    // The windows a test answers once they are up; the polls end with the test.
    WindowPolls polls;
};

TEST_F(QuotesScreenTest, AnEmptyFileShowsNoQuotationsAndAddNewMakesOne)
{
    frmQuotes* w = open();
    EXPECT_EQ(w->windowTitle(), "Debtor Quotations");
    EXPECT_EQ(w->adoSource->Caption(), " no quotations");
    EXPECT_FALSE(w->TheLot->isVisible());
    EXPECT_TRUE(w->NoQuotes->isVisible());
    EXPECT_FALSE(w->cmdActions->isEnabled());
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_FALSE(w->cmdCategories->isEnabled());

    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 42 WHERE Counter = 'DQuote'");
    w->cmdAddNew->click();
    EXPECT_EQ(w->adoSource->Caption(), " quotation 1 of 1");
    EXPECT_EQ(w->txtNumber->text(), "42");
    EXPECT_EQ(w->txtDate->text(), "04/05/2026");
    EXPECT_EQ(w->txtClient->text(), "[NEW]");
    EXPECT_EQ(w->cboClient->currentText(), "");
    EXPECT_FALSE(w->cmdClientDetails->isEnabled());
    EXPECT_TRUE(w->cmdActions->isEnabled());
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    EXPECT_TRUE(w->cboClient->view()->isVisible()); // the client list is open
    EXPECT_EQ(w->cboClient->count(), 2);
    w->cboClient->hidePopup();
    EXPECT_EQ(scalar("SELECT Client FROM DQuotes WHERE [Number] = 42").toString(), "[NEW]");
}

TEST_F(QuotesScreenTest, LinesTakeTheirDefaultsTheArithmeticAndOneCategoryRow)
{
    const qint64 q = quote();
    frmQuotes* w = open();
    EXPECT_EQ(w->cboClient->currentText(), "Acme & Sons");
    EXPECT_TRUE(w->cmdClientDetails->isEnabled());

    w->cmdAddLine->click();
    DataFlexGrid* g = w->dgLines;
    EXPECT_DOUBLE_EQ(value(g, QLR::QtyCol), 1);
    EXPECT_DOUBLE_EQ(value(g, QLR::PriceCol), 0);
    EXPECT_DOUBLE_EQ(value(g, QLR::RateCol), 0.1);
    EXPECT_DOUBLE_EQ(value(g, QLR::TotalCol), 0);
    EXPECT_DOUBLE_EQ(value(g, QLR::MarginCol), 0);

    // No description: refused with Retry and Cancel; the line keeps the number it was given.
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(g->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, validation("Description cannot be empty.\r\n"));
    EXPECT_EQ(prompt.messages[0].title, "Validation");

    typeCell(g, QLR::CategoryCol, "Labour");
    typeCell(g, QLR::DescriptionCol, "Fitting");
    typeCell(g, QLR::QtyCol, "3");
    typeCell(g, QLR::PriceCol, "100");
    EXPECT_NEAR(value(g, QLR::TotalCol), 330, 1e-9);
    EXPECT_NEAR(value(g, QLR::TaxAmountCol), 10, 1e-9);
    ASSERT_TRUE(g->Commit());
    EXPECT_EQ(scalar("SELECT Category FROM DQuoteLines WHERE Description = 'Fitting'").toString(), "Labour");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCategories WHERE QuoteNumber = ?", {q}).toInt(), 1);
    const qint64 line = scalar("SELECT LineNumber FROM DQuoteLines WHERE Description = 'Fitting'").toLongLong();
    EXPECT_GT(line, 0);

    // With cost lines of 200.00 the margin follows a change of the numbered line.
    Db::exec(db(), "INSERT INTO DQuoteCostLines (CostLineNumber, QuoteLineNumber, QuoteNumber, Supplier, Description, "
                   "Total) VALUES (90, ?, ?, 'SUPP1', 'Pipes', 200)",
             {line, q});
    typeCell(g, QLR::PriceCol, "90");
    EXPECT_NEAR(value(g, QLR::MarginCol), 97, 1e-9);
    typeCell(g, QLR::PriceCol, "100");
    EXPECT_NEAR(value(g, QLR::MarginCol), 130, 1e-9);
    // A typed total works the price back.
    typeCell(g, QLR::PriceCol, "90");
    typeCell(g, QLR::TotalCol, "330");
    EXPECT_NEAR(value(g, QLR::PriceCol), 100, 1e-9);
    EXPECT_NEAR(value(g, QLR::TaxAmountCol), 10, 1e-9);
    EXPECT_NEAR(value(g, QLR::MarginCol), 130, 1e-9);
    // A total with quantity 0 is refused and the price stays.
    typeCell(g, QLR::QtyCol, "0");
    prompt.messages.clear();
    typeCell(g, QLR::TotalCol, "500");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, InvoiceLineRules::TotalRefusedText);
    EXPECT_NEAR(value(g, QLR::PriceCol), 100, 1e-9);
    typeCell(g, QLR::QtyCol, "3");
    ASSERT_TRUE(g->Commit());

    w->cmdAddLine->click();
    typeCell(g, QLR::CategoryCol, "labour");
    typeCell(g, QLR::DescriptionCol, "Testing");
    typeCell(g, QLR::PriceCol, "50");
    ASSERT_TRUE(g->Commit());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCategories WHERE QuoteNumber = ?", {q}).toInt(), 1);

    w->toggleTotal->click();
    EXPECT_EQ(w->totalPrice->text(), "$385.00");
    EXPECT_EQ(w->totalMargin->text(), "$185.00");
    EXPECT_EQ(w->totalPcMargin->text(), "48.05%");

    // A line typed and saved without its cost sheet ever opened: once saved, its margin is its
    // whole total (8 x $85 at 10 %), shown and stored; before, it has no number to look for
    // cost lines by, and its margin waits.
    ASSERT_TRUE(UserInput::click(w->cmdAddLine));
    const int row = g->Row();
    GridClicks::clickCell(g, row, QLR::DescriptionCol);
    ASSERT_TRUE(UserInput::type("Call-out"));
    for (const char* typed : {"8", "85"}) {
        ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
        ASSERT_TRUE(UserInput::type(typed));
    }
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    EXPECT_NEAR(value(g, QLR::TotalCol), 748, 1e-9);
    EXPECT_NEAR(value(g, QLR::MarginCol), 0, 1e-9);
    GridClicks::clickCell(g, 0, QLR::DescriptionCol); // leaving the line saves it
    EXPECT_EQ(g->innerGrid()->model()->index(row, QLR::MarginCol).data().toString(), "$748.00");
    for (const auto& [description, margin] : {std::pair{"Testing", 55.0}, {"Call-out", 748.0}})
        EXPECT_NEAR(scalar("SELECT Margin FROM DQuoteLines WHERE Description = ?", {description}).toDouble(), margin, 1e-9)
            << description;
    QApplication::processEvents();
    shot(w, "frmQuotes_lines.png");
}

TEST_F(QuotesScreenTest, TheCostSheetMakesItsFirstLineAndKeepsTheMarginUpToDate)
{
    const qint64 q = quote();
    const qint64 line = storedLine(q, "", "Hot water unit", 2, 100); // 220
    frmQuotes* w = open();
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 7 WHERE Counter = 'DQuoteCostLine'");

    w->toggleCost->click();
    ASSERT_TRUE(w->toggleCost->isChecked());
    EXPECT_TRUE(w->dgCost->isVisible());
    EXPECT_FALSE(w->dgLines->isEnabled());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCostLines WHERE QuoteLineNumber = ?", {line}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT Description || '|' || Quantity || '|' || Tax || '|' || Price || '|' || COALESCE(Supplier, 'none') "
                     "FROM DQuoteCostLines WHERE CostLineNumber = 7")
                  .toString(),
              "Hot water unit|2.0|0.1|0.0|none");
    ASSERT_EQ(w->dgCost->Recordset()->RecordCount(), 1);

    // The first cost line: a supplier and a total of 66.
    DataFlexGrid* c = w->dgCost;
    typeCell(c, CR::SupplierNameCol, "Pipe Supplies");
    EXPECT_EQ(c->ColumnValue(CR::SupplierCol).toString(), "SUPP1");
    typeCell(c, CR::QtyCol, "3");
    typeCell(c, CR::CostCol, "20");
    EXPECT_NEAR(value(c, CR::TotalCol), 66, 1e-9);
    EXPECT_NEAR(value(c, CR::TaxAmountCol), 2, 1e-9);
    ASSERT_TRUE(c->Commit());
    EXPECT_NEAR(scalar("SELECT Margin FROM DQuoteLines WHERE LineNumber = ?", {line}).toDouble(), 154, 1e-9);

    // A new cost row: its defaults, a typed total, the margin refresh.
    w->cmdAddLine->click();
    EXPECT_DOUBLE_EQ(value(c, CR::QtyCol), 1);
    EXPECT_DOUBLE_EQ(value(c, CR::CostCol), 0);
    EXPECT_DOUBLE_EQ(value(c, CR::RateCol), 0.1);
    // Without supplier and description: both named, in the table's order.
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(c->Commit());
    EXPECT_EQ(prompt.messages.last().text, validation("Supplier cannot be empty.\r\nDescription cannot be empty.\r\n"));
    typeCell(c, CR::SupplierNameCol, "Pipe Supplies");
    typeCell(c, CR::DescriptionCol, "Fittings");
    typeCell(c, CR::QtyCol, "2");
    typeCell(c, CR::TotalCol, "84");
    EXPECT_NEAR(value(c, CR::CostCol), 84 / 2 / 1.1, 0.01); // the grid keeps money to the cent
    ASSERT_TRUE(c->Commit());
    EXPECT_NEAR(scalar("SELECT Margin FROM DQuoteLines WHERE LineNumber = ?", {line}).toDouble(), 70, 1e-9);

    // The first changed to a total of 100: 36.
    c->setRow(0);
    typeCell(c, CR::TotalCol, "100");
    EXPECT_NEAR(value(w->dgLines, QLR::MarginCol), 36, 1e-9);
    EXPECT_NEAR(scalar("SELECT Margin FROM DQuoteLines WHERE LineNumber = ?", {line}).toDouble(), 36, 1e-9);
    ASSERT_TRUE(c->Commit());

    w->toggleTotal->click();
    EXPECT_EQ(w->totalPrice->text(), "$220.00");
    EXPECT_EQ(w->totalMargin->text(), "$36.00");
    QApplication::processEvents();
    shot(w, "frmQuotes_costsheet.png");

    // Closed and opened again: no further first line.
    w->toggleCost->click();
    EXPECT_FALSE(w->toggleCost->isChecked());
    EXPECT_FALSE(w->dgCost->isVisible());
    EXPECT_TRUE(w->dgLines->isEnabled());
    w->toggleCost->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCostLines WHERE QuoteLineNumber = ?", {line}).toInt(), 2);

    // A deleted cost line refreshes the margin; a deleted line takes its cost lines.
    c->setRow(0);
    w->cmdDeleteLine->click();
    EXPECT_NEAR(scalar("SELECT Margin FROM DQuoteLines WHERE LineNumber = ?", {line}).toDouble(), 136, 1e-9);
    w->toggleCost->click();
    w->cmdDeleteLine->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteLines").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCostLines").toInt(), 0);
}

TEST_F(QuotesScreenTest, WithoutALineTheCostSheetSpringsBack)
{
    quote();
    frmQuotes* w = open();
    w->toggleCost->click();
    EXPECT_FALSE(w->toggleCost->isChecked());
    EXPECT_FALSE(w->dgCost->isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCostLines").toInt(), 0);
}

TEST_F(QuotesScreenTest, PrintingFillsEmptyTextsAndHandsTheReportItsParameters)
{
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 42 WHERE Counter = 'DQuote'");
    const qint64 q = quote();
    storedLine(q, "Labour", "Fitting", 1, 100);
    frmQuotes* w = open();
    emit w->cmdPrint->Click();
    EXPECT_TRUE(w->txtMessage[0]->toPlainText().contains("Acme &amp; Sons"));
    EXPECT_TRUE(w->txtMessage[1]->toPlainText().startsWith("This quotation is valid for 30 days."));
    ASSERT_EQ(services.reports.reports.size(), 1);
    const auto& r = services.reports.reports[0];
    EXPECT_EQ(r->name(), "Quote");
    EXPECT_EQ(r->parameters().names(), QStringList({"Number", "Table", "Spec", "Connection", "PreMessage", "PostMessage"}));
    EXPECT_EQ(r->parameter("Number").toDouble(), 42);
    EXPECT_FALSE(r->parameter("PreMessage").toString().contains("\r\n"));
    EXPECT_TRUE(r->parameter("PreMessage").toString().contains("<br>"));
    // The texts stay with the quotation, written with its row.
    ASSERT_TRUE(w->SaveQuote(false));
    EXPECT_TRUE(scalar("SELECT PreMessage FROM DQuotes WHERE [Number] = 42").toString().contains("Acme &amp; Sons"));

    // A line the grid refuses to save stops the print.
    w->cmdAddLine->click();
    prompt.answers = {MsgBox::Retry};
    emit w->cmdPrint->Click();
    EXPECT_EQ(services.reports.reports.size(), 1);
}

TEST_F(QuotesScreenTest, RemovingAQuotationAsksFirstAndTakesItsRows)
{
    const qint64 q = quote();
    const qint64 line = storedLine(q, "Labour", "Fitting", 1, 100);
    Db::exec(db(), "INSERT INTO DQuoteCostLines (CostLineNumber, QuoteLineNumber, QuoteNumber, Total) VALUES (1, ?, ?, 5)",
             {line, q});
    frmQuotes* w = open();
    QAction* remove = w->mnuActions->findChild<QAction*>("mnuActionRemove");
    ASSERT_TRUE(remove);
    prompt.answers = {MsgBox::No};
    remove->trigger();
    EXPECT_EQ(prompt.messages.last().text, QuoteStore::DeleteQuestion);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuotes").toInt(), 1);
    prompt.answers = {MsgBox::Yes};
    remove->trigger();
    for (const char* t : {"DQuotes", "DQuoteLines", "DQuoteCostLines", "DQuoteCategories"})
        EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t;
    EXPECT_TRUE(w->NoQuotes->isVisible());
    EXPECT_FALSE(w->TheLot->isVisible());
    EXPECT_EQ(w->adoSource->Caption(), " no quotations");
}

TEST_F(QuotesScreenTest, TheCategoriesAndPrintPanels)
{
    const qint64 q = quote();
    storedLine(q, "Labour", "Fitting", 1, 100);
    storedLine(q, "Parts", "Taps", 2, 40);
    frmQuotes* w = open();

    w->cmdCategories->click();
    EXPECT_TRUE(w->CategoryBox->isVisible());
    ASSERT_EQ(w->dgCategories->Recordset()->RecordCount(), 2);
    w->dgCategories->setRow(0);
    w->dgCategories->setColumnValue(3, "Yes");
    QApplication::processEvents();
    shot(w, "frmQuotes_categories.png");
    w->cmdCategoryOK->click();
    EXPECT_FALSE(w->CategoryBox->isVisible());
    EXPECT_EQ(scalar("SELECT Subtotal FROM DQuoteCategories WHERE Category = 'Labour'").toInt(), 1);

    // The texts: filled from the templates when both are empty; styles act on the top box first.
    w->mnuActions->findChild<QAction*>("mnuEditTemplates")->trigger();
    EXPECT_TRUE(w->PrintBox->isVisible());
    EXPECT_TRUE(w->txtMessage[0]->toPlainText().contains("Acme &amp; Sons"));
    w->txtMessage[0]->setPlainText("Hello world");
    QTextCursor c = w->txtMessage[0]->textCursor();
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    w->txtMessage[0]->setTextCursor(c);
    w->cmdStyle[0]->click();
    EXPECT_EQ(w->txtMessage[0]->toPlainText(), "Hello <b>world</b>");
    w->txtMessage[1]->setFocus();
    w->txtMessage[1]->setPlainText("");
    w->mnuTagPopup->findChild<QAction*>("mnuTag_6")->trigger();
    EXPECT_EQ(w->txtMessage[1]->toPlainText(), "{CONTACT_NAME}");
    QApplication::processEvents();
    shot(w, "frmQuotes_printpanel.png");
    w->cmdCancelDefault->click();
    EXPECT_FALSE(w->PrintBox->isVisible());
    EXPECT_EQ(w->txtMessage[0]->toPlainText(), "Hello <b>world</b>"); // Cancel undoes nothing
}

TEST_F(QuotesScreenTest, TheClientBoxLooksUpAndAddsClients)
{
    quote("[NEW]");
    frmQuotes* w = open();
    EXPECT_EQ(w->txtClient->text(), "[NEW]");
    w->cboClient->setFocus();
    w->cboClient->setEditText("Acme & Sons");
    EXPECT_EQ(w->txtClient->text(), "ACME1");
    EXPECT_TRUE(w->cmdClientDetails->isEnabled());

    // An unknown name: the question on leaving, Yes the default; the client is stored at once.
    w->cboClient->setFocus();
    w->cboClient->setEditText("Brand New Pty");
    EXPECT_EQ(w->txtClient->text(), "");
    prompt.answers = {MsgBox::Yes};
    w->txtDate->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().title, "Question");
    EXPECT_EQ(prompt.messages.last().flags, int(MsgBox::YesNo) | int(MsgBox::Question));
    const QString code = scalar("SELECT [Number] FROM BClients WHERE [Name] = 'Brand New Pty'").toString();
    EXPECT_FALSE(code.isEmpty());
    ASSERT_TRUE(w->Client);
    EXPECT_TRUE(w->Client->isVisible());
    bool closed = false;
    QMetaObject::invokeMethod(w->Client, "CloseClientForm", Q_RETURN_ARG(bool, closed));
    EXPECT_EQ(w->txtClient->text(), code);
    EXPECT_EQ(w->cboClient->currentText(), "Brand New Pty");
}

TEST_F(QuotesScreenTest, ThePrintedQuotation)
{
    const qint64 q = quote();
    storedLine(q, "Labour", "Fitting", 2, 100);
    storedLine(q, "Labour", "Testing", 1, 100);
    storedLine(q, "Parts", "Taps", 3, 50);
    Db::exec(db(), "UPDATE DQuoteCategories SET Subtotal = 1, Bold = 1, Underline = 1 WHERE Category = 'Labour'");
    auto doc = QtReportEngine::instance().OpenReport("Quote");
    doc->SetParameter("Number", double(q));
    doc->SetParameter("Table", "Quote");
    doc->SetParameter("Spec", "D");
    doc->SetParameter("PreMessage", "Dear Tom,<br><br>Thank you for the <b>opportunity</b>.");
    doc->SetParameter("PostMessage", "Yours faithfully");
    doc->ShowDocument();
    frmReport* window = QtReportEngine::instance().lastReportWindow();
    ASSERT_TRUE(window);
    const QString pdf = QDir(testOutputDir()).filePath("quote.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    PdfTools::firstPagePng(pdf, QDir(testOutputDir()).filePath("quote-page1"));
    delete window;
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains("Acme & Sons"));
    EXPECT_TRUE(text.contains("Subtotal Labour"));
    EXPECT_TRUE(text.contains("$495.00"));
    EXPECT_TRUE(text.contains("Yours faithfully"));
}

TEST_F(QuotesScreenTest, TheCategoryDropDownListsEveryQuotationsCategories)
{
    const qint64 other = quote();
    storedLine(other, "Plumbing", "Pipes", 1, 10);
    storedLine(other, "Electrical", "Wiring", 1, 10);
    const qint64 q = quote();
    storedLine(q, "", "Call-out", 1, 50);
    frmQuotes* w = open();
    ASSERT_EQ(w->txtNumber->text(), QString::number(q));

    int col = QLR::CategoryCol;
    w->dgLines->events().DropDown(*w->dgLines->Recordset(), col);
    frmPicker* picker = GetPicker();
    EXPECT_EQ(picker->Tag(), "grid");
    EXPECT_EQ(picker->Action(), 11);
    QListWidget* list = picker->listCustom();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Electrical");
    list->setCurrentRow(1);
    EXPECT_EQ(w->dgLines->ColumnValue(QLR::CategoryCol).toString(), "Plumbing");
    picker->Dismiss();
    ASSERT_TRUE(w->dgLines->Commit());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCategories WHERE QuoteNumber = ? AND Category = 'Plumbing'", {q}).toInt(), 1);

    // Another column's button opens nothing; a pick the screen did not ask for changes nothing.
    col = QLR::DescriptionCol;
    w->dgLines->events().DropDown(*w->dgLines->Recordset(), col);
    EXPECT_EQ(picker->Action(), 0);
    picker->setTag("grid");
    picker->setExtraData(QuoteStore::CategoryListSql(InvoiceLedger::Ledger::Debtors));
    picker->setAction(11);
    picker->setValue("Electrical");
    EXPECT_EQ(w->dgLines->ColumnValue(QLR::CategoryCol).toString(), "Plumbing");
}

TEST_F(QuotesScreenTest, ASupplierTypedIntoTheCostSheet)
{
    const qint64 q = quote();
    const qint64 line = storedLine(q, "", "Hot water unit", 1, 100);
    frmQuotes* w = open();
    w->toggleCost->click();
    ASSERT_TRUE(w->toggleCost->isChecked());
    DataFlexGrid* c = w->dgCost;
    typeCell(c, CR::SupplierNameCol, "Pipe Supplies");
    ASSERT_TRUE(c->Commit());

    // A name of no client, answered No: refused, the row keeps its supplier.
    prompt.answers = {MsgBox::No};
    typeCell(c, CR::SupplierNameCol, "Nobody Known");
    EXPECT_EQ(prompt.messages.last().text,
              "The name you have entered does not appear in the database. Do you wish to add it ?..");
    EXPECT_EQ(c->ColumnValue(CR::SupplierCol).toString(), "SUPP1");
    c->core().EndCellEdit();

    // Answered Yes: the client is written first, the client form shown modally, and the cost line
    // takes its code; the quotation's client stays.
    prompt.answers = {MsgBox::Yes};
    bool formShown = false;
    polls.whenShown("frmClients", [&](QWidget* top) {
        formShown = scalar("SELECT COUNT(*) FROM BClients WHERE [Name] = 'Valve World'").toInt() == 1;
        bool closed = false;
        QMetaObject::invokeMethod(top, "CloseClientForm", Q_RETURN_ARG(bool, closed));
    });
    typeCell(c, CR::SupplierNameCol, "Valve World");
    EXPECT_TRUE(formShown);
    const QString code = scalar("SELECT [Number] FROM BClients WHERE [Name] = 'Valve World'").toString();
    EXPECT_EQ(c->ColumnValue(CR::SupplierCol).toString(), code);
    ASSERT_TRUE(c->Commit());
    EXPECT_EQ(scalar("SELECT Supplier FROM DQuoteCostLines WHERE QuoteLineNumber = ?", {line}).toString(), code);
    EXPECT_EQ(w->txtClient->text(), "ACME1");
}

TEST_F(QuotesScreenTest, CancelShowsTheStoredHeaderAndEnterMovesOn)
{
    quote();
    frmQuotes* w = open();
    w->txtDate->setText("09/09/2026");
    w->mnuActions->findChild<QAction*>("mnuActionCancel")->trigger();
    EXPECT_EQ(w->txtDate->text(), "01/05/2026");

    w->txtNumber->setFocus();
    QTest::keyClick(w->txtNumber, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->txtDate);

    // Closing writes the header.
    w->txtDate->setText("02/05/2026");
    w->close();
    EXPECT_EQ(scalar("SELECT [Date] FROM DQuotes").toString(), "2026-05-02");
}

TEST_F(QuotesScreenTest, AQuotationRowThatCannotBeWrittenStopsThePrint)
{
    quote();
    frmQuotes* w = open();
    Db::exec(db(), "CREATE TRIGGER NoQuoteUpdate BEFORE UPDATE ON DQuotes BEGIN SELECT RAISE(ABORT, 'locked'); END");
    w->txtMessage[0]->setPlainText("Dear client");
    emit w->cmdPrint->Click();
    EXPECT_TRUE(services.reports.reports.isEmpty());
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().flags & 0xF0, int(MsgBox::Critical));
    EXPECT_FALSE(w->SaveQuote(false));
}

// "Add new" opens the client list: what is typed goes into the box and narrows the list, and
// Return chooses only an entry the typing matches or one the user moved to; with nothing typed it
// chooses nothing.
TEST_F(QuotesScreenTest, TheClientListAddNewOpensTakesWhatIsTyped)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('HARBOU', 'Harbour Cafe'), ('COASTA', 'Coastal Cafe')");
    const QStringList everyone = {"Acme & Sons", "Coastal Cafe", "Harbour Cafe", "Pipe Supplies"};
    struct Case {
        const char* name;
        QString typed;
        QList<Qt::Key> moves;  // arrow keys pressed after typing
        QStringList listed;    // the names the list shows before Return
        QString box, client;   // the box and the stored quotation's client after Return
    };
    const Case cases[] = {
        {"a name typed whole", "Coastal Cafe", {}, {"Coastal Cafe"}, "Coastal Cafe", "COASTA"},
        {"the start of a name, in small letters", "coa", {}, {"Coastal Cafe"}, "Coastal Cafe", "COASTA"},
        {"typed, taken back and typed again", "Har\b\b\b\bCo", {}, {"Coastal Cafe"}, "Coastal Cafe", "COASTA"},
        {"nothing typed", "", {}, everyone, "", "[NEW]"},
        {"a name of no client", "Zephyr", {}, {}, "Zephyr", "[NEW]"},
        {"nothing typed, the list walked down", "", {Qt::Key_Down, Qt::Key_Down}, everyone, "Coastal Cafe", "COASTA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete screen.data();
        frmQuotes* w = open();
        ASSERT_TRUE(UserInput::click(w->cmdAddNew));
        QAbstractItemView* list = w->cboClient->view();
        ASSERT_TRUE(list->isVisible());
        QApplication::processEvents();
        EXPECT_FALSE(list->currentIndex().isValid()); // no entry stands chosen before anything is typed
        for (const QChar ch : c.typed)
            ASSERT_TRUE(ch == '\b' ? UserInput::key(Qt::Key_Backspace) : UserInput::type(QString(ch)));
        for (const Qt::Key k : c.moves) ASSERT_TRUE(UserInput::key(k));
        ASSERT_TRUE(list->isVisible());
        QStringList listed;
        for (int row = 0; row < w->cboClient->count(); ++row)
            if (!static_cast<QListView*>(list)->isRowHidden(row)) listed << w->cboClient->itemText(row);
        EXPECT_EQ(listed, c.listed);
        if (c.typed == "coa") {
            EXPECT_TRUE(GridClicks::withPopup(w, list->window()).save(testOutputDir() + "/frmQuotes_client_list_typed.png"));
        }

        ASSERT_TRUE(UserInput::key(Qt::Key_Return));
        QApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(w->cboClient->currentText(), c.box);
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.last().text.toStdString();
        prompt.messages.clear();
        ASSERT_TRUE(w->SaveQuote(false));
        EXPECT_EQ(scalar("SELECT Client FROM DQuotes WHERE [Number] = ?", {w->txtNumber->text().toLongLong()}).toString(),
                  c.client);
    }
}

// A stored quotation's client list, however it is opened (by F4 or its arrow, before or after
// typing): Return chooses the client the typing matches or the entry moved to, with nothing matched none.
TEST_F(QuotesScreenTest, AQuotationsClientListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db());
    quote();
    frmQuotes* w = open();
    ASSERT_EQ(w->cboClient->currentText(), "Acme & Sons");
    prompt.answers = {MsgBox::No, MsgBox::No, MsgBox::No};
    ClientListKeys::RunTable(w->cboClient, w->txtClient, ClientListKeys::With({{"Acme & Sons", "ACME1"}, {"Pipe Supplies", "SUPP1"}}),
                             "[NEW]");
}

// A client begun in the client form (Client details, Add new) and given up again leaves the
// quotation's client as it was; one kept and then deleted there empties the box, and the
// quotation is not left without its client.
TEST_F(QuotesScreenTest, AClientGivenUpInTheClientFormLeavesTheQuotationsClient)
{
    ClientListKeys::AddClients(db());
    quote("");
    const qint64 q = quote("WESTSI");
    frmQuotes* w = open();
    ASSERT_EQ(w->adoSource->Caption(), " quotation 2 of 2");
    ASSERT_EQ(w->cboClient->currentText(), "Westside Finance");
    const auto stored = [this, q] { return Db::scalar(db(), "SELECT Client FROM DQuotes WHERE [Number] = ?", {q}).toString(); };
    ClientFormDrops::RunTable(ClientFormDrops::ByDetailsButton(w, stored, ClientFormDrops::Deleted::MoveRefused), "WESTSI",
                              "Westside Finance", db(), prompt);
}

// A client name cleared by hand is refused as the quotation is left by the navigator's arrows; a
// new quotation still without a client is passed through.
TEST_F(QuotesScreenTest, AQuotationIsNotLeftWithItsClientClearedByHand)
{
    ClientListKeys::AddClients(db());
    quote(QString::fromLatin1(QuoteStore::NewClient));
    const qint64 q = quote("WESTSI");
    frmQuotes* w = open();
    ASSERT_EQ(w->adoSource->Caption(), " quotation 2 of 2");
    const auto stored = [this, q] { return Db::scalar(db(), "SELECT Client FROM DQuotes WHERE [Number] = ?", {q}).toString(); };
    ClientFormDrops::ClearedByHand(ClientFormDrops::ByDetailsButton(w, stored, ClientFormDrops::Deleted::MoveRefused), "WESTSI",
                                   "Westside Finance", prompt);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DQuotes WHERE Client = ?", {QString::fromLatin1(QuoteStore::NewClient)}).toInt(), 1);
}

// A client emptied or given a name no client has is refused every way a quotation is left, as the
// navigator's arrow refuses it: nothing is written and nothing the way leads to opens; closing shows
// the stored client again, and the next try closes with it.
TEST_F(QuotesScreenTest, AQuotationIsNotLeftAnyWayWithItsClientEmptiedOrUnknown)
{
    ClientListKeys::AddClients(db());
    quote("");
    const qint64 q = quote("WESTSI");
    const auto open = [this, q] {
        frmQuotes* w = this->open();
        const auto stored = [this, q] { return Db::scalar(db(), "SELECT Client FROM DQuotes WHERE [Number] = ?", {q}).toString(); };
        return ClientBoxLeaves::Screen{.box = ClientFormDrops::ByDetailsButton(w, stored), .print = w->cmdPrint, .addNew = w->cmdAddNew};
    };
    ClientBoxLeaves::RunTable(open, "WESTSI", "Westside Finance", db(), prompt, "client_leaves_quotes", polls);
}

// A client retyped on a quotation is checked again as the quotation is written: when another user
// has given that client another code meanwhile, the save is refused with a message and nothing is
// written; the box takes the client's code now, and the next try stores that.
TEST_F(QuotesScreenTest, AQuotationsRetypedClientIsCheckedAgainAsTheQuotationIsWritten)
{
    const auto open = [this] {
        Db::exec(db(), "DELETE FROM DQuotes");
        quote("SUPP1");
        const qint64 q = quote("SUPP1");
        frmQuotes* w = this->open();
        const auto stored = [this, q] { return scalar("SELECT Client FROM DQuotes WHERE [Number] = ?", {q}).toString(); };
        return ClientBoxLeaves::Screen{.box = ClientFormDrops::ByDetailsButton(w, stored), .print = w->cmdPrint, .addNew = w->cmdAddNew};
    };
    ClientCodeGone::RunTable(open, "SUPP1", "ACME1", "Acme & Sons", db(), prompt, "client_gone_quotes");
}

// Another user gives a client another code while the quotations are open: the quotation that names
// it, gone to by the navigator's arrows, shows the client's name under its new code with its client
// details enabled, also when the arrow passes a quotation the other user deleted to the next one
// of that client; a quotation that names a code no client has shows none.
TEST_F(QuotesScreenTest, AQuotationGoneToShowsItsClientAfterAnotherUserChangedItsCode)
{
    quote("SUPP1");
    quote("ACME1");
    quote("GONE");
    quote("ACME1");
    quote("ACME1");
    const auto quotes = [this] {
        ClientCodeGone::MovedTo w = ClientCodeGone::Arrows(open());
        w.removeFourth = [](QSqlDatabase theirs) {
            const auto ledger = InvoiceLedger::Ledger::Debtors;
            const qint64 fourth = ClientCodeGone::FourthOf(theirs, QuoteStore::ListSql(ledger));
            EXPECT_EQ(QuoteStore::DeleteQuote(theirs, ledger, fourth, "Debtor Quotations"), QuoteStore::DeleteOutcome::Deleted);
        };
        return w;
    };
    ClientCodeGone::RunMovedTo({{"the arrows", quotes}}, "SUPP1", "Pipe Supplies", "ACME1", "Acme & Sons", db(), prompt,
                               "client_recoded_quotes");
}

// A quotation whose client is stored without a name (the box shows none) keeps its client every
// way it is left with nothing typed, the arrows included, without a word.
TEST_F(QuotesScreenTest, AQuotationWhoseClientHasNoNameKeepsItEveryWayOut)
{
    ClientListKeys::AddClients(db());
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('NONAME', NULL)");
    const qint64 q = quote("NONAME");
    quote("WESTSI");
    const auto open = [this, q] {
        frmQuotes* w = this->open();
        const auto stored = [this, q] { return Db::scalar(db(), "SELECT Client FROM DQuotes WHERE [Number] = ?", {q}).toString(); };
        return ClientBoxLeaves::Screen{.box = ClientFormDrops::ByDetailsButton(w, stored), .print = w->cmdPrint, .addNew = w->cmdAddNew};
    };
    ClientBoxLeaves::RunNameless(open, "NONAME", prompt, polls);
}

// The client list of the first quotation drops down at its box, as on every later quotation.
TEST_F(QuotesScreenTest, TheFirstQuotationsClientListDropsDownAtItsBox)
{
    frmQuotes* w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, kPatienceMs));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(w->cmdAddNew, Qt::LeftButton);
        QWidget* list = w->cboClient->view()->window();
        ASSERT_TRUE(list->isVisible());
        // Where the box stands once the window has laid out the quotation it shows.
        const auto box = [w] { return QRect(w->cboClient->mapToGlobal(QPoint(0, 0)), w->cboClient->size()); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(list->geometry().top() - box().bottom()) <= box().height() + 4; },
                                    kPatienceMs))
            << "list at " << list->geometry().top() << ", box " << box().top() << " to " << box().bottom();
        if (i == 0) {
            EXPECT_TRUE(GridClicks::withPopup(w, list).save(testOutputDir() + "/frmQuotes_first_client_list.png"));
        }
        w->cboClient->hidePopup();
    }
}

// A quotation's date emptied or typed as "abc" is refused on every way out of the quotation: the
// arrow, Esc, the close box, Alt+F4, Add new and Print by a click and by their keys. The date stays
// as stored and shows again; the next try leaves.
TEST_F(QuotesScreenTest, AQuotationsDateEmptiedOrMistypedIsRefusedOnEveryWayOut)
{
    quote();
    const qint64 number = quote();
    const auto window = [this] {
        frmQuotes* w = open();
        return DateBoxLeaves::Window{
            .window = w, .date = w->txtDate, .navigator = w->adoSource, .addNew = w->cmdAddNew, .print = w->cmdPrint};
    };
    const auto stored = [&] { return scalar("SELECT [Date] FROM DQuotes WHERE [Number] = ?", {number}).toString(); };
    DateBoxLeaves::RunTable(window, stored, "Debtor Quotations", prompt, "frmQuotes_date");
}

// The client of a quotation, also the supplier of its cost line, given a new code in the client
// form the screen opened (by Client details, or by a double click on the cost line's supplier, the
// line's Qty typed before or after): the form carries the code and the open cost sheet reads its
// rows again, so the cost line's Qty 3 is saved without a word as the row is left, the line's
// margin 220.00 - 3 x 165.00.
TEST_F(QuotesScreenTest, ACostLineChangedAroundItsSuppliersCodeChangeFromTheScreenIsSaved)
{
    const struct {
        const char* name;
        const char* code;
        const char* supplier;
        const char* now;
        bool fromCostLine; // the form opened on the cost line's supplier, else by Client details
        bool typedFirst;   // the Qty typed (the row not left) before the form opened, else after
    } cases[] = {{"by Client details", "ACME", "Acme Pty Ltd", "ACMEP", false, false},
                 {"by the cost line's supplier", "BOLT", "Bolt Brothers", "BOLTP", true, false},
                 {"by the supplier of the cost line being typed", "CLAW", "Claw Hammers", "CLAWP", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 line = 0;
        costedLine(c.code, c.supplier, &line);
        if (HasFatalFailure()) return;
        frmQuotes* w = screen;
        if (c.typedFirst) {
            ASSERT_TRUE(typeOver(w->dgCost, 0, CR::QtyCol, "3", Qt::Key_Tab));
        }

        // The client form: the code typed over, then OK.
        QPointer<frmClients> form;
        if (c.fromCostLine) {
            // The form is shown modally by the double click.
            testing::AssertionResult changed = testing::AssertionFailure() << "no client form showed";
            form = ClientFormDrops::inModalForm(
                polls,
                [&] {
                    GridClicks::doubleClick(w->dgCost->innerGrid()->viewport(),
                                            GridClicks::cellRect(w->dgCost, 0, CR::SupplierNameCol).center());
                },
                [&](frmClients* shown) { changed = ClientFormDrops::changeCode(shown, c.code, c.now); });
            ASSERT_TRUE(changed);
        } else {
            ASSERT_TRUE(UserInput::click(w->cmdClientDetails));
            form = ClientFormDrops::shownForm();
            ASSERT_TRUE(ClientFormDrops::changeCode(form, c.code, c.now));
        }
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open";
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(scalar("SELECT Client FROM DQuotes WHERE [Number] = ?", {w->CurrentNumber()}).toString(), c.now);
        EXPECT_EQ(costLine(line), QString(c.now) + (c.typedFirst ? "|3|495.00" : "|1|165.00"))
            << "the form carried the code to the cost line";
        EXPECT_EQ(w->txtClient->text(), c.now);
        EXPECT_EQ(w->cboClient->currentText(), c.supplier);

        // The cost line's Qty: 3, Enter; then the row is left (for Show Total).
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        if (!c.typedFirst) {
            ASSERT_TRUE(typeOver(w->dgCost, 0, CR::QtyCol, "3"));
        }
        EXPECT_NEAR(storedMargin(line), -275, 1e-9);
        ASSERT_TRUE(UserInput::click(w->toggleTotal));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        costAndMargin(line, c.now, 3, -275);
        QApplication::processEvents();
        shot(w, QStringLiteral("frmQuotes_cost_after_code_%1.png").arg(c.now));
        prompt.messages.clear();
    }
}

// A supplier typed into the cost sheet (the code of the name taken for the cost line) is checked
// again as the cost line is written: when another user has given that client another code meanwhile
// (stored before the row is left, or being saved as it is left), the row is refused with a message
// and nothing is written. The row keeps the name typed and takes its client's code now, which the
// next way out stores without a word. A cost line whose supplier the user did not change is written
// as it is stored, a code no client has included.
TEST_F(QuotesScreenTest, ACostLinesSupplierIsCheckedAgainAsTheCostLineIsWritten)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACME', 'Acme Pty Ltd')");
    enum class Way { ShowTotal, RowAbove };
    const struct {
        const char* name;
        const char* code; // the cost line's supplier before
        const char* supplier;
        bool newLine; // a cost line added (Add line), else the stored one typed over
        Way way;
        ClientCodeGone::Meanwhile other;
    } cases[] = {{"the stored cost line's supplier typed over, then Show Total", "BOLT", "Bolt Brothers", false, Way::ShowTotal,
                  ClientCodeGone::Meanwhile::Stored},
                 {"a new cost line's supplier typed, then the line above clicked", "CLAW", "Claw Hammers", true, Way::RowAbove,
                  ClientCodeGone::Meanwhile::Stored},
                 {"the stored cost line's supplier typed over, then Show Total while the other user's change is being saved",
                  "DRAIN", "Drain Masters", false, Way::ShowTotal, ClientCodeGone::Meanwhile::BeingSaved}};
    // The quotation line's cost lines of the supplier.
    const auto costLinesOf = [this](qint64 line, const QString& code) {
        return scalar("SELECT COUNT(*) FROM DQuoteCostLines WHERE QuoteLineNumber = ? AND Supplier = ?", {line, code}).toInt();
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 line = 0;
        costedLine(c.code, c.supplier, &line);
        if (HasFatalFailure()) return;
        frmQuotes* w = screen;
        DataFlexGrid* g = w->dgCost;
        int row = 0;
        if (c.newLine) {
            ASSERT_TRUE(UserInput::click(w->cmdAddLine));
            row = 1;
        }
        ASSERT_TRUE(typeOver(g, row, CR::SupplierNameCol, "Acme Pty Ltd", Qt::Key_Tab));
        if (c.newLine) {
            ASSERT_TRUE(typeOver(g, row, CR::DescriptionCol, "Tempering valve", Qt::Key_Tab));
        }
        ASSERT_EQ(shown(g, row, CR::SupplierCol), "ACME");
        const auto leave = [&] {
            if (c.way == Way::ShowTotal) {
                ASSERT_TRUE(UserInput::click(w->toggleTotal));
            } else {
                GridClicks::clickCell(g, 0, CR::DescriptionCol);
            }
        };
        prompt.messages.clear();
        {
            std::optional<AnotherUserSaving> saving;
            ClientCodeGone::ChangeCode(db(), "ACME", "ACME2", c.other, saving);
            leave();
            if (saving) {
                EXPECT_TRUE(saving->join()) << "the other user's change was not stored";
            }
        }
        if (HasFatalFailure()) return;
        ASSERT_EQ(prompt.messages.size(), 1) << prompt.messages.value(1).text.toStdString();
        EXPECT_EQ(prompt.messages[0].text, ClientCodeGone::Gone("ACME"));
        EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Critical));
        EXPECT_EQ(prompt.messages[0].title, "Error saving row"); // the cost sheet's refusal of a row's write
        EXPECT_EQ(costLinesOf(line, "ACME") + costLinesOf(line, "ACME2"), 0) << "a cost line was written";
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM DQuoteCostLines WHERE QuoteLineNumber = ?", {line}).toInt(), 1);
        EXPECT_EQ(costLine(line), QString(c.code) + "|1|165.00");
        EXPECT_EQ(shown(g, row, CR::SupplierNameCol), "Acme Pty Ltd");
        EXPECT_EQ(shown(g, row, CR::SupplierCol), "ACME2") << "the row does not hold the supplier's code now";
        EXPECT_TRUE(withMessage(w, prompt.messages[0]).save(QStringLiteral("%1/client_gone_cost_%2.png").arg(testOutputDir()).arg(++number)));

        // The next way out stores the supplier's code now, without a word.
        prompt.messages.clear();
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        if (c.way == Way::ShowTotal) {
            // (Show Total clicked again, the totals hidden; the row left again.)
            ASSERT_TRUE(UserInput::click(w->toggleTotal));
            GridClicks::clickCell(g, row, CR::QtyCol);
        }
        leave();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(costLinesOf(line, "ACME2"), 1);
        ClientRules::ChangeCode(db(), "ACME2", "ACME");
        prompt.messages.clear();
    }
    if (HasFatalFailure()) return;

    // The stored cost line names a code no client has; its quantity is typed over.
    qint64 line = 0;
    costedLine("ELBOW", "Elbow Joints", &line);
    if (HasFatalFailure()) return;
    Db::exec(db(), "UPDATE DQuoteCostLines SET Supplier = 'GONE' WHERE QuoteLineNumber = ?", {line});
    delete screen.data();
    frmQuotes* w = open();
    ASSERT_TRUE(UserInput::click(w->toggleCost));
    ASSERT_TRUE(typeOver(w->dgCost, 0, CR::QtyCol, "3", Qt::Key_Tab));
    prompt.messages.clear();
    ASSERT_TRUE(UserInput::click(w->toggleTotal));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(costLine(line), "GONE|3|495.00");
}

// A cost line changed (Qty 3, which puts the line's margin at -275.00 as it is typed) and then not
// saved: refused because another user changed the row meanwhile, or refused by its own check (its
// description emptied) and given up with Cancel. The row shows what is stored (1 x 165.00), and the
// line's margin is back at its total less the stored cost lines', 55.00, shown and stored.
TEST_F(QuotesScreenTest, ACostLineNotSavedPutsTheLinesMarginBack)
{
    const struct {
        const char* name;
        const char* code;
        const char* supplier;
        bool anotherUser; // another user's change, else the row's own check
    } cases[] = {{"another user changed the row", "ACME", "Acme Pty Ltd", true},
                 {"its own check, Cancel", "BOLT", "Bolt Brothers", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 line = 0;
        costedLine(c.code, c.supplier, &line);
        if (HasFatalFailure()) return;
        frmQuotes* w = screen;
        ASSERT_TRUE(typeOver(w->dgCost, 0, CR::QtyCol, "3"));
        EXPECT_NEAR(storedMargin(line), -275, 1e-9);
        if (c.anotherUser) {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), "UPDATE DQuoteCostLines SET Description = 'Their unit' WHERE QuoteLineNumber = ?", {line});
        } else {
            ASSERT_TRUE(typeOver(w->dgCost, 0, CR::DescriptionCol, ""));
            prompt.answers = {MsgBox::Cancel};
        }
        ASSERT_TRUE(UserInput::click(w->toggleTotal));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text,
                  c.anotherUser ? QString::fromLatin1(Recordset::RowChangedText) : validation("Description cannot be empty.\r\n"));
        costAndMargin(line, c.code, 1, 55);
        QApplication::processEvents();
        shot(w, QStringLiteral("frmQuotes_cost_refused_%1.png").arg(c.code));
        prompt.messages.clear();
        prompt.answers.clear();
    }
}
