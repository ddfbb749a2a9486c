#include "documents/screens/frmPurchaseOrders.h"

#include "base/AppError.h"
#include "cktButton.h"
#include "controls/ColumnDef.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/screens/frmSearch.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DocumentBlocks.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/NumberBox.h"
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
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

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
const int kShipLength[5] = {255, 50, 3, 4, 255};



double money(const QString& text) { return vb::IsNumeric(text) ? vb::ToNumber(text) : 0; }

QString captionWord(const QString& letter)
{
    if (letter == QLatin1String("D")) return QStringLiteral("Debtor");
    if (letter == QLatin1String("C")) return QStringLiteral("Creditor");
    return QString();
}

} // namespace

frmPurchaseOrders::frmPurchaseOrders(QWidget* parent)
    : RecordScreen(QStringLiteral("frmPurchaseOrders"), QStringLiteral("Purchase Order"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("purchase-orders.html"), QStringLiteral("overview"));
    m_title = windowTitle();
    buildBody();
    buildPanels();
    buildMenus();
    resize(820, 560);

    // Form_Load
    ApplyFontSettings(this);
    GetPicker()->setTag(QStringLiteral("init"));
    connectPicker();
    connect(qApp, &QApplication::focusChanged, this, &frmPurchaseOrders::focusChanged);
}

frmPurchaseOrders::~frmPurchaseOrders() = default;

void frmPurchaseOrders::buildBody()
{
    auto* host = new QWidget(this);
    auto* stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);

    // Shown in place of the body when there are no purchase orders.
    NoOrders = Kit::noRecords(host, QStringLiteral("NoOrders"), QStringLiteral("There are currently no existing purchase orders"),
                              QStringLiteral("Click the 'Add new' button at the bottom of the screen to create a new purchase "
                                             "order and start editing it."));
    stack->addWidget(NoOrders, 1);

    TheLot = new QWidget(host);
    TheLot->setObjectName(QStringLiteral("TheLot"));
    stack->addWidget(TheLot, 1);

    auto* header = new DocumentHeader(TheLot, QStringLiteral("Order Number"), QStringLiteral("Order Date"),
                                      [this] { cboClient_DropDown(); });
    txtNumber = header->txtNumber;
    txtDate = header->txtDate;
    cboDate = header->cboDate;
    cboClient = header->cboClient;
    txtClient = header->txtClient;
    cmdClientDetails = Kit::button(header, QStringLiteral("cmdClientDetails"), QStringLiteral("&Client details"));
    m_clientBox = std::make_unique<ClientBox>(cboClient, txtClient, cmdClientDetails, QString::fromLatin1(PurchaseOrderStore::NoSupplier));
    cmdShip = Kit::button(header, QStringLiteral("cmdShip"), QStringLiteral("&Delivery address"));
    header->arrange({}, {cmdClientDetails, cmdShip}, 8);

    const DocumentLines lines(TheLot, QStringLiteral("Delete l&ine"));
    dgLines = lines.dgLines;
    wireLines();
    SubButtons = lines.SubButtons;
    cmdAddLine = lines.cmdAddLine;
    cmdDeleteLine = lines.cmdDeleteLine;
    connect(cmdAddLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdAddLine_Click(); }); });
    connect(cmdDeleteLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdDeleteLine_Click(); }); });

    Freight = new QWidget(TheLot);
    Freight->setObjectName(QStringLiteral("Freight"));
    txtFreight = Kit::box(Freight, QStringLiteral("txtFreight"));
    txtFreight->setMaximumWidth(110);
    txtFreight->setAlignment(Qt::AlignRight);
    txtFreightTax = Kit::box(Freight, QStringLiteral("txtFreightTax"));
    txtFreightTax->setReadOnly(true);
    txtFreightTax->setAlignment(Qt::AlignRight);
    txtFreightTax->setAccessibleName(QStringLiteral("Freight tax"));
    txtFreightTax->hide();
    auto* freight = new QHBoxLayout(Freight);
    freight->setContentsMargins(0, 0, 0, 0);
    freight->addWidget(Kit::label(Freight, QStringLiteral("Freight & delivery")));
    freight->addWidget(txtFreight);
    freight->addWidget(txtFreightTax);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Freight, 0, Qt::AlignTop);
    bottom->addStretch();
    bottom->addWidget(SubButtons, 0, Qt::AlignTop);
    Kit::tabOrder({txtFreight, cmdAddLine, cmdDeleteLine});

    auto* lot = new QVBoxLayout(TheLot);
    lot->setContentsMargins(10, 10, 10, 4);
    lot->setSpacing(8);
    lot->addWidget(header);
    lot->addWidget(dgLines, 1);
    lot->addLayout(bottom);
    addBody(host);

    // The strip.
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("Add &new"), [this] { cmdAddNew_Click(); });
    cmdActions = addButton(QStringLiteral("cmdActions"), QStringLiteral("&More actions..."), [this] { cmdActions_Click(); });
    cmdActions->setToolTip(QStringLiteral("Show other actions which can performed"));
    adoSource = new RecordNavigator(Buttons);
    adoSource->setMinimumWidth(260);
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    adoSource->setCaption(QStringLiteral(" reading data ... please wait"));
    adoSource->events().WillMove = [this](bool& Cancel) { adoSource_WillMove(Cancel); };
    adoSource->events().MoveComplete = [this] { adoSource_MoveComplete(); };
    adoSource->events().Error = [this](const QString& d) {
        prompt().msgBox(d, int(MsgBox::OKOnly) | int(MsgBox::Critical), m_title);
    };
    placeWidget(adoSource);
    cmdSearch = addButton(QStringLiteral("cmdSearch"), QStringLiteral("&Search"), [this] { cmdSearch_Click(); }, true);
    cmdPrint = new cktButton(Buttons, QStringLiteral("cmdPrint"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setCaption(QStringLiteral(" &Print"));
    cmdPrint->setFixedSize(cmdSearch->sizeHint().width() + 10, cmdSearch->sizeHint().height());
    placeWidget(cmdPrint, true);
    connect(cmdPrint, &cktButton::Click, this, [this] { guarded([this] { cmdPrint_Click(); }); });
}

void frmPurchaseOrders::buildPanels()
{
    // The delivery address, over the whole screen.
    Ship = addPanel(QStringLiteral("Ship"));
    for (int i = 0; i < 5; ++i) {
        txtShip[i] = Kit::box(Ship, QStringLiteral("txtShip_%1").arg(i));
        txtShip[i]->setMaxLength(kShipLength[i]);
    }
    txtShip[0]->setMinimumWidth(300);
    txtShip[2]->setMaximumWidth(60);
    txtShip[3]->setMaximumWidth(70);
    txtShip[3]->setAccessibleName(QStringLiteral("Postcode")); // beside the state, under "State / Pcode"
    cmdUseDefault = Kit::button(Ship, QStringLiteral("cmdUseDefault"), QStringLiteral("&Use default"));
    cmdMakeDefault = Kit::button(Ship, QStringLiteral("cmdMakeDefault"), QStringLiteral("Make this de&fault"));
    cmdShipClose = Kit::button(Ship, QStringLiteral("cmdShipClose"), QStringLiteral("&OK"));
    cmdShipClose->setToolTip(QStringLiteral("Return to previous screen (Esc)"));
    auto* title = Kit::label(Ship, QStringLiteral("Delivery address"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* shipButtons = new QHBoxLayout;
    shipButtons->setSpacing(6);
    shipButtons->addWidget(cmdUseDefault);
    shipButtons->addWidget(cmdMakeDefault);
    shipButtons->addStretch();
    shipButtons->addWidget(cmdShipClose);
    QGridLayout* form = Kit::form(Ship,
                                  {
                                      {Kit::span(title, 2)},
                                      {"Address", txtShip[0]},
                                      {"Suburb / city", txtShip[1]},
                                      {"State / Pcode", Kit::row({txtShip[2], txtShip[3]}, true)},
                                      {"Business name", txtShip[4]},
                                      {Kit::span(shipButtons, 2)},
                                  },
                                  {1}, QMargins(14, 12, 14, 12), false);
    form->setVerticalSpacing(6);
    connect(cmdUseDefault, &QPushButton::clicked, this, [this] { guarded([this] { cmdUseDefault_Click(); }); });
    connect(cmdMakeDefault, &QPushButton::clicked, this, [this] { guarded([this] { cmdMakeDefault_Click(); }); });
    connect(cmdShipClose, &QPushButton::clicked, this, &frmPurchaseOrders::cmdShipClose_Click);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), Ship);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &frmPurchaseOrders::cmdShipClose_Click);

    // The special instructions, over the body.
    Notes = Kit::panel(TheLot, QStringLiteral("Notes"));
    txtNotes = new QPlainTextEdit(Notes);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->installEventFilter(this);
    cmdNotesClose = Kit::button(Notes, QStringLiteral("cmdNotesClose"), QStringLiteral("O&K"));
    cmdNotesClose->setToolTip(QStringLiteral("Return to previous screen (Esc)"));
    auto* notes = new QVBoxLayout(Notes);
    notes->setContentsMargins(12, 10, 12, 10);
    notes->addWidget(Kit::label(Notes, QStringLiteral("Special instructions")));
    notes->addWidget(txtNotes, 1);
    notes->addWidget(cmdNotesClose, 0, Qt::AlignRight);
    Notes->resize(420, 220);
    connect(cmdNotesClose, &QPushButton::clicked, Notes, &QWidget::hide);

    // The boxes whose keys and focus the screen follows.
    for (QWidget* w : {static_cast<QWidget*>(txtDate), static_cast<QWidget*>(txtNumber),
                       static_cast<QWidget*>(cboClient->lineEdit()), static_cast<QWidget*>(txtFreight)})
        w->installEventFilter(this);
    NumberBox::Attach(txtFreight, NumberBox::Kind::Money, QStringLiteral("The freight must be a numeric value."));
    connect(cboClient, &QComboBox::editTextChanged, this, [this] { cboClient_Change(); });
    connect(cboClient, qOverload<int>(&QComboBox::activated), this, [this] { cboClient_Change(); });
    connect(cboDate, &QToolButton::clicked, this, [this] { guarded([this] { cboDate_Click(); }); });
    connect(cmdClientDetails, &QPushButton::clicked, this, [this] { guarded([this] { cmdClientDetails_Click(); }); });
    connect(cmdShip, &QPushButton::clicked, this, &frmPurchaseOrders::cmdShip_Click);
}

QAction* frmPurchaseOrders::entry(QMenu* menu, const char* name, const char* caption, const std::function<void()>& onClick)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, onClick] { guarded(onClick); });
    return a;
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

Recordset* frmPurchaseOrders::rs() const { return adoSource->recordset(); }

bool frmPurchaseOrders::onRow() const { return adoSource->Position() > 0; }

qint64 frmPurchaseOrders::CurrentNumber() const
{
    return rs() && onRow() ? rs()->Value(QStringLiteral("Number")).toLongLong() : 0;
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
        openData();
    });
}

void frmPurchaseOrders::openData()
{
    m_loadLines = false;
    m_skipSave = true;
    const bool opened = adoSource->setRecordSource(env().Connection(), PurchaseOrderStore::ListSql(m_table));
    m_skipSave = false;
    m_loadLines = true;
    if (!opened) return;
    if (adoSource->property("bound").isNull()) {
        adoSource->setProperty("bound", true);
        adoSource->bind(txtNumber, QStringLiteral("Number"));
        adoSource->bind(txtDate, QStringLiteral("Date"), true);
        for (int i = 0; i < 5; ++i) adoSource->bind(txtShip[i], kShipFields[i]);
        adoSource->bind(txtClient, QStringLiteral("Client"));
    }
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    else adoSource_MoveComplete();
}

bool frmPurchaseOrders::ShowSearchHit(const QVariantMap& hit)
{
    const QString letter = hit.value(QStringLiteral("LedgerLetter")).toString();
    setTable(letter);
    if (m_table.isEmpty() || m_table != letter.trimmed().left(1).toUpper()) return false;
    bool found = false;
    guarded([&] {
        found = adoSource->FindFirst(QStringLiteral("Number = %1").arg(hit.value(QStringLiteral("Number")).toLongLong()));
    });
    return found;
}

// ---- Navigation and saving ----------------------------------------------------------------------

void frmPurchaseOrders::adoSource_WillMove(bool& Cancel)
{
    if (m_skipSave) return;
    if (!SaveCurrentRecord(false)) Cancel = true;
}

void frmPurchaseOrders::adoSource_MoveComplete()
{
    const int count = adoSource->RecordCount();
    adoSource->setCaption(count > 0 ? QStringLiteral(" purchase order %1 of %2").arg(adoSource->Position()).arg(count)
                                    : QStringLiteral(" no purchase orders"));
    TheLot->setVisible(count > 0);
    NoOrders->setVisible(count == 0);
    cmdActions->setEnabled(count > 0);
    cmdPrint->setEnabled(count > 0);
    ShowUnboundFields();
    txtClient_Change();
    if (m_loadLines && onRow()) LoadLines();
}

void frmPurchaseOrders::LoadLines()
{
    guarded([this] {
        auto lines = std::make_unique<Recordset>();
        lines->Open(env().Connection(), PurchaseOrderStore::LinesSql(m_table), {CurrentNumber()}, CursorType::Keyset);
        dgLines->setRecordset(lines.get());
        dgLines->setColumnSet(kOrderLineColumns);
        dgLines->Populate();
        m_lines = std::move(lines);
    });
}

void frmPurchaseOrders::ShowUnboundFields()
{
    const bool row = onRow();
    const QVariant freight = row ? rs()->Value(QStringLiteral("Freight")) : QVariant();
    const QVariant tax = row ? rs()->Value(QStringLiteral("FreightTax")) : QVariant();
    txtFreight->setText(row ? vb::FormatNumber(vb::Nz(freight, 0).toDouble(), QStringLiteral("Currency")) : QString());
    txtFreightTax->setText(row ? QString::number(vb::Nz(tax, 0).toDouble(), 'g', 15) : QString());
    const QVariant notes = row ? rs()->Value(QStringLiteral("Notes")) : QVariant();
    txtNotes->setPlainText(vb::IsNull(notes) ? QString() : notes.toString());
}

bool frmPurchaseOrders::SaveHeader()
{
    if (!NumberBox::Check(txtFreight)) return false;
    if (!rs() || !onRow()) return true;
    bool saved = false;
    guarded([&] {
        Recordset& r = *rs();
        const double freight = money(txtFreight->text());
        const double tax = money(txtFreightTax->text());
        if (vb::Nz(r.Value(QStringLiteral("Freight")), 0).toDouble() != freight) r.setValue(QStringLiteral("Freight"), freight);
        if (vb::Nz(r.Value(QStringLiteral("FreightTax")), 0).toDouble() != tax) r.setValue(QStringLiteral("FreightTax"), tax);
        const QString notes = txtNotes->toPlainText();
        const QVariant stored = r.Value(QStringLiteral("Notes"));
        if ((vb::IsNull(stored) ? QString() : stored.toString()) != notes)
            r.setValue(QStringLiteral("Notes"), notes.isEmpty() ? QVariant() : QVariant(notes));
        // The bound boxes; a refusal is shown by the navigator and the typed text stays.
        if (!adoSource->SaveBoundFields()) return;
        if (r.Mode() != EditMode::None) {
            try {
                r.Update();
            } catch (...) {
                r.CancelUpdate();
                throw;
            }
        }
        saved = true;
    });
    return saved;
}

bool frmPurchaseOrders::SaveCurrentRecord(bool GridOnly)
{
    bool committed = false;
    if (!guarded([&] { committed = dgLines->Recordset() ? dgLines->Commit() : true; }) || !committed) return false;
    if (GridOnly) return true;
    return SaveHeader();
}

void frmPurchaseOrders::NewPurchaseOrder()
{
    const qint64 number = PurchaseOrderStore::AddPurchaseOrder(env().Connection(), m_table, services().today());
    m_skipSave = true;
    m_loadLines = false;
    adoSource->Refresh();
    m_loadLines = true;
    if (!adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) adoSource->MoveLast();
    m_skipSave = false;
}

void frmPurchaseOrders::DeletePurchaseOrder()
{
    if (!onRow() || !SaveCurrentRecord(false)) return;
    const PurchaseOrderStore::DeleteOutcome outcome =
        PurchaseOrderStore::DeletePurchaseOrder(env().Connection(), m_table, CurrentNumber(), m_title);
    if (outcome != PurchaseOrderStore::DeleteOutcome::Deleted) return;
    m_skipSave = true;
    m_loadLines = false;
    adoSource->Refresh();
    m_loadLines = true;
    m_skipSave = false;
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    else adoSource_MoveComplete();
}

void frmPurchaseOrders::CancelPurchaseOrderChanges()
{
    try {
        if (rs() && rs()->Mode() != EditMode::None) rs()->CancelUpdate();
    } catch (const AppError&) {
    }
    adoSource->ShowBoundFields();
    ShowUnboundFields();
    txtClient_Change();
}

void frmPurchaseOrders::MoveGridCell(QWidget* Ctl, int KeyCode, int)
{
    SetControlTag(Ctl, QString());
    if (KeyCode == 13) focusNextChild();
    else if (KeyCode == 8 || KeyCode == 46) SetControlTag(Ctl, QStringLiteral("NoChange"));
}

// ---- Commands ----------------------------------------------------------------------------------

void frmPurchaseOrders::cmdAddNew_Click()
{
    if (!SaveCurrentRecord(true)) return;
    NewPurchaseOrder();
    cboClient->setFocus();
}

void frmPurchaseOrders::cmdActions_Click()
{
    const QPoint at = cmdActions->mapToGlobal(QPoint(0, 0));
    const QSize size = mnuActions->sizeHint();
    QPoint pos(at.x() - size.width() - 4, at.y() + cmdActions->height() - size.height() - 1);
    if (isMaximized()) pos.setY(at.y() + cmdActions->height());
    mnuActions->popup(pos);
}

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

void frmPurchaseOrders::mnuEditNotes_Click()
{
    Notes->move((TheLot->contentsRect().width() - Notes->width()) / 2, (TheLot->contentsRect().height() - Notes->height()) / 2);
    Notes->show();
    Notes->raise();
    txtNotes->setFocus();
}

void frmPurchaseOrders::mnuEditConditions_Click()
{
    QWidget* editor = WindowRegistry::instance().create(QStringLiteral("frmEditTemplate"));
    if (!editor) throw AppError(QStringLiteral("The text template editor is not available."));
    editor->setProperty("Key", QStringLiteral("PurchaseOrderNotes"));
    editor->show();
}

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

// ---- Header boxes and the picker ---------------------------------------------------------------

void frmPurchaseOrders::txtFreight_KeyPress()
{
    const InvoiceHeaderRules::Freight f =
        InvoiceHeaderRules::FreightOnEnter(txtFreight->text(), env().GetSetting(QStringLiteral("SalesTaxRate")));
    if (!f.handled) return;
    txtFreight->setText(f.freight);
    txtFreightTax->setText(f.tax);
}

void frmPurchaseOrders::txtFreight_LostFocus()
{
    const InvoiceHeaderRules::Freight f =
        InvoiceHeaderRules::FreightOnLeave(txtFreight->text(), env().GetSetting(QStringLiteral("SalesTaxRate")));
    if (!f.handled) return;
    if (txtFreight->text() != f.freight) txtFreight->setText(f.freight);
    txtFreightTax->setText(f.tax);
}

frmPicker* frmPurchaseOrders::connectPicker()
{
    // The shared picker is made again after the data file was closed: its events are followed anew.
    frmPicker* picker = GetPicker();
    if (m_picker == picker) return picker;
    m_picker = picker;
    connect(picker, &frmPicker::Change, this, &frmPurchaseOrders::Picker_Change);
    connect(picker, &frmPicker::Dismissed, this, &frmPurchaseOrders::Picker_Dismissed);
    return picker;
}

void frmPurchaseOrders::cboDate_Click()
{
    frmPicker* picker = connectPicker();
    picker->setTag(QStringLiteral("combo"));
    picker->setAction(1);
    const QDate typed = vb::ParseDate(txtDate->text());
    picker->setValue(typed.isValid() ? typed : services().today());
    if (picker->Action() == 0) return;
    m_pickerOurs = true;
    const QPoint at = txtDate->mapToGlobal(QPoint(0, 0));
    picker->PlaceAt(QRect(at, QSize(txtDate->width() + cboDate->width(), txtDate->height())));
}

void frmPurchaseOrders::Picker_Change()
{
    // Only a pick this screen asked for.
    if (!m_pickerOurs) return;
    frmPicker* picker = GetPicker();
    QVariant cell;
    if (dgLines->Recordset() && dgLines->Recordset()->AbsolutePosition() > 0) cell = dgLines->Value();
    switch (InvoiceHeaderRules::RoutePick(picker->Tag(), picker->Action(), cell, picker->Value())) {
    case InvoiceHeaderRules::PickTarget::GridCell: dgLines->setValue(picker->Value()); break;
    case InvoiceHeaderRules::PickTarget::DateBox:
        txtDate->setText(vb::FormatDate(vb::DateFromSql(picker->Value()), QStringLiteral("dd/mm/yyyy")));
        break;
    case InvoiceHeaderRules::PickTarget::None: break;
    }
}

void frmPurchaseOrders::Picker_Dismissed()
{
    if (!m_pickerOurs) return;
    m_pickerOurs = false;
    if (isVisible()) activateWindow();
}

// ---- Delivery address -------------------------------------------------------------------------

void frmPurchaseOrders::cmdUseDefault_Click()
{
    const QStringList address = BusinessDeliveryAddress(env().GetSetting(QStringLiteral("BusinessAddress")),
                                                        env().GetSetting(QStringLiteral("BusinessName")));
    for (int i = 0; i < 5; ++i) txtShip[i]->setText(address.value(i));
}

void frmPurchaseOrders::cmdMakeDefault_Click()
{
    QStringList delivery;
    for (QLineEdit* box : txtShip) delivery << box->text();
    if (!InvoiceStore::MakeDefaultDelivery(env().Connection(), txtClient->text(), delivery))
        prompt().msgBox(QString::fromLatin1(InvoiceStore::NoClientToUpdateText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        m_title);
}

void frmPurchaseOrders::cmdShip_Click()
{
    if (Ship->isVisible()) Ship->hide();
    else showPanel(Ship);
    TheLot->setEnabled(!Ship->isVisible());
    Buttons->setEnabled(!Ship->isVisible());
}

void frmPurchaseOrders::cmdShipClose_Click()
{
    Ship->hide();
    TheLot->setEnabled(true);
    Buttons->setEnabled(true);
}

// ---- Events of the window ----------------------------------------------------------------------

bool frmPurchaseOrders::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? 13
                         : key->key() == Qt::Key_Backspace                         ? 8
                         : key->key() == Qt::Key_Delete                            ? 46
                                                                                   : 0;
        if (watched == txtFreight) {
            if (code == 13) guarded([this] { txtFreight_KeyPress(); });
        } else if (watched == txtDate || watched == txtNumber || watched == cboClient->lineEdit()) {
            QWidget* box = watched == cboClient->lineEdit() ? static_cast<QWidget*>(cboClient) : static_cast<QWidget*>(watched);
            if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt)
                MoveGridCell(box, code, 0);
            if (code == 13) return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == txtFreight) guarded([this] { txtFreight_LostFocus(); });
        else if (watched == txtNotes) {
            // The box keeps its line breaks as LF; the trim is of whole CR LF pairs.
            const QString typed = txtNotes->toPlainText();
            QString trimmed = InvoiceHeaderRules::TrimNotes(QString(typed).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
            trimmed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (trimmed != typed) txtNotes->setPlainText(trimmed);
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

void frmPurchaseOrders::changeEvent(QEvent* event)
{
    RecordScreen::changeEvent(event);
    // Form_Deactivate: the delivery address closes.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && Ship->isVisible()) {
        QWidget* active = QApplication::activeWindow();
        if (active && active->isAncestorOf(this)) return;
        cmdShipClose_Click();
    }
}

bool frmPurchaseOrders::ConfirmClose()
{
    if (m_table.isEmpty()) return true;
    return SaveCurrentRecord(false);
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

void frmPurchaseOrders::cmdAddLine_Click()
{
    if (!onRow() || !m_lines || !SaveCurrentRecord(true)) return;
    dgLines->SetFocus();
    dgLines->AddNew();
}

void frmPurchaseOrders::cmdDeleteLine_Click()
{
    if (!onRow() || !m_lines) return;
    dgLines->Delete();
}
