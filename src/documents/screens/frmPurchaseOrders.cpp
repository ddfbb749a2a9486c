/*
 * Shows and edits purchase orders one at a time on the shared document screen. The header is bound
 * to the record navigator, and each move ends in adoSource_MoveComplete, which updates the place
 * caption, the unbound fields and the supplier box, and reloads the lines grid. The grid's event
 * handlers route each edit through PurchaseOrderLineRules: AfterInsert fills defaults,
 * AfterColUpdate recomputes the figures, and BeforeUpdate validates the row. Creating, deleting
 * and printing all start with SaveCurrentRecord and stop if it refuses. A supplier change is
 * written to the stored order at once, inside its own transaction.
 */
#include "documents/screens/frmPurchaseOrders.h"

#include "base/AppError.h"
#include "cktButton.h"
#include "controls/ColumnDef.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DocumentBlocks.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "documents/PurchaseOrderDelivery.h"
#include "documents/PurchaseOrderLineRules.h"
#include "documents/PurchaseOrderStore.h"
#include "invoices/InvoiceHeaderRules.h"
#include "invoices/InvoiceStore.h"
#include "invoices/screens/frmClients.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

namespace PLR = PurchaseOrderLineRules;

// The columns of the line grid.
const QList<ColumnDef> kOrderLineColumns = {
    {.Caption = "Date", .Field = "Date", .Style = ColumnStyle::DropDown, .Width = 0.16, .Format = "dd/mm/yyyy",
     .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Description", .Field = "Description", .Width = 0.20, .Align = ColumnAlign::General,
     .Updateable = true},
    {.Caption = "Account", .Field = "Account", .Style = ColumnStyle::DropDown, .Width = 0.17,
     .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Qty", .Field = "Quantity", .Width = 0.06, .Align = ColumnAlign::Right, .Updateable = true},
    {.Caption = "Price", .Field = "Price", .Width = 0.11, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
    {.Caption = "GST Rate", .Field = "Tax", .Width = 0.08, .Format = "0%", .Align = ColumnAlign::Right,
     .SkipFocus = true, .Updateable = true},
    {.Caption = "GST Amount", .Field = "TaxAmount", .Width = 0.11, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true, .Updateable = true},
    {.Caption = "Total", .Field = "TotalDue", .Width = 0.11, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
};

} // namespace

// The body comes before the menus, and loadForm runs last, so every control and menu already
// exists when the form loads.
frmPurchaseOrders::frmPurchaseOrders(QWidget* parent)
    : DocumentScreen(QStringLiteral("frmPurchaseOrders"), QStringLiteral("Purchase Order"), QStringLiteral("purchase-orders.html"),
                     parent)
{
    buildBody();
    buildMenus();
    resize(820, 560);

    // Form_Load
    loadForm();
}

frmPurchaseOrders::~frmPurchaseOrders() = default;

// Builds the header, the lines block, the freight row, the command strip and the two overlay
// panels, then connects the header's buttons.
void frmPurchaseOrders::buildBody()
{
    // Shown in place of the body when there are no purchase orders.
    QWidget* host = startBody(&NoOrders, QStringLiteral("NoOrders"), QStringLiteral("There are currently no existing purchase orders"),
                              QStringLiteral("Click the 'Add new' button at the bottom of the screen to create a new purchase "
                                             "order and start editing it."));

    // The header's callback opens the client list from cboClient_DropDown.
    auto* header = new DocumentHeader(TheLot, QStringLiteral("Order Number"), QStringLiteral("Order Date"),
                                      [this] { cboClient_DropDown(); });
    takeHeader(header);
    cmdClientDetails = Kit::button(header, QStringLiteral("cmdClientDetails"), QStringLiteral("&Client details"));
    // Every opening of the list reads the names again; a refused name lets the focus go on.
    makeClientBox(QString::fromLatin1(PurchaseOrderStore::NoSupplier), {.refillOnDropDown = true});
    cmdShip = Kit::button(header, QStringLiteral("cmdShip"), QStringLiteral("&Delivery address"));
    header->arrange({}, {cmdClientDetails, cmdShip}, 8);

    // wireLines attaches handlers to dgLines, so it has to follow takeLines.
    const DocumentLines lines(TheLot, QStringLiteral("Delete l&ine"));
    takeLines(lines);
    wireLines();

    // txtFreight and txtFreightTax are used straight after makeFreightBoxes, so that call must
    // stay ahead of the freight layout.
    makeFreightBoxes();
    txtFreightTax->setAlignment(Qt::AlignRight);
    auto* freight = new QHBoxLayout(Freight);
    freight->setContentsMargins(0, 0, 0, 0);
    freight->addWidget(Kit::label(Freight, QStringLiteral("Freight & delivery")));
    freight->addWidget(txtFreight);
    freight->addWidget(txtFreightTax);
    layOut(host, header, Freight);

    // Tab goes from the freight box to the line buttons rather than into the grid.
    Kit::tabOrder({txtFreight, cmdAddLine, cmdDeleteLine});
    buildStrip(QStringLiteral(" &Print"));
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    adoSource->setCaption(QStringLiteral(" reading data ... please wait"));

    // Each caption is paired with a txtShip index; cmdUseDefault_Click later fills indexes 0
    // through 4.
    buildShip({{QStringLiteral("Address"), 0},
               {QStringLiteral("Suburb / city"), 1},
               {QStringLiteral("State / Pcode"), 2},
               {QStringLiteral("Business name"), 4}});
    buildNotes();
    cmdNotesClose->setToolTip(QStringLiteral("Return to previous screen (Esc)"));
    followBoxes();
    // Only the client-details click runs inside guarded; the delivery button only toggles the ship
    // panel.
    connect(cmdClientDetails, &QPushButton::clicked, this, [this] { guarded([this] { cmdClientDetails_Click(); }); });
    connect(cmdShip, &QPushButton::clicked, this, &frmPurchaseOrders::cmdShip_Click);
}

void frmPurchaseOrders::buildMenus()
{
    mnuActions = newMenu("mnuActions", "Actions");
    // Unlike cmdAddNew_Click, which focuses the supplier box, this entry puts the focus in the
    // date with its text selected.
    entry(mnuActions, "mnuActionNew", "Create new purchase order", [this] {
        if (!SaveCurrentRecord(false)) return;
        NewPurchaseOrder();
        txtDate->setFocus();
        txtDate->selectAll();
    });
    entry(mnuActions, "mnuActionRemove", "Remove current purchase order", [this] { DeletePurchaseOrder(); });
    entry(mnuActions, "mnuActionCancel", "Cancel changes made to the current purchase order",
          [this] { CancelPurchaseOrderChanges(); });
    mnuActions->addSeparator()->setObjectName(QStringLiteral("mnuSep"));
    entry(mnuActions, "mnuEditNotes", "Special &instructions", [this] { mnuEditNotes_Click(); });
    entry(mnuActions, "mnuEditConditions", "&Conditions", [this] { mnuEditConditions_Click(); });
}

// ---- The ledger letter ----------------------------------------------------------------------

void frmPurchaseOrders::changeLedger(InvoiceLedger::Ledger ledger)
{
    const QString list = PurchaseOrderStore::ListSql(ledger); // the debtors' ledger is refused before anything changes
    // When a row is shown and saving it is refused, the ledger and the client form both stay as
    // they were.
    if (rs() && onRow() && !SaveCurrentRecord(false)) return;
    m_ledger = ledger;
    // A client form of the same ledger in place of the previous one.
    if (Client) {
        delete Client.data();
        Client = nullptr;
    }
    // Reopens the navigator on the new ledger's list, under the creditor title.
    openLedger(QStringLiteral("Creditor Purchase Orders"), list);
}

// ---- Navigation and saving ----------------------------------------------------------------------

void frmPurchaseOrders::adoSource_MoveComplete()
{
    // With three of seven orders and the navigator on the third, the caption reads " purchase
    // order 3 of 7"; with no orders, it reads " no purchase orders".
    const int count = adoSource->RecordCount();
    showPlace(NoOrders, count > 0 ? QStringLiteral(" purchase order %1 of %2").arg(adoSource->Position()).arg(count)
                                  : QStringLiteral(" no purchase orders"));
    ShowUnboundFields();
    showStoredClient();
    // Lines are loaded only when LoadLines is set and the navigator stands on a real row.
    if (LoadLines && onRow()) LoadOrderLines();
}

void frmPurchaseOrders::LoadOrderLines()
{
    // The lines query depends on the ledger; the grid gets the column set defined at the top of
    // this file.
    openLines(PurchaseOrderStore::LinesSql(ledger()), kOrderLineColumns);
}

void frmPurchaseOrders::NewPurchaseOrder()
{
    // The order is created in the database with today's date, and the returned number is used to
    // find it after the refresh.
    const qint64 number = PurchaseOrderStore::AddPurchaseOrder(env().Connection(), ledger(), services().today());
    refreshQuietly();
    // m_skipSave is raised only around the move to the new order and cleared right after; if
    // FindFirst misses the number, the last order is shown instead.
    m_skipSave = true;
    if (!adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) adoSource->MoveLast();
    m_skipSave = false;
}

void frmPurchaseOrders::DeletePurchaseOrder()
{
    // Deleting needs a shown order and a successful save of it first.
    if (!onRow() || !SaveCurrentRecord(false)) return;
    const PurchaseOrderStore::DeleteOutcome outcome =
        PurchaseOrderStore::DeletePurchaseOrder(env().Connection(), ledger(), CurrentNumber(), m_title);
    // Any outcome other than Deleted leaves the screen on the same order.
    if (outcome != PurchaseOrderStore::DeleteOutcome::Deleted) return;
    showAfterRemoval();
}

// ---- Commands ----------------------------------------------------------------------------------

void frmPurchaseOrders::cmdAddNew_Click()
{
    // The order shown is saved first, as for Print and closing: a header refused (a date that is
    // no date) keeps the screen on it.
    if (!SaveCurrentRecord(false)) return;
    NewPurchaseOrder();
    cboClient->setFocus();
}

// Pops the Actions menu at the strip's Actions button.
void frmPurchaseOrders::cmdActions_Click() { popup(mnuActions, cmdActions, true); }

void frmPurchaseOrders::cmdPrint_Click()
{
    // The number is read from txtNumber through vb::Val, so the printed order is the one the
    // header shows.
    if (!SaveCurrentRecord(false) || !onRow()) return;
    PurchaseOrderStore::PrintPurchaseOrder(rs()->Connection(), ledger(), vb::Val(txtNumber->text()));
}

// The document screen's record search uses this phrase for the kind of record.
QString frmPurchaseOrders::searchKind() const { return QStringLiteral("purchase order"); }

// The conditions text for purchase orders is kept under the "PurchaseOrderNotes" key.
void frmPurchaseOrders::mnuEditConditions_Click() { showConditions(QStringLiteral("PurchaseOrderNotes")); }

// ---- The supplier box ----------------------------------------------------------------------------

void frmPurchaseOrders::txtClient_Change()
{
    // The base handler runs first; the write below only follows it.
    DocumentScreen::txtClient_Change();
    // A supplier once chosen is the order's at once, not only when the order is next saved, while
    // a client still has its code as it is written.
    QString stored;
    // Any error inside the block is caught by guarded, which then returns false.
    const bool written = guarded([&] {
        // A disabled client-details button, or no current row, means there is nothing to store.
        if (!cmdClientDetails->isEnabled() || !onRow()) return;
        Recordset& r = *rs();
        stored = vb::Nz(r.Value(QStringLiteral("Client"))).toString();
        // When the code is unchanged, no write is made.
        if (stored == txtClient->text()) return;
        // The check that the old code is still named, and the write of the new code, share one
        // transaction: a failure in either leaves the row as it was.
        Transaction tx(r.Connection());
        checkClientStillNamed(stored);
        r.setValue(QStringLiteral("Client"), txtClient->text());
        adoSource->UpdateRow();
        tx.commit();
        // The box shows what is stored now: a supplier typed over it next (a name of no client,
        // emptied) is the user's change, not another user's.
        adoSource->ShowBoundField(txtClient);
    });
    // On a failed write, the previously stored code is looked up again; if the error came before
    // the read, stored is still empty.
    if (!written) lookUpGoneClient(stored);
}

bool frmPurchaseOrders::addClient(const QString& name)
{
    // The quick add: the client is stored with its code and name before its form shows.
    bool added = false;
    // Returns false when OpenNewClient declines or when it throws inside guarded.
    guarded([&] { added = m_clientBox->OpenNewClient(clientForm(), name, false); });
    return added;
}

void frmPurchaseOrders::cmdClientDetails_Click()
{
    // The form moves to the code held in the hidden txtClient, not to the name shown in cboClient.
    frmClients* form = clientForm();
    form->MoveToClient(txtClient->text());
    m_clientBox->Place(form);
    form->show();
    form->raise();
}

// ---- Delivery address -------------------------------------------------------------------------

void frmPurchaseOrders::cmdUseDefault_Click()
{
    // The business address and name settings are split into address lines by
    // BusinessDeliveryAddress.
    const QStringList address = BusinessDeliveryAddress(env().GetSetting(QStringLiteral("BusinessAddress")),
                                                        env().GetSetting(QStringLiteral("BusinessName")));
    // QStringList::value returns an empty string past the end, so a shorter address clears the
    // boxes it does not reach.
    for (int i = 0; i < 5; ++i) txtShip[i]->setText(address.value(i));
}

// ---- The line grid -----------------------------------------------------------------------------

void frmPurchaseOrders::wireLines()
{
    // Every grid event this screen handles is set here; events left unset keep the grid's own
    // behaviour.
    DataFlexGridEvents& e = dgLines->events();
    e.AfterInsert = [this] { dgLines_AfterInsert(); };
    // A typed total that cannot give a price is refused; the price stays.
    e.BeforeColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant& newValue, int&) {
        if (ColIndex == PLR::TotalCol) refuseImpossibleTotal(dgLines, PLR::QtyCol, PLR::RateCol, OldValue, newValue);
    };
    e.AfterColUpdate = [this](int& ColIndex, QVariant&, QVariant&) { dgLines_AfterColUpdate(ColIndex); };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgLines_BeforeUpdate(Row, Response); };
    // A stored line goes only for a user who may delete.
    e.BeforeDelete = [this](bool& Cancel) {
        if (!dgLines->core().isNewRow() && !UserRights::CheckMayDelete(env().Connection())) Cancel = true;
    };
    // The grid's row argument is ignored; only the column picks the picker.
    e.DropDown = [this](Recordset&, int& ColIndex) { dgLines_DropDown(ColIndex); };
}

void frmPurchaseOrders::dgLines_AfterInsert()
{
    // A new line takes the header's shown date and the SalesTaxRate setting; the rules return
    // every figure the row needs.
    const PLR::NewLine n = PLR::NewLineValues(shownDate(), env().GetSetting(QStringLiteral("SalesTaxRate")));
    dgLines->setColumnValue(PLR::DateCol, n.Date);
    dgLines->setColumnValue(PLR::QtyCol, n.Quantity);
    dgLines->setColumnValue(PLR::PriceCol, n.Price);
    dgLines->setColumnValue(PLR::RateCol, n.Tax);
    dgLines->setColumnValue(PLR::TaxAmountCol, n.TaxAmount);
    dgLines->setColumnValue(PLR::TotalCol, n.TotalDue);
}

void frmPurchaseOrders::dgLines_AfterColUpdate(int ColIndex)
{
    // Empty or null cells count as 0, so a half-filled row still recalculates.
    auto cell = [this](int c) { return vb::Nz(dgLines->ColumnValue(c), 0).toDouble(); };
    PLR::Figures line;
    line.Quantity = cell(PLR::QtyCol);
    line.Price = cell(PLR::PriceCol);
    line.Tax = cell(PLR::RateCol);
    line.TaxAmount = cell(PLR::TaxAmountCol);
    line.TotalDue = cell(PLR::TotalCol);
    // An empty result leaves the row untouched.
    const std::optional<PLR::Figures> f = PLR::Recalculate(ColIndex, line);
    if (!f) return;
    // A typed total makes the price the derived figure; any other column makes the total the
    // derived figure. The tax amount is rewritten in both cases.
    if (ColIndex == PLR::TotalCol) dgLines->setColumnValue(PLR::PriceCol, f->Price);
    else dgLines->setColumnValue(PLR::TotalCol, f->TotalDue);
    dgLines->setColumnValue(PLR::TaxAmountCol, f->TaxAmount);
}

void frmPurchaseOrders::dgLines_BeforeUpdate(Recordset& Row, int& Response)
{
    QString failing;
    // The rules return an error message, empty when the row passes, and set failing to the field
    // that caused it.
    const QString message = PLR::BeforeUpdate(ledger(), Row, CurrentNumber(), &failing);
    if (message.isEmpty()) return;
    Response = GridHelper::AskRetryValidation(message);
    // For any answer other than 2, the focus moves to the failing column so the user can correct
    // it.
    if (Response == 2) return;
    goToField(kOrderLineColumns, failing);
}

void frmPurchaseOrders::dgLines_DropDown(int ColIndex)
{
    frmPicker* picker = connectPicker();
    // The action is reset to 0 first, so a drop-down in any other column leaves the picker
    // inactive.
    picker->setAction(0);
    if (ColIndex != PLR::DateCol && ColIndex != PLR::AccountCol) return;
    picker->setTag(QStringLiteral("grid"));
    picker->setAction(ColIndex == PLR::DateCol ? 1 : 2); // every account: no filter
    // The picker opens on the cell's current value.
    picker->setValue(dgLines->Value());
    showPicker(picker, dgLines);
    picker->raise();
    picker->activateWindow();
}

void frmPurchaseOrders::cmdDeleteLine_Click()
{
    // Needs a shown order and an open lines recordset; the grid's BeforeDelete handler can still
    // cancel the delete.
    if (!onRow() || !m_lines) return;
    dgLines->Delete();
}
