#pragma once

// Keeps windows wholly on the screen: a window is never placed or sized past the edges of the
// screen's available area (the area the task bar leaves), however large its own layout asks to be.

#include <QRect>

class QApplication;
class QWidget;

namespace ScreenFit {

// The frame rectangle moved (and, where it is larger, shrunk) so that it lies inside area.
QRect Fit(const QRect& frame, const QRect& area);

// Fits the window to the available area of its screen now.
void FitWindow(QWidget* window);

// Every top-level window of the program is fitted as it is shown.
void InstallForApplication(QApplication* app);

} // namespace ScreenFit
