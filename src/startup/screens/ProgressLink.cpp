/*
 * Forwards progress reads and writes to a frmProgress held through a QPointer, so a window deleted
 * elsewhere reads as unloaded. Writes make a new hidden window when needed, while reads fall back
 * to 0 and "Progress".
 */
#include "ProgressLink.h"

#include "frmProgress.h"

#include <QLabel>

ProgressLink::ProgressLink(frmProgress* window) : m_window(window) {}

bool ProgressLink::isLoaded() const { return m_window && !m_window->isUnloaded(); }

frmProgress* ProgressLink::window()
{
    if (!isLoaded()) m_window = new frmProgress; // loaded again, hidden
    return m_window;
}

void ProgressLink::unload()
{
    if (isLoaded()) m_window->close();
    // Cleared even when nothing was loaded, so the next write makes a new window.
    m_window = nullptr;
}

double ProgressLink::Progress() const { return isLoaded() ? m_window->Progress() : 0.0; }

void ProgressLink::setProgress(double fraction) { window()->setProgress(fraction); }

QString ProgressLink::Label() const { return isLoaded() ? m_window->Label() : QStringLiteral("Progress"); }

void ProgressLink::setLabel(const QString& text) { window()->setLabel(text); }
