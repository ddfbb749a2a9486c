#include "invoices/screens/DocumentScreen.h"

#include "base/AppError.h"
#include "cktButton.h"
#include "controls/ColumnDef.h"
#include "controls/screens/frmPicker.h"
#include "controls/screens/frmSearch.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DocumentBlocks.h"
#include "controls/widgets/NumberBox.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "invoices/InvoiceHeaderRules.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceStore.h"
#include "platform/InvoiceLedger.h"
#include "invoices/screens/frmClients.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/Money.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAbstractButton>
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
#include <QScopedValueRollback>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kDeliveryLength[5] = {255, 50, 3, 4, 255};
const char* const kDeliveryFields[5] = {"ShipAddress", "ShipSuburb", "ShipState", "ShipPostcode", "ShipName"};

// Stored money is whole cents.
double typedMoney(const QString& text) { return vb::IsNumeric(text) ? Money::Cents(vb::ToNumber(text)) : 0; }

} // namespace

DocumentScreen::DocumentScreen(const QString& name, const QString& title, const QString& helpPage, QWidget* parent)
    : RecordScreen(name, title, parent)
{
    HelpWindow::AddHelpKey(this, helpPage, QStringLiteral("overview"));
    m_title = windowTitle();
}

DocumentScreen::~DocumentScreen()
{
    // The focus is followed no longer once the screen goes, nor are its own controls heard: a
    // window deleted while shown is closed by the widget's own destructor, after the screen's part
    // of it is gone, and the focus leaving a box then (a name typed in the client list) would call
    // the screen's handlers on what is left of it.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

// ---- Building ------------------------------------------------------------------------------------

void DocumentScreen::loadForm()
{
    ApplyFontSettings(this);
    GetPicker()->setTag(QStringLiteral("init"));
    connectPicker();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

void DocumentScreen::takeHeader(const DocumentHeader* header)
{
    txtNumber = header->txtNumber;
    txtDate = header->txtDate;
    cboDate = header->cboDate;
    cboClient = header->cboClient;
    txtClient = header->txtClient;
}

void DocumentScreen::takeLines(const DocumentLines& lines)
{
    dgLines = lines.dgLines;
    SubButtons = lines.SubButtons;
    cmdAddLine = lines.cmdAddLine;
    cmdDeleteLine = lines.cmdDeleteLine;
    connect(cmdAddLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdAddLine_Click(); }); });
    connect(cmdDeleteLine, &QPushButton::clicked, this, [this] { guarded([this] { cmdDeleteLine_Click(); }); });
    // Their keys leave the client box as their clicks do.
    for (QWidget* button : {cmdAddLine, cmdDeleteLine}) button->installEventFilter(this);
}

QMenu* DocumentScreen::newMenu(const char* name, const char* title)
{
    auto* menu = new QMenu(QString::fromLatin1(title), this);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* DocumentScreen::entry(QMenu* menu, const char* name, const char* caption, const std::function<void()>& onClick)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (onClick) connect(a, &QAction::triggered, this, [this, onClick] { guarded(onClick); });
    return a;
}

QWidget* DocumentScreen::startBody(QWidget** none, const QString& noName, const QString& noTitle, const QString& noText)
{
    auto* host = new QWidget(this);
    auto* stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);
    *none = Kit::noRecords(host, noName, noTitle, noText);
    stack->addWidget(*none, 1);
    TheLot = new QWidget(host);
    TheLot->setObjectName(QStringLiteral("TheLot"));
    stack->addWidget(TheLot, 1);
    return host;
}

void DocumentScreen::makeClientBox(const QString& marker, ClientBox::Options options)
{
    m_clientBox = std::make_unique<ClientBox>(cboClient, txtClient, cmdClientDetails, marker, options);
}

void DocumentScreen::makeFreightBoxes()
{
    Freight = new QWidget(TheLot);
    Freight->setObjectName(QStringLiteral("Freight"));
    txtFreight = Kit::box(Freight, QStringLiteral("txtFreight"));
    txtFreight->setMaximumWidth(110);
    txtFreight->setAlignment(Qt::AlignRight);
    txtFreightTax = Kit::box(Freight, QStringLiteral("txtFreightTax"));
    txtFreightTax->setReadOnly(true);
    txtFreightTax->setAccessibleName(QStringLiteral("Freight tax"));
    txtFreightTax->hide();
}

void DocumentScreen::layOut(QWidget* host, DocumentHeader* header, QWidget* besideButtons, int spacing,
                            const QList<QPair<QWidget*, int>>& underGrid)
{
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(besideButtons, 0, Qt::AlignTop);
    bottom->addStretch();
    bottom->addWidget(SubButtons, 0, Qt::AlignTop);

    auto* lot = new QVBoxLayout(TheLot);
    lot->setContentsMargins(10, 10, 10, 4);
    lot->setSpacing(spacing);
    lot->addWidget(header);
    lot->addWidget(dgLines, 1);
    for (const auto& [block, stretch] : underGrid) lot->addWidget(block, stretch);
    lot->addLayout(bottom);
    addBody(host);
}

void DocumentScreen::buildStrip(const QString& printCaption, bool search)
{
    // A press of the strip's buttons goes no further while stripHeld.
    const auto unlessHeld = [this](void (DocumentScreen::*click)()) {
        return [this, click] {
            if (!stripHeld()) (this->*click)();
        };
    };
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("Add &new"), unlessHeld(&DocumentScreen::cmdAddNew_Click));
    cmdActions = addButton(QStringLiteral("cmdActions"), QStringLiteral("&More actions..."), unlessHeld(&DocumentScreen::cmdActions_Click));
    cmdActions->setToolTip(QStringLiteral("Show other actions which can performed"));
    adoSource = new RecordNavigator(Buttons);
    adoSource->setMinimumWidth(260);
    adoSource->events().WillMove = [this](bool& Cancel) { adoSource_WillMove(Cancel); };
    adoSource->events().MoveComplete = [this] { adoSource_MoveComplete(); };
    adoSource->events().Error = [this](const QString& d) {
        prompt().msgBox(this, d, int(MsgBox::OKOnly) | int(MsgBox::Critical), m_title);
    };
    adoSource->events().Refused = [this](const QString& d) {
        prompt().msgBox(this, d, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), m_title);
    };
    placeWidget(adoSource);
    if (search) cmdSearch = addButton(QStringLiteral("cmdSearch"), QStringLiteral("&Search"), unlessHeld(&DocumentScreen::cmdSearch_Click), true);
    // Their keys leave the client box as their clicks do (Print's own key takes the focus).
    for (QWidget* button : {cmdAddNew, cmdActions, cmdSearch})
        if (button) button->installEventFilter(this);
    cmdPrint = new cktButton(Buttons, QStringLiteral("cmdPrint"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setCaption(printCaption);
    // As wide as the strip's buttons beside it, and a little more.
    const QSize beside = (search ? cmdSearch : cmdAddNew)->sizeHint();
    cmdPrint->setFixedSize(beside.width() + 10, beside.height());
    placeWidget(cmdPrint, true);
    connect(cmdPrint, &cktButton::Click, this, [this, print = unlessHeld(&DocumentScreen::cmdPrint_Click)] { guarded(print); });
}

void DocumentScreen::buildShip(const QList<QPair<QString, int>>& rows)
{
    // The delivery address, over the whole screen.
    Ship = addPanel(QStringLiteral("Ship"));
    for (int i = 0; i < 5; ++i) {
        txtShip[i] = Kit::box(Ship, QStringLiteral("txtShip_%1").arg(i));
        txtShip[i]->setMaxLength(kDeliveryLength[i]);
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
    QList<QList<Kit::Cell>> form{{Kit::span(title, 2)}};
    for (const auto& [caption, box] : rows) {
        // The state and the postcode share a row.
        if (box == 2) form.append({caption, Kit::row({txtShip[2], txtShip[3]}, true)});
        else form.append({caption, txtShip[box]});
    }
    form.append({Kit::span(shipButtons, 2)});
    Kit::form(Ship, form, {1}, QMargins(14, 12, 14, 12), false)->setVerticalSpacing(6);
    connect(cmdUseDefault, &QPushButton::clicked, this, [this] { guarded([this] { cmdUseDefault_Click(); }); });
    connect(cmdMakeDefault, &QPushButton::clicked, this, [this] { guarded([this] { cmdMakeDefault_Click(); }); });
    connect(cmdShipClose, &QPushButton::clicked, this, &DocumentScreen::cmdShipClose_Click);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), Ship);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &DocumentScreen::cmdShipClose_Click);
}

void DocumentScreen::buildNotes()
{
    // The special instructions, over the body.
    Notes = Kit::panel(TheLot, QStringLiteral("Notes"));
    txtNotes = new QPlainTextEdit(Notes);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->installEventFilter(this);
    cmdNotesClose = Kit::button(Notes, QStringLiteral("cmdNotesClose"), QStringLiteral("O&K"));
    auto* notes = new QVBoxLayout(Notes);
    notes->setContentsMargins(12, 10, 12, 10);
    notes->addWidget(Kit::label(Notes, QStringLiteral("Special instructions")));
    notes->addWidget(txtNotes, 1);
    notes->addWidget(cmdNotesClose, 0, Qt::AlignRight);
    Notes->resize(420, 220);
    connect(cmdNotesClose, &QPushButton::clicked, Notes, &QWidget::hide);
}

void DocumentScreen::followBoxes()
{
    // The boxes whose keys and focus the screen follows.
    for (QWidget* w : {static_cast<QWidget*>(txtDate), static_cast<QWidget*>(txtNumber),
                       static_cast<QWidget*>(cboClient->lineEdit()), static_cast<QWidget*>(txtFreight)})
        if (w) w->installEventFilter(this);
    if (txtFreight) NumberBox::Attach(txtFreight, NumberBox::Kind::Money, QStringLiteral("The freight must be a numeric value."));
    connect(cboClient, &QComboBox::editTextChanged, this, [this] { cboClient_Change(); });
    connect(cboClient, qOverload<int>(&QComboBox::activated), this, [this] { cboClient_Change(); });
    connect(cboDate, &QToolButton::clicked, this, [this] { guarded([this] { cboDate_Click(); }); });
}

// ---- Opening, moving and saving ------------------------------------------------------------------

Recordset* DocumentScreen::rs() const { return adoSource->recordset(); }

bool DocumentScreen::onRow() const { return adoSource->Position() > 0; }

QVariant DocumentScreen::shownDate() const
{
    const QDate shown = vb::ParseDate(txtDate->text());
    if (shown.isValid()) return shown;
    return onRow() ? rs()->Value(QStringLiteral("Date")) : QVariant(services().today());
}

qint64 DocumentScreen::CurrentNumber() const
{
    return rs() && onRow() ? rs()->Value(QStringLiteral("Number")).toLongLong() : 0;
}

void DocumentScreen::openData(const QString& listSql)
{
    LoadLines = false;
    m_skipSave = true;
    const bool opened = adoSource->setRecordSource(env().Connection(), listSql);
    m_skipSave = false;
    LoadLines = true;
    if (!opened) return;
    if (adoSource->property("bound").isNull()) {
        adoSource->setProperty("bound", true);
        bindBoxes();
    }
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    else adoSource_MoveComplete();
}

void DocumentScreen::openLedger(const QString& title, const QString& listSql)
{
    m_title = title;
    setWindowTitle(title);
    Header->setCaption(title);
    openData(listSql);
}

void DocumentScreen::bindBoxes()
{
    adoSource->bind(txtNumber, QStringLiteral("Number"));
    adoSource->bind(txtDate, QStringLiteral("Date"), true);
    if (Ship)
        for (int i = 0; i < 5; ++i) adoSource->bind(txtShip[i], QString::fromLatin1(kDeliveryFields[i]));
    adoSource->bind(txtClient, QStringLiteral("Client"));
    // A client named on the screen is written only while a client has its code.
    m_clientBox->CheckedOnWrite(adoSource);
    // A record arrived at whose client has another code now shows it by that code.
    m_clientBox->ReadAgainOnCodeGone(adoSource, QStringLiteral("Client"));
}

bool DocumentScreen::ShowSearchHit(const SearchHit& hit)
{
    // A hit of no ledger, or a document that could not be saved first, leaves the screen as it was.
    if (!hit.ledger) return false;
    // The document shown is saved first: a refusal, told once, keeps the screen on it.
    if (onRow() && !SaveCurrentRecord(false)) return false;
    setLedger(*hit.ledger);
    if (m_ledger != hit.ledger) return false;
    bool found = false;
    guarded([&] { found = adoSource->FindFirst(QStringLiteral("Number = %1").arg(hit.number)); });
    return found;
}

void DocumentScreen::adoSource_WillMove(bool& Cancel)
{
    if (m_skipSave) return;
    if (!SaveCurrentRecord(false)) Cancel = true;
}

void DocumentScreen::showPlace(QWidget* none, const QString& caption)
{
    const int count = adoSource->RecordCount();
    adoSource->setCaption(caption);
    TheLot->setVisible(count > 0);
    none->setVisible(count == 0);
    cmdActions->setEnabled(count > 0);
    cmdPrint->setEnabled(count > 0);
}

void DocumentScreen::openLines(const QString& linesSql, const QList<ColumnDef>& columns)
{
    guarded([&] {
        auto lines = std::make_unique<Recordset>();
        lines->Open(env().Connection(), linesSql, {CurrentNumber()}, CursorType::Keyset);
        dgLines->setRecordset(lines.get());
        dgLines->setColumnSet(columns);
        dgLines->Populate();
        m_lines = std::move(lines);
    });
}

void DocumentScreen::refreshQuietly()
{
    m_skipSave = true;
    LoadLines = false;
    adoSource->Refresh();
    LoadLines = true;
    m_skipSave = false;
}

void DocumentScreen::showAfterRemoval()
{
    refreshQuietly();
    if (adoSource->RecordCount() > 0) adoSource->MoveLast();
    else adoSource_MoveComplete();
}

void DocumentScreen::CancelChanges()
{
    try {
        if (rs() && rs()->Mode() != EditMode::None) rs()->CancelUpdate();
    } catch (const AppError&) {
    }
    adoSource->ShowBoundFields();
    ShowUnboundFields();
    showStoredClient();
}

void DocumentScreen::ShowUnboundFields() { showHeaderBoxes(false); }

void DocumentScreen::showHeaderBoxes(bool changedOnly)
{
    const bool row = onRow();
    const double freight = row ? vb::Nz(rs()->Value(QStringLiteral("Freight")), 0).toDouble() : 0;
    const double tax = row ? vb::Nz(rs()->Value(QStringLiteral("FreightTax")), 0).toDouble() : 0;
    const QVariant notes = row ? rs()->Value(QStringLiteral("Notes")) : QVariant();
    const QString storedNotes = vb::IsNull(notes) ? QString() : notes.toString();
    // Only a box whose value differs from the row's, when asked: one the user typed keeps its text.
    if (!changedOnly || typedMoney(txtFreight->text()) != Money::Cents(freight))
        txtFreight->setText(row ? vb::FormatNumber(freight, QStringLiteral("Currency")) : QString());
    if (!changedOnly || typedMoney(txtFreightTax->text()) != Money::Cents(tax))
        txtFreightTax->setText(row ? QString::number(tax, 'g', 15) : QString());
    if (!changedOnly || txtNotes->toPlainText() != storedNotes) txtNotes->setPlainText(storedNotes);
}

bool DocumentScreen::SaveHeader()
{
    if (!NumberBox::Check(txtFreight)) return false;
    if (!rs() || !onRow()) return true;
    bool saved = false;
    guarded([&] {
        Recordset& r = *rs();
        const double freight = typedMoney(txtFreight->text());
        const double tax = typedMoney(txtFreightTax->text());
        if (vb::Nz(r.Value(QStringLiteral("Freight")), 0).toDouble() != freight) r.setValue(QStringLiteral("Freight"), freight);
        if (vb::Nz(r.Value(QStringLiteral("FreightTax")), 0).toDouble() != tax) r.setValue(QStringLiteral("FreightTax"), tax);
        const QString notes = txtNotes->toPlainText();
        const QVariant stored = r.Value(QStringLiteral("Notes"));
        if ((vb::IsNull(stored) ? QString() : stored.toString()) != notes)
            r.setValue(QStringLiteral("Notes"), notes.isEmpty() ? QVariant() : QVariant(notes));
        // The bound boxes; a refusal is shown by the navigator and the typed text stays.
        if (!adoSource->SaveBoundFields()) return;
        adoSource->UpdateRow();
        saved = true;
    });
    // The row was read again with the save: a box another user's value stored since differs from
    // shows it, so no later save writes the box's older value over it.
    if (saved) showHeaderBoxes(true);
    return saved;
}


bool DocumentScreen::clientKept()
{
    if (!rs() || !onRow()) return true;
    bool kept = false;
    // The focus the check moves is not checked again.
    const QScopedValueRollback checking(m_validating, true);
    guarded([&] {
        kept = m_clientBox->RecordLeft(adoSource->ShownText(txtClient), [this](const QString& name) { return addClient(name); });
    });
    return kept;
}

bool DocumentScreen::SaveCurrentRecord(bool GridOnly)
{
    // A client emptied or renamed on the screen is refused before anything of the record is written.
    if (!GridOnly && !clientKept()) return false;
    bool committed = false;
    if (!guarded([&] { committed = CommitOtherGrids(); }) || !committed) return false;
    if (!guarded([&] { committed = dgLines->Recordset() ? dgLines->Commit() : true; }) || !committed) return false;
    if (GridOnly) return true;
    if (SaveHeader()) return true;
    lookUpGoneClient(adoSource->ShownText(txtClient));
    return false;
}

void DocumentScreen::setTable(const QString& letter)
{
    guarded([&] { changeLedger(InvoiceLedger::Parse(letter)); });
}

void DocumentScreen::setLedger(InvoiceLedger::Ledger ledger)
{
    guarded([&] { changeLedger(ledger); });
}

bool DocumentScreen::ConfirmClose()
{
    if (!m_ledger) return true;
    return SaveForClosing();
}

bool DocumentScreen::SaveForClosing()
{
    if (clientKept()) return SaveCurrentRecord(false);
    // The user was closing: the box shows the stored client again, so the next try closes with it.
    adoSource->ShowBoundField(txtClient);
    showStoredClient();
    return false;
}

void DocumentScreen::MoveGridCell(QWidget* Ctl, int KeyCode, int)
{
    SetControlTag(Ctl, QString());
    if (KeyCode == 13) focusNextChild();
    else if (KeyCode == 8 || KeyCode == 46) SetControlTag(Ctl, QStringLiteral("NoChange"));
}

void DocumentScreen::cmdSearch_Click()
{
    const QString kind = searchKind();
    if (kind.isEmpty()) return;
    frmSearch search(this);
    search.Add(kind);
    search.exec();
}

void DocumentScreen::cmdAddLine_Click()
{
    if (!onRow() || !m_lines || !SaveCurrentRecord(true)) return;
    dgLines->SetFocus();
    dgLines->AddNew();
}

void DocumentScreen::popup(QMenu* menu, QWidget* button, bool rightAligned)
{
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    const QSize size = menu->sizeHint();
    QPoint pos = rightAligned ? QPoint(at.x() - size.width() - 4, at.y() - 1) : QPoint(at.x() + button->width() + 4, at.y() - 1);
    if (isMaximized()) pos.setY(at.y() + button->height());
    else pos.setY(at.y() + button->height() - size.height() - 1); // the menu opens upwards from the strip
    menu->popup(pos);
}

// ---- Header boxes, the panels and the picker -------------------------------------------------------

QString DocumentScreen::freightTaxRate() const { return env().GetSetting(QStringLiteral("SalesTaxRate")); }

void DocumentScreen::txtFreight_KeyPress()
{
    const InvoiceHeaderRules::Freight f =
        InvoiceHeaderRules::FreightOnEnter(txtFreight->text(), freightTaxRate());
    if (!f.handled) return;
    txtFreight->setText(f.freight);
    txtFreightTax->setText(f.tax);
}

void DocumentScreen::txtFreight_LostFocus()
{
    const InvoiceHeaderRules::Freight f =
        InvoiceHeaderRules::FreightOnLeave(txtFreight->text(), freightTaxRate());
    if (!f.handled) return;
    if (txtFreight->text() != f.freight) txtFreight->setText(f.freight);
    txtFreightTax->setText(f.tax);
}

// ---- The client box ------------------------------------------------------------------------------

void DocumentScreen::txtClient_Change()
{
    guarded([this] {
        const bool named = m_clientBox->CodeChanged();
        if (!cmdShip) return;
        cmdShip->setEnabled(named);
        if (named && txtShip[0]->text().isEmpty()) cmdUseDefault_Click();
    });
}

void DocumentScreen::showStoredClient()
{
    guarded([this] { m_clientBox->RecordShown(); });
    txtClient_Change();
}

void DocumentScreen::cboClient_Change()
{
    guarded([this] {
        if (m_clientBox->NameChanged()) txtClient_Change();
    });
}

void DocumentScreen::checkClientStillNamed(const QString& stored) const { m_clientBox->CheckStillNamed(stored); }

void DocumentScreen::lookUpGoneClient(const QString& stored)
{
    bool lookedUp = false;
    guarded([&] { lookedUp = m_clientBox->LookUpGone(stored); });
    if (lookedUp) txtClient_Change();
}

void DocumentScreen::cboClient_DropDown()
{
    guarded([this] { m_clientBox->DropDown(); });
}

frmClients* DocumentScreen::clientForm()
{
    if (Client) return Client;
    // Kept for later uses until the screen unloads, which unloads it too.
    auto* form = qobject_cast<frmClients*>(WindowRegistry::instance().createOwned(QStringLiteral("frmClients"), this));
    if (!form) throw AppError(QStringLiteral("The client form is not available."));
    form->ReadClients();
    connect(form, &frmClients::Dismissed, this, [this] { Client_Dismissed(); });
    // The record is read again with the carried code: its client box shows it unless the user
    // changed the client there (the form may have been opened for another box, so no Dismissed
    // brings it), and the other grids read theirs.
    ClientBox::ReadAgainOnCodeChanged(form, adoSource, [this] {
        guarded([this] {
            if (onRow() && txtClient->text() == adoSource->ShownText(txtClient)) adoSource->ShowBoundField(txtClient);
            ReadOtherGridsAgain();
        });
    });
    Client = form;
    return form;
}

void DocumentScreen::Client_Dismissed()
{
    if (!Client) return;
    if (Client->Answered()) m_clientBox->Dismissed(Client->ClientNumber());
    else guarded([this] { m_clientBox->ClientLost(); });
    txtClient_Change();
}

bool DocumentScreen::checkedOnLeaving(QWidget* now) const
{
    // Where the save checks the client, what the strip's buttons (and their menus' entries) do
    // leaves or saves the document, which checks its client there (SaveCurrentRecord), once: no
    // refusal here comes before a click that goes on. A box the save does not check asks as it
    // is left for any control, the strip's buttons included.
    return !(m_clientBox->KeptOnRecord() && Buttons->isAncestorOf(now));
}

bool DocumentScreen::stripHeld() const
{
    return m_clientBox && !m_clientBox->KeptOnRecord() && m_clientBox->Naming();
}

bool DocumentScreen::keyHeldBack(QObject* watched)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !m_clientBox || !isVisible() || !TheLot->isVisible() || !m_clientBox->BeingTyped() || !checkedOnLeaving(button)
        || button->focusPolicy() == Qt::NoFocus)
        return false;
    // The key clicks the button with the focus still in the box: the box is left for the button
    // first, as a click leaves it (focusChanged checks the name), and a refusal holds the key back
    // as it holds the click. (Where the focus is once the message closed says nothing: no window
    // may be active yet.)
    button->setFocus(Qt::ShortcutFocusReason);
    return m_clientBox->HoldsBack(button);
}

void DocumentScreen::focusChanged(QWidget* old, QWidget* now)
{
    if (m_validating || !isVisible() || !TheLot->isVisible() || !m_clientBox->Left(old, now) || !checkedOnLeaving(now)) return;
    m_validating = true;
    m_clientBox->LeftFor(now, [this] { return m_clientBox->Leave([this](const QString& name) { return addClient(name); }); });
    m_validating = false;
}

// ---- The grids -----------------------------------------------------------------------------------

void DocumentScreen::refuseImpossibleTotal(DataFlexGrid* grid, int qtyCol, int rateCol, const QVariant& OldValue, QVariant& newValue)
{
    const double qty = vb::Nz(grid->ColumnValue(qtyCol), 0).toDouble();
    const double rate = vb::Nz(grid->ColumnValue(rateCol), 0).toDouble();
    if (InvoiceLineRules::TotalAccepted(qty, rate)) return;
    prompt().msgBox(this, QString::fromLatin1(InvoiceLineRules::TotalRefusedText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), m_title);
    newValue = OldValue;
}

void DocumentScreen::goToField(const QList<ColumnDef>& columns, const QString& field)
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].Field.compare(field, Qt::CaseInsensitive) == 0) dgLines->setCol(c);
}

void DocumentScreen::showPicker(frmPicker* picker, DataFlexGrid* grid)
{
    if (picker->Action() == 0) return;
    m_pickerOurs = true;
    ShowPickerAtCell(picker, grid);
}

// ---- The notes box ---------------------------------------------------------------------------------

void DocumentScreen::txtNotes_LostFocus()
{
    // The box keeps its line breaks as LF; the trim is of whole CR LF pairs.
    const QString typed = txtNotes->toPlainText();
    QString trimmed = InvoiceHeaderRules::TrimNotes(QString(typed).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    trimmed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (trimmed != typed) txtNotes->setPlainText(trimmed);
}

void DocumentScreen::cmdMakeDefault_Click()
{
    QStringList delivery;
    for (QLineEdit* box : txtShip) delivery << box->text();
    if (!InvoiceStore::MakeDefaultDelivery(env().Connection(), txtClient->text(), delivery))
        prompt().msgBox(this, QString::fromLatin1(InvoiceStore::NoClientToUpdateText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                        m_title);
}

void DocumentScreen::toggleShip()
{
    if (Ship->isVisible()) Ship->hide();
    else showPanel(Ship);
    TheLot->setEnabled(!Ship->isVisible());
    Buttons->setEnabled(!Ship->isVisible());
}

void DocumentScreen::cmdShipClose_Click()
{
    Ship->hide();
    TheLot->setEnabled(true);
    Buttons->setEnabled(true);
}

void DocumentScreen::mnuEditNotes_Click()
{
    Notes->move((TheLot->contentsRect().width() - Notes->width()) / 2, (TheLot->contentsRect().height() - Notes->height()) / 2);
    Notes->show();
    Notes->raise();
    txtNotes->setFocus();
}

void DocumentScreen::showConditions(const QString& key)
{
    QWidget* editor = WindowRegistry::instance().create(QStringLiteral("frmEditTemplate"));
    if (!editor) throw AppError(QStringLiteral("The text template editor is not available."));
    if (auto* templates = As<ITemplateEditor>(editor)) templates->setKey(key);
    editor->show();
}

frmPicker* DocumentScreen::connectPicker()
{
    return FollowPicker(m_picker, this, &DocumentScreen::Picker_Change, &DocumentScreen::Picker_Dismissed);
}

void DocumentScreen::cboDate_Click()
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

void DocumentScreen::Picker_Change()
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

void DocumentScreen::Picker_Dismissed()
{
    if (!m_pickerOurs) return;
    m_pickerOurs = false;
    if (isVisible()) activateWindow();
}

// ---- Events of the window ----------------------------------------------------------------------

bool DocumentScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A name refused as the box is left for a button by its key keeps the user at the box: the
    // key clicks nothing.
    if (event->type() == QEvent::Shortcut && keyHeldBack(watched)) return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? 13
                         : key->key() == Qt::Key_Backspace                         ? 8
                         : key->key() == Qt::Key_Delete                            ? 46
                                                                                   : 0;
        if (watched == txtFreight) {
            if (code == 13) guarded([this] { txtFreight_KeyPress(); });
        } else if (watched == txtDate || watched == txtNumber || (cboClient && watched == cboClient->lineEdit())) {
            QWidget* box = watched == cboClient->lineEdit() ? static_cast<QWidget*>(cboClient) : static_cast<QWidget*>(watched);
            if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt)
                MoveGridCell(box, code, 0);
            if (code == 13) return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == txtFreight) guarded([this] { txtFreight_LostFocus(); });
        else if (watched == txtNotes) txtNotes_LostFocus();
    }
    return RecordScreen::eventFilter(watched, event);
}

void DocumentScreen::changeEvent(QEvent* event)
{
    RecordScreen::changeEvent(event);
    // Form_Deactivate: the delivery address closes.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && Ship && Ship->isVisible()) {
        QWidget* active = QApplication::activeWindow();
        if (active && active->isAncestorOf(this)) return;
        cmdShipClose_Click();
    }
}
