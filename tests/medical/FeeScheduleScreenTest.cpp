#include "../ledger/GridScreenTest.h"

#include "UserInput.h"

#include "medical/screens/RegisterMedical.h"
#include "medical/screens/frmPrices.h"
#include "platform/OwnConnection.h"
#include "platform/widgets/WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>

// The schedule of fees: new rows, the gap that follows the fee and the rebate, and the practice's
// income account on every saved row.
class FeeScheduleScreenTest : public GridScreenTest {
protected:
    QVariant fee(const char* column, const QString& item = "23")
    {
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM MPrices WHERE ItemCode = ?").arg(QLatin1String(column)), {item});
    }
    static QString cell(DataFlexGrid* grid, int row, int col) { return grid->core().cellText(row + 1, col + 1); }
};

TEST_F(FeeScheduleScreenTest, ANewFeeTakesItsGapAndTheIncomeAccount)
{
    Db::exec(db(), "DELETE FROM MPrices");
    auto form = open<frmPrices>();
    EXPECT_EQ(form->windowTitle(), "Schedule of fees");
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    ASSERT_EQ(rows(form->dgAccounts), 1);
    EXPECT_EQ(cell(form->dgAccounts, 0, 0), "0");
    EXPECT_EQ(cell(form->dgAccounts, 0, 1), "New item");
    for (int c = 2; c <= 5; ++c) EXPECT_EQ(cell(form->dgAccounts, 0, c), "$0.00") << c;

    type(form->dgAccounts, 0, 0, "23");
    type(form->dgAccounts, 0, 2, "120.00");
    type(form->dgAccounts, 0, 3, "85.50");
    EXPECT_EQ(cell(form->dgAccounts, 0, 4), "$34.50");
    type(form->dgAccounts, 0, 4, "40.00");
    ASSERT_TRUE(form->dgAccounts->Commit());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_DOUBLE_EQ(fee("Gap").toDouble(), 40);
    EXPECT_EQ(fee("Account").toString(), "1100 - 1199");

    // Another account in the row is replaced on the next save; the fee brings the gap back.
    Db::exec(db(), "UPDATE MPrices SET Account = '9999'");
    form = open<frmPrices>();
    type(form->dgAccounts, 0, 2, "130.00");
    ASSERT_TRUE(form->dgAccounts->Commit());
    EXPECT_DOUBLE_EQ(fee("Gap").toDouble(), 44.5);
    EXPECT_EQ(fee("Account").toString(), "1100 - 1199");
    screenshot(form.get(), "frmPrices");

    // Delete asks nothing.
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM MPrices").toInt(), 0);
}

TEST_F(FeeScheduleScreenTest, WithoutTheIncomeAccountAFeeIsNotSaved)
{
    Db::exec(db(), "DELETE FROM MPrices");
    Db::exec(db(), "UPDATE BAccounts SET SpecialRole = NULL WHERE SpecialRole = 'TopLevelMedicalIncome'");
    auto form = open<frmPrices>();
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    EXPECT_FALSE(form->dgAccounts->Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("income account"));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM MPrices").toInt(), 0);
}

// A click in the blank row of the empty schedule adds a fee, as "Add New" does.
TEST_F(FeeScheduleScreenTest, AClickInTheBlankRowAddsAFee)
{
    Db::exec(db(), "DELETE FROM MPrices");
    auto form = open<frmPrices>();
    ASSERT_TRUE(form->dgAccounts->core().HasBlankRow());
    clickCell(form->dgAccounts, 0, 1);
    ASSERT_TRUE(form->dgAccounts->core().isNewRow());
    EXPECT_EQ(cell(form->dgAccounts, 0, 1), "New item");
    EXPECT_TRUE(form->dgAccounts->core().isEditing());
}

// Esc closes the window, saving the fee being typed as closing does; while a cell is being typed
// in, Esc is the grid's: it gives the cell its text back and the window stays.
TEST_F(FeeScheduleScreenTest, EscClosesTheWindowOnceTheGridHasNothingToUndo)
{
    Db::exec(db(), "DELETE FROM MPrices");
    Db::exec(db(), "INSERT INTO MPrices (ItemCode, Description, Fee, Medicare, Gap, Repat) VALUES ('23', 'Consultation', 45, 30, 15, 40)");
    auto form = open<frmPrices>();
    clickCell(form->dgAccounts, 0, 1);
    UserInput::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus(), "Long consultation");
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "the typed cell took Esc";
    auto* editor = qobject_cast<QLineEdit*>(focus());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Consultation");

    // Typed again and accepted: Esc now closes, and the row is saved on the way.
    UserInput::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus(), "Long consultation");
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(fee("Description").toString(), "Long consultation");

    // From a button as from the grid.
    form = open<frmPrices>();
    form->cmdDelete->setFocus();
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// Another user changes a fee shown here (its description too, or while the user types a
// description of their own). Delete, or the save of what was typed, is refused; the row then
// shows the fee as stored before the user acts again, and the next Delete deletes that fee.
TEST_F(FeeScheduleScreenTest, ARefusedDeleteOrSaveShowsTheStoredFeeAndTheNextDeleteDeletesIt)
{
    const QString kept = "Another user has changed this row since it was shown here. It was not deleted; the row now "
                         "shows what is stored.";
    const QString unsaved = "Another user has changed this row since it was shown here. Your changes were not saved; "
                            "the row now shows what is stored.";
    const struct {
        const char* name;
        const char* item;
        int row;
        const char* theirs; // the other user's change
        const char* typed;  // a description typed first (then another row clicked), or none
        QString refusal;
        const char* description; // what the row shows afterwards
        const char* fee;
    } cases[] = {
        {"a delete", "23", 0, "UPDATE MPrices SET Fee = 85 WHERE ItemCode = '23'", nullptr, kept, "Consultation", "$85.00"},
        {"a delete of a fee whose description changed", "36", 1,
         "UPDATE MPrices SET Fee = 130, Description = 'Long consultation, 40 min' WHERE ItemCode = '36'", nullptr, kept,
         "Long consultation, 40 min", "$130.00"},
        {"a save", "23", 0, "UPDATE MPrices SET Fee = 85 WHERE ItemCode = '23'", "Brief consultation", unsaved,
         "Consultation", "$85.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.messages.clear();
        Db::exec(db(), "DELETE FROM MPrices");
        Db::exec(db(), "INSERT INTO MPrices (ItemCode, Description, Fee, Medicare, Gap, Repat) VALUES "
                       "('23', 'Consultation', 80, 39.1, 40.9, 0), ('36', 'Long consultation', 120, 75.75, 44.25, 0)");
        auto form = open<frmPrices>();
        DataFlexGrid* grid = form->dgAccounts;
        ASSERT_TRUE(UserInput::clickCell(grid->innerGrid(), c.row, 1));
        if (c.typed) {
            ASSERT_TRUE(UserInput::type(QString::fromLatin1(c.typed)));
            ASSERT_TRUE(UserInput::key(Qt::Key_Return));
        }
        {
            OwnConnection other(db().databaseName(), false);
            Db::exec(other.db(), QString::fromLatin1(c.theirs));
        }
        if (c.typed) ASSERT_TRUE(UserInput::clickCell(grid->innerGrid(), 1 - c.row, 1));
        else ASSERT_TRUE(UserInput::click(form->cmdDelete));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, c.refusal);
        EXPECT_EQ(rows(form->dgAccounts), 2);
        EXPECT_EQ(cell(grid, c.row, 1), c.description);
        EXPECT_EQ(cell(grid, c.row, 2), c.fee);
        EXPECT_EQ(fee("Description", c.item).toString(), c.description);
        EXPECT_FALSE(grid->core().isModified());
        screenshot(form.get(), QStringLiteral("frmPrices-refused-%1-%2").arg(QLatin1String(c.typed ? "save" : "delete"), c.item));

        // Moving away and back keeps what is stored; Delete then deletes the fee shown.
        ASSERT_TRUE(UserInput::clickCell(grid->innerGrid(), 1 - c.row, 1));
        ASSERT_TRUE(UserInput::clickCell(grid->innerGrid(), c.row, 1));
        EXPECT_EQ(cell(grid, c.row, 2), c.fee);
        ASSERT_TRUE(UserInput::click(form->cmdDelete));
        EXPECT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM MPrices WHERE ItemCode = ?", {c.item}).toInt(), 0);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM MPrices").toInt(), 1);
        EXPECT_EQ(rows(form->dgAccounts), 1);
    }
}

TEST_F(FeeScheduleScreenTest, TheScreenIsRegistered)
{
    RegisterMedical();
    EXPECT_TRUE(WindowRegistry::instance().hasScreen("frmPrices"));
}
