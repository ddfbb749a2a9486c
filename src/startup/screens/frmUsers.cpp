#include "startup/screens/frmUsers.h"

#include "controls/GridHelper.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/GridHelperLayout.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"
#include "startup/UserRules.h"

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

constexpr int kStripHeight = 44;

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    p->hide();
    return p;
}

bool sameUser(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

bool frmUsers::MayOpen()
{
    bool allowed = false;
    try {
        allowed = UserRules::MayEditUsers(env().Connection(), env().UserName());
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Critical, QString::fromLatin1(UserRules::RefusedTitle));
        return false;
    }
    if (!allowed)
        prompt().msgBox(UserRules::RefusedMessage(), MsgBox::Exclamation, QString::fromLatin1(UserRules::RefusedTitle));
    return allowed;
}

frmUsers::frmUsers(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("User Permissions"));
    resize(520, 400);

    Header = new aFormHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(QStringLiteral("User Permissions"));

    dgLines = new DataFlexGrid(this);
    dgLines->setObjectName(QStringLiteral("dgLines"));

    Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    fra3D = new QFrame(Buttons);
    fra3D->setObjectName(QStringLiteral("fra3D"));
    fra3D->setFrameShape(QFrame::HLine);
    fra3D->setFrameShadow(QFrame::Sunken);
    cmdAddNew = button(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), Buttons);
    cmdDelete = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), Buttons);
    cmdEditPass = button(QStringLiteral("cmdEditPass"), QStringLiteral("Change &password"), Buttons);
    cmdEditRules = button(QStringLiteral("cmdEditRules"), QStringLiteral("&Edit permissions"), Buttons);
    auto* strip = new QHBoxLayout(Buttons);
    strip->setContentsMargins(8, 10, 8, 6);
    strip->addWidget(cmdAddNew);
    strip->addWidget(cmdDelete);
    strip->addStretch();
    strip->addWidget(cmdEditPass);
    strip->addWidget(cmdEditRules);

    // The password panel.
    Pass = panel(QStringLiteral("Pass"), this);
    {
        auto* v = new QVBoxLayout(Pass);
        LabelUser[0] = new QLabel(Pass);
        LabelUser[0]->setObjectName(QStringLiteral("LabelUser_0"));
        v->addWidget(LabelUser[0]);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("New password:"), Pass), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Confirm password:"), Pass), 1, 0);
        for (int i = 0; i < 2; ++i) {
            txtPass[i] = new QLineEdit(Pass);
            txtPass[i]->setObjectName(QStringLiteral("txtPass_%1").arg(i));
            txtPass[i]->setEchoMode(QLineEdit::Password);
            grid->addWidget(txtPass[i], i, 1);
        }
        v->addLayout(grid);
        auto* h = new QHBoxLayout;
        h->addStretch();
        cmdPassOK = button(QStringLiteral("cmdPassOK"), QStringLiteral("&OK"), Pass);
        cmdPassClose = button(QStringLiteral("cmdPassClose"), QStringLiteral("&Cancel"), Pass);
        h->addWidget(cmdPassOK);
        h->addWidget(cmdPassClose);
        v->addLayout(h);
        Pass->resize(340, Pass->sizeHint().height());
    }

    // The permissions panel: the boxes in the order the user reads them.
    Rules = panel(QStringLiteral("Rules"), this);
    {
        auto* v = new QVBoxLayout(Rules);
        LabelUser[1] = new QLabel(Rules);
        LabelUser[1]->setObjectName(QStringLiteral("LabelUser_1"));
        v->addWidget(LabelUser[1]);
        const QStringList columns = UserRules::PermissionColumns();
        const QStringList captions = UserRules::PermissionCaptions();
        for (int i = 0; i < 5; ++i) {
            chkRule[i] = new QCheckBox(captions[i], Rules);
            chkRule[i]->setObjectName(QStringLiteral("chkRule_%1").arg(i));
            chkRule[i]->setProperty("Tag", columns[i]);
        }
        for (int i : {0, 3, 4, 1, 2}) v->addWidget(chkRule[i]);
        auto* h = new QHBoxLayout;
        h->addStretch();
        cmdRulesOK = button(QStringLiteral("cmdRulesOK"), QStringLiteral("&OK"), Rules);
        cmdRulesClose = button(QStringLiteral("cmdRulesClose"), QStringLiteral("&Cancel"), Rules);
        h->addWidget(cmdRulesOK);
        h->addWidget(cmdRulesClose);
        v->addLayout(h);
        Rules->resize(340, Rules->sizeHint().height());
    }

    connect(cmdAddNew, &QPushButton::clicked, this, &frmUsers::cmdAddNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmUsers::cmdDelete_Click);
    connect(cmdEditPass, &QPushButton::clicked, this, &frmUsers::cmdEditPass_Click);
    connect(cmdEditRules, &QPushButton::clicked, this, &frmUsers::cmdEditRules_Click);
    connect(cmdPassOK, &QPushButton::clicked, this, &frmUsers::cmdPassOK_Click);
    connect(cmdPassClose, &QPushButton::clicked, this, &frmUsers::cmdPassClose_Click);
    connect(cmdRulesOK, &QPushButton::clicked, this, &frmUsers::cmdRulesOK_Click);
    connect(cmdRulesClose, &QPushButton::clicked, this, &frmUsers::cmdRulesClose_Click);
    connect(txtPass[0], &QLineEdit::returnPressed, this, [this] {
        txtPass[1]->setFocus();
        txtPass[1]->selectAll();
    });
    connect(txtPass[1], &QLineEdit::returnPressed, this, &frmUsers::cmdPassOK_Click);

    Form_Load();
}

frmUsers::~frmUsers()
{
    dgLines->setRecordset(nullptr);
}

void frmUsers::Form_Load()
{
    ApplyFontSettings(this);
    for (QLineEdit* box : txtPass) box->setFont(font());
    m_rs = std::make_unique<Recordset>();
    try {
        m_rs->Open(env().Connection(), UserRules::ListSql(), UserRules::ListValues(env().UserName(), env().AccessLevel()));
    } catch (const DbError& e) {
        reportFailure(e.description());
    }

    DataFlexGridEvents& e = dgLines->events();
    e.RowChange = [this] { dgLines_RowChange(); };
    e.BeforeDelete = [this](bool& Cancel) {
        if (sameUser(dgLines->ColumnValue(0).toString(), env().UserName())) {
            prompt().msgBox(UserRules::DeleteSelfMessage(), MsgBox::Information, QStringLiteral("Delete"));
            Cancel = true;
        }
    };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) {
        const QString name = vb::Nz(Row.Value(QStringLiteral("Username"))).toString();
        const bool added = Row.Mode() == EditMode::Add;
        const QVariant rowid = added ? QVariant() : Row.Bookmark();
        // The name the row had before this edit: a user renaming himself is recognised by it.
        m_rowUserName = added ? QString() : vb::Nz(Row.OriginalValue(Row.FieldIndex(QStringLiteral("Username")))).toString();
        QString problem;
        try {
            problem = UserRules::NameProblem(env().Connection(), name, rowid);
        } catch (const DbError& err) {
            problem = err.description();
        }
        if (problem.isEmpty()) return;
        Response = GridHelper::AskRetryValidation(problem + QStringLiteral("\r\n"));
        if (Response == 1) dgLines->setCol(0);
    };
    e.AfterUpdate = [this](Recordset& Row) {
        const QString name = vb::Nz(Row.Value(QStringLiteral("Username"))).toString();
        if (!m_rowUserName.isEmpty() && sameUser(m_rowUserName, env().UserName())) env().setUserName(name);
        m_rowUserName = name;
    };

    if (m_rs->IsOpen()) dgLines->setRecordset(m_rs.get());
    dgLines->setHeadLines(2);
    dgLines->setCols(2);
    dgLines->setColumns(0, GridHelper::NewColumnDef(QStringLiteral("Name"), QStringLiteral("Username"), QString(), 0.65, 0,
                                                    false, 1, false, true, 0));
    // The last login is the login window's to write: shown, never written back from here.
    dgLines->setColumns(1, GridHelper::NewColumnDef(QStringLiteral("Last logged in"), QStringLiteral("LastLogin"),
                                                    QString(), 0.35, 0, true, 7, true, false, 0));
    if (m_rs->IsOpen()) dgLines->Populate();
    dgLines_RowChange();
}

void frmUsers::dgLines_RowChange()
{
    const QString name = dgLines->ColumnValue(0).toString();
    LabelUser[0]->setText(QStringLiteral("Changing password for user '") + name + QStringLiteral("':"));
    LabelUser[1]->setText(QStringLiteral("Changing permissions for user '") + name + QStringLiteral("':"));
    m_rowUserName = name;
}

void frmUsers::reportFailure(const QString& description)
{
    prompt().msgBox(description, MsgBox::Critical, QStringLiteral("User Permissions"));
}

bool frmUsers::commitGrid()
{
    try {
        return dgLines->Commit();
    } catch (const DbError& e) {
        reportFailure(e.description());
        return false;
    }
}

QVariant frmUsers::currentRowid()
{
    Recordset* rs = dgLines->Recordset();
    const int row = dgLines->Row();
    if (!rs || dgLines->core().isNewRow()) return {};
    try {
        if (row < 0 || row >= rs->RecordCount()) return {};
        rs->setAbsolutePosition(row + 1);
        return rs->Bookmark();
    } catch (const DbError&) {
        return {};
    }
}

void frmUsers::cmdAddNew_Click()
{
    if (commitGrid()) dgLines->AddNew();
}

void frmUsers::cmdDelete_Click()
{
    if (!commitGrid()) return;
    try {
        dgLines->Delete();
    } catch (const DbError& e) {
        reportFailure(e.description());
    }
}

void frmUsers::centre(QWidget* panel)
{
    const QRect inner = contentsRect();
    panel->move((inner.width() - panel->width()) / 2, (inner.height() - panel->height()) / 2);
    panel->show();
    panel->raise();
}

void frmUsers::cmdEditPass_Click()
{
    centre(Pass);
    txtPass[0]->clear();
    txtPass[1]->clear();
    txtPass[0]->setFocus();
}

void frmUsers::cmdPassOK_Click()
{
    if (txtPass[0]->text() != txtPass[1]->text()) {
        prompt().msgBox(UserRules::MismatchMessage(), MsgBox::Exclamation, QStringLiteral("Error"));
        txtPass[0]->selectAll();
        txtPass[0]->setFocus();
        return;
    }
    if (!commitGrid()) return;
    const QVariant rowid = currentRowid();
    if (!rowid.isValid()) return; // no saved user row to act on
    QString name;
    try {
        QSqlDatabase db = env().Connection();
        UserRules::SetPassword(db, rowid, txtPass[0]->text());
        name = UserRules::StoredName(db, rowid);
    } catch (const DbError& e) {
        reportFailure(e.description());
        return;
    }
    txtPass[0]->clear();
    txtPass[1]->clear();
    prompt().msgBox(UserRules::PasswordUpdatedMessage(name), MsgBox::Information, QStringLiteral("Success"));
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
    centre(Rules);
    const QVariant rowid = currentRowid();
    QList<bool> flags;
    try {
        if (rowid.isValid()) flags = UserRules::Permissions(env().Connection(), rowid);
    } catch (const DbError& e) {
        reportFailure(e.description());
    }
    for (int i = 0; i < 5; ++i) chkRule[i]->setChecked(i < flags.size() && flags[i]);
}

void frmUsers::cmdRulesOK_Click()
{
    if (!commitGrid()) return;
    const QVariant rowid = currentRowid();
    if (!rowid.isValid()) return;
    QList<bool> flags;
    for (QCheckBox* box : chkRule) flags << box->isChecked();
    try {
        UserRules::SetPermissions(env().Connection(), rowid, flags);
    } catch (const DbError& e) {
        reportFailure(e.description());
        return;
    }
    Rules->hide();
}

void frmUsers::cmdRulesClose_Click() { Rules->hide(); }

void frmUsers::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    const QRect inner = contentsRect();
    const int headerHeight = Header->sizeHint().height();
    Header->setGeometry(0, 0, inner.width(), headerHeight);
    Buttons->setGeometry(0, inner.height() - kStripHeight, inner.width(), kStripHeight);
    fra3D->setGeometry(8, 0, inner.width() - 16, 2);
    dgLines->move(8, headerHeight + 8);
    GridHelper::LayoutButtons(dgLines, this);
    for (QWidget* p : {static_cast<QWidget*>(Pass), static_cast<QWidget*>(Rules)})
        if (p->isVisible()) p->move((inner.width() - p->width()) / 2, (inner.height() - p->height()) / 2);
}

void frmUsers::closeEvent(QCloseEvent* event)
{
    if (!commitGrid()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
