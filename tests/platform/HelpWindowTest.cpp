/*
 * Checks the help pages in the source help folder: each link to another page must lead to a page
 * and a named anchor that exist, and the build must copy the pages beside the program. It then
 * drives HelpWindow, whose ShowHelp reuses one current window to show a page at a topic. That
 * window's Contents button goes to the folder's index.html, and Esc closes it.
 */
#include "TestPaths.h"
#include "platform/widgets/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Gives an empty string when the file cannot be opened, so a missing page fails the later checks
// instead of stopping the test.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(HelpPages, EveryLinkLeadsToAPageAndAnchorThatExist)
{
    const QDir help(sourceDir() + "/help");
    const QStringList pages = help.entryList({"*.html"}, QDir::Files);
    ASSERT_TRUE(pages.contains("index.html"));
    // Captures a relative page name ending in .html and an optional anchor after #. Hrefs holding
    // a colon, such as those with a scheme, and hrefs with no .html page are skipped. For
    // href="other.html#backup" the groups are other.html and backup.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.html)(?:#([^\"]+))?\""));
    for (const QString& page : pages) {
        const QString text = readFile(help.filePath(page));
        EXPECT_TRUE(text.contains("<title>")) << page;
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString target = m.captured(1);
            ASSERT_TRUE(pages.contains(target)) << page << " links to " << target;
            if (!m.captured(2).isEmpty()) {
                // An anchor counts as present only when the target page has a name attribute of
                // exactly that value.
                EXPECT_TRUE(readFile(help.filePath(target)).contains("name=\"" + m.captured(2) + "\""))
                    << page << " links to " << target << "#" << m.captured(2);
            }
        }
    }
    // The build puts the pages beside the program.
    ASSERT_TRUE(QFile::exists(binaryDir() + "/bin/help/index.html"));
    ASSERT_TRUE(HelpWindow::ShowHelp(binaryDir() + "/bin/help/index.html"));
    HelpWindow::current()->grab().save(QDir(testOutputDir()).filePath("help-index.png"));
    HelpWindow::current()->browser()->setSource(QUrl::fromLocalFile(binaryDir() + "/bin/help/menu.html"));
    HelpWindow::current()->grab().save(QDir(testOutputDir()).filePath("help-menu.png"));
    HelpWindow::current()->close();
    // Runs the queued deferred deletions, since the next test expects no current help window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HelpWindowTest, OneWindowShowsPagesAtTheirTopics)
{
    QTemporaryDir dir;
    QFile index(dir.filePath("index.html")), other(dir.filePath("other.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly) && other.open(QIODevice::WriteOnly));
    index.write("<html><body><a href=\"other.html\">Other</a></body></html>");
    other.write("<html><body><a name=\"backup\"></a>Backup</body></html>");
    index.close();
    other.close();

    // A page that does not exist is refused and opens no window.
    EXPECT_FALSE(HelpWindow::ShowHelp(dir.filePath("missing.html")));
    EXPECT_EQ(HelpWindow::current(), nullptr);

    ASSERT_TRUE(HelpWindow::ShowHelp(dir.filePath("other.html"), "backup"));
    HelpWindow* window = HelpWindow::current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->browser()->source().fragment(), "backup");
    EXPECT_TRUE(window->browser()->source().path().endsWith("other.html"));

    ASSERT_TRUE(HelpWindow::ShowHelp(dir.filePath("index.html")));
    // A second ShowHelp reuses the same window instead of opening another.
    EXPECT_EQ(HelpWindow::current(), window);
    EXPECT_TRUE(window->browser()->source().path().endsWith("index.html"));

    // Contents goes back to the start page of the help folder.
    window->browser()->setSource(QUrl::fromLocalFile(dir.filePath("other.html")));
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == "&Contents") b->click();
    EXPECT_TRUE(window->browser()->source().path().endsWith("index.html"));

    window->resize(760, 620);
    window->grab().save(QDir(testOutputDir()).filePath("help-window.png"));

    // Esc in the page closes the window.
    window->browser()->setFocus();
    QTest::keyClick(window->browser(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    window->close();
}
