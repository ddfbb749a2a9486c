#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

class ReportPainter;

// A report's pages one under the other, as they will be printed. The pages are numbered once
// by the painter's measuring pass; a page is drawn only when it comes into view (the last few
// drawn are kept), so a list of thousands of pages opens as fast as its first. Zoom with
// Ctrl+wheel or Ctrl++ / Ctrl+-, Page Up / Page Down / Home / End move a page at a time.
class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(const ReportPainter& painter, QWidget* parent = nullptr);

    int pageCount() const;
    // The page at the top of the view, counted from 1.
    int currentPage() const;
    // 1: the page at its printed size on the screen. Set, it stays as the window's size changes;
    // fitted, it follows it.
    qreal zoomFactor() const { return m_zoom; }
    // How many pages have been drawn since the preview opened (a page kept is not drawn again).
    int pagesDrawn() const { return m_drawn; }

public slots:
    void setCurrentPage(int page);
    void setZoomFactor(qreal factor);
    void zoomIn(qreal factor = 1.25);
    void zoomOut(qreal factor = 1.25);
    void fitToWidth();
    void fitInView();

signals:
    // The current page or the zoom changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF sheetPixels() const; // one page at the zoom, in the viewport's pixels
    int pitch() const;          // from a page's top to the next one's
    QRect pageRect(int page) const;
    const QImage& pageImage(int page);
    void updateScrollBars();
    void zoom(qreal factor);
    void fit();

    const ReportPainter& m_painter;
    qreal m_zoom = 1;
    // Fitted to the width or the whole page, the zoom follows the window's size.
    enum class Fit { None, Width, Page } m_fit = Fit::None;
    int m_pages = -1;
    int m_drawn = 0;
    int m_lastCurrent = 0;
    QList<QPair<int, QImage>> m_kept; // the pages last drawn, the newest first
};
