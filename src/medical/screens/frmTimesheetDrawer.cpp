// The appointment book's cash drawer panel and print menu.

#include "medical/screens/frmTimesheet.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/OverdueInvoices.h"
#include "medical/screens/CashDrawerPanel.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/ReportEngine.h"
#include "platform/ReportRun.h"
#include "platform/Services.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Reads toggleTrx, cmdPrint, adoSource and Picker, so those must already exist when this runs.
void frmTimesheet::createDrawerAndPrints()
{
    Trx = addPanel(QStringLiteral("Trx"));
    Trx->setMinimumSize(640, 480);
    // The day and the sheet are handed over as callbacks, not values, so the drawer asks for them
    // each time and always gets the sheet shown at that moment.
    CashDrawer = new CashDrawerPanel({[this] { return TheDay(); }, [this] { return CurrentSheet(); }, adoSource,
                                      Picker, [this](const std::function<void()>& step) { return guarded(step); }},
                                     Trx);
    auto* panel = new QVBoxLayout(Trx);
    panel->setContentsMargins(14, 12, 14, 12);
    panel->addWidget(CashDrawer);
    connect(toggleTrx, &QPushButton::clicked, this, [this] { toggleTrx_Click(); });
    // The panel's own close request takes the same path as releasing the toggle: unchecking first
    // sends toggleTrx_Click down its closing branch, where the pending row is committed. A refused
    // row checks the toggle again and leaves the panel open.
    connect(CashDrawer, &CashDrawerPanel::closeRequested, this, [this] {
        toggleTrx->setChecked(false);
        toggleTrx_Click();
    });

    mnuPrint = new QMenu(QStringLiteral("Print"), this);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintAppointments = mnuPrint->addAction(QStringLiteral("...appointment schedule"));
    mnuPrintAppointments->setObjectName(QStringLiteral("mnuPrintAppointments"));
    mnuPrintOverdueInvoices = mnuPrint->addAction(QStringLiteral("...overdue invoices"));
    mnuPrintOverdueInvoices->setObjectName(QStringLiteral("mnuPrintOverdueInvoices"));
    mnuPrintDaybook = mnuPrint->addAction(QStringLiteral("...daybook"));
    mnuPrintDaybook->setObjectName(QStringLiteral("mnuPrintDaybook"));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(mnuPrintAppointments, &QAction::triggered, this, [this] { mnuPrintAppointments_Click(); });
    connect(mnuPrintOverdueInvoices, &QAction::triggered, this, [this] { mnuPrintOverdueInvoices_Click(); });
    connect(mnuPrintDaybook, &QAction::triggered, this, [this] { mnuPrintDaybook_Click(); });
}

void frmTimesheet::toggleTrx_Click()
{
    // Closing saves the drawer's pending row first; a refused row keeps the panel open.
    if (!toggleTrx->isChecked() && !CashDrawer->Commit()) {
        toggleTrx->setChecked(true);
        return;
    }
    // Opening and closing both shut the bank view and return to the receipts, so each opening
    // starts on the receipts.
    CashDrawer->CloseBankView();
    CashDrawer->ShowReceipts();
    QApplication::processEvents();
    if (toggleTrx->isChecked()) {
        showPanel(Trx);
        // Focus goes to the drawer's grid, so typing starts there at once.
        CashDrawer->dgCash->SetFocus();
    } else {
        Trx->hide();
    }
}

void frmTimesheet::cmdPrint_Click()
{
    // The pending grid edit is committed without showing the sheet again; a refused edit leaves
    // the menu closed. Every print on the menu comes after this commit.
    if (!CommitChanges(true)) return;
    // Beside the button: 4 pixels right of it, its top one pixel higher (at its bottom when maximised).
    const QPoint at = cmdPrint->mapTo(this, QPoint(cmdPrint->width() + 4, isMaximized() ? cmdPrint->height() : -1));
    mnuPrint->popup(mapToGlobal(at));
}

void frmTimesheet::mnuPrintAppointments_Click()
{
    Guarded::Run(windowTitle(), [this] {
        // StartDate and EndDate are given as options rather than fixed, so this range is not tied
        // to the sheet shown. The daybook, by contrast, fixes its one day.
        ReportRun::Show(reportEngine(), m_printOptions, 3, QStringLiteral("MedicalSchedule"),
                        {ReportRun::Option(QStringLiteral("StartDate")), ReportRun::Option(QStringLiteral("EndDate"))});
    });
}

void frmTimesheet::mnuPrintOverdueInvoices_Click()
{
    Guarded::Run(windowTitle(), [] { OverdueInvoices::Show(reportEngine(), env().Connection(), env().UserName()); });
}

void frmTimesheet::mnuPrintDaybook_Click()
{
    // The sheet is committed and shown again before TheDay is read, so the daybook includes the
    // grid's latest edit; a refused edit prints nothing.
    if (!CommitChanges(false)) return;
    // Captured by value for the guarded step. It is the shown sheet's day even when the calendar
    // was moved ahead with its keys.
    const QDate day = TheDay();
    Guarded::Run(windowTitle(), [day] {
        std::shared_ptr<ReportOptions> none;
        ReportRun::Show(reportEngine(), none, 0, QStringLiteral("Daybook"), {ReportRun::Fixed(QStringLiteral("StartDate"), day)});
    });
}
