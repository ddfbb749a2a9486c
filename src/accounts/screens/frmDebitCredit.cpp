/*
 * Shows one transaction's postings in a modal list. ShowPostings sets m_type, which is the payment
 * reference code for an invoice line's ledger and empty otherwise, then calls setTransaction,
 * which queries PostingExplainer and appends one row per posting. m_type must be set before
 * setTransaction runs, because the query reads it. Column widths are recomputed from the list's
 * width on every resize, and OK takes focus whenever the window is activated.
 */
#include "accounts/screens/frmDebitCredit.h"

#include "accounts/PostingExplainer.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/ReferenceCodes.h"
#include "platform/Services.h"
#include "platform/widgets/HelpWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmDebitCredit::frmDebitCredit(QWidget* parent) : QDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cashbook.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("frmDebitCredit"));
    setWindowTitle(QStringLiteral("Debits and Credits"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);

    LabelResult = new QLabel(QStringLiteral("This transaction resulted in the following changes in the system:"), this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    outer->addWidget(LabelResult);

    Lines = new QTreeWidget(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setRootIsDecorated(false);
    Lines->setItemsExpandable(false);
    Lines->setUniformRowHeights(true);
    Lines->setSelectionMode(QAbstractItemView::SingleSelection);
    Lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Lines->header()->setStretchLastSection(false);
    Lines->setHeaderLabels({QStringLiteral("Account"), QStringLiteral("Debit"), QStringLiteral("Credit"),
        QStringLiteral("Transaction")});
    // The header alignments match the row alignments set in setTransaction, so the two arrays must
    // be changed together.
    const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter};
    for (int i = 0; i < 4; ++i) Lines->headerItem()->setTextAlignment(i, aligns[i] | Qt::AlignVCenter);
    outer->addWidget(Lines, 1);

    auto* strip = new QHBoxLayout;
    strip->addStretch();
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    strip->addWidget(cmdOK);
    outer->addLayout(strip);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    ApplyFontSettings(this);
    resize(620, 260);
}

void frmDebitCredit::ShowPostings(qint64 number, std::optional<InvoiceLedger::Ledger> invoiceLineOf)
{
    // Without a ledger the type is cleared, so a previous invoice line's type is not reused for a
    // cashbook row.
    m_type = invoiceLineOf ? ReferenceCode::PaymentOf(*invoiceLineOf) : QString();
    setTransaction(number);
}

void frmDebitCredit::setTransaction(qint64 number)
{
    m_number = number;
    QList<PostingExplainer::Posting> postings;
    // A failed query is reported under the window title, and the list then stays empty.
    Guarded::Run(windowTitle(), [&] {
        postings = PostingExplainer::ListPostings(env().Connection(), number, m_type, services().now());
    });
    // Rows are appended to whatever the list already holds, so calling this twice shows both
    // transactions' postings.
    const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter};
    for (const PostingExplainer::Posting& p : postings) {
        auto* item = new QTreeWidgetItem(Lines, {p.Account, p.Debit, p.Credit, p.Transaction});
        for (int i = 0; i < 4; ++i) item->setTextAlignment(i, aligns[i] | Qt::AlignVCenter);
    }
}

void frmDebitCredit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutColumns();
}

void frmDebitCredit::layoutColumns()
{
    // The shares add up to 1 of the width less 24. For example, a list 524 wide gives 500, split
    // into 240, 100, 100 and 60.
    const int width = Lines->width() - 24;
    const double shares[4] = {0.48, 0.2, 0.2, 0.12};
    for (int i = 0; i < 4; ++i) Lines->setColumnWidth(i, int(width * shares[i]));
}

bool frmDebitCredit::event(QEvent* event)
{
    // Enter presses OK once the window is active.
    if (event->type() == QEvent::WindowActivate) cmdOK->setFocus();
    // The event is always passed on, so the dialog's normal handling still runs after OK takes
    // focus.
    return QDialog::event(event);
}
