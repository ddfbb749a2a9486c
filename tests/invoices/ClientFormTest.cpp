#include "InvoicesScreenFixture.h"
#include "UserInput.h"

#include "invoices/screens/frmClients.h"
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
