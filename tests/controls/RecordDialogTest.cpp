#include "controls/widgets/RecordDialog.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A dialog that counts its cancels, as the owned dialogs count a press of Esc.
class CountingDialog : public RecordDialog {
public:
    using RecordDialog::RecordDialog;
    int rejects = 0;

protected:
    void reject() override
    {
        ++rejects;
        hide();
    }
};

// Registers the test's windows for one test and takes them away again.
class RecordDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowRegistry::instance().registerScreen("tstOwnedDialog", [] { return new CountingDialog; });
        WindowRegistry::instance().registerScreen("tstPlainWindow", [] { return new QLabel; });
    }
    void TearDown() override
    {
        WindowRegistry::instance().registerScreen("tstOwnedDialog", {});
        WindowRegistry::instance().registerScreen("tstPlainWindow", {});
    }
    QWidget owner;
};

} // namespace

TEST_F(RecordDialogTest, TheOwnersDialogOutlivesItsClosingAndEscOnlyHidesIt)
{
    auto* dialog = static_cast<CountingDialog*>(ownedWindow<RecordDialog>(&owner, "tstOwnedDialog", "missing"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_FALSE(dialog->testAttribute(Qt::WA_DeleteOnClose));

    dialog->show();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog->rejects, 1);
    EXPECT_FALSE(dialog->isVisible());

    // A close by the program ends the showing without a cancel; the instance stays the owner's.
    dialog->show();
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->rejects, 1);
    EXPECT_EQ(owner.findChildren<RecordDialog*>().size(), 1);
}

TEST_F(RecordDialogTest, AWindowTheProgramLacksOrOfAnotherKindIsTheCallersMessage)
{
    for (const char* name : {"tstNoSuchWindow", "tstPlainWindow"}) {
        try {
            ownedWindow<RecordDialog>(&owner, name, "The test dialog is not available.");
            ADD_FAILURE() << name;
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), "The test dialog is not available.") << name;
        }
    }
}
