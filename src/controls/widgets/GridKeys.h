#pragma once

#include <Qt>

class QKeyEvent;

// The key and button codes the grid's events speak: Windows-style virtual key codes
// (8 Backspace, 9 Tab, 13 Enter, 27 Escape, 33-40 page/end/home/arrows, 46 Delete, 48-57 digits,
// 65-90 letters, 112-123 F1-F12), a Shift mask of 1 Shift, 2 Ctrl, 4 Alt, and mouse buttons
// 1 left, 2 right, 4 middle.
namespace GridKeys {

int keyCode(int qtKey);
int shiftMask(Qt::KeyboardModifiers modifiers);
int buttonCode(Qt::MouseButtons buttons);
// The menu key, or Shift+F10: the grid's popup menu at the current cell.
bool isMenuKey(int qtKey, Qt::KeyboardModifiers modifiers);
// Ctrl+Tab and Ctrl+Shift+Tab: the focus leaves the grid (Tab alone moves between its cells).
bool isLeavingTab(int qtKey, Qt::KeyboardModifiers modifiers);
// A character key pressed with Alt held that no access key of the window took: it types nothing
// into a cell and starts no edit. Ctrl+Alt is AltGr on some systems (on others AltGr arrives as the
// group switch, without Alt), and types what it types.
bool isStrayAltKey(const QKeyEvent& event);

} // namespace GridKeys
