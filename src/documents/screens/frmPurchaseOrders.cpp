#include "documents/screens/frmPurchaseOrders.h"

#include "base/AppError.h"
#include "cktButton.h"
#include "controls/ColumnDef.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/screens/frmSearch.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DocumentBlocks.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "documents/PurchaseOrderDelivery.h"
#include "documents/PurchaseOrderLineRules.h"
#include "documents/PurchaseOrderStore.h"
#include "documents/screens/ClientBox.h"
#include "invoices/InvoiceHeaderRules.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceStore.h"
#include "invoices/screens/frmClients.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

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

const QStringList kShipFields = {"ShipAddress", "ShipSuburb", "ShipState", "ShipPostcode", "ShipName"};

QString captionWord(const QString& letter)
{
    if (letter == QLatin1String("D")) return QStringLiteral("Debtor");
    if (letter == QLatin1String("C")) return QStringLiteral("Creditor");
    return QString();
}

} // namespace

frmPurchaseOrders::frmPurchaseOrders(QWidget* parent)
    : DocumentScreen(QStringLiteral("frmPurchaseOrders"), QStringLiteral("Purchase Order"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("purchase-orders.html"), QStringLiteral("overview"));
    m_title = windowTitle();
    buildBody();
    buildMenus();
    resize(820, 560);

    // Form_Load
    loadForm();
}

frmPurchaseOrders::~frmPurchaseOrders() = default;

void frmPurchaseOrders::buildBody()
{
    // Shown in place of the body when there are no purchase orders.
    QWidget* host = startBody(&NoOrders, QStringLiteral("NoOrders"), QStringLiteral("There are currently no existing purchase orders"),
                              QStringLiteral("Click the 'Add new' button at the bottom of the screen to create a new purchase "
                                             "order and start editing it."));

    auto* header = new DocumentHeader(TheLot, QStringLiteral("Order Number"), QStringLiteral("Order Date"),
                                      [this] { cboClient_DropDown(); });
    takeHeader(header);
    cmdClientDetails = Kit::button(header, QStringLiteral("cmdClientDetails"), QStringLiteral("&Client details"));
    m_clientBox = std::make_unique<ClientBox>(cboClient, txtClient, cmdClientDetails, QString::fromLatin1(PurchaseOrderStore::NoSupplier));
    cmdShip = Kit::button(header, QStringLiteral("cmdShip"), QStringLiteral("&Delivery address"));
    header->arrange({}, {cmdClientDetails, cmdShip}, 8);

    const DocumentLines lines(TheLot, QStringLiteral("Delete l&ine"));
    takeLines(lines);
    wireLines();

    makeFreightBoxes();
    txtFreightTax->setAlignment(Qt::AlignRight);
    auto* freight = new QHBoxLayout(Freight);
    freight->setContentsMargins(0, 0, 0, 0);
    freight->addWidget(Kit::label(Freight, QStringLiteral("Freight & delivery")));
    freight->addWidget(txtFreight);
    freight->addWidget(txtFreightTax);
    layOut(host, header, Freight);

    Kit::tabOrder({txtFreight, cmdAddLine, cmdDeleteLine});
    buildStrip(QStringLiteral(" &Print"));
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    adoSource->setCaption(QStringLiteral(" reading data ... please wait"));

    buildShip({{QStringLiteral("Address"), 0},
               {QStringLiteral("Suburb / city"), 1},
               {QStringLiteral("State / Pcode"), 2},
               {QStringLiteral("Business name"), 4}});
    buildNotes();
    cmdNotesClose->setToolTip(QStringLiteral("Return to previous screen (Esc)"));
    followBoxes();
    connect(cmdClientDetails, &QPushButton::clicked, this, [this] { guarded([this] { cmdClientDetails_Click(); }); });
    connect(cmdShip, &QPushButton::clicked, this, &frmPurchaseOrders::cmdShip_Click);
}

void frmPurchaseOrders::buildMenus()
{
    mnuActions = new QMenu(QStringLiteral("Actions"), this);
    mnuActions->setObjectName(QStringLiteral("mnuActions"));
    entry(mnuActions, "mnuActionNew", "Create new purchase order", [this] {
        if (!SaveCurrentRecord(true)) return;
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

void frmPurchaseOrders::setTable(const QString& letter)
{
    guarded([&] {
        const QString l = InvoiceStore::Letter(letter);
        if (rs() && onRow() && !SaveCurrentRecord(false)) return;
        m_table = l;
        m_title = captionWord(l) + QStringLiteral(" Purchase Orders");
        setWindowTitle(m_title);
        Header->setCaption(m_title);
        // A client form of the same letter in place of the previous one.
        if (Client) {
            delete Client.data();
            Client = nullptr;
        }
        openData(PurchaseOrderStore::ListSql(m_table));
    });
}

void frmPurchaseOrders::bindBoxes()
{
    adoSource->bind(txtNumber, QStringLiteral("Number"));
    adoSource->bind(txtDate, QStringLiteral("Date"), true);
    for (int i = 0; i < 5; ++i) adoSource->bind(txtShip[i], kShipFields[i]);
    adoSource->bind(txtClient, QStringLiteral("Client"));
}

// ---- Navigation and saving ----------------------------------------------------------------------

void frmPurchaseOrders::adoSource_MoveComplete()
{
    const int count = adoSource->RecordCount();
    showPlace(NoOrders, count > 0 ? QStringLiteral(" purchase order %1 of %2").arg(adoSource->Position()).arg(count)
                                  : QStringLiteral(" no purchase orders"));
    ShowUnboundFields();
    txtClient_Change();
    if (LoadLines && onRow()) LoadOrderLines();
}

void frmPurchaseOrders::LoadOrderLines()
{
    openLines(PurchaseOrderStore::LinesSql(m_table), kOrderLineColumns);
}

void frmPurchaseOrders::NewPurchaseOrder()
{
    const qint64 number = PurchaseOrderStore::AddPurchaseOrder(env().Connection(), m_table, services().today());
    refreshQuietly();
    m_skipSave = true;
    if (!adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) adoSource->MoveLast();
    m_skipSave = false;
}

void frmPurchaseOrders::DeletePurchaseOrder()
{
    if (!onRow() || !SaveCurrentRecord(false)) return;
    const PurchaseOrderStore::DeleteOutcome outcome =
        PurchaseOrderStore::DeletePurchaseOrder(env().Connection(), m_table, CurrentNumber(), m_title);
    if (outcome != PurchaseOrderStore::DeleteOutcome::Deleted) return;
    showAfterRemoval();
}

// ---- Commands ----------------------------------------------------------------------------------

void frmPurchaseOrders::cmdAddNew_Click()
{
    if (!SaveCurrentRecord(true)) return;
    NewPurchaseOrder();
    cboClient->setFocus();
}

void frmPurchaseOrders::cmdActions_Click() { popup(mnuActions, cmdActions, true); }

void frmPurchaseOrders::cmdPrint_Click()
{
    if (!SaveCurrentRecord(false) || !onRow()) return;
    PurchaseOrderStore::PrintPurchaseOrder(rs()->Connection(), m_table, vb::Val(txtNumber->text()));
}

void frmPurchaseOrders::cmdSearch_Click()
{
    frmSearch search(this);
    search.Add(QStringLiteral("purchase order"));
    search.exec();
}

void frmPurchaseOrders::mnuEditConditions_Click() { showConditions(QStringLiteral("PurchaseOrderNotes")); }

// ---- The supplier box ----------------------------------------------------------------------------

void frmPurchaseOrders::txtClient_Change()
{
    guarded([this] {
        const InvoiceHeaderRules::ClientShown shown = InvoiceHeaderRules::ForClientCode(
            env().Connection(), txtClient->text(), cboClient->currentText(), txtShip[0]->text());
        if (shown.setName) {
            SetControlTag(cboClient, QStringLiteral("NoChange"));
            cboClient->setEditText(shown.name);
            SetControlTag(cboClient, QString());
        }
        cmdClientDetails->setEnabled(shown.buttonsEnabled);
        cmdShip->setEnabled(shown.buttonsEnabled);
        if (shown.useDefault) cmdUseDefault_Click();
        // A supplier once chosen is the order's at once, not only when the order is next saved.
        if (shown.buttonsEnabled && onRow()) {
            Recordset& r = *rs();
            if (vb::Nz(r.Value(QStringLiteral("Client"))).toString() != txtClient->text()) {
                r.setValue(QStringLiteral("Client"), txtClient->text());
                try {
                    r.Update();
                } catch (...) {
                    r.CancelUpdate();
                    throw;
                }
            }
        }
    });
}

void frmPurchaseOrders::cboClient_Change()
{
    guarded([this] {
        if (m_clientBox->NameChanged()) txtClient_Change();
    });
}

void frmPurchaseOrders::cboClient_DropDown()
{
    // Every opening reads the names again.
    guarded([this] { m_clientBox->FillNames(true); });
}

frmClients* frmPurchaseOrders::ClientForm()
{
    if (Client) return Client;
    auto* form = qobject_cast<frmClients*>(WindowRegistry::instance().create(QStringLiteral("frmClients")));
    if (!form) throw AppError(QStringLiteral("The client form is not available."));
    // Kept for later uses until the screen unloads, which unloads it too.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setParent(this, form->windowFlags());
    form->setProperty("Table", m_table);
    connect(form, &frmClients::Dismissed, this, &frmPurchaseOrders::Client_Dismissed);
    Client = form;
    return form;
}

bool frmPurchaseOrders::cboClient_Validate()
{
    const QString name = cboClient->currentText();
    if (name.isEmpty()) {
        prompt().msgBox(QStringLiteral("You have not entered a valid client. Please enter or select a client before proceeding."),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
        return true; // the focus goes on
    }
    if (!m_clientBox->NoClient()) return true;
    const int answer = prompt().msgBox(
        QStringLiteral("The name you have entered does not appear in the database. Do you wish to add it ?.."),
        int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Question"));
    if (answer != MsgBox::Yes) return true;

    // The quick add: the client is stored with its code and name before its form shows.
    guarded([&] { m_clientBox->OpenNewClient(ClientForm(), name, false); });
    return true;
}

void frmPurchaseOrders::cmdClientDetails_Click()
{
    frmClients* form = ClientForm();
    form->MoveToClient(txtClient->text());
    m_clientBox->Place(form);
    form->show();
    form->raise();
}

void frmPurchaseOrders::Client_Dismissed()
{
    if (!Client) return;
    m_clientBox->Dismissed(Client->ClientNumber());
    txtClient_Change();
}

void frmPurchaseOrders::focusChanged(QWidget* old, QWidget* now)
{
    if (m_validating || !isVisible() || !TheLot->isVisible() || !m_clientBox->Left(old, now)) return;
    m_validating = true;
    cboClient_Validate();
    m_validating = false;
}

// ---- Delivery address -------------------------------------------------------------------------

void frmPurchaseOrders::cmdUseDefault_Click()
{
    const QStringList address = BusinessDeliveryAddress(env().GetSetting(QStringLiteral("BusinessAddress")),
                                                        env().GetSetting(QStringLiteral("BusinessName")));
    for (int i = 0; i < 5; ++i) txtShip[i]->setText(address.value(i));
}

// ---- The line grid -----------------------------------------------------------------------------

void frmPurchaseOrders::wireLines()
{
    DataFlexGridEvents& e = dgLines->events();
    e.AfterInsert = [this] { dgLines_AfterInsert(); };
    // A typed total that cannot give a price is refused; the price stays.
    e.BeforeColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant& newValue, int&) {
        if (ColIndex != PLR::TotalCol) return;
        const double qty = vb::Nz(dgLines->ColumnValue(PLR::QtyCol), 0).toDouble();
        const double rate = vb::Nz(dgLines->ColumnValue(PLR::RateCol), 0).toDouble();
        if (InvoiceLineRules::TotalAccepted(qty, rate)) return;
        prompt().msgBox(QString::fromLatin1(InvoiceLineRules::TotalRefusedText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        m_title);
        newValue = OldValue;
    };
    e.AfterColUpdate = [this](int& ColIndex, QVariant&, QVariant&) { dgLines_AfterColUpdate(ColIndex); };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgLines_BeforeUpdate(Row, Response); };
    // A stored line goes only for a user who may delete.
    e.BeforeDelete = [this](bool& Cancel) {
        if (!dgLines->core().isNewRow() && !UserRights::CheckMayDelete(env().Connection())) Cancel = true;
    };
    e.DropDown = [this](Recordset&, int& ColIndex) { dgLines_DropDown(ColIndex); };
}

void frmPurchaseOrders::dgLines_AfterInsert()
{
    const PLR::NewLine n = PLR::NewLineValues(onRow() ? rs()->Value(QStringLiteral("Date")) : QVariant(services().today()),
                                            env().GetSetting(QStringLiteral("SalesTaxRate")));
    dgLines->setColumnValue(PLR::DateCol, n.Date);
    dgLines->setColumnValue(PLR::QtyCol, n.Quantity);
    dgLines->setColumnValue(PLR::PriceCol, n.Price);
    dgLines->setColumnValue(PLR::RateCol, n.Tax);
    dgLines->setColumnValue(PLR::TaxAmountCol, n.TaxAmount);
    dgLines->setColumnValue(PLR::TotalCol, n.TotalDue);
}

void frmPurchaseOrders::dgLines_AfterColUpdate(int ColIndex)
{
    auto cell = [this](int c) { return vb::Nz(dgLines->ColumnValue(c), 0).toDouble(); };
    PLR::Figures line;
    line.Quantity = cell(PLR::QtyCol);
    line.Price = cell(PLR::PriceCol);
    line.Tax = cell(PLR::RateCol);
    line.TaxAmount = cell(PLR::TaxAmountCol);
    line.TotalDue = cell(PLR::TotalCol);
    const std::optional<PLR::Figures> f = PLR::Recalculate(ColIndex, line);
    if (!f) return;
    if (ColIndex == PLR::TotalCol) dgLines->setColumnValue(PLR::PriceCol, f->Price);
    else dgLines->setColumnValue(PLR::TotalCol, f->TotalDue);
    dgLines->setColumnValue(PLR::TaxAmountCol, f->TaxAmount);
}

void frmPurchaseOrders::dgLines_BeforeUpdate(Recordset& Row, int& Response)
{
    QString failing;
    const QString message = PLR::BeforeUpdate(m_table, Row, CurrentNumber(), &failing);
    if (message.isEmpty()) return;
    Response = GridHelper::AskRetryValidation(message);
    if (Response == 2) return;
    // The user goes on at the leftmost column that failed.
    for (int c = 0; c < kOrderLineColumns.size(); ++c)
        if (kOrderLineColumns[c].Field.compare(failing, Qt::CaseInsensitive) == 0) dgLines->setCol(c);
}

void frmPurchaseOrders::dgLines_DropDown(int ColIndex)
{
    frmPicker* picker = connectPicker();
    picker->setAction(0);
    if (ColIndex != PLR::DateCol && ColIndex != PLR::AccountCol) return;
    picker->setTag(QStringLiteral("grid"));
    picker->setAction(ColIndex == PLR::DateCol ? 1 : 2); // every account: no filter
    picker->setValue(dgLines->Value());
    m_pickerOurs = true;
    // Under the cell, its left edge with the cell's.
    picker->move(dgLines->mapTo(this, QPoint(0, 0)).x() + dgLines->CellLeft(), picker->y());
    ShowPopupAtCell(this, picker, dgLines, false);
    picker->raise();
    picker->activateWindow();
}

void frmPurchaseOrders::cmdDeleteLine_Click()
{
    if (!onRow() || !m_lines) return;
    dgLines->Delete();
}
