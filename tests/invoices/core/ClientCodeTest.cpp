#include "ClientUses.h"
#include "DataFileFixture.h"

#include "invoices/ClientRules.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"

#include <optional>

// A client's code changed: every row that names the client follows it, its patient row moves, and
// the client's statement keeps its figure. With two users, what the change relies on is read again
// inside its transaction.
class ClientCodeTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        ClientUses::Write(db(), "ACME", "Acme Pty Ltd", env().UserName(), now);
    }
    // The recordset the client form works through, standing on the client.
    void openOn(const QString& code)
    {
        rs.Open(db(), "SELECT * FROM BClients");
        ASSERT_TRUE(rs.Find(QString("Number = '%1'").arg(code)));
    }
    // The form's save of a stored client; the message of its refusal, empty when it saved.
    QString save(const QVariantMap& edits)
    {
        try {
            ClientRules::Save(rs, edits, now);
        } catch (const AppError& e) {
            return e.description();
        }
        return QString();
    }
    QVariant field(const QString& code, const QString& name)
    {
        return Db::scalar(db(), QString("SELECT %1 FROM BClients WHERE [Number] = ?").arg(name), {code});
    }

    Recordset rs;
    const QDateTime now{QDate(2025, 3, 4), QTime(10, 11, 12)};
};

// The form's save of a changed code, of a code changed in case alone, of a client no document
// uses, and over a patient row a client of that code left behind before: one transaction writes
// the code into every row that named the old one and the client's other edits, and the patient
// row is the client's own, moved.
TEST_F(ClientCodeTest, ACodeChangedIsCarriedToEveryRowThatNamesTheClient)
{
    const double due = ClientUses::StillDue(db(), "ACME");
    ASSERT_DOUBLE_EQ(due, 70.0);
    const QStringList every = ClientUses::Naming(db(), "ACME");
    ASSERT_EQ(every, ClientUses::Columns);
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('LONE', 'Lone Patient')");
    Db::exec(db(), "INSERT INTO BClientDetails_Patient (Client, MCNumber) VALUES ('LONE', '3999 11111 2')");
    Db::exec(db(), "INSERT INTO BClientDetails_Patient (Client, MCNumber) VALUES ('FORMER', '5000 00000 1')");

    const struct {
        const char* name;
        const char* from;
        const char* to;
        QStringList named; // what names the new code afterwards
        const char* medicare;
    } cases[] = {
        {"a new code", "ACME", "ACMEP", every, "2123 45678 1"},
        {"the case alone", "ACMEP", "AcmeP", every, "2123 45678 1"},
        {"a client no document uses", "LONE", "LONELY", {"BClients.Number", "BClientDetails_Patient.Client"}, "3999 11111 2"},
        {"over a patient row of no client", "LONELY", "FORMER", {"BClients.Number", "BClientDetails_Patient.Client"},
         "3999 11111 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(c.from);
        EXPECT_EQ(save({{"Number", c.to}, {"Phone", "02 9999 0000"}}), "");
        EXPECT_EQ(rs.Value("Number").toString(), c.to) << "the form's row reads the new code";
        EXPECT_EQ(ClientUses::Naming(db(), c.from), QStringList()) << "no row names the old code";
        EXPECT_EQ(ClientUses::Naming(db(), c.to), c.named);
        EXPECT_EQ(field(c.to, "Phone").toString(), "02 9999 0000");
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClientDetails_Patient WHERE Client = ?", {c.to}).toInt(), 1);
        EXPECT_EQ(Db::scalar(db(), "SELECT MCNumber FROM BClientDetails_Patient WHERE Client = ?", {c.to}).toString(),
                  c.medicare);
        rs.Close();
    }
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClientDetails_Patient").toInt(), 2) << "moved, never copied";
    EXPECT_DOUBLE_EQ(ClientUses::StillDue(db(), "AcmeP"), due);
}

// An emptied business name of a stored client is refused and nothing of the row is written; a
// client stored without a name keeps none.
TEST_F(ClientCodeTest, AStoredClientsNameIsNotEmptied)
{
    openOn("ACME");
    EXPECT_EQ(save({{"Name", ""}, {"Number", "ACMEP"}, {"Phone", "02 9999 0000"}}), "A client's business name cannot be emptied.");
    EXPECT_EQ(field("ACME", "Name").toString(), "Acme Pty Ltd");
    EXPECT_TRUE(field("ACME", "Phone").isNull());
    EXPECT_EQ(ClientUses::Naming(db(), "ACME"), ClientUses::Columns);
    EXPECT_EQ(rs.Value("Name").toString(), "Acme Pty Ltd") << "the row reads what is stored";
    rs.Close();

    Db::exec(db(), "INSERT INTO BClients ([Number]) VALUES ('NONAME')");
    openOn("NONAME");
    EXPECT_EQ(save({{"Name", ""}, {"Phone", "02 9999 0000"}}), "");
    EXPECT_EQ(field("NONAME", "Phone").toString(), "02 9999 0000");
    EXPECT_TRUE(field("NONAME", "Name").isNull());
}

// Another user, on a connection of their own, changes what the change of code relies on after the
// form read the client: the code changed or the new code given to another client. Nothing of the
// change is written; the rows stay as the other user left them.
TEST_F(ClientCodeTest, AChangeOfCodeReadsTheClientAgainInsideItsTransaction)
{
    OwnConnection other(db().databaseName(), false);
    openOn("ACME");
    ClientRules::ChangeCode(other.db(), "ACME", "ACMEX");
    EXPECT_NE(save({{"Number", "ACMEP"}}), "");
    EXPECT_EQ(ClientUses::Naming(db(), "ACMEP"), QStringList());
    EXPECT_EQ(ClientUses::Naming(db(), "ACMEX"), ClientUses::Columns);
    rs.Close();

    // The rule itself, on a client gone and onto a code taken.
    EXPECT_THROW(ClientRules::ChangeCode(db(), "ACME", "ACMEP"), AppError);
    Db::exec(other.db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('TAKEN', 'Taken')");
    try {
        ClientRules::ChangeCode(db(), "ACMEX", "taken");
        FAIL() << "changed onto a code taken";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), "The client code taken is already in use. Please enter another code.");
    }
    EXPECT_EQ(ClientUses::Naming(db(), "ACMEX"), ClientUses::Columns);
    EXPECT_EQ(Db::scalar(db(), "SELECT [Name] FROM BClients WHERE [Number] = 'TAKEN'").toString(), "Taken");
}

// The Medicare and the veterans' affairs clients are named by code in the business settings, read
// trimmed and without regard to case: a setting that names the client takes the new code with the
// rest, one that names another client stays, and so does any other setting holding the same text.
// A change refused writes none of them.
TEST_F(ClientCodeTest, ThePayerSettingsNamingTheClientTakeTheNewCode)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('DVA', 'Veterans')");
    env().SaveSetting("MedicareClient", " acme ");
    env().SaveSetting("RepatClient", "DVA");
    env().SaveSetting("BusinessName", "ACME");
    const auto settings = [this] {
        return QStringList{env().GetSetting("MedicareClient"), env().GetSetting("RepatClient"), env().GetSetting("BusinessName")};
    };

    OwnConnection other(db().databaseName(), false);
    openOn("ACME");
    Db::exec(other.db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('ACMEP', 'Taken')");
    EXPECT_EQ(save({{"Number", "ACMEP"}}), "The client code ACMEP is already in use. Please enter another code.");
    EXPECT_EQ(settings(), (QStringList{" acme ", "DVA", "ACME"}));
    Db::exec(other.db(), "DELETE FROM BClients WHERE [Number] = 'ACMEP'");

    EXPECT_EQ(save({{"Number", "ACMEP"}}), "");
    EXPECT_EQ(settings(), (QStringList{"ACMEP", "DVA", "ACME"}));
    EXPECT_EQ(ClientUses::Naming(db(), "ACMEP"), ClientUses::Columns);
}
