#include "ClientFormDrops.h"
#include "ClientUses.h"
#include "InvoicesScreenFixture.h"
#include "ShownMessage.h"
#include "UserInput.h"

#include "cashbook/ClientStore.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoices.h"
#include "invoices/screens/frmSelectClient.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>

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
        ASSERT_TRUE(UserInput::type(t.code));
        ASSERT_TRUE(UserInput::click(c->txtField[2]));
        ASSERT_TRUE(UserInput::type(t.name));
        ASSERT_TRUE(UserInput::click(next));
        if (t.mended) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text,
                      QStringLiteral("The client code %1 is already in use. Please enter another code.").arg(t.code));
            EXPECT_EQ(c->txtField[0]->text(), t.code);
            EXPECT_EQ(c->txtField[2]->text(), t.name);
            ASSERT_TRUE(UserInput::click(c->txtField[0]));
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
            ASSERT_TRUE(UserInput::type(t.mended));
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
            ASSERT_TRUE(UserInput::type(t.name));
        } else {
            ASSERT_TRUE(owner.MoveToClient("BUPA"));
            ASSERT_TRUE(UserInput::click(c->txtField[8]));
            ASSERT_TRUE(UserInput::type("02 9999 1111"));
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
    ASSERT_TRUE(UserInput::type("Zephyr Traders"));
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
    QTest::keyClick(c->txtField[12], Qt::Key_Return, Qt::ControlModifier);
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
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        if (c.typed) {
            ASSERT_TRUE(UserInput::type(c.typed));
        } else {
            ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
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
    ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(UserInput::type("HILLM"));
    ASSERT_TRUE(UserInput::click(c->cmdDetails));
    ASSERT_TRUE(UserInput::click(c->txtField[27]));
    ASSERT_TRUE(UserInput::type("F"));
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
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::type(phone));
        ASSERT_TRUE(UserInput::click(c->txtField[2]));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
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
