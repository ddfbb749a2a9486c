/*
 * Shows the cashbook export settings dialog and runs the whole workbook export from it. The dialog
 * collects two dates, a layout and a monthly-split choice. cmdPrint_Click validates them and sets
 * Status to 1 before accepting, and Settings() turns the controls into WorkbookExportSettings.
 * ExportCashbookXL runs the dialog and asks for a file path. It then writes the workbook under a
 * window-modal progress dialog with a wait cursor and opens the result with the desktop's handler
 * for the file. Control positions are given in twips and converted to pixels by twips().
 */
#include "menu/screens/frmExport.h"

#include "platform/Prompt.h"
#include "platform/Vb.h"
#include "platform/IProgress.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kTwipsPerPixel = 15;
// Position is truncated but size gets 7 added first, rounding to the nearest pixel: a button
// height of 400 twips gives 27 pixels rather than 26.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, (width + 7) / kTwipsPerPixel,
                 (height + 7) / kTwipsPerPixel);
}

// The progress window of the workbook export.
class ExportProgressWindow : public IProgress {
public:
    explicit ExportProgressWindow(QWidget* parent)
        : m_dialog(QStringLiteral("Exporting"), QString(), 0, 1000, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("Export"));
        // No cancel button, so the export cannot be stopped from this window.
        m_dialog.setCancelButton(nullptr);
        // A minimum duration of 0 together with show() makes the window appear at once instead of
        // after QProgressDialog's usual delay.
        m_dialog.setMinimumDuration(0);
        // Window-modal, so the parent window takes no input while the workbook is written.
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumWidth(320);
        m_dialog.show();
    }
    double Progress() const override { return m_dialog.value() / 1000.0; }
    void setProgress(double fraction) override { m_dialog.setValue(int(fraction * 1000)); }
    QString Label() const override { return m_dialog.labelText(); }
    void setLabel(const QString& text) override { m_dialog.setLabelText(text); }

private:
    QProgressDialog m_dialog;
};

} // namespace

frmExport::frmExport(QWidget* parent, const QDate& today)
    : QDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("exports.html"));
    setWindowTitle(QStringLiteral("Export Settings"));
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(8);
    setFont(f);
    // Fixed at 297 by 231 pixels, that is 4455 by 3465 twips.
    setFixedSize(twips(0, 0, 4455, 3465).size());

    lblInfo[0] = new QLabel(QStringLiteral("Export all records between"), this);
    lblInfo[0]->setGeometry(twips(240, 180, 2655, 255));
    txtDate[0] = new QLineEdit(this);
    txtDate[0]->setGeometry(twips(2880, 120, 1335, 315));
    lblInfo[1] = new QLabel(QStringLiteral("and"), this);
    lblInfo[1]->setGeometry(twips(2160, 525, 495, 255));
    txtDate[1] = new QLineEdit(this);
    txtDate[1]->setGeometry(twips(2880, 480, 1335, 315));
    lblInfo[3] = new QLabel(QStringLiteral("Style"), this);
    lblInfo[3]->setGeometry(twips(240, 1005, 1095, 255));
    Style = new QComboBox(this);
    Style->addItems({QStringLiteral("Sorted by date"), QStringLiteral("Grouped by account")});
    Style->setGeometry(twips(1320, 960, 2895, 315));
    Split = new QCheckBox(QStringLiteral("Split the records on a monthly basis ?.."), this);
    Split->setGeometry(twips(240, 1440, 3975, 255));
    fra3D = new QFrame(this);
    fra3D->setFrameShape(QFrame::HLine);
    fra3D->setFrameShadow(QFrame::Sunken);
    fra3D->setGeometry(twips(0, 2775, 4455, 30));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setGeometry(twips(1920, 2920, 1095, 400));
    cmdPrint = new QPushButton(QStringLiteral("&Export"), this);
    cmdPrint->setGeometry(twips(3120, 2920, 1095, 400));
    cmdPrint->setDefault(true);

    txtDate[0]->setObjectName(QStringLiteral("txtDate_0"));
    txtDate[1]->setObjectName(QStringLiteral("txtDate_1"));
    Style->setObjectName(QStringLiteral("Style"));
    Split->setObjectName(QStringLiteral("Split"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    // Tab goes through both dates and the two buttons before the split and style choices, which
    // are placed above the buttons.
    setTabOrder(txtDate[0], txtDate[1]);
    setTabOrder(txtDate[1], cmdPrint);
    setTabOrder(cmdPrint, cmdCancel);
    setTabOrder(cmdCancel, Split);
    setTabOrder(Split, Style);

    // The filter selects a date box's whole text whenever the box gains focus.
    for (QLineEdit* box : txtDate) box->installEventFilter(this);
    connect(cmdPrint, &QPushButton::clicked, this, &frmExport::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExport::cmdCancel_Click);

    // The default period runs from the first of the current month through today.
    txtDate[0]->setText(vb::FormatDate(QDate(today.year(), today.month(), 1), QStringLiteral("dd/mm/yyyy")));
    txtDate[1]->setText(vb::FormatDate(today, QStringLiteral("dd/mm/yyyy")));
    Style->setCurrentIndex(0);
}

bool frmExport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (QLineEdit* box : txtDate)
            if (watched == box) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    // The event is never consumed here.
    return QDialog::eventFilter(watched, event);
}

QString frmExport::StartDate() const
{
    return vb::FormatDate(vb::ParseDate(txtDate[0]->text()), QStringLiteral("dd/mm/yyyy"));
}

QString frmExport::EndDate() const
{
    return vb::FormatDate(vb::ParseDate(txtDate[1]->text()), QStringLiteral("dd/mm/yyyy"));
}

WorkbookExportSettings frmExport::Settings() const
{
    WorkbookExportSettings s;
    // No check is made here: a text that does not parse comes through as an invalid date, and
    // cmdPrint_Click refuses it before Status becomes 1.
    s.StartDate = vb::ParseDate(txtDate[0]->text());
    s.EndDate = vb::ParseDate(txtDate[1]->text());
    // Combo index 0 is "Sorted by date"; any other index means grouped by account.
    s.Style = Style->currentIndex() == 0 ? CashbookSheetStyle::SortedByDate : CashbookSheetStyle::GroupedByAccount;
    s.Split = Split->isChecked();
    return s;
}

void frmExport::cmdPrint_Click()
{
    // The boxes are checked in order, so when both are wrong the first one gets the message and
    // the focus.
    for (QLineEdit* box : txtDate) {
        if (!vb::ParseDate(box->text()).isValid()) {
            prompt().msgBox(this, QStringLiteral("\"%1\" is not a date. Please type the date as dd/mm/yyyy.").arg(box->text()),
                            int(MsgBox::OKOnly) | MsgBox::Exclamation, windowTitle());
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    // Equal dates pass; only a start after the end is refused.
    if (vb::ParseDate(txtDate[0]->text()) > vb::ParseDate(txtDate[1]->text())) {
        prompt().msgBox(this, QStringLiteral("The first date lies after the last date."), int(MsgBox::OKOnly) | MsgBox::Exclamation,
                        windowTitle());
        txtDate[0]->setFocus();
        txtDate[0]->selectAll();
        return;
    }
    // ExportCashbookXL reads Status, not the dialog's exec result.
    Status = 1;
    accept();
}

void frmExport::cmdCancel_Click()
{
    Status = 0;
    reject();
}

QString frmExport::ExportCashbookXL(const QString& Name, QWidget* parent)
{
    WorkbookExportSettings settings;
    {
        // The dialog lives in its own scope, so it is gone before the file question appears;
        // closing it by its close box leaves Status at 0, which counts as cancel.
        frmExport dialog(parent);
        dialog.exec();
        if (dialog.Status == 0) return {};
        settings = dialog.Settings();
    }
    const QString path = AskWorkbookPath(Name);
    if (path.isEmpty()) return {};
    bool written = false;
    {
        ExportProgressWindow progress(parent);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The callback lets events run so the progress window repaints during the write.
        ExportFeedback feedback{&progress, [] { QApplication::processEvents(); }};
        written = WriteWorkbookFile(path, settings, feedback);
        QApplication::restoreOverrideCursor();
    }
    if (!written) return {};
    // A workbook that no program opens has still been written, so its path is returned after the
    // warning.
    if ( !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        prompt().msgBox(parent, QStringLiteral("The workbook was saved as %1, but no spreadsheet program could open it.").arg(path),
                        int(MsgBox::OKOnly) | MsgBox::Exclamation, QStringLiteral("Export"));
    return path;
}
