/*
 * SizeForShowing gives a window that was never shown its layout size, so the other functions can
 * place it before it appears. ShowPopupAtCell puts a popup under the grid's current cell, or above
 * it near the screen's bottom. MoveOnScreen keeps a window on the available area of the screen
 * through ScreenFit. CurrentCellOnScreen gives frmPicker the cell's global rectangle.
 */
#include "controls/widgets/PopupPlacement.h"

#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "platform/widgets/ScreenFit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTableView>
#include <QWidget>

QSize SizeForShowing(QWidget* popup)
{
    // A visible window, or one that has already been resized, keeps its size; adjustSize would
    // overwrite it.
    if (!popup->isVisible() && !popup->testAttribute(Qt::WA_Resized)) {
        popup->ensurePolished();
        popup->adjustSize();
    }
    return popup->size();
}

void MoveOnScreen(QWidget* window, QPoint at)
{
    const QSize size = SizeForShowing(window);
    const QScreen* screen = QGuiApplication::screenAt(at);
    // A point on no screen falls back to the window's own screen; with neither, the window is
    // moved to the point unchanged.
    if (!screen) screen = window->screen();
    if (screen) at = ScreenFit::Fit(QRect(at, size), screen->availableGeometry()).topLeft();
    window->move(at);
}

void ShowPopupAtCell(QWidget* owner, QWidget* popup, DataFlexGrid* grid, bool modal)
{
    SizeForShowing(popup);
    // Just below the current cell, in screen coordinates.
    const QPoint cell = grid->mapToGlobal(QPoint(0, grid->CellTop() + grid->CellHeight() + 2));
    int top = cell.y();
    const QScreen* screen = owner->screen();
    // With no screen the bottom is set so the popup just fits, so it never flips above.
    const int bottom = screen ? screen->geometry().bottom() : top + popup->height();
    // Near the bottom of the screen it goes above the cell.
    if (top + popup->height() > bottom - 2 * grid->RowHeight()) top -= popup->height() + grid->RowHeight() + 8;
    const int left = owner->mapToGlobal(QPoint(0, 0)).x() + popup->x() + 4;
    popup->move(left, top);
    if (modal) {
        if (auto* dialog = qobject_cast<QDialog*>(popup)) {
            // exec blocks until the dialog closes; show is never called for it.
            dialog->exec();
            return;
        }
        popup->setWindowModality(Qt::ApplicationModal);
    }
    popup->show();
}

QRect CurrentCellOnScreen(DataFlexGrid* grid, int popupWidth, bool rightAligned)
{
    QTableView* t = grid->innerGrid();
    const QRect cell = t->visualRect(t->currentIndex());
    const QPoint topLeft = t->viewport()->mapToGlobal(cell.topLeft());
    // A cell at x 100 that is 80 wide, with a popup 150 wide, gives a left edge of 100 + 80 - 150
    // + 1 = 31.
    const int left = rightAligned ? topLeft.x() + cell.width() - popupWidth + 1 : topLeft.x();
    return QRect(QPoint(left, topLeft.y()), cell.size());
}

void ShowPickerAtCell(frmPicker* picker, DataFlexGrid* grid, bool rightAligned)
{
    picker->PlaceAt(CurrentCellOnScreen(grid, picker->width(), rightAligned));
}
