/*
 * Drives the business settings form with simulated clicks and keys, then checks what reaches the
 * data file's settings, the local settings and the BAccounts table. SettingsTest builds a fresh
 * frmSettings on each open(), types into fields by index with type(), and reads an account by its
 * special role with account(). The env(), db(), prompt and services objects come from
 * DataFileFixture. prompt records each message box and answers it from the queued prompt.answers,
 * so a test fills that queue before the action that asks. One test runs without the fixture and
 * checks the BusinessSettings conversions and field table directly.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "menu/BusinessSettings.h"
#include "menu/screens/frmEditTemplate.h"
#include "menu/screens/frmSettings.h"
#include "platform/Db.h"
#include "platform/widgets/Accessibility.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// The business settings screen: the text fields by index, the lists and the business type.
class SettingsTest : public DataFileFixture {
protected:
    // Releases the form first, so any close handling it runs still finds the fixture's data file
    // in place.
    void TearDown() override
    {
        form.reset();
        DataFileFixture::TearDown();
    }
    void open()
    {
        // Each call builds a new form, so a reopen after a save shows values read back from
        // storage and not the old widgets' contents; assigning destroys any previous form.
        form = std::make_unique<frmSettings>();
        form->show();
        // A fatal assertion in a void helper only returns from the helper, so the calling test
        // goes on even if the window never appears within kPatienceMs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    }
    // Types into a field as the user does: focus, select all, keys.
    void type(int index, const QString& text)
    {
        QWidget* w = form->txtField[index];
        // A hidden field sits on a collapsed panel: ticking chkTax shows indexes 18 and 19, and
        // ticking chkBank shows any other index, so the keys can reach the widget.
        if (!w->isVisible()) {
            if (index == 18 || index == 19) QTest::mouseClick(form->chkTax, Qt::LeftButton);
            else QTest::mouseClick(form->chkBank, Qt::LeftButton);
        }
        w->setFocus();
        // Ctrl+A then Delete empties the field whatever it held, so the typed text replaces the
        // loaded value instead of being added to it.
        UserInput::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        // Each newline becomes a Return key between pieces: "1 Main St\nSpringfield" types the
        // first line, presses Return, then types the second, which gives two blocks in a plain
        // text edit.
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClicks(w, lines[i]);
        }
    }
    QVariant account(const QString& role, const QString& column)
    {
        // The column name goes into the SQL text and the role is bound as a parameter; the columns
        // passed in this file are literals.
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM BAccounts WHERE SpecialRole = ?").arg(column), {role});
    }

    std::unique_ptr<frmSettings> form;
};

TEST(SettingsRulesTest, ConversionsOfTheFields)
{
    using C = BusinessSettings::Conversion;
    struct Case {
        C conversion;
        const char* shown;
        const char* stored;
    };
    // Lines turns each line break, CR LF included, into <br> and drops trailing spaces
    // ("Springfield " becomes "Springfield"). Rate reads a per cent and stores the fraction, so
    // "30" becomes "0.3" and "12.5%" becomes "0.125"; non-numeric or empty text stores "0".
    const Case saving[] = {
        {C::Lines, "1 Main St\nSpringfield", "1 Main St<br>Springfield"},
        {C::Lines, "1 Main St\r\nSpringfield ", "1 Main St<br>Springfield"},
        {C::Trimmed, "  Acme Pty Ltd ", "Acme Pty Ltd"},
        {C::Rate, "30", "0.3"},
        {C::Rate, "9.5", "0.095"},
        {C::Rate, "abc", "0"},
        {C::Rate, "12.5%", "0.125"},
        {C::Rate, "", "0"},
    };
    for (const Case& c : saving)
        EXPECT_EQ(BusinessSettings::StoredText(c.conversion, c.shown), c.stored) << c.shown;

    // Showing reverses this: a stored 0.3 appears with two decimals as "30.00", an empty rate as
    // "0.00", and <br> becomes a newline.
    EXPECT_EQ(BusinessSettings::ShownText(C::Rate, "0.3"), "30.00");
    EXPECT_EQ(BusinessSettings::ShownText(C::Rate, ""), "0.00");
    EXPECT_EQ(BusinessSettings::ShownText(C::Lines, "a<br>b"), "a\nb");

    // Every index 0 to 19 once, with the names kept on this computer.
    const QList<BusinessSettings::Field>& fields = BusinessSettings::Fields();
    // Exactly 20 entries in index order, so fields[i] is the field with index i; indexes 0 and 4
    // are kept locally and index 10 is stored under BusinessTrading.
    ASSERT_EQ(fields.size(), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(fields[i].index, i);
    EXPECT_TRUE(fields[0].local && fields[4].local);
    EXPECT_EQ(fields[10].key, "BusinessTrading");
}

TEST_F(SettingsTest, AddressOnTwoLinesIsStoredWithBreaksAndShownOnTwoLines)
{
    open();
    type(5, "1 Main St\nSpringfield");
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    // A successful save closes the form.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(env().GetSetting("BusinessAddress"), "1 Main St<br>Springfield");

    open();
    // The address field must be a QPlainTextEdit; the stored <br> comes back as a newline, which
    // gives two document blocks.
    auto* address = qobject_cast<QPlainTextEdit*>(form->txtField[5]);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->toPlainText(), "1 Main St\nSpringfield");
    EXPECT_EQ(address->document()->blockCount(), 2);
}

TEST_F(SettingsTest, RatesAreShownAsPerCentAndStoredAsFractions)
{
    open();
    // 30 and 9.5 per cent are saved as the fractions 0.3 and 0.095 and come back shown with two
    // decimals.
    type(18, "30");
    type(19, "9.5");
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    EXPECT_EQ(env().GetSetting("CompanyTaxRate"), "0.3");
    EXPECT_EQ(env().GetSetting("SuperLevyRate"), "0.095");

    open();
    EXPECT_EQ(form->fieldText(18), "30.00");
    EXPECT_EQ(form->fieldText(19), "9.50");
}

TEST_F(SettingsTest, BusinessTypeRenamesRetainedEarningsAndShowsDrawings)
{
    struct Case {
        const char* type;
        const char* description;
        int drawingsVisible;
    };
    // Only Company keeps the description "Retained Earnings" and hides the Drawings account
    // (Visible 0); both other types rename it and show Drawings.
    const Case cases[] = {{"Company", "Retained Earnings", 0},
                          {"Sole Trader", "Share of Profit or Loss for Distribution", 1},
                          {"Partnership", "Share of Profit or Loss for Distribution", 1}};
    for (const Case& c : cases) {
        open();
        // setCurrentText picks the type directly, without key events.
        form->cboType->setCurrentText(c.type);
        QTest::mouseClick(form->cmdSave, Qt::LeftButton);
        EXPECT_EQ(env().GetSetting("BusinessType"), c.type);
        EXPECT_EQ(account("RetainedEarnings", "Description").toString(), c.description) << c.type;
        EXPECT_EQ(account("Drawings", "Visible").toInt(), c.drawingsVisible) << c.type;
    }
}

TEST_F(SettingsTest, NamesGoToThisComputerAndToTheDataFile)
{
    env().SaveSetting("BusinessName", "Wizard Name");
    open();
    // With no local value, field 4 falls back to the data file's BusinessName.
    EXPECT_EQ(form->fieldText(4), "Wizard Name"); // nothing on this computer yet: the data file's
    type(0, " Acme Pty Ltd ");
    type(4, "Acme Plumbing");
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    // Indexes 0 and 4 are written both locally and to the data file, and the spaces around field 0
    // are trimmed.
    EXPECT_EQ(env().GetLocalSetting("CompanyName", true), "Acme Pty Ltd");
    EXPECT_EQ(env().GetLocalSetting("BusinessName", true), "Acme Plumbing");
    EXPECT_EQ(env().GetSetting("CompanyName"), "Acme Pty Ltd");
    EXPECT_EQ(env().GetSetting("BusinessName"), "Acme Plumbing");
}

TEST_F(SettingsTest, ListsMatchWithCaseAndClosingWithoutSaveDiscards)
{
    // The list entries are lower case, so "Quarterly" matches nothing and cboBAS is left with no
    // selection (-1), while "monthly" matches.
    env().SaveSetting("BASReporting", "Quarterly");
    env().SaveSetting("IASReporting", "monthly");
    open();
    EXPECT_EQ(form->cboBAS->currentIndex(), -1);
    EXPECT_EQ(form->cboIAS->currentText(), "monthly");

    type(9, "www.example.com");
    // Answering No to the single question discards the typed web address (field 9) and leaves BAS
    // untouched.
    prompt.answers = {MsgBox::No};
    form->close();
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(env().GetSetting("BusinessWeb"), "");
    EXPECT_EQ(env().GetSetting("BASReporting"), "Quarterly");
}

// Esc or the close box on changed settings asks first: Yes saves, No discards, Cancel keeps the
// window with what was chosen; unchanged settings close without a question. The text template
// editor of the settings asks the same about its text.
TEST_F(SettingsTest, ClosingChangedSettingsAsksFirst)
{
    // Each case gives how the form is closed, the queued answer, the AccountingModel expected
    // afterwards, and whether the window stays shown.
    const struct {
        bool byEsc;
        MsgBox::Answer answer;
        const char* model; // stored afterwards
        bool open;         // the window still shown
    } cases[] = {
        {true, MsgBox::Yes, "Accruals Accounting", false}, {true, MsgBox::No, "Cash Accounting", false},
        {true, MsgBox::Cancel, "Cash Accounting", true},   {false, MsgBox::Yes, "Accruals Accounting", false},
        {false, MsgBox::No, "Cash Accounting", false},     {false, MsgBox::Cancel, "Cash Accounting", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.byEsc ? "Esc " : "close box ") << int(c.answer));
        // Both settings are reset on each pass, so a case starts from "Cash Accounting" and "none"
        // even after an earlier Yes saved other values.
        env().SaveSetting("AccountingModel", "Cash Accounting");
        env().SaveSetting("BASReporting", "none");
        open();
        prompt.messages.clear();
        prompt.answers = {c.answer};
        form->cboMethod->setFocus();
        // Typing a letter in a combo box selects the first entry that starts with it: "A" gives
        // "Accruals Accounting" and "q" gives "quarterly", as the asserts below confirm.
        QTest::keyClicks(form->cboMethod, "A");
        form->cboBAS->setFocus();
        QTest::keyClicks(form->cboBAS, "q");
        ASSERT_EQ(form->cboMethod->currentText(), "Accruals Accounting");
        ASSERT_EQ(form->cboBAS->currentText(), "quarterly");
        // Esc goes to the focused BAS list and must reach the form from there.
        if (c.byEsc) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else form->close();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, "Do you want to save the changes to the business settings?");
        EXPECT_EQ(prompt.messages[0].title, "Business Settings");
        // Yes, No and Cancel buttons, a question icon, and the first button as the default.
        EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNoCancel) | int(MsgBox::Question) | int(MsgBox::DefaultButton1));
        EXPECT_EQ(env().GetSetting("AccountingModel"), c.model);
        // BAS follows the answer too: only Yes stores "quarterly".
        EXPECT_EQ(env().GetSetting("BASReporting"), c.answer == MsgBox::Yes ? "quarterly" : "none");
        EXPECT_EQ(form->isVisible(), c.open);
        // Cancel keeps the form open, with the unsaved choice still selected.
        if (c.open) {
            EXPECT_EQ(form->cboMethod->currentText(), "Accruals Accounting");
        }
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "template editor, " << (c.byEsc ? "Esc " : "close box ") << int(c.answer));
        // The PreQuote text is reset on each pass so the expected saved text is always "Dear
        // client, Thanks.".
        Db::exec(db(), "UPDATE UTemplates SET Template = 'Dear client,' WHERE [Type] = 'PreQuote'");
        frmEditTemplate editor;
        editor.setKey("PreQuote");
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, kPatienceMs));
        prompt.messages.clear();
        prompt.answers = {c.answer};
        editor.txtBody->setFocus();
        // Ctrl+End puts the caret at the end so the typed text is appended.
        UserInput::keyClick(editor.txtBody, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor.txtBody, " Thanks.");
        if (c.byEsc) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else editor.close();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, "Do you want to save the changes to the template?");
        // The title carries the template's display name, which for PreQuote is "Quotation opening
        // text".
        EXPECT_EQ(prompt.messages[0].title, "Edit template 'Quotation opening text'");
        EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNoCancel) | int(MsgBox::Question) | int(MsgBox::DefaultButton1));
        EXPECT_EQ(Db::scalar(db(), "SELECT Template FROM UTemplates WHERE [Type] = 'PreQuote'").toString(),
                  c.answer == MsgBox::Yes ? "Dear client, Thanks." : "Dear client,");
        EXPECT_EQ(editor.isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(editor.txtBody->toPlainText(), "Dear client, Thanks.");
        }
    }

    // Nothing changed, or changed back: no question.
    open();
    // The last case above was Cancel, so "none" is still stored for BAS.
    prompt.messages.clear();
    form->cboBAS->setFocus();
    // Down moves to "monthly" and Up returns, so no question is asked: the form compares its
    // values with those loaded, not whether anything was touched.
    QTest::keyClick(form->cboBAS, Qt::Key_Down);
    EXPECT_EQ(form->cboBAS->currentText(), "monthly");
    QTest::keyClick(form->cboBAS, Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SettingsTest, TaxAndBankPanelsShowOneAtATime)
{
    open();
    // Ticking one panel's box unticks the other, so at most one of TaxDetails and BankDetails is
    // shown.
    QTest::mouseClick(form->chkTax, Qt::LeftButton);
    EXPECT_TRUE(form->TaxDetails->isVisible());
    QTest::mouseClick(form->chkBank, Qt::LeftButton);
    EXPECT_FALSE(form->chkTax->isChecked());
    EXPECT_FALSE(form->TaxDetails->isVisible());
    EXPECT_TRUE(form->BankDetails->isVisible());
    // The image is written to the test output folder for viewing; its content is not checked.
    form->grab().save(testOutputDir() + "/frmSettings_bank.png");
    QTest::mouseClick(form->chkBank, Qt::LeftButton);
    EXPECT_FALSE(form->BankDetails->isVisible());
    EXPECT_TRUE(form->cboType->isVisible());
}

TEST_F(SettingsTest, Screenshot)
{
    // Stored values with <br> and local names give the screenshots a filled-in form.
    env().SaveSetting("BusinessAddress", "1 Main St<br>Springfield NSW 2000");
    env().SaveSetting("BusinessDetails", "Plumbing and gas fitting<br>Licence 12345");
    env().SaveLocalSetting("CompanyName", "Acme Pty Ltd");
    env().SaveLocalSetting("BusinessName", "Acme Plumbing");
    open();
    form->grab().save(testOutputDir() + "/frmSettings.png");
    QTest::mouseClick(form->chkTax, Qt::LeftButton);
    form->grab().save(testOutputDir() + "/frmSettings_tax.png");
}

// The medical practitioners' edition names the clients of the day's bulk-bill invoices; a code no
// client has is refused and nothing is written. The other edition has no such boxes.
TEST_F(SettingsTest, TheMedicalEditionKeepsTheBulkBillClients)
{
    open();
    // In the standard edition the medical boxes are never created (null), not merely hidden.
    EXPECT_EQ(form->txtMedicareClient, nullptr);
    form.reset();

    // The edition flag is set while no form exists, so the next open() builds the medical layout.
    services.medicalEdition = true;
    // The doubled quote is SQL escaping: the second client's code is DVA'S, used below to check a
    // code with an apostrophe.
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('MEDI', 'Medicare Australia'), ('DVA''S', 'Veterans')");
    env().SaveSetting("RepatClient", "OLD");
    open();
    ASSERT_NE(form->txtMedicareClient, nullptr);
    EXPECT_TRUE(form->txtMedicareClient->isVisible());
    EXPECT_EQ(form->txtRepatClient->text(), "OLD");
    type(0, "Harbour Clinic");
    form->txtMedicareClient->setText("MEDI");
    form->txtRepatClient->setText("NOBODY");
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmSettings_medical.png"));
    // An unknown code gives one message, keeps the form open and writes nothing, not even field
    // 0's name, so the check runs before any setting is saved.
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "No client has the code \"NOBODY\" given as the veterans' affairs client.");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(env().GetSetting("MedicareClient"), "");
    EXPECT_EQ(env().GetSetting("RepatClient"), "OLD");
    EXPECT_NE(env().GetSetting("CompanyName"), "Harbour Clinic");

    form->txtRepatClient->setText("DVA'S");
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    // The count stays at 1, so the second save raised no new message.
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(env().GetSetting("MedicareClient"), "MEDI");
    EXPECT_EQ(env().GetSetting("RepatClient"), "DVA'S");

    // The check runs again as the settings are written.
    BusinessSettings values;
    // Loads the saved values and then changes only the medical fields, so the save below is
    // refused on the client code alone.
    values.Load(env());
    values.medical = true;
    values.medicareClient = "GONE";
    // BusinessSettings::Save repeats the check itself: an unknown code throws AppError, and the
    // stored MedicareClient stays "MEDI".
    EXPECT_THROW(values.Save(env()), AppError);
    EXPECT_EQ(env().GetSetting("MedicareClient"), "MEDI");
}

// Each list of the form is reached by the access key its caption shows, in both editions, and no
// key shown reaches two controls.
TEST_F(SettingsTest, EachListIsReachedByTheKeyOfItsCaption)
{
    // Both editions are checked because the medical boxes add captions that could take the same
    // access keys.
    for (bool medical : {false, true}) {
        SCOPED_TRACE(medical ? "medical edition" : "standard edition");
        services.medicalEdition = medical;
        open();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
        Accessibility::Complete(form.get()); // as every window is completed when first shown
        const struct {
            QComboBox* list;
            const char* caption;
        } cases[] = {{form->cboType, "Business Type"},
                     {form->cboMethod, "Accounting Model"},
                     {form->cboBAS, "BAS Reporting"},
                     {form->cboIAS, "IAS Reporting"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.caption);
            QLabel* caption = nullptr;
            // The caption is the QLabel whose buddy is the list; if there are several, the last
            // one found is used.
            for (QLabel* l : form->findChildren<QLabel*>())
                if (l->buddy() == c.list) caption = l;
            ASSERT_NE(caption, nullptr);
            // KeyOf gives the access key marked in the caption text, or a null QChar when there is
            // none.
            const QChar key = Accessibility::KeyOf(caption->text());
            ASSERT_FALSE(key.isNull()) << caption->text().toStdString();
            // Focus starts on field 0, so the list only gains focus if Alt plus the key moves it
            // there.
            form->txtField[0]->setFocus();
            // For letters, Qt::Key codes equal the upper-case character codes, so the key is
            // upper-cased before the cast.
            ASSERT_TRUE(UserInput::key(Qt::Key(key.toUpper().unicode()), Qt::AltModifier));
            EXPECT_EQ(QApplication::focusWidget(), c.list) << "Alt+" << QString(key).toStdString() << " from \""
                                                           << caption->text().toStdString() << "\" reaches "
                                                           << UserInput::describe(QApplication::focusWidget()).toStdString();
        }
        // The form is destroyed before the flag changes for the next edition.
        form.reset();
    }
}
