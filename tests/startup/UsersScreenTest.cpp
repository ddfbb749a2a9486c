/*
 * Tests the users screen frmUsers on a data file seeded with five users, driving it with real
 * mouse and key events and then reading UUsers back from the database. The fixture logs in as
 * Tester. Helpers open the window and wait until it is active, read the names the grid's recordset
 * holds in order, find a user's row, click a cell and fill both password boxes. Tests cover who is
 * listed, refusal to open, deleting and renaming, name validation, password digests, the
 * permission boxes, and screenshots; messages come from the scripted prompt of DataFileFixture.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"

#include "controls/widgets/DataFlexGrid.h"
#include "startup/screens/RegisterStartup.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/PasswordDigest.h"
#include "startup/UserRules.h"
#include "startup/screens/frmUsers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

// The users screen on a data file with five users:
//   Tester 128 (may edit users), Clerk 10, Boss 128, Nobody (no level), Junior 5.
class UsersTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        addUser("Tester", 128, 1);
        addUser("Clerk", 10, 1);
        addUser("Boss", 128, 1);
        // Nobody has NULL level and rights, to show how the screen treats a user with no level.
        Db::exec(db(), "INSERT INTO UUsers (Username, AccessLevel, AllowUsers) VALUES ('Nobody', NULL, NULL)");
        addUser("Junior", 5, 0);
        env().setUserName("Tester");
        env().setAccessLevel(128);
    }
    void TearDown() override
    {
        // The window is destroyed before the fixture tears down the data file it reads.
        form.reset();
        DataFileFixture::TearDown();
    }

    void addUser(const QString& name, int level, int allowUsers)
    {
        Db::exec(db(), "INSERT INTO UUsers (Username, AccessLevel, AllowUsers) VALUES (?, ?, ?)", {name, level, allowUsers});
    }
    QVariant stored(const QString& name, const QString& column)
    {
        // The column name is formatted into the SQL and the user name is bound; an invalid
        // QVariant means no such row.
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM UUsers WHERE Username = ?").arg(column), {name});
    }
    int userCount() { return Db::scalar(db(), "SELECT COUNT(*) FROM UUsers").toInt(); }

    void open()
    {
        form = std::make_unique<frmUsers>();
        form->show();
        form->activateWindow();
        // Keyboard tests need the window active, or key clicks would go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    }
    QStringList listed()
    {
        QStringList names;
        Recordset* rs = form->dgLines->Recordset();
        // Walks the grid's recordset from the first record, so the order is the order shown.
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) names << rs->Value("Username").toString();
        return names;
    }
    // Returns -1 when the name is not listed.
    int rowOf(const QString& name) { return int(listed().indexOf(name)); }
    void clickCell(int row, int col)
    {
        QTableView* t = form->dgLines->innerGrid();
        // Clicks the centre of the cell's rectangle in the view's viewport, the widget that
        // receives mouse events.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, col)).center());
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void setPasswords(const QString& first, const QString& second)
    {
        QTest::mouseClick(form->cmdEditPass, Qt::LeftButton);
        EXPECT_TRUE(form->Pass->isVisible());
        // Return in the first box must move focus to the second; Return in the second submits.
        QTest::keyClicks(form->txtPass[0], first);
        QTest::keyClick(form->txtPass[0], Qt::Key_Return);
        EXPECT_EQ(focus(), form->txtPass[1]);
        QTest::keyClicks(form->txtPass[1], second);
        QTest::keyClick(form->txtPass[1], Qt::Key_Return);
    }

    std::unique_ptr<frmUsers> form;
};

TEST_F(UsersTest, ListsTheViewerAndTheUsersOfLowerLevelsOnly)
{
    open();
    // Tester, at 128, sees itself and the lower levels 10 and 5, but not Boss at the same level or
    // Nobody with no level.
    EXPECT_EQ(listed(), QStringList({"Tester", "Clerk", "Junior"}));
    form.reset();

    env().setUserName("Clerk");
    env().setAccessLevel(10);
    open();
    // Clerk sees itself and Junior, the only user below level 10.
    EXPECT_EQ(listed(), QStringList({"Clerk", "Junior"}));
    EXPECT_EQ(form->windowTitle(), "User Permissions");
}

TEST_F(UsersTest, OpeningIsRefusedWithoutTheRightToEditUsers)
{
    // Registers the start-up windows so the registry can create frmUsers by name.
    RegisterStartup();
    env().setUserName("Junior");
    env().setAccessLevel(5);
    // Junior has AllowUsers 0, so creation returns nullptr after one refusal message.
    EXPECT_EQ(WindowRegistry::instance().create("frmUsers"), nullptr);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, UserRules::RefusedMessage());

    env().setUserName("Tester");
    env().setAccessLevel(128);
    QWidget* w = WindowRegistry::instance().create("frmUsers");
    ASSERT_NE(w, nullptr);
    // The permitted open adds no message to the earlier one.
    EXPECT_EQ(prompt.messages.size(), 1);
    w->close();
}

TEST_F(UsersTest, DeletingOneselfIsRefusedAndAnotherUserGoesWithoutAQuestion)
{
    open();
    clickCell(rowOf("Tester"), 0);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "Deleting yourself may result in you being locked out of the system, so this operation is not allowed.");
    EXPECT_EQ(prompt.messages[0].title, "Delete");
    EXPECT_EQ(prompt.messages[0].flags & 0xF0, 64);
    EXPECT_TRUE(stored("Tester", "Username").isValid());

    prompt.messages.clear();
    clickCell(rowOf("Clerk"), 0);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(stored("Clerk", "Username").isValid());
    // Deleting another user removes the row at once: five users become four.
    EXPECT_EQ(userCount(), 4);
}

TEST_F(UsersTest, RenamingOneselfChangesTheLoggedInNameAndStaysProtected)
{
    open();
    clickCell(rowOf("Tester"), 0);
    QTest::keyClicks(focus(), "Admin");
    QTest::keyClick(focus(), Qt::Key_Return);
    // Commit writes the edited row.
    ASSERT_TRUE(form->dgLines->Commit());
    EXPECT_TRUE(stored("Admin", "Username").isValid());
    EXPECT_EQ(env().UserName(), "Admin");
    // Only the name is rewritten; the access level stays 128.
    EXPECT_EQ(stored("Admin", "AccessLevel").toInt(), 128); // only the name changed

    clickCell(rowOf("Admin"), 0);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(prompt.messages.size(), 1);
    // The renamed self is still refused deletion, so the check follows the logged-in name.
    EXPECT_TRUE(stored("Admin", "Username").isValid());

    // Renaming someone else leaves the logged-in name alone.
    clickCell(rowOf("Junior"), 0);
    QTest::keyClicks(focus(), "Trainee");
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_TRUE(form->dgLines->Commit());
    EXPECT_EQ(env().UserName(), "Admin");
    EXPECT_TRUE(stored("Trainee", "Username").isValid());
}

TEST_F(UsersTest, EmptyAndDuplicateNamesAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* typed;
        const char* message;
    };
    // Names that differ only in case count as duplicates. Boss is not listed to this viewer, yet
    // the name is still refused.
    const Case cases[] = {{"tester", "A user named 'tester' already exists."}, {"BOSS", "A user named 'BOSS' already exists."}};
    open();
    for (const Case& c : cases) {
        prompt.messages.clear();
        // Cancel abandons the edit, so Clerk keeps its name and the count stays five.
        prompt.answers = {MsgBox::Cancel};
        clickCell(rowOf("Clerk"), 0);
        QTest::keyClicks(focus(), c.typed);
        QTest::keyClick(focus(), Qt::Key_Return);
        form->dgLines->Commit();
        ASSERT_EQ(prompt.messages.size(), 1) << c.typed;
        EXPECT_TRUE(prompt.messages[0].text.startsWith(c.message)) << prompt.messages[0].text.toStdString();
        EXPECT_EQ(prompt.messages[0].title, "Validation");
        EXPECT_TRUE(stored("Clerk", "Username").isValid()) << c.typed;
        EXPECT_EQ(userCount(), 5);
    }

    // A new row without a name: "User name cannot be empty."; Retry keeps the user in the row.
    prompt.messages.clear();
    prompt.answers = {MsgBox::Retry};
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    form->dgLines->setColumnValue(0, QString());
    // Typing then erasing marks the cell as edited while it is empty.
    QTest::keyClicks(focus(), "x");
    QTest::keyClick(focus(), Qt::Key_Backspace);
    // Commit fails; Retry keeps the new row open for editing.
    EXPECT_FALSE(form->dgLines->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("User name cannot be empty."));
    EXPECT_EQ(userCount(), 5);

    // A new, unique name is written with the column defaults: level 0, no rights.
    QTest::keyClicks(focus(), "Casual");
    EXPECT_TRUE(form->dgLines->Commit());
    EXPECT_EQ(stored("Casual", "AccessLevel").toInt(), 0);
    EXPECT_EQ(stored("Casual", "AllowUsers").toInt(), 0);
}

TEST_F(UsersTest, ANewRowWithOnesOwnNameIsUndoneByEscapeAndTheWindowCloses)
{
    open();
    const QStringList before = listed();
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    QTest::keyClicks(focus(), "Tester");
    prompt.answers = {MsgBox::Retry};
    // Return ends the row and saves it, which fails because the name already exists.
    QTest::keyClick(focus(), Qt::Key_Return); // the row is saved at its end: a duplicate name
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("A user named 'Tester' already exists."));

    // Escape undoes the unsaved new row and deletes no stored user.
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_EQ(prompt.messages.size(), 1); // no word about deleting oneself: nothing is deleted
    // The grid core holds one row more than the listed users.
    EXPECT_EQ(form->dgLines->core().rowCount() - 1, before.size());
    EXPECT_EQ(listed(), before);

    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(userCount(), 5);
    EXPECT_EQ(stored("Tester", "AccessLevel").toInt(), 128);
}

TEST_F(UsersTest, PasswordPanelStoresTheDigestOfMatchingTexts)
{
    struct Case {
        const char* first;
        const char* second;
        bool stored;
    };
    // Cases: texts that differ only in case, matching texts, and two empty boxes.
    const Case cases[] = {{"abc", "abC", false}, {"secret", "secret", true}, {"", "", true}};
    open();
    clickCell(rowOf("Clerk"), 0);
    for (const Case& c : cases) {
        // Clears the stored password before each case so the null check after a mismatch is
        // meaningful.
        Db::exec(db(), "UPDATE UUsers SET Password = NULL WHERE Username = 'Clerk'");
        prompt.messages.clear();
        setPasswords(c.first, c.second);
        ASSERT_EQ(prompt.messages.size(), 1) << c.first;
        if (!c.stored) {
            EXPECT_EQ(prompt.messages[0].text, "Passwords do not match, try again.");
            EXPECT_EQ(prompt.messages[0].title, "Error");
            EXPECT_TRUE(stored("Clerk", "Password").isNull());
            EXPECT_TRUE(form->Pass->isVisible());
            // After a mismatch the panel stays open with focus on the first box; it is closed by
            // hand before the next case.
            EXPECT_EQ(focus(), form->txtPass[0]);
            QTest::mouseClick(form->cmdPassClose, Qt::LeftButton);
        } else {
            EXPECT_EQ(prompt.messages[0].text, "Password for user 'Clerk' has been updated successfully.");
            EXPECT_EQ(prompt.messages[0].title, "Success");
            EXPECT_TRUE(stored("Clerk", "Password").toString().startsWith("pbkdf2-sha256$"));
            // The stored digest must verify against the text that was typed.
            EXPECT_TRUE(VerifyPassword(QString::fromLatin1(c.second), stored("Clerk", "Password").toString()).accepted);
            EXPECT_FALSE(form->Pass->isVisible());
            EXPECT_TRUE(form->txtPass[0]->text().isEmpty());
        }
        // No message may contain the password text.
        EXPECT_FALSE(prompt.messages[0].text.contains("secret"));
    }
    // Two empty boxes store the digest of the empty text, which only the empty password fits.
    EXPECT_FALSE(stored("Clerk", "Password").toString().isEmpty());
    EXPECT_TRUE(VerifyPassword("", stored("Clerk", "Password").toString()).accepted);
    EXPECT_FALSE(VerifyPassword("x", stored("Clerk", "Password").toString()).accepted);
}

TEST_F(UsersTest, PermissionPanelShowsNullAsClearAndWritesEveryBox)
{
    // Nulls in two permission columns should show as unchecked boxes.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = NULL, NotifyLoans = NULL WHERE Username = 'Clerk'");
    open();
    clickCell(rowOf("Tester"), 0);
    // Clicking Tester then Clerk shows that the panel labels follow the current row.
    clickCell(rowOf("Clerk"), 0); // the labels follow the current row
    QTest::mouseClick(form->cmdEditRules, Qt::LeftButton);
    EXPECT_EQ(form->LabelUser[1]->text(), "Changing permissions for user 'Clerk':");
    EXPECT_TRUE(form->chkRule[0]->isChecked()); // AllowUsers 1
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(form->chkRule[i]->isChecked()) << i;

    form->chkRule[0]->setChecked(false);
    // Checks box 3, which maps to AllowDeletes through PermissionColumns.
    QTest::mouseClick(form->chkRule[3], Qt::LeftButton, {}, QPoint(6, form->chkRule[3]->height() / 2)); // "Allow deletions"
    QTest::mouseClick(form->cmdRulesOK, Qt::LeftButton);
    EXPECT_FALSE(form->Rules->isVisible());
    // Every box is written into the column its tag names, a Null left clear as false.
    const QList<QPair<const char*, int>> written = {{"AllowUsers", 0}, {"AllowDeletes", 1}, {"AllowMaintenance", 0},
                                                    {"NotifySchedules", 0}, {"NotifyLoans", 0}};
    for (const auto& [column, value] : written) {
        EXPECT_FALSE(stored("Clerk", column).isNull()) << column;
        EXPECT_EQ(stored("Clerk", column).toInt(), value) << column;
    }
    // Each box's Tag property names its column, in the PermissionColumns order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form->chkRule[i]->property("Tag").toString(), UserRules::PermissionColumns()[i]);
    EXPECT_EQ(UserRules::PermissionColumns(),
              QStringList({"AllowUsers", "NotifySchedules", "NotifyLoans", "AllowDeletes", "AllowMaintenance"}));

    // Cancel changes nothing.
    QTest::mouseClick(form->cmdEditRules, Qt::LeftButton);
    QTest::mouseClick(form->chkRule[4], Qt::LeftButton, {}, QPoint(6, form->chkRule[4]->height() / 2));
    // Closing the panel discards the ticked AllowMaintenance box.
    QTest::mouseClick(form->cmdRulesClose, Qt::LeftButton);
    EXPECT_EQ(stored("Clerk", "AllowMaintenance").toInt(), 0);
}

TEST_F(UsersTest, Screenshot)
{
    Db::exec(db(), "UPDATE UUsers SET LastLogin = '2024-03-05 09:15:00' WHERE Username = 'Tester'");
    open();
    form->grab().save(testOutputDir() + "/frmUsers.png");
    // The stored ISO text is shown as day/month/year with the time.
    EXPECT_EQ(form->dgLines->core().cellText(1, 2), "05/03/2024 09:15:00");
    clickCell(rowOf("Clerk"), 0);
    QTest::mouseClick(form->cmdEditPass, Qt::LeftButton);
    // A typed password shows as one "*" per character, as on the login window.
    QTest::keyClicks(form->txtPass[0], "abc");
    QTest::keyClicks(form->txtPass[1], "abcd");
    // Display text shows one asterisk per typed character, whatever was typed.
    EXPECT_EQ(form->txtPass[0]->displayText(), "***");
    EXPECT_EQ(form->txtPass[1]->displayText(), "****");
    form->grab().save(testOutputDir() + "/frmUsers_password.png");
    QTest::mouseClick(form->cmdPassClose, Qt::LeftButton);
    QTest::mouseClick(form->cmdEditRules, Qt::LeftButton);
    form->grab().save(testOutputDir() + "/frmUsers_permissions.png");
}
