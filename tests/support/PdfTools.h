#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The text and facts of a PDF file as the poppler tools read them, for tests that check what a
// report really printed.
namespace PdfTools {

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (1-based), or of every page when page is 0, in its layout.
inline QString text(const QString& pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

inline int pages(const QString& pdf)
{
    static const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    return re.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

// The size of the first page in points.
inline QSizeF pageSize(const QString& pdf)
{
    static const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = re.match(run(QStringLiteral("pdfinfo"), {pdf}));
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The box of the first word that reads exactly `word` (xMin, yMin, xMax, yMax in points from
// the page's top left); an empty rectangle when there is none.
inline QRectF wordBox(const QString& pdf, const QString& word)
{
    const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                               "yMax=\"([0-9.]+)\">")
                                + QRegularExpression::escape(word.toHtmlEscaped()) + QStringLiteral("</word>"));
    const auto m = re.match(xml);
    if (!m.hasMatch())
        return QRectF();
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

// Page 1 of a PDF as a PNG beside it (base + "-1.png"); the image's path.
inline QString firstPagePng(const QString& pdf, const QString& base, int dpi = 80)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-singlefile"), pdf, base});
    return base + QStringLiteral(".png");
}

// A report window's document saved as folder/name.pdf, in place of any file there, with its first
// page as a picture beside it (name-page1.png); the PDF's path, empty when it could not be saved.
template <class Window>
QString saved(Window& window, const QString& folder, const QString& name)
{
    const QString pdf = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    QFile::remove(pdf);
    if (!window.SaveAsPdf(pdf)) return QString();
    firstPagePng(pdf, QDir(folder).filePath(name + QStringLiteral("-page1")));
    return pdf;
}

} // namespace PdfTools
