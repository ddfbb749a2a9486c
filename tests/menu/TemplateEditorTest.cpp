/*
 * Exercises frmEditTemplate and TemplateText against the UTemplates rows of a new data file.
 * TemplateTest opens the editor on a template key, reads and writes the stored text directly with
 * stored() and setStored(), and selects words in the body with selectWord(). Templates are stored
 * with <br> between lines and shown with newlines. The style buttons and the tag menu edit the
 * body in place, and Save writes the cleaned text back to the row for the key.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"

#include "cktButton.h"
#include "menu/TemplateText.h"
#include "menu/screens/RegisterMenu.h"
#include "startup/screens/RegisterStartup.h"
#include "menu/screens/frmEditTemplate.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <memory>

// The text template editor on the templates of a new data file.
class TemplateTest : public DataFileFixture {
protected:
    void TearDown() override
    {
        form.reset();
        DataFileFixture::TearDown();
    }
    void open(const QString& key)
    {
        form = std::make_unique<frmEditTemplate>();
        // The key is set before show, so the window appears with its title and text already
        // loaded.
        form->setKey(key);
        form->show();
        form->activateWindow();
        // Waits for the window to become active, not just shown, because the editor closes when
        // another window becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    }
    QString stored(const QString& type)
    {
        return Db::scalar(db(), "SELECT Template FROM UTemplates WHERE [Type] = ?", {type}).toString();
    }
    void setStored(const QString& type, const QString& text)
    {
        Db::exec(db(), "UPDATE UTemplates SET Template = ? WHERE [Type] = ?", {text, type});
    }
    // Selects the first occurrence of word in the body.
    void selectWord(const QString& word)
    {
        // find gives a null cursor when the word is absent; the fatal assertion then only leaves
        // this helper.
        QTextCursor c = form->txtBody->document()->find(word);
        ASSERT_FALSE(c.isNull());
        form->txtBody->setTextCursor(c);
    }

    std::unique_ptr<frmEditTemplate> form;
};

TEST(TemplateRulesTest, CleaningKeepsInnerEmptyLines)
{
    // Stored(Shown(x)) drops blank lines and spaces at both ends but keeps inner empty lines as
    // <br><br>; all-blank input gives "".
    const char* cases[][2] = {
        {"a<br>b", "a<br>b"},
        {"\n\n  Dear client,\n\nThanks.  \n\n", "Dear client,<br><br>Thanks."},
        {" \n \n x \n \n ", "x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TemplateText::Stored(TemplateText::Shown(c[0])), c[1]) << c[0];
    EXPECT_EQ(TemplateText::Wrapped("center", "Total"), "<center>Total</center>");
    ASSERT_EQ(TemplateText::Tags().size(), 9);
}

TEST_F(TemplateTest, TwoLinesShowAndSaveBackUnchanged)
{
    setStored("InvoiceNotes", "a<br>b");
    open("InvoiceNotes");
    // The title names the template by its display name, not by its key.
    EXPECT_EQ(form->windowTitle(), "Edit template 'Invoice notes'");
    EXPECT_EQ(form->txtBody->document()->blockCount(), 2);
    EXPECT_EQ(form->txtBody->toPlainText(), "a\nb");
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored("InvoiceNotes"), "a<br>b");
}

TEST_F(TemplateTest, TypedTextIsStoredTrimmed)
{
    open("PostQuote");
    form->txtBody->clear();
    form->txtBody->setFocus();
    // Every entry is followed by Return, so the body starts with two empty lines and ends with
    // three line breaks, all removed on saving.
    for (const char* line : {"", "", "  Regards,", "", "The team  ", "", ""}) {
        QTest::keyClicks(form->txtBody, line);
        QTest::keyClick(form->txtBody, Qt::Key_Return);
    }
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    EXPECT_EQ(stored("PostQuote"), "Regards,<br><br>The team");
}

TEST_F(TemplateTest, StyleButtonsWrapTheSelection)
{
    struct Case {
        int index;
        const char* result;
    };
    // Left to right: bold, italic, underline, centre.
    const Case cases[] = {{0, "Grand <b>Total</b> due"}, {1, "Grand <i>Total</i> due"}, {3, "Grand <u>Total</u> due"},
                          {2, "Grand <center>Total</center> due"}};
    // cmdStyle index 2 is centre and index 3 is underline, so the array order is not the order on
    // screen.
    setStored("InvoiceNotes", "Grand Total due");
    open("InvoiceNotes");
    for (const Case& c : cases) {
        form->txtBody->setPlainText("Grand Total due");
        selectWord("Total");
        QTest::mouseClick(form->cmdStyle[c.index], Qt::LeftButton);
        EXPECT_EQ(form->txtBody->toPlainText(), c.result) << c.index;
        // The caret ends just after the closing tag: in "Grand <b>Total</b> due" the last '>' is
        // at 17, so the caret is at 18.
        EXPECT_EQ(form->txtBody->textCursor().position(), QString(c.result).lastIndexOf('>') + 1);
    }
    // Confirms the layout: index 2 is further right than index 3.
    EXPECT_GT(form->cmdStyle[2]->x(), form->cmdStyle[3]->x()); // centre is the rightmost

    // No selection: an empty pair at the caret.
    form->txtBody->setPlainText("x");
    form->txtBody->moveCursor(QTextCursor::End);
    QTest::mouseClick(form->cmdStyle[0], Qt::LeftButton);
    EXPECT_EQ(form->txtBody->toPlainText(), "x<b></b>");
}

TEST_F(TemplateTest, TagMenuInsertsTheTagAtTheCaret)
{
    open("PreQuote");
    form->txtBody->setPlainText("Dear ,");
    QTextCursor c = form->txtBody->textCursor();
    // Position 5 lies between "Dear " and the comma.
    c.setPosition(5);
    form->txtBody->setTextCursor(c);
    ASSERT_EQ(form->mnuTag[1]->text(), "Client name");
    // Triggering the action inserts the tag's placeholder at the caret and gives focus back to the
    // body.
    form->mnuTag[1]->trigger();
    EXPECT_EQ(form->txtBody->toPlainText(), "Dear {CLIENT_NAME},");
    EXPECT_EQ(form->focusWidget(), form->txtBody);
}

TEST_F(TemplateTest, UnknownKeyGivesAnEmptyEditorThatWritesNothing)
{
    // An unknown key gives a plain title, an empty body, and a save that creates and changes no
    // row.
    open("NoSuchTemplate");
    EXPECT_EQ(form->windowTitle(), "Edit template");
    EXPECT_TRUE(form->txtBody->toPlainText().isEmpty());
    form->txtBody->setPlainText("anything");
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UTemplates WHERE Template = 'anything'").toInt(), 0);
}

TEST_F(TemplateTest, AnotherWindowBecomingActiveClosesWithoutSaving)
{
    setStored("InvoiceNotes", "kept");
    open("InvoiceNotes");
    form->txtBody->setPlainText("edited");
    // When another top-level window becomes active, the editor closes without saving; QTRY_VERIFY
    // polls because the close follows the activation event.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kPatienceMs));
    QTRY_VERIFY(!form->isVisible());
    EXPECT_EQ(stored("InvoiceNotes"), "kept");
}

TEST_F(TemplateTest, MenuOpensTheEditorByNameAndKey)
{
    // Both registrations run before the registry is asked to create screens by name.
    RegisterStartup();
    RegisterMenu();
    QWidget* w = WindowRegistry::instance().create("frmEditTemplate");
    ASSERT_NE(w, nullptr);
    // QObject::setProperty returns true only for a declared property, so Key must be declared, and
    // setting it loads the template as setKey does.
    ASSERT_TRUE(w->setProperty("Key", "PreQuote"));
    EXPECT_EQ(w->windowTitle(), "Edit template 'Quotation opening text'");
    for (const char* name : {"frmUsers", "frmOptions", "frmSettings", "frmNumbers"})
        EXPECT_TRUE(WindowRegistry::instance().hasScreen(name)) << name;
    w->close();
}

TEST_F(TemplateTest, Screenshot)
{
    open("PreQuote");
    form->grab().save(testOutputDir() + "/frmEditTemplate.png");
}
