/*
 * Edits one client row at a time through a hidden RecordNavigator over BClients; in the medical
 * edition, patient details are kept beside it. Each completed move calls ShowRecord, which fills
 * the boxes and snapshots their texts in m_shown. Comparing BoxTexts with that snapshot tells
 * whether the user edited anything. Moving to another client, adding one, closing or losing
 * activation all go through LeaveShownRow or CloseClientForm, which save through SaveShownRow. Its
 * three outcomes decide whether the move goes on, stops with the row kept, or closes the form on
 * no client. Closing hides the form and emits Dismissed with the client code to hand back.
 */
#include "invoices/screens/frmClients.h"

#include "base/AppError.h"
#include "controls/widgets/DeactivationWatch.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "invoices/ClientRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {

const QString Title = QStringLiteral("Client details");
// The refusal of a row that another user gave another code, or deleted, since it was read.
const char LostText[] = "Another user has changed this client's code or deleted it. Your changes were not saved.";

// The boxes of the client row: index of txtField and the field it edits.
const QList<QPair<int, const char*>> ClientBoxes = {
    {0, "Number"},  {1, "ABN"},   {2, "Name"},    {3, "Address"}, {4, "Suburb"}, {5, "State"},
    {6, "Postcode"}, {7, "ContactFirst"}, {13, "ContactLast"}, {8, "Phone"}, {10, "Fax"}, {9, "Mobile"},
    {15, "Pager"},  {11, "Email"}, {12, "Web"},   {14, "Term"},
};
// The boxes of the patient details.
const QList<QPair<int, const char*>> PatientBoxes = {
    {16, "MCNumber"}, {22, "MCIndex"}, {17, "PensionNumber"}, {23, "PensionCode"}, {18, "DVANumber"},
    {19, "SafetyNetNumber"}, {20, "RecordNumber"}, {21, "DateOfBirth"}, {24, "LinkTo"}, {27, "Sex"}, {28, "LinkCode"},
};


} // namespace

frmClients::frmClients(QWidget* parent) : RecordDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("clients.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("frmClients"));
    setWindowTitle(Title);

    adoSource = new RecordNavigator(this);
    adoSource->hide();
    // The navigator never shows. Each completed move refreshes the boxes, and its errors come up
    // as critical messages.
    adoSource->events().MoveComplete = [this] { ShowRecord(); };
    adoSource->events().Error = [this](const QString& d) { showMessage(d, int(MsgBox::Critical)); };

    // Indices 25 and 26 are not made, and the box tables name only indices made here. txtField[14]
    // holds the composed invoicing term, which LeaveTerm writes.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 28}) {
        QLineEdit* box = Kit::box(this, QStringLiteral("txtField_%1").arg(i));
        box->installEventFilter(this);
        txtField.insert(i, box);
    }
    txtField[4]->setToolTip(QStringLiteral("Suburb"));
    txtField[14]->hide();
    txtField[28]->hide();
    txtField[5]->setMaximumWidth(60);
    // Boxes sharing a caption's row, and those the window fills itself, are named for a screen reader.
    const QList<QPair<int, const char*>> names = {
        {6, "Postcode"}, {7, "Contact first name"}, {13, "Contact surname"}, {14, "Invoicing term"}, {28, "Link code"}};
    for (const auto& [i, name] : names) txtField[i]->setAccessibleName(QString::fromLatin1(name));
    txtField[6]->setMaximumWidth(70);

    cboContactSalutation = Kit::list(this, QStringLiteral("cboContactSalutation"),
                                     {"Mr.", "Ms.", "Miss", "Mrs.", "Dr.", "Lt."});
    cboContactSalutation->setEditable(true);
    cboContactSalutation->setInsertPolicy(QComboBox::NoInsert);
    cboContactSalutation->setMaximumWidth(70);
    cboTermDays = Kit::list(this, QStringLiteral("cboTermDays"), {"0", "7", "14", "21", "30"});
    cboTermDays->setEditable(true);
    cboTermDays->setInsertPolicy(QComboBox::NoInsert);
    cboTermDays->setMaximumWidth(70);
    cboTermFrom = Kit::list(this, QStringLiteral("cboTermFrom"));
    cboTermFrom->addItem(QStringLiteral("date of invoice"), QStringLiteral("I"));
    cboTermFrom->addItem(QStringLiteral("end of month"), QStringLiteral("M"));
    for (QWidget* w : {static_cast<QWidget*>(cboContactSalutation), static_cast<QWidget*>(cboTermDays),
                       static_cast<QWidget*>(cboTermFrom)})
        w->installEventFilter(this);
    // The editable combos take keys and focus in their line edits, so those are watched too.
    cboTermDays->lineEdit()->installEventFilter(this);
    cboContactSalutation->lineEdit()->installEventFilter(this);

    for (int i = 0; i < 2; ++i) {
        cmdNavigate[i] = Kit::button(this, QStringLiteral("cmdNavigate_%1").arg(i), QStringLiteral("Go"));
        cmdNavigate[i]->setMaximumWidth(40);
        connect(cmdNavigate[i], &QPushButton::clicked, this, [this, i] { cmdNavigate_Click(i); });
    }
    cmdNavigate[0]->setAccessibleName(QStringLiteral("Send an email"));
    // Both buttons read "Go": the second is reached by its shortcut.
    Kit::reachByShortcut(cmdNavigate[1], QStringLiteral("Open the web address"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_G));
    cmdAdd = Kit::button(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add new"));
    cmdAdd->setToolTip(QStringLiteral("Add a new client (Alt + A)"));
    cmdDelete = Kit::button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdDelete->setToolTip(QStringLiteral("Delete this client from the database (Alt + D)"));
    cmdClose = Kit::button(this, QStringLiteral("cmdClose"), QStringLiteral("&OK"));
    cmdClose->setToolTip(QStringLiteral("Return to previous screen (Esc)"));
    cmdDetails = Kit::toggle(this, QStringLiteral("cmdDetails"), QStringLiteral("De&tails"));
    // The patient details page is reached only in the medical edition.
    cmdDetails->setVisible(services().medicalEdition);
    connect(cmdAdd, &QPushButton::clicked, this, &frmClients::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmClients::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmClients::cmdClose_Click);
    connect(cmdDetails, &QPushButton::toggled, this, &frmClients::cmdDetails_Click);

    // The code and ABN always show; below them the general boxes, or the patient details.
    auto* top = new QWidget(this);
    Kit::form(top, {{"Client code", txtField[0], "ABN", txtField[1]}}, {1, 3}, QMargins(12, 12, 12, 0), false);
    txtField[0]->setMaximumWidth(140);

    m_general = new QFrame(this);
    QLabel* daysFrom = Kit::label(m_general, QStringLiteral("days from"));
    Kit::form(m_general,
              {
                  {"Business name", Kit::span(txtField[2], 3)},
                  {"Postal address", Kit::span(txtField[3], 3)},
                  {"", Kit::span(txtField[4], 3)},
                  {"State / Pcode", Kit::row({txtField[5], txtField[6]}, true)},
                  {"Contact name", Kit::span(Kit::row({cboContactSalutation, txtField[7], txtField[13]}), 3)},
                  {"Telephone", txtField[8], "Fax", txtField[10]},
                  {"Mobile phone", txtField[9], "Pager", txtField[15]},
                  {"Email address", Kit::span(Kit::row({txtField[11], cmdNavigate[0]}), 3)},
                  {"Web address", Kit::span(Kit::row({txtField[12], cmdNavigate[1]}), 3)},
                  {"Invoicing term", Kit::span(Kit::row({cboTermDays, daysFrom, cboTermFrom}, true), 3)},
              },
              {1, 3}, QMargins(12, 6, 12, 6));

    Details = new QFrame(this);
    Details->setObjectName(QStringLiteral("Details"));
    Kit::form(Details,
              {
                  {"Medicare number", txtField[16], "Code", txtField[22]},
                  {"Pension number", txtField[17], "Code", txtField[23]},
                  {"DVA number", Kit::span(txtField[18], 3)},
                  {"Safety net number", Kit::span(txtField[19], 3)},
                  {"Record number", Kit::span(txtField[20], 3)},
                  {"Date of birth", Kit::span(txtField[21], 3)},
                  {"Link reference number", Kit::span(txtField[24], 3)},
                  {"Sex", Kit::span(txtField[27], 3)},
              },
              {1}, QMargins(12, 6, 12, 6));
    txtField[22]->setMaximumWidth(50);
    txtField[23]->setMaximumWidth(50);

    auto* pagesHost = new QWidget(this);
    // Page 0 holds the general boxes and page 1 the patient details; cmdDetails switches between
    // them.
    m_pages = new QStackedLayout(pagesHost);
    m_pages->addWidget(m_general);
    m_pages->addWidget(Details);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(12, 8, 12, 10);
    strip->setSpacing(6);
    strip->addWidget(cmdAdd);
    strip->addWidget(cmdDelete);
    strip->addWidget(cmdDetails);
    strip->addStretch();
    strip->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(pagesHost, 1);
    layout->addWidget(rule);
    layout->addLayout(strip);
    layout->addWidget(adoSource);
    resize(480, 380);

    ApplyFontSettings(this);
    // Losing activation closes the form through CloseClientForm, the same path as OK. The watch is
    // also given a test of m_messageOpen, which is true while this form's message box, Delete or
    // shell call is up.
    new DeactivationWatch(this, [this] { CloseClientForm(); }, [this] { return m_messageOpen; });
}

frmClients::~frmClients() = default;

// Null until the navigator has a record source, so callers test it or hasRow first.
Recordset* frmClients::rs() const { return adoSource->recordset(); }

bool frmClients::hasRow() const
{
    Recordset* r = rs();
    // AbsolutePosition 0 counts as standing on no row, as in ShowRecord, unless a new row is being
    // added. m_noRow covers the cleared form after a failed find or a delete.
    return r && r->IsOpen() && !m_noRow && (r->Mode() == EditMode::Add || r->AbsolutePosition() > 0);
}

void frmClients::showMessage(const QString& text, int flags)
{
    // CloseClientForm refuses while m_messageOpen is set, so the focus the box takes does not
    // close the form.
    m_messageOpen = true;
    prompt().msgBox(this, text, flags, Title);
    m_messageOpen = false;
}

void frmClients::ReadClients()
{
    // The rows are read again only once the shown row has been saved, dropped or left unchanged.
    if (LeaveShownRow()) readRows();
}

bool frmClients::readRows()
{
    m_noRow = false;
    // A pending new row or edit is cancelled before the source is replaced.
    if (Recordset* r = rs(); r && r->Mode() != EditMode::None) r->CancelUpdate();
    if (!adoSource->setRecordSource(env().Connection(), QStringLiteral("SELECT * FROM BClients"))) return false;
    if (adoSource->RecordCount() == 0) ShowNoClient();
    return true;
}

void frmClients::ShowNoClient()
{
    m_noRow = true;
    for (QLineEdit* box : std::as_const(txtField)) box->clear();
    cboContactSalutation->setEditText(QString());
    cboTermDays->setEditText(QString());
    cboTermFrom->setCurrentIndex(-1);
    // The snapshot is taken of the emptied boxes, so the blank form is not taken for an edit.
    m_shown = BoxTexts();
}

void frmClients::ShowRecord()
{
    Recordset* r = rs();
    if (!r || !r->IsOpen()) return;
    const bool adding = r->Mode() == EditMode::Add;
    // Position 0 outside an add means no record is current, as in an empty table.
    if (!adding && r->AbsolutePosition() == 0) {
        ShowNoClient();
        return;
    }
    m_noRow = false;
    for (const auto& [index, field] : ClientBoxes) txtField[index]->setText(vb::Text(r->Value(QLatin1String(field))));
    cboContactSalutation->setEditText(vb::Text(r->Value(QStringLiteral("ContactSalutation"))));
    const QVariant term = r->Value(QStringLiteral("Term"));
    cboTermDays->setEditText(ClientRules::TermDaysShown(term));
    cboTermFrom->setCurrentIndex(-1);
    cboTermFrom->setCurrentIndex(cboTermFrom->findData(ClientRules::TermLetterShown(term)));

    const bool medical = services().medicalEdition;
    const QString code = vb::Text(r->Value(QStringLiteral("Number")));
    QVariantMap details;
    // The patient row is ensured only for a stored client, not a new one. A failure is reported by
    // Guarded::Run and leaves the patient boxes as they were. Outside the medical edition nothing
    // is read and those boxes are untouched.
    const bool ok = !medical || Guarded::Run(Title, [&] {
        if (!adding) ClientRules::EnsurePatientRow(env().Connection(), code, medical);
        details = ClientRules::PatientDetails(env().Connection(), code, medical);
    });
    if (medical && ok) {
        for (const auto& [index, field] : PatientBoxes) {
            const QVariant v = details.value(QLatin1String(field));
            // The date of birth (box 21) is shown as day/month/year, and a null date as an empty
            // box.
            txtField[index]->setText(index == 21 && !vb::IsNull(v) ? vb::FormatDate(vb::DateFromSql(v), "d/MM/yyyy") : vb::Text(v));
        }
    }
    // From here on, any difference between BoxTexts and m_shown counts as an edit.
    m_shown = BoxTexts();
}

QStringList frmClients::BoxTexts() const
{
    // The salutation comes first, then the boxes in txtField's order; NewRowUntouched relies on
    // that offset of one.
    QStringList texts{cboContactSalutation->currentText()};
    for (const QLineEdit* box : txtField) texts << box->text();
    return texts;
}

bool frmClients::LeaveShownRow()
{
    if (!hasRow()) return true;
    // A row another user took away is left: the owner's move goes on.
    if (BoxTexts() != m_shown) return SaveShownRow() != Saved::Refused;
    // An unchanged new row is cancelled, not stored.
    if (rs()->Mode() == EditMode::Add) rs()->CancelUpdate();
    return true;
}

bool frmClients::MoveToClient(const QString& code)
{
    if (!LeaveShownRow()) return false;
    // The clients are read again: a form kept by its owner and shown again shows the client as
    // stored now (another user's edit since it last read it included), so its first save keeps
    // that edit rather than being refused over it.
    if (!readRows()) return false;
    // The search starts from the first row. Db::SqlQuote keeps a quote inside the code from ending
    // the literal.
    if (adoSource->RecordCount() > 0) adoSource->MoveFirst();
    if (adoSource->FindFirst(QStringLiteral("Number = '%1'").arg(Db::SqlQuote(code)))) return true;
    ShowNoClient();
    return false;
}

bool frmClients::FindClientByName(const QString& text)
{
    if (!LeaveShownRow()) return false;
    QString code;
    // An error is reported and returns false. No matching name clears the form.
    if (!Guarded::Run(Title, [&] { code = ClientRules::FirstNameContaining(env().Connection(), text); })) return false;
    if (code.isEmpty()) {
        ShowNoClient();
        return false;
    }
    return MoveToClient(code);
}

bool frmClients::AddClient(const QString& name, const QString& code, bool lender)
{
    Recordset* r = rs();
    if (!r || !LeaveShownRow()) return false;
    try {
        // Any pending edit is dropped before Add begins the new row. Add's AppError is shown and
        // the form stays as it was.
        if (r->Mode() != EditMode::None) r->CancelUpdate();
        ClientRules::Add(*r, name, code, lender, services().now());
    } catch (const AppError& e) {
        showMessage(e.description(), int(MsgBox::Exclamation));
        return false;
    }
    m_noRow = false;
    ShowRecord();
    return true;
}

QString frmClients::CurrentName() const
{
    // Both read the stored row, not the boxes, so they give the value from before any unsaved
    // edit, and are empty with no row.
    return hasRow() ? vb::Text(rs()->Value(QStringLiteral("Name"))) : QString();
}

QString frmClients::CurrentNumber() const
{
    return hasRow() ? vb::Text(rs()->Value(QStringLiteral("Number"))) : QString();
}

void frmClients::LeaveField()
{
    // FillOnLeave works from the name, code and contact first and last names. Only a box whose
    // text differs from the result is written.
    const ClientRules::Filled f = ClientRules::FillOnLeave(env().Connection(), txtField[2]->text(), txtField[0]->text(),
                                                           txtField[7]->text(), txtField[13]->text());
    if (txtField[2]->text() != f.name) txtField[2]->setText(f.name);
    if (txtField[0]->text() != f.code) txtField[0]->setText(f.code);
}

void frmClients::LeaveTerm(bool daysBox)
{
    // Leaving the days box clamps its text first. Either way the hidden term box is rebuilt from
    // the days and the chosen start's letter ("I" or "M").
    if (daysBox) cboTermDays->setEditText(ClientRules::ClampTermDays(cboTermDays->currentText()));
    txtField[14]->setText(ClientRules::TermText(cboTermDays->currentText(), cboTermFrom->currentData().toString()));
}

bool frmClients::CloseClientForm()
{
    // Closing is refused while this form's message box, delete or shell call is up.
    if (m_messageOpen) return false;
    // A new row left as made is dropped, and the form closes on the client it opened on.
    if (NewRowUntouched()) {
        DropNewRow();
        return true;
    }
    if (hasRow()) {
        switch (SaveShownRow()) {
        case Saved::Refused: return false;
        case Saved::Lost: finishClose(QString(), false); return true;
        case Saved::Stored: break;
        }
    }
    // Otherwise the code box is handed back; after a save, this is the stored code.
    finishClose(txtField[0]->text());
    return true;
}

frmClients::Saved frmClients::SaveShownRow()
{
    // What leaving a box fills in is filled in whichever way the row is left (Esc leaves none).
    if (!Guarded::Run(Title, [this] { LeaveField(); })) return Saved::Refused;
    // The code as stored before the save, compared afterwards to spot a change of code.
    const QString stored = CurrentNumber();
    QVariantMap edits;
    for (const auto& [index, field] : ClientBoxes) edits.insert(QLatin1String(field), txtField[index]->text());
    edits.insert(QStringLiteral("ContactSalutation"), cboContactSalutation->currentText());
    const bool medical = services().medicalEdition;
    QVariantMap details;
    for (const auto& [index, field] : PatientBoxes) {
        QVariant v = txtField[index]->text();
        // An empty date of birth is saved as empty text. Any other value must parse, and is stored
        // in SQL form.
        if (index == 21 && !v.toString().isEmpty()) {
            const QDate d = vb::ParseDate(v.toString());
            if (!d.isValid()) {
                showMessage(QStringLiteral("The date you have entered is invalid. Please check the value and try again."),
                            int(MsgBox::Exclamation));
                return Saved::Refused;
            }
            v = vb::SqlDate(d);
        }
        details.insert(QLatin1String(field), v);
    }
    // Read before the save, which ends the add.
    const bool adding = rs()->Mode() == EditMode::Add;
    try {
        ClientRules::Save(*rs(), edits, services().now());
        if (medical)
            ClientRules::SavePatientDetails(env().Connection(), txtField[0]->text(), details, medical);
    } catch (const AppError& e) {
        if (!adding && e.number() == Recordset::RowGoneError) {
            // The row read is no longer stored under the code it was read with: another user gave
            // the client another code or deleted it. Nothing typed is kept; the clients are read
            // again as stored and the form stands on none.
            showMessage(QString::fromLatin1(LostText), int(MsgBox::Exclamation));
            adoSource->Refresh();
            ShowNoClient();
            // The owner's rows may have been carried to the new code too.
            emit CodeChanged(stored, QString());
            return Saved::Lost;
        }
        showMessage(e.description(), int(MsgBox::Exclamation));
        if (!adding && e.number() == Recordset::RowChangedError) {
            // Another user's edit of the row: every box shows what is stored now, so the next way
            // out does not write what was shown before over it.
            Guarded::Run(Title, [this] { rs()->ReadStoredRow(); });
            ShowRecord();
            return Saved::Refused;
        }
        // A stored client keeps its name: the box shows it again.
        if (!adding && txtField[2]->text().isEmpty()) txtField[2]->setText(vb::Text(rs()->Value(QStringLiteral("Name"))));
        return Saved::Refused;
    }
    // The boxes as saved become the new baseline for spotting edits.
    m_shown = BoxTexts();
    if (const QString code = CurrentNumber(); !adding && code != stored) {
        // The client shown on opening now goes by its new code, and so do the owner's records.
        if (m_openedOn == stored) m_openedOn = code;
        emit CodeChanged(stored, code);
    }
    return Saved::Stored;
}

void frmClients::finishClose(const QString& clientNumber, bool answered)
{
    // The lost-row paths pass false for answered, and the other paths pass a client code.
    m_clientNumber = clientNumber;
    m_answered = answered;
    // The form is hidden, not closed, so the owner can show the same instance again; Dismissed
    // tells the owner the result is set.
    if (isVisible()) hide();
    emit Dismissed();
}

bool frmClients::NewRowUntouched() const
{
    if (!hasRow() || rs()->Mode() != EditMode::Add) return false;
    // The term's hidden box is written by merely passing through the term boxes.
    const qsizetype term = 1 + std::distance(txtField.cbegin(), txtField.constFind(14));
    QStringList now = BoxTexts(), shown = m_shown;
    // The term text is removed from both lists, so a new row whose term boxes were merely passed
    // through still counts as untouched.
    now.removeAt(term);
    shown.removeAt(term);
    return now == shown;
}

void frmClients::DropNewRow()
{
    rs()->CancelUpdate();
    // The boxes show the row stood on again, so nothing typed into the new one is taken for an
    // edit of it later.
    ShowRecord();
    finishClose(m_openedOn);
}

void frmClients::showEvent(QShowEvent* event)
{
    // Recorded before the base show so DropNewRow can return to this client. It is empty when the
    // form opens on a new row or on none.
    m_openedOn = hasRow() && rs()->Mode() != EditMode::Add ? CurrentNumber() : QString();
    RecordDialog::showEvent(event);
}

void frmClients::cmdAdd_Click()
{
    Recordset* r = rs();
    if (!r) return;
    if (hasRow()) {
        // A new row with nothing typed into it (its term aside) is the one to fill.
        const bool blank = std::all_of(ClientBoxes.cbegin(), ClientBoxes.cend(), [this](const auto& box) {
            // The hidden term box is skipped, since passing through the term boxes fills it.
            return txtField[box.first] == txtField[14] || txtField[box.first]->text().isEmpty();
        });
        if (r->Mode() == EditMode::Add && blank) {
            txtField[0]->setFocus();
            return;
        }
        // The row shown, new or not, is saved before the next is begun; a row that cannot be saved
        // stays on the screen with the reason, and one another user took away closes the form.
        switch (SaveShownRow()) {
        case Saved::Refused: return;
        case Saved::Lost: finishClose(QString(), false); return;
        case Saved::Stored: break;
        }
    }
    // With no row, as in an empty table or the cleared form, the new row is begun at once.
    r->AddNew();
    m_noRow = false;
    ShowRecord();
    txtField[0]->setFocus();
}

void frmClients::cmdDelete_Click()
{
    Recordset* r = rs();
    if (!hasRow()) return;
    if (r->Mode() == EditMode::Add) {
        // A new row not yet saved is simply dropped: the owner's client stays.
        DropNewRow();
        return;
    }
    const QString code = vb::Text(r->Value(QStringLiteral("Number")));
    // m_messageOpen is held across Delete so CloseClientForm refuses while it runs.
    m_messageOpen = true;
    const ClientRules::DeleteOutcome outcome
        = ClientRules::Delete(env().Connection(), code, services().medicalEdition, Title);
    m_messageOpen = false;
    // Only a completed delete re-reads the rows and closes the form with no client; any other
    // outcome leaves everything as it was.
    if (outcome != ClientRules::DeleteOutcome::Deleted) return;
    adoSource->Refresh();
    ShowNoClient();
    finishClose(QString());
}

void frmClients::cmdNavigate_Click(int index)
{
    QString target;
    if (index == 0) {
        // The mail target is opened whatever it holds. Only an empty web target is refused, with a
        // message.
        target = ClientRules::MailTarget(txtField[11]->text());
    } else {
        target = ClientRules::WebTarget(txtField[12]->text());
        if (target.isEmpty()) {
            showMessage(ShellOpenRules::RefusedMessage(), int(MsgBox::Exclamation));
            return;
        }
    }
    // m_messageOpen keeps CloseClientForm from acting while the shell call runs.
    m_messageOpen = true;
    ShellOpen(this, target);
    m_messageOpen = false;
}

void frmClients::cmdDetails_Click(bool down) { m_pages->setCurrentWidget(down ? static_cast<QWidget*>(Details) : m_general); }

bool frmClients::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter are consumed here and move focus to the next box. With Ctrl, in the
        // email or web box, they open its target instead.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if ((key->modifiers() & Qt::ControlModifier) && (watched == txtField[11] || watched == txtField[12])) {
                cmdNavigate_Click(watched == txtField[11] ? 0 : 1);
                return true;
            }
            focusNextChild();
            return true;
        }
    } else if (type == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
               && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == cboTermDays->lineEdit() || watched == cboTermDays) {
            if (hasRow()) LeaveTerm(true);
        } else if (watched == cboTermFrom) {
            if (hasRow()) LeaveTerm(false);
        } else if (txtField.key(qobject_cast<QLineEdit*>(w), -1) >= 0) {
            if (hasRow()) Guarded::Run(Title, [this] { LeaveField(); });
        }
    } else if (type == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(w); box && txtField.key(box, -1) >= 0)
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    // Events not consumed above go on to RecordDialog's filter.
    return RecordDialog::eventFilter(watched, event);
}
