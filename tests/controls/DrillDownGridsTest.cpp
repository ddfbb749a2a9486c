/*
 * Tests a stack of drill-down grids over the account chart of a new data file. The fixture's
 * OpenLevel callback opens one recordset per level: the top-level accounts for level 0, and for
 * deeper levels the children of the current row of the level above. Each recordset is kept in
 * levels at its level's index and handed to that level's grid. ClosingLevel records the closed
 * index, detaches the grid and trims levels. The refuse flag drives each grid's BeforeUpdate, so a
 * test can make a pending edit's save fail and check that the stack then stays as it is.
 */
#include "Patience.h"
#include "DataFileFixture.h"

#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QTableView>
#include <QTest>
#include <memory>
#include <vector>

// The drill-down over the chart of a new data file: each level lists the accounts under the
// current row of the level above.
class DrillDownGridsTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        window.resize(500, 400);
        stack = new DrillDownGrids(&window, "dgLevels", ".%1");
        stack->resize(500, 400);
        stack->OpenLevel = [this](int Index, DataFlexGrid* grid) {
            auto rs = std::make_unique<Recordset>();
            if (Index == 0)
                rs->Open(db(), "SELECT * FROM BAccounts WHERE [Level] = 0 ORDER BY StartRange");
            else
                rs->Open(db(), "SELECT * FROM BAccounts WHERE ParentAccount = ? ORDER BY StartRange",
                         {levels[size_t(Index - 1)]->Value("Account")});
            // Sizing to Index + 1 keeps exactly one recordset per open level. The parent row is
            // read from levels[Index - 1] before this resize.
            levels.resize(size_t(Index) + 1);
            levels[size_t(Index)] = std::move(rs);
            grid->setRecordset(levels[size_t(Index)].get());
            grid->setColumnSet({GridHelper::NewColumnDef("Description", "Description", "", 1, 0, false, 1, false, true, 0)});
            // A Response of 1 while refuse is set makes the save of a pending edit fail. Every
            // level built here shares this flag.
            grid->events().BeforeUpdate = [this](Recordset&, int& Response) { Response = refuse ? 1 : 0; };
            grid->Populate();
        };
        stack->ClosingLevel = [this](int Index) {
            closed << Index;
            // The grid is detached before levels is trimmed, so it never points at a recordset the
            // vector has just destroyed.
            stack->grid(Index)->setRecordset(nullptr);
            levels.resize(size_t(Index));
        };
        stack->Start(2);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kPatienceMs));
    }
    void TearDown() override
    {
        // The levels member is destroyed before window, which owns the grids, so each grid drops
        // its recordset here first.
        for (int i = 0; i < stack->Count(); ++i) stack->grid(i)->setRecordset(nullptr);
        DataFileFixture::TearDown();
    }

    QWidget window;
    DrillDownGrids* stack = nullptr;
    std::vector<std::unique_ptr<Recordset>> levels;
    QList<int> closed;
    bool refuse = false;
};

TEST_F(DrillDownGridsTest, LevelsOpenBelowTheChosenRowAndARefusedEditHoldsThem)
{
    DataFlexGrid* top = stack->grid(0);
    EXPECT_EQ(top->objectName(), "dgLevels_0");
    top->setRow(0); // Income, which has sub-accounts
    // Choosing row 0 opens level 1 for it: a second grid, a mark in the chosen row's margin, and
    // the top grid disabled and shrunk.
    stack->RowClicked(0, true);
    ASSERT_EQ(stack->Count(), 2);
    EXPECT_EQ(stack->grid(1)->CornerText(), ".1");
    EXPECT_EQ(top->core().marginCellText(1), DrillDownGrids::OpenMark());
    EXPECT_EQ(top->SelRows(), QList<int>({1}));
    EXPECT_FALSE(top->isEnabled());
    EXPECT_LT(top->height(), stack->grid(1)->height());

    // A pending edit the screen refuses keeps every level where it is.
    DataFlexGrid* sub = stack->grid(1);
    sub->setRow(0);
    sub->setColumnValue(0, "Changed");
    refuse = true;
    // With refuse set, the pending edit in level 1 cannot be saved. MoreDetail and CloseTop return
    // false, and CloseTo leaves both levels open with no ClosingLevel call.
    EXPECT_FALSE(stack->MoreDetail());
    EXPECT_FALSE(stack->CloseTop());
    stack->CloseTo(0);
    EXPECT_EQ(stack->Count(), 2);
    EXPECT_TRUE(closed.isEmpty());

    refuse = false;
    ASSERT_TRUE(stack->MoreDetail());
    ASSERT_EQ(stack->Count(), 3);
    EXPECT_EQ(stack->grid(2)->CornerText(), ".2");

    // A press into the top level closes the levels below it, deepest first.
    QTableView* t = top->innerGrid();
    // A press on the top grid's first cell closes level 2 and then level 1, and gives the top grid
    // back its enabled state.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 0)).center());
    EXPECT_EQ(stack->Count(), 1);
    EXPECT_EQ(closed, QList<int>({2, 1}));
    EXPECT_TRUE(top->isEnabled());
    EXPECT_TRUE(top->SelRows().isEmpty());
    EXPECT_EQ(top->core().marginCellText(1), DrillDownGrids::ClosedMark());
    // The last two pointer shapes recorded by the prompt show busy, then normal, around the
    // closing.
    EXPECT_EQ(prompt.pointer.mid(prompt.pointer.size() - 2), QStringList({"busy", "normal"}));
}
