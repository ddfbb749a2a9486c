#include "Patience.h"
#include "PdfTools.h"
#include "TestPaths.h"

#include "platform/ReportRenderer.h"
#include "platform/widgets/frmReport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A cashbook list of that many rows, streamed as a builder keeps a long list on the data file.
RenderedReport longList(int rows)
{
    ReportModel m;
    Report::Section& s = m.addSection("Detail", {{"Date", Report::Kind::Date}, {"Account"}, {"Details"},
                                                  {"Payments", Report::Kind::Money}, {"Receipts", Report::Kind::Money},
                                                  {"Balance", Report::Kind::Money}});
    s.stream = [rows] {
        return Report::RowReader([rows, at = 0](Report::Row& row) mutable {
            if (at >= rows)
                return false;
            ++at;
            row = {{QDate(2024, 7, 1).addDays(at % 365), "4007 Electricity", QStringLiteral("Row %1").arg(at, 5, 10, QChar('0')),
                    QVariant(), 10, 10 * at}};
            return true;
        });
    };
    ReportRenderer::Options options;
    options.tokens = {{"BusinessName", "Harbour Street Bakery"}, {"StartDate", "01/07/2024"}, {"EndDate", "30/06/2025"}};
    return ReportRenderer::Render("Cashbook", m, options);
}

// The preview numbers the pages once and draws only the pages in view; the page commands and
// the zoom move through them; the pages it shows are the pages printed.
TEST(ReportPreviewTest, DrawsOnlyThePagesInView)
{
    frmReport window("Cashbook", longList(3000));
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kPatienceMs));
    ReportPreview* preview = window.preview();
    const int pages = preview->pageCount();
    ASSERT_GT(pages, 40);
    EXPECT_EQ(pages, window.painter().pageCount());
    QApplication::processEvents();
    EXPECT_GE(preview->pagesDrawn(), 1);
    EXPECT_LE(preview->pagesDrawn(), 3);
    auto* label = window.findChild<QLabel*>("lblPage");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString("Page 1 of %1").arg(pages));
    window.grab().save(QDir(testOutputDir()).filePath("preview.png"));

    // Page by page, to the last one and back; only what is shown is drawn.
    auto trigger = [&](const char* name) {
        auto* action = window.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        QApplication::processEvents();
    };
    trigger("cmdNextPage");
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_EQ(label->text(), QString("Page 2 of %1").arg(pages));
    QTest::keyClick(preview, Qt::Key_End);
    QApplication::processEvents();
    EXPECT_EQ(preview->currentPage(), pages);
    EXPECT_EQ(label->text(), QString("Page %1 of %1").arg(pages));
    trigger("cmdPreviousPage");
    EXPECT_EQ(preview->currentPage(), pages - 1);
    QTest::keyClick(preview, Qt::Key_Home);
    QApplication::processEvents();
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_LE(preview->pagesDrawn(), 10);
    window.grab().save(QDir(testOutputDir()).filePath("preview-first.png"));

    // Zoom: in, out, and the page to the window's width; the page in view stays in view.
    preview->setCurrentPage(7);
    const qreal fit = preview->zoomFactor();
    trigger("cmdZoomIn");
    EXPECT_NEAR(preview->zoomFactor(), fit * 1.25, 1e-9);
    EXPECT_EQ(preview->currentPage(), 7);
    trigger("cmdZoomOut");
    trigger("cmdZoomOut");
    EXPECT_NEAR(preview->zoomFactor(), fit / 1.25, 1e-9);
    EXPECT_EQ(preview->currentPage(), 7);
    trigger("cmdFitWidth");
    EXPECT_NEAR(preview->zoomFactor(), fit, 1e-9);
    EXPECT_EQ(preview->horizontalScrollBar()->maximum(), 0); // the whole width in view

    // What the preview shows is the page printed, footer and all.
    const QString pdf = QDir(testOutputDir()).filePath("preview.pdf");
    ASSERT_TRUE(window.SaveAsPdf(pdf));
    EXPECT_EQ(PdfTools::pages(pdf), pages);
    EXPECT_TRUE(PdfTools::text(pdf, pages).contains(QString("page %1 of %1").arg(pages)));
    EXPECT_TRUE(PdfTools::text(pdf, pages).contains("Row 03000"));
}

} // namespace

namespace {

// Fitted to the width, the page and its margins fit beside the vertical scroll bar at any size of
// the window: no horizontal scroll bar, and it follows the window as it is resized.
TEST(ReportPreviewTest, FitWidthLeavesNoHorizontalScrollBar)
{
    frmReport window("Cashbook", longList(200));
    window.show(); // as a report opens: shown, and looked at before its first events are handled
    ReportPreview* preview = window.preview();
    window.grab().save(QDir(testOutputDir()).filePath("preview-opened.png"));
    EXPECT_FALSE(preview->horizontalScrollBar()->isVisibleTo(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kPatienceMs));
    for (int width = 420; width <= 1400; width += 23) {
        SCOPED_TRACE(width);
        window.resize(width, 600 + width % 200);
        QApplication::processEvents();
        EXPECT_FALSE(preview->horizontalScrollBar()->isVisible());
        EXPECT_EQ(preview->horizontalScrollBar()->maximum(), 0);
    }
    window.resize(900, 700);
    QApplication::processEvents();
    const qreal fitted = preview->zoomFactor();
    preview->zoomIn();
    QApplication::processEvents();
    EXPECT_TRUE(preview->horizontalScrollBar()->isVisible());
    auto* fit = window.findChild<QAction*>("cmdFitWidth");
    ASSERT_NE(fit, nullptr);
    fit->trigger();
    QApplication::processEvents();
    EXPECT_NEAR(preview->zoomFactor(), fitted, 1e-9);
    EXPECT_FALSE(preview->horizontalScrollBar()->isVisible());
    window.grab().save(QDir(testOutputDir()).filePath("preview-fit-width.png"));

    // Fitted while the window is hidden, the page fits when it is shown again.
    preview->zoomIn();
    window.hide();
    preview->fitToWidth();
    window.show();
    QApplication::processEvents();
    EXPECT_NEAR(preview->zoomFactor(), fitted, 1e-9);
    EXPECT_FALSE(preview->horizontalScrollBar()->isVisible());
}

} // namespace
