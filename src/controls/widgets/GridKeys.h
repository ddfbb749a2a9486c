#pragma once

#include <Qt>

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

} // namespace GridKeys
