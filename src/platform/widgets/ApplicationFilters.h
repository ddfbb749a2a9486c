#pragma once

class QApplication;

// The application-wide event filters every window of the program runs under, installed in one
// place so that the program and its screen tests run the same ones.
namespace ApplicationFilters {

// Installs, once per application: the accessibility filter (every window's captions reach their
// boxes by key and name them for a screen reader), the screen fit (every window opens wholly on the
// screen) and the closing click (a click that closes an open list goes on to what it was aimed at).
void Install(QApplication* app);

} // namespace ApplicationFilters
