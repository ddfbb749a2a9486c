#include "AnotherUserSaving.h"
#include "ClientFormDrops.h"
#include "ClientUses.h"
#include "GridClicks.h"
#include "InvoicesScreenFixture.h"
#include "ShownMessage.h"
#include "UserInput.h"

#include "cashbook/ClientStore.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/TemplateLineRules.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoiceTemplates.h"
#include "invoices/screens/frmInvoices.h"
#include "invoices/screens/frmSelectClient.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <functional>
#include <optional>

// The client form as an owner uses it: made by name, bound with Table, placed on a client or on
// a new row, shown, and heard back from through Dismissed.
class ClientFormTest : public InvoicesScreenFixture {
protected:
    frmClients* form()
    {
        if (!f) {
            f = make<frmClients>("frmClients");
            f->setProperty("Table", "D");
        }
        return f;
    }
    frmClients* f = nullptr;
};

TEST_F(ClientFormTest, ANewClientTakesItsNameAndCodeFromTheContact)
{
    frmClients* c = form();
    EXPECT_EQ(c->property("Table").toString(), "B");
    QSignalSpy dismissed(c, SIGNAL(Dismissed()));
    show(c);
    c->cmdAdd->click();
    EXPECT_EQ(c->cboTermDays->currentText(), "30");
    EXPECT_EQ(c->cboTermFrom->currentText(), "date of invoice");
    type(c->txtField[7], "Jane", c->txtField[13]);
    type(c->txtField[13], "Citizen", c->txtField[8]);
    EXPECT_EQ(c->txtField[2]->text(), "Jane Citizen");
    EXPECT_EQ(c->txtField[0]->text(), "JANECI");
    shot(c, "frmClients.png");
    c->cmdDetails_Click(true); // the patient details of the medical practitioners' edition
    EXPECT_TRUE(c->Details->isVisible());
    shot(c, "frmClients_details.png");
    c->cmdDetails_Click(false);
    c->cmdClose->click();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(c->property("ClientNumber").toString(), "JANECI");
    EXPECT_EQ(clientField("JANECI", "Name").toString(), "Jane Citizen");
    EXPECT_EQ(clientField("JANECI", "LastModified").toString(), "2025-03-04 09:30:00");
    EXPECT_TRUE(clientField("JANECI", "Term").isNull());

    show(c);
    c->cmdAdd->click();
    type(c->txtField[7], "Jane", c->txtField[13]);
    type(c->txtField[13], "Citizen", c->txtField[8]);
    EXPECT_EQ(c->txtField[0]->text(), "JANECI1");
    c->cmdClose->click();
    EXPECT_EQ(c->property("ClientNumber").toString(), "JANECI1");
    EXPECT_EQ(count("BClients"), 2);
}

TEST_F(ClientFormTest, TheTermIsShownInTwoBoxesAndWrittenWhenOneIsLeft)
{
    client("NULLT", "Null Term");
    client("MONTH", "Month End", "07-M");
    frmClients* c = form();
    ASSERT_TRUE(c->MoveToClient("MONTH"));
    EXPECT_EQ(c->cboTermDays->currentText(), "7");
    EXPECT_EQ(c->cboTermFrom->currentText(), "end of month");

    ASSERT_TRUE(c->MoveToClient("NULLT"));
    EXPECT_EQ(c->cboTermDays->currentText(), "30");
    EXPECT_EQ(c->cboTermFrom->currentText(), "date of invoice");
    show(c);
    type(c->txtField[8], "02 9999 1111", c->txtField[10]);
    c->cmdClose->click();
    EXPECT_TRUE(clientField("NULLT", "Term").isNull()); // the term boxes were not visited
    EXPECT_EQ(clientField("NULLT", "Phone").toString(), "02 9999 1111");
    EXPECT_EQ(clientField("NULLT", "LastModified").toString(), "2025-03-04 09:30:00");

    const struct {
        const char* days;
        int from;
        const char* shown;
        const char* term;
    } cases[] = {{"150", 0, "99", "99-I"}, {"7", 0, "7", "07-I"}, {"30", 1, "30", "30-M"}};
    for (const auto& t : cases) {
        c->MoveToClient("NULLT");
        show(c);
        c->cboTermFrom->setCurrentIndex(t.from);
        type(c->cboTermDays, t.days, c->txtField[8]);
        EXPECT_EQ(c->cboTermDays->currentText(), t.shown);
        c->cmdClose->click();
        EXPECT_EQ(clientField("NULLT", "Term").toString(), t.term) << t.days;
    }
}

TEST_F(ClientFormTest, ACodeInUseKeepsTheFormOpenAndStoresNothing)
{
    client("JANECI", "Jane Citizen");
    frmClients* c = form();
    QSignalSpy dismissed(c, SIGNAL(Dismissed()));
    show(c);
    c->cmdAdd->click();
    type(c->txtField[0], "JANECI", c->txtField[2]);
    type(c->txtField[2], "Another Jane", c->txtField[3]);
    c->cmdClose->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The client code JANECI is already in use. Please enter another code.");
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(c->property("ClientNumber").toString(), "");
    EXPECT_EQ(count("BClients"), 1);
    EXPECT_EQ(clientField("JANECI", "Name").toString(), "Jane Citizen");
    // Another code saves the same new row.
    type(c->txtField[0], "JANEC2", c->txtField[2]);
    c->cmdClose->click();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(clientField("JANEC2", "Name").toString(), "Another Jane");
}

// Five clients typed one after another with Add new between them, then OK: Add new saves the
// client being typed before it begins the next, and a client that cannot be saved stays on the
// screen with the reason until its code is mended; all five are stored.
TEST_F(ClientFormTest, AddNewSavesTheClientBeingTyped)
{
    client("JANECI", "Jane Citizen");
    frmClients* c = form();
    QSignalSpy dismissed(c, SIGNAL(Dismissed()));
    show(c);
    ASSERT_TRUE(UserInput::click(c->cmdAdd));
    const struct {
        const char* code;
        const char* name;
        const char* mended; // the code typed after the refusal
    } typed[] = {{"DVA", "Veterans Affairs", nullptr},
                 {"MEDI", "Medicare Australia", nullptr},
                 {"JANECI", "Jane Again", "JANEC2"},
                 {"BUPA", "Bupa Health", nullptr},
                 {"HCF", "HCF Health", nullptr}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.code);
        const bool last = &t == &typed[std::size(typed) - 1];
        QPushButton* next = last ? c->cmdClose : c->cmdAdd;
        ASSERT_TRUE(c->txtField[0]->hasFocus());
        ASSERT_TRUE(UserInput::type(t.code, c->txtField[0]));
        ASSERT_TRUE(UserInput::click(c->txtField[2]));
        ASSERT_TRUE(UserInput::type(t.name, c->txtField[2]));
        ASSERT_TRUE(UserInput::click(next));
        if (t.mended) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text,
                      QStringLiteral("The client code %1 is already in use. Please enter another code.").arg(t.code));
            EXPECT_EQ(c->txtField[0]->text(), t.code);
            EXPECT_EQ(c->txtField[2]->text(), t.name);
            ASSERT_TRUE(UserInput::click(c->txtField[0]));
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, c->txtField[0]));
            ASSERT_TRUE(UserInput::type(t.mended, c->txtField[0]));
            ASSERT_TRUE(UserInput::click(next));
        }
        if (!last) {
            EXPECT_EQ(c->txtField[0]->text(), "") << "a new row is begun";
        }
    }
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(c->property("ClientNumber").toString(), "HCF");
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(count("BClients"), 6);
    for (const auto& t : typed) EXPECT_EQ(clientField(t.mended ? t.mended : t.code, "Name").toString(), t.name) << t.code;
    EXPECT_EQ(clientField("JANECI", "Name").toString(), "Jane Citizen");
}

// An owner moving the form (to a client, to a name, by adding a client, by reading the clients
// again) while a client is being typed in it: the new or changed client is saved first; one that
// cannot be saved keeps the form on it with the reason, and the move does not happen.
TEST_F(ClientFormTest, AnOwnersMoveSavesTheClientBeingTyped)
{
    client("ACME", "Acme Pty Ltd");
    client("BUPA", "Bupa Health");
    frmClients* c = form();
    IClientForm& owner = *c;
    const struct {
        const char* code; // typed on a new row; nullptr: Bupa's phone changed instead
        const char* name;
        std::function<bool()> move;
        const char* standsOn; // nullptr: refused
    } cases[] = {
        {"DVA", "Veterans Affairs", [&] { return owner.MoveToClient("ACME"); }, "ACME"},
        {nullptr, nullptr, [&] { return owner.MoveToClient("ACME"); }, "ACME"},
        {"MEDI", "Medicare Australia", [&] { return owner.FindClientByName("Bupa"); }, "BUPA"},
        {"HCF", "HCF Health", [&] { return owner.AddClient("Lender Bank", "LENDER", true); }, "LENDER"},
        {"NIB", "NIB Health", [&] { owner.ReadClients(); return true; }, "ACME"},
        {"ACME", "Acme Again", [&] { return owner.MoveToClient("BUPA"); }, nullptr},
    };
    int stored = 2;
    for (const auto& t : cases) {
        SCOPED_TRACE(t.code ? t.code : "BUPA's phone");
        show(c);
        if (t.code) {
            ASSERT_TRUE(UserInput::click(c->cmdAdd));
            ASSERT_TRUE(UserInput::type(t.code));
            ASSERT_TRUE(UserInput::click(c->txtField[2]));
            ASSERT_TRUE(UserInput::type(t.name, c->txtField[2]));
        } else {
            ASSERT_TRUE(owner.MoveToClient("BUPA"));
            ASSERT_TRUE(UserInput::click(c->txtField[8]));
            ASSERT_TRUE(UserInput::type("02 9999 1111", c->txtField[8]));
        }
        const bool moved = t.move();
        EXPECT_EQ(moved, t.standsOn != nullptr);
        if (!t.standsOn) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text, "The client code ACME is already in use. Please enter another code.");
            EXPECT_EQ(c->txtField[0]->text(), "ACME");
            EXPECT_EQ(c->txtField[2]->text(), "Acme Again");
            EXPECT_EQ(clientField("ACME", "Name").toString(), "Acme Pty Ltd");
            EXPECT_EQ(count("BClients"), stored);
            continue;
        }
        EXPECT_EQ(c->CurrentNumber(), t.standsOn);
        if (t.code) EXPECT_EQ(clientField(t.code, "Name").toString(), t.name);
        else EXPECT_EQ(clientField("BUPA", "Phone").toString(), "02 9999 1111");
        stored += t.code ? 1 : 0;
        stored += QByteArray(t.standsOn) == "LENDER" ? 1 : 0;
        EXPECT_EQ(count("BClients"), stored);
    }
    EXPECT_EQ(prompt.messages.size(), 1);
}

TEST_F(ClientFormTest, DeleteRefusesAClientInUseAndRemovesAnUnusedOne)
{
    client("USED", "Used Pty Ltd");
    client("O'NEIL", "O'Neil \"Free\"");
    Db::exec(db(), "INSERT INTO DInvoices ([Number], Client) VALUES (1, 'USED')");
    frmClients* c = form();
    QSignalSpy dismissed(c, SIGNAL(Dismissed()));
    c->MoveToClient("USED");
    show(c);
    c->cmdDelete->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("invoices"));
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(count("BClients"), 2);

    ASSERT_TRUE(c->MoveToClient("O'NEIL"));
    EXPECT_EQ(c->txtField[2]->text(), "O'Neil \"Free\"");
    prompt.answers = {MsgBox::Yes};
    c->cmdDelete->click();
    EXPECT_EQ(prompt.messages.last().text, "Are you sure you want to permanently delete this client ?..");
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(c->property("ClientNumber").toString(), "");
    EXPECT_FALSE(clientField("O'NEIL", "Name").isValid());
}

// A new client begun on the form and thrown away with Delete (a name already typed into it): the
// form reports the client it was shown on and stands on it again, and the owner's next move
// writes nothing typed into the new client over that client. Shown on no client, it reports none.
TEST_F(ClientFormTest, ANewClientThrownAwayLeavesTheClientTheFormWasShownOn)
{
    client("WESTSI", "Westside Finance");
    frmClients* c = form();
    QSignalSpy dismissed(c, SIGNAL(Dismissed()));
    ASSERT_TRUE(c->MoveToClient("WESTSI"));
    show(c);
    ASSERT_TRUE(UserInput::click(c->cmdAdd));
    ASSERT_TRUE(UserInput::click(c->txtField[2]));
    ASSERT_TRUE(UserInput::type("Zephyr Traders", c->txtField[2]));
    ASSERT_TRUE(UserInput::click(c->cmdDelete));
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(c->property("ClientNumber").toString(), "WESTSI");
    EXPECT_EQ(c->CurrentNumber(), "WESTSI");
    EXPECT_EQ(c->txtField[2]->text(), "Westside Finance");
    ASSERT_TRUE(c->MoveToClient("WESTSI"));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(count("BClients"), 1);
    EXPECT_EQ(clientField("WESTSI", "Name").toString(), "Westside Finance");

    EXPECT_FALSE(c->MoveToClient("NOBODY"));
    show(c);
    ASSERT_TRUE(UserInput::click(c->cmdAdd));
    ASSERT_TRUE(UserInput::click(c->cmdDelete));
    EXPECT_EQ(dismissed.count(), 2);
    EXPECT_EQ(c->property("ClientNumber").toString(), "");
    EXPECT_EQ(count("BClients"), 1);
}

TEST_F(ClientFormTest, GoOpensWebAndMailAddressesOnly)
{
    QList<QUrl> opened;
    services.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    client("ACME", "Acme");
    frmClients* c = form();
    c->MoveToClient("ACME");
    show(c);
    c->txtField[12]->setText("www.acme.com.au");
    c->cmdNavigate[1]->click();
    c->txtField[11]->setText("MAILTO:a@b.au");
    c->cmdNavigate[0]->click();
    c->txtField[11]->setText("a@b.au");
    c->cmdNavigate[0]->click();
    c->txtField[12]->setText("file:///etc/passwd");
    c->cmdNavigate[1]->click();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].toString(), "http://www.acme.com.au");
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_EQ(opened[1].path(), "a@b.au");
    EXPECT_EQ(opened[2].toString(), "mailto:a@b.au");
    ASSERT_EQ(prompt.messages.size(), 1); // the file address was refused

    // Ctrl+Enter in the web box presses its "Go"; Enter alone moves on and types nothing.
    c->txtField[12]->setFocus();
    c->txtField[12]->setText("acme.com.au");
    UserInput::keyClick(c->txtField[12], Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[3].toString(), "http://acme.com.au");
    QTest::keyClick(c->txtField[12], Qt::Key_Return);
    EXPECT_FALSE(c->txtField[12]->hasFocus());
    EXPECT_EQ(c->txtField[12]->text(), "acme.com.au");
}

TEST_F(ClientFormTest, ClosesWhenAnotherWindowIsActivatedAndWithNoClient)
{
    client("ACME", "Acme");
    frmClients* c = form();
    QSignalSpy dismissed(c, SIGNAL(Dismissed()));
    c->MoveToClient("ACME");
    show(c);
    clickElsewhere();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismissed.count() == 1; }));
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->property("ClientNumber").toString(), "ACME");

    // An owner's search that finds nobody leaves the form without a client.
    EXPECT_FALSE(c->MoveToClient("NOBODY"));
    EXPECT_EQ(c->CurrentNumber(), "");
    show(c);
    c->cmdClose->click();
    EXPECT_EQ(dismissed.count(), 2);
    EXPECT_EQ(c->property("ClientNumber").toString(), "");
    EXPECT_TRUE(c->FindClientByName("cm"));
    EXPECT_EQ(c->CurrentNumber(), "ACME");
    EXPECT_TRUE(c->AddClient("Lender Bank", "LENDER", true));
    EXPECT_EQ(c->CurrentName(), "Lender Bank");
    EXPECT_EQ(clientField("LENDER", "Lender").toInt(), 1);
    EXPECT_FALSE(c->AddClient("Other Acme", "acme"));
    EXPECT_EQ(count("BClients"), 2);

    // Closing the data file unloads the form with every other window.
    QPointer<frmClients> gone(c);
    show(c);
    WindowRegistry::instance().unloadAllExcept({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
}

TEST_F(ClientFormTest, SelectionWarnsAboutAnEmptyNameAndCancelSelectsNothing)
{
    auto* s = make<frmSelectClient>("frmSelectClient");
    EXPECT_EQ(s->windowTitle(), "New Invoice");
    show(s);
    EXPECT_FALSE(s->cmdOk->isEnabled());
    s->cboClient->setEditText("x");
    s->cboClient->setEditText("");
    s->cmdOk->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "You have not entered a valid client. Please enter or select a client before proceeding.");
    EXPECT_EQ(prompt.messages[0].title, "Warning");
    EXPECT_TRUE(s->isVisible());
    s->cmdCancel->click();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->property("Selected").toString(), "");
}

TEST_F(ClientFormTest, SelectionCompletesAKnownNameAndAddsANewOne)
{
    client("ACME", "Acme Pty Ltd");
    client("OBRIEN", "O\"Brien & Sons");
    auto* s = make<frmSelectClient>("frmSelectClient");
    show(s);
    s->cboClient->lineEdit()->setFocus();
    QTest::keyClicks(s->cboClient->lineEdit(), "ac");
    EXPECT_EQ(s->cboClient->currentText(), "Acme Pty Ltd");
    EXPECT_EQ(s->cboClient->lineEdit()->selectedText(), "me Pty Ltd");
    EXPECT_EQ(s->txtClient->text(), "ACME");
    shot(s, "frmSelectClient.png");
    QTest::keyClick(s->cboClient->lineEdit(), Qt::Key_Backspace); // removes the completed part
    QTest::keyClick(s->cboClient->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(s->cboClient->currentText(), "A");
    EXPECT_EQ(s->txtClient->text(), "");

    s->cboClient->setEditText("O\"Brien & Sons");
    s->cmdOk->click();
    EXPECT_EQ(s->property("Selected").toString(), "OBRIEN");

    // A new name, added after Yes; the client form opens on it and is closed by the user.
    show(s);
    s->cboClient->lineEdit()->setFocus();
    QTest::keyClicks(s->cboClient->lineEdit(), "Zed's Garage");
    EXPECT_EQ(s->txtClient->text(), "");
    prompt.answers = {MsgBox::No};
    s->cmdOk->click();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(count("BClients"), 2);
    prompt.answers = {MsgBox::Yes};
    QString shownOn;
    whenShown("frmClients", [&](QWidget* w) {
        auto* form = qobject_cast<frmClients*>(w);
        shownOn = form->txtField[0]->text();
        form->txtField[8]->setText("07 3333 4444");
        form->cmdClose->click();
    });
    s->cmdOk->click();
    EXPECT_EQ(shownOn, "ZED'SG");
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->property("Selected").toString(), "ZED'SG");
    EXPECT_EQ(count("BClients"), 3);
    EXPECT_EQ(clientField("ZED'SG", "Name").toString(), "Zed's Garage");
    EXPECT_EQ(clientField("ZED'SG", "Phone").toString(), "07 3333 4444");
}

// A client's code changed in the client form opened from its invoice (Client details... › Edit
// details), typed over or emptied (the form then proposes one from the name), and the form left
// by OK, Esc, another window taking the activation, or Add new (the new client then given up with
// Esc): every row that named the client names it by the new code, none by the old, the client's
// statement keeps its figure, and the invoice shows the client and is left with it without a word.
TEST_F(ClientFormTest, ACodeChangedInTheFormIsCarriedToEveryRowThatNamesTheClient)
{
    client("OTHER", "Other Traders");
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "OTHER", QDate(2025, 2, 1), "Tester", services.now());
    ClientUses::Write(db(), "ACME", "Acme Pty Ltd", "Tester", services.now());
    const qint64 invoice = Db::scalar(db(), "SELECT MAX([Number]) FROM DInvoices").toLongLong();
    const double due = ClientUses::StillDue(db(), "ACME");
    ASSERT_DOUBLE_EQ(due, 70.0);
    auto* w = make<frmInvoices>("frmInvoices");
    w->setProperty("Table", "D");
    show(w);
    ASSERT_EQ(w->adoSource->Caption(), " invoice 2 of 2");
    ASSERT_EQ(w->txtClient->text(), "ACME");

    enum class Way { Ok, Escape, Deactivation, AddNew };
    const struct {
        const char* name;
        const char* typed; // nullptr: the code emptied
        Way way;
    } cases[] = {
        {"typed over, OK", "ACMEP", Way::Ok},
        {"typed over, Esc", "ACME2", Way::Escape},
        {"typed over, another window", "ACME3", Way::Deactivation},
        {"typed over, Add new", "ACME4", Way::AddNew},
        {"emptied, OK", nullptr, Way::Ok},
        {"emptied, Esc", nullptr, Way::Escape},
        {"emptied, another window", nullptr, Way::Deactivation},
        {"emptied, Add new", nullptr, Way::AddNew},
    };
    QString code = "ACME";
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString now = c.typed ? QString(c.typed) : ClientStore::NewClientNumber(db(), "Acme Pty Ltd");
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        ASSERT_TRUE(ClientFormDrops::chooseFromMenu(w->cmdEditClient, w->mnuEditClient, "mnuEditDetails"));
        QPointer<frmClients> form = ClientFormDrops::shownForm();
        ASSERT_TRUE(form) << "no client form shows";
        ASSERT_EQ(form->txtField[0]->text(), code);
        ASSERT_TRUE(UserInput::click(form->txtField[0]));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, form->txtField[0]));
        if (c.typed) {
            ASSERT_TRUE(UserInput::type(c.typed, form->txtField[0]));
        } else {
            ASSERT_TRUE(UserInput::key(Qt::Key_Delete, Qt::NoModifier, form->txtField[0]));
        }
        switch (c.way) {
        case Way::Ok: ASSERT_TRUE(UserInput::click(form->cmdClose)); break;
        case Way::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
        case Way::Deactivation: clickElsewhere(); break;
        case Way::AddNew:
            ASSERT_TRUE(UserInput::click(form->cmdAdd));
            ASSERT_EQ(form->txtField[0]->text(), "") << "a new client is begun; " << prompt.messages.value(0).text.toStdString();
            ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
            break;
        }
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open; "
                                                             << prompt.messages.value(0).text.toStdString();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(ClientUses::Naming(db(), code), QStringList()) << "no row names the old code " << code.toStdString();
        EXPECT_EQ(ClientUses::Naming(db(), now), ClientUses::Columns);
        EXPECT_DOUBLE_EQ(ClientUses::StillDue(db(), now), due);
        EXPECT_EQ(w->txtClient->text(), now);
        EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
        shot(w, QString("client_code_%1.png").arg(++number));

        // The user moves to the invoice before and back: the invoice is left with its client.
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        ASSERT_EQ(w->adoSource->Position(), 1);
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdNext));
        ASSERT_EQ(w->adoSource->Position(), 2);
        EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
        EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {invoice}).toString(), now);
        prompt.messages.clear();
        code = now;
    }
}

// The form on its own, in the medical practitioners' edition: a client's code changed together
// with its patient details moves the patient row to the new code, edited, and leaves none behind.
TEST_F(ClientFormTest, ACodeChangedMovesThePatientRow)
{
    services.medicalEdition = true;
    client("MARGAR", "Margaret Hill");
    Db::exec(db(), "INSERT INTO BClientDetails_Patient (Client, MCNumber) VALUES ('MARGAR', '2123 45678 1')");
    frmClients* c = form();
    ASSERT_TRUE(c->MoveToClient("MARGAR"));
    show(c);
    ASSERT_EQ(c->txtField[16]->text(), "2123 45678 1");
    ASSERT_TRUE(UserInput::click(c->txtField[0]));
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, c->txtField[0]));
    ASSERT_TRUE(UserInput::type("HILLM", c->txtField[0]));
    ASSERT_TRUE(UserInput::click(c->cmdDetails));
    ASSERT_TRUE(UserInput::click(c->txtField[27]));
    ASSERT_TRUE(UserInput::type("F", c->txtField[27]));
    ASSERT_TRUE(UserInput::click(c->cmdClose));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->ClientNumber(), "HILLM");
    EXPECT_EQ(count("BClientDetails_Patient"), 1) << "moved, not copied";
    EXPECT_EQ(Db::scalar(db(), "SELECT MCNumber || ' ' || Sex FROM BClientDetails_Patient WHERE Client = 'HILLM'").toString(),
              "2123 45678 1 F");
}

// A stored client's business name emptied and the form left (OK, Esc, Add new, another window):
// refused with the message, the stored name back in the box and nothing stored; the next try
// leaves. A name the form fills from the contact's names is taken, and a client stored without a
// name may stay so.
TEST_F(ClientFormTest, AStoredClientsEmptiedNameIsRefusedWithItsNameBack)
{
    client("ACME", "Acme Pty Ltd");
    client("JANECI", "Citizen Holdings");
    Db::exec(db(), "UPDATE BClients SET ContactFirst = 'Jane', ContactLast = 'Citizen' WHERE [Number] = 'JANECI'");
    Db::exec(db(), "INSERT INTO BClients ([Number]) VALUES ('NONAME')");
    frmClients* c = form();
    QSignalSpy dismissed(c, &frmClients::Dismissed);
    enum class Way { Ok, Escape, AddNew, Deactivation };
    const struct {
        const char* name;
        const char* code;
        Way way;
        const char* stored; // the name stored afterwards
        bool refused;
    } cases[] = {
        {"OK", "ACME", Way::Ok, "Acme Pty Ltd", true},
        {"Esc", "ACME", Way::Escape, "Acme Pty Ltd", true},
        {"Add new", "ACME", Way::AddNew, "Acme Pty Ltd", true},
        {"another window", "ACME", Way::Deactivation, "Acme Pty Ltd", true},
        {"filled from the contact, Esc", "JANECI", Way::Escape, "Jane Citizen", false},
        {"stored without a name, Esc", "NONAME", Way::Escape, nullptr, false},
    };
    int number = 0;
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const int before = dismissed.count();
        const QString phone = QString("02 9999 111%1").arg(++number);
        const QVariant phoneBefore = clientField(t.code, "Phone");
        ASSERT_TRUE(c->MoveToClient(t.code));
        show(c);
        ASSERT_TRUE(UserInput::click(c->txtField[8]));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, c->txtField[8]));
        ASSERT_TRUE(UserInput::type(phone, c->txtField[8]));
        ASSERT_TRUE(UserInput::click(c->txtField[2]));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, c->txtField[2]));
        ASSERT_TRUE(UserInput::key(Qt::Key_Delete, Qt::NoModifier, c->txtField[2]));
        switch (t.way) {
        case Way::Ok: ASSERT_TRUE(UserInput::click(c->cmdClose)); break;
        case Way::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
        case Way::AddNew: ASSERT_TRUE(UserInput::click(c->cmdAdd)); break;
        case Way::Deactivation: clickElsewhere(); break;
        }
        if (t.refused) {
            // Another window taking the activation closes the form a moment later.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt.messages.isEmpty(); }, kPatienceMs));
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text, "A client's business name cannot be emptied.");
            EXPECT_EQ(prompt.messages[0].title, "Client details");
            EXPECT_NE(prompt.messages[0].flags & int(MsgBox::Exclamation), 0);
            EXPECT_TRUE(c->isVisible());
            EXPECT_EQ(dismissed.count(), before);
            EXPECT_EQ(c->txtField[2]->text(), "Acme Pty Ltd") << "the stored name is back";
            EXPECT_EQ(c->txtField[0]->text(), "ACME");
            EXPECT_EQ(clientField("ACME", "Phone"), phoneBefore) << "nothing is stored";
            EXPECT_TRUE(withMessage(c, prompt.messages[0]).save(testOutputDir() + QString("/client_name_refused_%1.png").arg(number)));
            prompt.messages.clear();
            // The next try leaves, with the name.
            ASSERT_TRUE(ClientFormDrops::toFront(c));
            ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        }
        EXPECT_TRUE(closes(QPointer<QWidget>(c))) << "the client form stays open";
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(dismissed.count(), before + 1);
        EXPECT_EQ(clientField(t.code, "Name").toString(), t.stored ? t.stored : "");
        EXPECT_EQ(clientField(t.code, "Name").isNull(), t.stored == nullptr);
        EXPECT_EQ(clientField(t.code, "Phone").toString(), phone);
    }
}

// Another user gives the invoice's client another code (ClientRules::ChangeCode on a connection of
// their own) while the client form stands on it, opened from the invoice (Client details... › Edit
// details), a phone typed into it or nothing. Every way out of the form says so, once, and the
// form closes without handing the invoice a code: the invoice's box shows the client by the code
// it has now, never the one given up; the stored rows keep the other user's code and nothing typed
// in the form; and the invoice is left (or its window closed) without a word, naming the new code.
TEST_F(ClientFormTest, AClientRecodedByAnotherUserClosesTheFormOnEveryWayOut)
{
    client("OTHER", "Other Traders");
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "OTHER", QDate(2025, 2, 1), "Tester", services.now());
    ClientUses::Write(db(), "ACME", "Acme Pty Ltd", "Tester", services.now());
    const qint64 invoice = Db::scalar(db(), "SELECT MAX([Number]) FROM DInvoices").toLongLong();
    const double due = ClientUses::StillDue(db(), "ACME");
    auto* w = make<frmInvoices>("frmInvoices");
    w->setProperty("Table", "D");
    show(w);
    ASSERT_EQ(w->adoSource->Caption(), " invoice 2 of 2");
    ASSERT_EQ(w->txtClient->text(), "ACME");

    enum class Way { Ok, Escape, AddNew, CloseBox, AnotherWindow, WindowBehindClosed };
    const struct {
        const char* name;
        Way way;
        bool typed;  // a phone typed into the form
        bool racing; // the other user's save holds the data file as the form saves
    } cases[] = {
        {"OK, a phone typed, the other user saving meanwhile", Way::Ok, true, true},
        {"OK, nothing typed", Way::Ok, false, false},
        {"Esc, a phone typed", Way::Escape, true, false},
        {"Add new, nothing typed", Way::AddNew, false, false},
        {"the close box (Alt+F4 under a window manager), a phone typed", Way::CloseBox, true, false},
        {"another window, nothing typed", Way::AnotherWindow, false, false},
        // Last: the invoice's window goes.
        {"the invoice window behind closed, a phone typed", Way::WindowBehindClosed, true, false},
    };
    QString code = "ACME";
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString now = QString("ACME%1").arg(++number);
        ASSERT_TRUE(ClientFormDrops::toFront(w));
        ASSERT_TRUE(ClientFormDrops::chooseFromMenu(w->cmdEditClient, w->mnuEditClient, "mnuEditDetails"));
        QPointer<frmClients> form = ClientFormDrops::shownForm();
        ASSERT_TRUE(form) << "no client form shows";
        ASSERT_EQ(form->txtField[0]->text(), code);
        QSignalSpy dismissed(form.data(), &frmClients::Dismissed);
        if (c.typed) {
            ASSERT_TRUE(UserInput::click(form->txtField[8]));
            ASSERT_TRUE(UserInput::type(QString("02 5555 000%1").arg(number), form->txtField[8]));
        }
        const auto recode = [&](QSqlDatabase theirs) { ClientRules::ChangeCode(theirs, code, now); };
        std::optional<AnotherUserSaving> other;
        if (c.racing) {
            other.emplace(db().databaseName(), recode);
        } else {
            OwnConnection theirs(db().databaseName(), false);
            recode(theirs.db());
        }
        switch (c.way) {
        case Way::Ok: ASSERT_TRUE(UserInput::click(form->cmdClose)); break;
        case Way::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
        case Way::AddNew: ASSERT_TRUE(UserInput::click(form->cmdAdd)); break;
        case Way::CloseBox: ClientFormDrops::closeBox(form); break;
        case Way::AnotherWindow: clickElsewhere(); break;
        case Way::WindowBehindClosed:
            // The user clicks the invoice window's close box: the window comes to the front (the
            // window system then asks it to close, below).
            ASSERT_TRUE(ClientFormDrops::toFront(w));
            break;
        }
        if (other) {
            EXPECT_TRUE(other->join()) << "the other user's code was not stored";
        }
        ASSERT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open; "
                                                             << prompt.messages.value(0).text.toStdString();
        ASSERT_EQ(prompt.messages.size(), 1) << prompt.messages.value(1).text.toStdString();
        EXPECT_EQ(prompt.messages[0].text, "Another user has changed this client's code or deleted it. Your changes were not saved.");
        EXPECT_EQ(prompt.messages[0].title, "Client details");
        EXPECT_NE(prompt.messages[0].flags & int(MsgBox::Exclamation), 0);
        EXPECT_EQ(dismissed.count(), 1) << "the owner hears the form close once";
        EXPECT_EQ(form->ClientNumber(), "") << "the form hands its owner no code";
        EXPECT_EQ(ClientUses::Naming(db(), code), QStringList()) << "no row names the old code " << code.toStdString();
        EXPECT_EQ(ClientUses::Naming(db(), now), ClientUses::Columns);
        EXPECT_DOUBLE_EQ(ClientUses::StillDue(db(), now), due);
        EXPECT_TRUE(clientField(now, "Phone").isNull()) << "nothing typed in the form is stored";
        EXPECT_EQ(count("BClients"), 2);
        EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
        EXPECT_EQ(w->txtClient->text(), now) << "the box names the client by the code it has now";
        if (c.way == Way::WindowBehindClosed) {
            QPointer<QWidget> window(w);
            ClientFormDrops::closeBox(window);
            EXPECT_TRUE(closes(window)) << "the invoice window stays open";
        } else {
            // The user moves to the invoice before and back: the invoice is left with its client.
            ASSERT_TRUE(ClientFormDrops::toFront(w));
            ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
            ASSERT_EQ(w->adoSource->Position(), 1) << prompt.messages.value(1).text.toStdString();
            ASSERT_TRUE(UserInput::click(w->adoSource->cmdNext));
            ASSERT_EQ(w->adoSource->Position(), 2);
            EXPECT_EQ(w->cboClient->currentText(), "Acme Pty Ltd");
            EXPECT_EQ(w->txtClient->text(), now);
        }
        EXPECT_EQ(prompt.messages.size(), 1) << prompt.messages.value(1).text.toStdString();
        EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {invoice}).toString(), now);
        prompt.messages.clear();
        code = now;
    }
}

// Another user stores the client's phone as "999" (through the client rules, on a connection of
// their own) while the client form stands on the client with a fax typed into it, or nothing. The
// form's first way out is refused with the recordset's message and every box then shows what is
// stored; the next way out leaves without a word and keeps their phone. A fax typed again after
// the refusal is stored with it.
TEST_F(ClientFormTest, AnotherUsersEditShowsInTheFormAfterTheRefusalAndIsKept)
{
    client("ACME", "Acme Pty Ltd");
    client("BUPA", "Bupa Health");
    frmClients* c = form();
    QSignalSpy dismissed(c, &frmClients::Dismissed);
    enum class Way { Ok, Escape, AddNew, AnotherWindow };
    const struct {
        const char* name;
        const char* fax; // typed before the refusal (nullptr: nothing typed)
        Way refused;
        const char* again; // typed after the refusal (nullptr: nothing)
        Way leaves;
    } cases[] = {
        {"a fax typed, OK; then Esc", "02 7777 0001", Way::Ok, nullptr, Way::Escape},
        {"nothing typed, Esc; then OK", nullptr, Way::Escape, nullptr, Way::Ok},
        {"a fax typed, Add new; then OK", "02 7777 0003", Way::AddNew, nullptr, Way::Ok},
        {"a fax typed, another window; then Esc", "02 7777 0004", Way::AnotherWindow, nullptr, Way::Escape},
        {"a fax typed, OK; the fax typed again, OK", "02 7777 0005", Way::Ok, "02 7777 0005", Way::Ok},
    };
    const auto leave = [&](Way way) {
        switch (way) {
        case Way::Ok: ASSERT_TRUE(UserInput::click(c->cmdClose)); break;
        case Way::Escape: ASSERT_TRUE(UserInput::key(Qt::Key_Escape)); break;
        case Way::AddNew: ASSERT_TRUE(UserInput::click(c->cmdAdd)); break;
        case Way::AnotherWindow: clickElsewhere(); break;
        }
    };
    int number = 0;
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const QString phone = QString("999%1").arg(++number);
        const int before = dismissed.count();
        ASSERT_TRUE(c->MoveToClient("ACME"));
        show(c);
        const QString faxBefore = c->txtField[10]->text();
        if (t.fax) {
            ASSERT_TRUE(UserInput::click(c->txtField[10]));
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, c->txtField[10]));
            ASSERT_TRUE(UserInput::type(t.fax, c->txtField[10]));
        }
        {
            OwnConnection theirs(db().databaseName(), false);
            Recordset clients;
            clients.Open(theirs.db(), "SELECT * FROM BClients WHERE [Number] = ?", {"ACME"});
            ClientRules::Save(clients, {{"Phone", phone}}, QDateTime(QDate(2025, 3, 4), QTime(9, 31, number)));
        }
        leave(t.refused);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt.messages.isEmpty(); }, kPatienceMs));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, Recordset::RowChangedText);
        EXPECT_TRUE(c->isVisible()) << "the form stays on the client";
        EXPECT_EQ(dismissed.count(), before);
        EXPECT_EQ(c->txtField[0]->text(), "ACME");
        EXPECT_EQ(c->txtField[8]->text(), phone) << "the box shows the other user's phone";
        EXPECT_EQ(c->txtField[10]->text(), faxBefore) << "the box shows the fax stored";
        EXPECT_EQ(clientField("ACME", "Phone").toString(), phone);
        EXPECT_EQ(clientField("ACME", "Fax").toString(), faxBefore);
        if (number == 1) {
            EXPECT_TRUE(withMessage(c, prompt.messages[0]).save(testOutputDir() + "/client_changed_by_another_user.png"));
        }
        prompt.messages.clear();

        ASSERT_TRUE(ClientFormDrops::toFront(c));
        if (t.again) {
            ASSERT_TRUE(UserInput::click(c->txtField[10]));
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, c->txtField[10]));
            ASSERT_TRUE(UserInput::type(t.again, c->txtField[10]));
        }
        leave(t.leaves);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(closes(QPointer<QWidget>(c))) << "the client form stays open; " << prompt.messages.value(0).text.toStdString();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(dismissed.count(), before + 1);
        EXPECT_EQ(c->ClientNumber(), "ACME");
        EXPECT_EQ(clientField("ACME", "Phone").toString(), phone) << "the other user's phone is kept";
        EXPECT_EQ(clientField("ACME", "Fax").toString(), t.again ? QString(t.again) : faxBefore);
        EXPECT_EQ(clientField("ACME", "LastModified").toString(), "2025-03-04 09:30:00");
        EXPECT_EQ(count("BClients"), 2);
    }
}

// The client form a window keeps, shown again, shows the client as stored then: opened and closed
// with OK, then another user stores the client's phone as "555" (through the client rules, on a
// connection of their own), then opened again the same way, it shows 555; a fax typed and OK store
// both, without a word. The invoice's Client details › Edit details, the template's client details
// button, and a template line's client cell double-clicked (the form shown modally).
TEST_F(ClientFormTest, AKeptFormShownAgainShowsAnotherUsersEditAndKeepsIt)
{
    client("ACME", "Acme Pty Ltd");
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "ACME", QDate(2025, 2, 1), "Tester", services.now());
    Db::exec(db(), "INSERT INTO DInvoiceTemplates ([Number], Description, DefaultClient, DefaultAccount) "
                   "VALUES (1, 'Office lease', 'ACME', '1002')");
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, Quantity, "
                   "Price, Tax, TaxAmount, TotalDue, StillDue, TemplateNumber, TemplateClient) "
                   "VALUES (11, 50, '2025-02-10', '2025-02-10', 'Office lease', '1002', 1, 100, 0, 0, 100, 100, 1, 'ACME')");
    const auto templates = [this]() -> QWidget* {
        auto* w = make<frmInvoiceTemplates>("frmInvoiceTemplates");
        w->setTable("D");
        show(w);
        return w;
    };
    const struct {
        const char* name;
        std::function<QWidget*()> window;
        std::function<void(QWidget*)> open; // what the user does there to open the form
        bool modal;
    } owners[] = {
        {"the invoice's Edit details",
         [this]() -> QWidget* {
             auto* w = make<frmInvoices>("frmInvoices");
             w->setProperty("Table", "D");
             show(w);
             return w;
         },
         [](QWidget* window) {
             auto* w = static_cast<frmInvoices*>(window);
             ASSERT_TRUE(ClientFormDrops::chooseFromMenu(w->cmdEditClient, w->mnuEditClient, "mnuEditDetails"));
         },
         false},
        {"the template's client details button",
         templates,
         [](QWidget* window) { ASSERT_TRUE(UserInput::click(static_cast<frmInvoiceTemplates*>(window)->cmdClientDetails)); },
         false},
        {"a template line's client cell double-clicked",
         templates,
         [](QWidget* window) {
             DataFlexGrid* grid = static_cast<frmInvoiceTemplates*>(window)->dgLines;
             GridClicks::doubleClick(grid->innerGrid()->viewport(), GridClicks::cellRect(grid, 0, TemplateLineRules::ClientCol).center());
         },
         true},
    };
    int number = 0;
    for (const auto& o : owners) {
        SCOPED_TRACE(o.name);
        const QString fax = QString("02 7777 000%1").arg(++number);
        Db::exec(db(), "UPDATE BClients SET Phone = '999', Fax = NULL WHERE [Number] = 'ACME'");
        QWidget* w = o.window();
        // The user opens the form from the window and acts in it.
        const auto inForm = [&](const std::function<void(frmClients*)>& act) {
            ASSERT_TRUE(ClientFormDrops::toFront(w));
            QPointer<frmClients> form;
            if (o.modal) {
                form = ClientFormDrops::inModalForm(polls, [&] { o.open(w); }, act);
                ASSERT_TRUE(form) << "no client form shows";
            } else {
                o.open(w);
                if (testing::Test::HasFatalFailure()) return;
                form = ClientFormDrops::shownForm();
                ASSERT_TRUE(form) << "no client form shows";
                act(form);
            }
            EXPECT_TRUE(closes(QPointer<QWidget>(form.data()))) << "the client form stays open";
        };
        inForm([](frmClients* form) {
            EXPECT_EQ(form->txtField[0]->text(), "ACME");
            EXPECT_EQ(form->txtField[8]->text(), "999");
            EXPECT_TRUE(UserInput::click(form->cmdClose));
        });
        if (HasFatalFailure()) return;
        {
            OwnConnection theirs(db().databaseName(), false);
            Recordset clients;
            clients.Open(theirs.db(), "SELECT * FROM BClients WHERE [Number] = ?", {"ACME"});
            ClientRules::Save(clients, {{"Phone", "555"}}, QDateTime(QDate(2025, 3, 4), QTime(9, 31)));
        }
        prompt.messages.clear();
        inForm([&](frmClients* form) {
            EXPECT_EQ(form->txtField[0]->text(), "ACME");
            EXPECT_EQ(form->txtField[8]->text(), "555") << "the form shows the client as first read";
            EXPECT_TRUE(UserInput::click(form->txtField[10]));
            EXPECT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
            EXPECT_TRUE(UserInput::type(fax));
            EXPECT_TRUE(UserInput::click(form->cmdClose));
        });
        if (HasFatalFailure()) return;
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(clientField("ACME", "Phone").toString(), "555") << "the other user's phone is kept";
        EXPECT_EQ(clientField("ACME", "Fax").toString(), fax) << "the fax typed is not stored";
        delete w;
    }
}

// A client added from the invoice's client box (a new name typed, Tab, Yes: the client form shows
// on it, modally) that another user deletes before the form is left with OK: the form says so and
// closes, and the box keeps the name typed, naming no client (never the code the form gave it).
// Nothing of it is stored and the invoice keeps its client; the user then moves away, adding the
// name again, and the invoice names the client added then.
TEST_F(ClientFormTest, AClientDeletedByAnotherUserLeavesTheTypedNameNamingNoClient)
{
    client("OTHER", "Other Traders");
    InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "OTHER", QDate(2025, 2, 1), "Tester", services.now());
    client("ACME", "Acme Pty Ltd");
    const qint64 invoice =
        InvoiceStore::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "ACME", QDate(2025, 2, 10), "Tester", services.now());
    auto* w = make<frmInvoices>("frmInvoices");
    w->setProperty("Table", "D");
    show(w);
    ASSERT_EQ(w->adoSource->Caption(), " invoice 2 of 2");

    // The client form shown modally on the client added: the user types a phone, another user
    // deletes the client (deleted tells), then the user presses OK.
    QStringList shownOn;
    std::function<void(bool, bool)> answerForm = [&](bool deleted, bool answered) {
        polls.whenModal<frmClients>(
            [&, deleted, answered](frmClients* shown) {
                QPointer<frmClients> form = shown;
                if (answered) {
                    // Still open after OK: the test gives it up, as the user cannot.
                    ADD_FAILURE() << "the client form stays open; " << prompt.messages.value(prompt.messages.size() - 1).text.toStdString();
                    form->hide();
                    return;
                }
                shownOn << form->txtField[0]->text();
                EXPECT_TRUE(UserInput::click(form->txtField[8]));
                EXPECT_TRUE(UserInput::type("02 5555 0000", form->txtField[8]));
                if (deleted) {
                    OwnConnection theirs(db().databaseName(), false);
                    Transaction tx(theirs.db());
                    EXPECT_TRUE(ClientStore::Remove(theirs.db(), form->txtField[0]->text()));
                    tx.commit();
                }
                EXPECT_TRUE(UserInput::click(form->cmdClose));
                if (form && form->isVisible()) answerForm(deleted, true);
            },
            WindowPolls::Acts::WithKeys);
    };
    const QString question = "The name you have entered does not appear in the database. Do you wish to add it ?..";

    answerForm(true, false);
    prompt.answers = {MsgBox::Yes};
    ASSERT_TRUE(UserInput::click(w->cboClient->lineEdit()));
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(UserInput::type("Zephyr Traders"));
    ASSERT_TRUE(UserInput::key(Qt::Key_Tab));
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls.waiting() == 0 && !QApplication::activeModalWidget(); }, kPatienceMs));
    ASSERT_EQ(shownOn, QStringList{"ZEPHYR"});
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].text, question);
    EXPECT_EQ(prompt.messages[1].text, "Another user has changed this client's code or deleted it. Your changes were not saved.");
    EXPECT_EQ(w->cboClient->currentText(), "Zephyr Traders");
    EXPECT_EQ(w->txtClient->text(), "") << "the box names no client";
    EXPECT_EQ(count("BClients"), 2);
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {invoice}).toString(), "ACME");
    prompt.messages.clear();

    // The user moves to the invoice before, adding the name again (Yes, then OK in the form).
    answerForm(false, false);
    prompt.answers = {MsgBox::Yes};
    ASSERT_TRUE(ClientFormDrops::toFront(w));
    ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->adoSource->Position() == 1; }, kPatienceMs))
        << prompt.messages.value(prompt.messages.size() - 1).text.toStdString();
    EXPECT_EQ(shownOn, (QStringList{"ZEPHYR", "ZEPHYR"}));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, question);
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {invoice}).toString(), "ZEPHYR");
    EXPECT_EQ(clientField("ZEPHYR", "Name").toString(), "Zephyr Traders");
    EXPECT_EQ(clientField("ZEPHYR", "Phone").toString(), "02 5555 0000");
}
