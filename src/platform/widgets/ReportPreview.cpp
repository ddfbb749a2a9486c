/*
 * Shows a report's pages stacked in a scroll area and asks the painter for a page image only when
 * that page meets the repainted region. The zoom sets the sheet's size in pixels, and from it the
 * pitch between page tops; every page position, scroll range and current-page figure is derived
 * from that pitch. A zoom change clears the kept images and rescales the scroll position so the
 * same spot stays in view. A chosen fit mode is applied again on each resize and show, until an
 * explicit zoom factor sets it back to None. The page count is measured once and cached, and a
 * measuring failure counts as zero pages.
 */
#include "platform/widgets/ReportPreview.h"

#include "platform/ReportEngine.h"
#include "platform/widgets/ReportPainter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {
constexpr int Gap = 12;        // around and between the pages, in pixels
constexpr int KeptPages = 6;   // pages kept drawn
constexpr qreal MinZoom = 0.1, MaxZoom = 8;
} // namespace

ReportPreview::ReportPreview(const ReportPainter& painter, QWidget* parent) : QAbstractScrollArea(parent), m_painter(painter)
{
    setFocusPolicy(Qt::StrongFocus);
    // The sheets on a grey desk.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(palette);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // so fitting the width never brings it in
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

int ReportPreview::pageCount() const
{
    if (m_pages < 0) {
        try {
            // The count is cached from a const method, hence the cast; m_pages stays -1 only until
            // the first call.
            const_cast<ReportPreview*>(this)->m_pages = m_painter.pageCount();
        } catch (const ReportError&) {
            const_cast<ReportPreview*>(this)->m_pages = 0; // nothing to show: the window's commands report the fault
        }
    }
    return m_pages;
}

QSizeF ReportPreview::sheetPixels() const
{
    const QSizeF points = m_painter.paper();
    // Points to pixels at the zoom: a width of about 595 points at 96 logical dpi and zoom 1 gives
    // 595 / 72 * 96 ≈ 794 pixels.
    return QSizeF(points.width() / 72 * logicalDpiX() * m_zoom, points.height() / 72 * logicalDpiY() * m_zoom);
}

// Rounding the height up keeps the next page's top from overlapping the sheet above; the pitch is
// never below Gap, so it can be used as a divisor.
int ReportPreview::pitch() const { return qCeil(sheetPixels().height()) + Gap; }

QRect ReportPreview::pageRect(int page) const
{
    const QSize sheet = sheetPixels().toSize();
    const int contentWidth = sheet.width() + 2 * Gap;
    // The page is centred while the sheet and its two gaps fit in the viewport (viewport 1000,
    // sheet 794: x = 103); otherwise it follows the horizontal scroll bar.
    const int x = contentWidth < viewport()->width() ? (viewport()->width() - sheet.width()) / 2
                                                     : Gap - horizontalScrollBar()->value();
    // Page is 0-based here: the top lies Gap + page * pitch down the content, less the vertical
    // scroll.
    return QRect(QPoint(x, Gap + page * pitch() - verticalScrollBar()->value()), sheet);
}

int ReportPreview::currentPage() const
{
    if (pageCount() == 0)
        return 0;
    // The page that fills the most of the view's upper half.
    const int at = verticalScrollBar()->value() + viewport()->height() / 4;
    return std::clamp(at / pitch() + 1, 1, pageCount());
}

void ReportPreview::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    // Puts the page's top Gap pixels below the top of the viewport; the page number is clamped
    // first, so moving past either end stays on the end page.
    verticalScrollBar()->setValue((page - 1) * pitch());
}

void ReportPreview::setZoomFactor(qreal factor)
{
    // An explicit factor drops the fit mode, so later resizes leave the zoom alone.
    m_fit = Fit::None;
    zoom(factor);
}

void ReportPreview::zoom(qreal factor)
{
    factor = std::clamp(factor, MinZoom, MaxZoom);
    // The factor is clamped before it is compared, so zooming beyond the limits changes nothing
    // and emits no signal.
    if (qFuzzyCompare(factor, m_zoom))
        return;
    const int page = currentPage();
    // The fraction of a pitch scrolled past the current page's top, taken at the old zoom. For
    // example, a pitch of 1000, a scroll of 2500 and page 3 give 0.5; with a new pitch of 2000 the
    // scroll becomes 5000.
    const qreal within = pitch() > 0 ? qreal(verticalScrollBar()->value() - (page - 1) * pitch()) / pitch() : 0;
    m_zoom = factor;
    // The kept images were drawn at the old resolution.
    m_kept.clear();
    // The range is widened before setValue, which would otherwise clamp the value to the old
    // range.
    updateScrollBars();
    verticalScrollBar()->setValue(qRound((page - 1 + within) * pitch()));
    viewport()->update();
    emit previewChanged();
}

void ReportPreview::zoomIn(qreal factor) { setZoomFactor(m_zoom * factor); }
void ReportPreview::zoomOut(qreal factor) { setZoomFactor(m_zoom / factor); }

// Before the preview is shown its size is not yet the window's: the fit is made when it is.
void ReportPreview::fitToWidth()
{
    m_fit = Fit::Width;
    if (isVisible())
        fit();
}

void ReportPreview::fitInView()
{
    m_fit = Fit::Page;
    if (isVisible())
        fit();
}

void ReportPreview::fit()
{
    const QSizeF points = m_painter.paper();
    // This is the zoom at which the sheet plus a Gap on each side spans the viewport: with a
    // viewport 842 wide and a sheet of 794 pixels, (842 - 24) / 794 ≈ 1.03.
    const qreal across = (viewport()->width() - 2 * Gap) / (points.width() / 72 * logicalDpiX());
    if (m_fit == Fit::Width)
        zoom(across);
    else if (m_fit == Fit::Page)
        zoom(std::min(across, (viewport()->height() - 2 * Gap) / (points.height() / 72 * logicalDpiY())));
}

// The content height is every page's pitch plus a closing Gap; it is held in 64 bits because a
// large page count at a high zoom can pass INT_MAX.
void ReportPreview::updateScrollBars()
{
    const QSize sheet = sheetPixels().toSize();
    const qint64 height = qint64(pageCount()) * pitch() + Gap;
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - viewport()->height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, sheet.width() + 2 * Gap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

const QImage& ReportPreview::pageImage(int page)
{
    // The cache is kept most recent first: a page already kept is moved to the front and returned
    // without drawing.
    for (qsizetype i = 0; i < m_kept.size(); ++i)
        if (m_kept[i].first == page) {
            m_kept.move(i, 0);
            return m_kept.first().second;
        }
    const qreal ratio = devicePixelRatioF();
    // The dpi is 72 times the device pixels per point. For example, 794 pixels × a ratio of 2 /
    // 595 points ≈ 2.67 pixels per point, which gives about 192 dpi; the ratio set on the image
    // lets it be drawn at its logical size.
    QImage image = m_painter.PageImage(page, 72 * sheetPixels().width() * ratio / m_painter.paper().width());
    image.setDevicePixelRatio(ratio);
    ++m_drawn;
    // When the cache is full, the page used longest ago is dropped.
    if (m_kept.size() >= KeptPages)
        m_kept.removeLast();
    m_kept.prepend({page, std::move(image)});
    return m_kept.first().second;
}

void ReportPreview::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int pages = pageCount();
    if (pages == 0)
        return;
    // Pages above the one at the scroll offset cannot be visible; pages lie in order, so the loop
    // stops at the first page below the region.
    const int first = std::clamp(verticalScrollBar()->value() / pitch(), 0, pages - 1);
    for (int page = first; page < pages; ++page) {
        const QRect place = pageRect(page);
        if (place.top() > event->rect().bottom())
            break;
        if (!place.intersects(event->rect()))
            continue;
        painter.fillRect(place.translated(3, 3), QColor(0x50, 0x50, 0x50)); // the sheet's shadow
        try {
            // The returned reference points into m_kept and is used at once, before the cache
            // changes again; a page that fails to render is shown blank.
            painter.drawImage(place, pageImage(page));
        } catch (const ReportError&) {
            painter.fillRect(place, Qt::white);
        }
    }
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // fit only refreshes the scroll bars when the zoom actually changes, so they are refreshed
    // again here for the new viewport size.
    fit(); // a fitted page follows the window
    updateScrollBars();
}

void ReportPreview::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    fit(); // a fit asked for while the preview was hidden
    updateScrollBars();
}

void ReportPreview::scrollContentsBy(int, int)
{
    // The deltas are ignored because pageRect reads the scroll bars directly; the signal fires
    // only when the page number changes.
    viewport()->update();
    if (const int page = currentPage(); page != m_lastCurrent) {
        m_lastCurrent = page;
        emit previewChanged();
    }
}

void ReportPreview::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A purely horizontal wheel step is still consumed under Ctrl, without zooming.
        if (event->angleDelta().y() != 0)
            event->angleDelta().y() > 0 ? zoomIn() : zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Key_Equal lets Ctrl with the unshifted key zoom in as well.
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
            return zoomIn();
        if (event->key() == Qt::Key_Minus)
            return zoomOut();
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
        return setCurrentPage(currentPage() + 1);
    case Qt::Key_PageUp:
        return setCurrentPage(currentPage() - 1);
    case Qt::Key_Home:
        return setCurrentPage(1);
    case Qt::Key_End:
        return setCurrentPage(pageCount());
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
