/*
 * Shows and edits quotations one at a time on the shared document screen. Besides the bound header
 * there is a lines grid, a cost sheet over one line's costs, a categories panel, and a print panel
 * whose two message texts (top and bottom) take style tags and {TAG} placeholders. The messages
 * are not bound: ShowMessages reads them on each move, and SaveHeader writes them back with CR LF
 * line breaks. A line's profit margin follows its cost lines: GetQuoteLineCost, RefreshMargin and
 * StoredCostMargin rewrite the margin column and commit the line. Opening the cost sheet shrinks
 * the lines grid to the current line and disables it until the sheet closes, and moving to another
 * quotation closes the sheet.
 */
#include "documents/screens/frmQuotes.h"

#include "base/AppError.h"
#include "cashbook/ClientStore.h"
#include "invoices/screens/frmClients.h"
#include "cktButton.h"
#include "controls/ColumnDef.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DocumentBlocks.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "documents/QuoteCostRules.h"
#include "documents/QuoteLineRules.h"
#include "documents/QuoteStore.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"

#include <QKeySequence>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace QLR = QuoteLineRules;
namespace CR = QuoteCostRules;

// The columns of the quotation lines grid. The GST amount and the profit margin are locked and
// skipped by the focus, because the handlers derive them.
const QList<ColumnDef> kQuoteLineColumns = {
    {.Caption = "Category", .Field = "Category", .Style = ColumnStyle::DropDown, .Width = 0.16,
     .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Description", .Field = "Description", .Width = 0.27, .Align = ColumnAlign::General,
     .Updateable = true},
    {.Caption = "Qty", .Field = "Quantity", .Width = 0.05, .Align = ColumnAlign::Right, .Updateable = true},
    {.Caption = "Price", .Field = "Price", .Width = 0.12, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
    {.Caption = "GST Rate", .Field = "Tax", .Width = 0.06, .Format = "0%", .Align = ColumnAlign::Right,
     .SkipFocus = true, .Updateable = true},
    {.Caption = "GST Amount", .Field = "TaxAmount", .Width = 0.10, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true, .Updateable = true},
    {.Caption = "Total", .Field = "Total", .Width = 0.12, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
    {.Caption = "Profit Margin", .Field = "Margin", .Width = 0.12, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true, .Updateable = true},
};

// The cost sheet's columns. The supplier name column is not updateable; the zero-width last column
// holds the supplier code that the handlers fill from the name.
const QList<ColumnDef> kCostColumns = {
    {.Caption = "Supplier", .Field = "Name", .Style = ColumnStyle::DropDown, .Width = 0.16,
     .Align = ColumnAlign::Left, .Updateable = false},
    {.Caption = "Description", .Field = "Description", .Width = 0.27, .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Qty", .Field = "Quantity", .Width = 0.05, .Align = ColumnAlign::Right, .Updateable = true},
    {.Caption = "Cost", .Field = "Price", .Width = 0.12, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
    {.Caption = "GST", .Field = "Tax", .Width = 0.06, .Format = "0%", .Align = ColumnAlign::Right, .SkipFocus = true,
     .Updateable = true},
    {.Caption = "GST", .Field = "TaxAmount", .Width = 0.10, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true, .Updateable = true},
    {.Caption = "Total", .Field = "Total", .Width = 0.12, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
    {.Caption = "", .Field = "Supplier", .Width = 0, .Align = ColumnAlign::General, .SkipFocus = true,
     .Updateable = true},
};

// Only the three flags are edited; the category name is locked.
const QList<ColumnDef> kCategoryColumns = {
    {.Caption = "Category", .Field = "Category", .Width = 0.55, .Locked = true, .Align = ColumnAlign::Left,
     .Updateable = true},
    {.Caption = "Bold", .Field = "Bold", .Style = ColumnStyle::CheckBox, .Width = 0.15, .Align = ColumnAlign::General,
     .Updateable = true},
    {.Caption = "Underline", .Field = "Underline", .Style = ColumnStyle::CheckBox, .Width = 0.15,
     .Align = ColumnAlign::General, .Updateable = true},
    {.Caption = "Subtotal", .Field = "Subtotal", .Style = ColumnStyle::CheckBox, .Width = 0.15,
     .Align = ColumnAlign::General, .Updateable = true},
};

// Style tags and button captions are matched by index to cmdStyle: button 0 wraps a selection in
// <b> and </b>, and button 2 in <center> and </center>.
const char* const kStyleTags[4] = {"b", "i", "center", "u"};
const char* const kStyleCaptions[4] = {"B", "I", "Centre", "U"};
// Each menu caption inserts its tag in braces; the "Date" entry inserts {DATE}.
const struct {
    const char* caption;
    const char* tag;
} kTags[9] = {{"Date", "DATE"},
              {"Client name", "CLIENT_NAME"},
              {"Client address", "CLIENT_ADDRESS"},
              {"Client phone number", "CLIENT_PHONE"},
              {"Client fax number", "CLIENT_FAX"},
              {"Client email address", "CLIENT_EMAIL"},
              {"Contact name", "CONTACT_NAME"},
              {"Business name", "BUSINESS_NAME"},
              {"Operator name", "OPERATOR_NAME"}};



// Turns a null cell into 0 before the arithmetic.
double num(const QVariant& v) { return vb::Nz(v, 0).toDouble(); }

} // namespace

// The panels are built after the body because they are placed over TheLot, and loadForm runs once
// every control exists.
frmQuotes::frmQuotes(QWidget* parent)
    : DocumentScreen(QStringLiteral("frmQuotes"), QStringLiteral("Debtor Quotations"), QStringLiteral("quotations.html"), parent)
{
    buildBody();
    buildPanels();
    buildMenus();
    resize(860, 580);
    loadForm();
}

frmQuotes::~frmQuotes()
{
    // The client form goes with the screen; the shared picker stays for the other screens.
    if (Client) delete Client.data();
}

// Builds the header, the lines block with its extra Categories button, the hidden cost grid, the
// totals panel and its switches, and the command strip.
void frmQuotes::buildBody()
{
    QWidget* host = startBody(&NoQuotes, QStringLiteral("NoQuotes"), QStringLiteral("There are currently no existing quotations"),
                              QStringLiteral("Click the 'Add new' button at the bottom of the screen to create a new quotation and "
                                             "start editing it."));

    auto* header = new DocumentHeader(TheLot, QStringLiteral("Quote Number"), QStringLiteral("Quote Date"),
                                      [this] { cboClient_DropDown(); });
    takeHeader(header);
    cmdClientDetails = Kit::button(header, QStringLiteral("cmdClientDetails"), QStringLiteral("&Client details"));
    // The list is read once for the life of the screen; a refused name lets the focus go on, but
    // a quotation is not left with its client emptied.
    makeClientBox(QString::fromLatin1(QuoteStore::NewClient), {.keptOnRecord = true});
    header->arrange({}, {cmdClientDetails}, 6);

    const DocumentLines lines(TheLot, QStringLiteral("&Delete line"), {{"cmdCategories", "Cate&gories"}});
    takeLines(lines);
    wireLines();
    // The cost grid starts hidden; only OpenCostSheet shows it.
    dgCost = new DataFlexGrid(TheLot);
    dgCost->setObjectName(QStringLiteral("dgCost"));
    dgCost->setHeadLines(1);
    dgCost->hide();
    wireCost();

    // The totals panel, its boxes under the lines grid's Total and Profit Margin columns.
    TotalBox = new QWidget(TheLot);
    TotalBox->setObjectName(QStringLiteral("TotalBox"));
    totalPrice = Kit::box(TotalBox, QStringLiteral("totalPrice"));
    totalMargin = Kit::box(TotalBox, QStringLiteral("totalMargin"));
    totalPcMargin = Kit::box(TotalBox, QStringLiteral("totalPcMargin"));
    totalPrice->setAccessibleName(QStringLiteral("Total value"));
    totalMargin->setAccessibleName(QStringLiteral("Total margin"));
    // The totals are shown, never typed, and their fixed width keeps them in line under the grid's
    // columns.
    for (QLineEdit* b : {totalPrice, totalMargin, totalPcMargin}) {
        b->setReadOnly(true);
        b->setAlignment(Qt::AlignRight);
        b->setFixedWidth(110);
    }
    auto* totals = new QGridLayout(TotalBox);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->setColumnStretch(0, 1);
    totals->addWidget(Kit::label(TotalBox, QStringLiteral("Total value and margin")), 0, 0, Qt::AlignRight);
    totals->addWidget(totalPrice, 0, 1);
    totals->addWidget(totalMargin, 0, 2);
    totals->addWidget(Kit::label(TotalBox, QStringLiteral("Percent profit margin")), 1, 0, 1, 2, Qt::AlignRight);
    totals->addWidget(totalPcMargin, 1, 2);
    // The totals panel stays hidden until toggleTotal is checked.
    TotalBox->hide();

    TotalButtons = new QWidget(TheLot);
    TotalButtons->setObjectName(QStringLiteral("TotalButtons"));
    toggleTotal = Kit::toggle(TotalButtons, QStringLiteral("toggleTotal"), QStringLiteral("Show &Total"));
    toggleCost = Kit::toggle(TotalButtons, QStringLiteral("toggleCost"), QStringLiteral("Cost S&heet"));
    auto* tb = new QHBoxLayout(TotalButtons);
    tb->setContentsMargins(0, 0, 0, 0);
    tb->setSpacing(6);
    tb->addWidget(toggleTotal);
    tb->addWidget(toggleCost);
    connect(toggleTotal, &QPushButton::clicked, this, [this] { guarded([this] { toggleTotal_Click(); }); });
    connect(toggleCost, &QPushButton::clicked, this, [this] { guarded([this] { toggleCost_Click(); }); });

    // The line buttons follow the totals' switches on Tab, after the grids.
    cmdCategories = lines.button("cmdCategories");
    cmdAddLine->setToolTip(QStringLiteral("Add a new entry to this quotation"));
    cmdDeleteLine->setToolTip(QStringLiteral("Remove selected entries from this quotation"));
    // The tab order runs from the cost switch to Categories, then Add line, then Delete line.
    QWidget::setTabOrder(toggleCost, cmdCategories);
    QWidget::setTabOrder(cmdCategories, cmdAddLine);
    QWidget::setTabOrder(cmdAddLine, cmdDeleteLine);
    connect(cmdCategories, &QPushButton::clicked, this, [this] { guarded([this] { cmdCategories_Click(); }); });

    // The cost grid takes the stretch below the lines, and the totals panel keeps its own height.
    layOut(host, header, TotalButtons, 6, {{dgCost, 1}, {TotalBox, 0}});

    buildStrip(QStringLiteral(" &Print"), false);
    cmdAddNew->setToolTip(QStringLiteral("Create a new quotation"));
    adoSource->setCaption(QStringLiteral(" reading data ... please wait"));

    followBoxes();
    // Every text change of the hidden code box goes through txtClient_Change.
    connect(txtClient, &QLineEdit::textChanged, this, [this] { txtClient_Change(); });
    connect(cmdClientDetails, &QPushButton::clicked, this, [this] { guarded([this] { cmdClientDetails_Click(); }); });
}

// Builds the two panels that float over TheLot: categories, and print templates.
void frmQuotes::buildPanels()
{
    // The categories panel.
    CategoryBox = Kit::panel(TheLot, QStringLiteral("CategoryBox"));
    // The category grid gets a recordset only when cmdCategories_Click opens the panel.
    dgCategories = new DataFlexGrid(CategoryBox);
    dgCategories->setObjectName(QStringLiteral("dgCategories"));
    cmdCategoryOK = Kit::button(CategoryBox, QStringLiteral("cmdCategoryOK"), QStringLiteral("&OK"));
    auto* cat = new QVBoxLayout(CategoryBox);
    cat->setContentsMargins(12, 10, 12, 10);
    cat->addWidget(Kit::label(CategoryBox, QStringLiteral("Edit categories:")));
    cat->addWidget(dgCategories, 1);
    cat->addWidget(cmdCategoryOK, 0, Qt::AlignRight);
    CategoryBox->resize(480, 260);
    connect(cmdCategoryOK, &QPushButton::clicked, this, [this] { guarded([this] { cmdCategoryOK_Click(); }); });

    // The print panel: the two texts, their toolbar and the template buttons.
    PrintBox = Kit::panel(TheLot, QStringLiteral("PrintBox"));
    ToolbarBox = new QWidget(PrintBox);
    ToolbarBox->setObjectName(QStringLiteral("ToolbarBox"));
    auto* tools = new QHBoxLayout(ToolbarBox);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(4);
    // Each style button gets a NoFocus policy, so clicking it leaves the focus, and the selection,
    // in the message box it edits.
    for (int i = 0; i < 4; ++i) {
        cmdStyle[i] = Kit::button(ToolbarBox, QStringLiteral("cmdStyle_%1").arg(i), QString::fromLatin1(kStyleCaptions[i]));
        SetControlTag(cmdStyle[i], QString::fromLatin1(kStyleTags[i]));
        cmdStyle[i]->setFocusPolicy(Qt::NoFocus);
        QFont f = cmdStyle[i]->font();
        f.setBold(i == 0);
        f.setItalic(i == 1);
        f.setUnderline(i == 3);
        cmdStyle[i]->setFont(f);
        cmdStyle[i]->setMinimumWidth(i == 2 ? 56 : 30);
        tools->addWidget(cmdStyle[i]);
        connect(cmdStyle[i], &QPushButton::clicked, this, [this, i] { cmdStyle_Click(i); });
    }
    const char* const styleNames[4] = {"Bold", "Italic", "Centre", "Underline"};
    for (int i = 0; i < 4; ++i) cmdStyle[i]->setAccessibleName(QString::fromLatin1(styleNames[i]));
    // Its letter is the default template's key: it is reached as text editors reach underlining.
    Kit::reachByShortcut(cmdStyle[3], QStringLiteral("Underline"), QKeySequence(Qt::CTRL | Qt::Key_U));
    // The strip's and the print box's buttons hold every letter of "Centre": Ctrl+E, as in text editors.
    Kit::reachByShortcut(cmdStyle[2], QStringLiteral("Centre"), QKeySequence(Qt::CTRL | Qt::Key_E));
    cmdTag = Kit::button(ToolbarBox, QStringLiteral("cmdTag"), QStringLiteral(" Insert tag"));
    cmdTag->setFocusPolicy(Qt::NoFocus);
    // Every letter of its text is taken by the window's other buttons and captions.
    Kit::reachByShortcut(cmdTag, QStringLiteral("Insert tag"), QKeySequence(Qt::CTRL | Qt::Key_T));
    tools->addWidget(cmdTag);
    tools->addStretch();
    // Each action carries its placeholder in the "Tag" property, alongside the index that
    // mnuTag_Click uses.
    mnuTagPopup = newMenu("mnuTagPopup", "Tags");
    for (int i = 0; i < 9; ++i) {
        QAction* a = mnuTagPopup->addAction(QString::fromLatin1(kTags[i].caption));
        a->setObjectName(QStringLiteral("mnuTag_%1").arg(i));
        a->setProperty("Tag", QString::fromLatin1(kTags[i].tag));
        connect(a, &QAction::triggered, this, [this, i] { mnuTag_Click(i); });
    }
    // The tag menu opens just to the right of the button, 4 pixels clear of it.
    connect(cmdTag, &QPushButton::clicked, this, [this] {
        mnuTagPopup->popup(cmdTag->mapToGlobal(QPoint(cmdTag->width() + 4, 0)));
    });
    for (int i = 0; i < 2; ++i) {
        txtMessage[i] = new QPlainTextEdit(PrintBox);
        txtMessage[i]->setObjectName(QStringLiteral("txtMessage_%1").arg(i));
        // The filter records which message box had the focus last; targetBox reads that record.
        txtMessage[i]->installEventFilter(this);
    }
    cmdUseDefault = Kit::button(PrintBox, QStringLiteral("cmdUseDefault"), QStringLiteral("&Use default template"));
    cmdEditDefault = Kit::button(PrintBox, QStringLiteral("cmdEditDefault"), QStringLiteral("&Edit template"));
    cmdSaveDefault = Kit::button(PrintBox, QStringLiteral("cmdSaveDefault"), QStringLiteral("&Save"));
    cmdCancelDefault = Kit::button(PrintBox, QStringLiteral("cmdCancelDefault"), QStringLiteral("Cance&l"));
    // The strip's Print keeps P.
    cmdPrintClose = Kit::button(PrintBox, QStringLiteral("cmdPrintClose"), QStringLiteral("P&rint"));
    auto* pb = new QVBoxLayout(PrintBox);
    pb->setContentsMargins(12, 10, 12, 10);
    pb->setSpacing(6);
    pb->addWidget(ToolbarBox);
    pb->addWidget(Kit::label(PrintBox, QStringLiteral("Top part:")));
    pb->addWidget(txtMessage[0], 1);
    pb->addWidget(Kit::label(PrintBox, QStringLiteral("Bottom part:")));
    pb->addWidget(txtMessage[1], 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(cmdUseDefault);
    row->addWidget(cmdEditDefault);
    row->addStretch();
    row->addWidget(cmdPrintClose);
    row->addWidget(cmdSaveDefault);
    row->addWidget(cmdCancelDefault);
    pb->addLayout(row);
    PrintBox->resize(560, 380);
    connect(cmdUseDefault, &QPushButton::clicked, this, [this] { guarded([this] { cmdUseDefault_Click(); }); });
    // Save and Cancel close the panel; the texts reach the record through SaveHeader when the
    // quotation is saved.
    connect(cmdSaveDefault, &QPushButton::clicked, PrintBox, &QWidget::hide);
    connect(cmdCancelDefault, &QPushButton::clicked, PrintBox, &QWidget::hide);
    connect(cmdPrintClose, &QPushButton::clicked, this, [this] { guarded([this] { cmdPrintClose_Click(); }); });
}

void frmQuotes::buildMenus()
{
    mnuActions = newMenu("mnuActions", "Actions");
    entry(mnuActions, "mnuActionNew", "Create new quotation", [this] { mnuActionNew_Click(); });
    entry(mnuActions, "mnuActionRemove", "Remove current quotation", [this] { mnuActionRemove_Click(); });
    entry(mnuActions, "mnuActionCancel", "Cancel changes made to the current quotation", [this] { mnuActionCancel_Click(); });
    mnuActions->addSeparator()->setObjectName(QStringLiteral("mnuSep"));
    entry(mnuActions, "mnuEditTemplates", "Edit quotation templates", [this] { mnuEditTemplates_Click(); });
}

// Both conditions are needed: the switch may be checked while the grid is hidden during a failed
// open.
bool frmQuotes::costOpen() const { return toggleCost->isChecked() && dgCost->isVisible(); }

// ---- The ledger letter and the quotation shown ---------------------------------------------------

void frmQuotes::changeLedger(InvoiceLedger::Ledger ledger)
{
    const QString list = QuoteStore::ListSql(ledger); // the creditors' ledger is refused before anything changes
    // Unlike the purchase order screen, the shown quotation is not saved before the ledger
    // changes.
    m_ledger = ledger;
    openLedger(QStringLiteral("Debtor Quotations"), list);
}

void frmQuotes::adoSource_MoveComplete()
{
    const int count = adoSource->RecordCount();
    showPlace(NoQuotes, count > 0 ? QStringLiteral(" quotation %1 of %2").arg(adoSource->Position()).arg(count)
                                  : QStringLiteral(" no quotations"));
    // Categories belong to a quotation, so the button is enabled only on a row.
    cmdCategories->setEnabled(onRow());
    // The unbound messages are reread on each move, before the lines load.
    ShowMessages();
    showStoredClient();
    // Skips the reload while LoadLines is off or nothing is shown.
    if (!LoadLines || !onRow()) return;
    if (toggleCost->isChecked()) {
        // Another quotation: its lines are shown whole again.
        toggleCost->setChecked(false);
        dgCost->hide();
        dgLines->setEnabled(true);
        dgLines->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    LoadQuoteLines();
}

void frmQuotes::LoadQuoteLines()
{
    // The lines query depends on the ledger, and the grid gets the line column set.
    openLines(QuoteStore::LinesSql(ledger()), kQuoteLineColumns);
}

namespace {
// Field names matched by index to txtMessage: 0 is the top text and 1 the bottom.
const char* const kMessageFields[2] = {"PreMessage", "PostMessage"};
// A message's text as the quotation stores it: its line breaks CR LF.
QString storedForm(QString text)
{
    // The text is normalised to LF first, so existing CR LF pairs are not doubled: "a\r\nb\nc"
    // becomes "a\r\nb\r\nc".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
} // namespace

// With changedOnly set, a box is replaced only when its stored form differs from the field, so a
// box that already matches keeps its cursor. A null field, or no row, shows empty.
void frmQuotes::ShowMessages(bool changedOnly)
{
    for (int i = 0; i < 2; ++i) {
        const QVariant v = onRow() ? rs()->Value(QString::fromLatin1(kMessageFields[i])) : QVariant();
        const QString stored = vb::IsNull(v) ? QString() : v.toString();
        if (!changedOnly || storedForm(txtMessage[i]->toPlainText()) != stored) txtMessage[i]->setPlainText(stored);
    }
}

// Writes the two messages into the shown row, then the bound fields, then stores the row; false
// means the save was refused or failed.
bool frmQuotes::SaveHeader()
{
    if (!onRow()) return true;
    Recordset& r = *rs();
    try {
        for (int i = 0; i < 2; ++i) {
            const QString typed = storedForm(txtMessage[i]->toPlainText());
            const QVariant stored = r.Value(QString::fromLatin1(kMessageFields[i]));
            // A message is written only when it changed, and an empty one is stored as null.
            if ((vb::IsNull(stored) ? QString() : stored.toString()) != typed)
                r.setValue(QString::fromLatin1(kMessageFields[i]), typed.isEmpty() ? QVariant() : QVariant(typed));
        }
        // A refusal by the bound fields stops the save before the row is stored.
        if (!adoSource->SaveBoundFields()) return false;
        adoSource->UpdateRow();
        // The row was read again with the save: a message another user stored since shows, so no
        // later save writes the box's older text over it.
        ShowMessages(true);
        return true;
    } catch (const AppError& e) {
        // The cancel is attempted quietly; its own failure must not hide the original error, which
        // is shown next.
        try {
            r.CancelUpdate();
        } catch (const AppError&) {
        }
        prompt().msgBox(this, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical), m_title);
        return false;
    }
}

// Counts as committed when the cost grid has no recordset or is hidden; otherwise the grid's own
// Commit decides.
bool frmQuotes::CommitOtherGrids() { return !dgCost->Recordset() || !dgCost->isVisible() || dgCost->Commit(); }

void frmQuotes::ReadOtherGridsAgain()
{
    // The cost sheet names its suppliers by code: its rows as stored now (a row being typed saved
    // first), the sheet standing where it stood, so that a row changed next is not taken for
    // another user's.
    if (m_cost && dgCost->isVisible()) dgCost->ReadAgain();
}

// Recomputes the current line's margin from the costs stored for it, reading quantity, price and
// rate from the grid. A new row, a line number of 0, or no current row leaves the margin alone.
void frmQuotes::GetQuoteLineCost()
{
    if (!m_lines || m_lines->isBOF() || m_lines->isEOF() || dgLines->core().isNewRow()) return;
    const qint64 line = vb::Nz(m_lines->Value(QStringLiteral("LineNumber")), 0).toLongLong();
    if (line == 0) return;
    const double cost = QuoteStore::LineCost(env().Connection(), ledger(), line);
    dgLines->setColumnValue(QLR::MarginCol, QLR::Margin(num(dgLines->ColumnValue(QLR::QtyCol)), num(dgLines->ColumnValue(QLR::PriceCol)),
                                                      num(dgLines->ColumnValue(QLR::RateCol)), cost));
}

// ---- Commands ------------------------------------------------------------------------------------

void frmQuotes::cmdAddNew_Click() { mnuActionNew_Click(); }

void frmQuotes::mnuActionNew_Click()
{
    // A ledger must be set and the shown quotation saved before a new one is added.
    if (!m_ledger || !SaveQuote(false)) return;
    const qint64 number = QuoteStore::AddQuote(env().Connection(), ledger(), services().today());
    refreshQuietly();
    // If the new number is not found after the refresh, the last quotation is shown instead.
    if (!adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) adoSource->MoveLast();
    cboClient->setFocus();
    // The first quotation shows the quotation's page in place of the empty one: the page is laid out
    // before the list drops down, so that the list opens at the box where it will stand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    cboClient->showPopup();
}

void frmQuotes::mnuActionRemove_Click()
{
    // Removing needs a shown quotation and a successful save; any outcome other than Deleted keeps
    // the screen where it is.
    if (!onRow() || !SaveQuote(true)) return;
    if (QuoteStore::DeleteQuote(env().Connection(), ledger(), CurrentNumber(), m_title) != QuoteStore::DeleteOutcome::Deleted)
        return;
    showAfterRemoval();
}

void frmQuotes::mnuActionCancel_Click() { CancelChanges(); }

void frmQuotes::mnuEditTemplates_Click()
{
    if (!onRow()) return;
    // Two empty messages are filled from the default template before the panel shows.
    if (txtMessage[0]->toPlainText().isEmpty() && txtMessage[1]->toPlainText().isEmpty()) cmdUseDefault_Click();
    // Centres the panel in TheLot: with a content width of 800 and a panel width of 560, x is 120.
    PrintBox->move((TheLot->contentsRect().width() - PrintBox->width()) / 2,
                   (TheLot->contentsRect().height() - PrintBox->height()) / 2);
    PrintBox->show();
    PrintBox->raise();
}

void frmQuotes::cmdActions_Click()
{
    // The menu opens above the button and to its left, 4 pixels clear; on a maximized window it
    // drops below the button instead.
    const QPoint at = cmdActions->mapToGlobal(QPoint(0, 0));
    const QSize size = mnuActions->sizeHint();
    QPoint pos(at.x() - size.width() - 4, at.y() - size.height() - 1);
    if (isMaximized()) pos.setY(at.y() + cmdActions->height());
    mnuActions->popup(pos);
}

void frmQuotes::cmdPrint_Click()
{
    // Saves first, fills empty messages from the default template, and then prints as the print
    // panel's own button does.
    if (!onRow() || !SaveQuote(false)) return;
    if (txtMessage[0]->toPlainText().isEmpty() && txtMessage[1]->toPlainText().isEmpty()) cmdUseDefault_Click();
    cmdPrintClose_Click();
}

void frmQuotes::cmdPrintClose_Click()
{
    // The panel is hidden even when there is no row to print.
    PrintBox->hide();
    if (!onRow()) return;
    QuoteStore::PrintQuote(rs()->Connection(), ledger(), txtNumber->text(), txtMessage[0]->toPlainText(),
                           txtMessage[1]->toPlainText());
}

void frmQuotes::cmdUseDefault_Click()
{
    // The default texts are built from the client code, the date as typed, the user's name and
    // today's date.
    const QuoteStore::Texts t =
        QuoteStore::DefaultTexts(env().Connection(), txtClient->text(), txtDate->text(), env().UserName(), services().today());
    txtMessage[0]->setPlainText(t.Pre);
    txtMessage[1]->setPlainText(t.Post);
}

QPlainTextEdit* frmQuotes::targetBox()
{
    // Before either box had the focus, the top one.
    const int index = ControlTag(ToolbarBox) == QLatin1String("1") ? 1 : 0;
    return txtMessage[index];
}

// Wraps the target box's selection in the button's tag: selecting Total and pressing B gives
// <b>Total</b>, and with no selection an empty pair is inserted at the cursor.
void frmQuotes::cmdStyle_Click(int Index)
{
    QPlainTextEdit* box = targetBox();
    box->setFocus();
    const QString element = ControlTag(cmdStyle[Index]);
    QTextCursor c = box->textCursor();
    const QString selected = c.selectedText();
    c.insertText(QLatin1Char('<') + element + QLatin1Char('>') + selected + QStringLiteral("</") + element + QLatin1Char('>'));
    box->setTextCursor(c);
}

void frmQuotes::mnuTag_Click(int Index)
{
    QPlainTextEdit* box = targetBox();
    box->setFocus();
    // insertText on the cursor replaces any selection with the placeholder, so the Client name
    // entry writes {CLIENT_NAME}.
    box->textCursor().insertText(QLatin1Char('{') + QString::fromLatin1(kTags[Index].tag) + QLatin1Char('}'));
}

void frmQuotes::cmdCategories_Click()
{
    if (!onRow()) return;
    // The categories are read for the current quotation with a keyset cursor, so the grid can
    // write to them.
    auto cats = std::make_unique<Recordset>();
    cats->Open(env().Connection(), QuoteStore::CategoriesSql(ledger()), {CurrentNumber()}, CursorType::Keyset);
    dgCategories->setRecordset(cats.get());
    dgCategories->setColumnSet(kCategoryColumns);
    dgCategories->Populate();
    // The grid is pointed at the new recordset before m_categories takes it over; the assignment
    // then frees the previous one, which the grid no longer uses.
    m_categories = std::move(cats);
    CategoryBox->move((TheLot->contentsRect().width() - CategoryBox->width()) / 2,
                      (TheLot->contentsRect().height() - CategoryBox->height()) / 2);
    CategoryBox->show();
    CategoryBox->raise();
}

void frmQuotes::cmdCategoryOK_Click()
{
    // A commit the grid refuses keeps the panel open on the rows still being edited.
    if (dgCategories->Recordset() && !dgCategories->Commit()) return;
    CategoryBox->hide();
}

void frmQuotes::cmdAddLine_Click()
{
    if (!onRow() || !m_lines) return;
    // With the cost sheet open, the new row goes to the sheet; the row being typed is committed
    // first in either grid.
    if (costOpen()) {
        if (!dgCost->Commit()) return;
        dgCost->SetFocus();
        dgCost->AddNew();
        return;
    }
    if (!dgLines->Commit()) return;
    dgLines->SetFocus();
    dgLines->AddNew();
}

void frmQuotes::cmdDeleteLine_Click()
{
    if (!onRow() || !m_lines) return;
    DataFlexGrid* grid = costOpen() ? dgCost : dgLines;
    // A line goes with its cost lines, in one write.
    try {
        Transaction tx(env().Connection());
        grid->Delete();
        tx.commit();
    } catch (...) {
        m_deletedLine = 0;
        if (grid == dgLines) LoadQuoteLines();
        throw;
    }
}

// ---- The totals and the cost sheet ---------------------------------------------------------------

void frmQuotes::toggleTotal_Click()
{
    // The totals are read from storage each time; with no row the boxes keep their last text.
    if (onRow()) {
        const QuoteStore::Totals t = QuoteStore::QuoteTotals(env().Connection(), ledger(), CurrentNumber());
        totalPrice->setText(t.PriceText());
        totalMargin->setText(t.MarginText());
        totalPcMargin->setText(t.PcMarginText());
    }
    TotalBox->setVisible(toggleTotal->isChecked());
}

void frmQuotes::toggleCost_Click()
{
    // Unchecking closes the sheet, but a cost row that cannot be committed keeps the switch
    // checked and the sheet open.
    if (!toggleCost->isChecked()) {
        if (!CloseCostSheet()) toggleCost->setChecked(true);
        return;
    }
    // A failed or refused open puts the switch back off; a thrown error also restores the lines
    // grid before it rethrows.
    bool opened = false;
    try {
        opened = OpenCostSheet();
    } catch (...) {
        // The lines stay as they were; the failure is shown by the caller.
        toggleCost->setChecked(false);
        dgLines->setMaximumHeight(QWIDGETSIZE_MAX);
        dgLines->setEnabled(true);
        dgCost->hide();
        throw;
    }
    if (!opened) toggleCost->setChecked(false);
}

// Opens the cost lines of the current quotation line. Every check that returns false comes before
// the lines grid is narrowed, so there is nothing to undo on those paths.
bool frmQuotes::OpenCostSheet()
{
    if (!onRow() || !m_lines) return false;
    // The stored-cost margin is set before the commit, so the line is written with it.
    GetQuoteLineCost();
    if (!dgLines->Commit()) return false;
    if (m_lines->isBOF() || m_lines->isEOF()) return false;
    QuoteStore::Line line;
    line.LineNumber = vb::Nz(m_lines->Value(QStringLiteral("LineNumber")), 0).toLongLong();
    if (line.LineNumber == 0) return false;
    line.QuoteNumber = CurrentNumber();
    line.Description = m_lines->Value(QStringLiteral("Description"));
    line.Quantity = m_lines->Value(QStringLiteral("Quantity"));
    line.Tax = m_lines->Value(QStringLiteral("Tax"));

    // The lines grid shows the current line alone while the sheet is open.
    const int row = dgLines->Row();
    m_linesMaxHeight = dgLines->height();
    // Leaves room for the header and exactly one row, plus 4 pixels; the current row is scrolled
    // to the top and selected so it is the one shown.
    dgLines->setMaximumHeight(DataFlexGrid::HeaderHeight(dgLines->RowHeight(), dgLines->HeadLines()) + dgLines->RowHeight() + 4);
    dgLines->ScrollRowToTop();
    dgLines->SelRowsAdd(row);
    dgLines->setEnabled(false);

    // Runs before the cost lines are read, so whatever it writes appears in the sheet.
    QuoteStore::EnsureFirstCostLine(env().Connection(), ledger(), line);
    auto cost = std::make_unique<Recordset>();
    cost->Open(env().Connection(), QuoteStore::CostLinesSql(ledger()), {line.LineNumber}, CursorType::Keyset);
    dgCost->setRecordset(cost.get());
    dgCost->setColumnSet(kCostColumns);
    dgCost->Populate();
    // m_cost owns the recordset the sheet now points at, and keeps it alive for as long as the
    // sheet shows it.
    m_cost = std::move(cost);
    dgCost->setEnabled(true);
    dgCost->show();
    dgCost->raise();
    dgCost->SetFocus();
    return true;
}

bool frmQuotes::CloseCostSheet()
{
    // A cost row the grid cannot commit keeps the sheet open and the lines grid narrowed.
    if (dgCost->Recordset() && !dgCost->Commit()) return false;
    dgLines->setMaximumHeight(QWIDGETSIZE_MAX);
    dgLines->setEnabled(true);
    dgCost->hide();
    dgLines->SetFocus();
    return true;
}

// ---- The lines grid ------------------------------------------------------------------------------

void frmQuotes::wireLines()
{
    DataFlexGridEvents& e = dgLines->events();
    e.AfterInsert = [this] { dgLines_AfterInsert(); };
    e.BeforeColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant& newValue, int& Response) {
        dgLines_BeforeColUpdate(ColIndex, OldValue, newValue, Response);
    };
    e.AfterColUpdate = [this](int& ColIndex, QVariant&, QVariant&) { guarded([&] { dgLines_AfterColUpdate(ColIndex); }); };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgLines_BeforeUpdate(Row, Response); };
    e.AfterUpdate = [this](Recordset& Row) { dgLines_AfterUpdate(Row); };
    e.DropDown = [this](Recordset&, int& ColIndex) { guarded([&] { dgLines_DropDown(ColIndex); }); };
    // Remembers the stored line number before the grid deletes the row, since AfterDelete can no
    // longer read it; a new row or no current row gives 0.
    e.BeforeDelete = [this](bool&) {
        m_deletedLine = (m_lines && !dgLines->core().isNewRow() && !m_lines->isBOF() && !m_lines->isEOF())
                            ? vb::Nz(m_lines->Value(QStringLiteral("LineNumber")), 0).toLongLong()
                            : 0;
    };
    // The cost lines go only for a stored line, and the remembered number is always cleared so it
    // is never reused.
    e.AfterDelete = [this] {
        if (m_deletedLine != 0) QuoteStore::DeleteCostLinesOf(env().Connection(), ledger(), m_deletedLine);
        m_deletedLine = 0;
    };
}

void frmQuotes::dgLines_AfterInsert()
{
    // A new line starts with an empty category, a quantity of 1, a price of 0 and the SalesTaxRate
    // setting; the derived figures start at 0.
    dgLines->setColumnValue(QLR::CategoryCol, QString());
    dgLines->setColumnValue(QLR::QtyCol, 1);
    dgLines->setColumnValue(QLR::PriceCol, 0);
    dgLines->setColumnValue(QLR::RateCol, env().GetSetting(QStringLiteral("SalesTaxRate")));
    for (int c : {int(QLR::TaxAmountCol), int(QLR::TotalCol), int(QLR::MarginCol)}) dgLines->setColumnValue(c, 0);
}

void frmQuotes::dgLines_BeforeColUpdate(int ColIndex, QVariant& OldValue, QVariant& newValue, int&)
{
    if (ColIndex == QLR::TotalCol) refuseImpossibleTotal(dgLines, QLR::QtyCol, QLR::RateCol, OldValue, newValue);
}

void frmQuotes::dgLines_AfterColUpdate(int ColIndex)
{
    const auto cell = [this](int c) { return num(dgLines->ColumnValue(c)); };
    const QLR::Figures line{cell(QLR::QtyCol), cell(QLR::PriceCol), cell(QLR::RateCol),
                           cell(QLR::TaxAmountCol), cell(QLR::TotalCol), cell(QLR::MarginCol)};
    std::optional<double> cost;
    // Costs exist only for a stored line, so a new row gets no cost and its margin comes from the
    // rules alone.
    const qint64 number = (m_lines && !dgLines->core().isNewRow() && !m_lines->isBOF() && !m_lines->isEOF())
                              ? vb::Nz(m_lines->Value(QStringLiteral("LineNumber")), 0).toLongLong()
                              : 0;
    // A typed total skips the cost lookup.
    if (number != 0 && ColIndex != QLR::TotalCol) cost = QuoteStore::LineCost(env().Connection(), ledger(), number);
    // A typed total moves the price from what the row holds before the change.
    const std::optional<QLR::Figures> f = QLR::Recalculate(ColIndex, line, line.Price, cost);
    if (!f) return;
    if (ColIndex == QLR::TotalCol) dgLines->setColumnValue(QLR::PriceCol, f->Price);
    else dgLines->setColumnValue(QLR::TotalCol, f->Total);
    dgLines->setColumnValue(QLR::TaxAmountCol, f->TaxAmount);
    // The margin is written only when the recalculation changed it.
    if (f->Margin != line.Margin) dgLines->setColumnValue(QLR::MarginCol, f->Margin);
}

void frmQuotes::dgLines_BeforeUpdate(Recordset& Row, int& Response)
{
    QString message;
    // An error while checking the row sets Response to 1 without asking the user.
    if (!guarded([&] { message = QLR::BeforeUpdate(ledger(), Row, CurrentNumber()); })) {
        Response = 1;
        return;
    }
    if (!message.isEmpty()) Response = GridHelper::AskRetryValidation(message);
}

void frmQuotes::dgLines_AfterUpdate(Recordset& Row)
{
    // Once a line is stored, its category, empty when null, is registered with the quotation.
    const QString category = vb::Nz(Row.Value(QStringLiteral("Category")), QString()).toString();
    guarded([&] { QuoteStore::RegisterCategory(env().Connection(), ledger(), CurrentNumber(), category); });
}

void frmQuotes::dgLines_DropDown(int ColIndex)
{
    frmPicker* picker = connectPicker();
    picker->setAction(0);
    // Only the category column has a picker, opened with action 11 and fed the category list
    // query.
    if (ColIndex != QLR::CategoryCol) return;
    picker->setTag(QStringLiteral("grid"));
    picker->setExtraData(QuoteStore::CategoryListSql(ledger()));
    picker->setAction(11);
    picker->setValue(dgLines->Value());
    showPicker(picker, dgLines);
}

// ---- The cost grid -------------------------------------------------------------------------------

void frmQuotes::wireCost()
{
    // Wires the cost sheet so that each stored cost row keeps its line's margin current.
    DataFlexGridEvents& e = dgCost->events();
    e.AfterInsert = [this] { dgCost_AfterInsert(); };
    e.BeforeColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant& newValue, int& Response) {
        dgCost_BeforeColUpdate(ColIndex, OldValue, newValue, Response);
    };
    e.AfterColUpdate = [this](int& ColIndex, QVariant&, QVariant&) { guarded([&] { dgCost_AfterColUpdate(ColIndex); }); };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgCost_BeforeUpdate(Row, Response); };
    // A supplier taken for a name typed or chosen is written only while a client has its code; a row
    // refused for it looks the name up again. A row another user changed or deleted since it was
    // read is not written and shows what is stored: so does its line's margin, which followed the
    // row as it was typed.
    e.StoreRow = [this](Recordset& Row, const std::function<void()>& Store) {
        try {
            Transaction tx(Row.Connection());
            ClientStore::CheckStillNamed(Row, QStringLiteral("Supplier"));
            Store();
            tx.commit();
        } catch (const DbError& e) {
            // In both cases the error is rethrown, so the grid still treats the store as failed.
            if (Recordset::RefusedForAnotherUser(e.number())) guarded([this] { StoredCostMargin(); });
            else guarded([&] { lookUpGoneSupplier(Row); });
            throw;
        }
    };
    // A stored row's total feeds the margin as it now stands.
    e.AfterUpdate = [this](Recordset& Row) { guarded([&] { RefreshMargin(num(Row.Value(QStringLiteral("Total")))); }); };
    e.DblClick = [this] { guarded([this] { dgCost_DblClick(); }); };
    e.DropDown = [this](Recordset&, int& ColIndex) { guarded([&] { dgCost_DropDown(ColIndex); }); };
    // A removed cost line no longer counts in its line's margin.
    e.AfterDelete = [this] { guarded([this] { StoredCostMargin(); }); };
}

void frmQuotes::dgCost_AfterInsert()
{
    // A new cost row starts with a quantity of 1, a cost of 0, the SalesTaxRate setting, and 0 for
    // the derived figures.
    dgCost->setColumnValue(CR::QtyCol, 1);
    dgCost->setColumnValue(CR::CostCol, 0);
    dgCost->setColumnValue(CR::RateCol, env().GetSetting(QStringLiteral("SalesTaxRate")));
    dgCost->setColumnValue(CR::TaxAmountCol, 0);
    dgCost->setColumnValue(CR::TotalCol, 0);
}

void frmQuotes::dgCost_BeforeColUpdate(int ColIndex, QVariant& OldValue, QVariant& newValue, int& Response)
{
    if (ColIndex == CR::TotalCol) {
        refuseImpossibleTotal(dgCost, CR::QtyCol, CR::RateCol, OldValue, newValue);
        return;
    }
    // While a client form opened from the sheet is up, names pass through unchecked.
    if (ColIndex != CR::SupplierNameCol || m_costFormOpen) return;
    const QString name = vb::Nz(newValue, QString()).toString();
    // An empty name sets no code.
    if (name.isEmpty()) return;
    QString code;
    if (!guarded([&] { code = ClientStore::FirstNamed(env().Connection(), name); })) {
        Response = 1;
        return;
    }
    // The first client with that name supplies the code written to the hidden supplier column.
    if (!code.isEmpty()) {
        dgCost->setColumnValue(CR::SupplierCol, code);
        return;
    }
    const int answer = prompt().msgBox(this,
        QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?.."),
        int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Question"));
    // Declining the add, or failing in it, sets Response to 1, and no code is written.
    if (answer != MsgBox::Yes) {
        Response = 1;
        return;
    }
    QString added;
    if (!guarded([&] { added = SupplierThroughForm(name, ClientStore::NewClientNumber(env().Connection(), name), true); })) {
        Response = 1;
        return;
    }
    dgCost->setColumnValue(CR::SupplierCol, added);
}

// Opens the client form for a cost-sheet supplier, either adding a client with the given name and
// code or moving to an existing code, and returns the form's client number, or an empty string if
// the add or move failed.
QString frmQuotes::SupplierThroughForm(const QString& name, const QString& code, bool add)
{
    frmClients* form = ClientForm(ClientFor::Cost);
    m_clientBox->Place(form);
    const bool ok = add ? form->AddClient(name, code) : form->MoveToClient(code);
    if (!ok) return QString();
    // The flag stays raised while a modal dialog runs, so supplier names typed meanwhile are not
    // looked up again; a form shown without modality returns at once.
    m_costFormOpen = true;
    if (auto* dialog = qobject_cast<QDialog*>(form)) dialog->exec();
    else form->show();
    m_costFormOpen = false;
    return form->ClientNumber();
}

void frmQuotes::dgCost_AfterColUpdate(int ColIndex)
{
    // Same pattern as the lines grid, applied to the cost figures; the new total then feeds the
    // line's margin.
    const auto cell = [this](int c) { return num(dgCost->ColumnValue(c)); };
    const CR::Figures row{cell(CR::QtyCol), cell(CR::CostCol), cell(CR::RateCol), cell(CR::TaxAmountCol), cell(CR::TotalCol)};
    const std::optional<CR::Figures> f = CR::Recalculate(ColIndex, row);
    if (!f) return;
    if (ColIndex == CR::TotalCol) dgCost->setColumnValue(CR::CostCol, f->Price);
    else dgCost->setColumnValue(CR::TotalCol, f->Total);
    dgCost->setColumnValue(CR::TaxAmountCol, f->TaxAmount);
    RefreshMargin(f->Total);
}

void frmQuotes::RefreshMargin(double T)
{
    // Needs a current line and an open cost sheet.
    if (!m_lines || !m_cost || m_lines->isBOF() || m_lines->isEOF()) return;
    // The current cost row counts through T, the figure just worked out, rather than through the
    // clone; with no current row, any stored row numbered 0 is also left out.
    const QVariant current = m_cost->isBOF() || m_cost->isEOF() ? QVariant() : m_cost->Value(QStringLiteral("CostLineNumber"));
    double others = 0;
    // Sums the other rows' totals: with rows of 50 and 30 and a current row of 20, others is 80
    // and CostSum receives 20 and 80.
    if (std::unique_ptr<Recordset> clone = dgCost->RecordsetClone()) {
        if (clone->RecordCount() > 0) clone->MoveFirst();
        while (!clone->isEOF()) {
            if (vb::Nz(clone->Value(QStringLiteral("CostLineNumber")), 0).toLongLong() != vb::Nz(current, 0).toLongLong())
                others += num(clone->Value(QStringLiteral("Total")));
            clone->MoveNext();
        }
    }
    const double margin = QLR::Margin(num(dgLines->ColumnValue(QLR::QtyCol)), num(dgLines->ColumnValue(QLR::PriceCol)),
                                     num(dgLines->ColumnValue(QLR::RateCol)), CR::CostSum(T, others));
    // The line is committed at once, so its stored margin follows the cost sheet.
    dgLines->setColumnValue(QLR::MarginCol, margin);
    dgLines->Commit();
}

void frmQuotes::StoredCostMargin()
{
    // Works the margin out again from the costs as stored, throwing away any figure derived from
    // typing.
    GetQuoteLineCost();
    dgLines->Commit();
}

void frmQuotes::dgCost_BeforeUpdate(Recordset& Row, int& Response)
{
    QString message;
    if (!guarded([&] {
            // With no current line, the line number passed to the check is 0.
            const qint64 line = m_lines && !m_lines->isBOF() && !m_lines->isEOF()
                                    ? vb::Nz(m_lines->Value(QStringLiteral("LineNumber")), 0).toLongLong()
                                    : 0;
            message = CR::BeforeUpdate(ledger(), Row, line, CurrentNumber());
        })) {
        Response = 1;
        return;
    }
    if (message.isEmpty()) return;
    Response = GridHelper::AskRetryValidation(message);
    // Cancel gives the row's changes up: the line's margin, which followed them, too.
    if (Response == 2) guarded([this] { StoredCostMargin(); });
}

void frmQuotes::lookUpGoneSupplier(const Recordset& Row)
{
    // Nothing is done while the stored code still names a client.
    if (ClientStore::StillNamed(Row, QStringLiteral("Supplier"))) return;
    DataFlexGridCore& grid = dgCost->core();
    const int row = grid.savingRow();
    // The core's cells are addressed at the column index plus one; the saving row's code is
    // replaced with the first client carrying the name it shows.
    const QString name = grid.cellText(row, CR::SupplierNameCol + 1);
    grid.setCellText(row, CR::SupplierCol + 1, ClientStore::FirstNamed(env().Connection(), name));
}

void frmQuotes::dgCost_DblClick()
{
    // Only a double-click on the supplier name column with a code behind it opens the form.
    if (dgCost->Col() != CR::SupplierNameCol) return;
    const QString code = vb::Nz(dgCost->ColumnValue(CR::SupplierCol), QString()).toString();
    if (code.isEmpty()) return;
    // The row being typed is saved before the form opens, as leaving the sheet for it saves it: a
    // code changed there is carried to the stored row, which the sheet then reads again.
    if (!dgCost->Commit()) return;
    bool found = false;
    // The name itself is not used here; only the found flag is needed.
    QuoteStore::ClientName(env().Connection(), code, &found);
    QString after;
    if (found) {
        after = SupplierThroughForm(QString(), code, false);
    } else {
        const int answer = prompt().msgBox(this,
            QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?.."),
            int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Question"));
        if (answer != MsgBox::Yes) return;
        const QString name = vb::Nz(dgCost->ColumnValue(CR::SupplierNameCol), QString()).toString();
        after = SupplierThroughForm(name, ClientStore::NewClientNumber(env().Connection(), name), true);
    }
    // An empty result, from a failed move or add, leaves the row as it is.
    if (after.isEmpty()) return;
    dgCost->setColumnValue(CR::SupplierCol, after);
    // The name is read back from storage, so the cell shows what the form left.
    dgCost->setColumnValue(CR::SupplierNameCol, QuoteStore::ClientName(env().Connection(), after));
}

void frmQuotes::dgCost_DropDown(int ColIndex)
{
    frmPicker* picker = connectPicker();
    // Resets the action so other columns get no picker; the supplier name column opens action 8 on
    // the current code.
    picker->setAction(0);
    if (ColIndex != CR::SupplierNameCol) return;
    picker->setTag(QStringLiteral("cost"));
    picker->setAction(8);
    picker->setValue(dgCost->ColumnValue(CR::SupplierCol));
    showPicker(picker, dgCost);
}

// ---- The client box and the client form ----------------------------------------------------------

bool frmQuotes::addClient(const QString& name)
{
    bool added = false;
    guarded([&] {
        // The client list learns the new name; the user completes the client in the form.
        added = m_clientBox->OpenNewClient(ClientForm(ClientFor::Combo), name, false);
        // The combo is cleared only after a successful add.
        if (added) cboClient->clear();
    });
    return added;
}

// Records which box asked for the form, so Client_Dismissed knows whose answer it is, and rereads
// the clients every time.
frmClients* frmQuotes::ClientForm(ClientFor purpose)
{
    frmClients* form = clientForm();
    m_clientFor = purpose;
    form->ReadClients();
    return form;
}

void frmQuotes::Client_Dismissed()
{
    // The form opened for a supplier of the cost sheet is no answer for the client box.
    if (m_clientFor == ClientFor::Combo) DocumentScreen::Client_Dismissed();
}

void frmQuotes::cmdClientDetails_Click()
{
    // The form moves to the code in the hidden txtClient.
    frmClients* form = ClientForm(ClientFor::Combo);
    m_clientBox->Place(form);
    form->MoveToClient(txtClient->text());
    form->show();
    form->raise();
}

// ---- The picker ----------------------------------------------------------------------------------

void frmQuotes::Picker_Change()
{
    // Errors raised while applying the picked value are handled inside guarded.
    guarded([this] { pickerChanged(); });
}

void frmQuotes::pickerChanged()
{
    // Values from a picker opened by another screen, or empty values, are ignored.
    if (!m_pickerOurs) return;
    frmPicker* picker = GetPicker();
    const QVariant value = picker->Value();
    if (vb::Nz(value, QString()).toString().isEmpty()) return;
    const QString t = picker->Tag();
    // For the lines grid, only action 11 applies, and only a category that differs from the
    // current one is written, so picking the same value triggers no update.
    if (t == QLatin1String("grid")) {
        if (picker->Action() == 11 && vb::Nz(dgLines->ColumnValue(QLR::CategoryCol), QString()).toString() != value.toString())
            dgLines->setColumnValue(QLR::CategoryCol, value);
    } else if (t == QLatin1String("cost")) {
        if (picker->Action() != 8 || vb::Nz(dgCost->ColumnValue(CR::SupplierCol), QString()).toString() == value.toString()) return;
        dgCost->setColumnValue(CR::SupplierCol, value);
        bool found = false;
        const QString name = QuoteStore::ClientName(env().Connection(), value.toString(), &found);
        dgCost->setColumnValue(CR::SupplierNameCol, found ? name : value.toString());
    } else if (picker->Action() == 1) {
        txtDate->setText(vb::FormatDate(vb::DateFromSql(value), QStringLiteral("dd/mm/yyyy")));
    }
}

// ---- Keys ----------------------------------------------------------------------------------------

bool frmQuotes::eventFilter(QObject* watched, QEvent* event)
{
    // The header's keys are the document screen's.
    if (event->type() == QEvent::FocusIn) {
        // Records which message box had the focus last for targetBox; the number and date boxes
        // select all through a zero timer, so the selection is made after the focus change
        // completes.
        if (watched == txtMessage[0]) SetControlTag(ToolbarBox, QStringLiteral("0"));
        else if (watched == txtMessage[1]) SetControlTag(ToolbarBox, QStringLiteral("1"));
        else if (watched == txtNumber || watched == txtDate) QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
    }
    // Every event then goes on to the document screen's filter, which keeps the header's keys.
    return DocumentScreen::eventFilter(watched, event);
}
