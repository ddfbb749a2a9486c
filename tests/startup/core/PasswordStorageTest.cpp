/*
 * Tests how the data file stores passwords. LoginCheck::CheckLogin rewrites a stored SHA-1 digest
 * into the salted form on a successful log-in, and leaves it alone on a refused one.
 * UserRules::SetPassword writes the salted form. Revision 141 of the upgrade history rebuilds
 * UUsers with a 255-character password column and keeps every row and rowid. The helpers read a
 * user's stored value, attempt a log-in, replay one revision's scripts from the history
 * connection, and read the column's declared type.
 */
#include "DataFileFixture.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "startup/LoginCheck.h"
#include "startup/PasswordDigest.h"
#include "startup/UserRules.h"

#include <QSqlQuery>
#include <QSqlRecord>

// Passwords as the data file keeps them: written in the salted form, an older file's SHA-1 form
// replaced at its user's next log-in, and the upgrade that makes the column wide enough.
class PasswordStorageTest : public DataFileFixture {
protected:
    QString stored(const QString& user)
    {
        return Db::scalar(db(), "SELECT [Password] FROM UUsers WHERE Username = ?", {user}).toString();
    }
    // Only the ok flag of the check result is used.
    bool logIn(const QString& user, const QString& password) { return LoginCheck::CheckLogin(db(), user, password).ok; }
    // Runs every script recorded in History for the revision, in Sequence order, against the
    // test's data file. It returns how many ran, so a test can pin the revision's step count;
    // revision 141 has 5.
    int runRevision(int revision)
    {
        QSqlQuery h = Db::exec(env().HistoryConnection(),
                               "SELECT Script FROM History WHERE VersionRevision = ? ORDER BY Sequence", {revision});
        int n = 0;
        for (; h.next(); ++n) Db::exec(db(), h.value(0).toString());
        return n;
    }
    QString passwordColumn()
    {
        return Db::scalar(db(), "SELECT type FROM pragma_table_info('UUsers') WHERE name = 'Password'").toString();
    }
};

TEST_F(PasswordStorageTest, AnOlderDigestIsReplacedAtTheNextLoginAndOnlyThePasswordStillFits)
{
    // Old holds the older SHA-1 form of "Pass word". Set starts with a NULL password.
    Db::exec(db(), "INSERT INTO UUsers (Username, [Password], AccessLevel) VALUES ('Old', ?, 5), ('Set', NULL, 5)",
             {Sha1Hex("Pass word")});
    EXPECT_FALSE(logIn("Old", "pass word"));
    EXPECT_EQ(stored("Old"), Sha1Hex("Pass word")); // a refused log-in changes nothing
    // ASSERT, because every later check depends on this log-in having rewritten the stored value.
    ASSERT_TRUE(logIn("Old", "Pass word"));
    const QString renewed = stored("Old");
    EXPECT_TRUE(renewed.startsWith("pbkdf2-sha256$")) << renewed.toStdString();
    // The username differs in case, yet the log-in succeeds. Because the stored value is already
    // salted, it is not rewritten.
    EXPECT_TRUE(logIn("OLD", "Pass word"));
    EXPECT_EQ(stored("Old"), renewed); // the current form stays as it is
    EXPECT_FALSE(logIn("Old", "PASS WORD"));
    // Typing either stored value (the SHA-1 digest or the salted digest) as the password is
    // refused. The stored value does not stand in for the password.
    EXPECT_FALSE(logIn("Old", Sha1Hex("Pass word")));
    EXPECT_FALSE(logIn("Old", renewed));

    // The users screen's password panel writes the salted form; two users with one password
    // store it differently.
    const QVariant set = Db::scalar(db(), "SELECT rowid FROM UUsers WHERE Username = 'Set'");
    // The rowid read just above picks the user.
    UserRules::SetPassword(db(), set, "Pass word");
    EXPECT_TRUE(stored("Set").startsWith("pbkdf2-sha256$"));
    // Set's value differs from Old's although the password is the same, because each carries its
    // own salt.
    EXPECT_NE(stored("Set"), renewed);
    EXPECT_TRUE(logIn("Set", "Pass word"));
    EXPECT_FALSE(logIn("Set", "Pass Word"));
}

TEST_F(PasswordStorageTest, TheUpgradeWidensThePasswordColumnKeepingEveryUserAndRow)
{
    EXPECT_EQ(passwordColumn(), "TEXT(255)");
    // A file of before: the column of 50 characters compared without regard to case.
    Db::exec(db(), "DROP TABLE UUsers");
    // Recreates the table with the older layout, so the upgrade starts from a 50-character
    // password column compared with NOCASE.
    Db::exec(db(), "CREATE TABLE UUsers ( [Username] TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE, [Password] TEXT(50) "
                   "COLLATE NOCASE, [AccessLevel] LONG DEFAULT 0, [LastLogin] DATETIME, [AllowUsers] YESNO DEFAULT 0, "
                   "[AllowDeletes] YESNO DEFAULT 0, [AllowMaintenance] YESNO DEFAULT 0, [NotifySchedules] YESNO DEFAULT 0, "
                   "[NotifyLoans] YESNO DEFAULT 0 )");
    // The rowids 7 and 3 are explicit, and LastLogin and the flags are non-default. This makes any
    // lost rowid or column show up in the row comparison.
    Db::exec(db(), "INSERT INTO UUsers (rowid, Username, [Password], AccessLevel, LastLogin, AllowUsers, NotifyLoans) "
                   "VALUES (7, 'Boss', ?, 128, '2024-01-02 03:04:05', 1, 1), (3, 'Clerk', NULL, 10, NULL, 0, 0)",
             {Sha1Hex("pw")});
    // Every row, rowid first, as its column values joined by '|', ordered by rowid.
    const auto rows = [&] {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT rowid, * FROM UUsers ORDER BY rowid");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
            out << row.join('|');
        }
        return out;
    };
    const QStringList before = rows();
    ASSERT_EQ(runRevision(141), 5);
    EXPECT_EQ(passwordColumn(), "TEXT(255)");
    // No COLLATE clause may follow the widened password type in the stored table definition.
    EXPECT_FALSE(Db::scalar(db(), "SELECT sql FROM sqlite_master WHERE name = 'UUsers'").toString().contains("[Password] TEXT(255) COLLATE"));
    EXPECT_EQ(rows(), before);
    runRevision(141); // again: the same
    EXPECT_EQ(rows(), before);
    // The lower-case username still logs in, and the SHA-1 form is replaced by the salted one.
    EXPECT_TRUE(logIn("boss", "pw"));
    EXPECT_TRUE(stored("Boss").startsWith("pbkdf2-sha256$"));
    // Under the old NOCASE column the uppercased digest would match the row. Finding none shows
    // the rebuilt column compares passwords with case.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UUsers WHERE [Password] = ?", {stored("Boss").toUpper()}).toInt(), 0);
}
