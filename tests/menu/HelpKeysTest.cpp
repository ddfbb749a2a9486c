#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"
#include "WindowPolls.h"

#include "bankimport/screens/frmImportBank.h"
#include "cashbook/screens/frmAccrue.h"
#include "cashbook/screens/frmCheque.h"
#include "cashbook/screens/frmConsolidate.h"
#include "cashbook/screens/frmReconcile.h"
#include "cashbook/screens/frmChequeBatches.h"
#include "controls/screens/frmSearch.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoiceReverse.h"
#include "invoices/screens/frmInvoiceTemplates.h"
#include "invoices/screens/frmInvoices.h"
#include "ledger/screens/frmBudget.h"
#include "ledger/screens/frmDepreciate.h"
#include "ledger/screens/frmDepreciateSell.h"
#include "ledger/screens/frmTaxCodes.h"
#include "ledger/screens/frmTaxformRules.h"
#include "menu/screens/frmEditTemplate.h"
#include "menu/screens/frmSettings.h"
#include "platform/Db.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/QtPrompt.h"
#include "startup/screens/frmSelectDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QTextBrowser>
#include <functional>
#include <memory>

namespace {
// A key pressed as the window system delivers it: to the window that has the focus.
testing::AssertionResult press(Qt::Key key)
{
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus) return testing::AssertionFailure() << "no window has the focus";
    QTest::keyClick(focus, key);
    return testing::AssertionSuccess();
}
} // namespace

// F1 in a window shows its page of the help, and the help's contents lead to every such page.
// Every key is pressed once the window it is meant for takes the keys (takesKeys).
class HelpKeysTest : public DataFileFixture {
protected:
    void TearDown() override
    {
        if (HelpWindow* help = HelpWindow::current()) help->close();
        DataFileFixture::TearDown();
    }
    // Add new on the debtors' templates asks for the new template's name in the program's own
    // input box; returns when the box is closed. With otherActive, another window of the program
    // is the active one when the button is clicked.
    void newTemplateName(bool otherActive)
    {
        QtPrompt asks;
        services.prompt = &asks;
        const auto scripted = qScopeGuard([this] { services.prompt = &services.scripted; });
        frmInvoiceTemplates templates;
        templates.setTable("D");
        showActive(&templates);
        QWidget other;
        if (otherActive) showActive(&other);
        EXPECT_TRUE(UserInput::click(templates.cmdAddNew));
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
        {[] { return new frmChequeBatches; }, "cheques.html", "Cheques and cheque batches"},
        {[] { return new frmCheque; }, "cheques.html", "Cheques and cheque batches"},
        {[] { return new frmSearch; }, "searching.html", "Searching for records"},
        {[] { return new frmDepreciate; }, "depreciation.html", "Depreciation"},
        {[] { return new frmDepreciateSell; }, "depreciation.html", "Depreciation"},
    };
    QFile index(sourceDir() + "/help/index.html");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        std::unique_ptr<QWidget> w(c.make());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(takesKeys(w.get()));
        ASSERT_TRUE(press(Qt::Key_F1));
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
    ASSERT_TRUE(takesKeys(w.get()));
    ASSERT_TRUE(press(Qt::Key_F1));
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().text, "The help could not be opened.");
    EXPECT_EQ(prompt.messages.last().title, "Help");
}

// F1 in a modal dialog: the help comes up above the dialog and takes the keys and the clicks (its
// page scrolls, its Close takes a click, Esc closes it) while the dialog waits behind it, still open.
// Keys and clicks go in as the window system delivers them, to the window that has the focus and
// to the window under the mouse, where a window a modal dialog blocks takes neither.
TEST_F(HelpKeysTest, F1InAModalDialogGivesAHelpTheUserCanScrollAndCloseWhileTheDialogWaits)
{
    env().setAppPath(sourceDir());
    struct Case {
        const char* name;
        std::function<void()> run; // opens the dialog modally as the program does; returns when it closes
        QString page, topic;
    };
    const QList<Case> cases = {
        {"Import bank statement",
         [] {
             frmImportBank dialog;
             dialog.exec();
         },
         "bank-import.html", "import"},
        {"Load database", [] { frmSelectDatabase::choose({"Shop", "Branch"}, nullptr); }, "maintenance.html", "new"},
        // The name box of a new template is the program's own input box, over the window that asks
        // and with its page, whichever window the system calls active at the time (on a busy
        // machine the window clicked may not be the active one yet).
        {"New template's name",
         [this] { newTemplateName(false); },
         "scheduled-payments.html", "templates"},
        {"New template's name, another window active",
         [this] { newTemplateName(true); },
         "scheduled-payments.html", "templates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool checked = false, looked = false;
        const auto check = [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            const auto finish = qScopeGuard([&] {
                if (HelpWindow* help = HelpWindow::current()) help->close();
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
            });
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(takesKeys(dialog));
            ASSERT_TRUE(press(Qt::Key_F1));
            HelpWindow* help = HelpWindow::current();
            ASSERT_NE(help, nullptr) << "F1 opened no help";
            ASSERT_TRUE(help->isVisible());
            EXPECT_TRUE(help->browser()->source().path().endsWith("help/" + c.page));
            EXPECT_EQ(help->browser()->source().fragment(), c.topic);
            ASSERT_TRUE(takesKeys(help)) << "the dialog kept the focus";
            help->resize(500, 260); // a page longer than the window

            // The page scrolls by the keys.
            help->browser()->setSource(QUrl::fromLocalFile(sourceDir() + "/help/index.html"));
            QScrollBar* bar = help->browser()->verticalScrollBar();
            ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->maximum() > 0; }, kPatienceMs)) << "the page fits the window";
            help->browser()->setFocus();
            ASSERT_TRUE(takesKeys(help));
            ASSERT_TRUE(press(Qt::Key_PageDown));
            EXPECT_GT(bar->value(), 0) << "the help's page did not scroll";

            // Close takes a click; the dialog is still there, waiting.
            QPushButton* close = nullptr;
            for (QPushButton* b : help->findChildren<QPushButton*>())
                if (b->text() == "C&lose") close = b;
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, close->mapTo(help, close->rect().center()));
            EXPECT_FALSE(help->isVisible()) << "Close took no click";
            EXPECT_TRUE(dialog->isVisible());

            // Esc closes the help, not the dialog (the user is back in the dialog first).
            if (help->isVisible()) help->close();
            dialog->activateWindow();
            ASSERT_TRUE(takesKeys(dialog));
            ASSERT_TRUE(press(Qt::Key_F1));
            help = HelpWindow::current();
            ASSERT_NE(help, nullptr);
            ASSERT_TRUE(takesKeys(help));
            ASSERT_TRUE(press(Qt::Key_Escape));
            EXPECT_FALSE(help->isVisible()) << "Esc left the help open";
            EXPECT_TRUE(dialog->isVisible()) << "Esc cancelled the dialog";
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            checked = true;
        };
        // The checks run once the dialog is up (the window that asks comes first), however long
        // that takes on a busy machine; the poll ends with the case.
        WindowPolls polls;
        polls.whenFound([] { return QApplication::activeModalWidget(); },
                        [&](QWidget*) {
                            check();
                            looked = true;
                        },
                        WindowPolls::Acts::WithKeys);
        c.run();
        EXPECT_TRUE(QTest::qWaitFor([&] { return looked; }, kPatienceMs));
        EXPECT_TRUE(checked);
    }

    // Asked for from an ordinary window afterwards, the help is an ordinary window again.
    std::unique_ptr<QWidget> w(new frmTaxCodes);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(takesKeys(w.get()));
    ASSERT_TRUE(press(Qt::Key_F1));
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_EQ(HelpWindow::current()->windowModality(), Qt::NonModal);
}

// The windows that close when the user goes to another window of the program stay open, with what
// was typed, while F1's help is in front; going on from the help to another window still closes them.
TEST_F(HelpKeysTest, F1KeepsAWindowThatClosesWhenLeftOpenWithWhatWasTyped)
{
    env().setAppPath(sourceDir());
    QWidget cashbook; // the owner of a confirmation popup, whose page its popups show
    HelpWindow::AddHelpKey(&cashbook, QStringLiteral("cashbook.html"));
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<QWidget*(QWidget*)> box; // the box typed into, made ready to take the keys
    };
    const QList<Case> cases = {
        {"cheque", [] { return new frmCheque; }, [](QWidget* w) { return static_cast<frmCheque*>(w)->Payee; }},
        {"template editor", [] { return new frmEditTemplate; },
         [](QWidget* w) { return static_cast<frmEditTemplate*>(w)->txtBody; }},
        {"consolidate", [] { return new frmConsolidate; },
         [](QWidget* w) { return static_cast<frmConsolidate*>(w)->Amount; }},
        {"reconcile", [] { return new frmReconcile; },
         [](QWidget* w) {
             QCheckBox* reconciled = static_cast<frmReconcile*>(w)->chkReconciled; // the date is typed once ticked
             QTest::mouseClick(reconciled, Qt::LeftButton, {}, QPoint(8, reconciled->height() / 2));
             return static_cast<frmReconcile*>(w)->txtDate;
         }},
        {"invoice reverse", [] { return new frmInvoiceReverse; },
         [](QWidget* w) { return static_cast<frmInvoiceReverse*>(w)->Amount; }},
        {"confirm popup", [&cashbook] { return new frmAccrue(&cashbook); },
         [](QWidget* w) { return static_cast<frmAccrue*>(w)->Amount; }},
    };
    const auto typed = [](QWidget* box) {
        if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
        return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
    };
    QWidget* other = nullptr;
    const auto cleanup = qScopeGuard([&] { delete other; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> w(c.make()); // a window that closes may delete itself
        const auto done = qScopeGuard([&] { delete w.data(); });
        showActive(w.data());
        QWidget* box = c.box(w.data());
        const QString shown = typed(box);
        ASSERT_TRUE(UserInput::click(box));
        ASSERT_TRUE(UserInput::key(Qt::Key_End));
        ASSERT_TRUE(UserInput::type("12"));
        const QString before = typed(box);
        ASSERT_NE(before, shown) << "nothing typed";

        ASSERT_TRUE(UserInput::key(Qt::Key_F1));
        HelpWindow* help = HelpWindow::current();
        ASSERT_NE(help, nullptr) << "F1 opened no help";
        ASSERT_TRUE(takesKeys(help));
        QTest::qWait(20); // what the window does on losing the activation, given its moment
        EXPECT_TRUE(w && w->isVisible()) << "the help closed the window";
        if (!w || !w->isVisible()) {
            help->close();
            continue;
        }
        // (An amount box shows what was typed as money once left.)
        EXPECT_TRUE(typed(box) == before || typed(box) == "$" + before + ".00") << typed(box).toStdString();

        // From the help to another window of the program: the window closes as when left.
        activateOther(other);
        EXPECT_TRUE(closes(w)) << "left open after the user went on to another window";
        help->close();
    }
}

// The keys that reach a command without an underlined letter (a tool bar's, a button's of its own,
// a button without letters) are named on the help page of their window.
TEST(HelpPages, NameTheKeysNoLetterShows)
{
    const struct {
        const char* page;
        const char* command;
        const char* key;
    } cases[] = {
        {"cash-drawer.html", "Add", "Alt+Shift+A"},        {"cash-drawer.html", "Delete", "Alt+Shift+D"},
        {"cash-drawer.html", "Bank", "Alt+Shift+B"},       {"reports.html", "Save as PDF", "Alt+D"},
        {"reports.html", "Print", "Alt+P"},                {"reports.html", "Close", "Alt+C"},
        {"cashbook.html", "&raquo;", "Alt+Right"},         {"cashbook.html", "&laquo;", "Alt+Left"},
        {"chart-of-accounts.html", "&raquo;", "Alt+Right"}, {"chart-of-accounts.html", "&laquo;", "Alt+Left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.command);
        QFile file(sourceDir() + "/help/" + c.page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll()).simplified();
        EXPECT_TRUE(page.contains(QStringLiteral("<b>%1</b> (%2)").arg(QLatin1String(c.command), QLatin1String(c.key))));
    }
}
