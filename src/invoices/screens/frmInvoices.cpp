/*
 * Runs the invoice screen of one ledger (debtors or creditors): a header bound to the record
 * navigator, a grid of the invoice's lines, freight boxes, and menus for actions, printing, the
 * client and the grid's pop-up. changeLedger switches the captions and visible boxes and then
 * opens that ledger's list. Each move of the navigator refreshes the place caption and the client,
 * and reloads the lines unless LoadLines is false. The grid's events pass through LineState, which
 * keeps the checks and write of a line together in one transaction until AfterUpdate ends it or a
 * deferred check abandons it. Commands that leave the invoice (new, print, pay, filter, delete,
 * ledger change) call SaveCurrentRecord first and stop when it refuses. The payment and credit
 * dialogs are made once, kept in Payment and Reverse, and answer through connected signals.
 */
#include "invoices/screens/frmInvoices.h"

#include "base/AppError.h"
#include "cashbook/ClientStore.h"
#include "cashbook/SimilarRows.h"
#include "cktButton.h"
#include "controls/ColumnDef.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DocumentBlocks.h"
#include "controls/widgets/RecordDialog.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "controls/GridHelper.h"
#include "invoices/InvoiceHeaderRules.h"
#include "invoices/InvoiceLineCredit.h"
#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceStore.h"
#include "platform/InvoiceLedger.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoiceReverse.h"
#include "invoices/screens/frmPayment.h"
#include "invoices/screens/frmSelectClient.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/ReferenceCodes.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

namespace {

// The columns of the line grid.
const QList<ColumnDef> kInvoiceLineColumns = {
    {.Caption = "Date", .Field = "Date", .Style = ColumnStyle::DropDown, .Width = 0.16, .Format = "dd/mm/yyyy",
     .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Description", .Field = "Description", .Width = 0.16, .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Account", .Field = "Account", .Style = ColumnStyle::DropDown, .Width = 0.17,
     .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Qty", .Field = "Quantity", .Width = 0.05, .Align = ColumnAlign::Right, .Updateable = true},
    {.Caption = "Price", .Field = "Price", .Width = 0.10, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
    {.Caption = "GST Rate", .Field = "Tax", .Width = 0.06, .Format = "0%", .Align = ColumnAlign::Right,
     .SkipFocus = true, .Updateable = true},
    {.Caption = "GST Amount", .Field = "TaxAmount", .Width = 0.10, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true, .Updateable = true},
    {.Caption = "Total", .Field = "TotalDue", .Width = 0.10, .Format = "$#,##0.00", .Align = ColumnAlign::Right,
     .Updateable = true},
    {.Caption = "Still Due", .Field = "StillDue", .Width = 0.10, .Locked = true, .Format = "$#,##0.00",
     .Align = ColumnAlign::Right, .SkipFocus = true, .Updateable = true},
};

} // namespace

// The body and menus are built before loadForm. LoadLines is set only after loadForm has run, so
// the flag is true for every navigator move from then on.
frmInvoices::frmInvoices(QWidget* parent)
    : DocumentScreen(QStringLiteral("frmInvoices"), QStringLiteral("Debtor Invoices"), QStringLiteral("invoices.html"), parent)
{
    buildBody();
    buildMenus();
    resize(820, 560);

    // Form_Load
    loadForm();
    const bool medical = services().medicalEdition;
    // The entries are found by object name, so these names must match the ones given in
    // buildMenus. A name that is not found is skipped, and the three entries show only in the
    // medical edition.
    for (const char* name : {"mnuPrintSep", "mnuPrintMedicalInvoice", "mnuPrintMedicalReceipt"})
        if (QAction* a = mnuPrint->findChild<QAction*>(QString::fromLatin1(name))) a->setVisible(medical);
    LoadLines = true;
}

frmInvoices::~frmInvoices() = default;

void frmInvoices::buildBody()
{
    // Shown in place of the body when the ledger has no invoices.
    QWidget* host = startBody(&NoInvoices, QStringLiteral("NoInvoices"), QStringLiteral("There are currently no existing invoices"),
                              QStringLiteral("Click the 'Add new' button at the bottom of the screen to create a new "
                                             "invoice and start editing it."));

    // The header's client drop-down callback fills the client list through cboClient_DropDown, the
    // same call txtClient_Change and addClient make.
    auto* header = new DocumentHeader(TheLot, QStringLiteral("Invoice Number"), QStringLiteral("Invoice Date"),
                                      [this] { cboClient_DropDown(); });
    lblNumber = header->lblNumber;
    // Named as its caption: the caption leads the supplier's number instead on a creditor invoice.
    header->txtNumber->setAccessibleName(QStringLiteral("Invoice Number"));
    takeHeader(header);
    lblClient = header->lblClient;
    txtRefNumber = Kit::box(header, QStringLiteral("txtRefNumber"));
    // The supplier's reference is held to 20 characters. The box stays hidden until changeLedger
    // shows it for the creditors ledger.
    txtRefNumber->setMaxLength(20);
    txtRefNumber->setMaximumWidth(160);
    txtRefNumber->setAccessibleName(QStringLiteral("Supplier's reference number"));
    txtRefNumber->hide();
    cmdEditClient = Kit::button(header, QStringLiteral("cmdEditClient"), QStringLiteral("C&lient details..."));
    cmdClientDetails = Kit::button(header, QStringLiteral("cmdClientDetails"), QStringLiteral("Client de&tails"));
    cmdClientDetails->hide();
    // A refused name keeps the focus: an invoice is not left without its client.
    makeClientBox(QStringLiteral("[NEW]"), {.keepFocusOnRefusal = true, .keptOnRecord = true});
    cmdShip = Kit::button(header, QStringLiteral("cmdShip"), QStringLiteral("Deli&very address"));
    cmdShip->hide();
    header->arrange({txtRefNumber}, {cmdEditClient, cmdClientDetails, cmdShip}, 8);

    // Besides the delete button, the lines block gets one extra button beside it (the bill) and
    // two more in its command row (pay and credit). They are fetched by the object names given
    // here.
    const DocumentLines lines(TheLot, QStringLiteral("&Delete line"), {{"cmdShowBill", "Show original &bill"}},
                              // Print has P: Pay takes its next letter.
                              {{"cmdPay", "Pa&y..."}, {"cmdReverse", "&Credit line"}});
    takeLines(lines);
    // wireLines hooks its handlers onto dgLines, so it runs only after the lines block has been
    // taken over.
    wireLines();
    cmdShowBill = lines.button("cmdShowBill");
    cmdShowBill->hide();
    cmdAddLine->setToolTip(QStringLiteral("Add a new entry to this invoice"));
    cmdDeleteLine->setToolTip(QStringLiteral("Remove selected entries from this invoice"));
    cmdPay = lines.button("cmdPay");
    cmdReverse = lines.button("cmdReverse");
    // Each click goes through guarded. Its boolean result is ignored here, so a failing command
    // simply ends.
    connect(cmdPay, &QPushButton::clicked, this, [this] { guarded([this] { cmdPay_Click(); }); });
    connect(cmdReverse, &QPushButton::clicked, this, [this] { guarded([this] { cmdReverse_Click(); }); });
    connect(cmdShowBill, &QPushButton::clicked, this, [this] { guarded([this] { cmdShowBill_Click(); }); });

    // makeFreightBoxes provides Freight, txtFreight and txtFreightTax, which the grid layout below
    // places.
    makeFreightBoxes();
    txtPurchaseOrder = Kit::box(Freight, QStringLiteral("txtPurchaseOrder"));
    txtPurchaseOrder->setMaximumWidth(160);
    // The freight block is two rows. Row 0 has the caption, the freight amount and its tax; row 1
    // has the caption and the purchase-order box.
    auto* freight = new QGridLayout(Freight);
    freight->setContentsMargins(0, 0, 0, 0);
    freight->addWidget(Kit::label(Freight, QStringLiteral("Freight & delivery")), 0, 0);
    freight->addWidget(txtFreight, 0, 1);
    freight->addWidget(txtFreightTax, 0, 2);
    freight->addWidget(Kit::label(Freight, QStringLiteral("Related purchase order")), 1, 0);
    freight->addWidget(txtPurchaseOrder, 1, 1);

    layOut(host, header, Freight);
    // Tab takes the line of the freight box before the purchase order's below it.
    Kit::tabOrder({txtFreight, cmdAddLine, cmdDeleteLine, cmdPay, cmdReverse, txtPurchaseOrder});

    buildStrip(QStringLiteral("&Print"));
    cmdAddNew->setToolTip(QStringLiteral("Create a new invoice"));

    // Each caption is paired with a delivery-box index, so "Business name" goes to box 4 although
    // it is listed first. cmdUseDefault_Click fills boxes 0 to 4 by those same indexes.
    buildShip({{QStringLiteral("Business name"), 4},
               {QStringLiteral("Delivery address"), 0},
               {QStringLiteral("Suburb / city"), 1},
               {QStringLiteral("State / Pcode"), 2}});
    buildNotes();
    followBoxes();
    // Unlike the line buttons, this button is connected directly, not through guarded. Its handler
    // only pops up the client menu.
    connect(cmdEditClient, &QPushButton::clicked, this, &frmInvoices::cmdEditClient_Click);
}

void frmInvoices::buildMenus()
{
    mnuActions = newMenu("mnuActions", "Actions");
    // Like the add button, the menu entry saves the shown invoice first and makes no new one when
    // the save is refused.
    entry(mnuActions, "mnuActionNew", "Create new invoice", [this] {
        if (SaveCurrentRecord(false)) NewInvoice();
    });
    entry(mnuActions, "mnuActionRemove", "Remove current invoice", [this] { DeleteInvoice(); });
    entry(mnuActions, "mnuActionCancel", "Cancel changes made to the current invoice", [this] { CancelInvoiceChanges(); });
    mnuActions->addSeparator()->setObjectName(QStringLiteral("mnuSep"));
    entry(mnuActions, "mnuEditNotes", "Special &instructions", [this] { mnuEditNotes_Click(); });
    // The entry is kept in a member so cmdActions_Click can enable it each time the menu opens.
    mnuEditConditions = entry(mnuActions, "mnuEditConditions", "&Conditions", [this] { mnuEditConditions_Click(); });

    mnuPrint = newMenu("mnuPrint", "Print");
    entry(mnuPrint, "mnuPrintMedicalInvoice", "... memorandum of fees", [this] { mnuPrintMedical_Click(false); });
    entry(mnuPrint, "mnuPrintMedicalReceipt", "... receipt", [this] { mnuPrintMedical_Click(true); });
    mnuPrint->addSeparator()->setObjectName(QStringLiteral("mnuPrintSep"));
    // The two flags of PrintInvoice are Credit and Balance: invoice is (false,false), reprint is
    // (false,true) and credit note is (true,false).
    entry(mnuPrint, "mnuPrintInvoice", "... invoice", [this] { PrintInvoice(false, false); });
    entry(mnuPrint, "mnuPrintBalance", "... reprint invoice", [this] { PrintInvoice(false, true); });
    entry(mnuPrint, "mnuPrintCredit", "... credit note", [this] { PrintInvoice(true, false); });
    entry(mnuPrint, "mnuPrintStatement", "... statement", [this] { mnuPrintStatement_Click(); });

    mnuEditClient = newMenu("mnuEditClient", "Edit client");
    entry(mnuEditClient, "mnuEditDetails", "Edit details", [this] { mnuEditDetails_Click(); });
    entry(mnuEditClient, "mnuEditShip", "Edit delivery address", [this] { mnuEditShip_Click(); });
    mnuEditClient->addSeparator()->setObjectName(QStringLiteral("mnuEditSep"));
    // The entry is checkable. mnuEditFilter_Click reads the mark after Qt has already toggled it.
    mnuEditFilter = entry(mnuEditClient, "mnuEditFilter", "Filter by this client", [this] { mnuEditFilter_Click(); });
    mnuEditFilter->setCheckable(true);

    mnuPopup = newMenu("mnuPopup", "Popup");
    mnuShowDebitsCredits = entry(mnuPopup, "mnuShowDebitsCredits", "Show debits and credits", [this] { mnuShowDebitsCredits_Click(); });
    mnuAutoDebitsCredits =
        entry(mnuPopup, "mnuAutoDebitsCredits", "Automatically show debits and credits", [this] { mnuAutoDebitsCredits_Click(); });
    mnuAutoDebitsCredits->setCheckable(true);
}

// ---- The ledger letter ----------------------------------------------------------------------

void frmInvoices::changeLedger(InvoiceLedger::Ledger ledger)
{
    // A shown invoice is saved before the ledger changes. A refused save leaves both m_ledger and
    // the screen on the old ledger.
    if (rs() && onRow() && !SaveCurrentRecord(false)) return;
    m_ledger = ledger;
    const bool creditor = ledger == InvoiceLedger::Ledger::Creditors;
    // The freight block always shows for creditors, and for debtors only outside the medical
    // edition.
    Freight->setVisible(creditor || !services().medicalEdition);
    // A debtor invoice shows its own number; a creditor invoice shows the supplier's reference in
    // its place.
    txtNumber->setVisible(!creditor);
    txtRefNumber->setVisible(creditor);
    // The caption's letter reaches the number shown: the supplier's own on a creditor invoice.
    lblNumber->setBuddy(creditor ? txtRefNumber : txtNumber);
    lblClient->setText(creditor ? QStringLiteral("Supplier Name") : QStringLiteral("Client Name"));
    cmdEditClient->setText(creditor ? QStringLiteral("Supp&lier details...") : QStringLiteral("C&lient details..."));
    mnuEditFilter->setText(creditor ? QStringLiteral("Filter by this supplier") : QStringLiteral("Filter by this client"));
    // The filter mark is cleared because the new ledger's list is opened without a client filter.
    mnuEditFilter->setChecked(false);
    // For example, the creditors ledger gives the title "Creditor Invoices" together with
    // InvoiceStore's list query for that ledger.
    openLedger((creditor ? QStringLiteral("Creditor") : QStringLiteral("Debtor")) + QStringLiteral(" Invoices"),
               InvoiceStore::ListSql(ledger));
}

void frmInvoices::bindBoxes()
{
    DocumentScreen::bindBoxes();
    // These are the two boxes this screen binds beyond the base screen's set.
    adoSource->bind(txtRefNumber, QStringLiteral("ReferenceNumber"));
    adoSource->bind(txtPurchaseOrder, QStringLiteral("RelatedPurchaseOrder"));
}

// ---- Navigation -------------------------------------------------------------------------------

void frmInvoices::adoSource_MoveComplete()
{
    // With 12 invoices and the navigator on the third, the caption becomes " invoice 3 of 12". An
    // empty list gives " no invoices", and " (filtered)" is appended while the client filter is
    // on.
    const int count = adoSource->RecordCount();
    QString caption;
    if (count > 0) caption = QStringLiteral(" invoice %1 of %2").arg(adoSource->Position()).arg(count);
    else caption = QStringLiteral(" no invoices");
    if (mnuEditFilter->isChecked()) caption += QStringLiteral(" (filtered)");
    showPlace(NoInvoices, caption);
    ShowUnboundFields();
    showStoredClient();
    // The lines are skipped while LoadLines is false, which mnuEditFilter_Click uses during its
    // intermediate move, and when no row is current.
    if (!LoadLines || !onRow()) return;
    LoadInvoiceLines();
    // The bill button is re-evaluated on each move. If the check throws, the button keeps its
    // previous visibility.
    guarded([this] { cmdShowBill->setVisible(showBillAvailable()); });
}

void frmInvoices::LoadInvoiceLines()
{
    // Lines are edited in place, on the environment's connection, so a line's write and its
    // audit row share one transaction.
    LineState.Abandon();
    openLines(InvoiceStore::LinesSql(ledger()), kInvoiceLineColumns);
}

// ---- Commands ----------------------------------------------------------------------------------

void frmInvoices::cmdAddNew_Click()
{
    // The invoice shown is saved first, as for Print and closing: a header refused (a date that
    // is no date) keeps the screen on it, before a client is asked for the new one.
    if (SaveCurrentRecord(false)) NewInvoice();
}

void frmInvoices::cmdActions_Click()
{
    // Conditions are enabled only when a screen named frmEditTemplate is registered, and this is
    // checked again on every opening of the menu.
    mnuEditConditions->setEnabled(WindowRegistry::instance().hasScreen(QStringLiteral("frmEditTemplate")));
    popup(mnuActions, cmdActions, true);
}

void frmInvoices::cmdPrint_Click()
{
    // A refused save keeps the print menu closed, so nothing is printed from unsaved header
    // values.
    if (!SaveCurrentRecord(false)) return;
    popup(mnuPrint, cmdPrint, false);
}

QString frmInvoices::searchKind() const
{
    // Any ledger other than creditors is described as the debtor kind.
    return ledger() == InvoiceLedger::Ledger::Creditors ? QStringLiteral("creditor invoice") : QStringLiteral("debtor invoice");
}

void frmInvoices::cmdEditClient_Click() { popup(mnuEditClient, cmdEditClient, true); }

void frmInvoices::PrintInvoice(bool Credit, bool Balance)
{
    if (!onRow()) return;
    // The invoice number comes from the box's text through vb::Val, not from the record, on the
    // recordset's own connection.
    InvoiceStore::PrintInvoice(rs()->Connection(), ledger(), vb::Val(txtNumber->text()), Credit, Balance);
}

void frmInvoices::mnuPrintMedical_Click(bool Balance)
{
    if (!onRow()) return;
    InvoiceStore::PrintMedicalInvoice(rs()->Connection(), ledger(), vb::Val(txtNumber->text()), Balance);
}

void frmInvoices::mnuPrintStatement_Click()
{
    // The statement needs no current row: it is built from the client box's text and today's date.
    InvoiceStore::PrintStatement(env().Connection(), ledger(), txtClient->text(), services().today());
}

void frmInvoices::NewInvoice()
{
    // The invoice shown is written as the new one is shown: its client is checked before a client
    // is asked for the new one.
    if (!clientKept()) return;
    // Owned here for one question: kept alive past its modal runs, then deleted.
    const std::unique_ptr<frmSelectClient> select(
        qobject_cast<frmSelectClient*>(WindowRegistry::instance().createOwned(QStringLiteral("frmSelectClient"), this)));
    // This throws when the registry could not create the dialog or the created window is not a
    // frmSelectClient.
    if (!select) throw AppError(QStringLiteral("The client selection is not available."));
    qint64 number = 0;
    // The loop ends in three ways: an empty selection (the user cancelled, so no invoice is made),
    // a committed add, or a thrown error. A vanished client rolls back, shows the not-found
    // message and asks again.
    for (;;) {
        select->exec();
        const QString client = select->Selected();
        if (client.isEmpty()) return;
        // The client the dialog took for the name is checked again inside the transaction that adds
        // the invoice: a code no client has any more is refused, and the dialog asks again, its name
        // looked up anew.
        QSqlDatabase db = env().Connection();
        Transaction tx(db);
        // The empty string passed as the second argument of StillNamed is a name this code does
        // not supply. Only the code the dialog returned is checked.
        if (ClientStore::StillNamed(db, client, QString())) {
            number = InvoiceStore::AddInvoice(db, ledger(), client, services().today(), env().UserName(), services().now());
            tx.commit();
            break;
        }
        tx.rollback();
        prompt().msgBox(this, ClientStore::NotFoundMessage(client), int(MsgBox::OKOnly) | int(MsgBox::Critical), m_title);
        select->LookUpAgain();
    }
    // The filter is dropped so the new invoice, whose client may differ, is in the list that
    // FindFirst searches.
    if (mnuEditFilter->isChecked() && rs()) {
        // The new invoice is shown among all of them.
        mnuEditFilter->setChecked(false);
        rs()->setFilter(QString());
        adoSource->ShowBoundFields();
    }
    refreshQuietly();
    // For invoice 57 the search is "Number = 57". If it is not found, the navigator goes to the
    // last row instead.
    if (!adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) adoSource->MoveLast();
    txtDate->setFocus();
    txtDate->selectAll();
}

void frmInvoices::DeleteInvoice()
{
    // Removal needs a current row and a successful save. Any outcome other than Deleted leaves the
    // screen on the same invoice.
    if (!onRow() || !SaveCurrentRecord(false)) return;
    const InvoiceStore::DeleteOutcome outcome = InvoiceStore::DeleteInvoice(env().Connection(), ledger(), CurrentNumber(),
                                                                            m_title, env().UserName(), services().now());
    if (outcome != InvoiceStore::DeleteOutcome::Deleted) return;
    showAfterRemoval();
}

// ---- The client box ----------------------------------------------------------------------------

void frmInvoices::txtClient_Change()
{
    // The list holds the names before the first one shows in it.
    if (cboClient->count() == 0 && !m_clientBox->NoClient()) cboClient_DropDown();
    // The base screen's change handling runs after the list has been filled.
    DocumentScreen::txtClient_Change();
}

bool frmInvoices::addClient(const QString& name)
{
    // The quick add: the client is stored with its code and name before its form shows, modally.
    bool added = false;
    // The result is false when AddNewClient threw (guarded returns false) or when it reported that
    // it added nothing. In both cases the form is not shown.
    if (!guarded([&] { added = m_clientBox->AddNewClient(clientForm(), name, false); }) || !added) return false;
    // Client holds the form that clientForm created. It is run modally, so the list below is
    // refreshed only after the user closes it.
    Client->exec();
    cboClient_DropDown();
    if (Client->CurrentName().isEmpty()) return false; // deleted again in the form
    cboClient->setEditText(Client->CurrentName());
    return true;
}

// ---- Delivery address, notes and client menu ---------------------------------------------------

void frmInvoices::cmdUseDefault_Click()
{
    // With no default address stored the boxes are left as they are. A shorter list blanks the
    // remaining boxes, because QStringList::value returns an empty string past its end.
    const std::optional<QStringList> address = InvoiceStore::DefaultDelivery(env().Connection(), txtClient->text());
    if (!address) return;
    for (int i = 0; i < 5; ++i) txtShip[i]->setText(address->value(i));
}

void frmInvoices::mnuEditConditions_Click() { showConditions(QStringLiteral("InvoiceNotes")); }

void frmInvoices::mnuEditDetails_Click()
{
    frmClients* form = clientForm();
    // The form is positioned on the client named in the box and shown without blocking, so the
    // invoice screen stays usable.
    form->MoveToClient(txtClient->text());
    form->show();
    form->raise();
}

void frmInvoices::mnuEditFilter_Click()
{
    // The entry is checkable: its mark has already been inverted.
    if (!rs()) return;
    if (mnuEditFilter->isChecked()) {
        // Filtering needs a current, saved invoice. Otherwise the mark that Qt just set is taken
        // back.
        if (!onRow() || !SaveCurrentRecord(false)) {
            mnuEditFilter->setChecked(false);
            return;
        }
        // The number is read before the filter, because setting the filter moves the recordset's
        // row.
        const qint64 number = CurrentNumber();
        rs()->setFilter(InvoiceStore::ClientFilter(txtClient->text()));
        adoSource->ShowBoundFields(); // the boxes follow the row the filter left the recordset on
        // m_skipSave is raised only across the move to the remembered invoice. If that invoice is
        // not in the filtered set, the first row is shown.
        m_skipSave = true;
        if (!adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) adoSource->MoveFirst();
        m_skipSave = false;
        return;
    }
    // Turning the filter off also saves first; a refused save puts the mark back.
    if (!SaveCurrentRecord(false)) {
        mnuEditFilter->setChecked(true);
        return;
    }
    // LoadLines is off while the unfiltered set rebinds, so no lines are loaded for the row the
    // recordset lands on in between. Only the final move loads them.
    LoadLines = false;
    const qint64 number = CurrentNumber();
    rs()->setFilter(QString());
    adoSource->ShowBoundFields();
    LoadLines = true;
    m_skipSave = true;
    // If the remembered invoice is not found, the last row is shown, as after a new invoice.
    if (!adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) adoSource->MoveLast();
    m_skipSave = false;
}

// ---- Events of the window ----------------------------------------------------------------------

bool frmInvoices::ConfirmClose()
{
    // Before a ledger is set there is nothing to save, so closing is allowed.
    if (!m_ledger) return true;
    if (!SaveForClosing()) return false;
    int Cancel = 0;
    // Listeners receive Cancel by reference. Any of them setting it to a non-zero value keeps the
    // window open.
    emit Unloading(Cancel);
    return Cancel == 0;
}

// ---- The line grid -----------------------------------------------------------------------------

namespace {

bool creditedLine(const Recordset* r)
{
    // A missing recordset or one positioned off a row counts as not credited. A null Credit field
    // also reads as false.
    if (!r || r->isBOF() || r->isEOF()) return false;
    return vb::Nz(r->Value(QStringLiteral("Credit")), false).toBool();
}

// The feature is on only when the local setting reads as exactly 1. mnuAutoDebitsCredits_Click
// stores "1" or "0".
bool autoDebitsCredits() { return vb::Val(env().GetLocalSetting(QStringLiteral("AutoShowDebitsCredits"))) == 1; }

} // namespace

void frmInvoices::showDebitsCredits(qint64 line)
{
    // The view is owned here for one modal run and deleted right after. If it lacks the
    // IDebitCreditView interface it still opens, but without postings.
    auto* view = ownedWindow<QDialog>(this, "frmDebitCredit", "The debit and credit view is not available.");
    if (auto* postings = As<IDebitCreditView>(view)) postings->ShowPostings(line, ledger());
    view->exec();
    delete view;
    activateWindow();
    dgLines->SetFocus(); // back to the line the view was asked for
}

void frmInvoices::wireLines()
{
    DataFlexGridEvents& e = dgLines->events();
    e.AfterInsert = [this] { dgLines_AfterInsert(); };
    // No cell of a credited line can be edited.
    e.BeforeColEdit = [this](int&, int& Response) {
        // Setting Response to 1 refuses the edit. A new row is never refused, because it has no
        // stored credit yet.
        if (!dgLines->core().isNewRow() && creditedLine(m_lines.get())) Response = 1;
    };
    e.BeforeColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant& newValue, int&) {
        dgLines_BeforeColUpdate(ColIndex, OldValue, newValue);
    };
    e.AfterColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant&) { dgLines_AfterColUpdate(ColIndex, OldValue); };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgLines_BeforeUpdate(Row, Response); };
    e.AfterUpdate = [this](Recordset& Row) { dgLines_AfterUpdate(Row); };
    // An AppError while reading StillDue is swallowed, so a failure to read the row never blocks
    // moving between rows.
    e.RowChange = [this] {
        try {
            if (m_lines) LineState.RowEntered(m_lines->Value(QStringLiteral("StillDue")), dgLines->core().isNewRow());
        } catch (const AppError&) {
        }
    };
    e.BeforeDelete = [this](bool& Cancel) {
        if (!m_lines) return;
        // LineState decides whether the delete is cancelled, and it is told whether the row is the
        // grid's unsaved new row.
        Cancel = LineState.BeforeDelete(env().Connection(), ledger(), *m_lines, dgLines->core().isNewRow(), m_title);
    };
    e.AfterDelete = [this] { LineState.AfterDelete(env().Connection(), ledger(), env().UserName(), services().now()); };
    e.DropDown = [this](Recordset&, int& ColIndex) { dgLines_DropDown(ColIndex); };
    e.Current = [](Recordset& Row, QString&, quint32& BgColour, QString&) {
        if (creditedLine(&Row)) BgColour = 0xC0E0FF; // red 255, green 224, blue 192
    };
    e.MouseUp = [this](int& Button, int&, float& x, float& y) { dgLines_MouseUp(Button, x, y); };
}

// The result starts as the base screen's setting. If the ledger's rule throws, Guarded::Run
// reports it under the screen's title and the setting is returned unchanged.
QString frmInvoices::freightTaxRate() const
{
    const QString setting = DocumentScreen::freightTaxRate();
    QString rate = setting;
    Guarded::Run(m_title, [&] { rate = InvoiceHeaderRules::FreightRate(env().Connection(), ledger(), setting); });
    return rate;
}

void frmInvoices::dgLines_AfterInsert()
{
    namespace LR = InvoiceLineRules;
    // A new line starts with the invoice's shown date, quantity 1 and price 0. The three derived
    // amounts also start at 0.
    dgLines->setColumnValue(LR::DateCol, shownDate());
    dgLines->setColumnValue(LR::QtyCol, 1);
    dgLines->setColumnValue(LR::PriceCol, 0);
    // The setting's text is the fraction itself ("0.1"), which the column shows as a percentage.
    dgLines->setColumnValue(LR::RateCol, env().GetSetting(QStringLiteral("SalesTaxRate")));
    for (int c : {int(LR::TaxAmountCol), int(LR::TotalCol), int(LR::StillDueCol)}) dgLines->setColumnValue(c, 0);
    // LineState is told the line is new so that its later checks and write treat it as an insert.
    LineState.NewLine();
}

void frmInvoices::dgLines_BeforeColUpdate(int ColIndex, QVariant& OldValue, QVariant& newValue)
{
    namespace LR = InvoiceLineRules;
    // Only edits of the Total column are checked here. refuseImpossibleTotal receives the quantity
    // and rate columns and may change newValue or OldValue.
    if (ColIndex == LR::TotalCol) refuseImpossibleTotal(dgLines, LR::QtyCol, LR::RateCol, OldValue, newValue);
}

void frmInvoices::dgLines_AfterColUpdate(int ColIndex, const QVariant& OldValue)
{
    namespace LR = InvoiceLineRules;
    // Empty cells read as 0, so a line with no price yet still gives numbers to the rules.
    auto cell = [this](int c) { return vb::Nz(dgLines->ColumnValue(c), 0).toDouble(); };
    const LR::Figures line{cell(LR::QtyCol), cell(LR::PriceCol), cell(LR::RateCol),
                           cell(LR::TaxAmountCol), cell(LR::TotalCol), cell(LR::StillDueCol)};
    std::optional<LR::Figures> f;
    if (ColIndex == LR::AccountCol) {
        // The line takes the GST rate of its new account, unless a rate was typed on it.
        const QString account = vb::Nz(dgLines->ColumnValue(LR::AccountCol), QString()).toString();
        // If the account rule throws, the handler returns and leaves the other cells as they were.
        if (!guarded([&] {
                f = LR::AfterAccountChange(env().Connection(), vb::Nz(OldValue, QString()).toString(), account, line,
                                           env().GetSetting(QStringLiteral("SalesTaxRate")).toDouble());
            }))
            return;
        // An empty optional means the rules proposed no change, so the rate and the amounts below
        // are left alone.
        if (f) dgLines->setColumnValue(LR::RateCol, f->Tax);
    } else {
        f = LR::Recalculate(ColIndex, line);
    }
    if (!f) return;
    // Editing the total works backwards to the price. Editing any other column works forwards to
    // the total. Tax amount and still-due are refreshed either way.
    if (ColIndex == LR::TotalCol) dgLines->setColumnValue(LR::PriceCol, f->Price);
    else dgLines->setColumnValue(LR::TotalCol, f->TotalDue);
    dgLines->setColumnValue(LR::TaxAmountCol, f->TaxAmount);
    dgLines->setColumnValue(LR::StillDueCol, f->StillDue);
}

void frmInvoices::dgLines_BeforeUpdate(Recordset& Row, int& Response)
{
    // An empty message means the checks passed, and LineState now holds the line's open
    // transaction.
    const QString message = LineState.BeforeUpdate(env().Connection(), ledger(), Row, CurrentNumber());
    if (message.isEmpty()) {
        // The write's transaction is open; a write the grid does not finish is rolled back.
        QTimer::singleShot(0, this, [this] {
            if (!LineState.WritePending()) return;
            LineState.Abandon();
            reloadLinesLater();
        });
        return;
    }
    // A failed check asks the user. Response 2 undoes the row; any other answer keeps the row and
    // moves the focus to the field LineState named as failing.
    Response = GridHelper::AskRetryValidation(message);
    if (Response == 2) {
        LineState.IsNewLine = false; // the row is undone
        return;
    }
    goToField(kInvoiceLineColumns, LineState.FailingField);
}

void frmInvoices::dgLines_AfterUpdate(Recordset& Row)
{
    // The line number is read before AfterUpdate, so a later debit/credit view can name the line
    // just written.
    const qint64 line = Row.Value(QStringLiteral("LineNumber")).toLongLong();
    if (!guarded([&] { LineState.AfterUpdate(env().Connection(), ledger(), Row, env().UserName(), services().now()); })) {
        // The line and its audit row were rolled back together: show what is stored.
        reloadLinesLater();
        return;
    }
    if (autoDebitsCredits())
        QTimer::singleShot(0, this, [this, line] { guarded([&] { showDebitsCredits(line); }); });
}

void frmInvoices::reloadLinesLater()
{
    QTimer::singleShot(0, this, [this] {
        // By the time the timer fires the screen may have no current invoice, and then nothing is
        // reloaded.
        if (onRow()) LoadInvoiceLines();
    });
}

void frmInvoices::dgLines_DropDown(int ColIndex)
{
    frmPicker* picker = connectPicker();
    // The action starts at 0 and is changed only for the date column (1) and the account column
    // (2). Every other column returns without showing the picker.
    picker->setAction(0);
    if (ColIndex == InvoiceLineRules::DateCol || ColIndex == InvoiceLineRules::AccountCol) {
        picker->setTag(QStringLiteral("grid"));
        picker->setAction(ColIndex == InvoiceLineRules::DateCol ? 1 : 2);
    }
    if (picker->Action() == 0) return;
    picker->setValue(dgLines->Value());
    // The shared picker is marked as opened by this screen before it is placed.
    m_pickerOurs = true;
    // The picker covers the current cell: the cell's top-left corner is mapped to screen
    // coordinates and the cell's size is kept.
    const QPoint at = dgLines->mapToGlobal(QPoint(dgLines->CellLeft(), dgLines->CellTop()));
    picker->PlaceAt(QRect(at, QSize(dgLines->CellWidth(), dgLines->CellHeight())));
}

void frmInvoices::dgLines_MouseUp(int Button, float x, float y)
{
    if (!(Button & 2)) return;
    // The auto-show mark is refreshed from the stored setting each time, so it matches changes
    // made elsewhere.
    mnuAutoDebitsCredits->setChecked(autoDebitsCredits());
    mnuPopup->popup(dgLines->innerGrid()->viewport()->mapToGlobal(QPoint(int(x), int(y))));
}

void frmInvoices::mnuShowDebitsCredits_Click()
{
    // The grid's pending edit is committed first (GridOnly). With no current line there is nothing
    // to show.
    if (!m_lines || !SaveCurrentRecord(true)) return;
    if (m_lines->isBOF() || m_lines->isEOF()) return;
    showDebitsCredits(m_lines->Value(QStringLiteral("LineNumber")).toLongLong());
}

void frmInvoices::mnuAutoDebitsCredits_Click()
{
    // The entry is checkable: its mark has already been inverted.
    env().SaveLocalSetting(QStringLiteral("AutoShowDebitsCredits"),
                           mnuAutoDebitsCredits->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmInvoices::cmdDeleteLine_Click()
{
    if (!onRow() || !m_lines) return;
    // A saved line's pending edit is committed before removal. The grid's unsaved new row is
    // removed without a save.
    if (!dgLines->core().isNewRow() && !SaveCurrentRecord(true)) return;
    // The removal and its audit row are one write.
    try {
        // One transaction spans Delete, so the BeforeDelete and AfterDelete writes hooked in
        // wireLines share it. On any exception the lines are reloaded and the error is rethrown.
        Transaction tx(env().Connection());
        dgLines->Delete();
        tx.commit();
    } catch (...) {
        reloadLinesLater();
        throw;
    }
}

// ---- Credit line and patient bill --------------------------------------------------------------

void frmInvoices::cmdReverse_Click()
{
    if (!m_lines || !SaveCurrentRecord(true)) return;
    if (m_lines->isBOF() || m_lines->isEOF()) return;
    const qint64 line = m_lines->Value(QStringLiteral("LineNumber")).toLongLong();
    // The rules decide whether the line can be credited and by how much. When they refuse, their
    // text is shown and no dialog opens.
    const InvoiceLineRules::CreditOffer offer = InvoiceLineRules::CreditCheck(env().Connection(), ledger(), line);
    if (!offer.ok) {
        prompt().msgBox(this, offer.text, int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        QString::fromLatin1(InvoiceLineCredit::RefusedTitle));
        return;
    }
    // The credit dialog is made and connected only once, then reused for later lines.
    if (!Reverse) {
        auto* dialog = ownedWindow<frmInvoiceReverse>(this, "frmInvoiceReverse", "The credit dialog is not available.");
        connect(dialog, &frmInvoiceReverse::Change, this, &frmInvoices::Reverse_Change);
        connect(dialog, &frmInvoiceReverse::Confirmed, this, &frmInvoices::Reverse_Confirmed);
        Reverse = dialog;
    }
    // The line is remembered for Reverse_Change and Reverse_Confirmed, which do nothing while it
    // is 0.
    m_reverseLine = line;
    Reverse->MaxQuantity = offer.MaxQuantity;
    Reverse->MaxAmount = offer.MaxAmount;
    {
        // Signals from the quantity box are blocked while it is pre-filled, so its change does not
        // run the proposal. A maximum of 2.5, for example, becomes "2.5".
        const QSignalBlocker block(Reverse->Quantity);
        Reverse->Quantity->setText(QString::number(offer.MaxQuantity, 'g', 15));
    }
    Reverse->Amount->setText(vb::FormatNumber(offer.MaxAmount, QStringLiteral("Currency")));
    // The explanation from the start; the proposal follows the user's quantity only.
    Reverse->Info->setText(InvoiceLineCredit::InfoText(InvoiceLineCredit::ReadLine(env().Connection(), ledger(), line)));
    Reverse->exec();
}

void frmInvoices::Reverse_Change()
{
    if (!Reverse || m_reverseLine == 0) return;
    guarded([this] {
        // The line is re-read on each change, so the proposal follows what is stored at that
        // moment.
        const InvoiceLineCredit::Line line = InvoiceLineCredit::ReadLine(env().Connection(), ledger(), m_reverseLine);
        Reverse->Info->setText(InvoiceLineCredit::InfoText(line));
        const InvoiceLineCredit::Proposal p = InvoiceLineCredit::Propose(line, Reverse->Quantity->text(), Reverse->MaxQuantity);
        // An unchanged proposal leaves both boxes as the user typed them. The quantity is
        // rewritten only when the proposal differs.
        if (!p.changed) return;
        if (Reverse->Quantity->text() != p.quantity) Reverse->Quantity->setText(p.quantity);
        Reverse->Amount->setText(p.amount);
    });
}

void frmInvoices::Reverse_Confirmed(bool&)
{
    if (!Reverse || m_reverseLine == 0) return;
    guarded([this] {
        const InvoiceLineCredit::Outcome outcome = InvoiceLineCredit::Post(
            env().Connection(), ledger(), m_reverseLine, Reverse->Quantity->text(), Reverse->Amount->text(), services().now());
        // The lines are reloaded only for these two outcomes; any other leaves the grid as shown.
        if (outcome == InvoiceLineCredit::Outcome::Posted || outcome == InvoiceLineCredit::Outcome::Refused)
            LoadInvoiceLines();
    });
}

bool frmInvoices::showBillAvailable() const
{
    // Bills come from the appointment book of the medical edition; without the book there is
    // nothing to show them in.
    if (!services().medicalEdition || !WindowRegistry::instance().hasScreen(QStringLiteral("frmTimesheet"))) return false;
    // A bill is offered only when the rules find one for the current invoice.
    return onRow() && InvoiceLineRules::BillOf(env().Connection(), CurrentNumber()).has_value();
}

void frmInvoices::cmdShowBill_Click()
{
    if (!onRow()) return;
    const std::optional<InvoiceLineRules::Bill> bill = InvoiceLineRules::BillOf(env().Connection(), CurrentNumber());
    if (!bill) return;
    QWidget* book = nullptr;
    // An open timesheet window is reused, found by its object name. One is created only when none
    // is open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmTimesheet")) {
            book = w;
            break;
        }
    if (!book) book = WindowRegistry::instance().create(QStringLiteral("frmTimesheet"));
    if (!book) return;
    auto* bills = As<IBillScreen>(book);
    // When the window lacks the bill interface or cannot find the bill, a message is shown and
    // that window is closed.
    if (!bills || !bills->ShowBill(bill->SheetNumber, bill->SheetLineNumber, bill->BoundColumn)) {
        prompt().msgBox(this, QStringLiteral("Cannot find related billing information."), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        QStringLiteral("Error"));
        book->close();
        return;
    }
    book->show();
    book->raise();
}

// ---- Payments ----------------------------------------------------------------------------------

void frmInvoices::cmdPay_Click()
{
    // The header too: the freight typed on the screen is part of what is proposed and paid. Its
    // access key leaves the focus in the freight box, whose tax is worked out as on leaving it.
    if (txtFreight && txtFreight->hasFocus()) txtFreight_LostFocus();
    // Paying needs a saved header; a refused save opens no dialog.
    if (SaveCurrentRecord(false)) PayInvoice();
}

frmPayment* frmInvoices::PaymentDialog()
{
    // Payment is a QPointer, so a dialog destroyed elsewhere reads as null and a new one is made
    // and connected.
    if (Payment) return Payment;
    auto* dialog = ownedWindow<frmPayment>(this, "frmPayment", "The payment dialog is not available.");
    connect(dialog, &frmPayment::ChangeOption, this, &frmInvoices::Payment_ChangeOption);
    connect(dialog, &frmPayment::Confirmed, this, &frmInvoices::Payment_Confirmed);
    Payment = dialog;
    return dialog;
}

void frmInvoices::PayInvoice()
{
    if (!onRow()) return;
    frmPayment* p = PaymentDialog();
    // The dialog follows this screen's ledger, also after the screen changed it.
    p->setLedger(ledger());
    // The cheque name and the payment details start from the client shown, and a debtor invoice
    // adds its number to the details.
    p->ChequeName->setText(cboClient->currentText());
    p->PaymentDate->setText(vb::FormatDate(services().today(), QStringLiteral("dd/mm/yyyy")));
    p->PaymentDetails = cboClient->currentText();
    if (ledger() == InvoiceLedger::Ledger::Debtors) p->PaymentDetails += QStringLiteral(" (invoice ") + txtNumber->text();
    // When option 1 is already the checked option, the proposal is built directly. Otherwise
    // setPaymentOption(1) is left to bring about the option change.
    if (p->PaymentOption() == 1 && p->optionPayment[1]->isChecked()) Payment_ChangeOption(1);
    else p->setPaymentOption(1);
    p->exec();
}

void frmInvoices::Payment_ChangeOption(int Index)
{
    if (!Payment || !onRow()) return;
    guarded([&] {
        QList<InvoicePayment::Line> lines;
        // A clone of the grid's recordset is walked, so the grid's own current row does not move.
        if (std::unique_ptr<Recordset> clone = dgLines->RecordsetClone()) {
            if (clone->RecordCount() > 0) clone->MoveFirst();
            while (!clone->isEOF()) {
                InvoicePayment::Line l;
                // The line number is taken from the clone's first field. An empty still-due reads
                // as 0.
                l.LineNumber = clone->Value(0).toLongLong();
                l.Date = clone->Value(QStringLiteral("Date"));
                l.Description = clone->Value(QStringLiteral("Description")).toString();
                l.Account = clone->Value(QStringLiteral("Account")).toString();
                l.StillDue = vb::Nz(clone->Value(QStringLiteral("StillDue")), 0).toDouble();
                lines << l;
                clone->MoveNext();
            }
        }
        // The proposal combines the lines, the invoice date as stored in the record, and the
        // freight still due on the invoice.
        const InvoicePayment::Proposal p = InvoicePayment::ChangeOption(
            env().Connection(), ledger(), Index, lines, vb::DateFromSql(rs()->Value(QStringLiteral("Date"))),
            InvoicePayment::FreightDue(env().Connection(), ledger(), CurrentNumber()));
        {
            // Items are added with the list's signals blocked and start unticked. Each item's key
            // is kept in UserRole, where Payment_Confirmed reads it back.
            const QSignalBlocker block(Payment->Lines);
            for (const InvoicePayment::Entry& e : p.entries) {
                auto* item = new QTreeWidgetItem(Payment->Lines, {e.date, e.description, e.amount});
                item->setData(0, Qt::UserRole, e.key);
                item->setCheckState(0, Qt::Unchecked);
            }
        }
        Payment->Account = p.account;
        Payment->Amount->setText(p.amount);
    });
}

void frmInvoices::Payment_Confirmed(bool&)
{
    if (!Payment || !onRow()) return;
    InvoicePayment::Request r;
    r.ledger = ledger();
    r.invoiceNumber = CurrentNumber();
    r.invoiceText = txtNumber->text();
    r.amountText = Payment->Amount->text();
    r.dateText = Payment->PaymentDate->text();
    r.type = Payment->PaymentType->currentText();
    r.number = Payment->PaymentNumber->text();
    r.chequeBank = Payment->ChequeBank->currentText();
    r.chequeName = Payment->ChequeName->text();
    r.chequeBSB = Payment->ChequeBSB->text();
    r.chequeAccount = Payment->ChequeAccount->text();
    r.details = Payment->PaymentDetails;
    r.account = Payment->Account;
    r.option = Payment->PaymentOption();
    // Only the ticked items' keys go into the request.
    for (int i = 0; i < Payment->Lines->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = Payment->Lines->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) r.tickedKeys << item->data(0, Qt::UserRole).toString();
    }
    const bool cheque = Payment->chkCheque->isChecked();

    // The possible duplicates are offered before the posting's transaction begins, so no dialog
    // waits while the data file is held for writing; the posting checks the chosen row again.
    qint64 assigned = 0;
    // A thrown error in this block ends the handler before anything is posted.
    if (!guarded([&] {
            bool ok = false;
            const double amount = InvoicePayment::ParseAmount(r.amountText, &ok);
            const QDate date = vb::ParseDate(r.dateText);
            // The duplicate search is skipped for an amount that does not parse, a zero amount or
            // an invalid date; the payment then posts as new.
            if (!ok || amount == 0 || !date.isValid()) return;
            SimilarRows::Request ask;
            ask.rows = SimilarRows::ForPayment(
                env().Connection(), ledger() == InvoiceLedger::Ledger::Creditors, amount, date,
                vb::Val(env().GetSetting(QStringLiteral("SimilarDateRange"))),
                vb::Val(env().GetSetting(QStringLiteral("SimilarAmountRange"))));
            if (ask.rows.isEmpty()) return;
            // With no matching rows, or no registered dialog to show them, the search ends and
            // assigned stays 0, meaning a new payment.
            if (!WindowRegistry::instance().hasScreen(QString::fromLatin1(SimilarRows::DialogName))) return;
            auto* similar = ownedWindow<QDialog>(this, SimilarRows::DialogName, SimilarRows::DialogMissing);
            ask.explanation = QStringLiteral(
                "These transactions were entered via automatic bank statement import.\r\n\r\nTo avoid duplicate entries, please "
                "check these transactions and if one of them matches the invoice being payed, select it and press 'Assign'. "
                "Otherwise, press the 'New payment' button to enter a new payment for this invoice.");
            ask.caption = QStringLiteral("Payment transaction");
            ask.confirmText = QStringLiteral("&Assign");
            ask.cancelText = QStringLiteral("&New payment");
            ask.confirmNeedsSelection = true;
            ask.account = r.account;
            ask.details = InvoicePayment::DetailsText(r);
            ask.date = date;
            ask.amount = amount;
            const SimilarRows::Result answer = SimilarRows::Ask(similar, ask);
            // Only an Assign answer uses the selected row. The New payment answer leaves assigned
            // at 0.
            if (answer.confirmed) assigned = answer.selected;
            delete similar;
        }))
        return;

    const InvoicePayment::Result result = InvoicePayment::Post(env().Connection(), r, assigned, env().UserName(), services().now());
    // Only a posted payment reloads the lines, but the result is shown in every case.
    if (result.outcome == InvoicePayment::Outcome::Posted) LoadInvoiceLines();
    InvoicePayment::Show(result);
    // A cheque is printed only for a posted payment with the cheque box ticked.
    if (result.outcome != InvoicePayment::Outcome::Posted || !cheque) return;
    // The posting has been committed: a failure from here on concerns the cheque only.
    Guarded::Run(QStringLiteral("Cheque"), [&] {
        const InvoicePayment::Cheque c =
            InvoicePayment::ChequeFields(env().Connection(), result.number, r.details, r.amountText, services().today());
        ShowCheque(c);
    });
}

void frmInvoices::ShowCheque(const InvoicePayment::Cheque& c)
{
    // The cheque form is created only if it is registered. A missing form gets a message instead
    // of an error.
    QWidget* form = WindowRegistry::instance().hasScreen(QStringLiteral("frmCheque"))
                        ? WindowRegistry::instance().create(QStringLiteral("frmCheque"))
                        : nullptr;
    if (!form) {
        prompt().msgBox(this, QString::fromLatin1(InvoicePayment::NoChequeFormText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        QStringLiteral("Cheque"));
        return;
    }
    // Reparenting with the form's own window flags keeps it a separate window, now owned by this
    // screen and destroyed with it.
    form->setParent(this, form->windowFlags());
    // Each value goes to a QLineEdit child with the matching object name. A field whose box is
    // missing is skipped.
    for (const auto& [name, text] : {std::pair{"Number", c.Number}, std::pair{"Payee", c.Payee}, std::pair{"Amount", c.Amount},
                                     std::pair{"Date", c.Date}, std::pair{"Body", c.Body}})
        if (auto* box = form->findChild<QLineEdit*>(QString::fromLatin1(name))) box->setText(text);
    form->show();
}
