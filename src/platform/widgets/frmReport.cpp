/*
 * Builds the report window around one ReportPainter: the central preview paints pages from it,
 * Print sends it to a printer the user picks, and Save as PDF writes it to a file. The constructor
 * builds a fixed tool bar whose commands each carry an Alt key, and each command's tip names that
 * key. The page label is refreshed whenever the preview signals a change. saveAsPdf asks for a
 * path and hands it to SaveAsPdf, which succeeds only when a non-empty file is left at that path.
 */
#include "platform/widgets/frmReport.h"

#include "platform/Prompt.h"
#include "platform/widgets/HelpWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QPrintDialog>
#include <QLabel>
#include <QPrinter>
#include <QToolBar>

frmReport::frmReport(const QString& reportName, RenderedReport report, QWidget* parent)
    : QMainWindow(parent), m_name(reportName), m_painter(std::move(report))
{
    HelpWindow::AddHelpKey(this, QStringLiteral("reports.html"));
    setObjectName(QStringLiteral("frmReport"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A title carried by the report wins; a report with an empty title shows its name instead.
    setWindowTitle(m_painter.report().title.isEmpty() ? reportName : m_painter.report().title);

    // m_painter is declared before m_preview, so the initializer list has already built it from
    // report when the preview is handed it here.
    m_preview = new ReportPreview(m_painter, this);
    m_preview->setObjectName(QStringLiteral("txtPreview"));
    setCentralWidget(m_preview);

    QToolBar* bar = addToolBar(QStringLiteral("Report"));
    bar->setObjectName(QStringLiteral("tbrReport"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* printAction = bar->addAction(QStringLiteral("&Print..."), this, &frmReport::print);
    printAction->setObjectName(QStringLiteral("cmdPrint"));
    // A tool bar shows no access keys: each command gets its own, and Esc closes the window.
    printAction->setShortcuts({QKeySequence(QKeySequence::Print), QKeySequence(Qt::ALT | Qt::Key_P)});
    QAction* pdfAction = bar->addAction(QStringLiteral("Save as P&DF..."), this, &frmReport::saveAsPdf);
    pdfAction->setObjectName(QStringLiteral("cmdSavePdf"));
    pdfAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    bar->addSeparator();
    // Used for the commands whose slot is a lambda. Passing this as the connection's context ties
    // each connection to the window's lifetime. The helper captures bar by reference, so it is
    // used only inside this constructor.
    auto command = [&](const QString& caption, const char* name, const QList<QKeySequence>& keys, auto slot) {
        QAction* action = bar->addAction(caption);
        connect(action, &QAction::triggered, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        return action;
    };
    command(QStringLiteral("Zoom &In"), "cmdZoomIn", {QKeySequence(Qt::ALT | Qt::Key_I), QKeySequence::ZoomIn},
            [this] { m_preview->zoomIn(); });
    command(QStringLiteral("Zoom &Out"), "cmdZoomOut", {QKeySequence(Qt::ALT | Qt::Key_O), QKeySequence::ZoomOut},
            [this] { m_preview->zoomOut(); });
    command(QStringLiteral("Fit &Width"), "cmdFitWidth", {QKeySequence(Qt::ALT | Qt::Key_W)}, [this] { m_preview->fitToWidth(); });
    bar->addSeparator();
    // The target page is worked out here from the current page; no bounds are checked at this
    // point, so the first and last pages are left to setCurrentPage.
    command(QStringLiteral("P&revious Page"), "cmdPreviousPage", {QKeySequence(Qt::ALT | Qt::Key_R)},
            [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    command(QStringLiteral("&Next Page"), "cmdNextPage", {QKeySequence(Qt::ALT | Qt::Key_N)},
            [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    m_page = new QLabel(bar);
    m_page->setObjectName(QStringLiteral("lblPage"));
    m_page->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_page);
    // Produces text such as "Page 2 of 5". It runs on every previewChanged and once at the end of
    // the constructor, so the label has text before any change is signalled.
    auto showPage = [this] {
        m_page->setText(QStringLiteral("Page %1 of %2").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
    };
    connect(m_preview, &ReportPreview::previewChanged, this, showPage);
    bar->addSeparator();
    QAction* closeAction = bar->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    closeAction->setObjectName(QStringLiteral("cmdClose"));
    closeAction->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_C), QKeySequence(Qt::Key_Escape)});
    // The tool bar underlines no letter: each command's tip names its Alt key.
    for (QAction* action : bar->actions())
        for (const QKeySequence& key : action->shortcuts())
            if (key.count() == 1 && (key[0].keyboardModifiers() & Qt::AltModifier)) {
                action->setToolTip(QStringLiteral("%1 (%2)").arg(action->iconText(), key.toString(QKeySequence::NativeText)));
                break;
            }
    resize(900, 700);
    // Called after resize, so any width it reads comes from the window's starting size.
    m_preview->fitToWidth();
    showPage();
}

// An empty path, or a folder that cannot be written, fails before anything is painted. For
// example, "" returns false at once.
bool frmReport::SaveAsPdf(const QString& path) const
{
    const QFileInfo info(path);
    if (path.isEmpty() || !QFileInfo(info.absolutePath()).isWritable())
        return false;
    if (m_painter.PrintToPdf(path, windowTitle()) <= 0)
        return false;
    // A painter that reports a positive count but leaves no file, or an empty one, still counts as
    // a failure.
    return QFileInfo(path).exists() && QFileInfo(path).size() > 0;
}

void frmReport::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // The orientation is set before the dialog opens, so the dialog starts with the report's
    // orientation. Nothing is printed unless the dialog is accepted.
    printer.setPageOrientation(m_painter.report().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_painter.Print(printer);
}

void frmReport::saveAsPdf()
{
    // The proposed file is the report's name plus ".pdf" in the user's Documents folder. An empty
    // answer saves nothing and shows no message.
    const QString path = prompt().saveFile(this, QStringLiteral("Save as PDF"), QStringLiteral("PDF files|*.pdf"),
                                           m_name + QStringLiteral(".pdf"), UserDocumentsFolder());
    if (path.isEmpty())
        return;
    if (!SaveAsPdf(path))
        prompt().msgBox(this, QStringLiteral("The report could not be saved as ") + path + QStringLiteral("."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Save as PDF"));
}
