#include "platform/widgets/frmReportChart.h"

#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QValueAxis>

frmReportChart::frmReportChart(const QString& title, const QList<QPair<QString, double>>& values, long chartType,
                               bool percent, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmReportChart"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* chart = new QChart;
    chart->setTitle(title);
    auto label = [percent](double v) {
        return percent ? vb::FormatNumber(v, QStringLiteral("0.0")) + QLatin1Char('%')
                       : vb::FormatNumber(v, QStringLiteral("$#,##0.00"));
    };
    if (chartType == 0) {
        auto* series = new QPieSeries;
        for (const auto& v : values) {
            QPieSlice* slice = series->append(v.first + QStringLiteral(" ") + label(v.second), qAbs(v.second));
            slice->setLabelVisible(values.size() <= 12);
        }
        chart->addSeries(series);
        chart->legend()->setAlignment(Qt::AlignRight);
    } else {
        auto* set = new QBarSet(title);
        QStringList categories;
        double top = 0;
        for (const auto& v : values) {
            *set << v.second;
            categories << v.first;
            top = qMax(top, v.second);
        }
        auto* series = new QBarSeries;
        series->append(set);
        series->setLabelsVisible(true);
        // Labels as the axis reads them: a share to three figures, an amount in dollars.
        series->setLabelsFormat(percent ? QStringLiteral("@value%") : QStringLiteral("$@value"));
        series->setLabelsPrecision(percent ? 3 : 12);
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(categories);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto* y = new QValueAxis;
        y->setRange(0, top > 0 ? top * 1.1 : 1);
        y->setLabelFormat(percent ? QStringLiteral("%.0f%%") : QStringLiteral("%.0f"));
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        chart->legend()->hide();
    }
    if (values.isEmpty())
        chart->setTitle(title + QStringLiteral(" (no amounts in this period)"));
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("chtChart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    setCentralWidget(m_view);

    QToolBar* bar = addToolBar(QStringLiteral("Chart"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("&Print..."), this, &frmReportChart::print)->setObjectName(QStringLiteral("cmdPrint"));
    bar->addAction(QStringLiteral("Save as P&DF..."), this, &frmReportChart::saveAsPdf)
        ->setObjectName(QStringLiteral("cmdSavePdf"));
    bar->addAction(QStringLiteral("&Close"), this, &QWidget::close)->setObjectName(QStringLiteral("cmdClose"));
    resize(900, 650);
}

namespace {
void paintChart(QChartView* view, QPrinter& printer)
{
    QPainter painter(&printer);
    view->render(&painter, printer.pageRect(QPrinter::DevicePixel), view->viewport()->rect());
}
} // namespace

bool frmReportChart::SaveAsPdf(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    paintChart(m_view, printer);
    return QFileInfo(path).exists();
}

void frmReportChart::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        paintChart(m_view, printer);
}

void frmReportChart::saveAsPdf()
{
    const QString path = prompt().saveFile(QStringLiteral("Save as PDF"), QStringLiteral("PDF files|*.pdf"),
                                           windowTitle() + QStringLiteral(".pdf"));
    if (!path.isEmpty() && !SaveAsPdf(path))
        prompt().msgBox(QStringLiteral("The chart could not be saved as ") + path + QStringLiteral("."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Save as PDF"));
}
