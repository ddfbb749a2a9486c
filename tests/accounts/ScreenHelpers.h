#pragma once

#include "controls/widgets/DataFlexGrid.h"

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
