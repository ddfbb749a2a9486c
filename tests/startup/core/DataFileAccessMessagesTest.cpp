/*
 * Checks that a data file which cannot be opened is reported with its real reason and a positive
 * database error number. openFailure closes the connection and forces a reopen, returning the
 * DbError it throws. The tests build each failing case (a read-only folder, a missing file, a
 * folder, a junk file) and check the error's text and number. They also check the messages shown
 * by the upgrade and the set-up wizard.
 */
#include "DataFileFixture.h"
#include "ReadOnlyFolder.h"

#include "platform/Db.h"
#include "startup/DataFileCommands.h"
#include "startup/UserRules.h"
#include "startup/WizardRules.h"
#include "startup/modUpgrade.h"

#include <QDir>

// What the user is told when the data file cannot be used: the reason as it is, with the
// database's own error number.
class DataFileAccessMessagesTest : public DataFileFixture {
protected:
    // The failure of opening the current data file.
    DbError openFailure()
    {
        // Closing first makes Connection() open the file anew, so the error reflects the file as
        // it is now.
        env().CloseConnection();
        try {
            env().Connection();
        } catch (const DbError& e) {
            return e;
        }
        // Reached only if the open succeeds; its number 0 makes the EXPECT_GT checks fail.
        return DbError(0, QString());
    }
};

TEST_F(DataFileAccessMessagesTest, ADataFileThatCannotBeWrittenIsNotCalledDamaged)
{
    env().CreateDatabase(path("media"), "Books", false);
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('KEEP', 'Kept')");
    env().CloseConnection();
    {
        ReadOnlyFolder medium(path("media"));
        const DbError e = openFailure();
        EXPECT_TRUE(e.description().contains("cannot be written")) << e.what();
        EXPECT_FALSE(e.description().contains("damaged")) << e.what();
        EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(path("media/Books.qvdata")))) << e.what();
        EXPECT_GT(e.number(), 0);

        // The upgrade's message shows it with that number.
        prompt.messages.clear();
        // The refused upgrade must show exactly one message, carrying the same reason and number
        // as the direct open.
        EXPECT_FALSE(modUpgrade::UpgradeDataFile(nullptr, true));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages[0].text.contains("cannot be written")) << prompt.messages[0].text.toStdString();
        // The number appears in uppercase hex: for example, number 14 must appear as "Error number
        // E".
        EXPECT_TRUE(prompt.messages[0].text.contains("Error number " + QString::number(e.number(), 16).toUpper()))
            << prompt.messages[0].text.toStdString();
        EXPECT_FALSE(prompt.messages[0].text.contains("FFFFFFFF"));
    }
    // Reading the row after the block shows that the failed open and upgrade left the file's
    // content as it was.
    EXPECT_EQ(Db::scalar(db(), "SELECT Name FROM BClients WHERE [Number] = 'KEEP'").toString(), "Kept");
}

TEST_F(DataFileAccessMessagesTest, EachReasonIsNamedWithANumberOfTheDatabase)
{
    struct Case {
        const char* file;
        const char* says;
        const char* doesNotSay;
    };
    // A folder with a data file's name, and 4096 bytes of 'x', give the "is a folder" and "not a
    // data file" cases; "Missing" has no file at all.
    QDir(dir.path()).mkdir("Folder.qvdata");
    QFile junk(path("Junk.qvdata"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const Case cases[] = {
        {"Missing", "does not exist", "folder"},
        {"Folder", "is a folder", "does not exist"},
        {"Junk", "not a data file of this program", "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        env().setDataFile(c.file);
        const DbError e = openFailure();
        EXPECT_TRUE(e.description().contains(c.says)) << e.what();
        EXPECT_FALSE(e.description().contains(c.doesNotSay)) << e.what();
        EXPECT_GT(e.number(), 0);
    }
    // The set-up wizard's choice of an existing file says so too.
    prompt.messages.clear();
    EXPECT_FALSE(WizardRules::NextFromDataFilePage(1, path("Folder.qvdata")).advance);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "'" + path("Folder.qvdata") + "' is a folder, not a database file.");
}

TEST_F(DataFileAccessMessagesTest, AccessRefusalsShareOneTitle)
{
    // Both refusals must use one title string.
    EXPECT_EQ(QString(DataFileCommands::AccessDeniedTitle), QString(UserRules::RefusedTitle));
}
