#include "ClientBoxLeaves.h"
#include "ClientCodeGone.h"
#include "ClientFormDrops.h"
#include "ClientListKeys.h"
#include "DateBoxLeaves.h"
#include "../invoices/InvoicesScreenFixture.h"
#include "PdfTools.h"
#include "RefusedLineDeleted.h"
#include "TableDump.h"

#include "cktButton.h"
#include "controls/screens/frmPicker.h"
#include "platform/Counters.h"
#include "platform/Recordset.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/aFormHeader.h"
#include "documents/PurchaseOrderLineRules.h"
#include "documents/PurchaseOrderStore.h"
#include "documents/screens/RegisterDocuments.h"
#include "documents/screens/frmPurchaseOrders.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceStore.h"
#include "invoices/screens/frmClients.h"
#include "platform/UserRights.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/frmReport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

namespace PLR = PurchaseOrderLineRules;

// The purchase order screen as the menu opens it (made by name, Table "C", shown), on a data file
// with a supplier and the business's own address.
class PurchaseOrdersScreenTest : public InvoicesScreenFixture {
protected:
    void SetUp() override
    {
        InvoicesScreenFixture::SetUp();
        RegisterDocuments();
        client("MILLS", "Northside Mills");
        env().SaveSetting("BusinessAddress", "1 Main St<br>Springfield NSW 2000");
        env().SaveSetting("BusinessName", "Harbour Street Bakery");
    }
    frmPurchaseOrders* open()
    {
        auto* w = make<frmPurchaseOrders>("frmPurchaseOrders");
        w->setProperty("Table", "C");
        show(w);
        return w;
    }
    void order(qint64 number, const QString& client, const QString& date = "2025-03-03", const QString& street = "9 Dock Rd")
    {
        Db::exec(db(), "INSERT INTO CPurchaseOrders ([Number], [Date], Client, ShipAddress) VALUES (?, ?, ?, ?)",
                 {number, date, client, street});
    }
    void line(qint64 number, qint64 order, const QString& description, double qty, double price)
    {
        Db::exec(db(),
                 "INSERT INTO CPurchaseOrderLines (LineNumber, PurchaseOrderNumber, [Date], Description, Account, Quantity, "
                 "Price, Tax, TaxAmount, TotalDue) VALUES (?, ?, '2025-03-03', ?, '5-1000', ?, ?, 0.1, ?, ?)",
                 {number, order, description, qty, price, price * 0.1, qty * price * 1.1});
    }
    void typeCell(frmPurchaseOrders* w, int col, const QString& text)
    {
        DataFlexGridCore& c = w->dgLines->core();
        c.setCol(col);
        ASSERT_TRUE(c.BeginCellEdit()) << col;
        c.setText(text);
        c.CommitCell();
    }
    double value(frmPurchaseOrders* w, int col) { return w->dgLines->ColumnValue(col).toDouble(); }
    int rows(frmPurchaseOrders* w) { return w->dgLines->innerGrid()->model()->rowCount(); }
    QString caption(frmPurchaseOrders* w) { return w->adoSource->Caption(); }
    QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(name); }
    // The screen as the strip's tables of the supplier box take it: each way starts from the same
    // two orders, the last on Westside Finance, shown.
    ClientBoxLeaves::Screen onTheStrip()
    {
        Db::exec(db(), "DELETE FROM CPurchaseOrders");
        order(1, "MILLS");
        order(2, "WESTSI");
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 3 WHERE [Counter] = 'CPurchaseOrder'");
        frmPurchaseOrders* w = open();
        const auto stored = [this] { return Db::scalar(db(), "SELECT Client FROM CPurchaseOrders WHERE [Number] = 2").toString(); };
        return ClientBoxLeaves::Screen{.box = ClientFormDrops::ByDetailsButton(w, stored),
                                       .print = w->cmdPrint,
                                       .addNew = w->cmdAddNew,
                                       .search = w->cmdSearch,
                                       .actions = w->cmdActions,
                                       .printed = [this] { return int(services.reports.reports.size()); }};
    }
    void snap(QWidget* w, const QString& file)
    {
        QApplication::processEvents();
        shot(w, file);
    }
};

TEST_F(PurchaseOrdersScreenTest, AnEmptyTableInvitesANewOrderAndTheScreenOpensOnTheLastOrder)
{
    frmPurchaseOrders* w = open();
    EXPECT_EQ(w->windowTitle(), "Creditor Purchase Orders");
    EXPECT_EQ(w->Header->Caption(), "Creditor Purchase Orders");
    EXPECT_EQ(caption(w), " no purchase orders");
    EXPECT_FALSE(w->TheLot->isVisible());
    EXPECT_TRUE(w->NoOrders->isVisible());
    QStringList labels;
    for (QLabel* l : w->NoOrders->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("There are currently no existing purchase orders"));
    EXPECT_FALSE(w->cmdActions->isEnabled());
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_TRUE(w->cmdAddNew->isEnabled() && w->cmdSearch->isEnabled());
    snap(w, "frmPurchaseOrders_empty.png");

    w->cmdAddNew->click();
    QApplication::processEvents();
    EXPECT_EQ(caption(w), " purchase order 1 of 1");
    EXPECT_TRUE(w->TheLot->isVisible());
    EXPECT_TRUE(w->cmdActions->isEnabled() && w->cmdPrint->isEnabled());
    EXPECT_EQ(Db::scalar(db(), "SELECT [Number] || ' ' || [Date] || ' ' || Client FROM CPurchaseOrders").toString(),
              "1 2025-03-04 [NEW]");
    EXPECT_EQ(w->txtNumber->text(), "1");
    EXPECT_EQ(w->txtDate->text(), "04/03/2025");
    EXPECT_EQ(w->cboClient->currentText(), "");
    EXPECT_FALSE(w->cmdClientDetails->isEnabled());
    EXPECT_FALSE(w->cmdShip->isEnabled());
    EXPECT_TRUE(w->cboClient->hasFocus() || w->cboClient->lineEdit()->hasFocus());
    w->txtDate->setFocus(); // away from the supplier box: a warning, nothing else
    prompt.messages.clear();

    // The table's own order, whatever the numbers: the last row added.
    order(9, "MILLS");
    order(4, "MILLS");
    w->setProperty("Table", "C");
    EXPECT_EQ(caption(w), " purchase order 3 of 3");
    EXPECT_EQ(w->txtNumber->text(), "4");
    EXPECT_EQ(w->cboClient->currentText(), "Northside Mills");
    EXPECT_TRUE(w->cmdClientDetails->isEnabled() && w->cmdShip->isEnabled());

    // The record search's hit shows that order.
    ISearchHitScreen* search = w;
    EXPECT_TRUE(search->ShowSearchHit({.type = SearchQuery::PurchaseOrder, .number = 9, .ledger = InvoiceLedger::Ledger::Creditors}));
    EXPECT_EQ(w->txtNumber->text(), "9");
    EXPECT_EQ(caption(w), " purchase order 2 of 3");
}

TEST_F(PurchaseOrdersScreenTest, LinesTakeTheirDefaultsAndTheirArithmeticAndAreCheckedAndNumbered)
{
    order(3, "MILLS");
    line(1, 3, "Rye flour", 2, 20);
    frmPurchaseOrders* w = open();
    ASSERT_EQ(rows(w), 1);
    const int firstLine = int(Counters::Next(env().Connection(), "CPurchaseOrderLine"));

    w->cmdAddLine->click();
    EXPECT_EQ(w->dgLines->ColumnValue(PLR::DateCol).toDate(), QDate(2025, 3, 3));
    EXPECT_DOUBLE_EQ(value(w, PLR::QtyCol), 1);
    EXPECT_DOUBLE_EQ(value(w, PLR::PriceCol), 0);
    EXPECT_DOUBLE_EQ(value(w, PLR::RateCol), 0.1);
    EXPECT_DOUBLE_EQ(value(w, PLR::TaxAmountCol) + value(w, PLR::TotalCol), 0);

    typeCell(w, PLR::QtyCol, "3");
    typeCell(w, PLR::PriceCol, "10");
    EXPECT_NEAR(value(w, PLR::TaxAmountCol), 1, 1e-12);
    EXPECT_NEAR(value(w, PLR::TotalCol), 33, 1e-12);
    typeCell(w, PLR::DescriptionCol, "Flour");
    EXPECT_NEAR(value(w, PLR::TotalCol), 33, 1e-12); // no amount follows the description
    typeCell(w, PLR::PriceCol, "0");
    typeCell(w, PLR::TotalCol, "33");
    EXPECT_NEAR(value(w, PLR::PriceCol), 10, 1e-12);
    EXPECT_NEAR(value(w, PLR::TaxAmountCol), 1, 1e-12);
    // A total over no quantity is refused and the price stays.
    typeCell(w, PLR::QtyCol, "0");
    typeCell(w, PLR::TotalCol, "50");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, InvoiceLineRules::TotalRefusedText);
    EXPECT_NEAR(value(w, PLR::PriceCol), 10, 1e-12);
    typeCell(w, PLR::QtyCol, "3");

    // Without description and account: both messages, Description first; Retry keeps the row.
    typeCell(w, PLR::DescriptionCol, "");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(w->SaveCurrentRecord(true));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Description cannot be empty.\r\nAccount cannot be empty.\r\n"));
    EXPECT_EQ(prompt.messages[0].title, "Validation");
    EXPECT_EQ(prompt.messages[0].flags & int(MsgBox::RetryCancel), int(MsgBox::RetryCancel));
    // A line refusing its commit keeps the screen where it is: no move, no print.
    prompt.answers = {MsgBox::Retry};
    w->cmdPrint->Click();
    EXPECT_TRUE(services.reports.calls.isEmpty());

    // Nor a close.
    prompt.answers = {MsgBox::Retry};
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    typeCell(w, PLR::DescriptionCol, "Flour");
    typeCell(w, PLR::AccountCol, "5-1000");
    ASSERT_TRUE(w->SaveCurrentRecord(true));
    // Each refused save drew a number: the stored line has a later one, and the order's number.
    EXPECT_EQ(Db::scalar(db(), "SELECT LineNumber - ? FROM CPurchaseOrderLines WHERE Description = 'Flour'", {firstLine}).toInt(), 4);
    EXPECT_EQ(Db::scalar(db(), "SELECT PurchaseOrderNumber || ' ' || TotalDue FROM CPurchaseOrderLines WHERE Description = 'Flour'")
                  .toString(),
              "3 33.0");
    QApplication::processEvents();
    snap(w, "frmPurchaseOrders_lines.png");

    // A stored line goes at once for a user who may delete; otherwise "Access denied".
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    prompt.messages.clear();
    w->dgLines->setRow(0);
    w->cmdDeleteLine->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, UserRights::AccessDeniedTitle);
    EXPECT_EQ(count("CPurchaseOrderLines"), 2);
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    w->dgLines->setRow(0);
    w->cmdDeleteLine->click();
    EXPECT_EQ(count("CPurchaseOrderLines"), 1);
    EXPECT_EQ(prompt.messages.size(), 1); // nothing asked
}

TEST_F(PurchaseOrdersScreenTest, TheSupplierBoxTheDeliveryPanelFreightAndNotes)
{
    order(1, "[NEW]", "2025-03-03", QString());
    frmPurchaseOrders* w = open();
    EXPECT_EQ(w->txtShip[0]->text(), "");

    // A known supplier while the delivery street is empty: the business's own address.
    w->cboClient->setFocus();
    w->cboClient->setEditText("Northside Mills");
    EXPECT_EQ(w->txtClient->text(), "MILLS");
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM CPurchaseOrders WHERE [Number] = 1").toString(), "MILLS")
        << "the supplier chosen is stored at once";
    const QStringList expected = {"1 Main St", "Springfield", "NSW", "2000", "Harbour Street Bakery"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w->txtShip[i]->text(), expected[i]) << i;
    EXPECT_TRUE(w->cmdShip->isEnabled());

    // The panel: everything else disabled while it shows.
    w->cmdShip->click();
    EXPECT_TRUE(w->Ship->isVisible());
    EXPECT_FALSE(w->TheLot->isEnabled());
    EXPECT_FALSE(w->Buttons->isEnabled());
    w->txtShip[0]->setText("2 Dock Rd");
    w->cmdMakeDefault->click();
    EXPECT_EQ(clientField("MILLS", "ShipAddress").toString(), "2 Dock Rd");
    snap(w, "frmPurchaseOrders_delivery.png");
    // "&Use default" gives the business's address, not the supplier's default just stored.
    w->cmdUseDefault->click();
    EXPECT_EQ(w->txtShip[0]->text(), "1 Main St");
    w->cmdShipClose->click();
    EXPECT_FALSE(w->Ship->isVisible());
    EXPECT_TRUE(w->TheLot->isEnabled() && w->Buttons->isEnabled());
    // Another window taking the activation closes it too.
    w->cmdShip->click();
    EXPECT_TRUE(w->Ship->isVisible());
    clickElsewhere();
    EXPECT_TRUE(closes(w->Ship));
    EXPECT_TRUE(w->TheLot->isEnabled() && w->Buttons->isEnabled());
    show(w);

    // A supplier code of no client: "Make this default" writes nothing and says so.
    w->txtClient->setText("GONE");
    prompt.messages.clear();
    w->cmdMakeDefault->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, InvoiceStore::NoClientToUpdateText);
    w->txtClient->setText("MILLS");

    // "Freight & delivery" keeps its "&" as the caption that leads the box, and names it so.
    Accessibility::Complete(w);
    QLabel* freight = nullptr;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() == w->txtFreight) freight = l;
    ASSERT_NE(freight, nullptr);
    EXPECT_TRUE(freight->text().endsWith("&& delivery")) << freight->text().toStdString();
    EXPECT_EQ(w->txtFreight->accessibleName(), "Freight & delivery");
    // Freight 100 at the rate 0.1.
    type(w->txtFreight, "100", w->txtDate);
    EXPECT_EQ(w->txtFreightTax->text(), "10");
    // A freight that is no amount is refused when left, and the tax stays that of the last amount.
    prompt.messages.clear();
    type(w->txtFreight, "abc", w->txtDate);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The freight must be a numeric value.");
    EXPECT_TRUE(w->txtFreight->hasFocus());
    EXPECT_EQ(w->txtFreight->text(), "abc");
    EXPECT_EQ(w->txtFreightTax->text(), "10");
    type(w->txtFreight, "100", w->txtDate);

    // Special instructions, trimmed when left.
    action(w, "mnuEditNotes")->trigger();
    EXPECT_TRUE(w->Notes->isVisible());
    w->txtNotes->setPlainText("\r\n  Back door  \r\n");
    w->txtDate->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->txtNotes->toPlainText(), "Back door");
    snap(w, "frmPurchaseOrders_notes.png");
    w->cmdNotesClose->click();
    ASSERT_TRUE(w->SaveCurrentRecord(false));
    EXPECT_EQ(Db::scalar(db(), "SELECT Client || ' ' || Freight || ' ' || FreightTax || ' ' || Notes || ' ' || ShipAddress "
                               "FROM CPurchaseOrders").toString(),
              "MILLS 100.0 10.0 Back door 1 Main St");

    // Leaving the box empty warns.
    prompt.messages.clear();
    type(w->cboClient, "", w->txtDate);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "You have not entered a valid client. Please enter or select a client before proceeding.");
    EXPECT_EQ(prompt.messages[0].title, "Warning");

    // An unknown name and Yes: the client row first, then its form; closing it sets the code.
    QVariant storedBeforeForm;
    QPointer<frmClients> form;
    whenShown("frmClients", [&](QWidget* f) {
        storedBeforeForm = Db::scalar(db(), "SELECT [Number] FROM BClients WHERE [Name] = 'O\"Brien Supplies'");
        form = static_cast<frmClients*>(f);
    });
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    w->cboClient->setFocus();
    QTest::keyClick(w->cboClient->lineEdit(), Qt::Key_Backspace); // no completion of what is typed next
    type(w->cboClient, "O\"Brien Supplies", w->txtDate);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The name you have entered does not appear in the database. Do you wish to add it ?..");
    EXPECT_EQ(prompt.messages[0].flags & int(MsgBox::DefaultButton2), 0); // Yes is the default
    QTRY_VERIFY_WITH_TIMEOUT(form, 3000);
    ASSERT_TRUE(storedBeforeForm.isValid());
    form->cmdClose->click();
    QApplication::processEvents();
    EXPECT_EQ(w->txtClient->text(), storedBeforeForm.toString());
}

// An order's supplier list, however it is opened (by F4 or its arrow, before or after typing):
// Return chooses the client the typing matches or the entry moved to, with nothing matched none.
TEST_F(PurchaseOrdersScreenTest, AnOrdersSupplierListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db());
    order(1, "MILLS");
    frmPurchaseOrders* w = open();
    ASSERT_EQ(w->cboClient->currentText(), "Northside Mills");
    prompt.answers = {MsgBox::No, MsgBox::No, MsgBox::No};
    ClientListKeys::RunTable(w->cboClient, w->txtClient, ClientListKeys::With({{"Northside Mills", "MILLS"}}),
                             QString::fromLatin1(PurchaseOrderStore::NoSupplier));
}

// A supplier begun in the client form (Client details, Add new) and given up again leaves the
// order's supplier as it was; one kept is the order's at once, and the form will not delete it.
TEST_F(PurchaseOrdersScreenTest, ASupplierGivenUpInTheClientFormLeavesTheOrdersSupplier)
{
    ClientListKeys::AddClients(db());
    order(1, "");
    order(2, "WESTSI");
    frmPurchaseOrders* w = open();
    ASSERT_EQ(caption(w), " purchase order 2 of 2");
    ASSERT_EQ(w->cboClient->currentText(), "Westside Finance");
    const auto stored = [this] { return Db::scalar(db(), "SELECT Client FROM CPurchaseOrders WHERE [Number] = 2").toString(); };
    ClientFormDrops::RunTable(ClientFormDrops::ByDetailsButton(w, stored, ClientFormDrops::Deleted::InUse, "purchase orders"),
                              "WESTSI", "Westside Finance", db(), prompt);
}

// An order whose supplier is stored without a name (the box shows none) keeps its supplier every
// way it is left with nothing typed, the arrows included, without a word.
TEST_F(PurchaseOrdersScreenTest, AnOrderWhoseSupplierHasNoNameKeepsItEveryWayOut)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('NONAME', NULL)");
    order(1, "NONAME");
    order(2, "MILLS");
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 3 WHERE [Counter] = 'CPurchaseOrder'");
    const auto open = [this] {
        frmPurchaseOrders* w = this->open();
        const auto stored = [this] { return Db::scalar(db(), "SELECT Client FROM CPurchaseOrders WHERE [Number] = 1").toString(); };
        return ClientBoxLeaves::Screen{.box = ClientFormDrops::ByDetailsButton(w, stored), .print = w->cmdPrint, .addNew = w->cmdAddNew};
    };
    ClientBoxLeaves::RunNameless(open, "NONAME", prompt, polls);
}

// An order's supplier box emptied, or given a name no client has, asks as it is left for each
// button of the strip, by a click and by its key, before the button goes on: the warning, or the
// question whether to add the name (No: the order keeps no supplier), once.
TEST_F(PurchaseOrdersScreenTest, AnOrdersSupplierBoxAsksAsItIsLeftForEachButtonOfTheStrip)
{
    ClientListKeys::AddClients(db());
    ClientBoxLeaves::RunStrip([this] { return onTheStrip(); }, "WESTSI", prompt, polls);
}

// An order's supplier box given a name no client has, left for a button of the strip, the user
// adding the name (Yes): the button's press is held back while the client form that names the
// supplier is open, and goes on with the supplier once the form closed.
TEST_F(PurchaseOrdersScreenTest, AStripButtonWaitsForTheSupplierAddedAsTheBoxIsLeft)
{
    ClientListKeys::AddClients(db());
    ClientBoxLeaves::RunStripAdding([this] { return onTheStrip(); }, "WESTSI", db(), prompt, polls);
}

// A supplier is the order's as soon as it is named, while a client has its code as it is written.
// Named (the type-ahead completing "A") while another user's change of that supplier's code is
// being saved, the write waits for the change and is refused with a message: nothing is stored on
// the code given up, and the box takes the supplier's code now, which is the order's at once. A
// supplier named before another user's change is carried with it, and leaving says nothing.
TEST_F(PurchaseOrdersScreenTest, ASupplierNamedWhileAnotherUserChangesItsCodeIsStoredUnderItsCodeNow)
{
    client("ACME", "Acme Pty Ltd");
    const auto stored = [this] { return Db::scalar(db(), "SELECT Client FROM CPurchaseOrders WHERE [Number] = 2").toString(); };
    for (const auto other : {ClientCodeGone::Meanwhile::BeingSaved, ClientCodeGone::Meanwhile::Stored}) {
        SCOPED_TRACE(int(other));
        Db::exec(db(), "DELETE FROM CPurchaseOrders");
        order(1, "MILLS");
        order(2, "MILLS");
        frmPurchaseOrders* w = open();
        ASSERT_TRUE(UserInput::click(w->cboClient->lineEdit()));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        prompt.messages.clear();
        std::optional<AnotherUserSaving> saving;
        if (other == ClientCodeGone::Meanwhile::BeingSaved) ClientCodeGone::ChangeCode(db(), "ACME", "ACME2", other, saving);
        ASSERT_TRUE(UserInput::type("A"));
        ASSERT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
        if (saving) {
            EXPECT_TRUE(saving->join()) << "the other user's change was not stored";
            ClientCodeGone::Refused(prompt, "ACME", w->windowTitle());
            EXPECT_EQ(w->txtClient->text(), "ACME2");
        } else {
            EXPECT_EQ(stored(), "ACME");
            ClientCodeGone::ChangeCode(db(), "ACME", "ACME2", other, saving);
        }
        EXPECT_EQ(stored(), "ACME2");
        const int shown = prompt.messages.size();
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
        EXPECT_EQ(caption(w), " purchase order 1 of 2");
        EXPECT_EQ(prompt.messages.size(), shown) << prompt.messages.value(shown).text.toStdString();
        EXPECT_EQ(stored(), "ACME2");
        delete w;
        ClientRules::ChangeCode(db(), "ACME2", "ACME");
    }
}

// Another user gives a supplier another code while the orders are open: the order that names it,
// gone to by the navigator's arrows, shows the supplier's name under its new code with its details
// button enabled, also when the arrow passes an order the other user deleted to the next one of
// that supplier; an order that names a code no client has shows none.
TEST_F(PurchaseOrdersScreenTest, AnOrderGoneToShowsItsSupplierAfterAnotherUserChangedItsCode)
{
    client("ACME", "Acme Pty Ltd");
    order(1, "MILLS");
    order(2, "ACME");
    order(3, "GONE");
    order(4, "ACME");
    order(5, "ACME");
    const auto orders = [this] {
        ClientCodeGone::MovedTo w = ClientCodeGone::Arrows(open());
        w.removeFourth = [](QSqlDatabase theirs) {
            const auto ledger = InvoiceLedger::Ledger::Creditors;
            const qint64 fourth = ClientCodeGone::FourthOf(theirs, PurchaseOrderStore::ListSql(ledger));
            EXPECT_EQ(PurchaseOrderStore::DeletePurchaseOrder(theirs, ledger, fourth, "Creditor Purchase Orders"),
                      PurchaseOrderStore::DeleteOutcome::Deleted);
        };
        return w;
    };
    ClientCodeGone::RunMovedTo({{"the arrows", orders}}, "MILLS", "Northside Mills", "ACME", "Acme Pty Ltd", db(), prompt,
                               "client_recoded_orders");
}

TEST_F(PurchaseOrdersScreenTest, RemovingAnOrderAsksFirstAndPrintingSavesItFirst)
{
    order(1, "MILLS");
    order(2, "MILLS");
    line(1, 2, "Flour", 3, 10);
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 3 WHERE [Counter] = 'CPurchaseOrder'");
    frmPurchaseOrders* w = open();
    EXPECT_EQ(w->txtNumber->text(), "2");

    // No is the default: nothing removed.
    action(w, "mnuActionRemove")->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, PurchaseOrderStore::DeleteQuestion);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_EQ(count("CPurchaseOrders"), 2);
    prompt.answers = {MsgBox::Yes};
    action(w, "mnuActionRemove")->trigger();
    EXPECT_EQ(count("CPurchaseOrders"), 1);
    EXPECT_EQ(count("CPurchaseOrderLines"), 0);
    EXPECT_EQ(caption(w), " purchase order 1 of 1");

    // Print: the new row is written first, then the "Invoice" report of the purchase order.
    w->cmdAddNew->click();
    w->txtDate->setFocus();
    type(w->txtFreight, "100", w->txtDate);
    prompt.messages.clear();
    w->cmdPrint->Click();
    EXPECT_EQ(Db::scalar(db(), "SELECT Freight FROM CPurchaseOrders WHERE [Number] = 3").toDouble(), 100);
    EXPECT_EQ(services.reports.callNames(), (QStringList{"OpenReport Invoice", "ShowDocument Invoice"}));
    ASSERT_EQ(services.reports.reports.size(), 1);
    const QList<QPair<QString, QVariant>> p = services.reports.reports[0]->parameters().items();
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].first, "Number");
    EXPECT_EQ(p[0].second.typeId(), QMetaType::Double);
    EXPECT_EQ(p[0].second.toDouble(), 3);
    EXPECT_EQ(p[1], (QPair<QString, QVariant>("Table", "PurchaseOrder")));
    EXPECT_EQ(p[2], (QPair<QString, QVariant>("Spec", "C")));
    EXPECT_EQ(p[3].first, "Connection");

    // A failed write of the order's row is shown, and the move does not happen.
    Db::exec(db(), "CREATE TRIGGER KeepOrders BEFORE UPDATE ON CPurchaseOrders BEGIN SELECT RAISE(ABORT, 'locked'); END");
    type(w->txtFreight, "250", w->txtDate);
    prompt.messages.clear();
    w->adoSource->MoveFirst();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags & int(MsgBox::Critical), int(MsgBox::Critical));
    EXPECT_TRUE(prompt.messages[0].text.contains("locked")) << prompt.messages[0].text.toStdString();
    EXPECT_EQ(w->txtNumber->text(), "3");
    EXPECT_EQ(caption(w), " purchase order 2 of 2");
    Db::exec(db(), "DROP TRIGGER KeepOrders");
    w->adoSource->MoveFirst();
    EXPECT_EQ(w->txtNumber->text(), "1");
    EXPECT_EQ(Db::scalar(db(), "SELECT Freight FROM CPurchaseOrders WHERE [Number] = 3").toDouble(), 250);

    // Without the delete right: "Access denied" and the order stays.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    prompt.messages.clear();
    action(w, "mnuActionRemove")->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, UserRights::AccessDeniedTitle);
    EXPECT_EQ(count("CPurchaseOrders"), 2);
}

TEST_F(PurchaseOrdersScreenTest, TheCellPickersWriteOnlyWhatThisScreenAskedFor)
{
    order(3, "MILLS");
    line(1, 3, "Rye flour", 2, 20);
    Db::exec(db(), "INSERT INTO BAccounts (Account, Description) VALUES ('5-2000', 'Packaging')");
    frmPurchaseOrders* w = open();
    frmPicker* picker = GetPicker();
    w->dgLines->setRow(0);
    w->dgLines->core().setCol(PLR::AccountCol);
    int col = PLR::AccountCol;
    Recordset* rs = w->dgLines->Recordset();
    ASSERT_NE(rs, nullptr);
    w->dgLines->events().DropDown(*rs, col);
    EXPECT_EQ(picker->Tag(), "grid");
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_EQ(picker->Value().toString(), "5-1000");
    picker->setValue("5-2000");
    EXPECT_EQ(w->dgLines->Value().toString(), "5-2000");
    picker->Dismiss();
    // A pick another screen asked for does not reach this grid.
    picker->setTag("grid");
    picker->setAction(2);
    picker->setValue("5-1000");
    EXPECT_EQ(w->dgLines->Value().toString(), "5-2000");
    picker->setAction(0);
}

TEST_F(PurchaseOrdersScreenTest, ThePrintedPurchaseOrder)
{
    order(5, "MILLS");
    Db::exec(db(), "UPDATE CPurchaseOrders SET Freight = 100, FreightTax = 10, Notes = 'Back door', ShipName = 'Bakery', "
                   "ShipSuburb = 'Springfield', ShipState = 'NSW', ShipPostcode = '2000'");
    line(1, 5, "Flour", 3, 10);
    auto doc = QtReportEngine::instance().OpenReport("Invoice");
    doc->SetParameter("Number", 5.0);
    doc->SetParameter("Table", "PurchaseOrder");
    doc->SetParameter("Spec", "C");
    doc->SetParameter("Connection", db().connectionName());
    doc->ShowDocument();
    frmReport* window = QtReportEngine::instance().lastReportWindow();
    ASSERT_NE(window, nullptr);
    const QString pdf = QDir(reportOutputDir()).filePath("purchase-order.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    PdfTools::firstPagePng(pdf, QDir(reportOutputDir()).filePath("purchase-order-page1"));
    delete window;
    const QString text = PdfTools::text(pdf);
    for (const char* expected : {"Purchase Order", "Order date", "Northside Mills", "Deliver to", "9 Dock Rd", "Flour", "$33.00",
                                 "$100.00", "$10.00", "$143.00", "Back door", "Please quote our purchase order number"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Tax Invoice"));
    EXPECT_FALSE(text.contains("Invoice terms"));
}

// A purchase order's date emptied or typed as "abc" is refused on every way out of the order: the
// arrow, Esc, the close box, Alt+F4, Add new and Print by a click and by their keys. The date stays
// as stored and shows again; the next try leaves.
TEST_F(PurchaseOrdersScreenTest, AnOrdersDateEmptiedOrMistypedIsRefusedOnEveryWayOut)
{
    PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 2, 20));
    const qint64 number = PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 3, 3));
    const auto window = [this] {
        frmPurchaseOrders* w = open();
        return DateBoxLeaves::Window{
            .window = w, .date = w->txtDate, .navigator = w->adoSource, .addNew = w->cmdAddNew, .print = w->cmdPrint};
    };
    const auto stored = [&] {
        return Db::scalar(db(), "SELECT [Date] FROM CPurchaseOrders WHERE [Number] = ?", {number}).toString();
    };
    DateBoxLeaves::RunTable(window, stored, "Creditor Purchase Orders", prompt, "frmPurchaseOrders_date");
}

// An order's only line, a date that is no date typed into it and refused as the window is closed,
// then deleted by its access key: the close box and the navigator's arrow work at once from then
// on, with no word, and store nothing more.
TEST_F(PurchaseOrdersScreenTest, AWayOutWorksAfterTheLineWhoseEditWasRefusedIsDeleted)
{
    for (const bool byArrow : {false, true}) {
        SCOPED_TRACE(byArrow ? "the navigator's arrow" : "the close box");
        Db::exec(db(), "DELETE FROM CPurchaseOrders");
        Db::exec(db(), "DELETE FROM CPurchaseOrderLines");
        order(1, "MILLS");
        order(2, "MILLS");
        line(21, 2, "Flour", 2, 10);
        frmPurchaseOrders* w = open();
        QPointer<QWidget> window(w);
        ASSERT_EQ(caption(w), " purchase order 2 of 2");
        RefusedLineDeleted::TypeCloseAndDelete(services, polls, w, w->dgLines, 0, PLR::DateCol, "31/02/2026", w->cmdDeleteLine, Qt::Key_I);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM CPurchaseOrderLines").toInt(), 0) << "the line was not deleted";
        const QStringList after = DumpTables(db(), {"CPurchaseOrders", "CPurchaseOrderLines"});
        {
            ProgramMessages messages(services, polls, QMessageBox::Ok);
            if (byArrow) ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
            else ClientFormDrops::closeBox(w);
            QApplication::processEvents();
            EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.value(0).text.toStdString();
            EXPECT_EQ(messages.opened, QStringList());
        }
        if (byArrow) EXPECT_EQ(caption(w), " purchase order 1 of 2") << "the order was not left";
        else EXPECT_TRUE(closes(window)) << "the window stays";
        EXPECT_EQ(DumpTables(db(), {"CPurchaseOrders", "CPurchaseOrderLines"}), after) << "stored";
        delete window.data();
    }
}

// A line added takes the order's date as the header shows it, typed there and not yet saved; the
// stored one while the box shows no date.
TEST_F(PurchaseOrdersScreenTest, ALineAddedTakesTheDateTheHeaderShows)
{
    PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 1, 15));
    PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 2, 10));
    DateBoxLeaves::RunNewLineDates(
        [this] {
            frmPurchaseOrders* w = open();
            EXPECT_EQ(caption(w), " purchase order 2 of 2");
            return DateBoxLeaves::Lines{.window = w, .date = w->txtDate, .addLine = w->cmdAddLine, .grid = w->dgLines, .dateCol = PLR::DateCol};
        },
        prompt);
}

} // namespace
