/*
 * Tests that the template editor and the options window report a failed save and stay open with
 * the user's input. show waits until a screen is active so that clicks and closes reach it.
 * refuseSettings adds or drops SQLite triggers on USettings that abort each INSERT and UPDATE with
 * "settings refused", so a test can switch failure on and off midway. The fixture's prompt records
 * each message box and returns the answers queued in prompt.answers.
 */
#include "Patience.h"
#include "DataFileFixture.h"

#include "menu/screens/frmEditTemplate.h"
#include "menu/screens/frmOptions.h"
#include "platform/Db.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// A screen whose save fails says so and stays open with the user's edit.
class FailedSaveKeepsWindowTest : public DataFileFixture {
protected:
    // It is a template so that both screen types share it.
    template <class Screen> void show(Screen& screen)
    {
        screen.show();
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, kPatienceMs));
    }
    // The data file refuses every settings write, or takes them again.
    void refuseSettings(bool refuse)
    {
        // Both statements are blocked, since a settings save may insert new rows or update
        // existing ones.
        for (const char* when : {"INSERT", "UPDATE"}) {
            const QString name = QStringLiteral("Refuse%1").arg(QLatin1String(when));
            // The drop uses the names the create built, so a call with false must follow one with
            // true.
            Db::exec(db(), refuse ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON USettings BEGIN SELECT "
                                                   "RAISE(ABORT, 'settings refused'); END")
                                        .arg(name, QLatin1String(when))
                                  : QStringLiteral("DROP TRIGGER %1").arg(name));
        }
    }
};

TEST_F(FailedSaveKeepsWindowTest, TemplateEditorWhoseTemplateIsGone)
{
    frmEditTemplate form;
    form.setKey("InvoiceNotes");
    show(form);
    form.txtBody->setPlainText("A new text\nfor the invoice notes");
    // Deleting the row after the editor has opened makes the template it saves to disappear.
    Db::exec(db(), "DELETE FROM UTemplates WHERE [Type] = 'InvoiceNotes'");

    QTest::mouseClick(form.cmdSave, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "The template could not be saved: it is no longer in the data file. Your text is still in the editor.");
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Exclamation);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.txtBody->toPlainText(), "A new text\nfor the invoice notes");
    // The failed save has not recreated the template row.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM UTemplates WHERE [Type] = 'InvoiceNotes'").toInt(), 0);
}

TEST_F(FailedSaveKeepsWindowTest, ApplicationSettingsThatCannotBeSaved)
{
    refuseSettings(true);
    frmOptions form;
    show(form);

    // Save: told, and the window stays.
    QTest::mouseClick(form.cmdSave, Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("settings refused")) << prompt.messages[0].text.toStdString();
    EXPECT_TRUE(form.isVisible());

    // Closing saves as Save does: told, and asked whether to close without saving (No: it stays).
    prompt.messages.clear();
    // Answering No to the close-without-saving question keeps the window open.
    prompt.answers = {MsgBox::No};
    form.close();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("settings refused"));
    EXPECT_TRUE(prompt.messages[0].text.endsWith("Close the window without saving the settings ?"));
    // The question is Yes/No with the second button, No, as the default.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | MsgBox::Exclamation | MsgBox::DefaultButton2);
    EXPECT_TRUE(form.isVisible());

    // Put right, closing saves and closes.
    refuseSettings(false);
    prompt.messages.clear();
    // The setting is empty before this close and filled after it, which shows the close really
    // saved.
    EXPECT_TRUE(env().GetLocalSetting("ReportColourScheme").isEmpty());
    form.close();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(env().GetLocalSetting("ReportColourScheme").isEmpty());

    // Yes closes without saving.
    refuseSettings(true);
    // A new window is opened because the first one has closed.
    frmOptions again;
    show(again);
    prompt.answers = {MsgBox::Yes};
    again.close();
    // The only message is the question, and answering Yes closes the window with the writes still
    // refused.
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_FALSE(again.isVisible());
}
