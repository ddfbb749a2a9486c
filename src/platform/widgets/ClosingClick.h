#pragma once

// A click outside an open drop-down list closes the list and goes on to what it was aimed at (the
// cell, box or button under the pointer), so the user need not click a second time. A click on what
// opened the list (the drop-down box, or the button pressed or clicked just before the list showed)
// only closes it.

class QApplication;
class QMouseEvent;
class QWidget;

namespace ClosingClick {

// Passes the press that closed the pop-up on to the control under the pointer: the control takes
// the focus as from a click and is pressed (the release follows it there). Nothing where the control
// lies behind a modal window other than its own, or where it is the button or box that opened the pop-up
// (known while the filter of InstallForApplication runs).
void PassOn(const QMouseEvent* press, const QWidget* closed);

// Every drop-down list and completer list of the program passes on the click that closes it.
void InstallForApplication(QApplication* app);

} // namespace ClosingClick
