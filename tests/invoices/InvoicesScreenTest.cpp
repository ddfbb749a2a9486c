#include "ClientBoxLeaves.h"
#include "ClientCodeGone.h"
#include "ClientFormDrops.h"
#include "ClientListKeys.h"
#include "DateBoxLeaves.h"
#include "GridClicks.h"
#include "InvoicesScreenFixture.h"
#include "ProgramMessages.h"
#include "RefusedCellWays.h"
#include "StatementsSent.h"
#include "UserInput.h"

#include "controls/screens/frmPicker.h"
#include "controls/screens/frmSearch.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/aFormHeader.h"
#include "cktButton.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceStore.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoices.h"
#include "invoices/screens/frmPayment.h"
#include "invoices/screens/frmSelectClient.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"
#include "platform/widgets/Accessibility.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

// The invoice screen as the menu opens it: made by name, given Table, shown.
class InvoicesScreenTest : public InvoicesScreenFixture {
protected:
    frmInvoices* open(const QString& letter)
    {
        auto* w = make<frmInvoices>("frmInvoices");
        w->setProperty("Table", letter);
        show(w);
        return w;
    }
    void invoice(const QString& letter, qint64 number, const QString& client, const QString& date = "2025-02-01")
    {
        Db::exec(db(), QString("INSERT INTO %1Invoices ([Number], [Date], Client) VALUES (?, ?, ?)").arg(letter),
                 {number, date, client});
    }
    void line(const QString& letter, qint64 lineNumber, qint64 invoice, const QString& sortDate, const QString& description,
              double total)
    {
        Db::exec(db(),
                 QString("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                         "Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) VALUES (?, ?, ?, ?, ?, '4-1000', 1, ?, 0.1, ?, ?, ?)")
                     .arg(letter),
                 {lineNumber, invoice, sortDate, sortDate, description, total / 1.1, total / 11, total, total});
    }
    QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(name); }
    QString cell(frmInvoices* w, int row, int column)
    {
        QAbstractItemModel* m = w->dgLines->innerGrid()->model();
        return m->index(row, column).data().toString();
    }
    void snap(QWidget* w, const QString& file)
    {
        QApplication::processEvents(); // the layout follows a changed caption first
        shot(w, file);
    }
    int rows(frmInvoices* w) { return w->dgLines->innerGrid()->model()->rowCount(); }
    // The screen of that ledger as the client box's ways out reach it, the client stored that of invoice number.
    ClientBoxLeaves::Screen leaving(const QString& letter, int number)
    {
        frmInvoices* w = open(letter);
        return {
            .box = {.names = w->cboClient,
                    .code = w->txtClient,
                    .navigator = w->adoSource,
                    .stored = [this, letter, number] {
                        return Db::scalar(db(), QString("SELECT Client FROM %1Invoices WHERE [Number] = ?").arg(letter), {number})
                            .toString();
                    }},
            .print = w->cmdPrint,
            .addNew = w->cmdAddNew,
            .otherLedger = [w, letter] { w->setProperty("Table", letter == "D" ? "C" : "D"); },
            // The client button's key ("C&lient details...", "Supp&lier details...") takes no focus
            // from the box: the filter's save is what refuses.
            .filter = [w] { return ClientFormDrops::chooseFromMenuByKey(w->cmdEditClient, Qt::Key_L, w->mnuEditClient, "mnuEditFilter"); },
            .details = w->cmdEditClient,
            .pay = w->cmdPay,
        };
    }
    QString caption(frmInvoices* w) { return w->adoSource->Caption(); }
};

TEST_F(InvoicesScreenTest, TheLedgerLetterSwitchesCaptionsAndTheListedInvoices)
{
    frmInvoices* w = open("D");
    EXPECT_EQ(caption(w), " no invoices");
    EXPECT_FALSE(w->TheLot->isVisible());
    EXPECT_TRUE(w->NoInvoices->isVisible());
    EXPECT_FALSE(w->cmdActions->isEnabled());
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    snap(w, "frmInvoices_empty.png");

    client("ACME", "Acme Pty Ltd");
    client("SUPP", "Supplies Co");
    for (int n = 1; n <= 3; ++n) invoice("D", n, "ACME");
    Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client, TemplateNumber) VALUES (9, '2025-01-01', 'ACME', 4)");
    invoice("C", 7, "SUPP");
    Db::exec(db(), "UPDATE CInvoices SET ReferenceNumber = 'INV-5521' WHERE [Number] = 7");

    w->setProperty("Table", "D");
    EXPECT_EQ(caption(w), " invoice 3 of 3");
    EXPECT_TRUE(w->TheLot->isVisible());
    EXPECT_TRUE(w->cmdActions->isEnabled() && w->cmdPrint->isEnabled());
    EXPECT_EQ(w->txtNumber->text(), "3");
    EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");

    w->setProperty("Table", "C");
    EXPECT_EQ(w->windowTitle(), "Creditor Invoices");
    EXPECT_EQ(w->Header->Caption(), "Creditor Invoices");
    EXPECT_EQ(w->lblClient->text(), "Supplier Name");
    EXPECT_EQ(w->cmdEditClient->text(), "Supp&lier details...");
    EXPECT_EQ(action(w, "mnuEditFilter")->text(), "Filter by this supplier");
    EXPECT_FALSE(w->txtNumber->isVisible());
    EXPECT_TRUE(w->txtRefNumber->isVisible());
    EXPECT_EQ(w->txtRefNumber->text(), "INV-5521");
    EXPECT_EQ(caption(w), " invoice 1 of 1");
    line("C", 1, 7, "2025-02-01", "Printer paper", 55);
    w->setProperty("Table", "C");
    EXPECT_EQ(rows(w), 1);
    snap(w, "frmInvoices_creditor.png");

    w->setProperty("Table", "D");
    EXPECT_EQ(w->windowTitle(), "Debtor Invoices");
    EXPECT_EQ(w->lblClient->text(), "Client Name");
    EXPECT_EQ(w->cmdEditClient->text(), "C&lient details...");
    EXPECT_EQ(action(w, "mnuEditFilter")->text(), "Filter by this client");
    EXPECT_TRUE(w->txtNumber->isVisible());
    EXPECT_FALSE(w->txtRefNumber->isVisible());
    EXPECT_EQ(caption(w), " invoice 3 of 3");
}

TEST_F(InvoicesScreenTest, EachInvoiceShowsItsLinesAndTheHeaderIsSavedWhenLeft)
{
    client("ACME", "Acme Pty Ltd");
    invoice("D", 1, "ACME");
    invoice("D", 2, "ACME");
    line("D", 10, 1, "2025-02-01", "Only line of one", 110);
    line("D", 22, 2, "2025-02-03", "Later", 220);
    line("D", 21, 2, "2025-02-03", "Same day, lower number", 55);
    line("D", 23, 2, "2025-01-15", "Earliest", 11);

    frmInvoices* w = open("D");
    EXPECT_EQ(caption(w), " invoice 2 of 2");
    ASSERT_EQ(w->dgLines->Cols(), 9);
    const QStringList captions = {"Date", "Description", "Account", "Qty", "Price", "GST Rate", "GST Amount", "Total", "Still Due"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(w->dgLines->innerGrid()->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
    ASSERT_EQ(rows(w), 3);
    EXPECT_EQ(cell(w, 0, 1), "Earliest");
    EXPECT_EQ(cell(w, 1, 1), "Same day, lower number");
    EXPECT_EQ(cell(w, 2, 1), "Later");
    EXPECT_EQ(cell(w, 2, 7), "$220.00");
    EXPECT_EQ(cell(w, 2, 5), "10%");
    // The line strip's commands are there for the invoice on view.
    for (QPushButton* b : {w->cmdAddLine, w->cmdDeleteLine, w->cmdPay, w->cmdReverse}) EXPECT_TRUE(b->isEnabled());

    w->txtPurchaseOrder->setText("PO-77");
    type(w->txtFreight, "12.5", w->txtPurchaseOrder);
    EXPECT_EQ(w->txtFreightTax->text(), "1.25");
    w->txtFreight->setFocus();
    QTest::keyClick(w->txtFreight, Qt::Key_Return);
    EXPECT_EQ(w->txtFreight->text(), "$12.50");
    snap(w, "frmInvoices_debtor.png");

    w->adoSource->cmdPrevious->click();
    EXPECT_EQ(caption(w), " invoice 1 of 2");
    ASSERT_EQ(rows(w), 1);
    EXPECT_EQ(cell(w, 0, 1), "Only line of one");
    QSqlQuery q = Db::exec(db(), "SELECT RelatedPurchaseOrder, Freight, FreightTax FROM DInvoices WHERE [Number] = 2");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "PO-77");
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 1.25);

    // A date the header cannot take is reported, the screen stays on the invoice and the box shows
    // the stored date again; so when the window is closed.
    for (const bool closing : {false, true}) {
        w->txtDate->setText("31/02/2025");
        if (closing) {
            EXPECT_FALSE(w->close());
        } else {
            w->adoSource->cmdNext->click();
        }
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(caption(w), " invoice 1 of 2");
        ASSERT_FALSE(prompt.messages.isEmpty());
        EXPECT_TRUE(prompt.messages.last().text.contains("date")) << prompt.messages.last().text.toStdString();
        EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM DInvoices WHERE [Number] = 1").toString(), "2025-02-01");
        EXPECT_EQ(w->txtDate->text(), "01/02/2025");
    }

    // A holder of the screen may still keep it open.
    w->txtDate->setText("03/02/2025");
    int asked = 0;
    QObject::connect(w, &frmInvoices::Unloading, [&](int& Cancel) {
        ++asked;
        Cancel = asked == 1;
    });
    EXPECT_FALSE(w->close());
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM DInvoices WHERE [Number] = 1").toString(), "2025-02-03");
    EXPECT_TRUE(w->close());
    EXPECT_EQ(asked, 2);
}

// Another user stores notes for the invoice on view. Notes typed over them are refused with the
// grids' message when the screen leaves the invoice, and the box shows theirs; notes left alone
// while the header is saved (the print saves it, reading the row again) show theirs and are never
// written back over them. The user moves on afterwards.
TEST_F(InvoicesScreenTest, NotesAnotherUserStoredMeanwhileAreNotWrittenOver)
{
    client("ACME", "Acme Pty Ltd");
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "notes typed" : "notes left alone");
        Db::exec(db(), "DELETE FROM DInvoices");
        invoice("D", 1, "ACME");
        invoice("D", 2, "ACME");
        prompt.messages.clear();
        frmInvoices* w = open("D");
        ASSERT_EQ(caption(w), " invoice 2 of 2");
        action(w, "mnuEditNotes")->trigger();
        if (typed) {
            ASSERT_TRUE(UserInput::click(w->txtNotes));
            ASSERT_TRUE(UserInput::type("Ours"));
        }
        ASSERT_TRUE(UserInput::click(w->cmdNotesClose));
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), "UPDATE DInvoices SET Notes = 'Theirs' WHERE [Number] = 2");
        }
        const auto notes = [&] { return Db::scalar(db(), "SELECT Notes FROM DInvoices WHERE [Number] = 2").toString(); };
        if (typed) {
            ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text, Recordset::RowChangedText);
            EXPECT_EQ(caption(w), " invoice 2 of 2");
        } else {
            ASSERT_TRUE(UserInput::click(w->txtPurchaseOrder));
            ASSERT_TRUE(UserInput::type("PO-9"));
            // The print button saves the invoice before it offers its prints.
            ASSERT_TRUE(UserInput::click(w->cmdPrint));
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
            EXPECT_EQ(Db::scalar(db(), "SELECT RelatedPurchaseOrder FROM DInvoices WHERE [Number] = 2").toString(), "PO-9");
        }
        EXPECT_EQ(w->txtNotes->toPlainText(), "Theirs");
        EXPECT_EQ(notes(), "Theirs");
        // Nothing is pending: the screen moves on without a message and writes nothing more.
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
        EXPECT_EQ(caption(w), " invoice 1 of 2");
        EXPECT_EQ(prompt.messages.size(), typed ? 1 : 0);
        EXPECT_EQ(notes(), "Theirs");
        EXPECT_TRUE(w->close());
    }
}

TEST_F(InvoicesScreenTest, ANewInvoiceAsksForItsClientAndACancelTakesNoNumber)
{
    client("ACME", "Acme Pty Ltd");
    frmInvoices* w = open("D");
    const QVariant counterBefore = Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'DInvoice'");

    whenShown("frmSelectClient", [](QWidget* s) { static_cast<frmSelectClient*>(s)->cmdCancel->click(); });
    w->cmdAddNew->click();
    EXPECT_EQ(Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'DInvoice'"), counterBefore);
    EXPECT_EQ(count("DInvoices"), 0);
    EXPECT_EQ(count("UAudit"), 0);
    EXPECT_EQ(caption(w), " no invoices");

    whenShown("frmSelectClient", [](QWidget* s) {
        auto* select = static_cast<frmSelectClient*>(s);
        select->cboClient->setEditText("Acme Pty Ltd");
        select->cmdOk->click();
    });
    w->cmdAddNew->click();
    const qint64 number = counterBefore.toLongLong();
    QSqlQuery q = Db::exec(db(), "SELECT [Number], [Date], Client FROM DInvoices");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), number);
    EXPECT_EQ(q.value(1).toString(), "2025-03-04");
    EXPECT_EQ(q.value(2).toString(), "ACME");
    QSqlQuery a = Db::exec(db(), "SELECT * FROM UAudit");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value("AuditAction").toString(), "added");
    EXPECT_TRUE(a.value("Account").isNull());
    EXPECT_EQ(a.value("AuditArea").toString(), "debtor invoices");
    EXPECT_EQ(a.value("AuditRecord").toLongLong(), number);
    EXPECT_EQ(a.value("RecordKind").toInt(), 1);
    EXPECT_EQ(caption(w), " invoice 1 of 1");
    EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
    EXPECT_EQ(w->focusWidget(), w->txtDate);
    EXPECT_EQ(w->txtDate->selectedText(), "04/03/2025");
}

// Add new writes the invoice and shows it reading the list of invoices once: the navigator asks
// the data file for the new invoice's row, not for the list again (here longer than a page).
TEST_F(InvoicesScreenTest, ANewInvoiceIsShownReadingTheListOnce)
{
    client("ACME", "Acme Pty Ltd");
    for (int n = 1; n <= 150; ++n) invoice("D", n, "ACME");
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 151 WHERE Counter = 'DInvoice'");
    frmInvoices* w = open("D");
    ASSERT_EQ(caption(w), " invoice 150 of 150");
    whenShown(
        "frmSelectClient",
        [](QWidget* s) {
            auto* select = static_cast<frmSelectClient*>(s);
            EXPECT_TRUE(UserInput::click(select->cboClient->lineEdit()));
            EXPECT_TRUE(UserInput::type("Acme Pty Ltd", select->cboClient));
            EXPECT_TRUE(UserInput::click(select->cmdOk));
            if (select->isVisible()) select->close();
        },
        WindowPolls::Acts::WithKeys);
    const QStringList sent = StatementsSent(db(), [&] { ASSERT_TRUE(UserInput::click(w->cmdAddNew)); });
    // A read of the list: the list statement from its table on, wrapped by the recordset's paging.
    const QString list = InvoiceStore::ListSql(InvoiceLedger::Ledger::Debtors).section(" FROM ", 1);
    EXPECT_EQ(sent.filter(QRegularExpression("FROM " + QRegularExpression::escape(list) + "\\) LIMIT \\S+ OFFSET")).size(), 1)
        << sent.join("\n").toStdString();
    EXPECT_EQ(caption(w), " invoice 151 of 151");
    EXPECT_EQ(w->txtNumber->text(), "151");
}

// The client the New Invoice dialog took for the name typed is checked again as the invoice is
// added: when another user has given that client another code meanwhile (stored before OK, or
// being saved as OK is pressed), no invoice is added and no number used; the message shows, and
// the dialog asks again on the name, now with the client's code, which OK stores.
TEST_F(InvoicesScreenTest, ANewInvoicesClientWhoseCodeAnotherUserChangedIsAskedForAgain)
{
    for (const auto other : {ClientCodeGone::Meanwhile::Stored, ClientCodeGone::Meanwhile::BeingSaved}) {
        SCOPED_TRACE(int(other));
        Db::exec(db(), "DELETE FROM DInvoices");
        Db::exec(db(), "DELETE FROM UAudit");
        Db::exec(db(), "DELETE FROM BClients");
        client("ACME", "Acme Pty Ltd");
        frmInvoices* w = open("D");
        const qint64 next = Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'DInvoice'").toLongLong();
        prompt.messages.clear();
        std::optional<AnotherUserSaving> saving;
        QStringList shown; // the name and code the dialog shows, each time it is shown
        // Asked again, the dialog is only clicked: the keys are waited for where the name is typed.
        WindowPolls::Poll poll = polls.whenever(
            [] { return qobject_cast<frmSelectClient*>(QApplication::activeModalWidget()); },
            [&](QWidget* shownNow) {
                auto* select = static_cast<frmSelectClient*>(shownNow);
                shown << select->cboClient->currentText() + " / " + select->txtClient->text();
                if (shown.size() == 1) {
                    ASSERT_TRUE(takesKeys(select));
                    ASSERT_TRUE(UserInput::click(select->cboClient->lineEdit()));
                    ASSERT_TRUE(QTest::qWaitFor([select] { return select->cboClient->lineEdit()->hasFocus(); }, kPatienceMs));
                    ASSERT_TRUE(UserInput::type("Acme Pty Ltd", select->cboClient));
                    ASSERT_EQ(select->txtClient->text(), "ACME");
                    ClientCodeGone::ChangeCode(db(), "ACME", "ACME2", other, saving);
                }
                // Asked again (and only once more): OK as it stands.
                EXPECT_TRUE(UserInput::click(shown.size() <= 2 ? select->cmdOk : select->cmdCancel));
            });
        ASSERT_TRUE(UserInput::click(w->cmdAddNew));
        poll.stop();
        if (saving) {
            EXPECT_TRUE(saving->join()) << "the other user's change was not stored";
        }
        ASSERT_EQ(shown, QStringList({" / ", "Acme Pty Ltd / ACME2"}));
        ClientCodeGone::Refused(prompt, "ACME", "Debtor Invoices");
        QSqlQuery q = Db::exec(db(), "SELECT [Number], Client FROM DInvoices");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), next) << "the refused try took a number";
        EXPECT_EQ(q.value(1).toString(), "ACME2");
        EXPECT_FALSE(q.next());
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UAudit WHERE AuditAction = 'added'").toInt(), 1);
        EXPECT_EQ(caption(w), " invoice 1 of 1");
        EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
        delete w;
    }
}

// Add new's client list, however it is opened (by F4 or its arrow, before or after typing): Return
// chooses the client the typing matches or the entry moved to with the arrow keys, and with
// nothing matched none (OK then asks to add the name, and No makes no invoice).
TEST_F(InvoicesScreenTest, ANewInvoicesClientListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db());
    frmInvoices* w = open("D");
    for (const ClientListKeys::Case& c : ClientListKeys::Table()) {
        SCOPED_TRACE(c.name);
        const int before = count("DInvoices");
        bool driven = false;
        whenShown("frmSelectClient", [&](QWidget* s) {
            auto* select = static_cast<frmSelectClient*>(s);
            driven = true;
            const auto look = [&] {
                if (c.opened != ClientListKeys::Opened::TypedThenF4 || c.typed != "west" || !c.moves.isEmpty()) return;
                // The list opens on the name typed, not on its first entry.
                EXPECT_EQ(select->cboClient->view()->currentIndex().data().toString(), "Westside Finance");
                EXPECT_TRUE(GridClicks::withPopup(select, select->cboClient->view()->window())
                                .save(testOutputDir() + "/frmSelectClient_list_f4.png"));
            };
            EXPECT_TRUE(ClientListKeys::drive(select->cboClient, c, look));
            EXPECT_EQ(select->cboClient->currentText(), c.shown);
            EXPECT_EQ(select->txtClient->text(), c.code);
            EXPECT_TRUE(prompt.messages.isEmpty());
            prompt.answers = {MsgBox::No}; // a name of no client is not added
            EXPECT_TRUE(UserInput::click(select->cmdOk));
            if (select->isVisible()) {
                EXPECT_TRUE(UserInput::click(select->cmdCancel));
            }
        }, WindowPolls::Acts::WithKeys);
        ASSERT_TRUE(UserInput::click(w->cmdAddNew));
        ASSERT_TRUE(driven);
        if (c.code.isEmpty()) {
            EXPECT_EQ(count("DInvoices"), before);
        } else {
            EXPECT_EQ(count("DInvoices"), before + 1);
            EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices ORDER BY [Number] DESC LIMIT 1").toString(), c.code);
            EXPECT_EQ(w->cboClient->currentText(), c.shown);
        }
        prompt.messages.clear();
        prompt.answers.clear();
    }
}

// An invoice's own client list takes what is typed as the new invoice's does.
TEST_F(InvoicesScreenTest, AnInvoicesClientListChoosesOnlyWhatIsTypedOrMovedTo)
{
    ClientListKeys::AddClients(db());
    invoice("D", 1, "COASTA");
    frmInvoices* w = open("D");
    ASSERT_EQ(w->cboClient->currentText(), "Coastal Cafe");
    prompt.answers = {MsgBox::No, MsgBox::No, MsgBox::No}; // a name of no client, if ever left, is not added
    ClientListKeys::RunTable(w->cboClient, w->txtClient, ClientListKeys::Clients, "[NEW]");
}

// A client begun in the client form (Client details... › Edit details, Add new) and given up again
// leaves the invoice's client as it was, in both ledgers (the creditors' button reads "Supplier
// details..."); one kept and then deleted there empties the box, and the invoice is not left
// without its client.
TEST_F(InvoicesScreenTest, AClientGivenUpInTheClientFormLeavesTheInvoicesClient)
{
    ClientListKeys::AddClients(db());
    for (const char* letter : {"D", "C"}) {
        SCOPED_TRACE(letter);
        invoice(letter, 1, "");
        invoice(letter, 2, "WESTSI");
        frmInvoices* w = open(letter);
        ASSERT_EQ(caption(w), " invoice 2 of 2");
        ASSERT_EQ(w->cboClient->currentText(), "Westside Finance");
        const ClientFormDrops::Window screen{
            .openForm = [w] { return ClientFormDrops::chooseFromMenu(w->cmdEditClient, w->mnuEditClient, "mnuEditDetails"); },
            .names = w->cboClient,
            .code = w->txtClient,
            .navigator = w->adoSource,
            .stored = [this, letter] {
                return Db::scalar(db(), QString("SELECT Client FROM %1Invoices WHERE [Number] = 2").arg(letter)).toString();
            },
            .deleted = ClientFormDrops::Deleted::MoveRefused,
        };
        ClientFormDrops::RunTable(screen, "WESTSI", "Westside Finance", db(), prompt, QString("client_form_%1").arg(letter));
        EXPECT_TRUE(w->close());
    }
}

// A client name cleared by hand is refused as the invoice is left by the navigator's arrows (which
// take no focus from the box), as when the focus leaves the box; an invoice stored without a
// client is passed through.
TEST_F(InvoicesScreenTest, AnInvoiceIsNotLeftWithItsClientClearedByHand)
{
    ClientListKeys::AddClients(db());
    invoice("D", 1, "");
    invoice("D", 2, "WESTSI");
    frmInvoices* w = open("D");
    ASSERT_EQ(caption(w), " invoice 2 of 2");
    const ClientFormDrops::Window screen{
        .names = w->cboClient,
        .code = w->txtClient,
        .navigator = w->adoSource,
        .stored = [this] { return Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = 2").toString(); },
        .deleted = ClientFormDrops::Deleted::MoveRefused,
    };
    ClientFormDrops::ClearedByHand(screen, "WESTSI", "Westside Finance", prompt);
}

// A client emptied or given a name no client has is refused every way an invoice is left, in both
// ledgers, as the navigator's arrow refuses it: nothing is written and nothing the way leads to
// opens; closing shows the stored client again, and the next try closes with it.
TEST_F(InvoicesScreenTest, AnInvoiceIsNotLeftAnyWayWithItsClientEmptiedOrUnknown)
{
    ClientListKeys::AddClients(db());
    for (const QString letter : {"D", "C"}) {
        SCOPED_TRACE(letter.toStdString());
        invoice(letter, 1, "");
        invoice(letter, 2, "WESTSI");
        ClientBoxLeaves::RunTable([this, letter] { return leaving(letter, 2); }, "WESTSI", "Westside Finance", db(), prompt,
                                  "client_leaves_" + letter, polls);
    }
}

// An invoice whose client is stored without a name (the box shows none) keeps its client every
// way it is left with nothing typed, the arrows included, without a word, in both ledgers.
TEST_F(InvoicesScreenTest, AnInvoiceWhoseClientHasNoNameKeepsItEveryWayOut)
{
    ClientListKeys::AddClients(db());
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('NONAME', NULL)");
    for (const QString letter : {"D", "C"}) {
        SCOPED_TRACE(letter.toStdString());
        invoice(letter, 1, "NONAME");
        invoice(letter, 2, "WESTSI");
        ClientBoxLeaves::RunNameless([this, letter] { return leaving(letter, 1); }, "NONAME", prompt, polls);
    }
}

// A client retyped on an invoice is checked again as the invoice is written, in both ledgers: when
// another user has given that client another code meanwhile, the save is refused with a message and
// nothing is written; the box takes the client's code now, and the next try stores that. A client
// the user did not retype is written as it is stored, whatever became of it: its code changed by
// another user (and carried to the invoice), a code no client has, the bill's "UNKNOWN", the
// marker of a client still to be chosen, none.
TEST_F(InvoicesScreenTest, AnInvoicesRetypedClientIsCheckedAgainAsTheInvoiceIsWritten)
{
    client("ACME", "Acme Pty Ltd");
    client("BETA", "Beta Traders");
    for (const QString letter : {"D", "C"}) {
        SCOPED_TRACE(letter.toStdString());
        const auto open = [this, letter] {
            Db::exec(db(), QString("DELETE FROM %1Invoices").arg(letter));
            invoice(letter, 1, "BETA");
            invoice(letter, 2, "BETA");
            return leaving(letter, 2);
        };
        ClientCodeGone::RunTable(open, "BETA", "ACME", "Acme Pty Ltd", db(), prompt, "client_gone_" + letter);
    }
    if (HasFatalFailure()) return;

    const struct {
        const char* name;
        QString stored;
        QString changedTo = {};
    } untouched[] = {
        {"a client whose code another user changes", "ACME", "ACME2"},
        {"a code no client has", "GONE"},
        {"the bill's unknown client", "UNKNOWN"},
        {"the marker of a client still to be chosen", "[NEW]"},
        {"no client", ""},
    };
    for (const auto& u : untouched) {
        SCOPED_TRACE(u.name);
        Db::exec(db(), "DELETE FROM DInvoices");
        invoice("D", 1, "BETA");
        invoice("D", 2, u.stored);
        frmInvoices* w = open("D");
        ASSERT_EQ(w->txtClient->text(), u.stored);
        std::optional<AnotherUserSaving> none;
        if (!u.changedTo.isEmpty()) ClientCodeGone::ChangeCode(db(), u.stored, u.changedTo, ClientCodeGone::Meanwhile::Stored, none);
        ASSERT_TRUE(UserInput::click(w->txtDate));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type("05/02/2025"));
        prompt.messages.clear();
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(caption(w), " invoice 1 of 2");
        QSqlQuery q = Db::exec(db(), "SELECT [Date], Client FROM DInvoices WHERE [Number] = 2");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "2025-02-05");
        EXPECT_EQ(q.value(1).toString(), u.changedTo.isEmpty() ? u.stored : u.changedTo);
        delete w;
        if (!u.changedTo.isEmpty()) ClientRules::ChangeCode(db(), u.changedTo, u.stored);
    }
}

// Another user gives a client another code while the invoices are open: the invoice that names it,
// gone to by the navigator's arrows, shows the client's name under its new code with its client
// details enabled, in both ledgers, also when the arrow passes an invoice the other user deleted
// to the next one of that client; an invoice that names a code no client has shows none.
TEST_F(InvoicesScreenTest, AnInvoiceGoneToShowsItsClientAfterAnotherUserChangedItsCode)
{
    client("FENCE", "100% Fencing");
    client("ACME", "Acme Pty Ltd");
    const auto records = [this](const QString& letter) {
        invoice(letter, 1, "FENCE");
        invoice(letter, 2, "ACME");
        invoice(letter, 3, "GONE");
        invoice(letter, 4, "ACME");
        invoice(letter, 5, "ACME");
        return [this, letter] {
            ClientCodeGone::MovedTo w = ClientCodeGone::Arrows(open(letter));
            w.removeFourth = [this, letter](QSqlDatabase theirs) {
                const auto ledger = letter == "C" ? InvoiceLedger::Ledger::Creditors : InvoiceLedger::Ledger::Debtors;
                const qint64 fourth = ClientCodeGone::FourthOf(theirs, InvoiceStore::ListSql(ledger));
                EXPECT_EQ(InvoiceStore::DeleteInvoice(theirs, ledger, fourth, "Invoices", env().UserName(), services.now()),
                          InvoiceStore::DeleteOutcome::Deleted);
            };
            return w;
        };
    };
    ClientCodeGone::RunMovedTo({{"debtors", records("D")}, {"creditors", records("C")}}, "FENCE", "100% Fencing", "ACME", "Acme Pty Ltd",
                               db(), prompt, "client_recoded_invoices");
}

// An invoice shows its own client's name, and none when it stores no client (or the marker of a
// client still to be chosen), whichever invoice the user arrives from; cancelling the changes of
// an invoice that stores none takes a name chosen meanwhile away again.
TEST_F(InvoicesScreenTest, AnInvoiceThatStoresNoClientShowsNoName)
{
    ClientListKeys::AddClients(db());
    const QStringList stored = {"WESTSI", "", "HARBOU", "[NEW]", "WESTSI"};
    for (int i = 0; i < stored.size(); ++i) invoice("D", i + 1, stored[i]);
    frmInvoices* w = open("D");
    ASSERT_EQ(caption(w), " invoice 5 of 5");
    const struct {
        bool back;
        int at;
        QString shown;
    } walk[] = {{true, 4, ""}, {true, 3, "Harbour Cafe"}, {true, 2, ""}, {true, 1, "Westside Finance"}, {false, 2, ""}};
    for (const auto& step : walk) {
        SCOPED_TRACE(step.at);
        ASSERT_TRUE(UserInput::click(step.back ? w->adoSource->cmdPrevious : w->adoSource->cmdNext));
        ASSERT_EQ(w->adoSource->Position(), step.at);
        EXPECT_EQ(w->cboClient->currentText(), step.shown);
    }
    snap(w, "frmInvoices_no_client.png");

    ASSERT_TRUE(UserInput::click(w->cboClient->lineEdit()));
    ASSERT_TRUE(UserInput::type("Coastal"));
    ASSERT_EQ(w->cboClient->currentText(), QString("Coastal Cafe"));
    ASSERT_EQ(w->txtClient->text(), QString("COASTA"));
    ASSERT_TRUE(ClientFormDrops::chooseFromMenu(w->cmdActions, w->mnuActions, "mnuActionCancel"));
    EXPECT_EQ(w->txtClient->text(), "");
    EXPECT_EQ(w->cboClient->currentText(), "");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    for (int i = 0; i < stored.size(); ++i)
        EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {i + 1}).toString(), stored[i]) << i + 1;
}

TEST_F(InvoicesScreenTest, RemovingAnInvoiceAsksFirstAndKeepsAPaidOneWhole)
{
    client("ACME", "Acme Pty Ltd");
    for (int n = 1; n <= 3; ++n) invoice("D", n, "ACME");
    line("D", 11, 1, "2025-02-01", "One", 110);
    line("D", 31, 3, "2025-02-01", "Three", 330);
    line("D", 32, 3, "2025-02-02", "Three again", 33);
    frmInvoices* w = open("D");

    prompt.answers = {MsgBox::No};
    action(w, "mnuActionRemove")->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "Are you sure you want to permanently delete this invoice and all of its associated data ?..");
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_TRUE(prompt.messages[0].flags & int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("DInvoices"), 3);

    prompt.answers = {MsgBox::Yes};
    action(w, "mnuActionRemove")->trigger();
    EXPECT_EQ(count("DInvoices"), 2);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines WHERE InvoiceNumber = 3").toInt(), 0);
    EXPECT_EQ(Db::scalar(db(), "SELECT AuditRecord FROM UAudit WHERE AuditAction = 'deleted'").toInt(), 3);
    EXPECT_EQ(caption(w), " invoice 2 of 2");
    EXPECT_EQ(w->txtNumber->text(), "2");

    // Invoice 1 has a payment on its line: it stays as it is.
    Db::exec(db(), "INSERT INTO DInvoicePayments VALUES (11, 500, 1, 110)");
    w->adoSource->MoveFirst();
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    action(w, "mnuActionRemove")->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, InvoiceStore::HasPaymentsText);
    EXPECT_EQ(count("DInvoices"), 2);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines WHERE InvoiceNumber = 1").toInt(), 1);

    // Deleting the last ones leaves the empty screen.
    Db::exec(db(), "DELETE FROM DInvoicePayments");
    prompt.answers = {MsgBox::Yes, MsgBox::Yes};
    action(w, "mnuActionRemove")->trigger();
    action(w, "mnuActionRemove")->trigger();
    EXPECT_EQ(count("DInvoices"), 0);
    EXPECT_EQ(caption(w), " no invoices");
    EXPECT_FALSE(w->TheLot->isVisible());
}

TEST_F(InvoicesScreenTest, TheClientBoxRefusesAnEmptyNameAndAddsAnUnknownOne)
{
    client("ACME", "Acme Pty Ltd");
    invoice("D", 1, "ACME");
    frmInvoices* w = open("D");

    type(w->cboClient, "", w->txtFreight);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "You have not entered a valid client. Please enter or select a client before proceeding.");
    EXPECT_EQ(prompt.messages[0].title, "Warning");
    EXPECT_TRUE(w->cboClient->hasFocus());

    // An unknown name: the client is stored before its form shows.
    QVariant storedBeforeForm;
    whenShown("frmClients", [&](QWidget* f) {
        storedBeforeForm = Db::scalar(db(), "SELECT [Number] FROM BClients WHERE [Name] = 'O\"Brien Holdings'");
        static_cast<frmClients*>(f)->cmdClose->click();
    });
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    QTest::keyClick(w->cboClient->lineEdit(), Qt::Key_Backspace); // no completion of what is typed next
    type(w->cboClient, "O\"Brien Holdings", w->txtFreight);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "The name you have entered does not appear in the database. Do you wish to add it ?..");
    EXPECT_EQ(prompt.messages[0].title, "Question");
    ASSERT_TRUE(storedBeforeForm.isValid());
    EXPECT_EQ(w->txtClient->text(), storedBeforeForm.toString());
    EXPECT_EQ(w->cboClient->currentText(), "O\"Brien Holdings");
    w->adoSource->MoveFirst(); // the header is written when the invoice is left
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = 1").toString(), storedBeforeForm.toString());
}

TEST_F(InvoicesScreenTest, TheDeliveryPanelTakesAndStoresTheClientsDefault)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Address, Suburb, State, Postcode) "
                   "VALUES ('POST', 'Post Only', '1 Main St', 'Hobart', 'TAS', '7000')");
    invoice("D", 1, "POST");
    frmInvoices* w = open("D");
    // Arriving on an invoice without a delivery street takes the client's default.
    EXPECT_EQ(w->txtShip[0]->text(), "1 Main St");
    for (QLineEdit* b : w->txtShip) b->clear();
    w->cmdUseDefault->click();
    const QStringList expected = {"1 Main St", "Hobart", "TAS", "7000", "Post Only"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w->txtShip[i]->text(), expected[i]);

    action(w, "mnuEditShip")->trigger();
    EXPECT_TRUE(w->Ship->isVisible());
    EXPECT_FALSE(w->TheLot->isEnabled());
    EXPECT_FALSE(w->Buttons->isEnabled());
    w->txtShip[0]->setText("2 Dock Rd");
    w->cmdMakeDefault->click();
    EXPECT_EQ(clientField("POST", "ShipAddress").toString(), "2 Dock Rd");
    EXPECT_EQ(clientField("POST", "ShipName").toString(), "Post Only");
    snap(w, "frmInvoices_delivery.png");
    action(w, "mnuEditShip")->trigger();
    EXPECT_FALSE(w->Ship->isVisible());
    EXPECT_TRUE(w->TheLot->isEnabled());
    // Another window taking the activation closes the panel too.
    action(w, "mnuEditShip")->trigger();
    EXPECT_TRUE(w->Ship->isVisible());
    clickElsewhere();
    EXPECT_TRUE(closes(w->Ship));
    EXPECT_TRUE(w->TheLot->isEnabled() && w->Buttons->isEnabled());
    show(w);

    // A client code of no client: nothing is written, and the user is told.
    w->txtClient->setText("GONE");
    prompt.messages.clear();
    w->cmdMakeDefault->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, InvoiceStore::NoClientToUpdateText);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients WHERE [Number] = 'GONE'").toInt(), 0);

    w->txtClient->setText("POST");
    action(w, "mnuEditNotes")->trigger();
    EXPECT_TRUE(w->Notes->isVisible());
    QTest::keyClicks(w->txtNotes, "Leave at the back door.");
    snap(w, "frmInvoices_notes.png");
    w->cmdNotesClose->click();
    EXPECT_FALSE(w->Notes->isVisible());
}

TEST_F(InvoicesScreenTest, ThePrintsHandTheirParametersInOrder)
{
    services.clock = [] { return QDateTime(QDate(2026, 5, 15), QTime(11, 0)); };
    Db::exec(db(), "DELETE FROM UPeriods");
    Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (3, '2025-07-01', '2026-06-30', 1)");
    client("O'BRIE", "O'Brien");
    invoice("D", 12, "O'BRIE");
    frmInvoices* w = open("D");
    RecordingReportEngine& reports = services.reports;

    action(w, "mnuPrintInvoice")->trigger();
    ASSERT_EQ(reports.reports.size(), 1);
    EXPECT_EQ(reports.reports[0]->name(), "Invoice");
    EXPECT_EQ(reports.reports[0]->parameters().names(),
              QStringList({"Spec", "Table", "Credit", "Balance", "Number", "Connection"}));
    EXPECT_EQ(reports.reports[0]->parameter("Spec").toString(), "D");
    EXPECT_EQ(reports.reports[0]->parameter("Table").toString(), "Invoice");
    EXPECT_FALSE(reports.reports[0]->parameter("Credit").toBool());
    EXPECT_FALSE(reports.reports[0]->parameter("Balance").toBool());
    EXPECT_EQ(reports.reports[0]->parameter("Number").toDouble(), 12);

    action(w, "mnuPrintCredit")->trigger();
    EXPECT_TRUE(reports.reports[1]->parameter("Credit").toBool());
    action(w, "mnuPrintBalance")->trigger();
    EXPECT_TRUE(reports.reports[2]->parameter("Balance").toBool());
    // The standard edition shows no medical prints.
    EXPECT_FALSE(action(w, "mnuPrintMedicalInvoice")->isVisible());
    EXPECT_TRUE(action(w, "mnuPrintStatement")->isVisible());

    reports.calls.clear();
    reports.answers = {ReportEngine::Confirmed};
    reports.choose = [](ReportOptions& o) {
        o.StartDate = "01/07/2025";
        o.EndDate = "31/05/2026";
        o.Number = "O'BRIE";
        o.Detail = 1;
    };
    action(w, "mnuPrintStatement")->trigger();
    ASSERT_EQ(reports.calls.size(), 3);
    EXPECT_EQ(reports.calls[0].kind, "ShowOptions");
    EXPECT_EQ(reports.calls[0].value.toLongLong(), 39);
    EXPECT_EQ(reports.calls[0].presets, QStringList({"1:01/07/2025", "2:31/05/2026", "32:O'BRIE", "4:1"}));
    const auto& statement = reports.reports.last();
    EXPECT_EQ(statement->name(), "Statement");
    EXPECT_EQ(statement->parameters().names(), QStringList({"StartDate", "EndDate", "Number", "Detail", "Spec"}));
    EXPECT_EQ(statement->parameter("Number").toString(), "O'BRIE");
    EXPECT_EQ(statement->parameter("Spec").toString(), "D");
    EXPECT_EQ(reports.callNames().last(), "ShowDocument Statement");
}

TEST_F(InvoicesScreenTest, FilteringByAClientCodeWithAQuoteAndBackToTheSameInvoice)
{
    client("O'BRIE", "O'Brien");
    client("ACME", "Acme Pty Ltd");
    invoice("D", 1, "O'BRIE");
    invoice("D", 2, "ACME");
    invoice("D", 3, "O'BRIE");
    invoice("D", 4, "ACME");
    line("D", 31, 3, "2025-02-01", "Third's line", 33);
    frmInvoices* w = open("D");
    ASSERT_TRUE(w->adoSource->MoveTo(3));

    action(w, "mnuEditFilter")->trigger();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(action(w, "mnuEditFilter")->isChecked());
    EXPECT_EQ(w->adoSource->RecordCount(), 2);
    EXPECT_TRUE(caption(w).endsWith(" of 2 (filtered)")) << caption(w).toStdString();
    EXPECT_EQ(w->txtNumber->text(), "3");
    w->adoSource->MoveFirst();
    EXPECT_EQ(w->txtNumber->text(), "1");
    EXPECT_EQ(caption(w), " invoice 1 of 2 (filtered)");
    w->adoSource->MoveLast();

    action(w, "mnuEditFilter")->trigger();
    EXPECT_FALSE(action(w, "mnuEditFilter")->isChecked());
    EXPECT_EQ(caption(w), " invoice 3 of 4");
    EXPECT_EQ(w->txtNumber->text(), "3");
    ASSERT_EQ(rows(w), 1);
    EXPECT_EQ(cell(w, 0, 1), "Third's line");
}

TEST_F(InvoicesScreenTest, TheRecordSearchReusesAScreenForTheOtherLedger)
{
    client("ACME", "Acme Pty Ltd");
    client("SUPP", "Supplies Co");
    invoice("D", 1, "ACME");
    invoice("D", 2, "ACME");
    invoice("C", 1, "SUPP");
    frmInvoices* w = open("C");
    ISearchHitScreen* search = w;
    EXPECT_TRUE(search->ShowSearchHit({.type = SearchQuery::DebtorInvoice, .number = 1, .ledger = InvoiceLedger::Ledger::Debtors}));
    EXPECT_EQ(w->windowTitle(), "Debtor Invoices");
    EXPECT_EQ(w->lblClient->text(), "Client Name");
    EXPECT_TRUE(w->txtNumber->isVisible());
    EXPECT_EQ(caption(w), " invoice 1 of 2");
    EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");

    EXPECT_FALSE(search->ShowSearchHit({.type = SearchQuery::CreditorInvoice, .number = 99, .ledger = InvoiceLedger::Ledger::Creditors}));
}

TEST_F(InvoicesScreenTest, HeaderKeysThePickerTheClientFormAndTheConditions)
{
    client("ACME", "Acme Pty Ltd");
    invoice("D", 1, "ACME");
    frmInvoices* w = open("D");

    // Enter moves on from the date box.
    w->txtDate->setFocus();
    QTest::keyClick(w->txtDate, Qt::Key_Return);
    EXPECT_TRUE(w->cboClient->hasFocus());

    // The date drop-down: a pick goes into the date box.
    w->cboDate->click();
    frmPicker* picker = GetPicker();
    EXPECT_EQ(picker->Tag(), "combo");
    EXPECT_EQ(picker->Action(), 1);
    picker->setValue(QDate(2025, 2, 14));
    EXPECT_EQ(w->txtDate->text(), "14/02/2025");
    picker->Dismiss();

    // Cancel changes made to the current invoice: the stored values show again.
    action(w, "mnuActionCancel")->trigger();
    EXPECT_EQ(w->txtDate->text(), "01/02/2025");

    // Edit details: one client form for the screen, standing on the invoice's client.
    action(w, "mnuEditDetails")->trigger();
    QPointer<frmClients> form = w->Client;
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CurrentNumber(), "ACME");
    form->cmdClose->click();
    action(w, "mnuEditDetails")->trigger();
    EXPECT_EQ(w->Client, form);
    form->cmdClose->click();

    // Conditions: the text template editor on "InvoiceNotes", opened by name.
    struct EditorDouble : QWidget, ITemplateEditor {
        QString key;
        void setKey(const QString& text) override { key = text; }
    };
    QPointer<EditorDouble> editor;
    WindowRegistry::instance().registerScreen("frmEditTemplate", [&] {
        editor = new EditorDouble;
        return editor.data();
    });
    action(w, "mnuEditConditions")->trigger();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->key, "InvoiceNotes");
    EXPECT_TRUE(editor->isVisible());
    editor->close();
    WindowRegistry::instance().registerScreen("frmEditTemplate", {});

    // Closing the screen unloads its client form.
    EXPECT_TRUE(w->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

// An invoice's date emptied or typed as "abc" is refused on every way out of the invoice, in both
// ledgers: the arrow, Esc, the close box, Alt+F4, Add new and Print by a click and by their keys,
// the other ledger and the filter. The date stays as stored and shows again; the next try leaves.
TEST_F(InvoicesScreenTest, AnInvoicesDateEmptiedOrMistypedIsRefusedOnEveryWayOut)
{
    client("ACME", "Acme Pty Ltd");
    client("SUPP", "Supplies Co");
    for (const QString letter : {"D", "C"}) {
        SCOPED_TRACE(letter.toStdString());
        const InvoiceLedger::Ledger ledger = InvoiceLedger::Parse(letter);
        const QString code = letter == "D" ? "ACME" : "SUPP";
        InvoiceStore::AddInvoice(db(), ledger, code, QDate(2025, 1, 15), "Tester", services.now());
        const qint64 number = InvoiceStore::AddInvoice(db(), ledger, code, QDate(2025, 2, 10), "Tester", services.now());
        const auto window = [&] {
            frmInvoices* w = open(letter);
            return DateBoxLeaves::Window{
                .window = w,
                .date = w->txtDate,
                .navigator = w->adoSource,
                .addNew = w->cmdAddNew,
                .print = w->cmdPrint,
                .changeLedger = [w, letter] {
                    w->setProperty("Table", letter == "D" ? "C" : "D");
                    return testing::AssertionSuccess();
                },
                .filter = [w] { return ClientFormDrops::chooseFromMenu(w->cmdEditClient, w->mnuEditClient, "mnuEditFilter"); }};
        };
        const auto stored = [&] {
            return Db::scalar(db(), QString("SELECT [Date] FROM %1Invoices WHERE [Number] = ?").arg(letter), {number}).toString();
        };
        DateBoxLeaves::RunTable(window, stored, letter == "D" ? "Debtor Invoices" : "Creditor Invoices", prompt,
                                "frmInvoices_date_" + letter);
        if (HasFatalFailure()) return;
    }
}

// An invoice an earlier version stored without a date opens with an empty date box and is left
// and shown again untouched without a word. "abc" typed there is refused and the box is empty
// again, so the next arrow leaves; a date typed there is stored.
TEST_F(InvoicesScreenTest, AnInvoiceStoredWithoutADateTakesATypedDate)
{
    client("ACME", "Acme Pty Ltd");
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "ACME", QDate(2025, 1, 15), "Tester", services.now());
    const qint64 number =
        InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "ACME", QDate(2025, 2, 10), "Tester", services.now());
    Db::exec(db(), "UPDATE DInvoices SET [Date] = NULL WHERE [Number] = ?", {number});
    const auto stored = [&] { return Db::scalar(db(), "SELECT [Date] FROM DInvoices WHERE [Number] = ?", {number}); };
    frmInvoices* w = open("D");
    EXPECT_EQ(caption(w), " invoice 2 of 2");
    EXPECT_EQ(w->txtDate->text(), "");
    const auto there = [&] {
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
        EXPECT_EQ(caption(w), " invoice 1 of 2");
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdNext));
        EXPECT_EQ(caption(w), " invoice 2 of 2");
        EXPECT_EQ(w->txtDate->text(), "");
        EXPECT_TRUE(stored().isNull());
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    };
    const auto typeAndLeave = [&](const QString& text) {
        ASSERT_TRUE(UserInput::click(w->txtDate));
        ASSERT_TRUE(UserInput::type(text));
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
    };
    there();
    if (HasFatalFailure()) return;

    typeAndLeave("abc");
    if (HasFatalFailure()) return;
    EXPECT_EQ(caption(w), " invoice 2 of 2");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The date you have entered is invalid. Please check the value and try again.");
    EXPECT_EQ(w->txtDate->text(), "") << "the box shows what is stored";
    prompt.messages.clear();
    there();
    if (HasFatalFailure()) return;

    typeAndLeave("10/02/2025");
    if (HasFatalFailure()) return;
    EXPECT_EQ(caption(w), " invoice 1 of 2");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(stored().toString(), "2025-02-10");
    ASSERT_TRUE(UserInput::click(w->adoSource->cmdNext));
    EXPECT_EQ(w->txtDate->text(), "10/02/2025");
}

// A line added takes the invoice's date as the header box shows it, typed there and not yet saved;
// the stored date while the box shows no date.
TEST_F(InvoicesScreenTest, ALineAddedTakesTheDateTheHeaderShows)
{
    client("ACME", "Acme Pty Ltd");
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "ACME", QDate(2025, 1, 15), "Tester", services.now());
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "ACME", QDate(2025, 2, 10), "Tester", services.now());
    DateBoxLeaves::RunNewLineDates(
        [this] {
            frmInvoices* w = open("D");
            EXPECT_EQ(caption(w), " invoice 2 of 2");
            return DateBoxLeaves::Lines{
                .window = w, .date = w->txtDate, .addLine = w->cmdAddLine, .grid = w->dgLines, .dateCol = InvoiceLineRules::DateCol};
        },
        prompt);
}

// The record search's Display while the invoice shown is refused (its date or its client emptied):
// the refusal shows once, the screen stays on the invoice and the search stays open.
TEST_F(InvoicesScreenTest, TheRecordSearchsDisplayStopsAtARefusalOnce)
{
    ClientListKeys::AddClients(db());
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "WESTSI", QDate(2025, 1, 15), "Tester", services.now());
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "WESTSI", QDate(2025, 2, 10), "Tester", services.now());
    const auto stored = [this] { return Db::scalar(db(), "SELECT Client || ' ' || [Date] FROM DInvoices WHERE [Number] = 2").toString(); };
    for (const bool date : {true, false}) {
        SCOPED_TRACE(date ? "the date emptied" : "the client emptied");
        QPointer<frmInvoices> w = open("D");
        ASSERT_EQ(caption(w), " invoice 2 of 2");
        const QString before = stored();
        ASSERT_TRUE(UserInput::click(date ? static_cast<QWidget*>(w->txtDate) : w->cboClient->lineEdit()));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
        prompt.messages.clear();

        // In the search, once it shows: invoice 1 found by its number, Display; then Cancel.
        int found = -1, shownThen = -1, at = -1;
        bool openThen = false;
        polls.whenModal<frmSearch>([&](frmSearch* search) {
            EXPECT_TRUE(UserInput::click(search->txtSearch));
            EXPECT_TRUE(UserInput::type("1", search->txtSearch));
            found = search->ResultRows() > 0 ? search->ResultValue(0, "Number").toInt() : 0;
            EXPECT_TRUE(UserInput::click(search->cmdDisplay));
            shownThen = int(prompt.messages.size());
            openThen = search->isVisible();
            at = w->adoSource->Position();
            if (search->isVisible()) {
                EXPECT_TRUE(UserInput::click(search->cmdCancel));
            }
            if (search->isVisible()) search->reject();
        }, WindowPolls::Acts::WithKeys);
        ASSERT_TRUE(UserInput::click(w->cmdSearch));

        ASSERT_EQ(found, 1) << "the search found invoice 1";
        EXPECT_EQ(shownThen, 1) << "the refusal shows once";
        ASSERT_FALSE(prompt.messages.isEmpty());
        EXPECT_EQ(prompt.messages[0].text, date ? DateBoxLeaves::kInvalidDate : ClientFormDrops::kInvalidClient);
        EXPECT_TRUE(openThen) << "the search stays open";
        EXPECT_EQ(at, 2) << "the screen stays on the invoice";
        EXPECT_EQ(caption(w), " invoice 2 of 2");
        EXPECT_EQ(stored(), before);
        delete w.data();
    }
}

// A line button (Add line, Delete line) left for, by a click or by its key, while the invoice's
// client is emptied: the warning shows once, and no line is added or deleted; the user is back at
// the client box.
TEST_F(InvoicesScreenTest, ALineButtonIsHeldBackOnceByAnEmptiedClient)
{
    ClientListKeys::AddClients(db());
    invoice("D", 1, "");
    invoice("D", 2, "WESTSI");
    line("D", 1, 2, "2025-02-01", "Flour", 110);
    const auto lines = [this] { return Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines WHERE InvoiceNumber = 2").toInt(); };
    struct Way {
        const char* name;
        QPushButton* frmInvoices::*button;
        Qt::Key key; // Qt::Key_unknown: clicked
    };
    const QList<Way> ways = {{"Add line clicked", &frmInvoices::cmdAddLine, Qt::Key_unknown},
                             {"Add line by Alt+A", &frmInvoices::cmdAddLine, Qt::Key_A},
                             {"Delete line clicked", &frmInvoices::cmdDeleteLine, Qt::Key_unknown},
                             {"Delete line by Alt+D", &frmInvoices::cmdDeleteLine, Qt::Key_D}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QPointer<frmInvoices> w = open("D");
        ASSERT_EQ(caption(w), " invoice 2 of 2");
        ASSERT_EQ(rows(w), 1);
        ASSERT_TRUE(UserInput::click(w->cboClient->lineEdit()));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
        prompt.messages.clear();
        QPushButton* button = w->*way.button;
        if (way.key == Qt::Key_unknown) {
            ASSERT_TRUE(UserInput::click(button));
        } else {
            // A key the button takes shows it pressed until it clicks.
            ASSERT_TRUE(UserInput::key(way.key, Qt::AltModifier));
            EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }, kPatienceMs));
        }
        QApplication::processEvents();
        ClientBoxLeaves::Shown(prompt, ClientBoxLeaves::Named::Emptied);
        EXPECT_EQ(rows(w), 1) << "the lines shown";
        EXPECT_EQ(lines(), 1) << "the lines stored";
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->cboClient->hasFocus(); }, kPatienceMs)) << "the box to name a client in";
        EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = 2").toString(), "WESTSI");
        delete w.data();
    }
}

// The buttons beside the client box (Add line, Delete line, Pay), clicked and by their keys, and the
// strip's Print (Alt+P) and Add new (Alt+N) by their keys, while the invoice's client is emptied or
// names no client (not added: No), in both ledgers, with the program's own message window, which
// leaves no window active as it closes: the warning or the question shows once and holds the button
// back, whichever window is active once it closed. No line is added or deleted, nothing is printed,
// paid or added, the invoice stores its client; the window in front again, the user is at the box.
TEST_F(InvoicesScreenTest, AButtonIsHeldBackOnceByARefusedClientAnsweredInTheProgramsOwnMessage)
{
    using ClientBoxLeaves::Named;
    ClientListKeys::AddClients(db());
    struct Way {
        const char* name;
        std::function<QWidget*(frmInvoices*)> button;
        Qt::Key key; // Qt::Key_unknown: clicked
    };
    const QList<Way> ways = {
        {"Add line clicked", [](frmInvoices* w) { return w->cmdAddLine; }, Qt::Key_unknown},
        {"Add line by Alt+A", [](frmInvoices* w) { return w->cmdAddLine; }, Qt::Key_A},
        {"Delete line clicked", [](frmInvoices* w) { return w->cmdDeleteLine; }, Qt::Key_unknown},
        {"Delete line by Alt+D", [](frmInvoices* w) { return w->cmdDeleteLine; }, Qt::Key_D},
        {"Pay clicked", [](frmInvoices* w) { return w->cmdPay; }, Qt::Key_unknown},
        {"Pay by Alt+Y", [](frmInvoices* w) { return w->cmdPay; }, Qt::Key_Y},
        {"Print by Alt+P", [](frmInvoices* w) { return w->cmdPrint; }, Qt::Key_P},
        {"Add new by Alt+N", [](frmInvoices* w) { return w->cmdAddNew; }, Qt::Key_N},
    };
    for (const QString letter : {"D", "C"}) {
        const auto stored = [this, letter](const char* what) {
            return Db::scalar(db(), QString("SELECT %1").arg(QString::fromLatin1(what).arg(letter))).toString();
        };
        for (const Named named : {Named::Emptied, Named::Unknown}) {
            for (const Way& way : ways) {
                SCOPED_TRACE(testing::Message() << letter.toStdString() << ", "
                                                << (named == Named::Emptied ? "emptied" : "a name of no client") << ", then " << way.name);
                // Each case on the same two invoices, the second with one line.
                Db::exec(db(), QString("DELETE FROM %1InvoiceLines").arg(letter));
                Db::exec(db(), QString("DELETE FROM %1Invoices").arg(letter));
                invoice(letter, 1, "");
                invoice(letter, 2, "WESTSI");
                line(letter, 1, 2, "2025-02-01", "Flour", 110);
                services.reports.reports.clear();
                QPointer<frmInvoices> w = open(letter);
                ASSERT_EQ(caption(w), " invoice 2 of 2");
                ASSERT_EQ(rows(w), 1);
                ASSERT_EQ(cell(w, 0, InvoiceLineRules::DescriptionCol), "Flour");
                ClientBoxLeaves::Name({.box = {.names = w->cboClient, .code = w->txtClient}}, named);
                if (HasFatalFailure()) return;
                ASSERT_TRUE(keysGoInto(w->cboClient));
                QWidget* button = way.button(w);
                {
                    ProgramMessages messages(services, polls, QMessageBox::No);
                    if (way.key == Qt::Key_unknown) {
                        ASSERT_TRUE(UserInput::click(button));
                    } else {
                        ASSERT_TRUE(UserInput::key(way.key, Qt::AltModifier));
                        // A push button the key takes shows it pressed until it clicks.
                        if (auto* push = qobject_cast<QAbstractButton*>(button)) {
                            EXPECT_TRUE(QTest::qWaitFor([push] { return !push->isDown(); }, kPatienceMs));
                        }
                    }
                    QApplication::processEvents();
                    ASSERT_EQ(messages.messages.size(), 1) << messages.messages.value(1).text.toStdString();
                    EXPECT_EQ(messages.messages[0].text,
                              named == Named::Emptied ? ClientFormDrops::kInvalidClient : ClientBoxLeaves::kAddQuestion);
                    EXPECT_EQ(messages.messages[0].title, named == Named::Emptied ? "Warning" : "Question");
                    EXPECT_EQ(messages.opened, QStringList()) << "the way went on";
                }
                EXPECT_EQ(rows(w), 1) << "the lines shown";
                EXPECT_EQ(cell(w, 0, InvoiceLineRules::DescriptionCol), "Flour") << "the line shown";
                EXPECT_EQ(stored("COUNT(*) FROM %1InvoiceLines WHERE InvoiceNumber = 2"), "1") << "the lines stored";
                EXPECT_EQ(stored("COUNT(*) FROM %1Invoices"), "2") << "the invoices stored";
                EXPECT_EQ(caption(w), " invoice 2 of 2");
                EXPECT_TRUE(services.reports.reports.isEmpty()) << "printed";
                EXPECT_EQ(stored("Client FROM %1Invoices WHERE [Number] = 2"), "WESTSI");
                ASSERT_TRUE(ClientFormDrops::toFront(w));
                EXPECT_TRUE(QTest::qWaitFor([&] { return w->cboClient->hasFocus(); }, kPatienceMs)) << "the box to name a client in";
                EXPECT_EQ(w->cboClient->currentText(), named == Named::Emptied ? "" : ClientBoxLeaves::kUnknown) << "what was typed stays";
                delete w.data();
            }
        }
    }
}

// A date no calendar has, typed into an invoice's line and refused as the user goes to Print, by its
// key or a click, with the program's own message window: the refusal is told once, nothing prints,
// and the cell still holds what was typed.
TEST_F(InvoicesScreenTest, PrintIsHeldBackOnceByARefusedLineCell)
{
    ClientListKeys::AddClients(db());
    invoice("D", 1, "WESTSI");
    line("D", 1, 1, "2025-02-01", "Flour", 110);
    QPointer<frmInvoices> w = open("D");
    ASSERT_TRUE(w->cmdPrint->isEnabled());
    DataFlexGrid* grid = w->dgLines;
    using namespace RefusedCellWays;
    for (const Way& way : {byKey("Print by Alt+P", w->cmdPrint, Qt::Key_P), byClick("Print clicked", w->cmdPrint)}) {
        SCOPED_TRACE(way.name);
        typeAndLeave(services, polls, grid, 0, InvoiceLineRules::DateCol, "31/02/2025", way);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(services.reports.reports.isEmpty()) << "printed";
        backAtCell(grid, InvoiceLineRules::DateCol, "31/02/2025");
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << "told late: " << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM DInvoiceLines WHERE LineNumber = 1").toString(), "2025-02-01");
}

// The freight box shows "$0.00": a click selects it, so what is typed replaces it and is stored as
// typed; a text that is no amount is refused when the box is left, and nothing is stored.
TEST_F(InvoicesScreenTest, FreightTypedAfterAClickIsStoredAsTypedAndAFaultyOneIsRefused)
{
    client("ACME", "Acme Pty Ltd");
    invoice("D", 1, "ACME");
    invoice("D", 2, "ACME");
    frmInvoices* w = open("D");
    ASSERT_EQ(w->txtFreight->text(), "$0.00");
    auto clickAndType = [](QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    clickAndType(w->txtFreight, "25");
    EXPECT_EQ(w->txtFreight->text(), "25");
    QTest::mouseClick(w->txtPurchaseOrder, Qt::LeftButton);
    EXPECT_EQ(w->txtFreightTax->text(), "2.5");
    w->adoSource->cmdPrevious->click();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Freight FROM DInvoices WHERE [Number] = 2").toDouble(), 25);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT FreightTax FROM DInvoices WHERE [Number] = 2").toDouble(), 2.5);

    for (const QString bad : {"abc", "200$0.00", "1..5", "$"}) {
        SCOPED_TRACE(qPrintable(bad));
        prompt.messages.clear();
        clickAndType(w->txtFreight, bad);
        QTest::mouseClick(w->txtPurchaseOrder, Qt::LeftButton);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, "The freight must be a numeric value.");
        EXPECT_TRUE(w->txtFreight->hasFocus());
        EXPECT_EQ(w->txtFreight->selectedText(), bad);
        // Moving to another invoice stores nothing from the box.
        w->adoSource->cmdNext->click();
        EXPECT_EQ(caption(w), " invoice 1 of 2");
        EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT IFNULL(Freight, 0) FROM DInvoices WHERE [Number] = 1").toDouble(), 0);
        w->txtFreight->setText("$0.00");
        QTest::mouseClick(w->txtPurchaseOrder, Qt::LeftButton);
    }
}

// The letter a caption underlines takes the user to the caption's own box, from wherever the user
// is typing: the supplier's invoice number on the creditor invoices, the payment's reference or
// cheque number in the payment dialog.
TEST_F(InvoicesScreenTest, EachCaptionsUnderlinedLetterReachesItsBox)
{
    client("SUPP", "Supplies Co");
    invoice("C", 7, "SUPP");
    invoice("D", 8, "SUPP");
    struct Case {
        const char* name;
        std::function<QWidget*()> open; // shows the window
        const char* caption;
        std::function<QWidget*(QWidget*)> box, from;
    };
    const auto payment = [this](const QString& type) {
        return [this, type]() -> QWidget* {
            auto* p = make<frmPayment>("frmPayment");
            p->setProperty("Table", "D");
            p->setProperty("PaymentOption", 1);
            show(p);
            if (!type.isEmpty()) {
                p->PaymentType_DropDown();
                p->PaymentType->setCurrentIndex(p->PaymentType->findText(type));
            }
            return p;
        };
    };
    const QList<Case> cases = {
        {"creditor invoices", [this] { return open("C"); }, "Invoice Number",
         [](QWidget* w) { return static_cast<frmInvoices*>(w)->txtRefNumber; },
         [](QWidget* w) { return static_cast<frmInvoices*>(w)->txtDate; }},
        {"debtor invoices", [this] { return open("D"); }, "Invoice Number",
         [](QWidget* w) { return static_cast<frmInvoices*>(w)->txtNumber; },
         [](QWidget* w) { return static_cast<frmInvoices*>(w)->txtDate; }},
        {"payment", payment(""), "Payment reference number", [](QWidget* w) { return static_cast<frmPayment*>(w)->PaymentNumber; },
         [](QWidget* w) { return static_cast<frmPayment*>(w)->PaymentDate; }},
        {"cheque payment", payment("Cheque"), "Cheque number",
         [](QWidget* w) { return static_cast<frmPayment*>(w)->PaymentNumber; },
         [](QWidget* w) { return static_cast<frmPayment*>(w)->PaymentDate; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.open();
        QLabel* caption = nullptr;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible() && UserInput::shownText(l->text()) == QLatin1String(c.caption)) caption = l;
        ASSERT_NE(caption, nullptr) << "no caption shown";
        const QChar key = Accessibility::KeyOf(caption->text());
        ASSERT_TRUE(key.isLetter()) << "no letter underlined in " << caption->text().toStdString();
        ASSERT_TRUE(UserInput::click(c.from(w)));
        ASSERT_TRUE(UserInput::key(Qt::Key(key.toUpper().unicode()), Qt::AltModifier));
        EXPECT_EQ(QApplication::focusWidget(), c.box(w))
            << "Alt+" << QString(key).toStdString() << " went to " << UserInput::describe(QApplication::focusWidget()).toStdString();
        w->close();
    }
}
