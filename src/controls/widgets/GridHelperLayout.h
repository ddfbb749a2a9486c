#pragma once

#include <QList>

class QWidget;

// The resize rule of the screens that edit through a grid: the main control fills the window
// above the "Buttons" strip (the owner's child of that name). Sizes are pixels.
namespace GridHelper {

// A single main control (a DataFlexGrid): it keeps its left margin at the right and above the
// strip, but never more than 20 pixels there. A step that cannot be done (no "Buttons" strip,
// no container, a size that would be negative) leaves that size as it was.
void LayoutButtons(QWidget* target, QWidget* owner);

// Controls of an array: each keeps its own left offset as the margin at the right and above the
// strip, without the 20-pixel cap. Missing elements are skipped.
void LayoutButtons(const QList<QWidget*>& targets, QWidget* owner);

} // namespace GridHelper
