/*
 * Tests the client rules: how a stored payment term is shown and written back, how mail and web
 * targets are built from typed addresses, and how clients are filled, saved, refused, deleted and
 * given a patient row. The plain tests call the text functions directly. The fixture tests write
 * clients into a new data file, open a recordset over BClients and then check the stored columns
 * or the messages the fixture's prompt recorded. The fixture's setup gives every user the delete
 * right and adds Tester, so deletes start allowed and one test takes the right away.
 */
#include "DataFileFixture.h"

#include "invoices/ClientRules.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QSqlQuery>

namespace CR = ClientRules;

// A stored term reads as two digits, a dash and a letter. Days are shown without the leading zero
// ("07-M" shows 7) and the letter in upper case ("30-i" shows I). A Null term shows 30 and I, an
// empty string shows 0 and no letter, and an unknown letter such as X is shown as it is.
TEST(ClientTermTest, ShownFromTheStoredTerm)
{
    const struct {
        QVariant term;
        const char* days;
        const char* letter;
    } cases[] = {
        {QVariant(), "30", "I"},       {QString("07-M"), "7", "M"}, {QString("30-i"), "30", "I"},
        {QString("14-X"), "14", "X"}, {QString(""), "0", ""},
    };
    for (const auto& c : cases) {
        // The term is streamed into the failure message so a failing row can be told apart.
        EXPECT_EQ(CR::TermDaysShown(c.term), c.days) << c.term.toString().toStdString();
        EXPECT_EQ(CR::TermLetterShown(c.term), c.letter) << c.term.toString().toStdString();
    }
}

TEST(ClientTermTest, WrittenAsTwoDigitsAndALetter)
{
    const struct {
        const char* typed;
        const char* shown;
        const char* letter;
        const char* term;
    } cases[] = {
        {"150", "99", "I", "99-I"}, {"7", "7", "I", "07-I"}, {"30", "30", "M", "30-M"},
        {"-5", "0", "M", "00-M"},   {"abc", "0", "I", "00-I"}, {"21", "21", "", "21-I"}, {"21", "21", "X", "21-I"},
    };
    for (const auto& c : cases) {
        // The clamped text is what goes into TermText, the way the form passes it on.
        const QString shown = CR::ClampTermDays(c.typed);
        EXPECT_EQ(shown, c.shown) << c.typed;
        EXPECT_EQ(CR::TermText(shown, c.letter), c.term) << c.typed << " " << c.letter;
    }
}

TEST(ClientTargetsTest, MailAndWebAddresses)
{
    EXPECT_EQ(CR::MailTarget("a@b.au"), "mailto:a@b.au");
    EXPECT_EQ(CR::MailTarget("MAILTO:a@b.au"), "MAILTO:a@b.au");
    EXPECT_EQ(CR::MailTarget("MailTo:a@b.au"), "MailTo:a@b.au");
    EXPECT_EQ(CR::WebTarget("www.acme.com.au"), "http://www.acme.com.au");
    EXPECT_EQ(CR::WebTarget("https://acme.com.au/x"), "https://acme.com.au/x");
    EXPECT_EQ(CR::WebTarget("HTTP://acme.com.au"), "HTTP://acme.com.au");
    EXPECT_EQ(CR::WebTarget("acme.com.au:8080/shop"), "http://acme.com.au:8080/shop");
    // A file URL, a Windows path, script, mail and an empty address all give no web target.
    for (const char* refused : {"file:///bin/sh", "C:\\Windows\\notepad.exe", "javascript:alert(1)", "mailto:a@b.au", ""})
        EXPECT_EQ(CR::WebTarget(refused), "") << refused;
}

class ClientRulesTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The update gives the right to users already present. OR IGNORE leaves an existing Tester
        // row as the update left it.
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    }
    // The term defaults to an invalid QVariant, which is stored as Null; the save test relies on
    // that Null term.
    void client(const QString& code, const QString& name, const QVariant& term = QVariant())
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Term) VALUES (?, ?, ?)", {code, name, term});
    }
    // Save and Add work on this recordset's current row, so a test must open it first.
    void openClients() { rs.Open(db(), "SELECT * FROM BClients"); }
    QVariant field(const QString& code, const QString& name)
    {
        // Only the column name is spliced into the SQL; the code is bound, so codes with quotes
        // such as O'NEIL can be read.
        return Db::scalar(db(), QString("SELECT %1 FROM BClients WHERE [Number] = ?").arg(name), {code});
    }
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }

    Recordset rs;
    // A fixed time, so LastModified can be compared as exact text.
    const QDateTime now{QDate(2025, 3, 4), QTime(10, 11, 12)};
};

TEST_F(ClientRulesTest, LeavingABoxFillsTheNameThenTheCode)
{
    // With name and code both empty, the name is the two contact names joined by a space, and the
    // code is built from them in upper case: "JANECI".
    CR::Filled f = CR::FillOnLeave(db(), "", "", "Jane", "Citizen");
    EXPECT_EQ(f.name, "Jane Citizen");
    EXPECT_EQ(f.code, "JANECI");
    client("JANECI", "Jane Citizen");
    // JANECI is now in use, so the next suggestion gains the digit 1.
    EXPECT_EQ(CR::FillOnLeave(db(), "", "", "Jane", "Citizen").code, "JANECI1");
    // Given values stay; one contact name alone fills nothing.
    f = CR::FillOnLeave(db(), "", "", "Jane", "");
    EXPECT_EQ(f.name, "");
    EXPECT_EQ(f.code, "");
    // A name and a code that were already given come back unchanged.
    f = CR::FillOnLeave(db(), "Acme", "ACM", "Jane", "Citizen");
    EXPECT_EQ(f.name, "Acme");
    EXPECT_EQ(f.code, "ACM");
}

TEST_F(ClientRulesTest, SavingStampsLastModifiedAndKeepsANullTerm)
{
    client("ACME", "Acme");
    openClients();
    // Only the listed fields are written. The CR LF inside the address is kept, the unlisted Term
    // stays Null and LastModified is stamped from now.
    CR::Save(rs, {{"Phone", "02 9999 0000"}, {"Address", "1 Long St\r\nRear"}}, now);
    EXPECT_EQ(field("ACME", "Phone").toString(), "02 9999 0000");
    EXPECT_EQ(field("ACME", "Address").toString(), "1 Long St\r\nRear");
    EXPECT_TRUE(field("ACME", "Term").isNull());
    EXPECT_EQ(field("ACME", "LastModified").toString(), "2025-03-04 10:11:12");
    // Emptied boxes store Null.
    CR::Save(rs, {{"Phone", ""}}, now.addSecs(60));
    EXPECT_TRUE(field("ACME", "Phone").isNull());
    EXPECT_EQ(field("ACME", "LastModified").toString(), "2025-03-04 10:12:12");
}

TEST_F(ClientRulesTest, ACodeInUseIsRefusedAndNothingIsStored)
{
    client("JANECI", "Jane Citizen");
    client("O'NEIL", "O\"Brien & O'Neil");
    openClients();
    rs.AddNew();
    try {
        // Codes compare without regard to case, so "janeci" clashes with JANECI. The refusal
        // quotes the code as typed.
        CR::Save(rs, {{"Number", "janeci"}, {"Name", "Another Jane"}}, now);
        FAIL() << "saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), "The client code janeci is already in use. Please enter another code.");
    }
    EXPECT_EQ(rs.Mode(), EditMode::Add); // the form stays on the new row
    // Only the two clients written above exist; the refused row was not inserted.
    EXPECT_EQ(count("BClients"), 2);
    // Renaming an existing client onto another's code is refused too.
    rs.CancelUpdate();
    rs.MoveFirst();
    // The first row's code is changed to O'NEIL, which is already in use; JANECI's name is then
    // checked unchanged.
    EXPECT_THROW(CR::Save(rs, {{"Number", "O'NEIL"}}, now), AppError);
    EXPECT_EQ(field("JANECI", "Name").toString(), "Jane Citizen");
    // A new client with quotes in its name and code.
    CR::Add(rs, "O'Neil \"Jr\"", "O'NEI1", true, now);
    EXPECT_EQ(rs.Value("Number").toString(), "O'NEI1");
    EXPECT_EQ(field("O'NEI1", "Name").toString(), "O'Neil \"Jr\"");
    EXPECT_EQ(field("O'NEI1", "Lender").toInt(), 1);
}

// The refusal names what holds the client: the records that refer to it, and the payer clients the
// business settings name it as (those settings are not records to delete).
TEST_F(ClientRulesTest, DeleteIsRefusedForAClientInUse)
{
    // Each entry's statements put references to USED in place. words is what ReferencedBy must
    // list; refusal is the whole message, or null for the standard message built below. The cost
    // line's Supplier holds "used" in lower case and still counts.
    const struct {
        QStringList sql;
        QStringList words;
        const char* refusal; // null: "... because <words> refer to it. Please delete those records first."
    } uses[] = {
        {{"INSERT INTO DInvoices ([Number], Client) VALUES (1, 'USED')"}, {"invoices"}, nullptr},
        {{"INSERT INTO CInvoiceLines (LineNumber, TemplateClient) VALUES (1, 'USED')"}, {"invoice template lines"}, nullptr},
        {{"INSERT INTO DInvoiceTemplates ([Number], DefaultClient) VALUES (1, 'USED')"}, {"invoice templates"}, nullptr},
        {{"INSERT INTO CPurchaseOrders ([Number], Client) VALUES (1, 'USED')"}, {"purchase orders"}, nullptr},
        {{"INSERT INTO DQuotes ([Number], Client) VALUES (1, 'USED')"}, {"quotations"}, nullptr},
        {{"INSERT INTO DQuoteCostLines (CostLineNumber, Supplier) VALUES (1, 'used')"}, {"quotation cost lines"}, nullptr},
        {{"INSERT INTO CLoanSchedules ([Number], Client) VALUES (1, 'USED')"}, {"loans"}, nullptr},
        {{"INSERT INTO MBills ([Number], Client) VALUES (1, 'USED')"}, {"patient bills"}, nullptr},
        // The payer settings, as the bill posting reads them: trimmed, in any case.
        {{"INSERT INTO USettings (Name, Value) VALUES ('MedicareClient', 'used ')"},
         {"the business settings"},
         "This client cannot be deleted because the business settings name it as the Medicare client."},
        {{"INSERT INTO USettings (Name, Value) VALUES ('RepatClient', ' Used')"},
         {"the business settings"},
         "This client cannot be deleted because the business settings name it as the veterans' affairs client."},
        {{"INSERT INTO USettings (Name, Value) VALUES ('MedicareClient', 'USED')",
          "INSERT INTO USettings (Name, Value) VALUES ('RepatClient', 'USED')"},
         {"the business settings"},
         "This client cannot be deleted because the business settings name it as the Medicare client and the veterans' "
         "affairs client."},
        // Records and a setting: both are said.
        {{"INSERT INTO DInvoices ([Number], Client) VALUES (1, 'USED')", "INSERT INTO CLoanSchedules ([Number], Client) VALUES (1, 'USED')",
          "INSERT INTO USettings (Name, Value) VALUES ('RepatClient', 'USED')"},
         {"invoices", "loans", "the business settings"},
         "This client cannot be deleted because invoices, loans refer to it and the business settings name it as the "
         "veterans' affairs client. Please delete those records and change the business settings first."},
    };
    // Every case runs in its own transaction and is rolled back, so one case's references never
    // reach the next.
    client("USED", "Used Pty Ltd");
    for (const auto& use : uses) {
        SCOPED_TRACE(use.sql.join("; ").toStdString());
        Transaction tx(db());
        for (const QString& sql : use.sql) Db::exec(db(), sql);
        // The words come in a fixed order, and the business settings come after the records.
        EXPECT_EQ(CR::ReferencedBy(db(), "USED"), use.words);
        // Cleared so that exactly this case's refusal is checked.
        prompt.messages.clear();
        // The medical flag is false here, yet patient bills still hold the client.
        EXPECT_EQ(CR::Delete(db(), "USED", false, "Client"), CR::DeleteOutcome::InUse);
        ASSERT_EQ(prompt.messages.size(), 1);
        // The standard refusal joins the words with ", ", for example "invoices refer to it".
        const QString refusal =
            use.refusal ? QString::fromUtf8(use.refusal)
                        : QStringLiteral("This client cannot be deleted because %1 refer to it. Please delete those records first.")
                              .arg(use.words.join(", "));
        EXPECT_EQ(prompt.messages[0].text, refusal);
        tx.rollback();
    }
    // No case deleted USED.
    EXPECT_EQ(count("BClients"), 1);
}

TEST_F(ClientRulesTest, DeleteAsksThenRemovesTheClientAndItsPatientRow)
{
    client("GONE", "Gone Pty Ltd");
    // EnsurePatientRow returns true when it adds the row.
    ASSERT_TRUE(CR::EnsurePatientRow(db(), "GONE", true));
    prompt.answers = {MsgBox::No};
    // Answering No leaves the client in place and reports NotConfirmed.
    EXPECT_EQ(CR::Delete(db(), "GONE", true, "Client"), CR::DeleteOutcome::NotConfirmed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, CR::DeleteQuestion);
    // The question offers Yes and No with No as the default button.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("BClients"), 1);

    prompt.answers = {MsgBox::Yes};
    // With the medical flag true, Yes removes both the client and its patient row.
    EXPECT_EQ(CR::Delete(db(), "GONE", true, "Client"), CR::DeleteOutcome::Deleted);
    EXPECT_EQ(count("BClients"), 0);
    EXPECT_EQ(count("BClientDetails_Patient"), 0);

    // Outside the medical edition the patient rows are not touched.
    client("KEEP", "Keep");
    // Written directly, since EnsurePatientRow adds nothing outside the medical edition.
    Db::exec(db(), "INSERT INTO BClientDetails_Patient (Client) VALUES ('KEEP')");
    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(CR::Delete(db(), "KEEP", false, "Client"), CR::DeleteOutcome::Deleted);
    // With the flag false the patient row outlives its client.
    EXPECT_EQ(count("BClientDetails_Patient"), 1);
}

TEST_F(ClientRulesTest, DeleteNeedsTheDeleteRight)
{
    client("GONE", "Gone");
    // Cleared for every user, so Delete reports NotAllowed and the row stays.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    EXPECT_EQ(CR::Delete(db(), "GONE", false, "Client"), CR::DeleteOutcome::NotAllowed);
    EXPECT_EQ(count("BClients"), 1);
}

TEST_F(ClientRulesTest, PatientRowsOnlyInTheMedicalEdition)
{
    client("PAT", "Patient");
    // Outside the medical edition no row is added.
    EXPECT_FALSE(CR::EnsurePatientRow(db(), "PAT", false));
    EXPECT_EQ(count("BClientDetails_Patient"), 0);
    EXPECT_TRUE(CR::EnsurePatientRow(db(), "PAT", true));
    // The second call finds the row already there and returns false; an empty code also adds
    // nothing.
    EXPECT_FALSE(CR::EnsurePatientRow(db(), "PAT", true));
    EXPECT_FALSE(CR::EnsurePatientRow(db(), "", true));
    // Only the named columns of PAT's row are written; PatientDetails reads them back only in the
    // medical edition.
    CR::SavePatientDetails(db(), "PAT", {{"MCNumber", "1234"}, {"Sex", "F"}}, true);
    const QVariantMap details = CR::PatientDetails(db(), "PAT", true);
    EXPECT_EQ(details.value("MCNumber").toString(), "1234");
    EXPECT_EQ(details.value("Sex").toString(), "F");
    EXPECT_TRUE(CR::PatientDetails(db(), "PAT", false).isEmpty());
    EXPECT_EQ(count("BClientDetails_Patient"), 1);
}
