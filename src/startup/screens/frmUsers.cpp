/*
 * Edits user accounts on a record screen: a grid over the user list recordset, plus a password
 * panel and a permissions panel that act on the grid's current saved row. Grid hooks refuse to
 * delete one's own row, check each name through UserRules before it is written, and carry a rename
 * of the logged-in user into the environment. Both panel OK buttons commit pending grid edits
 * first, then get the row's key from currentRowid and write through UserRules inside guarded.
 * MayOpen is the check to run before building the screen.
 */
#include "startup/screens/frmUsers.h"

#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"
#include "startup/UserRules.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Names compare without regard to case, so "Admin" and "admin" are the same user.
bool sameUser(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Width fractions of the grid: the name takes 0.65 and the last login 0.35.
const QList<ColumnDef> kColumns = {
    {.Caption = "Name", .Field = "Username", .Width = 0.65, .Align = ColumnAlign::Left, .Updateable = true},
    // The last login is the login window's to write: shown, never written back from here.
    {.Caption = "Last logged in", .Field = "LastLogin", .Width = 0.35, .Locked = true, .Align = ColumnAlign::Right,
     .SkipFocus = true},
};

// OK and Cancel at the right of a panel.
QLayout* okCancel(QPushButton* ok, QPushButton* cancel)
{
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    h->addWidget(cancel);
    return h;
}

} // namespace

bool frmUsers::MayOpen()
{
    // A DbError during the check shows a critical message and refuses; a plain refusal shows the
    // rules' message as a warning.
    bool allowed = false;
    try {
        allowed = UserRules::MayEditUsers(env().Connection(), env().UserName());
    } catch (const DbError& e) {
        prompt().msgBox(nullptr, e.description(), MsgBox::Critical, QString::fromLatin1(UserRules::RefusedTitle));
        return false;
    }
    if (!allowed)
        prompt().msgBox(nullptr, UserRules::RefusedMessage(), MsgBox::Exclamation, QString::fromLatin1(UserRules::RefusedTitle));
    return allowed;
}

frmUsers::frmUsers(QWidget* parent) : RecordScreen(QStringLiteral("frmUsers"), QStringLiteral("User Permissions"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("settings.html"), QStringLiteral("users"));
    resize(520, 400);
    dgLines = addGrid(QStringLiteral("dgLines"));
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [this] { cmdAddNew_Click(); });
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });
    cmdEditPass =
        addButton(QStringLiteral("cmdEditPass"), QStringLiteral("Change &password"), [this] { cmdEditPass_Click(); }, true);
    cmdEditRules = addButton(QStringLiteral("cmdEditRules"), QStringLiteral("&Edit permissions"),
                             [this] { cmdEditRules_Click(); }, true);
    buildPasswordPanel();
    buildPermissionsPanel();
    Form_Load();
}

void frmUsers::buildPasswordPanel()
{
    Pass = addPanel(QStringLiteral("Pass"));
    auto* v = new QVBoxLayout(Pass);
    LabelUser[0] = new QLabel(Pass);
    LabelUser[0]->setObjectName(QStringLiteral("LabelUser_0"));
    v->addWidget(LabelUser[0]);
    auto* fields = new QWidget(Pass);
    for (int i = 0; i < 2; ++i) {
        txtPass[i] = Kit::box(fields, QStringLiteral("txtPass_%1").arg(i));
        txtPass[i]->setEchoMode(QLineEdit::Password);
        txtPass[i]->setStyleSheet("lineedit-password-character: 42;"); // typed characters show as "*"
    }
    Kit::form(fields, {{"New password:", txtPass[0]}, {"Confirm password:", txtPass[1]}}, {1}, QMargins(), false);
    v->addWidget(fields);
    cmdPassOK = Kit::button(Pass, QStringLiteral("cmdPassOK"), QStringLiteral("&OK"));
    cmdPassClose = Kit::button(Pass, QStringLiteral("cmdPassClose"), QStringLiteral("&Cancel"));
    v->addLayout(okCancel(cmdPassOK, cmdPassClose));
    Pass->resize(340, Pass->sizeHint().height());
    connect(cmdPassOK, &QPushButton::clicked, this, &frmUsers::cmdPassOK_Click);
    connect(cmdPassClose, &QPushButton::clicked, this, &frmUsers::cmdPassClose_Click);
    // Enter in the first box moves to the second with its text selected; Enter in the second acts
    // as OK.
    connect(txtPass[0], &QLineEdit::returnPressed, this, [this] {
        txtPass[1]->setFocus();
        txtPass[1]->selectAll();
    });
    connect(txtPass[1], &QLineEdit::returnPressed, this, &frmUsers::cmdPassOK_Click);
}

// The permissions panel: the boxes in the order the user reads them.
void frmUsers::buildPermissionsPanel()
{
    Rules = addPanel(QStringLiteral("Rules"));
    auto* v = new QVBoxLayout(Rules);
    LabelUser[1] = new QLabel(Rules);
    LabelUser[1]->setObjectName(QStringLiteral("LabelUser_1"));
    v->addWidget(LabelUser[1]);
    const QStringList columns = UserRules::PermissionColumns();
    const QStringList captions = UserRules::PermissionCaptions();
    // Each box keeps its permission column name in the Tag property.
    for (int i = 0; i < 5; ++i) {
        chkRule[i] = Kit::check(Rules, QStringLiteral("chkRule_%1").arg(i), captions[i]);
        chkRule[i]->setProperty("Tag", columns[i]);
    }
    // Only the display order changes: chkRule[i] still matches columns[i] and captions[i], which
    // the flag lists rely on.
    for (int i : {0, 3, 4, 1, 2}) v->addWidget(chkRule[i]);
    cmdRulesOK = Kit::button(Rules, QStringLiteral("cmdRulesOK"), QStringLiteral("&OK"));
    cmdRulesClose = Kit::button(Rules, QStringLiteral("cmdRulesClose"), QStringLiteral("&Cancel"));
    v->addLayout(okCancel(cmdRulesOK, cmdRulesClose));
    Rules->resize(340, Rules->sizeHint().height());
    connect(cmdRulesOK, &QPushButton::clicked, this, &frmUsers::cmdRulesOK_Click);
    connect(cmdRulesClose, &QPushButton::clicked, this, &frmUsers::cmdRulesClose_Click);
}

frmUsers::~frmUsers()
{
    // Detaches the recordset from the grid before m_rs is destroyed along with the other members.
    dgLines->setRecordset(nullptr);
}

void frmUsers::Form_Load()
{
    ApplyFontSettings(this);
    // The password boxes get the form's font after the font settings apply.
    for (QLineEdit* box : txtPass) box->setFont(font());
    m_rs = std::make_unique<Recordset>();
    // If opening does not succeed, the IsOpen checks below leave the grid without a recordset and
    // unpopulated.
    guarded([this] {
        m_rs->Open(env().Connection(), UserRules::ListSql(), UserRules::ListValues(env().UserName(), env().AccessLevel()));
    });

    DataFlexGridEvents& e = dgLines->events();
    e.RowChange = [this] { dgLines_RowChange(); };
    // Deleting the logged-in user's own row is cancelled with a message.
    e.BeforeDelete = [this](bool& Cancel) {
        if (sameUser(dgLines->ColumnValue(0).toString(), env().UserName())) {
            prompt().msgBox(this, UserRules::DeleteSelfMessage(), MsgBox::Information, QStringLiteral("Delete"));
            Cancel = true;
        }
    };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) {
        const QString name = vb::Nz(Row.Value(QStringLiteral("Username"))).toString();
        const bool added = Row.Mode() == EditMode::Add;
        // A new row has no key, so NameProblem gets an invalid rowid for it.
        const QVariant rowid = added ? QVariant() : Row.Bookmark();
        // The name the row had before this edit: a user renaming himself is recognised by it.
        m_rowUserName = added ? QString() : vb::Nz(Row.OriginalValue(Row.FieldIndex(QStringLiteral("Username")))).toString();
        QString problem;
        try {
            problem = UserRules::NameProblem(env().Connection(), name, rowid);
        } catch (const DbError& err) {
            // A database error is treated as the validation problem and shown the same way.
            problem = err.description();
        }
        if (problem.isEmpty()) return;
        Response = GridHelper::AskRetryValidation(problem + QStringLiteral("\r\n"));
        // A response of 1 puts the grid back on the name column.
        if (Response == 1) dgLines->setCol(0);
    };
    e.AfterUpdate = [this](Recordset& Row) {
        const QString name = vb::Nz(Row.Value(QStringLiteral("Username"))).toString();
        // When the row's name before the edit was the logged-in user's, the environment takes the
        // new name, so the session follows the rename.
        if (!m_rowUserName.isEmpty() && sameUser(m_rowUserName, env().UserName())) env().setUserName(name);
        m_rowUserName = name;
    };

    if (m_rs->IsOpen()) dgLines->setRecordset(m_rs.get());
    dgLines->setHeadLines(2);
    dgLines->setColumnSet(kColumns);
    if (m_rs->IsOpen()) dgLines->Populate();
    // Called once at load, so both panel captions name the current row from the start.
    dgLines_RowChange();
}

void frmUsers::dgLines_RowChange()
{
    const QString name = dgLines->ColumnValue(0).toString();
    LabelUser[0]->setText(QStringLiteral("Changing password for user '") + name + QStringLiteral("':"));
    LabelUser[1]->setText(QStringLiteral("Changing permissions for user '") + name + QStringLiteral("':"));
    m_rowUserName = name;
}

QVariant frmUsers::currentRowid()
{
    Recordset* rs = dgLines->Recordset();
    const int row = dgLines->Row();
    // No recordset, the grid's new row, a row outside the records, or a DbError all give an
    // invalid value, which callers treat as nothing to act on.
    if (!rs || dgLines->core().isNewRow()) return {};
    try {
        if (row < 0 || row >= rs->RecordCount()) return {};
        // The user the row shows, found by its key.
        dgLines->core().MoveToRow(row + 1);
        return rs->Bookmark();
    } catch (const DbError&) {
        return {};
    }
}

void frmUsers::cmdAddNew_Click()
{
    // Pending grid edits must commit first; a failed commit stops the add.
    if (CommitGrids()) dgLines->AddNew();
}

void frmUsers::cmdDelete_Click()
{
    // Deletion runs inside guarded only after a successful commit, and BeforeDelete may still
    // cancel it.
    if (CommitGrids()) guarded([this] { dgLines->Delete(); });
}

void frmUsers::cmdEditPass_Click()
{
    showPanel(Pass);
    // Both boxes start empty each time the panel opens.
    txtPass[0]->clear();
    txtPass[1]->clear();
    txtPass[0]->setFocus();
}

void frmUsers::cmdPassOK_Click()
{
    // Mismatched boxes are checked before anything is committed; focus returns to the first box
    // with its text selected.
    if (txtPass[0]->text() != txtPass[1]->text()) {
        prompt().msgBox(this, UserRules::MismatchMessage(), MsgBox::Exclamation, QStringLiteral("Error"));
        txtPass[0]->selectAll();
        txtPass[0]->setFocus();
        return;
    }
    if (!CommitGrids()) return;
    const QVariant rowid = currentRowid();
    if (!rowid.isValid()) return; // no saved user row to act on
    QString name;
    // The boxes are cleared, the success message shown and the panel hidden only when both the
    // password write and the name lookup succeed.
    if (!guarded([&] {
            QSqlDatabase db = env().Connection();
            UserRules::SetPassword(db, rowid, txtPass[0]->text());
            name = UserRules::StoredName(db, rowid);
        }))
        return;
    txtPass[0]->clear();
    txtPass[1]->clear();
    prompt().msgBox(this, UserRules::PasswordUpdatedMessage(name), MsgBox::Information, QStringLiteral("Success"));
    Pass->hide();
}

void frmUsers::cmdPassClose_Click()
{
    txtPass[0]->clear();
    txtPass[1]->clear();
    Pass->hide();
}

void frmUsers::cmdEditRules_Click()
{
    showPanel(Rules);
    const QVariant rowid = currentRowid();
    QList<bool> flags;
    if (rowid.isValid()) guarded([&] { flags = UserRules::Permissions(env().Connection(), rowid); });
    // A flag that is missing, because no row is saved or the read failed, leaves its box unticked,
    // so each box defaults to off.
    for (int i = 0; i < 5; ++i) chkRule[i]->setChecked(i < flags.size() && flags[i]);
}

void frmUsers::cmdRulesOK_Click()
{
    if (!CommitGrids()) return;
    const QVariant rowid = currentRowid();
    if (!rowid.isValid()) return;
    QList<bool> flags;
    // Flags are gathered in index order, not display order, matching the permission columns.
    for (QCheckBox* box : chkRule) flags << box->isChecked();
    // The panel stays open when the write fails.
    if (guarded([&] { UserRules::SetPermissions(env().Connection(), rowid, flags); })) Rules->hide();
}

void frmUsers::cmdRulesClose_Click() { Rules->hide(); }
