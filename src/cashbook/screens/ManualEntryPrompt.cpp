/*
 * Runs the cashbook's manual-entry check: reads the remembered answer, lets ManualEntryCheck
 * decide, asking through a frmConfirm dialog only when it calls back, and, when the decision opens
 * the invoices, creates that screen from the registry, passes the ledger on and hides the cashbook
 * until the screen is destroyed.
 */
#include "cashbook/screens/ManualEntryPrompt.h"

#include "cashbook/ManualEntryCheck.h"
#include "cashbook/screens/frmConfirm.h"
#include "controls/widgets/WindowProtocol.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/widgets/WindowRegistry.h"

int ConfirmManualEntry(QWidget* cashbook, bool paymentsOnView, QPointer<QWidget>* OtherForm)
{
    const QString invoices = QStringLiteral("frmInvoices");
    WindowRegistry& registry = WindowRegistry::instance();
    ManualEntryCheck::Decision d;
    // Set before the guarded run, so a failure inside it leaves d unchanged and the row refused.
    d.Cancel = 1;
    Guarded::Run(QStringLiteral("Confirmation"), [&] {
        const QString remembered = env().GetLocalSetting(QString::fromLatin1(ManualEntryCheck::SettingName));
        d = ManualEntryCheck::ConfirmManualEntry(env().Connection(), paymentsOnView, registry.hasScreen(invoices), remembered, [&] {
            frmConfirm dialog(cashbook);
            dialog.exec();
            return dialog.Result;
        });
    });
    if (!d.OpenInvoices) return d.Cancel;

    QWidget* screen = registry.create(invoices);
    if (!screen) return d.Cancel;
    // The ledger is passed only when the decision carries one and the screen takes it.
    if (auto* invoices = As<ILedgerScreen>(screen); invoices && d.Ledger) invoices->setLedger(*d.Ledger);
    if (OtherForm) *OtherForm = screen;
    screen->show();
    if (cashbook) {
        cashbook->hide();
        QObject::connect(screen, &QObject::destroyed, cashbook, [cashbook] { cashbook->show(); });
    }
    return d.Cancel;
}
