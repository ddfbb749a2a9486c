/*
 * Checks two GridHelper utilities. NewColumnDef maps its positional arguments onto a ColumnDef,
 * and the test sets a default ColumnDef beside it. AskRetryValidation shows a Retry/Cancel prompt
 * and turns the answer into a number. The prompt is scripted through TestServices, so each call's
 * text, title and flags can be read back.
 */
#include "controls/GridHelper.h"
#include "platform/Prompt.h"
#include "TestServices.h"

#include <gtest/gtest.h>

TEST(GridHelperTest, NewColumnDefTakesCaptionFieldThenFormat)
{
    // The arguments are caption, field, format, width, style, locked, align, skip focus,
    // updateable and back colour. Style 3 comes out as DropDown and align 7 as Right.
    const ColumnDef d = GridHelper::NewColumnDef("Due", "DueDate", "dd/mm/yyyy", 0.15, 3, true, 7, true, false, 0xC0FFFF);
    EXPECT_EQ(d.Caption, "Due");
    EXPECT_EQ(d.Field, "DueDate");
    EXPECT_EQ(d.Format, "dd/mm/yyyy");
    EXPECT_DOUBLE_EQ(d.Width, 0.15);
    EXPECT_EQ(d.Style, ColumnStyle::DropDown);
    EXPECT_TRUE(d.Locked);
    EXPECT_EQ(d.Align, ColumnAlign::Right);
    EXPECT_TRUE(d.SkipFocus);
    EXPECT_FALSE(d.Updateable);
    EXPECT_EQ(d.BackColor, 0xC0FFFFu);
    // Visible and ForeColor are not arguments of NewColumnDef, so they keep their defaults.
    EXPECT_FALSE(d.Visible);
    EXPECT_EQ(d.ForeColor, 0u);

    const ColumnDef empty;
    EXPECT_TRUE(empty.Caption.isEmpty() && empty.Field.isEmpty() && empty.Format.isEmpty());
    EXPECT_EQ(empty.Style, ColumnStyle::Text);
    EXPECT_EQ(empty.Width, 0.0);
    EXPECT_FALSE(empty.Locked || empty.Visible || empty.SkipFocus || empty.Updateable);
}

TEST(GridHelperTest, AskRetryValidationAsksRetryOrCancel)
{
    const QString instruction =
        "Press 'Retry' to continue editing the record and enter valid data for this column, or press 'Cancel' to "
        "undo all changes made to the current record and revert to a stable state.";
    struct Case {
        QString message;
        QList<int> answers;
        int expected;
    };
    // Cancel gives 2. Retry gives 1, and so does any other answer tried here (OK). An empty
    // message still gets the separator and the instruction.
    const Case cases[] = {
        {"The date is not in the period.", {MsgBox::Cancel}, 2},
        {"The date is not in the period.", {MsgBox::Retry}, 1},
        {"", {MsgBox::Retry}, 1},
        {"Closed another way.", {MsgBox::OK}, 1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh TestServices, so the prompt holds only that call's message and
        // the size check of 1 holds.
        TestServices services;
        ScriptedPrompt& prompt = services.scripted;
        prompt.answers = c.answers;
        EXPECT_EQ(GridHelper::AskRetryValidation(c.message), c.expected) << c.message;
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, c.message + "\r\n\r\n" + instruction);
        EXPECT_EQ(prompt.messages[0].title, "Validation");
        EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::RetryCancel) + int(MsgBox::Exclamation));
    }
    // Unanswered, the default button (Retry) is taken.
    TestServices quiet;
    EXPECT_EQ(GridHelper::AskRetryValidation("x"), 1);
}
