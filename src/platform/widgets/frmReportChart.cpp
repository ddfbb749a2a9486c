#include "platform/widgets/frmReportChart.h"

#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/TempFiles.h"
#include "platform/widgets/ReportPainter.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QValueAxis>

namespace {

// The categories along the bottom and the values up the left, the range taking in zero.
// Every series of the chart is attached to the one pair of axes the first one made.
void addAxes(QChart* chart, QAbstractSeries* series, const ChartModel& model, QBarCategoryAxis*& x, QValueAxis*& y)
{
    if (!x) {
        x = new QBarCategoryAxis;
        x->append(model.categories);
        // Names that would not fit beside each other under their bars stand upright, whole.
        qsizetype longest = 0;
        for (const QString& c : model.categories)
            longest = qMax(longest, c.size());
        if (longest * model.categories.size() > 72) x->setLabelsAngle(-90);
        x->setTruncateLabels(false);
        chart->addAxis(x, Qt::AlignBottom);
        double top = 0, bottom = 0;
        for (const ChartModel::Series& s : model.series)
            for (double v : s.values) {
                top = qMax(top, v);
                bottom = qMin(bottom, v);
            }
        QValueAxis nice;
        nice.setRange(bottom * 1.1, top > 0 || bottom < 0 ? top * 1.1 : 1);
        nice.applyNiceNumbers(); // ticks at round amounts
        // Each tick labelled as the reports write amounts ("$12,000") or shares ("25%").
        auto* ticks = new QCategoryAxis;
        ticks->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        ticks->setRange(nice.min(), nice.max());
        ticks->setTickCount(nice.tickCount());
        const int steps = qMax(1, nice.tickCount() - 1);
        for (int i = 0; i <= steps; ++i) {
            const double at = nice.min() + (nice.max() - nice.min()) * i / steps;
            ticks->append(model.percent ? vb::FormatNumber(at, QStringLiteral("0")) + QLatin1Char('%')
                                        : vb::FormatNumber(at, QStringLiteral("$#,##0")),
                          at);
        }
        ticks->setStartValue(nice.min());
        y = ticks;
        chart->addAxis(y, Qt::AlignLeft);
    }
    series->attachAxis(x);
    series->attachAxis(y);
}

} // namespace

frmReportChart::frmReportChart(const ChartModel& model, long chartType, QWidget* parent)
    : QMainWindow(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("reports.html"));
    setObjectName(QStringLiteral("frmReportChart"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(model.title);
    auto* chart = new QChart;
    // The bars' amounts with thousands separators, as the reports write them.
    chart->setLocale(QLocale(QLocale::English, QLocale::Australia));
    chart->setLocalizeNumbers(true);
    chart->setTitle(model.title);
    const bool percent = model.percent;
    auto label = [percent](double v) {
        return percent ? vb::FormatNumber(v, QStringLiteral("0.0")) + QLatin1Char('%')
                       : vb::FormatNumber(v, QStringLiteral("$#,##0.00"));
    };
    auto valueAt = [](const ChartModel::Series& s, int i) { return i < s.values.size() ? s.values[i] : 0.0; };
    bool named = false;
    for (const ChartModel::Series& s : model.series)
        named = named || !s.name.isEmpty();
    QBarCategoryAxis* x = nullptr;
    QValueAxis* y = nullptr;
    if (chartType == 0 && model.series.size() == 1 && !model.periods) {
        const ChartModel::Series& values = model.series.first();
        auto* series = new QPieSeries;
        series->setName(values.name);
        for (int i = 0; i < model.categories.size(); ++i) {
            const double v = valueAt(values, i);
            QPieSlice* slice = series->append(model.categories[i] + QStringLiteral(" ") + label(v), qAbs(v));
            slice->setLabelVisible(model.categories.size() <= 12);
        }
        chart->addSeries(series);
        chart->legend()->setAlignment(Qt::AlignRight);
    } else if (chartType == 0) {
        for (const ChartModel::Series& s : model.series) {
            auto* series = new QLineSeries;
            series->setName(s.name);
            series->setPointsVisible(true);
            for (int i = 0; i < model.categories.size(); ++i)
                series->append(i, valueAt(s, i));
            chart->addSeries(series);
            addAxes(chart, series, model, x, y);
        }
        chart->legend()->setVisible(named);
    } else {
        auto* series = new QBarSeries;
        for (const ChartModel::Series& s : model.series) {
            auto* set = new QBarSet(s.name.isEmpty() ? model.title : s.name);
            for (int i = 0; i < model.categories.size(); ++i)
                *set << valueAt(s, i);
            series->append(set);
        }
        // One series is labelled on its bars, as the axis reads them: a share to three figures,
        // an amount in dollars; several would crowd each other.
        series->setLabelsVisible(model.series.size() == 1);
        series->setLabelsFormat(percent ? QStringLiteral("@value%") : QStringLiteral("$@value"));
        series->setLabelsPrecision(percent ? 3 : 12);
        // Above each bar, in the axes' colour: an amount wider than its bar is not cut off.
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        for (QBarSet* set : series->barSets())
            set->setLabelColor(Qt::black);
        chart->addSeries(series);
        addAxes(chart, series, model, x, y);
        chart->legend()->setVisible(named);
    }
    if (model.isEmpty())
        chart->setTitle(model.title + QStringLiteral(" (no amounts in this period)"));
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
// The chart on one A4 sheet across, within the reports' margins and above the footer every
// report page carries: its title, the day printed and "page 1 of 1".
void paintChart(QChartView* view, QPrinter& printer, const QString& title)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(true);
    printer.setDocName(title);
    printer.setCreator(title);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const qreal toDevice = printer.resolution() / 72.0;
    const QSizeF sheet = printer.pageLayout().fullRect(QPageLayout::Point).size();
    const qreal margin = ReportPainter::MarginPoints;
    const QRectF area(margin * toDevice, margin * toDevice, (sheet.width() - 2 * margin) * toDevice,
                      (sheet.height() - 2 * margin) * toDevice);
    // The view's picture scaled to fit the area whole, its proportions kept, centred.
    const QSizeF source = view->viewport()->rect().size();
    QSizeF fitted = source.scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.left() + (area.width() - fitted.width()) / 2, area.top(), fitted.width(), fitted.height());
    view->render(&painter, target, view->viewport()->rect());
    ReportPainter::PaintFooter(painter, toDevice, sheet, title, services().today(), 1, 1);
    painter.end();
}
} // namespace

bool frmReportChart::SaveAsPdf(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        return false;
    // Written beside the destination under a temporary name and put in place when complete.
    TempFiles::RemoveStale(QFileInfo(path).absolutePath());
    const QString temp = TempFiles::PathFor(path);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        paintChart(m_view, printer, windowTitle());
    }
    if (QFileInfo::exists(temp) && TempFiles::PutInPlace(temp, path)) return true;
    QFile::remove(temp);
    return false;
}

void frmReportChart::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        paintChart(m_view, printer, windowTitle());
}

void frmReportChart::saveAsPdf()
{
    // Named after the chart's title, its dates and all, in the user's Documents folder.
    const QString name = FileNameFromTitle(windowTitle());
    const QString path = prompt().saveFile(this, QStringLiteral("Save as PDF"), QStringLiteral("PDF files|*.pdf"),
                                           (name.isEmpty() ? QStringLiteral("Chart") : name) + QStringLiteral(".pdf"),
                                           UserDocumentsFolder());
    if (!path.isEmpty() && !SaveAsPdf(path))
        prompt().msgBox(this, QStringLiteral("The chart could not be saved as ") + path + QStringLiteral("."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Save as PDF"));
}
