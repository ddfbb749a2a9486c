#include "cashbook/screens/RegisterCashbook.h"

#include "cashbook/CashbookReports.h"
#include "cashbook/ChequeReports.h"
#include "cashbook/screens/frmAccrue.h"
#include "cashbook/screens/frmCheque.h"
#include "cashbook/screens/frmChequeBatches.h"
#include "cashbook/screens/frmReconcile.h"
#include "cashbook/screens/frmSimilar.h"
#include "cashbook/screens/frmTransactions.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

void RegisterCashbook()
{
    CashbookReports::Register(services().reportBuilders);
    WindowRegistry& windows = WindowRegistry::instance();
    windows.registerScreen(QStringLiteral("frmTransactions"), [] { return new frmTransactions; });
    // The cashbook's own popups, made by the window at load.
    windows.registerScreen(QStringLiteral("frmReconcile"), [] { return new frmReconcile; });
    windows.registerScreen(QStringLiteral("frmAccrue"), [] { return new frmAccrue; });
    // The possible-duplicate dialog, asked by the invoice payment and the bank upload; a new one
    // for each opener, which deletes it.
    windows.registerScreen(QString::fromLatin1(SimilarRows::DialogName), [] { return new frmSimilar; });
    // Cheques: the window, its open call for every caller (number, payee, amount text, body)
    // and the reports it and the batch window print.
    windows.registerScreen(QStringLiteral("frmCheque"), [] { return new frmCheque; });
    windows.registerScreen(QStringLiteral("frmChequeBatches"), [] { return new frmChequeBatches; });
    services().commands.add(
        CommandKeys::OpenCheque, [](qint64 number, QString payee, QString amount, QString body) {
            frmCheque::OpenCheque(number, payee, amount, body);
        });
    ChequeReports::Register(services().reportBuilders);
}
