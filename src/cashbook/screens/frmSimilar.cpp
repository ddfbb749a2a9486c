/*
 * Shows one transaction about to be entered next to the existing rows that look like it, and
 * returns the user's choice. Ask fills the labels, buttons and four detail boxes from a
 * SimilarRows::Request, adds one list entry per row with a positive amount, runs the dialog
 * modally and reads Cancelled and SelectedItem into the Result. The list shows date, description
 * and amount; the hidden columns from the padded amount onwards serve for sorting by a header
 * click. Confirm sets Cancelled false, while Cancel and Esc set it true; the confirm button can be
 * tied to having a selection.
 */
#include "cashbook/screens/frmSimilar.h"

#include "controls/widgets/DialogButtons.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column order of the list; the loop in the constructor hides every column from SimilarAmountCol
// up to SimilarColumnCount, leaving only the first three in sight.
enum { SimilarDateCol, SimilarDescriptionCol, SimilarStillDueCol, SimilarAmountCol, SimilarAccountCol, SimilarInvoiceCol, SimilarSortCol, SimilarColumnCount };
}

frmSimilar::frmSimilar(QWidget* parent) : RecordDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cashbook.html"), QStringLiteral("add"));
    setObjectName(QStringLiteral("frmSimilar"));
    setWindowTitle(QString());
    setModal(true);

    LabelCaption = new QLabel(
        QStringLiteral("The system contains transactions which appear similar to the one you are trying to enter."), this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelCaption->setWordWrap(true);
    QFont bold = LabelCaption->font();
    bold.setBold(true);
    LabelCaption->setFont(bold);

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("DetailsBox"));
    DetailsBox = box;
    LabelInfoCaption = new QLabel(box);
    LabelInfoCaption->setObjectName(QStringLiteral("LabelInfoCaption"));
    LabelInfoCaption->setFont(bold);
    Account = Kit::box(box, QStringLiteral("Account"));
    Details = Kit::box(box, QStringLiteral("Details"));
    PaymentDate = Kit::box(box, QStringLiteral("PaymentDate"));
    Amount = Kit::box(box, QStringLiteral("Amount"));
    // The amount box is watched for losing focus, when eventFilter rewrites it in the currency
    // format.
    Amount->installEventFilter(this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(LabelInfoCaption, 0, 0, 1, 4);
    grid->addWidget(Kit::label(box, QStringLiteral("Account")), 1, 0);
    grid->addWidget(Account, 1, 1);
    grid->addWidget(Kit::label(box, QStringLiteral("Date banked")), 1, 2);
    grid->addWidget(PaymentDate, 1, 3);
    grid->addWidget(Kit::label(box, QStringLiteral("Details")), 2, 0);
    grid->addWidget(Details, 2, 1);
    grid->addWidget(Kit::label(box, QStringLiteral("Amount")), 2, 2);
    grid->addWidget(Amount, 2, 3);
    grid->setColumnStretch(1, 3);
    // Tab runs across each grid row (Account, then Date banked) before moving down, not down the
    // columns.
    Kit::tabOrder({Account, PaymentDate, Details, Amount});
    grid->setColumnStretch(3, 1);

    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);

    Lines = new QTreeWidget(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setAccessibleName(QStringLiteral("Similar transactions"));
    Lines->setColumnCount(SimilarColumnCount);
    Lines->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Still Due"),
                            QStringLiteral("Amount"), QStringLiteral("Account"), QStringLiteral("Invoice"),
                            QStringLiteral("Sort")});
    Lines->setRootIsDecorated(false);
    Lines->setAllColumnsShowFocus(true);
    Lines->setSelectionMode(QAbstractItemView::SingleSelection);
    // Header clicks are handled by Lines_ColumnClick rather than by the view's own sorting, so the
    // Still Due heading can sort by a hidden column.
    Lines->header()->setSectionsClickable(true);
    Lines->header()->setStretchLastSection(false);
    Lines->headerItem()->setTextAlignment(SimilarStillDueCol, Qt::AlignRight | Qt::AlignVCenter);
    for (int c = SimilarAmountCol; c < SimilarColumnCount; ++c) Lines->setColumnHidden(c, true);
    Lines->setMinimumHeight(140);
    connect(Lines->header(), &QHeaderView::sectionClicked, this, &frmSimilar::Lines_ColumnClick);
    // Each change of selection re-evaluates whether Confirm may be pressed.
    connect(Lines, &QTreeWidget::itemSelectionChanged, this, &frmSimilar::updateConfirm);

    Buttons = DialogButtons(this, QStringLiteral("Con&firm"), cmdConfirm, cmdCancel);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmSimilar::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSimilar::cmdCancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(8);
    layout->addWidget(LabelCaption);
    layout->addWidget(DetailsBox);
    layout->addWidget(LabelInfo);
    layout->addWidget(Lines, 1);
    layout->addWidget(Buttons);
    resize(560, 420);

    // Form_Load
    ApplyFontSettings(this);
    Lines->clear();
    layoutColumns();
    // The starting order: the Sort column ascending, the column m_sortColumn starts at (6).
    Lines->sortItems(SimilarSortCol, Qt::AscendingOrder);
}

SimilarRows::Result frmSimilar::Ask(const SimilarRows::Request& request)
{
    LabelInfo->setText(request.explanation);
    LabelInfoCaption->setText(request.caption);
    cmdConfirm->setText(request.confirmText);
    cmdCancel->setText(request.cancelText);
    setConfirmNeedsSelection(request.confirmNeedsSelection);
    // Preset to cancelled, so any close other than the confirm button reports no confirmation.
    Cancelled = true;
    // The list is emptied on each call, so one dialog can be asked more than once. Each entry's
    // key is the row's Number followed by a colon, e.g. 1234 gives "1234:".
    Lines->clear();
    // A row of no amount is not listed.
    for (const SimilarRows::Row& r : request.rows)
        if (r.Amount > 0)
            AddEntry(QString::number(r.Number) + QLatin1Char(':'), vb::FormatDate(r.Date, QStringLiteral("dd/mm/yyyy")),
                     r.Details, r.Amount, r.Account, QString::number(r.Invoice), r.Days);
    Account->setText(request.account);
    Details->setText(request.details);
    PaymentDate->setText(vb::FormatDate(request.date, QStringLiteral("dd/mm/yyyy")));
    Amount->setText(vb::FormatNumber(request.amount, QStringLiteral("Currency")));
    // exec blocks until cmdConfirm_Click or cmdCancel_Click calls done, and the answer is read
    // only afterwards.
    exec();
    SimilarRows::Result result;
    result.confirmed = !Cancelled;
    // The selection is read only for a confirmation; a cancelled answer leaves selected at the
    // Result's default.
    if (result.confirmed) result.selected = SelectedItem();
    return result;
}

qint64 frmSimilar::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = Lines->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    if (!item) return 0;
    const QString key = item->data(0, Qt::UserRole).toString();
    // vb::Val reads the leading number and stops at the colon, so the key "1234:" gives 1234.
    return qint64(vb::Val(key));
}

void frmSimilar::setConfirmNeedsSelection(bool needs)
{
    m_needsSelection = needs;
    updateConfirm();
}

// Enabled when no selection is required, or when an entry is selected.
void frmSimilar::updateConfirm() { cmdConfirm->setEnabled(!m_needsSelection || !Lines->selectedItems().isEmpty()); }

QTreeWidgetItem* frmSimilar::AddEntry(const QString& key, const QString& date, const QString& details, double amount,
                                      const QString& account, const QString& invoice, int sortOrder)
{
    // The amount goes in twice: as currency text for Still Due, and as a zero-padded copy in the
    // hidden Amount column so that text order follows number order. 5 becomes "000000000005.00"
    // and 12.5 becomes "000000000012.50", which compare correctly as text; "5.00" and "12.50"
    // would not.
    auto* item = new QTreeWidgetItem({date, details, vb::FormatNumber(amount, QStringLiteral("Currency")),
                                      vb::FormatNumber(amount, QStringLiteral("000000000000.00")), account, invoice,
                                      QString::number(sortOrder)});
    // The key sits in column 0's user data, where SelectedItem reads it back.
    item->setData(0, Qt::UserRole, key);
    item->setTextAlignment(SimilarStillDueCol, Qt::AlignRight | Qt::AlignVCenter);
    Lines->addTopLevelItem(item);
    // Confirm's state is re-evaluated after every addition.
    updateConfirm();
    return item;
}

void frmSimilar::Lines_ColumnClick(int column)
{
    // A click on Still Due sorts by the hidden padded Amount column. A repeated click on the same
    // key column reverses the order, and any other column starts ascending: Date, Date,
    // Description gives ascending, descending, then ascending by description.
    const int key = column == SimilarStillDueCol ? SimilarAmountCol : column;
    if (key == m_sortColumn) m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else m_order = Qt::AscendingOrder;
    m_sortColumn = key;
    Lines->sortItems(key, m_order);
    // The indicator is hidden, since the sorted column may be a hidden one.
    Lines->header()->setSortIndicatorShown(false);
}

void frmSimilar::layoutColumns()
{
    // Before the first layout the viewport can report zero width, and then the widget's own width
    // is used. With a width of 520 the date gets 130, the description 260 and Still Due 106 (130
    // less 24, never under 40).
    const int width = Lines->viewport()->width() > 0 ? Lines->viewport()->width() : Lines->width();
    Lines->setColumnWidth(SimilarDateCol, width / 4);
    Lines->setColumnWidth(SimilarDescriptionCol, width / 2);
    Lines->setColumnWidth(SimilarStillDueCol, qMax(40, width / 4 - 24));
}

void frmSimilar::showEvent(QShowEvent* event)
{
    RecordDialog::showEvent(event);
    // Widths are recomputed now that the list has its real size, and Confirm's state is refreshed
    // for the entries added before showing.
    layoutColumns();
    updateConfirm();
    // Form_Activate: the focus to the list.
    Lines->setFocus();
}

void frmSimilar::resizeEvent(QResizeEvent* event)
{
    RecordDialog::resizeEvent(event);
    layoutColumns();
}

bool frmSimilar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Amount && event->type() == QEvent::FocusOut) {
        // An empty box becomes 0 before formatting, so leaving it blank shows the currency form of
        // zero.
        if (Amount->text().isEmpty()) Amount->setText(QStringLiteral("0"));
        Amount->setText(vb::FormatNumber(vb::ToNumber(Amount->text()), QStringLiteral("Currency")));
    }
    return RecordDialog::eventFilter(watched, event);
}

void frmSimilar::cmdConfirm_Click()
{
    // Cancelled is set before done, since Ask reads it as soon as exec returns.
    Cancelled = false;
    done(QDialog::Accepted);
}

void frmSimilar::cmdCancel_Click()
{
    Cancelled = true;
    // Cancel also empties the amount and date boxes.
    Amount->clear();
    PaymentDate->clear();
    done(QDialog::Rejected);
}
