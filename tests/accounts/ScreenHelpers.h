#pragma once

#include "Patience.h"
#include "core/ChartFixture.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"

#include <QTest>
#include <memory>

// Presses a row's margin (0-based row) as a click there does: RowClick.
inline void clickMargin(DataFlexGrid* grid, int row)
{
    grid->core().mousePressMargin(row + 1, 1, 0, 0, 0);
    grid->core().mouseRelease(false, true, 1, 0, 0, 0);
}

// The 0-based row of a grid whose column col shows text; -1 when none does.
inline int rowShowing(DataFlexGrid* grid, int col, const QString& text)
{
    for (int r = 1; r < grid->core().rowCount(); ++r)
        if (grid->core().cellText(r, col + 1) == text) return r - 1;
    return -1;
}

// One of the account tree screens over the test's chart: open() shows a new one.
template <class Form>
class TreeScreenFixture : public ChartFixture {
protected:
    void TearDown() override
    {
        form.reset();
        ChartFixture::TearDown();
    }
    void open()
    {
        form = std::make_unique<Form>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    }
    DataFlexGrid* level(int i) const { return form->dgAccounts->grid(i); }

    std::unique_ptr<Form> form;
};
