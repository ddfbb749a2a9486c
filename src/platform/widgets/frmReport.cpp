#include "platform/widgets/frmReport.h"

#include "platform/Prompt.h"

#include <QAction>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

#include <memory>

namespace {
void preparePrinter(QPrinter& printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
}

// Prints a copy laid out on the printer's page, so the report uses the page's whole width
// inside the printer's margins (and not a second margin of the document's own).
void printDocument(const QTextDocument* document, QPrinter& printer)
{
    std::unique_ptr<QTextDocument> copy(document->clone());
    copy->setPageSize(printer.pageLayout().paintRect(QPageLayout::Point).size());
    copy->setDocumentMargin(0);
    copy->print(&printer);
}
} // namespace

QTextDocument* frmReport::MakeDocument(const QString& html, const QString& styleSheet, QObject* parent)
{
    auto* doc = new QTextDocument(parent);
    // Column headings and figures keep to one line.
    doc->addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("Reports.css")),
                     styleSheet + QStringLiteral("\n.SubHeading td { white-space: nowrap }\n"));
    doc->setDocumentMargin(0);
    // Qt's rich text draws a rule that directly follows a table beside the table instead of
    // below it; a small empty block in between puts it back under the header.
    QString page = html;
    static const QRegularExpression ruleAfterTable(QStringLiteral("(</table>\\s*)(<hr)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    page.replace(ruleAfterTable, QStringLiteral("\\1<div style=\"font-size: 1pt\">&nbsp;</div>\\2"));
    doc->setHtml(page);
    return doc;
}

frmReport::frmReport(const QString& reportName, const QString& html, const QString& styleSheet, QWidget* parent)
    : QMainWindow(parent), m_name(reportName)
{
    setObjectName(QStringLiteral("frmReport"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_document = MakeDocument(html, styleSheet, this);
    setWindowTitle(m_document->metaInformation(QTextDocument::DocumentTitle).isEmpty()
                       ? reportName
                       : m_document->metaInformation(QTextDocument::DocumentTitle));

    m_preview = new QTextBrowser(this);
    m_preview->setObjectName(QStringLiteral("txtPreview"));
    m_preview->setOpenLinks(false);
    m_preview->setDocument(m_document);
    m_preview->setStyleSheet(QStringLiteral("QTextBrowser { background: white; padding: 12px; }"));
    setCentralWidget(m_preview);

    QToolBar* bar = addToolBar(QStringLiteral("Report"));
    bar->setObjectName(QStringLiteral("tbrReport"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* printAction = bar->addAction(QStringLiteral("&Print..."), this, &frmReport::print);
    printAction->setObjectName(QStringLiteral("cmdPrint"));
    printAction->setShortcut(QKeySequence::Print);
    QAction* pdfAction = bar->addAction(QStringLiteral("Save as P&DF..."), this, &frmReport::saveAsPdf);
    pdfAction->setObjectName(QStringLiteral("cmdSavePdf"));
    QAction* closeAction = bar->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    closeAction->setObjectName(QStringLiteral("cmdClose"));
    resize(900, 700);
}

bool frmReport::SaveAsPdf(const QString& path) const
{
    const QFileInfo info(path);
    if (path.isEmpty() || !QFileInfo(info.absolutePath()).isWritable())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(windowTitle());
    printer.setCreator(QStringLiteral("Quorvel"));
    preparePrinter(printer);
    printDocument(m_document, printer);
    return QFileInfo(path).exists() && QFileInfo(path).size() > 0;
}

void frmReport::print()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printDocument(m_document, printer);
}

void frmReport::saveAsPdf()
{
    const QString path = prompt().saveFile(QStringLiteral("Save as PDF"), QStringLiteral("PDF files|*.pdf"),
                                           m_name + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    if (!SaveAsPdf(path))
        prompt().msgBox(QStringLiteral("The report could not be saved as ") + path + QStringLiteral("."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Save as PDF"));
}
