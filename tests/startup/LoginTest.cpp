/*
 * Tests the login: LoginCheck::CheckLogin against users added to UUsers, the database list in
 * frmLogin, and the full path from Continue through the data file upgrade and the password check
 * to the menu. SetUp adds users with different password and level forms and points the environment
 * at the test file. The login's upgrade is a command on services, so each test picks whether it
 * succeeds, fails or is the program's own. TearDown deletes every window in WindowRegistry so none
 * outlives its test; messages and answers go through the scripted prompt.
 */
#include "DataFileFixture.h"
#include "Patience.h"
#include "TestPaths.h"
#include "accounts/PeriodService.h"
#include "cashbook/CashbookRecord.h"
#include "ledger/TotalsReadAhead.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"
#include "menu/screens/RegisterMenu.h"
#include "startup/LoginCheck.h"
#include "startup/PasswordDigest.h"
#include "startup/modMain.h"
#include "startup/screens/frmLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The values are QVariants so a test can store NULL for a password or a level.
void addUser(QSqlDatabase db, const QVariant& name, const QVariant& password, const QVariant& level)
{
    Db::exec(db, "INSERT INTO UUsers (Username, [Password], AccessLevel) VALUES (?, ?, ?)", {name, password, level});
}

// A null result shows the user was never stamped.
QVariant lastLogin(QSqlDatabase db, const QString& name)
{
    return Db::scalar(db, "SELECT LastLogin FROM UUsers WHERE Username = ?", {name});
}

} // namespace

class LoginTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Passwords are stored as Sha1Hex digests; NoPass has a NULL password and EmptyPass an
        // empty one, and both accept only an empty entry.
        addUser(db(), "Admin", Sha1Hex("pw"), 128);
        addUser(db(), "NoPass", QVariant(), 10);
        addUser(db(), "EmptyPass", "", 20);
        // A NULL access level comes back as 0 after a successful check.
        addUser(db(), "NullLevel", Sha1Hex("x"), QVariant());
        env().setDataPath(dir.path());
        env().setDataFile("Test");
        // The file counts as up to date unless a test says otherwise.
        setUpgradeDataFile([](IProgress*, bool) { return true; });
        RegisterMenu();
    }
    void TearDown() override
    {
        // Deleting every registered window keeps a login or menu left open by one test from
        // reaching the next.
        for (QWidget* w : WindowRegistry::instance().windows()) delete w;
        DataFileFixture::TearDown();
    }
    // The upgrade the login runs; an empty function: the program's own.
    void setUpgradeDataFile(std::function<bool(IProgress*, bool)> upgrade)
    {
        // Adding under the same key replaces the earlier upgrade, which the later tests rely on
        // when they swap it mid-test.
        services.commands.add(CommandKeys::UpgradeDataFile, std::move(upgrade));
    }
};

TEST_F(LoginTest, CheckLoginCases)
{
    struct Case {
        const char* user;
        const char* password;
        bool ok;
        int level;
    };
    // User names match in any case but passwords do not. The last three rows carry quote
    // characters that would end a string literal, and they must simply fail as unknown names.
    const Case cases[] = {
        {"admin", "pw", true, 128},       {"ADMIN", "pw", true, 128},   {"Admin", "PW", false, 0},
        {"Admin", "", false, 0},          {"Nobody", "pw", false, 0},   {"NoPass", "", true, 10},
        {"NoPass", "anything", false, 0}, {"EmptyPass", "", true, 20},  {"EmptyPass", "x", false, 0},
        {"NullLevel", "x", true, 0},      {R"(x" OR "1"="1)", "", false, 0},
        {"' OR '1'='1", "", false, 0},    {"Admin\" --", "pw", false, 0},
    };
    // A fixed now lets the stamp be compared as text.
    const QDateTime now(QDate(2024, 7, 3), QTime(9, 15, 0));
    for (const Case& c : cases) {
        const LoginCheck::Result r = LoginCheck::CheckLogin(db(), c.user, c.password, now);
        EXPECT_EQ(r.ok, c.ok) << c.user << " / " << c.password;
        EXPECT_EQ(r.accessLevel, c.level) << c.user;
    }
    // The stamp is written in the form yyyy-MM-dd HH:mm:ss.
    EXPECT_EQ(lastLogin(db(), "Admin").toString(), "2024-07-03 09:15:00");
    EXPECT_TRUE(lastLogin(db(), "NullLevel").isValid());
    EXPECT_TRUE(lastLogin(db(), "EmptyPass").isValid());
    // A rejected check stamps nothing.
    Db::exec(db(), "UPDATE UUsers SET LastLogin = NULL");
    LoginCheck::CheckLogin(db(), "Admin", "wrong", now);
    EXPECT_TRUE(lastLogin(db(), "Admin").isNull());
}

TEST_F(LoginTest, DataFileListOfTheFolder)
{
    // Two more data files and a text file: the list shows only the data files plus (Other...),
    // four items in all.
    env().CreateDatabase(dir.path(), "Shop", false);
    env().CreateDatabase(dir.path(), "Books", false);
    QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
    // The current file is given in another case than the file's name, and the combo still selects
    // Shop.
    env().setDataFile("SHOP");
    frmLogin login;
    auto* cbo = login.findChild<QComboBox*>("cboDatabase");
    ASSERT_TRUE(cbo);
    QStringList items;
    for (int i = 0; i < cbo->count(); ++i) items << cbo->itemText(i);
    EXPECT_EQ(items.size(), 4);
    EXPECT_EQ(items.last(), "(Other...)");
    for (const char* n : {"Test", "Shop", "Books"}) EXPECT_TRUE(items.contains(n)) << n;
    EXPECT_EQ(cbo->currentText(), "Shop");

    // "(Other...)" and a file of another folder: that folder's files, the chosen one selected.
    QTemporaryDir other;
    env().CreateDatabase(other.path(), "Elsewhere", false);
    env().setDataPath(dir.path());
    env().setDataFile("Test");
    // The first answer picks Elsewhere in the open-file question; the null second answer cancels
    // the later pick.
    prompt.texts = {other.filePath("Elsewhere.qvdata"), QVariant()};
    cbo->setCurrentIndex(cbo->count() - 1);
    // setCurrentIndex alone emits no activated signal, so the signal is emitted by hand, as a
    // user's pick would.
    emit cbo->activated(cbo->count() - 1);
    // The data path becomes the other folder with a trailing slash, and the list is rebuilt from
    // it: Elsewhere plus (Other...).
    EXPECT_EQ(env().DataPath(), other.path() + "/");
    EXPECT_EQ(cbo->count(), 2);
    EXPECT_EQ(cbo->currentText(), "Elsewhere");
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].kind, "open");
    EXPECT_EQ(prompt.questions[0].extra, "Quorvel Data Files|*.qvdata");
    // Cancelled: no entry selected, no message.
    emit cbo->activated(cbo->count() - 1);
    EXPECT_EQ(cbo->currentIndex(), -1);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(LoginTest, LoginOpensTheMenuAndKeepsTheName)
{
    // A stored LastLogin fills in the user name and ticks the remember box.
    env().SaveLocalSetting("LastLogin", "someone");
    bool upgraded = false;
    // The upgrade must run in its non-quiet form, and it is recorded.
    setUpgradeDataFile([&](IProgress*, bool quiet) {
        EXPECT_FALSE(quiet);
        upgraded = true;
        return true;
    });
    // A cashbook row another program left without its kind: completed once the user is in.
    CashbookRecord::Insert(db(), {{"Number", 1}, {"Date", QDate(2024, 3, 5)}, {"Account", "1001"}, {"Amount", 5.0}});
    // Payment is set to NULL after the insert, and kind reads it back.
    Db::exec(db(), "UPDATE BTransactions SET Payment = NULL WHERE [Number] = 1");
    auto kind = [&] { return Db::scalar(db(), "SELECT Payment FROM BTransactions WHERE [Number] = 1"); };
    // Made on the heap and registered, since a successful login closes and deletes it; the
    // QPointer below watches for that.
    auto* login = new frmLogin;
    WindowRegistry::instance().add(login, "frmLogin");
    login->show();
    auto* user = login->findChild<QLineEdit*>("txtUsername");
    auto* pw = login->findChild<QLineEdit*>("txtPassword");
    auto* remember = login->findChild<QCheckBox*>("chkRemember");
    EXPECT_EQ(user->text(), "someone");
    EXPECT_TRUE(remember->isChecked());
    EXPECT_EQ(login->windowTitle(), " Quorvel Accounting Software");
    EXPECT_EQ(login->findChild<QLabel*>("lblVersion_0")->text(), frmLogin::VersionText());
    EXPECT_EQ(login->findChild<QLabel*>("lblVersion_1")->text(), frmLogin::VersionText());
    // A short wait lets the window paint before the screenshot is saved to the test output folder.
    QTest::qWait(20);
    login->grab().save(testOutputDir() + "/startup_login.png");

    // Wrong password: the message, the window stays, nothing remembered.
    user->setText("admin");
    pw->setText("PW");
    login->findChild<QPushButton*>("cmdContinue")->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Invalid username or password. Please try again.");
    EXPECT_EQ(prompt.messages[0].title, "Quorvel Login");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::Exclamation));
    // The failed login leaves LastLogin and the row as they were, yet the upgrade has already run,
    // because it comes before the password check.
    EXPECT_EQ(env().GetLocalSetting("LastLogin"), "someone");
    EXPECT_TRUE(upgraded);
    EXPECT_FALSE(WindowRegistry::instance().find("frmMenu"));
    EXPECT_TRUE(kind().isNull());

    // Enter in the password box logs in.
    QPointer<frmLogin> alive(login);
    pw->setText("pw");
    // Return in the password box logs in like Continue, and no second message appears.
    QTest::keyClick(pw, Qt::Key_Return);
    EXPECT_EQ(prompt.messages.size(), 1);
    // The user name is kept as typed, admin, not as stored.
    EXPECT_EQ(env().UserName(), "admin");
    EXPECT_EQ(env().AccessLevel(), 128);
    EXPECT_EQ(env().GetLocalSetting("LastLogin"), "admin");
    EXPECT_TRUE(lastLogin(db(), "Admin").isValid());
    // The NULL Payment has become 0 once the user is in.
    EXPECT_EQ(kind().toString(), "0");
    QWidget* menu = WindowRegistry::instance().find("frmMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->windowTitle(), "Quorvel Menu");
    EXPECT_TRUE(menu->isVisible());
    // The login window is deleted later on the event loop, so the test waits, up to kPatienceMs,
    // for the pointer to clear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kPatienceMs)); // the login window is unloaded
}

// The login reads the active period's totals ahead, but only once the menu is up: the click on
// Continue returns with the whole year still to read, and the event loop reads it a part a turn.
TEST_F(LoginTest, TheActivePeriodIsReadAheadOnceTheMenuIsUp)
{
    // One period from 1 July 2024, with a cashbook row on the 15th of each of its twelve months.
    PeriodService::CreatePeriod(db(), QDate(2024, 7, 1));
    for (int month = 0; month < 12; ++month)
        CashbookRecord::Insert(db(), {{"Number", month + 1}, {"Date", QDate(2024, 7, 15).addMonths(month)},
                                      {"SortDate", QDate(2024, 7, 15).addMonths(month)}, {"Account", "1001"},
                                      {"Amount", 5.0 + month}, {"Payment", 0}});
    frmLogin login;
    login.show();
    login.findChild<QLineEdit*>("txtUsername")->setText("Admin");
    auto* pw = login.findChild<QLineEdit*>("txtPassword");
    pw->setText("pw");
    // The checks below run as soon as the key press returns, before any events are processed.
    QTest::keyClick(pw, Qt::Key_Return);
    QWidget* menu = WindowRegistry::instance().find("frmMenu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    // The year's 53 weeks of cashbook rows, its accruals, twelve months of invoice lines and the
    // run of its last day.
    EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 67);
    // No statement left part-read by the login or the menu: the read-ahead's last turn (a run
    // rolled back) takes place.
    sqlite3* h = Db::handleOf(env().Connection());
    // Walks every prepared statement of the connection's SQLite handle; sqlite3_stmt_busy is true
    // for one that has been stepped but not reset, and its SQL is printed on failure.
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        EXPECT_FALSE(sqlite3_stmt_busy(st)) << sqlite3_sql(st);
    // Each processEvents gives the read-ahead a turn; the cap of 100 ends the loop even if the
    // turns never run out.
    for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 100; ++turns) QCoreApplication::processEvents();
    EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(LoginTest, RememberBoxClearedStoresAnEmptyName)
{
    // An empty stored name leaves the box unticked, and logging in then stores an empty name
    // again.
    env().SaveLocalSetting("LastLogin", "");
    frmLogin login;
    EXPECT_FALSE(login.findChild<QCheckBox*>("chkRemember")->isChecked());
    // NoPass logs in with the password box left empty.
    login.findChild<QLineEdit*>("txtUsername")->setText("NoPass");
    login.findChild<QPushButton*>("cmdContinue")->click();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(env().UserName(), "NoPass");
    EXPECT_EQ(env().AccessLevel(), 10);
    EXPECT_EQ(env().GetLocalSetting("LastLogin"), "");
}

TEST_F(LoginTest, NothingSelectedOrUpgradeRefusedOrBadFile)
{
    frmLogin login;
    auto* cbo = login.findChild<QComboBox*>("cboDatabase");
    login.findChild<QLineEdit*>("txtUsername")->setText("admin");
    login.findChild<QLineEdit*>("txtPassword")->setText("pw");
    auto* cont = login.findChild<QPushButton*>("cmdContinue");

    // Index -1 leaves no database chosen, which Continue reports under the title Login.
    cbo->setCurrentIndex(-1);
    cont->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You must select a database.");
    EXPECT_EQ(prompt.messages[0].title, "Login");

    // A refused upgrade: no check, no further message, the window stays.
    setUpgradeDataFile([](IProgress*, bool) { return false; });
    cbo->setCurrentIndex(cbo->findText("Test"));
    cont->click();
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(env().UserName() != "admin");
    setUpgradeDataFile([](IProgress*, bool) { return true; });

    // A file that is not a data file: reported, the window stays, the file left alone.
    QFile bad(dir.filePath("Broken.qvdata"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a data file");
    bad.close();
    // FillDatabaseList rereads the folder, so the new Broken file is offered.
    login.FillDatabaseList();
    cbo->setCurrentIndex(cbo->findText("Broken"));
    cont->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].title, "Login");
    EXPECT_TRUE(prompt.messages[1].text.contains("Broken"));
    EXPECT_EQ(env().DataFile(), "Broken"); // the chosen file is current all the same
    // Reading the file back shows its bytes untouched.
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray("not a data file"));
}

TEST_F(LoginTest, TheUpgradeRunsBeforeTheCheckAndARefusalKeepsTheWindow)
{
    setUpgradeDataFile(nullptr); // the program's own upgrade
    {
        // The history connection is closed again right after its History rows are counted.
        QSqlDatabase h = env().HistoryConnection();
        const bool scripts = Db::scalar(h, "SELECT COUNT(*) FROM History").toInt() > 0;
        h.close();
        if (!scripts) GTEST_SKIP() << "the history store holds no upgrade scripts";
    }
    // A revision of 0 makes the file out of date, so the login asks about upgrading.
    env().SaveSetting("VersionRevision", "0");
    frmLogin login;
    login.findChild<QLineEdit*>("txtUsername")->setText("admin");
    login.findChild<QLineEdit*>("txtPassword")->setText("pw");
    auto* cont = login.findChild<QPushButton*>("cmdContinue");

    // No to the question: the user is not logged in and the revision stays 0.
    prompt.answers = {MsgBox::No};
    cont->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Upgrade required");
    EXPECT_NE(env().UserName(), "admin");
    EXPECT_EQ(env().GetSetting("VersionRevision"), "0");
    EXPECT_FALSE(WindowRegistry::instance().find("frmProgress")); // unloaded after the upgrade

    // Yes runs the upgrade, which raises the revision, and the login goes on to the check.
    prompt.answers = {MsgBox::Yes};
    cont->click();
    EXPECT_EQ(env().UserName(), "admin");
    EXPECT_NE(env().GetSetting("VersionRevision"), "0");
    EXPECT_FALSE(WindowRegistry::instance().find("frmProgress"));
}
