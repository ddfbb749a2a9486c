/*
 * Moves and shrinks top-level windows so that their frames stay inside their screen's available
 * geometry. Fit does the rectangle arithmetic; FitWindow applies it to one window and converts the
 * fitted frame back into a client size. An application-wide event filter calls FitWindow whenever
 * a top-level widget receives a Show event.
 */
#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace ScreenFit {

QRect Fit(const QRect& frame, const QRect& area)
{
    QRect r = frame;
    // The rectangle is shrunk first, so the moves below can always satisfy both edges. For
    // example, x 1800 and width 400 in an area ending at 1919 is moved right to end at 1919,
    // starting at 1520.
    if (r.width() > area.width()) r.setWidth(area.width());
    if (r.height() > area.height()) r.setHeight(area.height());
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

void FitWindow(QWidget* window)
{
    // Maximized and full-screen windows, and popups, tooltips, splash screens and the desktop, are
    // left as they are.
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen()) return;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop) return;
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = Fit(frame, screen->availableGeometry());
    if (fitted == frame) return;
    // The frame around the client area keeps its thickness.
    const QSize client(fitted.width() - (frame.width() - window->width()), fitted.height() - (frame.height() - window->height()));
    // The minimum size wins, so a window with a large minimum can still extend past the area.
    if (client != window->size()) window->resize(client.expandedTo(window->minimumSize()));
    window->move(fitted.topLeft());
}

namespace {
class Fitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) FitWindow(w);
        }
        // Returning false lets the Show event reach the window as usual.
        return false;
    }
};
} // namespace

// The filter is parented to the application and lives as long as it.
void InstallForApplication(QApplication* app) { app->installEventFilter(new Fitter(app)); }

} // namespace ScreenFit
