#include "core/ShopFileFixture.h"

#include "startup/LoginCheck.h"
#include "startup/WizardRules.h"
#include "startup/screens/frmLogin.h"

#include <QComboBox>
#include <QDir>

using namespace DataFileCommands;

// Data file names that differ from an existing one only in letter case: on this system they
// are different files, to the user the same business.
class DataFileNameCaseTest : public ShopFileFixture {
protected:
    QStringList files() { return QDir(dir.path()).entryList({"*.qvdata"}, QDir::Files | QDir::CaseSensitive); }
};

TEST_F(DataFileNameCaseTest, NewAsksBeforeReplacingAFileOfTheSameNameInAnotherCase)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('KEEP', 'Kept')");
    env().CloseConnection();
    const QByteArray original = bytes(shopPath());

    prompt.texts = {"shop"};
    EXPECT_EQ(NewDatabase(), Result::Cancelled); // the question's default is No
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags, 308);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("A database named \"Shop\" already exists.")) << prompt.messages[0].text.toStdString();
    EXPECT_EQ(files(), QStringList{"Shop.qvdata"});
    EXPECT_EQ(bytes(shopPath()), original);
    EXPECT_EQ(env().DataFile(), "Shop");

    // Yes replaces that file, under its own name; no second file appears.
    prompt.messages.clear();
    prompt.texts = {"SHOP"};
    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(NewDatabase(), Result::LoginRequired);
    EXPECT_EQ(files(), QStringList{"Shop.qvdata"});
    EXPECT_EQ(env().DataFile(), "Shop");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 0);

    // The wizard asks its overwrite question as well.
    prompt.messages.clear();
    prompt.answers = {MsgBox::No};
    EXPECT_FALSE(WizardRules::NextFromDataFilePage(0, dir.filePath("shop.qvdata")).advance);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Overwrite ?");
    // And a new file is never made beside its twin without that agreement.
    EXPECT_THROW(env().CreateDatabase(dir.path(), "sHoP", false), DbError);
    EXPECT_EQ(files(), QStringList{"Shop.qvdata"});
}

TEST_F(DataFileNameCaseTest, TheLoginPrefersTheCurrentFilesExactName)
{
    EXPECT_EQ(LoginCheck::IndexOfDataFile({"default", "Default"}, "Default"), 1);
    EXPECT_EQ(LoginCheck::IndexOfDataFile({"Default", "default"}, "Default"), 0);
    EXPECT_EQ(LoginCheck::IndexOfDataFile({"default", "Other"}, "Default"), 0);
    EXPECT_EQ(LoginCheck::IndexOfDataFile({"Other"}, "Default"), -1);

    // Twins made by an older version: the window shows the current one.
    env().CloseConnection();
    QFile::copy(shopPath(), dir.filePath("shop.qvdata"));
    for (const char* current : {"shop", "Shop"}) {
        env().setDataFile(current);
        frmLogin login;
        auto* cbo = login.findChild<QComboBox*>("cboDatabase");
        ASSERT_TRUE(cbo);
        EXPECT_EQ(cbo->currentText(), current);
    }
}
