/*
 * Runs the consolidate dialog, where receipt lines are ticked to be grouped under one bank figure.
 * ForCashbook fills it from ReceiptGrouping::Candidates, sets the defaults, and connects Confirmed
 * to a handler that checks the date and amount, writes the grouping and then calls back. Each tick
 * or untick runs ReceiptGrouping::Tick over the total in Amount. The Search tick opens a panel
 * whose Go button runs ReceiptGrouping::Search over the lines in their shown order and selects the
 * hit. The account box opens the picker, and m_picking keeps the dialog from being reset and
 * hidden while that picker is active.
 */
#include "cashbook/screens/frmConsolidate.h"

#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kConsolidateTitle = QStringLiteral("Consolidate");
const QString HeaderText = QStringLiteral("Select the line items you wish to consolidate.  These lines will be grouped "
                                          "together under one Bank figure as sub-details:");
// Column order of each item's texts. Amount, Account and Invoice are hidden, and the hidden Amount
// holds the text that Still Due sorts by.
enum Col { DateCol, DescriptionCol, StillDueCol, AmountCol, AccountCol, InvoiceCol };

// The list sorts its items by the text of the sort column, the hidden amount included.
class LineItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares as case-insensitive text, so "apple" sorts before "Banana"; numbers sort by their
    // characters as well.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

frmConsolidate::frmConsolidate(QWidget* parent) : QDialog(parent, Qt::Window)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cashbook.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("frmConsolidate"));
    setWindowTitle(kConsolidateTitle);
    // Deleted when closed. Its own buttons only hide it, and ForCashbook deletes earlier hidden
    // ones.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 420);

    LabelResult = new QLabel(HeaderText, this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    LabelResult->setWordWrap(true);
    // Rich text, so the plain header is escaped when the no-match line is added to it.
    LabelResult->setTextFormat(Qt::RichText);
    Lines = new QTreeWidget(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setRootIsDecorated(false);
    Lines->setColumnCount(6);
    Lines->setHeaderLabels({"Date", "Description", "Still Due", "Amount", "Account", "Invoice"});
    for (int c : {AmountCol, AccountCol, InvoiceCol}) Lines->setColumnHidden(c, true);
    Lines->header()->setSectionsClickable(true);
    Lines->header()->setStretchLastSection(false);
    Lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(Lines->header(), &QHeaderView::sectionClicked, this, [this](int c) { sortBy(c); });
    connect(Lines, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { itemChanged(item); });

    auto* details = new QFrame(this);
    details->setObjectName(QStringLiteral("Details"));
    PaymentDate = Kit::box(details, QStringLiteral("PaymentDate"));
    Amount = Kit::box(details, QStringLiteral("Amount"));
    Amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Kit::form(details, {{"Date banked", PaymentDate}, {"Total amount banked", Amount}}, {1}, QMargins(0, 0, 0, 0), false);
    // Leaving the amount box rewrites its text through ReceiptGrouping::Reformat, in eventFilter.
    Amount->installEventFilter(this);
    details->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    optFilter = Kit::check(this, QStringLiteral("optFilter"), QStringLiteral("&Search"));
    Filter = new QFrame(this);
    Filter->setObjectName(QStringLiteral("Filter"));
    Filter->setFrameShape(QFrame::StyledPanel);
    // The account box's drop-down opens the shared picker instead of a list.
    cboFilterAccount = new DropDownCombo(Filter, [this] { pickAccount(); }, DropDownCombo::List::Replaced);
    cboFilterAccount->setObjectName(QStringLiteral("cboFilterAccount"));
    cboFilterAccount->setEditable(true);
    cboFilterDate = Kit::box(Filter, QStringLiteral("cboFilterDate"));
    txtFilterPayee = Kit::box(Filter, QStringLiteral("txtFilterPayee"));
    txtFilterInvoice = Kit::box(Filter, QStringLiteral("txtFilterInvoice"));
    cmdFilterClose = Kit::button(Filter, QStringLiteral("cmdFilterClose"), QStringLiteral("&Go >>"));
    cmdFilterClose->setToolTip(QStringLiteral("Begin search"));
    Kit::form(Filter,
              {{Kit::span(Kit::Cell(QStringLiteral("Please enter the search criteria (complete only one of the fields):")), 2)},
               {"Account", cboFilterAccount},
               {"Date", cboFilterDate},
               {"Payee / details", txtFilterPayee},
               {"Invoice number", txtFilterInvoice},
               {"", Kit::row({cmdFilterClose}, false)}},
              {1}, QMargins(8, 6, 8, 6), false);
    Filter->hide();

    cmdConfirm = Kit::button(this, QStringLiteral("cmdConfirm"), QStringLiteral("Con&firm"));
    cmdCancel = Kit::button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    NumberBox::Attach(Amount, NumberBox::Kind::Money, QStringLiteral("The amount must be a numeric value."), {cmdCancel});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelResult);
    layout->addWidget(Lines, 1);
    layout->addWidget(Filter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(details, 1);
    bottom->addWidget(optFilter, 0, Qt::AlignTop);
    layout->addLayout(bottom);
    // The search tick stands on the line of the date banked.
    Kit::tabOrder({PaymentDate, optFilter, Amount});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConfirm);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(optFilter, &QCheckBox::toggled, this, [this] { optFilter_Click(); });
    connect(cmdFilterClose, &QPushButton::clicked, this, [this] { cmdFilterClose_Click(); });
    connect(cmdConfirm, &QPushButton::clicked, this, [this] { cmdConfirm_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { ResetAndHide(); });

    ApplyFontSettings(this);
    Picker = GetPicker();
    // Action 0 and an empty tag until pickAccount asks for an account.
    Picker->setAction(0);
    Picker->setTag(QString());
    connect(Picker, &frmPicker::Change, this, [this] {
        // Only an account pick this dialog started (m_picking, tag combo, action 2) fills the
        // search box.
        if (m_picking && Picker->Tag() == QLatin1String("combo") && Picker->Action() == 2)
            cboFilterAccount->setEditText(Picker->Value().toString());
    });
    connect(Picker, &frmPicker::Dismissed, this, [this] {
        // A dismissal ends this dialog's pick and brings the dialog back; with no pick of its own
        // it does nothing.
        if (!m_picking) return;
        m_picking = false;
        activateWindow();
    });
    // Losing the activation resets and hides the dialog. The second function gives the times to
    // leave it alone: while its account pick is open, or while it is hidden.
    new DeactivationWatch(this, [this] { ResetAndHide(); }, [this] { return m_picking || !isVisible(); });
}

void frmConsolidate::setLines(const QList<ReceiptGrouping::Line>& lines)
{
    m_lines = lines;
    // Signals are blocked while the items are built, so setting each check box does not reach
    // itemChanged and the total stays as set.
    const QSignalBlocker quiet(Lines);
    Lines->clear();
    for (const ReceiptGrouping::Line& l : lines) {
        auto* item = new LineItem(Lines, {l.DateText, l.Description, l.StillDue, l.AmountSort, l.Account, l.Invoice});
        // The line's key is kept on column 0 for TickedKeys.
        item->setData(0, Qt::UserRole, l.Key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(StillDueCol, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Widths come from the viewport, or from 520 when it is 100 pixels or less. 520 gives 130, 260
    // and 106, leaving 24 spare.
    const int w = Lines->viewport()->width() > 100 ? Lines->viewport()->width() : 520;
    Lines->setColumnWidth(DateCol, w / 4);
    Lines->setColumnWidth(DescriptionCol, w / 2);
    Lines->setColumnWidth(StillDueCol, w / 4 - 24);
}

QStringList frmConsolidate::TickedKeys() const
{
    QStringList keys;
    // Keys come in the list's shown order.
    for (int i = 0; i < Lines->topLevelItemCount(); ++i)
        if (Lines->topLevelItem(i)->checkState(0) == Qt::Checked) keys << Lines->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return keys;
}

void frmConsolidate::itemChanged(QTreeWidgetItem* item)
{
    const bool on = item->checkState(0) == Qt::Checked;
    // UserRole + 1 holds the tick state last counted. itemChanged also fires for other changes,
    // this setData included; those find the state unchanged and stop here, so each tick changes
    // Amount once.
    if (item->data(0, Qt::UserRole + 1).toBool() == on) return; // another change of the item
    item->setData(0, Qt::UserRole + 1, on);
    // Tick takes the current total text, the line's Still Due text and the direction, and returns
    // the new total text.
    Amount->setText(ReceiptGrouping::Tick(Amount->text(), item->text(StillDueCol), on));
}

void frmConsolidate::sortBy(int column)
{
    // Still Due sorts by the hidden amount column. Clicking the same column while ascending turns
    // it descending, and any other click sorts ascending: Still Due twice gives up then down, and
    // Date after that gives up again.
    if (column == StillDueCol) column = AmountCol;
    m_order = column == m_sortColumn && m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    Lines->sortItems(column, m_order);
}

void frmConsolidate::optFilter_Click()
{
    // Unticking also clears every search box and removes the no-match line from the header.
    Filter->setVisible(optFilter->isChecked());
    if (optFilter->isChecked()) return;
    for (QLineEdit* box : {cboFilterDate, txtFilterPayee, txtFilterInvoice}) box->clear();
    cboFilterAccount->setEditText(QString());
    LabelResult->setText(HeaderText);
}

void frmConsolidate::cmdFilterClose_Click()
{
    // The search runs over the lines in the order shown.
    QList<ReceiptGrouping::Line> shown;
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < Lines->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = Lines->topLevelItem(i);
        items << it;
        // Rebuilt from the items, not from m_lines, so the index Search returns matches items
        // after any sort.
        shown.append({it->data(0, Qt::UserRole).toString(), it->text(DateCol), it->text(DescriptionCol), it->text(StillDueCol),
                      it->text(AmountCol), it->text(AccountCol), it->text(InvoiceCol)});
    }
    // A negative result means no line matched.
    const int found = ReceiptGrouping::Search(shown, cboFilterAccount->currentText(), cboFilterDate->text(), txtFilterPayee->text(),
                                              txtFilterInvoice->text());
    // Unticking runs optFilter_Click at once, which restores the header, so the no-match line must
    // be set after this.
    optFilter->setChecked(false);
    if (found >= 0) {
        Lines->setCurrentItem(items[found]);
        Lines->scrollToItem(items[found]);
        Lines->setFocus();
    } else {
        LabelResult->setText(HeaderText.toHtmlEscaped() + QStringLiteral("<br><b>No match found</b>"));
    }
}

void frmConsolidate::pickAccount()
{
    Picker->setTag(QStringLiteral("combo"));
    Picker->setAction(2);
    Picker->setExtraData(QStringLiteral("R"));
    Picker->setValue(cboFilterAccount->currentText());
    // Set before the picker opens, so the deactivation the picker causes neither resets nor hides
    // this dialog.
    m_picking = true;
    Picker->PlaceAt(QRect(cboFilterAccount->mapToGlobal(QPoint(0, 0)), cboFilterAccount->size()));
}

void frmConsolidate::cmdConfirm_Click()
{
    // Hidden while the handler runs, so the deactivation watch leaves it alone during the
    // handler's messages. A Cancel shows it again with its entries; otherwise it is reset.
    hide();
    bool Cancel = false;
    emit Confirmed(Cancel);
    if (Cancel) {
        show();
        return;
    }
    ResetAndHide();
}

void frmConsolidate::ResetAndHide()
{
    // Clears the account and the two boxes but not the ticks or the list, and emits Reset before
    // hiding.
    Account.clear();
    PaymentDate->clear();
    Amount->clear();
    emit Reset();
    hide();
}

bool frmConsolidate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Amount && event->type() == QEvent::FocusOut) Amount->setText(ReceiptGrouping::Reformat(Amount->text()));
    return QDialog::eventFilter(watched, event);
}

frmConsolidate* frmConsolidate::ForCashbook(QWidget* owner, Recordset& rs, qint64 parent, std::function<void()> written)
{
    // Only the newest dialog reports to the cashbook; the hidden ones of earlier clicks go.
    for (frmConsolidate* earlier : owner->findChildren<frmConsolidate*>(Qt::FindDirectChildrenOnly)) {
        disconnect(earlier, &frmConsolidate::Confirmed, owner, nullptr);
        // A visible earlier dialog stays open but no longer reports.
        if (!earlier->isVisible()) earlier->deleteLater();
    }
    // The busy state covers loading the lines. It is cleared after show, also when the loading
    // failed inside Guarded::Run.
    prompt().busy(true);
    auto* dialog = new frmConsolidate(owner);
    Guarded::Run(kConsolidateTitle, [&] {
        dialog->setLines(ReceiptGrouping::Candidates(rs, parent));
        // The grouping's account is the default receipt system account, fetched once at opening.
        dialog->Account = env().GetSystemAccount(SystemRole::DefaultReceipt);
    });
    // Defaults are today's date and a zero currency amount.
    dialog->PaymentDate->setText(vb::FormatDate(services().today(), QStringLiteral("dd/mm/yyyy")));
    dialog->Amount->setText(vb::FormatNumber(0, QStringLiteral("Currency")));
    // The handler runs while the dialog is hidden. Any failed check or write sets Cancel, so the
    // dialog returns with what was entered. Owner is the connection's context, so the connection
    // ends when the owner is destroyed.
    connect(dialog, &frmConsolidate::Confirmed, owner, [dialog, parent, written](bool& Cancel) {
        // An empty problem text means the date and the amount passed.
        const QString problem = ReceiptGrouping::Check(dialog->PaymentDate->text(), dialog->Amount->text());
        if (!problem.isEmpty()) {
            prompt().msgBox(dialog, problem, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), kConsolidateTitle);
            Cancel = true;
            return;
        }
        bool done = Guarded::Run(kConsolidateTitle, [&] {
            ReceiptGrouping::Confirm(env().Connection(), parent, dialog->PaymentDate->text(), dialog->Amount->text(),
                                     dialog->Account, dialog->TickedKeys());
        });
        if (!done) {
            Cancel = true;
            return;
        }
        // The optional callback runs only after a successful write, and its own failure is caught
        // separately.
        if (written) Guarded::Run(kConsolidateTitle, written);
    });
    dialog->show();
    prompt().busy(false);
    return dialog;
}
