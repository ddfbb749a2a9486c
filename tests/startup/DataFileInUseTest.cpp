/*
 * Checks that CompactDatabase, NewDatabase and RestoreDatabase refuse to run while an sqlite3
 * shell process holds the shop file open, then work once that process has quit. For each command
 * the test opens the file in an OtherProgram, runs the command with scripted answers, and requires
 * the message, an unchanged SHA-256 of the file, no temporary files and an unchanged current file
 * and user. The shell then writes a marked row, which must still be there after it exits.
 */
#include "OtherProgram.h"
#include "core/ShopFileFixture.h"

#include "platform/ExclusiveDataFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

using namespace DataFileCommands;

// The commands that rewrite the data file as a whole while another program has it open.
class DataFileInUseTest : public ShopFileFixture {
protected:
    // A hash of every byte catches any change to the file, even one that keeps its size.
    QByteArray sha256(const QString& path) { return QCryptographicHash::hash(bytes(path), QCryptographicHash::Sha256); }
    // Hidden files are listed too, so a dot-named temporary copy left behind is also caught.
    QStringList leftovers() { return QDir(dir.path()).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden); }
    qsizetype rowsNamed(const QString& number)
    {
        // Closes this program's connection before the rows are read; the expression matches only
        // BClients lines whose Number field is exactly the given mark.
        env().CloseConnection();
        return contents(shopPath()).filter(QRegularExpression("^BClients\\|" + number + "\\|")).size();
    }
};

TEST_F(DataFileInUseTest, CompactRestoreAndNewRefuseWhileAnotherProgramHasTheFileOpen)
{
    const QDateTime when(QDate(2004, 3, 5), QTime(14, 7, 9));
    // The fixed clock lets BackupFileName rebuild the very name the backup was saved under, for
    // the restore step.
    services.clock = [when] { return when; };
    QDir(dir.path()).mkpath("backups");
    prompt.texts = {dir.filePath("backups")};
    // The backup is taken before any other program opens the file; the prompt text answers the
    // question for the folder.
    ASSERT_EQ(BackupDatabase(), Result::Done);
    const QString backup = QDir(dir.filePath("backups")).filePath(BackupFileName("Shop", when));

    struct Command {
        const char* name;
        std::function<void(ScriptedPrompt&)> answers;
        std::function<Result()> run;
        Result done;
        const char* title;
    };
    // Each command gets the answers it asks for in order: New takes the name Shop and a Yes to
    // replace it, Restore a Yes and the backup path. done is the result once the file is free: New
    // and Restore leave a login required, Compact is simply Done.
    const QList<Command> commands = {
        {"compact", [](ScriptedPrompt&) {}, [] { return CompactDatabase(); }, Result::Done, BackupTitle},
        {"new over it",
         [](ScriptedPrompt& p) {
             p.texts = {"Shop"};
             p.answers = {MsgBox::Yes};
         },
         [] { return NewDatabase(); }, Result::LoginRequired, CreateErrorTitle},
        {"restore",
         [backup](ScriptedPrompt& p) {
             p.answers = {MsgBox::Yes};
             p.texts = {backup};
         },
         [] { return RestoreDatabase(); }, Result::LoginRequired, BackupTitle},
    };
    int n = 0;
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        // Each round gets its own mark, OTHER1 to OTHER3, so each round's row is counted on its
        // own.
        const QString mark = QStringLiteral("OTHER%1").arg(++n);
        // Closed so that during the refused run only the shell has the file open.
        env().CloseConnection();
        {
            // The end of this block destroys other, which quits the shell and frees the file
            // before the retry below.
            OtherProgram other(shopPath());
            const QByteArray before = sha256(shopPath());
            prompt.messages.clear();
            c.answers(prompt);
            EXPECT_EQ(c.run(), Result::Failed);
            EXPECT_EQ(lastMessage().text, ExclusiveDataFile::InUseText());
            EXPECT_EQ(lastMessage().title, c.title);
            EXPECT_EQ(lastMessage().flags, MsgBox::Exclamation);
            EXPECT_EQ(sha256(shopPath()), before);
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
            EXPECT_EQ(env().DataFile(), "Shop");
            EXPECT_EQ(env().UserName(), "Tester");

            // The other program goes on working in the file, and what it writes stays there.
            other.run(QStringLiteral("INSERT INTO BClients ([Number], Name) VALUES ('%1', 'Written by the other program');")
                          .arg(mark));
            EXPECT_TRUE(other.errors().isEmpty()) << other.errors().toStdString();
        }
        // Counted after the shell has quit, so its inserted row must be in the file on disk.
        EXPECT_EQ(rowsNamed(mark), 1);

        // With the other program gone, the command does its work.
        prompt.messages.clear();
        c.answers(prompt);
        EXPECT_EQ(c.run(), c.done);
        EXPECT_FALSE(shown(ExclusiveDataFile::InUseText()));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
        env().CloseConnection();
        // After a successful run the file must pass CheckDataFile, and the current file and user
        // are set back for the next round.
        EXPECT_TRUE(CheckDataFile(shopPath()));
        env().setDataFile("Shop");
        env().setUserName("Tester");
    }
}
