/*
 * Checks what RegisterSubsystems adds to a registry and what F1 does in every window that registry
 * can make. The appointment book and the patient import command must appear only when
 * QV_MEDICAL_EDITION is non-zero. Each test points services.windows at its own local
 * WindowRegistry before calling RegisterSubsystems, and then reads back from that registry. For
 * each window, F1 must open a help page that exists, is not the contents page, is linked from
 * help/index.html and holds any anchor its URL names. Esc must then close it, and each page is
 * saved as a picture the first time it is shown.
 */
#include "DataFileFixture.h"
#include "TestPaths.h"

#include "platform/Services.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBrowser>

// The registrations of a program's subsystems (the build's RegisterSubsystems of that program):
// quorvel-medical alone has the appointment book and the patient import. Built once for each program, with
// QV_MEDICAL_EDITION telling which.
void RegisterSubsystems();

class ProgramRegistration : public DataFileFixture {};

TEST_F(ProgramRegistration, OnlyTheMedicalProgramHasTheAppointmentBook)
{
    WindowRegistry windows;
    services.windows = &windows;
    RegisterSubsystems();
    // Comparing with QV_MEDICAL_EDITION != 0 lets one test serve both builds: the screen must be
    // present in the medical build and absent otherwise.
    EXPECT_EQ(windows.hasScreen("frmTimesheet"), QV_MEDICAL_EDITION != 0);
    EXPECT_EQ(::services().commands.has(CommandKeys::ImportMDPatients), QV_MEDICAL_EDITION != 0);
    EXPECT_TRUE(windows.hasScreen("frmClients"));
    EXPECT_TRUE(windows.hasScreen("frmInvoices"));
    EXPECT_TRUE(windows.hasScreen("frmLoanSchedules"));
}

// F1 in every window the program can make opens that window's own page of the help, a page that
// exists and that the help's contents lead to; in the appointment book each panel opens its own.
// The new pages are pictured as the help window shows them.
TEST_F(ProgramRegistration, EveryWindowAnswersF1WithItsPageOfTheHelp)
{
    WindowRegistry windows;
    services.windows = &windows;
    RegisterSubsystems();
    env().setAppPath(sourceDir());
    QFile index(sourceDir() + "/help/index.html");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    // Only the windows listed here must land on a given page; any other window just needs a valid
    // page of its own. Several windows can share a page, as wizSchedule and frmInvoiceTemplates
    // share scheduled-payments.html.
    const QHash<QString, QString> expected = {
        {"frmWorksheets", "bank-import.html"},        {"frmInvoiceTemplates", "scheduled-payments.html"},
        {"wizSchedule", "scheduled-payments.html"},   {"frmLoanSchedules", "loans.html"},
        {"wizLoan", "loans.html"},                    {"frmQuotes", "quotations.html"},
        {"frmPurchaseOrders", "purchase-orders.html"}, {"frmTimesheet", "appointment-book.html"},
        {"frmPrices", "fees.html"},                   {"frmTransactions", "cashbook.html"}};
    QSet<QString> pictured;
    // Closes any help window still open before pressing the key. It returns the page's file name,
    // or an empty string when no visible help appears.
    const auto pressF1 = [&](QWidget* target, const QString& what) -> QString {
        if (HelpWindow* help = HelpWindow::current()) help->close();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        HelpWindow* help = HelpWindow::current();
        if (!help || !help->isVisible()) {
            ADD_FAILURE() << what.toStdString() << ": F1 shows no help";
            return QString();
        }
        const QUrl source = help->browser()->source();
        const QString page = QFileInfo(source.toLocalFile()).fileName();
        EXPECT_TRUE(QFileInfo(source.toLocalFile()).isFile()) << what.toStdString();
        EXPECT_NE(page, "index.html") << what.toStdString() << ": a page of its own, not the contents";
        // The link must match exactly, so a contents link written with a folder or an anchor would
        // not count.
        EXPECT_TRUE(contents.contains("href=\"" + page + "\"")) << page.toStdString() << " is not in the contents";
        if (!source.fragment().isEmpty()) {
            EXPECT_TRUE(help->browser()->toHtml().contains("name=\"" + source.fragment() + "\""))
                << page.toStdString() << "#" << source.fragment().toStdString();
        }
        // Each page is pictured only once: wizLoan and frmLoanSchedules both give loans.html, so
        // only one loans.html.png is saved. The fixed 760x620 size and the scroll to the top make
        // every picture start the same way.
        if (!pictured.contains(page)) {
            pictured.insert(page);
            help->resize(760, 620);
            help->browser()->verticalScrollBar()->setValue(0);
            EXPECT_FALSE(help->browser()->documentTitle().isEmpty()) << page.toStdString();
            help->grab().save(QDir(testOutputDir()).filePath(page + ".png"));
        }
        // Esc closes the help window.
        help->activateWindow();
        QWidget* focus = QApplication::focusWidget();
        // The Esc goes to whatever has the focus inside the help window, and to the browser when
        // the focus is elsewhere.
        QTest::keyClick(focus && help->isAncestorOf(focus) ? focus : help->browser(), Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible()) << "Esc leaves the help open";
        return page;
    };

    int windowsTried = 0;
    for (const QString& name : windows.screenNames()) {
        SCOPED_TRACE(name.toStdString());
        QWidget* window = windows.create(name);
        // A name the registry cannot make is skipped and is not counted in windowsTried.
        if (!window) continue;
        ++windowsTried;
        const QString page = pressF1(window, name);
        if (expected.contains(name)) {
            EXPECT_EQ(page, expected.value(name));
        }
        if (name == QLatin1String("frmTimesheet")) {
            // Each panel is found by its object name or by a class named the panel plus "Panel",
            // and the last match wins. CashDrawer and Banking both expect cash-drawer.html.
            for (const auto& [panel, panelPage] : {std::pair{"Bill", "bills.html"}, {"CashDrawer", "cash-drawer.html"},
                                                   {"Banking", "cash-drawer.html"}, {"Operators", "practitioners.html"}}) {
                QWidget* w = nullptr;
                for (QWidget* child : window->findChildren<QWidget*>())
                    if (child->objectName() == QLatin1String(panel) || QString(child->metaObject()->className()) == QString(panel) + "Panel")
                        w = child;
                ASSERT_NE(w, nullptr) << panel;
                EXPECT_EQ(pressF1(w, panel), panelPage) << panel;
            }
        }
        window->close();
        delete window;
    }
    EXPECT_GT(windowsTried, 30);
    // The rest of the test checks pages that exist only in the medical program.
    if (!QV_MEDICAL_EDITION) return;
    EXPECT_TRUE(pictured.contains("practitioners.html"));
    // The patient import's page, which its progress window shows while the import runs.
    ASSERT_TRUE(HelpWindow::ShowPage("patient-import.html"));
    HelpWindow* help = HelpWindow::current();
    EXPECT_EQ(help->browser()->documentTitle(), "The patient import");
    EXPECT_TRUE(contents.contains("href=\"patient-import.html\""));
    help->resize(760, 620);
    help->grab().save(QDir(testOutputDir()).filePath("patient-import.html.png"));
    help->close();
}
