#include "DataFileFixture.h"
#include "TestPaths.h"

#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoices.h"
#include "ledger/screens/frmBudget.h"
#include "ledger/screens/frmTaxCodes.h"
#include "ledger/screens/frmTaxformRules.h"
#include "menu/screens/frmSettings.h"
#include "platform/Db.h"
#include "platform/widgets/HelpWindow.h"

#include <QFile>
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <memory>

// F1 in a window shows its page of the help, and the help's contents lead to every such page.
class HelpKeysTest : public DataFileFixture {
protected:
    void TearDown() override
    {
        if (HelpWindow* help = HelpWindow::current()) help->close();
        DataFileFixture::TearDown();
    }
};

TEST_F(HelpKeysTest, F1ShowsTheWindowsOwnPageAndTheContentsListIt)
{
    Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    env().setAppPath(sourceDir());
    struct Case {
        std::function<QWidget*()> make;
        QString page, title;
    };
    const QList<Case> cases = {
        {[] {
             auto* w = new frmInvoices;
             w->setProperty("Table", "D");
             return w;
         },
         "invoices.html", "Invoices"},
        {[] { return new frmClients; }, "clients.html", "Clients and suppliers"},
        {[] { return new frmTaxCodes; }, "tax-codes.html", "Tax codes"},
        {[] { return new frmBudget; }, "budgets.html", "Budgets"},
        {[] { return new frmTaxformRules; }, "bas.html", "The BAS and IAS"},
        {[] { return new frmSettings; }, "settings.html", "Settings"},
    };
    QFile index(sourceDir() + "/help/index.html");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        std::unique_ptr<QWidget> w(c.make());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F1);
        HelpWindow* help = HelpWindow::current();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->browser()->source().path().endsWith("help/" + c.page));
        EXPECT_EQ(help->browser()->documentTitle(), c.title);
        EXPECT_TRUE(contents.contains("href=\"" + c.page + "\""));
        help->close();
    }
    EXPECT_TRUE(HelpWindow::current() == nullptr || !HelpWindow::current()->isVisible());

    // Without the help folder the user is told so.
    env().setAppPath(QDir::tempPath() + "/no-such-folder");
    std::unique_ptr<QWidget> w(new frmTaxCodes);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F1);
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().text, "The help could not be opened.");
    EXPECT_EQ(prompt.messages.last().title, "Help");
}
