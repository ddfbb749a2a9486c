/*
 * Edits the invoice templates of one ledger, creditors or debtors. A RecordNavigator walks the
 * template table and binds the hidden client code box and the account box, and a DataFlexGrid
 * shows the current template's lines from a recordset this screen owns. Each move first saves the
 * grid and the template (WillMove to SaveCurrentRecord) unless m_skipSave is set. MoveComplete
 * then shows the row and, while m_loadLines is set, reloads the lines. Line writes are checked in
 * BeforeUpdate inside a transaction that m_lineWrite hands to StoreRow. A shared picker, one
 * client form and one payment dialog are created on first use and answer through signals.
 */
#include "invoices/screens/frmInvoiceTemplates.h"

#include "base/AppError.h"
#include "cashbook/ClientStore.h"
#include "cashbook/screens/ClientBox.h"
#include "controls/ColumnDef.h"
#include "controls/screens/frmPicker.h"
#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/WizardFields.h"
#include "controls/widgets/aFormHeader.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceStore.h"
#include "invoices/ScheduledPayments.h"
#include "invoices/TemplateLineRules.h"
#include "invoices/TemplatePayment.h"
#include "invoices/TemplateStore.h"
#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmPayment.h"
#include "invoices/screens/wizSchedule.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace TL = TemplateLineRules;

// The columns of the line grid; the client column is "Supplier" in both ledgers.
const QList<ColumnDef> kTemplateLineColumns = {
    {.Caption = "Date", .Field = "Date", .Style = ColumnStyle::DropDown, .Width = 0.16, .Format = "dd/mm/yyyy",
     .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Ref.num", .Field = "ReferenceNumber", .Width = 0.09, .Updateable = true},
    {.Caption = "Supplier", .Field = "TemplateClient", .Style = ColumnStyle::DropDown, .Width = 0.12,
     .Updateable = true},
    {.Caption = "Account", .Field = "Account", .Style = ColumnStyle::DropDown, .Width = 0.12,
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

// Only the creditors ledger gives "Creditor"; every other ledger value gives "Debtor".
QString captionWord(InvoiceLedger::Ledger ledger) { return ledger == InvoiceLedger::Ledger::Creditors ? QStringLiteral("Creditor") : QStringLiteral("Debtor"); }

} // namespace

frmInvoiceTemplates::frmInvoiceTemplates(QWidget* parent)
    : RecordScreen(QStringLiteral("frmInvoiceTemplates"), QStringLiteral("Invoice Templates"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("scheduled-payments.html"), QStringLiteral("templates"));
    // A starting title for messages; setLedger replaces it with the ledger's caption.
    m_title = windowTitle();
    buildBody();
    resize(860, 560);
    ApplyFontSettings(this);
    // "init" is neither the "combo" nor the "grid" tag, so Picker_Change ignores the picker until
    // a drop-down here retags it.
    GetPicker()->setTag(QStringLiteral("init"));
    connectPicker();
}

frmInvoiceTemplates::~frmInvoiceTemplates() = default;

void frmInvoiceTemplates::buildBody()
{
    auto* host = new QWidget(this);
    auto* stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);

    // Shown while the ledger has no template.
    auto* empty = new QWidget(host);
    empty->setObjectName(QStringLiteral("NoTemplates"));
    auto* emptyLayout = new QVBoxLayout(empty);
    Label3 = new QLabel(QStringLiteral("There are currently no existing invoice templates"), empty);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont big = Label3->font();
    big.setBold(true);
    Label3->setFont(big);
    Label4 = new QLabel(QStringLiteral("Click the 'Add new' button at the bottom of the screen to create a new invoice template."),
                        empty);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Label3->setAlignment(Qt::AlignCenter);
    Label4->setAlignment(Qt::AlignCenter);
    emptyLayout->addStretch();
    emptyLayout->addWidget(Label3);
    emptyLayout->addWidget(Label4);
    emptyLayout->addStretch(2);
    // The empty page and TheLot share the stack with equal stretch; adoSource_MoveComplete shows
    // exactly one of them, by whether the ledger has any template.
    stack->addWidget(empty, 1);

    TheLot = new QWidget(host);
    TheLot->setObjectName(QStringLiteral("TheLot"));
    stack->addWidget(TheLot, 1);

    cboTemplates = new DropDownCombo(TheLot);
    cboTemplates->setObjectName(QStringLiteral("cboTemplates"));
    cboTemplates->setEditable(true);
    // Opening the list refills it with the stored template names; see cboTemplates_DropDown.
    static_cast<DropDownCombo*>(cboTemplates)->setDropDown([this] { cboTemplates_DropDown(); });
    cboTemplates->setMinimumWidth(260);
    connect(cboTemplates, qOverload<int>(&QComboBox::activated), this, [this] { guarded([this] { cboTemplates_Click(); }); });
    // textEdited fires only for the user's typing, not for setEditText, so m_nameTyped tells a
    // rename typed into the box from a name the screen showed.
    connect(cboTemplates->lineEdit(), &QLineEdit::textEdited, this, [this] { m_nameTyped = true; });
    auto* clientBox = DropDownCombo::typedNameBox(TheLot, QStringLiteral("cboClient"), {});
    cboClient = clientBox;
    cboClient->setMinimumWidth(260);
    txtClient = Kit::box(TheLot, QStringLiteral("txtClient"));
    txtClient->setAccessibleName(QStringLiteral("Client code"));
    // The hidden box holds the default client's code; setLedger binds it to DefaultClient, and
    // each change refreshes the name box and the details button.
    txtClient->hide();
    connect(txtClient, &QLineEdit::textChanged, this, [this] { txtClient_Change(); });
    // Typing a client's name fills its code and completes the name; a name of no client may be
    // added as a client when the box is left; nothing typed leaves the template without one.
    ClientBox = ::ClientBox::SelfChecking(this, clientBox, txtClient, {.optional = true}, false);
    cmdClientDetails = Kit::button(TheLot, QStringLiteral("cmdClientDetails"), QStringLiteral("C&lient details"));
    connect(cmdClientDetails, &QPushButton::clicked, this, [this] { guarded([this] { cmdClientDetails_Click(); }); });
    // The filter opens the client details on a double-click in the client name box.
    cboClient->lineEdit()->installEventFilter(this);
    // Picks come from the shared picker only: typed text adds no list item and gets no completion.
    cboAccount = new DropDownCombo(TheLot, [this] { cboAccount_DropDown(); }, DropDownCombo::List::Replaced);
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    cboAccount->setEditable(true);
    cboAccount->setInsertPolicy(QComboBox::NoInsert);
    cboAccount->setCompleter(nullptr);
    cboAccount->setMaximumWidth(160);
    // Enter steps through the three header boxes in this order.
    WizardFields::EnterMovesOn(this, {cboTemplates, cboClient, cboAccount});
    lblClient = Kit::label(TheLot, QStringLiteral("Default Client"));

    auto* header = new QGridLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setHorizontalSpacing(8);
    header->addWidget(Kit::label(TheLot, QStringLiteral("Template Name")), 0, 0);
    header->addLayout(Kit::row({cboTemplates}, true), 0, 1);
    header->addWidget(lblClient, 1, 0);
    header->addLayout(Kit::row({cboClient, cmdClientDetails, txtClient}, true), 1, 1);
    header->addWidget(Kit::label(TheLot, QStringLiteral("Default Account")), 2, 0);
    header->addLayout(Kit::row({cboAccount}, true), 2, 1);
    header->setColumnStretch(1, 1);

    dgLines = new DataFlexGrid(TheLot);
    dgLines->setObjectName(QStringLiteral("dgLines"));
    dgLines->setHeadLines(2); // "GST Rate" and "GST Amount" take two lines in their narrow columns
    wireLines();

    SubButtons = new QWidget(TheLot);
    SubButtons->setObjectName(QStringLiteral("SubButtons"));
    cmdPay = Kit::button(SubButtons, QStringLiteral("cmdPay"), QStringLiteral("&Pay..."));
    cmdDeleteLine = Kit::button(SubButtons, QStringLiteral("cmdDeleteLine"), QStringLiteral("&Delete line(s)"));
    cmdDeleteLine->setToolTip(QStringLiteral("Remove selected entries from this invoice"));
    cmdAddLine = Kit::button(SubButtons, QStringLiteral("cmdAddLine"), QStringLiteral("Add l&ine"));
    cmdAddLine->setToolTip(QStringLiteral("Add a new entry to this invoice"));
    connect(cmdPay, &QPushButton::clicked, this, [this] { guarded([this] { cmdPay_Click(); }); });
    connect(cmdDeleteLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdDeleteLine_Click(); }); });
    connect(cmdAddLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdAddLine_Click(); }); });
    auto* sub = new QHBoxLayout(SubButtons);
    sub->setContentsMargins(0, 0, 0, 0);
    sub->setSpacing(6);
    sub->addWidget(cmdPay);
    sub->addWidget(cmdDeleteLine);
    sub->addWidget(cmdAddLine);

    auto* lot = new QVBoxLayout(TheLot);
    lot->setContentsMargins(10, 10, 10, 4);
    lot->setSpacing(8);
    lot->addLayout(header);
    lot->addWidget(dgLines, 1);
    lot->addWidget(SubButtons, 0, Qt::AlignRight);
    addBody(host);
    empty->setVisible(false);
    // TheLot carries the empty page as a property so adoSource_MoveComplete can switch the two
    // pages without another member.
    TheLot->setProperty("emptyPage", QVariant::fromValue<QObject*>(empty));

    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add new"), [this] { cmdAddNew_Click(); });
    cmdActions = addButton(QStringLiteral("cmdActions"), QStringLiteral("&More actions..."), [this] { cmdActions_Click(); });
    cmdActions->setToolTip(QStringLiteral("Show other actions which can performed"));
    adoSource = new RecordNavigator(Buttons);
    adoSource->setMinimumWidth(260);
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    // WillMove saves before any move, and can cancel it; MoveComplete shows the row reached.
    adoSource->events().WillMove = [this](bool& Cancel) { adoSource_WillMove(Cancel); };
    adoSource->events().MoveComplete = [this] { adoSource_MoveComplete(); };
    // The navigator's own failures (a template row another user changed since it was shown among
    // them) are told as they happen.
    adoSource->events().Error = [this](const QString& d) {
        prompt().msgBox(this, d, int(MsgBox::OKOnly) | int(MsgBox::Critical), m_title);
    };
    // A default client named on the screen is written only while a client has its code; a template
    // arrived at whose default client has another code now shows it by that code.
    ClientBox->CheckedOnWrite(adoSource);
    // The default client is tracked through the DefaultClient column of the row shown.
    ClientBox->ReadAgainOnCodeGone(adoSource, QStringLiteral("DefaultClient"));
    placeWidget(adoSource);
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("P&rint"), [this] { cmdPrint_Click(); }, true);
    cmdPrint->setToolTip(QStringLiteral("Saves the template (a template is not printed)"));

    mnuActions = new QMenu(QStringLiteral("Actions"), this);
    mnuActions->setObjectName(QStringLiteral("mnuActions"));
    // Every menu action runs inside guarded, so a failure is reported rather than leaving the
    // handler.
    auto entry = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> onClick) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, onClick] { guarded(onClick); });
    };
    // Both "new template" commands save only the grid before asking for a name; the template row
    // itself is saved by the move that refreshTo makes.
    entry(mnuActions, "mnuActionNew", "Create new template", [this] {
        if (SaveCurrentRecord(true)) NewTemplate();
    });
    entry(mnuActions, "mnuActionRename", "Rename this template", [this] { RenameTemplate(); });
    entry(mnuActions, "mnuActionRemove", "Delete current template", [this] { DeleteTemplate(); });
    mnuNew = new QMenu(QStringLiteral("New"), this);
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    entry(mnuNew, "mnuNewTemplate", "template ...", [this] {
        if (SaveCurrentRecord(true)) NewTemplate();
    });
    entry(mnuNew, "mnuNewSchedule", "scheduled payment ...", [this] { mnuNewSchedule_Click(); });
}

Recordset* frmInvoiceTemplates::rs() const { return adoSource->recordset(); }

// A position above zero counts as standing on a template; with no recordset or no position the
// screen stands on none.
bool frmInvoiceTemplates::onRow() const { return rs() && adoSource->Position() > 0; }

// 0 stands for no template, which LoadLines and refreshTo treat as no number.
qint64 frmInvoiceTemplates::CurrentNumber() const { return onRow() ? rs()->Value(QStringLiteral("Number")).toLongLong() : 0; }

bool frmInvoiceTemplates::IsScheduled() const
{
    // A null ScheduleNumber counts as 0, so only a non-zero schedule number marks the template as
    // scheduled.
    return onRow() && vb::Nz(rs()->Value(QStringLiteral("ScheduleNumber")), 0).toLongLong() != 0;
}

// ---- The ledger letter and the navigator ---------------------------------------------------------

void frmInvoiceTemplates::setTable(const QString& letter)
{
    // The letter is parsed into a ledger; any failure is reported by guarded.
    guarded([&] { setLedger(InvoiceLedger::Parse(letter)); });
}

void frmInvoiceTemplates::setLedger(InvoiceLedger::Ledger ledger)
{
    guarded([&] {
        m_ledger = ledger;
        const bool creditor = ledger == InvoiceLedger::Ledger::Creditors;
        m_title = captionWord(ledger) + QStringLiteral(" Invoice Templates");
        setWindowTitle(m_title);
        Header->setCaption(m_title);
        lblClient->setText(creditor ? QStringLiteral("Default Supplier") : QStringLiteral("Default Client"));
        cmdClientDetails->setText(creditor ? QStringLiteral("Supp&lier details") : QStringLiteral("C&lient details"));
        // While the source is replaced, WillMove must not save the outgoing template and
        // MoveComplete must not load lines; both flags are restored before the final positioning,
        // so that move does load the lines.
        m_skipSave = true;
        m_loadLines = false;
        const bool opened = adoSource->setRecordSource(
            env().Connection(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(TemplateStore::Table(ledger)));
        m_loadLines = true;
        m_skipSave = false;
        // A source that failed to open leaves the screen as it was.
        if (!opened) return;
        // Binding is done once, marked by the "bound" property, so a later ledger change does not
        // bind the boxes a second time.
        if (adoSource->property("bound").isNull()) {
            adoSource->setProperty("bound", true);
            adoSource->bind(txtClient, QStringLiteral("DefaultClient"));
            adoSource->bind(cboAccount->lineEdit(), QStringLiteral("DefaultAccount"));
        }
        // The screen lands on the last template (with 3 rows, " template 3 of 3"); with none,
        // MoveComplete is called directly so the empty page shows.
        if (adoSource->RecordCount() > 0) adoSource->MoveLast();
        else adoSource_MoveComplete();
    });
}

void frmInvoiceTemplates::refreshTo(qint64 number)
{
    // The same flags as setLedger keep the refresh from saving or loading lines half-way.
    m_skipSave = true;
    m_loadLines = false;
    adoSource->Refresh();
    m_loadLines = true;
    m_skipSave = false;
    // A found number leaves the navigator there; 0, or a number no longer stored, falls back to
    // the last template.
    if (number != 0 && adoSource->FindFirst(QStringLiteral("Number = %1").arg(number))) return;
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    else adoSource_MoveComplete();
}

void frmInvoiceTemplates::adoSource_WillMove(bool& Cancel)
{
    // During a refresh or a source change the save is skipped; otherwise a failed save cancels the
    // move and keeps the current template.
    if (m_skipSave) return;
    if (!SaveCurrentRecord(false)) Cancel = true;
}

void frmInvoiceTemplates::adoSource_MoveComplete()
{
    // Position 2 of 5 templates shows " template 2 of 5"; no recordset, or one that is empty,
    // shows " no templates".
    const int count = rs() ? adoSource->RecordCount() : 0;
    adoSource->setCaption(count > 0 ? QStringLiteral(" template %1 of %2").arg(adoSource->Position()).arg(count)
                                    : QStringLiteral(" no templates"));
    TheLot->setVisible(count > 0);
    if (auto* empty = qobject_cast<QWidget*>(TheLot->property("emptyPage").value<QObject*>())) empty->setVisible(count == 0);
    cmdActions->setEnabled(count > 0);
    cmdPrint->setEnabled(count > 0);
    if (!onRow()) {
        // The grid lets go of the lines before the recordset it reads is released.
        dgLines->setRecordset(nullptr);
        m_lines.reset();
        return;
    }
    cboTemplates->setEditText(rs()->Value(QStringLiteral("Description")).toString());
    // The name just shown is not a user's typing, so no rename is pending.
    m_nameTyped = false;
    guarded([this] { ClientBox->RecordShown(); });
    // Called directly so the name box and the details button follow the code the new row holds.
    txtClient_Change();
    if (m_loadLines) LoadLines();
}

void frmInvoiceTemplates::LoadLines()
{
    guarded([this] {
        // The new recordset is opened before the grid switches to it; if Open throws, the grid and
        // m_lines keep the previous lines.
        auto lines = std::make_unique<Recordset>();
        lines->Open(env().Connection(),
                    QStringLiteral("SELECT * FROM %1 WHERE TemplateNumber = ? ORDER BY [Date], LineNumber")
                        .arg(InvoiceStore::LineTable(ledger())),
                    {CurrentNumber()}, CursorType::Keyset);
        dgLines->setRecordset(lines.get());
        dgLines->setColumnSet(kTemplateLineColumns);
        dgLines->Populate();
        // The screen owns the lines; the grid only reads them.
        m_lines = std::move(lines);
    });
}

bool frmInvoiceTemplates::SaveCurrentRecord(bool GridOnly)
{
    bool committed = false;
    // The grid's pending line is committed first; a throw or a refused commit returns false before
    // the template row is touched.
    if (!guarded([&] { committed = dgLines->Recordset() ? dgLines->Commit() : true; }) || !committed) return false;
    // GridOnly callers need only the lines stored; with no template there is no row to save.
    if (GridOnly || !onRow()) return true;
    // The template row: a failed write is shown and stops the caller.
    bool saved = false;
    guarded([&] {
        Recordset& r = *rs();
        // The name as the row held it when shown (the bound boxes' save reads the row again).
        const QString shownName = r.Value(QStringLiteral("Description")).toString();
        // A refusal of the bound boxes is told by the navigator.
        if (!adoSource->SaveBoundFields()) return;
        // A name typed into "Template Name" renames the template and its lines; an emptied box
        // shows the name again.
        const QString typed = cboTemplates->currentText().trimmed();
        const QString stored = r.Value(QStringLiteral("Description")).toString();
        // A rename needs a typed, non-empty name that differs from the stored one: with "Rent"
        // stored, typing "Rent 2" renames, while emptying the box renames nothing.
        const bool renamed = m_nameTyped && !typed.isEmpty() && typed != stored;
        try {
            Transaction tx(env().Connection());
            if (renamed) {
                // Only the name shown is renamed: another user's name stored since stays.
                if (stored != shownName)
                    throw DbError(Recordset::RowChangedError, QString::fromLatin1(Recordset::RowChangedText));
                // The lines and the template row take the new name in one transaction.
                TemplateStore::RenameLines(env().Connection(), ledger(), CurrentNumber(), typed);
                r.setValue(QStringLiteral("Description"), typed);
            }
            // Update runs only when the row is being edited.
            if (r.Mode() != EditMode::None) r.Update();
            tx.commit();
        } catch (const AppError& e) {
            // The transaction is rolled back by now: the template and its lines as stored.
            m_nameTyped = false;
            adoSource->WriteFailed(e);
            // Rethrown so guarded reports the failure and saved stays false.
            throw;
        }
        m_nameTyped = false;
        const QString now = r.Value(QStringLiteral("Description")).toString();
        // An emptied box, or a typed name that differs from the stored one (for example " Rent"
        // trimmed to "Rent"), shows the stored name again.
        if (typed.isEmpty() || cboTemplates->currentText() != now) cboTemplates->setEditText(now);
        if (renamed) LoadLines(); // the lines show their new name
        saved = true;
    });
    // A default client whose code no client has any more is looked up again by its name.
    if (!saved) guarded([this] { ClientBox->LookUpGone(adoSource->ShownText(txtClient)); });
    return saved;
}

bool frmInvoiceTemplates::ConfirmClose()
{
    // With no ledger set yet, nothing is shown, so closing needs no save.
    if (!m_ledger) return true;
    return SaveCurrentRecord(false);
}

// ---- Template commands -------------------------------------------------------------------------

void frmInvoiceTemplates::NewTemplate()
{
    const QString name = prompt().inputBox(this, QStringLiteral("Enter the name of the new template"), QStringLiteral("New"),
                                           QStringLiteral("New template"));
    // An empty answer (including a cancelled box) creates nothing.
    if (name.isEmpty()) return;
    // The store returns the new template's number, and refreshTo moves to it.
    const qint64 number = TemplateStore::NewTemplate(env().Connection(), ledger(), name);
    refreshTo(number);
    cboTemplates->setFocus();
}

void frmInvoiceTemplates::RenameTemplate()
{
    // The template is saved first, so the rename starts from what is stored; the prompt offers the
    // current name.
    if (!onRow() || !SaveCurrentRecord(false)) return;
    const QString name = prompt().inputBox(this, QStringLiteral("Please enter a new name for this invoice template"),
                                           QStringLiteral("Rename"), rs()->Value(QStringLiteral("Description")).toString());
    if (name.isEmpty()) return;
    const qint64 number = CurrentNumber();
    TemplateStore::Rename(env().Connection(), ledger(), number, name);
    // The refresh reads the renamed row back and stays on it.
    refreshTo(number);
}

void frmInvoiceTemplates::DeleteTemplate()
{
    if (!onRow() || !SaveCurrentRecord(false)) return;
    // The rights check comes before the question, and the question defaults to No.
    if (!UserRights::CheckMayDelete(env().Connection())) return;
    if (prompt().msgBox(this, QString::fromLatin1(TemplateStore::DeleteQuestion),
                        int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                        QStringLiteral("Confirmation")) != MsgBox::Yes)
        return;
    const qint64 number = CurrentNumber();
    try {
        // A refused delete is shown, and the screen stays on the template.
        TemplateStore::Delete(env().Connection(), ledger(), number, env().UserName());
    } catch (const AppError& e) {
        prompt().msgBox(this, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), m_title);
        return;
    }
    // The grid lets go of the deleted template's lines before they are released, and refreshTo(0)
    // lands on the last template left.
    dgLines->setRecordset(nullptr);
    m_lines.reset();
    refreshTo(0);
}

void frmInvoiceTemplates::cmdAddNew_Click()
{
    // Creditors choose between a template and a scheduled payment from a menu; debtors go straight
    // to a new template.
    if (ledger() == InvoiceLedger::Ledger::Creditors) {
        mnuNew->popup(cmdAddNew->mapToGlobal(QPoint(0, cmdAddNew->height())));
        return;
    }
    if (SaveCurrentRecord(true)) NewTemplate();
}

void frmInvoiceTemplates::mnuNewSchedule_Click()
{
    if (!SaveCurrentRecord(true)) return;
    // A new wizard each time, deleted when it closes; the screen gives it its connection.
    auto* wizard = qobject_cast<wizSchedule*>(WindowRegistry::instance().create(QStringLiteral("wizSchedule")));
    if (!wizard) throw AppError(QStringLiteral("The scheduled payment wizard is not available."));
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->cn = env().Connection();
    // Sched_Confirmed: the template the wizard wrote shows here at once.
    connect(wizard, &wizSchedule::Confirmed, this, [this] { guarded([this] { refreshTo(0); }); });
    wizard->show();
}

void frmInvoiceTemplates::cmdActions_Click()
{
    // The negative offset opens the menu above the button.
    mnuActions->popup(cmdActions->mapToGlobal(QPoint(0, -mnuActions->sizeHint().height())));
}

void frmInvoiceTemplates::cmdPrint_Click()
{
    // Templates have no printed form: the command saves what was typed and says so.
    if (SaveCurrentRecord(false))
        prompt().msgBox(this, QStringLiteral("A template is not printed: its invoices are. The template has been saved."),
                        int(MsgBox::OKOnly) | int(MsgBox::Information), windowTitle());
}

void frmInvoiceTemplates::cmdClientDetails_Click()
{
    // Without a code there is no client to show.
    if (txtClient->text().isEmpty()) return;
    frmClients* form = ClientForm();
    placeClientForm(form);
    form->MoveToClient(txtClient->text());
    form->show();
    form->raise();
    form->activateWindow();
}

frmClients* frmInvoiceTemplates::ClientForm()
{
    // One client form per screen, made on first use; later calls return the same form.
    if (Client) return Client;
    // The screen's own form, shared by the client box's details button and the grid's client
    // column, kept until the screen goes.
    auto* form = qobject_cast<frmClients*>(WindowRegistry::instance().createOwned(QStringLiteral("frmClients"), this));
    if (!form) throw AppError(QStringLiteral("The client form is not available."));
    form->setTable(Table());
    // Its answers reach the template through Client_Dismissed.
    connect(form, &frmClients::Dismissed, this, &frmInvoiceTemplates::Client_Dismissed);
    // The template is read again with the carried code: the default client's box shows it unless
    // the user changed the client there (a form opened from a line brings no Dismissed). The lines
    // name their client too: the grid reads them as stored, standing where it stood.
    ::ClientBox::ReadAgainOnCodeChanged(form, adoSource, [this] {
        guarded([this] {
            // The template's box shows the carried code only while it still shows what the row
            // holds, so a client the user chose there is kept.
            if (onRow() && txtClient->text() == adoSource->ShownText(txtClient)) adoSource->ShowBoundField(txtClient);
            if (m_lines) dgLines->ReadAgain();
        });
    });
    Client = form;
    return form;
}

void frmInvoiceTemplates::placeClientForm(QWidget* form)
{
    // Just below the details button, right edges aligned.
    const QPoint corner = cmdClientDetails->mapToGlobal(QPoint(cmdClientDetails->width(), cmdClientDetails->height()));
    // With the button's right edge at x=500 and a form 300 pixels wide, the form's left edge goes
    // to x=200.
    form->move(corner.x() - form->frameGeometry().width(), corner.y());
}

void frmInvoiceTemplates::Client_Dismissed()
{
    // A form opened from the grid answers for its line, never for the template.
    if (!Client || ClientFormOpen || !onRow()) return;
    if (!Client->Answered()) {
        // A form closed without an answer (a client another user re-coded or deleted) hands the
        // case to the client box.
        guarded([this] { ClientBox->ClientLost(); });
        return;
    }
    const QString code = Client->ClientNumber();
    // Setting the code refreshes the name through txtClient_Change; an empty answer also clears
    // the name box and disables the details button, even while a name is being typed.
    txtClient->setText(code);
    if (code.isEmpty()) {
        const QSignalBlocker block(cboClient);
        cboClient->setEditText(QString());
        cmdClientDetails->setEnabled(false);
    }
}

bool frmInvoiceTemplates::eventFilter(QObject* watched, QEvent* event)
{
    // Only a code that names a stored client enables the button, so a double-click on any other
    // name does nothing.
    if (watched == cboClient->lineEdit() && event->type() == QEvent::MouseButtonDblClick && cmdClientDetails->isEnabled())
        guarded([this] { cmdClientDetails_Click(); });
    return RecordScreen::eventFilter(watched, event);
}

// ---- The shared picker -------------------------------------------------------------------------

frmPicker* frmInvoiceTemplates::connectPicker()
{
    // The shared picker is reconnected to this screen on each call and returned.
    return FollowPicker(m_picker, this, &frmInvoiceTemplates::Picker_Change, &frmInvoiceTemplates::Picker_Dismissed);
}

void frmInvoiceTemplates::cboAccount_DropDown()
{
    frmPicker* picker = connectPicker();
    picker->setTag(QStringLiteral("combo"));
    // The accounts of the ledger's data-entry role: payments for creditors, receipts for debtors.
    picker->setExtraData(ledger() == InvoiceLedger::Ledger::Creditors ? QStringLiteral("P") : QStringLiteral("R"));
    // A failed setAction, or an action the picker left at 0, means no picker is shown.
    if (!guarded([picker] { picker->setAction(2); })) return;
    picker->setValue(cboAccount->currentText());
    if (picker->Action() == 0) return;
    // Marks the picker as this screen's, so its change and dismissal are acted on here.
    m_pickerOurs = true;
    picker->PlaceAt(QRect(cboAccount->mapToGlobal(QPoint(0, 0)), cboAccount->size()));
}

void frmInvoiceTemplates::dgLines_DropDown(int ColIndex)
{
    frmPicker* picker = connectPicker();
    // The action is reset first, so a column without a picker leaves none set.
    picker->setAction(0);
    int action = 0;
    // Date uses action 1, client 8 and account 2; any other column has no drop-down.
    if (ColIndex == TL::DateCol) action = 1;
    else if (ColIndex == TL::ClientCol) action = 8;
    else if (ColIndex == TL::AccountCol) action = 2;
    if (action == 0) return;
    picker->setTag(QStringLiteral("grid"));
    if (action == 2) picker->setExtraData(ledger() == InvoiceLedger::Ledger::Creditors ? QStringLiteral("P") : QStringLiteral("R"));
    if (!guarded([picker, action] { picker->setAction(action); })) return;
    if (picker->Action() == 0) return;
    picker->setValue(dgLines->Value());
    m_pickerOurs = true;
    const QPoint at = dgLines->mapToGlobal(QPoint(dgLines->CellLeft(), dgLines->CellTop()));
    // The picker opens over the current cell, at its size.
    picker->PlaceAt(QRect(at, QSize(dgLines->CellWidth(), dgLines->CellHeight())));
}

void frmInvoiceTemplates::Picker_Change()
{
    // Picks made for another screen are ignored.
    if (!m_pickerOurs) return;
    frmPicker* picker = GetPicker();
    if (picker->Tag() == QLatin1String("combo")) {
        // The account box takes only an account pick.
        if (picker->Action() == 2) cboAccount->setEditText(picker->Value().toString());
        return;
    }
    // The date, client and account cells take what was picked when it differs from what they hold.
    const int action = picker->Action();
    if (picker->Tag() != QLatin1String("grid") || (action != 1 && action != 2 && action != 8)) return;
    if (!m_lines) return;
    const QVariant cell = vb::Nz(dgLines->Value());
    // The cell is written only when empty or different, so picking what it already holds leaves
    // the line unedited.
    if (cell.toString().isEmpty() || cell.toString() != picker->Value().toString()) dgLines->setValue(picker->Value());
}

void frmInvoiceTemplates::Picker_Dismissed()
{
    if (!m_pickerOurs) return;
    m_pickerOurs = false;
    // Focus comes back here only while the screen is visible.
    if (isVisible()) activateWindow();
}

// ---- The header boxes --------------------------------------------------------------------------

void frmInvoiceTemplates::cboTemplates_DropDown()
{
    guarded([this] {
        const QString typed = cboTemplates->currentText();
        // Signals are blocked while the list is rebuilt, so clearing and refilling it does not
        // count as a choice or a typed name.
        const QSignalBlocker block(cboTemplates);
        cboTemplates->clear();
        QSqlQuery q = Db::exec(env().Connection(),
                               QStringLiteral("SELECT Description FROM %1 ORDER BY Description").arg(TemplateStore::Table(ledger())));
        while (q.next()) cboTemplates->addItem(q.value(0).toString());
        // No item is chosen, and the text the user had typed is put back.
        cboTemplates->setCurrentIndex(-1);
        cboTemplates->setEditText(typed);
    });
}

void frmInvoiceTemplates::cboTemplates_Click()
{
    // A name chosen from the list moves to that template; it renames nothing.
    m_nameTyped = false;
    const QString name = cboTemplates->currentText();
    const QList<TemplateStore::Template> all = TemplateStore::Templates(env().Connection(), ledger());
    const int i = TemplateStore::FirstNamed(all, name);
    // A name no template has leaves the screen where it is; otherwise FindFirst moves, and
    // WillMove saves the template being left.
    if (i < 0) return;
    adoSource->FindFirst(QStringLiteral("Number = %1").arg(all[i].Number));
}

void frmInvoiceTemplates::txtClient_Change()
{
    guarded([this] {
        const QString code = txtClient->text();
        QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT Name FROM BClients WHERE [Number] = ?"), {code});
        // An empty code never counts as found, even if a row were returned.
        const bool found = !code.isEmpty() && q.next();
        cmdClientDetails->setEnabled(found);
        if (found && cboClient->currentText() != q.value(0).toString()) {
            const QSignalBlocker block(cboClient);
            cboClient->setEditText(q.value(0).toString());
        } else if (code.isEmpty() && !cboClient->currentText().isEmpty() && !ClientBox->BeingTyped()) {
            const QSignalBlocker block(cboClient);
            cboClient->setEditText(QString());
        }
    });
}


// ---- The line grid -----------------------------------------------------------------------------

void frmInvoiceTemplates::wireLines()
{
    DataFlexGridEvents& e = dgLines->events();
    e.AfterInsert = [this] { dgLines_AfterInsert(); };
    // Each column's new value can be refused here by putting OldValue back into newValue.
    e.BeforeColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant& newValue, int&) {
        if (ColIndex == TL::TotalCol) {
            // A typed total that cannot give a price is refused; the price stays.
            const double qty = vb::Nz(dgLines->ColumnValue(TL::QtyCol), 0).toDouble();
            const double rate = vb::Nz(dgLines->ColumnValue(TL::RateCol), 0).toDouble();
            if (InvoiceLineRules::TotalAccepted(qty, rate)) return;
            prompt().msgBox(this, QString::fromLatin1(InvoiceLineRules::TotalRefusedText),
                            int(MsgBox::OKOnly) | int(MsgBox::Exclamation), m_title);
            newValue = OldValue;
        } else if (ColIndex == TL::ClientCol) {
            // While the grid holds the client form, the code the form returns is taken as it is.
            if (ClientFormOpen) return;
            const QString code = vb::Nz(newValue, QString()).toString();
            // An empty code, or one a stored client has, passes; any other is offered as a new
            // client, and a refusal puts the old code back.
            if (code.isEmpty() || TL::ClientExists(env().Connection(), code)) return;
            QString added;
            if (!AddGridClient(code, &added)) {
                newValue = OldValue;
                return;
            }
            newValue = added;
        }
    };
    e.DropDown = [this](Recordset&, int& ColIndex) { dgLines_DropDown(ColIndex); };
    e.DblClick = [this] { guarded([this] { dgLines_DblClick(); }); };
    e.AfterColUpdate = [this](int& ColIndex, QVariant& OldValue, QVariant&) { dgLines_AfterColUpdate(ColIndex, OldValue); };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgLines_BeforeUpdate(Row, Response); };
    // The line is written in the transaction its checks began, which a failed write rolls back.
    e.StoreRow = [this](Recordset& Row, const std::function<void()>& Store) {
        // The move empties m_lineWrite, so a transaction handed over is used for one write only;
        // with none, StoreRow opens its own.
        std::unique_ptr<Transaction> tx = std::move(m_lineWrite);
        if (!tx) tx = std::make_unique<Transaction>(Row.Connection());
        Store();
        tx->commit();
    };
    // A stored line goes only for a user who may delete, and never with a payment allocated to it.
    e.BeforeDelete = [this](bool& Cancel) {
        // An unsaved new line is dropped without the rights or payment checks.
        if (dgLines->core().isNewRow()) return;
        if (!UserRights::CheckMayDelete(env().Connection())) {
            Cancel = true;
            return;
        }
        // Column 0 of the lines holds the line's number; without lines it is 0.
        const qint64 number = m_lines ? vb::Nz(m_lines->Value(0), 0).toLongLong() : 0;
        if (TemplateStore::LineHasPayments(env().Connection(), ledger(), number)) {
            prompt().msgBox(this, QString::fromLatin1(InvoiceLineRules::HasPaymentsText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                            m_title);
            Cancel = true;
        }
    };
}

bool frmInvoiceTemplates::AddGridClient(const QString& name, QString* code)
{
    if (prompt().msgBox(this, QString::fromLatin1(TL::UnknownClientText), int(MsgBox::YesNo) | int(MsgBox::Question),
                        QStringLiteral("Question")) != MsgBox::Yes)
        return false;
    frmClients* form = ClientForm();
    // The new client's number is made from the typed name; a refused add leaves the cell with its
    // old value.
    if (!form->AddClient(name, ClientStore::NewClientNumber(env().Connection(), name))) return false;
    *code = ShowGridClient();
    return true;
}

QString frmInvoiceTemplates::ShowGridClient()
{
    frmClients* form = ClientForm();
    placeClientForm(form);
    // The flag spans the modal run, so Client_Dismissed and the client column's check stand aside
    // for this answer.
    ClientFormOpen = true;
    form->exec();
    ClientFormOpen = false;
    // With no form, the answer is an empty code.
    return Client ? Client->ClientNumber() : QString();
}

void frmInvoiceTemplates::dgLines_DblClick()
{
    // Only a double-click on the client cell, with lines loaded, opens the form.
    if (!m_lines || dgLines->Col() != TL::ClientCol) return;
    const QString code = vb::Nz(dgLines->ColumnValue(TL::ClientCol), QString()).toString();
    if (code.isEmpty()) return;
    // The line being typed is saved before the form opens, as leaving the grid for it saves it: a
    // code changed there is carried to the stored line, which the grid then reads again.
    if (!dgLines->Commit()) return;
    QString shown;
    // A known code opens the form on that client; an unknown one is offered as a new client, and a
    // refusal changes nothing.
    if (TL::ClientExists(env().Connection(), code)) {
        frmClients* form = ClientForm();
        form->MoveToClient(code);
        shown = ShowGridClient();
    } else if (!AddGridClient(code, &shown)) {
        return;
    }
    // The cell is written only when the form answered another code, which can be empty.
    if (shown != code) dgLines->setColumnValue(TL::ClientCol, shown);
}

void frmInvoiceTemplates::dgLines_AfterInsert()
{
    // A new line has the GST rate of the template's account (of the setting without one).
    std::optional<double> rate;
    // A failed or empty account rate lookup falls back to the SalesTaxRate setting.
    guarded([&] { rate = InvoiceLineRules::AccountRate(env().Connection(), cboAccount->currentText()); });
    // Kept for BeforeUpdate, which shows this client again when a stored code has gone.
    m_newLineClient = txtClient->text();
    const QVariantList cells = TL::NewLine(m_newLineClient, cboAccount->currentText(),
                                           rate ? QVariant(*rate) : env().GetSetting(QStringLiteral("SalesTaxRate")),
                                           services().now());
    // Every cell of the new line is filled except the reference number.
    for (int c = 0; c < cells.size(); ++c)
        if (c != TL::RefCol) dgLines->setColumnValue(c, cells[c]);
}

void frmInvoiceTemplates::dgLines_AfterColUpdate(int ColIndex, const QVariant& OldValue)
{
    // Null cells read as 0.
    auto cell = [this](int c) { return vb::Nz(dgLines->ColumnValue(c), 0).toDouble(); };
    InvoiceLineRules::Figures line;
    line.Quantity = cell(TL::QtyCol);
    line.Price = cell(TL::PriceCol);
    line.Tax = cell(TL::RateCol);
    line.TaxAmount = cell(TL::TaxAmountCol);
    line.TotalDue = cell(TL::TotalCol);
    line.StillDue = cell(TL::StillDueCol);
    std::optional<InvoiceLineRules::Figures> f;
    if (ColIndex == TL::AccountCol) {
        // The line takes the GST rate of its new account, unless a rate was typed on it.
        const QString account = vb::Nz(dgLines->ColumnValue(TL::AccountCol), QString()).toString();
        if (!guarded([&] {
                // The account's rate replaces the line's only by AfterAccountChange's rules; a
                // throw leaves the line as it is.
                f = InvoiceLineRules::AfterAccountChange(env().Connection(), vb::Nz(OldValue, QString()).toString(), account,
                                                         line, env().GetSetting(QStringLiteral("SalesTaxRate")).toDouble());
            }))
            return;
        if (f) dgLines->setColumnValue(TL::RateCol, f->Tax);
    } else {
        // Other columns are recalculated from the edited one; no figures means no cell changes.
        f = TL::Recalculate(ColIndex, line);
    }
    if (!f) return;
    // A typed total gives the price; any other change gives the total, and both paths refresh the
    // tax amount and the amount still due.
    if (ColIndex == TL::TotalCol) dgLines->setColumnValue(TL::PriceCol, f->Price);
    else dgLines->setColumnValue(TL::TotalCol, f->TotalDue);
    dgLines->setColumnValue(TL::TaxAmountCol, f->TaxAmount);
    dgLines->setColumnValue(TL::StillDueCol, f->StillDue);
}

void frmInvoiceTemplates::dgLines_BeforeUpdate(Recordset& Row, int& Response)
{
    // The line's checks, what they take (its number, its client's template invoice) and the line
    // itself are written in one transaction, which StoreRow ends: the client the line names (a
    // code typed or chosen since the line was read) is checked where it cannot change before the
    // write, and nothing is written for a code no client has any more.
    m_lineWrite.reset();
    auto tx = std::make_unique<Transaction>(env().Connection());
    QString refusal;
    bool gone = false;
    try {
        // A throw from the client check becomes the refusal text.
        gone = !ClientStore::StillNamed(Row, QStringLiteral("TemplateClient"));
        if (gone) refusal = ClientStore::NotFoundMessage(vb::Nz(Row.Value(QStringLiteral("TemplateClient")), QString()).toString());
    } catch (const AppError& e) {
        refusal = e.description();
    }
    if (!refusal.isEmpty()) {
        // The checks' transaction is rolled back before the message is shown.
        tx.reset();
        prompt().msgBox(this, refusal, int(MsgBox::OKOnly) | int(MsgBox::Critical), m_title);
        Response = 1;
        // A code no client has any more is given up: the cell shows the line's client as stored
        // (a new line's, the client it was given, while a client has it), so the next way out
        // writes the line's other cells with it.
        if (gone) {
            QString given = m_newLineClient;
            guarded([&] {
                // The remembered client is dropped when no client has that code any more, so the
                // cell falls back to the stored line's value.
                if (!given.isEmpty() && !ClientStore::NameOf(env().Connection(), given).isValid()) given.clear();
            });
            dgLines->core().ShowStoredOnRefusal(TL::ClientCol, given);
        }
        return;
    }
    TL::Line l;
    l.LineNumber = vb::Nz(Row.Value(QStringLiteral("LineNumber")), 0).toLongLong();
    l.InvoiceNumber = vb::Nz(Row.Value(QStringLiteral("InvoiceNumber")), 0).toLongLong();
    l.TemplateNumber = vb::Nz(Row.Value(QStringLiteral("TemplateNumber")), 0).toLongLong();
    l.Description = Row.Value(QStringLiteral("Description")).toString();
    l.Date = Row.Value(QStringLiteral("Date"));
    l.TemplateClient = Row.Value(QStringLiteral("TemplateClient")).toString();
    l.Account = Row.Value(QStringLiteral("Account")).toString();
    l.Tax = vb::Nz(Row.Value(QStringLiteral("Tax")), 0).toDouble();
    const QString name = onRow() ? rs()->Value(QStringLiteral("Description")).toString() : QString();
    // The check fills the line's numbers and description in l, and the row takes them back below,
    // whether or not it refuses.
    const QString message = TL::Check(env().Connection(), ledger(), CurrentNumber(), name, l, services().now());
    Row.setValue(QStringLiteral("LineNumber"), l.LineNumber);
    Row.setValue(QStringLiteral("TemplateNumber"), l.TemplateNumber);
    Row.setValue(QStringLiteral("Description"), l.Description);
    // Only a non-zero invoice number and a valid date are written; otherwise the row keeps its
    // own.
    if (l.InvoiceNumber != 0) Row.setValue(QStringLiteral("InvoiceNumber"), l.InvoiceNumber);
    const QDate day = vb::DateFromSql(l.Date);
    if (day.isValid()) Row.setValue(QStringLiteral("SortDate"), day);
    if (message.isEmpty()) {
        // Accepted: the open transaction goes to StoreRow, which writes and commits the line.
        m_lineWrite = std::move(tx);
        return;
    }
    // A line its checks refuse keeps what they took, before the question.
    tx->commit();
    // The user chooses from the validation question what the grid does with the refused line.
    Response = GridHelper::AskRetryValidation(message);
}

void frmInvoiceTemplates::cmdAddLine_Click()
{
    // The pending grid line is stored before a new one is begun.
    if (!onRow() || !m_lines || !SaveCurrentRecord(true)) return;
    dgLines->SetFocus();
    dgLines->AddNew();
}

void frmInvoiceTemplates::cmdDeleteLine_Click()
{
    if (!onRow() || !m_lines) return;
    // The grid's BeforeDelete applies the rights and payment checks.
    dgLines->Delete();
}

// ---- Payment -----------------------------------------------------------------------------------

void frmInvoiceTemplates::cmdPay_Click()
{
    // Payment needs a template and a current line within the lines.
    if (!onRow() || !m_lines || m_lines->RecordCount() == 0 || m_lines->isEOF() || m_lines->isBOF()) return;
    // The template and its lines are saved before any payment.
    if (!SaveCurrentRecord(false)) return;
    if (IsScheduled()) {
        const qint64 line = m_lines->Value(0).toLongLong();
        // A line with number 0 is not stored, so there is nothing to post.
        if (line == 0) return;
        // A posted instalment is refused before any question (the posting checks again).
        if (vb::Nz(m_lines->Value(QStringLiteral("StillDue")), 0).toDouble() < 0.01) {
            prompt().msgBox(this, QString::fromLatin1(ScheduledPayments::AlreadyPostedText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                            m_title);
            return;
        }
        const QString day = vb::FormatDate(vb::DateFromSql(m_lines->Value(QStringLiteral("Date"))), QStringLiteral("dd/mm/yyyy"));
        if (prompt().msgBox(this, QStringLiteral("Are you sure you want to manually transfer to the transaction area this payment "
                                           "scheduled for %1 ?.")
                                .arg(day),
                            int(MsgBox::YesNo) | int(MsgBox::Question), QStringLiteral("Confirmation")) != MsgBox::Yes)
            return;
        ScheduledPayments::PayInvoiceScheduleLine(env().Connection(), line, env().UserName(), services().now());
        // The lines are read again to show the posted instalment.
        LoadLines();
        return;
    }
    // A template with no schedule is paid through the payment dialog.
    PayTemplate();
}

frmPayment* frmInvoiceTemplates::PaymentDialog()
{
    // One dialog per screen, reparented with its own window flags; its two signals are connected
    // once, at creation.
    if (Payment) return Payment;
    auto* dialog = qobject_cast<frmPayment*>(WindowRegistry::instance().create(QStringLiteral("frmPayment")));
    if (!dialog) throw AppError(QStringLiteral("The payment dialog is not available."));
    dialog->setParent(this, dialog->windowFlags());
    connect(dialog, &frmPayment::ChangeOption, this, &frmInvoiceTemplates::Payment_ChangeOption);
    connect(dialog, &frmPayment::Confirmed, this, &frmInvoiceTemplates::Payment_Confirmed);
    Payment = dialog;
    return dialog;
}

void frmInvoiceTemplates::PayTemplate()
{
    frmPayment* p = PaymentDialog();
    p->setLedger(ledger());
    p->PaymentDate->setText(vb::FormatDate(services().today(), QStringLiteral("dd/mm/yyyy")));
    const QString name = rs()->Value(QStringLiteral("Description")).toString() + QStringLiteral(" template");
    // The client's name leads the details only when the details button is enabled, that is, when
    // the code names a stored client.
    p->PaymentDetails = cmdClientDetails->isEnabled() ? cboClient->currentText() + QStringLiteral(" (") + name : name;
    p->ChequeName->setText(cboClient->currentText());
    // m_paying limits the dialog's signals to this run of the dialog; signals at other times are
    // ignored.
    m_paying = true;
    // When option 1 is already chosen and checked, the proposal is asked for directly instead of
    // setting the option again.
    if (p->PaymentOption() == 1 && p->optionPayment[1]->isChecked()) Payment_ChangeOption(1);
    else p->setPaymentOption(1);
    p->exec();
    m_paying = false;
}

void frmInvoiceTemplates::Payment_ChangeOption(int Index)
{
    if (!Payment || !m_paying || !onRow()) return;
    guarded([&] {
        const InvoicePayment::Proposal p = TemplatePayment::ChangeOption(
            env().Connection(), ledger(), Index,
            TemplatePayment::ReadLines(env().Connection(), ledger(), CurrentNumber()));
        {
            // Signals are blocked while the proposed entries are added, each unchecked, keyed by
            // its entry key.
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

void frmInvoiceTemplates::Payment_Confirmed(bool&)
{
    if (!Payment || !m_paying || !onRow()) return;
    TemplatePayment::Request r;
    r.ledger = ledger();
    r.templateNumber = CurrentNumber();
    r.templateName = rs()->Value(QStringLiteral("Description")).toString();
    // The invoice number comes from the current line; with the lines at either end it is 0.
    r.invoiceNumber = m_lines && !m_lines->isEOF() && !m_lines->isBOF()
                          ? vb::Nz(m_lines->Value(QStringLiteral("InvoiceNumber")), 0).toLongLong()
                          : 0;
    r.amountText = Payment->Amount->text();
    r.dateText = Payment->PaymentDate->text();
    r.type = Payment->PaymentType->currentText();
    r.number = Payment->PaymentNumber->text();
    r.details = Payment->PaymentDetails;
    r.account = Payment->Account;
    r.option = Payment->PaymentOption();
    for (int i = 0; i < Payment->Lines->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = Payment->Lines->topLevelItem(i);
        // Only the keys of ticked entries go with the request.
        if (item->checkState(0) == Qt::Checked) r.tickedKeys << item->data(0, Qt::UserRole).toString();
    }
    const InvoicePayment::Result res = TemplatePayment::Post(env().Connection(), r, env().UserName(), services().now());
    // The lines are reloaded only after a posting; the result is shown either way.
    if (res.outcome == InvoicePayment::Outcome::Posted) LoadLines();
    InvoicePayment::Show(res);
}
