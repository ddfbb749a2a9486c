#pragma once

// Places a pop-up (a picker, a small dialog) just below the current cell of a grid, or above it
// near the bottom of the screen, and shows it. Every screen with a grid uses this one rule.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
class DataFlexGrid;
class frmPicker;

// `owner` is the window the grid sits in: the pop-up keeps its horizontal offset within it.
// Modal shows a dialog with exec(); another widget is made application-modal and shown.
void ShowPopupAtCell(QWidget* owner, QWidget* popup, DataFlexGrid* grid, bool modal);

// The current cell of a grid on the screen, as a field a list of `popupWidth` pixels drops down
// from (frmPicker::PlaceAt): the cell itself, or with rightAligned a field of the cell's height
// whose right edge meets the cell's, so the list ends where the cell does.
QRect CurrentCellOnScreen(DataFlexGrid* grid, int popupWidth, bool rightAligned);

// Shows the shared picker just below the current cell of a grid: its left edge on the cell's, or
// with rightAligned its right edge on the cell's. Its list takes the keys (Up, Down, Return, Esc).
void ShowPickerAtCell(frmPicker* picker, DataFlexGrid* grid, bool rightAligned = false);

// A window never shown yet has no size of its own until it is shown (its layout gives it one
// then): it is given that size now, so that it can be placed before it is shown. Returns the size.
QSize SizeForShowing(QWidget* popup);

// Moves a top-level window so its top-left corner is at `at` (global), kept wholly on the
// available area of the screen under that point.
void MoveOnScreen(QWidget* window, QPoint at);
