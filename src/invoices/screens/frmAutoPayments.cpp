/*
 * Lists the scheduled payments and loan repayments due today for the user to tick, then posts the
 * ticked ones. ProcessDueScheduledPayments reads the due lines and fills a fresh dialog through
 * AddLine. It then blocks in Ask on a local event loop that hideEvent ends, and posts what Ticked
 * returns. Each row keeps its line's key in column 0, so tickedLines can find the full line in
 * m_lines. Hidden columns carry the padded amount, type and number used for sorting and posting.
 */
#include "invoices/screens/frmAutoPayments.h"

#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/CommandKeys.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Only the first three columns show. The constructor hides AmountCol and every column after it.
enum Col { DateCol, DescCol, PrettyAmountCol, AmountCol, TypeCol, NumberCol, ColumnCount };
}

frmAutoPayments::frmAutoPayments(QWidget* parent)
    : ConfirmPopup(parent, QStringLiteral("frmAutoPayments"), QStringLiteral("Scheduled payments"))
{
    HelpWindow::AddHelpKey(this, QStringLiteral("scheduled-payments.html"), QStringLiteral("due"));
    LabelResult = new QLabel(QStringLiteral("These following scheduled payments are now due. Please select the items you "
                                            "wish to pay now:"),
                             this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    LabelResult->setWordWrap(true);

    Lines = new QTreeWidget(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setColumnCount(ColumnCount);
    Lines->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Amount"),
                            QStringLiteral("Amount"), QStringLiteral("Account"), QStringLiteral("Invoice")});
    Lines->setRootIsDecorated(false);
    Lines->setAllColumnsShowFocus(true);
    Lines->header()->setSectionsClickable(true);
    Lines->header()->setStretchLastSection(false);
    Lines->headerItem()->setTextAlignment(PrettyAmountCol, Qt::AlignRight | Qt::AlignVCenter);
    Lines->headerItem()->setTextAlignment(AmountCol, Qt::AlignRight | Qt::AlignVCenter);
    for (int c = AmountCol; c < ColumnCount; ++c) Lines->setColumnHidden(c, true);
    Lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Lines->setMinimumHeight(160);
    connect(Lines->header(), &QHeaderView::sectionClicked, this, &frmAutoPayments::Lines_ColumnClick);

    Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    auto* strip = buttonStrip();
    strip->setContentsMargins(0, 0, 0, 0);
    Buttons->setLayout(strip);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(8);
    layout->addWidget(LabelResult);
    layout->addWidget(Lines, 1);
    layout->addWidget(Buttons);
    resize(520, 320);

    // The ticked lines are captured at the moment of confirmation. A popup left any other way
    // keeps the false and the empty list that Ask set.
    connect(this, &ConfirmPopup::Confirmed, this, [this](bool&) {
        m_confirmed = true;
        m_ticked = tickedLines();
    });

    // Form_Load
    ApplyFontSettings(this);
    Lines->clear();
    layoutColumns();
}

QTreeWidgetItem* frmAutoPayments::AddLine(const ScheduledPayments::DueLine& line)
{
    // The padded copy sorts as text in value order. 5 and 10 become "000000000005.00" and
    // "000000000010.00", whereas the currency texts compare "5" with "1" after the symbol and put
    // ten first.
    auto* item = new QTreeWidgetItem(
        {vb::FormatDate(vb::DateFromSql(line.Date), QStringLiteral("dd/mm/yyyy")), line.Desc,
         vb::FormatNumber(line.StillDue, QStringLiteral("Currency")), vb::FormatNumber(line.StillDue, QStringLiteral("000000000000.00")),
         line.Type, QString::number(line.LineNumber)});
    item->setData(0, Qt::UserRole, line.Key());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    item->setTextAlignment(PrettyAmountCol, Qt::AlignRight | Qt::AlignVCenter);
    Lines->addTopLevelItem(item);
    m_lines.insert(line.Key(), line);
    return item;
}

QList<ScheduledPayments::DueLine> frmAutoPayments::tickedLines() const
{
    QList<ScheduledPayments::DueLine> out;
    for (int i = 0; i < Lines->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Lines->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        // Rows are walked in their present order, so a sort the user chose carries into the order
        // posted. Type and LineNumber are read back from the hidden columns.
        ScheduledPayments::DueLine d = m_lines.value(item->data(0, Qt::UserRole).toString());
        d.Type = item->text(TypeCol);
        d.LineNumber = item->text(NumberCol).toLongLong();
        out << d;
    }
    return out;
}

bool frmAutoPayments::Ask()
{
    m_confirmed = false;
    m_ticked.clear();
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // hideEvent uses m_loop to end this wait, whatever hides the popup.
    m_loop = &loop;
    show();
    raise();
    activateWindow();
    // If showing did not leave the dialog visible, no hide would come to quit the loop, so exec is
    // skipped.
    if (isVisible()) loop.exec();
    m_loop = nullptr;
    return m_confirmed;
}

void frmAutoPayments::Lines_ColumnClick(int column)
{
    // A click on the shown amount sorts by the hidden padded amount. m_sortColumn starts at -1, so
    // the first click on any column sorts ascending, and only a repeat click on the same key
    // reverses.
    const int key = column == PrettyAmountCol ? AmountCol : column;
    if (key == m_sortColumn) m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else m_order = Qt::AscendingOrder;
    m_sortColumn = key;
    Lines->sortItems(key, m_order);
    Lines->header()->setSortIndicatorShown(false);
}

void frmAutoPayments::layoutColumns()
{
    // Under 101 pixels, as before showing, 480 is assumed. That gives 120 for the date, 240 for
    // the description and 96 for the amount, which never drops below 40.
    const int width = Lines->viewport()->width() > 100 ? Lines->viewport()->width() : 480;
    Lines->setColumnWidth(DateCol, width / 4);
    Lines->setColumnWidth(DescCol, width / 2);
    Lines->setColumnWidth(PrettyAmountCol, qMax(40, width / 4 - 24));
}

void frmAutoPayments::showEvent(QShowEvent* event)
{
    ConfirmPopup::showEvent(event);
    layoutColumns();
    // Form_Activate: the focus to the buttons, then to the list.
    Lines->setFocus();
}

void frmAutoPayments::hideEvent(QHideEvent* event)
{
    ConfirmPopup::hideEvent(event);
    // Outside Ask, m_loop is null and hiding ends nothing.
    if (m_loop) m_loop->quit();
}

void frmAutoPayments::resizeEvent(QResizeEvent* event)
{
    ConfirmPopup::resizeEvent(event);
    layoutColumns();
}

void frmAutoPayments::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    ConfirmPopup::keyPressEvent(event);
}

void frmAutoPayments::ProcessDueScheduledPayments()
{
    QSqlDatabase db = env().Connection();
    const QList<ScheduledPayments::DueLine> due = ScheduledPayments::DueLines(db, services().today());
    if (due.isEmpty()) return;
    QList<ScheduledPayments::DueLine> ticked;
    {
        // The dialog lives only in this block, so it is gone before any line is posted.
        frmAutoPayments dialog;
        for (const ScheduledPayments::DueLine& d : due) dialog.AddLine(d);
        if (!dialog.Ask()) return;
        ticked = dialog.Ticked();
    }
    // The lines PostDue hands back are named in one information box. An empty result shows
    // nothing.
    const QList<ScheduledPayments::DueLine> elsewhere = ScheduledPayments::PostDue(db, ticked, env().UserName(), services().now(),
                                                                                   services().commands.get(CommandKeys::PayLoanScheduleLine));
    if (!elsewhere.isEmpty())
        prompt().msgBox(nullptr, ScheduledPayments::PostedElsewhereText(elsewhere), int(MsgBox::OKOnly) | int(MsgBox::Information),
                        QStringLiteral("Scheduled payments"));
}
